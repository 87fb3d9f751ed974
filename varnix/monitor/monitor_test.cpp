// The monitor's files without windows: the step-2 shortcut, the scanner's
// working directories, and the evaluation of a monitoring result file into
// the result list and a saved result.
#include "varnix/monitor/monitor.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>

#include "common/shelllink.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/monitor/evaluate.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

class MonitorFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  void TearDown() override {
    ClearResult();
    ::CoUninitialize();
  }
  std::wstring Program(const std::wstring& rel) const { return g_sys.ProgramDir + L"\\" + rel; }
  // Writes a file below the program directory, making its folders.
  void Put(const std::wstring& rel, const std::string& bytes) const {
    const std::wstring path = Program(rel);
    test::MakeDirs(path.substr(0, path.find_last_of(L'\\')));
    test::WriteFileBytes(path, bytes);
  }

  test::Sandbox box;
};

TEST_F(MonitorFilesTest, Step2ShortcutStartsVarnixWithTheSwitchAndGoesWithoutARecord) {
  SetStep2Shortcut(true);
  const std::wstring link = Step2ShortcutFile();
  ASSERT_TRUE(FileExists(link)) << WideToUtf8(link);
  EXPECT_TRUE(link.ends_with(L"\\Installations- Überwachung Schritt 2.LNK"));
  const LinkInfo info = ReadLink(link);
  EXPECT_TRUE(EqualsNoCase(info.target, Program(L"Varnix.EXE"))) << WideToUtf8(info.target);
  EXPECT_TRUE(EqualsNoCase(info.iconLocation.substr(0, info.target.size()), info.target));
  SetStep2Shortcut(false);
  EXPECT_FALSE(FileExists(link));
  EXPECT_FALSE(FileExists(g_sys.LogFile)) << "no record, no backup";
  SetStep2Shortcut(false);  // nothing to remove: nothing happens
  EXPECT_TRUE(box.ui.shown.empty());
}

TEST_F(MonitorFilesTest, WorkingDirectoriesGoWithEverythingInThem) {
  for (const wchar_t* f : {L"Drive\\c.lst", L"Copy\\_RegKey.tmp", L"Save\\x", L"Scans\\1.mrb",
                           L"Scans\\tief\\y", L"Andere\\bleibt.txt"})
    Put(f, "x");
  DeleteMonitorDirs();
  for (const wchar_t* d : {L"Drive", L"Copy", L"Save", L"Scans"})
    EXPECT_FALSE(DirExists(Program(d))) << WideToUtf8(d);
  EXPECT_TRUE(FileExists(Program(L"Andere\\bleibt.txt")));
  EXPECT_TRUE(box.ui.shown.empty());
}

// The dialog looks at "Scans\<n>.mrb" for n .mrb files only.
TEST_F(MonitorFilesTest, WaitingStep1IsTheNewestResultFileWithStep1) {
  struct Case {
    std::vector<const wchar_t*> files;  // with ScanStep 1, the last with title "Demo"
    bool waiting;
  } cases[] = {
      {{}, false},
      {{L"1.mrb", L"2.mrb", L"3.mrb"}, true},
      {{L"1.mrb", L"2.mrb", L"4.mrb"}, false},
  };
  for (const Case& c : cases) {
    DeleteMonitorDirs();
    for (const wchar_t* f : c.files)
      Put(std::wstring(L"Scans\\") + f, "[Application]\r\nTitle=Demo\r\nDate=1.2.2026\r\nScanStep=1\r\n");
    std::wstring title, date;
    EXPECT_EQ(WaitingStep1(title, date), c.waiting) << c.files.size();
    if (c.waiting) {
      EXPECT_EQ(title, L"Demo");
      EXPECT_EQ(date, L"1.2.2026");
    }
  }
}

TEST_F(MonitorFilesTest, ScanInfoSplitsAtTheFirstTwoSemicolons) {
  const ScanInfo info = SplitScanInfo(L"Mein; Titel;13.12.2026;C:\\V\\Scans\\1.mrb");
  EXPECT_EQ(info.title, L"Mein");
  EXPECT_EQ(info.date, L"Titel");  // each part trimmed
  EXPECT_EQ(info.resultFile, L"13.12.2026;C:\\V\\Scans\\1.mrb");
  const ScanInfo none = SplitScanInfo(L"unbekannt;unbekannt;");
  EXPECT_EQ(none.date, L"unbekannt");
  EXPECT_EQ(none.resultFile, L"");
}

// Whatever a comparison recorded, the Windows and system directories, a drive
// and a whole registry root are never offered.
TEST_F(MonitorFilesTest, ProtectedPlacesAreNeverOffered) {
  const std::wstring mrb = Program(L"Scans\\1.mrb");
  std::string file = "[NewDirectory]\r\n";
  int n = 0;
  for (const std::wstring& dir : {Lower(g_sys.WindowsDir) + L"\\", Lower(g_sys.SystemDir) + L"\\",
                                  std::wstring(L"c:\\"), std::wstring(L"\\\\server\\share\\"),
                                  Lower(g_sys.ProgramDir) + L"\\neu\\"})
    file += std::to_string(n++) + "=" + WideToUtf8(dir) + "\r\n";
  file += "\r\n[RegKey]\r\n2[HKEY_LOCAL_MACHINE]\r\n2[HKEY_CURRENT_USER\\Software\\Neu]\r\n";
  Put(L"Scans\\1.mrb", file);
  ASSERT_TRUE(FillResultFromMonitorFile(mrb));
  ASSERT_EQ(g_result.size(), 2u);
  EXPECT_TRUE(EqualsNoCase(g_result[0].Path, g_sys.ProgramDir + L"\\neu")) << WideToUtf8(g_result[0].Path);
  EXPECT_EQ(g_result[1].Kind, 9);
  EXPECT_EQ(g_result[1].Name, L"Software\\Neu");
}

// The label: an empty reply asks whether to discard (No shows the box again),
// the label becomes the saved result file, the last question may be No.
TEST_F(MonitorFilesTest, EvaluationSavesTheResultUnderTheLabel) {
  const std::wstring mrb = Program(L"Scans\\1.mrb");
  Put(L"Scans\\1.mrb", "[NewDirectory]\r\n0=" + WideToUtf8(Lower(g_sys.ProgramDir)) +
                                "\\neu\\\r\n");
  test::MakeDirs(Program(L"neu"));
  box.ui.AnswerInput(L"")
      .AnswerMessage(MsgResult::No)
      .AnswerInput(L"Mein Programm")
      .AnswerMessage(MsgResult::No);
  EvaluateMonitorResult(mrb, L"Vorgabe");
  ASSERT_GE(box.ui.shown.size(), 4u);
  EXPECT_EQ(box.ui.shown[0].title, L"Bezeichnung");
  EXPECT_EQ(box.ui.shown[1].title, L"Verwerfen?");
  EXPECT_EQ(box.ui.shown.back().title, L"Ergebnis ansehen?");
  EXPECT_TRUE(FileExists(Program(L"Mein Programm.VXR")));

  // Discarded: nothing saved.
  box.ui.shown.clear();
  box.ui.AnswerInput(L"").AnswerMessage(MsgResult::Yes);
  EvaluateMonitorResult(mrb, L"Anders");
  EXPECT_FALSE(FileExists(Program(L"Anders.VXR")));
  EXPECT_EQ(box.ui.shown.back().title, L"Verwerfen?");
}

}  // namespace
}  // namespace vx
