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

struct Started {
  static std::vector<std::wstring> log;
  static void App(int f, bool withoutAsking) {
    log.push_back(L"app:" + std::to_wstring(f) + (withoutAsking ? L":direct" : L":ask"));
  }
  static void Cleanup(int i) { log.push_back(L"cleanup:" + std::to_wstring(i)); }
  static void Undo(int state) { log.push_back(L"undo:" + std::to_wstring(state)); }
  static void Bilanz() { log.push_back(L"bilanz"); }
  static void Cache() { log.push_back(L"cache"); }
  static void Boot() { log.push_back(L"boot"); }
  static bool uninstall;
  static bool Net() {
    log.push_back(L"net");
    return uninstall;
  }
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
    saved_ = g_mainFunctions;
    g_mainFunctions = {&Started::App,    &Started::Cleanup, &Started::Undo, &Started::Bilanz,
                       &Started::Enable, &Started::Cache,   &Started::Boot, &Started::Net};
    Started::uninstall = false;
    Started::log.clear();
  }
  void TearDown() override { g_mainFunctions = saved_; }
  test::Sandbox box;
  MainFunctionHooks saved_;
};

TEST_F(DispatchTest, EachButtonStartsItsFunction) {
  struct Case {
    int tab, button;
    std::vector<std::wstring> log;
  } cases[] = {
      {2, 0, {L"app:0:ask"}},     {2, 1, {L"app:1:ask"}},      {2, 3, {L"app:3:ask"}},
      {3, 0, {L"cleanup:0"}},     {3, 4, {L"cleanup:4"}},      {4, 0, {L"undo:6"}},
      {4, 1, {L"undo:7"}},        {4, 2, {L"undo:13"}},        {4, 3, {L"bilanz"}},
      {4, 4, {}},                 {5, 0, {L"enable:0", L"cache", L"enable:1:8"}},
      {5, 1, {L"enable:0", L"boot", L"enable:1:9"}},
      {5, 2, {L"enable:0", L"net", L"enable:1:11"}},
  };
  for (const Case& c : cases) {
    Started::log.clear();
    box.ui.shown.clear();
    RunFunctionButton(c.tab, c.button, L"Knopf");
    EXPECT_EQ(Started::log, c.log) << c.tab << "/" << c.button;
    // The system backup is not there yet.
    const bool noteExpected = c.tab == 4 && c.button == 4;
    EXPECT_EQ(box.ui.shown.size(), noteExpected ? 1u : 0u) << c.tab << "/" << c.button;
    if (noteExpected && !box.ui.shown.empty()) {
      EXPECT_NE(box.ui.shown[0].text.find(L"Knopf"), std::wstring::npos);
    }
  }
}

TEST_F(DispatchTest, OptimisationWindowsFollowThePlatform) {
  // On NT the second button belongs to the start-up program manager, not the
  // boot options of MSDOS.SYS.
  g_sys.IsWindowsNT = true;
  RunFunctionButton(5, 1, L"Systemstart");
  EXPECT_EQ(Started::log, (std::vector<std::wstring>{L"enable:0", L"enable:1:9"}));
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_NE(box.ui.shown[0].text.find(L"Systemstart"), std::wstring::npos);

  // The network window's "Datei deinstallieren" starts the removal without
  // asking for an application, once the window is closed and the main window back.
  Started::log.clear();
  Started::uninstall = true;
  RunFunctionButton(5, 2, L"Netzwerk");
  EXPECT_EQ(Started::log,
            (std::vector<std::wstring>{L"enable:0", L"net", L"enable:1:11", L"app:0:direct"}));
}

TEST_F(DispatchTest, PressClearsCancelAndApplicationNameAndSetsTheTitle) {
  g_run.CancelRequested = true;
  g_logSession.ApplicationName = L"Altprogramm";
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
  EXPECT_EQ(ButtonTextId(4, 3), 4030);
  EXPECT_EQ(TabHelpContext(3), 30);
  EXPECT_EQ(ButtonHelpContext(3, 2), 1012);
}

}  // namespace
}  // namespace vx
