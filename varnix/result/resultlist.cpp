#include "varnix/result/resultlist.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "common/text.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

std::vector<ResultEntry> g_result;
std::vector<std::wstring> g_archivedDirs;

namespace {

// FunctionState codes AddEntry looks at.
constexpr int kStateMove = 1;
constexpr int kStateDuplicates = 4;
constexpr int kStateWindowsCleanup = 5;

FontNameReader g_fontNameReader = nullptr;
std::function<void()> g_marksChanged;

// Full names of the core fonts that should be kept (a registered font whose full
// name, lower-cased, occurs in this text is red).
constexpr std::wstring_view kCoreFonts = L"arial^symbol^courier new^times new roman";

// ---- duplicate index ---------------------------------------------------------------
//
// Scans add tens of thousands of files; comparing each new file with every entry
// before it would be quadratic. The index maps a hash of (Name, Path) to the
// indices of entries 1..n. It picks up every appended entry by itself (entries
// beyond `indexed`); a hit is always checked against the entry itself, and an
// index that points at an entry that no longer matches is rebuilt, so a stale
// index can never drop a file wrongly.
struct DuplicateIndex {
  std::unordered_multimap<std::size_t, std::size_t> byKey;
  std::size_t indexed = 0;  // g_result[0 .. indexed) are covered
};
DuplicateIndex g_dupIndex;

std::size_t KeyHash(std::wstring_view name, std::wstring_view path) {
  const std::size_t h = std::hash<std::wstring_view>{}(name);
  return h ^ (std::hash<std::wstring_view>{}(path) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

void ResetDuplicateIndex() {
  g_dupIndex.byKey.clear();
  g_dupIndex.indexed = 0;
}

void SyncDuplicateIndex() {
  if (g_dupIndex.indexed > g_result.size()) ResetDuplicateIndex();
  for (std::size_t i = std::max<std::size_t>(g_dupIndex.indexed, 1); i < g_result.size(); ++i)
    g_dupIndex.byKey.emplace(KeyHash(g_result[i].Name, g_result[i].Path), i);
  g_dupIndex.indexed = g_result.size();
}

// An entry with index 1 or higher has exactly this Name and Path.
bool HasNamesake(std::wstring_view name, std::wstring_view path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SyncDuplicateIndex();
    bool stale = false;
    auto [it, end] = g_dupIndex.byKey.equal_range(KeyHash(name, path));
    for (; it != end; ++it) {
      const std::size_t i = it->second;
      if (i >= 1 && i < g_result.size() && g_result[i].Name == name && g_result[i].Path == path)
        return true;
      stale = true;  // the hash may collide, or the entry changed since it was indexed
    }
    if (!stale) return false;
    ResetDuplicateIndex();
  }
  return false;
}

// ---- completion helpers -------------------------------------------------------------

std::wstring WithoutTrailingBackslash(std::wstring_view path) {
  std::wstring p(path);
  RemoveBackslash(p);
  return p;
}

bool ContentNamesArchivedDir(std::wstring_view content) {
  for (const auto& dir : g_archivedDirs)
    // An empty directory would occur in every text and drop everything.
    if (!dir.empty() && FindNoCase(content, dir) != std::wstring_view::npos) return true;
  return false;
}

// Kind 1 is refined by the file's extension.
int RefinedFileKind(std::wstring_view name) {
  if (name.size() < 4) return kKindFile;
  const std::wstring ext = Lower(name.substr(name.size() - 4));
  if (ext == L".exe" || ext == L".dll" || ext == L".vbx" || ext == L".ocx") return kKindLibrary;
  if (ext == L".ttf") return kKindFont;
  return kKindFile;
}

// Size (the given one, or the file's length when 0) and the space it occupies.
void FillFileSizes(ResultEntry& e, const std::wstring& file, std::int64_t size) {
  e.Occupied = AllocatedSize(file, size);
  e.Size = size;
}

void FillEmptyDescr(ResultEntry& e, std::wstring_view path) {
  if (e.Descr.empty()) e.Descr = TypeDescription(path);
}

void ReadFontNames(ResultEntry& e, const std::wstring& file) {
  if (!g_fontNameReader) return;
  e.Extra = g_fontNameReader(file, kFontNameFull, kFontLanguageGerman);
  e.Content = g_fontNameReader(file, kFontNameFamily, kFontLanguageGerman);
}

void CompleteByKind(ResultEntry& e, std::int64_t size) {
  const bool duplicates = g_run.FunctionState == kStateDuplicates;
  const std::wstring full = EntryFullPath(e);
  switch (e.Kind) {
    case kKindDirectory: {
      const DirUsage u = DirectoryUsage(e.Path);
      e.Dirs = u.subdirectories;
      e.Files = u.files;
      e.Size = u.bytes;
      e.Occupied = u.allocated;
      e.Colour = kGreen;
      break;
    }
    case kKindFile:
    case kKindIniFile:
      if (duplicates) break;
      FillFileSizes(e, full, size);
      e.SysFlag = IsOnSearchPath(full) ? 1 : 0;
      FillEmptyDescr(e, full);
      if (e.Size == 0) {
        e.Descr += L" (Leer!)";
        e.Colour = kGreen;
      }
      break;
    case kKindLibrary:
      if (duplicates) break;
      FillFileSizes(e, full, size);
      e.SysFlag = IsOnSearchPath(full) ? 1 : 0;
      e.Extra = FileVersionText(full);
      FillEmptyDescr(e, full);
      break;
    case kKindShortcut: {
      e.Colour = kGreen;
      FillFileSizes(e, ExpandLinkPath(full), size);
      FillEmptyDescr(e, e.Content);
      break;
    }
    case kKindSubmenu: {
      const std::wstring folder = ExpandLinkPath(full);
      const bool special = folder == g_sys.DesktopDir || folder == g_sys.CommonDesktopDir ||
                           folder + L"\\" == g_sys.StartupDir ||
                           folder + L"\\" == g_sys.CommonStartupDir;
      e.Colour = special ? kYellow : kGreen;
      break;
    }
    case kKindIniSection:
      e.Colour = e.Content == kEmptySection ? kGreen : kYellow;
      break;
    case kKindIniEntry:
      e.Colour = kGreen;
      FillEmptyDescr(e, full);
      break;
    case kKindRegValue:
      e.Colour = g_run.FunctionState == kStateMove ? kGreen : kYellow;
      break;
    case kKindFont:
      if (duplicates) break;
      FillFileSizes(e, full, size);
      ReadFontNames(e, full);
      if (kCoreFonts.find(Lower(e.Extra)) != std::wstring_view::npos) e.Colour = kRed;
      if (IsFontRegistered(full))
        e.SysFlag = 1;
      else
        e.Colour = kGreen;
      FillEmptyDescr(e, full);
      break;
    default:  // 9 and unknown kinds: yellow, nothing else
      break;
  }
}

}  // namespace

int ResultUpperBound() { return static_cast<int>(g_result.size()) - 1; }

void ResultListChanged() { ResetDuplicateIndex(); }

void ClearResult() {
  g_result.clear();
  ResetDuplicateIndex();
}

int AddEntry(int kind, std::wstring_view name, std::wstring_view path, std::int64_t size,
             std::wstring_view content, std::wstring_view extra, std::wstring_view descr) {
  if (g_run.FunctionState == kStateWindowsCleanup &&
      (kind == kKindIniFile || kind == kKindRegValue) && ContentNamesArchivedDir(content))
    return -1;

  std::wstring storedPath = WithoutTrailingBackslash(path);
  if ((kind == kKindFile || kind == kKindIniFile) && HasNamesake(name, storedPath)) return -1;

  TheUi().ProgressHit(false);

  if (kind == kKindFile) kind = RefinedFileKind(name);

  // Completed before it joins the list: the directory walk of kind 0 lets
  // user-interface events run, and nothing they do may see a half-filled entry.
  ResultEntry e;
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Descr = descr;
  e.Name = name;
  e.Path = std::move(storedPath);
  e.Extra = extra;
  e.Content = content;
  e.Size = size;
  e.Colour = kYellow;
  e.Marked = 0;
  e.Shown = 1;
  CompleteByKind(e, size);
  g_result.push_back(std::move(e));
  return kind;
}

void MarkEntries(int flags, int kind) {
  for (auto& e : g_result) {
    if (kind != -1 && e.Kind != kind) continue;
    if (flags <= 0) {
      e.Marked = static_cast<std::uint8_t>(0u - static_cast<unsigned>(flags));
    } else {
      const int bit = e.Colour == kGreen ? kMarkGreen
                      : e.Colour == kYellow ? kMarkYellow
                      : e.Colour == kRed    ? kMarkRed
                                            : 0;
      if (flags & bit) e.Marked = 1;
    }
  }
  if (g_marksChanged) g_marksChanged();
}

bool IsShown(int index) {
  return index >= 0 && index < static_cast<int>(g_result.size()) && g_result[index].Shown != 0;
}

bool HasKind(int kind) {
  for (const auto& e : g_result)
    if (e.Kind == kind && e.Shown) return true;
  return false;
}

std::wstring KindName(int kind) {
  static constexpr std::array<std::wstring_view, kKindCount> kNames = {
      L"Verzeichnisse",     L"Dateien",           L"Bibliotheken",     L"Verknüpfungen",
      L"Untermenüs",        L"INI-Dateien u.ä.",  L"INI-Abschnitte",   L"INI-Einträge u.ä.",
      L"Registry-Einträge", L"Registry-Schlüssel", L"TrueType-Schriften"};
  if (kind < 0 || kind >= kKindCount) return {};
  return std::wstring(kNames[kind]);
}

std::wstring TypeDescription(std::wstring_view path) {
  // A scan asks this for every entry. One attribute query answers it for a path
  // that names an existing file or directory as it stands; FileExists (a
  // listing, which also expands %NAME% and takes wildcards) is only asked when
  // that finds nothing.
  const DWORD attributes = ::GetFileAttributesW(std::wstring(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return L"Verzeichnis";
    std::wstring name = FileTypeName(path);
    while (!name.empty() && name.back() == L'\0') name.pop_back();
    return name;
  }
  if (FileExists(path)) {
    std::wstring name = FileTypeName(path);
    while (!name.empty() && name.back() == L'\0') name.pop_back();
    return name;
  }
  if (DirExists(path)) return L"Verzeichnis";
  return L"** Nicht gefunden! **";
}

std::wstring EntryFullPath(const ResultEntry& entry) {
  if (entry.Name.empty()) return entry.Path;
  if (entry.Path.empty()) return entry.Name;
  return entry.Path + L"\\" + entry.Name;
}

void CompleteEntries() {
  Ui& ui = TheUi();
  ui.SetBusy(true);
  ProgressArgs progress;
  progress.text = L"Prüfe Versionsnummern...";
  ui.ProgressUpdate(progress);
  const int n = ResultUpperBound();
  for (int i = 0; i <= n; ++i) {
    // The bar moves in whole percents: a window update for an unchanged value
    // would only cost time (a round trip to the window server per entry).
    const int percent = n > 0 ? static_cast<int>(static_cast<long long>(i) * 100 / n) : 0;
    if (n > 0 && (i == 0 || percent != progress.percent)) {
      progress.percent = percent;
      ui.ProgressUpdate(progress);
    }
    ResultEntry& e = g_result[i];
    if (e.Kind != kKindFile && e.Kind != kKindLibrary && e.Kind != kKindIniFile &&
        e.Kind != kKindFont)
      continue;
    const std::wstring full = EntryFullPath(e);
    FillFileSizes(e, full, 0);
    FillEmptyDescr(e, full);
    if (e.Kind == kKindFont) {
      ReadFontNames(e, full);
      e.SysFlag = IsFontRegistered(full) ? 1 : 0;
    } else {
      e.SysFlag = IsOnSearchPath(full) ? 1 : 0;
    }
    if (e.Kind == kKindLibrary) e.Extra = FileVersionText(full);
  }
  ui.ProgressClose();
  ui.SetBusy(false);
}

std::wstring ShortLinkPath(std::wstring_view path) {
  const std::wstring_view profiles = g_sys.ProfilesDir;
  // Only a whole leading component counts: "C:\WINDOWS" must not shorten
  // "C:\WINDOWSX\...".
  if (profiles.empty() || path.size() <= profiles.size() || path[profiles.size()] != L'\\' ||
      !StartsWithNoCase(path, profiles))
    return std::wstring(path);
  return std::wstring(path.substr(profiles.size() + 1));
}

std::wstring ExpandLinkPath(std::wstring_view path) {
  std::vector<const std::wstring*> folders = {&g_sys.StartMenuDir, &g_sys.DesktopDir};
  if (g_sys.IsWindowsNT) {
    folders.push_back(&g_sys.CommonStartMenuDir);
    folders.push_back(&g_sys.CommonDesktopDir);
  }
  for (const std::wstring* folder : folders) {
    if (folder->empty()) continue;  // would match every path
    const std::wstring shortForm = ShortLinkPath(*folder);
    if (StartsWithNoCase(path, shortForm)) return *folder + std::wstring(path.substr(shortForm.size()));
  }
  return std::wstring(path);
}

void SetFontNameReader(FontNameReader reader) { g_fontNameReader = reader; }

void SetMarksChangedHandler(std::function<void()> handler) { g_marksChanged = std::move(handler); }

}  // namespace vx
