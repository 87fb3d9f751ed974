#pragma once
// Backups of registry keys (RegSave.INI) and the typed text form of a registry
// value, portable: text in, text out. Reading the registry and the file is in
// backupstore.h.
//
// RegSave.INI is Windows-1252 text, lines ended by CR LF, one block per saved key:
//
//   [HLM\Software\Firma\Produkt]      block header (doubles as an INI section header)
//   HLM                               root abbreviation: HCR, HCU or HLM
//   =Software\Firma\Produkt           the saved key: its whole subkey path
//   /Pfad<TAB>TC:\Programme\Produkt   one line per value: "/" name TAB typed data
//   /<TAB>TStandardwert               (an empty name is the default value)
//   =Optionen                         a subkey: its single name, then its own dump
//   /Anzahl<TAB>D00000003
//   -                                 end of the subkey
//   -                                 end of the saved key
//
// Typed data, also used by the RV record of the action log (logformat.h):
//
//   T<text>               REG_SZ          the string without its terminating NUL
//   E<text>               REG_EXPAND_SZ   as T, unexpanded
//   M<text>TAB<text>...   REG_MULTI_SZ    the strings separated by TAB ("M" alone: none)
//   D<8 hex digits>       REG_DWORD       most significant byte first ("D00000001")
//   B<hex pairs>          REG_BINARY      the bytes in order ("B0AFF")
//   X<8 hex>:<hex pairs>  any type        type number, then every byte in order
//
// T, D and B are the letters every reader of these files knows. E, M and X were
// added so that a value comes back with its type and every byte: a reader that
// only knows the old letters skips such a line (as it always skipped unknown
// letters) and loses nothing else. A text form is only used when it gives back
// exactly the same bytes and can be written faithfully: the data is UTF-16 with
// exactly one terminating NUL (M: each string ended by NUL, the list by one more,
// no empty string), every character has a 1252 code and none is NUL, CR, LF or the
// character 255 (the log's field separator), and for M no string holds a TAB.
// Anything else (an odd byte count, a missing terminator, data after the NUL, a
// number that is not four bytes, an unknown type) is written in the X form.
//
// Names: the header, the root line and every key and value name must be written
// as they are, so they must have 1252 codes and hold no CR or LF (value names no
// TAB, which ends the name). A block with a name that breaks this cannot be
// written at all; the caller must then not delete the key.
//
// Block names: the default name of a block is "<abbreviation>\<subkey path>". A
// key deleted again while an older backup of it is still kept gets
// "<abbreviation>\<subkey path>\\2", "...\\3", ...: a backup is never replaced, and
// the double backslash cannot occur in a key path. The RK record names its block.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Value types as the platform numbers them.
inline constexpr std::uint32_t kRegTypeNone = 0;
inline constexpr std::uint32_t kRegTypeString = 1;
inline constexpr std::uint32_t kRegTypeExpandString = 2;
inline constexpr std::uint32_t kRegTypeBinary = 3;
inline constexpr std::uint32_t kRegTypeNumber = 4;
inline constexpr std::uint32_t kRegTypeMultiString = 7;

struct TypedRegData {
  std::uint32_t type = kRegTypeNone;
  std::vector<std::uint8_t> bytes;
  bool operator==(const TypedRegData&) const = default;
};

// Always succeeds (the X form carries anything).
std::wstring EncodeTypedRegData(const TypedRegData& data);
// Empty optional for an unknown letter or malformed digits.
std::optional<TypedRegData> DecodeTypedRegData(std::wstring_view text);

struct SavedRegValue {
  std::wstring name;
  TypedRegData data;
  bool operator==(const SavedRegValue&) const = default;
};
struct SavedRegKey {
  std::wstring name;  // the top key: its whole subkey path; below it: the single name
  std::vector<SavedRegValue> values;
  std::vector<SavedRegKey> subkeys;
  bool operator==(const SavedRegKey&) const = default;
};
struct RegSaveBlock {
  std::wstring name;  // header text without the brackets
  std::wstring root;  // "HCR", "HCU" or "HLM"
  SavedRegKey key;
  bool operator==(const RegSaveBlock&) const = default;
};

// The block as text with CR LF line ends; empty optional when a name cannot be
// written as it is (see above).
std::optional<std::wstring> FormatRegSaveBlock(const RegSaveBlock& block);
// The same in Windows-1252, ready to append to the file.
std::optional<std::string> EncodeRegSaveBlock(const RegSaveBlock& block);

// Lines of a file's text; CR LF, a lone LF or a lone CR end a line.
std::vector<std::wstring> SplitRegSaveLines(std::wstring_view text);

// The block whose header line equals "[" name "]" (case-insensitive; empty lines
// and lines starting with ";" are passed over). It ends at the end of the file or
// at the next line starting with "[". Value lines with an unknown type letter
// and lines with an unknown marker are skipped; a "-" too many is ignored.
// Empty optional when there is no such header or no root and key line after it.
std::optional<RegSaveBlock> FindRegSaveBlock(std::wstring_view fileText, std::wstring_view name);

// Header names of all blocks, in file order.
std::vector<std::wstring> RegSaveBlockNames(std::wstring_view fileText);

// The file's text without the named block (header up to the next "[" line or
// the end); *found tells whether it was there. Other lines stay as they are.
std::wstring RemoveRegSaveBlock(std::wstring_view fileText, std::wstring_view name, bool* found);

// "<root>\<subkey path>" when no block has that name, else the first free of
// "...\\2" .. "...\\9999"; empty when all are taken.
std::wstring FreeRegSaveBlockName(std::wstring_view fileText, std::wstring_view defaultName);

}  // namespace vx
