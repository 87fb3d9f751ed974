/*
 * Tests the backup store in a sandbox: naming archives and copies in the backup directory,
 * creating and booking that directory, checking a zip backup's data, and saving, restoring and
 * removing registry blocks in RegSave.INI. The fixture clears the drive balance around each test
 * and creates the backup directory, where the name tests expect their results. Occupy takes names
 * in it with files and folders. The registry tests write under HKEY_CURRENT_USER and compare
 * RegSave.INI byte by byte to show that a failed save leaves the file as it was.
 */
#include "varnix/log/backupstore.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

class BackupStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the booked space of all drives, so that directories booked by an earlier test do not
    // change the sums CheckBackupDirCreatesTheFoldersAndBooksThem checks.
    ClearBilanz(0);
    backup = sb.Path(L"Varnix\\BACKUP");
    test::MakeDirs(backup);
  }
  void TearDown() override { ClearBilanz(0); }
  // A name ending in a backslash becomes a directory (trailing backslash cut off); any other name
  // becomes a file holding "x". Both kinds take a name.
  void Occupy(const std::vector<std::wstring>& names) {
    for (const auto& n : names) {
      if (n.back() == L'\\')
        test::MakeDirs(backup + L"\\" + n.substr(0, n.size() - 1));
      else
        test::WriteFileBytes(backup + L"\\" + n, "x");
    }
  }
  test::Sandbox sb;
  std::wstring backup;
};

// Each case lists the names already taken, then the expected archive and copy name. Traces:
// SETUP.ZIP, setup000.zip and SETUP001.ZIP taken gives setup002.ZIP, so differing case still takes
// a name, as Windows file names ignore case. Programmierung.doc keeps only "Progr" before the
// counter. The directory Programm takes the copy name, so the dotless name gets a dot:
// Programm.000.
TEST_F(BackupStore, BackupNames) {
  struct Case {
    const char* what;
    std::vector<std::wstring> taken;
    const wchar_t* name;
    const wchar_t* zip;
    const wchar_t* copy;
  } cases[] = {
      {"free", {}, L"setup.exe", L"setup.ZIP", L"setup.exe"},
      {"archive name taken", {L"SETUP.ZIP"}, L"setup.exe", L"setup000.ZIP", L"setup.exe"},
      {"first numbers taken",
       {L"SETUP.ZIP", L"setup000.zip", L"SETUP001.ZIP"},
       L"setup.exe",
       L"setup002.ZIP",
       L"setup.exe"},
      {"five characters of the base",
       {L"Programmierung.ZIP"},
       L"Programmierung.doc",
       L"Progr000.ZIP",
       L"Programmierung.doc"},
      {"copy name taken", {L"readme.txt"}, L"readme.txt", L"readme.ZIP", L"readme.000"},
      {"copy names taken",
       {L"README.TXT", L"readme.000"},
       L"readme.txt",
       L"readme.ZIP",
       L"readme.001"},
      {"cut after the first dot",
       {L"archiv.tar.gz"},
       L"archiv.tar.gz",
       L"archiv.ZIP",
       L"archiv.000"},
      {"no dot", {L"Programm\\"}, L"Programm", L"Programm.ZIP", L"Programm.000"},
      {"a directory takes an archive name", {L"Daten.ZIP\\"}, L"Daten", L"Daten000.ZIP", L"Daten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty backup directory, so names left by the previous case take
    // nothing.
    test::RemoveTree(backup);
    test::MakeDirs(backup);
    Occupy(c.taken);
    EXPECT_EQ(ZipBackupName(c.name), backup + L"\\" + c.zip);
    EXPECT_EQ(CopyBackupName(c.name), backup + L"\\" + c.copy);
  }
}

TEST_F(BackupStore, NoNameWhenEveryNumberIsTaken) {
  std::vector<std::wstring> taken{L"setup.ZIP", L"setup.exe"};
  // Takes all 1000 numbered archive names and all 1000 numbered copy names, besides the plain
  // setup.ZIP and setup.exe. A buffer of 4 holds the three digits and the terminator.
  for (int n = 0; n <= 999; ++n) {
    wchar_t num[4];
    swprintf(num, 4, L"%03d", n);
    taken.push_back(std::wstring(L"setup") + num + L".ZIP");
    taken.push_back(std::wstring(L"setup.") + num);
  }
  Occupy(taken);
  EXPECT_EQ(ZipBackupName(L"setup.exe"), L"");
  EXPECT_EQ(CopyBackupName(L"setup.exe"), L"");
}

// The backup path contains a dot in "Prog.Files". Cutting after the first dot must apply to the
// file name alone: readme.txt becomes readme.000 inside the backup directory. The path's trailing
// backslash is dropped only to create the folders.
TEST_F(BackupStore, CopyNamesStayInTheBackupDirectoryWhateverDotsItsPathHas) {
  g_settings.BackupPath = sb.Path(L"Prog.Files\\Varnix\\BACKUP\\");
  test::MakeDirs(g_settings.BackupPath.substr(0, g_settings.BackupPath.size() - 1));
  test::WriteFileBytes(g_settings.BackupPath + L"readme.txt", "x");
  EXPECT_EQ(CopyBackupName(L"readme.txt"), g_settings.BackupPath + L"readme.000");
}

// Neither Neu nor Sicherung exists, so two folders are created, each booked as one allocation unit
// (measured on Neu) of backup space. Nothing goes into the ordinary session occupation.
TEST_F(BackupStore, CheckBackupDirCreatesTheFoldersAndBooksThem) {
  g_settings.BackupPath = sb.Path(L"Neu\\Sicherung\\");
  ASSERT_TRUE(CheckBackupDir());
  EXPECT_TRUE(DirExists(sb.Path(L"Neu\\Sicherung")));
  const std::int64_t unit = DirectoryEntrySize(sb.Path(L"Neu"));
  ASSERT_GT(unit, 0);
  const DriveBilanz& d = g_bilanz[BilanzDriveIndex(sb.Path(L""))];
  EXPECT_EQ(d.sessionBackupOccupied, 2 * unit);
  EXPECT_EQ(d.sessionOccupied, 0);
  ASSERT_TRUE(CheckBackupDir());  // exists: nothing more booked
  EXPECT_EQ(d.sessionBackupOccupied, 2 * unit);
}

// The file "Datei" is in the way, so BACKUP cannot be created below it. The first message is
// answered OK and the second Cancel. Only the second call sets CancelRequested. The message shows
// the path without its trailing backslash.
TEST_F(BackupStore, CheckBackupDirFailureIsToldAndCancelStopsTheAction) {
  test::WriteFileBytes(sb.Path(L"Datei"), "im Weg");
  g_settings.BackupPath = sb.Path(L"Datei\\BACKUP\\");
  sb.ui.AnswerMessage(MsgResult::Ok).AnswerMessage(MsgResult::Cancel);
  EXPECT_FALSE(CheckBackupDir());
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_FALSE(CheckBackupDir());
  EXPECT_TRUE(g_run.CancelRequested);
  ASSERT_EQ(sb.ui.shown.size(), 2u);
  EXPECT_EQ(sb.ui.shown[0].text, L"Das Sicherheitsverzeichnis\r\n" + sb.Path(L"Datei\\BACKUP") +
                                     L"\r\nkonnte nicht angelegt werden!");
  EXPECT_EQ(sb.ui.shown[0].title, L"Fehler");
}

// ---- RegSave.INI ------------------------------------------------------------------------

void FillKey(const std::wstring& path) {
  // Covers the default value (empty name), REG_EXPAND_SZ, a multi-string, DWORD and QWORD, 5000
  // binary bytes, 2000 non-ASCII characters and a string with a line break.
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path, L"", MakeRegStringData(L"Standard")));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path, L"Pfad",
                                MakeRegStringData(L"%ProgramFiles%\\Firma", REG_EXPAND_SZ)));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path, L"Liste",
                                MakeRegMultiStringData({L"eins", L"zwei drei"})));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path + L"\\Optionen", L"Anzahl",
                                RegValueData{REG_DWORD, {7, 0, 0, 0}}));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path + L"\\Optionen", L"Roh",
                                RegValueData{REG_BINARY, std::vector<BYTE>(5000, 0x5A)}));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path + L"\\Optionen", L"Lang",
                                MakeRegStringData(std::wstring(2000, L'ä'))));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path + L"\\Optionen", L"Zeilen",
                                MakeRegStringData(L"eins\r\nzwei")));
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, path + L"\\Optionen", L"Q",
                                RegValueData{REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}}));
  // Creates the empty nested keys Leer\AuchLeer. A restore must bring these back even though they
  // hold no values.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, path + L"\\Leer\\AuchLeer", L"", L"", 0));
}

// A zip backup is trusted only when its data inflates to what it claims: an
// archive whose directory is intact but whose data was damaged on the way to
// the disk must not let the original be deleted.
TEST_F(BackupStore, ArchiveWithDamagedDataDoesNotHoldTheTree) {
  const std::wstring file = sb.Path(L"daten.txt");
  std::string text;
  // 400 differing lines give compressed data long enough that the flipped byte lies inside it.
  for (int i = 0; i < 400; ++i) text += "Zeile " + std::to_string(i * 7919) + "\r\n";
  test::WriteFileBytes(file, text);
  const std::wstring archive = backup + L"\\daten.zip";
  ASSERT_TRUE(ZipCreate(archive, {file}, false, 5).Ok());
  const std::vector<TreeItem> tree{{L"daten.txt", false, static_cast<std::int64_t>(text.size()),
                                    ::GetFileAttributesW(file.c_str())}};
  EXPECT_TRUE(ArchiveHoldsTree(archive, tree));

  std::string bytes = test::ReadFileBytes(archive);
  // The offset counts the zip format's fixed 30-byte local header and the 9 characters of
  // "daten.txt". The byte then lies 40 bytes into the data, while the central directory at the end
  // stays untouched.
  bytes[30 + 9 + 40] ^= 0x55;  // inside the compressed data, after the local header
  test::WriteFileBytes(archive, bytes);
  std::vector<ZipEntry> entries;
  // Listing reads only the directory, so only inflating the data and checking its length and
  // CRC-32 can reveal the damage.
  ASSERT_TRUE(ZipList(archive, entries).Ok()) << "the directory is still intact";
  EXPECT_FALSE(ArchiveHoldsTree(archive, tree));
}

TEST_F(BackupStore, SavedKeysComeBackWholeWithEmptyKeysAndEveryType) {
  const std::wstring key = L"Software\\Firma\\Produkt";
  FillKey(key);
  auto before = ReadRegTree(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(before);
  // The two subkeys are Optionen and Leer. AuchLeer lies below Leer.
  ASSERT_EQ(before->subkeys.size(), 2u);

  auto block = SaveRegKey(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(block);
  // The first save of a key is named after the root abbreviation and the subkey.
  EXPECT_EQ(*block, L"HCU\\" + key);
  ASSERT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, key), ERROR_SUCCESS);

  EXPECT_EQ(RestoreRegKey(*block), kRegRestored);
  auto after = ReadRegTree(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(after);
  // The whole tree must compare equal after the restore: every value's type and data, and the
  // empty subkeys too.
  EXPECT_EQ(*after, *before);

  // An empty key is a key too.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\NurLeer", L"", L"", 0));
  auto empty = SaveRegKey(HKEY_CURRENT_USER, L"Software\\NurLeer");
  ASSERT_TRUE(empty);
  ASSERT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\NurLeer"), ERROR_SUCCESS);
  EXPECT_EQ(RestoreRegKey(*empty), kRegRestored);
  EXPECT_TRUE(ReadRegTree(HKEY_CURRENT_USER, L"Software\\NurLeer"));
}

TEST_F(BackupStore, ASecondSaveOfTheSameKeyKeepsTheFirst) {
  const std::wstring key = L"Software\\Zweimal";
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Stand", L"eins", REG_SZ));
  auto first = SaveRegKey(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Stand", L"zwei", REG_SZ));
  auto second = SaveRegKey(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(first && second);
  // The second block for the same key gets "\\2" appended, so the first block stays. Each block
  // restores the state it saved: "eins", then "zwei".
  EXPECT_EQ(*second, L"HCU\\" + key + L"\\\\2");

  ASSERT_EQ(RestoreRegKey(*first), kRegRestored);
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, key, L"Stand", L""), L"eins");
  ASSERT_EQ(RestoreRegKey(*second), kRegRestored);
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, key, L"Stand", L""), L"zwei");

  EXPECT_TRUE(DeleteRegSaveBlock(*first));
  EXPECT_EQ(RestoreRegKey(*first), kRegBlockMissing);
  EXPECT_EQ(RestoreRegKey(*second), kRegRestored);
  EXPECT_TRUE(DeleteRegSaveBlock(*second));
  // Removing the last block deletes RegSave.INI itself.
  EXPECT_FALSE(FileExists(RegSavePath()));  // nothing left
  EXPECT_EQ(RestoreRegKey(*second), kRegBlockMissing);
}

// Saves fail for a subkey name of non-Latin characters, a value name containing a tab, and a key
// that does not exist. None of these may change RegSave.INI, checked against its bytes after the
// one good save.
TEST_F(BackupStore, AKeyThatCannotBeWrittenAsItIsIsNotSaved) {
  const std::wstring key = L"Software\\Firma";
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"a", L"b", REG_SZ));
  auto ok = SaveRegKey(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(ok);
  const std::string before = test::ReadFileBytes(RegSavePath());
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key + L"\\\u0416\u0416", L"x", L"y", REG_SZ));
  EXPECT_FALSE(SaveRegKey(HKEY_CURRENT_USER, key));
  ASSERT_TRUE(
      WriteRegValueData(HKEY_CURRENT_USER, L"Software\\Tab", L"a\tb", MakeRegStringData(L"")));
  EXPECT_FALSE(SaveRegKey(HKEY_CURRENT_USER, L"Software\\Tab"));
  EXPECT_FALSE(SaveRegKey(HKEY_CURRENT_USER, L"Software\\GibtEsNicht"));
  EXPECT_EQ(test::ReadFileBytes(RegSavePath()), before);
}

TEST_F(BackupStore, BlockOfAnRkRecord) {
  // Without field 3 the block is "<abbreviation>\<subkey>". A present field 3 is taken as it is,
  // and an empty one means no backup was made.
  EXPECT_EQ(RegSaveBlockOfRecord({L"HLM", L"Software\\A"}), L"HLM\\Software\\A");
  EXPECT_EQ(RegSaveBlockOfRecord({L"HLM", L"Software\\A", L"HLM\\Software\\A\\\\2"}),
            L"HLM\\Software\\A\\\\2");
  EXPECT_EQ(RegSaveBlockOfRecord({L"HLM", L"Software\\A", L""}), L"");
}

}  // namespace
}  // namespace vx
