#pragma once
// The real seams: the local clock, the system's requests and message boxes.
#include <windows.h>

#include "vavuduv/seams.h"

namespace vv {

class LocalClock : public Clock {
 public:
  SYSTEMTIME Now() override;
};

class RealSystem : public SystemRequests {
 public:
  DWORD ShellOpen(HWND owner, const std::wstring& file) override;
  DWORD StartProgram(const std::wstring& commandLine, int show) override;
  DWORD RequestExit(ExitKind kind) override;
  DWORD StartScreenSaver(HWND window) override;
  bool ScreenSaverActive() override;
  DWORD SetScreenSaverActive(bool on) override;
  void Beep() override;
};

// Message boxes owned by the active window of the thread, else by `owner`; a
// Help button sends WM_HELP with the context number to that owner.
class BoxPrompter : public Prompter {
 public:
  explicit BoxPrompter(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                    MsgButtons buttons, bool noIsDefault, int helpContext) override;

 private:
  HWND owner_;
};

// The system's text for an error code (without the trailing line break).
std::wstring SystemErrorText(DWORD error);
// Short time format of the user's locale ("08:00" in German).
std::wstring ShortTime(const SYSTEMTIME& t);

}  // namespace vv
