// The progress window through the Ui seam, read back from its controls (the null
// graphics driver gives real windows and messages without a display).
#include "varnix/shell/ui/progresswnd.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui/window.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"

namespace vx {
namespace {

// Four step labels for the step list; the step tests expect one list row per entry, so four rows,
// indices 0 to 3.
const std::vector<std::wstring> kFourSteps = {L"Startmenü und Desktop", L"WIN.INI prüfen",
                                              L"Weitere INI-Dateien prüfen",
                                              L"Unbenutzte Schriftarten"};

// EnumChildWindows also visits children of children, so this finds the animation control inside
// its holder frame; the callback returns FALSE to stop as soon as a match is found.
bool HasDescendantOfClass(HWND parent, const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    bool found;
  } s{cls, false};
  ::EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        // lp carries the address of the local Search, which outlives the synchronous enumeration.
        auto* s = reinterpret_cast<Search*>(lp);
        // Class names longer than 63 characters are cut off and would not match; the comparison
        // ignores case.
        wchar_t name[64] = {};
        ::GetClassNameW(h, name, 64);
        if (_wcsicmp(name, s->cls) == 0) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Reads at most 511 characters; longer window text comes back cut off.
std::wstring TextOf(HWND h) {
  wchar_t buf[512] = {};
  ::GetWindowTextW(h, buf, 512);
  return buf;
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  // Closes any progress window the test left open, so that each test starts without one.
  void TearDown() override { ui.ProgressClose(); }

  HWND Wnd() const {
    // With no progress window open this gives nullptr, and GetDlgItem on a null parent then gives
    // null controls.
    ProgressWindow* w = CurrentProgressWindow();
    return w ? w->Handle() : nullptr;
  }
  HWND Ctl(int id) const { return ::GetDlgItem(Wnd(), id); }
  bool Checked(int row) const { return ListView_GetCheckState(Ctl(IDC_PROG_STEPS), row) != 0; }
  bool Selected(int row) const {
    return ListView_GetItemState(Ctl(IDC_PROG_STEPS), row, LVIS_SELECTED) != 0;
  }
  // Panel index 0, 1 and 2 are the Func, Hits and Dest panels of the status bar; the text is
  // copied into a 256-character buffer.
  std::wstring Panel(int index) const {
    wchar_t buf[256] = {};
    ::SendMessageW(Ctl(IDC_PROG_STATUS), SB_GETTEXTW, index, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // Position of a control in the window's client area.
  RECT Place(int id) const {
    // MapWindowPoints treats the RECT as two POINTs and converts both corners from screen to
    // client coordinates.
    RECT r{};
    ::GetWindowRect(Ctl(id), &r);
    ::MapWindowPoints(nullptr, Wnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Animation -1 is passed unless a test asks for another value, and -1 leaves the current
  // animation unchanged (see AnimationZeroOneOrNone); the text is always "Schritt".
  void Update(int step, int animation = -1) {
    ProgressArgs a;
    a.text = L"Schritt";
    a.step = step;
    a.animation = animation;
    ui.ProgressUpdate(a);
  }

  test::Sandbox sandbox;
  WinUi ui;
};

TEST_F(ProgressWindowTest, StepNinetyNineTicksEachStepAndMovesOn) {
  ui.ProgressBegin(L"System wird geprüft...", true, kFourSteps);
  ASSERT_NE(Wnd(), nullptr);
  ASSERT_EQ(ListView_GetItemCount(Ctl(IDC_PROG_STEPS)), 4);
  EXPECT_TRUE(Selected(0));
  // Step 99 ticks the selected row and selects the next one, so three such updates tick rows 0 to
  // 2 and leave row 3 selected.
  for (int i = 0; i < 3; ++i) Update(99);
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(Checked(row)) << row;
    EXPECT_FALSE(Selected(row)) << row;
  }
  EXPECT_FALSE(Checked(3));
  EXPECT_TRUE(Selected(3));
  EXPECT_EQ(CurrentProgressWindow()->CurrentStep(), 3);

  // An explicit step ticks only the one before it; step 0 ticks nothing.
  ui.ProgressBegin(L"x", true, kFourSteps);
  // On a fresh list, step 2 ticks row 1 and selects row 2, while row 0 stays unticked.
  Update(2);
  EXPECT_FALSE(Checked(0));
  EXPECT_TRUE(Checked(1));
  EXPECT_TRUE(Selected(2));
  // Step 0 moves the selection back to row 0 and ticks nothing.
  Update(0);
  EXPECT_TRUE(Selected(0));
  EXPECT_FALSE(Checked(0));
}

// The check state and the selection are changed through the list view messages, and the window
// must undo both, keeping only row 0 selected.
TEST_F(ProgressWindowTest, TheUserCannotTickOrSelectSteps) {
  ui.ProgressBegin(L"x", true, kFourSteps);
  HWND list = Ctl(IDC_PROG_STEPS);
  ListView_SetCheckState(list, 2, TRUE);  // the same notification a click sends
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_FALSE(Checked(2));
  EXPECT_FALSE(Selected(1));
  EXPECT_TRUE(Selected(0));
}

TEST_F(ProgressWindowTest, CaptionIsTheGivenTextOrTheDefault) {
  struct Case {
    std::wstring caption, expected;
  } cases[] = {{L"", L"Vorgang läuft:"}, {L"Prüfe Registrierdatenbank...", L"Prüfe Registrierdatenbank..."}};
  // An empty caption gives the default text "Vorgang läuft:"; any other caption is used as it is.
  for (const Case& c : cases) {
    ui.ProgressBegin(c.caption, true, {});
    EXPECT_EQ(TextOf(Wnd()), c.expected);
  }
  // Created by an update alone, the window keeps its own caption and title default.
  ui.ProgressClose();
  // No ProgressBegin comes first, so this update opens the window itself. Its caption default
  // differs from the one ProgressBegin uses, and the title control takes the text with its CR LF
  // unchanged.
  ProgressArgs a;
  a.text = L"Prüfe Verzeichnis\r\nC:\\Programme";
  ui.ProgressUpdate(a);
  EXPECT_EQ(TextOf(Wnd()), L"Vorgang in Arbeit...");
  EXPECT_EQ(TextOf(Ctl(IDC_PROG_TITLE)), a.text);
}

TEST_F(ProgressWindowTest, ShownOverTheMainWindowAndOutOfTheTaskbar) {
  // A visible top-level STATIC window is registered as the main window, so that the owner of the
  // progress window can be checked against it.
  HWND main = ::CreateWindowExW(0, L"STATIC", L"Varnix", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                640, 480, nullptr, nullptr, nullptr, nullptr);
  // This runs once with a main window and once without; the progress window must have an owner in
  // both cases, but only the first case checks which window that is.
  for (HWND mainWindow : {main, static_cast<HWND>(nullptr)}) {
    SetMainWindow(mainWindow);
    ui.ProgressBegin(L"x", true, kFourSteps);
    // ProgressBegin creates the window hidden, and only the first ProgressUpdate shows it.
    EXPECT_FALSE(::IsWindowVisible(Wnd())) << "shown by the first update only";
    Update(-1);
    EXPECT_TRUE(::IsWindowVisible(Wnd()));
    HWND owner = ::GetWindow(Wnd(), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    if (mainWindow) {
      EXPECT_EQ(owner, main);
    }
    const LONG_PTR style = ::GetWindowLongPtrW(Wnd(), GWL_STYLE);
    // There is no system menu and no minimize or maximize box, so the title bar offers no close or
    // resize button.
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    // An owned window without WS_EX_APPWINDOW gets no taskbar button.
    EXPECT_EQ(::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    ui.ProgressClose();
    // ProgressClose must also clear the pointer that CurrentProgressWindow returns.
    EXPECT_EQ(CurrentProgressWindow(), nullptr);
  }
  // Clears the global main window, so that later tests do not get this destroyed window as an
  // owner.
  SetMainWindow(nullptr);
  ::DestroyWindow(main);
}

TEST_F(ProgressWindowTest, AnimationZeroOneOrNone) {
  ui.ProgressBegin(L"x", true, {});
  ProgressWindow* w = CurrentProgressWindow();
  // Right after ProgressBegin, animation 0 is already running in an animate control.
  EXPECT_EQ(w->Animation(), 0) << "animation 0 starts with the window";
  EXPECT_TRUE(HasDescendantOfClass(Wnd(), ANIMATE_CLASSW));
  Update(-1, 1);
  EXPECT_EQ(w->Animation(), 1);
  EXPECT_TRUE(HasDescendantOfClass(Wnd(), ANIMATE_CLASSW));
  Update(-1, -1);
  EXPECT_EQ(w->Animation(), 1) << "-1 leaves it playing";
  // Any value other than -1, 0 or 1 (here 2) stops the animation and removes the animate control,
  // but the sunken frame stays.
  Update(-1, 2);
  EXPECT_EQ(w->Animation(), -1);
  EXPECT_FALSE(HasDescendantOfClass(Wnd(), ANIMATE_CLASSW));
  EXPECT_NE(Ctl(IDC_PROG_FRAME), nullptr) << "the empty frame stays";
  // Animation 0 then creates a new animate control.
  Update(-1, 0);
  EXPECT_EQ(w->Animation(), 0);
  EXPECT_TRUE(HasDescendantOfClass(Wnd(), ANIMATE_CLASSW));
}

// The clips are ours: the system's control must be able to open and play them.
TEST_F(ProgressWindowTest, BothClipsOpenInTheAnimationControl) {
  // This parent is never shown; it only has to exist for the animate control.
  HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                  nullptr, nullptr, nullptr);
  for (int animation : {0, 1}) {
    clAnimate anim;
    ASSERT_TRUE(anim.Create(parent, 15, 15, 46, 46));
    // AnimationClip turns the animation number into the clip resource id that pPlay opens.
    EXPECT_TRUE(anim.pPlay(AnimationClip(animation))) << "animation " << animation;
    anim.pStop();
    anim.Destroy();
    // Destroy must remove the animate child again, or the next pass would find two.
    EXPECT_FALSE(HasDescendantOfClass(parent, ANIMATE_CLASSW));
  }
  clAnimate missing;
  ASSERT_TRUE(missing.Create(parent, 0, 0, 46, 46));
  // Resource id 999 does not exist, so pPlay must report failure.
  EXPECT_FALSE(missing.pPlay(999));
  // The ids match IDR_ANIM_SEARCH and IDR_ANIM_BROOM, and any other animation number gives 0.
  EXPECT_EQ(AnimationClip(0), 101);
  EXPECT_EQ(AnimationClip(1), 100);
  EXPECT_EQ(AnimationClip(2), 0);
  ::DestroyWindow(parent);
}

TEST_F(ProgressWindowTest, StopButtonAndEscapeRequestCancel) {
  ui.ProgressBegin(L"x", true, kFourSteps);
  Update(-1);
  HWND stop = Ctl(IDCANCEL);
  // The stop button has the id IDCANCEL, which lets the dialog keys turn Escape into a press of
  // it.
  EXPECT_EQ(TextOf(stop), L"&Abbrechen");

  ::SendMessageW(stop, BM_CLICK, 0, 0);
  EXPECT_TRUE(g_run.CancelRequested);
  Update(99);
  // Any ProgressUpdate clears CancelRequested, so a stop has to be checked before the next update.
  EXPECT_FALSE(g_run.CancelRequested) << "every update forgets an untested stop";

  ::SetFocus(stop);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
  // DoEvents delivers the posted WM_KEYDOWN; without it the Escape key would still sit in the
  // queue.
  ui.DoEvents();
  EXPECT_TRUE(g_run.CancelRequested) << "Escape";

  // Disabled, neither the button nor Escape stops anything.
  ProgressArgs a;
  // Only stopEnabled is set here, with 0 to disable the button.
  a.stopEnabled = 0;
  ui.ProgressUpdate(a);
  EXPECT_FALSE(::IsWindowEnabled(stop));
  ::SendMessageW(stop, BM_CLICK, 0, 0);
  ::PostMessageW(Wnd(), WM_KEYDOWN, VK_ESCAPE, 1);
  ui.DoEvents();
  EXPECT_FALSE(g_run.CancelRequested);

  ui.ProgressBegin(L"x", true, {});
  // The handle taken before the second ProgressBegin still works here, because ProgressBegin on an
  // open window keeps the same window.
  EXPECT_TRUE(::IsWindowEnabled(stop)) << "ProgressBegin sets the button";
}

TEST_F(ProgressWindowTest, StatusPanelsAndHitCounter) {
  // ProgressBegin reads these globals: panel 0 shows the function title with its first letter made
  // upper case, and panel 2 shows the target path.
  g_run.CurrentFunctionTitle = L"überprüfen";
  g_run.TargetPath = L"C:\\Programme\\Alt";
  ui.ProgressBegin(L"x", true, {});
  // Panel 1 stays empty while the hit count is 0.
  EXPECT_EQ(Panel(0), L"Überprüfen");
  EXPECT_EQ(Panel(1), L"");
  EXPECT_EQ(Panel(2), L"C:\\Programme\\Alt");

  for (int i = 0; i < 3; ++i) ui.ProgressHit(false);
  // HitCount counts every hit at once, but panel 1 is only redrawn later, so the loop below pumps
  // messages for up to one second.
  EXPECT_EQ(CurrentProgressWindow()->HitCount(), 3);
  // Hits in quick succession are drawn together a moment later.
  for (DWORD until = ::GetTickCount() + 1000; Panel(1) != L"3" && ::GetTickCount() < until;) {
    PumpMessages();
    ::Sleep(10);
  }
  EXPECT_EQ(Panel(1), L"3");
  // ProgressHit(true) resets the count and empties the panel. The single hit after it is expected
  // to show "1" without pumping any messages.
  ui.ProgressHit(true);
  EXPECT_EQ(Panel(1), L"");
  ui.ProgressHit(false);
  EXPECT_EQ(Panel(1), L"1");

  ProgressArgs a;
  // resetHits clears the counter as ProgressHit(true) does.
  a.resetHits = true;
  ui.ProgressUpdate(a);
  EXPECT_EQ(Panel(1), L"");
  ui.ProgressHit(false);
  ui.ProgressBegin(L"y", true, {});
  EXPECT_EQ(Panel(1), L"") << "ProgressBegin resets the counter";

  // Tooltip of the stop button.
  HWND tips = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        // EnumThreadWindows lists only top-level windows, and the tooltip is a top-level window
        // owned by the progress window, so the owner check finds it.
        wchar_t cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0 && ::GetWindow(h, GW_OWNER) ==
                                                       CurrentProgressWindow()->Handle()) {
          *reinterpret_cast<HWND*>(lp) = h;
          // Returning FALSE ends the enumeration with the handle stored.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tips));
  ASSERT_NE(tips, nullptr);
  wchar_t text[128] = {};
  TTTOOLINFOW ti{};
  // The tool is looked up by the progress window plus the stop button's handle as its id; the text
  // comes back in the 128-character buffer.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = Wnd();
  ti.uId = reinterpret_cast<UINT_PTR>(Ctl(IDCANCEL));
  ti.lpszText = text;
  ::SendMessageW(tips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(text, L"Laufenden Prozeß stoppen");
}

// stepsHeight is steps × lineHeight × 1.3 rounded (1 × 13 × 1.3 = 16.9 gives 17), and titleTop is
// stepsHeight + 36 (17 + 36 = 53). Hidden or empty steps give 0 and a titleTop of 90.
TEST(ProgressLayoutTest, TitleBelowTheStepListOrAtNinety) {
  struct Case {
    int steps, lineHeight;
    bool visible;
    int stepsHeight, titleTop;
  } cases[] = {
      {4, 13, true, 68, 104},  // 4 * 13 * 1.3 = 67.6
      {6, 16, true, 125, 161},  // 124.8
      {1, 13, true, 17, 53},
      {4, 13, false, 0, 90},
      {0, 13, true, 0, 90},
  };
  for (const Case& c : cases) {
    ProgressLayout l = ComputeProgressLayout(c.steps, c.lineHeight, c.visible);
    EXPECT_EQ(l.stepsHeight, c.stepsHeight) << c.steps << " x " << c.lineHeight;
    EXPECT_EQ(l.titleTop, c.titleTop) << c.steps << " x " << c.lineHeight;
  }
}

TEST_F(ProgressWindowTest, HidingTheStepsMovesTheTitleUp) {
  ui.ProgressBegin(L"x", true, kFourSteps);
  HWND list = Ctl(IDC_PROG_STEPS);
  EXPECT_TRUE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE);
  const RECT listPlace = Place(IDC_PROG_STEPS);
  // The list starts 12 pixels down, and the title sits 36 below the list's height, as
  // ComputeProgressLayout gives for a visible list.
  EXPECT_EQ(listPlace.top, 12);
  const int stepsHeight = listPlace.bottom - listPlace.top;
  EXPECT_EQ(Place(IDC_PROG_TITLE).top, stepsHeight + 36);
  RECT withSteps{};
  ::GetWindowRect(Wnd(), &withSteps);

  ProgressArgs a;
  a.hideSteps = true;
  ui.ProgressUpdate(a);
  EXPECT_FALSE(::IsWindowVisible(list));
  // Hidden steps put the title at 90, the value ComputeProgressLayout gives with no visible steps,
  // and the controls must then still run title, bar and stop button from top to bottom.
  EXPECT_EQ(Place(IDC_PROG_TITLE).top, 90);
  EXPECT_LT(Place(IDC_PROG_TITLE).bottom, Place(IDC_PROG_BAR).top);
  EXPECT_LT(Place(IDC_PROG_BAR).bottom, Place(IDCANCEL).top);

  // An update after a begin without steps hides the empty list as well.
  ui.ProgressBegin(L"x", true, {});
  // The empty step list is only hidden by the next update, not by ProgressBegin itself.
  Update(-1);
  EXPECT_FALSE(::IsWindowVisible(list));
  EXPECT_EQ(Place(IDC_PROG_TITLE).top, 90);
}

}  // namespace
}  // namespace vx
