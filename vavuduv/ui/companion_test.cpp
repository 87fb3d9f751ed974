// The companion through its real window: tray callback, popup menu, commands,
// shutdown list and the appointment check with an injected clock.
#include <gtest/gtest.h>

#include "common/text.h"
#include "vavuduv/ui/fakes_test.h"
#include "vavuduv/ui/platform.h"

namespace vv::test {
namespace {

// One popup item as read back through the menu API: state carries MFS_* flags such as MFS_GRAYED,
// id the command id (a kCmd... value).
struct MenuItem {
  std::wstring text;  // "-" for a separator, owner-drawn items give their caption
  UINT state;
  UINT id;
};

// Walks the menu by position and fetches type, state, id and item data in a single
// GetMenuItemInfoW call. Separators become "-". Owner-drawn items have no menu string, so their
// caption comes from the DrawnItem the item data points to and is wrapped in brackets, which lets
// expectations tell drawn items from plain ones. Texts longer than the 255-character buffer are
// cut.
std::vector<MenuItem> ReadMenu(HMENU m) {
  std::vector<MenuItem> items;
  for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    // MIIM_DATA is what fills dwItemData, which the owner-drawn branch reads.
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    ::GetMenuItemInfoW(m, i, TRUE, &mi);
    std::wstring text;
    if (mi.fType & MFT_SEPARATOR) {
      text = L"-";
    } else if (mi.fType & MFT_OWNERDRAW) {
      text = L"[" + reinterpret_cast<const DrawnItem*>(mi.dwItemData)->caption + L"]";
    } else {
      wchar_t buf[256] = L"";
      ::GetMenuStringW(m, i, buf, 256, MF_BYPOSITION);
      text = buf;
    }
    items.push_back({text, mi.fState, mi.wID});
  }
  return items;
}

// Keeps only the display texts, so a whole menu can be compared with one vector literal.
std::vector<std::wstring> Texts(const std::vector<MenuItem>& items) {
  std::vector<std::wstring> t;
  for (const auto& i : items) t.push_back(i.text);
  return t;
}

// Opens the menu as the shell does (the tray callback) and reads it while it shows.
struct OpenedMenu {
  std::vector<MenuItem> items;
  // Texts of the submenu; if several items had submenus, the last one would win.
  std::vector<std::wstring> desktop;
  // Whatever GetMenuDefaultItem returned, so (UINT)-1 when the menu has no default item.
  UINT defaultId = 0;
};

// The tray callback runs the menu's modal loop inside SendMessageW, so the menu can only be read
// from onMenuOpen while it shows. EndMenu then closes it and lets SendMessageW return. wParam 1 is
// the tray icon id. The default WM_RBUTTONDOWN opens the menu only without "=LeftMenu"; with it,
// callers pass WM_LBUTTONUP.
OpenedMenu OpenMenu(Companion& c, UINT mouseMsg = WM_RBUTTONDOWN) {
  OpenedMenu out;
  bool seen = false;
  c.onMenuOpen = [&](HMENU m) {
    // Only the first call is recorded, so a later menu cannot overwrite what was read.
    if (seen) return;
    seen = true;
    out.items = ReadMenu(m);
    out.defaultId = ::GetMenuDefaultItem(m, FALSE, 0);
    // Any item that has a submenu is taken to be the desktop submenu.
    for (int i = 0; i < ::GetMenuItemCount(m); ++i)
      if (HMENU sub = ::GetSubMenu(m, i)) out.desktop = Texts(ReadMenu(sub));
    ::EndMenu();
  };
  ::SendMessageW(c.Handle(), c.CallbackMessage(), 1, mouseMsg);
  // Removes the hook, because it captures this function's locals by reference and they end on
  // return.
  c.onMenuOpen = nullptr;
  EXPECT_TRUE(seen) << "the menu did not open";
  return out;
}

// The definition holds a comment line, the desktop switch, a plain entry, a separator, the
// standard entry marked "!", a grayed entry, a #Ende entry and a shutdown section. Positions in
// the expected list are 0-3 fixed, 4 "&Desktop", 5 separator, 6 Editor, 7 separator, 8 Aufräumen,
// 9 Gesperrt and 10 Schluss. The fixed "&beenden" entry that
// MissingDefinitionLeavesTheFixedEntries shows is absent here.
TEST_F(CompanionTest, TrayMenuShowsFixedEntriesDefinitionAndDesktop) {
  WriteDef(
      "; Beispiel\r\n"
      "=Desktop\r\n"
      "Editor,notepad.exe\r\n"
      "-\r\n"
      "!Aufr\xe4umen,#StarteSkript Aufr\xe4umen\r\n"
      "Gesperrt,(nichts\r\n"
      "Schluss,#Ende\r\n"
      "=WindowsEnde\r\n"
      "#Beep\r\n");
  // Of these, only visible files reach the submenu: "versteckt.txt" gets the hidden attribute and
  // "Ordner" is a folder.
  for (const wchar_t* f : {L"Brief.txt", L"Word.lnk", L"README", L"abc.html", L"versteckt.txt"})
    vx::test::WriteFileBytes(DesktopDir() + L"\\" + f, "x");
  ::SetFileAttributesW((DesktopDir() + L"\\versteckt.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  vx::test::MakeDirs(DesktopDir() + L"\\Ordner");

  Companion& c = Start();
  // The tip carries the standard entry's caption without its "!"; the file byte 0xE4 is read as
  // U+00E4.
  EXPECT_EQ(c.TrayTip(), L"VavuduvVarnix: Aufr\u00e4umen");
  const OpenedMenu m = OpenMenu(c);
  EXPECT_EQ(Texts(m.items),
            (std::vector<std::wstring>{L"&Varnix starten", L"&Installation \u00fcberwachen...",
                                       L"&\u00dcber VavuduvVarnix", L"VavuduvVarnix &einstellen...",
                                       L"&Desktop", L"-", L"Editor", L"-", L"Aufr\u00e4umen",
                                       L"Gesperrt", L"Schluss"}));  // no fixed "&beenden"
  // Item 9 is "Gesperrt", the entry whose command is "(nichts".
  EXPECT_TRUE(m.items[9].state & MFS_GRAYED);
  EXPECT_FALSE(m.items[8].state & MFS_GRAYED);
  // User entries are counted from the definition, separators included: Editor 0, "-" 1, Aufräumen
  // 2, so the id is 100 + 2.
  EXPECT_EQ(m.defaultId, kCmdUserBase + 2);
  // Sorted by character code; extensions go with their dot; hidden files and folders stay out.
  EXPECT_EQ(m.desktop, (std::vector<std::wstring>{L"Brief", L"README", L"Word", L"abc"}));

  // The standard action (left button without "=LeftMenu") runs the standard entry.
  ::SendMessageW(c.Handle(), c.CallbackMessage(), 1, WM_LBUTTONUP);
  // The standard entry runs only after messages are pumped, not inside SendMessageW.
  ASSERT_TRUE(PumpUntil([&] { return !system.calls.empty(); }));
  // "#StarteSkript <name>" becomes Varnix.Exe with "/S<name>", started minimized without
  // activation.
  EXPECT_EQ(system.calls[0], L"start " + ProgramDir() + L"\\Varnix.Exe /SAufr\u00e4umen " +
                                 std::to_wstring(SW_SHOWMINNOACTIVE));

  // A desktop entry opens its file.
  ::SendMessageW(c.Handle(), WM_COMMAND, kCmdDesktopBase + 2, 0);
  // Desktop index 2 is "Word". The submenu drops the extension, but the file opened is the full
  // name, Word.lnk. This request is recorded synchronously, with no pumping needed.
  EXPECT_EQ(system.calls.back(), L"open " + DesktopDir() + L"\\Word.lnk");
}

// With "=ZeigeIcons" the items come out owner-drawn (bracketed). The drawn menu uses the caption
// "&Installationsüberwachung" where the plain menu has "&Installation überwachen...". "Piep" stays
// a plain item.
TEST_F(CompanionTest, LeftMenuSwapsTheButtonsAndIconsDrawTheEntries) {
  WriteDef("=LeftMenu\r\n=ZeigeIcons\r\nTermine,#Termine\r\nPiep,#Beep\r\n");
  Companion& c = Start();
  // Without a "!" entry, the tip has no ": <caption>" part.
  EXPECT_EQ(c.TrayTip(), L"VavuduvVarnix");
  // The right button now runs the standard action: Varnix itself.
  ::SendMessageW(c.Handle(), c.CallbackMessage(), 1, WM_RBUTTONDOWN);
  // With "=LeftMenu" the right button's standard action is recorded at once, without pumping. With
  // no standard entry, that action opens Varnix.Exe itself.
  ASSERT_EQ(system.calls.size(), 1u);
  EXPECT_EQ(system.calls[0], L"open " + ProgramDir() + L"\\Varnix.Exe");
  const OpenedMenu m = OpenMenu(c, WM_LBUTTONUP);
  EXPECT_EQ(Texts(m.items), (std::vector<std::wstring>{
                                L"[&Varnix starten]", L"[&Installations\u00fcberwachung]",
                                L"[&\u00dcber VavuduvVarnix]", L"[VavuduvVarnix &einstellen...]", L"-",
                                L"[Termine]", L"Piep", L"[VavuduvVarnix &beenden]"}));
  // With no standard entry, the default item is the fixed "Varnix starten".
  EXPECT_EQ(m.defaultId, static_cast<UINT>(kCmdStartVarnix));
}

// Without Vavuduv.DEF the menu has the four fixed entries, a separator and the fixed end entry.
TEST_F(CompanionTest, MissingDefinitionLeavesTheFixedEntries) {
  Companion& c = Start();
  EXPECT_EQ(Texts(OpenMenu(c).items),
            (std::vector<std::wstring>{L"&Varnix starten", L"&Installation \u00fcberwachen...",
                                       L"&\u00dcber VavuduvVarnix", L"VavuduvVarnix &einstellen...", L"-",
                                       L"VavuduvVarnix &beenden"}));
  ::SendMessageW(c.Handle(), WM_COMMAND, kCmdInstall, 0);
  // kCmdInstall starts Varnix.Exe with "/IAUTO", shown normally.
  EXPECT_EQ(system.calls.back(), L"start " + ProgramDir() + L"\\Varnix.Exe /IAUTO " + std::to_wstring(SW_SHOWNORMAL));
  // Running commands does not create the definition file.
  EXPECT_EQ(::GetFileAttributesW((ProgramDir() + L"\\Vavuduv.DEF").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Each case restarts the companion and clears both recorders, so only that case's effects are
// compared. From the cases: "?" asks the standard question, while other text after the command is
// asked as the question itself. Command names match regardless of case. A "No" answer makes no
// request and does not end the program. With isNT set, the restart case records "logoff", the name
// the recorder gives to any kind other than Shutdown and Restart.
TEST_F(CompanionTest, CommandsAskAndRequestAsTheyShould) {
  Companion& c = Start();
  struct Case {
    const wchar_t* command;
    bool isNT;
    std::vector<MsgResult> answers;
    std::wstring question;  // empty: none asked
    std::wstring request;   // last recorded request, empty: none
    bool ends;
  } cases[] = {
      {L"#WindowsEnde ?", false, {MsgResult::No}, L"Windows beenden?", L"", false},
      {L"#WindowsEnde ?", false, {MsgResult::Yes}, L"Windows beenden?", L"shutdown", true},
      {L"#windowsneustart", false, {}, L"", L"restart", true},
      {L"#WindowsNeustart Wirklich neu starten?", true, {MsgResult::Yes}, L"Wirklich neu starten?", L"logoff", true},
      {L"#Bildschirmschoner", false, {}, L"", L"screensaver", false},
      {L"#BildschirmschonerAnAus", false, {}, L"", L"saver on", false},
      {L"#BildschirmschonerAnAus 0", false, {}, L"", L"saver off", false},
      {L"#Beep", false, {}, L"", L"beep", false},
      {L"#Edit", false, {}, L"", L"start Notepad " + ProgramDir() + L"\\Vavuduv.DEF 1", false},
      {L"#Unbekannt", false, {}, L"", L"", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(vx::WideToUtf8(k.command));
    // Start replaces companion, so c is not used after this point.
    Start(k.isNT);
    system.calls.clear();
    prompter.asked.clear();
    prompter.answers.assign(k.answers.begin(), k.answers.end());
    ended = false;
    companion->DoExecute(k.command, 0);
    // Only the first question is compared; every question asked here has the title "Ende".
    EXPECT_EQ(prompter.asked.empty() ? L"" : prompter.asked[0].text, k.question);
    if (!k.question.empty()) {
      EXPECT_EQ(prompter.asked[0].title, L"Ende");
    }
    // An empty request means nothing was recorded, as for "#Unbekannt".
    EXPECT_EQ(system.calls.empty() ? L"" : system.calls.back(), k.request);
    EXPECT_EQ(ended, k.ends);
  }
  (void)c;
}

// With result set, every request fails with ERROR_FILE_NOT_FOUND.
TEST_F(CompanionTest, FailuresAreReportedWithTheirTexts) {
  Companion& c = Start();
  system.result = ERROR_FILE_NOT_FOUND;
  c.DoExecute(L"C:\\fehlt.exe", 0);
  c.DoExecute(L"#StarteSkript X", 0);
  ASSERT_EQ(prompter.asked.size(), 2u);
  // A plain program command reports under "Start fehlgeschlagen!" with the command line.
  EXPECT_EQ(prompter.asked[0].text, L"Programm konnte nicht gestartet werden:\r\nC:\\fehlt.exe");
  EXPECT_EQ(prompter.asked[0].title, L"Start fehlgeschlagen!");
  // A # command reports the command followed by the system's text for the error code.
  EXPECT_EQ(prompter.asked[1].text, L"#StarteSkript X\r\n" + SystemErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(prompter.asked[1].title, L"Fehler!");
  // A failed shutdown request keeps the companion running.
  c.DoExecute(L"#WindowsEnde", 0);
  EXPECT_FALSE(ended);
}

// The user entry "A" is not part of the shutdown list; only the lines after "=WindowsEnde" are.
TEST_F(CompanionTest, WindowsEndingRunsTheShutdownList) {
  WriteDef("A,#Beep\r\n=WindowsEnde\r\n#Beep, nur bis zum Komma\r\nC:\\Sich.bat\r\n");
  Companion& c = Start();
  // A nonzero result lets the session end. The list runs in file order: the "#Beep" line runs only
  // up to its comma, and a plain path is opened through the shell.
  EXPECT_TRUE(::SendMessageW(c.Handle(), WM_QUERYENDSESSION, 0, 0));
  EXPECT_EQ(system.calls, (std::vector<std::wstring>{L"beep", L"open C:\\Sich.bat"}));
  // Ending by the menu runs none of them.
  system.calls.clear();
  ::SendMessageW(c.Handle(), WM_COMMAND, kCmdEnd, 0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(system.calls.empty());
  // Ending through the fixed entry also destroys the window, so Handle() returns null afterwards.
  EXPECT_EQ(c.Handle(), nullptr);
}

// Uses the real system requests and a helper copied under a name with a space.
TEST_F(CompanionTest, MenuStartsARealProgram) {
  const std::wstring helper = dir / L"Mein Programm.exe";
  ASSERT_TRUE(::CopyFileW((vx::test::ThisExeDir() + L"\\vavuduv_marker.exe").c_str(), helper.c_str(), FALSE));
  // The path goes into the definition file as UTF-8 bytes.
  WriteDef("Starten," + vx::WideToUtf8(helper) + "\r\n");
  RealSystem real;
  Companion& c = Start(false, &real);
  ::SendMessageW(c.Handle(), WM_COMMAND, kCmdUserBase + 0, 0);
  // The appearance of "<helper>.marker" is taken as proof that the helper ran. It waits up to 15
  // s, because the command runs from the companion's timer.
  EXPECT_TRUE(PumpUntil([&] { return ::GetFileAttributesW((helper + L".marker").c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000));
  // No message means no start failure was reported.
  EXPECT_TRUE(prompter.asked.empty());
}

// The fake clock starts on Monday 2 February 2026 at 08:00; timer id 1 is the appointment check.
TEST_F(CompanionTest, AlarmRaisedByTheClockOnceAndOpensTheManager) {
  WriteWecker(
      "08:00\tD\tZeitung holen\r\n"
      "08:00\tMoMiFr\tPost\r\n"
      "08:00\t31.02.\tnie\r\n"
      "09:00\tD\tsp\xe4ter\r\n");
  Companion& c = Start();
  // All four lines load, including the date that never occurs; loading does not check dates.
  ASSERT_EQ(c.Appointments().size(), 4u);
  clock.now.wHour = 7;
  clock.now.wMinute = 59;
  ::SendMessageW(c.Handle(), WM_TIMER, 1, 0);
  // At 07:59 nothing is due.
  EXPECT_TRUE(prompter.asked.empty());

  clock.now.wHour = 8;
  clock.now.wMinute = 0;
  prompter.answers = {MsgResult::Yes};
  ::SendMessageW(c.Handle(), WM_TIMER, 1, 0);
  // At Monday 08:00 the daily entry and "MoMiFr" are both due; "31.02." is not, and 09:00 is not
  // yet. Both texts go into a single message in file order.
  ASSERT_EQ(prompter.asked.size(), 1u);
  const Asked& a = prompter.asked[0];
  EXPECT_EQ(a.text, L"Es ist 08:00 Uhr:\r\n\r\nZeitung holen\r\nPost\r\n\r\nM\u00f6chten Sie die Termineinstellungen \u00e4ndern?");
  EXPECT_EQ(a.title, L"VavuduvVarnix-Terminalarm!");
  // The alarm asks Yes/No with No as the default, and a "Yes" answer opens the manager.
  EXPECT_TRUE(a.buttons == MsgButtons::YesNo && a.noIsDefault && a.helpContext == 10001);
  EXPECT_NE(c.ManagerWindow(), nullptr);

  ::SendMessageW(c.Handle(), WM_TIMER, 1, 0);
  clock.now.wDay = 3;  // Tuesday, 08:00: the daily one has alarmed in this run already
  clock.now.wDayOfWeek = 2;
  ::SendMessageW(c.Handle(), WM_TIMER, 1, 0);
  // A second tick in the same minute, then Tuesday 08:00: the daily entry is already marked
  // alarmed, and "MoMiFr" has no Tuesday, so the count stays 1.
  EXPECT_EQ(prompter.asked.size(), 1u);

  // After a restart of the companion it alarms again, at its minute.
  Start();
  prompter.answers = {MsgResult::No};
  ::SendMessageW(companion->Handle(), WM_TIMER, 1, 0);
  // The new companion loads the appointments afresh without alarm marks, so the daily one is due
  // again on Tuesday 08:00.
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_NE(prompter.asked[1].text.find(L"Zeitung holen"), std::wstring::npos);
  // A "No" answer leaves the manager closed.
  EXPECT_EQ(companion->ManagerWindow(), nullptr);
}

// Runs the built program from a temporary folder. It polls up to 200 × 50 ms = 10 s for the first
// instance's window, checks that a second start exits with code 0 while the first keeps running,
// then ends the first through the fixed end command.
TEST(VavuduvProgram, SecondStartMakesNoSecondWindowAndEndEnds) {
  vx::test::TempDir dir;
  const std::wstring exe = dir / L"Vavuduv.exe";
  ASSERT_TRUE(::CopyFileW((vx::test::ThisExeDir() + L"\\Vavuduv.exe").c_str(), exe.c_str(), FALSE));
  vx::test::WriteFileBytes(dir / L"Vavuduv.DEF", "Editor,notepad.exe\r\n");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION first{}, second{};
  // CreateProcessW may write into its command-line argument, hence a writable std::wstring buffer.
  std::wstring cmd = L"\"" + exe + L"\"";
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &first));
  HWND w = nullptr;
  for (int i = 0; i < 200 && !w; ++i, ::Sleep(50)) w = ::FindWindowW(kCompanionClass, L"VavuduvVarnix");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &second));
  EXPECT_EQ(::WaitForSingleObject(second.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 99;
  ::GetExitCodeProcess(second.hProcess, &code);
  EXPECT_EQ(code, 0u);
  // A zero wait returning WAIT_TIMEOUT means the first process is still alive.
  EXPECT_EQ(::WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::PostMessageW(w, WM_COMMAND, kCmdEnd, 0);
  EXPECT_EQ(::WaitForSingleObject(first.hProcess, 10000), WAIT_OBJECT_0);
  // Kills the first process if it did not end, so it cannot outlive the test.
  if (::WaitForSingleObject(first.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(first.hProcess, 1);
  for (auto* pi : {&first, &second}) {
    ::CloseHandle(pi->hThread);
    ::CloseHandle(pi->hProcess);
  }
}

}  // namespace
}  // namespace vv::test
