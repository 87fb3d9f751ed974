// The picture button and the balloon as real windows under the null graphics
// driver, driven by mouse messages; the parent records what it is told.
#include "varnix/shell/ui/sdbutton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/shell/ui/assistent.h"

namespace vx {
namespace {

// Any id works, as long as Recorder and the notifications agree on it.
constexpr int kButtonId = 1234;

// Parent window that records the button's notifications: "T1"/"T0" for Touched,
// "C" for Click.
struct Recorder {
  // A plain window procedure has no instance, so the log is reached through a static pointer. It
  // is null outside a test, so messages during teardown record nothing.
  static std::vector<std::string>* log;
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY && log) {
      auto* n = reinterpret_cast<NMHDR*>(lp);
      // Only Touched from this button is recorded; the parent gets other WM_NOTIFY codes too.
      if (n->code == kSdnTouched && n->idFrom == kButtonId)
        log->push_back(reinterpret_cast<NMSDTOUCH*>(lp)->touched ? "T1" : "T0");
    }
    if (msg == WM_COMMAND && LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED && log)
      log->push_back("C");
    return ::DefWindowProcW(h, msg, wp, lp);
  }
};
std::vector<std::string>* Recorder::log = nullptr;

class SdButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ASSERT needs RegisterWindowClass to succeed in every SetUp, not only the first.
    ASSERT_TRUE(RegisterWindowClass(L"VxSdTestParent", &Recorder::Proc));
    parent_ = ::CreateWindowExW(0, L"VxSdTestParent", L"Test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(parent_);
    Recorder::log = &log_;
    // The button spans client coordinates 0 to 199 by 0 to 49, and its long caption has to wrap.
    button_ = sdButton::Create(parent_, kButtonId, RECT{10, 10, 210, 60},
                               L"Komplette Anwendung von der Platte löschen");
    ASSERT_TRUE(button_);
    b_ = sdButton::From(button_);
    ASSERT_TRUE(b_);
  }
  void TearDown() override {
    Recorder::log = nullptr;
    ::DestroyWindow(parent_);
  }
  // Messages go straight to the button in its own client coordinates; keys carries MK_LBUTTON to
  // act as a drag.
  void Move(int x, int y, WPARAM keys = 0) {
    ::SendMessageW(button_, WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
  }
  void Down(int x, int y) { ::SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Up(int x, int y) { ::SendMessageW(button_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

  HWND parent_ = nullptr, button_ = nullptr;
  sdButton* b_ = nullptr;
  std::vector<std::string> log_;
};

// Entering raises the button and takes the capture, and leaving flattens it and gives the capture
// up, with exactly one Touched each way.
TEST_F(SdButtonTest, TouchRaisesAndCapturesLeavingFlattens) {
  EXPECT_EQ(b_->State(), kSdFlat);
  Move(20, 20);
  EXPECT_EQ(b_->State(), kSdRaised);
  EXPECT_EQ(::GetCapture(), button_);
  Move(30, 25);  // still inside: Touched is raised once only
  // x = 500 lies outside, so Flatten runs.
  Move(500, 25);
  EXPECT_EQ(b_->State(), kSdFlat);
  EXPECT_NE(::GetCapture(), button_);
  EXPECT_EQ(log_, (std::vector<std::string>{"T1", "T0"}));
}

// OnButtonUp sends Touched(false) before Click and leaves the button raised.
TEST_F(SdButtonTest, PressAndReleaseInsideClicks) {
  Move(20, 20);
  Down(20, 20);
  EXPECT_EQ(b_->State(), kSdPressed);
  Up(20, 20);
  EXPECT_EQ(b_->State(), kSdRaised);
  EXPECT_EQ(log_, (std::vector<std::string>{"T1", "T0", "C"})) << "Touched(false) comes first";
}

TEST_F(SdButtonTest, MovingOutWhilePressedShowsRaisedAndReleaseOutsideDoesNotClick) {
  Move(20, 20);
  Down(20, 20);
  // x = −5 arrives as a negative coordinate and counts as outside. While pressed, crossing the
  // edge only changes the drawing and sends no Touched.
  Move(-5, 20, MK_LBUTTON);
  EXPECT_EQ(b_->State(), kSdRaised);
  Move(20, 20, MK_LBUTTON);
  EXPECT_EQ(b_->State(), kSdPressed) << "moving back shows pressed again";
  Move(300, 20, MK_LBUTTON);
  // The release outside sends only Touched(false): the state goes to 0 and the capture is
  // released.
  Up(300, 20);
  EXPECT_EQ(b_->State(), kSdFlat);
  EXPECT_NE(::GetCapture(), button_);
  EXPECT_EQ(log_, (std::vector<std::string>{"T1", "T0"})) << "no Click";
}

// Keyboard: Enter and the space bar press the button like a push button (the
// dialog keys must leave Enter to it), other keys do nothing; a disabled button
// takes no key.
TEST_F(SdButtonTest, EnterAndSpaceClickLikeAPushButton) {
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
    // wParam is 0 in the MSG and lParam 0 in the WM_KEYDOWN below, so neither has bit 30 set and
    // both count as a first press, not a repeat.
    MSG m{button_, WM_KEYDOWN, key, 0};
    EXPECT_TRUE(::SendMessageW(button_, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&m)) &
                DLGC_WANTMESSAGE);
    log_.clear();
    ::SendMessageW(button_, WM_KEYDOWN, key, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"C"})) << key;
    ::SendMessageW(button_, WM_KEYDOWN, key, 1 << 30);  // auto-repeat
    EXPECT_EQ(log_.size(), 1u) << "a held key clicks once";
  }
  // Tab is not claimed, so the dialog can still move the focus with it.
  MSG tab{button_, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_FALSE(::SendMessageW(button_, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) &
               DLGC_WANTMESSAGE);
  log_.clear();
  ::EnableWindow(button_, FALSE);
  ::SendMessageW(button_, WM_KEYDOWN, VK_RETURN, 0);
  // A disabled button is in state 4, and the WM_KEYDOWN branch refuses that state.
  EXPECT_TRUE(log_.empty());
}

// Disabling a touched button must also drop its capture.
TEST_F(SdButtonTest, DisabledDrawsStateFourAndEnablingFlattens) {
  Move(20, 20);
  ::EnableWindow(button_, FALSE);
  EXPECT_EQ(b_->State(), kSdDisabled);
  EXPECT_NE(::GetCapture(), button_);
  ::EnableWindow(button_, TRUE);
  EXPECT_EQ(b_->State(), kSdFlat);
}

TEST_F(SdButtonTest, ActivePictureOnlyWhenSetAndNotFlat) {
  // Both icons are the test's and outlive the button, which is destroyed before them.
  HICON pic = MakeDiscIcon(32, RGB(0, 0, 255));
  HICON active = MakeDiscIcon(32, RGB(255, 0, 0));
  ASSERT_TRUE(pic && active);
  b_->SetPicture(pic);
  // No active picture yet, so every state shows the plain one.
  for (int s : {kSdFlat, kSdRaised, kSdPressed, kSdDisabled}) EXPECT_EQ(b_->IconFor(s), pic) << s;
  b_->SetActivePicture(active);
  EXPECT_EQ(b_->IconFor(kSdFlat), pic);
  for (int s : {kSdRaised, kSdPressed, kSdDisabled}) EXPECT_EQ(b_->IconFor(s), active) << s;

  // Every state paints without trouble, icon at the right as well.
  HDC screen = ::GetDC(nullptr);
  // The memory DC with a 200 × 50 bitmap is the size of the button, so WM_PRINTCLIENT has
  // something to draw into.
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 50);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  b_->SetIconRight(true);
  // The move makes the button raised, so the print below paints the active picture at the right
  // edge.
  Move(20, 20);
  ::SendMessageW(button_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::DestroyWindow(button_);
  ::DestroyIcon(pic);
  ::DestroyIcon(active);
}

class AssistentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent only needs to exist, so it uses the default window procedure.
    ASSERT_TRUE(RegisterWindowClass(L"VxAsTestParent", &::DefWindowProcW));
    parent_ = ::CreateWindowExW(0, L"VxAsTestParent", L"Varnix", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(parent_);
    // The balloon starts as a child of the parent; DetachesOnFirstShow checks this.
    hwnd_ = Assistent::Create(parent_);
    ASSERT_TRUE(hwnd_);
    a_ = Assistent::From(hwnd_);
    ASSERT_TRUE(a_);
  }
  void TearDown() override {
    ::DestroyWindow(hwnd_);
    ::DestroyWindow(parent_);
  }
  // Reads the balloon's edit field, at most 511 characters.
  std::wstring Text() const {
    wchar_t buf[512] = {};
    ::GetWindowTextW(a_->TextBox(), buf, 512);
    return buf;
  }
  // The size in screen pixels, taken from the window rectangle.
  SIZE Size() const {
    RECT rc;
    ::GetWindowRect(hwnd_, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  }

  HWND parent_ = nullptr, hwnd_ = nullptr;
  Assistent* a_ = nullptr;
};

TEST_F(AssistentTest, SectionSignsBecomeLinesAndTheBalloonGrowsWithThem) {
  a_->ShowAssistantText(L"Eine Zeile", 0, 0);
  const SIZE one = Size();
  EXPECT_EQ(::SendMessageW(a_->TextBox(), EM_GETLINECOUNT, 0, 0), 1);

  // Each § becomes a CR LF, so three parts give three edit lines. The position is in twips: if
  // TwipsPerPixelX gives 15, then 1500 twips is 100 pixels.
  a_->ShowAssistantText(L"Erste Zeile§Zweite Zeile§Dritte Zeile", 1500, 3000);
  EXPECT_EQ(Text(), L"Erste Zeile\r\nZweite Zeile\r\nDritte Zeile");
  EXPECT_EQ(::SendMessageW(a_->TextBox(), EM_GETLINECOUNT, 0, 0), 3);
  const SIZE three = Size();
  EXPECT_GT(three.cy, one.cy);
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
  RECT rc;
  ::GetWindowRect(hwnd_, &rc);
  EXPECT_EQ(rc.left, 1500 / TwipsPerPixelX());
  EXPECT_EQ(rc.top, 3000 / TwipsPerPixelY());

  // The edit field is read-only and has no border.
  const LONG style = ::GetWindowLongW(a_->TextBox(), GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_FALSE(style & WS_BORDER);
}

TEST_F(AssistentTest, ALongExplanationWrapsInsteadOfRunningAcrossTheScreen) {
  a_->ShowAssistantText(
      L"Verschieben eines Verzeichnisses mit Korrektur aller Verweise, damit die Anwendung an "
      L"der neuen Position wieder läuft",
      0, 0);
  // Without wrapping, this one line would be far wider than 400 pixels.
  EXPECT_LE(Size().cx, 400);
  EXPECT_GT(::SendMessageW(a_->TextBox(), EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(AssistentTest, DetachesOnFirstShowAndIdZeroHandsItBack) {
  EXPECT_EQ(::GetParent(hwnd_), parent_);
  // The first show makes the balloon a top-level window, still owned by the former parent.
  a_->ShowAssistantText(L"Hilfe", 0, 0);
  EXPECT_TRUE(a_->IsDetached());
  EXPECT_EQ(::GetAncestor(hwnd_, GA_PARENT), ::GetDesktopWindow());
  EXPECT_EQ(::GetWindow(hwnd_, GW_OWNER), parent_);

  // Id 0 hides the balloon and makes it a child of the parent again, with WS_CHILD back on.
  a_->ShowAssistant(0, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(hwnd_));
  EXPECT_FALSE(a_->IsDetached());
  EXPECT_EQ(::GetParent(hwnd_), parent_);
  EXPECT_TRUE(::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD);

  a_->ShowAssistantText(L"", 0, 0);  // an empty text is the same as id 0
  EXPECT_FALSE(::IsWindowVisible(hwnd_));
  EXPECT_EQ(::GetParent(hwnd_), parent_);
}

TEST_F(AssistentTest, ShapeIsCutFromThePictureBackground) {
  // The checked points assume the 120 × 60 picture: the body near the top middle, a cut corner at
  // 0,0, and the tail at the lower left.
  HBITMAP pic = Assistent::MakeBalloonPicture(120, 60);
  ASSERT_TRUE(pic);
  // Pixels in the mask colour are left out of the region, which gives the balloon its outline.
  HRGN rgn = RegionFromPicture(pic, Assistent::kBalloonMaskColour);
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(::PtInRegion(rgn, 60, 20)) << "the body";
  EXPECT_FALSE(::PtInRegion(rgn, 0, 0)) << "the rounded corner is cut away";
  EXPECT_FALSE(::PtInRegion(rgn, 110, 55)) << "beside the tail";
  EXPECT_TRUE(::PtInRegion(rgn, 16, 48)) << "the tail";
  ::DeleteObject(rgn);
  ::DeleteObject(pic);
}

}  // namespace
}  // namespace vx
