/*
 * Sets up and runs the main window. Create registers the class and passes this through
 * lpCreateParams. Proc stores that pointer in GWLP_USERDATA on WM_NCCREATE and forwards later
 * messages to OnMessage. A close request goes through OnClose, which saves the settings and the
 * balance, closes the progress window and destroys the window. WM_DESTROY then posts the quit
 * message that ends the message loop. Positions and sizes are converted between pixels and the
 * twips the settings use.
 */
#include "varnix/shell/ui/mainwindow.h"

#include "common/ui/window.h"
#include "varnix/log/bilanz.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/settings.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/resource.h"

namespace vx {

namespace {
// The window has no WS_THICKFRAME, so the user cannot resize it from this size.
constexpr int kWidth = 640, kHeight = 460;  // pixels
}

bool MainForm::Create() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(kClassName, &MainForm::Proc,
                      ::LoadIconW(inst, MAKEINTRESOURCEW(IDI_VARNIX)));
  // Without WS_VISIBLE the window is created hidden. RunVarnix decides whether to show it.
  hwnd_ = ::CreateWindowExW(0, kClassName, kTitle,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, inst, this);
  return hwnd_ != nullptr;
}

// Integer division truncates, for example 2880 twips at 15 twips per pixel gives 192 pixels.
void MainForm::MoveToTwips(int x, int y) {
  ::SetWindowPos(hwnd_, nullptr, x / TwipsPerPixelX(), y / TwipsPerPixelY(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainForm::PositionTwips(int& x, int& y) const {
  RECT r = Window(hwnd_).Rect();
  x = r.left * TwipsPerPixelX();
  y = r.top * TwipsPerPixelY();
}

void MainForm::SizeTwips(int& w, int& h) const {
  RECT r = Window(hwnd_).Rect();
  w = (r.right - r.left) * TwipsPerPixelX();
  h = (r.bottom - r.top) * TwipsPerPixelY();
}

// Messages that arrive before WM_NCCREATE, or after the user data is cleared, go to DefWindowProc.
// Exceptions are caught here so that none leaves the window procedure.
LRESULT CALLBACK MainForm::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    if (msg == WM_NCCREATE) {
      auto* self = static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      self->hwnd_ = h;
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainForm*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) return self->OnMessage(msg, wp, lp);
  } catch (...) {
    ReportException("MainForm");
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

LRESULT MainForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    // Posting the quit message here is what ends RunMessageLoop.
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// Shutdown: settings back to Varnix.INI, then every window closes.
void MainForm::OnClose() {
  // The position is read while the window still exists. When SavePos is off, the X and Y loaded at
  // start-up are written back unchanged.
  if (g_settings.SavePos) PositionTwips(g_settings.X, g_settings.Y);
  SaveSettings(g_sys.SettingsFile, g_settings);
  SaveBilanz();
  // The progress window is closed before the main window is destroyed.
  TheUi().ProgressClose();
  ::DestroyWindow(hwnd_);
}

void MainForm::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  RECT r;
  ::GetClientRect(hwnd_, &r);
  ::SetBkMode(dc, TRANSPARENT);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, L"Varnix \u2013 Systempflege für Windows", -1, &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::EndPaint(hwnd_, &ps);
}

}  // namespace vx
