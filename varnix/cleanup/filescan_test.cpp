// The cleanup walk on seeded trees in the sandbox, and the cleanup entry with
// scripted windows.
#include "varnix/cleanup/filescan.h"
#include "varnix/result/resultshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/cleanup/cleanup_test_globals.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/templates.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;
using Names = std::set<std::wstring>;

std::string U8(const std::wstring& s) { return WideToUtf8(s); }

// Parent directories come first, taken as everything before the last backslash, so the path must
// hold one. Attributes are set only after the bytes are written, and only when non-zero; a
// read-only or hidden file is therefore still writable while it is being seeded.
void MakeFile(const std::wstring& path, std::string_view bytes, DWORD attributes = 0) {
  test::MakeDirs(path.substr(0, path.find_last_of(L'\\')));
  test::WriteFileBytes(path, bytes);
  if (attributes) ::SetFileAttributesW(path.c_str(), attributes);
}

using test::CleanupGlobals;

// Each test gets its own sandbox and its own set of cleanup globals. The helpers read g_result,
// which the walk fills through AddFileEntry.
class FileScanTest : public ::testing::Test {
 protected:
  // Paths of the result entries relative to the sandbox.
  Names Found() const {
    // A set drops both order and repeats. Tests that care about either compare g_result itself, by
    // size or through IndexOf.
    Names out;
    const std::wstring root = sandbox.dir.Path() + L"\\";
    for (const auto& e : g_result) {
      std::wstring full = EntryFullPath(e);
      EXPECT_EQ(full.compare(0, root.size(), root), 0) << U8(full);
      out.insert(full.substr(root.size()));
    }
    return out;
  }
  // Returns -1 when the file is absent. g_result.at(-1) then throws std::out_of_range, because -1
  // converts to the largest size_t, so a missing file fails the test.
  int IndexOf(const std::wstring& rel) const {
    for (size_t i = 0; i < g_result.size(); ++i)
      if (EntryFullPath(g_result[i]) == sandbox.Path(rel)) return static_cast<int>(i);
    return -1;
  }
  // Counts the ProgressUpdate calls, which is the number of directories the walk showed.
  int ProgressUpdates() const {
    return static_cast<int>(std::count_if(sandbox.ui.progress.begin(), sandbox.ui.progress.end(),
                                          [](const auto& p) { return p.kind == L"Update"; }));
  }

  test::Sandbox sandbox;
  CleanupGlobals globals;
};

// A long name with non-ASCII letters. It checks that the basic listing, which makes up no short
// names, still yields the full name, and that matching by the ".tmp" ending works on it.
const wchar_t kLongName[] = L"Ein sehr langer Dateiname für überflüssige Größen.tmp";

// The sandbox holds the program directory (Varnix), the Windows directory with
// SendTo and FONTS, and TEMP; the walk starts at the sandbox itself.
class SeededTreeTest : public FileScanTest {
 protected:
  // Each seed tests one rule. Read-only, hidden and system files must be listed. Empty files are
  // caught by the zero-length pass, while ohne_endung2 (no extension, not empty) must never be
  // taken. x.tmp.txt must not match "*.TMP". Ausgenommen is excluded and ".versteckt" starts with
  // a dot. Varnix is the program directory and SendTo is skipped. sysbckup is skipped only by the
  // duplicate search, and FONTS holds the only TTF.
  void SetUp() override {
    struct Seed {
      const wchar_t* rel;
      const char* bytes;
      DWORD attributes;
    } seeds[] = {
        {L"a.tmp", "12345", 0},
        {L"b.BAK", "abc", FILE_ATTRIBUTE_READONLY},
        {L"versteckt.tmp", "x", FILE_ATTRIBUTE_HIDDEN},
        {L"system.bak", "x", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
        {L"leer.txt", "", 0},
        {L"null.tmp", "", 0},
        {L"ohne_endung", "", 0},
        {L"ohne_endung2", "x", 0},
        {L"behalten.txt", "0123456789", 0},
        {L"x.tmp.txt", "abcd", 0},
        {kLongName, "zz", 0},
        {L"Größe\\Übersicht.bak", "x", 0},
        {L"Größe\\tief\\unten\\c.tmp", "x", 0},
        {L"Ausgenommen\\x.tmp", "x", 0},
        {L"Ausgenommen\\Unter\\y.tmp", "x", 0},
        {L"Ausgenommen2\\y.tmp", "x", 0},
        {L".versteckt\\z.tmp", "x", 0},
        {L"Varnix\\p.tmp", "x", 0},
        {L"Varnix\\BACKUP\\q.tmp", "x", 0},
        {L"WINDOWS\\SendTo\\s.tmp", "x", 0},
        {L"WINDOWS\\sysbckup\\w.tmp", "x", 0},
        {L"WINDOWS\\k.dll", "x", 0},
        {L"WINDOWS\\FONTS\\f.ttf", "x", 0},
    };
    for (const auto& s : seeds) MakeFile(sandbox.Path(s.rel), s.bytes, s.attributes);
    // Written in another case than the listing gives: it must still count.
    g_excludedDirs = {Upper(sandbox.Path(L"Ausgenommen")) + L"\\"};
    // IsSkippedDirectory compares the program directory with EqualsNoCase. Varnix\p.tmp and its
    // whole subtree, including BACKUP\q.tmp, must therefore still be skipped after this
    // upper-casing.
    g_sys.ProgramDir = Upper(g_sys.ProgramDir);
  }
};

TEST_F(SeededTreeTest, FindsExactlyTheFilesOfTheFunction) {
  // This set holds the type matches plus every empty file. WINDOWS\sysbckup\w.tmp belongs here
  // because only the duplicate search skips that folder. ohne_endung2, behalten.txt, x.tmp.txt,
  // k.dll and f.ttf are absent.
  const Names unnecessary = {L"a.tmp",
                             L"b.BAK",
                             L"versteckt.tmp",
                             L"system.bak",
                             L"leer.txt",
                             L"null.tmp",
                             L"ohne_endung",
                             kLongName,
                             L"Größe\\Übersicht.bak",
                             L"Größe\\tief\\unten\\c.tmp",
                             L"Ausgenommen2\\y.tmp",
                             L"WINDOWS\\sysbckup\\w.tmp"};
  struct Case {
    const char* name;
    int state;
    Strings types;
    Names expected;
  } cases[] = {
      // The empty type (two blanks in a script's list) must not become "*.",
      // which would take every file without an extension.
      {"unnecessary files", kStateUnnecessaryFiles, {L"TMP", L"", L"bak"}, unnecessary},
      {"no types: only empty files",
       kStateUnnecessaryFiles,
       {},
       {L"leer.txt", L"null.tmp", L"ohne_endung"}},
      {"duplicates: types only, no sysbckup",
       kStateDuplicates,
       {L"TMP", L"DLL"},
       {L"a.tmp", L"versteckt.tmp", L"null.tmp", kLongName, L"Größe\\tief\\unten\\c.tmp",
        L"Ausgenommen2\\y.tmp", L"WINDOWS\\k.dll"}},
      {"duplicates without types", kStateDuplicates, {}, {}},
      {"fonts", kStateFonts, {L"TMP"}, {L"WINDOWS\\FONTS\\f.ttf"}},
  };
  // g_result is not reset by a walk, so each case clears it first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearResult();
    g_run.FunctionState = c.state;
    g_templateTypes = c.types;
    // The trailing backslash checks that ScanCleanupTree removes it before the walk joins paths.
    ScanCleanupTree(sandbox.dir.Path() + L"\\");
    const Names found = Found();
    EXPECT_EQ(found, c.expected);
    for (const auto& f : found) {
      if (!c.expected.count(f)) ADD_FAILURE() << "unexpected " << U8(f);
    }
    // Found() collapses repeats, so equal sizes prove that nothing went twice. A zero-length
    // null.tmp, for example, is taken by "*.TMP" and must not be taken again by the zero-length
    // pass.
    EXPECT_EQ(found.size(), g_result.size()) << "a file was added twice";
  }
}

TEST_F(SeededTreeTest, EntriesComeFromTheListingAndAddEntryCompletesThem) {
  g_run.FunctionState = kStateUnnecessaryFiles;
  g_templateTypes = {L"TMP", L"BAK"};
  ScanCleanupTree(sandbox.dir.Path());

  // Size comes straight from the listing's 64-bit size: "12345" gives 5. Occupied is only required
  // to be at least that size.
  const ResultEntry& a = g_result.at(IndexOf(L"a.tmp"));
  EXPECT_EQ(a.Kind, kKindFile);
  EXPECT_EQ(a.Name, L"a.tmp");
  EXPECT_EQ(a.Path, sandbox.dir.Path());
  EXPECT_EQ(a.Size, 5);
  EXPECT_GE(a.Occupied, 5);
  EXPECT_EQ(a.Colour, kYellow);

  // An empty file of a template type: once, green, "(Leer!)".
  const ResultEntry& empty = g_result.at(IndexOf(L"null.tmp"));
  EXPECT_EQ(empty.Colour, kGreen);
  EXPECT_TRUE(empty.Descr.ends_with(L" (Leer!)")) << U8(empty.Descr);
  // Name keeps the listed spelling, umlauts included, and holds no directory part.
  EXPECT_EQ(g_result.at(IndexOf(L"Größe\\Übersicht.bak")).Name, L"Übersicht.bak");

  // Pattern order within a directory: the types in list order, then the
  // zero-length pass.
  for (const wchar_t* tmp : {L"a.tmp", L"versteckt.tmp", L"null.tmp", kLongName}) {
    // All these files lie in the sandbox root, so their indices show the order within one
    // directory. Every TMP comes before every BAK, and every BAK before the empty non-type files.
    for (const wchar_t* bak : {L"b.BAK", L"system.bak"}) {
      EXPECT_LT(IndexOf(tmp), IndexOf(bak)) << U8(tmp) << " before " << U8(bak);
      for (const wchar_t* zero : {L"leer.txt", L"ohne_endung"})
        EXPECT_LT(IndexOf(bak), IndexOf(zero));
    }
  }
  // Each directory walked shows itself in the progress window.
  const std::wstring text = L"Durchsuche Verzeichnis:\r\n" + sandbox.Path(L"Größe");
  bool shown = false;
  for (const auto& p : sandbox.ui.progress) shown |= p.kind == L"Update" && p.text == text;
  EXPECT_TRUE(shown);
}

// Traced with a pump after every file: the root is shown (one update), and the first file is
// visited and pumped. The second file's pump sets the Stop, and TakeFiles' check before the third
// file returns false. That leaves two entries, and no further directory is shown.
TEST_F(SeededTreeTest, StopEndsTheWalkAfterTheCurrentFile) {
  g_run.FunctionState = kStateUnnecessaryFiles;
  g_templateTypes = {L"TMP"};
  int events = 0;
  sandbox.ui.onDoEvents = [&] {
    if (++events == 2) g_run.CancelRequested = true;
  };
  ScanCleanupTree(sandbox.dir.Path());
  EXPECT_EQ(g_result.size(), 2u);
  EXPECT_EQ(ProgressUpdates(), 1) << "no directory after the stop";
  // The walk leaves CancelRequested set; only RunCleanupFunction clears it.
  EXPECT_TRUE(g_run.CancelRequested) << "the caller sees the stop";
}

// With the window work paced, a walk over many directories and files shows
// its directory and pumps events once per interval, finds the same files, and
// a Stop still ends it right after the current file.
TEST_F(SeededTreeTest, PacedWalkDoesItsWindowWorkOncePerIntervalAndStillStops) {
  g_run.FunctionState = kStateUnnecessaryFiles;
  g_templateTypes = {L"TMP", L"BAK"};
  ScanCleanupTree(sandbox.dir.Path());
  const Names unpaced = Found();
  ClearResult();
  sandbox.ui.progress.clear();

  // Each ScanCleanupTree builds a fresh WalkPace whose two paces have not started yet. Each pace's
  // first Due() therefore says yes once: the root is shown, and one pump follows the first file.
  SetScanUiInterval(3'600'000);  // longer than any test runs: only the first turn
  int events = 0;
  sandbox.ui.onDoEvents = [&events] { ++events; };
  ScanCleanupTree(sandbox.dir.Path());
  EXPECT_EQ(Found(), unpaced);
  EXPECT_EQ(ProgressUpdates(), 1);
  EXPECT_EQ(sandbox.ui.progress.front().text, L"Durchsuche Verzeichnis:\r\n" + sandbox.dir.Path());
  EXPECT_EQ(events, 1);

  // A Stop that arrives with the third file (set by whatever runs then).
  ClearResult();
  int files = 0;
  // With pumps this rare the Stop cannot come from DoEvents. The visitor sets it, and TakeFiles
  // polls CancelRequested before each file, which ends the walk at exactly three entries.
  ScanCleanupTree(sandbox.dir.Path(), [&files](const std::wstring& dir, const FoundEntry& f) {
    AddFileEntry(dir, f);
    if (++files == 3) g_run.CancelRequested = true;
  });
  EXPECT_EQ(g_result.size(), 3u);
  EXPECT_TRUE(g_run.CancelRequested);
}

// Zielgröße begins with Ziel's name but is never listed. It checks that a listed directory does
// not let in a sibling whose name merely starts with it.
TEST_F(FileScanTest, ScriptDirectoriesRestrictTheWalk) {
  for (const wchar_t* rel : {L"r.tmp", L"Ziel\\t.tmp", L"Ziel\\Sub\\u.tmp", L"Zielgröße\\v.tmp",
                             L"Other\\o.tmp"})
    MakeFile(sandbox.Path(rel), "x");
  const std::wstring target = sandbox.Path(L"Ziel");
  struct Case {
    const char* name;
    std::wstring list;
    Names expected;
  } cases[] = {
      {"listed directory only", target, {L"Ziel\\t.tmp"}},
      {"ignoring case", Lower(target), {L"Ziel\\t.tmp"}},
      {"a subdirectory must be listed too", target + L"\\Sub " + target,
       {L"Ziel\\t.tmp", L"Ziel\\Sub\\u.tmp"}},
      {"the root itself", sandbox.dir.Path(), {L"r.tmp"}},
      {"not on any drive walked", L"Q:\\Temp", {}},
  };
  g_run.FunctionState = kStateUnnecessaryFiles;
  g_templateTypes = {L"TMP"};
  g_scriptScan.ScriptRunning = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearResult();
    g_scriptScan.Directories = c.list;
    ScanCleanupTree(sandbox.dir.Path());
    EXPECT_EQ(Found(), c.expected);
  }
  g_scriptScan.ScriptRunning = false;  // the list counts only while a script runs
  ClearResult();
  ScanCleanupTree(target);
  EXPECT_EQ(Found(), (Names{L"Ziel\\t.tmp", L"Ziel\\Sub\\u.tmp"}));
}

TEST_F(FileScanTest, AddMatchingFilesTakesEveryFileOfThePatternAndOnlyEmptyOnesForStarDotStar) {
  MakeFile(sandbox.Path(L"d\\eins.tmp"), "1");
  MakeFile(sandbox.Path(L"d\\zwei.TMP"), "", FILE_ATTRIBUTE_HIDDEN);
  MakeFile(sandbox.Path(L"d\\drei.txt"), "");
  MakeFile(sandbox.Path(L"d\\vier.txt"), "4");
  MakeFile(sandbox.Path(L"d\\tmp\\fuenf.tmp"), "5");
  std::vector<std::pair<std::wstring, std::int64_t>> seen;
  auto collect = [&](const std::wstring& dir, const FoundEntry& f) {
    EXPECT_EQ(dir, sandbox.Path(L"d"));
    seen.emplace_back(f.name, f.size);
  };
  // The trailing backslash of the directory and the leading one of the pattern are both removed.
  // The pattern has no ending set, so it goes through MatchesPattern. The hidden, empty zwei.TMP
  // is taken, but tmp\fuenf.tmp is not, because only the directory itself is listed.
  EXPECT_EQ(AddMatchingFiles(sandbox.Path(L"d\\"), L"\\*.TMP", collect), 2);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, std::int64_t>>{{L"eins.tmp", 1},
                                                                      {L"zwei.TMP", 0}}));
  seen.clear();
  // "*.*" sets zeroLengthOnly, so only the two empty files count; eins.tmp and vier.txt are left
  // out.
  EXPECT_EQ(AddMatchingFiles(sandbox.Path(L"d"), L"\\*.*", collect), 2);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, std::int64_t>>{{L"drei.txt", 0},
                                                                      {L"zwei.TMP", 0}}));
  // A directory that cannot be listed yields no files, so the visitor is never called and the
  // count is 0.
  EXPECT_EQ(AddMatchingFiles(sandbox.Path(L"fehlt"), L"\\*.*", collect), 0);
}

// ".tmp" matches because "*" may take an empty run. Trace of "abc.tmp" against "a*c.*": "a"
// matches and the "*" is recorded at i=1. "b" against "c" fails, so the match backtracks to i=2,
// j=2. "c", "." and the final "*" then match, and the leftover stars are skipped, giving true.
TEST(PatternTest, MatchesLikeTheListing) {
  struct Case {
    const wchar_t* name;
    const wchar_t* pattern;
    bool match;
  } cases[] = {
      {L"a.tmp", L"*.TMP", true},      {L"A.TMP", L"*.tmp", true},
      {L"a.b.tmp", L"*.TMP", true},    {L"a.tmp.txt", L"*.TMP", false},
      {L"atmp", L"*.TMP", false},      {L".tmp", L"*.TMP", true},
      {L"x.$$$", L"*.$$$", true},      {L"Größe.ÄÖÜ", L"*.äöü", true},
      {L"a.tmp", L"*.T?P", true},      {L"a.tp", L"*.T?P", false},
      {L"ohne", L"*.*", true},         {L"a.tmp", L"*.*", true},
      {L"a.tmpx", L"*.TMP", false},    {L"abc.tmp", L"a*c.*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << U8(c.name) << " ~ " << U8(c.pattern);
}

TEST(FixedDrivesTest, OnlyFixedDisksInLetterOrder) {
  const Strings roots = FixedDriveRoots();
  // Each root is a two-character "X:" with no backslash, in the order GetLogicalDriveStringsW
  // reports them.
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
  for (const auto& r : roots) EXPECT_EQ(r.size(), 2u) << U8(r);
  if (test::RunningUnderWine()) {
    // The test prefix: C: is its own tree, Y: (the build folder) a network drive.
    EXPECT_NE(std::find(roots.begin(), roots.end(), L"C:"), roots.end());
    EXPECT_EQ(std::find(roots.begin(), roots.end(), L"Y:"), roots.end());
  }
}

// ---- RunCleanupFunction with scripted windows ----------------------------------------

struct Recorded {
  static inline int settingsShown = 0;
  static inline bool settingsAnswer = true;
  static inline Strings enables;
  static inline Strings resultWindows;
  static inline bool cancelAtResult = false;
  // Installed as selectFileTypes. Answering false is the cancelled-settings path that
  // CancelledSettingsSearchNothing checks.
  static bool Settings() {
    ++settingsShown;
    return settingsAnswer;
  }
  static void Enable(bool on) { enables.push_back(on ? L"an" : L"aus"); }
  static void Result(const std::wstring& title) {
    resultWindows.push_back(title);
    // Captured at the moment the result window opens, because RunCleanupFunction clears
    // CancelRequested only after the opener returns.
    cancelAtResult = g_run.CancelRequested;
  }
};

class RunCleanupTest : public FileScanTest {
 protected:
  void SetUp() override {
    Recorded::settingsShown = 0;
    Recorded::settingsAnswer = true;
    Recorded::enables.clear();
    Recorded::resultWindows.clear();
    Recorded::cancelAtResult = false;
    g_cleanupWindows.selectFileTypes = &Recorded::Settings;
    g_cleanupWindows.enableMainWindow = &Recorded::Enable;
    SetCleanupResultWindow(&Recorded::Result);
    // The walk in WalksAfterWeiterAndOpensTheResultWindow is expected to take only the .tmp files
    // of Baum, which this template's FileExt supplies.
    WriteIniString(g_sys.SettingsFile, L"Template:LLöschen Standard", L"FileExt", L"TMP");
    for (const wchar_t* rel : {L"Baum\\eins.tmp", L"Baum\\zwei.tmp", L"Baum\\drei.txt"})
      MakeFile(sandbox.Path(rel), "x");
    roots = {sandbox.Path(L"Baum")};
    g_run.CurrentFunctionTitle = L"Unnötige Dateien entfernen";
    // This entry is left over from an earlier function. Tests can then see that the cleanup entry
    // empties the list before it walks.
    AddEntry(kKindRegKey, L"alt", L"HCU\\Software");  // from an earlier function
  }

  Strings roots;
};

TEST_F(RunCleanupTest, WalksAfterWeiterAndOpensTheResultWindow) {
  RunCleanupFunction(kCleanupUnnecessaryFiles, roots);
  EXPECT_EQ(Recorded::settingsShown, 1);
  EXPECT_EQ(Found(), (Names{L"Baum\\eins.tmp", L"Baum\\zwei.tmp"}));
  EXPECT_EQ(g_run.FunctionState, kStateUnnecessaryFiles);
  EXPECT_EQ(Recorded::resultWindows, Strings{L"Unnötige Dateien entfernen"});
  // The list is not empty, so RunCleanupFunction leaves the main window disabled for the result
  // window to give back.
  EXPECT_EQ(Recorded::enables, Strings{L"aus"}) << "the result window gives the main window back";
  EXPECT_EQ(g_run.CurrentFunctionTitle, L"löschen");
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_FALSE(sandbox.ui.busy);
  ASSERT_FALSE(sandbox.ui.progress.empty());
  EXPECT_EQ(sandbox.ui.progress.back().kind, L"Close");
  for (const auto& e : g_result) EXPECT_EQ(e.Marked, 0) << "nothing is marked in advance";
}

TEST_F(RunCleanupTest, CancelledSettingsSearchNothing) {
  Recorded::settingsAnswer = false;
  RunCleanupFunction(kCleanupUnnecessaryFiles, roots);
  EXPECT_TRUE(g_result.empty()) << "the list is emptied, nothing searched";
  EXPECT_TRUE(Recorded::resultWindows.empty());
  // On a cancelled settings question the main window is enabled again and the progress window is
  // closed. CancelRequested is reset without any result window opening.
  EXPECT_EQ(Recorded::enables, (Strings{L"aus", L"an"}));
  EXPECT_FALSE(g_run.CancelRequested);
  EXPECT_FALSE(sandbox.ui.busy);
}

TEST_F(RunCleanupTest, StoppedWalkStillShowsWhatWasFound) {
  // The first pump already stops the walk, so Baum's first file is the only entry. The result
  // window still opens and sees the Stop.
  sandbox.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  RunCleanupFunction(kCleanupUnnecessaryFiles, roots);
  EXPECT_EQ(g_result.size(), 1u);
  EXPECT_EQ(Recorded::resultWindows.size(), 1u);
  EXPECT_TRUE(Recorded::cancelAtResult) << "an empty list after a stop says no \"Nichts da!\"";
  EXPECT_FALSE(g_run.CancelRequested);
}

TEST_F(RunCleanupTest, ScriptGivesTheMainWindowBackOtherwiseTheResultWindowOpens) {
  g_scriptScan.ScriptRunning = true;
  RunCleanupFunction(kCleanupUnnecessaryFiles, roots);
  EXPECT_EQ(Recorded::settingsShown, 0);
  EXPECT_EQ(g_result.size(), 2u);
  EXPECT_TRUE(Recorded::resultWindows.empty()) << "the script decides";
  // Under a script RunCleanupFunction returns before it sets the title to "löschen", and it gives
  // the main window back itself.
  EXPECT_EQ(g_run.CurrentFunctionTitle, L"Unnötige Dateien entfernen");
  EXPECT_EQ(Recorded::enables, (Strings{L"aus", L"an"}));

  // Without an opener of its own the scan shows its list through
  // ShowResultWindow; that window hands the main window back when it closes.
  g_scriptScan.ScriptRunning = false;
  Recorded::enables.clear();
  Recorded::resultWindows.clear();
  // With no opener of its own, OpenCleanupResult calls ShowResultWindow. That call is redirected
  // here to Recorded::Result, so the window's opening stays visible to the test.
  SetCleanupResultWindow(nullptr);
  SetResultWindowOpener(&Recorded::Result);
  RunCleanupFunction(kCleanupUnnecessaryFiles, roots);
  SetResultWindowOpener(nullptr);
  EXPECT_EQ(g_result.size(), 2u);
  EXPECT_EQ(Recorded::resultWindows.size(), 1u);
  EXPECT_EQ(Recorded::enables, (Strings{L"aus"}));
}

// The system check (installed from above), the uninstall-list window and the
// font walk, each started through the common entry.
struct Started {
  static inline std::vector<std::wstring> archivedSeen;
  static inline int uninstallShown = 0;
  // Copies g_archivedDirs while the check runs, because RunCleanupFunction clears it right after.
  // It adds one submenu entry and one registry value, which the later assertions expect to be
  // marked and unmarked respectively.
  static void SystemCheck() {
    archivedSeen = g_archivedDirs;
    AddEntry(kKindSubmenu, L"Leer", L"Startmenü\\Programme", 0, L"", L"", L"Leeres Untermenü");
    AddEntry(kKindRegValue, L"", L"HLM\\Software\\Alt", 0, L"C:\\Weg\\x.exe", L"Pfad");
  }
  static void Uninstall() {
    ++uninstallShown;
    // FunctionState must already be kStateUninstallList when the window hook runs.
    EXPECT_EQ(g_run.FunctionState, kStateUninstallList);
  }
};

TEST_F(RunCleanupTest, SystemCheckUninstallListAndFontsStartFromTheCommonEntry) {
  Started::uninstallShown = 0;
  g_systemCheck = &Started::SystemCheck;
  g_cleanupWindows.uninstallList = &Started::Uninstall;
  MakeFile(sandbox.Path(L"Baum\\schrift.ttf"), "x");
  // An archived application: its directory is handed to the result list's
  // filter for the time of the check only.
  test::WriteFileBytes(g_sys.LogFile,
                       *EncodeCp1252(test::LogLine(L"AC", {L"Archivieren"}) + L"\r\n" +
                                     test::LogLine(L"PD", {L"C:\\Apps\\Alt", L"0"}) + L"\r\n"));

  RunCleanupFunction(kCleanupWindows, roots);
  EXPECT_EQ(Started::archivedSeen, Strings{L"C:\\Apps\\Alt"});
  // The archived directories are set only for the time of the check.
  EXPECT_TRUE(g_archivedDirs.empty());
  EXPECT_EQ(g_run.FunctionState, kStateWindowsCleanup);
  EXPECT_EQ(Recorded::settingsShown, 0) << "no settings question";
  EXPECT_EQ(Recorded::resultWindows, Strings{L"System aufräumen"});
  ASSERT_EQ(g_result.size(), 2u) << "the earlier list was emptied";
  EXPECT_EQ(g_result[0].Marked, 1) << "green entries are marked";
  EXPECT_EQ(g_result[1].Marked, 0) << "yellow ones are not";

  Recorded::resultWindows.clear();
  Recorded::enables.clear();
  RunCleanupFunction(kCleanupUninstallList, roots);
  EXPECT_EQ(Started::uninstallShown, 1);
  EXPECT_TRUE(Recorded::resultWindows.empty()) << "the window deletes by itself";
  EXPECT_EQ(Recorded::enables, (Strings{L"aus", L"an"}));
  EXPECT_FALSE(sandbox.ui.busy);

  RunCleanupFunction(kCleanupFonts, roots);
  // The count of 1 is the font function's own settings question; system cleanup and the uninstall
  // list ask none. The fonts walk ignores the TMP template and takes only "*.TTF".
  EXPECT_EQ(Recorded::settingsShown, 1);
  EXPECT_EQ(g_run.FunctionState, kStateFonts);
  EXPECT_EQ(Found(), (Names{L"Baum\\schrift.ttf"}));
  EXPECT_EQ(g_result[0].Kind, kKindFont);
  EXPECT_EQ(g_result[0].Marked, 0) << "nothing is marked in advance";
  EXPECT_EQ(Recorded::resultWindows, Strings{L"Schriftarten aufräumen"});
  EXPECT_TRUE(sandbox.ui.shown.empty()) << "no \"noch nicht verfügbar\" note";

  const size_t before = g_result.size();
  // Indices outside 0..4 return before ClearResult, which leaves the list, busy state and main
  // window untouched.
  RunCleanupFunction(5, roots);
  RunCleanupFunction(-1, roots);
  EXPECT_EQ(g_result.size(), before) << "unknown indices leave the list alone";
  // These hooks are plain globals shared by every test, so they are reset here.
  g_systemCheck = nullptr;
  g_cleanupWindows.uninstallList = nullptr;
}

}  // namespace
}  // namespace vx
