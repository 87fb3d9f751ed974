/*
 * Wraps Win32 calls behind the clock, system-request and prompter interfaces, and adds two text
 * helpers. Each system request returns 0 on success or a Win32 error code, so a caller can pass a
 * failure to SystemErrorText for display. The prompter chooses its owner at call time.
 */
#include "vavuduv/ui/platform.h"

#include <shellapi.h>

namespace vv {

SYSTEMTIME LocalClock::Now() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return t;
}

DWORD RealSystem::ShellOpen(HWND owner, const std::wstring& file) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(owner, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success, e.g. 42 gives 0 here, while a small value
  // comes back unchanged as the error code.
  if (result > 32) return 0;
  // The old results 0..32 are error codes of their own; 0 means out of memory.
  return result == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<DWORD>(result);
}

DWORD RealSystem::StartProgram(const std::wstring& commandLine, int show) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command-line buffer, so it gets a writable copy of the const
  // argument.
  std::wstring cmd = commandLine;
  // On failure the error comes from GetLastError; on success both handles are closed at once, so
  // the started program is neither waited for nor tracked.
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return ::GetLastError();
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 0;
}

DWORD RealSystem::RequestExit(ExitKind kind) {
  // Any kind other than Shutdown or Restart falls through to a log-off.
  const UINT flags = kind == ExitKind::Shutdown  ? EWX_SHUTDOWN
                     : kind == ExitKind::Restart ? EWX_REBOOT
                                                 : EWX_LOGOFF;
  return ::ExitWindowsEx(flags, 0) ? 0 : ::GetLastError();
}

// The screen saver is started by sending SC_SCREENSAVE to `window`; nothing reports failure, so
// the result is always 0.
DWORD RealSystem::StartScreenSaver(HWND window) {
  ::SendMessageW(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  return 0;
}

bool RealSystem::ScreenSaverActive() {
  BOOL on = FALSE;
  // True only if the query succeeds and the screen saver is enabled.
  return ::SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &on, 0) && on;
}

DWORD RealSystem::SetScreenSaverActive(bool on) {
  return ::SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, on ? TRUE : FALSE, nullptr,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
             ? 0
             : ::GetLastError();
}

void RealSystem::Beep() { ::MessageBeep(MB_OK); }

MsgResult BoxPrompter::Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                               MsgButtons buttons, bool noIsDefault, int helpContext) {
  const std::wstring t(text), c(title);
  MSGBOXPARAMSW p{};
  p.cbSize = sizeof p;
  HWND active = ::GetActiveWindow();
  // The thread's active window, such as an open dialog, owns the box when there is one; otherwise
  // the SetOwner window does, which may still be null.
  p.hwndOwner = active ? active : owner_;
  p.hInstance = ::GetModuleHandleW(nullptr);
  p.lpszText = t.c_str();
  p.lpszCaption = c.c_str();
  p.dwStyle = MB_SETFOREGROUND |
              (icon == MsgIcon::Stop          ? MB_ICONSTOP
               : icon == MsgIcon::Exclamation ? MB_ICONEXCLAMATION
                                              : MB_ICONINFORMATION) |
              (buttons == MsgButtons::YesNo ? MB_YESNO : MB_OK) |
              (noIsDefault ? MB_DEFBUTTON2 : 0) | (helpContext ? MB_HELP : 0);
  // A nonzero helpContext both adds the Help button and becomes the context id sent with WM_HELP.
  p.dwContextHelpId = static_cast<DWORD_PTR>(helpContext);
  switch (::MessageBoxIndirectW(&p)) {
    case IDYES: return MsgResult::Yes;
    case IDNO: return MsgResult::No;
    // Anything but Yes or No, including IDOK and a failed call returning 0, maps to Ok.
    default: return MsgResult::Ok;
  }
}

std::wstring SystemErrorText(DWORD error) {
  wchar_t* buf = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  // Without system text the fallback is "Fehler " plus the number, e.g. "Fehler 1234".
  std::wstring s = n ? std::wstring(buf, n) : L"Fehler " + std::to_wstring(error);
  // The buffer is freed before trailing CR, LF and spaces are cut from the copy.
  if (buf) ::LocalFree(buf);
  while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L' ')) s.pop_back();
  return s;
}

std::wstring ShortTime(const SYSTEMTIME& t) {
  wchar_t buf[64];
  int n = ::GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, buf, 64);
  // GetTimeFormatW counts the terminating null, so n - 1 characters are kept; a result of 0 or 1
  // gives an empty string.
  return n > 1 ? std::wstring(buf, n - 1) : std::wstring();
}

}  // namespace vv
