// The window "Anwendung verschieben" driven from inside its modal loop: the
// preset, "&Durchsuchen...", an existing destination refused with the window
// staying open, and the answer it gives.
#include "varnix/apps/ui/movedest.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/sandbox.h"
#include "varnix/apps/ui/resource.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

std::wstring Text(HWND dlg, int id) {
  // Texts longer than 599 characters come back cut, since GetDlgItemTextW truncates to the buffer.
  wchar_t buf[600] = L"";
  ::GetDlgItemTextW(dlg, id, buf, 600);
  return buf;
}

void Click(HWND dlg, int id) { ::SendMessageW(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

TEST(MoveDestWindow, PresetBrowseRefusalAndAnswer) {
  test::Sandbox sb;
  const std::wstring target = sb.Path(L"Programme\\Tool");
  test::MakeDirs(target);
  test::MakeDirs(sb.Path(L"Besetzt\\Tool"));
  test::MakeDirs(sb.Path(L"Frei"));
  // Two queued folder answers, used by the two browse clicks in order. The first is a folder that
  // already holds Tool, the second a free one.
  sb.ui.AnswerFolder(sb.Path(L"Besetzt")).AnswerFolder(sb.Path(L"Frei"));

  std::wstring preset, browsed, afterRefusal;
  bool stayed = false;
  test::ModalDriver driver(L"Anwendung verschieben", [&](HWND dlg) {
    preset = Text(dlg, IDC_MD_DEST);
    Click(dlg, IDC_MD_BROWSE);
    browsed = Text(dlg, IDC_MD_DEST);
    Click(dlg, IDOK);  // exists already: refused
    stayed = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
    Click(dlg, IDC_MD_BROWSE);
    afterRefusal = Text(dlg, IDC_MD_DEST);
    Click(dlg, IDOK);
  });
  const std::wstring answer = AskMoveDestination(target);
  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());

  EXPECT_EQ(preset, L"C:\\Tool");
  // Browsing appends the moved directory's own name to the chosen folder, so "Besetzt" gives
  // "Besetzt\Tool". That directory exists, so the following OK is refused.
  EXPECT_EQ(browsed, sb.Path(L"Besetzt\\Tool"));
  EXPECT_TRUE(stayed);
  // shown[0] is the folder-picker prompt and shown[1] the refusal message.
  ASSERT_GE(sb.ui.shown.size(), 2u);
  EXPECT_EQ(sb.ui.shown[0].title, L"Bitte wählen Sie das Zielverzeichnis für\r\n" + target + L" aus:");
  EXPECT_EQ(sb.ui.shown[1].title, L"Ungültige Auswahl");
  EXPECT_EQ(sb.ui.shown[1].text, L"Das gewünschte Zielverzeichnis\r\n" + browsed +
                                     L"\r\nexistiert bereits! Bitte wählen Sie ein anderes!");
  // The second browse answer, "Frei", gives "Frei\Tool", and the OK after it is accepted.
  EXPECT_EQ(afterRefusal, sb.Path(L"Frei\\Tool"));
  EXPECT_EQ(answer, sb.Path(L"Frei\\Tool"));
  EXPECT_FALSE(g_run.CancelRequested);

  // Escape (Cancel) answers nothing and sets CancelRequested.
  test::ModalDriver cancel(L"Anwendung verschieben", [](HWND dlg) { Click(dlg, IDCANCEL); });
  EXPECT_EQ(AskMoveDestination(target), L"");
  // CancelRequested is set again even though the first call left it cleared.
  EXPECT_TRUE(g_run.CancelRequested);
}

}  // namespace
}  // namespace vx
