#include "varnix/shell/ui/confirmdlg.h"

#include <commctrl.h>

#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"

namespace vx {

namespace {
constexpr UINT_PTR kColourSubclassId = 0x4144;  // "AD"
constexpr int kQuestionPointsX100 = 975;        // the question's font: 9.75 pt
}  // namespace

F_AskDel::~F_AskDel() {
  if (questionFont_) ::DeleteObject(questionFont_);
  if (fieldBrush_) ::DeleteObject(fieldBrush_);
}

bool F_AskDel::Run(HWND owner) {
  EnsureCommonControls();
  return DoModal(OwnerOrHidden(owner), IDD_ASKDEL) == IDOK;
}

BOOL F_AskDel::OnInit() {
  if (!args_.caption.empty()) SetText(args_.caption);
  if (!args_.buttonText.empty()) SetItemText(IDOK, args_.buttonText);

  HWND question = Item(IDC_ASKDEL_MESSAGE);
  LOGFONTW lf{};
  auto dialogFont = reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  if (dialogFont && ::GetObjectW(dialogFont, sizeof lf, &lf)) {
    HDC dc = ::GetDC(hwnd_);
    lf.lfHeight = -::MulDiv(kQuestionPointsX100, ::GetDeviceCaps(dc, LOGPIXELSY), 7200);
    ::ReleaseDC(hwnd_, dc);
    questionFont_ = ::CreateFontIndirectW(&lf);
    if (questionFont_) ::SendMessageW(question, WM_SETFONT, reinterpret_cast<WPARAM>(questionFont_), FALSE);
  }
  SetItemText(IDC_ASKDEL_MESSAGE, args_.message);
  ::SendMessageW(Item(IDC_ASKDEL_ICON), STM_SETICON,
                 reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_WARNING)), 0);

  SetItemText(IDC_ASKDEL_SESSION, args_.sessionName);
  // A hidden box still holds its state: the caller's value comes back unchanged.
  SetChecked(IDC_ASKDEL_BACKUP, args_.backup);
  if (!args_.showBackupBox) ::ShowWindow(Item(IDC_ASKDEL_BACKUP), SW_HIDE);

  // A dialog procedure cannot hand back a brush through Dialog::OnMessage (its
  // answer goes to DWLP_MSGRESULT); the field's colours come from a subclass.
  fieldBrush_ = ::CreateSolidBrush(kSessionFieldBack);
  ::SetWindowSubclass(hwnd_, &F_AskDel::ColourProc, kColourSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
  // The texts and the box still paint the button-face grey, which is the tile's
  // ground; only the faint motif stops at their edges.
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  return TRUE;  // focus to the session field (first in the tab order)
}

BOOL F_AskDel::OnCommand(int id, int code, HWND ctl) {
  switch (id) {
    case IDC_ASKDEL_SESSION:
      if (code == EN_SETFOCUS) SelectAllText(ctl);
      return FALSE;
    case IDOK:
      args_.sessionName = ItemText(IDC_ASKDEL_SESSION);
      args_.backup = IsChecked(IDC_ASKDEL_BACKUP);
      End(IDOK);
      return TRUE;
    case IDCANCEL:
      End(IDCANCEL);
      return TRUE;
    case IDC_ASKDEL_SETTINGS:  // hidden, without function
      return TRUE;
  }
  return FALSE;
}

LRESULT CALLBACK F_AskDel::ColourProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                      DWORD_PTR ref) {
  try {
    auto* self = reinterpret_cast<F_AskDel*>(ref);
    if (msg == WM_CTLCOLOREDIT &&
        reinterpret_cast<HWND>(lp) == ::GetDlgItem(h, IDC_ASKDEL_SESSION) && self->fieldBrush_) {
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetTextColor(dc, kSessionFieldText);
      ::SetBkColor(dc, kSessionFieldBack);
      return reinterpret_cast<LRESULT>(self->fieldBrush_);
    }
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(h, &F_AskDel::ColourProc, id);
  } catch (...) {
    ReportException("F_AskDel");
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

bool WinUi::ConfirmDelete(ConfirmDeleteArgs& args) {
  F_AskDel dlg(args);
  return dlg.Run(Owner());
}

}  // namespace vx
