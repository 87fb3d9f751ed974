/*
 * Starts the program. A named mutex allows one instance, so a second start brings the first one's
 * window forward and ends. The first instance sets up the common controls and resolves the work
 * directories. The command line then picks one of three things: the options dialog, a refusal
 * message, or the hidden main window, whose message loop runs until it closes. Exceptions from
 * these steps are reported and give exit code 1.
 */
#include "zelvin/ui/app.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "common/text.h"
#include "common/unique.h"
#include "common/ui/window.h"
#include "zelvin/process.h"
#include "zelvin/ui/mainwnd.h"
#include "zelvin/ui/optionsdlg.h"
#include "zelvin/ui/protocol.h"

namespace vx::zelvin {
namespace {

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> out;
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  // Index 0 is the program path and is skipped. When parsing fails, argv is null and the result is
  // empty, which EvaluateCommandLine turns into Refuse.
  for (int i = 1; argv && i < argc; ++i) out.push_back(argv[i]);
  if (argv) ::LocalFree(argv);
  return out;
}

// Brings the window of a running instance to the front (restored when it is
// minimised). Its title is the program file's name without ".EXE".
void ActivatePreviousInstance(const std::wstring& exeName) {
  std::wstring title = exeName;
  if (Upper(title).find(L".EXE") != std::wstring::npos) title.resize(title.size() - 4);
  struct Search { const std::wstring* title; HWND found; } s{&title, nullptr};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        // Windows of this process are skipped, so the starting instance never finds its own
        // window.
        if (pid == ::GetCurrentProcessId()) return TRUE;
        wchar_t buf[MAX_PATH] = L"";
        if (::GetWindowTextW(h, buf, MAX_PATH) > 0 && EqualsNoCase(buf, *s->title)) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  if (!s.found) return;
  if (::IsIconic(s.found))
    ::ShowWindow(s.found, SW_RESTORE);
  else
    ::BringWindowToTop(s.found);
}

}  // namespace

StartMode EvaluateCommandLine(const std::vector<std::wstring>& args) {
  if (args.empty()) return StartMode::Refuse;
  // The options argument is tested in second place before the first argument is checked. So "x
  // optionen" opens the dialog although "x" is not the client title. All tests ignore case.
  if (args.size() > 1 && EqualsNoCase(args[1], kOptionsArg)) return StartMode::Options;
  if (!EqualsNoCase(args[0], kClientTitle)) return StartMode::Refuse;
  if (args.size() > 1 && EqualsNoCase(args[1], kDebugArg)) return StartMode::Debug;
  return StartMode::Normal;
}

int RunZelvin() {
  ZelvinPaths paths = PathsOfThisProgram();
  // The name comes from the options file's path: the part after ProgramDir, minus its last four
  // characters, uppercased, with ".EXE" appended.
  const std::wstring exeName = Upper(paths.OptionsFile.substr(paths.ProgramDir.size(),
                                                              paths.OptionsFile.size() -
                                                                  paths.ProgramDir.size() - 4)) +
                               L".EXE";
  // One instance: the mutex is named after the program file and lives as long
  // as the process.
  UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, exeName.c_str()));
  // GetLastError is read right after CreateMutexW. A second start exits with 0 before the command
  // line is looked at.
  if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    ActivatePreviousInstance(exeName);
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  try {
    ResolveWorkDirs(paths);
    const StartMode mode = EvaluateCommandLine(Arguments());
    if (mode == StartMode::Options) {
      ShowOptionsDialog(nullptr, paths);
      return 0;
    }
    if (mode == StartMode::Refuse) {
      ::MessageBoxW(nullptr, kOnlyWithVarnix, L"", MB_OK | MB_SETFOREGROUND);
      return 0;
    }
    MainWindow main(paths, mode == StartMode::Debug, ParentProcessId());
    HWND h = main.CreateHidden();
    if (!h) return 1;
    return RunMessageLoop(h);
  } catch (...) {
    ReportException("Zelvin");
    return 1;
  }
}

}  // namespace vx::zelvin
