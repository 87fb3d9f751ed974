/*
 * Checks both print outputs against the same sample items. The file lines must have an empty line
 * before each top-level item. The paper layout must have its page header, level indents,
 * underlined top-level items and page breaks at the line limit.
 */
#include "varnix/log/logprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace vx {
namespace {

// The levels run 0, 1, 2 and then 0 again. This gives one grouped record and one ungrouped
// top-level record, each with detail lines.
std::vector<PrintedItem> SampleItems() {
  return {
      {0, false, L"Sonntag", {}},
      {1, false, L"Sitzung (1)", {}},
      {2, true, L"Datei gelöscht: C:\\a", {L"C:\\a gelöscht", L"Länge: 1, belegt 1 Bytes"}},
      {0, true, L"ohne Gruppe", {L"Detail"}},
  };
}

TEST(LogPrintTest, FileLinesHaveAnEmptyLineBeforeEachTopLevelItem) {
  EXPECT_EQ(PrintFileLines(L"Titel", SampleItems()),
            (std::vector<std::wstring>{
                L"Titel", L"", L"Sonntag", L"Sitzung (1)", L"Datei gelöscht: C:\\a",
                L"C:\\a gelöscht", L"Länge: 1, belegt 1 Bytes", L"", L"ohne Gruppe", L"Detail"}));
  EXPECT_TRUE(PrintTitle().starts_with(L"Varnix-Protokoll, "));
}

TEST(LogPrintTest, PagesStartWithTheirHeaderAndIndentByLevel) {
  PageGeometry page;
  page.width = 2000;
  page.lineHeight = 50;
  page.leftMargin = 100;
  page.rightMargin = 100;
  page.topMargin = 100;
  // Lines may start down to y = 800 - 4 * 50 = 600: the header (100) and its
  // empty line leave room for the lines at 200 .. 600, nine of them per page.
  page.height = 800;
  const std::vector<PrintRun> runs = LayoutPrintout(L"Titel", SampleItems(), page);

  // x is leftMargin plus the indent: 100, 150 and 200 for levels 0 to 2, with details 50 further
  // in. The second top-level item jumps from 450 to 500 for its empty line.
  struct Expected {
    int page, x, y;
    std::wstring text;
    bool bold, underline, right;
  } expected[] = {
      {1, 100, 100, L"Titel", true, false, false},
      {1, 1900, 100, L"Seite 1 ", true, false, true},
      {1, 100, 200, L"Sonntag", false, true, false},
      {1, 150, 250, L"Sitzung (1)", false, false, false},
      {1, 200, 300, L"Datei gelöscht: C:\\a", false, false, false},
      {1, 250, 350, L"C:\\a gelöscht", false, false, false},
      {1, 250, 400, L"Länge: 1, belegt 1 Bytes", false, false, false},
      // an empty line before the next top-level item
      {1, 100, 500, L"ohne Gruppe", false, true, false},
      {1, 150, 550, L"Detail", false, false, false},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(WideToUtf8(expected[i].text));
    EXPECT_EQ(runs[i].page, expected[i].page);
    EXPECT_EQ(runs[i].x, expected[i].x);
    EXPECT_EQ(runs[i].y, expected[i].y);
    EXPECT_EQ(runs[i].text, expected[i].text);
    EXPECT_EQ(runs[i].bold, expected[i].bold);
    EXPECT_EQ(runs[i].underline, expected[i].underline);
    EXPECT_EQ(runs[i].alignRight, expected[i].right);
  }

  // Twenty records: lines at 200 .. 600 on each page, the header repeated.
  std::vector<PrintedItem> many;
  // Nine lines fit per page (200, 250 .. 600). So R0..R8 fill page one, R9..R17 fill page two, and
  // R18 and R19 land on page three at 200 and 250.
  for (int i = 0; i < 20; ++i) many.push_back({1, true, L"R" + std::to_wstring(i), {}});
  const std::vector<PrintRun> long_ = LayoutPrintout(L"Titel", many, page);
  std::vector<std::wstring> pageTwo;
  for (const PrintRun& r : long_) {
    // No run on any page may start below the limit of 600.
    EXPECT_LE(r.y, 600);
    if (r.page == 2) pageTwo.push_back(r.text);
  }
  EXPECT_EQ(pageTwo, (std::vector<std::wstring>{L"Titel", L"Seite 2 ", L"R9", L"R10", L"R11",
                                                L"R12", L"R13", L"R14", L"R15", L"R16", L"R17"}));
  EXPECT_EQ(long_.back().page, 3);
  EXPECT_EQ(long_.back().text, L"R19");
  EXPECT_EQ(long_.back().y, 250);
}

}  // namespace
}  // namespace vx
