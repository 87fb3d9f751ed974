/*
 * Converts registry values and whole saved keys to and from the line format of RegSave.INI.
 * EncodeTypedRegData chooses the shortest letter form that DecodeTypedRegData turns back into the
 * same type and bytes, and otherwise falls back to the X form. FormatRegSaveBlock checks every
 * name and then writes the key tree depth-first with AppendKeyDump. FindRegSaveBlock splits the
 * text into lines, finds the header and rebuilds the tree with a stack of open keys.
 * RemoveRegSaveBlock and FreeRegSaveBlockName work on the same header lines, and block names are
 * compared without regard to case.
 */
#include "varnix/log/regsave.h"

#include <set>

#include "common/text.h"
#include "common/win1252.h"

namespace vx {

namespace {

constexpr wchar_t kHex[] = L"0123456789ABCDEF";

void AppendHexByte(std::wstring& out, std::uint8_t b) {
  // The high nibble comes first, so 0x0A becomes "0A"; output digits are always uppercase.
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 15]);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

std::optional<std::vector<std::uint8_t>> HexBytes(std::wstring_view hex) {
  // An odd digit count cannot form whole bytes, so "B0" is rejected.
  if (hex.size() % 2) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::optional<std::uint32_t> HexNumber(std::wstring_view hex) {
  // Up to 8 digits, so the value always fits in 32 bits; fewer digits are accepted, so "1F" reads
  // as 0x1F.
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (wchar_t c : hex) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// UTF-16 code units in little-endian byte order, as the registry stores strings.
void AppendUtf16(std::vector<std::uint8_t>& out, std::wstring_view text) {
  for (wchar_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
  }
}

std::wstring Utf16Units(const std::vector<std::uint8_t>& bytes) {
  // A trailing odd byte would be dropped here, which is why TextForm refuses odd byte counts
  // first.
  std::wstring units(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return units;
}

// Can the text stand in a line of RegSave.INI and in a log field as it is?
bool IsPlainText(std::wstring_view text) {
  for (wchar_t c : text)
    if (c == L'\0' || c == L'\r' || c == L'\n' || c == L'\u00FF' || Cp1252Byte(c) < 0) return false;
  return true;
}

// Header, root and key names may hold a TAB; value names may not, because a TAB ends the value
// name on its line.
bool IsWritableName(std::wstring_view name, bool allowTab) {
  for (wchar_t c : name)
    if (c == L'\0' || c == L'\r' || c == L'\n' || (!allowTab && c == L'\t') || Cp1252Byte(c) < 0)
      return false;
  return true;
}

std::wstring XForm(const TypedRegData& data) {
  std::wstring out = L"X";
  // The type goes out most significant byte first: type 11 becomes "0000000B".
  for (int shift = 24; shift >= 0; shift -= 8)
    AppendHexByte(out, static_cast<std::uint8_t>(data.type >> shift));
  out.push_back(L':');
  for (std::uint8_t b : data.bytes) AppendHexByte(out, b);
  return out;
}

// The text form of a string type, or empty optional when it would not give back
// the same bytes or cannot be written as it is.
std::optional<std::wstring> TextForm(const TypedRegData& data) {
  if (data.bytes.size() % 2) return std::nullopt;
  const std::wstring units = Utf16Units(data.bytes);
  std::wstring text;
  if (data.type == kRegTypeMultiString) {
    size_t start = 0;
    bool first = true;
    // The walk stops at the first empty string, which is normally the list's closing NUL. Anything
    // after it is left to the round-trip check below.
    while (start < units.size() && units[start] != L'\0') {
      size_t end = units.find(L'\0', start);
      if (end == std::wstring::npos) return std::nullopt;
      const std::wstring_view item = std::wstring_view(units).substr(start, end - start);
      // A TAB inside a string would read back as a separator.
      if (item.find(L'\t') != std::wstring_view::npos) return std::nullopt;
      if (!first) text.push_back(L'\t');
      text += item;
      first = false;
      start = end + 1;
    }
    text.insert(text.begin(), L'M');
  } else {
    // A single-string type needs exactly one terminating NUL here; any NUL inside the string is
    // caught by IsPlainText.
    if (units.empty() || units.back() != L'\0') return std::nullopt;
    text = (data.type == kRegTypeString ? L"T" : L"E") + units.substr(0, units.size() - 1);
  }
  // The letter is skipped; the TABs between the strings of an M form are allowed, since
  // IsPlainText does not refuse them.
  if (!IsPlainText(std::wstring_view(text).substr(1))) return std::nullopt;
  // The decoded form must be the very same bytes: this catches embedded NULs,
  // an empty string inside a list and a list without its closing NUL.
  auto back = DecodeTypedRegData(text);
  // Example: the list "a", "", "b" stops the walk after "a" and gives "Ma", which decodes to
  // "a\0\0" and differs from the data, so the X form is used.
  if (!back || *back != data) return std::nullopt;
  return text;
}

void AppendKeyDump(std::wstring& out, const SavedRegKey& key) {
  out += L"=" + key.name + L"\r\n";
  for (const SavedRegValue& v : key.values)
    out += L"/" + v.name + L"\t" + EncodeTypedRegData(v.data) + L"\r\n";
  // Subkeys follow the key's own values and each closes with its own "-", so the nesting is
  // implied by the line order.
  for (const SavedRegKey& sub : key.subkeys) AppendKeyDump(out, sub);
  out += L"-\r\n";
}

bool KeyNamesWritable(const SavedRegKey& key, bool top) {
  // Empty key names are refused, while an empty value name stays allowed because it stands for the
  // default value.
  if (key.name.empty() || !IsWritableName(key.name, true)) return false;
  // Only the top key holds a whole path; a backslash in a subkey name would change the tree it
  // reads back as.
  if (!top && key.name.find(L'\\') != std::wstring::npos) return false;
  for (const SavedRegValue& v : key.values)
    if (!IsWritableName(v.name, false)) return false;
  for (const SavedRegKey& sub : key.subkeys)
    if (!KeyNamesWritable(sub, false)) return false;
  return true;
}

bool IsHeaderOf(std::wstring_view line, std::wstring_view name) {
  // The length check makes the name fill the brackets exactly, so "[HLM\Software\Firma\Produkt]"
  // does not match the name "HLM\Software\Firma".
  return line.size() == name.size() + 2 && line.front() == L'[' && line.back() == L']' &&
         EqualsNoCase(line.substr(1, name.size()), name);
}

bool IsSkippedLine(std::wstring_view line) { return line.empty() || line.front() == L';'; }

// Index of the header line of the named block, or npos.
size_t FindHeader(const std::vector<std::wstring>& lines, std::wstring_view name) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (!IsSkippedLine(lines[i]) && IsHeaderOf(lines[i], name)) return i;
  return std::wstring::npos;
}

}  // namespace

std::wstring EncodeTypedRegData(const TypedRegData& data) {
  switch (data.type) {
    case kRegTypeString:
    case kRegTypeExpandString:
    case kRegTypeMultiString:
      if (auto text = TextForm(data)) return *text;
      break;
    case kRegTypeNumber:
      // The registry stores the number little-endian: bytes 78 56 34 F2 are written as
      // "DF2345678". Any other length goes to the X form.
      if (data.bytes.size() == 4) {
        std::wstring out = L"D";
        for (int i = 3; i >= 0; --i) AppendHexByte(out, data.bytes[i]);
        return out;
      }
      break;
    case kRegTypeBinary: {
      std::wstring out = L"B";
      // Binary data always has a B form; no bytes gives "B" alone.
      for (std::uint8_t b : data.bytes) AppendHexByte(out, b);
      return out;
    }
    default:
      break;
  }
  return XForm(data);
}

std::optional<TypedRegData> DecodeTypedRegData(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  const std::wstring_view rest = text.substr(1);
  TypedRegData d;
  switch (text.front()) {
    case L'T':
    case L'E':
      d.type = text.front() == L'T' ? kRegTypeString : kRegTypeExpandString;
      // The text gets exactly one NUL appended, matching what TextForm stripped.
      AppendUtf16(d.bytes, rest);
      AppendUtf16(d.bytes, std::wstring_view(L"\0", 1));
      return d;
    case L'M': {
      d.type = kRegTypeMultiString;
      size_t start = 0;
      while (start < rest.size()) {
        size_t end = rest.find(L'\t', start);
        if (end == std::wstring_view::npos) end = rest.size();
        // "M\tb" and "Ma\t\tb" both fail here.
        if (end == start) return std::nullopt;  // an empty string would end the list
        AppendUtf16(d.bytes, rest.substr(start, end - start));
        AppendUtf16(d.bytes, std::wstring_view(L"\0", 1));
        start = end + 1;
        // "Ma\t" fails here, because a trailing TAB would stand for an empty last string.
        if (end < rest.size() && start == rest.size()) return std::nullopt;  // trailing TAB
      }
      // The list's closing NUL; "M" alone therefore decodes to that single NUL.
      AppendUtf16(d.bytes, std::wstring_view(L"\0", 1));
      return d;
    }
    case L'D': {
      auto v = HexNumber(rest);
      if (!v) return std::nullopt;
      d.type = kRegTypeNumber;
      // The bytes are stored least significant first, so "D1F" gives 1F 00 00 00.
      for (int i = 0; i < 4; ++i) d.bytes.push_back(static_cast<std::uint8_t>(*v >> (8 * i)));
      return d;
    }
    case L'B': {
      auto bytes = HexBytes(rest);
      if (!bytes) return std::nullopt;
      d.type = kRegTypeBinary;
      d.bytes = std::move(*bytes);
      return d;
    }
    case L'X': {
      // The type needs all 8 digits and the colon right after them; "X00000001" and "X0000000100"
      // both fail.
      if (rest.size() < 9 || rest[8] != L':') return std::nullopt;
      auto type = HexNumber(rest.substr(0, 8));
      auto bytes = HexBytes(rest.substr(9));
      if (!type || !bytes) return std::nullopt;
      d.type = *type;
      d.bytes = std::move(*bytes);
      return d;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::wstring> FormatRegSaveBlock(const RegSaveBlock& block) {
  // A header starting with ';' would be passed over as a comment, and a root line starting with
  // '[' would be read as the next header, so both are refused.
  if (block.name.empty() || !IsWritableName(block.name, true) || block.name.front() == L';' ||
      block.root.empty() || !IsWritableName(block.root, true) || block.root.front() == L'[' ||
      !KeyNamesWritable(block.key, true))
    return std::nullopt;
  std::wstring out = L"[" + block.name + L"]\r\n" + block.root + L"\r\n";
  AppendKeyDump(out, block.key);
  return out;
}

std::optional<std::string> EncodeRegSaveBlock(const RegSaveBlock& block) {
  auto text = FormatRegSaveBlock(block);
  if (!text) return std::nullopt;
  // All names are checked for 1252 codes, and the data forms are plain 1252 text or hex digits, so
  // every character becomes one byte.
  return EncodeCp1252(*text);
}

std::vector<std::wstring> SplitRegSaveLines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one line end, and a final line end adds no empty line: "a\r\n" gives one
    // line.
    if (text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
  }
  return lines;
}

std::optional<RegSaveBlock> FindRegSaveBlock(std::wstring_view fileText, std::wstring_view name) {
  const std::vector<std::wstring> lines = SplitRegSaveLines(fileText);
  size_t i = FindHeader(lines, name);
  // A header, a root line and a key line are all needed.
  if (i == std::wstring::npos || i + 2 >= lines.size()) return std::nullopt;
  // A block of a header alone ends where the next header begins: that line is
  // no root line of this block.
  auto isHeader = [](const std::wstring& line) { return !line.empty() && line.front() == L'['; };
  if (isHeader(lines[i + 1]) || isHeader(lines[i + 2])) return std::nullopt;
  RegSaveBlock block;
  block.name = lines[i].substr(1, lines[i].size() - 2);
  block.root = lines[i + 1];
  const std::wstring& top = lines[i + 2];
  if (top.empty() || top.front() != L'=') return std::nullopt;
  block.key.name = top.substr(1);

  // The keys being filled, innermost last; empty once the saved key is closed.
  std::vector<SavedRegKey*> open{&block.key};
  for (i += 3; i < lines.size() && (lines[i].empty() || lines[i].front() != L'['); ++i) {
    const std::wstring& line = lines[i];
    // Once the saved key is closed, every further line up to the next header is ignored.
    if (line.empty() || open.empty()) continue;
    const wchar_t marker = line.front();
    std::wstring_view rest = std::wstring_view(line).substr(1);
    if (marker == L'=') {
      open.back()->subkeys.push_back(SavedRegKey{std::wstring(rest), {}, {}});
      open.push_back(&open.back()->subkeys.back());
    } else if (marker == L'/') {
      size_t tab = rest.find(L'\t');
      std::wstring_view valueName = rest.substr(0, tab);
      std::wstring_view data =
          tab == std::wstring_view::npos ? std::wstring_view() : rest.substr(tab + 1);
      // A value with no TAB or with data that does not decode is dropped, and the rest of the key
      // is kept.
      if (auto typed = DecodeTypedRegData(data))
        open.back()->values.push_back(SavedRegValue{std::wstring(valueName), std::move(*typed)});
    } else if (marker == L'-') {
      open.pop_back();
    }
  }
  return block;
}

std::vector<std::wstring> RegSaveBlockNames(std::wstring_view fileText) {
  std::vector<std::wstring> names;
  for (const std::wstring& line : SplitRegSaveLines(fileText))
    if (line.size() >= 2 && line.front() == L'[' && line.back() == L']')
      names.push_back(line.substr(1, line.size() - 2));
  return names;
}

std::wstring RemoveRegSaveBlock(std::wstring_view fileText, std::wstring_view name, bool* found) {
  std::vector<std::wstring> lines = SplitRegSaveLines(fileText);
  const size_t header = FindHeader(lines, name);
  if (found) *found = header != std::wstring::npos;
  // Without the block, the text comes back exactly as it was given.
  if (header == std::wstring::npos) return std::wstring(fileText);
  size_t end = header + 1;
  while (end < lines.size() && (lines[end].empty() || lines[end].front() != L'[')) ++end;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
              lines.begin() + static_cast<std::ptrdiff_t>(end));
  std::wstring out;
  // Every remaining line is rejoined with CR LF, so lone LF or CR line ends become CR LF.
  for (const std::wstring& line : lines) out += line + L"\r\n";
  return out;
}

std::wstring FreeRegSaveBlockName(std::wstring_view fileText, std::wstring_view defaultName) {
  std::set<std::wstring> taken;
  // Lowercase is used so that names differing only in case count as taken.
  for (const std::wstring& n : RegSaveBlockNames(fileText)) taken.insert(Lower(n));
  if (!taken.count(Lower(defaultName))) return std::wstring(defaultName);
  for (int n = 2; n <= 9999; ++n) {
    // "\\\\" is two backslashes, so the candidates read "...Produkt\\2", "...Produkt\\3".
    std::wstring candidate = std::wstring(defaultName) + L"\\\\" + std::to_wstring(n);
    if (!taken.count(Lower(candidate))) return candidate;
  }
  return {};
}

}  // namespace vx
