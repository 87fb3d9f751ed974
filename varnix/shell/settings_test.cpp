#include "varnix/shell/settings.h"

#include <gtest/gtest.h>

#include "common/profile.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  test::Sandbox box;
  std::wstring ini = box.Path(L"Varnix.INI");
  SettingsContext ctx{L"C:\\Programme\\Varnix", true, true, true, 3000, 2000, 9000, 6000};
};

TEST_F(SettingsTest, DefaultsWhenFileIsMissing) {
  Settings s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.BackupPath, L"C:\\Programme\\Varnix\\BACKUP\\");
  EXPECT_EQ(s.ArchivPath, L"C:\\Programme\\Varnix\\ARCHIV\\");
  EXPECT_EQ(s.ZIPBackup, -1);
  EXPECT_EQ(s.DoBackUp, -1);
  EXPECT_EQ(s.ShowWelcome, 1);
  EXPECT_EQ(s.NoSettingsDialog, 0);
  EXPECT_EQ(s.ShowPattern, 1);
  EXPECT_EQ(s.Schriftmuster, L"ABCabc äöüß");
  EXPECT_EQ(s.Talk, 1);
  EXPECT_EQ(s.TouchSound, 1);
  EXPECT_EQ(s.Assistent, 1);
  EXPECT_EQ(s.SavePos, 1);
  EXPECT_EQ(s.X, 3000);
  EXPECT_EQ(s.Y, 2000);
}

TEST_F(SettingsTest, PlatformDependentDefaults) {
  ctx.buttonFaceLightGrey = false;
  ctx.haveTalkFiles = false;
  ctx.haveTouchSound = false;
  WriteIniString(ini, L"Varnix", L"Talk", L"1");  // no TLK*.WAV: hidden and off anyway
  Settings s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.ShowPattern, 0);
  EXPECT_EQ(s.Talk, 0);
  EXPECT_EQ(s.TouchSound, 0);
}

TEST_F(SettingsTest, PositionIsClampedOnlyAtTheRightAndBottom) {
  struct Case { const wchar_t* x; const wchar_t* y; int wantX, wantY; } cases[] = {
      {L"99999", L"88888", 9000, 6000},  // beyond the edges: flush with them
      {L"-300", L"-15", -300, -15},      // negative values stay
      {L"4500", L"1500", 4500, 1500},
  };
  for (const auto& c : cases) {
    WriteIniString(ini, L"Varnix", L"X", c.x);
    WriteIniString(ini, L"Varnix", L"Y", c.y);
    Settings s = LoadSettings(ini, ctx);
    EXPECT_EQ(s.X, c.wantX);
    EXPECT_EQ(s.Y, c.wantY);
  }
  WriteIniString(ini, L"Varnix", L"SavePos", L"0");
  Settings s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.X, 3000) << "without SavePos the centred position is used";
}

TEST_F(SettingsTest, PathsGetTheirBackslash) {
  WriteIniString(ini, L"Varnix", L"BackupPath", L"D:\\Sicherung");
  WriteIniString(ini, L"Varnix", L"ArchivPath", L"E:\\Archiv\\");
  Settings s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.BackupPath, L"D:\\Sicherung\\");
  EXPECT_EQ(s.ArchivPath, L"E:\\Archiv\\");
}

TEST_F(SettingsTest, WriteBackRoundTripsEveryKeyInItsForm) {
  Settings s = LoadSettings(ini, ctx);
  s.BackupPath = L"D:\\Sicherung mit Ümlaut\\";
  s.ZIPBackup = 0;
  s.DoBackUp = 1;
  s.ShowWelcome = 0;
  s.NoSettingsDialog = 1;
  s.Schriftmuster = L"Zwölf Boxkämpfer";
  s.X = -120;
  s.Y = 4000;
  ASSERT_TRUE(SaveSettings(ini, s));

  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"ZIPBackup", L""), L"0");
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"DoBackUp", L""), L"1");  // the value held
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"NoSettingsDialog", L""), L"-1");
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"ShowWelcome", L""), L"0");
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"Assistent", L""), L"1");
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"X", L""), L"-120");

  Settings back = LoadSettings(ini, ctx);
  EXPECT_EQ(back.BackupPath, s.BackupPath);
  EXPECT_EQ(back.Schriftmuster, s.Schriftmuster);
  EXPECT_EQ(back.NoSettingsDialog, -1);
  EXPECT_EQ(back.X, -120);
  EXPECT_EQ(back.Y, 4000);

  // Without SavePos the position keys are not written.
  test::TempDir other;
  std::wstring ini2 = other / L"Varnix.INI";
  s.SavePos = 0;
  SaveSettings(ini2, s);
  EXPECT_EQ(ReadIniString(ini2, L"Varnix", L"X", L"absent"), L"absent");
  EXPECT_EQ(ReadIniString(ini2, L"Varnix", L"SavePos", L""), L"0");
}

}  // namespace
}  // namespace vx
