#include "varnix/shell/fsquery.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <unordered_map>
#include <utility>

#include "common/text.h"
#include "common/unique.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

// shlobj.h (and the OLE headers below it) need the window declarations that
// NOUSER leaves out; these entry points are all this file takes from them. An
// item id list is only passed along here, so it stays an opaque pointer.
extern "C" {
DECLSPEC_IMPORT HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, void** pidl);
DECLSPEC_IMPORT BOOL WINAPI SHGetPathFromIDListW(const void* pidl, LPWSTR path);
DECLSPEC_IMPORT void WINAPI CoTaskMemFree(void* block);
}

namespace vx {

std::vector<std::wstring> g_excludedDirs;
std::vector<std::wstring> g_systemComponents;

namespace {

std::int64_t FileLength(std::wstring_view path) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  if (path.empty() || !::GetFileAttributesExW(std::wstring(path).c_str(), GetFileExInfoStandard, &fa))
    return 0;
  return (static_cast<std::int64_t>(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
}

std::int64_t FindDataSize(const WIN32_FIND_DATAW& fd) {
  return (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring buf(256, L'\0');
  for (;;) {
    DWORD n = ::GetEnvironmentVariableW(name, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return buf.substr(0, n);
    buf.assign(n, L'\0');
  }
}

std::wstring WithoutTrailingBackslash(std::wstring s) {
  RemoveBackslash(s);
  return s;
}

bool HasWildcard(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

}  // namespace

// ---- existence and names -------------------------------------------------------

std::wstring ExpandEnvironment(std::wstring_view text) {
  const std::wstring src(text);
  if (src.find(L'%') == std::wstring::npos) return src;
  std::wstring buf(src.size() + 64, L'\0');
  for (;;) {
    DWORD n = ::ExpandEnvironmentStringsW(src.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return src;
    if (n <= buf.size()) return buf.substr(0, n - 1);  // n counts the terminating NUL
    buf.assign(n, L'\0');
  }
}

namespace {
// The answers of ExistenceCache's scope: attributes and the error of a failed
// query, by the path as asked.
struct Answer {
  DWORD attributes;
  DWORD error;
};
thread_local std::unordered_map<std::wstring, Answer>* t_existence = nullptr;

DWORD Attributes(const std::wstring& p, DWORD& error) {
  if (t_existence) {
    auto it = t_existence->find(p);
    if (it != t_existence->end()) {
      error = it->second.error;
      return it->second.attributes;
    }
  }
  const DWORD a = ::GetFileAttributesW(p.c_str());
  error = a == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
  if (t_existence) t_existence->emplace(p, Answer{a, error});
  return a;
}
}  // namespace

unsigned long PathAttributes(const std::wstring& path, unsigned long& error) {
  DWORD e = 0;
  const DWORD a = Attributes(path, e);
  error = e;
  return a;
}

ExistenceCache::ExistenceCache() : outermost_(t_existence == nullptr) {
  if (outermost_) t_existence = new std::unordered_map<std::wstring, Answer>;
}

ExistenceCache::~ExistenceCache() {
  if (!outermost_) return;
  delete t_existence;
  t_existence = nullptr;
}

bool FileExists(std::wstring_view path) {
  const std::wstring p = ExpandEnvironment(path);
  if (p.empty()) return false;
  // A plain name is one attribute query. A listing of it would cost a scan of
  // its whole directory on some file systems (Wine matches names that way),
  // which a scan testing thousands of references cannot afford. The listing
  // stays for wildcards and for files the query may not reach (a paging file
  // in use answers it with a sharing violation).
  if (!HasWildcard(p)) {
    if (p.back() == L'\\') return false;
    DWORD error = 0;
    const DWORD a = Attributes(p, error);
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
  }
  WIN32_FIND_DATAW fd;
  UniqueFind h(::FindFirstFileW(p.c_str(), &fd));
  if (!h) return false;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  } while (::FindNextFileW(h.Get(), &fd));
  return false;
}

bool DirExists(std::wstring_view path) {
  const std::wstring p = ExpandEnvironment(path);
  if (p.empty()) return false;
  DWORD error = 0;
  const DWORD a = Attributes(p, error);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirHasEntries(std::wstring_view dir) {
  if (!DirExists(dir)) return false;
  // "." and ".." are skipped by name rather than counted: a drive root lists
  // neither, so "three names" would call a root with two entries empty.
  EntryLister lister(JoinPath(ExpandEnvironment(dir), L"*"), 0x3F);
  FoundEntry e;
  while (lister.Next(e))
    if (e.name != L"." && e.name != L"..") return true;
  return false;
}

bool IsOnSearchPath(std::wstring_view path) {
  std::wstring dir, name;
  SplitPath(std::wstring(path), dir, name);
  const std::wstring d = Upper(WithoutTrailingBackslash(dir));
  if (d.empty()) return false;  // a bare name lies in no directory of the path
  if (d == Upper(WithoutTrailingBackslash(g_sys.WindowsDir)) ||
      d == Upper(WithoutTrailingBackslash(g_sys.SystemDir)))
    return true;
  const std::wstring pathVar = EnvironmentValue(L"PATH");
  size_t begin = 0;
  while (begin <= pathVar.size()) {
    size_t end = pathVar.find(L';', begin);
    if (end == std::wstring::npos) end = pathVar.size();
    // An empty entry (";;" or a trailing ";") names no directory; taken as
    // one, it would put every bare file name on the search path.
    std::wstring entry = WithoutTrailingBackslash(pathVar.substr(begin, end - begin));
    if (!entry.empty() && d == Upper(entry)) return true;
    begin = end + 1;
  }
  return false;
}

std::wstring SearchOnPath(std::wstring_view fileName) {
  if (fileName.empty()) return {};
  const std::wstring name(fileName);
  std::wstring buf(MAX_PATH + 1, L'\0');
  for (;;) {
    DWORD n = ::SearchPathW(nullptr, name.c_str(), nullptr, static_cast<DWORD>(buf.size()),
                            buf.data(), nullptr);
    if (n == 0) return {};
    if (n < buf.size()) return buf.substr(0, n);
    buf.assign(n, L'\0');  // n is the size needed, NUL included
  }
}

namespace {
bool ExistsAsTarget(const std::wstring& t, bool allowDirectory) {
  return FileExists(t) || (allowDirectory && DirExists(t));
}
}  // namespace

bool CommandTargetExists(std::wstring_view command, bool allowDirectory) {
  // The forms below ask about the same path more than once.
  const ExistenceCache sameCall;
  std::wstring t(command);
  if (!t.empty() && t.back() == L';') t.pop_back();
  t = ExpandEnvironment(t);
  if (FileExists(t)) return true;
  if (!t.empty() && t.back() == L'\\') return DirExists(t);

  if (!t.empty() && t.front() == L'"') {
    size_t close = t.find(L'"', 1);
    std::wstring inner =
        Trim(close == std::wstring::npos ? std::wstring_view(t).substr(1)
                                         : std::wstring_view(t).substr(1, close - 1));
    if (FileExists(inner) || FileExists(inner + L".EXE")) return true;
  }
  if (StartsWithNoCase(t, L"file:") && ExistsAsTarget(t.substr(5), allowDirectory)) return true;
  if (allowDirectory && DirExists(t)) return true;

  for (wchar_t sep : {L'%', L',', L';', L'/', L':', L'|', L'"'}) {
    size_t p = t.find(sep);
    if (p != std::wstring::npos && ExistsAsTarget(t.substr(0, p), allowDirectory)) return true;
  }

  if (t.find(L'.') == std::wstring::npos) {
    if (allowDirectory && DirExists(t)) return true;
    t += L".EXE";
  }
  size_t blank = t.find(L' ');
  if (blank != std::wstring::npos) {
    t.erase(blank);
    if (t.find(L'.') == std::wstring::npos) t += L".EXE";
  }
  if (FileExists(t)) return true;
  if (t.find(L":\\") != std::wstring::npos) return false;
  return !SearchOnPath(t).empty();
}

bool IsValidName(std::wstring_view name, bool showMessage) {
  if (name.find_first_of(L"/\\:*?\"<>|") == std::wstring_view::npos) return true;
  if (showMessage) {
    TheUi().Message(L"Der Name\r\n" + std::wstring(name) +
                        L"\r\nenthält ungültige Zeichen!\r\n"
                        L"Folgende Zeichen dürfen nicht verwendet werden:\r\n"
                        L"/\\:*?\"<>|",
                    L"Ungültiger Name", MsgIcon::Exclamation);
  }
  return false;
}

// The shell's type name depends on the extension only, and asking the shell costs
// milliseconds under Wine (a scan asks for every entry): one answer per extension
// is kept for the run.
std::wstring FileTypeName(std::wstring_view path) {
  static std::unordered_map<std::wstring, std::wstring> byExtension;
  const std::wstring p(path);
  const DWORD attr = ::GetFileAttributesW(p.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return {};
  const std::wstring name = FileNamePart(p);
  const size_t dot = name.find_last_of(L'.');
  const std::wstring key = (attr & FILE_ATTRIBUTE_DIRECTORY ? L"/" : L".") +
                           Lower(dot == std::wstring::npos ? L"" : name.substr(dot + 1));
  if (auto it = byExtension.find(key); it != byExtension.end()) return it->second;
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(p.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME)) return {};
  std::wstring type = CutAtNul(std::wstring_view(info.szTypeName, 80));
  byExtension.emplace(key, type);
  return type;
}

// ---- version resources -----------------------------------------------------------
//
// A version resource is a tree of blocks. 32-bit layout (GetFileVersionInfoW of a
// PE file):
//   WORD  wLength       bytes of the block, children included
//   WORD  wValueLength  characters for a text value, bytes for a binary one
//   WORD  wType         1 text, 0 binary
//   WCHAR szKey[]       NUL-terminated, then padding to a 4-byte boundary
//   value, padding to 4 bytes, then the child blocks
// The 16-bit layout (NE files) has no wType, an ANSI key and ANSI values whose
// length is in bytes. The root "VS_VERSION_INFO" holds "StringFileInfo", which
// holds one string table per language ("040704E4"), which holds the strings.
// Boundaries are relative to the start of the resource.

namespace {

struct VersionBlock {
  std::wstring key;
  std::wstring text;  // value as text (string entries)
  size_t children = 0;
  size_t end = 0;
};

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

class VersionReader {
 public:
  VersionReader(const unsigned char* data, bool wide) : d_(data), wide_(wide) {}

  // Reads the block starting at `at` that must end by `limit`.
  bool Read(size_t at, size_t limit, VersionBlock& b) const {
    const size_t header = wide_ ? 6 : 4;
    if (at + header > limit) return false;
    const size_t length = Word(at), valueLength = Word(at + 2);
    if (length < header || at + length > limit) return false;
    b.end = at + length;
    size_t p = at + header;
    b.key.clear();
    if (wide_) {
      for (; p + 2 <= b.end && Word(p) != 0; p += 2) b.key.push_back(static_cast<wchar_t>(Word(p)));
      p += 2;
    } else {
      std::string k;
      for (; p < b.end && d_[p] != 0; ++p) k.push_back(static_cast<char>(d_[p]));
      p += 1;
      b.key = Ansi(k);
    }
    const size_t value = std::min(Align4(p), b.end);
    const size_t valueBytes = wide_ && Word(at + 4) == 1 ? valueLength * 2 : valueLength;
    const size_t valueEnd = std::min(value + valueBytes, b.end);
    b.text.clear();
    if (wide_) {
      for (size_t q = value; q + 2 <= valueEnd; q += 2) b.text.push_back(static_cast<wchar_t>(Word(q)));
    } else {
      b.text = Ansi(std::string(reinterpret_cast<const char*>(d_ + value), valueEnd - value));
    }
    b.text = CutAtNul(b.text);
    b.children = std::min(Align4(valueEnd), b.end);
    return true;
  }

  // Calls f(block) for every child of parent.
  template <class F>
  void Children(const VersionBlock& parent, F f) const {
    VersionBlock c;
    for (size_t at = parent.children; at < parent.end && Read(at, parent.end, c);
         at = Align4(c.end)) {
      f(c);
    }
  }

 private:
  size_t Word(size_t at) const { return d_[at] | (d_[at + 1] << 8); }
  static std::wstring Ansi(const std::string& s) {
    if (s.empty()) return {};
    int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  }

  const unsigned char* d_;
  bool wide_;
};

}  // namespace

bool ParseVersionResource(const void* data, std::size_t size, VersionStrings& out) {
  const auto* d = static_cast<const unsigned char*>(data);
  if (!d || size < 6) return false;
  // In the 32-bit layout the bytes at offset 4 are wType (0 or 1); in the 16-bit
  // layout the key's first character stands there.
  const bool wide = d[4] < 0x20;
  VersionReader reader(d, wide);
  VersionBlock root;
  if (!reader.Read(0, size, root) || root.key != L"VS_VERSION_INFO") return false;
  out = VersionStrings{};
  bool seen[4] = {};
  reader.Children(root, [&](const VersionBlock& info) {
    if (info.key != L"StringFileInfo") return;
    reader.Children(info, [&](const VersionBlock& table) {
      reader.Children(table, [&](const VersionBlock& s) {
        static const wchar_t* const keys[4] = {L"FileDescription", L"LegalCopyright",
                                               L"ProductName", L"FileVersion"};
        std::wstring* values[4] = {&out.description, &out.copyright, &out.product, &out.version};
        for (int i = 0; i < 4; ++i) {
          if (!seen[i] && s.key == keys[i]) {
            *values[i] = s.text;
            seen[i] = true;
          }
        }
      });
    });
  });
  return true;
}

std::wstring FileVersionText(std::wstring_view path, std::wstring& version,
                             std::wstring& copyright, std::wstring& product) {
  const std::wstring p(path);
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(p.c_str(), &handle);
  if (size == 0) return FileTypeName(path);
  std::vector<unsigned char> buf(size);
  VersionStrings v;
  if (!::GetFileVersionInfoW(p.c_str(), 0, size, buf.data()) ||
      !ParseVersionResource(buf.data(), buf.size(), v))
    return {};
  copyright = v.copyright;
  product = v.product;
  version = v.version;
  std::wstring text = v.description;
  if (!v.version.empty()) {
    if (!text.empty()) text += L", ";
    text += L"Version: " + v.version;
  }
  return text;
}

std::wstring FileVersionText(std::wstring_view path) {
  std::wstring version, copyright, product;
  return FileVersionText(path, version, copyright, product);
}

// ---- executables -------------------------------------------------------------------
//
// Old-style (MZ) header: the 16-bit value at offset 24 is the offset of the
// relocation table, 64 or more in every Windows program; the 32-bit value at 60
// is the offset of the new header, which starts "NE" (16-bit Windows) or "PE".

int ExecutableKind(void* file) {
  HANDLE h = static_cast<HANDLE>(file);
  if (!h || h == INVALID_HANDLE_VALUE) return kExeDos;
  auto readAt = [h](std::int64_t offset, void* buf, DWORD n) {
    LARGE_INTEGER pos;
    pos.QuadPart = offset;
    DWORD got = 0;
    return ::SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) &&
           ::ReadFile(h, buf, n, &got, nullptr) && got == n;
  };
  int kind = kExeDos;
  unsigned char w[2];
  if (readAt(24, w, 2) && (w[0] | (w[1] << 8)) >= 64) {
    unsigned char l[4];
    if (readAt(60, l, 4)) {
      const std::uint32_t newHeader = l[0] | (l[1] << 8) | (l[2] << 16) | (std::uint32_t{l[3]} << 24);
      char sig[2];
      if (readAt(newHeader, sig, 2)) {
        if (sig[0] == 'N' && sig[1] == 'E') kind = kExeWin16;
        if (sig[0] == 'P' && sig[1] == 'E') kind = kExeWin32;
      }
    }
  }
  LARGE_INTEGER zero{};
  ::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
  return kind;
}

int ExecutableKindOfFile(std::wstring_view path) {
  UniqueFile f(::CreateFileW(std::wstring(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  return f ? ExecutableKind(f.Get()) : kExeDos;
}

// ---- long and short names ------------------------------------------------------------

std::wstring LongAndShortPath(std::wstring_view path, std::wstring& shortPath) {
  shortPath.clear();
  if (path.empty()) return {};
  std::wstring longPath;
  size_t pos = 0;           // start of the current component
  bool slashBefore = false; // a "\" stands before it in the given text
  size_t drive = path.find(L":\\");
  if (drive != std::wstring_view::npos) {
    longPath = shortPath = std::wstring(path.substr(0, drive + 1));
    pos = drive + 2;
    slashBefore = true;
  }
  for (;;) {
    size_t end = path.find(L'\\', pos);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view component = path.substr(pos, end - pos);
    if (component.empty() && end == path.size()) break;  // after a trailing "\"
    WIN32_FIND_DATAW fd;
    // A wildcard would be answered with some other entry's name.
    UniqueFind h(component.empty() || HasWildcard(component)
                     ? INVALID_HANDLE_VALUE
                     : ::FindFirstFileW(std::wstring(path.substr(0, end)).c_str(), &fd));
    if (!h) {
      const std::wstring rest(path.substr(slashBefore ? pos - 1 : pos));
      longPath += rest;
      shortPath += rest;
      break;
    }
    const std::wstring sep = slashBefore ? L"\\" : L"";
    longPath += sep + fd.cFileName;
    shortPath += sep + (fd.cAlternateFileName[0] ? fd.cAlternateFileName : fd.cFileName);
    if (end == path.size()) break;
    pos = end + 1;
    slashBefore = true;
  }
  if (path.back() == L'\\' && (shortPath.empty() || shortPath.back() != L'\\')) shortPath += L'\\';
  return longPath;
}

std::wstring LongAndShortPath(std::wstring_view path) {
  std::wstring shortPath;
  return LongAndShortPath(path, shortPath);
}

std::wstring GetSpecialFolder(int folder) {
  void* pidl = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, folder, &pidl)) || !pidl) return {};
  wchar_t buf[MAX_PATH + 1] = L"";
  BOOL ok = ::SHGetPathFromIDListW(pidl, buf);
  ::CoTaskMemFree(pidl);
  return ok ? WithoutTrailingBackslash(buf) : std::wstring();
}

// ---- sizes ---------------------------------------------------------------------------

namespace {
// Per drive letter: 0 not known yet, -1 not a fixed drive (asked every time,
// media change), > 0 the cluster size of a fixed drive, kept for the run.
std::array<std::int64_t, 26> g_clusterCache{};

int DriveIndex(std::wstring_view path) {
  if (path.empty()) return -1;
  wchar_t c = path[0];
  if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return c >= L'A' && c <= L'Z' ? c - L'A' : -1;
}

std::wstring DriveRoot(int index) { return std::wstring(1, static_cast<wchar_t>(L'A' + index)) + L":\\"; }
}  // namespace

bool IsFixedDrivePath(std::wstring_view path) {
  if (path.size() < 2 || path[1] != L':') return false;
  const int d = DriveIndex(path);
  if (d < 0) return false;
  // The platform's answer costs milliseconds on some systems, and a scan asks
  // it for every reference it tests. Kept for two seconds: a drive mapped or a
  // medium changed is seen by the next scan.
  struct Known {
    DWORD at = 0;
    bool valid = false;
    bool fixed = false;
  };
  static std::array<Known, 26> known;
  Known& k = known[d];
  const DWORD now = ::GetTickCount();
  if (!k.valid || now - k.at > 2000) {
    k.fixed = ::GetDriveTypeW(DriveRoot(d).c_str()) == DRIVE_FIXED;
    k.at = now;
    k.valid = true;
  }
  return k.fixed;
}

std::int64_t ClusterSize(std::wstring_view path) {
  const int d = DriveIndex(path);
  if (d < 0) return 0;
  std::int64_t& cached = g_clusterCache[d];
  if (cached > 0) return cached;
  const std::wstring root = DriveRoot(d);
  if (cached == 0 && ::GetDriveTypeW(root.c_str()) != DRIVE_FIXED) cached = -1;

  std::int64_t size = 0;
  DWORD flags = 0;
  // Only the compression bit counts: NTFS sets flags above it (object ids,
  // reparse points, ...) without being compressed.
  if (::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
      (flags & FILE_VOLUME_IS_COMPRESSED)) {
    size = 1;
  } else {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (::GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                            &clusters))
      size = static_cast<std::int64_t>(sectorsPerCluster) * bytesPerSector;
  }
  if (cached == 0 && size > 0) cached = size;
  return size;
}

std::int64_t AllocatedSize(std::wstring_view path, std::int64_t& size) {
  if (size == 0) size = FileLength(path);
  if (size <= 0) return size;
  const std::int64_t c = ClusterSize(path);
  // An unknown cluster size (not a drive path, drive not ready) leaves the
  // size as it is rather than dividing by zero.
  if (c <= 1) return size;
  return c * ((size - 1) / c + 1);
}

std::int64_t AllocatedSize(std::wstring_view path) {
  std::int64_t size = 0;
  return AllocatedSize(path, size);
}

std::int64_t DirectoryEntrySize(std::wstring_view dir) {
  std::int64_t size = static_cast<std::int64_t>(dir.size());
  return AllocatedSize(dir, size);
}

void GetFileSizes(std::wstring_view path, std::int64_t& size, std::int64_t& allocated) {
  size = FileLength(path);
  allocated = AllocatedSize(path, size);
}

bool TryDiskFreeBytes(std::wstring_view path, std::int64_t& freeBytes) {
  freeBytes = 0;
  const int d = DriveIndex(path);
  if (d < 0) return false;
  // The 64-bit call: free clusters times cluster size overflows 32 bits on
  // every disk above 4 GiB.
  ULARGE_INTEGER available, total, free;
  if (!::GetDiskFreeSpaceExW(DriveRoot(d).c_str(), &available, &total, &free)) return false;
  freeBytes = static_cast<std::int64_t>(free.QuadPart);
  return true;
}

std::int64_t DiskFreeBytes(std::wstring_view path) {
  std::int64_t freeBytes = 0;
  TryDiskFreeBytes(path, freeBytes);
  return freeBytes;
}

namespace {
void AddUsage(const std::wstring& dir, DirUsage& u) {
  TheUi().DoEvents();
  if (g_run.CancelRequested) return;
  std::vector<std::wstring> subdirs;
  u.subdirectories += ListSubdirectories(dir, subdirs, kAllSubdirs) + 1;
  for (const auto& s : subdirs) {
    AddUsage(dir + L"\\" + s, u);
    if (g_run.CancelRequested) return;
  }
  EntryLister files(dir + L"\\*", kFilesOnly);
  FoundEntry e;
  while (files.Next(e)) {
    ++u.files;
    u.bytes += e.size;
    std::int64_t size = e.size;
    u.allocated += AllocatedSize(dir + L"\\" + e.name, size);
  }
  u.allocated += DirectoryEntrySize(dir);
}

// "0.0" in the user's locale: one decimal, rounded half away from zero.
std::wstring FormatOneDecimal(double value) {
  wchar_t sep[8] = L",";
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
  const long long tenths = std::llround(value * 10);
  const long long whole = (tenths < 0 ? -tenths : tenths);
  return std::wstring(tenths < 0 ? L"-" : L"") + std::to_wstring(whole / 10) + sep +
         std::to_wstring(whole % 10);
}
}  // namespace

DirUsage DirectoryUsage(std::wstring_view dir) {
  DirUsage u;
  std::wstring d = WithoutTrailingBackslash(std::wstring(dir));
  if (!d.empty()) AddUsage(d, u);
  return u;
}

DirUsage ShowDirectoryInfo(std::wstring_view dir, std::wstring_view drive, bool show) {
  const std::wstring drv(drive.empty() ? dir.substr(0, std::min<size_t>(3, dir.size())) : drive);
  Ui& ui = TheUi();
  std::int64_t freeBytes = 0;
  if (!TryDiskFreeBytes(drv, freeBytes)) {
    ui.Message(L"Laufwerk " + drv + L" nicht bereit!", L"Fehler", MsgIcon::Exclamation);
    return {};
  }
  ui.SetBusy(true);
  if (show) {
    ProgressArgs a;
    a.text = L"Prüfe Verzeichnis\r\n" + std::wstring(dir);
    a.percent = 0;
    a.stopEnabled = 1;
    ui.ProgressUpdate(a);
  }
  const DirUsage u = DirectoryUsage(dir);
  ui.SetBusy(false);
  if (show) {
    ui.ProgressClose();
    if (!g_run.CancelRequested) {
      std::wstring t = std::wstring(dir) + L"\r\n\r\n";
      if (u.subdirectories > 1)
        t += std::to_wstring(u.subdirectories) + L"  Unterverzeichnisse\r\n";
      else if (u.subdirectories == 1)
        t += L"1  Unterverzeichnis\r\n";
      t += FormatNumber(u.files) + L"  Dateien\r\n";
      t += FormatNumber(u.bytes) + L"  Bytes\r\n";
      const double loss =
          u.allocated ? static_cast<double>(u.allocated - u.bytes) / u.allocated * 100 : 0.0;
      t += L"belegt  " + FormatNumber(u.allocated) + L"  Bytes auf " + drv + L" (" +
           FormatOneDecimal(loss) + L" % Verlust)\r\n\r\n";
      t += FormatNumber(freeBytes) + L"  Bytes frei auf " + drv;
      ui.Message(t, L"Verzeichnis-Info", MsgIcon::Information);
    }
  }
  return u;
}

// ---- directory listing ---------------------------------------------------------------

EntryLister::EntryLister(EntryLister&& other) noexcept { *this = std::move(other); }

EntryLister& EntryLister::operator=(EntryLister&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    pending_ = std::exchange(other.pending_, false);
    mask_ = other.mask_;
    pendingName_ = std::move(other.pendingName_);
    pendingAttributes_ = other.pendingAttributes_;
    pendingSize_ = other.pendingSize_;
  }
  return *this;
}

void EntryLister::Start(std::wstring_view pattern, unsigned mask) {
  Close();
  mask_ = mask;
  WIN32_FIND_DATAW fd;
  const std::wstring p(pattern);
  // The basic listing leaves out the 8.3 names, which Wine makes up for every
  // entry of a full listing (about a quarter of a walk's time); systems that
  // do not know it get the full listing. The entries are the same either way.
  HANDLE h = ::FindFirstFileExW(p.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER)
    h = ::FindFirstFileW(p.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = h;
  pending_ = true;
  pendingName_ = fd.cFileName;
  pendingAttributes_ = fd.dwFileAttributes;
  pendingSize_ = FindDataSize(fd);
}

bool EntryLister::Next(FoundEntry& entry) {
  while (handle_) {
    if (pending_) {
      pending_ = false;
      entry.name = std::move(pendingName_);
      entry.attributes = pendingAttributes_;
      entry.size = pendingSize_;
    } else {
      WIN32_FIND_DATAW fd;
      if (!::FindNextFileW(static_cast<HANDLE>(handle_), &fd)) break;
      entry.name = fd.cFileName;
      entry.attributes = fd.dwFileAttributes;
      entry.size = FindDataSize(fd);
    }
    if ((entry.attributes & 0x3F & ~mask_) == 0) return true;
  }
  Close();
  return false;
}

void EntryLister::Close() {
  if (handle_) ::FindClose(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  pending_ = false;
}

namespace {
EntryLister g_sharedListing;
}

std::wstring FindEntries(std::wstring_view pattern, unsigned mask, std::int64_t& size) {
  if (!pattern.empty()) g_sharedListing.Start(pattern, mask);
  FoundEntry e;
  if (!g_sharedListing.Next(e)) return {};
  size = e.size;
  return e.name;
}

std::wstring FindEntries(std::wstring_view pattern, unsigned mask) {
  std::int64_t size = 0;
  return FindEntries(pattern, mask, size);
}

int ListFilesByExtension(std::wstring_view dir, std::vector<std::wstring>& list, int flags,
                         const std::vector<std::wstring>& extensions) {
  const std::wstring base(dir);
  for (const auto& ext : extensions) {
    EntryLister files(JoinPath(base, L"*." + ext), kFilesOnly);
    FoundEntry e;
    while (files.Next(e)) list.push_back((flags & kKeepCase) ? e.name : Lower(e.name));
  }
  return static_cast<int>(list.size()) - 1;
}

void ListFolder(std::wstring_view dir, std::vector<std::wstring>& files, int flags,
                const std::vector<std::wstring>& extensions, std::vector<std::wstring>* subdirs,
                int mode) {
  const std::wstring base(dir);
  if (subdirs) subdirs->clear();
  // "*.ext" as a listing matches it: the name, or its 8.3 name, ends with
  // ".ext" (so "a.lnkx" with the 8.3 name "A~1.LNK" is taken for "lnk"). The
  // full listing is the one that tells the 8.3 names.
  const auto matches = [](const wchar_t* name, const std::wstring& ext) {
    const size_t n = std::wcslen(name);
    return n > ext.size() && name[n - ext.size() - 1] == L'.' && EndsWithNoCase(name, ext);
  };
  std::vector<std::vector<std::wstring>> groups(extensions.size());
  WIN32_FIND_DATAW fd;
  UniqueFind h(::FindFirstFileW(JoinPath(base, L"*").c_str(), &fd));
  for (bool more = static_cast<bool>(h); more; more = ::FindNextFileW(h.Get(), &fd)) {
    const std::wstring name = fd.cFileName;
    if (fd.dwFileAttributes & (kAttrDirectory | kAttrVolume)) {
      if (!subdirs || !(fd.dwFileAttributes & kAttrDirectory) || name.empty() || name[0] == L'.') continue;
      if (mode == kSubdirsNotExcluded && !IsNotExcludedPath(JoinPath(base, name))) continue;
      subdirs->push_back(name);
      continue;
    }
    for (size_t i = 0; i < extensions.size(); ++i) {
      const std::wstring& ext = extensions[i];
      if (ext == L"*" || matches(fd.cFileName, ext) ||
          (fd.cAlternateFileName[0] && matches(fd.cAlternateFileName, ext)))
        groups[i].push_back((flags & kKeepCase) ? name : Lower(name));
    }
  }
  for (auto& g : groups) files.insert(files.end(), g.begin(), g.end());
}

int ListSubdirectories(std::wstring_view dir, std::vector<std::wstring>& list, int mode) {
  list.clear();
  const std::wstring base(dir);
  EntryLister entries(JoinPath(base, L"*"), 0x3F);
  FoundEntry e;
  while (entries.Next(e)) {
    if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY) || e.name.empty() || e.name[0] == L'.') continue;
    if (mode == kSubdirsNotExcluded && !IsNotExcludedPath(JoinPath(base, e.name))) continue;
    list.push_back(e.name);
    if (mode == kFirstSubdirOnly) break;
  }
  return static_cast<int>(list.size()) - 1;
}

bool IsNotExcludedPath(std::wstring_view path) {
  std::wstring p(path);
  AddBackslash(p);
  p = Lower(p);
  for (const auto& dir : g_excludedDirs) {
    // An empty entry would occur in every path and exclude the whole disk.
    if (!dir.empty() && p.find(Lower(dir)) != std::wstring::npos) return false;
  }
  return true;
}

// ---- system components ----------------------------------------------------------------

bool IsExcludedSystemFile(std::wstring_view name) {
  std::wstring n = Lower(name);
  size_t p = n.find(L".dll");
  if (p != std::wstring::npos) n.erase(p);
  for (const auto& e : g_sys.ExcludedSystemFiles)
    if (EqualsNoCase(n, e)) return true;
  return false;
}

void BuildSystemComponentList() {
  g_systemComponents.clear();
  const std::pair<const wchar_t*, const std::wstring*> folders[] = {{L"W", &g_sys.WindowsDir},
                                                                    {L"S", &g_sys.SystemDir}};
  for (const auto& [code, dir] : folders) {
    for (const wchar_t* ext : {L"dll", L"ocx", L"vbx", L"drv"}) {
      EntryLister files(JoinPath(*dir, std::wstring(L"*.") + ext), kFilesOnly);
      FoundEntry e;
      while (files.Next(e)) {
        std::wstring name = Lower(e.name);
        if (std::wstring_view(ext) == L"dll") name = StripExtension(name);
        bool excluded = false;
        for (const auto& x : g_sys.ExcludedSystemFiles)
          if (name == x) excluded = true;
        if (!excluded) g_systemComponents.push_back(code + name);
      }
    }
  }
}

std::wstring SystemComponentPath(std::wstring_view component) {
  if (component.empty()) return {};
  const std::wstring n = NormalizeModuleName(component);
  std::wstring dir;
  switch (component[0]) {
    case L'W': case L'w': case L'I': case L'i': dir = g_sys.WindowsDir; break;
    case L'S': case L's': dir = g_sys.SystemDir; break;
    default: break;
  }
  return dir + L"\\" + n.substr(1);
}

}  // namespace vx
