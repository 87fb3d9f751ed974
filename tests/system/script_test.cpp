// Scripts run unattended by Varnix.exe: one process deletes the seeded files
// through a scan under a named session, a second process undoes that session
// by its name, and everything is back byte for byte with its attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "tests/support/uidriver.h"

namespace vx {
namespace {

class ScriptEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\Varnix.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\EXCLUDES.LST").c_str(), (prog / L"EXCLUDES.LST").c_str(),
                            FALSE));
  }
  void WriteScript(const std::wstring& name, const std::wstring& text) {
    const auto bytes = EncodeCp1252(text);
    ASSERT_TRUE(bytes.has_value());
    test::WriteFileBytes(prog / name, *bytes);
  }
  // Answers the box with that title by pressing the button.
  void Answer(test::Program& p, const std::wstring& title, int button) {
    HWND box = test::WaitForWindow(p.Pid(), title, L"#32770");
    ASSERT_NE(box, nullptr) << "no window " << WideToUtf8(title);
    test::PressButton(box, button);
  }

  test::TempDir prog;  // Varnix.exe, its settings, log and backups
  void TearDown() override { test::RemoveTree(root); }
  // What the scripts work on, on the first fixed drive (the scan walks only
  // fixed drives).
  std::wstring root = L"C:\\VarnixSkripttest" + std::to_wstring(::GetCurrentProcessId());
  std::wstring exe = prog / L"Varnix.exe";
};

TEST_F(ScriptEndToEnd, DeleteByScriptThenUndoBySessionNameInAnotherProcess) {
  test::Plant(root, {
                               {L"Alt\\notiz.tmp", test::Noise(3000, 1), FILE_ATTRIBUTE_READONLY},
                               {L"Alt\\Tief\\kopie.bak", test::Noise(500, 2), FILE_ATTRIBUTE_HIDDEN},
                               {L"Alt\\Tief\\leer.tmp", "", FILE_ATTRIBUTE_ARCHIVE},
                               {L"Alt\\bleibt.txt", "bleibt", 0},
                           });
  const test::TreeSnap before = test::SnapshotTree(root);

  WriteScript(L"LOESCHEN.VXP", L"; räumt die Testdaten auf\r\n"
                               L"Name Skripttest\r\n"
                               L"Sicherung 1\r\n"
                               L"Dateitypen TMP BAK\r\n"
                               L"Verzeichnisse " + root + L"\\Alt " + root + L"\\Alt\\Tief\r\n"
                               L"SucheDateien\r\n"
                               L"Markiere alle\r\n"
                               L"LöscheErgebnisse\r\n");
  WriteScript(L"ZURUECK.VXP", L"Wiederherstellen Skripttest\r\n");

  {
    test::Program p(exe, L"/S " + (prog / L"LOESCHEN"));
    EXPECT_EQ(p.Wait(60000), 0);
  }
  for (const wchar_t* gone : {L"\\Alt\\notiz.tmp", L"\\Alt\\Tief\\kopie.bak", L"\\Alt\\Tief\\leer.tmp"})
    ASSERT_EQ(::GetFileAttributesW((root + gone).c_str()), INVALID_FILE_ATTRIBUTES) << WideToUtf8(gone);
  EXPECT_EQ(test::ReadFileBytes(root + L"\\Alt\\bleibt.txt"), "bleibt");

  {
    // The undo asks as it does in its window and reports when it is done.
    test::Program p(exe, L"/S " + (prog / L"ZURUECK.vxp"));
    Answer(p, L"Sind Sie sicher?", IDOK);
    Answer(p, L"Fertig!", IDOK);
    EXPECT_EQ(p.Wait(60000), 0);
  }
  EXPECT_EQ(test::TreeDifferences(before, test::SnapshotTree(root)), std::vector<std::string>{});
}

}  // namespace
}  // namespace vx
