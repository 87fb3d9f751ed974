#include "varnix/cleanup/filescan.h"

#include <windows.h>

#include "common/text.h"
#include "varnix/cleanup/duplicates.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

ResultWindowOpener g_resultWindow = nullptr;

constexpr std::wstring_view kEveryFile = L"*.*";
constexpr unsigned kEveryEntry = 0x3F;  // the six attribute bits a listing reports

void EnableMainWindow(bool enabled) {
  if (g_cleanupWindows.enableMainWindow) g_cleanupWindows.enableMainWindow(enabled);
}

std::wstring_view WithoutLeadingBackslash(std::wstring_view pattern) {
  if (!pattern.empty() && pattern.front() == L'\\') pattern.remove_prefix(1);
  return pattern;
}

// The files of one directory, listed once; `taken` marks those already handed
// to the visitor, so that no file goes twice (a zero-length x.tmp is taken by
// "*.TMP" and not again by the zero-length pass).
struct DirFiles {
  std::vector<FoundEntry> files;
  std::vector<bool> taken;
};

// One pass over the directory: its files (what mask 39 lists: also read-only,
// hidden and system files, never directories or the volume label) when `files`
// is given, and its subdirectories as ListSubdirectories lists them in mode 0
// (no names beginning with ".", no excluded directories) when `subdirs` is.
void ListDirectory(const std::wstring& dir, DirFiles* files,
                   std::vector<std::wstring>* subdirs) {
  EntryLister listing(dir + L"\\*", kEveryEntry);
  FoundEntry e;
  while (listing.Next(e)) {
    if (e.attributes & kAttrDirectory) {
      if (subdirs && !e.name.empty() && e.name[0] != L'.' &&
          IsNotExcludedPath(dir + L"\\" + e.name))
        subdirs->push_back(std::move(e.name));
    } else if (files && (e.attributes & ~kFilesOnly & kEveryEntry) == 0) {
      files->files.push_back(std::move(e));
    }
  }
  if (files) files->taken.assign(files->files.size(), false);
}

// Hands the files the pattern matches to the visitor, in listing order.
// Returns the number taken; stops as soon as CancelRequested is set.
int TakeMatching(const std::wstring& dir, DirFiles& d, std::wstring_view pattern,
                 const CleanupVisitor& visit) {
  pattern = WithoutLeadingBackslash(pattern);
  const bool zeroLengthOnly = pattern == kEveryFile;
  int taken = 0;
  for (size_t i = 0; i < d.files.size(); ++i) {
    if (d.taken[i]) continue;
    const FoundEntry& f = d.files[i];
    if (zeroLengthOnly ? f.size != 0 : !MatchesPattern(f.name, pattern)) continue;
    if (g_run.CancelRequested) break;
    d.taken[i] = true;
    ++taken;
    visit(dir, f);
    TheUi().DoEvents();
  }
  return taken;
}

// The patterns of the current function, in the order they are tried. An empty
// type would make "*." (every file without an extension): it is left out.
std::vector<std::wstring> CurrentPatterns() {
  if (g_run.FunctionState == kStateFonts) return {L"*.TTF"};
  std::vector<std::wstring> patterns;
  for (const auto& type : g_templateTypes) {
    if (!type.empty()) patterns.push_back(L"*." + type);
  }
  if (g_run.FunctionState != kStateDuplicates) patterns.emplace_back(kEveryFile);
  return patterns;
}

bool IsSkippedDirectory(const std::wstring& dir) {
  if (!IsNotExcludedPath(dir)) return true;
  if (g_run.FunctionState == kStateDuplicates && !g_sys.WindowsDir.empty() &&
      EqualsNoCase(dir, g_sys.WindowsDir + L"\\sysbckup"))
    return true;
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
bool Walk(const std::wstring& dir, const CleanupVisitor& visit) {
  if (IsSkippedDirectory(dir)) return true;
  bool searchOwnFiles = true;
  if (g_scriptScan.ScriptRunning && !g_scriptScan.Directories.empty()) {
    const ScriptScope scope = ScopeInScriptList(dir);
    if (scope == ScriptScope::Skip) return true;
    searchOwnFiles = scope == ScriptScope::Search;
  }

  Ui& ui = TheUi();
  ProgressArgs progress;
  progress.text = L"Durchsuche Verzeichnis:\r\n" + dir;
  progress.percent = 0;
  progress.stopEnabled = 1;
  ui.ProgressUpdate(progress);

  std::vector<std::wstring> subdirs;
  {
    DirFiles files;  // freed before the walk goes down
    ListDirectory(dir, searchOwnFiles ? &files : nullptr, &subdirs);
    if (searchOwnFiles) {
      for (const auto& pattern : CurrentPatterns()) {
        TakeMatching(dir, files, pattern, visit);
        ui.DoEvents();
        if (g_run.CancelRequested) return false;
      }
    } else {
      ui.DoEvents();
      if (g_run.CancelRequested) return false;
    }
  }

  for (const auto& name : subdirs) {
    if (!Walk(dir + L"\\" + name, visit) || g_run.CancelRequested) return false;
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
  DirFiles files;
  ListDirectory(d, &files, nullptr);
  return TakeMatching(d, files, pattern, visit);
}

void ScanCleanupTree(std::wstring_view dir, const CleanupVisitor& visit) {
  std::wstring d(dir);
  RemoveBackslash(d);
  if (d.empty()) return;
  Walk(d, visit);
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
  if (index != kCleanupUnnecessaryFiles && index != kCleanupDuplicates) {
    ui.Message(L"Diese Funktion ist noch nicht verfügbar.", L"Hinweis", MsgIcon::Information);
    return;
  }
  const bool duplicates = index == kCleanupDuplicates;

  g_run.CancelRequested = false;
  ui.SetBusy(true);
  ClearResult();
  EnableMainWindow(false);
  g_run.FunctionState = duplicates ? kStateDuplicates : kStateUnnecessaryFiles;
  const std::wstring title = duplicates ? L"Duplikate entfernen" : L"Unnötige Dateien entfernen";

  SelectScanSettings(false);
  if (g_run.CancelRequested) {
    EnableMainWindow(true);
    ui.ProgressClose();
    g_run.CancelRequested = false;
    ui.SetBusy(false);
    return;
  }

  if (duplicates)
    FindDuplicates(roots);
  else
    ScanCleanupRoots(roots);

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
  if (g_resultWindow)
    g_resultWindow(title);
  else
    EnableMainWindow(true);
  g_run.CancelRequested = false;
}

void SetCleanupResultWindow(ResultWindowOpener opener) { g_resultWindow = opener; }

}  // namespace vx
