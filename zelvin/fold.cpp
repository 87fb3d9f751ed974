/*
 * Lower-cases 8-bit Windows-1252 text through a 256-entry table built at compile time, one byte
 * in, one byte out, so the length never changes. Bytes that are not upper-case 1252 letters map to
 * themselves, so digits, "&#n;" references and ß pass through unchanged. FoldInPlace, Fold and
 * EqualsFolded all go through the same table.
 */
#include "zelvin/fold.h"

#include <array>

namespace vx::zelvin {
namespace {

constexpr std::array<unsigned char, 256> MakeTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  // Capitals sit exactly 32 below their small forms, both in A-Z and in À-Þ. 0xD7 is skipped
  // because it is ×, not a letter.
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) t[c] = static_cast<unsigned char>(c + 32);
  t[0x8A] = 0x9A;  // Š
  t[0x8C] = 0x9C;  // Œ
  t[0x8E] = 0x9E;  // Ž
  t[0x9F] = 0xFF;  // Ÿ
  return t;
}
constexpr auto kFold = MakeTable();

}  // namespace

unsigned char FoldByte(unsigned char b) { return kFold[b]; }

void FoldInPlace(char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>(kFold[static_cast<unsigned char>(p[i])]);
}

std::string Fold(std::string_view s) {
  std::string out(s);
  FoldInPlace(out.data(), out.size());
  return out;
}

// Texts of different length are never equal, since folding keeps the length.
bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

}  // namespace vx::zelvin
