#pragma once
// "Bei Windows-Start automatisch gestartete Programme" (F_AutoStart): every
// entry Windows starts by itself (startupmgr.h) as a row with a mark shown by
// its icon ("Gelb0" unmarked, "Gelb1" marked); a left click on the icon (the
// first 300 twips) toggles it, "&Markierte Einträge löschen" removes the marked
// entries through the deletion operations. Below the list WinStart.BAT is shown
// and can be saved, created or deleted.
#include <windows.h>

#include <string>
#include <vector>

#include "varnix/result/ui/marklist.h"
#include "varnix/sysbackup/startupmgr.h"

namespace vx {

class F_AutoStart : public MarkListDialog {
 public:
  F_AutoStart();
  // The entry a row shows (rows can be sorted).
  const StartupEntry& EntryOf(int row) const;

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  void Layout() override;

 private:
  void Fill();
  void LoadWinStart();
  void DeleteMarked();
  void SaveBatch();
  void DeleteBatch();

  std::vector<StartupEntry> entries_;
  std::wstring batchPath_;
  bool loading_ = false;
};

// Opens the window modally over the active window (the main window or the
// boot options window).
void OpenStartupManager();

}  // namespace vx
