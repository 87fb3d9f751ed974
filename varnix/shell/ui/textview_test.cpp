// The text viewer: what it selects, how it reads a file, and the modal window
// driven from inside its own loop.
#include "varnix/shell/ui/textview.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sandbox.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winui.h"

namespace vx {
namespace {

// "Pfad" occurs in [Erste] before the wanted section and in lower case in [Zweite], and [Dritte]
// follows with its own "Pfad". This checks both the search start and the case-insensitive match.
constexpr wchar_t kIni[] =
    L"[Erste]\r\nPfad=C:\\Alt\r\n[Zweite]\r\nName=x\r\npfad=C:\\Neu\r\n[Dritte]\r\nPfad=y\r\n";

TEST(FindEntrySelectionTest, EntryAfterTheSectionWithoutRegardToCase) {
  const std::wstring text = kIni;
  // Plus one because the section is searched as a bare name, whose match starts just after the
  // '['.
  const size_t second = text.find(L"[Zweite]") + 1;
  const size_t entryInSecond = text.find(L"pfad=C:\\Neu");
  // "Name" occurs only in [Zweite], before [Dritte], so in that case the section itself stays
  // selected.
  const size_t third = text.find(L"[Dritte]") + 1;
  struct Case {
    const wchar_t *entry, *section;
    bool found;
    size_t start, length;
  } cases[] = {
      {L"PFAD", L"zweite", true, entryInSecond, 4},      // not the earlier "Pfad" of [Erste]
      {L"Pfad", L"", true, text.find(L"Pfad"), 4},       // no section: from the beginning
      {L"", L"ZWEITE", true, second, 6},                 // the section alone is selected
      {L"Name", L"Dritte", true, third, 6},              // entry only before it: section stays
      {L"Pfad", L"Keine", true, text.find(L"Pfad"), 4},  // missing section: from the beginning
      {L"Fehlt", L"Keine", false, 0, 0},
      {L"", L"", false, 0, 0},
  };
  for (const auto& c : cases) {
    TextSelection s = FindEntrySelection(text, c.entry, c.section);
    // The case index, from the pointer difference, tells which row of the table failed.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(s.found, c.found);
    if (c.found) {
      EXPECT_EQ(s.start, c.start);
      EXPECT_EQ(s.length, c.length);
    }
  }
}

TEST(TextViewTest, CaptionNamesFileAndSection) {
  EXPECT_EQ(TextViewCaption(L"C:\\WINDOWS\\WIN.INI", L""), L"Datei: C:\\WINDOWS\\WIN.INI");
  EXPECT_EQ(TextViewCaption(L"C:\\WINDOWS\\WIN.INI", L"windows"),
            L"Datei: C:\\WINDOWS\\WIN.INI, Abschnitt windows");
}

TEST(TextViewTest, ReadsTheWholeFileAsWindows1252) {
  test::TempDir dir;
  const std::wstring path = dir / L"k.ini";
  std::string bytes = "[K\xe4se]\r\nSorte=Gouda \x80 3\r\n";
  bytes += std::string(70000, 'x');  // beyond an edit control's default limit
  test::WriteFileBytes(path, bytes);
  const std::wstring text = ReadTextFileForView(path);
  // Equal sizes: every byte of this input becomes exactly one UTF-16 unit.
  ASSERT_EQ(text.size(), bytes.size());
  // The two high bytes check the Windows-1252 mapping, one of them from the 0x80 to 0x9F range
  // where it differs from Latin-1.
  EXPECT_EQ(text.substr(0, 28), L"[Käse]\r\nSorte=Gouda € 3\r\nxxx");
  EXPECT_EQ(ReadTextFileForView(dir / L"fehlt.ini"), L"");
}

class TextViewerWindowTest : public ::testing::Test {
 protected:
  test::Sandbox sandbox;
  WinUi ui;
};

TEST_F(TextViewerWindowTest, SelectsTheEntryOfTheSectionResizesAndClosesWithEscape) {
  const std::wstring path = sandbox.Path(L"test.ini");
  std::string bytes;
  // Narrowing each character to a byte is exact because kIni is plain ASCII, so the file's bytes
  // equal the text.
  for (wchar_t c : std::wstring(kIni)) bytes.push_back(static_cast<char>(c));
  test::WriteFileBytes(path, bytes);

  DWORD selStart = 0, selEnd = 0;
  std::wstring shown;
  bool focusOnText = false;
  RECT client{}, button{}, edit{}, shrunk{};
  // The caption given must be exactly what TextViewCaption builds for this path and the section
  // "Zweite".
  test::ModalDriver driver(L"Datei: " + path + L", Abschnitt Zweite", [&](HWND dlg) {
    HWND text = ::GetDlgItem(dlg, IDC_TEXTVIEW_TEXT);
    ::SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));
    // 512 units hold all of kIni, so the comparison with it sees the whole text.
    wchar_t buf[512] = {};
    ::GetWindowTextW(text, buf, 512);
    shown = buf;

    // Smaller than the minimum of 3000 x 2000 twips: held at the minimum.
    ::SetWindowPos(dlg, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(dlg, &shrunk);
    ::SetWindowPos(dlg, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(dlg, &client);
    ::GetWindowRect(::GetDlgItem(dlg, IDCANCEL), &button);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&button), 2);
    ::GetWindowRect(text, &edit);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&edit), 2);
    // Read after the resizes, since Layout sets the focus on every relayout.
    focusOnText = ::GetFocus() == text;

    test::PressKey(dlg, VK_ESCAPE);
  });
  ui.ShowTextFile(path, L"PFAD", L"Zweite");
  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose()) << "Escape did not close the viewer";

  EXPECT_EQ(shown, kIni);
  const size_t expected = std::wstring(kIni).find(L"pfad=C:\\Neu");
  EXPECT_EQ(selStart, expected);
  EXPECT_EQ(selEnd, expected + 4);

  // The minimum applies to the whole window rectangle, so the shrunk frame must be at least that
  // size.
  EXPECT_GE(shrunk.right - shrunk.left, 3000 / TwipsPerPixelX());
  EXPECT_GE(shrunk.bottom - shrunk.top, 2000 / TwipsPerPixelY());
  // The button across the bottom, the field above it.
  EXPECT_EQ(button.left, 0);
  EXPECT_EQ(button.right, client.right);
  EXPECT_EQ(button.bottom, client.bottom);
  EXPECT_GT(button.bottom - button.top, 0);
  EXPECT_EQ(edit.left, 0);
  EXPECT_EQ(edit.top, 0);
  EXPECT_EQ(edit.right, client.right);
  // The field ends exactly where the button begins, following Layout's split at h - bh.
  EXPECT_EQ(edit.bottom, button.top);
  EXPECT_TRUE(focusOnText);
}

TEST_F(TextViewerWindowTest, UnreadableFileShowsAnEmptyViewer) {
  const std::wstring path = sandbox.Path(L"fehlt.ini");
  // Starts non-empty, so the final check proves the callback actually read an empty field.
  std::wstring shown = L"?";
  test::ModalDriver driver(L"Datei: " + path, [&](HWND dlg) {
    wchar_t buf[64] = {};
    ::GetWindowTextW(::GetDlgItem(dlg, IDC_TEXTVIEW_TEXT), buf, 64);
    shown = buf;
    ::SendMessageW(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
  });
  // An entry is given, but in empty text nothing is found and no selection is made.
  ui.ShowTextFile(path, L"Pfad", L"");
  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());
  EXPECT_EQ(shown, L"");
}

}  // namespace
}  // namespace vx
