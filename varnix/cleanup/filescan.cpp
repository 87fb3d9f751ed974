#include "varnix/cleanup/filescan.h"

#include <windows.h>

#include "common/text.h"
#include "common/unique.h"
#include "varnix/cleanup/duplicates.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/log/actionlog.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

SystemCheckFunction g_systemCheck = nullptr;

namespace {

ResultWindowOpener g_resultWindow = nullptr;

constexpr std::wstring_view kEveryFile = L"*.*";
constexpr unsigned kEveryEntry = 0x3F;  // the six attribute bits a listing reports

void OpenCleanupResult(const std::wstring& title) { ShowResultWindow(title); }

void EnableMainWindow(bool enabled) {
  if (g_cleanupWindows.enableMainWindow) g_cleanupWindows.enableMainWindow(enabled);
}

std::wstring_view WithoutLeadingBackslash(std::wstring_view pattern) {
  if (!pattern.empty() && pattern.front() == L'\\') pattern.remove_prefix(1);
  return pattern;
}

// How often the walk lets user-interface events run and shows its directory.
// Under Wine every pump (PeekMessage) and every text change of the progress
// window is a round trip to the window server, dearer than listing a file:
// doing either per file or per directory multiplies the walk's time. A Stop
// click waits in the queue until the next pump; CancelRequested is still
// polled after every file.
unsigned g_uiIntervalMs = kDefaultScanUiIntervalMs;

using UiPace = ScanUiPace;

// One walk's pacing: the directory text and the event pump are paced apart,
// so that showing a directory does not use up the pump's turn.
struct WalkPace {
  UiPace progress;
  UiPace events;

  void Events() {
    if (events.Due()) TheUi().DoEvents();
  }
};

// The patterns of the current function in the order they are tried, each a
// file type ("*.<type>") or the zero-length pass ("*.*"). A type without
// wildcards matches by the name's ending (".<type>", ignoring case), which is
// what the listing's wildcard match gives for "*.<type>"; a type with "*" or
// "?" goes through MatchesPattern.
struct Pattern {
  std::wstring text;    // "*.TMP", or "*.*" for the zero-length pass
  std::wstring ending;  // ".TMP"; empty when the type holds wildcards
  bool zeroLengthOnly = false;
};

// An empty type would make "*." (every file without an extension): it is left
// out.
std::vector<Pattern> CurrentPatterns() {
  std::vector<Pattern> patterns;
  auto addType = [&patterns](const std::wstring& type) {
    Pattern p;
    p.text = L"*." + type;
    if (type.find_first_of(L"*?") == std::wstring::npos) p.ending = L"." + type;
    patterns.push_back(std::move(p));
  };
  if (g_run.FunctionState == kStateFonts) {
    addType(L"TTF");
    return patterns;
  }
  for (const auto& type : g_templateTypes) {
    if (!type.empty()) addType(type);
  }
  if (g_run.FunctionState != kStateDuplicates) {
    Pattern every;
    every.text = kEveryFile;
    every.zeroLengthOnly = true;
    patterns.push_back(std::move(every));
  }
  return patterns;
}

// The first pattern that takes the file, or patterns.size() when none does.
size_t FirstTakingPattern(const FoundEntry& file, const std::vector<Pattern>& patterns) {
  for (size_t k = 0; k < patterns.size(); ++k) {
    const Pattern& p = patterns[k];
    if (p.zeroLengthOnly) {
      if (file.size == 0) return k;
    } else if (!p.ending.empty()) {
      if (EndsWithNoCase(file.name, p.ending)) return k;
    } else if (MatchesPattern(file.name, p.text)) {
      return k;
    }
  }
  return patterns.size();
}

// One pass over the directory: its files (what mask 39 lists: also read-only,
// hidden and system files, never directories or the volume label) when `files`
// is given, and its subdirectories as ListSubdirectories lists them in mode 0
// (no names beginning with ".", no excluded directories) when `subdirs` is.
// The walk needs neither short names nor times: the basic listing with the
// large fetch is the cheapest the platform offers (the full listing makes up a
// short name for every long one), the same as the benchmark's bare walk.
void ListDirectory(const std::wstring& dir, std::vector<FoundEntry>* files,
                   std::vector<std::wstring>* subdirs) {
  WIN32_FIND_DATAW fd;
  UniqueFind find(::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return;
  do {
    const unsigned attributes = fd.dwFileAttributes;
    if (attributes & kAttrDirectory) {
      if (subdirs && fd.cFileName[0] != L'\0' && fd.cFileName[0] != L'.' &&
          IsNotExcludedPath(dir + L"\\" + fd.cFileName))
        subdirs->emplace_back(fd.cFileName);
    } else if (files && (attributes & ~kFilesOnly & kEveryEntry) == 0) {
      FoundEntry e;
      e.name = fd.cFileName;
      e.attributes = attributes;
      e.size = (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
      files->push_back(std::move(e));
    }
  } while (::FindNextFileW(find.Get(), &fd));
}

// Hands the directory's files to the visitor: pattern by pattern, each file
// with the first pattern that takes it (so no file goes twice: a zero-length
// x.tmp is taken by "*.TMP" and not again by the zero-length pass), within a
// pattern in listing order. Events run (paced) after each file and, in the
// walk, after each pattern. False as soon as CancelRequested is set.
bool TakeFiles(const std::wstring& dir, const std::vector<FoundEntry>& files,
               const std::vector<Pattern>& patterns, const CleanupVisitor& visit,
               WalkPace& pace, bool eventsAfterPattern, int* taken = nullptr) {
  // Files per pattern, in listing order; one pass over the names.
  std::vector<std::vector<size_t>> byPattern(patterns.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t k = FirstTakingPattern(files[i], patterns);
    if (k < patterns.size()) byPattern[k].push_back(i);
  }
  for (const auto& group : byPattern) {
    for (size_t i : group) {
      if (g_run.CancelRequested) return false;
      if (taken) ++*taken;
      visit(dir, files[i]);
      pace.Events();
    }
    if (eventsAfterPattern) pace.Events();
    if (g_run.CancelRequested) return false;
  }
  return true;
}

// Directories the duplicate search leaves out, fixed when a walk begins.
std::vector<std::wstring> g_duplicateSkips;

bool IsSkippedDirectory(const std::wstring& dir) {
  if (!IsNotExcludedPath(dir)) return true;
  if (g_run.FunctionState == kStateDuplicates) {
    for (const auto& skip : g_duplicateSkips)
      if (EqualsNoCase(dir, skip)) return true;
  }
  if (!g_sys.SendToDir.empty() && EqualsNoCase(dir, g_sys.SendToDir)) return true;
  // Ignoring case: the program's own directory holds the backup copies, and the
  // name the system reports for it may differ in case from the listing's.
  if (!g_sys.ProgramDir.empty() && EqualsNoCase(dir, g_sys.ProgramDir)) return true;
  return false;
}

// Script restriction ("Verzeichnisse", blank-separated): a directory that occurs
// in the list followed by a blank (the list gets one appended) is listed itself
// and searched; one that occurs only as the beginning of a longer listed path
// lies on the way to a listed directory and is only passed through; one that
// does not occur is skipped with its subtree. Every occurrence counts, so
// "C:\Temp\A C:\Temp" searches C:\Temp itself.
enum class ScriptScope { Skip, PassThrough, Search };

ScriptScope ScopeInScriptList(const std::wstring& dir) {
  const std::wstring list = Lower(g_scriptScan.Directories) + L" ";
  const std::wstring d = Lower(dir);
  ScriptScope scope = ScriptScope::Skip;
  for (size_t p = list.find(d); p != std::wstring::npos; p = list.find(d, p + 1)) {
    if (list[p + d.size()] == L' ') return ScriptScope::Search;
    scope = ScriptScope::PassThrough;
  }
  return scope;
}

// false once CancelRequested ends the walk.
bool Walk(const std::wstring& dir, const std::vector<Pattern>& patterns,
          const CleanupVisitor& visit, WalkPace& pace) {
  if (IsSkippedDirectory(dir)) return true;
  bool searchOwnFiles = true;
  if (g_scriptScan.ScriptRunning && !g_scriptScan.Directories.empty()) {
    const ScriptScope scope = ScopeInScriptList(dir);
    if (scope == ScriptScope::Skip) return true;
    searchOwnFiles = scope == ScriptScope::Search;
  }

  if (pace.progress.Due()) {
    ProgressArgs progress;
    progress.text = L"Durchsuche Verzeichnis:\r\n" + dir;
    progress.percent = 0;
    progress.stopEnabled = 1;
    TheUi().ProgressUpdate(progress);
  }

  std::vector<std::wstring> subdirs;
  {
    std::vector<FoundEntry> files;  // freed before the walk goes down
    ListDirectory(dir, searchOwnFiles ? &files : nullptr, &subdirs);
    if (searchOwnFiles) {
      if (!TakeFiles(dir, files, patterns, visit, pace, true)) return false;
    } else {
      pace.Events();
      if (g_run.CancelRequested) return false;
    }
  }

  for (const auto& name : subdirs) {
    if (!Walk(dir + L"\\" + name, patterns, visit, pace) || g_run.CancelRequested) return false;
  }
  return true;
}

}  // namespace

void AddFileEntry(const std::wstring& dir, const FoundEntry& file) {
  AddEntry(kKindFile, file.name, dir, file.size);
}

bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
  if (pattern == kEveryFile) return true;
  const std::wstring n = Lower(name);
  const std::wstring p = Lower(pattern);
  // Greedy match with one backtracking point: the last "*" seen.
  size_t i = 0, j = 0, starJ = std::wstring::npos, starI = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == L'?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == L'*') {
      starJ = j++;
      starI = i;
    } else if (starJ != std::wstring::npos) {
      j = starJ + 1;
      i = ++starI;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == L'*') ++j;
  return j == p.size();
}

int AddMatchingFiles(std::wstring_view dir, std::wstring_view pattern,
                     const CleanupVisitor& visit) {
  std::wstring d(dir);
  RemoveBackslash(d);
  std::vector<FoundEntry> files;
  ListDirectory(d, &files, nullptr);
  Pattern p;
  p.text = WithoutLeadingBackslash(pattern);
  p.zeroLengthOnly = p.text == kEveryFile;
  WalkPace pace;
  int taken = 0;
  TakeFiles(d, files, {p}, visit, pace, false, &taken);
  return taken;
}

namespace {

std::vector<std::wstring> DuplicateScanSkips() {
  std::vector<std::wstring> skips;
  if (!g_sys.WindowsDir.empty()) {
    skips.push_back(g_sys.WindowsDir + L"\\sysbckup");
    // The component store keeps side-by-side versions of the system's own
    // libraries; every copy there is deliberate.
    skips.push_back(g_sys.WindowsDir + L"\\winsxs");
  }
  // The platform's own program folders hold its private copies of system
  // libraries (browser, media player, accessories, shared components). The
  // folders are named in the registry; the 64-bit system has a second set.
  static constexpr std::wstring_view kProgramFolders[] = {
      L"Internet Explorer", L"Windows Media Player", L"Windows NT",   L"Windows Mail",
      L"Windows Defender",  L"Windows Photo Viewer", L"Windows Sidebar",
      L"Windows Portable Devices", L"Windows Journal", L"Outlook Express", L"NetMeeting"};
  static constexpr std::wstring_view kCommonFolders[] = {L"System", L"Microsoft Shared"};
  auto addUnder = [&skips](const std::wstring& base, auto& names) {
    if (base.empty()) return;
    std::wstring folder = base;
    AddBackslash(folder);
    for (std::wstring_view name : names) skips.push_back(folder + std::wstring(name));
  };
  std::wstring key = g_sys.CurrentVersionKey;
  RemoveBackslash(key);
  for (const wchar_t* suffix : {L"", L" (x86)"}) {
    addUnder(ReadRegValue(HKEY_LOCAL_MACHINE, key,
                          std::wstring(L"ProgramFilesDir") + suffix, L""),
             kProgramFolders);
    addUnder(ReadRegValue(HKEY_LOCAL_MACHINE, key,
                          std::wstring(L"CommonFilesDir") + suffix, L""),
             kCommonFolders);
  }
  return skips;
}

}  // namespace

void ScanCleanupTree(std::wstring_view dir, const CleanupVisitor& visit) {
  std::wstring d(dir);
  RemoveBackslash(d);
  if (d.empty()) return;
  g_duplicateSkips =
      g_run.FunctionState == kStateDuplicates ? DuplicateScanSkips() : std::vector<std::wstring>{};
  WalkPace pace;
  Walk(d, CurrentPatterns(), visit, pace);
}

void SetScanUiInterval(unsigned milliseconds) { g_uiIntervalMs = milliseconds; }
unsigned ScanUiInterval() { return g_uiIntervalMs; }

bool ScanUiPace::Due() {
  if (g_uiIntervalMs == 0) return true;
  const unsigned long long now = ::GetTickCount64();
  if (started_ && now - last_ < g_uiIntervalMs) return false;
  started_ = true;
  last_ = now;
  return true;
}

std::vector<std::wstring> FixedDriveRoots() {
  std::vector<std::wstring> roots;
  wchar_t buf[4 * 26 + 2] = {};
  const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buf)), buf);
  if (n == 0 || n >= std::size(buf)) return roots;
  for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
    if (::GetDriveTypeW(p) == DRIVE_FIXED) roots.push_back(std::wstring(p, 2));
  }
  return roots;
}

void ScanCleanupRoots(const std::vector<std::wstring>& roots, const CleanupVisitor& visit) {
  const std::vector<std::wstring> places = roots.empty() ? FixedDriveRoots() : roots;
  for (const auto& root : places) {
    ScanCleanupTree(root, visit);
    if (g_run.CancelRequested) break;
  }
}

void RunCleanupFunction(int index, const std::vector<std::wstring>& roots) {
  Ui& ui = TheUi();
  if (index < kCleanupWindows || index > kCleanupFonts) return;

  g_run.CancelRequested = false;
  ui.SetBusy(true);
  ClearResult();
  EnableMainWindow(false);

  if (index == kCleanupUninstallList) {
    // A window of its own that deletes by itself; no result list.
    g_run.FunctionState = kStateUninstallList;
    ui.SetBusy(false);
    if (g_cleanupWindows.uninstallList) g_cleanupWindows.uninstallList();
    EnableMainWindow(true);
    return;
  }

  std::wstring title;
  if (index == kCleanupWindows) {
    g_run.FunctionState = kStateWindowsCleanup;
    title = L"System aufräumen";
    // The traces of archived applications stay until they are restored.
    g_archivedDirs = ArchivedDirs();
    if (g_systemCheck) g_systemCheck();
    g_archivedDirs.clear();
    MarkEntries(kMarkGreen);
  } else {
    static constexpr const wchar_t* kTitles[] = {L"", L"Unnötige Dateien entfernen",
                                                 L"Duplikate entfernen", L"",
                                                 L"Schriftarten aufräumen"};
    static constexpr int kStates[] = {0, kStateUnnecessaryFiles, kStateDuplicates, 0,
                                      kStateFonts};
    g_run.FunctionState = kStates[index];
    title = kTitles[index];
    SelectScanSettings(false);
    if (g_run.CancelRequested) {
      EnableMainWindow(true);
      ui.ProgressClose();
      g_run.CancelRequested = false;
      ui.SetBusy(false);
      return;
    }
    if (index == kCleanupDuplicates)
      FindDuplicates(roots);
    else
      ScanCleanupRoots(roots);
  }

  ui.ProgressClose();
  ui.SetBusy(false);
  if (g_scriptScan.ScriptRunning) {
    // The script decides what becomes of the result; the main window must not
    // stay disabled behind it.
    EnableMainWindow(true);
    return;
  }
  g_run.CurrentFunctionTitle = L"löschen";
  // The result window learns from CancelRequested whether an empty list comes
  // from a Stop (no "Nichts da!" then); it is cleared afterwards.
  (g_resultWindow ? g_resultWindow : &OpenCleanupResult)(title);
  // An empty list opens no window ("Nichts da!" at most), and only the result
  // window hands the main window back when it closes.
  if (g_result.empty()) EnableMainWindow(true);
  g_run.CancelRequested = false;
}

void SetCleanupResultWindow(ResultWindowOpener opener) { g_resultWindow = opener; }

}  // namespace vx
