/*
 * Formats registry values as single text lines and keeps a snapshot list that step 2 matches
 * against step 1. A RegList is filled by Load or AppendOld, then Match is called once for each
 * line found again. Lines and Bytes return what remains: unmatched old lines in their order, then
 * new "2" lines in match order.
 */
#include "zelvin/regtext.h"

#include "zelvin/fold.h"
#include "zelvin/lines.h"

namespace vx::zelvin {
namespace {

void AppendHexBytes(std::wstring& out, const uint8_t* data, size_t size) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  out.reserve(out.size() + size * 3);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kHex[data[i] >> 4]);
    out.push_back(kHex[data[i] & 15]);
    out.push_back(L',');
  }
}

}  // namespace

std::wstring FormatValueLine(std::wstring_view name, uint32_t type, const uint8_t* data,
                             size_t size) {
  // These two types give the name alone or with a marker, without the quoted prefix.
  if (type == kRegNone) return std::wstring(name) + L" = nicht erkannt";
  if (type == kRegDwordBigEndian) return std::wstring(name);
  std::wstring line = name.empty() ? L"@=" : L"\"" + std::wstring(name) + L"\"=";
  switch (type) {
    case kRegSz:
    case kRegExpandSz: {
      std::wstring s;
      // Data is read as little-endian UTF-16 up to the first zero character, and an odd trailing
      // byte is ignored.
      for (size_t i = 0; i + 1 < size; i += 2) {
        wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        s.push_back(c);
      }
      line += L"\"" + s + L"\"";
      break;
    }
    case kRegDword:
      if (size == 4) {
        wchar_t buf[9];
        // Little-endian bytes 78 56 34 12 give "dword:12345678".
        const uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24);
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        for (int i = 0; i < 8; ++i) buf[i] = kHex[(v >> (28 - 4 * i)) & 15];
        buf[8] = 0;
        line += L"dword:";
        line += buf;
        break;
      }
      // A DWORD of any other length falls through to the hex form.
      [[fallthrough]];
    default:
      line += type == kRegBinary ? L"hex:" : L"hex(7):";
      AppendHexBytes(line, data, size);
      break;
  }
  return ReplaceLineBreaks(line);
}

std::wstring ReplaceLineBreaks(std::wstring_view line) {
  if (line.find_first_of(L"\r\n") == std::wstring_view::npos) return std::wstring(line);
  std::wstring out;
  for (wchar_t c : line) {
    if (c == L'\r')
      out += L"/013";
    else if (c == L'\n')
      out += L"/010";
    else
      out.push_back(c);
  }
  return out;
}

void RegList::Load(std::string_view fileBytes) {
  for (std::string_view l : SplitLines(fileBytes))
    if (!l.empty()) AppendOld(std::string(l));
}

void RegList::AppendOld(std::string line) {
  // Only "1" lines are indexed, and lines with another first character are kept but never matched.
  // Equal folded lines queue their indices, so each match removes the earliest one still present.
  if (!line.empty() && line[0] == '1') byFolded_[Fold(line)].push_back(lines_.size());
  lines_.push_back(std::move(line));
  removed_.push_back(false);
  ++live_;
}

void RegList::Match(std::string_view body) {
  std::string old = "1";
  old += body;
  auto it = byFolded_.find(Fold(old));
  if (it != byFolded_.end() && !it->second.empty()) {
    removed_[it->second.front()] = true;
    // Erasing the front costs the queue's length, which stays short unless many lines fold to the
    // same text.
    it->second.erase(it->second.begin());
    --live_;
    return;
  }
  // Unmatched bodies are appended as "2" lines and are not indexed, so a repeated body is appended
  // again.
  lines_.push_back("2" + std::string(body));
  removed_.push_back(false);
  ++live_;
}

std::vector<std::string> RegList::Lines() const {
  std::vector<std::string> out;
  out.reserve(live_);
  // removed_ runs parallel to lines_, and matched old lines are skipped.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!removed_[i]) out.push_back(lines_[i]);
  return out;
}

std::string RegList::Bytes() const { return JoinLines(Lines()); }

}  // namespace vx::zelvin
