#pragma once
// sdButton: the flat picture button of the main window. A window class of its
// own ("sdButton"), so it can be created by CreateWindowEx or named in a dialog
// template; the window owns its state (sdButton::From gives it back).
//
// Notifications to the parent:
//   WM_COMMAND  (id, BN_CLICKED)           Click: released inside after a press
//   WM_NOTIFY   code kSdnTouched, NMSDTOUCH touched flag: the pointer came onto
//               the button (true), left it or a press ended (false)
//
// Drawing states: 0 flat, 1 raised (touched or focused), 3 pressed, 4 disabled.
// While touched the button holds the mouse capture, so that leaving it is seen.
#include <windows.h>

#include <string>

#include "common/ui/window.h"

namespace vx {

inline constexpr wchar_t kSdButtonClass[] = L"sdButton";
inline constexpr UINT kSdnTouched = 0x0A01;  // WM_NOTIFY code

struct NMSDTOUCH {
  NMHDR hdr;
  BOOL touched;
};

enum SdState : int { kSdFlat = 0, kSdRaised = 1, kSdPressed = 3, kSdDisabled = 4 };

class sdButton {
 public:
  static bool Register();
  // Creates a visible child; the caption is the window text.
  static HWND Create(HWND parent, int id, const RECT& rect, const std::wstring& caption,
                     DWORD extraStyle = 0);
  static sdButton* From(HWND hwnd);

  HWND hwnd() const { return hwnd_; }
  // Pictures stay the caller's: they must outlive the button.
  void SetPicture(HICON icon);
  void SetActivePicture(HICON icon);
  void SetBackPicture(HBITMAP bitmap);
  void SetBackColor(COLORREF colour);
  void SetIconRight(bool right);
  bool IconRight() const { return iconRight_; }

  int State() const { return state_; }
  bool IsTouched() const { return touched_; }
  bool IsPressed() const { return pressed_; }
  // The icon the given state shows: ActivePicture in every state but 0 when set.
  HICON IconFor(int state) const;

  // Releases the capture, clears the touched flag and draws state 0 unless the
  // button has the focus.
  void Flatten();

 private:
  friend LRESULT CALLBACK OwnedWindowProc<sdButton>(HWND, UINT, WPARAM, LPARAM);
  static constexpr char kWindowName[] = "sdButton";
  explicit sdButton(HWND h);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void OnMouseMove(WPARAM keys, POINT pt);
  void OnButtonDown();
  void OnButtonUp(POINT pt);
  void OnCaptureLost();
  void OnFocus(bool got);
  void OnEnable(bool on);
  void Paint(HDC dc);
  void DrawState(int state);
  bool Inside(POINT pt) const;
  void NotifyTouched(bool touched);
  void NotifyClick();

  HWND hwnd_;
  HICON picture_ = nullptr;
  HICON activePicture_ = nullptr;
  HBITMAP backPicture_ = nullptr;
  COLORREF backColor_;
  bool iconRight_ = false;
  int state_ = kSdFlat;
  bool touched_ = false;
  bool pressed_ = false;
  bool leftWhilePressed_ = false;
  bool hasFocus_ = false;
  bool releasing_ = false;  // our own ReleaseCapture: not a lost capture
};

// A simple generated icon (a filled disc of the given colour on a transparent
// square); the caller destroys it with DestroyIcon.
HICON MakeDiscIcon(int size, COLORREF colour);

}  // namespace vx
