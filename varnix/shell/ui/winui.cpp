/*
 * Implements the Ui interface with real Windows calls: message boxes, a modal input dialog, the
 * common file and folder dialogs, a busy cursor, a beep, and opening a document through the shell.
 * Every box is parented by Owner(), which prefers the active window and falls back to the main
 * window only while that window is visible. With neither window available, the message box is made
 * task-modal so it still blocks the thread's windows. The input box copies its prompt, title and
 * preset into a dialog object, runs it modally, and reads the text back only when OK ends it.
 */
#include "varnix/shell/ui/winui.h"

#include <shellapi.h>

#include "common/ui/window.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/resource.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// The input box: prompt, text field, OK and "Abbrechen".
class InputBoxDialog : public Dialog {
 public:
  // Filled by the caller before DoModal. text carries the preset in and the typed answer out, and
  // it is overwritten only on OK.
  std::wstring prompt, title, text;

 protected:
  BOOL OnInit() override {
    SetText(title);
    SetItemText(IDC_INPUT_PROMPT, prompt);
    SetItemText(IDC_INPUT_TEXT, text);
    HWND edit = Item(IDC_INPUT_TEXT);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SetFocus(edit);
    // EM_SETSEL 0,-1 selects the whole preset, so typing replaces it. Returning FALSE keeps the
    // dialog manager from moving focus to the default control.
    return FALSE;  // focus set by us
  }
  BOOL OnCommand(int id, int, HWND) override {
    if (id == IDOK) {
      text = ItemText(IDC_INPUT_TEXT);
      End(IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
      End(IDCANCEL);
      return TRUE;
    }
    // Any other command goes to the default handling.
    return FALSE;
  }
};

}  // namespace

UINT MessageBoxStyle(MsgIcon icon, MsgButtons buttons, bool secondDefault) {
  UINT style = 0;
  switch (icon) {
    case MsgIcon::Stop: style |= MB_ICONHAND; break;
    case MsgIcon::Question: style |= MB_ICONQUESTION; break;
    case MsgIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case MsgIcon::Information: style |= MB_ICONASTERISK; break;
    case MsgIcon::None: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: style |= MB_OK; break;
    case MsgButtons::OkCancel: style |= MB_OKCANCEL; break;
    case MsgButtons::YesNo: style |= MB_YESNO; break;
    case MsgButtons::YesNoCancel: style |= MB_YESNOCANCEL; break;
  }
  // The second button becomes the default, so in a Yes/No box Enter picks No.
  if (secondDefault) style |= MB_DEFBUTTON2;
  return style;
}

HWND WinUi::Owner() const {
  HWND active = ::GetActiveWindow();
  if (active) return active;
  HWND main = MainWindow();
  // A hidden main window is not used as owner. nullptr then leaves the box ownerless.
  return main && ::IsWindowVisible(main) ? main : nullptr;
}

MsgResult WinUi::Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                         MsgButtons buttons, bool secondDefault) {
  HWND owner = Owner();
  // Without an owner, MB_TASKMODAL still disables the thread's top-level windows while the box is
  // up.
  UINT style = MessageBoxStyle(icon, buttons, secondDefault) | (owner ? 0 : MB_TASKMODAL);
  int r = ::MessageBoxW(owner, std::wstring(text).c_str(), std::wstring(title).c_str(), style);
  switch (r) {
    case IDYES: return MsgResult::Yes;
    case IDNO: return MsgResult::No;
    case IDOK: return MsgResult::Ok;
    // IDCANCEL and every other return code count as Cancel.
    default: return MsgResult::Cancel;
  }
}

std::wstring WinUi::InputBox(std::wstring_view prompt, std::wstring_view title,
                             std::wstring_view preset) {
  InputBoxDialog dlg;
  dlg.prompt = prompt;
  dlg.title = title;
  dlg.text = preset;
  // Cancel gives an empty string, so callers cannot tell a cancelled box from an empty entry.
  if (dlg.DoModal(Owner(), IDD_INPUTBOX) != IDOK) return {};
  return dlg.text;
}

std::wstring WinUi::BrowseForFolder(std::wstring_view title) {
  return ::vx::BrowseForFolder(Owner(), title);
}

std::wstring WinUi::OpenFileDialog(const FileDialogSpec& spec) {
  return ::vx::OpenFileDialog(Owner(), spec);
}

std::wstring WinUi::SaveFileDialog(const FileDialogSpec& spec) {
  return ::vx::SaveFileDialog(Owner(), spec);
}

void WinUi::DoEvents() { PumpMessages(); }

void WinUi::SetBusy(bool busy) {
  // busy_ counts nested SetBusy(true) calls, and the wait cursor stays until each is matched. For
  // example, true, true, false leaves busy_ at 1 and the cursor still waiting. Surplus false calls
  // are clamped at zero.
  busy_ += busy ? 1 : -1;
  if (busy_ < 0) busy_ = 0;
  ::SetCursor(::LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_ARROW));
}

void WinUi::Beep() { ::MessageBeep(MB_OK); }

bool WinUi::OpenDocument(const std::wstring& path) {
  // ShellExecute reports success by a value above 32.
  const auto r = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(MainWindow(), L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // The HINSTANCE returned is only a status code here, hence the cast to an integer.
  return r > 32;
}

}  // namespace vx
