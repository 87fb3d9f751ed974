// The appointment manager and the settings dialog, driven through their
// controls; both round trips end in the files the companion reads back.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "common/ui/controls.h"
#include "vavuduv/ui/fakes_test.h"
#include "vavuduv/ui/resource.h"

namespace vv::test {
namespace {

// Sends the BN_CLICKED notification a button gives its dialog, with the control's handle as
// lParam. It does not change a check box's state, so callers set that state first.
void Click(HWND dlg, int id) {
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

// Reads the three columns of every list-view row: day, time and text.
std::vector<std::vector<std::wstring>> Rows(HWND list) {
  vx::ListView lv(list);
  std::vector<std::vector<std::wstring>> rows;
  for (int r = 0; r < lv.Count(); ++r) rows.push_back({lv.CellText(r, 0), lv.CellText(r, 1), lv.CellText(r, 2)});
  return rows;
}

// Reads every item text of a list box.
std::vector<std::wstring> Lines(HWND box) {
  vx::ListBox lb(box);
  std::vector<std::wstring> lines;
  for (int i = 0; i < lb.Count(); ++i) lines.push_back(lb.ItemText(i));
  return lines;
}

// LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a user's click would cause is sent
// by hand.
void SelectLine(HWND dlg, int listId, int index) {
  ::SendDlgItemMessageW(dlg, listId, LB_SETCURSEL, index, 0);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dlg, listId)));
}

// Setting the text from code sends no CBN_EDITCHANGE, so it is sent explicitly; the dialog's help
// text depends on it.
void SetComboText(HWND dlg, int id, const wchar_t* text) {
  ::SetDlgItemTextW(dlg, id, text);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification is built and sent as WM_NOTIFY.
void ChooseTab(HWND dlg, int tab) {
  HWND t = ::GetDlgItem(dlg, IDC_S_TAB);
  ::SendMessageW(t, TCM_SETCURSEL, tab, 0);
  NMHDR h{t, IDC_S_TAB, static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessageW(dlg, WM_NOTIFY, IDC_S_TAB, reinterpret_cast<LPARAM>(&h));
}

// Adds an in-memory appointment with an empty day that is not in the file, and marks row 1
// (Zeitung) as alarmed. The clock is set to 14:05 so the new appointment's time is known.
TEST_F(CompanionTest, ManagerEditsAddsDeletesAndSavesTheTable) {
  WriteWecker("09:00\tMo\tArzt\r\n08:00\tD\tZeitung\r\n");
  Companion& c = Start();
  c.Appointments().push_back({L"10:00", L"", L"nur heute"});
  c.Appointments()[1].alarmed = true;
  clock.now.wHour = 14;
  clock.now.wMinute = 5;
  // "#TerminNeu" opens the manager with a new appointment at the current time, text "Termin!",
  // selected.
  c.DoExecute(L"#TerminNeu", 0);
  HWND dlg = c.ManagerWindow();
  ASSERT_NE(dlg, nullptr);
  HWND list = ::GetDlgItem(dlg, IDC_T_LIST);
  // Sorted by day; the new appointment (empty day at first) sorts first and takes the fields' values.
  EXPECT_EQ(Rows(list), (std::vector<std::vector<std::wstring>>{{L"Heute", L"14:05", L"Termin!"},
                                                                {L"Heute", L"10:00", L"nur heute"},
                                                                {L"Mo", L"09:00", L"Arzt"},
                                                                {L"T\u00e4glich", L"08:00", L"Zeitung"}}));
  // The new row is the selected one.
  EXPECT_EQ(vx::ListView(list).NextSelected(), 0);

  // Typing into the fields writes into the selected row at once.
  ::SetDlgItemTextW(dlg, IDC_T_TEXT, L"");
  // Adding with an empty text only beeps.
  Click(dlg, IDC_T_ADD);  // an empty text: nothing is added
  EXPECT_EQ(system.calls, (std::vector<std::wstring>{L"beep"}));
  EXPECT_EQ(vx::ListView(list).Count(), 4);
  ::SetDlgItemTextW(dlg, IDC_T_TEXT, L"Zahnarzt");
  ::SetDlgItemTextW(dlg, IDC_T_TIME, L"15:30");
  ::SendDlgItemMessageW(dlg, IDC_T_DAY, CB_SETCURSEL, 1, 0);  // "Täglich"
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_T_DAY, CBN_SELCHANGE), 0);
  // The day combo's index 1, "Täglich", is written to the row at once; on disk it becomes "D".
  EXPECT_EQ(Rows(list)[0], (std::vector<std::wstring>{L"T\u00e4glich", L"15:30", L"Zahnarzt"}));

  // Deleting asks first; "No" keeps the row.
  vx::ListView(list).SetSelected(0, false);
  vx::ListView(list).SetSelected(2, true);
  // Two queued answers: the first click is declined with "No", the second is confirmed with "Yes".
  prompter.answers = {MsgResult::No, MsgResult::Yes};
  Click(dlg, IDC_T_DEL);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, L"Soll der aktuelle Eintrag\r\n\"Arzt\"\r\nwirklich gel\u00f6scht werden?");
  EXPECT_EQ(prompter.asked[0].title, L"Eintrag l\u00f6schen");
  Click(dlg, IDC_T_DEL);
  // The second click removes Arzt, leaving 3 rows.
  EXPECT_EQ(vx::ListView(list).Count(), 3);

  // Sorting by the text column.
  NMLISTVIEW nm{};
  nm.hdr = {list, IDC_T_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
  nm.iSubItem = 2;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_T_LIST, reinterpret_cast<LPARAM>(&nm));
  // "nur heute" sorts before "Zahnarzt" although 'Z' has the lower code than 'n', so the text sort
  // ignores case.
  EXPECT_EQ(Rows(list)[0][2], L"nur heute");

  Click(dlg, IDOK);
  EXPECT_EQ(c.ManagerWindow(), nullptr);
  // OK writes only rows that have a day, in the table's current order, and closes the manager.
  EXPECT_EQ(vx::test::ReadFileBytes(ProgramDir() + L"\\Wecker.DEF"), "15:30\tD\tZahnarzt\r\n08:00\tD\tZeitung\r\n");
  // The empty-day row stays in memory and sorts first.
  ASSERT_EQ(c.Appointments().size(), 3u);
  EXPECT_EQ(c.Appointments()[0].day, L"");
  // Zeitung, alarmed before, is now at index 2 and keeps its flag.
  EXPECT_TRUE(c.Appointments()[2].alarmed);  // the flag travels with its row
  // What was saved reads back the same.
  const auto back = LoadAppointments(ProgramDir() + L"\\Wecker.DEF");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].time + back[0].day + back[0].text, L"15:30DZahnarzt");
}

TEST_F(CompanionTest, ManagerCancelLeavesTableAndFileAlone) {
  WriteWecker("08:00\tD\tZeitung\r\nkaputt\r\n09:00\tD\tdanach\r\n");
  Companion& c = Start();
  // The malformed line is skipped while the following line still loads.
  ASSERT_EQ(c.Appointments().size(), 2u);  // the malformed line is skipped, the next one still counts
  c.OpenManager(false);
  HWND dlg = c.ManagerWindow();
  wchar_t buf[64];
  ::GetDlgItemTextW(dlg, IDC_T_TEXT, buf, 64);
  // The manager opens with the first row's values in the fields.
  EXPECT_STREQ(buf, L"Zeitung");
  ::SetDlgItemTextW(dlg, IDC_T_TEXT, L"anders");
  Click(dlg, IDCANCEL);
  EXPECT_EQ(c.Appointments()[0].text, L"Zeitung");
  // Cancel rewrites nothing: even the malformed line stays in the file.
  EXPECT_EQ(vx::test::ReadFileBytes(ProgramDir() + L"\\Wecker.DEF"), "08:00\tD\tZeitung\r\nkaputt\r\n09:00\tD\tdanach\r\n");
}

// The lower-case "=desktop" is accepted. Spaces around the comma are trimmed. The comment line
// does not reach the list, which shows caption and command separated by a tab.
TEST_F(CompanionTest, SettingsRoundTripThroughTheDialog) {
  WriteDef(
      "=desktop\r\n"
      "!Editor , notepad.exe\r\n"
      "Skript,#StarteSkript Test\r\n"
      "-\r\n"
      "; Kommentar\r\n");
  Companion& c = Start();
  c.DoExecute(L"#Setup", 0);
  HWND dlg = c.SetupWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Lines(::GetDlgItem(dlg, IDC_S_MENU)),
            (std::vector<std::wstring>{L"!Editor\tnotepad.exe", L"Skript\t#StarteSkript Test", L"-\t"}));
  EXPECT_TRUE(::IsDlgButtonChecked(dlg, IDC_S_STANDARD));
  EXPECT_TRUE(::IsDlgButtonChecked(dlg, IDC_S_DESKTOP));
  EXPECT_TRUE(::IsDlgButtonChecked(dlg, IDC_S_RIGHT));
  wchar_t help[256];
  ::GetDlgItemTextW(dlg, IDC_S_HELP, help, 256);
  EXPECT_STREQ(help, L"Befehl \"notepad.exe\"\r\nF\u00fchrt den angegebenen Befehl aus");

  // The second line becomes the standard entry: the first loses its mark.
  SelectLine(dlg, IDC_S_MENU, 1);
  ::CheckDlgButton(dlg, IDC_S_STANDARD, BST_CHECKED);
  // The box is checked first because Click does not toggle it.
  Click(dlg, IDC_S_STANDARD);
  EXPECT_EQ(Lines(::GetDlgItem(dlg, IDC_S_MENU)),
            (std::vector<std::wstring>{L"Editor\tnotepad.exe", L"!Skript\t#StarteSkript Test", L"-\t"}));

  // A new menu line without a command, moved down, and a caption that would not read back.
  SelectLine(dlg, IDC_S_MENU, 0);
  Click(dlg, IDC_S_NEW);
  ::SetDlgItemTextW(dlg, IDC_S_CAPTION, L"Nur Text");
  Click(dlg, IDC_S_INSERT);
  // "Insert" puts the new line at index 0 and "Down" moves it to 1, as the saved order confirms.
  Click(dlg, IDC_S_DOWN);
  EXPECT_EQ(Lines(::GetDlgItem(dlg, IDC_S_MENU))[1], L"Nur Text\t");
  ::SetDlgItemTextW(dlg, IDC_S_CAPTION, L"A,B");
  Click(dlg, IDC_S_INSERT);
  ASSERT_EQ(prompter.asked.size(), 1u);
  // A comma in the caption is refused with this message and nothing is inserted.
  EXPECT_EQ(prompter.asked[0].text, L"Der Men\u00fceintrag darf kein Komma enthalten.");

  // The shutdown list: "&Neu" twice on an empty line only beeps the second time.
  ChooseTab(dlg, 1);
  Click(dlg, IDC_S_NEW);
  Click(dlg, IDC_S_NEW);
  EXPECT_EQ(system.calls, (std::vector<std::wstring>{L"beep"}));
  // The typed command updates the help text through CBN_EDITCHANGE.
  SetComboText(dlg, IDC_S_COMMAND, L"#WindowsEnde");
  ::GetDlgItemTextW(dlg, IDC_S_HELP, help, 256);
  EXPECT_STREQ(help, L"Befehl \"#WindowsEnde\"\r\nBeendet Windows, wahlweise mit angegebener Sicherheitsabfrage (\"?\"=Standardfrage)");
  Click(dlg, IDC_S_INSERT);
  ::CheckDlgButton(dlg, IDC_S_ICONS, BST_CHECKED);
  ::CheckDlgButton(dlg, IDC_S_LEFT, BST_CHECKED);
  ::CheckDlgButton(dlg, IDC_S_RIGHT, BST_UNCHECKED);

  // The saved file writes "=ZeigeIcons" first, then every entry with a comma (even an empty
  // command or a separator), the shutdown section, and "=Desktop" and "=LeftMenu" last. The
  // comment line is not written back.
  Click(dlg, IDOK);
  EXPECT_EQ(c.SetupWindow(), nullptr);
  EXPECT_EQ(vx::test::ReadFileBytes(ProgramDir() + L"\\Vavuduv.DEF"),
            "=ZeigeIcons\r\nEditor,notepad.exe\r\nNur Text,\r\n!Skript,#StarteSkript Test\r\n-,\r\n"
            "=WindowsEnde\r\n#WindowsEnde\r\n=Desktop\r\n=LeftMenu\r\n");
  // The companion has read the file again.
  const MenuDefinition& d = c.Definition();
  // Index 2 is "Skript" after the new line was inserted above it.
  EXPECT_EQ(d.standard, 2);
  EXPECT_EQ(c.TrayTip(), L"VavuduvVarnix: Skript");
  EXPECT_TRUE(d.icons && d.desktop && d.leftMenu);
  EXPECT_EQ(d.shutdown, (std::vector<std::wstring>{L"#WindowsEnde"}));
  EXPECT_EQ(d.entries[1].caption, L"Nur Text");
  EXPECT_EQ(d.entries[1].command, L"");
}

// The caption uses characters outside code page 1252. Inserting accepts it, but saving fails: an
// error naming Vavuduv.DEF is shown and the dialog stays open.
TEST_F(CompanionTest, SettingsCancelAndCharactersOutside1252WriteNothing) {
  WriteDef("A,a.exe\r\n");
  Companion& c = Start();
  c.OpenSetup(false);
  HWND dlg = c.SetupWindow();
  ::SetDlgItemTextW(dlg, IDC_S_CAPTION, L"\u0141\u00f3d\u017a");
  Click(dlg, IDC_S_INSERT);
  Click(dlg, IDOK);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].title, L"Fehler!");
  EXPECT_NE(prompter.asked[0].text.find(L"Vavuduv.DEF"), std::wstring::npos);
  EXPECT_NE(c.SetupWindow(), nullptr);
  Click(dlg, IDCANCEL);
  EXPECT_EQ(c.SetupWindow(), nullptr);
  // Cancel after the failed save leaves the file's bytes unchanged.
  EXPECT_EQ(vx::test::ReadFileBytes(ProgramDir() + L"\\Vavuduv.DEF"), "A,a.exe\r\n");
}

}  // namespace
}  // namespace vv::test
