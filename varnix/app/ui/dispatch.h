#pragma once
// The function buttons of the main window: what a pressed button starts, the
// help contexts and sound files that belong to a button, and what the
// button's pop-up menu offers. Tabs are counted from 1 as the window shows
// them (1 welcome, 2 applications, 3 cleanup, 4 restore, 5 optimise,
// 6 services); buttons from 0 in the order of the string table.
#include <string>

namespace vx {

// The functions the buttons start. They live in their own modules; tests put
// recorders in their place.
struct MainFunctionHooks {
  void (*startAppFunction)(int function, bool withoutAsking);
  void (*runCleanupFunction)(int index);
  void (*openUndoWindow)(int functionState);
  void (*showBilanz)();
  // Disables or enables the main window around the optimisation windows; the
  // main window registers it when it is created.
  void (*enableMainWindow)(bool enabled);
  // The optimisation windows; the network window answers true when the user
  // chose to uninstall a control file (named in TargetPath).
  void (*openCacheSettings)();
  void (*openBootOptions)();
  bool (*openNetSettings)();
};
extern MainFunctionHooks g_mainFunctions;

// The system backup window and the start-up program manager (opened from the
// optimisation tab on Windows NT); tests put recorders in their place.
struct SystemWindowHooks {
  void (*openSystemBackup)();
  void (*openStartupManager)();
};
extern SystemWindowHooks g_systemWindows;

// The log and undo window (OpenUndoWindow) with the help topic of its function.
void OpenUndoWindowWithHelp(int functionState);

// Steps of a button press after the click sound: CancelRequested and the
// application name of the session are cleared, CurrentFunctionTitle becomes
// the caption, and the button's function runs.
void RunFunctionButton(int tab, int button, const std::wstring& caption);

// String-table id of the button's caption; its explanation is the id + 1.
inline int ButtonTextId(int tab, int button) { return tab * 1000 + button * 10; }

// Help contexts: the tab's page, and a touched button.
inline int TabHelpContext(int tab) { return tab * 10; }
inline int ButtonHelpContext(int tab, int button) { return tab * 10 + button + 980; }
inline constexpr int kScriptHelpContext = 2000;

// "TLK" + (tab * 100 + button) + ".WAV", the spoken explanation of a button.
std::wstring TalkFileName(int tab, int button);

// Whether the pop-up menu of the button offers "&Einstellungen...": the
// application functions with a scan (delete, move, monitored installation)
// and the file scans (unnecessary files, duplicates, fonts).
bool OffersScanSettings(int tab, int button);
// The FunctionState "&Einstellungen..." sets before it opens the settings
// window: the template kind follows from it (4 duplicates, otherwise the
// deletion templates).
int ScanSettingsFunctionState(int tab, int button);
// "&Einstellungen...": FunctionState as above, then the settings window even
// when NoSettingsDialog is on.
void OpenButtonScanSettings(int tab, int button);

}  // namespace vx
