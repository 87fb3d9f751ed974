#pragma once
// The main window: the single event loop of the program. Closing it runs the
// shutdown (settings written back) whatever the reason; it never refuses.
#include <windows.h>

namespace vx {

class MainForm {
 public:
  static constexpr wchar_t kClassName[] = L"VarnixMain";
  static constexpr wchar_t kTitle[] = L"Varnix";

  bool Create();  // hidden
  HWND Handle() const { return hwnd_; }
  // Position in twips (the settings file stores X and Y in twips).
  void MoveToTwips(int x, int y);
  void PositionTwips(int& x, int& y) const;
  void SizeTwips(int& w, int& h) const;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void OnClose();
  void OnPaint();

  HWND hwnd_ = nullptr;
};

}  // namespace vx
