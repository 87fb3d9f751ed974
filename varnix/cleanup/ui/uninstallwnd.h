#pragma once
// F_CleanDeInst, "Software-Deinstallationsliste aufräumen": every entry of the
// uninstall list (uninstall.h) as a row with a mark shown by its icon ("Gelb0"
// unmarked, "Gelb1" marked). A left click on a row's icon (its first 300 twips)
// toggles the mark, other clicks only select; "&Markierte Einträge löschen"
// (enabled while a row is marked) deletes the marked subkeys and refills.
#include <windows.h>

#include <string>
#include <vector>

#include "common/ui/window.h"

namespace vx {

class F_CleanDeInst : public Dialog {
 public:
  ~F_CleanDeInst() override;
  // Modal over owner.
  void Run(HWND owner);
  // Modeless (tests drive it with messages).
  HWND Open(HWND owner);

  // The list as shown: one row per subkey.
  HWND List() const { return ::GetDlgItem(hwnd_, kListId); }
  void FillUninstallList();
  bool IsMarked(int row) const;
  // What a left click at x (pixels from the list's left edge) on the row does.
  void ClickRow(int row, int x);
  void DeleteMarked();

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  static constexpr int kListId = 4100;  // IDC_DEINST_LIST
  void SetMark(int row, bool on);
  void UpdateDeleteButton();
  void Layout();

  void* images_ = nullptr;  // HIMAGELIST
  bool modeless_ = false;
};

// Puts the window into g_cleanupWindows.uninstallList (InstallCleanupWindows).
void ShowUninstallList();

}  // namespace vx
