// The script editor driven through its window: typing, the status bar, the
// menu, running and single steps, the note before a run that deletes without
// backup copies, saving and loading Windows-1252 files, closing with changes.
#include "varnix/script/ui/editor.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/script/ui/resource.h"
#include "varnix/shell/fsquery.h"

namespace vx {
namespace {

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened with no owner, no file and no load dialog.
    ed = OpenScriptEditor(nullptr, L"", false);
    ASSERT_NE(ed, nullptr);
  }
  void TearDown() override {
    // Some tests close the editor themselves, so only a window that still exists is destroyed.
    if (::IsWindow(ed)) ::DestroyWindow(ed);
  }
  HWND Text() const { return ::GetDlgItem(ed, IDC_SE_TEXT); }
  std::wstring TextOf() const {
    wchar_t buf[4096] = L"";
    ::GetWindowTextW(Text(), buf, 4096);
    return buf;
  }
  void SetText(const std::wstring& t) { ::SetWindowTextW(Text(), t.c_str()); }
  void Type(const std::wstring& chars) {
    // Each character arrives as WM_CHAR, so EN_CHANGE and the case fix run once per character,
    // just as when typing.
    for (wchar_t c : chars) ::SendMessageW(Text(), WM_CHAR, c, 0);
  }
  void Caret(int pos) { ::SendMessageW(Text(), EM_SETSEL, pos, pos); }
  // Index 0 is the file name, 1 the changed flag, and 2 the command and its syntax.
  std::wstring Panel(int i) const {
    wchar_t buf[512] = L"";
    ::SendDlgItemMessageW(ed, IDC_SE_STATUS, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  void Command(int id) { ::SendMessageW(ed, WM_COMMAND, id, 0); }
  bool StepEnabled() {
    HMENU skript = ::GetSubMenu(::GetMenu(ed), 2);
    ::SendMessageW(ed, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(skript), 2);
    return !(::GetMenuState(skript, IDM_SE_STEP, MF_BYCOMMAND) & MF_GRAYED);
  }
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> out;
    for (const test::Shown& s : sb.ui.shown)
      if (s.kind == L"Message") out.push_back(s.text);
    return out;
  }

  test::Sandbox sb;
  HWND ed = nullptr;
};

TEST_F(EditorWindow, ListsAndTitle) {
  wchar_t title[100] = L"";
  ::GetWindowTextW(ed, title, 100);
  EXPECT_STREQ(title, L"Varnix Skript-Editor");
  HWND cmds = ::GetDlgItem(ed, IDC_SE_COMMANDS);
  EXPECT_EQ(::SendMessageW(cmds, LB_GETCOUNT, 0, 0), 63) << "every named command of the table";
  wchar_t first[64] = L"";
  ::SendMessageW(cmds, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_STREQ(first, L"Beep");
  EXPECT_EQ(::SendMessageW(cmds, LB_GETCURSEL, 0, 0), 0);
  // 25 general placeholders, plus 3 more on NT.
  EXPECT_EQ(::SendDlgItemMessageW(ed, IDC_SE_PLACEHOLDERS, LB_GETCOUNT, 0, 0), g_sys.IsWindowsNT ? 28 : 25);
}

TEST_F(EditorWindow, TypingFixesTheCommandsCaseAndShowsItsSyntax) {
  Type(L"meldung");
  // The case is fixed as soon as the last letter completes the command word.
  EXPECT_EQ(TextOf(), L"Meldung");
  EXPECT_EQ(Panel(2), L"Meldung  <Text> [, <Überschrift>]");
  EXPECT_EQ(Panel(1), L"Verändert");
  Type(L" hallo welt");
  // Words after the command keep the case they were typed in.
  EXPECT_EQ(TextOf(), L"Meldung hallo welt");

  SetText(L"Rem\r\nFrage: Wirklich?\r\n");
  // Position 8 lies in the second line, whose "Frage:" is looked up without its colon.
  Caret(8);
  ::SendMessageW(Text(), WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(Panel(2), L"Frage  <Fragetext>");
  Caret(0);
  ::SendMessageW(Text(), WM_KEYUP, VK_LEFT, 0);
  EXPECT_EQ(Panel(2), L"Rem  [<Kommentar>]");
}

TEST_F(EditorWindow, SingleStepOnlyForCommandsWithArguments) {
  struct Case {
    const wchar_t* line;
    bool enabled;
  } cases[] = {{L"Beep", false},        {L"Info", false},         {L"Sonst", false},
               {L"; Meldung x", false}, {L"Meldung x", true},     {L"  meldung\tx", true},
               {L"Gibtsnicht x", false}};
  for (const Case& c : cases) {
    SetText(c.line);
    Caret(0);
    EXPECT_EQ(StepEnabled(), c.enabled) << WideToUtf8(c.line);
  }
}

TEST_F(EditorWindow, RunsTheWholeTextOrTheCaretLineAsFreshRuns) {
  // The leading and trailing spaces are trimmed and the trailing empty lines dropped before the
  // run, so the shown result is "2".
  SetText(L"  Zähler +2  \r\nMeldung {zähler}\r\n\r\n");
  sb.ui.AnswerMessage(MsgResult::Ok);
  Command(IDM_SE_RUN);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"2"});

  // "  Zähler +2  \r\n" takes 15 characters, so position 16 is in the second line.
  Caret(16);  // the second line
  sb.ui.AnswerMessage(MsgResult::Ok);
  Command(IDM_SE_STEP);
  EXPECT_EQ(Messages().back(), L"0") << "a single step starts a fresh run";
  EXPECT_TRUE(::IsWindow(ed));

  SetText(L"Ende\r\nMeldung nie");
  Command(IDM_SE_RUN);
  EXPECT_TRUE(::IsWindow(ed)) << "Ende ends only the script";
  // The message after "Ende" never runs, so the count stays at two.
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(EditorWindow, DeletingWithoutBackupIsPointedOutBeforeTheRun) {
  const std::wstring file = sb.Path(L"wichtig.txt");
  test::WriteFileBytes(file, "wichtig");
  SetText(L"LöscheDatei " + file);
  sb.ui.AnswerMessage(MsgResult::No);
  Command(IDM_SE_RUN);
  // Answering No stops the run before anything is deleted.
  ASSERT_EQ(Messages(), std::vector<std::wstring>{kNoBackupNote});
  EXPECT_TRUE(FileExists(file)) << "No: nothing runs";

  sb.ui.AnswerMessage(MsgResult::Yes);
  Command(IDM_SE_RUN);
  EXPECT_FALSE(FileExists(file));

  test::WriteFileBytes(file, "wichtig");
  SetText(L"Sicherung 1\r\nLöscheDatei " + file);
  Command(IDM_SE_RUN);
  // Two notes were shown so far, one per earlier run; "Sicherung 1" before the deletion adds none.
  EXPECT_EQ(Messages().size(), 2u) << "with backup copies on there is no note";
  EXPECT_FALSE(FileExists(file));
}

TEST_F(EditorWindow, SavingANewScriptAsksForANameAndWritesWindows1252) {
  Command(IDM_SE_NEW);
  // After New, the name NEU.VXP is what makes Save ask for a file name.
  EXPECT_EQ(Panel(0), L"NEU.VXP");
  SetText(L"Meldung Grüße");
  const std::wstring file = sb.Path(L"gruss.vxp");
  sb.ui.AnswerFile(file);
  Command(IDM_SE_SAVE);
  // The saved file ends with the CR LF that Save added.
  EXPECT_EQ(test::ReadFileBytes(file), "Meldung Gr\xFC\xDF" "e\r\n");
  EXPECT_EQ(Panel(0), L"gruss.vxp");
  EXPECT_EQ(Panel(1), L"");

  // Saved again under its name: no question, exactly one line end still.
  Command(IDM_SE_SAVE);
  EXPECT_EQ(test::ReadFileBytes(file), "Meldung Gr\xFC\xDF" "e\r\n");

  SetText(L"Meldung ");
  Caret(8);
  Type(L"Ω");
  Command(IDM_SE_SAVE);
  // The file keeps its earlier bytes, and the script stays marked changed.
  EXPECT_EQ(test::ReadFileBytes(file), "Meldung Gr\xFC\xDF" "e\r\n") << "a character 1252 lacks saves nothing";
  EXPECT_NE(Messages().back().find(L"\"Ω\""), std::wstring::npos);
  EXPECT_EQ(Panel(1), L"Verändert");
}

TEST_F(EditorWindow, LoadingAndClosingWithChanges) {
  const std::wstring file = sb.Path(L"ALT.VXP");
  test::WriteFileBytes(file, "Rem \xE4lter\r\nBeep\r\n");
  // A second open returns the same window and loads the file into it.
  ASSERT_EQ(OpenScriptEditor(nullptr, file, false), ed) << "one editor window";
  EXPECT_EQ(TextOf(), L"Rem älter\r\nBeep\r\n");
  EXPECT_EQ(Panel(0), L"ALT.VXP");

  ::SendDlgItemMessageW(ed, IDC_SE_COMMANDS, LB_SETCURSEL, 1, 0);
  Caret(0);
  Command(IDM_SE_INSERTCMD);
  // List index 1 is inserted at the caret, without braces.
  EXPECT_EQ(TextOf(), L"BelegungRem älter\r\nBeep\r\n");
  ::SendDlgItemMessageW(ed, IDC_SE_PLACEHOLDERS, LB_SETCURSEL, 0, 0);
  Command(IDM_SE_INSERTPH);
  EXPECT_EQ(TextOf(), L"Belegung{Antwort}Rem älter\r\nBeep\r\n");

  sb.ui.AnswerMessage(MsgResult::Cancel);
  ::SendMessageW(ed, WM_CLOSE, 0, 0);
  ASSERT_TRUE(::IsWindow(ed)) << "Cancel keeps the editor";
  EXPECT_EQ(TextOf(), L"Belegung{Antwort}Rem älter\r\nBeep\r\n");
  EXPECT_EQ(sb.ui.shown.back().text, L"Veränderungen abspeichern?");

  sb.ui.AnswerMessage(MsgResult::No);
  ::SendMessageW(ed, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(ed));
  EXPECT_EQ(ScriptEditorWindow(), nullptr);
  // Closing with No discards the edits, so the file on disk is untouched.
  EXPECT_EQ(test::ReadFileBytes(file), "Rem \xE4lter\r\nBeep\r\n");
}

}  // namespace
}  // namespace vx
