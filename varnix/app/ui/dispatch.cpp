/*
 * Turns a press of a main-window function button into the call it starts, always going through the
 * two hook tables so that tests can swap every target. RunFunctionButton clears the run's cancel
 * flag and the session's application name, sets the title, then switches on tab and button. Tab 5
 * goes through RunOptimisation, which disables the main window, sets FunctionState, opens one
 * settings window and enables the main window again. The other functions map a tab and button to a
 * sound file name, to whether the scan settings are offered, and to the FunctionState those
 * settings use.
 */
#include "varnix/app/ui/dispatch.h"

#include "varnix/app/appfunction.h"
#include "varnix/app/startup.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/ui/bilanzwnd.h"
#include "varnix/log/ui/undownd.h"
#include "varnix/optimise/ui/optwindows.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/sysbackup/ui/startupwnd.h"
#include "varnix/sysbackup/ui/sysbackupwnd.h"

namespace vx {
namespace {

void RunCleanup(int index) { RunCleanupFunction(index); }

void EnableMain(bool enabled) {
  if (g_mainFunctions.enableMainWindow) g_mainFunctions.enableMainWindow(enabled);
}

// Tab 5: each window works on the system settings while the main window waits.
void RunOptimisation(int button) {
  // FunctionState per button: 0 gives 8, 1 gives 9, 2 gives 11.
  constexpr int kStates[] = {8, 9, 11};
  // Out-of-range buttons return before EnableMain(false), so the main window is never left
  // disabled.
  if (button < 0 || button > 2) return;
  EnableMain(false);
  g_run.FunctionState = kStates[button];
  bool uninstall = false;
  switch (button) {
    case 0:
      if (g_mainFunctions.openCacheSettings) g_mainFunctions.openCacheSettings();
      break;
    case 1:
      // NT has no boot options of this kind: the start-up programs instead.
      if (g_sys.IsWindowsNT) g_systemWindows.openStartupManager();
      else if (g_mainFunctions.openBootOptions) g_mainFunctions.openBootOptions();
      break;
    case 2:
      // A missing network hook counts as "no uninstall".
      uninstall = g_mainFunctions.openNetSettings && g_mainFunctions.openNetSettings();
      break;
  }
  // The main window is enabled again before the uninstall starts, so the removal runs with the
  // main window back in use.
  EnableMain(true);
  // "Datei deinstallieren" of the network window: the file is in TargetPath.
  if (uninstall) g_mainFunctions.startAppFunction(0, true);
}

}  // namespace

void OpenUndoWindowWithHelp(int functionState) {
  OpenUndoWindow(functionState);
  // The log window disables the main window and is its one enabled popup: F1
  // there opens the topic of its function.
  HWND main = MainWindow();
  HWND undo = main ? ::GetWindow(main, GW_ENABLEDPOPUP) : nullptr;
  // With no enabled popup, GetWindow answers the main window itself, and the comparison skips that
  // case. The topic is the base plus the state, for example kFunctionHelpBase + 7 for the deletion
  // undo.
  if (undo && undo != main) ::SetWindowContextHelpId(undo, kFunctionHelpBase + functionState);
}

SystemWindowHooks g_systemWindows = {&OpenSystemBackup, &OpenStartupManager};

// Initialisers follow the field order of MainFunctionHooks. enableMainWindow stays null until the
// main window registers it, so EnableMain does nothing before then.
MainFunctionHooks g_mainFunctions = {
    &StartAppFunction, &RunCleanup, &OpenUndoWindowWithHelp, &ShowBilanz, nullptr,
    [] { OpenCacheSettings(MainWindow()); }, [] { OpenBootOptions(MainWindow()); },
    [] { return OpenNetSettings(MainWindow()); }};

void RunFunctionButton(int tab, int button, const std::wstring& caption) {
  g_run.CancelRequested = false;
  g_logSession.ApplicationName.clear();
  g_run.CurrentFunctionTitle = caption;
  // Tabs other than 2 to 5, and unlisted buttons of tab 4, do nothing.
  switch (tab) {
    case 2:
      g_mainFunctions.startAppFunction(button, false);
      break;
    case 3:
      g_mainFunctions.runCleanupFunction(button);
      break;
    case 4:
      switch (button) {
        case 0: g_mainFunctions.openUndoWindow(6); break;
        case 1: g_mainFunctions.openUndoWindow(7); break;
        case 2: g_mainFunctions.openUndoWindow(13); break;
        case 3: g_mainFunctions.showBilanz(); break;
        case 4: g_systemWindows.openSystemBackup(); break;
      }
      break;
    case 5:
      RunOptimisation(button);
      break;
  }
}

std::wstring TalkFileName(int tab, int button) {
  // For example, tab 3 and button 2 give 302, so the name is TLK302.WAV.
  return L"TLK" + std::to_wstring(tab * 100 + button) + L".WAV";
}

bool OffersScanSettings(int tab, int button) {
  if (tab == 2) return button == 0 || button == 1 || button == 3;
  if (tab == 3) return button == 1 || button == 2 || button == 4;
  return false;
}

int ScanSettingsFunctionState(int tab, int button) {
  // The key is tab * 10 + button, for example tab 3 and button 2 give 32, which gives 4. Every
  // pair not listed, including those that don't offer the menu entry, falls to 3.
  switch (tab * 10 + button) {
    case 20: case 23: case 34: return 0;
    case 21: return 1;
    case 32: return 4;
    default: return 3;
  }
}

void OpenButtonScanSettings(int tab, int button) {
  g_run.FunctionState = ScanSettingsFunctionState(tab, button);
  SelectScanSettings(true);
}

}  // namespace vx
