// The window "Datei-Info" opened through ShowFileInfo and driven from inside
// its modal loop: from a program to one of its libraries and back with
// "&Weitere Infos...", each time with the libraries of the file shown.
#include "varnix/info/ui/fileinfo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/exegen.h"
#include "tests/support/sandbox.h"
#include "varnix/info/ui/resource.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// Snapshot of the dialog taken inside the modal loop, so that the checks can run after the window
// has closed.
struct Seen {
  std::wstring caption;
  std::vector<std::wstring> libraries;
  bool moreVisible = false;
  bool libsVisible = false;
};

Seen Look(HWND dlg) {
  Seen s;
  wchar_t text[600] = L"";
  ::GetWindowTextW(dlg, text, 600);
  s.caption = text;
  ListBox libs(::GetDlgItem(dlg, IDC_FI_LIBS));
  for (int i = 0; i < libs.Count(); ++i) s.libraries.push_back(libs.ItemText(i));
  s.moreVisible = ::IsWindowVisible(::GetDlgItem(dlg, IDC_FI_MORE));
  s.libsVisible = ::IsWindowVisible(::GetDlgItem(dlg, IDC_FI_LIBS));
  return s;
}

TEST(FileInfoWindow, ProgramToLibraryAndBack) {
  test::Sandbox sb;
  ::CoInitialize(nullptr);
  // Installs OpenFileInfo as what ShowFileInfo opens; it is removed again after the run so that
  // later tests do not reach this window.
  SetFileInfoOpener(&OpenFileInfo);
  // A generated program that imports only one module, so the first library list has exactly one
  // entry.
  test::PeSpec pe;
  pe.modules = {"KERNEL32.dll"};  // the list shows the reader's lower-case names
  const std::wstring program = sb.Path(L"prog.exe");
  test::WriteFileBytes(program, test::MakePe(pe));

  Seen first, library, back;
  // The driver acts once a window with this caption appears. The double click is sent as
  // WM_COMMAND with LBN_DBLCLK because OnCommand ignores the list's other notifications.
  test::ModalDriver driver(L"Info zu: " + program, [&](HWND dlg) {
    first = Look(dlg);
    ::SendDlgItemMessageW(dlg, IDC_FI_LIBS, LB_SETCURSEL, 0, 0);
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_FI_LIBS, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_FI_LIBS)));
    library = Look(dlg);
    ::SendMessageW(::GetDlgItem(dlg, IDC_FI_MORE), BM_CLICK, 0, 0);
    back = Look(dlg);
    ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
  });
  // Blocks until the callback's OK click ends the dialog.
  ShowFileInfo(program);
  SetFileInfoOpener(nullptr);
  ::CoUninitialize();
  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());

  EXPECT_EQ(first.libraries, std::vector<std::wstring>{L"kernel32.dll"});
  EXPECT_TRUE(first.libsVisible);
  EXPECT_FALSE(first.moreVisible);
  EXPECT_TRUE(library.caption.starts_with(L"Info zu: ")) << WideToUtf8(library.caption);
  EXPECT_TRUE(EndsWithNoCase(library.caption, L"\\kernel32.dll")) << WideToUtf8(library.caption);
  EXPECT_TRUE(library.moreVisible);
  // A different list shows that ShowFile refilled it for kernel32.dll.
  EXPECT_NE(library.libraries, first.libraries);
  EXPECT_EQ(back.caption, L"Info zu: " + program);
  EXPECT_EQ(back.libraries, first.libraries);
  // The "&Weitere Infos..." button stays visible after the way back, since ShowFile never hides
  // it.
  EXPECT_TRUE(back.moreVisible);
}

}  // namespace
}  // namespace vx
