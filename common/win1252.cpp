/*
 * Converts between Windows-1252 bytes and UTF-16 through one 32-entry table for 0x80..0x9F. Every
 * other byte equals its code point. Encoding searches the same table, so decode and encode stay
 * inverse.
 */
#include "common/win1252.h"

#include <array>

namespace vx {
namespace {

// 0x80..0x9F; everything else in 1252 equals the Unicode code point.
constexpr std::array<wchar_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::wstring DecodeCp1252(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes)
    out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<wchar_t>(b));
  return out;
}

int Cp1252Byte(wchar_t c) {
  // ASCII and 0xA0..0xFF map to themselves; other code units map only if the table holds them, so
  // surrogate halves never do.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

std::optional<std::string> EncodeCp1252(std::wstring_view text, size_t* badPos) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int b = Cp1252Byte(text[i]);
    if (b < 0) {
      // Stops at the first character without a code; no partial result is returned.
      if (badPos) *badPos = i;
      return std::nullopt;
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace vx
