#pragma once
// Shared by the installer probes (the Windows side of tests/installer/*.sh):
// drives the real Varnix.exe of a test prefix through its windows, as a user
// does, from another process. The installed Varnix.exe comes in the
// environment variable VX_VARNIX.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "common/text.h"
#include "tests/support/uidriver.h"
#include "varnix/app/ui/resource.h"

namespace vx::probe {


inline std::wstring Env(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = ::GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
  return n && n < std::size(buf) ? std::wstring(buf, n) : std::wstring();
}

inline std::string U8(const std::wstring& s) { return WideToUtf8(s); }

// The visible control with that id anywhere below the window (the function
// buttons sit on a page inside the main window).
inline HWND VisibleControl(HWND window, int id) {
  struct Search {
    int id;
    HWND found;
  } s{id, nullptr};
  ::EnumChildWindows(
      window,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (::GetDlgCtrlID(h) != s->id || !::IsWindowVisible(h)) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The text of an edit control of another process: GetWindowText reads only
// the caption the window was made with, WM_GETTEXT asks the control.
inline std::wstring ControlText(HWND control) {
  wchar_t buf[1024] = L"";
  ::SendMessageW(control, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// A press of one of the main window's picture buttons, as the button reports
// it to its page (a mouse click from another process cannot take the capture
// that the button's click needs).
inline void PressPictureButton(HWND button) {
  test::PressButton(::GetParent(button), ::GetDlgCtrlID(button));
}

// The titles of the process's visible top-level windows, for a failure message.
inline std::string WindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::wstring titles;
  } s{pid, {}};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner == s->pid && ::IsWindowVisible(h)) s->titles += L" \"" + test::WindowTitle(h) + L"\"";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return "windows of the process:" + U8(s.titles);
}

// Expects a message box or dialog of the process with that title, presses id
// and returns the box's text.
inline std::wstring Answer(test::Program& p, const std::wstring& title, int id, DWORD timeoutMs = 60000) {
  HWND box = test::WaitForWindow(p.Pid(), title, L"#32770", timeoutMs);
  EXPECT_NE(box, nullptr) << "no window " << U8(title) << "; " << WindowsOf(p.Pid());
  if (!box) return L"";
  const std::wstring text = test::MessageBoxText(box);
  test::PressButton(box, id);
  return text;
}

class VarnixProbe : public ::testing::Test {
 protected:
  // Starts Varnix with the arguments; waits for its main window unless a
  // switch asks something before it shows (then WaitForMain later).
  void Start(const std::wstring& args = L"", bool waitForMain = true) {
    const std::wstring exe = Env(L"VX_VARNIX");
    ASSERT_FALSE(exe.empty());
    p_ = std::make_unique<test::Program>(exe, args);
    ASSERT_TRUE(p_->Started()) << U8(exe);
    if (waitForMain) WaitForMain();
  }
  void WaitForMain() {
    main_ = test::WaitForWindow(p_->Pid(), L"Varnix", L"VarnixMain");
    ASSERT_NE(main_, nullptr) << "no main window";
  }
  // Presses function button n of the tab (zero-based) and checks its caption.
  void PressFunction(int tab, int n, const std::wstring& caption) {
    HWND tabs = ::FindWindowExW(main_, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(tabs, nullptr);
    if (::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != tab) test::ClickTab(tabs, tab);
    HWND button = nullptr;
    for (int i = 0; i < 100; ++i, ::Sleep(50)) {
      button = VisibleControl(main_, IDC_MAIN_BUTTON0 + n);
      if (button && test::WindowTitle(button) == caption) break;
    }
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(test::WindowTitle(button), caption);
    PressPictureButton(button);
  }
  // "Komplette Anwendung von der Platte löschen": its selection window.
  void OpenRemovalSelection(HWND& select) {
    ASSERT_NO_FATAL_FAILURE(PressFunction(1, 0, L"Komplette Anwendung von der Platte löschen"));
    select = test::WaitForWindow(p_->Pid(), L"Bitte die zu löschende Anwendung auswählen!", L"#32770");
    ASSERT_NE(select, nullptr) << WindowsOf(p_->Pid());
  }
  void Close() {
    if (!main_) WaitForMain();
    for (int i = 0; i < 100 && !::IsWindowEnabled(main_); ++i) ::Sleep(50);
    ::PostMessageW(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(p_->Wait(), 0);
  }

  // The result window goes on ("&Weiter >>"), the confirmation is answered
  // with "&Löschen!", the report says the deletion is done.
  void DeleteThroughTheResultWindow() {
    HWND result = test::WaitForWindowStartingWith(p_->Pid(), L"Suchergebnisse", 180000);
    ASSERT_NE(result, nullptr) << "no result window; " << WindowsOf(p_->Pid());
    test::PressButton(result, IDOK);
    Answer(*p_, L"Sind Sie sicher?", IDOK);
    const std::wstring report = Answer(*p_, L"Fertig!", IDOK, 120000);
    EXPECT_TRUE(report.starts_with(L"Aktion \"Löschen\" abgeschlossen!")) << U8(report);
  }

  std::unique_ptr<test::Program> p_;
  HWND main_ = nullptr;
};

}  // namespace vx::probe
