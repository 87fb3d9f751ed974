// The log and undo window driven by messages: opening, the tree in its
// arrangements, details, search, deleting and restoring, writing the log back at
// the close, and printing into a file.
#include "varnix/log/ui/undownd.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/window.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/uidriver.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/logprint.h"
#include "varnix/log/ui/logres.h"
#include "varnix/log/undo.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// The one-character string that the expected restore record at the end of the restore test puts
// between the action text and the restored item's text.
const std::wstring kFF(1, L'\u00FF');

// The fake that also keeps what the window preset and asked for in detail.
class RecordingUi : public test::FakeUi {
 public:
  // The preset of every InputBox call, in call order. The search test compares it to show which
  // term the window offered again each time.
  std::vector<std::wstring> presets;
  std::vector<FileDialogSpec> saveDialogs;

  // Records the preset and then leaves the answer to the base fake, so answers queued with
  // AnswerInput still arrive in order.
  std::wstring InputBox(std::wstring_view prompt, std::wstring_view title,
                        std::wstring_view preset) override {
    presets.emplace_back(preset);
    return FakeUi::InputBox(prompt, title, preset);
  }
  std::wstring SaveFileDialog(const FileDialogSpec& spec) override {
    saveDialogs.push_back(spec);
    return FakeUi::SaveFileDialog(spec);
  }
};

// ---- reading the tree view ----------------------------------------------------------------------

HWND TreeOf(HWND w) { return ::GetDlgItem(w, IDC_UNDO_TREE); }

// Every item in tree order, indented two blanks per level.
std::vector<std::pair<std::wstring, HTREEITEM>> Items(HWND w) {
  // Pairs of indented text and item handle. Select uses the handles; Texts keeps only the text.
  return test::TreeViewItems(TreeOf(w));
}

std::vector<std::wstring> Texts(HWND w) {
  std::vector<std::wstring> out;
  for (const auto& item : Items(w)) out.push_back(item.first);
  return out;
}

// Selects the first item whose text (without indentation) is text.
void Select(HWND w, const std::wstring& text) {
  // Compares the trimmed text and stops at the first match. With duplicate texts, such as
  // "Aufräumen (1)" under both days in the date arrangement, the earlier item in tree order is the
  // one selected.
  for (const auto& [t, h] : Items(w))
    if (Trim(t) == text) {
      TreeView_SelectItem(TreeOf(w), h);
      return;
    }
  // A non-fatal failure: the test goes on with the selection unchanged, so later expectations
  // report what followed.
  ADD_FAILURE() << "no item " << WideToUtf8(text);
}

// The selected item's own text, without the indentation Items adds; empty when nothing is
// selected.
std::wstring Selected(HWND w) {
  HTREEITEM h = TreeView_GetSelection(TreeOf(w));
  return h ? test::TreeViewText(TreeOf(w), h) : std::wstring();
}

// At most 4095 characters come back; a longer detail text would be cut off here.
std::wstring Detail(HWND w) {
  wchar_t buf[4096] = {};
  ::GetDlgItemTextW(w, IDC_UNDO_DETAIL, buf, 4096);
  return buf;
}

// BM_CLICK makes the button send its BN_CLICKED before SendMessage returns, so the command's
// effects can be checked on the next line.
void Click(HWND w, int id) { ::SendMessageW(::GetDlgItem(w, id), BM_CLICK, 0, 0); }
bool Enabled(HWND w, int id) { return ::IsWindowEnabled(::GetDlgItem(w, id)) != FALSE; }
// Reads the control's own WS_VISIBLE bit, which reflects the ShowWindow calls in OnInit alone,
// whatever the parent's visibility.
bool Visible(HWND w, int id) {
  return (::GetWindowLongW(::GetDlgItem(w, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Builds the tree's TVN_KEYDOWN notification by hand and sends it to the dialog, so it reaches
// OnNotify. OnNotify deletes only while the delete button is enabled.
void PressDeleteInTree(HWND w) {
  NMTVKEYDOWN nm{};
  nm.hdr.hwndFrom = TreeOf(w);
  nm.hdr.idFrom = IDC_UNDO_TREE;
  nm.hdr.code = TVN_KEYDOWN;
  nm.wVKey = VK_DELETE;
  ::SendMessageW(w, WM_NOTIFY, IDC_UNDO_TREE, reinterpret_cast<LPARAM>(&nm));
}

// ---- the fixture --------------------------------------------------------------------------------

class UndoWindowTest : public testing::Test {
 protected:
  // Creates a plain top-level window as the main window, so that Open disabling it and Finish
  // enabling it again can be observed through IsWindowEnabled.
  UndoWindowTest() {
    ResetLogSession();
    g_run.CurrentFunctionTitle = L"Protokolle bearbeiten";
    main_ = ::CreateWindowExW(0, L"STATIC", L"Hauptfenster", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
    SetMainWindow(main_);
  }
  // Closes first, while the main window still exists: the close unhooks the key hook, writes a
  // changed log back and enables the main window. The empty function then puts the system print
  // dialog back for the next test.
  ~UndoWindowTest() override {
    CloseUndoWindow();
    SetUndoPrintDialog({});
    SetMainWindow(nullptr);
    ::DestroyWindow(main_);
    ResetLogSession();
  }

  // Each line ends in CRLF and the text is stored as Windows-1252. The encoder's result is
  // dereferenced, so every test line must be encodable.
  void WriteLogFile(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    test::WriteFileBytes(g_sys.LogFile, *EncodeCp1252(text));
  }
  // The raw bytes, so a comparison also catches a rewrite that produces the same lines.
  std::string LogBytes() const { return test::ReadFileBytes(g_sys.LogFile); }

  // Yields nullptr whenever OpenUndoWindow showed a message instead of opening the window.
  HWND Open(int function, const std::wstring& title) {
    g_run.CurrentFunctionTitle = title;
    OpenUndoWindow(function);
    return UndoWindowHandle();
  }

  test::Sandbox box;
  RecordingUi ui;  // installed over the sandbox's fake
  HWND main_ = nullptr;
};

// An FD record whose fourth and fifth fields are empty, where the restorable fdBackup record has
// "C" and a backup path. The undo view lists nothing for it.
const std::wstring kFdNoBackup =
    test::LogLine(L"FD", {L"C:\\Alt\\a.tmp", L" 10 ", L" 4096 ", L"", L"", L" 0 ", L" 0 "});
// The RV and RK records below and the tree texts expected for them; the root "HCU" appears written
// out as HKEY_CURRENT_USER.
const std::wstring kRv = test::LogLine(L"RV", {L"HCU", L"Software\\X", L"v", L"1"});
const std::wstring kRk = test::LogLine(L"RK", {L"HCU", L"Software\\Y"});
const std::wstring kRvText =
    L"Registry-Eintrag \"v\" aus \"Software\\X\" in HKEY_CURRENT_USER gelöscht";
const std::wstring kRkText = L"Registry-Schlüssel \"Software\\Y\" aus HKEY_CURRENT_USER gelöscht";

// Three runs on one day under one session, the same session again the next day.
const std::vector<std::wstring> kBrowseLog = {
    L"DA=13.12.2026",
    L"SN=Aufräumen (1)",
    L"AC=Unnötige Dateien löschen",
    kFdNoBackup,
    L"DA=13.12.2026",
    L"SN=Aufräumen (1)",
    kRv,
    L"DA=13.12.2026",
    L"AC=Duplikate löschen",
    L"DA=14.12.2026",
    L"SN=Aufräumen (1)",
    kRk,
};

// ---- opening ------------------------------------------------------------------------------------

TEST_F(UndoWindowTest, WithoutLogOrWithoutAnythingToListNoWindowOpens) {
  // No log file exists yet: only the message appears, and opening does not create the file.
  EXPECT_EQ(Open(kFunctionEditLog, L"Protokolle bearbeiten"), nullptr);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, L"Es liegen bisher keine Aktionen vor!");
  EXPECT_EQ(ui.shown[0].title, L"Kein Protokoll vorhanden!");
  EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
  EXPECT_FALSE(FileExists(g_sys.LogFile));

  // Only actions and a record without backup: nothing to undo.
  WriteLogFile({L"DA=13.12.2026", L"SN=A (1)", L"AC=Duplikate löschen", kFdNoBackup});
  // Nothing is restorable, so the tree is empty. Open shows the message with this caption and
  // destroys the window before the main window is ever disabled.
  EXPECT_EQ(Open(kFunctionUndo, L"Löschungen rückgängig machen"), nullptr);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].text,
            L"Keine Aktionen für\r\n\"Löschungen rückgängig machen\"\r\nim Protokoll enthalten!");
  EXPECT_EQ(ui.shown[1].icon, MsgIcon::Information);
  EXPECT_TRUE(::IsWindowEnabled(main_));
  // FunctionState is set even though no window opened.
  EXPECT_EQ(g_run.FunctionState, kFunctionUndo);
}

// ---- browsing -----------------------------------------------------------------------------------

TEST_F(UndoWindowTest, BrowsingGroupsByDayAndSessionAndLeavesTheLogUntouched) {
  WriteLogFile(kBrowseLog);
  const std::string before = LogBytes();
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(::IsWindowVisible(w));
  EXPECT_EQ(Window(w).Text(), L"Protokolle bearbeiten");
  EXPECT_FALSE(::IsWindowEnabled(main_)) << "the main window waits while the window is open";
  EXPECT_TRUE(Visible(w, IDC_UNDO_PRINT));
  EXPECT_FALSE(Visible(w, IDC_UNDO_RESTORE));
  EXPECT_TRUE(::IsDlgButtonChecked(w, IDC_UNDO_BYDATE));

  const std::wstring day13 = LongDateOfLog(L"13.12.2026"), day14 = LongDateOfLog(L"14.12.2026");
  EXPECT_EQ(Texts(w),
            (std::vector<std::wstring>{
                day13, L"  Aufräumen (1)", L"    Aktion: Unnötige Dateien löschen",
                L"    Datei gelöscht: C:\\Alt\\a.tmp", L"    " + kRvText,
                L"    Aktion: Duplikate löschen", day14, L"  Aufräumen (1)", L"    " + kRkText}));
  // The first item is selected and shows the group's count and the log's date.
  EXPECT_EQ(Selected(w), day13);
  // The count 4 covers the records of the 13th: two AC lines, the FD record and the RV record.
  EXPECT_EQ(Detail(w), L"4 Einträge\r\nZeitpunkt: 13.12.2026");
  Select(w, day14);
  EXPECT_EQ(Detail(w), L"1 Eintrag\r\nZeitpunkt: 14.12.2026");
  Select(w, L"Datei gelöscht: C:\\Alt\\a.tmp");
  EXPECT_EQ(Detail(w), L"C:\\Alt\\a.tmp gelöscht\r\nLänge: 10, belegt 4.096 Bytes");
  EXPECT_TRUE(Enabled(w, IDC_UNDO_DELETE));
  EXPECT_TRUE(Enabled(w, IDC_UNDO_PRINT));

  // Another arrangement keeps the selected record.
  Select(w, kRvText);
  // The mode switch remembers the RV record's line, and the rebuild selects the item of that line
  // in the new arrangement.
  Click(w, IDC_UNDO_BYSESSION);
  EXPECT_EQ(Texts(w), (std::vector<std::wstring>{
                          L"Aufräumen (1)", L"  Aktion: Unnötige Dateien löschen",
                          L"  Datei gelöscht: C:\\Alt\\a.tmp", L"  " + kRvText,
                          L"  Aktion: Duplikate löschen", L"Aufräumen (1)", L"  " + kRkText}));
  EXPECT_EQ(Selected(w), kRvText);
  Select(w, L"Aufräumen (1)");
  EXPECT_EQ(Detail(w), L"4 Einträge");
  Select(w, kRvText);
  Click(w, IDC_UNDO_BYTYPE);
  // The type arrangement lists one group per record type, with the actions last.
  EXPECT_EQ(Texts(w), (std::vector<std::wstring>{
                          L"Dateien gelöscht", L"  Datei gelöscht: C:\\Alt\\a.tmp",
                          L"Registry-Schlüssel gelöscht", L"  " + kRkText,
                          L"Registry-Eintrag gelöscht", L"  " + kRvText, L"Aktionen",
                          L"  Aktion: Unnötige Dateien löschen", L"  Aktion: Duplikate löschen"}));
  EXPECT_EQ(Selected(w), kRvText);
  Select(w, L"Aktionen");
  EXPECT_EQ(Detail(w), L"2 Einträge");
  // A type group carries no line: back by date the first item is selected.
  Click(w, IDC_UNDO_BYDATE);
  // The type group leaves no remembered line and no remembered text, so Build falls back to item
  // 0, the group of the 13th.
  EXPECT_EQ(Selected(w), day13);

  // Cancel closes synchronously through CloseUndoWindow. Nothing changed, so Finish skips the
  // rewrite.
  Click(w, IDCANCEL);
  EXPECT_EQ(UndoWindowHandle(), nullptr);
  EXPECT_FALSE(::IsWindow(w));
  EXPECT_TRUE(::IsWindowEnabled(main_));
  EXPECT_EQ(LogBytes(), before) << "browsing must not rewrite the log";
}

// The control's rectangle in the dialog's client coordinates.
RECT ChildRect(HWND w, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(w, id), &r);
  ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(UndoWindowTest, AtItsMinimumSizeTheControlsStayApart) {
  WriteLogFile(kBrowseLog);
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  // One size far above the minimum and one far below it. HandleSizing clamps the second to 6200 by
  // 4000 twips, converted to pixels below.
  for (const SIZE size : {SIZE{900, 700}, SIZE{10, 10}}) {
    SCOPED_TRACE(testing::Message() << "asked for " << size.cx << " x " << size.cy);
    ::SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    const RECT window = Window(w).Rect();
    EXPECT_GE(window.right - window.left, 6200 / TwipsPerPixelX());
    EXPECT_GE(window.bottom - window.top, 4000 / TwipsPerPixelY());
    RECT client{};
    ::GetClientRect(w, &client);
    const RECT frame = ChildRect(w, IDC_UNDO_LISTFRAME), search = ChildRect(w, IDC_UNDO_SEARCH),
               tree = ChildRect(w, IDC_UNDO_TREE), detail = ChildRect(w, IDC_UNDO_DETAIL),
               del = ChildRect(w, IDC_UNDO_DELETE), print = ChildRect(w, IDC_UNDO_PRINT),
               cancel = ChildRect(w, IDCANCEL);
    EXPECT_LT(frame.right, search.left);
    EXPECT_LE(ChildRect(w, IDC_UNDO_BYTYPE).right, frame.right);
    EXPECT_GE(tree.top, std::max(frame.bottom, search.bottom));
    EXPECT_LT(tree.bottom, detail.top);
    EXPECT_LT(detail.bottom, del.top);
    EXPECT_EQ(del.top, cancel.top);
    EXPECT_LT(del.right, print.left);
    EXPECT_LT(print.right, cancel.left);
    EXPECT_LE(cancel.bottom, client.bottom);
    // "S&uchen..." and "&Abbrechen" keep to the right edge.
    EXPECT_EQ(search.right, cancel.right);
    EXPECT_GT(cancel.right, client.right - 20);
    EXPECT_LE(cancel.right, client.right);
  }
}

// The program's loop dispatches plainly, without IsDialogMessage: the window
// still gets its dialog keys, and both Escape and the close box close it.
TEST_F(UndoWindowTest, EscapeInAPlainMessageLoopAndTheCloseBoxCloseTheWindow) {
  WriteLogFile(kBrowseLog);
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  // Up to 50 rounds of 10 ms, ending as soon as the window is gone. There is no IsDialogMessage
  // here, so Escape can only work through the window's message hook.
  const auto runLoop = [] {
    MSG msg;
    for (int i = 0; i < 50 && UndoWindowHandle(); ++i) {
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ::Sleep(10);
    }
  };
  ::SetFocus(TreeOf(w));
  ::PostMessageW(TreeOf(w), WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageW(TreeOf(w), WM_KEYUP, VK_ESCAPE, 0xC0000001);
  runLoop();
  EXPECT_EQ(UndoWindowHandle(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(main_));

  // The dialog turns the close box into a posted "&Abbrechen".
  w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  ::SendMessageW(w, WM_CLOSE, 0, 0);
  runLoop();
  EXPECT_EQ(UndoWindowHandle(), nullptr);
  EXPECT_FALSE(::IsWindow(w));
}

TEST_F(UndoWindowTest, SearchGoesForwardFromTheSelectionAndBeepsWithoutWrapping) {
  WriteLogFile(kBrowseLog);
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  Select(w, kRvText);

  // The raw line is searched, without regard to case: the RK record's root.
  ui.AnswerInput(L"rk=hcu");
  Click(w, IDC_UNDO_SEARCH);
  EXPECT_EQ(Selected(w), kRkText);
  EXPECT_EQ(Detail(w), kRkText);
  // The search prompt is among the shown messages, as the fake records it.
  EXPECT_EQ(ui.shown.back().text, L"Bitte geben Sie den Suchbegriff ein:");
  EXPECT_EQ(ui.shown.back().title, L"Suchen");

  // Only before the selection: a beep, the selection stays.
  ui.AnswerInput(L"a.tmp");
  Click(w, IDC_UNDO_SEARCH);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(Selected(w), kRkText);

  // An empty reply does nothing; the last term is offered again.
  ui.AnswerInput(L"");
  Click(w, IDC_UNDO_SEARCH);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ui.presets, (std::vector<std::wstring>{L"", L"rk=hcu", L"a.tmp"}));

  // From the top the first match after the selected date group is found.
  Select(w, LongDateOfLog(L"13.12.2026"));
  ui.AnswerInput(L"A.TMP");
  Click(w, IDC_UNDO_SEARCH);
  EXPECT_EQ(Selected(w), L"Datei gelöscht: C:\\Alt\\a.tmp");
}

// ---- undo and archive views ---------------------------------------------------------------------

TEST_F(UndoWindowTest, UndoViewListsOnlyWhatCanBeRestored) {
  // Only b.txt's backup exists. The c.txt record with its missing backup and the FD record without
  // one are not listed, and session B, left empty, does not appear either.
  const std::wstring backup = box.Path(L"Varnix\\BACKUP\\b.txt");
  test::MakeDirs(box.Path(L"Varnix\\BACKUP"));
  test::WriteFileBytes(backup, "b");
  const std::wstring fdBackup =
      test::LogLine(L"FD", {L"C:\\App\\b.txt", L" 1 ", L" 1 ", L"C", backup, L" 1 ", L" 1 "});
  const std::wstring fdGone = test::LogLine(L"FD", {L"C:\\App\\c.txt", L" 1 ", L" 1 ", L"C",
                                          box.Path(L"Varnix\\BACKUP\\c.txt"), L" 1 ", L" 1 "});
  WriteLogFile({L"DA=13.12.2026", L"SN=A (1)", test::LogLine(L"AC", {L"Anwendung löschen", L"C:\\App"}),
                fdBackup, kFdNoBackup, L"SN=B (2)", L"AC=Duplikate löschen", fdGone});
  HWND w = Open(kFunctionUndo, L"Löschungen rückgängig machen");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Texts(w), (std::vector<std::wstring>{LongDateOfLog(L"13.12.2026"), L"  A (1)",
                                                 L"    Datei gelöscht: C:\\App\\b.txt"}));
  EXPECT_TRUE(Visible(w, IDC_UNDO_RESTORE));
  EXPECT_FALSE(Visible(w, IDC_UNDO_PRINT));
  // A group holding a restorable record can be restored as a whole.
  EXPECT_TRUE(Enabled(w, IDC_UNDO_RESTORE));
  Select(w, L"Datei gelöscht: C:\\App\\b.txt");
  EXPECT_TRUE(Enabled(w, IDC_UNDO_RESTORE));
}

// The zip in ARCHIV makes the Word record an archived application. The PD record of C:\Alt with
// its BACKUP copy directory is not listed.
TEST_F(UndoWindowTest, ArchiveViewListsArchivedApplicationsOnly) {
  const std::wstring zip = box.Path(L"Varnix\\ARCHIV\\Word.zip");
  test::MakeDirs(box.Path(L"Varnix\\ARCHIV"));
  test::WriteFileBytes(zip, "PK");
  const std::wstring copy = box.Path(L"Varnix\\BACKUP\\Alt");
  test::MakeDirs(copy);
  const std::wstring pdWord =
      test::LogLine(L"PD", {L"C:\\Word", L" 3 ", L" 30 ", L" 12288 ", zip, L" 2 ", L" 4096 "});
  WriteLogFile({L"DA=13.12.2026", L"SN=Archiv Word (1)", test::LogLine(L"AC", {L"Archivieren", L"C:\\Word"}),
                pdWord, L"SN=Weg (2)", test::LogLine(L"AC", {L"Anwendung löschen", L"C:\\Alt"}),
                test::LogLine(L"PD", {L"C:\\Alt", L" 1 ", L" 1 ", L" 1 ", copy, L" 1 ", L" 1 "})});
  HWND w = Open(kFunctionRestoreArchive, L"Archivierte Anwendung wiederherstellen");
  ASSERT_NE(w, nullptr);
  // The archive tree starts at the session groups, with no date level and no action records.
  EXPECT_EQ(Texts(w),
            (std::vector<std::wstring>{L"Archiv Word (1)", L"  Verzeichnis gelöscht: C:\\Word"}));
  for (int id : {IDC_UNDO_LISTFRAME, IDC_UNDO_BYDATE, IDC_UNDO_BYSESSION, IDC_UNDO_BYTYPE})
    EXPECT_FALSE(Visible(w, id)) << id;
  EXPECT_TRUE(Visible(w, IDC_UNDO_RESTORE));
  // Only the whole application is restored: the group, not its records.
  EXPECT_EQ(Selected(w), L"Archiv Word (1)");
  // The count covers only the listed PD record.
  EXPECT_EQ(Detail(w), L"1 Eintrag");
  EXPECT_TRUE(Enabled(w, IDC_UNDO_RESTORE));
  Select(w, L"Verzeichnis gelöscht: C:\\Word");
  // A record inside the group: IsArchiveGroup fails, so Restore is off.
  EXPECT_FALSE(Enabled(w, IDC_UNDO_RESTORE));
}

// ---- restoring and deleting ---------------------------------------------------------------------

TEST_F(UndoWindowTest, RestoringTheLastActionClosesTheWindowAndWritesTheLog) {
  // DelFile runs with backups on and ZIP backups off. The restore below brings the file's content
  // back from that deletion.
  g_settings.DoBackUp = 1;
  g_settings.ZIPBackup = 0;
  const std::wstring file = box.Path(L"Daten\\brief.txt");
  test::MakeDirs(box.Path(L"Daten"));
  test::WriteFileBytes(file, "Lieber Hans");
  // The session name appears as "SN=Aufräumen (1)" in the expected log.
  g_logSession.SessionName = L"Aufräumen";
  ASSERT_TRUE(DelFile(file, L""));
  ASSERT_FALSE(FileExists(file));
  // With the session state reset, the restore writes its own DA line, and the expected lines show
  // that second DA line.
  ResetLogSession();  // the window of a later run
  const std::string before = LogBytes();

  HWND w = Open(kFunctionUndo, L"Löschungen rückgängig machen");
  ASSERT_NE(w, nullptr);
  const std::wstring item = L"Datei gelöscht: " + file;
  Select(w, item);
  // Confirms the restore and names its session "Zurück", which the expected log shows as
  // "SN=Zurück (0)".
  ui.AnswerConfirm(true, L"Zurück");
  Click(w, IDC_UNDO_RESTORE);
  EXPECT_EQ(test::ReadFileBytes(file), "Lieber Hans");
  ASSERT_GE(ui.shown.size(), 2u);
  // The message before last is the restore's report; the last one is the empty-tree message from
  // OnRestore.
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].title, L"Fertig!");
  // Nothing left to restore: the user is told and the window closes; the file
  // changes only then.
  EXPECT_EQ(ui.shown.back().text,
            L"Keine Aktionen für\r\n\"Löschungen rückgängig machen\"\r\nim Protokoll enthalten!");
  EXPECT_EQ(LogBytes(), before);
  // OnRestore posted its cancel, so the window goes only once messages are dispatched. Finish then
  // rewrites the log from the lines in memory.
  MSG msg;
  for (int i = 0; i < 50 && UndoWindowHandle(); ++i) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::Sleep(10);
  }
  EXPECT_EQ(UndoWindowHandle(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(main_));
  const std::vector<std::wstring> lines = ReadLog().lines;
  // The FD record is gone and the restore's own date, session and action lines follow the first
  // session's lines.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"DA=" + TodayShortDate(), L"SN=Aufräumen (1)",
                                              L"DA=" + TodayShortDate(), L"SN=Zurück (0)",
                                              L"AC=Wiederherstellung" + kFF + item}));
}

TEST_F(UndoWindowTest, DeletingEntriesSelectsWhatFollowedAndRewritesTheLogAtTheClose) {
  WriteLogFile(kBrowseLog);
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);

  // "No" keeps everything.
  Select(w, kRvText);
  // A "No" to the question makes DeleteEntries report false. Nothing is rebuilt, and the RV record
  // stays selected for the key press below.
  ui.AnswerMessage(MsgResult::No);
  Click(w, IDC_UNDO_DELETE);
  EXPECT_EQ(Texts(w).size(), 9u);

  // The Delete key in the tree asks the same; the next item gets the selection.
  ui.AnswerMessage(MsgResult::Yes);
  PressDeleteInTree(w);
  EXPECT_EQ(ui.shown.back().text, L"Soll der Eintrag wirklich entfernt werden?");
  // "Aktion: Duplikate löschen" followed the RV record's subtree and was remembered by its line.
  EXPECT_EQ(Selected(w), L"Aktion: Duplikate löschen");
  // A whole session group with its records.
  Select(w, L"Aufräumen (1)");
  ui.AnswerMessage(MsgResult::Yes);
  Click(w, IDC_UNDO_DELETE);
  EXPECT_EQ(ui.shown.back().text, L"Sollen die 3 Einträge wirklich entfernt werden?");
  EXPECT_EQ(Texts(w), (std::vector<std::wstring>{LongDateOfLog(L"14.12.2026"), L"  Aufräumen (1)",
                                                 L"    " + kRkText}));
  // The day-14 group followed the deleted session's subtree and now comes first.
  EXPECT_EQ(Selected(w), LongDateOfLog(L"14.12.2026"));

  CloseUndoWindow();
  // The deleted session's SN line and its records are gone, but its DA line stays.
  EXPECT_EQ(ReadLog().lines, (std::vector<std::wstring>{L"DA=13.12.2026", L"DA=14.12.2026",
                                                        L"SN=Aufräumen (1)", kRk}));
}

// Removing a backup copy directory appends its PD record (with this run's DA
// line) to the file, and the rewrite at the close drops them: later records of
// the run must still get their DA line.
TEST_F(UndoWindowTest, RecordsAfterTheCloseGetTheirDateLineAgain) {
  // The PD record points at an existing BACKUP copy directory. Deleting the entry removes that
  // directory, which appends records to the file while the window is open.
  const std::wstring copy = box.Path(L"Varnix\\BACKUP\\Prog");
  test::MakeDirs(copy);
  test::WriteFileBytes(copy + L"\\a.txt", "a");
  WriteLogFile({L"DA=1.12.2026",
                test::LogLine(L"PD", {L"C:\\Prog", L" 1 ", L" 1 ", L" 4096 ", copy, L" 1 ", L" 4096 "})});
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  Select(w, L"Verzeichnis gelöscht: C:\\Prog");
  ui.AnswerMessage(MsgResult::Yes);
  Click(w, IDC_UNDO_DELETE);
  EXPECT_FALSE(DirExists(copy));
  CloseUndoWindow();
  // The rewrite replaced the file with the lines in memory, dropping the appended records.
  EXPECT_EQ(ReadLog().lines, (std::vector<std::wstring>{L"DA=1.12.2026"}));

  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));
  // Finish put the session state of opening time back, so this run's next record gets its own DA
  // line again.
  EXPECT_EQ(ReadLog().lines, (std::vector<std::wstring>{L"DA=1.12.2026", L"DA=" + TodayShortDate(),
                                                        L"AC=Duplikate löschen"}));
}

// ---- printing into a file -----------------------------------------------------------------------

TEST_F(UndoWindowTest, PrintIntoAFileWritesTheItemsWithTheirDetails) {
  WriteLogFile({L"DA=13.12.2026", L"SN=Aufräumen (1)", L"AC=Unnötige Dateien löschen", kFdNoBackup,
                kRv, L"DA=14.12.2026", L"SN=Neu (2)", kRk});
  HWND w = Open(kFunctionEditLog, L"Protokolle bearbeiten");
  ASSERT_NE(w, nullptr);
  bool selectionOnly = false;
  int asked = 0;
  // selectionOnly is captured by reference, so changing it later changes the next answer. asked
  // counts every time the print dialog is asked.
  SetUndoPrintDialog([&] {
    ++asked;
    PrintChoice c;
    c.ok = true;
    c.printToFile = true;
    c.selectionOnly = selectionOnly;
    return c;
  });
  const std::wstring out = box.Path(L"druck.txt");
  ui.AnswerFile(out);
  Click(w, IDC_UNDO_PRINT);
  ASSERT_EQ(asked, 1);
  ASSERT_EQ(ui.saveDialogs.size(), 1u);
  const FileDialogSpec& spec = ui.saveDialogs[0];
  EXPECT_EQ(spec.title, L"Protokoll drucken in Datei...");
  EXPECT_EQ(spec.defaultExt, L"TXT");
  EXPECT_EQ(
      spec.filter,
      (std::vector<std::pair<std::wstring, std::wstring>>{
          {L"Texte (*.TXT)", L"*.txt"}, {L"Listen (*.LST)", L"*.lst"}, {L"Alle Dateien", L"*.*"}}));
  // The title, a blank line, then each group's text and each record's text followed by its detail
  // lines. Groups print no count, and a blank line comes before the second day.
  const std::wstring all = PrintTitle() + L"\r\n" + L"\r\n" + LongDateOfLog(L"13.12.2026") +
                           L"\r\n"
                           L"Aufräumen (1)\r\n"
                           L"Aktion: Unnötige Dateien löschen\r\n"
                           L"Aktion ausgeführt:\r\n"
                           L"Unnötige Dateien löschen\r\n"
                           L"Datei gelöscht: C:\\Alt\\a.tmp\r\n"
                           L"C:\\Alt\\a.tmp gelöscht\r\n"
                           L"Länge: 10, belegt 4.096 Bytes\r\n" +
                           kRvText + L"\r\n" + kRvText + L"\r\n" + L"\r\n" +
                           LongDateOfLog(L"14.12.2026") +
                           L"\r\n"
                           L"Neu (2)\r\n" +
                           kRkText + L"\r\n" + kRkText + L"\r\n";
  EXPECT_EQ(test::ReadFileBytes(out), *EncodeCp1252(all));

  // The selection: from the selected item to the end of its top-level group.
  selectionOnly = true;
  Select(w, L"Datei gelöscht: C:\\Alt\\a.tmp");
  ui.AnswerFile(out);
  Click(w, IDC_UNDO_PRINT);
  // Only the FD and RV records, which end the 13th's group. The title is followed by a single CRLF
  // here.
  EXPECT_EQ(test::ReadFileBytes(out), *EncodeCp1252(PrintTitle() +
                                                    L"\r\n"
                                                    L"Datei gelöscht: C:\\Alt\\a.tmp\r\n"
                                                    L"C:\\Alt\\a.tmp gelöscht\r\n"
                                                    L"Länge: 10, belegt 4.096 Bytes\r\n" +
                                                    kRvText + L"\r\n" + kRvText + L"\r\n"));

  // A file that cannot be opened: the message, nothing written.
  const std::wstring bad = box.Path(L"fehlt\\druck.txt");
  // The folder does not exist, so the file cannot be opened: the message has the Stop icon and no
  // file is created.
  ui.AnswerFile(bad);
  Click(w, IDC_UNDO_PRINT);
  EXPECT_TRUE(ui.shown.back().text.starts_with(L"Fehler beim Öffnen der Datei:\r\n"));
  EXPECT_GT(ui.shown.back().text.size(), std::wstring(L"Fehler beim Öffnen der Datei:\r\n").size());
  EXPECT_EQ(ui.shown.back().title, L"Fehler");
  EXPECT_EQ(ui.shown.back().icon, MsgIcon::Stop);
  EXPECT_FALSE(FileExists(bad));

  // Cancelled save dialog or print dialog: nothing.
  ui.AnswerFile(L"");
  Click(w, IDC_UNDO_PRINT);
  // A default PrintChoice has ok false, so OnPrint returns before the save dialog.
  SetUndoPrintDialog([&] {
    ++asked;
    return PrintChoice{};
  });
  Click(w, IDC_UNDO_PRINT);
  // Five prints asked the print dialog; only the four accepted ones reached the save dialog.
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(ui.saveDialogs.size(), 4u);
}

}  // namespace
}  // namespace vx
