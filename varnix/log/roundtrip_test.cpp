// Round trips through the real deletion operations and the undo engine: each
// item is deleted with its backup and log record, then the session is restored
// from the log as a script does (UndoSession), and the item must be back
// exactly as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/backupstore.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/undo.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using test::Noise;
using test::WriteWithAttributes;

constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// kKept limits the attribute check after restore to these three bits, so any other bits a written
// or restored file carries do not enter the comparison.
constexpr wchar_t kSession[] = L"Aufräumen";
// The session text as it appears in the log's SN= line and as UndoSession is given it; the log
// record for the first session named kSession carries the suffix " (1)".
constexpr wchar_t kSessionText[] = L"Aufräumen (1)";

class RoundTrip : public testing::Test {
 protected:
  // Runs before each test: clears the log session and the balance, and switches on backups and ZIP
  // backups so that every deletion leaves a backup for the undo to consume.
  RoundTrip() {
    ResetLogSession();
    ClearBilanz(0);
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = 1;
    g_logSession.SessionName = kSession;
  }
  // Resetting again keeps one test's global log state out of the next.
  ~RoundTrip() override { ResetLogSession(); }

  // Maps a relative path into the test's sandbox.
  std::wstring P(std::wstring_view rel) const { return box.Path(rel); }
  // BackupPath ends in a backslash (the last test appends a file name to it directly); the
  // trailing backslash is stripped so that DirExists tests the directory itself.
  std::wstring BackupDir() const {
    std::wstring dir = g_settings.BackupPath;
    RemoveBackslash(dir);
    return dir;
  }

  // Parses, in log order, every line that starts with code; tests pair record i with the i-th
  // deletion they made.
  std::vector<LogRecord> Records(std::wstring_view code) const {
    std::vector<LogRecord> out;
    for (const std::wstring& line : ReadLog().lines)
      if (line.starts_with(code)) out.push_back(ParseLogLine(line));
    return out;
  }

  // Restores the test's session from the log file and checks that every record
  // left the log, the restore's own lines came in and the report said so.
  void UndoAll() {
    // Pre-answers the confirmation that UndoSession asks for, so the restore runs without a user.
    box.ui.AnswerConfirm(true);
    ASSERT_TRUE(UndoSession(kSessionText));
    const std::vector<std::wstring> lines = ReadLog().lines;
    for (const std::wstring& line : lines)
      for (const wchar_t* code : {L"FD=", L"PD=", L"IE=", L"IS=", L"RK=", L"RV=", L"ER="})
        EXPECT_FALSE(line.starts_with(code)) << "left in the log: " << WideToUtf8(line);
    // Guards the indexing below; the restore must end the log with its own three lines DA=, SN=
    // and AC=.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], L"DA=" + TodayShortDate());
    EXPECT_EQ(lines[lines.size() - 2], std::wstring(L"SN=") + kSessionText);
    EXPECT_EQ(lines.back(), std::wstring(L"AC=Wiederherstellung\u00FF") + kSessionText);
    ASSERT_FALSE(box.ui.shown.empty());
    EXPECT_EQ(box.ui.shown.back().title, L"Fertig!");
    EXPECT_TRUE(box.ui.shown.back().text.starts_with(
        L"Die markierten Aktionen wurden wiederhergestellt!"))
        << WideToUtf8(box.ui.shown.back().text);
  }

  test::Sandbox box;
};

TEST_F(RoundTrip, FilesComeBackByteForByteWithTheirAttributes) {
  struct Case {
    const wchar_t* name;
    size_t size;
    DWORD attributes;
    // FD= records keep the chosen backup kind in their fourth field (fields[3]).
    const wchar_t* kind;  // backup kind the deletion must have chosen
  } cases[] = {
      {L"klein.txt", 1000, 0, L"C"},
      {L"gross.dat", 20000, 0, L"Z"},
      {L"paket.zip", 5000, 0, L"C"},
      {L"schutz.cfg", 300, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, L"C"},
      {L"system.bin", 4000, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       L"Z"},
      {L"leer.log", 0, 0, L"C"},
  };
  test::MakeDirs(P(L"App\\Daten"));
  // Each file gets noise from its own seed; resetting seed to 1 at the check regenerates the same
  // bytes, so file i is compared against exactly what was written to it.
  unsigned seed = 1;
  for (const Case& c : cases) {
    WriteWithAttributes(P(L"App\\Daten\\") + c.name, Noise(c.size, seed++), c.attributes);
    ASSERT_TRUE(DelFile(P(L"App\\Daten\\") + c.name, L"")) << WideToUtf8(c.name);
  }
  // One FD= record per deleted file, in deletion order, so records[i] belongs to cases[i].
  const auto records = Records(L"FD=");
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].fields[3], cases[i].kind) << WideToUtf8(cases[i].name);

  UndoAll();
  seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    const std::wstring path = P(L"App\\Daten\\") + c.name;
    EXPECT_EQ(test::ReadFileBytes(path), Noise(c.size, seed++));
    // Only kKept bits are compared, so the expected attributes for plain files are 0.
    EXPECT_EQ(test::Attributes(path) & kKept, c.attributes);
  }
  // Every backup was consumed, and the backup directory, then empty, removed.
  EXPECT_FALSE(DirExists(BackupDir()));
}

TEST_F(RoundTrip, DirectoryTreesComeBackFromArchiveAndFromCopy) {
  const std::wstring roots[] = {P(L"Programme\\Gepackt"), P(L"Programme\\Kopiert")};
  test::TreeSnap before[2];
  for (int i = 0; i < 2; ++i) {
    // The first root is backed up as an archive, the second as a copy; both paths of DelDir's
    // backup are exercised.
    g_settings.ZIPBackup = i == 0;
    const std::wstring& root = roots[i];
    test::MakeDirs(root + L"\\Sub\\Tief");
    test::MakeDirs(root + L"\\Leer");
    test::WriteFileBytes(root + L"\\a.txt", Noise(3000, 1));
    WriteWithAttributes(root + L"\\Sub\\b.dat", Noise(100, 2), FILE_ATTRIBUTE_READONLY);
    WriteWithAttributes(root + L"\\Sub\\Tief\\c.bin", Noise(7000, 3), FILE_ATTRIBUTE_HIDDEN);
    test::WriteFileBytes(root + L"\\Sub\\null.txt", "");
    before[i] = test::SnapshotTree(root);
    // Seven items: a.txt, Sub and Leer at the top, b.dat, null.txt and Tief under Sub, and c.bin
    // under Tief.
    ASSERT_EQ(before[i].items.size(), 7u);
    ASSERT_TRUE(DelDir(root, false));
    ASSERT_FALSE(DirExists(root));
  }
  const auto records = Records(L"PD=");
  ASSERT_EQ(records.size(), 2u);
  // fields[4] of a PD= record is the backup location: a .zip file for the archived tree, a
  // directory for the copied one.
  EXPECT_TRUE(EndsWithNoCase(records[0].fields[4], L".zip")) << WideToUtf8(records[0].fields[4]);
  EXPECT_TRUE(DirExists(records[1].fields[4])) << WideToUtf8(records[1].fields[4]);

  UndoAll();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(WideToUtf8(roots[i]));
    const test::TreeSnap after = test::SnapshotTree(roots[i]);
    // An empty list of differences means names, contents and attributes match the snapshot taken
    // before deletion.
    EXPECT_EQ(test::TreeDifferences(before[i], after), std::vector<std::string>{});
  }
  EXPECT_FALSE(DirExists(BackupDir()));
}

TEST_F(RoundTrip, IniEntryTextLinesAndSection) {
  // The INI file as the profile functions write it, so that their rewriting
  // alone changes nothing; the entry is the last of its section and the section
  // the last of the file, where the profile functions put them back.
  const std::wstring ini = P(L"WINDOWS\\app.ini");
  const std::string iniBytes =
      "[Allgemein]\r\nPfad=C:\\App\r\nModus=\"schnell\"\r\n[Fenster]\r\nX=10\r\nY=20\r\n";
  test::WriteFileBytes(ini, iniBytes);
  struct TextFile {
    const wchar_t* name;
    std::string bytes;
    // Line numbers count from 1: "SET PATH=C:\\APP" is the second line of autoexec.bat.
    long long line;
    const wchar_t* text;
  } texts[] = {
      {L"autoexec.bat", "@ECHO OFF\r\nSET PATH=C:\\APP\r\nPROMPT $P$G\r\n", 2, L"SET PATH=C:\\APP"},
      {L"config.sys", "DEVICE=C:\\APP\\TREIBER.SYS\r\nFILES=40\r\n", 1,
       L"DEVICE=C:\\APP\\TREIBER.SYS"},
      {L"liesmich.txt", "eins\ngrüße\ndrei\n", 3, L"drei"},
  };
  for (const TextFile& t : texts) test::WriteFileBytes(P(t.name), t.bytes);

  // Section names appear with brackets here and without them in the last test; both forms are
  // accepted.
  ASSERT_TRUE(DelIniEntry(L"[Allgemein]", L"Modus", L"schnell", true, ini));
  for (const TextFile& t : texts) ASSERT_TRUE(DelIniLine(t.line, t.text, P(t.name)));
  ASSERT_TRUE(DelIniSection(ini, L"Fenster"));
  // The default "-" is returned only when the key is absent, proving the entry was removed.
  ASSERT_EQ(ReadIniString(ini, L"Allgemein", L"Modus", L"-"), L"-");
  ASSERT_TRUE(ReadIniSection(ini, L"Fenster").empty());

  UndoAll();
  EXPECT_EQ(test::ReadFileBytes(ini), iniBytes);
  for (const TextFile& t : texts) EXPECT_EQ(test::ReadFileBytes(P(t.name)), t.bytes) << WideToUtf8(t.name);
  // Backup.INI gave the section back and, holding nothing more, went.
  EXPECT_FALSE(FileExists(BackupIniPath()));
}

// An application's removal deletes its WIN.INI line and then its section,
// empty by then: the empty section's backup must be there for the undo.
TEST_F(RoundTrip, SectionEmptiedBeforeItsDeletionComesBack) {
  const std::wstring ini = P(L"WINDOWS\\app.ini");
  const std::string iniBytes = "[Allgemein]\r\nModus=1\r\n[App]\r\nPfad=C:\\App\r\n";
  test::WriteFileBytes(ini, iniBytes);
  // Removes the only entry of [App]; the next call then deletes an already empty section.
  ASSERT_TRUE(DelIniEntry(L"[App]", L"Pfad", L"C:\\App", true, ini));
  ASSERT_TRUE(DelIniSection(ini, L"App"));
  ASSERT_EQ(test::ReadFileBytes(ini), "[Allgemein]\r\nModus=1\r\n");

  UndoAll();
  // Both the section header and its entry come back, in their original place and bytes.
  EXPECT_EQ(test::ReadFileBytes(ini), iniBytes);
  EXPECT_FALSE(FileExists(BackupIniPath()));
}

TEST_F(RoundTrip, RegistryValuesKeepTheirTypeAndEveryByte) {
  const std::wstring key = L"Software\\Firma\\Produkt";
  struct Case {
    const wchar_t* name;
    // Each case pairs a value name with its type and raw bytes; the set covers string, number,
    // binary, expandable, multi-string and 64-bit types, the unnamed default value, a non-ASCII
    // name and a string holding CRLF.
    RegValueData data;
  } cases[] = {
      {L"Pfad", MakeRegStringData(L"C:\\Programme\\Produkt\\produkt.exe")},
      {L"Anzahl", {REG_DWORD, {0x78, 0x56, 0x34, 0x12}}},
      {L"Muster", {REG_BINARY, {0x0A, 0xFF, 0x00, 0x7F}}},
      {L"Start", MakeRegStringData(L"%WINDIR%\\produkt.exe /s", REG_EXPAND_SZ)},
      {L"Dateien", MakeRegMultiStringData({L"eins.dll", L"zwei drei.ocx"})},
      {L"", MakeRegStringData(L"Standardwert")},
      {L"Groß", {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}}},
      {L"Zeilen", MakeRegStringData(L"Zeile 1\r\nZeile 2")},
  };
  for (const Case& c : cases) ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, key, c.name, c.data));
  for (const Case& c : cases)
    ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, key, c.name, L"(Beschreibung)", false))
        << WideToUtf8(c.name);
  // The last value took the key and its empty parents with it.
  ASSERT_EQ(CountSubKeys(HKEY_CURRENT_USER, L"Software\\Firma").subKeys, 0u);

  UndoAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    auto back = ReadRegValueData(HKEY_CURRENT_USER, key, c.name);
    ASSERT_TRUE(back);
    // Compares type and every byte, not just a string rendering.
    EXPECT_EQ(*back, c.data);
  }
}

TEST_F(RoundTrip, RegistryKeyTreeWithEmptySubkeys) {
  const std::wstring key = L"Software\\Firma\\Produkt";
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, key, L"", MakeRegStringData(L"Produkt 1.0")));
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, key, L"Anzahl", {REG_DWORD, {3, 0, 0, 0}}));
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, key + L"\\Optionen", L"Farben",
                                {REG_BINARY, {0xFF, 0x00, 0x80}}));
  // An empty name and empty data create the subkeys Tief and Leer without values of their own, so
  // the tree contains empty subkeys.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, key + L"\\Optionen\\Tief", L"", L"", 0));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, key + L"\\Leer", L"", L"", 0));
  const auto before = ReadRegTree(HKEY_LOCAL_MACHINE, key);
  ASSERT_TRUE(before);
  // Two direct subkeys, Optionen and Leer; Tief sits below Optionen.
  ASSERT_EQ(before->subkeys.size(), 2u);

  // DelRegKey reports a Win32 error code rather than a bool.
  ASSERT_EQ(DelRegKey(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
  ASSERT_FALSE(ReadRegTree(HKEY_LOCAL_MACHINE, key));

  UndoAll();
  const auto after = ReadRegTree(HKEY_LOCAL_MACHINE, key);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, *before);
  EXPECT_FALSE(FileExists(RegSavePath()));  // its only block is gone
}

// What a run writes reads back through ParseLogLine and ItemText with the exact
// texts the log window shows.
TEST_F(RoundTrip, RecordsOfARunReadBackWithTheirTexts) {
  ASSERT_TRUE(WriteLog(L"AC", {L"Windows aufräumen"}));
  const std::wstring file = P(L"alt.txt");
  test::WriteFileBytes(file, Noise(12345, 7));
  // The allocated size is taken while the file still exists; the FD= detail text shows it after
  // deletion.
  const std::int64_t occupied = AllocatedSize(file);
  ASSERT_TRUE(DelFile(file, L""));
  const std::wstring ini = P(L"app.ini");
  test::WriteFileBytes(ini, "[Pfade]\r\nHilfe=C:\\App\\hilfe.hlp\r\n[Alt]\r\nX=1\r\n");
  // An empty value still works: the detail below shows the content read from the file,
  // "C:\\App\\hilfe.hlp".
  ASSERT_TRUE(DelIniEntry(L"Pfade", L"Hilfe", L"", true, ini));
  ASSERT_TRUE(DelIniSection(ini, L"[Alt]"));
  const std::wstring bat = P(L"start.bat");
  test::WriteFileBytes(bat, "@ECHO OFF\r\nC:\\APP\\APP.EXE\r\n");
  ASSERT_TRUE(DelIniLine(2, L"C:\\APP\\APP.EXE", bat));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", 1));
  ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", false));
  ASSERT_TRUE(WriteRegValue(HKEY_CLASSES_ROOT, L".xyz", L"", L"xyzfile", 1));
  ASSERT_EQ(DelRegKey(HKEY_CLASSES_ROOT, L".xyz"), ERROR_SUCCESS);

  const std::vector<std::wstring> lines = ReadLog().lines;
  // Nine lines: DA= and SN= first, then seven records, one for the action and one for each of the
  // six deletions.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], L"DA=" + TodayShortDate());
  EXPECT_EQ(lines[1], std::wstring(L"SN=") + kSessionText);
  // lines[3] is the file record, after DA=, SN= and the AC= record at lines[2].
  const std::wstring backup = ParseLogLine(lines[3]).fields[4];
  // The backup of "alt.txt" is named from its stem with the extension ZIP: "alt.ZIP" directly in
  // BackupPath.
  EXPECT_EQ(backup, g_settings.BackupPath + L"alt.ZIP");
  const std::wstring iniItem = L"INI-Eintrag \"Hilfe\"gelöscht aus [Pfade] von " + ini;
  const std::wstring sectionItem = L"INI-Abschnitt [Alt] aus " + ini + L" gelöscht";
  const std::wstring lineItem = L"Eintrag \"C:\\APP\\APP.EXE\"gelöscht aus " + bat + L", Zeile 2";
  const std::wstring valueItem =
      L"Registry-Eintrag \"Wert\" aus \"Software\\Firma\" in HKEY_CURRENT_USER gelöscht";
  const std::wstring keyItem = L"Registry-Schlüssel \".xyz\" aus HKEY_CLASSES_ROOT gelöscht";
  const std::pair<std::wstring, std::wstring> expected[] = {
      {L"Aktion: Windows aufräumen", L"Aktion ausgeführt:\r\nWindows aufräumen"},
      {L"Datei gelöscht: " + file, file + L" gelöscht\r\nLänge: 12.345, belegt " +
                                        FormatNumber(occupied) + L" Bytes\r\nGesichert in " + backup},
      {iniItem, iniItem + L"\r\nInhalt war: C:\\App\\hilfe.hlp"},
      {sectionItem, sectionItem + L"\r\nGesichert in Backup.INI: [Alt]"},
      {lineItem, lineItem},
      {valueItem, valueItem},
      {keyItem, keyItem},
  };
  // expected[i] describes lines[i + 2], skipping the DA= and SN= lines.
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(WideToUtf8(lines[i + 2]));
    const ItemTexts t = ItemText(lines[i + 2], kFunctionUndo);
    EXPECT_EQ(t.item, expected[i].first);
    EXPECT_EQ(t.detail, expected[i].second);
    // Only the AC= record, i == 0, is not restorable.
    EXPECT_EQ(t.restorable, i != 0);
  }
}

}  // namespace
}  // namespace vx
