#pragma once
// Choosing the scan settings before a scan: the current template of the kind the
// function uses, the script's overrides, and the settings window "Dateitypen
// auswählen" unless a script runs or the user switched the question off.
#include <string>

namespace vx {

// What the cleanup functions need from windows that lie outside the Ui seam.
// The cleanup windows (varnix/cleanup/ui/seltypes.h, InstallCleanupWindows)
// fill these in at start-up; unset members show nothing (the settings window
// counts as cancelled). Tests swap single members and put them back.
struct CleanupWindowHooks {
  // Shows "Dateitypen auswählen" modally over the main window. True when the
  // user pressed "&Weiter  >>": the window has then set g_templateTypes and
  // g_excludedDirs and saved g_currentTemplate.
  bool (*selectFileTypes)();
  // Enables or disables the main window while a function runs.
  void (*enableMainWindow)(bool enabled);
  // Shows "Software-Deinstallationsliste aufräumen" modally over the main window.
  void (*uninstallList)();
};
extern CleanupWindowHooks g_cleanupWindows;

// 1. the templates are listed; 2. g_currentTemplate = [Templates] value of the
// kind's key ("DDuplikate" while FunctionState is 4, else "LLöschen"); 3. while a
// script runs with a template name, the first template of either kind whose name
// without its kind letter equals it (ignoring case) becomes current; 4. the
// template is loaded. 5. Without force, while a script runs or NoSettingsDialog
// is on: no window, CancelRequested cleared, the script's file types (when set)
// replace the template's and its "VerzeichnisseNicht" directories join the
// excluded ones for this scan. 6. Otherwise the window: cancelled, it sets
// CancelRequested; with "&Weiter  >>" CancelRequested is cleared and the template
// becomes the kind's current one in [Templates].
// The caller checks CancelRequested afterwards.
void SelectScanSettings(bool force);

}  // namespace vx
