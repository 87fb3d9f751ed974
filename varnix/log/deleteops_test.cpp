/*
 * Tests the delete operations for files, directory trees, INI entries, text lines and sections,
 * registry values and keys, and shell moves and copies, all inside a sandbox. For each one the
 * tests check that the backup comes first, that exactly the expected log record is written with
 * its fields, and that the sizes are booked into the drive balance. They then reverse the deletion
 * the way the undo engine does and check the result. The fixture resets the log session and the
 * balance, switches backup and zipping on, and makes the data and backup directories before every
 * test. Take captures a tree as a Snapshot so that a restore can be compared with ==. Failure
 * cases require that the item stays, no backup is left behind, nothing is booked and an ER record
 * names the action.
 */
#include "varnix/log/deleteops.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <functional>
#include <map>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/backupstore.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/logformat.h"
#include "varnix/log/regsave.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

// 2001-02-03 04:05:06 UTC: whole seconds, so every backup kind keeps it exactly.
const FILETIME kStamp = [] {
  // The SYSTEMTIME field order is year, month, weekday, day, hour, minute, second, millisecond. So
  // 6 is the weekday, which SystemTimeToFileTime ignores, and the milliseconds are zero.
  SYSTEMTIME st{2001, 2, 6, 3, 4, 5, 6, 0};
  FILETIME ft;
  ::SystemTimeToFileTime(&st, &ft);
  return ft;
}();

// Sets only the last write time; the creation and access times are passed as null and stay as they
// are. The ASSERT_NE only ends this helper, not the calling test, so a failed open lets the test
// go on with the real write time.
void Stamp(const std::wstring& path) {
  // FILE_WRITE_ATTRIBUTES is the access that SetFileTime needs, and no more is asked for.
  HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::SetFileTime(h, nullptr, nullptr, &kStamp);
  ::CloseHandle(h);
}

// Joins the high and low halves of the last write time into one 64-bit count of 100-ns ticks. If
// the path cannot be queried, the zeroed struct yields 0.
std::int64_t WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d);
  // The low DWORD is unsigned, so OR-ing it in cannot spread a sign into the high half.
  return (std::int64_t(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
}

// Everything a restore has to give back: the tree with kinds, lengths, kept
// attributes and the bytes and write time of every file.
struct Snapshot {
  // Items as ListTree returns them, after Take has zeroed directory attributes and masked file
  // attributes. Their order takes part in the comparison.
  std::vector<TreeItem> tree;
  // Keyed by the relative path in TreeItem::path, for files only; directories have no entry.
  std::map<std::wstring, std::string> bytes;
  // Same keys as bytes: the last write time of each file as a 64-bit tick count from WriteTime.
  std::map<std::wstring, std::int64_t> times;
  // The defaulted == compares all three members, so a restore must give back the same listing
  // order, attributes, contents and times.
  bool operator==(const Snapshot&) const = default;
};
// Lets gtest print a Snapshot when an EXPECT_EQ fails: one line per item, a trailing backslash for
// directories and the write time for files.
void PrintTo(const Snapshot& s, std::ostream* os) {
  for (const TreeItem& i : s.tree) {
    *os << "\n  " << WideToUtf8(i.path) << (i.isDirectory ? "\\" : "") << " " << i.size << " attr "
        << i.attributes;
    if (!i.isDirectory) *os << " time " << s.times.at(i.path);
  }
}

// Takes a Snapshot of dir, holding paths relative to it. If listing fails, it records a non-fatal
// failure and returns an empty Snapshot, which then fails to equal any real one.
Snapshot Take(const std::wstring& dir) {
  Snapshot s;
  auto t = ListTree(dir);
  EXPECT_TRUE(t) << "cannot list " << WideToUtf8(dir);
  if (!t) return s;
  for (TreeItem& i : *t) {
    if (i.isDirectory) {
      // Directory attributes are left out of the comparison altogether by setting them to 0.
      i.attributes = 0;
      continue;
    }
    // Only the kKeptAttributes bits must survive a backup and restore; any other bit is cleared so
    // it cannot make two snapshots differ.
    i.attributes &= kKeptAttributes;
    s.bytes[i.path] = test::ReadFileBytes(dir + L"\\" + i.path);
    s.times[i.path] = WriteTime(dir + L"\\" + i.path);
  }
  // Copied after the loop so the stored tree carries the zeroed and masked attributes, not the raw
  // ones.
  s.tree = *t;
  return s;
}

class DeleteOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with a fresh log session and an empty balance, so record counts and booked
    // sums start from nothing.
    ResetLogSession();
    ClearBilanz(0);
    // Backup and zipping are both on unless a test or case switches them off.
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = 1;
    data = sb.Path(L"Daten");
    test::MakeDirs(data);
    // BackupPath ends in a separator; dropping the last character gives the directory itself, used
    // for listing and path comparisons.
    backupDir = g_settings.BackupPath.substr(0, g_settings.BackupPath.size() - 1);
    test::MakeDirs(backupDir);  // made beforehand: its own allocation unit stays out of the sums
  }
  // Clears the global balance again so that no sums carry over into the next test.
  void TearDown() override { ClearBilanz(0); }

  // The records after the DA and SN lines.
  std::vector<LogRecord> Records() {
    std::vector<LogRecord> out;
    // ReadLog re-reads the log each time, so every call shows the log as it stands at that moment.
    for (const std::wstring& line : ReadLog().lines) {
      LogRecord r = ParseLogLine(line);
      // Filters by code wherever DA or SN lines appear, so the counts in the tests reflect only
      // records written by the operations.
      if (r.code != L"DA" && r.code != L"SN") out.push_back(r);
    }
    return out;
  }
  // Relative paths of everything under the backup directory, files and directories alike. A
  // missing or unlistable directory counts as empty through value_or.
  std::vector<std::wstring> BackupEntries() {
    std::vector<std::wstring> names;
    for (const TreeItem& i : ListTree(backupDir).value_or(std::vector<TreeItem>{}))
      names.push_back(i.path);
    return names;
  }
  // The balance entry for the drive that holds the data directory. Every booking checked in these
  // tests is read from it.
  DriveBilanz& Drive() { return g_bilanz[BilanzDriveIndex(data)]; }
  // Writes the file and stamps it with kStamp, then sets the attributes, but only when they are
  // non-zero. It returns the full path. Stamping comes first, before any read-only bit is set.
  std::wstring File(const std::wstring& name, const std::string& content, DWORD attributes = 0) {
    const std::wstring p = data + L"\\" + name;
    test::WriteFileBytes(p, content);
    Stamp(p);
    if (attributes) ::SetFileAttributesW(p.c_str(), attributes);
    return p;
  }

  test::Sandbox sb;
  std::wstring data, backupDir;
};

// ---- files ---------------------------------------------------------------------------------

TEST_F(DeleteOps, FilesAreBackedUpCompletelyAndComeBackByteForByte) {
  // One file deletion per case. kind is the expected backup kind in the record: C for a plain
  // copy, Z for a packed archive.
  struct Case {
    const char* what;
    const wchar_t* name;
    size_t size;
    DWORD attributes;
    int zip;
    const wchar_t* kind;
  } cases[] = {
      {"1000 bytes are copied", L"klein.txt", 1000, 0, 1, L"C"},
      {"1001 bytes are packed", L"gross.dat", 1001, 0, 1, L"Z"},
      {"a zip file is copied", L"paket.zip", 5000, 0, 1, L"C"},
      {"packing switched off", L"gross.bin", 70000, 0, 0, L"C"},
      {"read-only and hidden, copied", L"geheim.txt", 300,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 1, L"C"},
      {"read-only and system, packed", L"system.bin", 70000,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, 1, L"Z"},
      {"hidden, packed", L"Umlaute äöü.cfg", 4000, FILE_ATTRIBUTE_HIDDEN, 1, L"Z"},
  };
  // Incremented per case, so each file gets different noise content.
  unsigned seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so the Drive() sums show only this one deletion.
    ClearBilanz(0);
    g_settings.ZIPBackup = c.zip;
    const std::string content = test::Noise(c.size, ++seed);
    const std::wstring path = File(c.name, content, c.attributes);
    const Snapshot before = Take(data);
    // Allocated size on disk, taken before the deletion. It must match record field 2 and,
    // negated, the booked sessionOccupied.
    const std::int64_t occupied = AllocatedSize(path);
    // Counted first, because earlier cases have already left their FD records in the log.
    const size_t recordsBefore = Records().size();

    ASSERT_TRUE(DelFile(path, L"Datei"));
    EXPECT_FALSE(FileExists(path));
    auto records = Records();
    // Exactly one new record per deletion; the backup itself writes no separate record.
    ASSERT_EQ(records.size(), recordsBefore + 1);
    const LogRecord& r = records.back();
    ASSERT_EQ(r.code, L"FD");
    // FD layout: path, size, allocated size, backup kind, backup path, backup size and backup
    // allocated size.
    ASSERT_EQ(r.fields.size(), 7u);
    EXPECT_EQ(r.fields[0], path);
    EXPECT_EQ(LogNumber(r.fields[1]), static_cast<long long>(c.size));
    EXPECT_EQ(LogNumber(r.fields[2]), occupied);
    EXPECT_EQ(r.fields[3], c.kind);
    const std::wstring backup = r.fields[4];
    // The backup must lie under BackupPath, compared without regard to case.
    EXPECT_TRUE(StartsWithNoCase(backup, g_settings.BackupPath));
    ASSERT_TRUE(FileExists(backup));
    std::int64_t backupSize = 0, backupOccupied = 0;
    GetFileSizes(backup, backupSize, backupOccupied);
    EXPECT_EQ(LogNumber(r.fields[5]), backupSize);
    EXPECT_EQ(LogNumber(r.fields[6]), backupOccupied);

    // The original is booked negatively as data and the new backup positively as backup space,
    // both on the same drive entry.
    EXPECT_EQ(Drive().sessionSize, -static_cast<std::int64_t>(c.size));
    EXPECT_EQ(Drive().sessionOccupied, -occupied);
    EXPECT_EQ(Drive().sessionBackupSize, backupSize);
    EXPECT_EQ(Drive().sessionBackupOccupied, backupOccupied);

    // Put it back the way the undo engine does.
    if (r.fields[3] == L"Z") {
      // A packed backup is unpacked onto the original path, and the archive is then deleted with
      // "-" and true. That books it as freed backup space without a record.
      ASSERT_TRUE(UnzipTo(backup, path, L"", false).Ok());
      ASSERT_TRUE(DelFile(backup, L"-", true));
    } else {
      // A copy backup is moved home by the shell; FOF_NOCONFIRMMKDIR lets it recreate missing
      // folders without asking.
      ASSERT_EQ(ShellMove(backup, path, FOF_NOCONFIRMMKDIR), 0);
    }
    // Restored bytes, kept attributes and write time must all match the snapshot taken before the
    // deletion.
    EXPECT_EQ(Take(data), before);
    EXPECT_FALSE(FileExists(backup));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
  }
}

TEST_F(DeleteOps, FileWithoutBackupOrRecord) {
  const std::wstring a = File(L"a.txt", test::Noise(10000, 1));
  const std::int64_t occupied = AllocatedSize(a);
  // Backup is switched off only after the file exists, so the deletion itself runs without a
  // backup.
  g_settings.DoBackUp = 0;
  ASSERT_TRUE(DelFile(a, L""));
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  // Compares the formatted record text, so numbers must be formatted as FormatLogRecord writes
  // them. The expected record has an empty kind and backup path and zero backup sizes.
  EXPECT_EQ(FormatLogRecord(records[0].code, std::vector<LogField>(records[0].fields.begin(),
                                                                   records[0].fields.end())),
            FormatLogRecord(L"FD", std::vector<LogField>{a, 10000, occupied, L"", L"", 0, 0}));
  EXPECT_EQ(Drive().sessionOccupied, -occupied);  // 10,000 bytes free whole allocation units

  // "-": neither backup nor record, but booked; on a backup file, as backup space.
  g_settings.DoBackUp = 1;
  // Read-only, yet the "-" deletion with true removes it, books its 3 bytes against backup space
  // (sessionBackupSize -3) and writes neither a record nor a backup.
  const std::wstring b = File(L"b.txt", "bbb", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(DelFile(b, L"-", true));
  EXPECT_FALSE(FileExists(b));
  // Still only the FD record for a.txt.
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_TRUE(BackupEntries().empty());
  EXPECT_EQ(Drive().sessionBackupSize, -3);

  // A missing path and a directory are both refused, and neither adds a record (checked just
  // below).
  EXPECT_FALSE(DelFile(data + L"\\fehlt.txt", L""));
  EXPECT_FALSE(DelFile(data, L""));  // a directory is no file
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(DeleteOps, TheProgramsOwnFilesStayAndTheUsersFilesBesideThemGo) {
  // Backup is off, so only the refusal logic decides what happens to these files.
  g_settings.DoBackUp = 0;
  const std::wstring dir = g_sys.ProgramDir;
  test::WriteFileBytes(dir + L"\\Varnix.exe", "MZ");
  test::WriteFileBytes(g_sys.LogFile, "AC=x\r\n");
  test::WriteFileBytes(dir + L"\\RegSave.INI", "[x]\r\n");
  test::WriteFileBytes(dir + L"\\MyApp.VXR", "gespeichertes Ergebnis");
  test::WriteFileBytes(dir + L"\\Aufräumen.VXP", "Skript");
  // The names differ in case from the files written above (REGSAVE.ini against RegSave.INI), so
  // the refusal must not depend on case.
  for (const std::wstring& own : {dir + L"\\Varnix.exe", dir + L"\\REGSAVE.ini"}) {
    EXPECT_FALSE(DelFile(own, L"Datei")) << WideToUtf8(own);
    // Each refusal is shown to the user through the sandbox UI with this title.
    EXPECT_EQ(sb.ui.shown.back().title, L"Löschen verweigert");
    EXPECT_TRUE(FileExists(own));
  }
  // The log file is not passed to DelFile here; the test only checks that it still exists
  // afterwards.
  EXPECT_TRUE(FileExists(g_sys.LogFile));
  // These carry the program's own extensions but are user files, so DelFile must remove them.
  for (const wchar_t* users : {L"\\MyApp.VXR", L"\\Aufräumen.VXP"}) {
    EXPECT_TRUE(DelFile(dir + users, L"Datei")) << WideToUtf8(users);
    EXPECT_FALSE(FileExists(dir + users));
  }
}

TEST_F(DeleteOps, AFileIsNeverDeletedWithoutItsBackupAndRecord) {
  // Fills the backup directory with base.txt and base.000 to base.999. With zipNames it also adds
  // base000.ZIP to base999.ZIP and base.ZIP. With every candidate name taken, the backup has
  // nowhere to go.
  auto takeAll = [&](const wchar_t* base, bool zipNames) {
    test::WriteFileBytes(backupDir + L"\\" + base + L".txt", "x");
    for (int n = 0; n <= 999; ++n) {
      wchar_t num[4];
      // A buffer of 4 wide characters holds three digits and the terminator, enough for every
      // value from 0 to 999.
      swprintf(num, 4, L"%03d", n);
      test::WriteFileBytes(backupDir + L"\\" + base + L"." + num, "x");
      if (zipNames) test::WriteFileBytes(backupDir + L"\\" + base + num + L".ZIP", "x");
    }
    if (zipNames) test::WriteFileBytes(backupDir + L"\\" + base + L".ZIP", "x");
  };
  struct Case {
    const char* what;
    std::wstring name;
    size_t size;
    std::function<void()> prepare;
    const wchar_t* action;
    std::wstring message;  // how the message ends
  };
  // Opened by the "file in use" case and closed right after DelFile, so the checks and the cleanup
  // can read and delete the file.
  HANDLE held = INVALID_HANDLE_VALUE;
  const Case cases[] = {
      {"backup directory cannot be made", L"a.txt", 100,
       [&] {
         // A plain file named Weg blocks the creation of a backup directory beneath it.
         test::WriteFileBytes(sb.Path(L"Weg"), "eine Datei, kein Verzeichnis");
         g_settings.BackupPath = sb.Path(L"Weg\\BACKUP\\");
         // Queues the Ok answer for the message the failed backup is expected to show.
         sb.ui.AnswerMessage(MsgResult::Ok);
       },
       L"Datei sichern", L"konnte nicht gesichert werden!"},
      {"every copy name taken", L"kopie.txt", 100, [&] { takeAll(L"kopie", false); },
       L"Datei sichern", L"konnte nicht gesichert werden!"},
      {"every archive and copy name taken", L"paket.txt", 5000, [&] { takeAll(L"paket", true); },
       L"Datei sichern", L"konnte nicht gesichert werden!"},
      {"path without 1252 code", L"\u0141\u00F3d\u017A.txt", 100, [] {}, L"Datei löschen",
       L"\\?ód?.txt\" konnte nicht gelöscht werden! (Protokolleintrag nicht möglich)"},
      {"backup directory without 1252 code", L"b.txt", 5000,
       [&] {
         g_settings.BackupPath = sb.Path(L"\u041A\u043E\u043F\u0438\u044F\\");
         test::MakeDirs(g_settings.BackupPath.substr(0, g_settings.BackupPath.size() - 1));
       },
       L"Datei löschen", L"konnte nicht gelöscht werden! (Protokolleintrag nicht möglich)"},
      {"file in use", L"offen.txt", 3000,
       [&] {
         // Only read sharing is granted, so the delete cannot open the file while this handle is
         // held.
         held = ::CreateFileW((data + L"\\offen.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
       },
       L"Datei löschen", L"konnte nicht gelöscht werden!"},
  };
  unsigned seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = test::Noise(c.size, ++seed);
    // Every case file is read-only, so the test also checks that a failed deletion leaves that
    // attribute in place.
    const std::wstring path = File(c.name, content, FILE_ATTRIBUTE_READONLY);
    // The cases replace BackupPath, so it is saved here and put back at the end of each iteration.
    const std::string savedBackupPath = WideToUtf8(g_settings.BackupPath);
    c.prepare();
    // Listed after prepare, so the names that takeAll created count as already there; the failure
    // must add nothing to them.
    const std::vector<std::wstring> backupsBefore = BackupEntries();
    // Cleared after prepare, so Drive() must still equal an empty DriveBilanz after the failed
    // deletion.
    ClearBilanz(0);

    EXPECT_FALSE(DelFile(path, L""));
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
    EXPECT_EQ(test::ReadFileBytes(path), content);
    EXPECT_EQ(test::Attributes(path) & kKeptAttributes, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(BackupEntries(), backupsBefore);
    EXPECT_EQ(Drive(), DriveBilanz{});
    auto records = Records();
    ASSERT_FALSE(records.empty());
    const LogRecord& r = records.back();
    EXPECT_EQ(r.code, L"ER");
    // ER holds two fields: the action that failed and a message whose ending identifies the cause.
    ASSERT_EQ(r.fields.size(), 2u);
    EXPECT_EQ(r.fields[0], c.action);
    EXPECT_TRUE(r.fields[1].ends_with(c.message)) << WideToUtf8(r.fields[1]);
    // No FD record may appear anywhere in the log, not merely as the last record.
    for (const LogRecord& any : records) EXPECT_NE(any.code, L"FD");

    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
    g_settings.BackupPath = Utf8ToWide(savedBackupPath);
  }
}

// ---- directories ---------------------------------------------------------------------------

void BuildTree(const std::wstring& top) {
  test::MakeDirs(top + L"\\Daten\\sehr\\tief");
  test::MakeDirs(top + L"\\Leer");
  test::MakeDirs(top + L"\\Daten\\auch leer");
  const struct {
    const wchar_t* name;
    size_t size;
    DWORD attributes;
  } files[] = {
      {L"prog.exe", 3000, 0},
      {L"liesmich.txt", 200, FILE_ATTRIBUTE_READONLY},
      {L"versteckt.ini", 50, FILE_ATTRIBUTE_HIDDEN},
      {L"Daten\\sehr\\tief\\x.bin", 20000, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
      {L"Daten\\System.dat", 10, FILE_ATTRIBUTE_SYSTEM},
  };
  unsigned seed = 100;
  for (const auto& f : files) {
    const std::wstring p = top + L"\\" + f.name;
    test::WriteFileBytes(p, test::Noise(f.size, ++seed));
    Stamp(p);
    if (f.attributes) ::SetFileAttributesW(p.c_str(), f.attributes);
  }
}

TEST_F(DeleteOps, DirectoryTreesAreBackedUpWholeAndComeBack) {
  // Runs the same tree once with a packed backup and once with a copied one.
  for (int zip : {1, 0}) {
    SCOPED_TRACE(zip ? "packed" : "copied");
    ClearBilanz(0);
    g_settings.ZIPBackup = zip;
    const std::wstring top = data + L"\\Anwendung";
    BuildTree(top);
    const Snapshot before = Take(top);
    // Measured before the deletion; fields 1 to 3 of the PD record must give its file count, bytes
    // and allocated size.
    const DirUsage usage = DirectoryUsage(top);
    ASSERT_EQ(usage.files, 5);

    // The trailing backslash is accepted, and the record names the path without it (field 0).
    ASSERT_TRUE(DelDir(top + L"\\", false));
    EXPECT_FALSE(DirExists(top));
    auto records = Records();
    ASSERT_FALSE(records.empty());
    const LogRecord& r = records.back();
    ASSERT_EQ(r.code, L"PD");
    ASSERT_EQ(r.fields.size(), 7u);
    EXPECT_EQ(r.fields[0], top);
    EXPECT_EQ(LogNumber(r.fields[1]), 5);
    EXPECT_EQ(LogNumber(r.fields[2]), usage.bytes);
    EXPECT_EQ(LogNumber(r.fields[3]), usage.allocated);
    const std::wstring backup = r.fields[4];
    // A packed backup is a .zip archive; a copied backup is a directory.
    EXPECT_EQ(EndsWithNoCase(backup, L".zip"), zip == 1);
    EXPECT_EQ(Drive().sessionSize, -usage.bytes);
    EXPECT_EQ(Drive().sessionOccupied, -usage.allocated);
    EXPECT_EQ(Drive().sessionBackupSize, LogNumber(r.fields[5]));
    EXPECT_EQ(Drive().sessionBackupOccupied, LogNumber(r.fields[6]));

    if (zip) {
      std::int64_t size = 0, occupied = 0;
      GetFileSizes(backup, size, occupied);
      EXPECT_EQ(LogNumber(r.fields[5]), size);
      // Unpacks the whole archive with "*.*" and true back into top, then deletes the archive as
      // freed backup space.
      ASSERT_TRUE(UnzipTo(backup, top, L"*.*", true).Ok());
      ASSERT_TRUE(DelFile(backup, L"-", true));
    } else {
      // The copied backup must already be an exact mirror of the original tree, and its size field
      // equals the original bytes.
      EXPECT_EQ(Take(backup), before);
      EXPECT_EQ(LogNumber(r.fields[5]), usage.bytes);
      // Moves the backup's contents home, then removes the now-empty backup directory.
      ASSERT_EQ(ShellOp(FO_MOVE, backup + L"\\*.*", top, FOF_NOCONFIRMMKDIR, false), 0);
      ::RemoveDirectoryW(backup.c_str());
    }
    // Both ways must give the original tree back and leave the backup directory empty.
    EXPECT_EQ(Take(top), before);
    EXPECT_TRUE(BackupEntries().empty());
    // The tree is removed so the second pass builds it afresh at the same path.
    test::RemoveTree(top);
  }
}

TEST_F(DeleteOps, EmptyDirectoriesAreCopiedAndNoBackupMeansNone) {
  const std::wstring empty = data + L"\\Leer";
  test::MakeDirs(empty);
  // The backup ends up as the directory backupDir\Leer even though zipping is on. File count and
  // backup sizes are all 0.
  ASSERT_TRUE(DelDir(empty, false));  // nothing to pack: a copy
  auto r = Records().back();
  ASSERT_EQ(r.code, L"PD");
  EXPECT_EQ(r.fields[4], backupDir + L"\\Leer");
  EXPECT_TRUE(DirExists(r.fields[4]));
  EXPECT_EQ(LogNumber(r.fields[1]), 0);
  EXPECT_EQ(LogNumber(r.fields[5]), 0);
  EXPECT_EQ(LogNumber(r.fields[6]), 0);

  const std::wstring other = data + L"\\Ohne";
  BuildTree(other);
  // With true, the deletion has no backup: field 4 of the record is empty, and only the earlier
  // Leer stays in the backup directory.
  ASSERT_TRUE(DelDir(other, true));
  r = Records().back();
  EXPECT_EQ(r.fields[0], other);
  EXPECT_EQ(r.fields[4], L"");
  EXPECT_EQ(BackupEntries(), std::vector<std::wstring>{L"Leer"});
  EXPECT_FALSE(DelDir(data + L"\\GibtEsNicht", false));
}

TEST_F(DeleteOps, ADirectoryHoldingTheLogOrTheBackupsIsKept) {
  // Writes a record first so that the log file exists in the program directory.
  ASSERT_TRUE(WriteLog(L"AC", {L"Windows aufräumen"}));
  const std::wstring elsewhere = sb.Path(L"Anderswo\\Sicherung");
  test::MakeDirs(elsewhere);
  // Holds the program directory, the sandbox root, which contains the data and backup directories,
  // and a directory that will contain the backup path.
  const std::wstring protectedDirs[] = {g_sys.ProgramDir, sb.Path(L""), sb.Path(L"Anderswo")};
  for (const std::wstring& dir : protectedDirs) {
    SCOPED_TRACE(WideToUtf8(dir));
    // For the third directory, BackupPath points inside it, so the backup location is what
    // protects it. The other two keep the usual backup directory.
    g_settings.BackupPath = dir == protectedDirs[2] ? elsewhere + L"\\" : backupDir + L"\\";
    EXPECT_FALSE(DelDir(dir + L"\\", true));
    EXPECT_TRUE(DirExists(dir));
    // Each refusal writes an ER record.
    EXPECT_EQ(Records().back().code, L"ER");
  }
  EXPECT_TRUE(FileExists(g_sys.LogFile));
}

// A copy that has the length and attributes of the original but other bytes
// is no backup: the item stays, the copy goes, ER says so.
TEST_F(DeleteOps, ACopyIsCheckedByItsContent) {
  // Zipping is off so both deletions below make copy backups, which the hook can alter.
  g_settings.ZIPBackup = 0;
  // Runs on each fresh copy. It flips the lowest bit of the first byte, in the file itself or in
  // b.txt inside a directory copy, so length and attributes stay as they were. Both contents here
  // are non-empty.
  SetCopyBackupHook([](const std::wstring& copy) {
    const DWORD a = ::GetFileAttributesW(copy.c_str());
    const std::wstring file = (a & FILE_ATTRIBUTE_DIRECTORY) ? copy + L"\\b.txt" : copy;
    std::string bytes = test::ReadFileBytes(file);
    bytes[0] ^= 1;
    test::WriteFileBytes(file, bytes);
  });
  const std::wstring file = File(L"a.txt", "Inhalt");
  EXPECT_FALSE(DelFile(file, L""));
  test::MakeDirs(data + L"\\Baum");
  test::WriteFileBytes(data + L"\\Baum\\b.txt", "Inhalt");
  EXPECT_FALSE(DelDir(data + L"\\Baum", false));
  // Removed so the altered copies do not reach later tests.
  SetCopyBackupHook(nullptr);

  EXPECT_EQ(test::ReadFileBytes(file), "Inhalt");
  EXPECT_EQ(test::ReadFileBytes(data + L"\\Baum\\b.txt"), "Inhalt");
  EXPECT_TRUE(BackupEntries().empty());
  const std::vector<LogRecord> records = Records();
  // One ER per failed backup, file first and directory second, and no FD or PD record.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields[0], L"Datei sichern");
  EXPECT_EQ(records[1].fields[0], L"Verzeichnis sichern");
}

TEST_F(DeleteOps, ADirectoryThatCannotBeDeletedKeepsWhatItNeeds) {
  // A file held open: the shell deletes what it can around it. The shell's
  // failure is told through the Ui.
  struct Case {
    const char* what;
    bool tree;
  } cases[] = {{"nothing could go", false}, {"some of it went", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring top = data + L"\\Belegt";
    if (c.tree) BuildTree(top);
    test::MakeDirs(top + L"\\Daten");
    test::WriteFileBytes(top + L"\\Daten\\offen.txt", "in Benutzung");
    Stamp(top + L"\\Daten\\offen.txt");
    const Snapshot before = Take(top);
    const size_t shown = sb.ui.shown.size();
    // Grants only read sharing, so the shell cannot delete this file while the handle is open.
    HANDLE held = ::CreateFileW((top + L"\\Daten\\offen.txt").c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DelDir(top, false));
    ::CloseHandle(held);
    // Exactly one message is shown: the shell's failure.
    ASSERT_EQ(sb.ui.shown.size(), shown + 1);
    EXPECT_EQ(sb.ui.shown.back().title, L"Fehler bei Operation!");

    auto records = Records();
    ASSERT_FALSE(records.empty());
    // A PD record may or may not follow the ER. When it does, the ER is the second-to-last record.
    const bool recorded = records.back().code == L"PD";
    const LogRecord& er = records[records.size() - (recorded ? 2 : 1)];
    EXPECT_EQ(er.code, L"ER");
    EXPECT_EQ(er.fields[0], L"Verzeichnis löschen");
    if (!c.tree) {
      // Nothing went: no record, and the backup made for it was removed again.
      EXPECT_FALSE(recorded);
      // With nothing deleted, the tree matches the snapshot and the backup made for it is gone
      // again.
      EXPECT_EQ(Take(top), before);
      EXPECT_TRUE(BackupEntries().empty());
    } else if (recorded) {
      // Whatever went is in the backup the record names.
      const std::wstring backup = records.back().fields[4];
      // Zipping is on here, so the backup is an archive. Unpacking it over what is left must give
      // back the full tree.
      ASSERT_TRUE(UnzipTo(backup, top, L"*.*", true).Ok());
      EXPECT_EQ(Take(top), before);
      // Cleanup only; the result is not checked.
      DelFile(backup, L"-", true);
    }
    // Removed so the next case starts from an empty path.
    test::RemoveTree(top);
  }
}

TEST_F(DeleteOps, ADirectoryWhoseRecordFailsAfterAllIsPutBack) {
  // The log becomes unwritable while the backup copy is made (the copy's size is
  // measured with user-interface events running), after the record was checked.
  g_settings.ZIPBackup = 0;
  const std::wstring top = data + L"\\Anwendung";
  BuildTree(top);
  const Snapshot before = Take(top);
  // Makes sure the log file exists before the deletion, so the handler below can open it.
  ASSERT_TRUE(WriteLog(L"AC", {L"Unnötige Dateien löschen"}));
  HANDLE lock = INVALID_HANDLE_VALUE;
  // Runs during the UI events that the operation pumps. Once the backup directory exists, it opens
  // the log with no sharing, so the later record write fails. The lock is taken only once.
  sb.ui.onDoEvents = [&] {
    if (lock == INVALID_HANDLE_VALUE && DirExists(backupDir + L"\\Anwendung"))
      lock =
          ::CreateFileW(g_sys.LogFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  EXPECT_FALSE(DelDir(top, false));
  // Confirms the lock was actually taken; without it the test would not reach the failure path.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ::CloseHandle(lock);
  sb.ui.onDoEvents = nullptr;
  EXPECT_EQ(Take(top), before);
  EXPECT_TRUE(BackupEntries().empty());
  // The record failed, so no PD may be in the log, and the tree and backup directory are back as
  // before.
  for (const LogRecord& r : Records()) EXPECT_NE(r.code, L"PD");
}

// ---- INI files -----------------------------------------------------------------------------

TEST_F(DeleteOps, IniEntriesKeepTheValueAsTheFileHeldIt) {
  const std::wstring ini = data + L"\\app.ini";
  // A value of 3000 characters that must come back whole in the record.
  const std::wstring longValue(3000, L'x');
  test::WriteFileBytes(ini, "[Optionen]\r\nPfad=\"C:\\Programme\\Alt\"\r\nLang=" +
                                WideToUtf8(longValue) + "\r\nBleibt=1\r\n");
  const auto sectionBefore = ReadIniSection(ini, L"Optionen");

  // The section may be given with brackets and the key with a trailing "= ..." in another case.
  // The record still holds the key and value as the file has them, quotes included, not the
  // display text passed in.
  ASSERT_TRUE(DelIniEntry(L"[Optionen]", L"pfad = egal", L"C:\\Programme\\Alt", true, ini));
  // The passed display text is ignored; field 3 must hold the full 3000-character value.
  ASSERT_TRUE(DelIniEntry(L"Optionen", L"Lang", L"abgeschnitten", true, ini));
  // A missing key returns false and writes no record.
  EXPECT_FALSE(DelIniEntry(L"Optionen", L"Fehlt", L"", true, ini));
  auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].code, L"IE");
  EXPECT_EQ(records[0].fields,
            (std::vector<std::wstring>{ini, L"Optionen", L"Pfad", L"\"C:\\Programme\\Alt\""}));
  EXPECT_EQ(records[1].fields[3], longValue);
  EXPECT_EQ(ReadIniSection(ini, L"Optionen"), std::vector<std::wstring>{L"Bleibt=1"});

  // Writing the recorded values back gives the section again.
  WriteIniString(ini, records[0].fields[1], records[0].fields[2], records[0].fields[3]);
  WriteIniString(ini, records[1].fields[1], records[1].fields[2], records[1].fields[3]);
  auto after = ReadIniSection(ini, L"Optionen");
  // Writing the entries back may change their order, so both lists are sorted without regard to
  // case before comparing.
  std::sort(after.begin(), after.end(), [](auto& a, auto& b) { return Lower(a) < Lower(b); });
  auto expected = sectionBefore;
  std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return Lower(a) < Lower(b); });
  EXPECT_EQ(after, expected);
}

TEST_F(DeleteOps, TheWindowsIniIsNamedWinIniOtherFilesByTheirPath) {
  // The Windows INI file, written here and then passed below in another case spelling (Win.INI).
  const std::wstring winIni = g_sys.WindowsDir + L"\\WIN.INI";
  const std::wstring myWin = data + L"\\MYWIN.INI";
  WriteIniString(winIni, L"Varnix Probe", L"Programm", L"c:\\alt\\prog.exe");
  // MYWIN.INI ends like WIN.INI but lies elsewhere, so its record must keep its full path.
  WriteIniString(myWin, L"Varnix Probe", L"Programm", L"anders");
  ASSERT_TRUE(
      DelIniEntry(L"Varnix Probe", L"Programm", L"", false, g_sys.WindowsDir + L"\\Win.INI"));
  ASSERT_TRUE(DelIniEntry(L"Varnix Probe", L"Programm", L"", true, myWin));
  auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // The Windows file is recorded by the bare name WIN.INI, whatever case the caller used.
  EXPECT_EQ(records[0].fields, (std::vector<std::wstring>{L"WIN.INI", L"Varnix Probe", L"Programm",
                                                          L"c:\\alt\\prog.exe"}));
  EXPECT_EQ(records[1].fields[0], myWin);
  EXPECT_EQ(records[1].fields[3], L"anders");
  // Both entries are gone; the fallback "-" comes back from each file.
  EXPECT_EQ(ReadIniString(winIni, L"Varnix Probe", L"Programm", L"-"), L"-");
  EXPECT_EQ(ReadIniString(myWin, L"Varnix Probe", L"Programm", L"-"), L"-");
}

// InsertLine as the undo engine does it: the text before line n, that is after
// the (n - 1)-th line end; after the last character when there are fewer.
void InsertLine(long long n, const std::wstring& text, const std::wstring& file) {
  // Inserts text before line n. The loop advances pos past n-1 line ends, stopping at the end of
  // the file if there are fewer. Example: "A\r\n" with n 2 finds the line end at 1, pos becomes 3,
  // and "B\r\n" goes at the end. With n of 1 or less, the text goes at the start.
  std::string bytes = test::ReadFileBytes(file);
  size_t pos = 0;
  for (long long i = 1; i < n; ++i) {
    size_t lf = bytes.find("\r\n", pos);
    if (lf == std::string::npos) {
      pos = bytes.size();
      break;
    }
    pos = lf + 2;
  }
  bytes.insert(pos, WideToUtf8(text) + "\r\n");  // the texts here are ASCII
  test::WriteFileBytes(file, bytes);
}

TEST_F(DeleteOps, TextLinesAreRemovedExactlyAndRecordedWhereTheyWere) {
  struct Case {
    const char* what;
    std::string content;
    long long number;
    const wchar_t* text;
    // The expected file after the deletion.
    std::string rest;        // empty: nothing is removed
    const wchar_t* removed;  // line number in the record
  } cases[] = {
      {"the numbered line", "@ECHO OFF\r\nSET A=1\r\nC:\\ALT\\TSR.EXE\r\nSET B=2\r\n", 3,
       L"c:\\alt\\tsr.exe", "@ECHO OFF\r\nSET A=1\r\nSET B=2\r\n", L"3"},
      {"the numbered one of two equal lines", "X\r\nREM\r\nY\r\nREM\r\n", 4, L"rem",
       "X\r\nREM\r\nY\r\n", L"4"},
      {"the first equal line when the number is off", "X\r\nREM\r\nY\r\nREM\r\n", 9, L"REM",
       "X\r\nY\r\nREM\r\n", L"2"},
      {"the first line", "DEVICE=ALT.SYS\r\nFILES=30\r\n", 1, L"DEVICE=ALT.SYS", "FILES=30\r\n",
       L"1"},
      {"a last line without line end", "A\r\nB", 2, L"B", "A\r\n", L"2"},
      {"not there", "A\r\nB\r\n", 1, L"C", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = data + L"\\AUTOEXEC.BAT";
    test::WriteFileBytes(file, c.content);
    const size_t before = Records().size();
    // The match ignores case: "c:\alt\tsr.exe" removes "C:\ALT\TSR.EXE". With two equal lines, the
    // numbered one goes. If the number does not point at a match, the first equal line goes (9
    // gives 2).
    EXPECT_EQ(DelIniLine(c.number, c.text, file), c.removed != nullptr);
    auto records = Records();
    if (!c.removed) {
      EXPECT_EQ(test::ReadFileBytes(file), c.content);
      EXPECT_EQ(records.size(), before);
      continue;
    }
    EXPECT_EQ(test::ReadFileBytes(file), c.rest);
    ASSERT_EQ(records.size(), before + 1);
    const LogRecord& r = records.back();
    EXPECT_EQ(r.code, L"IE");
    // IE for a line holds three fields: the file, the line number that was removed and the line's
    // text.
    ASSERT_EQ(r.fields.size(), 3u);
    EXPECT_EQ(r.fields[0], file);
    EXPECT_EQ(r.fields[1], c.removed);
    // Reinserting field 2 gives back the original case, so the record keeps the line's text as the
    // file held it, not the text passed in.
    InsertLine(LogNumber(r.fields[1]), r.fields[2], file);
    std::string expected = c.content;
    if (expected.back() != '\n') expected += "\r\n";  // the undo ends every line
    EXPECT_EQ(test::ReadFileBytes(file), expected);
  }
  // An ".ini" file would be read back as an INI entry: refused.
  const std::wstring ini = data + L"\\system.ini";
  test::WriteFileBytes(ini, "[boot]\r\nshell=Explorer.exe\r\n");
  // A line deletion in an .ini file is refused, leaves the file unchanged and writes an ER.
  EXPECT_FALSE(DelIniLine(2, L"shell=Explorer.exe", ini));
  EXPECT_EQ(test::ReadFileBytes(ini), "[boot]\r\nshell=Explorer.exe\r\n");
  EXPECT_EQ(Records().back().code, L"ER");
}

TEST_F(DeleteOps, IniSectionsGoIntoBackupIniUnderAFreeName) {
  const std::wstring ini = data + L"\\app.ini";
  test::WriteFileBytes(
      ini, "[Vorher]\r\na=1\r\n[Alt]\r\nPfad=\"C:\\x\"\r\nZahl=42\r\n[Nachher]\r\nb=2\r\n");
  // Alt and Alt1 are already taken in the backup INI, so the removed section must be saved as
  // Alt2.
  WriteIniString(BackupIniPath(), L"Alt", L"k", L"1");
  WriteIniString(BackupIniPath(), L"Alt1", L"k", L"2");
  const auto lines = ReadIniSection(ini, L"Alt");
  g_settings.DoBackUp = 0;  // the section is saved all the same

  // Brackets around the section name are accepted. The second call finds the section gone and
  // returns false without a record.
  ASSERT_TRUE(DelIniSection(ini, L"[Alt]"));
  EXPECT_FALSE(DelIniSection(ini, L"Alt"));
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, L"IS");
  // IS fields: the file, the section and the name it was saved under in the backup INI.
  EXPECT_EQ(records[0].fields, (std::vector<std::wstring>{ini, L"Alt", L"Alt2"}));
  // The saved section holds exactly the lines the file had under Alt.
  EXPECT_EQ(ReadIniSection(BackupIniPath(), L"Alt2"), lines);
  EXPECT_EQ(ReadIniSectionNames(ini), (std::vector<std::wstring>{L"Vorher", L"Nachher"}));
}

// ---- registry -------------------------------------------------------------------------------

TEST_F(DeleteOps, RegistryValuesComeBackWithTypeAndEveryByte) {
  const std::wstring key = L"Software\\Firma\\Werte";
  struct Case {
    const wchar_t* name;
    RegValueData data;
  };
  // Covers the default value (empty name), every value type used here, 1000 binary bytes, and a
  // string with a line break and a non-Latin character.
  const std::vector<Case> cases = {
      {L"Text", MakeRegStringData(L"C:\\Programme\\Firma\\prog.exe")},
      {L"", MakeRegStringData(L"Standardwert")},
      {L"Zahl", RegValueData{REG_DWORD, {1, 0, 0, 0}}},
      {L"Binär", RegValueData{REG_BINARY, std::vector<BYTE>(1000, 0xA5)}},
      {L"Erweitert", MakeRegStringData(L"%SystemRoot%\\x.dll", REG_EXPAND_SZ)},
      {L"Mehrfach", MakeRegMultiStringData({L"eins", L"zwei"})},
      {L"Zeilen", MakeRegStringData(L"eins\r\nzwei \u0416")},
      {L"Q", RegValueData{REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}}},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, key, c.name, c.data));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma\\Bleibt", L"x", L"y", REG_SZ));

  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    // The display text is passed straight through into field 3; the real data is read from the
    // registry.
    ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, key, c.name, L"wie angezeigt", false));
    EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, key, c.name));
    const LogRecord r = Records().back();
    ASSERT_EQ(r.code, L"RV");
    ASSERT_EQ(r.fields.size(), 5u);
    // HKEY_CURRENT_USER is written as HCU in the record.
    EXPECT_EQ(r.fields[0], L"HCU");
    EXPECT_EQ(r.fields[1], key);
    EXPECT_EQ(r.fields[2], c.name);
    EXPECT_EQ(r.fields[3], L"wie angezeigt");
    // Field 4 encodes type and bytes together; decoding it must give back both exactly.
    auto typed = DecodeTypedRegData(r.fields[4]);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->type, c.data.type);
    EXPECT_EQ(typed->bytes, std::vector<std::uint8_t>(c.data.bytes.begin(), c.data.bytes.end()));
  }
  // Record 2 is the REG_DWORD case. Its bytes 1,0,0,0 are the little-endian value 1, written as D
  // followed by eight hex digits.
  EXPECT_EQ(Records()[2].fields[4], L"D00000001");
  // The emptied key went with its values; its non-empty parent stayed.
  EXPECT_EQ(CountSubKeys(HKEY_CURRENT_USER, L"Software\\Firma").subKeys, 1u);

  // Putting them back from the records gives the same values.
  for (const LogRecord& r : Records()) {
    auto typed = DecodeTypedRegData(r.fields[4]);
    ASSERT_TRUE(
        WriteRegValueData(HKEY_CURRENT_USER, r.fields[1], r.fields[2],
                          RegValueData{typed->type, {typed->bytes.begin(), typed->bytes.end()}}));
  }
  for (const Case& c : cases) EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, key, c.name), c.data);
}

TEST_F(DeleteOps, RegistryValuesThatAreMissingOrCannotBeRecorded) {
  const std::wstring key = L"Software\\Firma";
  // A missing value returns false and writes nothing.
  EXPECT_FALSE(DelRegValue(HKEY_CURRENT_USER, key, L"Fehlt", L"", false));
  EXPECT_TRUE(Records().empty());

  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Name \u0416", L"x", REG_SZ));
  // A name that the log cannot record is refused: the value stays and an ER names the action.
  EXPECT_FALSE(DelRegValue(HKEY_CURRENT_USER, key, L"Name \u0416", L"x", false));
  EXPECT_TRUE(ReadRegValueData(HKEY_CURRENT_USER, key, L"Name \u0416"));
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].code, L"ER");
  EXPECT_EQ(Records()[0].fields[0], L"Registry-Eintrag löschen");

  // Without record: deleted, nothing written (and the key is left alone).
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"AutoLogon", L"0", REG_DWORD));
  // True means no record: the value is deleted and the log still holds only the ER.
  EXPECT_TRUE(DelRegValue(HKEY_CURRENT_USER, key, L"AutoLogon", L"0", true));
  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, key, L"AutoLogon"));
  EXPECT_EQ(Records().size(), 1u);
}

// Builds a key with a default string and a DWORD, a subkey with a multi-string and 700 binary
// bytes, and empty keys down to three levels, so a restore must bring back both data and empty
// structure.
void FillTree(HKEY root, const std::wstring& key) {
  ASSERT_TRUE(WriteRegValueData(root, key, L"", MakeRegStringData(L"Produkt")));
  ASSERT_TRUE(WriteRegValueData(root, key, L"Version", RegValueData{REG_DWORD, {2, 1, 0, 0}}));
  ASSERT_TRUE(
      WriteRegValueData(root, key + L"\\Optionen", L"Liste", MakeRegMultiStringData({L"a", L"b"})));
  ASSERT_TRUE(WriteRegValueData(root, key + L"\\Optionen", L"Roh",
                                RegValueData{REG_BINARY, std::vector<BYTE>(700, 7)}));
  ASSERT_TRUE(WriteRegValue(root, key + L"\\Leer\\Tiefer\\AuchLeer", L"", L"", 0));
  ASSERT_TRUE(WriteRegValue(root, key + L"\\Leer2", L"", L"", 0));
}

TEST_F(DeleteOps, RegistryKeysAreDeletedAsTreesAndEachBackupIsKept) {
  const std::wstring key = L"Software\\Firma\\Produkt";
  FillTree(HKEY_LOCAL_MACHINE, key);
  const auto before = ReadRegTree(HKEY_LOCAL_MACHINE, key);
  ASSERT_TRUE(before);

  // The trailing backslash is accepted. RK fields are the root, the key and the name of its save
  // block.
  ASSERT_EQ(DelRegKey(HKEY_LOCAL_MACHINE, key + L"\\"), ERROR_SUCCESS);
  EXPECT_FALSE(ReadRegTree(HKEY_LOCAL_MACHINE, key));
  EXPECT_FALSE(ReadRegTree(HKEY_LOCAL_MACHINE, L"Software\\Firma"));  // left empty: removed
  auto r = Records().back();
  EXPECT_EQ(r.code, L"RK");
  EXPECT_EQ(r.fields, (std::vector<std::wstring>{L"HLM", key, L"HLM\\" + key}));

  // Restoring from the first record's block brings back the tree exactly as ReadRegTree saw it
  // before.
  ASSERT_EQ(RestoreRegKey(RegSaveBlockOfRecord(r.fields)), kRegRestored);
  EXPECT_EQ(ReadRegTree(HKEY_LOCAL_MACHINE, key), before);

  // Deleted again in another state while the first backup is still kept.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, key, L"Neu", L"ja", REG_SZ));
  const auto second = ReadRegTree(HKEY_LOCAL_MACHINE, key);
  // Deleting the key again while the first block is kept yields a second block named with the
  // suffix \\2.
  ASSERT_EQ(DelRegKey(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
  auto r2 = Records().back();
  EXPECT_EQ(r2.fields[2], L"HLM\\" + key + L"\\\\2");
  // Each block restores its own state: the first gives the original tree and the second gives the
  // tree with Neu.
  ASSERT_EQ(RestoreRegKey(RegSaveBlockOfRecord(r.fields)), kRegRestored);
  EXPECT_EQ(ReadRegTree(HKEY_LOCAL_MACHINE, key), before);
  ASSERT_EQ(RestoreRegKey(RegSaveBlockOfRecord(r2.fields)), kRegRestored);
  EXPECT_EQ(ReadRegTree(HKEY_LOCAL_MACHINE, key), second);

  // A missing key returns ERROR_FILE_NOT_FOUND and adds no record, so the count stays at 2.
  EXPECT_EQ(DelRegKey(HKEY_LOCAL_MACHINE, L"Software\\GibtEsNicht"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(DeleteOps, RegistryKeysWithoutBackupOrThatCannotBeSaved) {
  g_settings.DoBackUp = 0;
  FillTree(HKEY_CURRENT_USER, L"Software\\Ohne");
  ASSERT_EQ(DelRegKey(HKEY_CURRENT_USER, L"Software\\Ohne"), ERROR_SUCCESS);
  // Without backup, the RK record has an empty block name and no RegSave file is made.
  EXPECT_EQ(Records().back().fields, (std::vector<std::wstring>{L"HCU", L"Software\\Ohne", L""}));
  EXPECT_FALSE(FileExists(RegSavePath()));

  g_settings.DoBackUp = 1;
  struct Case {
    const char* what;
    std::wstring key, inside;
    const wchar_t* action;
  } cases[] = {
      {"a subkey without 1252 code", L"Software\\Firma", L"Software\\Firma\\\u0416",
       L"Registry-Schlüssel sichern"},
      {"the key itself without 1252 code", L"Software\\\u0416", L"Software\\\u0416\\Sub",
       L"Registry-Schlüssel löschen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, c.inside, L"x", L"y", REG_SZ));
    const auto before = ReadRegTree(HKEY_CURRENT_USER, c.key);
    EXPECT_NE(DelRegKey(HKEY_CURRENT_USER, c.key), ERROR_SUCCESS);
    // Either failure leaves the whole tree as it was and no save file behind.
    EXPECT_EQ(ReadRegTree(HKEY_CURRENT_USER, c.key), before);
    EXPECT_EQ(Records().back().code, L"ER");
    EXPECT_EQ(Records().back().fields[0], c.action);
    EXPECT_FALSE(FileExists(RegSavePath()));
  }
}

// ---- shell operations -------------------------------------------------------------------------

TEST_F(DeleteOps, ShellOperationsBookWhatTheyMove) {
  const std::wstring src = data + L"\\Quelle";
  BuildTree(src);
  const DirUsage u = DirectoryUsage(src);
  const std::wstring copy = data + L"\\Kopie";

  // The copy must mirror the source exactly, and its bytes are booked as new data.
  ASSERT_EQ(CopyDirTree(src, copy), 0);
  EXPECT_EQ(Take(copy), Take(src));
  EXPECT_EQ(Drive().sessionSize, u.bytes);
  ClearBilanz(0);

  const std::wstring moved = data + L"\\Verschoben";
  // With true, the moved bytes are booked as arriving data and as backup space leaving the source.
  ASSERT_EQ(ShellOp(FO_MOVE, copy + L"\\", moved + L"\\", FOF_NOCONFIRMMKDIR, true), 0);
  EXPECT_FALSE(DirExists(copy));
  EXPECT_EQ(Drive().sessionSize, u.bytes);         // arrived
  EXPECT_EQ(Drive().sessionBackupSize, -u.bytes);  // left the (backup) source
  ClearBilanz(0);

  // Deleting books the tree's bytes and allocated size as freed.
  ASSERT_EQ(ShellOp(FO_DELETE, moved, L"", FOF_NOCONFIRMATION, false), 0);
  EXPECT_FALSE(DirExists(moved));
  EXPECT_EQ(Drive().sessionSize, -u.bytes);
  EXPECT_EQ(Drive().sessionOccupied, -u.allocated);

  // One file into a folder that is not there yet (a copy backup going home).
  ClearBilanz(0);
  const std::wstring single = File(L"einzeln.txt", "12345", FILE_ATTRIBUTE_HIDDEN);
  const std::wstring home = data + L"\\Neu\\Tief\\einzeln.txt";
  // FOF_NOCONFIRMMKDIR lets the shell create both missing folders; the hidden attribute must come
  // along.
  ASSERT_EQ(ShellMove(single, home, FOF_NOCONFIRMMKDIR), 0);
  EXPECT_EQ(test::ReadFileBytes(home), "12345");
  EXPECT_EQ(test::Attributes(home) & kKeptAttributes, DWORD(FILE_ATTRIBUTE_HIDDEN));
  // A single-file move books 5 bytes as arriving and 5 as leaving backup space.
  EXPECT_EQ(Drive().sessionSize, 5);
  EXPECT_EQ(Drive().sessionBackupSize, -5);

  // A copy from a missing source returns non-zero and shows an error message that starts with
  // "Fehler " under this title.
  EXPECT_NE(ShellOp(FO_COPY, data + L"\\GibtEsNicht\\x.txt", data + L"\\y", 0, false), 0);
  ASSERT_FALSE(sb.ui.shown.empty());
  EXPECT_TRUE(sb.ui.shown.back().text.starts_with(L"Fehler "));
  EXPECT_EQ(sb.ui.shown.back().title, L"Fehler bei Operation!");
}

}  // namespace
}  // namespace vx
