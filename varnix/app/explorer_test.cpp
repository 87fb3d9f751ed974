/*
 * Exercises the Explorer switches against the real HKEY_CLASSES_ROOT and a sandbox file tree. Each
 * test switches an entry on and checks the result with raw platform calls. It then switches the
 * entry off and checks that only its own entries went away.
 */
#include "varnix/app/explorer.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/apps/shelllink.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

class ExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM is needed because switching the autostart on creates a shell shortcut.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    // A program directory with a blank checks that the verb commands quote the path.
    g_sys.ProgramDir = box.Path(L"Programme\\Varnix mit Blank");
    test::MakeDirs(g_sys.ProgramDir);
    test::MakeDirs(g_sys.StartupDir);
  }
  void TearDown() override { ::CoUninitialize(); }

  // The default value through the platform directly, not our own reader.
  static std::wstring Default(const std::wstring& key) {
    // RegGetValueW takes the buffer size in bytes, hence sizeof rather than the element count. A
    // missing key or value yields "<fehlt>", which no expected caption equals.
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf,
                       &size) != ERROR_SUCCESS)
      return L"<fehlt>";
    return buf;
  }
  static bool KeyExists(const std::wstring& key) {
    HKEY h;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
      return false;
    ::RegCloseKey(h);
    return true;
  }

  test::Sandbox box;
};

TEST_F(ExplorerTest, VerbsAreWrittenQuotedAndRemovedWithTheirEmptyParents) {
  // The expected commands are spelled out here instead of calling UsageVerbCommand, so a wrong
  // quote in VerbCommand shows up.
  struct Verb {
    void (*sw)(bool);
    std::wstring key, caption, command;
  } verbs[] = {
      {&SwitchUsageVerb, kUsageVerbKey, L"&Belegung...",
       L"\"" + g_sys.ProgramDir + L"\\Varnix.EXE\" /B \"%1\""},
      {&SwitchUninstallVerb, kUninstallVerbKey, L"&Deinstallieren...",
       L"\"" + g_sys.ProgramDir + L"\\Varnix.EXE\" /D \"%1\""},
  };
  for (const Verb& v : verbs) {
    SCOPED_TRACE(WideToUtf8(v.key));
    v.sw(true);
    EXPECT_EQ(Default(v.key), v.caption);
    EXPECT_EQ(Default(v.key + L"\\command"), v.command);
  }
  ExplorerIntegration state = ReadExplorerIntegration();
  EXPECT_TRUE(state.usageVerb);
  EXPECT_TRUE(state.uninstallVerb);

  // Switching one verb off must leave the other verb's key and value in place.
  SwitchUninstallVerb(false);
  EXPECT_FALSE(KeyExists(kUninstallVerbKey));
  EXPECT_EQ(Default(kUsageVerbKey), L"&Belegung...") << "the other verb stays";
  state = ReadExplorerIntegration();
  EXPECT_TRUE(state.usageVerb);
  EXPECT_FALSE(state.uninstallVerb);

  SwitchUsageVerb(false);
  EXPECT_FALSE(KeyExists(kUsageVerbKey));
  EXPECT_TRUE(KeyExists(L"Folder\\Shell")) << "the system's key stays, even empty";
  EXPECT_FALSE(ReadExplorerIntegration().usageVerb);
}

TEST_F(ExplorerTest, RemovingAVerbKeepsForeignFolderVerbs) {
  // A sibling verb under Folder\Shell stands in for the system's own verbs, which removing ours
  // must not touch.
  ASSERT_TRUE(WriteRegValue(HKEY_CLASSES_ROOT, L"Folder\\Shell\\explore\\command", L"",
                            L"Explorer.exe /e,%1", REG_SZ));
  SwitchUninstallVerb(true);
  SwitchUninstallVerb(false);
  SwitchUninstallVerb(false);  // already off: nothing more happens
  EXPECT_FALSE(KeyExists(kUninstallVerbKey));
  EXPECT_EQ(Default(L"Folder\\Shell\\explore\\command"), L"Explorer.exe /e,%1");
}

TEST_F(ExplorerTest, AutostartShortcutComesAndGoesWithoutLogRecord) {
  const std::wstring link = g_sys.StartupDir + L"VavuduvVarnix.Lnk";
  EXPECT_EQ(AutostartLinkPath(), link);
  EXPECT_FALSE(ReadExplorerIntegration().companionAutostart);

  // Switching off a shortcut that does not exist must neither fail nor create the log file.
  SwitchCompanionAutostart(false);  // missing: nothing happens
  EXPECT_FALSE(FileExists(g_sys.LogFile));

  SwitchCompanionAutostart(true);
  ASSERT_TRUE(FileExists(link));
  EXPECT_TRUE(ReadExplorerIntegration().companionAutostart);
  clShellLink l;
  // The shortcut is read back to check its target, working directory, arguments and icon.
  ASSERT_TRUE(SUCCEEDED(l.LoadFromFile(link, kLinkOpenMode)));
  l.SaveOnTerminate = false;
  // Compared without case, since the target read back from the shortcut need not keep the spelling
  // it was created with.
  EXPECT_TRUE(EqualsNoCase(l.PathName(kLinkPathUnc), g_sys.ProgramDir + L"\\Vavuduv.Exe"))
      << WideToUtf8(l.PathName(kLinkPathUnc));
  EXPECT_EQ(l.WorkingDirectory(), g_sys.ProgramDir);
  EXPECT_EQ(l.Arguments(), L"");
  EXPECT_EQ(l.IconLocation(), L"");

  SwitchCompanionAutostart(false);
  EXPECT_FALSE(FileExists(link));
  EXPECT_FALSE(ReadExplorerIntegration().companionAutostart);
  EXPECT_FALSE(FileExists(g_sys.LogFile)) << "no action-log record for the autostart shortcut";
}

}  // namespace
}  // namespace vx
