// StartAppFunction with recorders in every hook: what the selection window's
// answer turns into, which steps run, where cancelling stops, and that the
// function stops cleanly where a module is not there yet.
#include "varnix/app/appfunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

// Everything the hooks were asked, in order ("select", "check:<path>", "scan",
// "registry:<path>", "assoc", "monitor", "enable:0/1", "result:<title>").
struct Calls {
  // The hooks are plain function pointers that cannot carry an object, so the recorders keep their
  // state in static members, which SetUp resets before every test.
  static std::vector<std::wstring> log;
  static AppChoice choice;
  static std::wstring selectCaption;
  static bool offeredOnlyThisFile;
  // Drives both checks at once: Check returns it and Protected returns its negation, so false
  // refuses a target on the selection path and on the direct path alike.
  static bool acceptTarget;
  static bool cancelScan;
  static bool cancelRegistry;

  static AppChoice Select(const std::wstring& caption, bool offer) {
    log.push_back(L"select");
    selectCaption = caption;
    offeredOnlyThisFile = offer;
    return choice;
  }
  static bool Check(const std::wstring& path) {
    log.push_back(L"check:" + path);
    return acceptTarget;
  }
  static bool Protected(const std::wstring& path) {
    log.push_back(L"protected:" + path);
    return !acceptTarget;
  }
  // Adds one directory entry before the optional cancel, so g_result holds something to mark and
  // count even when the scan is stopped.
  static void Scan() {
    log.push_back(L"scan");
    AddEntry(kKindDirectory, L"", g_run.TargetPath);
    if (cancelScan) g_run.CancelRequested = true;
  }
  // The mode is logged too, so "registry:C:\Alt:0" shows that StartAppFunction searches with mode
  // 0.
  static void Registry(const std::wstring& path, int mode) {
    log.push_back(L"registry:" + path + L":" + std::to_wstring(mode));
    if (cancelRegistry) g_run.CancelRequested = true;
  }
  static void Assoc() { log.push_back(L"assoc"); }
  static void Monitor() { log.push_back(L"monitor"); }
  static void Enable(bool on) { log.push_back(on ? L"enable:1" : L"enable:0"); }
  // Installed through SetResultWindowOpener, so ShowResultWindow ends here and logs its title
  // instead of opening a window.
  static void Result(const std::wstring& title) { log.push_back(L"result:" + title); }
};
std::vector<std::wstring> Calls::log;
AppChoice Calls::choice;
std::wstring Calls::selectCaption;
bool Calls::offeredOnlyThisFile = false;
bool Calls::acceptTarget = true;
bool Calls::cancelScan = false;
bool Calls::cancelRegistry = false;

// Installed as the file-type window: if SelectScanSettings ever opens it, the test fails, which
// shows the value -1 of NoSettingsDialog was honoured.
bool NoSettingsWindow() {
  ADD_FAILURE() << "the settings window opened although NoSettingsDialog is on";
  return false;
}

class StartAppFunctionTest : public ::testing::Test {
 protected:
  // The hooks and cleanup windows are process-wide globals; they are saved here and restored in
  // TearDown so later tests see the real functions. The brace list must follow the member order of
  // AppFunctionHooks.
  void SetUp() override {
    savedHooks_ = g_appFunctionHooks;
    savedCleanup_ = g_cleanupWindows;
    g_appFunctionHooks = {&Calls::Select, &Calls::Check,  &Calls::Protected, &Calls::Scan,
                          &Calls::Registry, &Calls::Assoc, &Calls::Monitor,   &Calls::Enable};
    g_cleanupWindows.selectFileTypes = &NoSettingsWindow;
    SetResultWindowOpener(&Calls::Result);
    Calls::log.clear();
    Calls::choice = {};
    Calls::acceptTarget = true;
    Calls::cancelScan = Calls::cancelRegistry = false;
    g_settings.NoSettingsDialog = -1;  // SelectScanSettings asks nothing
    ClearResult();
  }
  // The opener is reset to nullptr and the list cleared so no recorder or entry outlives the test.
  void TearDown() override {
    g_appFunctionHooks = savedHooks_;
    g_cleanupWindows = savedCleanup_;
    SetResultWindowOpener(nullptr);
    ClearResult();
  }
  std::vector<std::wstring> Log() const { return Calls::log; }

  // The sandbox's ui records every message shown (box.ui.shown) and gives the answer for the next
  // one (AnswerMessage). Path builds paths inside the sandbox.
  test::Sandbox box;
  AppFunctionHooks savedHooks_;
  CleanupWindowHooks savedCleanup_;
};

// "alt.exe" is not an existing directory and "only this file" is unset, so the path is cut at its
// last backslash to "C:\Programme\Alt". The log has no settings step because NoSettingsDialog is
// -1.
TEST_F(StartAppFunctionTest, ChosenFileGivesItsDirectoryAndRunsEveryStep) {
  Calls::choice.result = L"C:\\Programme\\Alt\\alt.exe";
  StartAppFunction(kAppDelete, false);
  EXPECT_EQ(Calls::selectCaption, L"Bitte die zu löschende Anwendung auswählen!");
  EXPECT_TRUE(Calls::offeredOnlyThisFile);
  EXPECT_EQ(g_run.TargetPath, L"C:\\Programme\\Alt");
  EXPECT_TRUE(g_run.TargetIsDirectory);
  EXPECT_EQ(g_run.FunctionState, 0);
  EXPECT_EQ(Log(), (std::vector<std::wstring>{
                       L"select", L"check:C:\\Programme\\Alt", L"enable:0", L"scan",
                       L"registry:C:\\Programme\\Alt:0", L"enable:1", L"assoc",
                       L"result:C:\\Programme\\Alt"}));
  // The single entry is the one Scan added; MarkEntries(-1) sets its Marked to 1.
  ASSERT_EQ(g_result.size(), 1u);
  EXPECT_EQ(g_result[0].Marked, 1) << "every entry is marked before the window opens";
}

// Moving skips the association search; archiving skips the scan settings but keeps the
// associations; only deleting offers the check box.
TEST_F(StartAppFunctionTest, TitlesStatesAndWhichStepsEachFunctionSkips) {
  struct Case {
    int function;
    const wchar_t* title;
    bool offersOnlyThisFile;
    bool associations;
  } cases[] = {
      {kAppDelete, L"löschen", true, true},
      {kAppMove, L"verschieben", false, false},
      {kAppArchive, L"archivieren", false, true},
  };
  for (const Case& c : cases) {
    Calls::log.clear();
    // With a trailing backslash, cutting at the last backslash removes only that backslash, so the
    // directory itself remains (unless it exists, when the directory branch keeps it anyway).
    Calls::choice.result = L"C:\\Programme\\Alt\\";
    StartAppFunction(c.function, false);
    EXPECT_EQ(g_run.CurrentFunctionTitle, c.title);
    EXPECT_EQ(g_run.FunctionState, c.function);
    EXPECT_EQ(Calls::selectCaption, std::wstring(L"Bitte die zu ") + c.title + L"de Anwendung auswählen!");
    EXPECT_EQ(Calls::offeredOnlyThisFile, c.offersOnlyThisFile) << c.function;
    EXPECT_EQ(g_run.TargetPath, L"C:\\Programme\\Alt") << "a chosen directory is itself";
    const bool assoc = std::find(Calls::log.begin(), Calls::log.end(), L"assoc") != Calls::log.end();
    EXPECT_EQ(assoc, c.associations) << c.function;
    EXPECT_EQ(Calls::log.back(), L"result:C:\\Programme\\Alt");
  }
}

TEST_F(StartAppFunctionTest, OnlyThisFileKeepsTheFileAsTarget) {
  // Brace order is result, then onlyThisFile. TargetIsDirectory is set first to show that
  // StartAppFunction clears it for a single file.
  Calls::choice = {L"C:\\Programme\\Alt\\alt.exe", true};
  g_run.TargetIsDirectory = true;
  StartAppFunction(kAppDelete, false);
  EXPECT_EQ(g_run.TargetPath, L"C:\\Programme\\Alt\\alt.exe");
  EXPECT_FALSE(g_run.TargetIsDirectory);
  // Index 1 because index 0 is "select".
  EXPECT_EQ(Calls::log[1], L"check:C:\\Programme\\Alt\\alt.exe");

  // The box only counts for deleting: moving takes the directory.
  Calls::log.clear();
  StartAppFunction(kAppMove, false);
  EXPECT_EQ(g_run.TargetPath, L"C:\\Programme\\Alt");
  EXPECT_TRUE(g_run.TargetIsDirectory);
}

// A directory that really exists makes DirExists succeed, so the path is kept as it is; the cut
// would instead give "...\Programme".
TEST_F(StartAppFunctionTest, ExistingDirectoryWithoutBackslashIsNotWidenedToItsParent) {
  test::MakeDirs(box.Path(L"Programme\\Alt"));
  Calls::choice.result = box.Path(L"Programme\\Alt");
  StartAppFunction(kAppDelete, false);
  EXPECT_EQ(g_run.TargetPath, box.Path(L"Programme\\Alt"));
  EXPECT_TRUE(g_run.TargetIsDirectory);
}

TEST_F(StartAppFunctionTest, SavedResultIsLoadedMarkedAndShownWithoutScanning) {
  AddEntry(kKindFile, L"alt.exe", L"C:\\Programme\\Alt", 10);
  g_result[0].Marked = 0;
  ASSERT_TRUE(SaveResult(L"MeinProgramm"));
  ClearResult();

  // The "::" prefix routes to ShowSavedResult: SavedResultFile maps this text to
  // "MeinProgramm.VXR". The log shows neither check, scan nor registry search.
  Calls::choice.result = L"::MeinProgramm   (3.5.1998)";
  StartAppFunction(kAppDelete, false);
  EXPECT_EQ(Log(), (std::vector<std::wstring>{L"select", L"result:MeinProgramm   (3.5.1998)"}));
  ASSERT_EQ(g_result.size(), 2u) << "the entry and the result file itself";
  // All entries are marked, including the one saved with Marked 0.
  for (const ResultEntry& e : g_result) EXPECT_EQ(e.Marked, 1);
}

TEST_F(StartAppFunctionTest, SavedResultThatDoesNotLoadShowsNothing) {
  // A list of an earlier function must not be shown under the saved result's name.
  AddEntry(kKindFile, L"fremd.txt", L"C:\\Daten", 10);
  Calls::choice.result = L"::Gibtsnicht (1.1.1999)";
  StartAppFunction(kAppDelete, false);
  // The failed load reports "Fehler!" and returns before MarkEntries and ShowResultWindow, so the
  // earlier entry is neither marked nor shown.
  EXPECT_EQ(Log(), std::vector<std::wstring>{L"select"});
  ASSERT_FALSE(box.ui.shown.empty());
  EXPECT_EQ(box.ui.shown.back().title, L"Fehler!");
  EXPECT_EQ(g_result.size(), 1u);
}

TEST_F(StartAppFunctionTest, NothingChosenOrRefusedTargetStopsBeforeTheScan) {
  // An empty answer has no backslash to cut at, so the path stays empty and the function stops
  // even before the target check.
  Calls::choice.result = L"";
  StartAppFunction(kAppDelete, false);
  EXPECT_EQ(Log(), std::vector<std::wstring>{L"select"});

  Calls::log.clear();
  g_run.TargetPath = L"vorher";
  Calls::choice.result = L"C:\\WINDOWS\\notepad.exe";
  Calls::acceptTarget = false;
  StartAppFunction(kAppDelete, false);
  // The check receives the directory cut from the file path. TargetPath is assigned only after the
  // check passes, so it keeps "vorher".
  EXPECT_EQ(Log(), (std::vector<std::wstring>{L"select", L"check:C:\\WINDOWS"}));
  EXPECT_EQ(g_run.TargetPath, L"vorher");
}

TEST_F(StartAppFunctionTest, WithoutAskingTakesTargetPathAsItStands) {
  g_run.TargetPath = L"C:\\Programme\\Alt\\";
  g_run.TargetIsDirectory = true;
  StartAppFunction(kAppDelete, true);
  EXPECT_EQ(g_run.TargetPath, L"C:\\Programme\\Alt");
  // No select and no check: only the protected-folder test runs, and it is given the path without
  // its trailing backslash.
  EXPECT_EQ(Log(), (std::vector<std::wstring>{L"protected:C:\\Programme\\Alt", L"enable:0", L"scan", L"registry:C:\\Programme\\Alt:0",
                                              L"enable:1", L"assoc", L"result:C:\\Programme\\Alt"}));
}

TEST_F(StartAppFunctionTest, CancelledScanEnablesTheWindowAndStops) {
  Calls::cancelScan = true;
  g_run.TargetPath = L"C:\\Alt";
  StartAppFunction(kAppDelete, true);
  // A cancelled scan re-enables the main window and stops before the registry search.
  EXPECT_EQ(Log(), (std::vector<std::wstring>{L"protected:C:\\Alt", L"enable:0", L"scan",
                                              L"enable:1"}));
}

// Runs No, then Yes. AnswerMessage fixes the answer the recorded message box returns.
TEST_F(StartAppFunctionTest, CancelledRegistrySearchAsksWhetherToGoOn) {
  for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    Calls::log.clear();
    box.ui.shown.clear();
    Calls::cancelRegistry = true;
    g_run.TargetPath = L"C:\\Alt";
    box.ui.AnswerMessage(answer);
    StartAppFunction(kAppDelete, true);
    ASSERT_EQ(box.ui.shown.size(), 1u);
    EXPECT_EQ(box.ui.shown[0].title, L"Prüfung abgebrochen!");
    EXPECT_EQ(box.ui.shown[0].text,
              L"Das Durchsuchen der Registrierungs-Datenbank wurde abgebrochen!\r\n"
              L"Möchten Sie das bisherige Ergebnis einsehen und damit weiterarbeiten,\r\n"
              L"obwohl möglicherweise noch Einträge nicht gefunden wurden?");
    EXPECT_EQ(box.ui.shown[0].buttons, MsgButtons::YesNo);
    // On No the function stops after re-enabling the window: no associations, no result window.
    if (answer == MsgResult::No) {
      EXPECT_EQ(Log(), (std::vector<std::wstring>{L"protected:C:\\Alt", L"enable:0", L"scan",
                                                  L"registry:C:\\Alt:0", L"enable:1"}));
    } else {
      EXPECT_FALSE(g_run.CancelRequested);
      EXPECT_EQ(Log().back(), L"result:C:\\Alt");
    }
  }
}

// With NoSettingsDialog -1 the settings step asks nothing, so the monitor is the only recorded
// call.
TEST_F(StartAppFunctionTest, MonitoredInstallationOpensTheMonitorAfterTheSettings) {
  StartAppFunction(kAppInstall, false);
  EXPECT_EQ(g_run.CurrentFunctionTitle, L"installieren");
  EXPECT_EQ(Log(), std::vector<std::wstring>{L"monitor"});
}

TEST_F(StartAppFunctionTest, TargetFromOutsideThatIsProtectedIsRefusedBeforeTheScan) {
  Calls::acceptTarget = false;
  g_run.TargetPath = L"C:\\WINDOWS\\";
  StartAppFunction(kAppDelete, true);
  // The protected test gets the path without its trailing backslash, and nothing runs after the
  // refusal.
  EXPECT_EQ(Log(), std::vector<std::wstring>{L"protected:C:\\WINDOWS"});
}

// The real check behind /D and the Explorer verb: the Windows directory and a
// bare drive are refused with the check's message, nothing is scanned.
TEST_F(StartAppFunctionTest, CommandLineTargetMeetsTheRealRefusalRules) {
  // The real hooks saved in SetUp are put back, except the main-window switch, which stays unset
  // so no window is touched. The result opener is still the recorder, so an empty log also shows
  // that no result window opened.
  g_appFunctionHooks = savedHooks_;
  g_appFunctionHooks.enableMainWindow = nullptr;
  for (const std::wstring& target : {g_sys.WindowsDir, std::wstring(L"C:\\"), g_sys.ProgramDir}) {
    box.ui.shown.clear();
    g_run.TargetPath = target;
    g_run.TargetIsDirectory = true;
    StartAppFunction(kAppDelete, true);
    ASSERT_EQ(box.ui.shown.size(), 1u) << WideToUtf8(target);
    EXPECT_EQ(box.ui.shown[0].title, L"Ungültige Auswahl");
    EXPECT_TRUE(g_result.empty());
    EXPECT_TRUE(Log().empty());
  }
}

TEST_F(StartAppFunctionTest, UnsetMonitorIsReportedAsNotAvailable) {
  // With the hook unset, NotAvailableYet reports the monitor by its German name instead of calling
  // anything.
  g_appFunctionHooks.openInstallMonitor = nullptr;
  StartAppFunction(kAppInstall, false);
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_NE(box.ui.shown[0].text.find(kNameInstallMonitor), std::wstring::npos);
}

// The "::" is dropped and the text is cut before its last "(", with trailing blanks trimmed, then
// ".VXR" is appended. An inner parenthesis such as "(Demo)" stays, and a text without "(" is kept
// whole.
TEST(SavedResultFileTest, NameBeforeTheLastParenthesisTrimmed) {
  EXPECT_EQ(SavedResultFile(L"::MeinProgramm   (3.5.1998)"), L"MeinProgramm.VXR");
  EXPECT_EQ(SavedResultFile(L"::Spiel (Demo) (1.2.1999)"), L"Spiel (Demo).VXR");
  EXPECT_EQ(SavedResultFile(L"::Ohne Datum"), L"Ohne Datum.VXR");
}

}  // namespace
}  // namespace vx
