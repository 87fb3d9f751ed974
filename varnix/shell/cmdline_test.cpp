/*
 * Table-driven tests of switch splitting and extension handling.
 */
#include "varnix/shell/cmdline.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// The cases show the letter upper-cased while the argument keeps its case and its inner blanks,
// "#" and quotes passing through, a bare "/" giving an empty switch, and the remainder keeping its
// trailing blank.
TEST(ParseCmdLine, SplitsSwitchesAndRemainder) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> switches;
    const wchar_t* remainder;
  } cases[] = {
      {L"", {}, L""},
      {L"/Stest", {L"Stest"}, L""},
      {L"/S test", {L"Stest"}, L""},
      {L"/s  test  ", {L"Stest"}, L""},
      {L"/DC:\\Programme\\Alt /W", {L"DC:\\Programme\\Alt", L"W"}, L""},
      {L"/?", {L"?"}, L""},
      {L"/w", {L"W"}, L""},
      {L"meinskript", {}, L"meinskript"},
      {L"skript /W", {L"W"}, L"skript "},
      {L"/e C:\\Ergebnis mit Blank.vxr", {L"EC:\\Ergebnis mit Blank.vxr"}, L""},
      {L"/ITest#1 /K x", {L"ITest#1", L"Kx"}, L""},
      {L"/", {L""}, L""},
      // The Explorer verbs quote the folder; the parser keeps the quotes.
      {L"/D \"C:\\Programme\\Mit Blank\"", {L"D\"C:\\Programme\\Mit Blank\""}, L""},
  };
  for (const auto& c : cases) {
    CmdLine r = ParseCmdLine(c.line);
    EXPECT_EQ(r.switches, c.switches) << "line: " << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(r.remainder, c.remainder);
  }
}

// The extension is compared without regard to case and never added twice. A name that already ends
// in it keeps its own spelling.
TEST(ParseCmdLine, ExtensionIsAddedOnce) {
  EXPECT_EQ(WithExtension(L"test", L".VXP"), L"test.VXP");
  EXPECT_EQ(WithExtension(L"test.vxp", L".VXP"), L"test.vxp");
  EXPECT_EQ(WithExtension(L"test.VXP", L".VXP"), L"test.VXP");
  EXPECT_EQ(WithExtension(L"a.vxr", L".VXR"), L"a.vxr");
}

}  // namespace
}  // namespace vx
