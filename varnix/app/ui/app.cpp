#include "varnix/app/ui/app.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "common/ui/window.h"
#include "varnix/app/appfunction.h"
#include "varnix/app/startup.h"
#include "varnix/app/ui/dispatch.h"
#include "varnix/app/ui/mainwindow.h"
#include "varnix/apps/appscan.h"
#include "varnix/apps/linksearch.h"
#include "varnix/apps/moveapp.h"
#include "varnix/apps/ui/movedest.h"
#include "varnix/apps/ui/selectapp.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/ui/seltypes.h"
#include "varnix/info/fileinfo.h"
#include "varnix/info/ui/fileinfo.h"
#include "varnix/info/ui/filesize.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/undo.h"
#include "varnix/log/ui/undownd.h"
#include "varnix/monitor/ui/monitorwnd.h"
#include "varnix/optimise/ui/optwindows.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultshow.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/script/script.h"
#include "varnix/script/ui/editor.h"
#include "varnix/script/ui/scriptwindows.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/settings.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"
#include "varnix/sysbackup/sysbackup.h"
#include "varnix/sysbackup/ui/startupwnd.h"
#include "varnix/system/syscheck.h"

namespace vx {

namespace {

std::wstring ExeDir() {
  std::wstring buf(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return buf.substr(0, buf.find_last_of(L'\\'));
}

SettingsContext MakeSettingsContext(const MainForm& main) {
  SettingsContext c;
  c.programDir = g_sys.ProgramDir;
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

MainForm* g_main = nullptr;

// F1 in a window other than the main window opens the help topic of that
// window: its context help id, or the one of the first owner that has one;
// windows owned by the main window get the main window's current context.
bool HandleHelpKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_F1 || !msg.hwnd || !g_main) return false;
  for (HWND w = ::GetAncestor(msg.hwnd, GA_ROOT); w; w = ::GetWindow(w, GW_OWNER)) {
    if (w == g_main->Handle()) {
      ShowHelp(g_main->HelpContext());
      return true;
    }
    if (const DWORD id = ::GetWindowContextHelpId(w)) {
      ShowHelp(static_cast<int>(id));
      return true;
    }
  }
  return false;
}

// Modal loops (dialog boxes, message boxes) pass their messages here first.
LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wp, LPARAM lp) {
  if (code == MSGF_DIALOGBOX && lp && HandleHelpKey(*reinterpret_cast<MSG*>(lp))) return 1;
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// The program's loop: the main window sees its keys first (tab letters, F1,
// released keys), then each top-level window gets the dialog keys (Tab, Alt +
// letter, Enter, Escape) for its controls.
int RunMainLoop(MainForm& main) {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (main.PreTranslate(msg)) continue;
    if (HandleHelpKey(msg)) continue;
    HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && ::IsDialogMessageW(root, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// Scripts reach the program's functions and windows through these; the
// system backup has no window yet, so its hook stays unset (the script says
// that the function is not available).
void InstallScriptHooks() {
  InstallScriptWindows();
  g_scriptHooks.showInfo = [] {
    if (g_main) g_main->ShowInfoBox();
  };
  g_scriptHooks.selectApplication = [](const std::wstring& caption) {
    return SelectApplication(caption, false).result;
  };
  // "SystemSicherung": saved as by "Jetzt &sichern...", with the script's text
  // as the name offered; the window itself is not shown.
  g_scriptHooks.systemBackup = [](const std::wstring& text) {
    SaveSystem(LoadSysSaveSelection(), text);
  };
  g_scriptHooks.startAppFunction = [](int function, bool withoutAsking) { StartAppFunction(function, withoutAsking); };
  g_scriptHooks.openUndoWindow = [] {
    OpenUndoWindowWithHelp(kFunctionUndo);
    // The undo window takes over the main window until it closes; the script
    // waits for that with the user interface working.
    HWND main = MainWindow();
    while (main && ::IsWindow(main) && !::IsWindowEnabled(main)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      TheUi().DoEvents();
    }
  };
  g_scriptHooks.closeMainWindow = [] {
    if (HWND main = MainWindow()) ::PostMessageW(main, WM_CLOSE, 0, 0);
  };
}

// The layers below reach the windows above them only through what is put in
// place here: the result window that the scans open, the cleanup settings
// window and the main-window switch of the cleanup functions, the application
// selection window, the installation monitor's dialog; and the application
// scan's Start-menu and desktop search.
void InstallWindowHandlers() {
  SetResultWindowOpener(&OpenResultWindow);
  InstallCleanupWindows();
  g_appFunctionHooks.selectApplication = &SelectApplication;
  g_appFunctionHooks.openInstallMonitor = &OpenMonitorDialog;
  g_linkSearch = &SearchLinksTo;
  g_systemCheck = &RunSystemCheck;
  SetMoveApplicationHandler(&MoveApplication);
  SetMoveDestinationAsker(&AskMoveDestination);
  SetDirectoryUsageOpener(&OpenDirectoryUsage);
  SetDirectoryInfoOpener(&OpenDirectoryUsage);
  SetUninstallStarter([] { StartAppFunction(kAppDelete, true); });
  SetFileInfoOpener(&OpenFileInfo);
  SetAssociationFinder(&ShellAssociatedProgram);
  SetStartupManagerOpener(&OpenStartupManager);
  InstallScriptHooks();
}

}  // namespace

int RunVarnix(const wchar_t* cmdLine, int showCmd) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  ::OleInitialize(nullptr);

  WinUi ui;
  SetUi(&ui);
  InstallWindowHandlers();
  int exitCode = 0;
  try {
    InitProcessValues(ExeDir());

    MainForm main;
    if (!main.Create()) return 1;
    SetMainWindow(main.Handle());
    g_main = &main;
    HHOOK helpHook = ::SetWindowsHookExW(WH_MSGFILTER, &HelpKeyFilter, nullptr,
                                         ::GetCurrentThreadId());
    struct Unhook {
      HHOOK h;
      ~Unhook() {
        if (h) ::UnhookWindowsHookEx(h);
        g_main = nullptr;
      }
    } unhook{helpHook};

    const SettingsContext ctx = MakeSettingsContext(main);
    g_settings = LoadSettings(g_sys.SettingsFile, ctx);
    main.MoveToTwips(g_settings.X, g_settings.Y);
    LoadBilanz();

    if (!LoadExclusionList()) {
      ::DestroyWindow(main.Handle());  // ends at once: nothing is written
      return 1;
    }

    const StartupOutcome out = HandleCommandLine(cmdLine ? cmdLine : L"");
    if (out.openUsage) OpenDirectoryUsage(out.usageArgument, nullptr);
    if (out.endProgram) {
      // Ending from a switch writes no settings.
      ::SetWindowLongPtrW(main.Handle(), GWLP_USERDATA, 0);
      ::DestroyWindow(main.Handle());
      SetUi(nullptr);
      ::OleUninitialize();
      return 0;
    }
    main.SetEndsProgram(true);
    main.Prepare();
    main.LoadSettingsControls();
    main.SelectTab(g_settings.ShowWelcome ? 1 : 2);
    const auto show = [&] {
      ::ShowWindow(main.Handle(), showCmd);
      ::UpdateWindow(main.Handle());
    };
    if (out.openUndo) {
      show();
      g_run.CurrentFunctionTitle = LoadResString(4010);
      OpenUndoWindowWithHelp(7);
    }
    if (out.openEditor) {
      show();
      OpenScriptEditor(main.Handle(), out.editorFile, false);
    }
    if (out.uninstall && ::IsWindow(main.Handle())) StartAppFunction(kAppDelete, true);
    if (out.monitor && ::IsWindow(main.Handle())) {
      show();
      StartMonitor(out.monitorLabel);
    }
    if (::IsWindow(main.Handle())) {  // unless a function has ended the program
      if (out.hideMain)
        ::ShowWindow(main.Handle(), SW_HIDE);
      else
        show();
      exitCode = RunMainLoop(main);
    }
  } catch (...) {
    ReportException("Varnix");
    exitCode = 1;
  }
  SetUi(nullptr);
  ::OleUninitialize();
  return exitCode;
}

}  // namespace vx
