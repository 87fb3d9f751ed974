// The start-up program manager driven through its controls in a sandbox.
#include "varnix/sysbackup/ui/startupwnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>

#include "common/profile.h"
#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/undo.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/excludes.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/sysbackup/ui/resource.h"

namespace vx {
namespace {

// Each test starts with a fresh log session and Windows 95/98 mode. It adds two HKLM Run values
// plus a WIN.INI run= line, so the window lists exactly three entries.
class AutoStartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogSession();
    // With IsWindowsNT false, the window reads WIN.INI's [Windows] entries from the INI file,
    // which gives the "Run=" row.
    g_sys.IsWindowsNT = false;
    run = g_sys.CurrentVersionKey + L"Run";
    WriteRegValue(HKEY_LOCAL_MACHINE, run, L"Eins", L"C:\\eins.exe", REG_SZ);
    WriteRegValue(HKEY_LOCAL_MACHINE, run, L"Zwei", L"C:\\zwei.exe", REG_SZ);
    WriteIniString(g_sys.WindowsDir + L"\\Win.INI", L"Windows", L"run", L"C:\\lauf.exe");
  }
  void TearDown() override {
    // Wine keeps WIN.INI's [windows] section in the prefix's own registry.
    WriteIniString(g_sys.WindowsDir + L"\\Win.INI", L"Windows", L"run", L"");
    // Resetting again means the next test's SessionText, and so its undo, covers only its own
    // actions.
    ResetLogSession();
  }
  // BM_CLICK runs the dialog's command handling synchronously, just as a mouse click would.
  static void Click(const F_AutoStart& w, int id) {
    ::SendMessageW(::GetDlgItem(w.Handle(), id), BM_CLICK, 0, 0);
  }
  static bool Enabled(const F_AutoStart& w, int id) {
    return ::IsWindowEnabled(::GetDlgItem(w.Handle(), id)) != FALSE;
  }
  // Rows move when the list is sorted, so tests look entries up by their name column. The result
  // is -1 if no row has that name.
  static int RowOf(const F_AutoStart& w, const std::wstring& name) {
    ListView lv(w.List());
    for (int i = 0; i < lv.Count(); ++i)
      if (lv.CellText(i, 0) == name) return i;
    return -1;
  }
  test::Sandbox box;
  std::wstring run;
};

TEST_F(AutoStartWindowTest, MarkSortDeleteAndUndo) {
  F_AutoStart w;
  ASSERT_TRUE(w.Open(nullptr));
  ListView lv(w.List());
  // The three rows are Eins and Zwei from the registry and Run= from WIN.INI.
  ASSERT_EQ(lv.Count(), 3);
  EXPECT_EQ(lv.ColumnTitle(3), L"Ort des Aufrufes");
  // WIN.INI entries are named with a trailing "=", and their location is the file plus ".
  // Abschnitt [Windows]".
  EXPECT_EQ(lv.CellText(RowOf(w, L"Run="), 3), g_sys.WindowsDir + L"\\Win.INI. Abschnitt [Windows]");
  // Nothing is marked yet, so deleting is disabled.
  EXPECT_FALSE(Enabled(w, IDC_AS_DELETE));

  // Sorting by name reverses on the second click; rows keep their entries.
  NMLISTVIEW column{};
  // This is the header click notification the list view would send for column 0. Sending it twice
  // sorts ascending (Eins, Run=, Zwei) and then reverses the order, so Zwei comes first.
  column.hdr = {w.List(), IDC_AS_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
  column.iSubItem = 0;
  ::SendMessageW(w.Handle(), WM_NOTIFY, IDC_AS_LIST, reinterpret_cast<LPARAM>(&column));
  ::SendMessageW(w.Handle(), WM_NOTIFY, IDC_AS_LIST, reinterpret_cast<LPARAM>(&column));
  EXPECT_EQ(lv.CellText(0, 0), L"Zwei");
  // EntryOf goes through the row rather than its position in entries_, so the sorted row 0 still
  // yields zwei.exe.
  EXPECT_EQ(w.EntryOf(0).command, L"C:\\zwei.exe");

  // x is in pixels. 400 lies past the 300-twip icon area (about 20 pixels), so this click only
  // selects; 3 lies inside the area and toggles the mark.
  w.ClickRow(RowOf(w, L"Zwei"), 400);
  EXPECT_FALSE(Enabled(w, IDC_AS_DELETE)) << "a click on the text only selects";
  w.ClickRow(RowOf(w, L"Zwei"), 3);
  w.ClickRow(RowOf(w, L"Run="), 3);
  EXPECT_TRUE(Enabled(w, IDC_AS_DELETE));

  box.ui.AnswerConfirm(true, L"Start", 1);
  Click(w, IDC_AS_DELETE);
  // Both marked entries are removed from the list. Delete becomes disabled again because no marks
  // are left.
  ASSERT_EQ(lv.Count(), 1);
  EXPECT_EQ(lv.CellText(0, 0), L"Eins");
  EXPECT_FALSE(Enabled(w, IDC_AS_DELETE));
  // The "-" default shows that the value is gone from both the registry and WIN.INI.
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, run, L"Zwei", L"-"), L"-");
  EXPECT_EQ(ReadIniString(g_sys.WindowsDir + L"\\Win.INI", L"Windows", L"run", L"-"), L"-");
  Click(w, IDCANCEL);

  box.ui.AnswerConfirm(true);
  // Undoing the session restores both the registry value and the INI line with their original
  // text.
  ASSERT_TRUE(UndoSession(SessionText()));
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, run, L"Zwei", L"-"), L"C:\\zwei.exe");
  EXPECT_EQ(ReadIniString(g_sys.WindowsDir + L"\\Win.INI", L"Windows", L"run", L"-"), L"C:\\lauf.exe");
}

TEST_F(AutoStartWindowTest, WinStartBatIsCreatedSavedAndDeleted) {
  const std::wstring bat = WinStartPath();
  ASSERT_EQ(bat, g_sys.WindowsDir + L"\\Winstart.Bat");
  F_AutoStart w;
  ASSERT_TRUE(w.Open(nullptr));
  EXPECT_EQ(w.ItemText(IDC_AS_FRAME), bat);
  // When the file is absent, the editor shows a one-line template and the save button offers to
  // create it.
  EXPECT_EQ(w.ItemText(IDC_AS_TEXT), L"Rem WinStart.BAT - Powered by Varnix");
  EXPECT_EQ(w.ItemText(IDC_AS_SAVE), L"Er&stellen");
  EXPECT_TRUE(Enabled(w, IDC_AS_SAVE));
  EXPECT_FALSE(Enabled(w, IDC_AS_DELBAT));

  ::SetWindowTextW(::GetDlgItem(w.Handle(), IDC_AS_TEXT), L"Rem eins\r\n\r\n\r\nSET A=1\r\n\r\n");
  Click(w, IDC_AS_SAVE);
  // Saving drops empty lines: "Rem eins", three CRLFs, "SET A=1", two CRLFs is written as "Rem
  // eins\r\nSET A=1\r\n". The editor then shows the saved text.
  EXPECT_EQ(test::ReadFileBytes(bat), "Rem eins\r\nSET A=1\r\n");
  EXPECT_EQ(w.ItemText(IDC_AS_TEXT), L"Rem eins\r\nSET A=1\r\n");
  // Once the file exists, the button reads "&Sichern" and stays disabled until the text changes.
  EXPECT_EQ(w.ItemText(IDC_AS_SAVE), L"&Sichern");
  EXPECT_FALSE(Enabled(w, IDC_AS_SAVE));
  EXPECT_TRUE(Enabled(w, IDC_AS_DELBAT));
  ::SendMessageW(::GetDlgItem(w.Handle(), IDC_AS_TEXT), EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(L"Rem zwei"));  // as typed
  EXPECT_TRUE(Enabled(w, IDC_AS_SAVE)) << "a change enables saving";

  box.ui.AnswerConfirm(false);
  // The confirmation was answered no, so the file must survive.
  Click(w, IDC_AS_DELBAT);
  EXPECT_TRUE(FileExists(bat));
  box.ui.AnswerConfirm(true, L"Batch", 1);
  Click(w, IDC_AS_DELBAT);
  EXPECT_EQ(box.ui.confirmations.back().caption, L"WinStart.BAT löschen");
  EXPECT_FALSE(FileExists(bat));
  // After deletion, the window returns to the create state with delete disabled.
  EXPECT_EQ(w.ItemText(IDC_AS_SAVE), L"Er&stellen");
  EXPECT_FALSE(Enabled(w, IDC_AS_DELBAT));
  Click(w, IDCANCEL);

  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  // Undo restores the deleted file byte for byte.
  EXPECT_EQ(test::ReadFileBytes(bat), "Rem eins\r\nSET A=1\r\n");

  // An existing file is shown as it is, with saving off until a change.
  F_AutoStart again;
  ASSERT_TRUE(again.Open(nullptr));
  EXPECT_EQ(again.ItemText(IDC_AS_TEXT), L"Rem eins\r\nSET A=1\r\n");
  EXPECT_EQ(again.ItemText(IDC_AS_SAVE), L"&Sichern");
  EXPECT_FALSE(Enabled(again, IDC_AS_SAVE));
  EXPECT_TRUE(Enabled(again, IDC_AS_DELBAT));
  Click(again, IDCANCEL);
}

TEST_F(AutoStartWindowTest, OpensModally) {
  bool listed = false;
  // The driver acts on the dialog with this title while OpenStartupManager's modal loop is
  // running. ForcedClose stays false when the Cancel click ended the loop by itself.
  test::ModalDriver driver(L"Bei Windows-Start automatisch gestartete Programme", [&](HWND dlg) {
    listed = ListView_GetItemCount(::GetDlgItem(dlg, IDC_AS_LIST)) == 3;
    ::SendMessageW(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
  });
  OpenStartupManager();
  EXPECT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());
  EXPECT_TRUE(listed);
}

// Runs only inside a child whose GetVersionEx was set by RunChildTest: the
// window lists WIN.INI's load= on Windows 95/98 and its registry value on NT,
// as the real platform check decides.
TEST(AutoStartChild, UnderEmulatedWindows) {
  // Outside a child started by RunChildTest, the platform is the real one, so the test is skipped.
  if (!test::IsChildRun()) GTEST_SKIP() << "runs in a child process only";
  test::Sandbox box;
  DeterminePlatform();
  ASSERT_EQ(g_sys.OsName, test::ChildEnv(L"VX_WANT_OS"));
  const std::wstring ntKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\";
  // The NT key is set only when the emulated platform is NT, matching where that platform keeps
  // Load.
  g_sys.NtCurrentVersionKey = g_sys.IsWindowsNT ? ntKey : L"";
  const std::wstring winIni = g_sys.WindowsDir + L"\\Win.INI";
  if (g_sys.IsWindowsNT)
    ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, ntKey + L"Windows", L"Load", L"C:\\nt.exe", REG_SZ));
  else
    ASSERT_TRUE(WriteIniString(winIni, L"Windows", L"load", L"C:\\w9x.exe"));
  F_AutoStart w;
  ASSERT_TRUE(w.Open(nullptr));
  ListView lv(w.List());
  ASSERT_EQ(lv.Count(), 1);
  if (g_sys.IsWindowsNT) {
    EXPECT_EQ(lv.CellText(0, 0), L"Load");
    EXPECT_EQ(lv.CellText(0, 1), L"C:\\nt.exe");
    // On NT, the location is the registry key abbreviated with "HCU\\". On 95/98, it is the INI
    // file and its section.
    EXPECT_EQ(lv.CellText(0, 3), L"HCU\\" + ntKey + L"Windows");
  } else {
    EXPECT_EQ(lv.CellText(0, 0), L"Load=");
    EXPECT_EQ(lv.CellText(0, 1), L"C:\\w9x.exe");
    EXPECT_EQ(lv.CellText(0, 3), winIni + L". Abschnitt [Windows]");
  }
  ::DestroyWindow(w.Handle());
  WriteIniString(winIni, L"Windows", L"load", L"");
}

// Each emulated version runs the child test in a separate process. A non-zero exit code fails the
// test, and the version is named in the message.
TEST(AutoStartWindow, ListsWhatTheEmulatedPlatformStarts) {
  if (!test::RunningUnderWine()) GTEST_SKIP() << "version emulation needs Wine";
  for (const auto& [version, os] : {std::pair{L"win95", L"Win95"}, std::pair{L"win98", L"Win98"},
                                    std::pair{L"nt40", L"WinNT4"}})
    EXPECT_EQ(test::RunChildTest(version, L"AutoStartChild.*", {L"VX_WANT_OS=" + std::wstring(os)}), 0)
        << WideToUtf8(version);
}

}  // namespace
}  // namespace vx
