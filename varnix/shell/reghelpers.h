#pragma once
// Registry helpers of the main program. Varnix works on three roots only and
// writes registry locations as "<abbreviation>\<subkey path>" (abbreviations
// "HCR", "HCU", "HLM"; no trailing backslash). Every helper closes the keys it
// opens and reports failure by its result only (empty text, false, 0, nullopt).
//
// Two ways of reading a value:
//  - ReadRegValue / ReadRegDefault give the short text form the windows show and
//    the scans compare. They keep the old fixed read limits: a value whose data
//    would not fit the limit reads as the caller's default (or empty).
//  - ReadRegValueData / EnumRegValues give the whole value, any size and type.
//    Whatever records data in order to put it back later (backups, log records)
//    or decides from a key's contents whether to delete it must use these, so
//    that a long value is never recorded cut or mistaken for a missing one.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// ---- roots ------------------------------------------------------------------

// Fills in whatever is missing of the three forms of a root; all three are in/out.
//  1. A handle that is one of the three roots sets the abbreviation.
//  2. Otherwise a name shorter than four characters is taken as the abbreviation
//     as it stands ("hlm" stays "hlm"); a longer one is matched (case-insensitive)
//     against the full names and sets the matching abbreviation.
//  3. An abbreviation matching "HCR"/"HCU"/"HLM" (case-insensitive) then sets the
//     full name and the handle. Anything else changes nothing more; an unknown
//     root leaves the handle as it was (nullptr = unset).
void RegRoot(std::wstring& name, HKEY& handle, std::wstring& abbreviation);
// Shortcuts over RegRoot: handle of "HLM"/"HKEY_LOCAL_MACHINE"/... (nullptr when
// unknown), and "HCR"/"HCU"/"HLM" of a handle (empty when not one of the three).
HKEY RegRootHandle(std::wstring_view nameOrAbbreviation);
std::wstring RegRootAbbreviation(HKEY root);

// Splits a registry key written as "<root>\\<subkey>" (the form scripts and
// the windows use): the root part before the first "\\" is decoded as RegRoot
// does ("HLM", "hcu", "HKEY_CLASSES_ROOT", ...); one trailing "\\" of the
// subkey is dropped. False (root nullptr, subkey empty) for a text without "\\"
// or a root that does not decode.
bool ParseRegistryPath(std::wstring_view text, HKEY& root, std::wstring& subkey);

// ---- short text form ------------------------------------------------------------

// Marker passed as value name: path's last component is then the value name.
inline constexpr std::wstring_view kValueInPath = L"---";
// Read limit of ReadRegValue, in units of the 8-bit platform: characters of a
// string including its terminating NUL, bytes of any other type.
inline constexpr size_t kRegValueReadLimit = 100;
inline constexpr size_t kRegDefaultReadLimit = 200;

// Text form of one value:
//  - key cannot be opened: empty text (not defaultValue);
//  - value missing, empty, or larger than kRegValueReadLimit: defaultValue;
//  - REG_SZ: the string up to its terminating NUL, without any '"';
//  - REG_BINARY / REG_DWORD: the bytes as a little-endian unsigned integer in
//    decimal (byte i weighs 256^i) when there are at most 8 of them, so
//    0x01 0x02 gives "513" and the number 0xFFFFFFFF "4294967295"; longer data
//    as upper-case hex pairs in byte order separated by blanks ("0A FF 00 ...");
//  - any other type: empty text.
std::wstring ReadRegValue(HKEY root, std::wstring_view path, std::wstring_view valueName,
                          std::wstring_view defaultValue);
// Default value of subkey (REG_SZ or REG_EXPAND_SZ, unexpanded) without '"';
// empty when missing, of another type, or larger than kRegDefaultReadLimit.
std::wstring ReadRegDefault(HKEY root, std::wstring_view subkey);

// Creates keyPath with every missing parent (or opens it) and writes:
//   type 1 (REG_SZ)     value as a string, terminating NUL included in the size;
//   type 3 (REG_BINARY) one byte per character: codes up to 255 as they are,
//                       others by their Windows-1252 byte (a character 1252
//                       lacks fails the write);
//   type 4 (REG_DWORD)  value as a decimal number, -2147483648 .. 4294967295
//                       (text that is not such a number fails the write);
//   any other type      nothing; only the key is created.
// True when the key exists afterwards and the write, if any, succeeded.
bool WriteRegValue(HKEY root, std::wstring_view keyPath, std::wstring_view valueName,
                   std::wstring_view value, DWORD type);

// ---- counting, removing empty keys ------------------------------------------

struct KeyCounts {
  DWORD subKeys = 0;
  DWORD values = 0;
};
// Both 0 when the key cannot be opened. Counts every value whatever its size.
KeyCounts CountSubKeys(HKEY root, std::wstring_view keyPath);
DWORD CountValues(HKEY root, std::wstring_view keyPath);

// Removes keyPath when it is empty (no subkeys, no values), then each parent in
// turn as long as it has become empty, up to and including the top-level key
// below the root. A key that is already gone is passed over to its parent; a key
// that exists but cannot be opened to look inside ends the walk untouched.
void DelEmptyParents(HKEY root, std::wstring_view keyPath);

// ---- whole values -------------------------------------------------------------

struct RegValueData {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  bool operator==(const RegValueData&) const = default;
};
struct RegValueEntry {
  std::wstring name;  // empty for the default value
  RegValueData data;
  bool operator==(const RegValueEntry&) const = default;
};

// Type and every byte of one value; nullopt when the key or value is missing or
// unreadable.
std::optional<RegValueData> ReadRegValueData(HKEY root, std::wstring_view keyPath,
                                             std::wstring_view valueName);
// Creates keyPath with missing parents and writes the value exactly as given.
bool WriteRegValueData(HKEY root, std::wstring_view keyPath, std::wstring_view valueName,
                       const RegValueData& data);
// All values of a key in enumeration order with their whole data; nullopt when
// the key cannot be opened or the enumeration fails part-way (never a partial list).
std::optional<std::vector<RegValueEntry>> EnumRegValues(HKEY root, std::wstring_view keyPath);
// Names of the direct subkeys; nullopt as above.
std::optional<std::vector<std::wstring>> EnumRegSubKeys(HKEY root, std::wstring_view keyPath);
// Deletes keyPath with every key and value below it, depth first, on every
// platform (NT refuses to delete a key that still has subkeys). Returns the
// platform's error code, 0 when the key is gone. Stops at the first key that
// cannot be deleted. An empty keyPath is refused (ERROR_INVALID_PARAMETER): the
// root itself is never emptied.
LONG DeleteKeyTree(HKEY root, std::wstring_view keyPath);

// String data (UTF-16 with terminating NUL) <-> text. RegStringFromData ends at
// the first NUL or at the end of data that lacks a terminator.
RegValueData MakeRegStringData(std::wstring_view text, DWORD type = REG_SZ);
std::wstring RegStringFromData(const RegValueData& data);
// REG_MULTI_SZ: each string NUL-terminated, the list ended by one more NUL.
RegValueData MakeRegMultiStringData(const std::vector<std::wstring>& items);
std::vector<std::wstring> RegMultiStringFromData(const RegValueData& data);

// ---- fonts ------------------------------------------------------------------------

struct FontValue {
  std::wstring name;  // value name, cut at its first NUL
  std::wstring file;  // bare file name (in the fonts folder) or full path, without '"'
};
// The REG_SZ values of g_sys.FontsKey under HKEY_LOCAL_MACHINE, whole data (no
// read limit); other types are skipped. Empty when the key cannot be opened.
std::vector<FontValue> ListFontValues();
// True when fontFile is registered: a file in g_sys.FontsDir counts under its
// bare name or its full path, a file elsewhere only under its full path
// (case-insensitive).
bool IsFontRegistered(std::wstring_view fontFile);

}  // namespace vx
