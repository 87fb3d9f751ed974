// List control wrappers against real controls under the null graphics driver.
#include "common/ui/controls.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// Each test gets a fresh hidden top-level host; TearDown destroys it together with every child
// control made for the test.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // List-view and toolbar classes must be registered before Child can create them; the other
    // classes used are system classes.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // No WS_VISIBLE, so the host stays hidden until a test shows it; 640x480 holds the 400x300
    // children.
    parent_ = ::CreateWindowExW(0, L"STATIC", L"Test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { ::DestroyWindow(parent_); }

  // Every child is visible and 400x300 at the host's origin; the sizes checked below depend on
  // this.
  HWND Child(const wchar_t* cls, DWORD style) {
    return ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 400, 300, parent_,
                             nullptr, nullptr, nullptr);
  }

  HWND parent_ = nullptr;
};

TEST_F(ControlsTest, KindOfKnowsTheControlsByClass) {
  EXPECT_EQ(KindOf(Child(WC_LISTVIEWW, LVS_REPORT)), ControlKind::ListView);
  // A lower-case class name still maps, since window class names match regardless of case.
  EXPECT_EQ(KindOf(Child(L"listbox", 0)), ControlKind::ListBox);
  EXPECT_EQ(KindOf(Child(L"EDIT", 0)), ControlKind::Edit);
  EXPECT_EQ(KindOf(Child(L"STATIC", 0)), ControlKind::Static);
  EXPECT_EQ(KindOf(Child(TOOLBARCLASSNAMEW, 0)), ControlKind::Toolbar);
  EXPECT_EQ(KindOf(Child(L"BUTTON", 0)), ControlKind::Other);
  EXPECT_EQ(KindOf(nullptr), ControlKind::Other);
}

// The last column takes what the others leave: no empty header segment after
// it while the list is short, no horizontal scroll bar once a vertical one shows.
TEST_F(ControlsTest, LastColumnFillsTheListWidth) {
  HWND h = Child(WC_LISTVIEWW, LVS_REPORT);
  ListView lv(h);
  lv.InsertColumn(0, L"Erweiterung", 80);
  lv.InsertColumn(1, L"Dateibeschreibung", 100);
  FillWithLastColumn(h);
  auto clientWidth = [&] {
    RECT c{};
    ::GetClientRect(h, &c);
    return static_cast<int>(c.right);
  };
  // Zero when the two columns exactly cover the client area: no empty header segment and no
  // overflow.
  auto gap = [&] { return clientWidth() - lv.ColumnWidth(0) - lv.ColumnWidth(1); };
  EXPECT_EQ(gap(), 0);
  const int withoutBar = clientWidth();
  // A hundred rows are far taller than the 300-pixel child, so a vertical scroll bar appears and
  // narrows the client area.
  for (int i = 0; i < 100; ++i) lv.AddRow({L"BAK", L"Sicherungskopien"});
  ASSERT_LT(clientWidth(), withoutBar) << "a vertical scroll bar shows";
  EXPECT_EQ(gap(), 0);
  EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & WS_HSCROLL, 0);
  // Emptying the list removes the vertical bar again, so the last column must grow back to the
  // wider client area.
  lv.Clear();
  EXPECT_EQ(gap(), 0) << "the scroll bar has gone";
  ::MoveWindow(h, 0, 0, 500, 200, TRUE);
  EXPECT_EQ(gap(), 0) << "the list was made wider";
}

// Texts around the sizes of the read buffers (264 and 1056 characters) come back whole.
TEST_F(ControlsTest, ListViewReadsTextsOfAnyLength) {
  ListView lv(Child(WC_LISTVIEWW, LVS_REPORT));
  const std::wstring longTitle(300, L'T');
  ASSERT_EQ(lv.InsertColumn(0, L"Name", 100), 0);
  ASSERT_EQ(lv.InsertColumn(1, longTitle, 100), 1);
  EXPECT_EQ(lv.ColumnCount(), 2);
  EXPECT_EQ(lv.ColumnTitle(0), L"Name");
  EXPECT_EQ(lv.ColumnTitle(1), longTitle);

  // Empty, one character, lengths at and just under 264, just under 1056 and far beyond both
  // buffer sizes.
  for (size_t len : {0u, 1u, 262u, 263u, 264u, 1055u, 5000u}) {
    SCOPED_TRACE(len);
    std::wstring text(len, L'ä');
    // The length doubles as the row's item data, so Data is checked per row as well.
    int row = lv.AddRow({L"r", text}, static_cast<LPARAM>(len));
    ASSERT_GE(row, 0);
    EXPECT_EQ(lv.CellText(row, 1), text);
    EXPECT_EQ(lv.CellText(row, 0), L"r");
    EXPECT_EQ(lv.Data(row), static_cast<LPARAM>(len));
  }
}

TEST_F(ControlsTest, ListBoxSelectionInBothModes) {
  ListBox multi(Child(L"LISTBOX", LBS_EXTENDEDSEL));
  ListBox single(Child(L"LISTBOX", 0));
  for (const wchar_t* s : {L"a", L"b", L"c"}) {
    multi.Add(s);
    single.Add(s);
  }
  EXPECT_TRUE(multi.IsMultiSelect());
  EXPECT_FALSE(single.IsMultiSelect());

  multi.SetSelected(2, true);
  multi.SetSelected(1, true);
  EXPECT_EQ(multi.SelectedCount(), 2);
  EXPECT_EQ(multi.FirstSelected(), 1);
  // Index -1 with off clears every item of the multi-select box.
  multi.SetSelected(-1, false);
  EXPECT_EQ(multi.FirstSelected(), -1);

  single.SetSelected(1, true);
  EXPECT_TRUE(single.IsSelected(1));
  EXPECT_EQ(single.SelectedCount(), 1);
  single.SetSelected(0, false);  // another item: the current one stays
  EXPECT_EQ(single.FirstSelected(), 1);
  single.SetSelected(-1, true);  // item by item ends on the last
  EXPECT_EQ(single.FirstSelected(), 2);
  single.SetSelected(2, false);
  EXPECT_EQ(single.SelectedCount(), 0);
  EXPECT_EQ(single.ItemText(1), L"b");
  // An index past the last item reads as an empty string.
  EXPECT_EQ(single.ItemText(7), L"");
}

// WM_SETREDRAW TRUE would make a hidden control visible.
TEST_F(ControlsTest, RedrawOffLeavesHiddenControlsHidden) {
  HWND shown = Child(L"LISTBOX", 0);
  // Without WS_VISIBLE this control starts hidden and must stay hidden after RedrawOff ends.
  HWND hidden = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 100, parent_, nullptr,
                                  nullptr, nullptr);
  ::ShowWindow(parent_, SW_SHOWNA);
  { RedrawOff a(shown), b(hidden); }
  // Both guards ended together; the visible control stays visible once redraw is back on.
  EXPECT_TRUE(::GetWindowLongPtrW(shown, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongPtrW(hidden, GWL_STYLE) & WS_VISIBLE);
}

}  // namespace
}  // namespace vx
