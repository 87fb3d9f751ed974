/*
 * Tests platform naming and the reading of EXCLUDES.LST from a temporary directory. The
 * Windows-1252 fixture holds comments, blank and padded lines, scrambled entries with non-ASCII
 * letters and a section with bare LF line ends. The last test runs the child test once for each
 * Windows version that Wine emulates, and passes the expected values to it through the
 * environment.
 */
#include "varnix/shell/excludes.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

// "@" + the scrambled form of "geheim.dll" / "Grüße" (see excludes.h).
std::string Scrambled(std::wstring_view plain) {
  // A name that Windows-1252 cannot encode becomes a bare "@".
  std::string line = "@";
  line += EncodeCp1252(UnscrambleExcludeEntry(plain)).value_or("");
  return line;
}

// The Win95 section ends with a scrambled non-ASCII name, so its last entry shows unscrambling and
// code-page decoding working together.
std::string Fixture() {
  return "; Varnix: geschützte Systemdateien\r\n"
         "\r\n"
         "[all]\r\n"
         "KERNEL32\r\n"
         "  user32  \r\n" +
         Scrambled(L"Geheim.drv") + "\r\n" +
         "[Win95]\r\n"
         "vmm32\r\n" +
         Scrambled(L"Größe") + "\r\n" +
         "[WinNT4]\r\n"
         "ntdll\r\n"
         "[Win98]\n"  // a bare LF line end is read too
         "msdos98\n";
}

TEST(Platform, NamesFromVersionInformation) {
  // The 9x builds hold the version in the high word. 1400 is the last build that still counts as
  // Win95.
  struct Case { unsigned long platform, build; const wchar_t* name; bool nt; } cases[] = {
      {0, 0, L"Win32", false},           {1, 0x040003B6, L"Win95", false},
      {1, 1400, L"Win95", false},        {1, 0x040A08AE, L"Win98", false},
      {2, 1381, L"WinNT4", true},        {2, 7601, L"WinNT4", true},
  };
  for (const auto& c : cases) {
    // nt starts opposite to the expected value, so the check proves that PlatformName set it.
    bool nt = !c.nt;
    EXPECT_EQ(PlatformName(c.platform, c.build, nt), c.name);
    EXPECT_EQ(nt, c.nt);
  }
}

// The same list is reused across calls. Each read clears it first, so the expectations never
// include earlier entries.
TEST(ExclusionList, ReadsAllAndThePlatformsSection) {
  test::TempDir dir;
  test::WriteFileBytes(dir / L"EXCLUDES.LST", Fixture());
  std::vector<std::wstring> list;
  ASSERT_TRUE(ReadExclusionList(dir / L"EXCLUDES.LST", L"Win95", list));
  EXPECT_EQ(list, (std::vector<std::wstring>{L"kernel32", L"user32", L"geheim.drv", L"vmm32",
                                             L"größe"}));
  ASSERT_TRUE(ReadExclusionList(dir / L"EXCLUDES.LST", L"WinNT4", list));
  EXPECT_EQ(list, (std::vector<std::wstring>{L"kernel32", L"user32", L"geheim.drv", L"ntdll"}));
  ASSERT_TRUE(ReadExclusionList(dir / L"EXCLUDES.LST", L"Win98", list));
  // Win98 is the last section and uses bare LF line ends.
  EXPECT_EQ(list.back(), L"msdos98");
}

TEST(ExclusionList, MissingAndEmptyFiles) {
  test::TempDir dir;
  // The stale entry shows that even a missing file clears the list. An empty file reads as success
  // with no entries.
  std::vector<std::wstring> list{L"stale"};
  EXPECT_FALSE(ReadExclusionList(dir / L"EXCLUDES.LST", L"Win95", list));
  test::WriteFileBytes(dir / L"EXCLUDES.LST", "");
  EXPECT_TRUE(ReadExclusionList(dir / L"EXCLUDES.LST", L"Win95", list));
  EXPECT_TRUE(list.empty());
}

// Runs only inside a child whose GetVersionEx was set by RunChildTest: the real
// platform check must pick the section of the emulated Windows.
TEST(ExclusionListChild, UnderEmulatedWindows) {
  if (!test::IsChildRun()) GTEST_SKIP() << "runs in a child process only";
  DeterminePlatform();
  // The parent sets these variables through RunChildTest, so the child can check the platform that
  // the emulated Windows reports.
  EXPECT_EQ(g_sys.OsName, test::ChildEnv(L"VX_WANT_OS"));
  std::vector<std::wstring> list;
  ASSERT_TRUE(ReadExclusionList(test::ChildEnv(L"VX_FILE"), g_sys.OsName, list));
  // Compared lower-case, because stored entries are lower-cased.
  EXPECT_EQ(Lower(list.back()), test::ChildEnv(L"VX_WANT_LAST"));
  EXPECT_EQ(g_sys.IsWindowsNT, g_sys.OsName == L"WinNT4");
}

// Each emulated version runs the child test on the same fixture, and an exit code of 0 means all
// its checks passed.
TEST(ExclusionList, SectionsFollowTheRealPlatformCheck) {
  if (!test::RunningUnderWine()) GTEST_SKIP() << "version emulation needs Wine";
  test::TempDir dir;
  test::WriteFileBytes(dir / L"EXCLUDES.LST", Fixture());
  struct Case { const wchar_t* version; const wchar_t* os; const wchar_t* last; } cases[] = {
      {L"win95", L"Win95", L"größe"}, {L"win98", L"Win98", L"msdos98"}, {L"nt40", L"WinNT4", L"ntdll"}};
  for (const auto& c : cases) {
    EXPECT_EQ(test::RunChildTest(c.version, L"ExclusionListChild.*",
                                 {L"VX_WANT_OS=" + std::wstring(c.os), L"VX_FILE=" + (dir / L"EXCLUDES.LST"),
                                  L"VX_WANT_LAST=" + std::wstring(c.last)}),
              0)
        << WideToUtf8(c.version);
  }
}

}  // namespace
}  // namespace vx
