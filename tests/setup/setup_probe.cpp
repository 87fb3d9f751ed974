// The Windows side of tests/setup/setup_test.sh: drives the installed programs
// and the uninstaller's pages. Each step is one test, picked by the script with
// --gtest_filter; the paths come in environment variables:
//   VX_SETUP_VARNIX       the installed Varnix.exe
//   VX_SETUP_UNINSTALLER  the installed uninstaller; VX_SETUP_DIR its directory
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/text.h"
#include "tests/support/uidriver.h"

namespace vx {
namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = ::GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
  return n && n < std::size(buf) ? std::wstring(buf, n) : std::wstring();
}

// The installed program opens its main window with its pages and ends cleanly
// when it is closed (writing its settings beside itself).
TEST(SetupProbe, InstalledVarnixShowsItsMainWindow) {
  const std::wstring exe = Env(L"VX_SETUP_VARNIX");
  ASSERT_FALSE(exe.empty());
  test::Program p(exe, L"");
  ASSERT_TRUE(p.Started()) << WideToUtf8(exe);
  HWND main = test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain");
  ASSERT_NE(main, nullptr) << "no main window";
  EXPECT_EQ(test::WindowTitle(main), L"Varnix");
  HWND tabs = ::FindWindowExW(main, nullptr, WC_TABCONTROLW, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_GE(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5) << "the main window's pages";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);
}

// A control of the window tree below parent with that class whose text begins
// with prefix.
HWND FindControl(HWND parent, const wchar_t* cls, const std::wstring& prefix) {
  struct Search {
    const wchar_t* cls;
    const std::wstring* prefix;
    HWND found;
  } s{cls, &prefix, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t c[64] = {};
        ::GetClassNameW(h, c, 64);
        if (lstrcmpiW(c, s->cls) == 0 && test::WindowTitle(h).starts_with(*s->prefix)) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Waits until the uninstaller shows the page that holds such a control.
HWND WaitForControl(HWND window, const wchar_t* cls, const std::wstring& prefix) {
  for (int i = 0; i < 200; ++i) {
    if (HWND h = FindControl(window, cls, prefix)) return h;
    ::Sleep(50);
  }
  return nullptr;
}

// The titles of the top-level windows of a process (for a failure message) and
// the first visible one whose title begins with prefix.
struct TopWindows {
  std::wstring titles;
  HWND found = nullptr;
};
TopWindows ListWindows(DWORD pid, const std::wstring& prefix) {
  struct Search {
    DWORD pid;
    const std::wstring* prefix;
    TopWindows result;
  } s{pid, &prefix, {}};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner != s->pid) return TRUE;
        const std::wstring title = test::WindowTitle(h);
        const bool visible = ::IsWindowVisible(h);
        s->result.titles += L" \"" + title + (visible ? L"\"" : L"\" (hidden)");
        if (visible && !s->result.found && title.starts_with(*s->prefix)) s->result.found = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.result;
}

// The uninstaller as a user goes through it: the confirmation page, the page
// about the user's own files with its box ticked, the progress, the last page.
// "_?=" runs it in place (otherwise it restarts itself from a copy in the
// temporary folder and the process started here ends at once).
TEST(SetupProbe, UninstallWithTheBoxTicked) {
  const std::wstring exe = Env(L"VX_SETUP_UNINSTALLER");
  const std::wstring dir = Env(L"VX_SETUP_DIR");
  ASSERT_FALSE(exe.empty());
  test::Program p(exe, L"_?=" + dir);
  ASSERT_TRUE(p.Started());
  // The wizard's title is the caption followed by the page's subcaption.
  TopWindows top;
  for (int i = 0; i < 400 && !top.found; ++i, ::Sleep(50))
    top = ListWindows(p.Pid(), L"Varnix - Deinstallation");
  HWND wizard = top.found;
  ASSERT_NE(wizard, nullptr) << "no uninstaller window; windows of the process:"
                             << WideToUtf8(top.titles);

  ASSERT_NE(WaitForControl(wizard, L"Static", L"Varnix wird aus"), nullptr) << "confirmation page";
  test::PressButton(wizard, IDOK);  // "Weiter >"
  HWND box = WaitForControl(wizard, L"Button", L"Auch diese Dateien entfernen");
  ASSERT_NE(box, nullptr) << "no box for the user's files";
  EXPECT_NE(FindControl(wizard, L"Static", L"Die Deinstallation entfernt die Programme"), nullptr);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "kept unless ticked";
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  test::PressButton(wizard, IDOK);  // "Deinstallieren"

  ASSERT_NE(WaitForControl(wizard, L"Static", L"Varnix wurde mit Ihren eigenen Dateien entfernt"), nullptr)
      << "last page";
  // "Fertig stellen": the page takes the click once it is ready for input.
  int exitCode = -1;
  for (int i = 0; i < 20 && exitCode == -1; ++i) {
    test::PressButton(wizard, IDOK);
    exitCode = p.Wait(500);
  }
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace vx
