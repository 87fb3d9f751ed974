/*
 * The settings window shown before a scan. It copies the scan settings in memory (current
 * template, its types and its excluded directories) into two list views and a list box, lets the
 * user edit them, and writes them back through SaveTemplate. OnInit fills the standard list first,
 * because AddTypeToCheckList accepts only types that list holds and takes that row's spelling and
 * description. OnCommand and OnNotify send each control's event to one handler. The flag
 * selecting_ marks selection changes the code makes itself, so the list notification does not
 * treat them as clicks. OnContinue and Close are the only ways out: Close writes the user types
 * when they changed, whichever button was used.
 */
#include "varnix/cleanup/ui/seltypes.h"

#include <commctrl.h>

#include <algorithm>

#include "common/text.h"
#include "common/ui/controls.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/ui/resource.h"
#include "varnix/cleanup/ui/uninstallwnd.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// OnExtensionChanged sets the button to this label when the typed extension has no row in the
// standard list.
constexpr wchar_t kInsertTypeText[] = L"Typ e&insetzen";
// Label used when the typed extension already has a row, so inserting only replaces that row's
// description.
constexpr wchar_t kChangeTypeText[] = L"Typ &ändern";
// Built-in rows carry 0, so IsUserTypeRow is true, and OnDeleteType may delete the row, only for
// rows added with this value.
constexpr LPARAM kUserTypeRow = 1;  // item data of a user-type row in the standard list
// Width of column 0. Column 1 starts at 60 pixels and FillWithLastColumn is given the same 60.
constexpr int kExtensionColumnWidth = 72;  // pixels

// One tooltip per listed control, 15 in all. AddControlTips attaches them to this dialog's
// controls by id.
constexpr ControlTip kTips[] = {
    {IDC_SEL_TEMPLATE, L"Verfügbare Vorlagen"},
    {IDC_SEL_NEWTEMPLATE, L"Neue Vorlage anlegen"},
    {IDC_SEL_DELTEMPLATE, L"Aktuelle Vorlage löschen"},
    {IDC_SEL_CHECKLIST, L"Dateitypen, die geprüft werden sollen"},
    {IDC_SEL_STDLIST, L"Standard-Dateitypen, die in die Prüfliste übernommen werden können"},
    {IDC_SEL_ADD, L"Eintrag in linke Liste übernehmen"},
    {IDC_SEL_REMOVE, L"Eintrag aus linker Liste entfernen"},
    {IDC_SEL_EXT, L"Dateierweiterung"},
    {IDC_SEL_DESCR, L"Bezeichnung des Dateityps"},
    {IDC_SEL_INSERTTYPE, L"Eingegebenen Typ in die Liste aufnehmen"},
    {IDC_SEL_DELTYPE, L"Aktuellen Typ aus der Liste entfernen"},
    {IDC_SEL_EXADD, L"Laufwerk bzw. Verzeichnis hinzufügen"},
    {IDC_SEL_EXREMOVE, L"Aktuellen Eintrag aus der Liste löschen"},
    {IDCANCEL, L"Funktion abbrechen"},
    {IDOK, L"Funktion ausführen"},
};

// The controls inside "Zu su&chende Dateitypen:".
constexpr int kTypeFrameControls[] = {
    IDC_SEL_TYPEFRAME, IDC_SEL_CHECKLIST,    IDC_SEL_ADD,       IDC_SEL_REMOVE,
    IDC_SEL_STDLABEL,  IDC_SEL_STDLIST,      IDC_SEL_NEWTYPEFRAME, IDC_SEL_EXTLABEL,
    IDC_SEL_EXT,       IDC_SEL_DESCRLABEL,   IDC_SEL_DESCR,     IDC_SEL_INSERTTYPE,
    IDC_SEL_DELTYPE,
};

// Gets the child's rectangle in the dialog's client coordinates. GetWindowRect gives screen
// coordinates, and MapWindowPoints with a null source converts both corners of the RECT, treated
// as two POINTs.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND child = ::GetDlgItem(dialog, id);
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void MoveChild(HWND dialog, int id, int left, int top, int width, int height) {
  ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, left, top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps left and width, moves the control by dy (negative means up) and adds grow to its height.
void ShiftChild(HWND dialog, int id, int dy, int grow = 0) {
  const RECT r = ChildRect(dialog, id);
  MoveChild(dialog, id, r.left, r.top + dy, r.right - r.left, r.bottom - r.top + grow);
}

// CB_GETLBTEXTLEN leaves out the terminator, so one extra character is allocated. The string is
// then cut to the length CB_GETLBTEXT reports. An invalid index returns an empty string.
std::wstring ComboItemText(HWND combo, int index) {
  const LRESULT n = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (n == CB_ERR) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
  s.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
  return s;
}

// Both type lists get the same two columns, extension and description, with full-row selection.
void PrepareTypeList(HWND list) {
  SetFullRowSelect(list);
  ListView lv(list);
  lv.InsertColumn(0, L"Erweiterung", kExtensionColumnWidth);
  lv.InsertColumn(1, L"Dateibeschreibung", 60);
  FillWithLastColumn(list, 60);
}

// The dialog hook: true only when the window closed through "&Weiter  >>".
bool ShowSelFileTypes() {
  F_SelFileTypes window;
  return window.Run(MainWindow());
}

// Does nothing when there is no main window.
void EnableMainWindowNow(bool enabled) {
  if (HWND main = MainWindow()) ::EnableWindow(main, enabled ? TRUE : FALSE);
}

}  // namespace

// Registers the three window functions as one aggregate, in the order CleanupWindowHooks declares
// its members.
void InstallCleanupWindows() {
  g_cleanupWindows = {&ShowSelFileTypes, &EnableMainWindowNow, &ShowUninstallList};
}

// Common controls are loaded before the dialog creates its list views. Only Close(true) ends the
// dialog with IDOK.
bool F_SelFileTypes::Run(HWND owner) {
  EnsureCommonControls();
  return DoModal(OwnerOrHidden(owner), IDD_SELFILETYPES) == IDOK;
}

// ---- opening ------------------------------------------------------------------------

BOOL F_SelFileTypes::OnInit() {
  // Reset on every opening, so a flag from an earlier session is never carried into this one.
  userTypesChanged_ = false;
  // Each stored template name starts with a kind character. kind_ decides which templates the
  // combo shows and which standard types are listed.
  kind_ = CurrentTemplateKind();
  SetText(g_run.CurrentFunctionTitle + L": Einstellungen wählen");
  ::SetWindowContextHelpId(hwnd_, kFunctionHelpBase + g_run.FunctionState);
  PrepareTypeList(Item(IDC_SEL_CHECKLIST));
  PrepareTypeList(Item(IDC_SEL_STDLIST));
  ::SendDlgItemMessageW(hwnd_, IDC_SEL_EXT, EM_LIMITTEXT, 3, 0);
  ::SendDlgItemMessageW(hwnd_, IDC_SEL_DESCR, EM_LIMITTEXT, 40, 0);

  // Must come before FillCheckList, which looks up every type here.
  FillStandardList();
  if (ListView(Item(IDC_SEL_STDLIST)).Count() > 0) {
    // Selects row 0 without the click handling. The explicit click then fills the extension box.
    // That fill sends EN_CHANGE, which finds the row already selected and only sets the button to
    // "Typ &ändern".
    SelectOnlyStandardRow(0);
    StandardRowClicked(0);
  }
  FillTemplateCombo();
  UpdateDeleteTemplateButton();
  FillCheckList();
  FillExcludedList();
  // Only the unnecessary-files and duplicates functions work with file types. Every other state
  // sees only the excluded directories.
  if (g_run.FunctionState != kStateUnnecessaryFiles && g_run.FunctionState != kStateDuplicates)
    ShowOnlyExcludedDirectories();
  AddTooltips();
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  return TRUE;
}

// Lists only the templates of kind_, without their kind character. For example, with kind 'L',
// "DBilder" is skipped and "LEigene" shows as "Eigene".
void F_SelFileTypes::FillTemplateCombo() {
  HWND combo = Item(IDC_SEL_TEMPLATE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const auto& fullName : ListTemplates()) {
    if (fullName.empty() || fullName[0] != kind_) continue;
    const std::wstring name = fullName.substr(1);
    // CB_ADDSTRING returns the position where the string actually landed, so the selection below
    // stays right even if the combo sorts.
    const LRESULT i = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Set directly: a selection made here is no choice of the user's, so nothing
    // is saved or loaded for it.
    if (EqualsNoCase(fullName, g_currentTemplate)) ::SendMessageW(combo, CB_SETCURSEL, i, 0);
  }
}

// RedrawOff keeps the list from repainting while it is cleared and refilled. User types are tagged
// so they can later be told from built-in rows.
void F_SelFileTypes::FillStandardList() {
  ListView list(Item(IDC_SEL_STDLIST));
  RedrawOff quiet(list.Handle());
  list.Clear();
  for (const FileTypeRow& row : StandardTypeRows(kind_))
    list.AddRow({row.ext, row.descr}, row.userType ? kUserTypeRow : 0);
}

// Shows g_templateTypes in the check list. Types the standard list lacks and duplicate types are
// dropped by AddTypeToCheckList.
void F_SelFileTypes::FillCheckList() {
  ListView check(Item(IDC_SEL_CHECKLIST));
  RedrawOff quiet(check.Handle());
  check.Clear();
  if (g_templateTypes.empty()) {
    // A template without types starts with every standard type.
    const ListView standard(Item(IDC_SEL_STDLIST));
    for (int r = 0; r < standard.Count(); ++r) {
      const std::wstring ext = standard.CellText(r, 0);
      AddTypeToCheckList(ext);
      // Writes the filled-in types back into g_templateTypes, so the memory settings match the
      // list even if the user changes nothing.
      g_templateTypes.push_back(ext);
    }
    return;
  }
  for (const auto& type : g_templateTypes) AddTypeToCheckList(type);
}

void F_SelFileTypes::FillExcludedList() {
  ListBox list(Item(IDC_SEL_EXLIST));
  list.Clear();
  for (const auto& dir : g_excludedDirs) list.Add(dir);
  // Selects the first entry, so "En&tfernen" has a target right away.
  if (list.Count() > 0) list.SetSelected(0, true);
}

void F_SelFileTypes::UpdateDeleteTemplateButton() {
  const LRESULT n = ::SendDlgItemMessageW(hwnd_, IDC_SEL_TEMPLATE, CB_GETCOUNT, 0, 0);
  // Enabled only while more than one template exists, so the last one can never be deleted.
  Enable(IDC_SEL_DELTEMPLATE, n > 1);
}

// The type frame is hidden; the excluded directories' frame takes its place and
// height, and the window loses what lay below.
void F_SelFileTypes::ShowOnlyExcludedDirectories() {
  // Example: type frame spans 40..240 and excluded frame 250..330. Then dy is -210, grow is
  // 200-80=120 and shrink is 330-240=90. The excluded frame moves to 40..240, its list grows by
  // 120, the buttons rise by 90 and the window loses 90 pixels of height.
  const RECT typeFrame = ChildRect(hwnd_, IDC_SEL_TYPEFRAME);
  const RECT exFrame = ChildRect(hwnd_, IDC_SEL_EXFRAME);
  for (int id : kTypeFrameControls) ::ShowWindow(Item(id), SW_HIDE);

  const int dy = typeFrame.top - exFrame.top;
  const int grow = (typeFrame.bottom - typeFrame.top) - (exFrame.bottom - exFrame.top);
  // The height of everything between the bottom of the type frame and the bottom of the excluded
  // frame, which is no longer needed.
  const int shrink = exFrame.bottom - typeFrame.bottom;
  ShiftChild(hwnd_, IDC_SEL_EXFRAME, dy, grow);
  ShiftChild(hwnd_, IDC_SEL_EXLIST, dy, grow);
  ShiftChild(hwnd_, IDC_SEL_EXADD, dy);
  ShiftChild(hwnd_, IDC_SEL_EXREMOVE, dy);
  // The buttons move up by the same amount the window shrinks, so they keep their distance from
  // its bottom.
  ShiftChild(hwnd_, IDOK, -shrink);
  ShiftChild(hwnd_, IDCANCEL, -shrink);
  // Only the size changes (SWP_NOMOVE), so the window stays where CenterForm will place it.
  const RECT window = Rect();
  ::SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top - shrink, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void F_SelFileTypes::AddTooltips() { tips_ = AddControlTips(hwnd_, kTips); }

// ---- reading back -------------------------------------------------------------------

std::vector<std::wstring> F_SelFileTypes::CheckListTypes() const {
  const ListView check(Item(IDC_SEL_CHECKLIST));
  std::vector<std::wstring> types;
  for (int r = 0; r < check.Count(); ++r) types.push_back(check.CellText(r, 0));
  return types;
}

std::vector<std::wstring> F_SelFileTypes::ExcludedListDirs() const {
  const ListBox list(Item(IDC_SEL_EXLIST));
  std::vector<std::wstring> dirs;
  for (int i = 0; i < list.Count(); ++i) dirs.push_back(list.ItemText(i));
  return dirs;
}

// Every row with its user-type flag. Close passes these rows to WriteUserTypes, which writes them
// from the window's content.
std::vector<FileTypeRow> F_SelFileTypes::StandardListRows() const {
  const ListView standard(Item(IDC_SEL_STDLIST));
  std::vector<FileTypeRow> rows;
  for (int r = 0; r < standard.Count(); ++r)
    rows.push_back({standard.CellText(r, 0), standard.CellText(r, 1), IsUserTypeRow(r)});
  return rows;
}

// Compares without case and returns the first match. Returns -1 for an empty extension or one the
// list lacks.
int F_SelFileTypes::StandardRowOf(const std::wstring& ext) const {
  if (ext.empty()) return -1;
  const ListView standard(Item(IDC_SEL_STDLIST));
  for (int r = 0; r < standard.Count(); ++r) {
    if (EqualsNoCase(standard.CellText(r, 0), ext)) return r;
  }
  return -1;
}

bool F_SelFileTypes::IsUserTypeRow(int row) const {
  return ListView(Item(IDC_SEL_STDLIST)).Data(row) == kUserTypeRow;
}

// ---- messages -----------------------------------------------------------------------

BOOL F_SelFileTypes::OnCommand(int id, int code, HWND ctl) {
  // Every listed id counts as handled whatever the notification code. The combo and the extension
  // box act only on the codes checked below.
  switch (id) {
    case IDC_SEL_TEMPLATE:
      if (code == CBN_SELCHANGE) OnTemplateChosen();
      return TRUE;
    case IDC_SEL_NEWTEMPLATE: OnNewTemplate(); return TRUE;
    case IDC_SEL_DELTEMPLATE: OnDeleteTemplate(); return TRUE;
    case IDC_SEL_ADD: OnAddTypes(); return TRUE;
    case IDC_SEL_REMOVE: OnRemoveTypes(); return TRUE;
    case IDC_SEL_EXT:
      // Selecting the whole text on focus lets the user overwrite the extension by typing.
      if (code == EN_SETFOCUS) SelectAllText(ctl);
      // EN_CHANGE also arrives when StandardRowClicked sets the text. OnExtensionChanged stops
      // there because that row is already selected.
      if (code == EN_CHANGE) OnExtensionChanged();
      return TRUE;
    case IDC_SEL_INSERTTYPE: OnInsertType(); return TRUE;
    case IDC_SEL_DELTYPE: OnDeleteType(); return TRUE;
    case IDC_SEL_EXADD: OnAddExcluded(); return TRUE;
    case IDC_SEL_EXREMOVE: OnRemoveExcluded(); return TRUE;
    case IDOK: OnContinue(); return TRUE;
    // Cancel still writes changed user types through Close.
    case IDCANCEL: Close(false); return TRUE;
  }
  return FALSE;
}

BOOL F_SelFileTypes::OnNotify(NMHDR* hdr) {
  const bool standard = hdr->idFrom == IDC_SEL_STDLIST;
  const bool check = hdr->idFrom == IDC_SEL_CHECKLIST;
  if (!standard && !check) return FALSE;
  switch (hdr->code) {
    case LVN_ITEMCHANGED: {
      // A row that becomes selected by the user counts as clicked.
      const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      // Acts only when a row moves from unselected to selected, and not while selecting_ is set.
      // Deselections and this code's own selections are therefore not treated as clicks.
      if (standard && !selecting_ && nm->iItem >= 0 && (nm->uChanged & LVIF_STATE) &&
          (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
        StandardRowClicked(nm->iItem);
      return TRUE;
    }
    // A double click moves the selected rows: from the standard list into the check list, or out
    // of the check list.
    case NM_DBLCLK:
      if (standard)
        OnAddTypes();
      else
        OnRemoveTypes();
      return TRUE;
    case LVN_COLUMNCLICK:
      SortListViewByColumn(hdr->hwndFrom, reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      return TRUE;
  }
  return FALSE;
}

// ---- templates ----------------------------------------------------------------------

// Makes the combo box's entry `index` the template in use. With saveCurrent the
// template left is saved first, with the lists as the window shows them (edits
// made in the window before switching are kept, not dropped).
void F_SelFileTypes::SelectTemplate(int index, bool saveCurrent) {
  HWND combo = Item(IDC_SEL_TEMPLATE);
  ::SendMessageW(combo, CB_SETCURSEL, index, 0);
  if (saveCurrent) {
    // Must happen before g_currentTemplate is changed below, so the old template is saved under
    // its own name.
    g_templateTypes = CheckListTypes();
    g_excludedDirs = ExcludedListDirs();
    SaveTemplate(g_currentTemplate);
  }
  // Puts the kind character back in front of the combo text to rebuild the full name.
  g_currentTemplate = kind_ + ComboItemText(combo, index);
  LoadTemplate(g_currentTemplate);
  // The two Fill calls read the globals, so both lists are rebuilt from the template just loaded.
  FillCheckList();
  FillExcludedList();
}

void F_SelFileTypes::OnTemplateChosen() {
  const auto index =
      static_cast<int>(::SendDlgItemMessageW(hwnd_, IDC_SEL_TEMPLATE, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL returns CB_ERR (-1) when nothing is chosen.
  if (index < 0) return;
  SelectTemplate(index, true);
}

void F_SelFileTypes::OnNewTemplate() {
  // Trimmed: the template list trims section names, so a name with blanks
  // around it could not be found again.
  const std::wstring name = Trim(TheUi().InputBox(
      L"Bitte die Bezeichnung der neuen Vorlage eingeben:", L"Neue Vorlage", L"NEU"));
  // An empty name means the input box was cancelled or left empty.
  if (name.empty()) return;
  HWND combo = Item(IDC_SEL_TEMPLATE);
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // Names differing only in case count as duplicates. The user gets a beep and nothing is added.
    if (EqualsNoCase(ComboItemText(combo, i), name)) {
      TheUi().Beep();
      return;
    }
  }
  const auto index =
      static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
  // Saves the template being left. The new one has no stored types, so FillCheckList fills it with
  // every standard type.
  SelectTemplate(index, true);
  UpdateDeleteTemplateButton();
}

void F_SelFileTypes::OnDeleteTemplate() {
  HWND combo = Item(IDC_SEL_TEMPLATE);
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // Repeats the button's rule, and also refuses when there is no current template name to cut the
  // kind character from.
  if (count <= 1 || g_currentTemplate.empty()) return;
  const std::wstring name = g_currentTemplate.substr(1);
  if (TheUi().Message(L"Aktuelle Vorlage\r\n" + name + L"\r\nwirklich löschen?", L"Vorlage löschen",
                      MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // The combo entry is found by its displayed name, which is the full name without its first
  // character.
  DeleteTemplate(g_currentTemplate);
  for (int i = 0; i < count; ++i) {
    if (EqualsNoCase(ComboItemText(combo, i), name)) {
      ::SendMessageW(combo, CB_DELETESTRING, i, 0);
      break;
    }
  }
  UpdateDeleteTemplateButton();
  // false: the deleted template must not be saved again under its old name.
  if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) SelectTemplate(0, false);
  // Stores the template now in use as the current one for this kind.
  WriteCurrentTemplateName(kind_, g_currentTemplate);
}

// ---- file types ---------------------------------------------------------------------

// A type joins the check list once, and only when the standard list knows it
// (with that row's spelling and description). Extensions match without regard
// to case: a user type keeps the spelling it was written with in [UserTypes].
void F_SelFileTypes::AddTypeToCheckList(const std::wstring& type) {
  // Stops early if the type is already in the check list. For example, "tmp" is a duplicate of an
  // existing "TMP".
  const ListView check(Item(IDC_SEL_CHECKLIST));
  for (int r = 0; r < check.Count(); ++r) {
    if (EqualsNoCase(check.CellText(r, 0), type)) return;
  }
  const int row = StandardRowOf(type);
  if (row < 0) return;
  const ListView standard(Item(IDC_SEL_STDLIST));
  check.AddRow({standard.CellText(row, 0), standard.CellText(row, 1)});
}

void F_SelFileTypes::OnAddTypes() {
  const ListView standard(Item(IDC_SEL_STDLIST));
  // NextSelected(-1) starts the search at the first row. Each selected row is passed on, and
  // duplicates or unknown types are refused one by one.
  for (int r = standard.NextSelected(-1); r >= 0; r = standard.NextSelected(r))
    AddTypeToCheckList(standard.CellText(r, 0));
}

void F_SelFileTypes::OnRemoveTypes() { RemoveSelectedItems(Item(IDC_SEL_CHECKLIST)); }

// Copies the row into the edit boxes and puts the caret after the extension. "T&yp entfernen" is
// enabled only for user rows.
void F_SelFileTypes::StandardRowClicked(int row) {
  const ListView standard(Item(IDC_SEL_STDLIST));
  const std::wstring ext = standard.CellText(row, 0);
  SetItemText(IDC_SEL_EXT, ext);
  ::SendDlgItemMessageW(hwnd_, IDC_SEL_EXT, EM_SETSEL, ext.size(), ext.size());
  SetItemText(IDC_SEL_DESCR, standard.CellText(row, 1));
  Enable(IDC_SEL_DELTYPE, IsUserTypeRow(row));
}

void F_SelFileTypes::SelectOnlyStandardRow(int row) {
  const ListView standard(Item(IDC_SEL_STDLIST));
  selecting_ = true;
  // Index -1 clears the selection on every row before row is selected, focused and scrolled into
  // view.
  standard.SetSelected(-1, false);
  standard.SetSelected(row, true);
  ListView_SetItemState(standard.Handle(), row, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(standard.Handle(), row, FALSE);
  // Cleared again so later user clicks are handled. The caller runs StandardRowClicked itself if
  // it needs it.
  selecting_ = false;
}

void F_SelFileTypes::OnExtensionChanged() {
  const int row = StandardRowOf(ItemText(IDC_SEL_EXT));
  SetItemText(IDC_SEL_INSERTTYPE, row >= 0 ? kChangeTypeText : kInsertTypeText);
  // An unknown extension leaves the current selection as it is. A known one selects its row and
  // fills the boxes, which writes the row's spelling into the extension box. That raises EN_CHANGE
  // again, but the row is then selected, so it stops here.
  if (row < 0 || ListView(Item(IDC_SEL_STDLIST)).IsSelected(row)) return;
  SelectOnlyStandardRow(row);
  StandardRowClicked(row);
}

void F_SelFileTypes::OnInsertType() {
  // Stored extensions are trimmed and upper case, so typing " xyz" inserts "XYZ".
  const std::wstring ext = Upper(Trim(ItemText(IDC_SEL_EXT)));
  // "*" is refused and nothing counts as changed.
  if (ext.empty() || ext == L"*") return;
  // Set also when only a built-in row's description changes, so that description is written with
  // the user types.
  userTypesChanged_ = true;
  const std::wstring descr = ItemText(IDC_SEL_DESCR);
  const ListView standard(Item(IDC_SEL_STDLIST));
  const int row = StandardRowOf(ext);
  // A known extension only gets its new description. The check list keeps its copy of the old
  // text.
  if (row >= 0) {
    standard.SetCellText(row, 1, descr);
    SelectOnlyStandardRow(row);
    return;
  }
  standard.AddRow({ext, descr}, kUserTypeRow);
  AddTypeToCheckList(ext);
  // Selects the new row and switches the button label to "Typ &ändern".
  OnExtensionChanged();
}

void F_SelFileTypes::OnDeleteType() {
  const ListView standard(Item(IDC_SEL_STDLIST));
  std::vector<int> rows;
  for (int r = standard.NextSelected(-1); r >= 0; r = standard.NextSelected(r)) {
    // Built-in rows in the selection are skipped.
    if (IsUserTypeRow(r)) rows.push_back(r);
  }
  if (rows.empty()) return;
  // Deletes from the highest index down, so lower indexes stay valid. With rows 3 and 7, deleting
  // 7 first leaves row 3 in place.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) standard.DeleteRow(*it);
  userTypesChanged_ = true;
  // The first remaining row is shown as clicked, so the edit boxes never show a deleted type.
  if (standard.Count() > 0) {
    SelectOnlyStandardRow(0);
    StandardRowClicked(0);
  }
}

// ---- excluded directories -----------------------------------------------------------

void F_SelFileTypes::OnAddExcluded() {
  std::wstring path = TheUi().BrowseForFolder(L"Bitte auszunehmendes Verzeichnis wählen");
  // An empty path means the folder dialog was cancelled.
  if (path.empty()) return;
  // The backslash lets a directory compare by path prefix. "C:\Temp\" then covers "C:\Temp\Sub\".
  AddBackslash(path);
  // A path already covered by a listed entry is refused with a beep.
  if (IsInExcludedDir(ExcludedListDirs(), path)) {
    TheUi().Beep();
    return;
  }
  const ListBox list(Item(IDC_SEL_EXLIST));
  // ListBox::Add returns the index where the path landed, and that entry is selected.
  list.SetSelected(list.Add(path), true);
}

void F_SelFileTypes::OnRemoveExcluded() {
  const ListBox list(Item(IDC_SEL_EXLIST));
  // Removes only the first selected entry, then selects the top entry again if any remain.
  const int selected = list.FirstSelected();
  if (selected < 0) return;
  list.Delete(selected);
  if (list.Count() > 0) list.SetSelected(0, true);
}

// ---- closing ------------------------------------------------------------------------

void F_SelFileTypes::OnContinue() {
  // Writes the lists as shown into the globals and saves them under the current template before
  // closing.
  g_templateTypes = CheckListTypes();
  g_excludedDirs = ExcludedListDirs();
  SaveTemplate(g_currentTemplate);
  Close(true);
}

void F_SelFileTypes::Close(bool proceed) {
  // Runs for both buttons, so user types changed in a cancelled session are still written.
  if (userTypesChanged_) WriteUserTypes(kind_, StandardListRows());
  End(proceed ? IDOK : IDCANCEL);
}

}  // namespace vx
