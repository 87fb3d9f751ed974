#pragma once
// Recorders behind the companion's seams, and a fixture with a sandboxed program
// folder and desktop.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "vavuduv/seams.h"
#include "vavuduv/ui/companion.h"

namespace vv::test {

class FakeClock : public Clock {
 public:
  // In SYSTEMTIME order: year, month, day of week (1 = Monday), day, hour, and so on. When
  // changing wDay, keep wDayOfWeek consistent with it.
  SYSTEMTIME now{2026, 2, 1, 2, 8, 0, 0, 0};  // Monday, 2 February 2026, 08:00
  SYSTEMTIME Now() override { return now; }
};

// Records every request; each returns `result` (0 = success).
class RecordingSystem : public SystemRequests {
 public:
  // In call order; tests compare the whole list or only the last entry.
  std::vector<std::wstring> calls;  // "open <file>", "start <cmd> <show>", "exit <n>", ...
  // A nonzero value makes every request fail with that code; Beep returns nothing.
  DWORD result = 0;
  // Set by SetScreenSaverActive and reported by ScreenSaverActive, so the toggle command sees its
  // own change.
  bool saverActive = false;

  DWORD ShellOpen(HWND, const std::wstring& file) override { return Log(L"open " + file); }
  DWORD StartProgram(const std::wstring& cmd, int show) override {
    return Log(L"start " + cmd + L" " + std::to_wstring(show));
  }
  DWORD RequestExit(ExitKind kind) override {
    return Log(kind == ExitKind::Shutdown ? L"shutdown" : kind == ExitKind::Restart ? L"restart" : L"logoff");
  }
  DWORD StartScreenSaver(HWND) override { return Log(L"screensaver"); }
  bool ScreenSaverActive() override { return saverActive; }
  DWORD SetScreenSaverActive(bool on) override {
    saverActive = on;
    return Log(on ? L"saver on" : L"saver off");
  }
  void Beep() override { Log(L"beep"); }

 private:
  DWORD Log(std::wstring s) {
    calls.push_back(std::move(s));
    return result;
  }
};

// Holds every argument of one message, so tests can check title, buttons, default button and help
// context.
struct Asked {
  std::wstring text, title;
  MsgIcon icon;
  MsgButtons buttons;
  bool noIsDefault;
  int helpContext;
};

// Answers from a queue; a question without a queued answer fails the test.
class ScriptedPrompter : public Prompter {
 public:
  std::vector<Asked> asked;
  std::deque<MsgResult> answers;
  MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon, MsgButtons buttons,
                    bool noIsDefault, int helpContext) override {
    asked.push_back({std::wstring(text), std::wstring(title), icon, buttons, noIsDefault, helpContext});
    // OK-only messages answer themselves without using the queue, which is why failure reports
    // need no queued answer.
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << vx::WideToUtf8(text);
      // "No" keeps the test running after the failure is recorded.
      return MsgResult::No;
    }
    MsgResult r = answers.front();
    answers.pop_front();
    return r;
  }
};

// Runs this thread's messages until pred() holds or timeoutMs passed.
template <class Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs = 3000) {
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
  const DWORD start = ::GetTickCount();
  // The predicate is checked before any pumping; each round drains all waiting messages, then
  // sleeps 5 ms.
  while (!pred()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
  return true;
}

class CompanionTest : public ::testing::Test {
 protected:
  vx::test::TempDir dir;
  FakeClock clock;
  RecordingSystem system;
  ScriptedPrompter prompter;
  std::unique_ptr<Companion> companion;
  bool ended = false;

  std::wstring ProgramDir() const { return dir / L"Varnix"; }
  std::wstring DesktopDir() const { return dir / L"Desktop"; }
  void SetUp() override {
    vx::test::MakeDirs(ProgramDir());
    vx::test::MakeDirs(DesktopDir());
  }
  void WriteDef(std::string_view bytes) { vx::test::WriteFileBytes(ProgramDir() + L"\\Vavuduv.DEF", bytes); }
  void WriteWecker(std::string_view bytes) { vx::test::WriteFileBytes(ProgramDir() + L"\\Wecker.DEF", bytes); }
  // With no sys given, the recorder is used; MenuStartsARealProgram passes the real requests. A
  // failed Create is reported, but the new companion is returned anyway.
  Companion& Start(bool isNT = false, SystemRequests* sys = nullptr) {
    companion = std::make_unique<Companion>(
        CompanionEnv{ProgramDir(), DesktopDir(), isNT, &clock, sys ? sys : &system, &prompter});
    companion->onEnded = [this] { ended = true; };
    EXPECT_TRUE(companion->Create());
    return *companion;
  }
};

}  // namespace vv::test
