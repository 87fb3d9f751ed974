/*
 * Lists the entries that ReadUninstallList returns, with each row carrying a mark, and deletes the
 * marked entries through DeleteUninstallEntries. OnInit builds four columns, adds a tooltip and
 * the watermark, centres and lays out the dialog, then fills the list. FillUninstallList clears
 * and rebuilds the rows. DeleteMarked passes the key column of the marked rows to the deletion
 * routine and then refills the list. Layout keeps the list and both buttons fitted to the client
 * area. ShowUninstallList runs the dialog, passing it MainWindow().
 */
#include "varnix/cleanup/ui/uninstallwnd.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "common/ui/controls.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/ui/resource.h"
#include "varnix/cleanup/uninstall.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

F_CleanDeInst::F_CleanDeInst()
    : MarkListDialog(IDD_CLEANDEINST, IDC_DEINST_LIST, IDC_DEINST_DELETE) {}

BOOL F_CleanDeInst::OnInit() {
  PrepareList();
  ListView lv(List());
  lv.InsertColumn(0, L"Bezeichnung", TwipsToPxX(3000));
  lv.InsertColumn(1, L"Schlüssel", TwipsToPxX(2000));
  lv.InsertColumn(2, L"Uninstall-String", TwipsToPxX(3000));
  lv.InsertColumn(3, L"Weitere Angaben", TwipsToPxX(3000));
  static constexpr ControlTip kTips[] = {
      {IDC_DEINST_DELETE, L"Entfernen der markierten Einträge aus der Registrierung"}};
  AddControlTips(hwnd_, kTips);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  Layout();
  FillUninstallList();
  return TRUE;
}

void F_CleanDeInst::FillUninstallList() {
  Ui& ui = TheUi();
  ui.SetBusy(true);
  HWND list = List();
  ListView lv(list);
  lv.Clear();
  for (const UninstallRow& r : ReadUninstallList()) {
    // The cell order follows the InsertColumn order: name, subkey, uninstall string, other values.
    const int row = lv.AddRow({r.Bezeichnung, r.Schluessel, r.UninstallString, r.WeitereAngaben});
    // Every row starts unmarked, so no marks carry over from before a refill.
    SetMark(row, false);
  }
  if (lv.Count() > 0) {
    // Only columns 0 and 2 get a twip cap. For columns 1 and 3, 0 is passed to AutoSizeColumn.
    static constexpr std::array<int, 4> kMaxTwips = {3000, 0, 6000, 0};
    for (int c = 0; c < 4; ++c) AutoSizeColumn(list, c, kMaxTwips[c] ? TwipsToPxX(kMaxTwips[c]) : 0);
    // The first row is selected only when the list is not empty.
    lv.SetSelected(0, true);
  }
  UpdateDeleteButton();
  ui.SetBusy(false);
}

void F_CleanDeInst::DeleteMarked() {
  ListView lv(List());
  std::vector<std::wstring> keys;
  for (int i = 0; i < lv.Count(); ++i)
    if (IsMarked(i)) keys.push_back(lv.CellText(i, 1));
  // If nothing is marked or the confirmation is declined, the list and the registry stay as they
  // were.
  if (keys.empty() || !DeleteUninstallEntries(keys)) return;
  FillUninstallList();
  ::EnableWindow(::GetDlgItem(hwnd_, IDC_DEINST_DELETE), FALSE);
}

BOOL F_CleanDeInst::OnCommand(int id, int code, HWND ctl) {
  // Only the delete button is handled here. Every other command, Cancel included, goes to
  // MarkListDialog.
  if (id != IDC_DEINST_DELETE) return MarkListDialog::OnCommand(id, code, ctl);
  DeleteMarked();
  return TRUE;
}

void F_CleanDeInst::Layout() {
  RECT rc{};
  ::GetClientRect(hwnd_, &rc);
  HWND del = ::GetDlgItem(hwnd_, IDC_DEINST_DELETE), cancel = ::GetDlgItem(hwnd_, IDCANCEL);
  RECT b{};
  ::GetWindowRect(del, &b);
  // Both buttons take the height of the delete button. Cancel keeps its own width.
  const int bw = b.right - b.left, bh = b.bottom - b.top;
  RECT c{};
  ::GetWindowRect(cancel, &c);
  const int mx = TwipsToPxX(kMarginTwips), my = TwipsToPxY(kMarginTwips);
  // For example, with a client height of 400 px, an 8 px margin and a 25 px button, the buttons
  // sit at y 367 and the list is 351 px high. The std::max calls keep the list at least 1 px in
  // each dimension when the window is very small.
  const int buttonsTop = rc.bottom - my - bh;
  ::MoveWindow(List(), mx, my, std::max(1L, rc.right - 2 * mx), std::max(1, buttonsTop - 2 * my),
               TRUE);
  ::MoveWindow(del, rc.right - mx - bw, buttonsTop, bw, bh, TRUE);
  ::MoveWindow(cancel, mx, buttonsTop, c.right - c.left, bh, TRUE);
}

void ShowUninstallList() {
  F_CleanDeInst window;
  window.Run(MainWindow());
}

}  // namespace vx
