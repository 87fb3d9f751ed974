/*
 * Runs the settings dialog. OnInit loads the menu definition file into two list boxes and the
 * option buttons. The tab control switches which list and which controls are shown, and the edit
 * controls below act on the selected line of the active list. LineSelected copies that line into
 * the caption, standard and command fields, and Insert writes the fields back after checking them.
 * Nothing reaches the file until Save writes every line and option and has the companion reload. A
 * modal dialog ends through End, a modeless one through DestroyWindow.
 */
#include "vavuduv/ui/setupdlg.h"

#include <commdlg.h>
#include <shellapi.h>

#include "common/ui/controls.h"
#include "vavuduv/commands.h"
#include "vavuduv/menudef.h"
#include "vavuduv/ui/companion.h"
#include "vavuduv/ui/resource.h"

namespace vv {
namespace {

constexpr wchar_t kTitle[] = L"VavuduvVarnix-Einstellungen";

// Tooltip texts of the three tabs, indexed by tab position; OnNotify hands them to the tab
// control's own tooltip window.
const wchar_t* const kTabTips[3] = {L"Menü konfigurieren",
                                    L"Bei Windows-Ende auszuführende Anweisungen ",
                                    L"Einstellungen für den VavuduvVarnix"};

// Controls of the frame "Eintrag" and of the options page.
const int kEntryControls[] = {IDC_S_FRAME,  IDC_S_UP,     IDC_S_DOWN,          IDC_S_NEW,
                              IDC_S_DELETE, IDC_S_BROWSE, IDC_S_COMMAND_LABEL, IDC_S_COMMAND,
                              IDC_S_HELP,   IDC_S_INSERT};
// Caption and standard apply only to menu lines, so ShowTab shows them on tab 0 alone.
const int kMenuOnlyControls[] = {IDC_S_CAPTION_LABEL, IDC_S_CAPTION, IDC_S_STANDARD};
// Shown only on tab 2, in place of the entry controls.
const int kOptionControls[] = {IDC_S_OPTIONS, IDC_S_ICONS, IDC_S_DESKTOP,
                               IDC_S_LEFT,    IDC_S_RIGHT, IDC_S_TERMINE};

// Copies every item of the list box in order, for saving or for rewriting the standard mark.
std::vector<std::wstring> Lines(const vx::ListBox& box) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < box.Count(); ++i) lines.push_back(box.ItemText(i));
  return lines;
}

// Returns LB_ERR (-1) when nothing is selected, which callers test as sel < 0.
int CurSel(HWND box) { return static_cast<int>(::SendMessageW(box, LB_GETCURSEL, 0, 0)); }

// A list box cannot change an item's text, so the item is deleted and inserted again at the same
// index, then selected.
void SetLine(HWND box, int index, const std::wstring& text) {
  ::SendMessageW(box, LB_DELETESTRING, index, 0);
  ::SendMessageW(box, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(box, LB_SETCURSEL, index, 0);
}

// The buffer is sized from CB_GETLBTEXTLEN plus one for the null, then cut to the length
// CB_GETLBTEXT reports.
std::wstring ComboListText(HWND combo, LRESULT i) {
  std::wstring s(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) + 1, L'\0');
  s.resize(::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data())));
  return s;
}

}  // namespace

BOOL SetupDialog::OnInit() {
  HWND tab = Item(IDC_S_TAB);
  const wchar_t* tabs[3] = {L"&Menüdefinition", L"&Windows-Ende", L"E&instellungen"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<wchar_t*>(tabs[i]);
    ::SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
  }
  HWND combo = Item(IDC_S_COMMAND);
  std::vector<const wchar_t*> commands = {L"#About", L"#Ende", L"#Setup", L"#StarteSkript",
                                          L"#WindowsNeustart"};
  // These two commands are offered only when Env().isNT is false.
  if (!owner_.Env().isNT) {
    commands.push_back(L"#WindowsEnde");
    commands.push_back(L"#Bildschirmschoner");
  }
  for (const wchar_t* c : {L"#BildschirmschonerAnAus", L"#Termine", L"#TerminNeu"}) commands.push_back(c);
  for (const wchar_t* c : commands) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
  // One tab stop at 85 dialog units lines up the command part after the tab in each menu line.
  INT stop = 85;
  ::SendDlgItemMessageW(hwnd_, IDC_S_MENU, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));

  // filling_ stays set while the loaded values are written into the controls.
  filling_ = true;
  std::optional<std::wstring> text = ReadTextFile(owner_.MenuFile());
  // When ReadTextFile yields nothing, the lists start empty and the options take MenuSettings
  // defaults.
  const MenuSettings s = text ? ParseMenuSettings(*text) : MenuSettings{};
  vx::ListBox menu(Item(IDC_S_MENU)), shutdown(Item(IDC_S_SHUTDOWN));
  for (const auto& l : s.menuLines) menu.Add(l);
  for (const auto& l : s.shutdownLines) shutdown.Add(l);
  SetChecked(IDC_S_ICONS, s.icons);
  SetChecked(IDC_S_DESKTOP, s.desktop);
  SetChecked(IDC_S_LEFT, s.leftMenu);
  // Right is checked exactly when leftMenu is false, so one of the two is always set.
  SetChecked(IDC_S_RIGHT, !s.leftMenu);
  // Each list that has lines gets its first line selected, so LineSelected has a line to show.
  if (shutdown.Count() > 0) ::SendMessageW(shutdown.Handle(), LB_SETCURSEL, 0, 0);
  if (menu.Count() > 0) ::SendMessageW(menu.Handle(), LB_SETCURSEL, 0, 0);
  filling_ = false;
  AddTooltips();
  // Tab 0 also runs LineSelected(0), which fills the fields from the first menu line.
  ShowTab(0);
  return TRUE;
}

void SetupDialog::AddTooltips() {
  // If the tooltip window cannot be created, the dialog runs without tooltips.
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                            0, 0, hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!tips_) return;
  static const struct {
    int id;
    const wchar_t* text;
  } kTips[] = {
      {IDC_S_MENU, L"Menü konfigurieren"},
      {IDC_S_SHUTDOWN, L"Anweisungen, die bei Windows-Ende ausgeführt werden sollen"},
      {IDC_S_CAPTION, L"Text, der in der Menüzeile erscheinen soll"},
      {IDC_S_STANDARD, L"Standardfunktion des Icons definieren"},
      {IDC_S_UP, L"Aktuelle Zeile nach oben"},
      {IDC_S_DOWN, L"Aktuelle Zeile nach unten"},
      {IDC_S_NEW, L"Neue Zeile einfügen"},
      {IDC_S_DELETE, L"Aktuelle Zeile löschen"},
      {IDC_S_BROWSE, L"Zu startendes Programm wählen"},
      {IDC_S_COMMAND, L"Auszuführende Anweisung"},
      {IDC_S_INSERT, L"Veränderten Befehl in Menü einsetzen"},
      {IDC_S_ICONS, L"Programmsymbole im Menü darstellen"},
      {IDC_S_DESKTOP, L"Untermenü mit Desktop-Einträgen einbinden"},
      {IDC_S_LEFT, L"Maustaste für das Einblenden des Menüs"},
      {IDC_S_RIGHT, L"Maustaste für das Einblenden des Menüs"},
      {IDOK, L"Einstellungen übernehmen"},
      {IDCANCEL, L"Änderungen verwerfen"},
  };
  for (const auto& t : kTips) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId the control's window handle, and TTF_SUBCLASS has the tooltip watch
    // that control's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(Item(t.id));
    ti.lpszText = const_cast<wchar_t*>(t.text);
    ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void SetupDialog::ShowTab(int tab) {
  ::SendDlgItemMessageW(hwnd_, IDC_S_TAB, TCM_SETCURSEL, tab, 0);
  // Tabs 0 and 1 both show the entry controls and differ only in the visible list and caption
  // controls; tab 2 shows only the options.
  const bool lists = tab < 2;
  for (int id : kEntryControls) ::ShowWindow(Item(id), lists ? SW_SHOW : SW_HIDE);
  for (int id : kOptionControls) ::ShowWindow(Item(id), lists ? SW_HIDE : SW_SHOW);
  ::ShowWindow(Item(IDC_S_MENU), tab == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Item(IDC_S_SHUTDOWN), tab == 1 ? SW_SHOW : SW_HIDE);
  for (int id : kMenuOnlyControls) ::ShowWindow(Item(id), tab == 0 ? SW_SHOW : SW_HIDE);
  // Switching to a list tab makes that list active and refreshes the fields from its selection.
  if (lists) LineSelected(tab);
}

// activeList_ 0 picks the menu list box, any other value the shutdown list box.
HWND SetupDialog::ActiveList() const { return Item(MenuActive() ? IDC_S_MENU : IDC_S_SHUTDOWN); }

void SetupDialog::UpdateButtons() {
  HWND list = ActiveList();
  const int sel = CurSel(list);
  const int count = vx::ListBox(list).Count();
  Enable(IDC_S_UP, sel > 0);
  // E.g. with 3 lines and sel 2, Down is disabled because 2 < 2 fails while Up is enabled; with no
  // selection, sel -1 disables both.
  Enable(IDC_S_DOWN, sel >= 0 && sel < count - 1);
  // Delete depends only on the count, not on a selection.
  Enable(IDC_S_DELETE, count > 0);
}

void SetupDialog::LineSelected(int list) {
  activeList_ = list;
  HWND box = ActiveList();
  const int sel = CurSel(box);
  // With no selection the line is empty, so the fields are cleared.
  const std::wstring line = sel >= 0 ? vx::ListBox(box).ItemText(sel) : std::wstring();
  filling_ = true;
  if (MenuActive()) {
    // A leading '!' marks the standard entry; e.g. "!Editor\tnotepad.exe" checks Standard, shows
    // caption "Editor" and command "notepad.exe".
    const bool standard = !line.empty() && line.front() == L'!';
    SetChecked(IDC_S_STANDARD, standard);
    const std::wstring rest = standard ? line.substr(1) : line;
    const size_t tab = rest.find(L'\t');
    const std::wstring caption = rest.substr(0, tab);
    SetItemText(IDC_S_CAPTION, caption);
    // Without a tab the whole rest is the caption and the command is empty.
    SetCommandText(tab == std::wstring::npos ? L"" : rest.substr(tab + 1));
    // A separator has no command.
    Enable(IDC_S_COMMAND, caption != L"-");
  } else {
    // Shutdown lines have no caption; the whole line is the command.
    SetItemText(IDC_S_CAPTION, L"");
    SetCommandText(line);
    Enable(IDC_S_COMMAND, true);
  }
  filling_ = false;
  UpdateButtons();
}

void SetupDialog::SetCommandText(const std::wstring& text) {
  SetItemText(IDC_S_COMMAND, text);
  ShowCommandHelp();
}

// The help line follows the command text whenever SetCommandText sets it or the user types
// (CBN_EDITCHANGE).
void SetupDialog::ShowCommandHelp() { SetItemText(IDC_S_HELP, CommandHelp(ItemText(IDC_S_COMMAND))); }

void SetupDialog::Insert() {
  HWND box = ActiveList();
  const int sel = CurSel(box);
  const std::wstring command = ItemText(IDC_S_COMMAND);
  // Beeps instead of writing when no line is selected, or when a shutdown line would get an empty
  // command.
  if (sel < 0 || (!MenuActive() && command.empty())) {
    owner_.Env().system->Beep();
    return;
  }
  const std::wstring caption = ItemText(IDC_S_CAPTION);
  // Menu lines are checked on their caption, shutdown lines on their command; any non-empty result
  // is shown and the line stays as it was.
  const std::wstring problem = MenuActive() ? MenuCaptionProblem(caption) : ShutdownLineProblem(command);
  if (!problem.empty()) {
    owner_.Env().prompter->Message(problem, kTitle, MsgIcon::Exclamation);
    return;
  }
  // The menu line is rebuilt as an optional '!', the caption, a tab and the command, the shape
  // LineSelected splits.
  if (MenuActive())
    SetLine(box, sel, (IsChecked(IDC_S_STANDARD) ? L"!" : L"") + caption + L"\t" + command);
  else
    SetLine(box, sel, command);
  UpdateButtons();
}

void SetupDialog::StandardClicked() {
  // Ignored while the fields are filled in code, and on the shutdown tab.
  if (filling_ || !MenuActive()) return;
  if (IsChecked(IDC_S_STANDARD)) {
    // One standard entry at most: the mark leaves every other line.
    HWND box = Item(IDC_S_MENU);
    const int sel = CurSel(box);
    const std::vector<std::wstring> lines = Lines(vx::ListBox(box));
    // With Standard checked, '!' is stripped from every line; SetLine moves the selection, so the
    // old selection is put back before Insert marks the current line.
    for (size_t i = 0; i < lines.size(); ++i)
      if (!lines[i].empty() && lines[i].front() == L'!') SetLine(box, static_cast<int>(i), lines[i].substr(1));
    ::SendMessageW(box, LB_SETCURSEL, sel, 0);
  }
  // Insert rewrites the current line with or without '!', so unchecking also clears this line's
  // mark.
  Insert();
}

void SetupDialog::NewLine() {
  HWND box = ActiveList();
  vx::ListBox list(box);
  int pos = CurSel(box);
  // With no selection the new line goes to the top.
  if (pos < 0) pos = 0;
  // On the shutdown list a second empty line at the insert position is refused with a beep.
  if (!MenuActive() && list.Count() > 0 && list.ItemText(pos).empty()) {
    owner_.Env().system->Beep();
    return;
  }
  // An empty menu line is just a tab, which LineSelected splits into an empty caption and command.
  const wchar_t* empty = MenuActive() ? L"\t" : L"";
  ::SendMessageW(box, LB_INSERTSTRING, pos, reinterpret_cast<LPARAM>(empty));
  ::SendMessageW(box, LB_SETCURSEL, pos, 0);
  LineSelected(activeList_);
}

void SetupDialog::DeleteLine() {
  HWND box = ActiveList();
  const int sel = CurSel(box);
  if (sel < 0) return;
  ::SendMessageW(box, LB_DELETESTRING, sel, 0);
  // After a delete the selection goes to the first line, not to the neighbour.
  if (vx::ListBox(box).Count() > 0) ::SendMessageW(box, LB_SETCURSEL, 0, 0);
  LineSelected(activeList_);
}

void SetupDialog::MoveLine(int delta) {
  HWND box = ActiveList();
  vx::ListBox list(box);
  const int sel = CurSel(box);
  const int to = sel + delta;
  if (sel < 0 || to < 0 || to >= list.Count()) return;
  const std::wstring line = list.ItemText(sel);
  ::SendMessageW(box, LB_DELETESTRING, sel, 0);
  ::SendMessageW(box, LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(line.c_str()));
  ::SendMessageW(box, LB_SETCURSEL, to, 0);
  // Only the buttons are refreshed; the fields still hold the moved line's text.
  UpdateButtons();
}

void SetupDialog::Browse() {
  wchar_t file[MAX_PATH] = L"";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  // Filter pairs of display text and pattern separated by nulls and ended by a double null; index
  // 1 selects the first pair (*.EXE).
  ofn.lpstrFilter = L"Anwendungen\0*.EXE\0Alle Dateien (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = L"Bitte wählen Sie das zu startende Programm";
  ofn.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  // A cancelled dialog leaves the command as it was; the chosen path enters the line only on
  // Insert.
  if (::GetOpenFileNameW(&ofn)) SetCommandText(file);
}

// Saves what the lists hold, so field edits not yet inserted are not written.
void SetupDialog::Save() {
  MenuSettings s;
  s.menuLines = Lines(vx::ListBox(Item(IDC_S_MENU)));
  s.shutdownLines = Lines(vx::ListBox(Item(IDC_S_SHUTDOWN)));
  s.icons = IsChecked(IDC_S_ICONS);
  s.desktop = IsChecked(IDC_S_DESKTOP);
  s.leftMenu = IsChecked(IDC_S_LEFT);
  // On a write error the message is shown and the dialog stays open with its changes.
  if (std::wstring error = WriteTextFile(owner_.MenuFile(), FormatMenuSettings(s)); !error.empty()) {
    owner_.Env().prompter->Message(error, L"Fehler!", MsgIcon::Stop);
    return;
  }
  // The companion reloads from the file just written before the dialog closes.
  owner_.Reload();
  Close(IDOK);
}

void SetupDialog::Close(INT_PTR result) {
  // A modal dialog ends with the result; a modeless one is destroyed, and WM_NCDESTROY then clears
  // hwnd_.
  if (modal_) End(result);
  else ::DestroyWindow(hwnd_);
}

BOOL SetupDialog::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDOK: Save(); return TRUE;
    case IDCANCEL: Close(IDCANCEL); return TRUE;
    case IDC_S_INSERT: Insert(); return TRUE;
    case IDC_S_STANDARD:
      // Only clicks count; other button notifications are ignored.
      if (code == BN_CLICKED) StandardClicked();
      return TRUE;
    case IDC_S_NEW: NewLine(); return TRUE;
    case IDC_S_DELETE: DeleteLine(); return TRUE;
    case IDC_S_UP: MoveLine(-1); return TRUE;
    case IDC_S_DOWN: MoveLine(1); return TRUE;
    case IDC_S_BROWSE: Browse(); return TRUE;
    case IDC_S_TERMINE: owner_.OpenManager(false); return TRUE;
    case IDC_S_MENU:
    case IDC_S_SHUTDOWN:
      // A focus change as well as a selection change makes a list active, so clicking into a list
      // whose selection stays the same still switches the fields.
      if (code == LBN_SELCHANGE || code == LBN_SETFOCUS) LineSelected(id == IDC_S_MENU ? 0 : 1);
      return TRUE;
    case IDC_S_COMMAND:
      if (code == CBN_EDITCHANGE) {
        ShowCommandHelp();
      } else if (code == CBN_SELCHANGE) {
        // On CBN_SELCHANGE the edit part still shows the old text, so the help comes from the
        // chosen list item.
        HWND combo = Item(id);
        const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (i != CB_ERR) SetItemText(IDC_S_HELP, CommandHelp(ComboListText(combo, i)));
      }
      return TRUE;
  }
  return FALSE;
}

BOOL SetupDialog::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom == IDC_S_TAB && hdr->code == TCN_SELCHANGE) {
    // The tab control's new selection decides the page.
    ShowTab(static_cast<int>(::SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
    return TRUE;
  }
  HWND tabTips = reinterpret_cast<HWND>(::SendDlgItemMessageW(hwnd_, IDC_S_TAB, TCM_GETTOOLTIPS, 0, 0));
  // The tab control owns its tooltip window; a request from it with idFrom below 3 takes idFrom as
  // the tab index into kTabTips.
  if (hdr->code == TTN_GETDISPINFOW && hdr->hwndFrom == tabTips && hdr->idFrom < 3) {
    reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = const_cast<wchar_t*>(kTabTips[hdr->idFrom]);
    return TRUE;
  }
  return FALSE;
}

INT_PTR SetupDialog::OnMessage(UINT msg, WPARAM wp, LPARAM, bool& handled) {
  handled = false;
  if (msg == WM_DROPFILES) {
    // Dropped on the dialog or the command box: the first file becomes the command.
    auto drop = reinterpret_cast<HDROP>(wp);
    wchar_t file[MAX_PATH] = L"";
    // If no file name is returned, the command stays as it was; DragFinish releases the drop in
    // either case.
    if (::DragQueryFileW(drop, 0, file, MAX_PATH)) {
      SetCommandText(file);
      ::SetFocus(Item(IDC_S_COMMAND));
    }
    ::DragFinish(drop);
    handled = true;
  } else if (msg == WM_NCDESTROY) {
    // hwnd_ is cleared once the window is destroyed, whether Close ended or destroyed it.
    hwnd_ = nullptr;
  }
  return 0;
}

}  // namespace vv
