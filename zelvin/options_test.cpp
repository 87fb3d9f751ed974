// Zelvin.INI as the options dialog reads and writes it.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/sandbox.h"
#include "zelvin/options.h"

namespace vx::zelvin {
namespace {

TEST(ScanOptionsFile, RegistryKeysPresetStoredAndCutAtTheFirstEmptyLine) {
  // A missing options file gives the two preset roots.
  test::TempDir dir;
  const std::wstring ini = dir / L"Zelvin.ini";
  EXPECT_EQ(LoadScanOptions(ini).registryLines,
            (std::vector<std::wstring>{L"HKEY_LOCAL_MACHINE", L"HKEY_USERS"}));

  test::WriteFileBytes(ini, "[Registry]\r\nSaveOptions=1\r\n");
  // SaveOptions=1 without any ScanKey clears the preset.
  EXPECT_TRUE(LoadScanOptions(ini).registryLines.empty());

  test::WriteFileBytes(dir / L"da.ini", "");
  ScanOptions o;
  o.mode = L"SelectDrives";
  o.selectedDrives = {L"C:\\", L"D:\\"};
  // system.ini is a standard name and is not saved. weg.ini is never created, so it is saved but
  // then dropped on load.
  o.iniFiles = {L"system.ini", dir / L"da.ini", dir / L"weg.ini"};
  o.registryLines = {L"HKEY_USERS", L"", L"HKEY_CLASSES_ROOT", L"hkey_users"};
  ASSERT_TRUE(SaveScanOptions(ini, o));
  // The empty second line ends reading, so the lines after it, including the duplicate in other
  // case, do not come back.
  EXPECT_EQ(ReadNumbered(ini, L"Registry", 1, L"ScanKey"), (std::vector<std::wstring>{L"HKEY_USERS"}));
  EXPECT_EQ(ReadNumbered(ini, L"INI-Files"),
            (std::vector<std::wstring>{dir / L"da.ini", dir / L"weg.ini"}));

  const ScanOptions back = LoadScanOptions(ini);
  EXPECT_EQ(back.mode, L"SelectDrives");
  EXPECT_EQ(back.selectedDrives, o.selectedDrives);
  // Only the existing file survives the load.
  EXPECT_EQ(back.iniFiles, (std::vector<std::wstring>{dir / L"da.ini"}));  // a missing one is dropped
  EXPECT_EQ(back.registryLines, (std::vector<std::wstring>{L"HKEY_USERS"}));
}

}  // namespace
}  // namespace vx::zelvin
