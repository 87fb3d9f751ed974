// The start-up entries on a redirected registry and sandboxed folders: what is
// listed on 95/98 and on NT, the description lookup, and that removing entries
// keeps each one for the undo.
#include "varnix/sysbackup/startupmgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/uidriver.h"
#include "varnix/apps/shelllink.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/undo.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

// Joins name, command and location with "|", so a whole row compares as one string and a mismatch
// shows every field.
std::wstring Row(const StartupEntry& e) { return e.name + L"|" + e.command + L"|" + e.location; }

// Wine keeps WIN.INI's [windows] section in the registry of the prefix (the
// profile functions do not see a redirected root): the keys a test wrote there
// are removed again.
void ClearWinIniKeys() {
  // Writing an empty value empties both keys. The collector skips empty commands, so no WIN.INI
  // row remains.
  for (const wchar_t* key : {L"run", L"load"})
    WriteIniString(g_sys.WindowsDir + L"\\Win.INI", L"Windows", key, L"");
}

class StartupTest : public ::testing::Test {
 protected:
  // Resetting the log here and in TearDown keeps each test's undo and log checks limited to its
  // own deletions.
  void SetUp() override {
    ResetLogSession();
    run = g_sys.CurrentVersionKey + L"Run";
    notepad = SearchOnPath(L"notepad.exe");
    ASSERT_FALSE(notepad.empty());
    // This value is expected as the first row, HLM\...\Run.
    WriteRegValue(HKEY_LOCAL_MACHINE, run, L"Monitor", notepad + L" /min", REG_SZ);
    // Only string values are start-up entries.
    WriteRegValueData(HKEY_LOCAL_MACHINE, run, L"Zahl", {REG_DWORD, {1, 0, 0, 0}});
    // This value is expected as the HCU RunOnce row, after all HLM rows.
    WriteRegValue(HKEY_CURRENT_USER, g_sys.CurrentVersionKey + L"RunOnce", L"Einmal", L"C:\\x.exe",
                  REG_SZ);
    // The shortcut is expected listed by its target, and the batch file by its own path.
    test::MakeDirs(g_sys.StartupDir);
    ASSERT_TRUE(CreateLink(g_sys.StartupDir + L"Editor.lnk", notepad, L"", L"", L""));
    test::WriteFileBytes(g_sys.StartupDir + L"Start.bat", "@echo off\r\n");
  }
  void TearDown() override {
    ClearWinIniKeys();
    ResetLogSession();
  }

  // Descriptions are left out, so these rows do not depend on version resources.
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (const StartupEntry& e : CollectStartupEntries()) rows.push_back(Row(e));
    return rows;
  }

  test::Sandbox box;
  std::wstring run, notepad;
};

TEST_F(StartupTest, ListsRegistryWinIniAndStartupFolder) {
  // The same fixture runs twice, because the collector switches between the WIN.INI branch and the
  // NT registry branch on g_sys.IsWindowsNT.
  for (bool nt : {false, true}) {
    SCOPED_TRACE(nt ? "NT" : "95/98");
    g_sys.IsWindowsNT = nt;
    g_sys.NtCurrentVersionKey = nt ? L"Software\\Microsoft\\Windows NT\\CurrentVersion\\" : L"";
    const std::wstring winIni = g_sys.WindowsDir + L"\\Win.INI";
    // NT keeps these as registry values.
    const std::wstring ntKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    if (nt) {
      ClearWinIniKeys();
      ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, ntKey, L"Load", L"C:\\Laden.exe", REG_SZ));
      // An empty Run value checks that empty NT commands are not listed.
      ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, ntKey, L"Run", L"", REG_SZ));
    } else {
      ASSERT_TRUE(WriteIniString(winIni, L"Windows", L"load", L"C:\\Laden.exe"));
    }
    // The order follows the collector: HLM, HCU, WIN.INI or NT values, then the start-up folder.
    // On 95/98 the name keeps "=", while on NT it is the bare value name.
    std::vector<std::wstring> want = {
        L"Monitor|" + notepad + L" /min|HLM\\" + run,
        L"Einmal|C:\\x.exe|HCU\\" + g_sys.CurrentVersionKey + L"RunOnce",
        nt ? L"Load|C:\\Laden.exe|HCU\\" + ntKey
           : L"Load=|C:\\Laden.exe|" + winIni + L". Abschnitt [Windows]",
        L"Editor.lnk|" + notepad + L"|" + g_sys.StartupDir,
        L"Start.bat|" + g_sys.StartupDir + L"Start.bat|" + g_sys.StartupDir,
    };
    EXPECT_EQ(Rows(), want);
  }
}

TEST_F(StartupTest, DescriptionOfTheStartedProgram) {
  const std::wstring shell32 = FileVersionText(SearchOnPath(L"shell32.dll"));
  const std::wstring editor = FileVersionText(notepad);
  ASSERT_FALSE(shell32.empty());
  // The cases cover rundll32 with ".exe" and in upper case without it, a command found only after
  // the cut at '/', an unknown program, and an empty command that is never searched.
  struct Case {
    std::wstring command, description;
  } cases[] = {
      {L"rundll32.exe shell32.dll,Control_RunDLL desk.cpl", shell32},
      {L"RUNDLL32 shell32.dll,Options_RunDLL 1", shell32},
      {L"notepad.exe", editor},
      {L"notepad.exe /p x.txt", editor},  // found only without the switch
      {L"gibtesnicht.exe /s", L""},
      {L"", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartupDescription(c.command), c.description) << WideToUtf8(c.command);
}

// Checks three stages. A refused confirmation changes nothing. A confirmed one empties the list
// and logs the WIN.INI key. The undo then brings back every row and the shortcut's exact bytes.
TEST_F(StartupTest, RemovedEntriesComeBackWithTheUndo) {
  g_sys.IsWindowsNT = false;
  const std::wstring winIni = g_sys.WindowsDir + L"\\Win.INI";
  ASSERT_TRUE(WriteIniString(winIni, L"Windows", L"load", L"C:\\Laden.exe"));
  // The shortcut's bytes are kept so the undo can be compared byte for byte.
  const std::string link = test::ReadFileBytes(g_sys.StartupDir + L"Editor.lnk");
  std::vector<StartupEntry> all = CollectStartupEntries();
  // Five rows: Monitor, Einmal, Load=, Editor.lnk and Start.bat.
  ASSERT_EQ(all.size(), 5u);
  const std::vector<std::wstring> before = Rows();

  box.ui.AnswerConfirm(false);
  EXPECT_FALSE(DeleteStartupEntries(all));
  EXPECT_EQ(Rows(), before);

  g_settings.DoBackUp = 0;  // the choice in the dialog holds for this action
  // The third argument answers the dialog's backup choice with 1. The check below shows that the 0
  // set beforehand is back once the action ends.
  box.ui.AnswerConfirm(true, L"Autostart", 1);
  ASSERT_TRUE(DeleteStartupEntries(all));
  const ConfirmDeleteArgs& asked = box.ui.confirmations.back();
  EXPECT_EQ(asked.message, L"Die markierten Einträge werden gelöscht!\r\nSind Sie sicher?");
  EXPECT_EQ(asked.caption, L"Programmstart-Einträge löschen");
  EXPECT_EQ(asked.buttonText, L"&Löschen!");
  EXPECT_TRUE(asked.showBackupBox);
  EXPECT_EQ(g_settings.DoBackUp, 0);
  EXPECT_TRUE(Rows().empty());
  // The "-" default comes back only when the load key is gone.
  EXPECT_EQ(ReadIniString(winIni, L"Windows", L"load", L"-"), L"-");
  const std::wstring log = DecodeCp1252(test::ReadFileBytes(g_sys.LogFile));
  // The WIN.INI deletion's log line is found by its IE= start. Its key and old value must appear
  // on that same line, separated by 0xFF characters.
  const size_t ie = log.find(L"IE=WIN.INI\xFF");
  ASSERT_NE(ie, std::wstring::npos) << WideToUtf8(log);
  EXPECT_NE(FindNoCase(log.substr(ie, log.find(L'\n', ie) - ie), L"\xFFload\xFF" L"C:\\Laden.exe"),
            std::wstring::npos)
      << WideToUtf8(log);

  // The undo asks for confirmation too, so an answer is queued first.
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(test::ReadFileBytes(g_sys.StartupDir + L"Editor.lnk"), link);
}

// The entries as a real installer writes them: the setup writes into the
// prefix's own registry and start-up folder; both are taken over into the
// sandbox and removed from the prefix at once.
TEST(AutostartSetupTest, EntriesOfARealSetupAreListedRemovedAndRestored) {
  // /S runs the installer without its dialogs. The wait below bounds it to one minute.
  const std::wstring setup = test::ThisExeDir() + L"\\autostartsetup.exe";
  const std::wstring realRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::wstring realLink = GetSpecialFolder(7) + L"\\VxAutostart.lnk";  // CSIDL_STARTUP
  {
    test::Program run(setup, L"/S");
    ASSERT_TRUE(run.Started()) << "the setup is built with the tests (makensis)";
    run.Wait(60000);
  }
  // The installer's traces are read and removed from the prefix before any assertion, so a failing
  // check cannot leave them behind.
  const auto value = ReadRegValueData(HKEY_LOCAL_MACHINE, realRun, L"VxAutostart");
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, realRun.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    ::RegDeleteValueW(key, L"VxAutostart");
    ::RegCloseKey(key);
  }
  const std::string link = test::ReadFileBytes(realLink);
  ::DeleteFileW(realLink.c_str());
  ASSERT_TRUE(value.has_value());
  ASSERT_FALSE(link.empty());

  test::Sandbox box;
  ResetLogSession();
  g_sys.IsWindowsNT = false;
  const std::wstring run = g_sys.CurrentVersionKey + L"Run";
  // The captured data is written back with its original type into the sandbox's HLM Run key.
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, run, L"VxAutostart", *value));
  test::MakeDirs(g_sys.StartupDir);
  test::WriteFileBytes(g_sys.StartupDir + L"VxAutostart.lnk", link);
  const std::wstring winIni = g_sys.WindowsDir + L"\\Win.INI";
  // Both WIN.INI keys are set to check that Run= is listed before Load=.
  ASSERT_TRUE(WriteIniString(winIni, L"Windows", L"run", L"C:\\Lauf\\lauf.exe"));
  ASSERT_TRUE(WriteIniString(winIni, L"Windows", L"load", L"C:\\Lade\\lade.exe"));

  const std::vector<StartupEntry> entries = CollectStartupEntries();
  std::vector<std::wstring> names;
  for (const StartupEntry& e : entries) names.push_back(e.name);
  // Expected order: the registry value, Run= and Load= from WIN.INI, then the shortcut.
  ASSERT_EQ(names, (std::vector<std::wstring>{L"VxAutostart", L"Run=", L"Load=", L"VxAutostart.lnk"}));
  // The installer's command is a quoted path followed by " /p". The part before that switch must
  // end in the quoted notepad.exe.
  EXPECT_TRUE(EndsWithNoCase(entries[0].command.substr(0, entries[0].command.find(L" /p")),
                             L"\\notepad.exe\""))
      << WideToUtf8(entries[0].command);
  EXPECT_TRUE(EndsWithNoCase(entries[3].command, L"\\notepad.exe")) << WideToUtf8(entries[3].command);
  EXPECT_EQ(entries[0].location, L"HLM\\" + run);
  // The shortcut's target is a plain path, so StartupDescription finds it and returns version
  // text.
  EXPECT_FALSE(entries[3].description.empty()) << "the shortcut's program is found";

  box.ui.AnswerConfirm(true, L"Setup", 1);
  ASSERT_TRUE(DeleteStartupEntries(entries));
  // All four rows are gone, including both WIN.INI keys.
  EXPECT_TRUE(CollectStartupEntries().empty());
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  EXPECT_EQ(ReadRegValueData(HKEY_LOCAL_MACHINE, run, L"VxAutostart"), value);
  EXPECT_EQ(test::ReadFileBytes(g_sys.StartupDir + L"VxAutostart.lnk"), link);
  EXPECT_EQ(ReadIniString(winIni, L"Windows", L"load", L""), L"C:\\Lade\\lade.exe");
  EXPECT_EQ(ReadIniString(winIni, L"Windows", L"run", L""), L"C:\\Lauf\\lauf.exe");
  // Under Wine the WIN.INI keys live in the prefix registry outside the sandbox, so they are
  // cleared by hand.
  ClearWinIniKeys();
  ResetLogSession();
}

TEST(WinStartText, SavedWithoutEmptyLines) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"", L"\r\n"},
      {L"Rem a", L"Rem a\r\n"},
      {L"Rem a\r\n", L"Rem a\r\n"},
      {L"Rem a\r\n\r\n\r\n\r\nSET X=1\r\n\r\n", L"Rem a\r\nSET X=1\r\n"},
      {L"\r\n\r\nRem b", L"\r\nRem b\r\n"},  // a leading empty line: only CR LF pairs are folded
  };
  // An empty text still gets one CR LF, and a text already ending in CR LF gets a second one that
  // is then folded away.
  for (const Case& c : cases) EXPECT_EQ(WinStartTextToSave(c.in), c.out) << WideToUtf8(c.in);
}

}  // namespace
}  // namespace vx
