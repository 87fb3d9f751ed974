// Case mapping for native builds of the format code (tests and fuzzers on the
// build machine). The programs use the platform's invariant mapping
// (common/textcase.cpp); this table gives the same result for the letters the
// programs' 8-bit files can hold (Windows-1252: ASCII, Latin-1, the Latin
// Extended-A letters of 1252) and for basic Greek and Cyrillic.
#include "common/text.h"

namespace vx {
namespace {

char32_t ToUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return c & ~1u;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~1u;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  if (c == 0x192) return 0x191;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t ToLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return c | 1u;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1u;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c == 0x191) return 0x192;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

template <class Map>
std::wstring MapEach(std::wstring_view s, Map map) {
  std::wstring out(s);
  for (wchar_t& c : out) c = static_cast<wchar_t>(map(static_cast<char32_t>(c)));
  return out;
}

}  // namespace

std::wstring Lower(std::wstring_view s) { return MapEach(s, ToLower); }
std::wstring Upper(std::wstring_view s) { return MapEach(s, ToUpper); }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper(static_cast<char32_t>(a[i])) != ToUpper(static_cast<char32_t>(b[i]))) return false;
  return true;
}

}  // namespace vx
