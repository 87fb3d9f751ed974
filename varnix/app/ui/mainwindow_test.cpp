// The real main window under the null graphics driver, driven by messages: the
// tabs and their buttons, what a pressed button starts, the touch timer with
// its sounds and balloon, the buttons' pop-up menu, the settings pages, the
// version and information boxes and the keyboard.
#include "varnix/app/ui/mainwindow.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/window.h"
#include "tests/support/sandbox.h"
#include "varnix/app/appfunction.h"
#include "varnix/app/explorer.h"
#include "varnix/app/ui/dispatch.h"
#include "varnix/app/ui/resource.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/ui/seltypes.h"
#include "varnix/script/ui/editor.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui/assistent.h"
#include "varnix/shell/ui/sdbutton.h"

namespace vx {
namespace {

// What the window would have played, started or offered.
struct Seen {
  // The members are static because the window's hooks are plain function pointers with no context
  // argument. SetUp clears them before each test, so each test sees only what its own window did.
  static std::vector<std::wstring> sounds;      // file names only; "" = stop
  static std::vector<std::wstring> started;
  static std::vector<std::wstring> menuItems;   // of the last pop-up menu
  static int menuChoice;                        // command the menu answers
  static int settingsWindows;

  // Only the part after the last backslash is kept, so expectations can name "CLICK.WAV" wherever
  // the program folder lies. A name without a backslash, including the empty stop request, is
  // recorded unchanged.
  static void Sound(const std::wstring& file) {
    const size_t cut = file.find_last_of(L'\\');
    sounds.push_back(cut == std::wstring::npos ? file : file.substr(cut + 1));
  }
  // Records the menu's captions by position and then answers menuChoice. With the default 0 the
  // menu counts as closed without a choice.
  static int Menu(HMENU menu, POINT) {
    menuItems.clear();
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      // The zero-filled buffer makes an item without text record as an empty string. Captions
      // longer than 63 characters come back cut to 63.
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
      menuItems.push_back(text);
    }
    return menuChoice;
  }
  // For example, App(3, false) records "app:3:ask", the form the pressed-button cases compare
  // against.
  static void App(int f, bool direct) {
    started.push_back(L"app:" + std::to_wstring(f) + (direct ? L":direct" : L":ask"));
  }
  static void Cleanup(int i) { started.push_back(L"cleanup:" + std::to_wstring(i)); }
  static void Undo(int state) { started.push_back(L"undo:" + std::to_wstring(state)); }
  static void Bilanz() { started.push_back(L"bilanz"); }
  static void Boot() { started.push_back(L"boot"); }
  static void Enable(bool on) { started.push_back(on ? L"enable:1" : L"enable:0"); }
  // Counts how often the file-type settings window is asked for and answers false.
  static bool SettingsWindow() {
    ++settingsWindows;
    return false;
  }
};
// The static members are not inline, so each needs this one out-of-class definition.
std::vector<std::wstring> Seen::sounds;
std::vector<std::wstring> Seen::started;
std::vector<std::wstring> Seen::menuItems;
int Seen::menuChoice = 0;
int Seen::settingsWindows = 0;

// Only the window, message and wParam are set; lParam, time and point stay zero, which is enough
// for the key checks of PreTranslate.
MSG Msg(HWND h, UINT message, WPARAM wp) {
  MSG m{};
  m.hwnd = h;
  m.message = message;
  m.wParam = wp;
  return m;
}

// The default value of an HKCR key through the platform directly.
std::wstring RawDefault(const std::wstring& key) {
  // RegGetValueW takes the buffer size in bytes, hence sizeof buf rather than the element count:
  // 1024 wchar_t make 2048 bytes. Any failure, whether a missing key, a missing value or a value
  // too long, gives the same empty result.
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return L"";
  // With RRF_RT_REG_SZ the function terminates the string, so buf can be returned as it is.
  return buf;
}

// Each test builds its own window through Open and may change g_settings, g_run and the registry;
// the sandbox and TearDown put the shared state back.
class MainWindowTest : public ::testing::Test {
 protected:
  // The three global hook tables are copied before anything replaces them, so TearDown can restore
  // exactly what was there.
  void SetUp() override {
    // S_FALSE also counts as SUCCEEDED, so a thread that already has COM initialised passes too.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    savedMain_ = g_mainFunctions;
    savedApp_ = g_appFunctionHooks;
    savedCleanup_ = g_cleanupWindows;
    InstallCleanupWindows();
    Seen::sounds.clear();
    Seen::started.clear();
    Seen::menuItems.clear();
    Seen::menuChoice = 0;
    Seen::settingsWindows = 0;
    SetSoundPlayer(&Seen::Sound);
    SetMenuTracker(&Seen::Menu);
    g_cleanupWindows.selectFileTypes = &Seen::SettingsWindow;
    // StartupDir ends in a separator; the substring drops that last character before the folders
    // are made.
    test::MakeDirs(g_sys.StartupDir.substr(0, g_sys.StartupDir.size() - 1));
  }
  // The window goes first, while the recorders are still installed, so anything it plays or offers
  // while being destroyed still lands in Seen. Then the system's player and menu come back, the
  // hook tables are restored and COM is released last.
  void TearDown() override {
    form_.reset();
    SetSoundPlayer(nullptr);
    SetMenuTracker(nullptr);
    g_mainFunctions = savedMain_;
    g_appFunctionHooks = savedApp_;
    g_cleanupWindows = savedCleanup_;
    ::CoUninitialize();
  }

  // The window as start-up leaves it, shown and active.
  MainForm& Open() {
    // The order follows start-up: create hidden, install the function hooks, Prepare, fill the
    // settings pages, then pick the first tab.
    form_ = std::make_unique<MainForm>();
    EXPECT_TRUE(form_->Create());
    // Aggregate initialisation fills the first members in order and value-initialises the rest;
    // openBootOptions is then set by name.
    g_mainFunctions = {&Seen::App, &Seen::Cleanup, &Seen::Undo, &Seen::Bilanz, &Seen::Enable};
    g_mainFunctions.openBootOptions = &Seen::Boot;
    form_->Prepare();
    form_->LoadSettingsControls();
    // A nonzero ShowWelcome opens tab 1, the welcome page; otherwise tab 2 opens.
    form_->SelectTab(g_settings.ShowWelcome ? 1 : 2);
    ::ShowWindow(form_->Handle(), SW_SHOW);
    ::SetActiveWindow(form_->Handle());
    // form_ keeps ownership until TearDown or the next Open replaces it.
    return *form_;
  }

  // The pointer onto a button, off it, and a click, as the button sees them.
  void Touch(HWND button) { ::SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); }
  // MAKELPARAM packs -50 into 16 bits; GET_X_LPARAM reads it back as -50, a point outside the
  // button.
  void Leave(HWND button) { ::SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50)); }
  // The touch comes first, so the press lands on a touched button, as it does with a real pointer.
  void Click(HWND button) {
    Touch(button);
    ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  // The timer message is sent directly, so each call advances the touch sequence by one step
  // without any waiting: first the 500 ms stage, then the 8 s stage.
  void Tick() { ::SendMessageW(form_->Handle(), WM_TIMER, MainForm::kTouchTimer, 0); }
  bool BalloonVisible() const { return ::IsWindowVisible(form_->Assistant()) != FALSE; }
  std::wstring Caption(int button) const { return Window(form_->Button(button)).Text(); }
  // BM_CLICK makes the box notify its page with BN_CLICKED, as a click by the user does. The
  // ASSERT returns only from this helper.
  void ClickBox(int id) {
    HWND box = form_->Control(id);
    ASSERT_NE(box, nullptr) << id;
    ::SendMessageW(box, BM_CLICK, 0, 0);
  }
  // An indeterminate box counts as not checked.
  bool Checked(int id) const {
    return ::SendMessageW(form_->Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // ProgramDir carries no trailing separator, so one is added here.
  std::wstring Program(const wchar_t* name) const { return g_sys.ProgramDir + L"\\" + name; }

  // box is declared before form_, so it outlives the window even without the reset in TearDown.
  // Its ui part records shown boxes and opened documents and answers prompts.
  test::Sandbox box;
  std::unique_ptr<MainForm> form_;
  MainFunctionHooks savedMain_;
  AppFunctionHooks savedApp_;
  CleanupWindowHooks savedCleanup_;
};

// The size is rounded down to whole pixels. At 15 twips per pixel, 7410 / 15 = 494 px gives back
// 7410 twips. At 12 twips per pixel, 7410 / 12 = 617 px gives 7404 twips.
TEST_F(MainWindowTest, FixedSizeTabsAndTheirCaptions) {
  MainForm& f = Open();
  int w = 0, h = 0;
  f.SizeTwips(w, h);
  EXPECT_EQ(w, MainForm::kWidthTwips / TwipsPerPixelX() * TwipsPerPixelX());
  EXPECT_EQ(h, MainForm::kHeightTwips / TwipsPerPixelY() * TwipsPerPixelY());
  const LONG style = ::GetWindowLongW(f.Handle(), GWL_STYLE);
  // With no maximise box and no thick frame, the size cannot be changed.
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  // The comparison includes the leading and trailing spaces and the & access letters.
  const wchar_t* captions[] = {L" &Varnix  ", L"  &Anwendungen  ", L"  A&ufräumen   ",
                               L"  &Wiederherstellen  ", L"  &Optimieren  ", L"   &Dienste   "};
  ASSERT_EQ(TabCtrl_GetItemCount(f.Tabs()), 6);
  for (int i = 0; i < 6; ++i) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    TabCtrl_GetItem(f.Tabs(), i, &item);
    EXPECT_EQ(std::wstring(text), captions[i]);
  }
  // This holds only while ShowWelcome starts out nonzero, since Open chooses the first tab from
  // it.
  EXPECT_EQ(f.CurrentTab(), 1) << "ShowWelcome opens the welcome page";
  EXPECT_TRUE(::IsWindowVisible(f.Page(IDD_MAIN_WELCOME)));
  EXPECT_TRUE(Window(f.Control(IDC_MAIN_WELCOME_TEXT)).Text().starts_with(
      L"Willkommen beim Varnix!\r\n\r\nMit diesem Werkzeug können Sie Ihre Festplatte"));
}

TEST_F(MainWindowTest, EachTabShowsItsButtonsStackedAtThePageBottom) {
  g_settings.ShowWelcome = 0;
  MainForm& f = Open();
  EXPECT_EQ(f.CurrentTab(), 2) << "without the welcome page the applications open";
  // Each case gives a tab's number of visible buttons and the caption of its first button.
  struct Case { int tab, buttons; const wchar_t* first; } cases[] = {
      {2, 4, L"Komplette Anwendung von der Platte löschen"},
      {3, 5, L"Windows-Dateien und Einträge aufräumen"},
      {4, 5, L"Protokolle bearbeiten"},
      {5, 3, L"System optimieren"},
  };
  for (const Case& c : cases) {
    f.SelectTab(c.tab);
    EXPECT_EQ(f.VisibleButtons(), c.buttons) << c.tab;
    EXPECT_EQ(Caption(0), c.first);
    // The help context is the tab times ten; tab 3, for example, gives 30.
    EXPECT_EQ(f.HelpContext(), c.tab * 10);
    EXPECT_TRUE(::IsWindowVisible(f.Page(IDD_MAIN_FUNCTIONS)));
    // One button height + 150 twips apart; the first at page height - 30 - n
    // steps, which leaves the last one's gap and 30 twips below it.
    RECT page{}, first{}, second{}, last{};
    ::GetClientRect(f.Page(IDD_MAIN_FUNCTIONS), &page);
    ::GetWindowRect(f.Button(0), &first);
    ::GetWindowRect(f.Button(1), &second);
    ::GetWindowRect(f.Button(c.buttons - 1), &last);
    const int ty = TwipsPerPixelY();
    // At 15 twips per pixel, 150 twips are 10 px, so consecutive tops lie one button height plus
    // 10 px apart.
    EXPECT_EQ(second.top - first.top, (first.bottom - first.top) + 150 / ty);
    POINT bottom{0, last.bottom};
    ::ScreenToClient(f.Page(IDD_MAIN_FUNCTIONS), &bottom);
    // The last button's bottom lies (150 + 30) / 15 = 12 px above the page bottom; the 2 px
    // tolerance allows for rounding.
    EXPECT_NEAR(bottom.y, page.bottom - (150 + 30) / ty, 2);
  }
  // The welcome and services tabs hide the buttons' page.
  f.SelectTab(6);
  // Tab 6 shows the services page in place of the function page.
  EXPECT_FALSE(::IsWindowVisible(f.Page(IDD_MAIN_FUNCTIONS)));
  EXPECT_TRUE(::IsWindowVisible(f.Page(IDD_MAIN_SERVICES)));

  // Selecting the tab that is already selected rebuilds nothing.
  f.SelectTab(5);
  // The run count is taken after tab 5 is already current; both the repeated selection change and
  // the second SelectTab(5) must leave it unchanged.
  const int runs = f.SetButtonsRuns();
  ::SetWindowTextW(f.Button(0), L"unverändert");
  // This notification reports a selection change although the selected tab stays the same. The
  // hand-written caption survives only if SetButtons does not run again.
  NMHDR hdr{f.Tabs(), IDC_MAIN_TABS, static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessageW(f.Handle(), WM_NOTIFY, IDC_MAIN_TABS, reinterpret_cast<LPARAM>(&hdr));
  f.SelectTab(5);
  EXPECT_EQ(f.SetButtonsRuns(), runs);
  EXPECT_EQ(Caption(0), L"unverändert");
}

TEST_F(MainWindowTest, PressedButtonStartsItsFunctionAndIsReleased) {
  // Only the file's presence matters; four bytes are enough for SoundPresent to find it.
  test::WriteFileBytes(Program(L"CLICK.WAV"), "RIFF");
  // The touch sound is on and the voice off, so pressing a button plays only CLICK.WAV.
  g_settings.TouchSound = 1;
  g_settings.Talk = 0;
  MainForm& f = Open();
  // The strings are those the recorders build: undo records the state the window passes for tab 4,
  // button 1.
  struct Case { int tab, button; const wchar_t* started; } cases[] = {
      {2, 0, L"app:0:ask"}, {2, 3, L"app:3:ask"}, {3, 2, L"cleanup:2"},
      {4, 1, L"undo:7"},    {4, 3, L"bilanz"},
  };
  for (const Case& c : cases) {
    f.SelectTab(c.tab);
    Seen::started.clear();
    Seen::sounds.clear();
    // The flag is set beforehand so that the test can see the press clear it.
    g_run.CancelRequested = true;
    Click(f.Button(c.button));
    EXPECT_EQ(Seen::started, std::vector<std::wstring>{c.started});
    EXPECT_EQ(g_run.CurrentFunctionTitle, Caption(c.button));
    EXPECT_FALSE(g_run.CancelRequested);
    // find is used, not equality, because stop requests may be recorded beside the click.
    EXPECT_NE(std::find(Seen::sounds.begin(), Seen::sounds.end(), L"CLICK.WAV"), Seen::sounds.end());
    sdButton* b = sdButton::From(f.Button(c.button));
    EXPECT_FALSE(b->IsTouched());
    // The buttons are tab stops: the pressed one keeps the focus and with it
    // the raised look (and the focus frame); without the focus it lies flat.
    EXPECT_EQ(b->State(), ::GetFocus() == f.Button(c.button) ? kSdRaised : kSdFlat);
    EXPECT_EQ(f.HelpContext(), c.tab * 10);
  }

  // The optimisation tab: the main window is off while the boot options run.
  f.SelectTab(5);
  Seen::started.clear();
  Click(f.Button(1));
  // The window is switched off before the boot options and on again after them, in exactly this
  // order.
  EXPECT_EQ(Seen::started, (std::vector<std::wstring>{L"enable:0", L"boot", L"enable:1"}));
  EXPECT_EQ(g_run.FunctionState, 9);
  // No message box may appear on the way.
  EXPECT_TRUE(box.ui.shown.empty());
}

TEST_F(MainWindowTest, TouchTimerExplainsTheButtonAndTakesTheBalloonAway) {
  // The two files belong to the two buttons touched below: tab 2, button 0 and tab 3, button 2.
  test::WriteFileBytes(Program(L"TLK200.WAV"), "RIFF");
  test::WriteFileBytes(Program(L"TLK302.WAV"), "RIFF");
  g_settings.Talk = 1;
  g_settings.TouchSound = 0;
  g_settings.Assistent = 1;
  g_settings.ShowWelcome = 0;
  MainForm& f = Open();
  ASSERT_EQ(::GetActiveWindow(), f.Handle());

  // Leaving within the first 500 ms: nothing is explained.
  Touch(f.Button(0));
  // While a button is touched, the context is tab * 10 + button + 980; here 2 * 10 + 0 + 980 =
  // 1000. Leaving falls back to 20.
  EXPECT_EQ(f.HelpContext(), 2 * 10 + 0 + 980);
  Leave(f.Button(0));
  EXPECT_EQ(f.HelpContext(), 20);
  Tick();
  EXPECT_FALSE(BalloonVisible());
  // Leaving before the first tick only stops the sound, which the recorder writes down as "".
  EXPECT_EQ(Seen::sounds, std::vector<std::wstring>{L""}) << "only the stop of a sound";

  // Staying: after 500 ms the voice and the balloon, 8 s later the balloon goes.
  Seen::sounds.clear();
  Touch(f.Button(0));
  // The first tick is the 500 ms stage: the balloon shows and the button's explanation is spoken.
  Tick();
  EXPECT_TRUE(BalloonVisible());
  EXPECT_EQ(Window(Assistent::From(f.Assistant())->TextBox()).Text(),
            L"Löschen einer Datei oder eines gesamten Verzeichnisses mit allen zugehörigen "
            L"Dateien und Verweisen (z.B. im Startmenü)");
  EXPECT_EQ(Seen::sounds, std::vector<std::wstring>{L"TLK200.WAV"});
  // The balloon's lower edge stands 900 twips below the button's top in its page.
  RECT main = Window(f.Handle()).Rect(), balloon = Window(f.Assistant()).Rect();
  POINT at{0, 0};
  ::MapWindowPoints(f.Button(0), f.Page(IDD_MAIN_FUNCTIONS), &at, 1);
  // At 15 twips per pixel, the balloon's left edge lies 300 / 15 = 20 px right of the button. Its
  // bottom lies 900 / 15 = 60 px below the button's top, both with 1 px tolerance.
  EXPECT_NEAR(balloon.left, main.left + at.x + 300 / TwipsPerPixelX(), 1);
  EXPECT_NEAR(balloon.bottom, main.top + at.y + 900 / TwipsPerPixelY(), 1);
  // The second tick is the 8 s stage, which takes the balloon away.
  Tick();
  EXPECT_FALSE(BalloonVisible());

  // A released key lets go of the touched button.
  f.SelectTab(3);
  Touch(f.Button(2));
  Seen::sounds.clear();
  Tick();
  EXPECT_EQ(Seen::sounds, std::vector<std::wstring>{L"TLK302.WAV"});
  // A released space aimed at the button. PreTranslate leaves the message to the button (false),
  // yet still lets go of the touch and hides the balloon.
  MSG key = Msg(f.Button(2), WM_KEYUP, VK_SPACE);
  EXPECT_FALSE(f.PreTranslate(key));
  EXPECT_FALSE(sdButton::From(f.Button(2))->IsTouched());
  EXPECT_FALSE(BalloonVisible());
}

TEST_F(MainWindowTest, ButtonMenuOffersSettingsForTheScanningFunctions) {
  g_settings.ShowWelcome = 0;
  MainForm& f = Open();
  // tab, button, "&Einstellungen..." offered
  struct Case { int tab, button; bool settings; } cases[] = {
      {2, 0, true},  {2, 1, true},  {2, 2, false}, {2, 3, true}, {3, 0, false},
      {3, 1, true},  {3, 2, true},  {3, 3, false}, {3, 4, true}, {4, 0, false},
  };
  for (const Case& c : cases) {
    f.SelectTab(c.tab);
    // The touch comes first, as a pointer would before a right click. Afterwards the menu has set
    // the current function title and left the button flat.
    Touch(f.Button(c.button));
    ::SendMessageW(f.Page(IDD_MAIN_FUNCTIONS), WM_CONTEXTMENU,
                   reinterpret_cast<WPARAM>(f.Button(c.button)), MAKELPARAM(10, 10));
    const std::vector<std::wstring> expect =
        c.settings ? std::vector<std::wstring>{L"&Hilfe!", L"&Einstellungen..."}
                   : std::vector<std::wstring>{L"&Hilfe!"};
    EXPECT_EQ(Seen::menuItems, expect) << c.tab << "/" << c.button;
    EXPECT_EQ(g_run.CurrentFunctionTitle, Caption(c.button));
    EXPECT_EQ(sdButton::From(f.Button(c.button))->State(), kSdFlat);
  }

  // "&Einstellungen..." on "Duplikate aufspüren und löschen": duplicates'
  // templates, and the window even though the question is switched off.
  g_settings.NoSettingsDialog = -1;
  f.SelectTab(3);
  // The recorder now answers with the settings command instead of closing the menu.
  Seen::menuChoice = IDM_MAIN_SETTINGS;
  ::SendMessageW(f.Page(IDD_MAIN_FUNCTIONS), WM_CONTEXTMENU,
                 reinterpret_cast<WPARAM>(f.Button(2)), MAKELPARAM(10, 10));
  EXPECT_EQ(g_run.FunctionState, 4);
  EXPECT_EQ(Seen::settingsWindows, 1);

  // "&Hilfe!" opens the button's help page.
  test::MakeDirs(Program(L"Hilfe"));
  // Both index.htm and the button's own page are written, so that opening the help has something
  // to open.
  test::WriteFileBytes(Program(L"Hilfe\\index.htm"), "<html></html>");
  test::WriteFileBytes(Program(L"Hilfe\\1012.htm"), "<html></html>");
  Seen::menuChoice = IDM_MAIN_HELP;
  ::SendMessageW(f.Page(IDD_MAIN_FUNCTIONS), WM_CONTEXTMENU,
                 reinterpret_cast<WPARAM>(f.Button(2)), MAKELPARAM(10, 10));
  ASSERT_FALSE(box.ui.openedDocuments.empty());
  EXPECT_EQ(box.ui.openedDocuments.back(), HelpPagePath(ButtonHelpContext(3, 2)));
}

TEST_F(MainWindowTest, SettingsBoxesChangeTheSettingsAndTheSystem) {
  MainForm& f = Open();
  f.SelectTab(6);
  f.SelectSubTab(0);
  struct Case { int id; int* setting; int on; } cases[] = {
      {IDC_OPT_NOSETTINGS, &g_settings.NoSettingsDialog, -1},
      {IDC_OPT_PATTERN, &g_settings.ShowPattern, 1},
      {IDC_OPT_ASSISTENT, &g_settings.Assistent, 1},
      {IDC_OPT_SAVEPOS, &g_settings.SavePos, 1},
  };
  // Each box is clicked twice from whatever state it starts in. For example, NoSettingsDialog
  // unchecked becomes -1 and then 0 again; the others go from 0 to 1 and back.
  for (const Case& c : cases) {
    const bool was = Checked(c.id);
    ClickBox(c.id);
    EXPECT_EQ(*c.setting, was ? 0 : c.on) << c.id;
    ClickBox(c.id);
    EXPECT_EQ(*c.setting, was ? c.on : 0) << c.id;
  }
  // Touch sound and spoken explanations exclude each other.
  g_settings.TouchSound = g_settings.Talk = 0;
  ::SendMessageW(f.Control(IDC_OPT_TOUCHSOUND), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessageW(f.Control(IDC_OPT_TALK), BM_SETCHECK, BST_UNCHECKED, 0);
  // With both boxes off, ticking the touch sound and then the voice leaves only the voice on and
  // unticks the touch sound box.
  ClickBox(IDC_OPT_TOUCHSOUND);
  ClickBox(IDC_OPT_TALK);
  EXPECT_EQ(g_settings.Talk, 1);
  EXPECT_EQ(g_settings.TouchSound, 0);
  EXPECT_FALSE(Checked(IDC_OPT_TOUCHSOUND));
  // The reverse holds as well: ticking the touch sound switches the voice off.
  ClickBox(IDC_OPT_TOUCHSOUND);
  EXPECT_EQ(g_settings.Talk, 0);
  EXPECT_FALSE(Checked(IDC_OPT_TALK));

  // The Explorer boxes act on the registry and the start-up folder at once.
  ASSERT_FALSE(Checked(IDC_OPT_UNINSTALLVERB));
  // Ticking the box writes the verb's command into HKCR at once; unticking removes the key's
  // default.
  ClickBox(IDC_OPT_UNINSTALLVERB);
  EXPECT_EQ(RawDefault(std::wstring(kUninstallVerbKey) + L"\\command"), UninstallVerbCommand());
  ClickBox(IDC_OPT_UNINSTALLVERB);
  EXPECT_TRUE(RawDefault(kUninstallVerbKey).empty());
  // Without the companion beside Varnix the box says so and stays off.
  ClickBox(IDC_OPT_AUTOSTART);
  EXPECT_FALSE(Checked(IDC_OPT_AUTOSTART));
  EXPECT_FALSE(FileExists(AutostartLinkPath()));
  ASSERT_FALSE(box.ui.shown.empty());
  EXPECT_NE(box.ui.shown.back().text.find(L"Vavuduv.Exe"), std::wstring::npos);
  // Only the file's existence is checked, so two bytes are enough.
  test::WriteFileBytes(Program(L"Vavuduv.Exe"), "MZ");
  ClickBox(IDC_OPT_AUTOSTART);
  EXPECT_TRUE(FileExists(AutostartLinkPath()));
  ClickBox(IDC_OPT_AUTOSTART);
  EXPECT_FALSE(FileExists(AutostartLinkPath()));
  EXPECT_FALSE(FileExists(g_sys.LogFile)) << "removing the shortcut writes no log record";

  // While start-up fills the boxes they do not act.
  g_run.LoadingSettings = true;
  // While LoadingSettings is set, the click changes only the box, not the registry.
  ClickBox(IDC_OPT_USAGEVERB);
  EXPECT_TRUE(RawDefault(kUsageVerbKey).empty());
  g_run.LoadingSettings = false;
  ClickBox(IDC_OPT_USAGEVERB);  // back off

  // Defaults: both verbs, position saving and the balloon; the voice stays off
  // where its box is hidden for want of TLK*.WAV files.
  g_settings.SavePos = g_settings.Assistent = 0;
  ::SendMessageW(f.Control(IDC_OPT_DEFAULTS), BM_CLICK, 0, 0);
  EXPECT_EQ(RawDefault(kUsageVerbKey), L"&Belegung...");
  EXPECT_EQ(RawDefault(kUninstallVerbKey), L"&Deinstallieren...");
  EXPECT_EQ(g_settings.SavePos, 1);
  EXPECT_EQ(g_settings.Assistent, 1);
  // No TLK*.WAV files exist in this test, so the voice box is hidden and Talk stays 0.
  EXPECT_FALSE(::IsWindowVisible(f.Control(IDC_OPT_TALK)));
  EXPECT_EQ(g_settings.Talk, 0);

  // The welcome page's box.
  f.SelectTab(1);
  // The welcome page's box starts ticked here, because ShowWelcome is nonzero in this test.
  ClickBox(IDC_MAIN_SHOWWELCOME);
  EXPECT_EQ(g_settings.ShowWelcome, 0);
}

// The Explorer state is switched before the window exists, so the boxes can only have it from the
// system, read by LoadSettingsControls.
TEST_F(MainWindowTest, StartUpReadsTheExplorerStateFromTheSystem) {
  SwitchUninstallVerb(true);
  SwitchCompanionAutostart(true);
  MainForm& f = Open();
  EXPECT_TRUE(Checked(IDC_OPT_UNINSTALLVERB));
  EXPECT_FALSE(Checked(IDC_OPT_USAGEVERB));
  EXPECT_TRUE(Checked(IDC_OPT_AUTOSTART));
  // LoadSettingsControls must clear LoadingSettings again, or no box would act afterwards.
  EXPECT_FALSE(g_run.LoadingSettings);
  EXPECT_FALSE(::IsWindowVisible(f.Control(IDC_OPT_TOUCHSOUND))) << "no TOUCH.WAV here";
}

TEST_F(MainWindowTest, BackupPageFieldsBrowseAndDefaults) {
  MainForm& f = Open();
  f.SelectTab(6);
  f.SelectSubTab(1);
  EXPECT_EQ(Window(f.Control(IDC_BAK_PATH)).Text(), g_settings.BackupPath);

  ::SetWindowTextW(f.Control(IDC_BAK_PATH), L"D:\\Sicher");
  // The field's change notification writes the setting at once, adding the trailing backslash.
  EXPECT_EQ(g_settings.BackupPath, L"D:\\Sicher\\") << "every change takes effect at once";
  // The sandbox answers the next folder prompt with this path; the field and the setting take it
  // over.
  box.ui.AnswerFolder(L"E:\\Archive");
  ::SendMessageW(f.Control(IDC_BAK_ARCHBROWSE), BM_CLICK, 0, 0);
  ASSERT_FALSE(box.ui.shown.empty());
  EXPECT_EQ(box.ui.shown.back().title, L"Bitte das Verzeichnis für die Archive wählen:");
  EXPECT_EQ(Window(f.Control(IDC_BAK_ARCHPATH)).Text(), L"E:\\Archive");
  EXPECT_EQ(g_settings.ArchivPath, L"E:\\Archive\\");

  // Both values are cleared first, so that the defaults are seen to set them.
  g_settings.DoBackUp = 0;
  g_settings.ZIPBackup = 0;
  ::SendMessageW(f.Control(IDC_BAK_DEFAULTS), BM_CLICK, 0, 0);
  EXPECT_EQ(g_settings.BackupPath, g_sys.ProgramDir + L"\\BACKUP\\");
  EXPECT_EQ(g_settings.ArchivPath, g_sys.ProgramDir + L"\\ARCHIV\\");
  EXPECT_NE(g_settings.DoBackUp, 0);
  // The default for ZIPBackup is -1, not 1.
  EXPECT_EQ(g_settings.ZIPBackup, -1);
  EXPECT_TRUE(Checked(IDC_BAK_DOBACKUP));
}

TEST_F(MainWindowTest, VersionAndInformationBoxes) {
  MainForm& f = Open();
  // Right button in the top-left corner: only with Shift, Ctrl or Alt.
  ::SendMessageW(f.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(0, 0));
  ::SendMessageW(f.Handle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(40, 40));
  // Neither the unmodified click in the corner nor the Shift click at (40, 40), outside the
  // corner, shows anything.
  EXPECT_TRUE(box.ui.shown.empty());
  ::SendMessageW(f.Handle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(1, 0));
  // Ctrl at (1, 0) counts as the corner and brings up the version box.
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].text, L"1.0 vom 6.5.1998");
  EXPECT_EQ(box.ui.shown[0].title, L"Version");
  EXPECT_EQ(box.ui.shown[0].icon, MsgIcon::Information);

  // The broom of either page opens the information box.
  for (int id : {IDC_MAIN_WELCOME_BESEN, IDC_MAIN_FUNC_BESEN}) {
    // The sandbox's record is cleared for each broom, so exactly one box must come from each.
    box.ui.shown.clear();
    HWND broom = f.Control(id);
    ::SendMessageW(::GetParent(broom), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                   reinterpret_cast<LPARAM>(broom));
    ASSERT_EQ(box.ui.shown.size(), 1u);
    EXPECT_EQ(box.ui.shown[0].title, L"Varnix");
    EXPECT_EQ(box.ui.shown[0].icon, MsgIcon::Information);
  }
}

// The help pages are written first, since a help click opens only a page that exists.
TEST_F(MainWindowTest, HelpSymbolsAndF1OpenTheirContexts) {
  test::MakeDirs(Program(L"Hilfe"));
  for (const wchar_t* page : {L"index.htm", L"10.htm", L"30.htm", L"2000.htm"})
    test::WriteFileBytes(Program(L"Hilfe\\") + page, "<html></html>");
  MainForm& f = Open();
  // The notification is sent to the symbol's parent page, as a static control reports a click.
  auto clickStatic = [&](int id) {
    HWND symbol = f.Control(id);
    ::SendMessageW(::GetParent(symbol), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                   reinterpret_cast<LPARAM>(symbol));
  };
  clickStatic(IDC_MAIN_WELCOME_HELP);
  f.SelectTab(3);
  MSG f1 = Msg(f.Tabs(), WM_KEYDOWN, VK_F1);
  // F1 is used up; with tab 3 current it opens context 30.
  EXPECT_TRUE(f.PreTranslate(f1));
  clickStatic(IDC_SCR_HELP);  // the script page has its own page
  EXPECT_EQ(box.ui.openedDocuments,
            (std::vector<std::wstring>{HelpPagePath(10), HelpPagePath(30), HelpPagePath(2000)}));
}

TEST_F(MainWindowTest, ScriptPageRunsAScriptAndOpensTheEditor) {
  MainForm& f = Open();
  auto click = [&](int id) {
    HWND button = f.Control(id);
    ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
  };
  const std::wstring script = box.Path(L"hallo.vxp");
  test::WriteFileBytes(script, "Meldung Hallo\r\n");
  // The answers are queued in order: the script file for the open prompt, then OK for the box the
  // script shows.
  box.ui.AnswerFile(script).AnswerMessage(MsgResult::Ok);
  click(IDC_SCR_START);
  // Two boxes are recorded: the file prompt, then the script's own message.
  ASSERT_EQ(box.ui.shown.size(), 2u);
  EXPECT_EQ(box.ui.shown[0].title, L"Auszuführendes Skript wählen");
  EXPECT_EQ(box.ui.shown[1].text, L"Hallo");
  // An empty answer stands for a cancelled prompt, after which no script runs.
  box.ui.AnswerFile(L"");
  click(IDC_SCR_START);
  EXPECT_EQ(box.ui.shown.size(), 3u) << "cancel runs nothing";

  click(IDC_SCR_NEW);
  // A new script opens the editor directly, without any prompt.
  HWND editor = ScriptEditorWindow();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(box.ui.shown.size(), 3u) << "a new script asks for no file";
  ::DestroyWindow(editor);
  box.ui.AnswerFile(L"");
  click(IDC_SCR_EDIT);
  ASSERT_EQ(box.ui.shown.size(), 4u);
  // Editing asks for the file first; this prompt is answered empty.
  EXPECT_EQ(box.ui.shown[3].title, L"Varnix-Skript laden");
  ::DestroyWindow(ScriptEditorWindow());
}

TEST_F(MainWindowTest, TabsByKeyboard) {
  MainForm& f = Open();
  auto sysChar = [&](wchar_t c) {
    // WM_SYSCHAR is how an Alt+letter arrives. Upper and lower case both match, since 'u' finds
    // A&ufräumen and 'W' finds &Wiederherstellen.
    MSG m = Msg(f.Tabs(), WM_SYSCHAR, static_cast<WPARAM>(c));
    return f.PreTranslate(m);
  };
  EXPECT_TRUE(sysChar(L'u'));
  EXPECT_EQ(f.CurrentTab(), 3);
  EXPECT_TRUE(sysChar(L'W'));
  EXPECT_EQ(f.CurrentTab(), 4);
  EXPECT_TRUE(sysChar(L'd'));
  EXPECT_EQ(f.CurrentTab(), 6);
  // On the services page the second strip's letters choose its pages.
  EXPECT_TRUE(sysChar(L'p'));
  EXPECT_TRUE(::IsWindowVisible(f.Page(IDD_MAIN_UPDATE)));
  EXPECT_FALSE(::IsWindowVisible(f.Page(IDD_MAIN_OPTIONS)));
  // A letter that belongs to no tab is not used up.
  EXPECT_FALSE(sysChar(L'q')) << "other letters are left to the controls";

  // Ctrl+Tab goes on to the next tab, after the last to the first.
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  MSG tab = Msg(f.Tabs(), WM_KEYDOWN, VK_TAB);
  EXPECT_TRUE(f.PreTranslate(tab));
  // Ctrl is released again so that it does not leak into later messages.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  // From tab 6, the last one, Ctrl+Tab wraps around to tab 1.
  EXPECT_EQ(f.CurrentTab(), 1);
}

}  // namespace
}  // namespace vx
