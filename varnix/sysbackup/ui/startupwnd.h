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

#include "common/ui/window.h"
#include "varnix/sysbackup/startupmgr.h"

namespace vx {

class F_AutoStart : public Dialog {
 public:
  ~F_AutoStart() override;
  void Run(HWND owner);
  HWND Open(HWND owner);  // modeless, for tests

  HWND List() const { return Item(18100); }  // IDC_AS_LIST
  bool IsMarked(int row) const;
  void ClickRow(int row, int x);
  // The entry a row shows (rows can be sorted).
  const StartupEntry& EntryOf(int row) const;

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void Fill();
  void LoadWinStart();
  void SetMark(int row, bool on);
  void UpdateDeleteButton();
  void DeleteMarked();
  void SaveBatch();
  void DeleteBatch();
  void Layout();

  std::vector<StartupEntry> entries_;
  std::wstring batchPath_;
  bool loading_ = false;
  bool modeless_ = false;
  void* images_ = nullptr;  // HIMAGELIST
};

// Opens the window modally over the active window (the main window or the
// boot options window).
void OpenStartupManager();

}  // namespace vx
