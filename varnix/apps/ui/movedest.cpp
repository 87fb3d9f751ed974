/*
 * Runs the modal "Anwendung verschieben" window that asks where a directory should be moved. Run
 * stores the directory and shows the dialog, and OnInit fills in the shortened source and a preset
 * destination. Browsing replaces the destination through BrowsedMoveDestination. OnMove accepts a
 * destination only when CheckMoveDestination returns no refusal text. The answer goes back through
 * result_, and g_run.CancelRequested stays set unless a destination was accepted.
 */
#include "varnix/apps/ui/movedest.h"

#include "common/text.h"
#include "varnix/apps/moveapp.h"
#include "varnix/apps/ui/resource.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// Pale back colour of the destination edit; its brush is made in OnInit and freed by the
// destructor.
constexpr COLORREF kFieldBack = RGB(255, 255, 192);

constexpr ControlTip kTips[] = {
    {IDC_MD_SOURCE, L"Quellverzeichnis"},
    {IDC_MD_BROWSE, L"Zielverzeichnis auswählen"},
    {IDOK, L"Verschiebung starten"},
};

}  // namespace

std::wstring AskMoveDestination(const std::wstring& targetPath) {
  F_MoveDest window;
  return window.Run(MainWindow(), targetPath);
}

F_MoveDest::~F_MoveDest() {
  if (fieldBrush_) ::DeleteObject(fieldBrush_);
}

std::wstring F_MoveDest::Run(HWND owner, const std::wstring& targetPath) {
  target_ = targetPath;
  result_.clear();
  g_run.CancelRequested = true;  // closing the window any other way cancels
  DoModal(OwnerOrHidden(owner), IDD_MOVEDEST);
  return result_;
}

BOOL F_MoveDest::OnInit() {
  fieldBrush_ = ::CreateSolidBrush(kFieldBack);
  // Only the shown source is shortened, with limit 50; target_ keeps the full path for the preset
  // and the checks.
  SetItemText(IDC_MD_SOURCE, ShortenPath(target_, 50));
  SetItemText(IDC_MD_DEST, MoveDestinationPreset(target_));
  tips_ = AddControlTips(hwnd_, kTips);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  return TRUE;
}

void F_MoveDest::OnBrowse() {
  const std::wstring folder = TheUi().BrowseForFolder(
      L"Bitte wählen Sie das Zielverzeichnis für\r\n" + target_ + L" aus:");
  // An empty browse answer leaves the typed or preset destination as it is.
  if (!folder.empty()) SetItemText(IDC_MD_DEST, BrowsedMoveDestination(folder, target_));
}

void F_MoveDest::OnMove() {
  const std::wstring text = ItemText(IDC_MD_DEST);
  const std::wstring refusal = CheckMoveDestination(text, target_);
  // A refusal keeps the window open so that another destination can be chosen.
  if (!refusal.empty()) {
    TheUi().Message(refusal, L"Ungültige Auswahl", MsgIcon::Exclamation);
    return;
  }
  result_ = Trim(text);
  while (result_.size() > 3 && result_.back() == L'\\') result_.pop_back();
  g_run.CancelRequested = false;
  End(IDOK);
}

BOOL F_MoveDest::OnCommand(int id, int, HWND) {
  switch (id) {
    case IDC_MD_BROWSE: OnBrowse(); return TRUE;
    case IDOK: OnMove(); return TRUE;
    case IDCANCEL:
      result_.clear();
      g_run.CancelRequested = true;
      End(IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR F_MoveDest::OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  handled = false;
  // Only the destination edit gets the custom colour. Every other message is reported unhandled
  // and returns 0.
  if (msg == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(lp) == Item(IDC_MD_DEST)) {
    handled = true;
    HDC dc = reinterpret_cast<HDC>(wp);
    ::SetBkColor(dc, kFieldBack);
    return reinterpret_cast<INT_PTR>(fieldBrush_);
  }
  return 0;
}

}  // namespace vx
