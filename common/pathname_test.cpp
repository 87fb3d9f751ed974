// What a path's text may hold before the platform sees it: portable, also built
// natively and fuzzed.
#include "common/pathname.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace vx {
namespace {

// CheckPathName reports only the first fault in its order of checks: "\\?\GLOBALROOT\Device" loses
// its prefix, leaving "GLOBALROOT\Device" with neither drive nor UNC root, so it fails as not
// absolute, not as a device namespace.
TEST(PathName, FaultsOfTheText) {
  using F = PathNameFault;
  struct Case {
    std::wstring path;
    F fault;
  } cases[] = {
      {L"C:\\Programme\\App", F::kNone},
      {L"C:\\", F::kNone},
      {L"c:/x/./y/..", F::kNone},  // made canonical later, not refused here
      {L"\\\\server\\share\\dir", F::kNone},
      {L"\\\\?\\C:\\x", F::kNone},
      {L"\\\\?\\UNC\\server\\share", F::kNone},
      {L"", F::kEmpty},
      {std::wstring(L"C:\\x") + L'\0' + L"y", F::kControl},
      {L"C:\\x\ty", F::kControl},
      {L"C:\\x\\*.txt", F::kWildcard},
      {L"C:\\x\\a?.txt", F::kWildcard},
      {L"C:\\x\\a|b", F::kReserved},
      {L"C:\\x\\a:stream", F::kReserved},
      {L"\\\\.\\C:\\x", F::kDeviceNamespace},
      {L"\\\\?\\GLOBALROOT\\Device", F::kNotAbsolute},
      {L"C:\\x\\CON", F::kDeviceName},
      {L"C:\\x\\nul.txt", F::kDeviceName},
      {L"C:\\LPT1\\x", F::kDeviceName},
      {L"C:\\x\\com9 .log", F::kDeviceName},
      {L"C:", F::kNotAbsolute},
      {L"C:x", F::kNotAbsolute},
      {L"x\\y", F::kNotAbsolute},
      {L"\\x", F::kNotAbsolute},
      {L"\\\\server", F::kNotAbsolute},
      {L"\\\\server\\", F::kNotAbsolute},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPathName(c.path), c.fault) << WideToUtf8(c.path);
}

TEST(PathName, DeviceNamesAndTheirLookAlikes) {
  for (const wchar_t* name : {L"CON", L"con", L"Nul", L"AUX", L"PRN", L"COM1", L"LPT9", L"CONIN$",
                              L"CONOUT$", L"CLOCK$", L"nul.txt", L"CON .x.y", L"com1."})
    EXPECT_TRUE(IsDeviceName(name)) << WideToUtf8(name);
  // COM10 has five characters, and only four-character names are tried as COM or LPT plus digit;
  // "a.con" counts only "a", the text before its first dot; "xnul" is compared whole and matches
  // no name.
  for (const wchar_t* name : {L"CONSOLE", L"COM0", L"COM10", L"LPT", L"xnul", L"a.con", L""})
    EXPECT_FALSE(IsDeviceName(name)) << WideToUtf8(name);
}

TEST(PathName, PrefixAndContainment) {
  EXPECT_EQ(WithoutLongPathPrefix(L"\\\\?\\D:\\"), L"D:\\");
  // Lower-case "unc" still matches, since only the part after "\\?\" is compared without regard to
  // case.
  EXPECT_EQ(WithoutLongPathPrefix(L"\\\\?\\unc\\srv\\share"), L"\\\\srv\\share");
  EXPECT_EQ(WithoutLongPathPrefix(L"D:\\x"), L"D:\\x");
  EXPECT_TRUE(IsSameOrBelow(L"C:\\Windows\\System", L"C:\\WINDOWS"));
  EXPECT_TRUE(IsSameOrBelow(L"C:\\Windows", L"c:\\windows\\"));
  EXPECT_TRUE(IsSameOrBelow(L"C:\\Windows", L"C:\\"));
  // The first ten characters match, but the next one is 'A', not a separator, so the boundary test
  // refuses it.
  EXPECT_FALSE(IsSameOrBelow(L"C:\\WindowsApps", L"C:\\Windows"));
  EXPECT_FALSE(IsSameOrBelow(L"C:\\", L"C:\\Windows"));
  EXPECT_FALSE(IsSameOrBelow(L"C:\\x", L""));
}

}  // namespace
}  // namespace vx
