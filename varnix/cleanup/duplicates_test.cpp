// The duplicate finder: the keep rules on hand-made groups, the name filter, and
// the whole search on a seeded tree with real libraries from the Wine prefix.
#include "varnix/cleanup/duplicates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/cleanup/cleanup_test_globals.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/templates.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;

// Converts a wide string to UTF-8 so that paths and names can be streamed into gtest's failure
// messages.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

using test::CleanupGlobals;

// Members are built in declaration order and destroyed in reverse. The sandbox comes first, then
// the saved globals, so the globals are put back before the sandbox is torn down.
class DuplicatesTest : public ::testing::Test {
 protected:
  test::Sandbox sandbox;
  // Saves the cleanup globals and resets some of them: script settings, excluded directories, a UI
  // interval of 0 and an empty result list. Hooks that a test or SetUp installs later are undone
  // when it is destroyed.
  CleanupGlobals globals;
};

// ---- MarkDuplicates ----------------------------------------------------------------

// One member of a group: where it lies and what CompleteEntries found.
struct Member {
  // Placeholders are turned into real paths by ResolveDir, so the cases follow the sandbox's
  // Windows and system directories.
  const wchar_t* dir;   // "<sys>", "<win>" or a path
  const wchar_t* extra;  // version text of a library ("" none)
  // Copied into SysFlag, which CopyToKeep weighs like a copy in the Windows directory.
  bool onSearchPath;
  // Expected:
  bool marked;
  std::uint8_t colour;
};

// The label `what` names the case in each failed expectation, because one test runs all cases.
struct GroupCase {
  const char* what;
  std::vector<Member> members;
};

// "<sys>", "<SYS>" (upper-cased), "<win>", "<WIN>" (upper-cased), each
// followed by the rest of the path.
std::wstring ResolveDir(const wchar_t* dir) {
  // `rfind(prefix, 0) == 0` tests only for a leading match. `substr(5)` drops the five-character
  // placeholder. For example, "<win>x" becomes WindowsDir followed by "x", a sibling that
  // InWindowsTree rejects because the next character is not a backslash.
  const std::wstring d = dir;
  if (d.rfind(L"<sys>", 0) == 0) return g_sys.SystemDir + d.substr(5);
  if (d.rfind(L"<SYS>", 0) == 0) return Upper(g_sys.SystemDir) + d.substr(5);
  if (d.rfind(L"<win>", 0) == 0) return g_sys.WindowsDir + d.substr(5);
  if (d.rfind(L"<WIN>", 0) == 0) return Upper(g_sys.WindowsDir) + d.substr(5);
  return d;
}

// The "never marked" case works like this. The <sys> copy (6.0) is kept. NewestCopy replaces its
// pick only on a strictly higher number, so it returns the first 6.0 copy, in WinSxS. Its version
// text equals the kept one's, so it stays yellow, and it stays unmarked only because it lies in
// the Windows tree.
TEST_F(DuplicatesTest, MarkDuplicatesKeepsOneCopyAndANewerVersion) {
  const GroupCase cases[] = {
      {"the system directory's copy is kept",
       {{L"C:\\Apps\\Old", L"", false, true, kGreen},
        {L"<sys>", L"", true, false, kRed}}},
      {"of several system copies the last one is kept, the others stay unmarked",
       {{L"<sys>", L"", true, false, kGreen}, {L"<sys>", L"", true, false, kRed}}},
      {"the system directory wins over the Windows directory",
       {{L"<win>", L"", true, false, kGreen}, {L"<sys>", L"", true, false, kRed}}},
      {"copies anywhere in the Windows directory's tree are never marked",
       {{L"<win>\\WinSxS\\x86_x", L"Version: 6.0", false, false, kYellow},
        {L"<WIN>\\System32\\Wbem", L"Version: 5.0", false, false, kYellow},
        {L"<sys>", L"Version: 6.0", true, false, kRed},
        {L"<win>x", L"Version: 5.0", false, true, kYellow},
        {L"C:\\Apps", L"Version: 5.0", false, true, kYellow}}},
      {"the system directory in other case still counts",
       {{L"C:\\A", L"", false, true, kGreen}, {L"<SYS>", L"", false, false, kRed}}},
      {"then the first in the Windows directory",
       {{L"C:\\A", L"", false, true, kGreen},
        {L"<win>", L"", true, false, kRed},
        {L"<win>", L"", true, false, kGreen}}},
      {"or the first on the search path",
       {{L"C:\\A", L"", false, true, kGreen},
        {L"C:\\Programme\\Pfad", L"", true, false, kRed}}},
      {"failing that the shortest path",
       {{L"C:\\A\\B", L"", false, true, kGreen}, {L"C:\\Apps", L"", false, false, kRed}}},
      {"a path of fewer levels is shorter, though longer in text",
       {{L"C:\\A\\B", L"", false, true, kGreen}, {L"C:\\Programme", L"", false, false, kRed}}},
      {"of equal depth the first, though longer in text",
       {{L"C:\\Apps\\Lang", L"", false, false, kRed}, {L"C:\\Apps\\K", L"", false, true, kGreen}}},
      {"of equally short paths the first",
       {{L"C:\\Eins", L"", false, false, kRed}, {L"C:\\Zwei", L"", false, true, kGreen}}},
      {"a newer version is kept as well",
       {{L"<sys>", L"Bibliothek, Version: 4.0", true, false, kRed},
        {L"C:\\Apps\\Neu", L"Bibliothek, Version: 4.1", false, false, kRed},
        {L"C:\\Apps\\Alt", L"Bibliothek, Version: 3.51", false, true, kYellow}}},
      {"an equal version is not kept in addition",
       {{L"C:\\Apps", L"Version: 4.00.950", false, true, kYellow},
        {L"<sys>", L"Version: 4.00.950", true, false, kRed}}},
      {"an older version elsewhere is not kept",
       {{L"<sys>", L"Version: 4.1", true, false, kRed},
        {L"C:\\Apps", L"Version: 4.0", false, true, kYellow}}},
      {"of two equal highest versions the first is the newest",
       {{L"<sys>", L"Version: 1.0", true, false, kRed},
        {L"C:\\X", L"A, Version: 2.0", false, false, kRed},
        {L"C:\\Y", L"B, Version: 2.0", false, true, kYellow}}},
      {"a version text without a number keeps nothing more",
       {{L"<sys>", L"", true, false, kRed}, {L"C:\\Apps", L"Anwendungserweiterung", false, true,
                                              kYellow}}},
  };
  // Each case starts from an empty list, so indices 0..n-1 are the case's members and n, n+1 are
  // the tail pair.
  for (const auto& c : cases) {
    ClearResult();
    // Two groups in a row, the case under test first (the list's first entries)
    // and a fixed pair after it, so that group borders are exercised too.
    for (const auto& m : c.members) {
      ResultEntry e;
      e.Kind = kKindLibrary;
      // Only the first member has this spelling. The rest are upper-cased, so grouping must ignore
      // case for the case to form one group.
      e.Name = &m == &c.members[0] ? L"Test.dll" : L"TEST.DLL";
      e.Path = ResolveDir(m.dir);
      e.Extra = m.extra;
      e.SysFlag = m.onSearchPath ? 1 : 0;
      g_result.push_back(e);
    }
    // The tail's lower-cased name differs from "test.dll", so MarkDuplicates starts a new group at
    // index n. Of C:\Z\Tief (two backslashes) and C:\Z (one), the shorter C:\Z is kept red.
    // C:\Z\Tief has no Extra, so it is marked and green.
    ResultEntry tail;
    tail.Kind = kKindFile;
    tail.Name = L"zz.ico";
    tail.Path = L"C:\\Z\\Tief";
    g_result.push_back(tail);
    tail.Path = L"C:\\Z";
    g_result.push_back(tail);

    MarkDuplicates();

    for (size_t i = 0; i < c.members.size(); ++i) {
      EXPECT_EQ(g_result[i].Marked, c.members[i].marked ? 1 : 0) << c.what << ", member " << i;
      EXPECT_EQ(g_result[i].Colour, c.members[i].colour) << c.what << ", member " << i;
    }
    const size_t n = c.members.size();
    EXPECT_EQ(g_result[n].Marked, 1) << c.what;
    EXPECT_EQ(g_result[n].Colour, kGreen) << c.what << ": no version text is green";
    EXPECT_EQ(g_result[n + 1].Marked, 0) << c.what;
    EXPECT_EQ(g_result[n + 1].Colour, kRed) << c.what;
  }
}

// With fewer than two entries MarkDuplicates returns at once. Marked and Colour stay as AddEntry
// left them, which the test expects to be unmarked and yellow.
TEST_F(DuplicatesTest, MarkDuplicatesLeavesAListOfOneAlone) {
  AddEntry(kKindRegKey, L"x", L"HCU\\Software");
  MarkDuplicates();
  EXPECT_EQ(g_result[0].Marked, 0);
  EXPECT_EQ(g_result[0].Colour, kYellow);
}

// The last "Version: " is the one used. Text without the marker, including empty text, comes back
// unchanged.
TEST(VersionOfExtraTest, TakesThePartAfterTheMarker) {
  EXPECT_EQ(VersionOfExtra(L"Wine core dll, Version: 5.1.2600"), L"5.1.2600");
  EXPECT_EQ(VersionOfExtra(L"Version: 4.0"), L"4.0");
  EXPECT_EQ(VersionOfExtra(L"4.10.1998"), L"4.10.1998");
  EXPECT_EQ(VersionOfExtra(L""), L"");
}

// ---- FilterDuplicates --------------------------------------------------------------

TEST_F(DuplicatesTest, FilterKeepsNamesThatOccurTwiceGroupedByName) {
  // Twelve entries with three name groups (b.wav twice, test.dll three times) and seven
  // singletons. Twelve is above the limit of eleven, so the count is shown.
  struct {
    const wchar_t* name;
    const wchar_t* dir;
  } entries[] = {
      {L"Test.dll", L"C:\\A"},  {L"einzig.dll", L"C:\\A"}, {L"b.wav", L"C:\\B"},
      {L"TEST.DLL", L"C:\\B"},  {L"B.WAV", L"C:\\A"},      {L"c.ico", L"C:\\A"},
      {L"test.dll", L"C:\\C"},  {L"d1.ico", L"C:\\A"},     {L"d2.ico", L"C:\\A"},
      {L"d3.ico", L"C:\\A"},    {L"d4.ico", L"C:\\A"},     {L"d5.ico", L"C:\\A"},
  };
  for (const auto& e : entries) AddEntry(kKindFile, e.name, e.dir, 1);
  // Set beforehand to check that ending the filter clears a pending Stop.
  g_run.CancelRequested = true;

  FilterDuplicates();

  // Sorted by lower-cased name: "b.wav" comes before "test.dll". Within a group the stable sort
  // keeps insertion order, e.g. b.wav (added third) before B.WAV (added fifth). All singletons are
  // removed.
  Strings got;
  for (const auto& e : g_result) got.push_back(e.Path + L"\\" + e.Name);
  EXPECT_EQ(got, (Strings{L"C:\\B\\b.wav", L"C:\\A\\B.WAV", L"C:\\A\\Test.dll", L"C:\\B\\TEST.DLL",
                          L"C:\\C\\test.dll"}));
  for (const auto& e : g_result) EXPECT_EQ(e.Marked, 0);
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_FALSE(sandbox.ui.busy);
  Strings updates;
  for (const auto& p : sandbox.ui.progress)
    if (p.kind == L"Update") updates.push_back(p.text);
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.front(), L"12 Dateien gefunden.\r\nDuplikate ausfiltern...");
  EXPECT_EQ(sandbox.ui.progress.back().kind, L"Close");

  // A new entry after the filter is still checked against the moved entries
  // (from index 1 on: entry 0 takes no part in the check).
  EXPECT_EQ(AddEntry(kKindFile, L"B.WAV", L"C:\\A"), -1);
  EXPECT_EQ(AddEntry(kKindFile, L"test.dll", L"C:\\C"), -1);
}

// Two entries do not exceed the quiet limit, so no count update appears. Both names are unique, so
// the filter empties the list.
TEST_F(DuplicatesTest, FilterOfASmallListShowsNoCount) {
  AddEntry(kKindFile, L"a.ico", L"C:\\A", 1);
  AddEntry(kKindFile, L"b.ico", L"C:\\A", 1);
  FilterDuplicates();
  EXPECT_TRUE(g_result.empty());
  for (const auto& p : sandbox.ui.progress) EXPECT_NE(p.kind, L"Update");
}

// ---- the whole search ---------------------------------------------------------------

struct Recorded {
  // Static so that plain function pointers can record into it without captures. It outlives each
  // test, so SetUp clears it.
  static inline Strings resultWindows;
  // Answers the file-type choice with true so that the run goes on to the walk.
  static bool Settings() { return true; }
  static void Enable(bool) {}
  static void Result(const std::wstring& title) { resultWindows.push_back(title); }
};

// GetSystemDirectoryW returns the length without the terminator, so the string takes exactly the
// path. If the call fails it returns 0, which gives an empty string.
std::wstring RealSystemDir() {
  wchar_t buf[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n);
}

// The sandbox's Windows and system directories, other places with the same
// names, and two real libraries of the prefix with different versions copied
// under one name: lz32.dll (5.1.2600.2180) and dplay.dll (5.3.0.900).
class DuplicateScanTest : public DuplicatesTest {
 protected:
  // Runs after the fixture's members exist, so CleanupGlobals has already saved the hooks and puts
  // them back after the test.
  void SetUp() override {
    Recorded::resultWindows.clear();
    g_cleanupWindows.selectFileTypes = &Recorded::Settings;
    g_cleanupWindows.enableMainWindow = &Recorded::Enable;
    SetCleanupResultWindow(&Recorded::Result);

    const std::wstring older = RealSystemDir() + L"\\lz32.dll";
    const std::wstring newer = RealSystemDir() + L"\\dplay.dll";
    // The expected marks rely on these two versions differing. If the prefix holds other builds,
    // the test stops here.
    ASSERT_NE(FileVersionText(older).find(L"5.1.2600.2180"), std::wstring::npos);
    ASSERT_NE(FileVersionText(newer).find(L"5.3.0.900"), std::wstring::npos);
    // One name, four copies. The one in WINDOWS\SYSTEM is to be kept, Apps\Neu holds the other
    // version, Apps\Alt\Tief repeats the kept version, and the copy in sysbckup is expected to be
    // left out of the results.
    struct Copy {
      const wchar_t* rel;
      const std::wstring& from;
    } copies[] = {
        {L"WINDOWS\\SYSTEM\\shared.dll", older},
        {L"Apps\\Neu\\SHARED.DLL", newer},
        {L"Apps\\Alt\\Tief\\shared.dll", older},
        {L"WINDOWS\\sysbckup\\shared.dll", newer},
    };
    for (const auto& c : copies) {
      const std::wstring to = sandbox.Path(c.rel);
      // Creates the parent directory: everything before the last backslash.
      test::MakeDirs(to.substr(0, to.find_last_of(L'\\')));
      ASSERT_TRUE(::CopyFileW(c.from.c_str(), to.c_str(), FALSE)) << U8(to);
    }
    // The byte lengths become sizes: "RIFF-RIFF" gives Apps\ding.wav a size of 9, and the empty
    // leer.vbx files a size of 0. The notiz.txt pair and the unique einzig.dll are expected to be
    // left out.
    const struct {
      const wchar_t* rel;
      const char* bytes;
    } seeds[] = {
        {L"WINDOWS\\app.ico", "icon"},    {L"Apps\\app.ICO", "icon2"},
        {L"Apps\\Sub\\APP.ico", "i"},     {L"A\\B\\ding.wav", "RIFF"},
        {L"Apps\\ding.wav", "RIFF-RIFF"}, {L"Apps\\einzig.dll", "x"},
        {L"Apps\\notiz.txt", "x"},        {L"A\\notiz.txt", "x"},
        {L"Apps\\leer.vbx", ""},          {L"A\\leer.vbx", ""},
    };
    for (const auto& s : seeds) {
      const std::wstring p = sandbox.Path(s.rel);
      test::MakeDirs(p.substr(0, p.find_last_of(L'\\')));
      test::WriteFileBytes(p, s.bytes);
    }
    // Found expects every entry to lie under the sandbox, so this entry must be gone after the
    // run.
    AddEntry(kKindRegKey, L"alt", L"HCU\\Software");  // from an earlier function
  }

  // Relative path -> entry.
  std::map<std::wstring, ResultEntry> Found() const {
    // The map orders keys by character code: uppercase sorts before lowercase, so
    // "Apps\\Sub\\APP.ico" precedes "Apps\\app.ICO". A backslash sorts before 'p', so "A\\..."
    // precedes "Apps\\...". The expected name list follows this order.
    std::map<std::wstring, ResultEntry> out;
    const std::wstring root = sandbox.dir.Path() + L"\\";
    for (const auto& e : g_result) {
      const std::wstring full = EntryFullPath(e);
      // An entry outside the sandbox fails here, and substr would then strip a wrong prefix.
      EXPECT_EQ(full.compare(0, root.size(), root), 0) << U8(full);
      out[full.substr(root.size())] = e;
    }
    return out;
  }
};

TEST_F(DuplicateScanTest, FindsCompletesAndMarksTheGroups) {
  RunCleanupFunction(kCleanupDuplicates, {sandbox.dir.Path()});

  EXPECT_EQ(g_run.FunctionState, kStateDuplicates);
  EXPECT_EQ(Recorded::resultWindows, Strings{L"Duplikate entfernen"});
  auto found = Found();
  Strings names;
  for (const auto& [rel, e] : found) names.push_back(rel);
  EXPECT_EQ(names, (Strings{L"A\\B\\ding.wav", L"A\\leer.vbx", L"Apps\\Alt\\Tief\\shared.dll",
                            L"Apps\\Neu\\SHARED.DLL", L"Apps\\Sub\\APP.ico", L"Apps\\app.ICO",
                            L"Apps\\ding.wav", L"Apps\\leer.vbx", L"WINDOWS\\SYSTEM\\shared.dll",
                            L"WINDOWS\\app.ico"}))
      << "unique names, other types and sysbckup are left out";

  // Completed after the filter: sizes, search-path flag, versions.
  const ResultEntry& sys = found[L"WINDOWS\\SYSTEM\\shared.dll"];
  EXPECT_EQ(sys.Kind, kKindLibrary);
  EXPECT_EQ(sys.Size, 12288);
  EXPECT_GT(sys.Occupied, 0);
  // The copy in the system directory gets the search-path flag, and the copy under Apps does not.
  EXPECT_EQ(sys.SysFlag, 1);
  EXPECT_NE(sys.Extra.find(L"5.1.2600.2180"), std::wstring::npos) << U8(sys.Extra);
  EXPECT_FALSE(sys.Descr.empty());
  EXPECT_EQ(found[L"Apps\\Neu\\SHARED.DLL"].SysFlag, 0);
  EXPECT_EQ(found[L"Apps\\ding.wav"].Size, 9);
  EXPECT_EQ(found[L"Apps\\ding.wav"].Kind, kKindFile);
  EXPECT_EQ(found[L"A\\leer.vbx"].Kind, kKindLibrary);
  EXPECT_EQ(found[L"A\\leer.vbx"].Size, 0);

  struct Expect {
    const wchar_t* rel;
    int marked;
    std::uint8_t colour;
  } expected[] = {
      {L"WINDOWS\\SYSTEM\\shared.dll", 0, kRed},        // system directory
      {L"Apps\\Neu\\SHARED.DLL", 0, kRed},              // newer version
      {L"Apps\\Alt\\Tief\\shared.dll", 1, kYellow},     // same version as the kept one
      {L"WINDOWS\\app.ico", 0, kRed},                   // Windows directory
      {L"Apps\\app.ICO", 1, kGreen},
      {L"Apps\\Sub\\APP.ico", 1, kGreen},
      {L"Apps\\ding.wav", 0, kRed},                     // shortest path
      {L"A\\B\\ding.wav", 1, kGreen},
  };
  for (const auto& x : expected) {
    EXPECT_EQ(found[x.rel].Marked, x.marked) << U8(x.rel);
    EXPECT_EQ(found[x.rel].Colour, x.colour) << U8(x.rel);
  }
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_FALSE(sandbox.ui.busy);
}

// CleanupGlobals set the UI interval to 0, so DoEvents runs at each step and the fourth call stops
// the walk partway.
TEST_F(DuplicateScanTest, StoppedWalkStillFiltersWhatWasFound) {
  int events = 0;
  // Stops after a few files: what was found by then is still grouped and marked.
  sandbox.ui.onDoEvents = [&events] {
    if (++events == 4) g_run.CancelRequested = true;
  };
  RunCleanupFunction(kCleanupDuplicates, {sandbox.dir.Path()});
  EXPECT_EQ(Recorded::resultWindows.size(), 1u);
  std::map<std::wstring, int> perName;
  for (const auto& e : g_result) ++perName[Lower(e.Name)];
  for (const auto& [name, n] : perName) EXPECT_GE(n, 2) << U8(name);
  // The full run yields ten entries, so fewer than ten shows the walk ended early. The remaining
  // entries still came in pairs.
  EXPECT_LT(g_result.size(), 10u);
  // EndFilterProgress clears the Stop, so the next run starts afresh.
  EXPECT_FALSE(g_run.CancelRequested);
}

// The empty result also shows that the registry entry left by SetUp is cleared at the start of the
// run.
TEST_F(DuplicateScanTest, AnEmptyTypeListFindsNothing) {
  // A template of its own without keys has no types.
  WriteIniString(g_sys.SettingsFile, L"Templates", L"DDuplikate", L"DLeer");
  RunCleanupFunction(kCleanupDuplicates, {sandbox.dir.Path()});
  EXPECT_TRUE(g_result.empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A return of 0 means the variable is not set. A return of MAX_PATH or more is the size the buffer
// would need, so an empty string is returned in both cases.
std::wstring Env(const wchar_t* name) {
  wchar_t buf[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

// A prefix alone is not enough. "C:\Windows" covers "C:\Windows\x" but not "C:\Windowsx", so the
// next character must be a backslash or the end.
bool Under(const std::wstring& path, const std::wstring& dir) {
  return !dir.empty() && StartsWithNoCase(path, dir) &&
         (path.size() == dir.size() || path[dir.size()] == L'\\');
}

// Libraries of the component store whose name the system directory holds too.
Strings StoreNamesakes() {
  Strings names;
  const std::wstring store = g_sys.WindowsDir + L"\\winsxs";
  WIN32_FIND_DATAW d;
  HANDLE h = ::FindFirstFileW((store + L"\\*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || d.cFileName[0] == L'.') continue;
    WIN32_FIND_DATAW f;
    HANDLE g = ::FindFirstFileW((store + L"\\" + d.cFileName + L"\\*.dll").c_str(), &f);
    if (g == INVALID_HANDLE_VALUE) continue;
    do {
      if (FileExists(g_sys.SystemDir + L"\\" + f.cFileName)) names.push_back(Lower(f.cFileName));
    } while (::FindNextFileW(g, &f));
    ::FindClose(g);
  } while (::FindNextFileW(h, &d));
  ::FindClose(h);
  return names;
}

// The whole of drive C: of the Wine prefix, with its real Windows directory:
// the system keeps copies of its libraries in the system directory, the
// component store and its own program folders. None of them may come out
// marked for deletion; the store and the program folders are not searched. A
// user's copy of a system library (in the sandbox, also on C:) is marked, the
// system's copy kept.
TEST_F(DuplicatesTest, ThePrefixsOwnLibrariesAreNeverMarked) {
  wchar_t buf[MAX_PATH];
  // GetWindowsDirectoryW returns the path's length, so `assign` takes exactly the path.
  g_sys.WindowsDir.assign(buf, ::GetWindowsDirectoryW(buf, MAX_PATH));
  g_sys.SystemDir = RealSystemDir();
  const Strings storeNamesakes = StoreNamesakes();
  ASSERT_FALSE(storeNamesakes.empty()) << "the prefix's store holds copies of system libraries";
  // The registry is redirected: the program folders come from the environment
  // of the same system.
  std::wstring key = g_sys.CurrentVersionKey;
  // The key is written with its trailing backslash removed before the values go under it.
  if (!key.empty() && key.back() == L'\\') key.pop_back();
  const std::wstring programs = Env(L"ProgramFiles"), common = Env(L"CommonProgramFiles");
  ASSERT_FALSE(programs.empty());
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, key, L"ProgramFilesDir", programs, 1));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, key, L"CommonFilesDir", common, 1));
  const std::wstring userCopy = sandbox.Path(L"Apps\\lz32.dll");
  test::MakeDirs(sandbox.Path(L"Apps"));
  // A user's copy outside the Windows tree, so it should be marked while the system directory's
  // copy is kept.
  ASSERT_TRUE(::CopyFileW((g_sys.SystemDir + L"\\lz32.dll").c_str(), userCopy.c_str(), FALSE));
  Recorded::resultWindows.clear();
  g_cleanupWindows.selectFileTypes = &Recorded::Settings;
  g_cleanupWindows.enableMainWindow = &Recorded::Enable;
  SetCleanupResultWindow(&Recorded::Result);

  // Only the drive part, e.g. "C:" of "C:\windows", so the whole drive is walked.
  RunCleanupFunction(kCleanupDuplicates, {g_sys.WindowsDir.substr(0, 2)});

  int userCopyMarked = -1, systemCopyMarked = -1;
  for (const auto& e : g_result) {
    const std::wstring full = EntryFullPath(e);
    EXPECT_FALSE(Under(e.Path, g_sys.WindowsDir + L"\\winsxs")) << U8(full);
    for (const wchar_t* own : {L"Internet Explorer", L"Windows Media Player", L"Windows NT"})
      EXPECT_FALSE(Under(e.Path, programs + L"\\" + own)) << U8(full);
    EXPECT_FALSE(Under(e.Path, common + L"\\System")) << U8(full);
    // InWindowsTree leaves every copy below the Windows directory unmarked, whatever group it is
    // in.
    if (Under(e.Path, g_sys.WindowsDir)) EXPECT_EQ(e.Marked, 0) << U8(full);
    if (EqualsNoCase(full, userCopy)) userCopyMarked = e.Marked;
    if (EqualsNoCase(full, g_sys.SystemDir + L"\\lz32.dll")) systemCopyMarked = e.Marked;
  }
  // Both variables start at -1, so a copy that never appeared in the list fails here too.
  EXPECT_EQ(userCopyMarked, 1) << "the user's copy is proposed for deletion";
  EXPECT_EQ(systemCopyMarked, 0) << "the system's copy is kept";
}

}  // namespace
}  // namespace vx
