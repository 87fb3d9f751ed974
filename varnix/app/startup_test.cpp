/*
 * Drives HandleCommandLine through the sandbox, whose recording user interface collects every
 * message in box.ui.shown instead of opening windows. Each test reads the outcome flags, g_run and
 * those messages.
 */
#include "varnix/app/startup.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  test::Sandbox box;
  // Text of the latest message, or empty when none was shown.
  std::wstring Last() const { return box.ui.shown.empty() ? L"" : box.ui.shown.back().text; }
};

TEST_F(CommandLineTest, ScriptSwitchesAppendTheExtensionOnce) {
  // S lines go through the script runner, which finds no file here and reports the resolved name.
  // K lines only set the editor file, without a message. Both keep an extension already given, in
  // its own case.
  struct Case { const wchar_t* line; const wchar_t* expect; } cases[] = {
      {L"/Stest", L"test.VXP"},     {L"/S test", L"test.VXP"}, {L"/s test.vxp", L"test.vxp"},
      {L"/K test.VXP", L"test.VXP"}, {L"/ktest", L"test.VXP"},
  };
  for (const auto& c : cases) {
    box.ui.shown.clear();
    StartupOutcome o = HandleCommandLine(c.line);
    if (o.openEditor) {
      EXPECT_FALSE(o.endProgram) << "the editor opens over the main window";
      EXPECT_EQ(o.editorFile, c.expect);
      EXPECT_TRUE(box.ui.shown.empty());
      continue;
    }
    EXPECT_TRUE(o.endProgram);
    ASSERT_EQ(box.ui.shown.size(), 1u);
    EXPECT_EQ(Last(), std::wstring(L"Ungültiger Skriptname:\r\n") + c.expect) << WideToUtf8(Last());
  }
}

TEST_F(CommandLineTest, CommandSwitchRunsOneLineAsFromTheEditor) {
  // The message box raised by the script line is answered in advance with Ok.
  box.ui.AnswerMessage(MsgResult::Ok);
  // Blanks around the command are expected to be dropped, so the message shows just "Hallo".
  StartupOutcome o = HandleCommandLine(L"/C  Meldung Hallo ");
  EXPECT_TRUE(o.endProgram);
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(Last(), L"Hallo");
}

TEST_F(CommandLineTest, UsageSwitchHandsItsPathToTheWindowAndEnds) {
  // As the Explorer verb passes it: quoted, with blanks.
  for (const wchar_t* line : {L"/B\"C:\\Mit Blank\\Dir\"", L"/B C:\\Mit Blank\\Dir"}) {
    const StartupOutcome o = HandleCommandLine(line);
    EXPECT_TRUE(o.openUsage) << WideToUtf8(line);
    EXPECT_TRUE(o.endProgram);
    EXPECT_EQ(o.usageArgument, L"C:\\Mit Blank\\Dir") << WideToUtf8(line);
  }
  EXPECT_TRUE(box.ui.shown.empty()) << "nothing says the window is missing";
}

TEST_F(CommandLineTest, RemainderRunsAnExistingScriptOnly) {
  // A remainder that names nothing is ignored without a message.
  StartupOutcome o = HandleCommandLine(box.Path(L"nichtda"));
  EXPECT_FALSE(o.endProgram);
  EXPECT_TRUE(box.ui.shown.empty()) << "a remainder naming nothing opens the main window";

  test::WriteFileBytes(box.Path(L"aufraeumen.VXP"), "Ende Fertig\r\n");
  // With or without the extension, the same script runs and shows exactly one message.
  for (const std::wstring& name : {box.Path(L"aufraeumen"), box.Path(L"aufraeumen.vxp")}) {
    box.ui.shown.clear();
    o = HandleCommandLine(name);
    EXPECT_TRUE(o.endProgram) << WideToUtf8(name);
    EXPECT_EQ(box.ui.shown.size(), 1u);
  }
}

TEST_F(CommandLineTest, UninstallTargetIsCheckedAfterAllSwitches) {
  test::MakeDirs(box.Path(L"Programme\\Alt"));
  // "/D dir /W": two switches, each with its own argument; the undo function wins
  // the order of start-up (it is handled before the uninstall).
  StartupOutcome o = HandleCommandLine(L"/D" + box.Path(L"Programme\\Alt") + L" /W");
  EXPECT_EQ(g_run.TargetPath, box.Path(L"Programme\\Alt"));
  EXPECT_TRUE(o.openUndo);
  EXPECT_TRUE(o.uninstall);
  EXPECT_FALSE(o.endProgram) << "/W opens the main window with the undo window";

  box.ui.shown.clear();
  // HandleCommandLine writes into g_run, so it is reset between calls to keep one case from seeing
  // the previous target.
  g_run = RunState{};
  // Any content will do: the file only has to exist so /D takes the file branch.
  test::WriteFileBytes(box.Path(L"Programme\\Alt\\alt.exe"), "MZ");
  o = HandleCommandLine(L"/D " + box.Path(L"Programme\\Alt\\alt.exe"));
  EXPECT_EQ(g_run.TargetPath, box.Path(L"Programme\\Alt\\alt.exe"));
  EXPECT_FALSE(g_run.TargetIsDirectory);
  EXPECT_TRUE(o.uninstall) << "the removal starts once the main window is prepared";
  EXPECT_FALSE(o.endProgram);
  EXPECT_TRUE(box.ui.shown.empty());

  box.ui.shown.clear();
  // A path that is neither a directory nor a file shows a Stop message titled as an invalid call
  // parameter.
  o = HandleCommandLine(L"/D " + box.Path(L"Programme\\Neu"));
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].title, L"Ungültiger Aufruf-Parameter!");
  EXPECT_EQ(box.ui.shown[0].icon, MsgIcon::Stop);
  EXPECT_FALSE(o.endProgram) << "an invalid /D path still opens the main window";
}

TEST_F(CommandLineTest, QuotedUninstallPathAsTheExplorerVerbPassesIt) {
  test::MakeDirs(box.Path(L"Programme\\Mit Blank"));
  StartupOutcome o = HandleCommandLine(L"/D \"" + box.Path(L"Programme\\Mit Blank") + L"\"");
  EXPECT_EQ(g_run.TargetPath, box.Path(L"Programme\\Mit Blank"));
  EXPECT_TRUE(g_run.TargetIsDirectory);
  EXPECT_TRUE(o.uninstall);
  EXPECT_TRUE(box.ui.shown.empty());

  // Only one surrounding pair is taken off; a lone quote stays part of the path.
  g_run = RunState{};
  box.ui.shown.clear();
  o = HandleCommandLine(L"/D \"" + box.Path(L"Programme\\Mit Blank"));
  EXPECT_EQ(g_run.TargetPath, L"\"" + box.Path(L"Programme\\Mit Blank"));
  EXPECT_FALSE(o.uninstall);
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].title, L"Ungültiger Aufruf-Parameter!");
}

TEST_F(CommandLineTest, UnknownLettersInAnyCaseShowTheSwitchList) {
  // "/W /x" checks that an unknown letter still ends the program after a valid switch; lower and
  // upper case letters are both unknown.
  for (const wchar_t* line : {L"/?", L"/z", L"/Z", L"/W /x"}) {
    box.ui.shown.clear();
    EXPECT_TRUE(HandleCommandLine(line).endProgram);
    ASSERT_FALSE(box.ui.shown.empty());
    EXPECT_EQ(box.ui.shown.back().title, L"Ungültiger Parameter");
    EXPECT_EQ(box.ui.shown.back().icon, MsgIcon::Information);
  }
}

}  // namespace
}  // namespace vx
