#pragma once
// Drives the real programs from a system test: starts a program, finds its
// top-level windows by title, reads message boxes and presses their buttons.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace vx::test {

class Program {
 public:
  // Starts exe with the command-line text args (after the program name).
  Program(const std::wstring& exe, const std::wstring& args);
  ~Program();  // kills the process if it still runs
  DWORD Pid() const { return pi_.dwProcessId; }
  // Exit code, or -1 when the process has not ended within timeoutMs.
  int Wait(DWORD timeoutMs = 20000);
  bool Started() const { return pi_.hProcess != nullptr; }

 private:
  PROCESS_INFORMATION pi_{};
};

// Visible top-level window of the process with that title (and class, when
// given); waits up to timeoutMs.
HWND WaitForWindow(DWORD pid, const std::wstring& title, const wchar_t* cls = nullptr,
                   DWORD timeoutMs = 20000);
// Text and title of a message box window.
std::wstring MessageBoxText(HWND box);
std::wstring WindowTitle(HWND h);
// Presses the button with that id (IDOK, IDYES, ...) of a dialog or message box.
void PressButton(HWND dialog, int id);

// A visible top-level window of the process whose title begins with prefix
// (titles that carry a changing part, "Suchergebnisse: ...").
HWND WaitForWindowStartingWith(DWORD pid, const std::wstring& prefix, DWORD timeoutMs = 20000);

// Tree views: an item's text, and every item in tree order with its text
// indented two blanks per level. Both work for a tree of another process too.
std::wstring TreeViewText(HWND tree, HTREEITEM item);
std::vector<std::pair<std::wstring, HTREEITEM>> TreeViewItems(HWND tree);
// Clicks the tab with that index of a tab control (also of another process),
// as a user does: the control selects it and tells its parent.
void ClickTab(HWND tabs, int index);

}  // namespace vx::test
