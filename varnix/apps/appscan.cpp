#include "varnix/apps/appscan.h"

#include <windows.h>

#include <functional>
#include <unordered_map>

#include "common/filebytes.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "common/textlines.h"
#include "common/text.h"
#include "varnix/apps/imports.h"
#include "varnix/apps/linksearch.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

// The scan's phases (deleting a directory; the other functions run a subset):
//  1. the application entry;
//  2. the application's programs (EXE DLL DRV VBX OCX of its tree) are read:
//     every library of the Windows or system directory they import becomes a
//     candidate (AppLibraries), INI files of the same name in the Windows
//     directory are listed;
//  3. the candidates are read in passes until no pass adds one (libraries
//     imported only by the application's libraries);
//  4. WIN.INI lines and sections that name the application;
//  5. every fixed drive is walked once: text files and shortcuts that refer to
//     the application, and every other program's imports: a candidate that
//     another program imports is kept, and so is everything a kept candidate
//     imports in turn. When one program's imports cannot be read, no
//     candidate is reported (it might be that program's);
//  6. the remaining candidates are listed.
// Every program's import table is read at most once per scan (a cache by path).

namespace vx {

LinkSearchFunction g_linkSearch = nullptr;
std::vector<std::wstring> g_appLibraries;
std::vector<std::wstring> g_referenceRoots;

namespace {

constexpr const wchar_t* kTextExtensions[] = {L"ini", L"bat", L"log", L"vbp", L"vbg"};
constexpr const wchar_t* kLinkExtensions[] = {L"lnk", L"pif"};
constexpr const wchar_t* kAppProgramExtensions[] = {L"exe", L"dll", L"drv", L"vbx", L"ocx"};
// Programs of other applications whose imports keep a library: besides the
// application's own kinds, control-panel applets and screen savers (both are
// programs that import libraries).
constexpr const wchar_t* kForeignProgramExtensions[] = {L"exe", L"dll", L"drv", L"vbx",
                                                       L"ocx", L"cpl", L"scr"};
// WIN.INI sections that are never offered whole.
constexpr const wchar_t* kSystemSections[] = {
    L"[WINDOWS]",  L"[DESKTOP]",         L"[EXTENSIONS]", L"[INTL]",   L"[PORTS]",
    L"[FONTSUBSTITUTES]", L"[TRUETYPE]", L"[SOUNDS]",     L"[MCI EXTENSIONS]",
    L"[COMPATIBILITY]", L"[FONTS]",      L"[EMBEDDING]",  L"[PRINTERPORTS]", L"[DEVICES]"};

// The state of one scan.
struct ScanState {
  std::unordered_map<std::wstring, ImportList> imports;  // by lower-case path
  std::wstring longPath, shortPath;                      // of TargetPath
  std::vector<bool> kept;       // per AppLibraries entry: another program needs it
  bool foreignUnknown = false;  // some program's imports could not be read
  ScanUiPace pace;
};
ScanState* g_scan = nullptr;

bool Deleting() { return g_run.FunctionState == 0; }
bool Moving() { return g_run.FunctionState == 1; }

bool HasExtension(const std::wstring& lowerName, const auto& extensions) {
  const size_t dot = lowerName.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring_view ext = std::wstring_view(lowerName).substr(dot + 1);
  for (const wchar_t* e : extensions)
    if (ext == e) return true;
  return false;
}

// The module name an AppLibraries / SystemComponents entry stands for.
std::wstring ComponentModule(std::wstring_view entry) {
  return NormalizeModuleName(entry).substr(1);
}

int FindLibrary(const std::wstring& module) {
  for (size_t i = 0; i < g_appLibraries.size(); ++i)
    if (ComponentModule(g_appLibraries[i]) == module) return static_cast<int>(i);
  return -1;
}

// The file's imports (system files filtered out), read once per scan.
const ImportList& ImportsOf(const std::wstring& file) {
  const std::wstring key = Lower(file);
  auto it = g_scan->imports.find(key);
  if (it == g_scan->imports.end()) it = g_scan->imports.emplace(key, ReadImportList(file, true)).first;
  return it->second;
}

bool TargetMentioned(std::wstring_view text) {
  return MentionsPath(text, g_scan->longPath) ||
         (!g_scan->shortPath.empty() && MentionsPath(text, g_scan->shortPath));
}

void ShowDirectory(const std::wstring& dir, bool force) {
  if (!force && !g_scan->pace.Due()) return;
  ProgressArgs args;
  args.text = L"Durchsuche Verzeichnis:\r\n" + dir;
  if (!g_appLibraries.empty())
    args.text += L"\r\n(" + std::to_wstring(g_appLibraries.size()) + L" Einträge gefunden)";
  args.stopEnabled = 1;
  TheUi().ProgressUpdate(args);
  TheUi().DoEvents();
}

void Phase(const wchar_t* text, int step) {
  ProgressArgs args;
  args.text = text;
  args.step = step;
  args.stopEnabled = 1;
  TheUi().ProgressUpdate(args);
}

void CollectImports(const std::wstring& file, bool noIni) {
  for (const std::wstring& module : ImportsOf(file).names) {
    if (FindLibrary(module) >= 0) continue;
    for (const std::wstring& component : g_systemComponents) {
      if (ComponentModule(component) == module) {
        g_appLibraries.push_back(component);
        break;
      }
    }
  }
  if (noIni || g_run.CancelRequested) return;
  const std::wstring ini = StripExtension(FileNamePart(file)) + L".INI";
  if (FileExists(JoinPath(g_sys.WindowsDir, ini))) AddEntry(kKindIniFile, ini, g_sys.WindowsDir);
}

// The application's own tree: every program is read for its imports.
void ScanAppDirectory(const std::wstring& dir) {
  if (!IsNotExcludedPath(dir)) return;
  ShowDirectory(dir, true);
  std::vector<std::wstring> subdirs, files;
  ListFolder(dir, files, 0, {std::begin(kAppProgramExtensions), std::end(kAppProgramExtensions)}, &subdirs,
             kSubdirsNotExcluded);
  for (const std::wstring& f : files) {
    if (g_run.CancelRequested) return;
    CollectImports(JoinPath(dir, f), false);
    TheUi().DoEvents();
  }
  for (const std::wstring& sub : subdirs) {
    if (g_run.CancelRequested) return;
    ScanAppDirectory(JoinPath(dir, sub));
  }
}

// The lines of a Windows-1252 text file as TextLines splits them, read in
// blocks and handed to line until it returns false (the rest of the file is
// then not read). False when the file could not be read up to that point.
bool ForEachTextLine(const std::wstring& path, const std::function<bool(std::wstring&)>& line) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  std::string pending;  // bytes of the line not ended yet
  const auto emit = [&] {
    std::wstring text = DecodeCp1252(pending);
    pending.clear();
    if (!text.empty() && text.back() == L'\r') text.pop_back();
    return line(text);
  };
  std::vector<char> buf(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(f.Get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) return false;
    if (got == 0) break;
    const std::string_view block(buf.data(), got);
    for (size_t start = 0; start < block.size();) {
      const size_t end = block.find('\n', start);
      if (end == std::string_view::npos) {
        pending.append(block.substr(start));
        break;
      }
      pending.append(block.substr(start, end - start));
      if (!emit()) return true;
      start = end + 1;
    }
  }
  if (!pending.empty()) emit();
  return true;
}

void CheckTextFile(const std::wstring& dir, const std::wstring& name) {
  const std::wstring lower = Lower(name);
  if (lower == L"win.ini" && !Moving()) return;  // WIN.INI has its own check
  const bool ini = lower.ends_with(L".ini");
  // Entries are added once the file was read: an unreadable file adds none.
  struct Found {
    std::wstring line, section;
  };
  std::vector<Found> found;
  std::wstring section;
  bool foreign = false;
  size_t n = 0;
  const bool ok = ForEachTextLine(JoinPath(dir, name), [&](std::wstring& line) {
    ++n;
    if (ini && IsSectionHeader(line)) {
      section = std::move(line);
      return true;
    }
    if (TargetMentioned(line)) {
      if (Moving()) {
        found.push_back({std::move(line), ini ? section : L"Zeile" + std::to_wstring(n)});
      } else {
        // Only the last mention is shown.
        found.assign(1, {std::move(line), section});
      }
    } else if (!Moving() && line.find(L'\\') != std::wstring::npos) {
      foreign = true;  // names another path: the file is not only the application's
      return false;
    }
    return true;
  });
  if (!ok || foreign) return;
  for (const Found& f : found)
    AddEntry(Moving() ? kKindIniEntry : kKindIniFile, name, dir, 0, f.line, f.section);
}

// A program outside the application: the candidates it imports are kept.
void CheckForeignProgram(const std::wstring& path) {
  if (!g_run.TargetIsDirectory && EqualsNoCase(path, g_run.TargetPath)) return;
  for (const std::wstring& lib : g_appLibraries)
    if (EqualsNoCase(SystemComponentPath(lib), path)) return;  // a candidate itself
  const ImportList& list = ImportsOf(path);
  if (!list.Known()) {
    g_scan->foreignUnknown = true;
    return;
  }
  for (const std::wstring& module : list.names) {
    const int i = FindLibrary(module);
    if (i >= 0) g_scan->kept[static_cast<size_t>(i)] = true;
  }
}

bool AllKept() {
  if (g_scan->foreignUnknown) return true;
  for (bool k : g_scan->kept)
    if (!k) return false;
  return true;
}

// One directory of a fixed drive and its subtree, listed once. In an
// excluded directory only programs are read: a program there still needs its
// libraries.
void ScanReferences(const std::wstring& dir, bool excluded) {
  if (!excluded && !IsNotExcludedPath(dir)) excluded = true;
  if (!Moving() && g_run.TargetIsDirectory && EqualsNoCase(dir, g_run.TargetPath)) return;
  if (!excluded) ShowDirectory(dir, false);
  std::vector<std::wstring> subdirs;
  EntryLister lister(JoinPath(dir, L"*"), kFilesOnly | kAttrDirectory);
  FoundEntry e;
  while (lister.Next(e)) {
    if (g_run.CancelRequested) return;
    if (e.attributes & kAttrDirectory) {
      // Junctions are not followed: they may lead back up the tree.
      if (!e.name.starts_with(L".") && !(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        subdirs.push_back(e.name);
      continue;
    }
    const std::wstring lower = Lower(e.name);
    if (!excluded && HasExtension(lower, kTextExtensions)) {
      if (e.size > 0) CheckTextFile(dir, e.name);  // an empty file names nothing
    } else if (!excluded && HasExtension(lower, kLinkExtensions)) {
      const std::wstring path = JoinPath(dir, e.name);
      const std::wstring r = LinkReferenceTo(path);
      if (!r.empty()) AddEntry(kKindShortcut, e.name, dir, 0, r);
    } else if (!g_appLibraries.empty() && !AllKept() && HasExtension(lower, kForeignProgramExtensions)) {
      CheckForeignProgram(JoinPath(dir, e.name));
    }
  }
  lister.Close();
  for (const std::wstring& sub : subdirs) {
    if (g_run.CancelRequested) return;
    ScanReferences(JoinPath(dir, sub), excluded);
  }
}

// After the walk: a kept library keeps what it imports, and so on; then the
// kept ones leave the list.
void DropKeptLibraries() {
  if (g_scan->foreignUnknown) {
    g_appLibraries.clear();
    return;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < g_appLibraries.size(); ++i) {
      if (!g_scan->kept[i]) continue;
      const ImportList& list = ImportsOf(SystemComponentPath(g_appLibraries[i]));
      for (size_t k = 0; k < g_appLibraries.size(); ++k) {
        if (g_scan->kept[k]) continue;
        bool needed = !list.Known();
        for (const std::wstring& m : list.names) needed = needed || ComponentModule(g_appLibraries[k]) == m;
        if (needed) g_scan->kept[k] = changed = true;
      }
    }
  }
  std::vector<std::wstring> left;
  for (size_t i = 0; i < g_appLibraries.size(); ++i)
    if (!g_scan->kept[i]) left.push_back(g_appLibraries[i]);
  g_appLibraries = std::move(left);
}

void CheckWinIni() {
  const std::wstring file = JoinPath(g_sys.WindowsDir, L"WIN.INI");
  bool ok = false;
  const std::vector<std::wstring> lines = TextLines(file, ok);
  std::wstring header, lastLine;
  bool candidate = false, foreign = false;
  auto endSection = [&] {
    if (header.empty() || !candidate || foreign) return;
    const std::wstring upper = Upper(header);
    for (const wchar_t* s : kSystemSections)
      if (upper == s) return;
    AddEntry(kKindIniSection, L"WIN.INI", g_sys.WindowsDir, 0, lastLine, header);
  };
  for (const std::wstring& line : lines) {
    if (IsSectionHeader(line)) {
      endSection();
      header = line;
      candidate = foreign = false;
      continue;
    }
    if (header.empty()) continue;
    if (TargetMentioned(line)) {
      const std::wstring lower = Lower(header);
      const wchar_t* descr = lower == L"[extensions]" ? L"Verknüpfung"
                             : lower == L"[embedding]" ? L"Einbettung"
                                                       : L"";
      AddEntry(kKindIniEntry, L"WIN.INI", g_sys.WindowsDir, 0, line, header, descr);
      candidate = true;
      lastLine = line;
    } else if (line.find(L'\\') != std::wstring::npos) {
      foreign = true;
    }
  }
  endSection();
}

std::vector<std::wstring> ReferenceRoots() {
  if (!g_referenceRoots.empty()) return g_referenceRoots;
  std::vector<std::wstring> roots;
  for (wchar_t d = L'A'; d <= L'Z'; ++d) {
    const std::wstring root{d, L':', L'\\'};
    if (::GetDriveTypeW(root.c_str()) == DRIVE_FIXED) roots.push_back(root.substr(0, 2));
  }
  return roots;
}

void ReportAppLibraries() {
  for (const std::wstring& lib : g_appLibraries) {
    if (lib.empty()) continue;
    std::wstring dir, name;
    SplitPath(SystemComponentPath(lib), dir, name);
    RemoveBackslash(dir);
    AddEntry(kKindLibrary, name, dir);
  }
}

bool Refuse(const std::wstring& text) {
  TheUi().Message(text, L"Ungültige Auswahl", MsgIcon::Stop);
  return true;
}

// t (lower-case, no trailing "\") is dir or lies above it.
bool IsOrContains(const std::wstring& t, std::wstring dir) {
  RemoveBackslash(dir);
  dir = Lower(dir);
  if (dir.empty()) return false;
  return dir == t || (dir.size() > t.size() && dir.starts_with(t) && dir[t.size()] == L'\\');
}

}  // namespace

bool IsProtectedTarget(const std::wstring& path) {
  std::wstring t = Lower(Trim(path));
  RemoveBackslash(t);
  bool system = t.size() <= 2;
  for (const std::wstring* dir : {&g_sys.WindowsDir, &g_sys.SystemDir, &g_sys.StartMenuDir,
                                  &g_sys.DesktopDir, &g_sys.CommonStartMenuDir, &g_sys.CommonDesktopDir})
    system = system || IsOrContains(t, *dir);
  if (system) return Refuse(path + L"\r\nkann nicht deinstalliert werden!");
  if (IsOrContains(t, g_sys.ProgramDir))
    return Refuse(L"Varnix kann sich nicht selbst deinstallieren!\r\n"
                  L"Bitte verwenden Sie die Deinstallation in der Systemsteuerung/Software!");
  return false;
}

bool CheckApplicationTarget(const std::wstring& path) {
  if (IsProtectedTarget(path)) return false;
  if (!IsNotExcludedPath(path)) {
    return TheUi().Message(L"Das gewählte Verzeichnis\r\n" + path +
                               L"\r\nwurde als nicht zu verwendendes Verzeichnis deklariert!\r\n"
                               L"Möchten Sie es dennoch bearbeiten?",
                           L"Hinweis", MsgIcon::Exclamation, MsgButtons::YesNo) == MsgResult::Yes;
  }
  return true;
}

std::wstring LinkReferenceTo(const std::wstring& linkFile) {
  if (!FileExists(linkFile)) return {};
  LinkRecord record;
  record.linkFile = linkFile;
  ReadLink(record);
  std::wstring result;
  for (const std::wstring* field : {&record.iconLocation, &record.workingDirectory, &record.target})
    if (MentionsPath(*field, g_run.TargetPath)) result = *field;
  return result;
}

void ScanApplication() {
  // Every way in (selection window, /D, scripts, the Explorer verb) ends here:
  // a drive, a system folder or the program's own directory is never scanned
  // for deletion, whoever named it.
  ClearResult();
  if (IsProtectedTarget(g_run.TargetPath)) {
    g_run.CancelRequested = true;
    return;
  }
  ScanState state;
  g_scan = &state;
  Ui& ui = TheUi();
  ui.SetBusy(true);
  g_run.CancelRequested = false;
  ClearResult();
  state.longPath = LongAndShortPath(g_run.TargetPath, state.shortPath);
  if (EqualsNoCase(state.shortPath, state.longPath)) state.shortPath.clear();

  const bool directory = g_run.TargetIsDirectory;
  const std::wstring title = g_run.CurrentFunctionTitle;
  std::vector<std::wstring> steps;
  std::wstring caption = L"Deinstallation: Anwendung wird geprüft...";
  if (Moving()) {
    caption = L"Verschiebung: Anwendung wird geprüft...";
    steps = {L"Verzeichnisprüfung", L"Verweise (Startmenü, Desktop, INIs etc.)", L"Registrierungsdatenbank"};
  } else if (Deleting() && !directory) {
    steps = {L"Anwendung prüfen", L"Zusätzliche Bibliotheken", L"WIN.INI",
             L"Verweise (Startmenü, Desktop, INIs etc.)", L"Registrierungsdatenbank"};
  } else if (!Deleting()) {
    caption = L"Archivierung: Anwendung wird geprüft...";
    steps = {L"Anwendung prüfen", L"Startmenü und Desktop", L"Registrierungsdatenbank"};
  } else {
    steps = {L"Anwendung prüfen", L"Dateien im Verzeichnis", L"Zusätzliche Biblioteheken", L"WIN.INI",
             L"Verweise (Startmenü, Desktop, INIs etc.)", L"Registrierungsdatenbank"};
  }
  ui.ProgressBegin(caption, true, steps);
  g_run.CancelRequested = false;
  int step = 0;
  Phase(L"Prüfe Anwendung...", step);
  if (directory) {
    AddEntry(kKindDirectory, L"", g_run.TargetPath, 0, {}, {}, L"Zu " + title + L"des Verzeichnis");
  } else {
    std::wstring dir, name;
    SplitPath(g_run.TargetPath, dir, name);
    RemoveBackslash(dir);
    AddEntry(kKindFile, name, dir, 0, {}, {}, L"Zu " + title + L"de Anwendung");
  }
  g_appLibraries.clear();

  auto stopped = [&] {
    ui.DoEvents();
    if (!g_run.CancelRequested) return false;
    ui.ProgressClose();
    ui.SetBusy(false);
    g_scan = nullptr;
    return true;
  };

  if (Deleting()) {
    BuildSystemComponentList();
    if (directory) {
      Phase(L"Durchsuche Verzeichnis...", ++step);
      ScanAppDirectory(g_run.TargetPath);
    } else {
      CollectImports(g_run.TargetPath, false);
    }
    if (stopped()) return;
    Phase(L"Prüfe Bibliotheken...", ++step);
    for (size_t done = 0; done < g_appLibraries.size() && !g_run.CancelRequested;) {
      const size_t end = g_appLibraries.size();
      for (; done < end && !g_run.CancelRequested; ++done)
        CollectImports(SystemComponentPath(g_appLibraries[done]), false);
    }
    if (stopped()) return;
    Phase(L"Prüfe WIN.INI...", ++step);
    CheckWinIni();
  }

  if (!Deleting() && !Moving()) {
    Phase(L"Prüfe Startmenü- und Desktop-Einträge...", ++step);
    if (g_linkSearch) g_linkSearch(g_run.TargetPath, directory);
  } else {
    Phase(L"Prüfe Verweise...", ++step);
    state.kept.assign(g_appLibraries.size(), false);
    for (const std::wstring& root : ReferenceRoots()) {
      if (g_run.CancelRequested) break;
      ScanReferences(root, false);
      ui.DoEvents();
    }
    if (!g_run.CancelRequested) DropKeptLibraries();
    if (!g_run.CancelRequested) AddEmptiedLinkFolders();
  }
  if (!g_run.CancelRequested) ReportAppLibraries();
  ui.ProgressClose();
  ui.SetBusy(false);
  g_scan = nullptr;
}

void AddAssociationEntries() {
  std::vector<std::wstring> ids;
  const std::wstring_view tail = L"\\shell\\open\\command";
  for (size_t i = 1; i < g_result.size(); ++i) {
    const ResultEntry& e = g_result[i];
    if (e.Kind != kKindRegValue || !e.Path.starts_with(L"HCR\\") || !EndsWithNoCase(e.Path, tail) ||
        e.Path.size() <= 4 + tail.size())
      continue;
    ids.push_back(e.Path.substr(4, e.Path.size() - 4 - tail.size()));
  }
  if (ids.empty()) return;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD len = 256;
    if (::RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (name[0] != L'.') continue;
    const std::wstring ext(name, len);
    const std::wstring type = ReadRegDefault(HKEY_CLASSES_ROOT, ext);
    for (const std::wstring& id : ids) {
      if (type.empty() || !EqualsNoCase(type, id)) continue;
      AddEntry(kKindRegKey, ext, L"HCR", 0, id, L"",
               L"Dateitypen-Zuordnung *" + ext + L"-Dateien mit " + id);
      break;
    }
  }
}

}  // namespace vx
