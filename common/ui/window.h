#pragma once
// Thin window layer: a non-owning Window, a Dialog base over .rc templates with
// virtual handlers, the message loop and small control helpers. No layout
// engine, no callback framework. Exceptions never cross the platform: every
// procedure here catches them and reports through ReportException.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>

namespace vx {

class Window {
 public:
  Window() = default;
  explicit Window(HWND h) : hwnd_(h) {}
  HWND Handle() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }
  HWND Item(int id) const { return ::GetDlgItem(hwnd_, id); }
  std::wstring Text() const;
  void SetText(std::wstring_view text) const;
  std::wstring ItemText(int id) const;
  void SetItemText(int id, std::wstring_view text) const;
  bool IsChecked(int id) const;
  void SetChecked(int id, bool on) const;
  void Show(int cmd = SW_SHOW) const { ::ShowWindow(hwnd_, cmd); }
  void Enable(int id, bool on) const { ::EnableWindow(Item(id), on); }
  RECT Rect() const;

 protected:
  HWND hwnd_ = nullptr;
};

// Dialog from a resource template. Modal: DoModal; the handlers return TRUE when
// they handled the message.
class Dialog : public Window {
 public:
  virtual ~Dialog() = default;
  INT_PTR DoModal(HWND owner, int templateId);
  HWND Create(HWND owner, int templateId);  // modeless
  void End(INT_PTR result) { ::EndDialog(hwnd_, result); }

 protected:
  virtual BOOL OnInit() { return TRUE; }
  virtual BOOL OnCommand(int /*id*/, int /*code*/, HWND /*ctl*/) { return FALSE; }
  virtual BOOL OnNotify(NMHDR* /*hdr*/) { return FALSE; }
  virtual INT_PTR OnMessage(UINT /*msg*/, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
  }

 private:
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
};

// Registers a window class once; controls that own their object register
// OwnedWindowProc<T>.
bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon = nullptr,
                         HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

// Last-resort report of an exception caught at a window or thread entry.
void ReportException(const char* where) noexcept;

// Window procedure of a control class whose window owns its object: T(hwnd) is
// made at WM_NCCREATE and deleted at WM_NCDESTROY; in between every message goes
// to T::Handle. T names itself in T::kWindowName for the exception report and
// befriends this template when its constructor is private.
template <class T>
LRESULT CALLBACK OwnedWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    if (msg == WM_NCCREATE)
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new T(h)));
    auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
      ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      delete self;
      return ::DefWindowProcW(h, msg, wp, lp);
    }
    if (self) return self->Handle(msg, wp, lp);
  } catch (...) {
    ReportException(T::kWindowName);
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

// Runs pending messages without blocking (the "let events run" of long operations).
void PumpMessages();
// Runs the loop until WM_QUIT; returns its exit code.
int RunMessageLoop(HWND dialogForKeys = nullptr);

// Loads a string of the string table.
std::wstring LoadResString(int id);

// Device-independent positions: the settings store twips.
int TwipsPerPixelX();
int TwipsPerPixelY();
// A length in twips as whole pixels, never less than one (a margin, a column).
int TwipsToPxX(int twips);
int TwipsToPxY(int twips);

}  // namespace vx
