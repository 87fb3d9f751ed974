// The Windows side of tests/sysbackup/roundtrip.sh: saves and prepares the
// restore of the real system files of a prefix made for that script alone
// (WindowsDir C:\windows, the DOS files in C:\). Skipped in the ordinary run.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/fake_ui.h"
#include "tests/support/sandbox.h"
#include "varnix/log/actionlog.h"
#include "varnix/shell/globals.h"
#include "varnix/sysbackup/sysbackup.h"

namespace vx {
namespace {

TEST(SysBackupRoundTrip, Step) {
  const std::wstring step = test::ChildEnv(L"VX_SYSSAVE_STEP");
  const std::wstring program = test::ChildEnv(L"VX_SYSSAVE_PROGRAM");
  if (step.empty() || program.empty()) GTEST_SKIP() << "only run by tests/sysbackup/roundtrip.sh";
  wchar_t windows[MAX_PATH];
  ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  g_sys.WindowsDir = windows;
  g_sys.ProgramDir = program;
  g_sys.SettingsFile = program + L"\\Varnix.INI";
  g_sys.LogFile = program + L"\\Varnix.LOG";
  ResetLogSession();
  test::FakeUi ui;
  const SysSaveSelection selection = LoadSysSaveSelection();

  if (step == L"save") {
    ui.AnswerInput(L"Rundreise");
    ASSERT_TRUE(SaveSystem(selection, L""));
    return;
  }
  SysBackup backup;
  for (const SysBackup& b : ListSysBackups())
    if (b.name == test::ChildEnv(L"VX_SYSSAVE_NAME")) backup = b;
  ASSERT_FALSE(backup.path.empty());
  std::wstring temp = L"C:\\SysSave";
  if (step == L"restore") {
    // No backup of the current state first; the restart is the script's.
    ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Cancel);
    EXPECT_EQ(RestoreSystem(backup, temp, selection), RestoreOutcome::Prepared);
  } else if (step == L"hostile") {
    ui.AnswerMessage(MsgResult::No);
    EXPECT_EQ(RestoreSystem(backup, temp, selection), RestoreOutcome::Failed);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text.rfind(L"Die Sicherung kann nicht wiederhergestellt werden:", 0), 0u);
  } else {
    FAIL() << "unknown step";
  }
}

}  // namespace
}  // namespace vx
