// One user's way through the program from end to end, with the real windows
// under the null graphics driver: on the cleanup tab "Unnötige Dateien löschen"
// is pressed, the settings window goes on with its template, the result window
// marks what it found (all but one file) and goes on, the confirmation is
// answered; the files are gone with their backups and records. Then
// "Löschungen rückgängig machen" opens the undo window, the session's group is
// restored and the window closed: the tree is as it was, byte for byte and
// with its attributes, and the log holds the restore's records.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/textlines.h"
#include "common/text.h"
#include "common/ui/controls.h"
#include "common/ui/window.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "tests/support/uidriver.h"
#include "varnix/app/appfunction.h"
#include "varnix/app/ui/dispatch.h"
#include "varnix/app/ui/mainwindow.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/cleanup_test_globals.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/ui/resource.h"
#include "varnix/cleanup/ui/seltypes.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/logformat.h"
#include "varnix/log/ui/logres.h"
#include "varnix/log/ui/undownd.h"
#include "varnix/log/undo.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/result/ui/resource.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui/modaldriver_test.h"
#include "varnix/shell/ui/sdbutton.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/system/syscheck.h"

namespace vx {
namespace {

using test::Lines;
using test::Noise;

std::string U8(const std::wstring& s) { return WideToUtf8(s); }

// ---- driving the modal windows -------------------------------------------------------

// Answers the modal windows of one flow in order: a thread timer waits for a
// visible window of this thread with the next step's caption and hands it to
// that step's action once. A window that is still open two seconds after its
// action, or a dialog that waits while the next step's window never comes, is
// ended by the driver, so that a faulty flow fails its test instead of hanging.
class FlowDriver {
 public:
  struct Step {
    std::wstring caption;
    std::function<void(HWND)> action;
  };

  explicit FlowDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
    active_ = this;
    timer_ = ::SetTimer(nullptr, 0, 10, &FlowDriver::Tick);
  }
  ~FlowDriver() {
    ::KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
  FlowDriver(const FlowDriver&) = delete;
  FlowDriver& operator=(const FlowDriver&) = delete;

  size_t StepsTaken() const { return next_; }
  const std::vector<std::wstring>& ForcedClosed() const { return forced_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    FlowDriver* self = active_;
    // An action runs nested message loops (the execution behind "&Weiter >>"):
    // the timer must not start the next step from inside it.
    if (!self || self->acting_) return;
    ++self->ticks_;
    if (self->next_ < self->steps_.size()) {
      Step& step = self->steps_[self->next_];
      if (HWND w = test::FindThreadDialog(&step.caption)) {
        ++self->next_;
        self->ticks_ = 0;
        self->acting_ = true;
        step.action(w);
        self->acting_ = false;
        return;
      }
    }
    if (self->ticks_ > 200) {
      const std::wstring* last = self->next_ > 0 ? &self->steps_[self->next_ - 1].caption : nullptr;
      HWND stuck = last ? test::FindThreadDialog(last) : nullptr;
      if (!stuck) stuck = test::FindThreadDialog(nullptr);
      if (stuck) {
        self->forced_.push_back(Window(stuck).Text());
        ::EndDialog(stuck, IDCANCEL);
        self->ticks_ = 0;
      }
    }
  }

  static inline FlowDriver* active_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool acting_ = false;
  std::vector<std::wstring> forced_;
};

// ---- reading the windows -------------------------------------------------------------

std::vector<std::wstring> Column(HWND list, int col = 0) {
  ListView lv(list);
  std::vector<std::wstring> out;
  for (int i = 0; i < lv.Count(); ++i) out.push_back(lv.CellText(i, col));
  return out;
}

std::vector<std::pair<std::wstring, HTREEITEM>> TreeItems(HWND tree) { return test::TreeViewItems(tree); }

void Press(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// ---- the fixture ---------------------------------------------------------------------

// The walk of the cleanup button goes over the sandbox instead of every fixed
// drive; the rest of the button's way is the program's own.
std::wstring g_walkRoot;
void RunCleanupInSandbox(int index) { RunCleanupFunction(index, {g_walkRoot}); }
void Silence(const std::wstring&) {}

class MainFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    savedMain_ = g_mainFunctions;
    savedApp_ = g_appFunctionHooks;
    ResetLogSession();
    ClearBilanz(0);
    g_walkRoot = sandbox.dir.Path();
    g_mainFunctions.runCleanupFunction = &RunCleanupInSandbox;
    SetCleanupResultWindow(nullptr);  // the program's own way to the real result window
    SetResultWindowOpener(&OpenResultWindow);
    InstallCleanupWindows();
    SetSoundPlayer(&Silence);
    g_settings.Talk = 0;
    g_settings.TouchSound = 0;
    g_settings.Assistent = 0;
    g_settings.ShowWelcome = 0;
    g_settings.NoSettingsDialog = 0;  // the settings window is asked
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = -1;
    WriteIniString(g_sys.SettingsFile, L"Template:LE2E", L"FileExt", L"TMP BAK OLD");
    WriteIniString(g_sys.SettingsFile, L"Templates", L"LLöschen", L"LE2E");
  }
  void TearDown() override {
    CloseUndoWindow();
    form_.reset();
    SetMainWindow(nullptr);
    SetSoundPlayer(nullptr);
    SetCleanupResultWindow(nullptr);
    g_mainFunctions = savedMain_;
    g_appFunctionHooks = savedApp_;
    ClearResult();
    ResetLogSession();
    ClearBilanz(0);
    ::CoUninitialize();
  }

  // The main window as start-up leaves it without the welcome page, shown.
  MainForm& Open() {
    form_ = std::make_unique<MainForm>();
    EXPECT_TRUE(form_->Create());
    SetMainWindow(form_->Handle());
    form_->Prepare();
    form_->LoadSettingsControls();
    form_->SelectTab(2);
    ::ShowWindow(form_->Handle(), SW_SHOW);
    ::SetActiveWindow(form_->Handle());
    return *form_;
  }

  // A click on a function button as the button sees it.
  void Click(HWND button) {
    ::SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }

  void Plant(const std::vector<test::Seed>& seeds) { test::Plant(sandbox.dir.Path(), seeds); }

  // Everything but the program directory, which receives the log, the backups
  // and the settings on purpose.
  test::TreeSnap Snap() const { return test::SnapshotTree(sandbox.dir.Path(), {L"Varnix"}); }

  void NothingFound(int noSettingsDialog);

  std::vector<std::wstring> LogLines() const {
    std::vector<std::wstring> out;
    for (const std::wstring& line : ReadLog().lines)
      if (!line.empty()) out.push_back(line);
    return out;
  }

  test::Sandbox sandbox;
  test::CleanupGlobals cleanupGlobals;
  std::unique_ptr<MainForm> form_;
  MainFunctionHooks savedMain_;
  AppFunctionHooks savedApp_;
};

TEST_F(MainFlowTest, CleanupButtonDeletesWithBackupsAndTheUndoWindowRestoresTheTree) {
  const std::wstring kKept = L"Daten\\bleibt.tmp";  // found, unmarked in the result window
  Plant({
      {L"Daten\\alt.tmp", Noise(500, 1)},                                 // copied
      {L"Daten\\groß.BAK", Noise(5000, 2)},                               // zipped
      {L"Daten\\Bericht.old", Noise(1500, 3), FILE_ATTRIBUTE_READONLY},   // zipped
      {L"Daten\\Brief.~do", Noise(300, 4), FILE_ATTRIBUTE_HIDDEN},        // no such type
      {L"Daten\\grenze.tmp", Noise(1000, 5)},                             // not above 1000
      {L"Daten\\Ärger\\Übersicht für März.old", Noise(2400, 6),
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY},
      {L"Daten\\leer.txt", ""},                                           // empty, any type
      {kKept, Noise(700, 7)},
      {L"Daten\\notiz.txt", Noise(100, 8)},                               // no such type
      {L"Daten\\alt.tmp.txt", "abc"},
  });
  const test::TreeSnap before = Snap();
  ASSERT_EQ(before.items.count(L"Daten\\Ärger\\Übersicht für März.old"), 1u);

  MainForm& f = Open();
  f.SelectTab(3);
  ASSERT_EQ(Window(f.Button(1)).Text(), L"Unnötige Dateien löschen");

  // What the windows showed on the way.
  std::vector<std::wstring> checkedTypes, kinds, listed;
  int unmarkedRows = 0;
  bool mainEnabledUnderResult = true;
  sandbox.ui.AnswerConfirm(true, L"E2E", 1);
  {
    FlowDriver driver({
        {L"Unnötige Dateien löschen: Einstellungen wählen",
         [&](HWND dlg) {
           checkedTypes = Column(::GetDlgItem(dlg, IDC_SEL_CHECKLIST));
           Press(dlg, IDOK);  // "&Weiter  >>"
         }},
        {L"Suchergebnisse zu: Unnötige Dateien entfernen",
         [&](HWND dlg) {
           mainEnabledUnderResult = ::IsWindowEnabled(f.Handle()) != FALSE;
           kinds = Column(::GetDlgItem(dlg, IDC_RES_TYPES));
           ::SendMessageW(dlg, WM_COMMAND, IDM_RES_ALL_MARK, 0);  // "&Alle markieren"
           HWND list = ::GetDlgItem(dlg, IDC_RES_ENTRIES);
           ListView lv(list);
           for (int row = 0; row < lv.Count(); ++row) {
             const std::wstring full = EntryFullPath(g_result[static_cast<size_t>(ResultRowEntry(list, row))]);
             listed.push_back(full.substr(sandbox.dir.Path().size() + 1));
             if (full != sandbox.Path(kKept)) continue;
             // A click on the row's icon takes its mark away.
             NMITEMACTIVATE nm{};
             nm.hdr.hwndFrom = list;
             nm.hdr.idFrom = IDC_RES_ENTRIES;
             nm.hdr.code = NM_CLICK;
             nm.iItem = row;
             nm.ptAction = {4, 5};
             ::SendMessageW(dlg, WM_NOTIFY, IDC_RES_ENTRIES, reinterpret_cast<LPARAM>(&nm));
             ++unmarkedRows;
           }
           Press(dlg, IDOK);  // "&Weiter >>"
         }},
    });
    Click(f.Button(1));
    EXPECT_EQ(driver.StepsTaken(), 2u) << "settings and result window";
    EXPECT_TRUE(driver.ForcedClosed().empty()) << U8(driver.ForcedClosed().front());
  }
  ASSERT_TRUE(::IsWindow(f.Handle()));
  EXPECT_TRUE(::IsWindowEnabled(f.Handle())) << "the main window is given back";
  EXPECT_FALSE(mainEnabledUnderResult) << "the main window waits under the result window";

  EXPECT_EQ(checkedTypes, (std::vector<std::wstring>{L"TMP", L"BAK", L"OLD"}));
  EXPECT_EQ(kinds, std::vector<std::wstring>{L"Dateien"});
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{
                        L"Daten\\Bericht.old", L"Daten\\alt.tmp", L"Daten\\bleibt.tmp",
                        L"Daten\\grenze.tmp", L"Daten\\groß.BAK", L"Daten\\leer.txt",
                        L"Daten\\Ärger\\Übersicht für März.old"}));
  EXPECT_EQ(unmarkedRows, 1);

  // The confirmation as the execution asked it, and its report.
  ASSERT_EQ(sandbox.ui.confirmations.size(), 1u);
  EXPECT_EQ(sandbox.ui.confirmations[0].message,
            L"Möchten Sie die gewählten Dateien und Einträge wirklich löschen?");
  EXPECT_TRUE(sandbox.ui.confirmations[0].showBackupBox);
  ASSERT_FALSE(sandbox.ui.shown.empty());
  EXPECT_EQ(sandbox.ui.shown.back().title, L"Fertig!");
  EXPECT_TRUE(sandbox.ui.shown.back().text.starts_with(L"Aktion \"Löschen\" abgeschlossen!"))
      << U8(sandbox.ui.shown.back().text);

  // Gone: exactly the marked files.
  std::vector<std::string> changes = test::TreeDifferences(before, Snap());
  std::sort(changes.begin(), changes.end());
  std::vector<std::string> expectedChanges;
  for (const std::wstring& rel : listed)
    if (rel != kKept) expectedChanges.push_back("fehlt: " + U8(rel));
  std::sort(expectedChanges.begin(), expectedChanges.end());
  EXPECT_EQ(Lines(changes), Lines(expectedChanges));

  // The log: the session, the action and one FD record per deleted file, each
  // with its backup (zipped above 1000 bytes, copied otherwise).
  const std::vector<std::wstring> deletedLog = LogLines();
  ASSERT_EQ(deletedLog.size(), 3 + expectedChanges.size());
  EXPECT_EQ(deletedLog[0], L"DA=" + TodayShortDate());
  EXPECT_EQ(deletedLog[1], L"SN=E2E (1)");
  EXPECT_EQ(deletedLog[2], L"AC=Unnötige Dateien löschen");
  for (size_t i = 3; i < deletedLog.size(); ++i) {
    const LogRecord r = ParseLogLine(deletedLog[i]);
    ASSERT_EQ(r.code, L"FD") << U8(deletedLog[i]);
    ASSERT_GE(r.fields.size(), 5u);
    const std::wstring rel = r.fields[0].substr(sandbox.dir.Path().size() + 1);
    ASSERT_EQ(before.items.count(rel), 1u) << U8(rel);
    const size_t size = before.items.at(rel).bytes.size();
    EXPECT_EQ(LogNumber(r.fields[1]), static_cast<long long>(size)) << U8(rel);
    EXPECT_EQ(r.fields[3], size > 1000 ? L"Z" : L"C") << U8(rel);
    EXPECT_TRUE(FileExists(r.fields[4])) << "backup of " << U8(rel);
  }

  // Tab 4, "Löschungen rückgängig machen": the undo window over the main window.
  f.SelectTab(4);
  ASSERT_EQ(Window(f.Button(1)).Text(), L"Löschungen rückgängig machen");
  Click(f.Button(1));
  EXPECT_EQ(g_run.FunctionState, kFunctionUndo);
  HWND undo = UndoWindowHandle();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(Window(undo).Text(), L"Löschungen rückgängig machen");
  EXPECT_FALSE(::IsWindowEnabled(f.Handle())) << "the main window waits while it is open";
  HWND tree = ::GetDlgItem(undo, IDC_UNDO_TREE);
  const auto items = TreeItems(tree);
  ASSERT_EQ(items.size(), 2 + expectedChanges.size()) << "the day, the session, its records";
  EXPECT_EQ(items[0].first, LongDateOfLog(TodayShortDate()));
  EXPECT_EQ(items[1].first, L"  E2E (1)");
  for (size_t i = 2; i < items.size(); ++i)
    EXPECT_TRUE(items[i].first.starts_with(L"    Datei gelöscht: ")) << U8(items[i].first);

  // The session's group as a whole; the restore asks once and reports.
  TreeView_SelectItem(tree, items[1].second);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(undo, IDC_UNDO_RESTORE)));
  const size_t shownBefore = sandbox.ui.shown.size();
  sandbox.ui.AnswerConfirm(true);
  Press(undo, IDC_UNDO_RESTORE);
  ASSERT_EQ(sandbox.ui.confirmations.size(), 2u);
  EXPECT_EQ(sandbox.ui.confirmations[1].message,
            L"Sollen die " + std::to_wstring(expectedChanges.size()) +
                L" Aktionen\r\n\"E2E (1)\"\r\nwirklich wiederhergestellt werden?");
  ASSERT_EQ(sandbox.ui.shown.size(), shownBefore + 3)
      << "the confirmation, the report and that nothing is left";
  const auto& report = sandbox.ui.shown[sandbox.ui.shown.size() - 2];
  EXPECT_EQ(report.title, L"Fertig!");
  EXPECT_TRUE(report.text.starts_with(L"Die markierten Aktionen wurden wiederhergestellt!"))
      << U8(report.text);
  EXPECT_EQ(sandbox.ui.shown.back().text,
            L"Keine Aktionen für\r\n\"Löschungen rückgängig machen\"\r\nim Protokoll enthalten!");
  EXPECT_EQ(LogLines(), deletedLog) << "the log changes only when the window closes";

  // Nothing is left to restore: the window closes by itself and the log is
  // written back.
  MSG msg;
  for (int i = 0; i < 50 && UndoWindowHandle(); ++i) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::Sleep(10);
  }
  EXPECT_EQ(UndoWindowHandle(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(f.Handle())) << "the main window is given back";

  EXPECT_EQ(Lines(test::TreeDifferences(before, Snap())), "");
  const std::wstring ff(1, L'\u00FF');  // the field separator
  EXPECT_EQ(LogLines(), (std::vector<std::wstring>{
                            L"DA=" + TodayShortDate(), L"SN=E2E (1)",
                            L"AC=Unnötige Dateien löschen", L"DA=" + TodayShortDate(),
                            L"SN=E2E (1)", L"AC=Wiederherstellung" + ff + L"E2E (1)"}));
  // The backups went with their records.
  for (size_t i = 3; i < deletedLog.size(); ++i)
    EXPECT_FALSE(FileExists(ParseLogLine(deletedLog[i]).fields[4])) << U8(deletedLog[i]);
}

// Nothing to find: "Nichts da!", no result window, nothing logged, and the main
// window takes input again.
void MainFlowTest::NothingFound(int noSettingsDialog) {
  g_settings.NoSettingsDialog = noSettingsDialog;
  Plant({{L"Daten\\notiz.txt", Noise(100, 8)}});
  MainForm& f = Open();
  f.SelectTab(3);
  {
    FlowDriver driver({{L"Unnötige Dateien löschen: Einstellungen wählen",
                        [](HWND dlg) { Press(dlg, IDOK); }}});
    Click(f.Button(1));
    EXPECT_EQ(driver.StepsTaken(), noSettingsDialog ? 0u : 1u);
    EXPECT_TRUE(driver.ForcedClosed().empty());
  }
  ASSERT_EQ(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].text, L"Es liegen keine Suchergebnisse vor!");
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Nichts da!");
  EXPECT_TRUE(::IsWindowEnabled(f.Handle())) << "the main window is given back";
  EXPECT_FALSE(LogExists());
}

TEST_F(MainFlowTest, NothingFoundAfterTheSettingsWindow) { NothingFound(0); }

TEST_F(MainFlowTest, NothingFoundWithTheSettingsQuestionSwitchedOff) { NothingFound(-1); }


// "System aufräumen" from its button on a profile left behind by careless
// uninstalls: the real result window lists the findings with the green ones
// marked; with every entry marked, the execution removes them all with backups,
// and the undo puts every file, INI section and registry value back.
TEST_F(MainFlowTest, SystemCleanupButtonRemovesTheTracesAndUndoRestoresThem) {
  g_systemCheck = &RunSystemCheck;
  g_sys.IsWindowsNT = true;  // the sandbox's "All Users" folders count as such
  const std::wstring gone = sandbox.Path(L"Weg\\");
  Plant({{L"Programme\\Tool\\tool.exe", "MZ"},
         {L"WINDOWS\\LEER.INI", ""},
         {L"WINDOWS\\SYSTEM\\VXALT.DRV", Noise(300, 9)}});
  const std::wstring tool = sandbox.Path(L"Programme\\Tool\\tool.exe");
  // Every shell folder but one holds a working shortcut; one folder holds only
  // a dead one.
  for (const std::wstring& dir : {g_sys.StartupDir, g_sys.CommonStartupDir,
                                  g_sys.CommonDesktopDir + L"\\", g_sys.DesktopDir + L"\\"})
    ASSERT_TRUE(CreateLink(dir + L"Tool.lnk", tool, L"", L"", L""));
  test::MakeDirs(g_sys.StartMenuDir + L"\\Programme\\Alt");
  ASSERT_TRUE(CreateLink(g_sys.StartMenuDir + L"\\Programme\\Alt\\Alt.lnk", gone + L"alt.exe", L"",
                         L"", L""));
  test::WriteFileBytes(g_sys.WindowsDir + L"\\WIN.INI",
                       "[Leer]\r\n[Alt]\r\nPfad=" + WideToUtf8(gone) + "alt.exe\r\n");
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Alt", L"Pfad", gone + L"alt.exe", 1));
  const test::TreeSnap before = test::SnapshotTree(sandbox.dir.Path(), {L"Varnix", L"WINDOWS\\WIN.INI"});

  MainForm& f = Open();
  f.SelectTab(3);
  std::vector<std::wstring> listed;
  sandbox.ui.AnswerConfirm(true, L"E2E", 1);
  {
    FlowDriver driver({{L"Suchergebnisse zu: System aufräumen", [&](HWND dlg) {
                          for (const ResultEntry& e : g_result)
                            listed.push_back(std::to_wstring(e.Kind) + L"|" + e.Name + L"|" +
                                             (e.Marked ? L"x" : L"-"));
                          ::SendMessageW(dlg, WM_COMMAND, IDM_RES_ALL_MARK, 0);
                          Press(dlg, IDOK);
                        }}});
    Click(f.Button(0));
    EXPECT_EQ(driver.StepsTaken(), 1u) << "no settings window, the result window";
    EXPECT_TRUE(driver.ForcedClosed().empty());
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"1|VXALT.DRV|-", L"3|Alt.lnk|x", L"4|Alt|x",
                                               L"5|LEER.INI|x", L"6|Win.INI|-", L"6|Win.INI|x",
                                               L"8||-"}));
  EXPECT_TRUE(::IsWindowEnabled(f.Handle())) << "the main window is given back";
  EXPECT_FALSE(FileExists(g_sys.SystemDir + L"\\VXALT.DRV"));
  EXPECT_FALSE(FileExists(g_sys.WindowsDir + L"\\LEER.INI"));
  EXPECT_FALSE(DirExists(g_sys.StartMenuDir + L"\\Programme\\Alt"));
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, L"Software\\Alt", L"Pfad", L"-"), L"");
  bool ok = false;
  EXPECT_EQ(TextLines(g_sys.WindowsDir + L"\\WIN.INI", ok), std::vector<std::wstring>{})
      << "both sections are gone";

  sandbox.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(L"E2E (1)"));
  EXPECT_EQ(sandbox.ui.shown.back().title, L"Fertig!");
  EXPECT_TRUE(sandbox.ui.shown.back().text.starts_with(
      L"Die markierten Aktionen wurden wiederhergestellt!"))
      << U8(sandbox.ui.shown.back().text);
  EXPECT_EQ(Lines(test::TreeDifferences(
                before, test::SnapshotTree(sandbox.dir.Path(), {L"Varnix", L"WINDOWS\\WIN.INI"}))),
            "");
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, L"Software\\Alt", L"Pfad", L"-"), gone + L"alt.exe");
  // The file as it is now.
  std::vector<std::wstring> lines = TextLines(g_sys.WindowsDir + L"\\WIN.INI", ok);
  for (std::wstring& line : lines) line = Upper(line);
  for (const std::wstring& want :
       std::vector<std::wstring>{L"[LEER]", L"[ALT]", Upper(L"Pfad=" + gone + L"alt.exe")})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << U8(want);
  g_systemCheck = nullptr;
}

}  // namespace
}  // namespace vx
