/*
 * Implements MarkListDialog on top of the result window's yellow-mark helpers: PrepareList puts
 * the entry icons on the list, and a mark is the row's icon image. Clicks go from OnNotify through
 * ClickedListRow to ClickRow, which toggles a mark only inside OnMarkArea and re-enables the
 * delete button from AnyYellowRowMarked. Run and Open choose modal or modeless, and OnCommand
 * closes to match.
 */
#include "varnix/result/ui/marklist.h"

#include <commctrl.h>

#include "common/ui/controls.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

// Destroys the image list PrepareList created; it stays null when PrepareList never ran.
MarkListDialog::~MarkListDialog() {
  if (images_) ::ImageList_Destroy(static_cast<HIMAGELIST>(images_));
}

void MarkListDialog::Run(HWND owner) {
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), templateId_);
}

HWND MarkListDialog::Open(HWND owner) {
  EnsureCommonControls();
  modeless_ = true;
  return Create(owner, templateId_);
}

void MarkListDialog::PrepareList() {
  HWND list = List();
  SetFullRowSelect(list);
  images_ = ResultEntryIcons();
  ListView_SetImageList(list, static_cast<HIMAGELIST>(images_), LVSIL_SMALL);
}

bool MarkListDialog::IsMarked(int row) const { return IsYellowRowMarked(List(), row); }

void MarkListDialog::SetMark(int row, bool on) { SetYellowRowMark(List(), row, on); }

// Rows outside the list are ignored; the delete button is updated even when the click missed the
// mark area.
void MarkListDialog::ClickRow(int row, int x) {
  if (row < 0 || row >= ListView(List()).Count()) return;
  if (OnMarkArea(x)) SetMark(row, !IsMarked(row));
  UpdateDeleteButton();
}

void MarkListDialog::UpdateDeleteButton() { Enable(deleteButtonId_, AnyYellowRowMarked(List())); }

BOOL MarkListDialog::OnCommand(int id, int /*code*/, HWND /*ctl*/) {
  if (id != IDCANCEL) return FALSE;
  if (modeless_)
    ::DestroyWindow(hwnd_);
  else
    End(IDCANCEL);
  return TRUE;
}

BOOL MarkListDialog::OnNotify(NMHDR* hdr) {
  if (static_cast<int>(hdr->idFrom) != listId_) return FALSE;
  switch (hdr->code) {
    case NM_CLICK: {
      int x = 0;
      const int row = ClickedListRow(hdr, x);
      ClickRow(row, x);
      return TRUE;
    }
    case LVN_COLUMNCLICK:
      SortListViewByColumn(hdr->hwndFrom, reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      return TRUE;
  }
  return FALSE;
}

INT_PTR MarkListDialog::OnMessage(UINT msg, WPARAM /*wp*/, LPARAM lp, bool& handled) {
  handled = HandleSizing(msg, lp, 5000, 3000, [this] { Layout(); });
  return 0;
}

}  // namespace vx
