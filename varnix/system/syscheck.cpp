#include "varnix/system/syscheck.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/textlines.h"
#include "common/text.h"
#include "varnix/apps/linksearch.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/fonts.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Sections every WIN.INI has; the check never offers them.
constexpr const wchar_t* kStandardSections[] = {
    L"[WINDOWS]", L"[DESKTOP]",    L"[EXTENSIONS]",    L"[INTL]",     L"[PORTS]",
    L"[FONTSUBSTITUTES]", L"[TRUETYPE]", L"[SOUNDS]", L"[MCI EXTENSIONS]", L"[COMPATIBILITY]",
    L"[FONTS]",   L"[EMBEDDING]",  L"[PRINTERPORTS]",  L"[DEVICES]"};

constexpr std::wstring_view kPathEnd = L",;=\"^/";

bool IsStandardSection(std::wstring_view header) {
  const std::wstring upper = Upper(header);
  return std::any_of(std::begin(kStandardSections), std::end(kStandardSections),
                     [&](const wchar_t* s) { return upper == s; });
}

bool IsBlank(std::wstring_view line) { return TrimWhite(line).empty(); }

bool PathExists(const std::wstring& path) {
  unsigned long error = 0;
  return PathAttributes(path, error) != INVALID_FILE_ATTRIBUTES;
}

// "Has an extension": a "." among the last four characters.
bool HasExtension(std::wstring_view path) {
  const std::wstring_view tail = path.substr(path.size() > 4 ? path.size() - 4 : 0);
  return tail.find(L'.') != std::wstring_view::npos;
}

// A missing path without extension may name a program by its bare name.
bool ExistsAsProgram(const std::wstring& path) {
  return !HasExtension(path) && path.size() > 3 && PathExists(path + L".EXE");
}

void Step(const std::wstring& text, int step) {
  ProgressArgs args;
  args.text = text;
  args.step = step;
  args.stopEnabled = 1;
  TheUi().ProgressUpdate(args);
}

// The bar of one check: the window is updated when the whole percent has
// changed, at most once per interval of the scans' pace (an update costs more
// than checking a line or a small INI file).
class PercentBar {
 public:
  void Show(size_t done, size_t total) {
    const int percent = total ? static_cast<int>(done * 100 / total) : 0;
    if (percent == shown_ || !pace_.Due()) return;
    shown_ = percent;
    ProgressArgs args;
    args.percent = percent;
    TheUi().ProgressUpdate(args);
  }

 private:
  int shown_ = -1;
  ScanUiPace pace_;
};

std::wstring Header(const std::wstring& line) { return Upper(line); }

// How far an INI file's path exists when followed from its drive component by
// component (hidden and system entries count). Returns false when the walk hit
// an error other than "not there" (a drive that is not ready): the rest of the
// line is then not looked at. missing is empty when the whole path exists,
// otherwise the path up to and including the first missing component.
bool FollowPath(const std::wstring& path, std::wstring& missing) {
  missing.clear();
  size_t pos = path.find(L":\\");
  if (pos == std::wstring::npos) return true;
  pos += 2;  // after the root
  for (;;) {
    const size_t next = path.find(L'\\', pos);
    const std::wstring part = path.substr(0, next);
    const std::wstring probe = part.size() == 2 ? part + L"\\" : part;
    unsigned long error = 0;
    if (PathAttributes(probe, error) == INVALID_FILE_ATTRIBUTES) {
      switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
          missing = part;
          return true;
        default:
          return false;
      }
    }
    if (next == std::wstring::npos || next + 1 >= path.size()) return true;
    pos = next + 1;
  }
}

}  // namespace

bool SplitIniPath(std::wstring_view text, std::wstring& path, std::wstring& rest) {
  const size_t colon = text.find(L":\\");
  if (colon == std::wstring_view::npos) return false;
  const size_t start = colon > 0 ? colon - 1 : 0;
  const size_t end = text.find_first_of(kPathEnd, colon);
  if (end == std::wstring_view::npos) {
    path = Trim(text.substr(start));
    rest.clear();
  } else {
    path = Trim(text.substr(start, end - start));
    rest = Trim(text.substr(end));
  }
  return true;
}

int CheckLinePaths(std::wstring_view line, std::wstring& missing) {
  if (line.find(L":\\") == std::wstring_view::npos) return 0;
  std::wstring rest(line), path;
  while (SplitIniPath(rest, path, rest)) {
    if (PathExists(path)) continue;
    if (HasExtension(path) || path.size() <= 3 || !PathExists(path + L".EXE")) {
      missing = path;
      return -1;
    }
  }
  return 1;
}

void CheckWinIniSections() {
  // Sections name the same programs and folders again and again.
  const ExistenceCache existence;
  PercentBar bar;
  Ui& ui = TheUi();
  ProgressArgs args;
  args.text = L"Durchsuche WIN.INI nach\r\nungültigen Abschnitten";
  ui.ProgressUpdate(args);
  bool ok = false;
  const std::vector<std::wstring> lines = TextLines(JoinPath(g_sys.WindowsDir, L"WIN.INI"), ok);
  if (!ok) return;

  size_t i = 0;
  while (i < lines.size() && !IsSectionHeader(lines[i])) ++i;
  while (i < lines.size()) {
    ui.DoEvents();
    if (g_run.CancelRequested) return;
    const std::wstring header = lines[i++];
    size_t end = i;
    while (end < lines.size() && !IsSectionHeader(lines[end])) ++end;
    if (IsStandardSection(header)) {
      i = end;
      continue;
    }
    bool hasContent = false, invalid = false;
    std::wstring badLine, badPath;
    for (; i < end; ++i) {
      bar.Show(i, lines.size());
      if (!IsBlank(lines[i])) hasContent = true;
      std::wstring missing;
      const int r = CheckLinePaths(lines[i], missing);
      if (r == -1) {
        invalid = true;
        badLine = lines[i];
        badPath = missing;
      } else if (r == 1) {
        invalid = false;
        break;
      }
    }
    i = end;
    if (invalid && IsFixedDrivePath(badPath))
      AddEntry(kKindIniSection, L"Win.INI", g_sys.WindowsDir, 0, badLine, Header(header),
               L"Ungültiger Verweis");
    else if (!hasContent)
      AddEntry(kKindIniSection, L"Win.INI", g_sys.WindowsDir, 0, kEmptySection, Header(header));
  }
}

void CheckOtherIniFiles() {
  // The files' paths share their folders: each is asked about once.
  const ExistenceCache existence;
  PercentBar bar;
  Ui& ui = TheUi();
  std::vector<std::wstring> files;
  {
    EntryLister lister(JoinPath(g_sys.WindowsDir, L"*.INI"), kFilesOnly);
    FoundEntry e;
    while (lister.Next(e)) {
      const std::wstring upper = Upper(e.name);
      if (upper != L"WIN.INI" && upper != L"SYSTEM.INI") files.push_back(e.name);
    }
  }
  ProgressArgs args;
  args.text = L"Prüfe INI-Dateien im Windows-Verzeichnis";
  ui.ProgressUpdate(args);

  for (size_t n = 0; n < files.size(); ++n) {
    if (files.size() > 1) bar.Show(n, files.size() - 1);
    ui.DoEvents();
    if (g_run.CancelRequested) return;
    bool ok = false;
    const std::wstring file = JoinPath(g_sys.WindowsDir, files[n]);
    const std::vector<std::wstring> lines = TextLines(file, ok);
    if (!ok) continue;
    bool hasContent = false, candidate = false, refersToExisting = false;
    std::wstring missingPath;
    for (const std::wstring& line : lines) {
      if (!IsBlank(line) && !IsSectionHeader(line)) hasContent = true;
      std::wstring rest = line, path;
      while (rest.find(L":\\") != std::wstring::npos) {
        const bool relative = rest.find(L"\\.") != std::wstring::npos;
        SplitIniPath(rest, path, rest);
        if (relative) continue;
        std::wstring missing;
        if (!FollowPath(path, missing)) break;
        if (missing.empty() || ExistsAsProgram(path)) {
          refersToExisting = true;
          break;
        }
        // The whole reference, not only the part that is gone: the result
        // list's filter for archived applications looks for their directories
        // in it, and they may lie below a directory that is gone as well.
        missingPath = path;
        candidate = true;
      }
      if (refersToExisting) break;
    }
    if (refersToExisting) continue;
    if (candidate && IsFixedDrivePath(missingPath))
      AddEntry(kKindIniFile, files[n], g_sys.WindowsDir, 0, missingPath, L"", L"Ungültig!");
    else if (!hasContent)
      AddEntry(kKindIniFile, files[n], g_sys.WindowsDir, 0, L"", L"", L"-- Leer! --");
  }
}

void CheckDrivers() {
  Ui& ui = TheUi();
  ProgressArgs args;
  args.text = L"Prüfe unbenötigte Treiber...";
  ui.ProgressUpdate(args);

  std::vector<std::wstring> drivers;
  ListFilesByExtension(g_sys.SystemDir, drivers, kKeepCase, {L"DRV"});
  std::erase_if(drivers, [](const std::wstring& d) { return IsExcludedSystemFile(d); });
  std::vector<std::wstring> stems;
  for (const std::wstring& d : drivers) stems.push_back(StripExtension(d));

  for (const wchar_t* name : {L"WIN.INI", L"SYSTEM.INI"}) {
    bool ok = false;
    const std::vector<std::wstring> lines = TextLines(JoinPath(g_sys.WindowsDir, name), ok);
    if (!ok) continue;
    ProgressArgs title;
    title.text = std::wstring(L"Prüfe ") + name;
    ui.ProgressUpdate(title);
    PercentBar bar;
    for (size_t n = 0; n < lines.size() && !drivers.empty(); ++n) {
      if (n % 8 < 4) {
        ui.DoEvents();
        if (g_run.CancelRequested) return;
        bar.Show(n, lines.size());
      }
      const std::wstring& line = lines[n];
      const size_t eq = line.find(L'=');
      if (eq == std::wstring::npos || (!line.empty() && line[0] == L';')) continue;
      const std::wstring_view value = std::wstring_view(line).substr(eq + 1);
      for (size_t d = drivers.size(); d-- > 0;) {
        const size_t at = FindNoCase(value, stems[d]);
        if (at == std::wstring_view::npos) continue;
        const size_t after = at + stems[d].size();
        const bool startOk = at == 0 || value[at - 1] == L'\\';
        const bool endOk =
            after == value.size() || std::wstring_view(L",. ;:").find(value[after]) !=
                                         std::wstring_view::npos;
        if (startOk && endOk) {
          drivers.erase(drivers.begin() + static_cast<std::ptrdiff_t>(d));
          stems.erase(stems.begin() + static_cast<std::ptrdiff_t>(d));
        }
      }
    }
  }
  CheckRegistry(drivers, false);
}

void CheckShortcuts() {
  // The walk tests each shortcut's references, and completing a finding asks
  // about its reference again: one answer per path for the whole phase.
  const ExistenceCache existence;
  for (const LinkRecord& r : ScanLinkFolders(LinkScanMode::InvalidReferences, {})) {
    const std::wstring folder = ShortLinkPath(r.folder);
    if (r.flag == 0) {
      AddEntry(kKindShortcut, FileNamePart(r.linkFile), folder, 0, r.invalidReference);
      continue;
    }
    std::wstring parent, name;
    SplitPath(folder, parent, name);
    RemoveBackslash(parent);
    AddEntry(kKindSubmenu, name, parent, 0, L"", L"",
             r.flag == -1 ? L"Enthält nur ungültige Einträge: Löschen, wenn leer"
                          : L"Leeres Untermenü");
  }
}

void RunSystemCheck() {
  Ui& ui = TheUi();
  ui.ProgressBegin(L"System wird geprüft...", true,
                   {L"Startmenü und Desktop", L"WIN.INI prüfen", L"Weitere INI-Dateien prüfen",
                    L"Unbenutzte Schriftarten", L"Unbenutzte Treiber",
                    L"Registrierungsdatenbank"});
  Step(L"Prüfe Startmenü- und Desktop-Einträge", 0);
  CheckShortcuts();
  if (g_run.CancelRequested) return;

  Step(L"", 1);
  CheckWinIniSections();
  if (g_run.CancelRequested) return;
  Step(L"", 2);
  CheckOtherIniFiles();
  if (g_run.CancelRequested) return;
  Step(L"Prüfe unbenötigte Schriften...", 3);
  CheckUnusedFonts();
  if (g_run.CancelRequested) return;
  Step(L"Prüfe unbenötigte Treiber...", 4);
  CheckDrivers();
}

}  // namespace vx
