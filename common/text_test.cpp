/*
 * Google Test checks of the text helpers: case mapping with umlauts, one-pass case-insensitive
 * replace, access keys, trimming and the saturating integer parse.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Text, CaseMappingCoversUmlauts) {
  EXPECT_EQ(Lower(L"ÄÖÜ C:\\PROGRAMME"), L"äöü c:\\programme");
  EXPECT_EQ(Upper(L"äöü"), L"ÄÖÜ");
  // Unequal because EqualsNoCase first requires equal lengths, and "Grüße" is one character
  // shorter than "GRÜSSE".
  EXPECT_TRUE(EqualsNoCase(L"Grüße.TXT", L"GRÜSSE.txt") == false);  // ß has no 1:1 capital
  EXPECT_TRUE(EqualsNoCase(L"Möbel.TXT", L"MÖBEL.txt"));
  // 3 is the index just after "C:\" in the original text.
  EXPECT_EQ(FindNoCase(L"C:\\Programme\\X", L"programme"), 3u);
}

TEST(Text, ReplaceNoCaseIsOnePassFromLeftToRight) {
  const struct {
    const wchar_t *text, *what, *with, *want;
  } cases[] = {
      // The new path holds the old one: replaced once, not again and again.
      {L"C:\\Apps\\Tool\\tool.exe", L"C:\\Apps\\Tool", L"C:\\Apps\\Tool2", L"C:\\Apps\\Tool2\\tool.exe"},
      {L"call C:\\APPS\\TOOL\\RUN.EXE & c:\\apps\\tool\\x", L"C:\\Apps\\Tool", L"D:\\T",
       L"call D:\\T\\RUN.EXE & D:\\T\\x"},
      {L"nichts", L"C:\\Apps", L"D:", L"nichts"},
      {L"aaa", L"aa", L"b", L"ba"},
      {L"abc", L"", L"x", L"abc"},
  };
  // Streaming c.text into the failure message names the failing row.
  for (const auto& c : cases) EXPECT_EQ(ReplaceNoCase(c.text, c.what, c.with), c.want) << c.text;
}

TEST(Text, AccessKeyIsTheLetterAfterASingleAmpersand) {
  EXPECT_EQ(AccessKey(L"&Weiter >>"), L'w');
  EXPECT_EQ(AccessKey(L"An&sicht"), L's');
  EXPECT_EQ(AccessKey(L"&Überblick"), L'ü');
  EXPECT_EQ(AccessKey(L"Drag && Drop"), 0);  // "&&" is a literal ampersand
  EXPECT_EQ(AccessKey(L"A&&B &c"), L'c');
  // A final "&" has no character after it, so the caption has no key.
  EXPECT_EQ(AccessKey(L"Ende&"), 0);
}

TEST(Text, TrimAndLeadingInteger) {
  EXPECT_EQ(Trim(L"  a b  "), L"a b");
  EXPECT_EQ(Trim(L"   "), L"");
  EXPECT_EQ(TrimWhite(L"\t x\r\n"), L"x");
  EXPECT_EQ(LeadingInteger(L"12abc"), 12);
  EXPECT_EQ(LeadingInteger(L"-1"), -1);
  EXPECT_EQ(LeadingInteger(L"x"), 0);
  // More digits than 64 bits hold saturate instead of overflowing.
  EXPECT_EQ(LeadingInteger(L"9223372036854775807"), 9223372036854775807LL);
  // Twenty nines exceed the 19 digits of the maximum, so the result saturates.
  EXPECT_EQ(LeadingInteger(L"99999999999999999999"), 9223372036854775807LL);
  // A negative overflow gives minus the maximum, not the smallest long long; parsing stops at "x".
  EXPECT_EQ(LeadingInteger(L"-123456789012345678901234567890x"), -9223372036854775807LL);
}

}  // namespace
}  // namespace vx
