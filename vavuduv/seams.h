#pragma once
// The companion's seams to the system. The program installs the real ones
// (vavuduv/ui/platform.h); tests install recorders, so that no test waits for a
// minute, shuts the prefix down or starts the screen saver.
#include <windows.h>

#include <string>
#include <string_view>

namespace vv {

// The wall clock the appointment check compares with (local time).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual SYSTEMTIME Now() = 0;
};

enum class ExitKind { Shutdown, Restart, Logoff };

// Requests whose effect reaches beyond the program. Every function returns 0 on
// success or a system error code.
class SystemRequests {
 public:
  virtual ~SystemRequests() = default;
  // Opens a file through the shell with its default verb, no parameters, no
  // working directory, the default show state, owned by `owner`.
  virtual DWORD ShellOpen(HWND owner, const std::wstring& file) = 0;
  // Starts a command line (program path quoted where needed) with a show state.
  virtual DWORD StartProgram(const std::wstring& commandLine, int show) = 0;
  virtual DWORD RequestExit(ExitKind kind) = 0;
  // The system command that starts the screen saver, sent to `window`.
  virtual DWORD StartScreenSaver(HWND window) = 0;
  virtual bool ScreenSaverActive() = 0;
  virtual DWORD SetScreenSaverActive(bool on) = 0;
  virtual void Beep() = 0;
};

enum class MsgIcon { Stop, Exclamation, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

// Message boxes. helpContext != 0 adds a Help button for that context.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                            MsgButtons buttons = MsgButtons::Ok, bool noIsDefault = false,
                            int helpContext = 0) = 0;
};

}  // namespace vv
