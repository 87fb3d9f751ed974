#include "varnix/shell/reghelpers.h"

#include <algorithm>
#include <cstdint>

#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"

namespace vx {

namespace {

struct RootForm {
  const wchar_t* abbreviation;
  const wchar_t* name;
  HKEY handle;
};
const RootForm kRoots[] = {
    {L"HCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
};

// Key names are at most 255 characters, value names at most 16383.
constexpr DWORD kMaxKeyNameChars = 256;
constexpr DWORD kMaxValueNameChars = 16384;
// A value may change between sizing and reading it; give up after this many tries.
constexpr int kReadAttempts = 8;

std::wstring KeyPathText(std::wstring_view path) {
  while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return std::wstring(path);
}

UniqueKey OpenKey(HKEY root, std::wstring_view path, REGSAM access, LONG* rcOut = nullptr) {
  UniqueKey key;
  LONG rc = ERROR_INVALID_HANDLE;
  if (root) rc = ::RegOpenKeyExW(root, KeyPathText(path).c_str(), 0, access, key.Put());
  if (rc != ERROR_SUCCESS) key.Release();  // nothing was opened
  if (rcOut) *rcOut = rc;
  return key;
}

UniqueKey CreateKey(HKEY root, std::wstring_view path) {
  UniqueKey key;
  if (!root) return key;
  if (::RegCreateKeyExW(root, KeyPathText(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.Put(), nullptr) != ERROR_SUCCESS)
    key.Release();
  return key;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Size of the data as the 8-bit platform counts it: a string's characters
// (terminator included) instead of its UTF-16 bytes. The read limits of the text
// helpers are in these units, so a path of 60 characters still fits the 100 of
// ReadRegValue as it did there.
size_t PlatformSize(DWORD type, size_t bytes) {
  return IsStringType(type) ? (bytes + 1) / sizeof(wchar_t) : bytes;
}

std::wstring WithoutQuotes(std::wstring text) {
  std::erase(text, L'"');
  return text;
}

// Binary and number data as text: up to 8 bytes the little-endian unsigned
// integer in decimal, longer data as hex pairs in byte order.
std::wstring NumberText(const BYTE* bytes, size_t size) {
  if (size <= 8) {
    uint64_t v = 0;
    for (size_t i = size; i-- > 0;) v = (v << 8) | bytes[i];
    return std::to_wstring(v);
  }
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  out.reserve(size * 3);
  for (size_t i = 0; i < size; ++i) {
    if (i) out.push_back(L' ');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

// Decimal text (blanks around allowed) as the bit pattern of a 32-bit number;
// both the signed and the unsigned range are accepted.
std::optional<DWORD> ParseNumber(std::wstring_view value) {
  std::wstring t = Trim(value);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
  if (i == t.size()) return std::nullopt;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < L'0' || t[i] > L'9') return std::nullopt;
    v = v * 10 + (t[i] - L'0');
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  if (negative) {
    if (v > 0x80000000LL) return std::nullopt;
    v = -v;
  }
  return static_cast<DWORD>(static_cast<uint32_t>(v));
}

// One byte per character, as the 8-bit platform stored a binary value given as
// text: codes up to 255 are the byte itself (LongToChars builds such texts),
// others go through Windows-1252.
std::optional<std::vector<BYTE>> CharsToBytes(std::wstring_view value) {
  std::vector<BYTE> out;
  out.reserve(value.size());
  for (wchar_t c : value) {
    int b = c <= 0xFF ? static_cast<int>(c) : Cp1252Byte(c);
    if (b < 0) return std::nullopt;
    out.push_back(static_cast<BYTE>(b));
  }
  return out;
}

bool SetValue(HKEY key, std::wstring_view valueName, DWORD type, const std::vector<BYTE>& bytes) {
  static const BYTE kNone = 0;
  return ::RegSetValueExW(key, std::wstring(valueName).c_str(), 0, type,
                          bytes.empty() ? &kNone : bytes.data(),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

std::optional<RegValueData> QueryValue(HKEY key, const std::wstring& name) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    RegValueData d;
    DWORD size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &d.type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    if (size == 0) return d;
    d.bytes.resize(size);
    LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &d.type, d.bytes.data(), &size);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return std::nullopt;
    d.bytes.resize(size);
    return d;
  }
  return std::nullopt;
}

std::optional<std::vector<std::wstring>> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  std::vector<wchar_t> buf(kMaxKeyNameChars);
  for (DWORD index = 0, retries = 0;;) {
    DWORD len = static_cast<DWORD>(buf.size());
    LONG rc = ::RegEnumKeyExW(key, index, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return names;
    if (rc == ERROR_MORE_DATA && ++retries < kReadAttempts) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != ERROR_SUCCESS) return std::nullopt;
    names.emplace_back(buf.data(), len);
    ++index;
  }
}

// Counts of an existing key; nullopt when it cannot be opened or queried, with
// the opening's error code in *openRc.
std::optional<KeyCounts> QueryCounts(HKEY root, std::wstring_view keyPath, LONG* openRc) {
  UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, openRc);
  if (!key) return std::nullopt;
  KeyCounts c;
  if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &c.subKeys, nullptr, nullptr,
                         &c.values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  return c;
}

LONG DeleteSubTree(HKEY parent, const std::wstring& name) {
  {
    UniqueKey key;
    LONG rc = ::RegOpenKeyExW(parent, name.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE,
                              key.Put());
    if (rc != ERROR_SUCCESS) {
      key.Release();
      return rc;
    }
    // Names first, deletions after: deleting while enumerating by index skips keys.
    auto children = SubKeyNames(key.Get());
    if (!children) return ERROR_CANTREAD;
    for (const auto& child : *children) {
      rc = DeleteSubTree(key.Get(), child);
      if (rc != ERROR_SUCCESS) return rc;
    }
  }
  return ::RegDeleteKeyW(parent, name.c_str());
}

}  // namespace

// ---- roots ------------------------------------------------------------------

void RegRoot(std::wstring& name, HKEY& handle, std::wstring& abbreviation) {
  const RootForm* byHandle = nullptr;
  for (const auto& r : kRoots)
    if (handle && handle == r.handle) byHandle = &r;
  if (byHandle) {
    abbreviation = byHandle->abbreviation;
  } else if (!name.empty()) {
    if (name.size() < 4) {
      abbreviation = name;
    } else {
      std::wstring upper = Upper(name);
      for (const auto& r : kRoots)
        if (upper == r.name) abbreviation = r.abbreviation;
    }
  }
  if (abbreviation.empty()) return;
  std::wstring upper = Upper(abbreviation);
  for (const auto& r : kRoots) {
    if (upper == r.abbreviation) {
      name = r.name;
      handle = r.handle;
    }
  }
}

HKEY RegRootHandle(std::wstring_view nameOrAbbreviation) {
  std::wstring name(nameOrAbbreviation), abbreviation;
  HKEY handle = nullptr;
  RegRoot(name, handle, abbreviation);
  return handle;
}

std::wstring RegRootAbbreviation(HKEY root) {
  for (const auto& r : kRoots)
    if (root && root == r.handle) return r.abbreviation;
  return {};
}

bool ParseRegistryPath(std::wstring_view text, HKEY& root, std::wstring& subkey) {
  root = nullptr;
  subkey.clear();
  const size_t slash = text.find(L'\\');
  if (slash == std::wstring_view::npos) return false;
  HKEY handle = RegRootHandle(text.substr(0, slash));
  if (!handle) return false;
  std::wstring rest(text.substr(slash + 1));
  if (!rest.empty() && rest.back() == L'\\') rest.pop_back();
  root = handle;
  subkey = std::move(rest);
  return true;
}

// ---- short text form ------------------------------------------------------------

std::wstring ReadRegValue(HKEY root, std::wstring_view path, std::wstring_view valueName,
                          std::wstring_view defaultValue) {
  std::wstring_view keyPath = path, name = valueName;
  if (valueName == kValueInPath) {
    size_t p = path.rfind(L'\\');
    keyPath = p == std::wstring_view::npos ? std::wstring_view() : path.substr(0, p);
    name = p == std::wstring_view::npos ? path : path.substr(p + 1);
  }
  UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE);
  if (!key) return {};

  // One read into a buffer that holds the limit in UTF-16: anything the platform
  // cannot fit counts as too large, like anything over the limit in its own units.
  BYTE buf[kRegValueReadLimit * sizeof(wchar_t)];
  DWORD type = 0, size = sizeof buf;
  if (::RegQueryValueExW(key.Get(), std::wstring(name).c_str(), nullptr, &type, buf, &size) !=
          ERROR_SUCCESS ||
      size == 0 || PlatformSize(type, size) > kRegValueReadLimit)
    return std::wstring(defaultValue);

  if (type == REG_SZ) return WithoutQuotes(RegStringFromData({type, {buf, buf + size}}));
  if (type == REG_BINARY || type == REG_DWORD) return NumberText(buf, size);
  return {};
}

std::wstring ReadRegDefault(HKEY root, std::wstring_view subkey) {
  UniqueKey key = OpenKey(root, subkey, KEY_QUERY_VALUE);
  if (!key) return {};
  // Expandable strings count as text (unexpanded): icon and command defaults are
  // often of that type on NT.
  BYTE buf[kRegDefaultReadLimit * sizeof(wchar_t)];
  DWORD type = 0, size = sizeof buf;
  if (::RegQueryValueExW(key.Get(), L"", nullptr, &type, buf, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) ||
      PlatformSize(type, size) > kRegDefaultReadLimit)
    return {};
  return WithoutQuotes(RegStringFromData({type, {buf, buf + size}}));
}

bool WriteRegValue(HKEY root, std::wstring_view keyPath, std::wstring_view valueName,
                   std::wstring_view value, DWORD type) {
  UniqueKey key = CreateKey(root, keyPath);
  if (!key) return false;
  switch (type) {
    case REG_SZ:
      return SetValue(key.Get(), valueName, REG_SZ, MakeRegStringData(value).bytes);
    case REG_BINARY: {
      auto bytes = CharsToBytes(value);
      return bytes && SetValue(key.Get(), valueName, REG_BINARY, *bytes);
    }
    case REG_DWORD: {
      auto number = ParseNumber(value);
      if (!number) return false;
      const BYTE* p = reinterpret_cast<const BYTE*>(&*number);
      return SetValue(key.Get(), valueName, REG_DWORD, {p, p + sizeof(DWORD)});
    }
    default:
      return true;
  }
}

// ---- counting, removing empty keys ------------------------------------------

KeyCounts CountSubKeys(HKEY root, std::wstring_view keyPath) {
  LONG rc = 0;
  return QueryCounts(root, keyPath, &rc).value_or(KeyCounts{});
}

DWORD CountValues(HKEY root, std::wstring_view keyPath) {
  UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE);
  DWORD values = 0;
  if (!key || ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 0;
  return values;
}

void DelEmptyParents(HKEY root, std::wstring_view keyPath) {
  std::wstring path = KeyPathText(keyPath);
  while (!path.empty()) {
    LONG openRc = 0;
    auto counts = QueryCounts(root, path, &openRc);
    if (counts) {
      if (counts->subKeys || counts->values) return;
      // Checked empty first: Windows 95 deletes a key together with its subtree.
      ::RegDeleteKeyW(root, path.c_str());
    } else if (openRc != ERROR_FILE_NOT_FOUND) {
      return;  // there, but its contents cannot be seen: never delete blind
    }
    size_t p = path.rfind(L'\\');
    if (p == std::wstring::npos) return;
    path.resize(p);
  }
}

// ---- whole values -------------------------------------------------------------

std::optional<RegValueData> ReadRegValueData(HKEY root, std::wstring_view keyPath,
                                             std::wstring_view valueName) {
  UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  return QueryValue(key.Get(), std::wstring(valueName));
}

bool WriteRegValueData(HKEY root, std::wstring_view keyPath, std::wstring_view valueName,
                       const RegValueData& data) {
  UniqueKey key = CreateKey(root, keyPath);
  return key && SetValue(key.Get(), valueName, data.type, data.bytes);
}

std::optional<std::vector<RegValueEntry>> EnumRegValues(HKEY root, std::wstring_view keyPath) {
  UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  DWORD maxName = 0, maxData = 0;
  if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<wchar_t> name(maxName + 1);
  std::vector<BYTE> data(std::max<DWORD>(maxData, 1));
  std::vector<RegValueEntry> out;
  for (DWORD index = 0, retries = 0;;) {
    DWORD nameLen = static_cast<DWORD>(name.size());
    DWORD dataLen = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG rc = ::RegEnumValueW(key.Get(), index, name.data(), &nameLen, nullptr, &type, data.data(),
                              &dataLen);
    if (rc == ERROR_NO_MORE_ITEMS) return out;
    if (rc == ERROR_MORE_DATA && ++retries < kReadAttempts) {
      // The value grew since the key was queried; dataLen may hold the size needed.
      name.resize(kMaxValueNameChars);
      data.resize(std::max<size_t>(data.size() * 2, dataLen));
      continue;
    }
    if (rc != ERROR_SUCCESS) return std::nullopt;
    out.push_back({std::wstring(name.data(), nameLen), {type, {data.data(), data.data() + dataLen}}});
    ++index;
  }
}

std::optional<std::vector<std::wstring>> EnumRegSubKeys(HKEY root, std::wstring_view keyPath) {
  UniqueKey key = OpenKey(root, keyPath, KEY_ENUMERATE_SUB_KEYS);
  if (!key) return std::nullopt;
  return SubKeyNames(key.Get());
}

LONG DeleteKeyTree(HKEY root, std::wstring_view keyPath) {
  std::wstring path = KeyPathText(keyPath);
  if (!root || path.empty()) return ERROR_INVALID_PARAMETER;
  return DeleteSubTree(root, path);
}

RegValueData MakeRegStringData(std::wstring_view text, DWORD type) {
  RegValueData d{type, {}};
  const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
  d.bytes.assign(p, p + text.size() * sizeof(wchar_t));
  d.bytes.insert(d.bytes.end(), sizeof(wchar_t), 0);
  return d;
}

std::wstring RegStringFromData(const RegValueData& data) {
  std::wstring text(data.bytes.size() / sizeof(wchar_t), L'\0');
  std::copy_n(data.bytes.begin(), text.size() * sizeof(wchar_t),
              reinterpret_cast<BYTE*>(text.data()));
  return CutAtNul(text);
}

RegValueData MakeRegMultiStringData(const std::vector<std::wstring>& items) {
  std::wstring all;
  for (const auto& item : items) {
    all += item;
    all.push_back(L'\0');
  }
  return MakeRegStringData(all, REG_MULTI_SZ);
}

std::vector<std::wstring> RegMultiStringFromData(const RegValueData& data) {
  std::wstring all(data.bytes.size() / sizeof(wchar_t), L'\0');
  std::copy_n(data.bytes.begin(), all.size() * sizeof(wchar_t),
              reinterpret_cast<BYTE*>(all.data()));
  std::vector<std::wstring> items;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(L'\0', start);
    if (end == start) break;  // the empty string that ends the list
    if (end == std::wstring::npos) end = all.size();
    items.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// ---- fonts ------------------------------------------------------------------------

std::vector<FontValue> ListFontValues() {
  std::vector<FontValue> fonts;
  auto values = EnumRegValues(HKEY_LOCAL_MACHINE, g_sys.FontsKey);
  if (!values) return fonts;
  for (const auto& v : *values)
    if (v.data.type == REG_SZ)
      fonts.push_back({CutAtNul(v.name), WithoutQuotes(RegStringFromData(v.data))});
  return fonts;
}

namespace {
// The font list as it stands now. A font scan asks for every file; the list is
// read again only when the key was written since (its last-write time or its
// number of values changed) or names another key.
const std::vector<FontValue>& CurrentFontValues() {
  static std::vector<FontValue> fonts;
  static std::wstring keyPath;
  static FILETIME written{};
  static DWORD count = 0;
  static bool known = false;
  const UniqueKey key = OpenKey(HKEY_LOCAL_MACHINE, g_sys.FontsKey, KEY_QUERY_VALUE);
  FILETIME nowWritten{};
  DWORD nowCount = 0;
  if (!key || ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &nowCount, nullptr, nullptr, nullptr, &nowWritten) != ERROR_SUCCESS) {
    known = false;
    fonts = ListFontValues();
    return fonts;
  }
  if (!known || keyPath != g_sys.FontsKey || nowCount != count ||
      ::CompareFileTime(&nowWritten, &written) != 0) {
    fonts = ListFontValues();
    keyPath = g_sys.FontsKey;
    written = nowWritten;
    count = nowCount;
    known = true;
  }
  return fonts;
}
}  // namespace

bool IsFontRegistered(std::wstring_view fontFile) {
  std::wstring path(fontFile), dir, name, fontsDir = g_sys.FontsDir;
  SplitPath(path, dir, name);
  RemoveBackslash(dir);
  RemoveBackslash(fontsDir);
  // Windows looks a bare file name up in the fonts folder, so a file there is
  // registered by its name; some installers register it by its full path instead.
  bool inFontsDir = !dir.empty() && EqualsNoCase(dir, fontsDir);
  for (const auto& f : CurrentFontValues())
    if (EqualsNoCase(f.file, path) || (inFontsDir && EqualsNoCase(f.file, name))) return true;
  return false;
}

}  // namespace vx
