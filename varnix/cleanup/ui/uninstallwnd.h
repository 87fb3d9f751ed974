#pragma once
// F_CleanDeInst, "Software-Deinstallationsliste aufräumen": every entry of the
// uninstall list (uninstall.h) as a row with a mark shown by its icon ("Gelb0"
// unmarked, "Gelb1" marked). A left click on a row's icon (its first 300 twips)
// toggles the mark, other clicks only select; "&Markierte Einträge löschen"
// (enabled while a row is marked) deletes the marked subkeys and refills.
#include <windows.h>

#include <string>
#include <vector>

#include "varnix/result/ui/marklist.h"

namespace vx {

class F_CleanDeInst : public MarkListDialog {
 public:
  F_CleanDeInst();

  void FillUninstallList();
  void DeleteMarked();

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  void Layout() override;
};

// Puts the window into g_cleanupWindows.uninstallList (InstallCleanupWindows).
void ShowUninstallList();

}  // namespace vx
