// SelectScanSettings with a scripted settings window: when the window is asked,
// what a script or NoSettingsDialog does instead, and which template is used.
#include "varnix/cleanup/scansettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/cleanup/templates.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;

// The settings window as the tests script it: counts its openings, switches to
// the template `choose` when given (as a user picking another one), and answers
// "&Weiter  >>" (true) or "&Abbrechen" (false).
struct ScriptedWindow {
  // Counts calls of Show; each case sets it back to 0.
  static inline int opened = 0;
  static inline bool answer = true;
  // When set, Show puts this name into g_currentTemplate before answering; the first test uses
  // "LNeu  " so that the trim on writing is checked.
  static inline std::wstring choose;
  // What SelectScanSettings had loaded when the window opened, before any choice of the window.
  static inline std::wstring templateSeen;
  static bool Show() {
    ++opened;
    templateSeen = g_currentTemplate;
    if (!choose.empty()) g_currentTemplate = choose;
    return answer;
  }
};

class ScanSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHooks_ = g_cleanupWindows;
    savedScript_ = g_scriptScan;
    savedTemplate_ = g_currentTemplate;
    savedTypes_ = g_templateTypes;
    savedDirs_ = g_excludedDirs;
    // Every test starts with the scripted window installed and default script settings, so
    // ScriptRunning is off and Template, FileTypes and ExcludedDirectories are empty.
    g_cleanupWindows.selectFileTypes = &ScriptedWindow::Show;
    ScriptedWindow::opened = 0;
    ScriptedWindow::answer = true;
    ScriptedWindow::choose.clear();
    g_scriptScan = ScriptScanSettings{};
  }
  void TearDown() override {
    g_cleanupWindows = savedHooks_;
    g_scriptScan = savedScript_;
    g_currentTemplate = savedTemplate_;
    g_templateTypes = savedTypes_;
    g_excludedDirs = savedDirs_;
  }
  void Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    WriteIniString(g_sys.SettingsFile, section, key, value);
  }
  // The default "<fehlt>" tells a missing key from an empty one.
  std::wstring Value(const wchar_t* section, const wchar_t* key) {
    return ReadIniString(g_sys.SettingsFile, section, key, L"<fehlt>");
  }

  test::Sandbox sandbox;

 private:
  CleanupWindowHooks savedHooks_{};
  ScriptScanSettings savedScript_;
  std::wstring savedTemplate_;
  Strings savedTypes_, savedDirs_;
};

// Each case gives the inputs force, script, noDialog and answer, then the expected outcome. In
// "WähleTypen in a script", force wins over the running script, so the window opens; the answer
// false cancels, and [Templates] keeps "LEigene".
TEST_F(ScanSettingsTest, WindowUnlessAScriptRunsOrTheQuestionIsOff) {
  struct Case {
    const char* name;
    bool force, script, noDialog, answer;
    bool windowShown, cancelled, templatesWritten;
  } cases[] = {
      {"user presses Weiter", false, false, false, true, true, false, true},
      {"user cancels", false, false, false, false, true, true, false},
      {"script running", false, true, false, false, false, false, false},
      {"NoSettingsDialog", false, false, true, false, false, false, false},
      {"menu command forces it", true, false, true, true, true, false, true},
      {"WähleTypen in a script", true, true, false, false, true, true, false},
  };
  // LEigene holds only TMP. Scripted cases set no FileTypes, and the scripted window loads
  // nothing, so the types stay {TMP} in every case.
  Write(L"Template:LEigene", L"FileExt", L"TMP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset each round, because a case answered with "&Weiter  >>" wrote "LNeu" here.
    Write(L"Templates", L"LLöschen", L"LEigene");
    g_run.FunctionState = kStateUnnecessaryFiles;
    // Preset to the opposite of the expected value, so the check proves SelectScanSettings set it.
    g_run.CancelRequested = !c.cancelled;  // whatever it was, the outcome sets it
    g_scriptScan.ScriptRunning = c.script;
    // Any nonzero value turns the question off; -1 is used.
    g_settings.NoSettingsDialog = c.noDialog ? -1 : 0;
    ScriptedWindow::opened = 0;
    ScriptedWindow::answer = c.answer;
    ScriptedWindow::choose = L"LNeu  ";

    SelectScanSettings(c.force);
    EXPECT_EQ(ScriptedWindow::opened, c.windowShown ? 1 : 0);
    if (c.windowShown) {
      EXPECT_EQ(ScriptedWindow::templateSeen, L"LEigene");
    }
    EXPECT_EQ(g_run.CancelRequested, c.cancelled);
    EXPECT_EQ(g_templateTypes, Strings{L"TMP"});
    // [Templates] is written only by "&Weiter  >>", with the name trimmed.
    EXPECT_EQ(Value(L"Templates", L"LLöschen"), c.templatesWritten ? L"LNeu" : L"LEigene");
  }
}

TEST_F(ScanSettingsTest, KindFollowsTheFunctionAndDefaultsToTheStandardTemplates) {
  g_settings.NoSettingsDialog = -1;
  // NoSettingsDialog is on and force is off, so no window opens; without [Templates] or template
  // sections, the defaults apply.
  g_run.FunctionState = kStateDuplicates;
  SelectScanSettings(false);
  EXPECT_EQ(g_currentTemplate, L"DDuplikate Standard");
  EXPECT_EQ(g_templateTypes, (Strings{L"DLL", L"ICO", L"VBX", L"WAV"}));

  // States 0, 3 and 12 all use the "L" kind.
  for (int state : {0, kStateUnnecessaryFiles, kStateFonts}) {
    g_run.FunctionState = state;
    SelectScanSettings(false);
    EXPECT_EQ(g_currentTemplate, L"LLöschen Standard") << state;
    EXPECT_EQ(g_templateTypes, SplitList(kStandardDeleteTypes, L' '));
    EXPECT_TRUE(g_excludedDirs.empty());
  }

  // Every selection reloads the template: a change made in the file by another
  // route counts at the next scan.
  Write(L"Template:LLöschen Standard", L"ExPaths", L"C:\\Temp\\");
  // ExPaths holds one directory and no separator, so it splits into a single entry.
  SelectScanSettings(false);
  EXPECT_EQ(g_excludedDirs, Strings{L"C:\\Temp\\"});
}

TEST_F(ScanSettingsTest, ScriptChoosesTemplateTypesAndExtraExclusions) {
  Write(L"Template:LEigene", L"FileExt", L"TMP");
  Write(L"Template:LEigene", L"ExPaths", L"C:\\Temp\\");
  Write(L"Template:DBilder", L"FileExt", L"ICO BMP");
  g_run.FunctionState = kStateUnnecessaryFiles;
  g_scriptScan.ScriptRunning = true;

  // "bilder" matches "DBilder" once its kind letter is dropped, ignoring case, although state 3
  // would pick the "L" kind.
  g_scriptScan.Template = L"bilder";
  SelectScanSettings(false);
  EXPECT_EQ(g_currentTemplate, L"DBilder") << "either kind, ignoring case";
  EXPECT_EQ(g_templateTypes, (Strings{L"ICO", L"BMP"}));

  // No template matches, so the name read from [Templates] stays; script mode never writes
  // [Templates], so the default is still stored.
  g_scriptScan.Template = L"Gibt es nicht";
  SelectScanSettings(false);
  EXPECT_EQ(g_currentTemplate, L"LLöschen Standard") << "no match: the current one stays";

  g_scriptScan.Template = L"EIGENE";
  // Two blanks give an empty middle type, which is kept.
  g_scriptScan.FileTypes = L"BAK  OLD";
  // "D:\Alt" gains a trailing backslash and "E:\Tmp\" keeps its single one. Both follow the
  // template's own C:\Temp\.
  g_scriptScan.ExcludedDirectories = L"D:\\Alt E:\\Tmp\\";
  SelectScanSettings(false);
  EXPECT_EQ(g_currentTemplate, L"LEigene");
  EXPECT_EQ(g_templateTypes, (Strings{L"BAK", L"", L"OLD"}));
  EXPECT_EQ(g_excludedDirs, (Strings{L"C:\\Temp\\", L"D:\\Alt\\", L"E:\\Tmp\\"}));
  EXPECT_EQ(ReadTemplate(L"LEigene").excludedDirs, Strings{L"C:\\Temp\\"})
      << "the script's directories are not saved into the template";
  EXPECT_EQ(ScriptedWindow::opened, 0);

  // Forced (WähleTypen): the window shows the script's template as it is stored.
  SelectScanSettings(true);
  EXPECT_EQ(ScriptedWindow::opened, 1);
  EXPECT_EQ(ScriptedWindow::templateSeen, L"LEigene");
  EXPECT_EQ(g_excludedDirs, Strings{L"C:\\Temp\\"});
}

}  // namespace
}  // namespace vx
