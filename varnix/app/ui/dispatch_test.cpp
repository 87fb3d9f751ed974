// What each function button starts, and the tables that belong to a button.
#include "varnix/app/ui/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "varnix/log/actionlog.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

// Each hook appends one string to the shared log, so a test compares the exact order of the calls
// with an expected list.
struct Started {
  static std::vector<std::wstring> log;
  static void App(int f, bool withoutAsking) {
    // For example, app:0:direct when the function starts without asking, and app:1:ask otherwise.
    log.push_back(L"app:" + std::to_wstring(f) + (withoutAsking ? L":direct" : L":ask"));
  }
  static void Cleanup(int i) { log.push_back(L"cleanup:" + std::to_wstring(i)); }
  static void Undo(int state) { log.push_back(L"undo:" + std::to_wstring(state)); }
  static void Bilanz() { log.push_back(L"bilanz"); }
  static void Cache() { log.push_back(L"cache"); }
  static void Boot() { log.push_back(L"boot"); }
  // The answer Net gives. SetUp resets it to false, so only the uninstall test sees true.
  static bool uninstall;
  static bool Net() {
    log.push_back(L"net");
    return uninstall;
  }
  static void SysSave() { log.push_back(L"syssave"); }
  static void Autostart() { log.push_back(L"autostart"); }
  // Switching off logs no state. Switching on adds FunctionState, so enable:1:9 shows which state
  // was set while the window ran.
  static void Enable(bool on) {
    // The window goes off before the function's state is set, and on after it ran.
    log.push_back(on ? L"enable:1:" + std::to_wstring(g_run.FunctionState) : L"enable:0");
  }
};
std::vector<std::wstring> Started::log;
bool Started::uninstall = false;

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real hooks are saved here and restored in TearDown, so tests that follow get the
    // program's own functions again.
    saved_ = g_mainFunctions;
    savedWindows_ = g_systemWindows;
    // Enable sits in the fifth place, which is enableMainWindow.
    g_mainFunctions = {&Started::App,    &Started::Cleanup, &Started::Undo, &Started::Bilanz,
                       &Started::Enable, &Started::Cache,   &Started::Boot, &Started::Net};
    g_systemWindows = {&Started::SysSave, &Started::Autostart};
    Started::uninstall = false;
    Started::log.clear();
  }
  void TearDown() override {
    g_mainFunctions = saved_;
    g_systemWindows = savedWindows_;
  }
  // box.ui.shown collects the messages shown; the loop clears it before each press and expects it
  // to stay empty.
  test::Sandbox box;
  MainFunctionHooks saved_;
  SystemWindowHooks savedWindows_;
};

TEST_F(DispatchTest, EachButtonStartsItsFunction) {
  struct Case {
    int tab, button;
    bool nt;
    std::vector<std::wstring> log;
  } cases[] = {
      {2, 0, false, {L"app:0:ask"}},  {2, 1, false, {L"app:1:ask"}}, {2, 3, false, {L"app:3:ask"}},
      {3, 0, false, {L"cleanup:0"}},  {3, 4, false, {L"cleanup:4"}}, {4, 0, false, {L"undo:6"}},
      {4, 1, false, {L"undo:7"}},     {4, 2, false, {L"undo:13"}},   {4, 3, false, {L"bilanz"}},
      {4, 4, false, {L"syssave"}},    {5, 0, false, {L"enable:0", L"cache", L"enable:1:8"}},
      {5, 1, false, {L"enable:0", L"boot", L"enable:1:9"}},
      {5, 1, true, {L"enable:0", L"autostart", L"enable:1:9"}},
      {5, 2, false, {L"enable:0", L"net", L"enable:1:11"}},
  };
  for (const Case& c : cases) {
    Started::log.clear();
    box.ui.shown.clear();
    // Set for every case, though only tab 5 button 1 reads it.
    g_sys.IsWindowsNT = c.nt;
    RunFunctionButton(c.tab, c.button, L"Knopf");
    EXPECT_EQ(Started::log, c.log) << c.tab << "/" << c.button;
    // Every function of the buttons is there: no "noch nicht verfügbar" note.
    EXPECT_TRUE(box.ui.shown.empty()) << c.tab << "/" << c.button;
  }
}

TEST_F(DispatchTest, NetworkWindowCanStartTheRemovalOfAFile) {
  // The network window's "Datei deinstallieren" starts the removal without
  // asking for an application, once the window is closed and the main window back.
  Started::log.clear();
  // Net now answers true, so after the main window is enabled again, application function 0 must
  // start without asking.
  Started::uninstall = true;
  RunFunctionButton(5, 2, L"Netzwerk");
  EXPECT_EQ(Started::log,
            (std::vector<std::wstring>{L"enable:0", L"net", L"enable:1:11", L"app:0:direct"}));
}

TEST_F(DispatchTest, PressClearsCancelAndApplicationNameAndSetsTheTitle) {
  g_run.CancelRequested = true;
  g_logSession.ApplicationName = L"Altprogramm";
  // Tab 3 goes to the Cleanup recorder, so only the globals reset by the press are checked here.
  RunFunctionButton(3, 1, L"Unnötige Dateien löschen");
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_TRUE(g_logSession.ApplicationName.empty());
  EXPECT_EQ(g_run.CurrentFunctionTitle, L"Unnötige Dateien löschen");
}

TEST(ButtonTablesTest, ScanSettingsAreOfferedForTheScanningFunctionsOnly) {
  // tab, button, offered, FunctionState set by "&Einstellungen..."
  struct Case { int tab, button; bool offered; int state; } cases[] = {
      {2, 0, true, 0},  {2, 1, true, 1},  {2, 2, false, 3}, {2, 3, true, 0},
      {3, 0, false, 3}, {3, 1, true, 3},  {3, 2, true, 4},  {3, 3, false, 3},
      {3, 4, true, 0},  {4, 0, false, 3}, {5, 1, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffersScanSettings(c.tab, c.button), c.offered) << c.tab << "/" << c.button;
    EXPECT_EQ(ScanSettingsFunctionState(c.tab, c.button), c.state) << c.tab << "/" << c.button;
  }
}

TEST(ButtonTablesTest, TalkFilesAndHelpContexts) {
  EXPECT_EQ(TalkFileName(2, 0), L"TLK200.WAV");
  EXPECT_EQ(TalkFileName(3, 2), L"TLK302.WAV");
  // 4 * 1000 + 3 * 10 = 4030; its explanation would be 4031.
  EXPECT_EQ(ButtonTextId(4, 3), 4030);
  EXPECT_EQ(TabHelpContext(3), 30);
  // 3 * 10 + 2 + 980 = 1012.
  EXPECT_EQ(ButtonHelpContext(3, 2), 1012);
}

}  // namespace
}  // namespace vx
