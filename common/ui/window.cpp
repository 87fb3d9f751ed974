/*
 * Implements the window layer. Window forwards text, check-box and rectangle calls to the held
 * handle. Dialog ties a C++ object to a template dialog through DWLP_USER and routes messages to
 * its virtual handlers. The remaining functions are free helpers: class registration, two message
 * loops, resource strings and twip conversion.
 */
#include "common/ui/window.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace vx {

// GetWindowTextLengthW counts without the terminator, so the buffer gets one more; the count
// GetWindowTextW really copies may be smaller and trims it.
std::wstring Window::Text() const {
  int n = ::GetWindowTextLengthW(hwnd_);
  std::wstring s(n + 1, L'\0');
  n = ::GetWindowTextW(hwnd_, s.data(), n + 1);
  s.resize(n);
  return s;
}

void Window::SetText(std::wstring_view text) const {
  ::SetWindowTextW(hwnd_, std::wstring(text).c_str());
}

std::wstring Window::ItemText(int id) const { return Window(Item(id)).Text(); }

void Window::SetItemText(int id, std::wstring_view text) const {
  ::SetDlgItemTextW(hwnd_, id, std::wstring(text).c_str());
}

bool Window::IsChecked(int id) const { return ::IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }

void Window::SetChecked(int id, bool on) const {
  ::CheckDlgButton(hwnd_, id, on ? BST_CHECKED : BST_UNCHECKED);
}

RECT Window::Rect() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return r;
}

INT_PTR Dialog::DoModal(HWND owner, int templateId) {
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                           &Dialog::Proc, reinterpret_cast<LPARAM>(this));
}

HWND Dialog::Create(HWND owner, int templateId) {
  return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                              &Dialog::Proc, reinterpret_cast<LPARAM>(this));
}

// Messages before WM_INITDIALOG find nothing in DWLP_USER and get FALSE. From WM_INITDIALOG on,
// the Dialog passed as creation parameter is stored there and hwnd_ is set before OnInit runs.
INT_PTR CALLBACK Dialog::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    Dialog* self = nullptr;
    if (msg == WM_INITDIALOG) {
      self = reinterpret_cast<Dialog*>(lp);
      self->hwnd_ = h;
      ::SetWindowLongPtrW(h, DWLP_USER, lp);
      return self->OnInit();
    }
    self = reinterpret_cast<Dialog*>(::GetWindowLongPtrW(h, DWLP_USER));
    if (!self) return FALSE;
    switch (msg) {
      case WM_COMMAND:
        return self->OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      case WM_NOTIFY:
        return self->OnNotify(reinterpret_cast<NMHDR*>(lp));
      default: {
        bool handled = false;
        INT_PTR r = self->OnMessage(msg, wp, lp, handled);
        // FALSE leaves unhandled messages to the default dialog processing.
        if (!handled) return FALSE;
        // These messages return their answer (a brush, a flag) directly; all
        // others through DWLP_MSGRESULT.
        switch (msg) {
          case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
          case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
          case WM_CTLCOLORSTATIC: case WM_COMPAREITEM: case WM_VKEYTOITEM:
          case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
            return r;
        }
        ::SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
        return TRUE;
      }
    }
  } catch (...) {
    ReportException("Dialog");
    return FALSE;
  }
}

bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A class already registered counts as success, so repeated calls for one class register it
  // once.
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return ::RegisterClassExW(&wc) != 0;
}

void ReportException(const char* where) noexcept {
  try {
    std::exception_ptr e = std::current_exception();
    std::string what = "unbekannt";
    if (e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
      }
    }
    std::fprintf(stderr, "Ausnahme in %s: %s\n", where, what.c_str());
    std::wstring text = L"Interner Fehler: ";
    // Each byte of what() is widened to the code unit of the same value.
    for (char c : what) text.push_back(static_cast<unsigned char>(c));
    ::MessageBoxW(nullptr, text.c_str(), L"Varnix", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (...) {
  }
}

void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is posted again so that an outer loop waiting in GetMessageW also sees it and ends.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // Keys are offered to the target's top-level window for dialog navigation; what
    // IsDialogMessageW takes is not dispatched again.
    HWND top = ::GetAncestor(msg.hwnd, GA_ROOT);
    if (top && ::IsDialogMessageW(top, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

int RunMessageLoop(HWND dialogForKeys) {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (dialogForKeys && ::IsDialogMessageW(dialogForKeys, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

std::wstring LoadResString(int id) {
  const wchar_t* p = nullptr;
  // With buffer size 0, LoadStringW stores a read-only pointer into the resource and returns the
  // length; the text is not NUL-terminated, hence the explicit length.
  int n = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&p), 0);
  return n > 0 ? std::wstring(p, n) : std::wstring();
}

int TwipsPerPixelX() {
  HDC dc = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, dc);
  // 1440 twips make an inch: 96 dpi gives 15, 120 dpi gives 12; 15 is used when no resolution is
  // reported.
  return dpi > 0 ? 1440 / dpi : 15;
}

int TwipsPerPixelY() {
  HDC dc = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? 1440 / dpi : 15;
}

// Division truncates, then clamps: at 15 twips per pixel, 300 twips give 20 pixels, and 10 twips
// give 0, raised to 1.
int TwipsToPxX(int twips) { return std::max(1, twips / TwipsPerPixelX()); }
int TwipsToPxY(int twips) { return std::max(1, twips / TwipsPerPixelY()); }

}  // namespace vx
