// The "System-Sicherung" window driven through its controls in a sandbox.
#include "varnix/sysbackup/ui/sysbackupwnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/log/actionlog.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/sysbackup/ui/resource.h"

namespace vx {
namespace {

// The restart hook counts calls here, so a restore never reboots the test machine.
int g_restarts = 0;
void CountRestart() { ++g_restarts; }

// The DOS root points into the sandbox, so MSDOS.SYS is looked up in box\C. WIN.INI, a 1234-byte
// System.INI, MSDOS.SYS and a user file Eigen\a.txt are created for each test.
class SysSaveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogSession();
    SetSysSaveDosRoot(box.Path(L"C"));
    test::MakeDirs(box.Path(L"C"));
    test::WriteFileBytes(g_sys.WindowsDir + L"\\WIN.INI", "[windows]\r\n");
    test::WriteFileBytes(g_sys.WindowsDir + L"\\System.INI", std::string(1234, 'x'));
    test::WriteFileBytes(box.Path(L"C\\MSDOS.SYS"), "[Options]\r\n");
    test::MakeDirs(box.Path(L"Eigen"));
    test::WriteFileBytes(box.Path(L"Eigen\\a.txt"), "a");
    g_restarts = 0;
    SetRestartRequest(&CountRestart);
  }
  void TearDown() override {
    // Passing nullptr puts the real restart back for later tests.
    SetRestartRequest(nullptr);
    SetSysSaveDosRoot(L"");
    ResetLogSession();
  }
  static void Click(const F_SysSave& w, int id) {
    ::SendMessageW(::GetDlgItem(w.Handle(), id), BM_CLICK, 0, 0);
  }
  static bool Enabled(const F_SysSave& w, int id) {
    return ::IsWindowEnabled(::GetDlgItem(w.Handle(), id)) != FALSE;
  }
  // The list's own notification of a left click at x on a row.
  static void ClickList(const F_SysSave& w, int row, int x) {
    // The click is built the way the list view would send it, with the row in iItem and x as the
    // horizontal position (y is arbitrary).
    NMITEMACTIVATE click{};
    click.hdr = {w.Files(), IDC_SS_FILES, static_cast<UINT>(NM_CLICK)};
    click.iItem = row;
    click.ptAction = {x, 3};
    ::SendMessageW(w.Handle(), WM_NOTIFY, IDC_SS_FILES, reinterpret_cast<LPARAM>(&click));
  }
  test::Sandbox box;
};

TEST_F(SysSaveWindowTest, FileRowsSelectionAndUserFiles) {
  // A user file that does not exist is configured, so it shows as an unmarked yellow row.
  WriteIniString(g_sys.SettingsFile, L"SysSave", L"UserFiles1", box.Path(L"Eigen\\fehlt.txt"));
  F_SysSave w;
  ASSERT_TRUE(w.Open(nullptr));
  ListView files(w.Files());
  // There are nine standard rows plus the one configured user file.
  ASSERT_EQ(files.Count(), 10);
  EXPECT_EQ(files.CellText(2, 0), L"WIN.INI");
  EXPECT_EQ(files.CellText(2, 1), g_sys.WindowsDir);
  // 1234 bytes is grouped with a dot and padded to 13 characters.
  EXPECT_EQ(files.CellText(3, 2), L"        1.234");
  EXPECT_EQ(files.CellText(7, 1), box.Path(L"C"));
  EXPECT_TRUE(w.IsFileSelected(2));
  // Its bit is set in the default flags, but a missing file is never marked.
  EXPECT_FALSE(w.IsFileSelected(0)) << "System.Dat does not exist";
  EXPECT_FALSE(w.IsFileSelected(9)) << "a missing user file";
  // No backups yet: restore and delete are off.
  EXPECT_EQ(ListView(w.Backups()).Count(), 0);
  EXPECT_FALSE(Enabled(w, IDC_SS_RESTORE));
  EXPECT_FALSE(Enabled(w, IDC_SS_TEMP));

  ClickList(w, 2, 400);  // on the text: selects only
  EXPECT_TRUE(w.IsFileSelected(2));
  ClickList(w, 2, 3);
  EXPECT_FALSE(w.IsFileSelected(2));
  // The twelve default bits (4095) minus bit 2 (value 4) give 4091.
  EXPECT_EQ(w.Selection().stdFlags, 4095 & ~4);
  EXPECT_FALSE(Enabled(w, IDC_SS_REMOVE));

  // The icon of a user row only shows the refusal message. The click still enables Remove because
  // the row is a user file.
  ClickList(w, 9, 3);
  EXPECT_EQ(box.ui.shown.back().text,
            L"Selbstdefinierte Einträge werden immer gesichert und sind nicht abwählbar!");
  EXPECT_EQ(box.ui.shown.back().title, L"Abwahl nicht möglich");
  EXPECT_TRUE(Enabled(w, IDC_SS_REMOVE));

  // The open-file dialog will return a.txt, which is appended as row 10.
  box.ui.AnswerFile(box.Path(L"Eigen\\a.txt"));
  Click(w, IDC_SS_ADD);
  ASSERT_EQ(files.Count(), 11);
  EXPECT_EQ(files.CellText(10, 0), L"a.txt");
  EXPECT_TRUE(w.IsFileSelected(10));
  files.SetSelected(9, true);
  // Removing row 9 (fehlt.txt) moves a.txt up to row 9.
  Click(w, IDC_SS_REMOVE);
  ASSERT_EQ(files.Count(), 10);
  EXPECT_EQ(files.CellText(9, 0), L"a.txt");

  // Written when the window closes.
  Click(w, IDCANCEL);
  // The settings are written only when the window closes, because the selection changed.
  EXPECT_EQ(ReadIniInt(g_sys.SettingsFile, L"SysSave", L"StdFlags", 0), 4095 & ~4);
  EXPECT_EQ(ReadIniString(g_sys.SettingsFile, L"SysSave", L"UserFiles1", L""), box.Path(L"Eigen\\a.txt"));
  // Only one user file remains, so UserFiles2 stays empty.
  EXPECT_EQ(ReadIniString(g_sys.SettingsFile, L"SysSave", L"UserFiles2", L""), L"");
}

TEST_F(SysSaveWindowTest, SaveDeleteAndRestoreThroughTheButtons) {
  F_SysSave w;
  ASSERT_TRUE(w.Open(nullptr));
  // The name typed for the new backup shows in its third column.
  box.ui.AnswerInput(L"Montag");
  Click(w, IDC_SS_SAVE);
  ListView backups(w.Backups());
  ASSERT_EQ(backups.Count(), 1);
  // The backup was just made, so its age is 0, padded to "  0".
  EXPECT_EQ(backups.CellText(0, 0), L"  0");
  EXPECT_EQ(backups.CellText(0, 2), L"Montag");
  EXPECT_TRUE(Enabled(w, IDC_SS_RESTORE));
  EXPECT_EQ(w.ItemText(IDC_SS_TEMP), L"C:\\SysSave");

  // A two-character directory is refused and the field reset.
  ::SetWindowTextW(::GetDlgItem(w.Handle(), IDC_SS_TEMP), L"C:");
  Click(w, IDC_SS_RESTORE);
  EXPECT_EQ(box.ui.shown.back().title, L"Ungültiges Verzeichnis");
  EXPECT_EQ(w.ItemText(IDC_SS_TEMP), L"C:\\SysSave");

  // Prepared, then the restart the user asked for; the window closes.
  const std::wstring temp = box.Path(L"Temp");
  ::SetWindowTextW(::GetDlgItem(w.Handle(), IDC_SS_TEMP), temp.c_str());
  // Two messages are answered, No and then Ok, after which the restore asks for a restart, the
  // counter increases and the window closes.
  box.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Ok);
  Click(w, IDC_SS_RESTORE);
  EXPECT_EQ(g_restarts, 1);
  EXPECT_FALSE(::IsWindow(w.Handle()));
  // The prepared restore leaves WinINIT.INI in the Windows directory and the backed-up files in
  // the chosen temp directory.
  EXPECT_TRUE(FileExists(g_sys.WindowsDir + L"\\WinINIT.INI"));
  EXPECT_TRUE(FileExists(temp + L"\\MSDOS.SYS"));

  // While it is pending, Cancel disables restoring.
  F_SysSave again;
  ASSERT_TRUE(again.Open(nullptr));
  // While a restore is still pending, Cancel takes the path that disables restoring.
  box.ui.AnswerMessage(MsgResult::Cancel);
  Click(again, IDC_SS_RESTORE);
  EXPECT_FALSE(Enabled(again, IDC_SS_RESTORE));
  EXPECT_FALSE(Enabled(again, IDC_SS_TEMP));
  EXPECT_TRUE(FileExists(g_sys.WindowsDir + L"\\WinINIT.INI"));

  box.ui.AnswerMessage(MsgResult::Yes);
  Click(again, IDC_SS_DELETE);
  EXPECT_EQ(ListView(again.Backups()).Count(), 0);
  EXPECT_FALSE(Enabled(again, IDC_SS_DELETE));
  // Deleting the only backup also removes the SysSave folder, and with no backups left the delete
  // button is disabled.
  EXPECT_FALSE(DirExists(g_sys.ProgramDir + L"\\SysSave"));
  Click(again, IDCANCEL);
}

TEST_F(SysSaveWindowTest, OpensModallyFromTheMainWindow) {
  bool saw = false;
  test::ModalDriver driver(L"System-Sicherung", [&](HWND dlg) {
    // With no user files configured, only the nine standard rows appear.
    saw = ListView_GetItemCount(::GetDlgItem(dlg, IDC_SS_FILES)) == 9;
    ::SendMessageW(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
  });
  OpenSystemBackup();
  EXPECT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());
  EXPECT_TRUE(saw);
}

}  // namespace
}  // namespace vx
