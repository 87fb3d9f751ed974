// Window and list helpers against real controls (the null graphics driver gives
// working windows and messages without a display).
#include "varnix/shell/ui/winhelpers.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/controls.h"
#include "common/ui/window.h"
#include "tests/support/fake_ui.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using Rows = std::vector<std::vector<std::wstring>>;

// Fixture for the window tests: SetUp makes one hidden top-level parent for every child control,
// and TopLevel records extra top-level windows so that TearDown destroys them before the parent.
class WinHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the list view and bar classes, so that Child can create WC_LISTVIEWW and
    // TOOLBARCLASSNAMEW windows; without it those creations fail.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // Never shown; it only owns the child controls, which Windows destroys together with it.
    parent_ = ::CreateWindowExW(0, L"STATIC", L"Test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // Clears the main window as well, so that CenterForm in a later test does not fall back on a
    // handle destroyed here.
    for (HWND w : windows_) ::DestroyWindow(w);
    ::DestroyWindow(parent_);
    SetMainWindow(nullptr);
  }

  // Makes a visible child of parent_ at the origin. EXPECT, not ASSERT, because gtest's ASSERT
  // only works in functions returning void; the class name is narrowed character by character for
  // the message.
  HWND Child(const wchar_t* cls, DWORD style, int width = 400, int height = 300) {
    HWND h = ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                               parent_, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr) << "class " << std::string(cls, cls + wcslen(cls));
    return h;
  }

  // A report view; each row's data is its index in `rows` unless withData is false.
  ListView MakeListView(const std::vector<std::wstring>& columns, const Rows& rows,
                        bool withData = true) {
    // Columns are inserted in order, each 80 pixels wide, and every row in `rows` becomes one list
    // item.
    ListView lv(Child(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS));
    for (size_t c = 0; c < columns.size(); ++c) {
      lv.InsertColumn(static_cast<int>(c), columns[c], 80);
    }
    // Row r gets data r + 100, so row 2 carries 102. With withData false every row carries 0;
    // SortTest uses both forms to check that data moves with its row.
    for (size_t r = 0; r < rows.size(); ++r) lv.AddRow(rows[r], withData ? LPARAM(r + 100) : 0);
    return lv;
  }

  ListBox MakeListBox(DWORD style, const std::vector<std::wstring>& items) {
    // The style chooses single, extended or multiple selection; the items are added in the order
    // given.
    ListBox lb(Child(L"LISTBOX", style | WS_VSCROLL));
    for (const auto& s : items) lb.Add(s);
    return lb;
  }

  // A captioned popup, not a child, so it can become the active window and CenterForm measures it
  // in screen coordinates. It is recorded in windows_ so that TearDown destroys it.
  HWND TopLevel(int x, int y, int w, int h, bool visible) {
    HWND t = ::CreateWindowExW(0, L"STATIC", L"Form", WS_POPUP | WS_CAPTION | (visible ? WS_VISIBLE : 0),
                               x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(t);
    return t;
  }

  // Owner of every control made by Child; created in SetUp and destroyed in TearDown.
  HWND parent_ = nullptr;
  // Top-level windows from TopLevel, destroyed before parent_.
  std::vector<HWND> windows_;
};

// Texts of a list box or a list view's first column, for comparing whole contents.
std::vector<std::wstring> Items(HWND list) {
  // Reads through the wrapper that KindOf picks; for a list view only column 0 is read, so whole
  // rows are compared by their first cell.
  std::vector<std::wstring> out;
  if (KindOf(list) == ControlKind::ListView) {
    ListView lv(list);
    for (int i = 0; i < lv.Count(); ++i) out.push_back(lv.CellText(i, 0));
  } else {
    ListBox lb(list);
    for (int i = 0; i < lb.Count(); ++i) out.push_back(lb.ItemText(i));
  }
  return out;
}

// Adds each index to the selection without clearing others, so the order of the indices does not
// change the result.
void Select(HWND list, std::initializer_list<int> indices) {
  for (int i : indices) {
    if (KindOf(list) == ControlKind::ListView) {
      ListView(list).SetSelected(i, true);
    } else {
      ListBox(list).SetSelected(i, true);
    }
  }
}

// ---- Selection helpers, the same on list views and multi-select list boxes ----------

TEST_F(WinHelpersTest, SelectionHelpersOnListViewsAndMultiSelectListBoxes) {
  // Each row's second cell is its first plus "2", so the final ListViewRowText check can show that
  // surviving rows keep their other cells.
  const std::vector<std::wstring> items = {L"a", L"b", L"c", L"d", L"e"};
  Rows rows;
  for (const auto& s : items) rows.push_back({s, s + L"2"});
  struct Case {
    const char* name;
    HWND list;
  };
  // Only the handles are kept; the windows stay children of parent_ until TearDown.
  const Case cases[] = {
      {"list view", MakeListView({L"Name", L"Mehr"}, rows).Handle()},
      {"extended list box", MakeListBox(LBS_EXTENDEDSEL, items).Handle()},
      {"multiple list box", MakeListBox(LBS_MULTIPLESEL, items).Handle()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountSelected(c.list), 0);
    EXPECT_EQ(CountSelected(c.list, true), 0);

    // Selecting 3 and then 1 still gives 2 for firstOnly: the lowest selected index is 1, plus 1.
    // The order of selection does not count.
    Select(c.list, {3, 1});
    EXPECT_EQ(CountSelected(c.list), 2);
    EXPECT_EQ(CountSelected(c.list, true), 2);  // index 1, plus 1

    SelectAllItems(c.list, true);
    EXPECT_EQ(CountSelected(c.list), 5);
    // With every item selected the first is index 0, so firstOnly gives 0 + 1 = 1.
    EXPECT_EQ(CountSelected(c.list, true), 1);
    SelectAllItems(c.list, false);
    EXPECT_EQ(CountSelected(c.list), 0);

    // Removes b, d and e in one call; the remaining items shift down as the removal goes, and the
    // result must still be a and c.
    Select(c.list, {1, 3, 4});
    RemoveSelectedItems(c.list);
    EXPECT_EQ(Items(c.list), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(CountSelected(c.list), 0);

    // An empty selection is a no-op, not a removal of the current or first item.
    RemoveSelectedItems(c.list);  // nothing selected: nothing removed
    EXPECT_EQ(Items(c.list).size(), 2u);
  }
  // The rows that stay keep their other cells.
  EXPECT_EQ(ListViewRowText(cases[0].list, 1), L"c\tc2");
}

// A single-select list box has no multi-selection, so LB_SETCURSEL makes the selection. Index 2
// gives a count of 1 and a firstOnly result of 2 + 1 = 3.
TEST_F(WinHelpersTest, SelectionHelpersOnSingleSelectListBox) {
  ListBox lb = MakeListBox(0, {L"a", L"b", L"c", L"d"});
  EXPECT_EQ(CountSelected(lb.Handle()), 0);
  EXPECT_EQ(CountSelected(lb.Handle(), true), 0);

  ::SendMessageW(lb.Handle(), LB_SETCURSEL, 2, 0);
  EXPECT_EQ(CountSelected(lb.Handle()), 1);
  EXPECT_EQ(CountSelected(lb.Handle(), true), 3);

  // Removes only "c", the item at the current selection.
  RemoveSelectedItems(lb.Handle());
  EXPECT_EQ(Items(lb.Handle()), (std::vector<std::wstring>{L"a", L"b", L"d"}));

  ::SendMessageW(lb.Handle(), LB_SETCURSEL, 0, 0);
  // Deselecting works on a single-select box too: afterwards nothing counts as selected.
  SelectAllItems(lb.Handle(), false);
  EXPECT_EQ(CountSelected(lb.Handle()), 0);
}

// An edit control is neither a list box nor a list view, so each helper leaves it alone and
// reports 0.
TEST_F(WinHelpersTest, HelpersIgnoreOtherWindows) {
  HWND edit = Child(L"EDIT", 0);
  SelectAllItems(edit, true);
  RemoveSelectedItems(edit);
  EXPECT_EQ(CountSelected(edit), 0);
  EXPECT_EQ(CountSelected(edit, true), 0);
}

// EM_GETSEL returns start 0 and end 12000 only if the whole text was selected, not just a fixed
// first part.
TEST_F(WinHelpersTest, SelectAllTextSelectsLongTexts) {
  HWND edit = Child(L"EDIT", ES_AUTOHSCROLL);
  std::wstring text(12000, L'x');  // more than the 9999 of a fixed-length selection
  ::SetWindowTextW(edit, text.c_str());
  SelectAllText(edit);
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 12000u);
}

// ---- Row text -----------------------------------------------------------------------

TEST_F(WinHelpersTest, ListViewRowTextJoinsEveryCellWithTabs) {
  // The 1000-character cell checks that long cells are read in full. Row 1 has one cell, and its
  // two missing cells read as empty, giving two trailing TABs. Rows 3 and -1 do not exist and give
  // an empty string.
  std::wstring longCell(1000, L'L');
  ListView lv = MakeListView({L"A", L"B", L"C"},
                             {{L"eins", L"", L"drei"}, {L"x"}, {longCell, L"ä ö", L"Größe"}});
  EXPECT_EQ(ListViewRowText(lv.Handle(), 0), L"eins\t\tdrei");
  EXPECT_EQ(ListViewRowText(lv.Handle(), 1), L"x\t\t");
  EXPECT_EQ(ListViewRowText(lv.Handle(), 2), longCell + L"\tä ö\tGröße");
  EXPECT_EQ(ListViewRowText(lv.Handle(), 3), L"");
  EXPECT_EQ(ListViewRowText(lv.Handle(), -1), L"");
}

// ---- Sorting ----------------------------------------------------------------------

TEST(CompareListCellsTest, OrdersBlanksNumbersThenTexts) {
  // sign is the expected sign of CompareListCells(a, b): -1, 0 or 1.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  // The cases assume a locale whose thousands separator is a full stop. For example "999" against
  // "1.234" compares 999 with 1234. "4.00.950" and "1.23" break the groups of three, so they sort
  // as text after every number. A 19-digit value is also treated as text.
  const Case cases[] = {
      {L"abc", L"ABC", 0},           // case does not count
      {L"abc", L"ABD", -1},
      {L"Äpfel", L"Birnen", -1},     // the user's collation, not code points
      {L"999", L"1.234", -1},        // numbers by value, not by text
      {L"12.000", L"1.234", 1},
      {L"1.234", L"1234", 0},        // grouped or plain
      {L"  1.234.567", L"999.999", 1},  // FormatNumber pads with blanks
      {L"-1.000", L"3", -1},
      {L"", L"0", -1},               // blank cells first
      {L"   ", L"", 0},
      {L"5", L"a", -1},              // numbers before texts
      {L"4.00.950", L"10", 1},       // a version is text: wrong grouping
      {L"1.23", L"5", 1},
      {L"12,5", L"3", 1},            // decimals are text
      {L"1.000.", L"1.000", 1},      // trailing separator: text
      {L"1234567890123456789", L"5", 1},  // too long for a number: text
  };
  // Only the sign is compared, because the size of the result is not specified. Each pair is also
  // checked reversed, which must give the opposite sign.
  for (const Case& c : cases) {
    int r = CompareListCells(c.a, c.b);
    int sign = r < 0 ? -1 : r > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.sign) << WideToUtf8(c.a) << " vs " << WideToUtf8(c.b);
    int back = CompareListCells(c.b, c.a);
    EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -c.sign);
  }
}

// Runs the sort test with item data (100 + row index) and without it (0 on every row), so sorting
// is also checked when rows cannot be told apart by their data.
class SortTest : public WinHelpersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SortTest, SortsByColumnAndReversesOnSecondRequest) {
  // Column 1 mixes a blank cell (Delta), padded and grouped numbers, and the text "k. A.".
  // Ascending order is therefore: blank, 5, 999, 1234, 12000, then the text.
  const Rows rows = {
      {L"beta", L"1.234"}, {L"Alpha", L"999"}, {L"gamma", L"12.000"},
      {L"Delta", L""},     {L"epsilon", L"k. A."}, {L"Zeta", L"    5"},
  };
  ListView lv = MakeListView({L"Name", L"Größe"}, rows, GetParam());
  HWND h = lv.Handle();
  auto order = [&] { return Items(h); };
  using V = std::vector<std::wstring>;

  SortListViewByColumn(h, 0);
  // Case is ignored: "Alpha" before "beta" before "Delta", although capitals come first by code
  // point.
  EXPECT_EQ(order(), (V{L"Alpha", L"beta", L"Delta", L"epsilon", L"gamma", L"Zeta"}));
  SortListViewByColumn(h, 0);
  EXPECT_EQ(order(), (V{L"Zeta", L"gamma", L"epsilon", L"Delta", L"beta", L"Alpha"}));
  // A column other than the one sorted last starts ascending.
  SortListViewByColumn(h, 1);
  EXPECT_EQ(order(), (V{L"Delta", L"Zeta", L"Alpha", L"beta", L"gamma", L"epsilon"}));
  SortListViewByColumn(h, 1);
  EXPECT_EQ(order(), (V{L"epsilon", L"gamma", L"beta", L"Alpha", L"Zeta", L"Delta"}));
  SortListViewByColumn(h, 1);  // a third request turns it round again
  EXPECT_EQ(order(), (V{L"Delta", L"Zeta", L"Alpha", L"beta", L"gamma", L"epsilon"}));
  // Column 0 was last sorted descending, but the remembered column is now 1, so this request
  // starts ascending again.
  SortListViewByColumn(h, 0);  // another column starts ascending
  EXPECT_EQ(order(), (V{L"Alpha", L"beta", L"Delta", L"epsilon", L"gamma", L"Zeta"}));

  // Whole rows move: cells and data stay together.
  for (int i = 0; i < lv.Count(); ++i) {
    std::wstring text = ListViewRowText(h, i);
    bool found = false;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (text == rows[r][0] + L"\t" + rows[r][1]) {
        found = true;
        if (GetParam()) {
          EXPECT_EQ(lv.Data(i), LPARAM(r + 100)) << i;
        }
      }
    }
    EXPECT_TRUE(found) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutItemData, SortTest, ::testing::Bool());

// Two list views with the same rows. The second request on `one` reverses only `one`; `two` keeps
// its ascending order.
TEST_F(WinHelpersTest, SortDirectionIsRememberedPerListView) {
  const Rows rows = {{L"b"}, {L"a"}, {L"c"}};
  ListView one = MakeListView({L"N"}, rows);
  ListView two = MakeListView({L"N"}, rows);
  SortListViewByColumn(one.Handle(), 0);
  SortListViewByColumn(two.Handle(), 0);
  EXPECT_EQ(Items(two.Handle()), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  SortListViewByColumn(one.Handle(), 0);
  EXPECT_EQ(Items(one.Handle()), (std::vector<std::wstring>{L"c", L"b", L"a"}));
  EXPECT_EQ(Items(two.Handle()), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

// ---- Column widths --------------------------------------------------------------------

TEST_F(WinHelpersTest, AutoSizeColumnFitsWidestTextWithinLimits) {
  // 40 twips rounded to the nearest pixel. At 15 twips per pixel: (40 + 7) / 15 = 3 pixels.
  // Likewise the cap is (12000 + 7) / 15 = 800 pixels.
  const int pad = (40 + TwipsPerPixelX() / 2) / TwipsPerPixelX();
  const int cap = (12000 + TwipsPerPixelX() / 2) / TwipsPerPixelX();
  const std::wstring wide = L"Ein deutlich längerer Eintrag";
  ListView lv = MakeListView({L"Nr", L"Eine lange Überschrift für kurze Zellen", L"Riesig"},
                             {{L"1", L"x", std::wstring(400, L'W')}, {wide, L"y", L"z"}});
  HWND h = lv.Handle();

  // Widest cell: at least its text, not much more than the label margins.
  AutoSizeColumn(h, 0);
  int w0 = lv.ColumnWidth(0);
  EXPECT_GE(w0, lv.StringWidth(wide) + pad);
  EXPECT_LE(w0, lv.StringWidth(wide) + pad + 40);

  // The header is wider than the cells.
  AutoSizeColumn(h, 1);
  int header = lv.StringWidth(L"Eine lange Überschrift für kurze Zellen");
  EXPECT_GE(lv.ColumnWidth(1), header + pad);
  EXPECT_LE(lv.ColumnWidth(1), header + pad + 40);

  // A maximum limits the measured width; the margin comes on top.
  AutoSizeColumn(h, 0, 30);
  EXPECT_EQ(lv.ColumnWidth(0), 30 + pad);

  // Without a maximum, 12000 twips is the limit; a larger maximum does not lift it.
  AutoSizeColumn(h, 2);
  EXPECT_EQ(lv.ColumnWidth(2), cap + pad);
  AutoSizeColumn(h, 2, cap * 3);
  EXPECT_EQ(lv.ColumnWidth(2), cap + pad);

  // An empty list still fits its header; a column that does not exist is ignored.
  ListView empty = MakeListView({L"Überschrift"}, {});
  AutoSizeColumn(empty.Handle(), 0);
  EXPECT_GE(empty.ColumnWidth(0), empty.StringWidth(L"Überschrift") + pad);
  AutoSizeColumn(empty.Handle(), 5);
}

// Each setting is read back from the control's own style bits; the flat style must also clear
// again.
TEST_F(WinHelpersTest, FullRowSelectAndFlatToolbarSetTheirStyles) {
  ListView lv = MakeListView({L"N"}, {});
  SetFullRowSelect(lv.Handle());
  EXPECT_TRUE(::SendMessageW(lv.Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);

  HWND tb = Child(TOOLBARCLASSNAMEW, 0);
  SetFlatToolbar(tb, true);
  EXPECT_TRUE(::SendMessageW(tb, TB_GETSTYLE, 0, 0) & TBSTYLE_FLAT);
  SetFlatToolbar(tb, false);
  EXPECT_FALSE(::SendMessageW(tb, TB_GETSTYLE, 0, 0) & TBSTYLE_FLAT);
}

// ---- Window placement -------------------------------------------------------------------

RECT WorkArea(HWND window) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi);
  return mi.rcWork;
}

TEST_F(WinHelpersTest, CenterFormOnScreenAndOverTheActiveWindow) {
  // The form is hidden and not active, so centring on the screen gives left (sw - 300) / 2, and
  // the size must stay unchanged.
  const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  HWND form = TopLevel(0, 0, 300, 200, false);

  CenterForm(form, false);
  RECT r = Window(form).Rect();
  EXPECT_EQ(r.left, (sw - 300) / 2);
  EXPECT_EQ(r.top, (sh - 200) / 2);
  EXPECT_EQ(r.right - r.left, 300);

  // Visible so that it can become the active window that CenterForm centres over.
  HWND owner = TopLevel(100, 80, 500, 400, true);
  ::SetActiveWindow(owner);
  ASSERT_EQ(::GetActiveWindow(), owner);
  CenterForm(form, true);
  r = Window(form).Rect();
  EXPECT_EQ(r.left, 200);  // 100 + (500 - 300) / 2
  EXPECT_EQ(r.top, 180);   // 80 + (400 - 200) / 2
}

// Example for the first case: the owner is at work.left - 60, so the centred left would be
// work.left - 60 + (100 - 300) / 2 = work.left - 160. That is outside the work area, so it is
// clamped to work.left.
TEST_F(WinHelpersTest, CenterFormKeepsTheWindowInsideTheWorkArea) {
  HWND form = TopLevel(0, 0, 300, 200, false);
  HWND owner = TopLevel(0, 0, 100, 100, true);
  const RECT work = WorkArea(owner);
  struct Case {
    const char* name;
    int x, y;               // the owner's position (100 x 100)
    int wantLeft, wantTop;  // the form's
  };
  // Bottom right: the centred left, work.right - 200, would end at work.right + 100, so the form
  // moves back to work.right - 300. Left edge: top = work.top + 200 + (100 - 200) / 2 = work.top +
  // 150 fits as is, and only x is clamped.
  const Case cases[] = {
      {"top left beyond the edge", work.left - 60, work.top - 40, work.left, work.top},
      {"bottom right corner", work.right - 100, work.bottom - 100, work.right - 300,
       work.bottom - 200},
      {"left edge, centred vertically", work.left, work.top + 200, work.left, work.top + 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetWindowPos(owner, nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetActiveWindow(owner);
    CenterForm(form, true);
    RECT r = Window(form).Rect();
    EXPECT_EQ(r.left, c.wantLeft);
    EXPECT_EQ(r.top, c.wantTop);
  }
}

// The active window is the form itself, so the main window at (40, 60), 400 x 300, is the
// reference instead.
TEST_F(WinHelpersTest, CenterFormUsesTheMainWindowWhenTheFormItselfIsActive) {
  HWND main = TopLevel(40, 60, 400, 300, true);
  HWND form = TopLevel(0, 0, 200, 100, true);
  SetMainWindow(main);
  ::SetActiveWindow(form);
  ASSERT_EQ(::GetActiveWindow(), form);
  CenterForm(form, true);
  RECT r = Window(form).Rect();
  EXPECT_EQ(r.left, 140);  // 40 + (400 - 200) / 2
  EXPECT_EQ(r.top, 160);   // 60 + (300 - 100) / 2
}

// ---- Background picture -------------------------------------------------------------------

// A 200 x 100 picture whose pixel (x, y) has the colour RGB(x, y, 7).
HBITMAP GradientPicture() {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof bi.bmiHeader, 200, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<DWORD*>(bits);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) px[y * 200 + x] = (x << 16) | (y << 8) | 7;  // BGRA
  }
  return bmp;
}

// Saves and restores the global ShowPattern setting, so a test that turns it off does not affect
// later tests.
class WatermarkTest : public WinHelpersTest {
 protected:
  void SetUp() override {
    WinHelpersTest::SetUp();
    saved_ = g_settings.ShowPattern;
  }
  void TearDown() override {
    g_settings.ShowPattern = saved_;
    WinHelpersTest::TearDown();
  }
  int saved_ = 1;
};

// The picture is 200 x 100, so the tile is the top-left 140 pixels across but only 100 down.
TEST_F(WatermarkTest, TilesTheTopLeft140PixelsOverTheBackground) {
  HWND form = TopLevel(0, 0, 400, 300, false);
  HBITMAP picture = GradientPicture();
  SetWatermarkPicture(form, picture);
  ::DeleteObject(picture);  // the window keeps a copy of its own
  ASSERT_NE(WatermarkBrush(form), nullptr);

  RECT rc{};
  ::GetClientRect(form, &rc);
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP canvas = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, canvas);
  // Paints the canvas twice, directly and through WM_ERASEBKGND, where the subclass returns 1 once
  // it has erased.
  ASSERT_TRUE(EraseWithWatermark(form, mem));
  ASSERT_EQ(::SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0), 1);

  struct Probe {
    int x, y;    // on the window
    int px, py;  // in the picture
  };
  // Window (x, y) maps to picture (x mod 140, y mod 100). For example (140, 5) shows picture
  // column 0, (10, 120) shows picture row 20, and (285, 205) shows (5, 5).
  const Probe probes[] = {{0, 0, 0, 0},      {139, 5, 139, 5},  {140, 5, 0, 5},
                          {150, 20, 10, 20}, {10, 120, 10, 20}, {285, 205, 5, 5}};
  for (const Probe& p : probes) {
    EXPECT_EQ(::GetPixel(mem, p.x, p.y), RGB(p.px, p.py, 7)) << p.x << "," << p.y;
  }
  ::SelectObject(mem, old);
  ::DeleteObject(canvas);
  ::DeleteDC(mem);
}

// With the setting off, PaintWatermark removes an existing picture whatever resource id it is
// given. With it on, a missing resource also leaves no picture.
TEST_F(WatermarkTest, PatternSettingOffOrMissingPictureLeavesNoBackground) {
  HWND form = TopLevel(0, 0, 200, 200, false);
  HBITMAP picture = GradientPicture();
  SetWatermarkPicture(form, picture);
  ::DeleteObject(picture);
  ASSERT_NE(WatermarkBrush(form), nullptr);

  g_settings.ShowPattern = 0;
  PaintWatermark(form, 1);
  EXPECT_EQ(WatermarkBrush(form), nullptr);
  HDC dc = ::GetDC(form);
  EXPECT_FALSE(EraseWithWatermark(form, dc));
  ::ReleaseDC(form, dc);

  g_settings.ShowPattern = 1;
  PaintWatermark(form, 32000);  // no such bitmap in the program
  EXPECT_EQ(WatermarkBrush(form), nullptr);
}

// ---- File icon and information -----------------------------------------------------------

TEST_F(WinHelpersTest, DrawFileIconShowsTheShellIconInAPictureControl) {
  // A real .txt file, so the shell has an icon to give. A width of 32 checks that the large icon
  // is used.
  test::TempDir dir;
  const std::wstring file = dir / L"Bericht.txt";
  test::WriteFileBytes(file, "x");
  HWND picture = Child(L"STATIC", SS_ICON, 32, 32);
  DrawFileIcon(file, picture);
  auto icon = reinterpret_cast<HICON>(::SendMessageW(picture, STM_GETICON, 0, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon, &info));
  BITMAP bm{};
  ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);

  // The previous icon handle is destroyed, so GetIconInfo fails on it.
  DrawFileIcon(file, picture);  // replacing frees the previous icon
  EXPECT_EQ(::GetIconInfo(icon, &info), FALSE);

  // Each pass first shows a real icon, so the check proves that the empty or missing path clears
  // the picture rather than finding it already empty.
  for (const wchar_t* none : {L"", L"C:\\gibt\\es\\nicht.txt"}) {
    DrawFileIcon(file, picture);
    DrawFileIcon(none, picture);
    EXPECT_EQ(::SendMessageW(picture, STM_GETICON, 0, 0), 0);
  }
}

void RecordOpen(const std::wstring& path, HWND owner);
std::wstring g_openedPath;
// Starts as -1 rather than nullptr, so a call with a null owner would still show as a change.
HWND g_openedOwner = reinterpret_cast<HWND>(-1);
void RecordOpen(const std::wstring& path, HWND owner) {
  g_openedPath = path;
  g_openedOwner = owner;
}

// Without an opener the test expects a shown message that names "Datei-Info", and no beep; FakeUi
// records both.
TEST_F(WinHelpersTest, ShowFileInfoNotesTheMissingWindowBeepsWithoutPathAndOpensOtherwise) {
  test::FakeUi ui;
  SetFileInfoOpener(nullptr);
  ShowFileInfo(L"C:\\x.txt");
  EXPECT_EQ(ui.beeps, 0);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find(L"Datei-Info"), std::wstring::npos);

  SetFileInfoOpener(&RecordOpen);
  // An empty path beeps once, even with an opener installed.
  ShowFileInfo(L"");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(g_openedPath, L"");

  // The active window becomes the owner handed to the opener.
  HWND owner = TopLevel(0, 0, 100, 100, true);
  ::SetActiveWindow(owner);
  ShowFileInfo(L"C:\\x.txt");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(g_openedPath, L"C:\\x.txt");
  EXPECT_EQ(g_openedOwner, owner);
  // Resets the opener so that later tests start with none installed.
  SetFileInfoOpener(nullptr);
}

// ---- Common dialog arguments --------------------------------------------------------------

TEST(FileDialogFilterTest, PairsEndInDoubleNul) {
  // The expected filters contain embedded NULs, so they are written as string_view literals with
  // sv; a plain literal would end at the first NUL.
  FileDialogSpec spec;
  using namespace std::literals;
  EXPECT_EQ(FileDialogFilter(spec), L"Alle Dateien\0*.*\0\0"sv);
  spec.filter = {{L"Ergebnisse (*.vxr)", L"*.vxr"}, {L"Alle", L"*.*"}};
  EXPECT_EQ(FileDialogFilter(spec), L"Ergebnisse (*.vxr)\0*.vxr\0Alle\0*.*\0\0"sv);
}

}  // namespace
}  // namespace vx
