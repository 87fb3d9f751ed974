/*
 * Shows the balance window modally: on open it builds five list columns and fills one row per
 * entry of BuildBilanzRows over BilanzDriveQuery(), keeping Details and Reset enabled according to
 * the selected row. Commands and list notifications lead to OnDetails, OnReset or the sort helper.
 * The first-column text of the selected row decides whether it is a drive row, and that same text
 * is what ShowBilanzDetails and ResetBilanz receive. A reset rebuilds the whole list and reselects
 * by position. Static controls are drawn on the window's watermark brush.
 */
#include "varnix/log/ui/bilanzwnd.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/ui/controls.h"
#include "common/ui/window.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/ui/bilanzres.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// Share of the list's width that the drive column gets, in percent; the four
// number columns share the rest.
constexpr int kDriveColumnPercent = 24;

class BilanzWindow : public Dialog {
 public:
  void Run(HWND owner) {
    EnsureCommonControls();
    DoModal(OwnerOrHidden(owner), IDD_BILANZ);
  }

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  ListView List() const { return ListView(Item(IDC_BIL_LIST)); }
  void Fill();
  void UpdateButtons();
  std::wstring SelectedRowText() const;
  void OnDetails();
  void OnReset();
};

BOOL BilanzWindow::OnInit() {
  ListView list = List();
  SetFullRowSelect(list.Handle());
  RECT client{};
  ::GetClientRect(list.Handle(), &client);
  // A scrollbar's width is kept free so that the columns fit even when the list scrolls. For
  // example, a 400-pixel client with a 17-pixel scrollbar gives width 383, a drive column of 91
  // and four columns of 73.
  const int width = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
  const int driveWidth = width * kDriveColumnPercent / 100;
  for (int c = 0; c < 5; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    col.cx = c == 0 ? driveWidth : (width - driveWidth) / 4;
    col.pszText = const_cast<wchar_t*>(kBilanzColumns[c]);
    ::SendMessageW(list.Handle(), LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
  }
  FillWithLastColumn(list.Handle());
  Fill();
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  ::SetFocus(list.Handle());
  // FALSE because focus was set to the list by hand; TRUE would let the dialog move focus to its
  // default control.
  return FALSE;
}

// Rows in drive order, "Summen:" last; each row's data is that position, so the
// sort helper can tell the rows apart.
void BilanzWindow::Fill() {
  Ui& ui = TheUi();
  ui.SetBusy(true);
  ListView list = List();
  {
    // Repainting stays off while the rows are cleared and re-added, and comes back at the end of
    // this block, before the busy state ends.
    RedrawOff quiet(list.Handle());
    list.Clear();
    int position = 0;
    for (const BilanzRow& r : BuildBilanzRows(BilanzDriveQuery()))
      list.AddRow({r.text, r.session, r.total, r.backups, r.free}, position++);
  }
  ui.SetBusy(false);
  UpdateButtons();
}

void BilanzWindow::UpdateButtons() {
  const ListView list = List();
  const int row = list.NextSelected();
  // row < 0 means no selection; "Summen:" is not a drive row.
  const bool driveRow = row >= 0 && IsBilanzDriveRow(list.CellText(row, 0));
  Enable(IDC_BIL_DETAILS, driveRow);
  // Reset applies to the whole balance with no selection and to one drive on a drive row; it is
  // disabled only on "Summen:".
  Enable(IDC_BIL_RESET, row < 0 || driveRow);
}

std::wstring BilanzWindow::SelectedRowText() const {
  const ListView list = List();
  const int row = list.NextSelected();
  return row < 0 ? std::wstring() : list.CellText(row, 0);
}

void BilanzWindow::OnDetails() {
  const std::wstring text = SelectedRowText();
  if (IsBilanzDriveRow(text)) ShowBilanzDetails(text);
}

// The reset refills the list in drive order and selects the row at the
// position the selected one had.
void BilanzWindow::OnReset() {
  ListView list = List();
  const int row = list.NextSelected();
  // An empty text asks for the whole balance to be reset; when ResetBilanz returns false, for
  // example when the confirmation is declined, the list stays untouched.
  if (!ResetBilanz(row < 0 ? std::wstring() : list.CellText(row, 0))) return;
  Fill();
  // The refill can produce fewer rows, so the old position is reused only if it still exists.
  if (row >= 0 && row < list.Count()) {
    list.SetSelected(row, true);
    LVITEMW focus{};
    // Focus is set apart from selection so that keyboard movement continues from the reselected
    // row.
    focus.state = focus.stateMask = LVIS_FOCUSED;
    ::SendMessageW(list.Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&focus));
    ::SendMessageW(list.Handle(), LVM_ENSUREVISIBLE, row, FALSE);
  }
  UpdateButtons();
}

BOOL BilanzWindow::OnCommand(int id, int, HWND) {
  switch (id) {
    case IDC_BIL_DETAILS: OnDetails(); return TRUE;
    case IDC_BIL_RESET: OnReset(); return TRUE;
    case IDOK:
    // Escape arrives as IDCANCEL; both ways end the dialog with IDOK.
    case IDCANCEL: End(IDOK); return TRUE;
  }
  return FALSE;
}

BOOL BilanzWindow::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_BIL_LIST) return FALSE;
  switch (hdr->code) {
    case LVN_ITEMCHANGED: {
      const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      // Only state changes such as selection affect the buttons; other item changes are ignored.
      if (nm->uChanged & LVIF_STATE) UpdateButtons();
      return TRUE;
    }
    case NM_DBLCLK: OnDetails(); return TRUE;
    case LVN_COLUMNCLICK:
      SortListViewByColumn(hdr->hwndFrom, reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      return TRUE;
  }
  return FALSE;
}

// The explanation lies on the watermark: it is drawn transparently over the
// window's own picture, the brush aligned to the window's origin.
INT_PTR BilanzWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  handled = false;
  // Only colour requests from static controls are handled; every other message is left to default
  // handling.
  if (msg != WM_CTLCOLORSTATIC) return 0;
  HBRUSH brush = WatermarkBrush(hwnd_);
  if (!brush) return 0;
  HDC dc = reinterpret_cast<HDC>(wp);
  RECT r{};
  ::GetWindowRect(reinterpret_cast<HWND>(lp), &r);
  ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
  handled = true;
  return reinterpret_cast<INT_PTR>(brush);
}

}  // namespace

void ShowBilanz() {
  BilanzWindow window;
  window.Run(MainWindow());
}

}  // namespace vx
