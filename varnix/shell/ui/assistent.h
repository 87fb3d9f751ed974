#pragma once
// Assistent: the explanation balloon the main window shows beside a touched
// function button. A window class of its own ("Assistent") holding a
// borderless, read-only, multi-line edit field with a yellow background. The
// window's shape is cut from its background picture (a generated balloon): every
// pixel of the picture's background colour is outside the window.
//
// While hidden it is a child of the window it was created in. The first time it
// shows text it is detached: made a top-level window owned by that window, so it
// floats above other windows; a text id of 0 (or an empty text) hands it back.
#include <windows.h>

#include <string>
#include <string_view>

#include "common/ui/window.h"

namespace vx {

inline constexpr wchar_t kAssistentClass[] = L"Assistent";

class Assistent {
 public:
  static bool Register();
  static HWND Create(HWND parent);
  static Assistent* From(HWND hwnd);

  HWND hwnd() const { return hwnd_; }
  HWND TextBox() const { return edit_; }
  bool IsDetached() const { return formerParent_ != nullptr; }

  // Hides the balloon, then shows the text of string-table entry textId at
  // x, y (twips, screen coordinates). textId 0 or an empty text: stays hidden
  // and is handed back to its former parent when detached.
  void ShowAssistant(int textId, int xTwips, int yTwips);
  // The same with the text itself; "§" starts a new line.
  void ShowAssistantText(std::wstring_view text, int xTwips, int yTwips);

  // Generated balloon picture of the given size: a rounded yellow body with a
  // tail at the lower left, on kBalloonMaskColour.
  static HBITMAP MakeBalloonPicture(int width, int height);
  static constexpr COLORREF kBalloonMaskColour = RGB(255, 0, 255);
  static constexpr int kTailHeight = 16;
  static constexpr int kMargin = 8;

 private:
  friend LRESULT CALLBACK OwnedWindowProc<Assistent>(HWND, UINT, WPARAM, LPARAM);
  static constexpr char kWindowName[] = "Assistent";
  explicit Assistent(HWND h) : hwnd_(h) {}
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void OnCreate();
  void OnDestroy();
  void Paint(HDC dc);
  void Hide();
  void Detach();
  void Reattach();
  void FitToText(const std::wstring& text);
  void SetBackPicture(HBITMAP picture);

  HWND hwnd_;
  HWND edit_ = nullptr;
  HWND formerParent_ = nullptr;
  HBITMAP picture_ = nullptr;
  HBRUSH yellow_ = nullptr;
};

// The window region of a picture: every pixel not of maskColour. Caller owns it.
HRGN RegionFromPicture(HBITMAP picture, COLORREF maskColour);

}  // namespace vx
