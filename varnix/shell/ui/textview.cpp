/*
 * Reads a file as Windows-1252 text, works out which span to select in it, and shows it in a
 * modal, resizable dialog with a close button along the bottom. ShowTextFile chains the steps:
 * ReadTextFileForView, then FindEntrySelection on the result, then TextViewCaption, then
 * TextViewer::Run. OnInit measures the close button, adds its tooltip, fills the edit field and
 * applies the selection, then calls Layout. Layout splits the client area, gives the field the
 * focus and scrolls to the selection. WM_SIZE repeats Layout only once buttonHeight_ is set.
 */
#include "varnix/shell/ui/textview.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"

namespace vx {

namespace {
// Minimum tracking size in twips, turned into pixels on WM_GETMINMAXINFO; at 15 twips per pixel
// that is 200 x 133 pixels.
constexpr int kMinWidthTwips = 3000, kMinHeightTwips = 2000;
}

TextSelection FindEntrySelection(std::wstring_view text, std::wstring_view entry,
                                 std::wstring_view section) {
  TextSelection sel;
  size_t from = 0;
  // The section match is recorded first, so it stays selected when the entry is missing or empty.
  if (!section.empty()) {
    const size_t p = FindNoCase(text, section);
    if (p != std::wstring_view::npos) {
      sel = {true, p, section.size()};
      // The entry search starts at the section's own start, not after it, so an earlier entry of
      // the same name elsewhere is skipped.
      from = p;
    }
  }
  if (!entry.empty()) {
    // With kIni of the test, section "zweite" is found inside "[Zweite]", and "PFAD" is then found
    // as "pfad=C:\Neu" rather than the earlier "Pfad" of [Erste].
    const size_t p = FindNoCase(text, entry, from);
    if (p != std::wstring_view::npos) sel = {true, p, entry.size()};
  }
  return sel;
}

std::wstring TextViewCaption(std::wstring_view path, std::wstring_view section) {
  std::wstring caption = LoadResString(IDS_TEXTVIEW_FILE);
  caption += path;
  if (!section.empty()) {
    caption += LoadResString(IDS_TEXTVIEW_SECTION);
    caption += section;
  }
  return caption;
}

std::wstring ReadTextFileForView(const std::wstring& path) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  LARGE_INTEGER size{};
  // A file of more than 0x7FFFFFFF bytes gives empty text, the same as one that cannot be opened.
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) return {};
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  // ReadFile may return fewer bytes than asked, so the loop keeps reading until the buffer is full
  // or nothing more comes.
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                    nullptr)) {
      return {};
    }
    if (got == 0) break;  // shorter than its size said (changed while read)
    done += got;
  }
  // Trims the buffer to the bytes actually read, so a file that shrank leaves no trailing zero
  // characters.
  bytes.resize(done);
  return DecodeCp1252(bytes);
}

void TextViewer::Run(HWND owner) {
  // Runs before the dialog exists, because OnInit creates a tooltip window.
  EnsureCommonControls();
  DoModal(owner, IDD_TEXTVIEW);
}

BOOL TextViewer::OnInit() {
  SetText(caption_);
  RECT br{};
  ::GetWindowRect(Item(IDCANCEL), &br);
  // Taken once from the template's button; Layout keeps this height on every resize, and a nonzero
  // value marks that OnInit has run.
  buttonHeight_ = br.bottom - br.top;

  HWND tips = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (tips) {
    std::wstring tip = LoadResString(IDS_TEXTVIEW_CLOSE_TIP);
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND makes uId the button's window handle; TTF_SUBCLASS lets the tooltip pick up the
    // button's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(Item(IDCANCEL));
    ti.lpszText = tip.data();
    ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }

  // The limit is raised before the text is set, so a long file (the test writes over 70000 bytes)
  // is not cut short.
  HWND edit = Item(IDC_TEXTVIEW_TEXT);
  ::SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // the largest the control allows
  ::SetWindowTextW(edit, text_.c_str());
  // EM_SETSEL takes start and end positions: a start of 35 with length 4 selects 35 to 39.
  if (selection_.found) {
    ::SendMessageW(edit, EM_SETSEL, selection_.start, selection_.start + selection_.length);
  }
  // Runs after the selection is set, so its EM_SCROLLCARET brings that selection into view.
  Layout();
  CenterForm(hwnd_, true);
  return FALSE;  // Layout gave the field the focus
}

// The button fills the bottom, the field the rest; the field takes the focus and
// brings the selection into view.
void TextViewer::Layout() {
  RECT rc{};
  ::GetClientRect(hwnd_, &rc);
  const int w = rc.right, h = rc.bottom;
  // Clipped to the client height so the field's height never goes negative when the window is very
  // small.
  const int bh = std::min(buttonHeight_, h);
  HWND edit = Item(IDC_TEXTVIEW_TEXT);
  ::MoveWindow(Item(IDCANCEL), 0, h - bh, w, bh, TRUE);
  ::MoveWindow(edit, 0, 0, w, h - bh, TRUE);
  ::SetFocus(edit);
  if (selection_.found) ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

BOOL TextViewer::OnCommand(int id, int, HWND) {
  // Only IDCANCEL ends the modal loop, with IDCANCEL as the result; other commands report
  // unhandled.
  if (id != IDCANCEL) return FALSE;  // "Schließen", Escape, the close box
  End(IDCANCEL);
  return TRUE;
}

INT_PTR TextViewer::OnMessage(UINT msg, WPARAM, LPARAM lp, bool& handled) {
  handled = false;
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      // Integer division: 3000 twips at 15 twips per pixel gives 200 pixels.
      mm->ptMinTrackSize.x = kMinWidthTwips / TwipsPerPixelX();
      mm->ptMinTrackSize.y = kMinHeightTwips / TwipsPerPixelY();
      handled = true;
      return 0;
    }
    case WM_SIZE:
      if (buttonHeight_ > 0) Layout();  // not before OnInit has measured the button
      handled = true;
      return 0;
  }
  return 0;
}

void WinUi::ShowTextFile(const std::wstring& path, const std::wstring& entry,
                         const std::wstring& section) {
  // An unreadable file gives empty text, in which nothing is found, so the viewer opens empty and
  // without a selection.
  std::wstring text = ReadTextFileForView(path);
  TextSelection selection = FindEntrySelection(text, entry, section);
  // The selection was computed on this same text before it is moved, so its positions match what
  // the field shows.
  TextViewer viewer(TextViewCaption(path, section), std::move(text), selection);
  viewer.Run(Owner());
}

}  // namespace vx
