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
namespace {

static_assert(IDC_DEINST_LIST == 4100);

constexpr int kMarginTwips = 120;

int PxX(int twips) { return std::max(1, twips / TwipsPerPixelX()); }
int PxY(int twips) { return std::max(1, twips / TwipsPerPixelY()); }

}  // namespace

F_CleanDeInst::~F_CleanDeInst() {
  if (images_) ::ImageList_Destroy(static_cast<HIMAGELIST>(images_));
}

void F_CleanDeInst::Run(HWND owner) {
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), IDD_CLEANDEINST);
}

HWND F_CleanDeInst::Open(HWND owner) {
  EnsureCommonControls();
  modeless_ = true;
  return Create(owner, IDD_CLEANDEINST);
}

BOOL F_CleanDeInst::OnInit() {
  HWND list = List();
  SetFullRowSelect(list);
  images_ = ResultEntryIcons();
  ListView_SetImageList(list, static_cast<HIMAGELIST>(images_), LVSIL_SMALL);
  ListView lv(list);
  lv.InsertColumn(0, L"Bezeichnung", PxX(3000));
  lv.InsertColumn(1, L"Schlüssel", PxX(2000));
  lv.InsertColumn(2, L"Uninstall-String", PxX(3000));
  lv.InsertColumn(3, L"Weitere Angaben", PxX(3000));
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
    const int row = lv.AddRow({r.Bezeichnung, r.Schluessel, r.UninstallString, r.WeitereAngaben});
    SetMark(row, false);
  }
  if (lv.Count() > 0) {
    static constexpr std::array<int, 4> kMaxTwips = {3000, 0, 6000, 0};
    for (int c = 0; c < 4; ++c) AutoSizeColumn(list, c, kMaxTwips[c] ? PxX(kMaxTwips[c]) : 0);
    lv.SetSelected(0, true);
  }
  UpdateDeleteButton();
  ui.SetBusy(false);
}

bool F_CleanDeInst::IsMarked(int row) const { return IsYellowRowMarked(List(), row); }

void F_CleanDeInst::SetMark(int row, bool on) { SetYellowRowMark(List(), row, on); }

void F_CleanDeInst::ClickRow(int row, int x) {
  if (row < 0 || row >= ListView(List()).Count()) return;
  if (OnMarkArea(x)) SetMark(row, !IsMarked(row));
  UpdateDeleteButton();
}

void F_CleanDeInst::UpdateDeleteButton() {
  const bool any = AnyYellowRowMarked(List());
  ::EnableWindow(::GetDlgItem(hwnd_, IDC_DEINST_DELETE), any);
}

void F_CleanDeInst::DeleteMarked() {
  ListView lv(List());
  std::vector<std::wstring> keys;
  for (int i = 0; i < lv.Count(); ++i)
    if (IsMarked(i)) keys.push_back(lv.CellText(i, 1));
  if (keys.empty() || !DeleteUninstallEntries(keys)) return;
  FillUninstallList();
  ::EnableWindow(::GetDlgItem(hwnd_, IDC_DEINST_DELETE), FALSE);
}

BOOL F_CleanDeInst::OnCommand(int id, int /*code*/, HWND /*ctl*/) {
  switch (id) {
    case IDC_DEINST_DELETE:
      DeleteMarked();
      return TRUE;
    case IDCANCEL:
      if (modeless_)
        ::DestroyWindow(hwnd_);
      else
        End(IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

BOOL F_CleanDeInst::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_DEINST_LIST) return FALSE;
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

INT_PTR F_CleanDeInst::OnMessage(UINT msg, WPARAM /*wp*/, LPARAM lp, bool& handled) {
  handled = HandleSizing(msg, lp, 5000, 3000, [this] { Layout(); });
  return 0;
}

void F_CleanDeInst::Layout() {
  RECT rc{};
  ::GetClientRect(hwnd_, &rc);
  HWND del = ::GetDlgItem(hwnd_, IDC_DEINST_DELETE), cancel = ::GetDlgItem(hwnd_, IDCANCEL);
  RECT b{};
  ::GetWindowRect(del, &b);
  const int bw = b.right - b.left, bh = b.bottom - b.top;
  RECT c{};
  ::GetWindowRect(cancel, &c);
  const int mx = PxX(kMarginTwips), my = PxY(kMarginTwips);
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
