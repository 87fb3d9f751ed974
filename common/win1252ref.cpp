/*
 * Encodes text as Windows-1252 with decimal references for what 1252 lacks. Decoding scans for
 * each "&#", turns valid references into code units and passes the bytes between them through
 * DecodeCp1252.
 */
#include "common/win1252ref.h"

#include "common/win1252.h"

namespace vx {

void AppendCp1252Ref(std::string& out, std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const int b = Cp1252Byte(c);
    // "&" is escaped only when "#" follows: "a&#b" becomes "a&#38;#b", while "Tom & Jerry" stays
    // as it is.
    if (b < 0 || (c == L'&' && i + 1 < text.size() && text[i + 1] == L'#')) {
      out += "&#";
      out += std::to_string(static_cast<unsigned>(c));
      out.push_back(';');
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

std::string EncodeCp1252Ref(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCp1252Ref(out, text);
  return out;
}

std::wstring DecodeCp1252Ref(std::string_view bytes) {
  if (bytes.find("&#") == std::string_view::npos) return DecodeCp1252(bytes);
  std::wstring out;
  out.reserve(bytes.size());
  size_t plainFrom = 0, i = 0;
  while ((i = bytes.find("&#", i)) != std::string_view::npos) {
    size_t j = i + 2;
    unsigned value = 0;
    // At most five digits keep value at 99999 or below, so it cannot overflow.
    while (j < bytes.size() && j - i - 2 < 5 && bytes[j] >= '0' && bytes[j] <= '9')
      value = value * 10 + static_cast<unsigned>(bytes[j++] - '0');
    if (j > i + 2 && j < bytes.size() && bytes[j] == ';' && value < 0x10000) {
      out += DecodeCp1252(bytes.substr(plainFrom, i - plainFrom));
      out.push_back(static_cast<wchar_t>(value));
      plainFrom = i = j + 1;
    } else {
      // Only the "&#" of a damaged reference is skipped, so "&#&#65;" keeps the first pair as text
      // and decodes the second.
      i += 2;
    }
  }
  out += DecodeCp1252(bytes.substr(plainFrom));
  return out;
}

}  // namespace vx
