/*
 * Runs the whole program from start to exit. It sets up the common controls and OLE, installs a
 * WinUi as the program's UI, and creates the main window. Settings are loaded only after that
 * window exists, because the settings context needs the window's size. Then come the balance data,
 * the exclusion list and the command line, and the message loop runs until the main window is
 * destroyed. Each path that reaches the end of RunVarnix clears the UI pointer and balances
 * OleInitialize.
 */
#include "varnix/shell/ui/app.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "common/ui/window.h"
#include "varnix/log/bilanz.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/settings.h"
#include "varnix/shell/startup.h"
#include "varnix/shell/ui/mainwindow.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"

namespace vx {

namespace {

// The result is the folder of the running executable, without a trailing backslash. If the path
// holds no backslash, find_last_of gives npos and substr returns the whole path.
std::wstring ExeDir() {
  std::wstring buf(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return buf.substr(0, buf.find_last_of(L'\\'));
}

// Settings get the screen and window sizes in twips. For example, a screen 15360 twips wide and a
// window 9600 twips wide give centredX 2880 and maxX 5760.
SettingsContext MakeSettingsContext(const MainForm& main) {
  SettingsContext c;
  c.programDir = g_sys.ProgramDir;
  // This is true only when the system button face is exactly RGB(192,192,192).
  c.buttonFaceLightGrey = ::GetSysColor(COLOR_BTNFACE) == RGB(192, 192, 192);
  c.haveTalkFiles = FileExists(JoinPath(g_sys.ProgramDir, L"TLK*.WAV"));
  c.haveTouchSound = FileExists(JoinPath(g_sys.ProgramDir, L"TOUCH.WAV"));
  int w = 0, h = 0;
  main.SizeTwips(w, h);
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX();
  const int screenH = ::GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY();
  c.centredX = (screenW - w) / 2;
  c.centredY = (screenH - h) / 2;
  c.maxX = screenW - w;
  c.maxY = screenH - h;
  return c;
}

}  // namespace

int RunVarnix(const wchar_t* cmdLine, int showCmd) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  ::OleInitialize(nullptr);

  WinUi ui;
  SetUi(&ui);
  int exitCode = 0;
  try {
    // Process values need the executable's folder. g_sys.ProgramDir and SettingsFile are read from
    // here on.
    InitProcessValues(ExeDir());

    MainForm main;
    if (!main.Create()) return 1;
    SetMainWindow(main.Handle());

    // The context measures the created window, so it must come after main.Create().
    const SettingsContext ctx = MakeSettingsContext(main);
    g_settings = LoadSettings(g_sys.SettingsFile, ctx);
    main.MoveToTwips(g_settings.X, g_settings.Y);
    LoadBilanz();

    // DestroyWindow sends no WM_CLOSE, so MainForm::OnClose does not run and no settings or
    // balance are saved.
    if (!LoadExclusionList()) {
      ::DestroyWindow(main.Handle());  // ends at once: nothing is written
      return 1;
    }

    const StartupOutcome out = HandleCommandLine(cmdLine ? cmdLine : L"");
    if (out.endProgram) {
      // Ending from a switch writes no settings.
      ::SetWindowLongPtrW(main.Handle(), GWLP_USERDATA, 0);
      ::DestroyWindow(main.Handle());
      SetUi(nullptr);
      ::OleUninitialize();
      return 0;
    }
    // Without this the window stays hidden, since Create makes it without WS_VISIBLE.
    if (!out.hideMain) {
      ::ShowWindow(main.Handle(), showCmd);
      ::UpdateWindow(main.Handle());
    }
    exitCode = RunMessageLoop();
  } catch (...) {
    // Any exception from start-up or the loop ends up here with exit code 1.
    ReportException("Varnix");
    exitCode = 1;
  }
  SetUi(nullptr);
  ::OleUninitialize();
  return exitCode;
}

}  // namespace vx
