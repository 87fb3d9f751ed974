// The text of EXCLUDES.LST: portable, also built natively.
#include <gtest/gtest.h>

#include "varnix/shell/excludes.h"

namespace vx {
namespace {

// Two applications give the input back, a control code stays as it is, and letters change.
TEST(ExclusionList, ScrambleIsItsOwnInverseAndKeepsControlCodes) {
  EXPECT_EQ(UnscrambleExcludeEntry(UnscrambleExcludeEntry(L"kernel32.dll ~!")), L"kernel32.dll ~!");
  EXPECT_EQ(UnscrambleExcludeEntry(L"\x1F"), L"\x1F");
  EXPECT_NE(UnscrambleExcludeEntry(L"abc"), L"abc");
}

// The ";[all]" line is a comment, so "y" below it is not read. "[andere]" ends reading, so "x" is
// not read either. Both CR LF and bare LF line ends occur.
TEST(ExclusionList, ParsedBySectionWithCommentsBlanksAndScrambledLines) {
  const std::wstring text = L"; Kommentar\r\n\r\n[ALL]\r\n  Kernel32 \r\n@" +
                            UnscrambleExcludeEntry(L"Geheim.drv") +
                            L"\r\n[win95]\r\nvmm32\r\n[WinNT4]\nntdll\n[andere]\nx\n;[all]\ny";
  EXPECT_EQ(ParseExclusionList(text, L"Win95"),
            (std::vector<std::wstring>{L"kernel32", L"geheim.drv", L"vmm32"}));
  EXPECT_EQ(ParseExclusionList(text, L"WinNT4"),
            (std::vector<std::wstring>{L"kernel32", L"geheim.drv", L"ntdll"}));
  EXPECT_TRUE(ParseExclusionList(L"", L"Win95").empty());
  // An unclosed header matches no section.
  EXPECT_TRUE(ParseExclusionList(L"[win95\nx", L"Win95").empty());  // no such section
}

}  // namespace
}  // namespace vx
