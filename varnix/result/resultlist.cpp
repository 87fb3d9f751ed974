#include "varnix/result/resultlist.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/text.h"
#include "common/unique.h"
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

FontNameReader g_fontNameReader = &ReadFontName;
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

// ---- version resources read from the file ------------------------------------------
//
// The platform's version reader loads the file as a data library for each
// question: under Wine about 2 ms, twice per file (size, then data). A scan
// asks for every library it lists, so the resource is read here straight from
// a PE file instead:
//   DOS header: "MZ", at 0x3C the offset of the PE header
//   PE header:  "PE\0\0", file header (20 bytes: number of sections at +2,
//               size of the optional header at +16), optional header (magic
//               0x10B PE32 with the data directories from +96, 0x20B PE32+ from
//               +112; the count of directories 4 bytes before them; entry 2 is
//               the resource table: RVA, size), then the section table (40
//               bytes each: virtual size +8, RVA +12, raw size +16, raw offset +20)
//   resources:  a three-level tree (type, name, language) of directories: 16
//               bytes (count of named entries +12, of numbered entries +14),
//               then 8-byte entries (name or number, offset; the high bit of
//               the offset marks a subdirectory; offsets count from the start
//               of the tree); a leaf is 16 bytes: data RVA, size.
// The version resource is type 16, name 1. Whatever this reader does not know
// for certain (another layout, several languages, a compressed file, a read
// error) is left to the platform's reader, so the text is always the one
// FileVersionText gives.

class PeReader {
 public:
  explicit PeReader(const std::wstring& path)
      : file_(::CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool Open() const { return static_cast<bool>(file_); }

  // Bytes read from offset; short at the end of the file, 0 on an error.
  DWORD ReadUpTo(std::uint64_t offset, void* buf, DWORD n) {
    LARGE_INTEGER pos;
    pos.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!::SetFilePointerEx(file_.Get(), pos, nullptr, FILE_BEGIN) ||
        !::ReadFile(file_.Get(), buf, n, &got, nullptr))
      return 0;
    return got;
  }
  // The headers and each resource directory lie close together: small reads
  // are served from one block of the file read at a time.
  bool Read(std::uint64_t offset, void* buf, DWORD n) {
    if (n > kBlock) return ReadUpTo(offset, buf, n) == n;
    if (offset < blockAt_ || offset + n > blockAt_ + block_.size()) {
      blockAt_ = offset & ~std::uint64_t{kBlock / 2 - 1};
      block_.resize(kBlock * 2);
      block_.resize(ReadUpTo(blockAt_, block_.data(), kBlock * 2));
      if (offset + n > blockAt_ + block_.size()) return false;
    }
    std::memcpy(buf, block_.data() + (offset - blockAt_), n);
    return true;
  }
  bool Word(std::uint64_t offset, std::uint32_t& v) {
    unsigned char b[2];
    if (!Read(offset, b, 2)) return false;
    v = b[0] | (b[1] << 8);
    return true;
  }
  bool Dword(std::uint64_t offset, std::uint32_t& v) {
    unsigned char b[4];
    if (!Read(offset, b, 4)) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }

 private:
  static constexpr DWORD kBlock = 4096;
  UniqueFile file_;
  std::vector<unsigned char> block_;
  std::uint64_t blockAt_ = 0;
};

struct PeSection {
  std::uint32_t rva = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

std::optional<std::uint64_t> RvaToOffset(const std::vector<PeSection>& sections,
                                         std::uint32_t rva) {
  for (const PeSection& s : sections) {
    const std::uint32_t extent = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.rva && rva - s.rva < extent) {
      if (rva - s.rva >= s.rawSize) return std::nullopt;  // not stored in the file
      return std::uint64_t{s.rawOffset} + (rva - s.rva);
    }
  }
  return std::nullopt;
}

// The entries of one resource directory: (number, offset) of the numbered ones;
// named entries are counted in `named`.
bool ResourceEntries(PeReader& pe, std::uint64_t dir,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>>& numbered,
                     std::uint32_t& named) {
  std::uint32_t ids = 0;
  if (!pe.Word(dir + 12, named) || !pe.Word(dir + 14, ids)) return false;
  numbered.clear();
  for (std::uint32_t i = 0; i < ids; ++i) {
    std::uint32_t id = 0, offset = 0;
    const std::uint64_t at = dir + 16 + 8ull * (named + i);
    if (!pe.Dword(at, id) || !pe.Dword(at + 4, offset)) return false;
    numbered.emplace_back(id, offset);
  }
  return true;
}

enum class PeVersion { kFound, kNone, kUnknown };

// kFound with the resource's bytes; kNone when the file has certainly no
// version resource; kUnknown when the platform has to decide.
PeVersion ReadPeVersionResource(const std::wstring& path, std::vector<unsigned char>& bytes) {
  PeReader pe(path);
  if (!pe.Open()) return PeVersion::kUnknown;
  unsigned char dos[64] = {};
  const DWORD head = pe.ReadUpTo(0, dos, sizeof dos);
  // A compressed file ("SZDD", "KWAJ") is unpacked by the platform's reader.
  if (head >= 4 && (std::memcmp(dos, "SZDD", 4) == 0 || std::memcmp(dos, "KWAJ", 4) == 0))
    return PeVersion::kUnknown;
  // Shorter than a DOS header, or no "MZ": no executable, so no resource.
  if (head < sizeof dos || dos[0] != 'M' || dos[1] != 'Z') return PeVersion::kNone;
  const std::uint32_t peAt = dos[60] | (dos[61] << 8) | (dos[62] << 16) |
                             (static_cast<std::uint32_t>(dos[63]) << 24);
  std::uint32_t signature = 0, sectionCount = 0, optionalSize = 0, magic = 0;
  if (!pe.Dword(peAt, signature) || signature != 0x00004550) return PeVersion::kUnknown;
  const std::uint64_t fileHeader = std::uint64_t{peAt} + 4;
  const std::uint64_t optional = fileHeader + 20;
  if (!pe.Word(fileHeader + 2, sectionCount) || !pe.Word(fileHeader + 16, optionalSize) ||
      !pe.Word(optional, magic))
    return PeVersion::kUnknown;
  std::uint32_t directories = 0;
  if (magic == 0x10B) {
    directories = 96;
  } else if (magic == 0x20B) {
    directories = 112;
  } else {
    return PeVersion::kUnknown;
  }
  std::uint32_t directoryCount = 0, resourceRva = 0, resourceSize = 0;
  if (!pe.Dword(optional + directories - 4, directoryCount)) return PeVersion::kUnknown;
  if (directoryCount <= 2 || optionalSize < directories + 3 * 8) return PeVersion::kNone;
  if (!pe.Dword(optional + directories + 16, resourceRva) ||
      !pe.Dword(optional + directories + 20, resourceSize))
    return PeVersion::kUnknown;
  if (resourceRva == 0 || resourceSize == 0) return PeVersion::kNone;

  std::vector<PeSection> sections(sectionCount);
  const std::uint64_t table = optional + optionalSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + 40ull * i;
    PeSection& s = sections[i];
    if (!pe.Dword(at + 8, s.virtualSize) || !pe.Dword(at + 12, s.rva) ||
        !pe.Dword(at + 16, s.rawSize) || !pe.Dword(at + 20, s.rawOffset))
      return PeVersion::kUnknown;
  }
  const std::optional<std::uint64_t> root = RvaToOffset(sections, resourceRva);
  if (!root) return PeVersion::kUnknown;

  // Type 16, then name 1, then its only language.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  std::uint32_t named = 0;
  if (!ResourceEntries(pe, *root, entries, named)) return PeVersion::kUnknown;
  auto find = [&entries](std::uint32_t id) -> std::optional<std::uint32_t> {
    for (const auto& [number, offset] : entries)
      if (number == id) return offset;
    return std::nullopt;
  };
  constexpr std::uint32_t kSubdirectory = 0x80000000u;
  const std::optional<std::uint32_t> type = find(16);
  if (!type) return PeVersion::kNone;
  if (!(*type & kSubdirectory) ||
      !ResourceEntries(pe, *root + (*type & ~kSubdirectory), entries, named))
    return PeVersion::kUnknown;
  const std::optional<std::uint32_t> name = find(1);
  if (!name || !(*name & kSubdirectory) ||
      !ResourceEntries(pe, *root + (*name & ~kSubdirectory), entries, named) || named != 0 ||
      entries.size() != 1 || (entries[0].second & kSubdirectory))
    return PeVersion::kUnknown;
  std::uint32_t dataRva = 0, dataSize = 0;
  const std::uint64_t leaf = *root + entries[0].second;
  if (!pe.Dword(leaf, dataRva) || !pe.Dword(leaf + 4, dataSize) || dataSize == 0 ||
      dataSize > (1u << 20))
    return PeVersion::kUnknown;
  const std::optional<std::uint64_t> data = RvaToOffset(sections, dataRva);
  if (!data) return PeVersion::kUnknown;
  bytes.resize(dataSize);
  if (!pe.Read(*data, bytes.data(), dataSize)) return PeVersion::kUnknown;
  return PeVersion::kFound;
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
  if (g_fontNameReader == &ReadFontName) {  // the file is read once for both names
    FontFullAndFamily names = ReadFontFullAndFamily(file, kFontLanguageGerman);
    e.Extra = std::move(names.full);
    e.Content = std::move(names.family);
    return;
  }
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
      e.Extra = LibraryVersionText(full);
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
      (kind == kKindIniFile || kind == kKindIniSection || kind == kKindRegValue) &&
      ContentNamesArchivedDir(content))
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
  // A scan asks this for every entry. One attribute query (answered from the
  // scan's ExistenceCache where one is open) answers it for a path that names
  // an existing file or directory as it stands; FileExists (a listing, which
  // also expands %NAME% and takes wildcards) is only asked when that finds
  // nothing.
  unsigned long error = 0;
  const DWORD attributes = PathAttributes(std::wstring(path), error);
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

std::wstring LibraryVersionText(std::wstring_view path) {
  const std::wstring p(path);
  std::vector<unsigned char> bytes;
  VersionStrings v;
  switch (ReadPeVersionResource(p, bytes)) {
    case PeVersion::kNone:
      return L"";
    case PeVersion::kFound:
      if (ParseVersionResource(bytes.data(), bytes.size(), v)) {
        std::wstring text = v.description;
        if (!v.version.empty()) {
          if (!text.empty()) text += L", ";
          text += L"Version: " + v.version;
        }
        return text;
      }
      break;
    case PeVersion::kUnknown:
      break;
  }
  DWORD handle = 0;
  if (::GetFileVersionInfoSizeW(p.c_str(), &handle) == 0) return L"";
  return FileVersionText(path);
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
    if (e.Kind == kKindLibrary) e.Extra = LibraryVersionText(full);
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
FontNameReader InstalledFontNameReader() { return g_fontNameReader; }

void SetMarksChangedHandler(std::function<void()> handler) { g_marksChanged = std::move(handler); }

}  // namespace vx
