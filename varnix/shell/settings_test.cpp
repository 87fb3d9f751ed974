/*
 * Tests LoadSettings and SaveSettings against a real INI file in a sandbox folder. They cover
 * defaults for missing keys, defaults that follow the context, clamping of the window position,
 * trailing backslashes on paths, the text form each key is written back in, and how an unreadable
 * number keeps both its default and its file text. Every test gets a fresh fixture whose context
 * reports a grey button face and present sound files.
 */
#include "varnix/shell/settings.h"

#include <gtest/gtest.h>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  test::Sandbox box;
  std::wstring ini = box.Path(L"Varnix.INI");
  // Fields in declaration order: program folder, grey face, talk files, touch sound, centred X and
  // Y of 3000 and 2000 twips, and limits maxX 9000 and maxY 6000.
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
  // ShowPattern falls to 0 with the face colour. TouchSound has no key at all and still reads 0,
  // because haveTouchSound gates the read.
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
  // Each case overwrites X and Y in the same file. SavePos is absent and defaults to 1, so the
  // position is read; 99999 is above maxX 9000 and becomes 9000.
  for (const auto& c : cases) {
    WriteIniString(ini, L"Varnix", L"X", c.x);
    WriteIniString(ini, L"Varnix", L"Y", c.y);
    Settings s = LoadSettings(ini, ctx);
    EXPECT_EQ(s.X, c.wantX);
    EXPECT_EQ(s.Y, c.wantY);
  }
  // The X of 4500 from the last case is still in the file but is no longer read.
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
  // Flag writes a set flag as -1, so the NoSettingsDialog of 1 is written as -1 and also loads
  // back as -1.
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
  // A separate file, so the X and Y just saved cannot mask whether SaveSettings skips them when
  // SavePos is 0.
  std::wstring ini2 = other / L"Varnix.INI";
  s.SavePos = 0;
  SaveSettings(ini2, s);
  EXPECT_EQ(ReadIniString(ini2, L"Varnix", L"X", L"absent"), L"absent");
  EXPECT_EQ(ReadIniString(ini2, L"Varnix", L"SavePos", L""), L"0");
}

// A value that cannot be read keeps its default for this run and stays in the
// file as the user wrote it; a path is never cut and never empty.
TEST_F(SettingsTest, UnreadableValuesKeepTheDefaultAndTheirText) {
  struct Case {
    const wchar_t* key;
    const wchar_t* text;
    int want;
  } cases[] = {
      {L"DoBackUp", L"abc", -1},  // read leniently this turned backups off
      {L"DoBackUp", L"1x", -1},
      {L"ZIPBackup", L"99999999999", -1},
      {L"ShowWelcome", L"", 1},
      {L"DoBackUp", L" 0 ", 0},  // readable: taken and written back as the value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(std::wstring(c.key) + L"=" + c.text));
    ::DeleteFileW(ini.c_str());
    WriteIniString(ini, L"Varnix", c.key, c.text);
    Settings s = LoadSettings(ini, ctx);
    const int got = std::wstring(c.key) == L"DoBackUp"    ? s.DoBackUp
                    : std::wstring(c.key) == L"ZIPBackup" ? s.ZIPBackup
                                                          : s.ShowWelcome;
    EXPECT_EQ(got, c.want);
    ASSERT_TRUE(SaveSettings(ini, s));
    // Only the readable " 0 " case expects 0; it is written back trimmed as "0". In the other
    // cases the default's text matches what put would write. For example, "abc" for DoBackUp
    // stores Unreadable "-1" and Int(-1) gives "-1", so the original text stays in the file.
    if (c.want == 0)
      EXPECT_EQ(ReadIniString(ini, L"Varnix", c.key, L"-"), L"0");
    else
      EXPECT_EQ(ReadIniString(ini, L"Varnix", c.key, L"-"), c.text);
  }
  // Once the setting is changed, the new value is written.
  WriteIniString(ini, L"Varnix", L"DoBackUp", L"abc");
  Settings s = LoadSettings(ini, ctx);
  // Int(0) gives "0", which differs from the recorded "-1", so put writes it.
  s.DoBackUp = 0;
  ASSERT_TRUE(SaveSettings(ini, s));
  EXPECT_EQ(ReadIniString(ini, L"Varnix", L"DoBackUp", L"-"), L"0");

  // Empty paths mean the default folders; a long path is read whole.
  WriteIniString(ini, L"Varnix", L"BackupPath", L"");
  // Whitespace only trims to empty and so takes the default folder.
  WriteIniString(ini, L"Varnix", L"ArchivPath", L"  ");
  s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.BackupPath, L"C:\\Programme\\Varnix\\BACKUP\\");
  EXPECT_EQ(s.ArchivPath, L"C:\\Programme\\Varnix\\ARCHIV\\");
  // The loop adds 7 characters at a time until the path reaches 1500, past the 1024 buffer used
  // for plain strings.
  std::wstring longPath = L"D:";
  while (longPath.size() < 1500) longPath += L"\\Ordner";
  WriteIniString(ini, L"Varnix", L"BackupPath", longPath);
  s = LoadSettings(ini, ctx);
  EXPECT_EQ(s.BackupPath, longPath + L"\\");
}

}  // namespace
}  // namespace vx
