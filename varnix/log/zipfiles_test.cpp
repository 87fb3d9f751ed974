/*
 * Tests of the zip layer, driven through ZipAdd and UnzipTo inside a fresh temporary directory per
 * test. Small helpers write files with chosen bytes, last-write times and attributes, then read
 * back entry names through ZipList and contents, times and attributes from disk. Most tests also
 * compare exact one-level directory listings, so a leftover temporary file, partial output or
 * stray archive fails the test. Failure cases check both the ZipError code and the exact German
 * message text.
 */
#include "varnix/log/zipfiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <random>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/zipnames.h"

namespace vx {
namespace {

using test::MakeDirs;
using test::ReadFileBytes;
using test::WriteArchiveWithNames;
using test::WriteFileBytes;

// Seeded generator, so each run gets the same bytes; random data barely compresses and spans all
// 256 byte values.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Repetitive CRLF text that compresses well; the final resize cuts the last line so the length is
// exactly n.
std::string TextBytes(size_t n) {
  std::string s;
  while (s.size() < n) s += "Eintrag " + std::to_string(s.size() % 89) + " der Sicherung\r\n";
  s.resize(n);
  return s;
}

// SystemTimeToFileTime reads the fields as UTC; its result is not checked, so a rejected date
// leaves the zeroed FILETIME.
FILETIME Utc(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  FILETIME ft{};
  ::SystemTimeToFileTime(&st, &ft);
  return ft;
}

// Joins the two halves into one 100-ns count, so times compare with a single EXPECT_EQ.
uint64_t Value(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory as well, which the empty "Leer"
// folder needs; only the last-write time is set, creation and access stay nullptr.
void SetTime(const std::wstring& path, const FILETIME& ft) {
  HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &ft));
  ::CloseHandle(h);
}

// Returns 0 for a missing path, so a missing file fails the time comparison instead of reading
// garbage.
uint64_t GetTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return 0;
  return Value(d.ftLastWriteTime);
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }
bool Exists(const std::wstring& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Names in a directory (one level), for "nothing else was written" checks.
std::vector<std::wstring> Listing(const std::wstring& dir) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW fd;
  // "\\*" matches every name, including "." and "..", which are dropped below.
  HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring n = fd.cFileName;
    if (n != L"." && n != L"..") out.push_back(n);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  // Sorted, so it compares equal to the sorted expected vectors whatever order FindNextFileW
  // returns.
  std::sort(out.begin(), out.end());
  return out;
}

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT; a
// failed list yields an empty vector.
std::vector<std::wstring> EntryNames(const std::wstring& archive) {
  std::vector<ZipEntry> entries;
  EXPECT_TRUE(ZipList(archive, entries).Ok());
  std::vector<std::wstring> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own TempDir; P joins a relative path onto it, and FakeUi records whether the
// hourglass is still shown.
class ZipFiles : public testing::Test {
 protected:
  test::TempDir dir;
  test::FakeUi ui;
  std::wstring P(std::wstring_view rel) const { return dir / rel; }
};

struct TreeFile {
  std::wstring name;
  std::string data;
  // Attributes expected after the round trip besides the archive bit; 0 means none.
  DWORD attributes = 0;
};

TEST_F(ZipFiles, TreeRoundTripRestoresContentAttributesAndTimes) {
  // A 195-character name with blanks, to check long names survive.
  const std::wstring longName = std::wstring(180, L'l') + L" mit Blanks.txt";
  const std::vector<TreeFile> files = {
      {L"null.txt", ""},
      {L"eins.bin", "x"},
      {L"zufall.bin", RandomBytes(200 * 1024, 7)},
      {L"text.txt", TextBytes(300 * 1024)},
      {L"Grüße Übersicht.txt", "Umlaute"},
      {longName, "lang"},
      {L"Preis€.txt", "Euro"},
      {L"Unter\\Tiefer\\datei.txt", "tief"},
      {L"schreibgeschützt.txt", "nur lesen", FILE_ATTRIBUTE_READONLY},
      {L"versteckt.txt", "geheim", FILE_ATTRIBUTE_HIDDEN},
  };
  const std::wstring src = P(L"Quelle");
  // "Leer" stays empty and must come back only through its own "Leer/" entry.
  MakeDirs(src + L"\\Leer");
  MakeDirs(src + L"\\Unter\\Tiefer");
  for (size_t i = 0; i < files.size(); ++i) {
    const std::wstring path = src + L"\\" + files[i].name;
    WriteFileBytes(path, files[i].data);
    // The minute is the file index, so each file gets a distinct time; DOS time keeps only even
    // seconds, so restoring :09 exactly depends on the extended-timestamp field.
    SetTime(path, Utc(2003, 4, 5, 6, static_cast<int>(i), 9));  // odd seconds: finer than DOS time
    if (files[i].attributes) ::SetFileAttributesW(path.c_str(), files[i].attributes);
    // 0x27 is read-only, hidden, system and archive; the archive bit is masked off because writing
    // a file sets it.
    ASSERT_EQ(Attributes(path) & 0x27 & ~FILE_ATTRIBUTE_ARCHIVE, files[i].attributes);
  }
  // Set after the files, because the empty directory's time is also restored and checked.
  SetTime(src + L"\\Leer", Utc(1999, 12, 31, 23, 59, 59));

  const std::wstring archive = P(L"QUELLE.ZIP");
  // "*.*" with recurse stores the tree below Quelle, so no name starts with "Quelle/".
  ZipResult r = ZipAdd(archive, src + L"\\*.*", true, 5);
  ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  EXPECT_FALSE(ui.busy);
  // Directories appear as their own entries with a trailing "/", and file paths get "/"
  // separators.
  std::vector<std::wstring> expected = {L"Leer/", L"Unter/", L"Unter/Tiefer/"};
  for (const auto& f : files) {
    std::wstring n = f.name;
    std::replace(n.begin(), n.end(), L'\\', L'/');
    expected.push_back(n);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntryNames(archive), expected);

  // Both "Ziel" and "neu" are missing, so UnzipTo must create nested directories.
  const std::wstring dest = P(L"Ziel\\neu");  // neither level exists yet
  r = UnzipTo(archive, dest, L"*.*", true);
  ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::wstring path = dest + L"\\" + files[i].name;
    SCOPED_TRACE(WideToUtf8(files[i].name));
    EXPECT_TRUE(ReadFileBytes(path) == files[i].data);
    EXPECT_EQ(GetTime(path), Value(Utc(2003, 4, 5, 6, static_cast<int>(i), 9)));
    // Only read-only and hidden are compared; the archive bit may differ after extraction.
    EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), files[i].attributes);
  }
  EXPECT_TRUE(Attributes(dest + L"\\Leer") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(Listing(dest + L"\\Leer").empty());
  EXPECT_EQ(GetTime(dest + L"\\Leer"), Value(Utc(1999, 12, 31, 23, 59, 59)));
  // No temporary files left beside the extracted ones or the archive.
  std::vector<std::wstring> top = {L"Leer", L"Unter"};
  for (const auto& f : files)
    if (f.name.find(L'\\') == std::wstring::npos) top.push_back(f.name);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(Listing(dest), top);
  // The archive itself was renamed from its temporary name; nothing else sits beside it.
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::wstring>{L"QUELLE.ZIP", L"Quelle", L"Ziel"}));
}

// Each case packs into the same archive name, so every ZipAdd replaces the previous archive rather
// than adding to it.
TEST_F(ZipFiles, ItemsAreStoredRelativeToTheirFolder) {
  const std::wstring src = P(L"App");
  MakeDirs(src + L"\\Daten\\Leer");
  WriteFileBytes(src + L"\\app.exe", "MZ");
  WriteFileBytes(src + L"\\liesmich.txt", "Text");
  WriteFileBytes(src + L"\\Daten\\a.dat", "a");
  struct Case {
    std::wstring items;
    bool recurse;
    std::vector<std::wstring> names;
  } cases[] = {
      {src, true, {L"App/", L"App/Daten/", L"App/Daten/Leer/", L"App/Daten/a.dat", L"App/app.exe",
                   L"App/liesmich.txt"}},
      {src + L"\\", true, {L"Daten/", L"Daten/Leer/", L"Daten/a.dat", L"app.exe", L"liesmich.txt"}},
      {src + L"\\*.*", false, {L"app.exe", L"liesmich.txt"}},
      {src + L"\\*.txt", true, {L"liesmich.txt"}},
      {src + L"\\Daten\\a.dat", false, {L"a.dat"}},
  };
  // Without a trailing backslash the folder itself becomes the "App/" prefix; with one only its
  // contents are stored; "*.*" without recurse skips Daten; "*.txt" with recurse still stores only
  // liesmich.txt, since the pattern also filters directories.
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.items));
    const std::wstring archive = P(L"test.zip");
    ZipResult r = ZipAdd(archive, c.items, c.recurse, 5);
    ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
    EXPECT_EQ(EntryNames(archive), c.names);
  }
}

TEST_F(ZipFiles, SingleFileBackupIsRestoredWhereItWas) {
  const std::wstring file = P(L"Programme\\Alte App\\setup.exe");
  MakeDirs(P(L"Programme\\Alte App"));
  MakeDirs(P(L"BACKUP"));
  WriteFileBytes(file, TextBytes(5000));
  SetTime(file, Utc(2010, 7, 8, 9, 10, 11));
  const std::wstring archive = P(L"BACKUP\\SETUP.ZIP");
  // One path with blanks and without quotes is one item.
  ZipResult r = ZipAdd(archive, file, false, 5);
  ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  // A single file is stored under its bare name, without its folder path.
  EXPECT_EQ(EntryNames(archive), std::vector<std::wstring>{L"setup.exe"});

  // Removing the whole tree forces UnzipTo to recreate "Programme\Alte App" before writing.
  ASSERT_TRUE(test::RemoveTree(P(L"Programme")));
  // With whole false the pattern argument is left empty; the name part "setup.exe" of the path
  // selects the entry.
  r = UnzipTo(archive, file, L"", false);
  ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  EXPECT_EQ(ReadFileBytes(file), TextBytes(5000));
  EXPECT_EQ(GetTime(file), Value(Utc(2010, 7, 8, 9, 10, 11)));

  // The name part is matched without regard to case; a name the archive does not
  // hold is an error (a caller would otherwise drop the backup as restored).
  ASSERT_TRUE(::DeleteFileW(file.c_str()));
  EXPECT_TRUE(UnzipTo(archive, P(L"Programme\\Alte App\\SETUP.EXE"), L"", false).Ok());
  EXPECT_TRUE(Exists(file));
  r = UnzipTo(archive, P(L"Anderswo\\install.exe"), L"", false);
  EXPECT_EQ(r.error, ZipError::kNotFound);
  EXPECT_EQ(r.message, L"Keine passende Datei im Archiv: install.exe\r\n(" + archive + L")");
  // The failed lookup creates no destination directory.
  EXPECT_FALSE(Exists(P(L"Anderswo")));
}

TEST_F(ZipFiles, ItemListsAndFailedPacksLeaveNoArchive) {
  struct SplitCase {
    std::wstring text;
    std::vector<std::wstring> items;
  } splits[] = {
      {L"C:\\Mit Blank\\a.txt", {L"C:\\Mit Blank\\a.txt"}},
      {L"\"C:\\a b\\x.ini\" \"C:\\y.dat\"", {L"C:\\a b\\x.ini", L"C:\\y.dat"}},
      {L"\"C:\\x.ini\"", {L"C:\\x.ini"}},
      {L"\"C:\\x.ini\"  \"C:\\y.ini\" ", {L"C:\\x.ini", L"C:\\y.ini"}},
      {L"", {}},
  };
  // An unquoted path with a blank stays one item, extra and trailing blanks between quoted items
  // are ignored, and an empty text gives no items.
  for (const auto& s : splits) EXPECT_EQ(SplitZipItems(s.text), s.items) << WideToUtf8(s.text);

  MakeDirs(P(L"WINDOWS\\SYSTEM"));
  MakeDirs(P(L"SysSave"));
  WriteFileBytes(P(L"WINDOWS\\SYSTEM.INI"), "[boot]\r\n");
  WriteFileBytes(P(L"WINDOWS\\SYSTEM\\SYSTEM.DAT"), RandomBytes(3000, 9));
  // A second SYSTEM.INI in another folder; since files are stored under bare names, adding it
  // collides with the first.
  WriteFileBytes(P(L"WINDOWS\\SYSTEM\\SYSTEM.INI"), "Doppelt");
  const std::wstring archive = P(L"SysSave\\Sicherung.ZIP");
  const std::wstring list =
      L"\"" + P(L"WINDOWS\\SYSTEM.INI") + L"\" \"" + P(L"WINDOWS\\SYSTEM\\SYSTEM.DAT") + L"\"";
  ASSERT_TRUE(ZipAdd(archive, list, false, 5).Ok());
  EXPECT_EQ(EntryNames(archive), (std::vector<std::wstring>{L"SYSTEM.DAT", L"SYSTEM.INI"}));
  // Snapshot of the good archive, to prove later failures leave its bytes untouched.
  const std::string before = ReadFileBytes(archive);

  struct FailCase {
    std::wstring items;
    ZipError error;
    std::wstring message;
  } fails[] = {
      {list + L" \"" + P(L"WINDOWS\\SYSTEM\\SYSTEM.INI") + L"\"", ZipError::kDuplicateName,
       L"Der Name \"SYSTEM.INI\" kommt im Archiv doppelt vor: " + P(L"WINDOWS\\SYSTEM\\SYSTEM.INI")},
      {list + L" \"" + P(L"WINDOWS\\fehlt.ini") + L"\"", ZipError::kNotFound,
       L"Datei nicht gefunden: " + P(L"WINDOWS\\fehlt.ini")},
      {P(L"WINDOWS\\*.xyz"), ZipError::kNotFound,
       L"Keine Dateien zum Packen gefunden: " + P(L"WINDOWS\\*.xyz")},
  };
  // The three failures are a duplicate name, a missing file and a pattern with no match; each must
  // leave the old archive as it was and also fail for an archive name that does not exist yet.
  for (const auto& f : fails) {
    ZipResult r = ZipAdd(archive, f.items, false, 5);
    EXPECT_EQ(r.error, f.error);
    EXPECT_EQ(r.message, f.message);
    EXPECT_TRUE(ReadFileBytes(archive) == before) << "the old archive must stay as it was";
    r = ZipAdd(P(L"SysSave\\Neu.ZIP"), f.items, false, 5);
    EXPECT_EQ(r.error, f.error);
  }
  // Neu.ZIP was never created and no temporary file remained in SysSave.
  EXPECT_EQ(Listing(P(L"SysSave")), std::vector<std::wstring>{L"Sicherung.ZIP"});
  // The archive's parent folder is missing, so creating it fails with kCreateFailed.
  EXPECT_EQ(ZipAdd(P(L"fehlt\\x.zip"), list, false, 5).error, ZipError::kCreateFailed);
}

TEST_F(ZipFiles, ExtractionOverwritesExistingAndReadOnlyFiles) {
  MakeDirs(P(L"Quelle"));
  WriteFileBytes(P(L"Quelle\\a.txt"), "neu a");
  WriteFileBytes(P(L"Quelle\\b.txt"), "neu b");
  ASSERT_TRUE(ZipAdd(P(L"a.zip"), P(L"Quelle\\*.*"), true, 5).Ok());
  MakeDirs(P(L"Ziel"));
  // The old content is longer than the new, so an exact match proves the target was replaced
  // rather than partly overwritten.
  WriteFileBytes(P(L"Ziel\\a.txt"), "alter Inhalt, länger als der neue");
  WriteFileBytes(P(L"Ziel\\b.txt"), "alt");
  ::SetFileAttributesW(P(L"Ziel\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ZipResult r = UnzipTo(P(L"a.zip"), P(L"Ziel\\"), L"*.*", true);
  ASSERT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  EXPECT_EQ(ReadFileBytes(P(L"Ziel\\a.txt")), "neu a");
  EXPECT_EQ(ReadFileBytes(P(L"Ziel\\b.txt")), "neu b");
  EXPECT_EQ(Attributes(P(L"Ziel\\b.txt")) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
}

TEST_F(ZipFiles, DamagedEntryNeverReplacesAFile) {
  MakeDirs(P(L"Quelle"));
  WriteFileBytes(P(L"Quelle\\a.txt"), "gut");
  WriteFileBytes(P(L"Quelle\\b.txt"), TextBytes(4000));
  // Level 0 stores the data uncompressed, so a byte offset in the file maps directly into b.txt's
  // content.
  ASSERT_TRUE(ZipAdd(P(L"b.zip"), P(L"Quelle\\b.txt"), false, 0).Ok());
  std::string zip = ReadFileBytes(P(L"b.zip"));
  // 30 bytes of fixed local header, 5 for "b.txt" and 9 for the extended-timestamp field, then
  // 1000 bytes into the data; flipping one bit keeps the length but breaks the CRC-32.
  zip[30 + 5 + 9 + 1000] ^= 0x20;  // inside b.txt's stored data
  WriteFileBytes(P(L"b.zip"), zip);
  MakeDirs(P(L"Ziel"));
  WriteFileBytes(P(L"Ziel\\b.txt"), "alt");

  ZipResult r = UnzipTo(P(L"b.zip"), P(L"Ziel\\b.txt"), L"", false);
  EXPECT_EQ(r.error, ZipError::kCorrupt);
  EXPECT_EQ(r.message, L"Archiv beschädigt: Prüfsummenfehler in \"b.txt\"\r\n(" + P(L"b.zip") + L")");
  // The corrupt entry leaves the old file untouched and no temporary file beside it.
  EXPECT_EQ(ReadFileBytes(P(L"Ziel\\b.txt")), "alt");
  EXPECT_EQ(Listing(P(L"Ziel")), std::vector<std::wstring>{L"b.txt"});

  // A missing archive fails to open with kOpenFailed.
  r = UnzipTo(P(L"fehlt.zip"), P(L"Ziel"), L"*.*", true);
  EXPECT_EQ(r.error, ZipError::kOpenFailed);
  EXPECT_EQ(r.message, L"Archiv kann nicht geöffnet werden: " + P(L"fehlt.zip"));
}

TEST_F(ZipFiles, HostileArchivesAreRefusedAsAWhole) {
  // Parent steps, absolute and drive forms with either separator; even "..." is treated as unsafe
  // here.
  const wchar_t* hostile[] = {
      L"../evil.txt",      L"..\\evil.txt",   L"/evil_abs.txt",        L"\\evil_abs.txt",
      L"C:evil.txt",       L"C:/evil_abs.txt", L"C:\\evil_abs.txt",    L"Unter/../../evil.txt",
      L"Unter\\..\\..\\evil.txt", L"../Ziel2/evil.txt", L"..",            L"Unter/.../evil.txt",
  };
  MakeDirs(P(L"Ziel2"));
  for (const wchar_t* bad : hostile) {
    SCOPED_TRACE(WideToUtf8(bad));
    // Good entries before the bad one: they must not be written either.
    WriteArchiveWithNames(P(L"evil.zip"), {L"gut.txt", L"Unter/", L"Unter/gut.txt", bad});
    // Both the whole-archive mode and the single-file mode must refuse the archive, since the
    // check covers all entries, not just the matching ones.
    for (bool whole : {true, false}) {
      ZipResult r = whole ? UnzipTo(P(L"evil.zip"), P(L"Ziel"), L"*.*", true)
                          : UnzipTo(P(L"evil.zip"), P(L"Ziel\\gut.txt"), L"", false);
      EXPECT_EQ(r.error, ZipError::kUnsafeName);
      EXPECT_EQ(r.message, L"Unzulässiger Pfad im Archiv: \"" + std::wstring(bad) + L"\"\r\nDas Archiv " +
                               P(L"evil.zip") + L" wird nicht entpackt.");
    }
    // Not even the destination directory is created, so the refusal happens before any write.
    EXPECT_FALSE(Exists(P(L"Ziel")));
    EXPECT_TRUE(Listing(P(L"Ziel2")).empty());
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::wstring>{L"Ziel2", L"evil.zip"}));
    // Absolute names must not have reached the drive root either.
    EXPECT_FALSE(Exists(L"C:\\evil_abs.txt"));
    EXPECT_FALSE(Exists(L"C:\\evil.txt"));
  }
}

// Device names and names that the file system takes as the same file are
// refused before the first entry is written.
TEST_F(ZipFiles, DeviceNamesAndCollidingNamesRefuseTheArchiveBeforeWriting) {
  // Device names (any case, with extension, in a subfolder) and wildcard characters are unsafe;
  // names differing only by case, a trailing dot or a trailing blank in a folder, exact
  // duplicates, and a file and folder of the same name are reported as duplicates.
  struct Case {
    std::vector<std::wstring> names;
    const wchar_t* bad;
    const wchar_t* message;
  } cases[] = {
      {{L"gut.txt", L"CON"}, L"CON", L"Unzulässiger Pfad im Archiv: "},
      {{L"gut.txt", L"Unter/", L"Unter/NUL.txt"}, L"Unter/NUL.txt", L"Unzulässiger Pfad im Archiv: "},
      {{L"gut.txt", L"com1.log"}, L"com1.log", L"Unzulässiger Pfad im Archiv: "},
      {{L"gut.txt", L"a*.txt"}, L"a*.txt", L"Unzulässiger Pfad im Archiv: "},
      {{L"gut.txt", L"GUT.TXT"}, L"GUT.TXT", L"Doppelter Name im Archiv: "},
      {{L"gut.txt", L"gut.txt."}, L"gut.txt.", L"Doppelter Name im Archiv: "},
      {{L"Unter/a.txt", L"unter /A.txt"}, L"unter /A.txt", L"Doppelter Name im Archiv: "},
      {{L"gut.txt", L"gut.txt"}, L"gut.txt", L"Doppelter Name im Archiv: "},
      {{L"x", L"x/"}, L"x/", L"Doppelter Name im Archiv: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.bad));
    WriteArchiveWithNames(P(L"evil.zip"), c.names);
    ZipResult r = UnzipTo(P(L"evil.zip"), P(L"Ziel"), L"*.*", true);
    EXPECT_EQ(r.error, ZipError::kUnsafeName);
    EXPECT_EQ(r.message, c.message + (L"\"" + std::wstring(c.bad) + L"\"\r\nDas Archiv ") +
                             P(L"evil.zip") + L" wird nicht entpackt.");
    EXPECT_FALSE(Exists(P(L"Ziel")));
  }
  // Names that only look alike stay apart.
  WriteArchiveWithNames(P(L"ok.zip"), {L"a.txt", L"a.txt.bak", L"Unter/", L"Unter/a.txt", L"CONSOLE.txt"});
  EXPECT_TRUE(UnzipTo(P(L"ok.zip"), P(L"Ziel"), L"*.*", true).Ok());
}

TEST_F(ZipFiles, FilesOf4GiBAreRefusedBeforeAnythingIsWritten) {
  MakeDirs(P(L"Gross"));
  WriteFileBytes(P(L"Gross\\klein.txt"), "klein");
  // 0xFFFFFFFF, the largest 32-bit value, is refused as well as 4 GiB plus 5 bytes.
  for (uint64_t size : {uint64_t(0xFFFFFFFF), uint64_t(0x100000000) + 5}) {
    const std::wstring big = P(L"Gross\\riesig.bin");
    HANDLE h = ::CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(size);
    // Moving the end of file sets the size without the test writing any data.
    ASSERT_TRUE(::SetFilePointerEx(h, li, nullptr, FILE_BEGIN) && ::SetEndOfFile(h));  // sparse
    ::CloseHandle(h);
    ZipResult r = ZipAdd(P(L"gross.zip"), P(L"Gross\\*.*"), true, 5);
    EXPECT_EQ(r.error, ZipError::kTooLarge);
    EXPECT_EQ(r.message, L"Datei zu groß für ein Zip-Archiv (4 GB oder mehr): " + big);
    // Neither gross.zip nor a temporary file is left; the small file before it was not packed into
    // anything.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::wstring>{L"Gross"});
  }
}

}  // namespace
}  // namespace vx
