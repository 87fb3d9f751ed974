// The result window driven by messages from inside its own modal loop: kinds,
// marks, filters, status bar, overview, copy and save, and "&Weiter >>".
#include "varnix/result/ui/resultwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/result/resultshow.h"
#include "varnix/result/ui/resource.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

// The modal driver acts on the window that carries this caption. Drive builds the window with the
// title "Test", so the window must show that title after the "Suchergebnisse zu: " prefix, or
// Acted() stays false.
constexpr wchar_t kCaption[] = L"Suchergebnisse zu: Test";

// Each test starts and ends with an empty global result list. TearDown also puts back the default
// "&Weiter >>" handler and the opener, so a test's lambdas, which capture its locals, never
// outlive the test.
class ResultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearResult();
    // The first status-bar panel shows this title; the first test expects exactly this text there.
    g_run.CurrentFunctionTitle = L"löschen";
  }
  void TearDown() override {
    ClearResult();
    // An empty handler puts ConfirmAndExecuteResult back, as the header states.
    SetResultContinueHandler({});
    SetResultWindowOpener(nullptr);
  }
  // Adds an entry and fixes what the window shows of it.
  int Add(int kind, const std::wstring& name, const std::wstring& path, std::uint8_t colour,
          std::int64_t size = 100, std::int64_t occupied = 4096,
          const std::wstring& content = L"") {
    // AddEntry fills the entry; the fields below are then set outright so the status-bar and
    // overview sums are known in advance. For example, three files at the defaults add up to 300
    // bytes and 3 * 4096 = 12.288 occupied.
    AddEntry(kind, name, path, size, content);
    ResultEntry& e = g_result.back();
    e.Colour = colour;
    e.Size = size;
    e.Occupied = occupied;
    // This is the new entry's index in g_result, used to read its Marked and Shown flags after the
    // window has closed.
    return static_cast<int>(g_result.size()) - 1;
  }
  // Opens the window and runs action on it; the action must close it.
  void Drive(const std::function<void(HWND)>& action) {
    // The driver is built before Run because Run returns only once the window has closed. The
    // driver must therefore already be waiting to run the action inside the modal loop.
    test::ModalDriver driver(kCaption, action);
    ResultWindow w(L"Test");
    w.Run(nullptr);
    // Acted() false means no window with kCaption appeared. ForcedClose() means the action left
    // the window open and the driver had to close it, so every action has to end with a close.
    ASSERT_TRUE(driver.Acted()) << "the window did not open";
    EXPECT_FALSE(driver.ForcedClose()) << "the window did not close";
  }

  // The sandbox supplies the test folders. It records message boxes and file dialogs in ui.shown
  // instead of showing them, and answers them with whatever AnswerFile queued.
  test::Sandbox sandbox;
};

// Reads each row's text in one column through the control. For the owner-data entry list these
// texts are the window's answers, not stored items.
std::vector<std::wstring> RowTexts(HWND list, int col = 0) {
  ListView lv(list);
  std::vector<std::wstring> out;
  for (int i = 0; i < lv.Count(); ++i) out.push_back(lv.CellText(i, col));
  return out;
}

// Returns the icon index of each row, which the tests read as colour * 2 + mark.
std::vector<int> RowIcons(HWND list) {
  std::vector<int> out;
  for (int i = 0; i < ListView(list).Count(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    out.push_back(item.iImage);
  }
  return out;
}

// Part 0 holds the function title, part 1 the "Einträge" panel and part 2 the "markiert" panel.
std::wstring StatusText(HWND dlg, int part) {
  wchar_t buf[256] = {};
  ::SendMessageW(::GetDlgItem(dlg, IDC_RES_STATUS), SB_GETTEXTW, part,
                 reinterpret_cast<LPARAM>(buf));
  return buf;
}

// Selects the kinds-list row with that text, and the window answers the selection by listing that
// kind in the entry list. A name that is not in the list selects nothing.
void SelectKindRow(HWND dlg, const std::wstring& name) {
  ListView types(::GetDlgItem(dlg, IDC_RES_TYPES));
  for (int i = 0; i < types.Count(); ++i)
    if (types.CellText(i, 0) == name) types.SetSelected(i, true);
}

// Sent with notification code 0 and no control handle, the way a menu item would send it.
void Command(HWND dlg, int id) { ::SendMessageW(dlg, WM_COMMAND, id, 0); }

// Clicks the close button, so closing takes the same path as a user's click.
void Close(HWND dlg) { ::SendMessageW(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0); }

// A click on a row of the entry list at x pixels from its left edge.
void ClickRow(HWND dlg, int row, int x) {
  // A synthetic NM_CLICK. The window reads the row and the click's x, and x decides whether the
  // click toggles the mark or only selects the row.
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = ::GetDlgItem(dlg, IDC_RES_ENTRIES);
  nm.hdr.idFrom = IDC_RES_ENTRIES;
  nm.hdr.code = NM_CLICK;
  nm.iItem = row;
  // y only has to lie inside the row. x = 4 falls in the mark area, the first 300 twips of the row
  // (20 pixels at 15 twips per pixel); x = 200 does not.
  nm.ptAction = {x, 5};
  ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));
}

TEST_F(ResultWindowTest, KindsMarksByColourAndSingleMarksWithStatusBar) {
  const std::wstring dir = sandbox.Path(L"Daten");
  const int green = Add(kKindFile, L"grün.txt", dir, kGreen);
  const int yellow = Add(kKindFile, L"gelb.txt", dir, kYellow);
  const int red = Add(kKindFile, L"rot.txt", dir, kRed);
  // A registry value with an empty name, 0 bytes and 0 occupied. It counts as an entry but adds
  // nothing to the sums when marked.
  const int reg = Add(kKindRegValue, L"", L"HLM\\Software\\X", kYellow, 0, 0, L"C:\\x.exe");
  // -1 marks every entry of every kind, so the icons start odd: 0 * 2 + 1, 1 * 2 + 1 and 2 * 2 + 1
  // for green, yellow and red.
  MarkEntries(-1);

  std::vector<std::wstring> kinds, files;
  std::vector<int> iconsBefore, iconsAfter, iconsToggled;
  std::wstring entriesPanel, markedPanel, markedAfterToggle, titlePanel;
  Drive([&](HWND dlg) {
    HWND list = ::GetDlgItem(dlg, IDC_RES_ENTRIES);
    kinds = RowTexts(::GetDlgItem(dlg, IDC_RES_TYPES));
    SelectKindRow(dlg, L"Dateien");
    files = RowTexts(list);
    iconsBefore = RowIcons(list);
    Command(dlg, IDM_RES_KIND_GREEN);  // "Nur &Grüne markieren" on the listed kind
    // Only the listed kind's yellow and red rows lose their mark, so 3 becomes 2 and 5 becomes 4.
    // The registry value in the other kind stays marked.
    iconsAfter = RowIcons(list);
    titlePanel = StatusText(dlg, 0);
    // The entries panel counts all four shown entries over every kind: 100 + 100 + 100 + 0 = 300
    // bytes and 3 * 4096 = 12.288 occupied. The marked panel has the green file and the registry
    // value: 100 bytes, 4.096.
    entriesPanel = StatusText(dlg, 1);
    markedPanel = StatusText(dlg, 2);
    ClickRow(dlg, 1, 200);  // far from the icon: selects only
    ClickRow(dlg, 1, 4);    // on the icon: marks the yellow one
    ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);  // the space bar on the selected row too
    ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // The click at x = 4 marked the yellow row, and the two space presses toggled the selected row
    // twice, leaving it as it was. So the icons end as 1, 3, 4 and the marked panel as 200 bytes,
    // 8.192.
    iconsToggled = RowIcons(list);
    markedAfterToggle = StatusText(dlg, 2);
    Close(dlg);
  });

  // Only kinds that hold entries are listed, files before registry values.
  EXPECT_EQ(kinds, (std::vector<std::wstring>{L"Dateien", L"Registry-Einträge"}));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"grün.txt", L"gelb.txt", L"rot.txt"}));
  // Icon = colour * 2 + mark.
  EXPECT_EQ(iconsBefore, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(iconsAfter, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(g_result[green].Marked, 1);
  EXPECT_EQ(g_result[red].Marked, 0);
  EXPECT_EQ(g_result[reg].Marked, 1) << "another kind keeps its marks";
  EXPECT_EQ(titlePanel, L"löschen");
  EXPECT_EQ(entriesPanel, L"4 Einträge, 300 Bytes, belegt 12.288 ");
  EXPECT_EQ(markedPanel, L"2 markiert: 100 Bytes, belegt 4.096 ");
  EXPECT_EQ(iconsToggled, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(g_result[yellow].Marked, 1);
  EXPECT_EQ(markedAfterToggle, L"3 markiert: 200 Bytes, belegt 8.192 ");
}

TEST_F(ResultWindowTest, MarkMenuOverAllKindsAndUnmarkAll) {
  Add(kKindFile, L"a.txt", sandbox.Path(L"D"), kGreen);
  Add(kKindFile, L"b.txt", sandbox.Path(L"D"), kRed);
  Add(kKindRegValue, L"", L"HLM\\Software\\X", kYellow, 0, 0, L"1");
  Add(kKindRegValue, L"", L"HLM\\Software\\Y", kRed, 0, 0, L"2");
  std::vector<int> afterGreenYellow, afterNone;
  std::wstring noneText;
  Drive([&](HWND dlg) {
    // Marks the green and yellow entries of every kind and unmarks the red ones, so both the red
    // file and the red registry value end at 0.
    Command(dlg, IDM_RES_ALL_GREENYELLOW);
    for (const ResultEntry& e : g_result) afterGreenYellow.push_back(e.Marked);
    Command(dlg, IDC_RES_MARKNONE);
    for (const ResultEntry& e : g_result) afterNone.push_back(e.Marked);
    noneText = StatusText(dlg, 2);
    Close(dlg);
  });
  EXPECT_EQ(afterGreenYellow, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(afterNone, (std::vector<int>{0, 0, 0, 0}));
  // With nothing marked, the panel carries only the count and no sizes.
  EXPECT_EQ(noneText, L"0 markiert");
}

TEST_F(ResultWindowTest, DuplicateFilterHidesFilesWithoutAnEqualNamesake) {
  g_run.FunctionState = 4;
  const std::wstring a = sandbox.Path(L"A"), b = sandbox.Path(L"B");
  Add(kKindFile, L"gleich.txt", a, kYellow, 10);
  Add(kKindFile, L"GLEICH.TXT", b, kYellow, 10);
  Add(kKindFile, L"anders.txt", a, kYellow, 10);
  Add(kKindFile, L"anders.txt", b, kYellow, 20);  // namesakes that differ in size
  // This entry has no namesake at all, so any set bit hides it.
  Add(kKindFile, L"allein.txt", a, kYellow, 10);
  std::vector<std::wstring> filtered, cleared;
  int rowsFiltered = 0;
  Drive([&](HWND dlg) {
    // Each filter command toggles its bit. The first press sets it, the second clears it (all five
    // entries shown again), and the third sets it once more, so the window closes with the filter
    // on.
    Command(dlg, IDM_RES_FILTER_SIZE);  // "&Gleiche Größe"
    filtered = RowTexts(::GetDlgItem(dlg, IDC_RES_ENTRIES));
    rowsFiltered = static_cast<int>(filtered.size());
    Command(dlg, IDM_RES_FILTER_SIZE);
    cleared = RowTexts(::GetDlgItem(dlg, IDC_RES_ENTRIES));
    Command(dlg, IDM_RES_FILTER_SIZE);
    Close(dlg);
  });
  // Case is ignored in the name match, so both spellings stay shown. The anders.txt pair differs
  // in size, so both are hidden.
  EXPECT_EQ(filtered, (std::vector<std::wstring>{L"gleich.txt", L"GLEICH.TXT"}));
  EXPECT_EQ(rowsFiltered, 2);
  EXPECT_EQ(cleared.size(), 5u) << "no bit set: every entry shown";
  EXPECT_EQ(g_result[2].Shown, 0) << "the filter stays in the list after closing";
}

TEST_F(ResultWindowTest, DuplicateFilterByDateAndVersion) {
  g_run.FunctionState = 4;
  const std::wstring a = sandbox.Path(L"A"), b = sandbox.Path(L"B");
  test::MakeDirs(a);
  test::MakeDirs(b);
  // Two folders with an x.dll and a y.dll each, every file holding one byte. All sizes agree, so
  // only date and version tell the files apart.
  for (const std::wstring& d : {a, b}) {
    test::WriteFileBytes(d + L"\\x.dll", "x");
    test::WriteFileBytes(d + L"\\y.dll", "y");
  }
  // Sets a file's last-write time to noon on the given day of one fixed month; only the day
  // differs between calls.
  auto setTime = [](const std::wstring& path, int day) {
    HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    SYSTEMTIME st{2001, 5, 0, static_cast<WORD>(day), 12, 0, 0, 0};
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
  };
  // The two x.dll files agree in time; the two y.dll files differ by one day.
  setTime(a + L"\\x.dll", 1);
  setTime(b + L"\\x.dll", 1);
  setTime(a + L"\\y.dll", 1);
  setTime(b + L"\\y.dll", 2);
  // The entries are made only after every time on disk is final.
  ClearResult();
  for (const std::wstring& d : {a, b})
    for (const wchar_t* n : {L"x.dll", L"y.dll"}) {
      // The entries go in as A\x, A\y, B\x, B\y (indices 0 to 3), each with size 1 and version
      // "1.0" in Extra.
      AddEntry(kKindFile, n, d, 1);
      g_result.back().Extra = L"1.0";
    }
  g_result[3].Extra = L"2.0";  // B\y.dll
  // Only B\y.dll differs in version, so the version criterion pairs the x files but not the y
  // files.
  auto shown = [] {
    std::vector<int> s;
    for (const ResultEntry& e : g_result) s.push_back(e.Shown);
    return s;
  };
  // Date (bit 2): the x pair agrees and stays shown; the y pair differs by a day and both are
  // hidden, giving 1, 0, 1, 0.
  ApplyDuplicateFilter(2);
  EXPECT_EQ(shown(), (std::vector<int>{1, 0, 1, 0}));
  // Version alone gives the same result, because y.dll has versions 1.0 and 2.0.
  ApplyDuplicateFilter(4);
  EXPECT_EQ(shown(), (std::vector<int>{1, 0, 1, 0}));
  // Each call recomputes from the bits it is given, not from the previous filter. Size alone shows
  // all four entries because every size is 1.
  ApplyDuplicateFilter(1);
  EXPECT_EQ(shown(), (std::vector<int>{1, 1, 1, 1}));
  // With bits 0, every entry is shown.
  ApplyDuplicateFilter(0);
  EXPECT_EQ(shown(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ResultWindowTest, CleanupFiltersAndKindsThatLoseAllEntries) {
  g_run.FunctionState = 5;
  const std::wstring fixed = sandbox.Path(L"prog.exe");
  // The test relies on Q: not being a fixed disk, so bit 1 hides this value.
  Add(kKindRegValue, L"", L"HLM\\Software\\A", kYellow, 0, 0, L"Q:\\Wechsel\\prog.exe");
  // Content on the sandbox's own disk, which stays shown under bit 1.
  Add(kKindRegValue, L"", L"HLM\\Software\\B", kYellow, 0, 0, fixed);
  // The Content ends in ".TMP", and bit 2 hides it, so the ending is matched without regard to
  // case.
  Add(kKindIniEntry, L"WIN.INI", sandbox.Path(L"WINDOWS"), kGreen, 0, 0, L"run=C:\\x\\~a.TMP");
  std::vector<std::wstring> kindsRemovable, kindsBoth;
  std::vector<int> shownBoth;
  Drive([&](HWND dlg) {
    // The two commands add their bits, so after both the filter bits are 3.
    Command(dlg, IDM_RES_FILTER_REMOVABLE);
    kindsRemovable = RowTexts(::GetDlgItem(dlg, IDC_RES_TYPES));
    Command(dlg, IDM_RES_FILTER_TMP);
    kindsBoth = RowTexts(::GetDlgItem(dlg, IDC_RES_TYPES));
    for (const ResultEntry& e : g_result) shownBoth.push_back(e.Shown);
    Close(dlg);
  });
  EXPECT_EQ(kindsRemovable, (std::vector<std::wstring>{L"INI-Einträge u.ä.", L"Registry-Einträge"}));
  EXPECT_EQ(kindsBoth, (std::vector<std::wstring>{L"Registry-Einträge"}))
      << "a kind without shown entries leaves the kinds list";
  EXPECT_EQ(shownBoth, (std::vector<int>{0, 1, 0}));

  // Content empty: the path (bit 1) and the name (bit 2) are looked at instead.
  ClearResult();
  // With Content empty, bit 2 checks the Name, so rest.tmp is hidden. Bit 1 checks the Path, which
  // lies on the sandbox's fixed disk.
  Add(kKindFile, L"rest.tmp", fixed.substr(0, fixed.rfind(L'\\')), kGreen);
  Add(kKindFile, L"rest.txt", L"Q:\\Daten", kGreen);
  ApplyCleanupFilter(2);
  EXPECT_EQ(g_result[0].Shown, 0);
  EXPECT_EQ(g_result[1].Shown, 1);
  // Bit 1 alone shows rest.tmp again, so each call starts over; rest.txt under Q: is hidden.
  ApplyCleanupFilter(1);
  EXPECT_EQ(g_result[0].Shown, 1);
  EXPECT_EQ(g_result[1].Shown, 0);
}

TEST_F(ResultWindowTest, ContinueCallsTheExecutionWhichClosesOrKeepsTheWindow) {
  Add(kKindFile, L"a.txt", sandbox.Path(L"D"), kGreen);
  MarkEntries(-1);
  int calls = 0;
  bool closeWhenCalled = true;
  bool visibleDuringExecution = true;
  HWND window = nullptr;
  // Counts the calls. When closing, it calls the given close and checks that the window is already
  // hidden before the handler returns, which is where any execution would run.
  SetResultContinueHandler([&](const std::function<void()>& close) {
    ++calls;
    if (closeWhenCalled) {
      close();
      visibleDuringExecution = ::IsWindowVisible(window);
    }
  });
  Drive([&](HWND dlg) {
    // The action only presses OK; the handler's close ends the modal loop.
    window = dlg;
    ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(visibleDuringExecution) << "the window is gone before the work starts";

  // A cancelled confirmation (no close) keeps the window open.
  closeWhenCalled = false;
  bool stillOpen = false;
  // The handler now returns without calling close. The window must therefore still be visible
  // after OK, and the action closes it itself.
  Drive([&](HWND dlg) {
    ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    stillOpen = ::IsWindowVisible(dlg);
    Close(dlg);
  });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(stillOpen);

  // Nothing marked that is shown (the marked one is hidden by a filter): the
  // window says so, stays open and executes nothing; the hint below the lists
  // tells what to do until something is marked.
  g_result[0].Shown = 0;
  // b.txt is unmarked and is now the only shown entry. So nothing shown is marked, although the
  // hidden entry 0 still is.
  Add(kKindFile, L"b.txt", sandbox.Path(L"D"), kGreen);
  bool hintBefore = false, hintAfterMark = true;
  Drive([&](HWND dlg) {
    // The hint is visible from the start, since nothing shown is marked.
    hintBefore = ::IsWindowVisible(::GetDlgItem(dlg, IDC_RES_HINT)) != FALSE;
    ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    // OK showed the "Nichts markiert" message, which the sandbox recorded, and the handler was not
    // called.
    stillOpen = ::IsWindowVisible(dlg);
    // Row 0 is b.txt, because the hidden entry has no row. x = 2 lies on the icon, so the click
    // marks it and the hint goes away.
    ClickRow(dlg, 0, 2);
    hintAfterMark = ::IsWindowVisible(::GetDlgItem(dlg, IDC_RES_HINT)) != FALSE;
    Close(dlg);
  });
  // Still 2: the third opening called no handler.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(hintBefore);
  EXPECT_FALSE(hintAfterMark);
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Nichts markiert");
}

TEST_F(ResultWindowTest, OverviewOnStatusBarClick) {
  const std::wstring d = sandbox.Path(L"D");
  Add(kKindFile, L"a.txt", d, kGreen, 100, 4096);
  Add(kKindFile, L"b.txt", d, kGreen, 50, 4096);
  Add(kKindFile, L"c.txt", d, kYellow, 10, 4096);
  Add(kKindRegValue, L"", L"HLM\\Software\\X", kYellow, 0, 0, L"1");
  Add(kKindFile, L"weg.txt", d, kRed, 7, 4096);
  g_result[4].Shown = 0;  // hidden entries do not count
  // The marked entries are a.txt (100 bytes, 4096) and the registry value (0 bytes), so the marked
  // total is 2 entries: 100 bytes, 4.096.
  g_result[0].Marked = 1;
  g_result[3].Marked = 1;
  Drive([&](HWND dlg) {
    // A click on the status bar opens the overview.
    NMHDR hdr{::GetDlgItem(dlg, IDC_RES_STATUS), IDC_RES_STATUS, static_cast<UINT>(NM_CLICK)};
    ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_STATUS, reinterpret_cast<LPARAM>(&hdr));
    Close(dlg);
  });
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Gesamt-Übersicht");
  EXPECT_EQ(sandbox.ui.shown[0].icon, MsgIcon::Information);
  // Traced: the 3 rows are the listed file kind's a, b and c, since weg.txt is hidden. The totals
  // over the four shown entries are 100 + 50 + 10 + 0 = 160 bytes and 3 * 4096 occupied. Green
  // holds a and b (150 bytes, 8.192). Yellow holds c and the registry value (10 bytes); its one
  // marked entry has 0 bytes, so that line carries no sizes. Red, with no shown entry, gets a
  // single line.
  EXPECT_EQ(sandbox.ui.shown[0].text,
            L"Einträge in aktueller Liste: 3\r\n"
            L"Gesamt: 4 Einträge\r\n"
            L"  160 Bytes, belegt 12.288\r\n"
            L"   2 markiert: 100 Bytes, belegt 4.096\r\n"
            L"\r\n"
            L"Grün: 2 Einträge\r\n"
            L"   150 Bytes, belegt 8.192\r\n"
            L"   1 markiert: 100 Bytes, belegt 4.096\r\n"
            L"\r\n"
            L"Gelb: 2 Einträge\r\n"
            L"   10 Bytes, belegt 4.096\r\n"
            L"   1 markiert\r\n"
            L"Rot: 0 Einträge");
}

TEST_F(ResultWindowTest, ColumnsCopySaveAndSort) {
  const std::wstring d = sandbox.Path(L"D");
  Add(kKindFile, L"b.txt", d, kGreen, 2000);
  Add(kKindFile, L"a.txt", d, kGreen, 30);
  Add(kKindFile, L"c.txt", d, kGreen, 400);
  // The queued answer for the save dialog.
  sandbox.ui.AnswerFile(L"C:\\irgendwo\\Liste.vxr");
  std::vector<std::wstring> headers, sizes, sortedNames, reversedNames;
  std::wstring sortedSelection;
  std::vector<int> sortedEntries;
  std::wstring clipboard;
  bool clipboardOpened = false;
  Drive([&](HWND dlg) {
    ListView list(::GetDlgItem(dlg, IDC_RES_ENTRIES));
    for (int c = 0; c < list.ColumnCount(); ++c) headers.push_back(list.ColumnTitle(c));
    // Column 1 is "Größe", and row 0 is b.txt with 2000 bytes.
    sizes = RowTexts(list.Handle(), 1);
    Command(dlg, IDM_RES_CLIPBOARD);
    // The clipboard may be held by another process; the clipboard checks below are then skipped.
    if (::OpenClipboard(nullptr)) {
      clipboardOpened = true;
      if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        clipboard = static_cast<const wchar_t*>(::GlobalLock(h));
        ::GlobalUnlock(h);
      }
      ::CloseClipboard();
    }
    // Saving asks through the sandbox's file dialog, which answers with the queued path.
    Command(dlg, IDM_RES_SAVE);
    NMLISTVIEW nm{};
    // A header click on column 1 sorts by size ascending; the same click again reverses the order.
    nm.hdr = {list.Handle(), IDC_RES_ENTRIES, static_cast<UINT>(LVN_COLUMNCLICK)};
    nm.iSubItem = 1;  // "Größe": by value, not by text
    ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));
    sortedNames = RowTexts(list.Handle());
    sortedSelection = RowTexts(list.Handle())[list.NextSelected()];
    // ResultRowEntry maps each row to its entry index: a.txt is entry 1 (30 bytes), c.txt entry 2
    // (400) and b.txt entry 0 (2000).
    for (int i = 0; i < list.Count(); ++i) sortedEntries.push_back(ResultRowEntry(list.Handle(), i));
    ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));
    reversedNames = RowTexts(list.Handle());
    Close(dlg);
  });
  EXPECT_EQ(headers, (std::vector<std::wstring>{L"Datei", L"Größe", L"belegt", L"Verzeichnis",
                                                L"S", L"Beschreibung"}));
  EXPECT_EQ(sizes[0], L"        2.000") << "right-aligned in 13 characters";
  EXPECT_EQ(sortedNames, (std::vector<std::wstring>{L"a.txt", L"c.txt", L"b.txt"}));
  EXPECT_EQ(sortedSelection, L"b.txt") << "the selected entry stays selected";
  EXPECT_EQ(sortedEntries, (std::vector<int>{1, 2, 0})) << "rows keep their entries";
  EXPECT_EQ(reversedNames, (std::vector<std::wstring>{L"b.txt", L"c.txt", L"a.txt"}));
  if (clipboardOpened) {
    // The copy begins with the first row's cells joined by tabs, and every row ends in CR LF: 3
    // rows give 3 line feeds.
    EXPECT_EQ(clipboard.substr(0, 6), L"b.txt\t");
    EXPECT_EQ(std::count(clipboard.begin(), clipboard.end(), L'\n'), 3);
    EXPECT_EQ(clipboard.substr(clipboard.size() - 2), L"\r\n");
  }
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].kind, L"SaveFile");
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Ergebnis sichern als...");
  // The answered path names C:\irgendwo, but the file is looked for under the program directory.
  // Windows file names ignore case, so Liste.VXR also finds Liste.vxr.
  EXPECT_NE(::GetFileAttributesW((g_sys.ProgramDir + L"\\Liste.VXR").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// A full result file's worth of entries: the list asks for rows as it draws
// them, so every row, the widths for the widest name and a sort over all rows
// come from the result list itself.
TEST_F(ResultWindowTest, LongResultIsListedOnDemand) {
  constexpr int kEntries = 32768;
  Add(kKindFile, L"datei0.txt", L"C:\\gibtsnicht\\", kGreen, 0);
  // Entry i is a copy of entry 0 named datei<i>.txt with i bytes, so size order is index order.
  for (int i = 1; i < kEntries; ++i) {
    ResultEntry e = g_result[0];
    e.Name = L"datei" + std::to_wstring(i) + L".txt";
    e.Size = i;
    g_result.push_back(std::move(e));
  }
  // One name far wider than the rest, deep in the list where no row is drawn at opening. Column 0
  // must still be wide enough for it.
  g_result[12345].Name = L"ein_besonders_langer_dateiname_der_ganz_gelesen_werden_muss.txt";
  int rows = 0, widthWide = 0, widthNeeded = 0, lastIcon = -1;
  std::wstring last, firstAfterSort, lastMarked;
  Drive([&](HWND dlg) {
    HWND list = ::GetDlgItem(dlg, IDC_RES_ENTRIES);
    ListView lv(list);
    rows = lv.Count();
    // Unsorted rows follow the result list, so the last row is entry 32767.
    last = lv.CellText(rows - 1, 0);
    widthWide = lv.ColumnWidth(0);
    widthNeeded = lv.StringWidth(g_result[12345].Name);
    NMLISTVIEW nm{};
    nm.hdr = {list, IDC_RES_ENTRIES, static_cast<UINT>(LVN_COLUMNCLICK)};
    nm.iSubItem = 1;
    ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));
    ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));  // descending
    // Two clicks on the size column sort ascending, then descending, so the largest entry (32767
    // bytes) comes first.
    firstAfterSort = lv.CellText(0, 0);
    ::SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // End moved the selection to the last row, entry 0 with 0 bytes, and space marked it.
    lastMarked = lv.CellText(lv.NextSelected(), 0);
    // Reads every row's icon, so the window answers for all 32768 rows.
    lastIcon = RowIcons(list).back();
    Close(dlg);
  });
  EXPECT_EQ(rows, kEntries);
  EXPECT_EQ(last, L"datei32767.txt");
  EXPECT_GE(widthWide, widthNeeded) << "the widest name fits";
  EXPECT_EQ(firstAfterSort, L"datei32767.txt");
  EXPECT_EQ(lastMarked, L"datei0.txt");
  EXPECT_EQ(lastIcon, 1) << "green and marked";
  EXPECT_EQ(g_result[0].Marked, 1);
}

TEST_F(ResultWindowTest, CellsPerKind) {
  // ResultCells is a plain function and needs no window.
  ResultEntry e;
  e.Kind = kKindIniEntry;
  e.Name = L"WIN.INI";
  e.Path = L"C:\\WINDOWS";
  e.Extra = L"windows";
  // The Content is split at '=' and trimmed of spaces into key and value. The section from Extra
  // comes second, and the path follows key and value.
  e.Content = L" load = prog.exe ";
  e.Descr = L"Konfiguration";
  EXPECT_EQ(ResultCells(e), (std::vector<std::wstring>{L"WIN.INI", L"windows", L"load", L"prog.exe",
                                                       L"C:\\WINDOWS", L"Konfiguration"}));
  // Without '=', the whole Content is the value and the key stays empty.
  e.Content = L"ohne Gleichheitszeichen";
  EXPECT_EQ(ResultCells(e)[3], L"ohne Gleichheitszeichen");
  EXPECT_EQ(ResultCells(e)[2], L"");

  ResultEntry r;
  r.Kind = kKindRegValue;
  r.Path = L"HLM\\Software\\X";
  r.Content = L"1";
  // An empty value name is shown as "(Standard)".
  EXPECT_EQ(ResultCells(r)[0], L"(Standard)");

  ResultEntry f;
  f.Kind = kKindFile;
  f.Name = L"fehlt.txt";
  // A folder that is never created, so the file counts as missing and its description gains "
  // FEHLT!".
  f.Path = sandbox.Path(L"nirgends");
  f.Descr = L"Textdatei";
  // SysFlag 1 shows as "x" in the "S" column, the fifth of a file's columns.
  f.SysFlag = 1;
  const auto cells = ResultCells(f);
  EXPECT_EQ(cells[4], L"x");
  EXPECT_EQ(cells.back(), L"Textdatei FEHLT!");
  // Checked for every kind from 0 to kKindCount - 1, as the header states.
  for (int kind = 0; kind < kKindCount; ++kind)
    EXPECT_EQ(std::wstring(ResultColumns(kind).back().title), L"Beschreibung");
}

TEST_F(ResultWindowTest, MinimumSizeAndRemainingLayout) {
  Add(kKindFile, L"a.txt", sandbox.Path(L"D"), kGreen);
  RECT shrunk{}, client{}, ok{}, entries{};
  Drive([&](HWND dlg) {
    ::SetWindowPos(dlg, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(dlg, &shrunk);
    ::SetWindowPos(dlg, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(dlg, &client);
    ::GetWindowRect(::GetDlgItem(dlg, IDOK), &ok);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&ok), 2);
    ::GetWindowRect(::GetDlgItem(dlg, IDC_RES_ENTRIES), &entries);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&entries), 2);
    // Escape closes the window as well.
    test::PressKey(dlg, VK_ESCAPE);
  });
  // Shrinking to 50 x 40 pixels stops at 8200 x 4000 twips, converted to pixels.
  EXPECT_GE(shrunk.right - shrunk.left, 8200 / TwipsPerPixelX());
  EXPECT_GE(shrunk.bottom - shrunk.top, 4000 / TwipsPerPixelY());
  EXPECT_GT(ok.left, entries.right) << "the buttons keep right of the list";
  EXPECT_GE(client.right - ok.right, 0);
  // The buttons sit against the client area's right edge, at most 10 pixels from it.
  EXPECT_LE(client.right - ok.right, 10);
  EXPECT_GT(entries.right - entries.left, 400) << "the list follows the window";

  // The size of the first closing in the run is kept for every later opening,
  // however the window was sized since.
  RECT second{}, third{};
  // The second opening's size is recorded, and the window is then resized to 777 x 555 before
  // closing. The third opening must match the second, not 777.
  Drive([&](HWND dlg) {
    ::GetWindowRect(dlg, &second);
    ::SetWindowPos(dlg, nullptr, 0, 0, 777, 555, SWP_NOMOVE | SWP_NOZORDER);
    Close(dlg);
  });
  Drive([&](HWND dlg) {
    ::GetWindowRect(dlg, &third);
    Close(dlg);
  });
  EXPECT_EQ(third.right - third.left, second.right - second.left);
  EXPECT_EQ(third.bottom - third.top, second.bottom - second.top);
  EXPECT_NE(third.right - third.left, 777);
}

// The toolbar by keyboard: Tab from the entry list stops on it, the arrows pass
// over a disabled button, Enter presses the current button (not "&Weiter >>"),
// and Alt with a caption's access key presses its button from the list. No two
// controls of the window share an access key.
TEST_F(ResultWindowTest, ToolbarByKeyboardWithItsOwnAccessKeys) {
  const std::wstring d = sandbox.Path(L"D");
  // Two directory entries, for which "An&sicht" is disabled.
  Add(kKindDirectory, d, d, kGreen);  // directories: "Ansicht" is disabled
  Add(kKindDirectory, d + L"\\x", d + L"\\x", kGreen);
  // Every entry is marked, so "&Demarkieren" has something to undo.
  MarkEntries(-1);
  int continued = 0;
  // Counts any press of "&Weiter >>" and closes nothing.
  SetResultContinueHandler([&](const std::function<void()>&) { ++continued; });
  HWND toolbar = nullptr, focusAfterTab = nullptr;
  int markedAfterEnter = -1, markedAfterAltKey = -1;
  std::vector<std::pair<wchar_t, std::wstring>> keys;
  auto markedCount = [] {
    return static_cast<int>(std::count_if(g_result.begin(), g_result.end(),
                                          [](const ResultEntry& e) { return e.Marked != 0; }));
  };
  Drive([&](HWND dlg) {
    toolbar = ::GetDlgItem(dlg, IDC_RES_TOOLBAR);
    HWND list = ::GetDlgItem(dlg, IDC_RES_ENTRIES);
    ::SetFocus(list);
    // Tab from the entry list moves focus to the toolbar.
    test::PressKey(dlg, VK_TAB);
    // Handles the waiting messages before focus is read.
    PumpMessages();
    focusAfterTab = ::GetFocus();
    // "&Info" is current; Right passes "An&sicht" (disabled) to "&Markieren...",
    // then "&Demarkieren".
    for (WPARAM key : {VK_RIGHT, VK_RIGHT, VK_RETURN}) {
      test::PressKey(dlg, key);
      PumpMessages();
    }
    // A count of 0 means Enter pressed the button reached, "&Demarkieren", and not OK.
    markedAfterEnter = markedCount();

    // Marks everything again for the Alt-key check.
    MarkEntries(-1);
    ::SetFocus(list);
    ::PostMessageW(list, WM_SYSCHAR, L'D', 1 << 29);
    // WM_SYSCHAR is posted, so the pump delivers it. Bit 29 of lParam is the context code, which
    // is set when Alt is down.
    PumpMessages();
    markedAfterAltKey = markedCount();

    // Collects the access key of each toolbar caption, then those of OK and Cancel.
    for (int i = 0; i < ::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0); ++i) {
      TBBUTTON b{};
      ::SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      wchar_t text[128] = {};
      ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, b.idCommand, reinterpret_cast<LPARAM>(text));
      keys.emplace_back(AccessKey(text), text);
    }
    for (int id : {IDOK, IDCANCEL}) {
      wchar_t text[128] = {};
      ::GetWindowTextW(::GetDlgItem(dlg, id), text, 128);
      keys.emplace_back(AccessKey(text), text);
    }
    Close(dlg);
  });
  EXPECT_EQ(focusAfterTab, toolbar);
  EXPECT_EQ(markedAfterEnter, 0) << "Enter pressed \"&Demarkieren\"";
  EXPECT_EQ(continued, 0) << "Enter on the toolbar is not \"&Weiter >>\"";
  EXPECT_EQ(markedAfterAltKey, 0) << "Alt+D pressed \"&Demarkieren\"";
  // Seven toolbar buttons plus OK and Cancel.
  ASSERT_EQ(keys.size(), 9u);
  // Each key is present and differs from every key before it.
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_NE(keys[i].first, 0) << keys[i].second;
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(keys[i].first, keys[j].first) << keys[i].second << " / " << keys[j].second;
  }
}

TEST_F(ResultWindowTest, ShowResultWindowWithAnEmptyListOpensNothing) {
  // The opener lambda captures nothing, so what it records goes into these statics.
  static int opened = 0;
  static std::wstring openedTitle;
  SetResultWindowOpener([](const std::wstring& title) {
    ++opened;
    openedTitle = title;
  });
  // With no entries, the call returns false and shows the "Nichts da!" message.
  EXPECT_FALSE(ShowResultWindow(L"x"));
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].text, L"Es liegen keine Suchergebnisse vor!");
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Nichts da!");

  g_run.CancelRequested = true;  // a cancelled scan: silently nothing
  EXPECT_FALSE(ShowResultWindow(L"x"));
  // Still one message: the cancelled case showed none.
  EXPECT_EQ(sandbox.ui.shown.size(), 1u);

  Add(kKindFile, L"a.txt", sandbox.Path(L"D"), kGreen);
  // With an entry present, the opener receives the title and the cancel request is reset.
  EXPECT_TRUE(ShowResultWindow(L"Liste"));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(openedTitle, L"Liste");
  EXPECT_FALSE(g_run.CancelRequested);
}

}  // namespace
}  // namespace vx
