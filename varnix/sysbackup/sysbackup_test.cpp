// Saving, deleting and restoring system backups in a sandbox: the Windows
// directory and a scratch folder standing in for the root of drive C.
#include "varnix/sysbackup/sysbackup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/zipnames.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using test::WriteArchiveWithNames;

// Uses EXPECT, not ASSERT, so a listing that fails is reported with the archive path and the test
// goes on. The names come back in archive order, which the callers compare as exact lists.
std::vector<std::wstring> EntryNames(const std::wstring& archive) {
  std::vector<ZipEntry> entries;
  EXPECT_TRUE(ZipList(archive, entries).Ok()) << WideToUtf8(archive);
  std::vector<std::wstring> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  return names;
}

// Each test gets a sandbox holding the Windows directory and a scratch folder that SysSaveDosRoot
// points at. Config.SYS and OLDSYS.BAT therefore land inside the sandbox.
class SysBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogSession();
    dos = box.Path(L"C");
    test::MakeDirs(dos);
    // Must run before any SysSave call, because SysSaveFiles builds the DOS files' paths from this
    // root.
    SetSysSaveDosRoot(dos);
    // Standard files that exist: the registry files (hidden, system,
    // read-only as Windows keeps them), WIN.INI, System.INI, Config.SYS.
    test::WriteWithAttributes(Win(L"System.Dat"), "SYSTEM-DAT", kHsr);
    test::WriteWithAttributes(Win(L"User.Dat"), "USER-DAT", kHsr);
    test::WriteFileBytes(Win(L"WIN.INI"), "[windows]\r\nload=\r\n");
    test::WriteFileBytes(Win(L"System.INI"), "[boot]\r\nshell=Explorer.exe\r\n");
    // Config.SYS is the only DOS start file created. Autoexec.BAT and the others are absent, so
    // only five of the nine standard files take part.
    test::WriteFileBytes(dos + L"\\Config.SYS", "FILES=40\r\n");
    // Eigenes\Notizen.txt is the one existing user file. WithUserFiles also lists Fehlt.txt, which
    // is never created and so is selected but never saved.
    test::MakeDirs(box.Path(L"Eigenes"));
    test::WriteFileBytes(box.Path(L"Eigenes\\Notizen.txt"), "eigene Datei");
  }
  void TearDown() override {
    SetSysSaveDosRoot(L"");
    ResetLogSession();
  }
  std::wstring Win(const std::wstring& name) const { return g_sys.WindowsDir + L"\\" + name; }
  // Leaves stdFlags at 4095, so every standard file that exists takes part.
  SysSaveSelection WithUserFiles() const {
    SysSaveSelection s;
    s.userFiles = {box.Path(L"Eigenes\\Notizen.txt"), box.Path(L"Eigenes\\Fehlt.txt")};
    return s;
  }
  // A missing backup records a nonfatal failure and returns an empty SysBackup, so the test goes
  // on without crashing.
  SysBackup Backup(const std::wstring& name) const {
    for (const SysBackup& b : ListSysBackups())
      if (b.name == name) return b;
    ADD_FAILURE() << "no backup " << WideToUtf8(name);
    return {};
  }
  std::string LogText() const { return test::ReadFileBytes(g_sys.LogFile); }

  static constexpr DWORD kHsr = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
  test::Sandbox box;
  std::wstring dos;
};

TEST_F(SysBackupTest, SaveHoldsExactlyTheSelectedFilesThatExist) {
  box.ui.AnswerInput(L"Erste");
  ASSERT_TRUE(SaveSystem(WithUserFiles(), L""));
  // Only the input box is shown, because no archive of that name exists yet and so there is no
  // overwrite question.
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].text,
            L"Bitte geben Sie eine Bezeichnung für die anzufertigende Systemsicherung ein");
  EXPECT_EQ(box.ui.shown[0].title, L"Systemsicherung");
  const std::wstring archive = SysSaveDir() + L"Erste.ZIP";
  // The entries come in SysSaveFiles order: the standard files first, then the user files.
  // Fehlt.txt and the absent standard files are left out.
  EXPECT_EQ(EntryNames(archive), (std::vector<std::wstring>{L"System.Dat", L"User.Dat", L"WIN.INI",
                                                             L"System.INI", L"Config.SYS",
                                                             L"Notizen.txt"}));
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ZipTest(archive, entries).Ok());
  EXPECT_EQ(test::Attributes(Win(L"System.Dat")) & kHsr, kHsr) << "attributes put back";
  EXPECT_EQ(test::Attributes(Win(L"User.Dat")) & kHsr, kHsr);

  // WIN.INI (bit 4) and System.Dat (bit 1) deselected.
  SysSaveSelection s;
  // 4095 & ~4 & ~1 = 4090. This clears standard file 1 (value 1, System.Dat) and standard file 3
  // (value 4, WIN.INI).
  s.stdFlags = 4095 & ~4 & ~1;
  box.ui.AnswerInput(L"Zweite");
  // Even with the preset "Skript" the input box is shown, and the archive takes the answered name
  // "Zweite".
  ASSERT_TRUE(SaveSystem(s, L"Skript"));
  EXPECT_EQ(box.ui.shown.back().kind, L"InputBox");
  EXPECT_EQ(EntryNames(SysSaveDir() + L"Zweite.ZIP"),
            (std::vector<std::wstring>{L"User.Dat", L"System.INI", L"Config.SYS"}));
  EXPECT_EQ(ListSysBackups().size(), 2u);
  // The archive has just been written, so whole days since its date come to 0.
  EXPECT_EQ(Backup(L"Erste").ageDays, 0);
}

TEST_F(SysBackupTest, NameQuestionsInvalidExistingAndCancel) {
  box.ui.AnswerInput(L"Alt");
  ASSERT_TRUE(SaveSystem({}, L""));
  // The changed WIN.INI makes a rewritten archive differ byte for byte from the snapshot taken
  // next.
  test::WriteFileBytes(Win(L"WIN.INI"), "[windows]\r\nneu=1\r\n");
  const std::string before = test::ReadFileBytes(SysSaveDir() + L"Alt.ZIP");

  // An invalid name is told and asked again; an existing one: No asks again,
  // Cancel ends without touching the archive.
  box.ui.AnswerInput(L"a/b").AnswerInput(L"Alt")
      .AnswerMessage(MsgResult::No).AnswerInput(L"Alt").AnswerMessage(MsgResult::Cancel);
  EXPECT_FALSE(SaveSystem({}, L""));
  // shown[0] is the first save's input box. The second call then adds [1] the input "a/b", [2] the
  // invalid-name message, [3] the input "Alt", [4] the overwrite question (No), [5] the input
  // "Alt" and [6] the question again (Cancel).
  EXPECT_EQ(box.ui.shown[2].title, L"Ungültiger Name");
  EXPECT_EQ(box.ui.shown[4].text,
            L"Eine Sicherung mit der Bezeichnung\r\nAlt\r\nexistiert bereits!\r\nSoll sie überschrieben werden?");
  EXPECT_EQ(box.ui.shown[4].title, L"Sicherung vorhanden");
  EXPECT_EQ(box.ui.shown[4].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(test::ReadFileBytes(SysSaveDir() + L"Alt.ZIP"), before);

  // Yes replaces it, without backup copy or log record.
  box.ui.AnswerInput(L"Alt").AnswerMessage(MsgResult::Yes);
  EXPECT_TRUE(SaveSystem({}, L""));
  EXPECT_NE(test::ReadFileBytes(SysSaveDir() + L"Alt.ZIP"), before);
  EXPECT_EQ(LogText().find("FD="), std::string::npos);

  // An empty answer to the name box ends the save with false.
  box.ui.AnswerInput(L"");
  EXPECT_FALSE(SaveSystem({}, L""));
}

TEST_F(SysBackupTest, DeletingTheLastBackupRemovesTheDirectory) {
  box.ui.AnswerInput(L"Eins");
  ASSERT_TRUE(SaveSystem({}, L""));
  box.ui.AnswerInput(L"Zwei");
  ASSERT_TRUE(SaveSystem({}, L""));

  box.ui.AnswerMessage(MsgResult::No);
  EXPECT_FALSE(DeleteSysBackup(Backup(L"Eins")));
  EXPECT_EQ(ListSysBackups().size(), 2u);
  EXPECT_EQ(box.ui.shown.back().title, L"Sicherung löschen");
  // rfind(prefix, 0) == 0 is a starts-with test. The full text goes on with the backup's date.
  EXPECT_EQ(box.ui.shown.back().text.rfind(L"Soll die Systemsicherung vom\r\n", 0), 0u);

  box.ui.AnswerMessage(MsgResult::Yes);
  EXPECT_TRUE(DeleteSysBackup(Backup(L"Eins")));
  // The directory stays while "Zwei" is still in it.
  EXPECT_TRUE(DirExists(SysSaveDir()));
  box.ui.AnswerMessage(MsgResult::Yes);
  EXPECT_TRUE(DeleteSysBackup(Backup(L"Zwei")));
  // Collects every dialog title and text so a failure of the next check shows what the user was
  // told.
  std::string seen;  // what was said, for a failure
  for (const auto& m : box.ui.shown) seen += WideToUtf8(m.title + L": " + m.text) + "\n";
  EXPECT_FALSE(DirExists(SysSaveDir())) << seen << LogText();
  // A log record carrying "PD=" is expected after the last deletion.
  EXPECT_NE(LogText().find("PD="), std::string::npos);
}

TEST_F(SysBackupTest, RestoreUnpacksAndWritesTheRenameListAndBatchFile) {
  box.ui.AnswerInput(L"Stand");
  ASSERT_TRUE(SaveSystem(WithUserFiles(), L""));
  // Created after the backup: takes part now but is not in the archive, so it
  // must stay out of the lists (a rename without source would lose it). The
  // same for a user file added later under the name of a saved one: the
  // unpacked WIN.INI belongs to the Windows directory only.
  test::WriteFileBytes(dos + L"\\Autoexec.BAT", "@ECHO OFF\r\n");
  // Autoexec.BAT now exists and Eigenes\WIN.INI is added as a user file. Both take part now, but
  // neither was saved.
  SysSaveSelection sel = WithUserFiles();
  test::WriteFileBytes(box.Path(L"Eigenes\\WIN.INI"), "fremd");
  sel.userFiles.push_back(box.Path(L"Eigenes\\WIN.INI"));

  // The field carries a trailing "\", and the closing message quotes the directory with that "\".
  const std::wstring temp = box.Path(L"Wieder");
  std::wstring field = temp + L"\\";
  box.ui.shown.clear();
  // The first question, titled "System wiederherstellen", is answered No and the restore still
  // goes on. Cancel answers the closing restart question, which gives Prepared rather than
  // Restart.
  box.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Cancel);
  EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, sel), RestoreOutcome::Prepared);
  EXPECT_EQ(box.ui.shown[0].title, L"System wiederherstellen");
  EXPECT_EQ(box.ui.shown.back().title, L"Windows-Neustart");
  EXPECT_EQ(box.ui.shown.back().text.rfind(L"Die Einstellung des alten Systems ist nun in " + temp +
                                               L"\\ vorbereitet.\r\n",
                                           0),
            0u);
  EXPECT_EQ(test::ReadFileBytes(temp + L"\\System.Dat"), "SYSTEM-DAT");
  EXPECT_EQ(test::ReadFileBytes(temp + L"\\Notizen.txt"), "eigene Datei");

  const std::wstring t = temp + L"\\", w = g_sys.WindowsDir + L"\\", d = dos + L"\\",
                     u = box.Path(L"Eigenes") + L"\\";
  std::wstring ini = L"[Rename]\r\n";
  std::wstring bat = L"Rem  ** System aus Varnix-Sicherung wiederherstellen **\r\n";
  // Expected rename lines in file order, one per archived file, each moving the unpacked copy in
  // temp to its original directory. Autoexec.BAT and Eigenes\WIN.INI are missing, which proves
  // that sources are taken only from the archive.
  for (const auto& [dir, name] : std::vector<std::pair<std::wstring, std::wstring>>{
           {w, L"System.Dat"}, {w, L"User.Dat"}, {w, L"WIN.INI"}, {w, L"System.INI"},
           {d, L"Config.SYS"}, {u, L"Notizen.txt"}}) {
    ini += dir + name + L" = " + t + name + L"\r\n";
    bat += L"XCopy " + t + name + L" " + dir + name + L" /R\r\n";
  }
  // The NUL lines come after the renames. They delete OLDSYS.BAT and the temp directory once the
  // files have moved.
  ini += L"NUL= " + d + L"OLDSYS.BAT\r\nNUL= " + t + L"\r\n";
  // The batch file cleans up in the same order: first the temp tree, then WinINIT.INI, then the
  // batch file itself.
  bat += L"DelTree " + t + L"\r\nDel " + w + L"WinINIT.INI\r\nDel " + d + L"OLDSYS.BAT\r\n";
  EXPECT_EQ(Utf8ToWide(test::ReadFileBytes(Win(L"WinINIT.INI"))), ini);
  EXPECT_EQ(Utf8ToWide(test::ReadFileBytes(d + L"OLDSYS.BAT")), bat);

  // Pending now: Cancel keeps it, OK deletes it.
  box.ui.AnswerMessage(MsgResult::Cancel);
  // The leftover WinINIT.INI is asked about first, and with only one answer queued nothing further
  // is shown.
  EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, sel), RestoreOutcome::PendingKept);
  EXPECT_EQ(box.ui.shown.back().title, L"WinINIT.INI existiert!");
  EXPECT_EQ(box.ui.shown.back().buttons, MsgButtons::OkCancel);
  EXPECT_TRUE(FileExists(Win(L"WinINIT.INI")));
  box.ui.AnswerMessage(MsgResult::Ok);
  EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, sel), RestoreOutcome::PendingDeleted);
  EXPECT_FALSE(FileExists(Win(L"WinINIT.INI")));

  // The temp directory is not empty now: No stops, Yes goes on; OK asks for
  // the restart.
  box.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::No);
  EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, sel), RestoreOutcome::TempInUse);
  EXPECT_EQ(box.ui.shown.back().title, L"Verzeichnis existiert!");
  EXPECT_FALSE(FileExists(Win(L"WinINIT.INI")));
  box.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Yes).AnswerMessage(MsgResult::Ok);
  // In order: No to the first question, Yes to reuse temp, Ok to the restart question.
  EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, sel), RestoreOutcome::Restart);
}

TEST_F(SysBackupTest, UnusableTemporaryDirectoriesAreRefused) {
  box.ui.AnswerInput(L"Stand");
  ASSERT_TRUE(SaveSystem({}, L""));
  // Refused fields: the drive alone, its root, empty, a bare relative name, the Windows directory,
  // a path with "..", and the first three characters of the sandbox path (its drive root).
  const std::wstring cases[] = {L"C:", L"C:\\", L"", L"X", g_sys.WindowsDir,
                                box.Path(L"a\\..\\b"), box.dir.Path().substr(0, 3)};
  for (const std::wstring& c : cases) {
    std::wstring field = c;
    EXPECT_EQ(RestoreSystem(Backup(L"Stand"), field, {}), RestoreOutcome::BadTempDir) << WideToUtf8(c);
    EXPECT_EQ(field, L"C:\\SysSave");
    EXPECT_EQ(box.ui.shown.back().text, L"Bitte geben Sie ein Unterverzeichnis für die Sicherung an!");
    EXPECT_EQ(box.ui.shown.back().title, L"Ungültiges Verzeichnis");
  }
  // No refused case gets as far as writing the rename list.
  EXPECT_FALSE(FileExists(Win(L"WinINIT.INI")));
}

// The rename list is carried out unasked at the next start: an archive with
// any entry that is not one of the backup's files is refused before anything
// is unpacked or written.
TEST_F(SysBackupTest, HostileArchivesAreRefusedWithNothingWritten) {
  // These cover parent steps with either slash, drive-qualified and rooted names, a subdirectory,
  // an unknown file, a second entry differing only in case, a trailing slash, and an archive with
  // no entries.
  const std::vector<std::vector<std::wstring>> hostile = {
      {L"WIN.INI", L"../WIN.INI"},
      {L"WIN.INI", L"..\\System.INI"},
      {L"C:/WIN.INI"},
      {L"C:WIN.INI"},
      {L"/WIN.INI"},
      {L"Unter/WIN.INI"},
      {L"WIN.INI", L"Fremd.exe"},
      {L"WIN.INI", L"win.ini"},
      {L"WIN.INI/"},
      {},
  };
  // No save runs in this test, so the backup directory has to exist before the archive is written
  // into it.
  test::MakeDirs(SysSaveDir());
  const std::wstring temp = box.Path(L"Wieder");
  for (const auto& names : hostile) {
    SCOPED_TRACE(names.empty() ? "leer" : WideToUtf8(names.back()));
    WriteArchiveWithNames(SysSaveDir() + L"Boese.ZIP", names);
    std::wstring field = temp;
    // Answers the first restore question, as in the restore test. The refusal comes after it.
    box.ui.AnswerMessage(MsgResult::No);
    EXPECT_EQ(RestoreSystem(Backup(L"Boese"), field, WithUserFiles()), RestoreOutcome::Failed);
    EXPECT_EQ(box.ui.shown.back().title, L"System wiederherstellen");
    EXPECT_EQ(box.ui.shown.back().text.rfind(L"Die Sicherung kann nicht wiederhergestellt werden:", 0), 0u);
    // The temp directory is never created, which shows that the check comes before anything is
    // unpacked.
    EXPECT_FALSE(DirExists(temp));
    EXPECT_FALSE(FileExists(Win(L"WinINIT.INI")));
    EXPECT_FALSE(FileExists(dos + L"\\OLDSYS.BAT"));
  }
  // The bare names of standard and user files pass, whatever their case.
  std::vector<ZipEntry> ok(3);
  ok[0].name = L"win.ini";
  ok[1].name = L"IO.SYS";
  ok[2].name = L"Notizen.txt";
  EXPECT_EQ(CheckRestoreEntries(ok, SysSaveFiles(WithUserFiles().userFiles)), L"");
}

TEST_F(SysBackupTest, SelectionIsKeptInTheSettingsFile) {
  SysSaveSelection s;
  // 4095 & ~4 = 4091, which deselects standard file 3.
  s.stdFlags = 4095 & ~4;
  s.userFiles = {L"D:\\Daten\\a.txt", L"D:\\b.ini"};
  SaveSysSaveSelection(s);
  EXPECT_EQ(LoadSysSaveSelection(), s);
  // With one user file fewer, a stale UserFiles2 left in the section would be read back, since the
  // list only ends at the first missing number.
  s.userFiles.pop_back();
  SaveSysSaveSelection(s);
  EXPECT_EQ(LoadSysSaveSelection(), s) << "the section is rewritten whole";
  EXPECT_EQ(LoadSysSaveSelection().userFiles.size(), 1u);
}

}  // namespace
}  // namespace vx
