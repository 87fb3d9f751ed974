/*
 * Checks the 1252 codec: a round trip of all 256 bytes, chosen high-range and Latin-1 mappings
 * both ways, and failure on text without codes.
 */
#include "common/win1252.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  auto back = EncodeCp1252(DecodeCp1252(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(Cp1252, MapsTheHighRangeLikeThePlatform) {
  struct Case { unsigned char byte; wchar_t ch; } cases[] = {
      {0x80, L'€'}, {0x84, L'„'}, {0x93, L'“'}, {0x9F, L'Ÿ'}, {0xE4, L'ä'}, {0xDF, L'ß'}, {0xFF, L'ÿ'}};
  for (auto c : cases) {
    EXPECT_EQ(DecodeCp1252(std::string(1, static_cast<char>(c.byte))), std::wstring(1, c.ch));
    EXPECT_EQ(Cp1252Byte(c.ch), c.byte);
  }
}

TEST(Cp1252, CharacterWithoutCodeIsAnErrorNotAQuestionMark) {
  size_t bad = 0;
  EXPECT_FALSE(EncodeCp1252(L"Grüße \u0416x", &bad).has_value());
  // Index 6: the six characters of "Grüße " come before the Cyrillic letter.
  EXPECT_EQ(bad, 6u);
  // One emoji is two surrogate code units, and neither has a 1252 byte.
  EXPECT_FALSE(EncodeCp1252(L"\U0001F600").has_value());  // surrogate halves
}

}  // namespace
}  // namespace vx
