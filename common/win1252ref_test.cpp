/*
 * Round-trip tests of the reference form: exact bytes for typical texts, a sample of every code
 * unit range, and damaged references that must decode as text.
 */
#include "common/win1252ref.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Cp1252Ref, PlainTextIsPlain1252AndOtherCharactersBecomeReferences) {
  struct Case { const wchar_t* text; const char* bytes; } cases[] = {
      {L"c:\\programme\\grüße.txt", "c:\\programme\\gr\xFC\xDF" "e.txt"},
      {L"Tom & Jerry", "Tom & Jerry"},
      {L"\u0416urnal", "&#1046;urnal"},
      {L"a&#b", "a&#38;#b"},
      {L"&#1046;", "&#38;#1046;"},
      {L"\U0001F600", "&#55357;&#56832;"},
      {L"\u20AC", "\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCp1252Ref(c.text), c.bytes);
    EXPECT_EQ(DecodeCp1252Ref(c.bytes), c.text);
  }
}

TEST(Cp1252Ref, EveryCodeUnitRoundTripsAndDamagedReferencesStayText) {
  std::wstring all;
  // Stepping by 7 from 1 samples every range, surrogate halves included, without a 65535-character
  // string.
  for (unsigned c = 1; c < 0x10000; c += 7) all.push_back(static_cast<wchar_t>(c));
  all += L"&#&#;&#12";
  EXPECT_EQ(DecodeCp1252Ref(EncodeCp1252Ref(all)), all);
  // None may throw: each lacks digits, the ';' or a value below 65536, or ends early.
  for (const char* hostile : {"&#", "&#;", "&#99999;", "&#123456;", "&#12x;", "x&#65", "&#&#65;"})
    EXPECT_NO_THROW(DecodeCp1252Ref(hostile));
  EXPECT_EQ(DecodeCp1252Ref("&#99999;"), L"&#99999;");
  EXPECT_EQ(DecodeCp1252Ref("&#&#65;"), L"&#A");
}

}  // namespace
}  // namespace vx
