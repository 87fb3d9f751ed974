// The window "Bilanz" driven by messages from inside its own modal loop: rows,
// button states by row, sorting, details and reset.
#include "varnix/log/ui/bilanzwnd.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/ui/bilanzres.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

// C: and D: fixed, E: a network drive with counters of its own.
class TestDrives : public DriveQuery {
 public:
  // Only C: and D: are fixed, so E: never gets a row even though it has counters.
  bool IsFixedDisk(wchar_t letter) const override { return letter == L'C' || letter == L'D'; }
  bool VolumeLabel(wchar_t letter, std::wstring& label) const override {
    label = letter == L'C' ? L"FESTPLATTE" : L"";
    return true;
  }
  bool FreeBytes(wchar_t letter, std::int64_t& bytes) const override {
    // The "Summen:" row adds these: 1.000.000 + 2.000 = 1.002.000.
    bytes = letter == L'C' ? 1000000 : 2000;
    return true;
  }
};

class BilanzWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBilanz(0);
    // The entries for C:, D: and E: sit at indices 2, 3 and 4; the session sum is -12288 + 4096 =
    // -8192.
    g_bilanz[2].sessionOccupied = -12288;  // C:
    g_bilanz[3].sessionOccupied = 4096;    // D:
    g_bilanz[4].sessionOccupied = -1;      // E: never listed
    // TearDown removes the fake query before clearing, so no later test sees it.
    SetBilanzDriveQuery(&drives);
  }
  void TearDown() override {
    SetBilanzDriveQuery(nullptr);
    ClearBilanz(0);
  }
  // Opens the window and runs action on it; the action must close it.
  void Drive(const std::function<void(HWND)>& action) {
    // The driver runs action inside the modal loop once a window titled "Bilanz" appears;
    // ShowBilanz returns only after the window closes.
    test::ModalDriver driver(L"Bilanz", action);
    ShowBilanz();
    ASSERT_TRUE(driver.Acted()) << "the window did not open";
    EXPECT_FALSE(driver.ForcedClose()) << "the window did not close";
  }

  TestDrives drives;
  test::Sandbox sandbox;
};

HWND List(HWND dlg) { return ::GetDlgItem(dlg, IDC_BIL_LIST); }

std::vector<std::wstring> Column(HWND dlg, int col) {
  ListView lv(List(dlg));
  std::vector<std::wstring> out;
  for (int i = 0; i < lv.Count(); ++i) out.push_back(lv.CellText(i, col));
  return out;
}

void Select(HWND dlg, int row) { ListView(List(dlg)).SetSelected(row, true); }

// Button states as "<details><reset>", 1 = enabled.
std::wstring Buttons(HWND dlg) {
  std::wstring s;
  s += ::IsWindowEnabled(::GetDlgItem(dlg, IDC_BIL_DETAILS)) ? L'1' : L'0';
  s += ::IsWindowEnabled(::GetDlgItem(dlg, IDC_BIL_RESET)) ? L'1' : L'0';
  return s;
}

// Fills the fields that OnNotify reads through its casts: iSubItem for a column click, iItem for a
// double click.
void Notify(HWND dlg, UINT code, int row, int column = 0) {
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = List(dlg);
  nm.hdr.idFrom = IDC_BIL_LIST;
  nm.hdr.code = code;
  nm.iItem = row;
  nm.iSubItem = column;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_BIL_LIST, reinterpret_cast<LPARAM>(&nm));
}

// BM_CLICK makes the button send WM_COMMAND just like a real click.
void Click(HWND dlg, int id) { ::SendMessageW(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

TEST_F(BilanzWindowTest, RowsAndButtonStatesByRow) {
  std::vector<std::wstring> texts, session, free, headers;
  std::wstring text, initial, onDrive, onSum, afterOk;
  Drive([&](HWND dlg) {
    texts = Column(dlg, 0);
    session = Column(dlg, 1);
    free = Column(dlg, 4);
    ListView lv(List(dlg));
    for (int c = 0; c < lv.ColumnCount(); ++c) headers.push_back(lv.ColumnTitle(c));
    text = Window(dlg).ItemText(IDC_BIL_TEXT);
    initial = Buttons(dlg);
    Select(dlg, 0);
    onDrive = Buttons(dlg);
    // Row 2 is "Summen:".
    Select(dlg, 2);
    onSum = Buttons(dlg);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(headers, (std::vector<std::wstring>{L"Laufwerk", L"Diese Sitzung", L"Gesamt",
                                                L"Sicherungen", L"Noch frei"}));
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"C:\\ (Festplatte)", L"D:\\", L"Summen:"}));
  // Numbers are right-aligned to 13 characters with dot separators: six spaces plus "-12.288".
  EXPECT_EQ(session, (std::vector<std::wstring>{L"      -12.288", L"        4.096",
                                                L"       -8.192"}));
  EXPECT_EQ(free, (std::vector<std::wstring>{L"    1.000.000", L"        2.000",
                                             L"     1.002.000"}));
  EXPECT_EQ(text.rfind(L"Folgende Liste stellt den bei der Arbeit mit Varnix", 0), 0u);
  EXPECT_EQ(initial, L"01");  // nothing selected: the whole balance can be reset
  EXPECT_EQ(onDrive, L"11");
  EXPECT_EQ(onSum, L"00");
}

TEST_F(BilanzWindowTest, HeaderClickSortsAndASecondClickReverses) {
  std::vector<std::wstring> byFree, byFreeReversed, bySession;
  Drive([&](HWND dlg) {
    // Ascending by free space: D: 2.000, C: 1.000.000, "Summen:" 1.002.000. A click on a different
    // column starts ascending again: C: -12.288, "Summen:" -8.192, D: 4.096.
    Notify(dlg, LVN_COLUMNCLICK, -1, 4);
    byFree = Column(dlg, 0);
    Notify(dlg, LVN_COLUMNCLICK, -1, 4);
    byFreeReversed = Column(dlg, 0);
    Notify(dlg, LVN_COLUMNCLICK, -1, 1);
    bySession = Column(dlg, 0);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(byFree, (std::vector<std::wstring>{L"D:\\", L"C:\\ (Festplatte)", L"Summen:"}));
  EXPECT_EQ(byFreeReversed,
            (std::vector<std::wstring>{L"Summen:", L"C:\\ (Festplatte)", L"D:\\"}));
  EXPECT_EQ(bySession, (std::vector<std::wstring>{L"C:\\ (Festplatte)", L"Summen:", L"D:\\"}));
}

TEST_F(BilanzWindowTest, DoubleClickShowsDetailsOfDriveRowsOnly) {
  Drive([&](HWND dlg) {
    Select(dlg, 2);
    Notify(dlg, NM_DBLCLK, 2);  // "Summen:": nothing
    Select(dlg, 1);
    Notify(dlg, NM_DBLCLK, 1);
    Click(dlg, IDOK);
  });
  // Only one message appears: the double click on "Summen:" showed nothing.
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Bilanzdetails von Laufwerk D:\\");
  EXPECT_NE(sandbox.ui.shown[0].text.find(L"- Belegung:\t4.096"), std::wstring::npos);
}

TEST_F(BilanzWindowTest, ResetRefillsAndKeepsTheRowPosition) {
  std::vector<std::wstring> before, after, afterNo;
  int selectedAfter = -2;
  std::wstring buttonsAfter;
  // The queued answers are consumed in order: No for the first reset, then Yes for the second.
  sandbox.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Yes);
  Drive([&](HWND dlg) {
    before = Column(dlg, 1);
    Select(dlg, 0);
    Click(dlg, IDC_BIL_RESET);  // No
    afterNo = Column(dlg, 1);
    Click(dlg, IDC_BIL_RESET);  // Yes
    after = Column(dlg, 1);
    selectedAfter = ListView(List(dlg)).NextSelected();
    buttonsAfter = Buttons(dlg);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(afterNo, before);
  // With C: reset its session value is 0, so the sum becomes D:'s 4.096 alone.
  EXPECT_EQ(after, (std::vector<std::wstring>{L"            0", L"        4.096",
                                              L"        4.096"}));
  EXPECT_EQ(selectedAfter, 0);
  EXPECT_EQ(buttonsAfter, L"11");
  // C:'s counters are fully cleared, while E:, never listed, keeps its own.
  EXPECT_EQ(g_bilanz[2], DriveBilanz{});
  EXPECT_EQ(g_bilanz[4].sessionOccupied, -1);
  // shown[0] is the declined confirmation; shown[1] the accepted one for the same row.
  ASSERT_EQ(sandbox.ui.shown.size(), 2u);
  EXPECT_EQ(sandbox.ui.shown[1].text,
            L"Wollen Sie wirklich die Bilanz von C:\\ (Festplatte) zurücksetzen?");
}

TEST_F(BilanzWindowTest, ResetWithoutSelectionClearsEveryDrive) {
  sandbox.ui.AnswerMessage(MsgResult::Yes);
  Drive([&](HWND dlg) {
    Click(dlg, IDC_BIL_RESET);
    Click(dlg, IDOK);
  });
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].text, L"Wollen Sie wirklich die komplette Bilanz zurücksetzen?");
  // With no selection every entry is cleared, including E:'s, which has no row.
  for (const DriveBilanz& d : g_bilanz) EXPECT_EQ(d, DriveBilanz{});
}

}  // namespace
}  // namespace vx
