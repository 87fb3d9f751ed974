/*
 * Runs the appointment manager: a three-column list view of day, time and text, edited through
 * fields below it and written to the appointment file only on OK. Selecting a row copies its cells
 * into the fields, and each edit in a field goes straight back into the selected row through
 * FieldChanged; filling_ blocks that echo while fields or rows are filled in code. A row's item
 * data carries the alarmed flag, which Sort keeps and Save stores. Save checks every row, writes
 * the file and then replaces the companion's table.
 */
#include "vavuduv/ui/termindlg.h"

#include <algorithm>

#include "common/text.h"
#include "common/ui/controls.h"
#include "vavuduv/ui/companion.h"
#include "vavuduv/ui/platform.h"
#include "vavuduv/ui/resource.h"

namespace vv {
namespace {

// Column indexes of the list view; Sort and Save build and read cells in this order.
constexpr int kColDay = 0, kColTime = 1, kColText = 2;

// Any id other than day or time maps to the text column.
int FieldColumn(int id) {
  return id == IDC_T_DAY ? kColDay : id == IDC_T_TIME ? kColTime : kColText;
}

}  // namespace

BOOL TerminDialog::OnInit() {
  vx::ListView list(Item(IDC_T_LIST));
  ::SendMessageW(list.Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
  list.InsertColumn(kColDay, L"Tag", 90);
  list.InsertColumn(kColTime, L"Uhrzeit", 60);
  list.InsertColumn(kColText, L"Meldungstext", 200);
  HWND day = Item(IDC_T_DAY);
  for (const wchar_t* d : {L"Heute", L"Täglich", L"Montag", L"Dienstag", L"Mittwoch", L"Donnerstag",
                           L"Freitag", L"Samstag", L"Sonntag"})
    ::SendMessageW(day, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
  ::SendDlgItemMessageW(hwnd_, IDC_T_TIME, EM_LIMITTEXT, 5, 0);
  // With the five-character limit just set, the time field starts at "12:00".
  SetItemText(IDC_T_TIME, L"12:00");
  // Each appointment becomes a row whose item data is 1 when it is alarmed.
  for (const Appointment& a : owner_.Appointments())
    list.AddRow({DayColumnText(a.day), a.time, a.text}, a.alarmed ? 1 : 0);
  Sort();
  if (list.Count() > 0) Select(0);
  return TRUE;
}

int TerminDialog::Selected() const { return vx::ListView(Item(IDC_T_LIST)).NextSelected(); }

void TerminDialog::Select(int row) {
  vx::ListView list(Item(IDC_T_LIST));
  list.SetSelected(row, true);
  ListView_SetItemState(list.Handle(), row, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(list.Handle(), row, FALSE);
  // The cells are loaded here directly rather than through the selection notification.
  CopyRowToFields(row);
}

void TerminDialog::CopyRowToFields(int row) {
  vx::ListView list(Item(IDC_T_LIST));
  filling_ = true;
  SetItemText(IDC_T_DAY, list.CellText(row, kColDay));
  SetItemText(IDC_T_TIME, list.CellText(row, kColTime));
  SetItemText(IDC_T_TEXT, list.CellText(row, kColText));
  filling_ = false;
}

void TerminDialog::FieldChanged(int column, const std::wstring& value) {
  // Ignored while fields are filled from a row, so loading a row does not write it back; with no
  // row selected the typed text goes nowhere.
  if (filling_) return;
  const int row = Selected();
  if (row >= 0) vx::ListView(Item(IDC_T_LIST)).SetCellText(row, column, value);
}

// Sorted by rewriting the rows: the list view's own sort by callback hands out
// positions that some implementations move while sorting.
void TerminDialog::Sort() {
  vx::ListView list(Item(IDC_T_LIST));
  struct Row {
    std::vector<std::wstring> cells;
    LPARAM data;
    bool selected;
  };
  std::vector<Row> rows;
  for (int r = 0; r < list.Count(); ++r)
    rows.push_back({{list.CellText(r, kColDay), list.CellText(r, kColTime), list.CellText(r, kColText)},
                    list.Data(r),
                    list.IsSelected(r)});
  // A stable sort keeps the current order among equal cells; comparison ignores case and follows
  // the user's locale.
  const int col = sortColumn_;
  std::stable_sort(rows.begin(), rows.end(), [col](const Row& a, const Row& b) {
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.cells[col].c_str(), -1,
                            b.cells[col].c_str(), -1) == CSTR_LESS_THAN;
  });
  // Redraw is off while the list is emptied and refilled, and filling_ keeps the reselection from
  // reloading the fields.
  vx::RedrawOff quiet(list.Handle());
  filling_ = true;
  list.Clear();
  for (const Row& r : rows) {
    const int i = list.AddRow(r.cells, r.data);
    // Selection is carried over by flag, since row indexes change.
    if (r.selected) list.SetSelected(i, true);
  }
  filling_ = false;
}

void TerminDialog::Add() {
  vx::ListView list(Item(IDC_T_LIST));
  const int sel = Selected();
  // A selected row with empty text blocks a new row: beep and focus the list instead.
  if (list.Count() > 0 && sel >= 0 && list.CellText(sel, kColText).empty()) {
    owner_.Env().system->Beep();
    ::SetFocus(list.Handle());
    return;
  }
  list.SetSelected(-1, false);
  list.AddRow({L"", L"", L""}, 0);
  Sort();
  // Select(0) expects the blank row at the top, as an empty cell compares before any non-empty
  // one.
  Select(0);
  // The time and text reach the new row through the edits' EN_CHANGE, e.g. the current time in the
  // locale's short format.
  SetItemText(IDC_T_TIME, ShortTime(owner_.Env().clock->Now()));
  SetItemText(IDC_T_TEXT, L"Termin!");
  SetItemText(IDC_T_DAY, L"Heute");
  // Typed text reaches the row through EN_CHANGE; the combo box's text set
  // here sends no notification, so it is written directly.
  FieldChanged(kColDay, L"Heute");
  ::SetFocus(Item(IDC_T_TIME));
}

void TerminDialog::Delete() {
  vx::ListView list(Item(IDC_T_LIST));
  const int sel = Selected();
  if (list.Count() == 0 || sel < 0) return;
  const std::wstring q = L"Soll der aktuelle Eintrag\r\n\"" + list.CellText(sel, kColText) +
                         L"\"\r\nwirklich gelöscht werden?";
  if (owner_.Env().prompter->Message(q, L"Eintrag löschen", MsgIcon::Exclamation,
                                     MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // The first remaining row is then selected; if none remain, the fields keep their old text.
  list.DeleteRow(sel);
  if (list.Count() > 0) Select(0);
}

void TerminDialog::Save() {
  vx::ListView list(Item(IDC_T_LIST));
  std::vector<Appointment> table;
  // Rows are trimmed and checked in list order; the first problem is shown and nothing is saved.
  for (int r = 0; r < list.Count(); ++r) {
    Appointment a;
    a.day = DayRuleFromColumn(list.CellText(r, kColDay));
    a.time = vx::Trim(list.CellText(r, kColTime));
    a.text = vx::Trim(list.CellText(r, kColText));
    // The alarmed flag comes from the item data kept through sorting.
    a.alarmed = list.Data(r) != 0;
    if (std::wstring problem = AppointmentProblem(a); !problem.empty()) {
      owner_.Env().prompter->Message(problem, L"VavuduvVarnix-Terminmanager", MsgIcon::Exclamation);
      return;
    }
    table.push_back(std::move(a));
  }
  if (std::wstring error = SaveAppointments(owner_.AppointmentFile(), table); !error.empty()) {
    owner_.Env().prompter->Message(error, L"Fehler!", MsgIcon::Stop);
    return;
  }
  // The companion's table is replaced only after the file was written.
  owner_.Appointments() = std::move(table);
  Close();
}

void TerminDialog::Close() { ::DestroyWindow(hwnd_); }

BOOL TerminDialog::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDC_T_ADD:
      if (code == BN_CLICKED) Add();
      return TRUE;
    case IDC_T_DEL:
      if (code == BN_CLICKED) Delete();
      return TRUE;
    case IDOK:
      Save();
      return TRUE;
    case IDCANCEL:
      Close();
      return TRUE;
    case IDC_T_TIME:
    case IDC_T_TEXT:
      if (code == EN_CHANGE) FieldChanged(FieldColumn(id), ItemText(id));
      // Entering a field selects all its text.
      if (code == EN_SETFOCUS) ::SendDlgItemMessageW(hwnd_, id, EM_SETSEL, 0, -1);
      return TRUE;
    case IDC_T_DAY:
      if (code == CBN_EDITCHANGE) {
        FieldChanged(kColDay, ItemText(id));
      } else if (code == CBN_SELCHANGE) {
        // The edit part still shows the old text here: take the list's.
        HWND combo = Item(id);
        const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (i != CB_ERR) {
          std::wstring s(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) + 1, L'\0');
          s.resize(::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data())));
          FieldChanged(kColDay, s);
        }
      }
      return TRUE;
  }
  return FALSE;
}

BOOL TerminDialog::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_T_LIST) return FALSE;
  if (hdr->code == LVN_COLUMNCLICK) {
    // The clicked column stays the sort column for later sorts, including after Add.
    sortColumn_ = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
    Sort();
    return TRUE;
  }
  if (hdr->code == LVN_ITEMCHANGED) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // Only a row becoming selected loads the fields; deselection and changes made while filling
    // are ignored.
    if (!filling_ && (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) &&
        !(nm->uOldState & LVIS_SELECTED))
      CopyRowToFields(nm->iItem);
    return TRUE;
  }
  return FALSE;
}

INT_PTR TerminDialog::OnMessage(UINT msg, WPARAM, LPARAM, bool& handled) {
  handled = false;
  // hwnd_ is cleared once the window is destroyed.
  if (msg == WM_NCDESTROY) hwnd_ = nullptr;
  return 0;
}

}  // namespace vv
