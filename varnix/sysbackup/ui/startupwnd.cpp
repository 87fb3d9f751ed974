/*
 * Shows the programs Windows starts automatically in a marked list and, below it, an editor for
 * WinStart.BAT. OnInit sets up the columns and the layout, then fills the list from
 * CollectStartupEntries and loads the batch text. Each row keeps the index of its entry in
 * entries_ as item data, and EntryOf maps a row back to its entry through that index. The loading_
 * flag is set around every text change made by the code, so EN_CHANGE only enables "&Sichern"
 * after an edit by the user. Save and delete keep the two batch buttons in step with whether the
 * file exists.
 */
#include "varnix/sysbackup/ui/startupwnd.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "common/ui/controls.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/sysbackup/ui/resource.h"

namespace vx {

// The base class is given the list and the delete button, and it keeps the marks and that button's
// state.
F_AutoStart::F_AutoStart() : MarkListDialog(IDD_AUTOSTART, IDC_AS_LIST, IDC_AS_DELETE) {}

BOOL F_AutoStart::OnInit() {
  CenterForm(hwnd_, true);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  PrepareList();
  ListView lv(List());
  lv.InsertColumn(0, L"Bezeichnung", TwipsToPxX(2000));
  lv.InsertColumn(1, L"Aufrufbefehl", TwipsToPxX(3000));
  lv.InsertColumn(2, L"Beschreibung", TwipsToPxX(3000));
  lv.InsertColumn(3, L"Ort des Aufrufes", TwipsToPxX(3000));
  // Layout runs before Fill, so the automatic column sizing measures the list at its final width.
  Layout();
  Fill();
  LoadWinStart();
  return TRUE;
}

void F_AutoStart::Fill() {
  Ui& ui = TheUi();
  ui.SetBusy(true);
  ListView lv(List());
  lv.Clear();
  // entries_ is replaced whole. Row data i indexes it, so rows still map to their entries after
  // earlier rows are deleted.
  entries_ = CollectStartupEntries();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const StartupEntry& e = entries_[i];
    const int row = lv.AddRow({e.name, e.command, e.description, e.location}, static_cast<LPARAM>(i));
    SetMark(row, false);
  }
  if (lv.Count() > 0) {
    // Columns 0 and 2 are capped at 3000 and 6000 twips converted to pixels. Columns 1 and 3 get
    // 0.
    static constexpr std::array<int, 4> kMaxTwips = {3000, 0, 6000, 0};
    for (int c = 0; c < 4; ++c) AutoSizeColumn(List(), c, kMaxTwips[c] ? TwipsToPxX(kMaxTwips[c]) : 0);
    lv.SetSelected(0, true);
  }
  UpdateDeleteButton();
  ui.SetBusy(false);
}

void F_AutoStart::LoadWinStart() {
  batchPath_ = WinStartPath();
  SetItemText(IDC_AS_FRAME, batchPath_);
  // Guards the EN_CHANGE raised by the SetItemText below, so loading does not enable "&Sichern".
  loading_ = true;
  const bool exists = FileExists(batchPath_);
  SetItemText(IDC_AS_TEXT, exists ? ReadWinStart(batchPath_) : std::wstring(kNewWinStartText));
  loading_ = false;
  SetItemText(IDC_AS_SAVE, exists ? L"&Sichern" : L"Er&stellen");
  // An existing file starts out unchanged, so saving is off. A missing file can be created from
  // the default text at once.
  Enable(IDC_AS_SAVE, !exists);
  Enable(IDC_AS_DELBAT, exists);
}

// at() throws on an index outside entries_.
const StartupEntry& F_AutoStart::EntryOf(int row) const {
  return entries_.at(static_cast<size_t>(ListView(List()).Data(row)));
}

void F_AutoStart::DeleteMarked() {
  ListView lv(List());
  std::vector<StartupEntry> marked;
  for (int i = 0; i < lv.Count(); ++i)
    if (IsMarked(i)) marked.push_back(EntryOf(i));
  // When nothing is marked, or DeleteStartupEntries returns false, the list stays as it is.
  if (marked.empty() || !DeleteStartupEntries(marked)) return;
  // The rows go whatever each deletion's outcome (a failure is in the log).
  for (int i = lv.Count() - 1; i >= 0; --i)
    if (IsMarked(i)) lv.DeleteRow(i);
  Enable(IDC_AS_DELETE, false);
}

void F_AutoStart::SaveBatch() {
  // The editor is first set to the text as it will be written. The loading_ guard keeps that
  // change from enabling "&Sichern" again.
  const std::wstring text = WinStartTextToSave(ItemText(IDC_AS_TEXT));
  loading_ = true;
  SetItemText(IDC_AS_TEXT, text);
  loading_ = false;
  // If saving fails, the buttons stay as they were and "&Sichern" stays enabled for another try.
  if (!SaveWinStart(batchPath_, text)) return;
  SetItemText(IDC_AS_SAVE, L"&Sichern");
  Enable(IDC_AS_SAVE, false);
  Enable(IDC_AS_DELBAT, true);
}

void F_AutoStart::DeleteBatch() {
  if (!DeleteWinStart(batchPath_)) return;
  Enable(IDC_AS_DELBAT, false);
  Enable(IDC_AS_SAVE, true);
  SetItemText(IDC_AS_SAVE, L"Er&stellen");
}

BOOL F_AutoStart::OnCommand(int id, int code, HWND ctl) {
  switch (id) {
    case IDC_AS_DELETE: DeleteMarked(); return TRUE;
    case IDC_AS_SAVE: SaveBatch(); return TRUE;
    case IDC_AS_DELBAT: DeleteBatch(); return TRUE;
    case IDC_AS_TEXT:
      if (code == EN_CHANGE && !loading_) Enable(IDC_AS_SAVE, true);
      return TRUE;
  }
  // Every other command, including the marks and "&Fertig", goes to the base dialog.
  return MarkListDialog::OnCommand(id, code, ctl);
}

// The list takes the upper half (half the inner height less 150 twips), the
// WinStart.BAT frame the rest; "&Fertig" at the bottom right.
void F_AutoStart::Layout() {
  RECT rc{};
  ::GetClientRect(hwnd_, &rc);
  auto size = [this](int id) {
    RECT r{};
    ::GetWindowRect(Item(id), &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  // Button sizes come from the controls' current window rectangles, so the resource sizes are kept
  // and only positions change.
  const SIZE del = size(IDC_AS_DELETE), fertig = size(IDCANCEL), save = size(IDC_AS_SAVE),
             delbat = size(IDC_AS_DELBAT);
  const int mx = TwipsToPxX(kMarginTwips), my = TwipsToPxY(kMarginTwips);
  // The max(1, …) calls keep every width and height positive on a very small client area.
  const int w = std::max(1, static_cast<int>(rc.right) - 2 * mx);
  // With 150 twips taken as 10 px, a 600 px high client area gives a list 290 px high.
  const int listH = std::max(1, static_cast<int>(rc.bottom) / 2 - TwipsToPxY(150));
  ::MoveWindow(List(), mx, my, w, listH, TRUE);
  const int delTop = my + listH + my / 2;
  ::MoveWindow(Item(IDC_AS_DELETE), rc.right - mx - del.cx, delTop, del.cx, del.cy, TRUE);
  const int fertigTop = rc.bottom - my - fertig.cy;
  ::MoveWindow(Item(IDCANCEL), rc.right - mx - fertig.cx, fertigTop, fertig.cx, fertig.cy, TRUE);
  const int frameTop = delTop + del.cy + my / 2;
  // The frame fills the space from half a margin below the delete button down to half a margin
  // above "&Fertig".
  const int frameH = std::max(1, fertigTop - my / 2 - frameTop);
  ::MoveWindow(Item(IDC_AS_FRAME), mx, frameTop, w, frameH, TRUE);
  const int inner = mx + TwipsToPxX(kMarginTwips);
  // The two batch buttons sit one margin above the frame's bottom edge. The text box starts 240
  // twips below the frame's top and ends half a margin above them.
  const int buttonsTop = frameTop + frameH - my - save.cy;
  const int textTop = frameTop + TwipsToPxY(240);
  ::MoveWindow(Item(IDC_AS_TEXT), inner, textTop, std::max(1, w - 2 * TwipsToPxX(kMarginTwips)),
               std::max(1, buttonsTop - my / 2 - textTop), TRUE);
  ::MoveWindow(Item(IDC_AS_SAVE), inner, buttonsTop, save.cx, save.cy, TRUE);
  ::MoveWindow(Item(IDC_AS_DELBAT), mx + w - TwipsToPxX(kMarginTwips) - delbat.cx, buttonsTop, delbat.cx,
               delbat.cy, TRUE);
}

void OpenStartupManager() {
  // The window becomes owned by the active window, or by the main window when no window is active,
  // and exists on the stack only while Run lasts.
  HWND owner = ::GetActiveWindow();
  F_AutoStart window;
  window.Run(owner ? owner : MainWindow());
}

}  // namespace vx
