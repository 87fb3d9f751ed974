// The deletion confirmation, driven from inside its modal loop as a user would:
// typing a session name, clicking the check box, pressing Enter or Escape.
#include "varnix/shell/ui/confirmdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sandbox.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winui.h"

namespace vx {
namespace {

// Texts longer than 511 characters come back cut short.
std::wstring TextOf(HWND h) {
  wchar_t buf[512] = {};
  ::GetWindowTextW(h, buf, 512);
  return buf;
}

// Holds a snapshot of the dialog as first shown, before the action changes anything.
// settingsVisible starts true, so a snapshot that never ran fails the hidden-button check.
struct Seen {
  std::wstring caption, message, button, session;
  bool boxVisible = false, boxChecked = false, settingsVisible = true;
};

Seen Look(HWND dlg) {
  Seen s;
  s.caption = TextOf(dlg);
  s.message = TextOf(::GetDlgItem(dlg, IDC_ASKDEL_MESSAGE));
  s.button = TextOf(::GetDlgItem(dlg, IDOK));
  s.session = TextOf(::GetDlgItem(dlg, IDC_ASKDEL_SESSION));
  s.boxVisible = ::IsWindowVisible(::GetDlgItem(dlg, IDC_ASKDEL_BACKUP));
  s.boxChecked = ::IsDlgButtonChecked(dlg, IDC_ASKDEL_BACKUP) == BST_CHECKED;
  s.settingsVisible = ::IsWindowVisible(::GetDlgItem(dlg, IDC_ASKDEL_SETTINGS));
  return s;
}

// Each test calls ConfirmDelete on this WinUi inside its sandbox.
class ConfirmDeleteTest : public ::testing::Test {
 protected:
  test::Sandbox sandbox;
  WinUi ui;
};

// showBox, typeName, clickBox and key are the inputs. confirmed, backupAfter and sessionAfter are
// the expected results.
struct Case {
  const char* name;
  bool showBox;
  bool typeName;
  bool clickBox;
  WPARAM key;
  bool confirmed;
  bool backupAfter;
  const wchar_t* sessionAfter;
};

TEST_F(ConfirmDeleteTest, EnterConfirmsEscapeCancels) {
  // Every case starts with backup true. In the first case the click clears the box, so Enter
  // returns false for backup together with the typed name. Escape hands back the args unchanged. A
  // hidden box keeps true.
  const Case cases[] = {
      {"enter after edits", true, true, true, VK_RETURN, true, false, L"Aufräumen Montag"},
      {"enter unchanged", true, false, false, VK_RETURN, true, true, L"Löschen am 13.12.2026"},
      {"escape after edits", true, true, true, VK_ESCAPE, false, true, L"Löschen am 13.12.2026"},
      {"hidden box keeps its value", false, true, false, VK_RETURN, true, true,
       L"Aufräumen Montag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfirmDeleteArgs args;
    args.message = L"Möchten Sie die gewählten Dateien und Einträge wirklich löschen?";
    args.buttonText = L"&Löschen!";
    args.showBackupBox = c.showBox;
    args.backup = true;
    args.sessionName = L"Löschen am 13.12.2026";
    Seen seen;
    // args.caption is empty, so the driver looks for the caption the dialog already has.
    test::ModalDriver driver(L"Wirklich löschen?", [&](HWND dlg) {
      seen = Look(dlg);
      if (c.typeName) ::SetWindowTextW(::GetDlgItem(dlg, IDC_ASKDEL_SESSION), L"Aufräumen Montag");
      if (c.clickBox) ::SendMessageW(::GetDlgItem(dlg, IDC_ASKDEL_BACKUP), BM_CLICK, 0, 0);
      // The key is posted after the edits, so the modal loop sees Enter or Escape only once the
      // new text and box state are in place.
      test::PressKey(dlg, c.key);
    });
    // The driver's thread timer fires inside this modal loop. The call returns once the dialog has
    // closed.
    const bool confirmed = ui.ConfirmDelete(args);
    ASSERT_TRUE(driver.Acted());
    // A forced close would mean that only the driver's timeout ended the dialog.
    EXPECT_FALSE(driver.ForcedClose()) << "the key did not close the dialog";
    EXPECT_EQ(confirmed, c.confirmed);
    EXPECT_EQ(args.backup, c.backupAfter);
    EXPECT_EQ(args.sessionName, c.sessionAfter);

    EXPECT_EQ(seen.message, args.message);
    EXPECT_EQ(seen.button, L"&Löschen!");
    // The snapshot was taken before typing, so it still shows the session name from args.
    EXPECT_EQ(seen.session, L"Löschen am 13.12.2026");
    EXPECT_EQ(seen.boxVisible, c.showBox);
    // Every case passes backup true, so the box must start checked.
    EXPECT_TRUE(seen.boxChecked);
    EXPECT_FALSE(seen.settingsVisible) << "\"&Grundeinstellungen...\" stays hidden";
  }
}

// The box starts unchecked because args.backup is false. The empty session field comes back as an
// empty sessionName after OK.
TEST_F(ConfirmDeleteTest, CaptionAndButtonReplaceableCheckBoxStartsFromArgs) {
  ConfirmDeleteArgs args;
  args.message = L"Archivieren?";
  args.caption = L"Anwendung archivieren";
  args.buttonText = L"&Archivieren";
  args.backup = false;
  Seen seen;
  test::ModalDriver driver(L"Anwendung archivieren", [&](HWND dlg) {
    seen = Look(dlg);
    ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_TRUE(ui.ConfirmDelete(args));
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(seen.caption, L"Anwendung archivieren");
  EXPECT_EQ(seen.button, L"&Archivieren");
  EXPECT_FALSE(seen.boxChecked);
  EXPECT_FALSE(args.backup);
  EXPECT_EQ(args.sessionName, L"");
}

// The selection is first cleared to 0,0, and focus then moves away and back. Only the EN_SETFOCUS
// handling can then select all 13 characters of "Meine Sitzung". The values 99 show whether
// EM_GETSEL ran at all.
TEST_F(ConfirmDeleteTest, SessionFieldSelectsAllOnFocusAndIsColoured) {
  ConfirmDeleteArgs args;
  args.sessionName = L"Meine Sitzung";
  DWORD selStart = 99, selEnd = 99;
  COLORREF text = 0, back = 0;
  bool brush = false;
  test::ModalDriver driver(L"Wirklich löschen?", [&](HWND dlg) {
    HWND edit = ::GetDlgItem(dlg, IDC_ASKDEL_SESSION);
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    ::SetFocus(::GetDlgItem(dlg, IDC_ASKDEL_BACKUP));
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));

    // WM_CTLCOLOREDIT is sent straight to the dialog, where the colour subclass answers. A memory
    // DC receives the text and background colours it sets.
    HDC dc = ::CreateCompatibleDC(nullptr);
    brush = ::SendMessageW(dlg, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(edit)) != 0;
    text = ::GetTextColor(dc);
    back = ::GetBkColor(dc);
    ::DeleteDC(dc);
    test::PressKey(dlg, VK_ESCAPE);
  });
  // Escape ends the dialog, so ConfirmDelete reports no confirmation.
  EXPECT_FALSE(ui.ConfirmDelete(args));
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 13u);
  EXPECT_TRUE(brush);
  EXPECT_EQ(text, kSessionFieldText);
  EXPECT_EQ(back, kSessionFieldBack);
}

}  // namespace
}  // namespace vx
