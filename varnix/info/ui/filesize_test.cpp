// The window "Varnix Verzeichnis-Info" driven from inside its modal loop: the
// start argument with a subdirectory scan, a double click into a directory
// row, and start paths that open no window.
#include "varnix/info/ui/filesize.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>
#include <commctrl.h>

#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/info/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

// Caption the modal driver waits for.
constexpr wchar_t kCaption[] = L"Varnix Verzeichnis-Info";

std::wstring Text(HWND dlg, int id) {
  wchar_t buf[512] = L"";
  ::GetDlgItemTextW(dlg, id, buf, 512);
  return buf;
}

// Reads the first three columns of every row, leaving the percentage out.
std::vector<std::vector<std::wstring>> Rows(HWND dlg) {
  ListView list(::GetDlgItem(dlg, IDC_FS_LIST));
  std::vector<std::vector<std::wstring>> rows;
  for (int r = 0; r < list.Count(); ++r)
    rows.push_back({list.CellText(r, 0), list.CellText(r, 1), list.CellText(r, 2)});
  return rows;
}

// -1 when no row has that name.
int RowNamed(HWND dlg, const std::wstring& name) {
  ListView list(::GetDlgItem(dlg, IDC_FS_LIST));
  for (int r = 0; r < list.Count(); ++r)
    if (list.CellText(r, 0) == name) return r;
  return -1;
}

// Builds the notification a real double click would send, so OnNotify passes the row to
// OnRowChosen.
void DoubleClick(HWND dlg, int row) {
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = ::GetDlgItem(dlg, IDC_FS_LIST);
  nm.hdr.idFrom = IDC_FS_LIST;
  nm.hdr.code = NM_DBLCLK;
  nm.iItem = row;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_FS_LIST, reinterpret_cast<LPARAM>(&nm));
}

// The tree has Temp\a.bin (1 byte), Temp\Sub\b.bin (5000 bytes) and Temp\Sub\Tief\c.bin (3 bytes);
// "/s1" scans one level deep.
TEST(FileSizeWindow, StartArgumentScansOneLevelAndADoubleClickShowsTheDirectory) {
  test::Sandbox sb;
  const std::wstring dir = sb.Path(L"Temp");
  test::MakeDirs(dir + L"\\Sub\\Tief");
  test::WriteFileBytes(dir + L"\\a.bin", "x");
  test::WriteFileBytes(dir + L"\\Sub\\b.bin", std::string(5000, 'b'));
  test::WriteFileBytes(dir + L"\\Sub\\Tief\\c.bin", "ccc");
  const std::int64_t cluster = std::max<std::int64_t>(1, ClusterSize(dir));
  // Rounds up to whole clusters: with 4096-byte clusters, alloc(5000) is 8192 and alloc(1) is
  // 4096.
  auto alloc = [&](std::int64_t n) { return (n + cluster - 1) / cluster * cluster; };

  std::vector<std::vector<std::wstring>> scanRows, subRows;
  std::wstring firstColumn, totalFiles, totalBytes, shown, levels;
  test::ModalDriver driver(kCaption, [&](HWND dlg) {
    scanRows = Rows(dlg);
    totalFiles = Text(dlg, IDC_FS_TOTALFILES);
    totalBytes = Text(dlg, IDC_FS_BYTES);
    levels = Text(dlg, IDC_FS_LEVELTEXT);
    HWND list = ::GetDlgItem(dlg, IDC_FS_LIST);
    wchar_t title[64] = L"";
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = title;
    c.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&c));
    firstColumn = title;
    // Moves into Temp\Sub\, where OnShow lists only b.bin, because Tief is a directory and not a
    // file row.
    DoubleClick(dlg, RowNamed(dlg, L"\\Sub\\"));
    shown = Text(dlg, IDC_FS_SHOWN);
    subRows = Rows(dlg);
    ::SendMessageW(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
  });
  OpenDirectoryUsage(dir + L" /s1", nullptr);
  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ForcedClose());

  EXPECT_EQ(firstColumn, L"Verzeichnis");
  EXPECT_EQ(levels, L"1");
  // Depth 1: the shown directory's own files, and Sub with its whole tree.
  const std::vector<std::vector<std::wstring>> want = {
      {L"\\", FormatNumber(1, 13), FormatNumber(alloc(1), 13)},
      {L"\\Sub\\", FormatNumber(5003, 13), FormatNumber(alloc(5000) + alloc(3), 13)}};
  EXPECT_EQ(scanRows, want);
  // All three files count: 1 + 5000 + 3 bytes gives 5004.
  EXPECT_EQ(totalFiles, L"3");
  EXPECT_EQ(totalBytes, FormatNumber(5004));
  // The shown path keeps its trailing backslash.
  EXPECT_EQ(shown, dir + L"\\Sub\\");
  ASSERT_EQ(subRows.size(), 1u);
  EXPECT_EQ(subRows[0][0], L"b.bin");
}

// "/n" on a missing directory and the depth 99 each give one message and no window.
TEST(FileSizeWindow, BadStartPathsOpenNoWindow) {
  test::Sandbox sb;
  const std::wstring missing = sb.Path(L"fehlt");
  const struct {
    std::wstring argument;
    std::wstring text, title;
  } cases[] = {
      {missing + L" /n", L"Ungültiger Verzeichnisname:\r\n" + missing, L"Verzeichnis-Belegung"},
      {sb.dir.Path() + L" /s99", L"Ungültige Pfadangabe:\r\n" + sb.dir.Path(), L"Fehler!"},
  };
  for (const auto& c : cases) {
    sb.ui.shown.clear();
    // Ends any window that opens anyway, so a failing case cannot hang the test.
    test::ModalDriver driver(kCaption, [](HWND dlg) { ::EndDialog(dlg, IDCANCEL); });
    OpenDirectoryUsage(c.argument, nullptr);
    EXPECT_FALSE(driver.Acted());
    // Exactly one message was recorded through the sandbox's UI.
    ASSERT_EQ(sb.ui.shown.size(), 1u);
    EXPECT_EQ(sb.ui.shown[0].text, c.text);
    EXPECT_EQ(sb.ui.shown[0].title, c.title);
  }
}

}  // namespace
}  // namespace vx
