/*
 * Implements a single modeless script editor dialog: an edit field for the script text, a command
 * list and a placeholder list whose double-clicked entries are inserted at the caret, and a status
 * bar with file name, changed flag, the caret line's command syntax and key states. Edits run
 * through OnCommand and the text subclass, which keep the command word's case in the table's
 * spelling and refresh the panels. The fixing_ flag marks programmatic text changes so they are
 * not counted as user edits. Scripts are loaded and saved as Windows-1252 bytes and run either
 * whole or as the caret line alone. One instance lives in g_editor, together with an accelerator
 * table and a thread message hook that route the editor's keys whichever control has the focus.
 */
#include "varnix/script/ui/editor.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/text.h"
#include "common/ui/window.h"
#include "common/win1252.h"
#include "varnix/script/script.h"
#include "varnix/script/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

// Shown before a run when ScriptDeletesWithoutBackup reports the lines; the test compares the
// shown text against this same constant.
const wchar_t kNoBackupNote[] =
    L"Dieses Skript löscht, ohne vorher Sicherungskopien einzuschalten (\"Sicherung 1\").\r\n"
    L"Was es löscht, kann dann nicht wiederhergestellt werden.\r\n\r\nSkript trotzdem starten?";

namespace {

constexpr wchar_t kNewName[] = L"NEU.VXP";
constexpr int kEditorHelpContext = 2001;
constexpr int kCommandHelpContext = 2000;
constexpr int kMinWidthTwips = 6000, kMinHeightTwips = 4000;

// Status bar panels: file name, changed, command and syntax, three key states.
enum Panel { kPanelFile, kPanelStatus, kPanelCmd, kPanelCaps, kPanelNum, kPanelIns, kPanelCount };

// Listed in this order in the placeholder list; InsertSelected wraps the chosen name in braces.
const wchar_t* const kPlaceholders[] = {
    L"Antwort",   L"Anwendung", L"Autostart", L"Datei",      L"DateiName",   L"DateiPfad", L"Datum",
    L"Desktop",   L"Dokumente", L"Eingabe",   L"Einstellung", L"Eintrag",    L"Ergebnisse", L"Programme",
    L"Schriften", L"Startmenü", L"System",    L"Tag",        L"Temp",        L"Verzeichnis", L"Windows",
    L"Wochentag", L"WochentagNummer", L"Zähler", L"Zeit"};
// Appended to the placeholder list only when g_sys.IsWindowsNT is set, giving 28 entries instead
// of 25.
const wchar_t* const kNtPlaceholders[] = {L"AutostartA", L"DesktopA", L"StartmenüA"};

// Strips spaces and tabs at both ends only; an all-blank input gives an empty string.
std::wstring TrimBlanksTabs(std::wstring_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == L' ' || s[a] == L'\t')) ++a;
  while (b > a && (s[b - 1] == L' ' || s[b - 1] == L'\t')) --b;
  return std::wstring(s.substr(a, b - a));
}

// Keeps the part before the first c, or the whole string when c does not occur.
std::wstring CutBefore(std::wstring s, wchar_t c) {
  const size_t p = s.find(c);
  if (p != std::wstring::npos) s.resize(p);
  return s;
}

class ScriptEditor;
// The one open editor; set by OpenScriptEditor, cleared in WM_DESTROY, and read by KeyHook.
ScriptEditor* g_editor = nullptr;
HHOOK g_keyHook = nullptr;
HACCEL g_accel = nullptr;

// Owned by its window: created in OpenScriptEditor and deleted on WM_NCDESTROY.
class ScriptEditor : public Dialog {
 public:
  bool AskForFileAtOnce() { return LoadWithDialog(); }
  void Load(const std::wstring& file) { LoadSkript(file); }

 protected:
  // Status panel widths are right edges: 120, 190, then -1, which stretches the command panel to
  // the bar's right edge.
  BOOL OnInit() override {
    HWND status = Item(IDC_SE_STATUS);
    const int widths[kPanelCount] = {120, 190, -1, 0, 0, 0};
    ::SendMessageW(status, SB_SETPARTS, kPanelCount, reinterpret_cast<LPARAM>(widths));
    // Commands with an empty name in the table are skipped, so the list can be shorter than
    // kScriptCommandCount.
    for (int i = 0; i < kScriptCommandCount; ++i) {
      const ScriptCommandEntry e = ScriptCommandInfo(i);
      if (!e.name.empty())
        ::SendDlgItemMessageW(hwnd_, IDC_SE_COMMANDS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    }
    for (const wchar_t* p : kPlaceholders)
      ::SendDlgItemMessageW(hwnd_, IDC_SE_PLACEHOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    if (g_sys.IsWindowsNT)
      for (const wchar_t* p : kNtPlaceholders)
        ::SendDlgItemMessageW(hwnd_, IDC_SE_PLACEHOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    ::SendDlgItemMessageW(hwnd_, IDC_SE_COMMANDS, LB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(hwnd_, IDC_SE_PLACEHOLDERS, LB_SETCURSEL, 0, 0);
    // Tab stops at 72 and 100 dialog units.
    const int stops[2] = {72 * 4 / 4, 100};
    ::SendDlgItemMessageW(hwnd_, IDC_SE_TEXT, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    ::SendDlgItemMessageW(hwnd_, IDC_SE_TEXT, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowSubclass(Item(IDC_SE_TEXT), &TextProc, 1, reinterpret_cast<DWORD_PTR>(this));
    // The subclass receives this object as its data, so TextProc can call back into it.
    UpdateKeyPanels();
    ::SetWindowContextHelpId(hwnd_, kEditorHelpContext);  // F1
    Layout();
    CenterOverActive();
    return TRUE;
  }

  BOOL OnCommand(int id, int code, HWND) override {
    switch (id) {
      case IDC_SE_TEXT:
        // fixing_ is set during SetText and the case fix in ShowAktCmdInfo, so those programmatic
        // changes neither mark the script changed nor recurse into ShowAktCmdInfo.
        if (code == EN_CHANGE && !fixing_) {
          SetChanged(true);
          ShowAktCmdInfo();
        }
        return TRUE;
      case IDC_SE_COMMANDS:
        if (code == LBN_DBLCLK) InsertSelected(IDC_SE_COMMANDS);
        if (code == LBN_SELCHANGE) {
          std::wstring name = ListSelection(IDC_SE_COMMANDS);
          const std::wstring syntax = GetFuncPara(name);
          SetPanel(kPanelCmd, name + L"  " + syntax);
        }
        return TRUE;
      case IDC_SE_PLACEHOLDERS:
        if (code == LBN_DBLCLK) InsertSelected(IDC_SE_PLACEHOLDERS);
        return TRUE;
      case IDM_SE_NEW:
        // SaveIfChanged returns true on Cancel or on a failed save; only then is the current text
        // kept.
        if (!SaveIfChanged()) {
          SetText(L"");
          SetChanged(false);
          fileName_ = kNewName;
          SetPanel(kPanelFile, fileName_);
        }
        return TRUE;
      case IDM_SE_LOAD:
        if (!SaveIfChanged()) LoadWithDialog();
        return TRUE;
      case IDM_SE_SAVE:
        Save(false);
        return TRUE;
      case IDM_SE_SAVEAS:
        Save(true);
        return TRUE;
      case IDM_SE_EXIT:
      // Esc and WM_CLOSE also come here, so each way of leaving asks about unsaved changes first.
      case IDCANCEL:
        if (!SaveIfChanged()) ::DestroyWindow(hwnd_);
        return TRUE;
      case IDM_SE_INSERTCMD:
        InsertSelected(IDC_SE_COMMANDS);
        return TRUE;
      case IDM_SE_INSERTPH:
        InsertSelected(IDC_SE_PLACEHOLDERS);
        return TRUE;
      case IDM_SE_RUN:
        RunLines(AllLines());
        return TRUE;
      case IDM_SE_STEP:
        // The single step is a one-line script, so it starts a fresh run rather than continuing an
        // earlier one.
        if (StepEnabled()) RunLines({TrimBlanksTabs(CaretLine())});
        return TRUE;
      case IDM_SE_HELP:
        ShowHelp(kEditorHelpContext);
        return TRUE;
      case IDM_SE_COMMANDHELP:
        ShowHelp(kCommandHelpContext);
        return TRUE;
    }
    return FALSE;
  }

  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    // Sizing is delegated with the twip minimum; the callback skips the layout while the window is
    // minimized.
    if (HandleSizing(msg, lp, kMinWidthTwips, kMinHeightTwips, [&] {
          if (wp != SIZE_MINIMIZED) Layout();
        }))
      return 0;
    switch (msg) {
      case WM_CLOSE:
        OnCommand(IDM_SE_EXIT, 0, nullptr);
        return 0;
      case WM_INITMENUPOPUP: {
        // The third top-level menu holds the step entry; its state is recomputed each time that
        // menu opens, from the caret line at that moment.
        HMENU skript = ::GetSubMenu(::GetMenu(hwnd_), 2);
        if (reinterpret_cast<HMENU>(wp) == skript)
          ::EnableMenuItem(skript, IDM_SE_STEP, MF_BYCOMMAND | (StepEnabled() ? MF_ENABLED : MF_GRAYED));
        return 0;
      }
      case WM_DESTROY:
        // The hook and the global pointer must go before the object is deleted on WM_NCDESTROY,
        // since KeyHook dereferences g_editor.
        if (g_editor == this) g_editor = nullptr;
        if (g_keyHook) ::UnhookWindowsHookEx(g_keyHook);
        g_keyHook = nullptr;
        ::RemoveWindowSubclass(Item(IDC_SE_TEXT), &TextProc, 1);
        return 0;
      case WM_NCDESTROY:
        // WM_NCDESTROY is the last message the window receives, so no later message reaches the
        // deleted object.
        delete this;
        return 0;
    }
    handled = false;
    return 0;
  }

 private:
  // The text field: Tab types a tab (Shift+Tab leaves the field), and every key
  // release and click shows the caret line's command.
  static LRESULT CALLBACK TextProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ScriptEditor*>(data);
    // lp points to the pending message; plain Tab asks for the key so the edit inserts a tab
    // character, while Shift+Tab drops every want-flag so the dialog manager moves focus
    // backwards.
    if (msg == WM_GETDLGCODE) {
      LRESULT r = ::DefSubclassProc(h, msg, wp, lp);
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_TAB) {
        if (::GetKeyState(VK_SHIFT) < 0) r &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        else r |= DLGC_WANTTAB | DLGC_WANTMESSAGE;
      }
      return r;
    }
    // The panels are refreshed only after default processing, so the caret has already moved when
    // CaretLine reads it.
    const LRESULT r = ::DefSubclassProc(h, msg, wp, lp);
    if (msg == WM_KEYUP || msg == WM_LBUTTONUP) {
      // Exceptions are caught here because they must not cross the window procedure into system
      // code.
      try {
        self->ShowAktCmdInfo();
        self->UpdateKeyPanels();
      } catch (...) {
        ReportException("ScriptEditor");
      }
    }
    return r;
  }

  void CenterOverActive() {
    // The owner is preferred, then the active window; if neither is usable or visible, the work
    // area is the reference.
    HWND over = ::GetWindow(hwnd_, GW_OWNER);
    if (!over) over = ::GetActiveWindow();
    RECT r{}, o{};
    ::GetWindowRect(hwnd_, &r);
    if (over && over != hwnd_ && ::IsWindowVisible(over)) ::GetWindowRect(over, &o);
    else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &o, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(hwnd_, nullptr, o.left + ((o.right - o.left) - w) / 2, o.top + ((o.bottom - o.top) - h) / 2, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The text fills the left; the command frame stands at the top right, the
  // placeholder frame at the bottom right above the status bar, 60 twips below
  // the command frame; each list fills its frame below the frame's caption.
  void Layout() {
    // Sending WM_SIZE makes the status bar re-dock itself before its height is read.
    HWND status = Item(IDC_SE_STATUS);
    ::SendMessageW(status, WM_SIZE, 0, 0);
    RECT c{}, s{};
    ::GetClientRect(hwnd_, &c);
    ::GetWindowRect(status, &s);
    const int statusH = s.bottom - s.top;
    const int innerH = std::max<int>(0, c.bottom - statusH);
    const int frameW = std::max<int>(120, c.right / 4);
    // Twips become pixels here; if TwipsPerPixelY returns 15, the gap is 4 pixels and the list
    // inset is 20.
    const int gap = 60 / TwipsPerPixelY();
    // Example with a client area of 800x500 and a 20-pixel status bar: innerH 480, frameW 200 at x
    // 600, phH 192, and with a 4-pixel gap cmdH 284.
    const int phH = innerH * 2 / 5;
    const int cmdH = innerH - phH - gap;
    const int listInset = 300 / TwipsPerPixelY();
    const int x = c.right - frameW;
    ::MoveWindow(Item(IDC_SE_TEXT), 0, 0, std::max<int>(0, c.right - frameW - 30 / TwipsPerPixelX()), innerH, TRUE);
    ::MoveWindow(Item(IDC_SE_CMDFRAME), x, 0, frameW, cmdH, TRUE);
    ::MoveWindow(Item(IDC_SE_COMMANDS), x + 6, listInset, frameW - 12, std::max(0, cmdH - listInset - 6), TRUE);
    ::MoveWindow(Item(IDC_SE_PHFRAME), x, innerH - phH, frameW, phH, TRUE);
    ::MoveWindow(Item(IDC_SE_PLACEHOLDERS), x + 6, innerH - phH + listInset, frameW - 12,
                 std::max(0, phH - listInset - 6), TRUE);
  }

  void SetPanel(int panel, const std::wstring& text) {
    ::SendDlgItemMessageW(hwnd_, IDC_SE_STATUS, SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(text.c_str()));
  }

  void UpdateKeyPanels() {
    // The low bit of GetKeyState is the toggle state; the insert panel is inverted and shows its
    // text only when Insert is not toggled.
    SetPanel(kPanelCaps, (::GetKeyState(VK_CAPITAL) & 1) ? L"FEST" : L"");
    SetPanel(kPanelNum, (::GetKeyState(VK_NUMLOCK) & 1) ? L"NUM" : L"");
    SetPanel(kPanelIns, (::GetKeyState(VK_INSERT) & 1) ? L"" : L"EINFG");
  }

  void SetChanged(bool changed) {
    changed_ = changed;
    SetPanel(kPanelStatus, changed ? L"Verändert" : L"");
  }

  std::wstring ListSelection(int list) const {
    const LRESULT sel = ::SendDlgItemMessageW(hwnd_, list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected, which yields an empty name.
    if (sel < 0) return {};
    const LRESULT len = ::SendDlgItemMessageW(hwnd_, list, LB_GETTEXTLEN, sel, 0);
    // One extra character leaves room for the terminating null that LB_GETTEXT writes; it is cut
    // off again afterwards.
    std::wstring text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, L'\0');
    ::SendDlgItemMessageW(hwnd_, list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(len, 0)));
    return text;
  }

  void InsertSelected(int list) {
    std::wstring name = ListSelection(list);
    if (name.empty()) return;
    // Placeholders are inserted in braces; commands are inserted bare, both replacing the
    // selection with undo enabled.
    if (list == IDC_SE_PLACEHOLDERS) name = L"{" + name + L"}";
    ::SendDlgItemMessageW(hwnd_, IDC_SE_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(name.c_str()));
    ::SetFocus(Item(IDC_SE_TEXT));
  }

  std::wstring Text() const { return ItemText(IDC_SE_TEXT); }
  void SetText(const std::wstring& text) {
    fixing_ = true;
    SetItemText(IDC_SE_TEXT, text);
    fixing_ = false;
  }

  // The line holding the caret, without its line break.
  std::wstring CaretLine() const {
    HWND edit = Item(IDC_SE_TEXT);
    const LRESULT line = ::SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
    const LRESULT start = ::SendMessageW(edit, EM_LINEINDEX, line, 0);
    const LRESULT len = ::SendMessageW(edit, EM_LINELENGTH, start, 0);
    const std::wstring all = Text();
    if (start < 0 || static_cast<size_t>(start) > all.size()) return {};
    return all.substr(static_cast<size_t>(start), static_cast<size_t>(std::max<LRESULT>(len, 0)));
  }

  DWORD Caret() const {
    DWORD from = 0, to = 0;
    ::SendDlgItemMessageW(hwnd_, IDC_SE_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                          reinterpret_cast<LPARAM>(&to));
    // The selection end, which is the caret position when nothing is selected.
    return to;
  }

  // The command of the caret line: its syntax in "Cmd", and its name in the
  // table's spelling where it was typed in another case.
  void ShowAktCmdInfo() {
    // The first word of the trimmed line; GetFuncPara turns it into the table's spelling, or into
    // an empty string when it is no command.
    std::wstring word = TrimBlanksTabs(CutBefore(CutBefore(TrimBlanksTabs(CaretLine()), L' '), L'\t'));
    const std::wstring syntax = GetFuncPara(word);
    if (!word.empty()) {
      const std::wstring text = Text();
      const size_t caret = Caret();
      // The search window starts one word length before the caret, so the word just typed is
      // found; typing "meldung" with the caret at 7 searches from 0, finds it at 0, and replaces
      // it with "Meldung".
      const size_t from = caret > word.size() ? caret - word.size() : 0;
      const size_t at = FindNoCase(text, word, from);
      // The replacement happens only when the found text differs in case; an exact spelling causes
      // no edit and no changed flag.
      if (at != std::wstring::npos && at < caret + word.size() &&
          text.compare(at, word.size(), word) != 0) {
        fixing_ = true;
        HWND edit = Item(IDC_SE_TEXT);
        ::SendMessageW(edit, EM_SETSEL, at, at + word.size());
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(word.c_str()));
        ::SendMessageW(edit, EM_SETSEL, caret, caret);
        fixing_ = false;
        SetChanged(true);
      }
    }
    SetPanel(kPanelCmd, word + L"  " + syntax);
  }

  bool StepEnabled() const {
    // The line is trimmed first: leading blanks and tabs are allowed in a
    // script (every line is trimmed before it runs).
    std::wstring word = TrimBlanksTabs(CutBefore(CutBefore(TrimBlanksTabs(CaretLine()), L'\t'), L' '));
    // A syntax text of at most two characters, which includes an empty one for unknown words,
    // keeps single steps disabled.
    return GetFuncPara(word).size() > 2;
  }

  // The text split at CR LF, each line trimmed, trailing empty lines dropped.
  std::vector<std::wstring> AllLines() const {
    std::vector<std::wstring> lines;
    const std::wstring text = Text();
    size_t start = 0;
    // The loop runs past a trailing CR LF to produce one final empty line, which the
    // trailing-empty removal then drops; an empty text gives no lines at all.
    while (start <= text.size()) {
      size_t end = text.find(L"\r\n", start);
      if (end == std::wstring::npos) end = text.size();
      std::wstring line = text.substr(start, end - start);
      // Only spaces are trimmed here; tabs stay on the line.
      size_t a = 0, b = line.size();
      while (a < b && line[a] == L' ') ++a;
      while (b > a && line[b - 1] == L' ') --b;
      lines.push_back(line.substr(a, b - a));
      // Skips the two characters of CR LF; after the last segment, start passes text.size() and
      // ends the loop.
      start = end + 2;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  void RunLines(const std::vector<std::wstring>& lines) {
    // Backup copies are off while a script runs unless it switches them on:
    // a script that deletes before doing so is pointed out before it runs.
    if (ScriptDeletesWithoutBackup(lines) &&
        TheUi().Message(kNoBackupNote, L"Skript ohne Sicherungskopien", MsgIcon::Exclamation, MsgButtons::YesNo,
                        true) != MsgResult::Yes)
      return;
    // The run only happens when nothing deletes without a backup, or when the user answered Yes to
    // the note.
    RunScript(lines, true);
  }

  // True when the user cancelled.
  bool SaveIfChanged() {
    if (!changed_) return false;
    const MsgResult r = TheUi().Message(L"Veränderungen abspeichern?", L"Skript verändert", MsgIcon::Question,
                                        MsgButtons::YesNoCancel);
    if (r == MsgResult::Cancel) return true;
    // A failed or aborted save counts as cancelled, so the caller keeps the window and its text.
    if (r == MsgResult::Yes) return !Save(false);
    return false;
  }

  FileDialogSpec Spec(const wchar_t* title) const {
    FileDialogSpec spec;
    spec.title = title;
    spec.initialFile = fileName_;
    spec.filter = {{L"Varnix-Skripts (*.VXP)", L"*.vxp"}};
    return spec;
  }

  bool LoadWithDialog() {
    const std::wstring file = TheUi().OpenFileDialog(Spec(L"Varnix-Skript laden"));
    // An empty name from the dialog means it was dismissed; the current text stays.
    if (file.empty()) return false;
    LoadSkript(file);
    return true;
  }

  void LoadSkript(const std::wstring& file) {
    std::string bytes;
    // On a read failure, the text, the file name and the changed flag all stay as they were.
    if (!ReadWholeFile(file, bytes)) {
      TheUi().Message(L"Das Skript\r\n" + file + L"\r\nkann nicht gelesen werden.", L"Varnix", MsgIcon::Exclamation);
      return;
    }
    SetText(DecodeCp1252(bytes));
    SetChanged(false);
    fileName_ = file;
    // Only the name after the last slash or backslash goes into the panel; fileName_ keeps the
    // full path for the next save.
    SetPanel(kPanelFile, FileTitle(file));
  }

  static std::wstring FileTitle(const std::wstring& file) {
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? file : file.substr(slash + 1);
  }

  static bool ReadWholeFile(const std::wstring& file, std::string& bytes) {
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ::ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0) bytes.append(buf, got);
    ::CloseHandle(h);
    return ok;
  }

  // True when saved.
  bool Save(bool askName) {
    std::wstring file = fileName_;
    // A new script, which still carries the name NEU.VXP, always goes through the save dialog,
    // just like Save As.
    if (askName || file.empty() || file == kNewName) {
      FileDialogSpec spec = Spec(L"Skript speichern unter...");
      spec.defaultExt = L"VXP";
      file = TheUi().SaveFileDialog(spec);
      if (file.empty()) return false;
    }
    std::wstring text = Text();
    // A missing final CR LF is appended and written back into the edit field under fixing_, so
    // "Meldung Grüße" is saved with one line end and a second save adds none.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, L"\r\n") != 0) {
      text += L"\r\n";
      SetText(text);
    }
    // Script files are Windows-1252: a character without a code there cannot be
    // saved faithfully, so nothing is written.
    size_t bad = 0;
    // On failure, bad holds the index of the first character that cannot be encoded, which the
    // message then quotes.
    const auto bytes = EncodeCp1252(text, &bad);
    if (!bytes) {
      TheUi().Message(L"Das Skript enthält das Zeichen \"" + text.substr(bad, 1) +
                          L"\", das in einer Skriptdatei nicht gespeichert werden kann.\r\nDas Skript wurde nicht "
                          L"gespeichert.",
                      L"Varnix", MsgIcon::Exclamation);
      return false;
    }
    // CREATE_ALWAYS truncates an existing file, and a short write counts as a failure.
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = h != INVALID_HANDLE_VALUE &&
                    ::WriteFile(h, bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr) &&
                    written == bytes->size();
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    if (!ok) {
      TheUi().Message(L"Das Skript\r\n" + file + L"\r\nkann nicht gespeichert werden.", L"Varnix",
                      MsgIcon::Exclamation);
      return false;
    }
    // The name, flag and panel are updated only after a complete write; on any failure the script
    // stays marked changed.
    fileName_ = file;
    SetChanged(false);
    SetPanel(kPanelFile, FileTitle(file));
    return true;
  }

  std::wstring fileName_;
  bool changed_ = false;
  // True while the code itself changes the text, so EN_CHANGE handling ignores those changes.
  bool fixing_ = false;
};

// The editor's keys (Ctrl+N ... F8, Shift+F1) reach it whichever of its
// controls has the focus, whatever loop dispatches the message.
LRESULT CALLBACK KeyHook(int code, WPARAM wp, LPARAM lp) {
  // Only messages being removed from the queue are handled, so a message that is merely peeked is
  // not translated twice.
  if (code == HC_ACTION && wp == PM_REMOVE && g_editor && g_accel) {
    // Nothing here throws: only platform calls.
    MSG* msg = reinterpret_cast<MSG*>(lp);
    HWND editor = g_editor->Handle();
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->hwnd &&
        (msg->hwnd == editor || ::IsChild(editor, msg->hwnd)) && ::TranslateAcceleratorW(editor, g_accel, msg))
      msg->message = WM_NULL;
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

// Example: "meldung:" is lowered, loses the colon, matches the table's "Meldung", and word becomes
// "Meldung"; only one trailing colon is dropped.
std::wstring GetFuncPara(std::wstring& word) {
  std::wstring w = Lower(word);
  if (!w.empty() && w.back() == L':') w.pop_back();
  for (int i = 0; i < kScriptCommandCount; ++i) {
    const ScriptCommandEntry e = ScriptCommandInfo(i);
    if (!e.name.empty() && EqualsNoCase(e.name, w)) {
      word = e.name;
      return e.syntax;
    }
  }
  // Clearing the word lets callers tell an unknown command from a known one with an empty syntax.
  word.clear();
  return {};
}

HWND OpenScriptEditor(HWND owner, const std::wstring& file, bool askForFile) {
  // Only the first call creates the window; later calls reuse it, and a file or the load dialog
  // then applies to the existing text.
  if (!g_editor) {
    auto editor = std::make_unique<ScriptEditor>();
    // If Create fails, unique_ptr frees the object and nothing global is set.
    if (!editor->Create(owner, IDD_SCRIPT_EDITOR)) return nullptr;
    g_editor = editor.release();  // deleted with its window (WM_NCDESTROY)
    if (!g_accel) g_accel = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_SE_ACCEL));
    // The hook covers only the calling thread, and it is installed once while the editor exists.
    if (!g_keyHook) g_keyHook = ::SetWindowsHookExW(WH_GETMESSAGE, &KeyHook, nullptr, ::GetCurrentThreadId());
  }
  HWND h = g_editor->Handle();
  ::ShowWindow(h, SW_SHOW);
  ::SetForegroundWindow(h);
  // A given file takes precedence over askForFile.
  if (!file.empty()) g_editor->Load(file);
  else if (askForFile) g_editor->AskForFileAtOnce();
  return h;
}

HWND ScriptEditorWindow() { return g_editor ? g_editor->Handle() : nullptr; }

}  // namespace vx
