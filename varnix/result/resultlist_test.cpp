/*
 * Tests the global result list only through its public functions, against files in a sandbox whose
 * WINDOWS tree the cases treat as g_sys.WindowsDir. Because g_result, g_archivedDirs, the font
 * reader and the marks handler are globals, the fixture resets all four before and after every
 * test. Most tests are table-driven: each case runs under SCOPED_TRACE and empties the list first,
 * so that index 0 and the duplicate check see only that case's entries. Tests that depend on
 * AddEntry's behaviour set g_run.FunctionState themselves.
 */
#include "varnix/result/resultlist.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

class ResultListTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Runs in both SetUp and TearDown, so a test that fails halfway still leaves no entries,
  // archived directories, reader or handler behind for the next test.
  static void Reset() {
    ClearResult();
    g_archivedDirs.clear();
    SetFontNameReader(nullptr);
    SetMarksChangedHandler({});
  }

  // A file of `size` bytes below the sandbox; returns its full path.
  std::wstring MakeFile(const std::wstring& rel, size_t size) {
    // sb.Path gives a full path, so there is always a backslash to cut at, even for a top-level
    // name such as "info.txt"; the parent directories are created first.
    const std::wstring path = sb.Path(rel);
    test::MakeDirs(path.substr(0, path.find_last_of(L'\\')));
    // The content is `size` letters 'x', so a later size read from the file equals `size` exactly.
    test::WriteFileBytes(path, std::string(size, 'x'));
    return path;
  }

  test::Sandbox sb;
};

// SCOPED_TRACE and the streamed failure messages take narrow strings, so wide names are converted
// first.
std::string Utf8(std::wstring_view s) { return WideToUtf8(s); }

// ---- kinds, refinement and colours -----------------------------------------------

TEST_F(ResultListTest, AddEntryRefinesKindAndColoursByKind) {
  // "fehlt.txt" is deliberately never created: with size 0 AddEntry reads the size from the file,
  // and a missing file then counts as empty and turns green.
  MakeFile(L"App\\daten.txt", 5);
  MakeFile(L"App\\leer.txt", 0);
  MakeFile(L"App\\SETUP.EXE", 64);
  MakeFile(L"App\\zeichen.TtF", 10);
  MakeFile(L"App\\x", 3);
  MakeFile(L"App\\tool.exe.bak", 3);
  MakeFile(L"App\\app.ini", 0);
  MakeFile(L"WINDOWS\\Startmenü\\Programme\\App.lnk", 7);
  const std::wstring app = sb.Path(L"App");
  const std::wstring win = g_sys.WindowsDir;

  // One AddEntry call per case: the kind and content passed in, the FunctionState to run under,
  // and the kind and colour expected back. The desktop and start-up submenus stay yellow while
  // ordinary submenus turn green, and an INI section is green only when its content is "-- Leer
  // --".
  struct Case {
    const char* what;
    int kind;
    std::wstring name, path, content;
    int functionState;
    int wantKind;
    std::uint8_t wantColour;
  } cases[] = {
      {"plain file", 1, L"daten.txt", app, L"", 0, 1, kYellow},
      {"empty file", 1, L"leer.txt", app, L"", 0, 1, kGreen},
      {"missing file reads as empty", 1, L"fehlt.txt", app, L"", 0, 1, kGreen},
      {".EXE becomes a library", 1, L"SETUP.EXE", app, L"", 0, 2, kYellow},
      {".TtF becomes a font", 1, L"zeichen.TtF", app, L"", 0, 10, kGreen},
      {"name shorter than an extension", 1, L"x", app, L"", 0, 1, kYellow},
      {"extension not at the end", 1, L"tool.exe.bak", app, L"", 0, 1, kYellow},
      {"library given directly", 2, L"SETUP.EXE", app, L"", 0, 2, kYellow},
      {"empty INI file", 5, L"app.ini", app, L"", 0, 5, kGreen},
      {"directory", 0, L"", app, L"", 0, 0, kGreen},
      {"shortcut, short form", 3, L"App.lnk", L"Startmenü\\Programme", app + L"\\SETUP.EXE", 0, 3,
       kGreen},
      {"submenu", 4, L"App", L"Startmenü\\Programme", L"", 0, 4, kGreen},
      {"submenu: the desktop", 4, L"Desktop", win, L"", 0, 4, kYellow},
      {"submenu: desktop, short form in the name", 4, L"Desktop", L"", L"", 0, 4, kYellow},
      {"submenu: start-up folder", 4, L"Autostart", L"Startmenü\\Programme", L"", 0, 4, kYellow},
      {"submenu: common start-up folder", 4, L"Autostart", win + L"\\All Users\\Startmenü\\Programme",
       L"", 0, 4, kYellow},
      {"empty INI section", 6, L"win.ini", win, L"-- Leer --", 0, 6, kGreen},
      {"INI section with entries", 6, L"win.ini", win, L"load=app.exe", 0, 6, kYellow},
      {"INI entry", 7, L"win.ini", win, L"run=app.exe", 0, 7, kGreen},
      {"registry value", 8, L"", L"HLM\\Software\\App", L"C:\\App", 0, 8, kYellow},
      {"registry value while moving", 8, L"", L"HLM\\Software\\App", L"C:\\App", 1, 8, kGreen},
      {"registry key", 9, L"App", L"HLM\\Software", L"", 0, 9, kYellow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must produce exactly one entry at index 0, which the ASSERT below relies on.
    ClearResult();
    // The only case with state 1 is the registry value "while moving", which comes out green
    // instead of yellow.
    g_run.FunctionState = c.functionState;
    EXPECT_EQ(AddEntry(c.kind, c.name, c.path, 0, c.content), c.wantKind);
    ASSERT_EQ(g_result.size(), 1u);
    const ResultEntry& e = g_result[0];
    EXPECT_EQ(e.Kind, c.wantKind);
    EXPECT_EQ(e.Colour, c.wantColour);
    // New entries always start unmarked and shown, whatever their colour.
    EXPECT_EQ(e.Marked, 0);
    EXPECT_EQ(e.Shown, 1);
  }
}

TEST_F(ResultListTest, AddEntryCompletesFileEntries) {
  const std::wstring file = MakeFile(L"App\\daten.txt", 5000);
  MakeFile(L"App\\leer.txt", 0);
  MakeFile(L"App\\sub\\tief\\a.bin", 3);
  const std::wstring app = sb.Path(L"App");

  // Trailing backslash dropped; size from the file; occupied in whole clusters.
  AddEntry(1, L"daten.txt", app + L"\\");
  ResultEntry e = g_result.back();
  EXPECT_EQ(e.Path, app);
  EXPECT_EQ(e.Size, 5000);
  // Occupied is rounded up to whole allocation units, so for 5000 bytes it can only be equal or
  // larger.
  EXPECT_EQ(e.Occupied, AllocatedSize(file));
  EXPECT_GE(e.Occupied, 5000);
  EXPECT_EQ(e.Descr, TypeDescription(file));
  EXPECT_EQ(e.SysFlag, 0);

  // A given size is taken as it is; a given description is kept.
  AddEntry(5, L"daten.txt", app, 7, L"", L"", L"Meine Datei");
  EXPECT_EQ(g_result.back().Size, 7);
  EXPECT_EQ(g_result.back().Descr, L"Meine Datei");

  AddEntry(1, L"leer.txt", app, 0, L"", L"", L"Leere Datei");
  // For an empty file " (Leer!)" is appended to the description that was passed in.
  EXPECT_EQ(g_result.back().Descr, L"Leere Datei (Leer!)");

  // Files in the Windows directory are system files.
  MakeFile(L"WINDOWS\\sys.txt", 1);
  AddEntry(1, L"sys.txt", g_sys.WindowsDir);
  EXPECT_EQ(g_result.back().SysFlag, 1);

  // Libraries get the version text (the type name when there is no resource).
  AddEntry(1, L"SETUP.EXE", app);
  // A name ending in ".EXE" is refined to a library, and Extra is filled with the platform's
  // version text for it.
  EXPECT_EQ(g_result.back().Extra, FileVersionText(app + L"\\SETUP.EXE"));

  // Directories: the statistics of the whole tree.
  AddEntry(0, L"", app);
  e = g_result.back();
  EXPECT_EQ(e.Files, 3);
  EXPECT_EQ(e.Dirs, 2);
  EXPECT_EQ(e.Size, 5003);
  EXPECT_GT(e.Occupied, e.Size);

  // Shortcuts: the expanded file's length; the description is the target's type.
  MakeFile(L"WINDOWS\\Desktop\\App.lnk", 9);
  // "Desktop" is the short form: the size (9) is read from the expanded sandbox desktop file,
  // while the description comes from the Content target, which does not exist.
  AddEntry(3, L"App.lnk", L"Desktop", 0, sb.Path(L"fehlt.exe"));
  EXPECT_EQ(g_result.back().Size, 9);
  EXPECT_EQ(g_result.back().Descr, L"** Nicht gefunden! **");

  // Every added entry counts one hit in the progress window.
  int hits = 0;
  // Nothing was dropped above, so the "Hit" records in the sandbox's progress log must equal the
  // entry count.
  for (const auto& p : sb.ui.progress) hits += p.kind == L"Hit";
  EXPECT_EQ(hits, static_cast<int>(g_result.size()));
}

// A stand-in for the font module's naming-table reader.
std::wstring FakeFontNames(std::wstring_view file, int nameId, int languageId) {
  // Every font-name lookup must ask for the German language ID.
  EXPECT_EQ(languageId, kFontLanguageGerman);
  const std::wstring name = Lower(file.substr(file.find_last_of(L'\\') + 1));
  // Both names of arial.ttf are "Arial"; arialbd.ttf has the full name "Arial Bold" and the family
  // "Arial". Any other file gives "Unknown".
  if (name == L"arial.ttf") return nameId == kFontNameFull ? L"Arial" : L"Arial";
  if (name == L"arialbd.ttf") return nameId == kFontNameFull ? L"Arial Bold" : L"Arial";
  return L"Unknown";
}

TEST_F(ResultListTest, FontsAreRedWhenCoreAndRegisteredGreenWhenUnregistered) {
  MakeFile(L"WINDOWS\\FONTS\\arial.ttf", 100);
  MakeFile(L"WINDOWS\\FONTS\\arialbd.ttf", 100);
  MakeFile(L"Kopie\\arial.ttf", 100);
  // Registers both fonts under the fonts key. The second value gives the file name in upper case,
  // and the "registered other font" case still expects SysFlag 1, so matching a registration
  // ignores case.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Arial (TrueType)", L"arial.ttf", 1));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Arial Fett (TrueType)",
                            L"ARIALBD.TTF", 1));
  SetFontNameReader(&FakeFontNames);

  struct Case {
    const char* what;
    std::wstring dir, name;
    std::uint8_t colour, sysFlag;
    std::wstring full;
  } cases[] = {
      {"registered core font", g_sys.FontsDir, L"arial.ttf", kRed, 1, L"Arial"},
      {"registered other font", g_sys.FontsDir, L"arialbd.ttf", kYellow, 1, L"Arial Bold"},
      {"unregistered copy of a core font", sb.Path(L"Kopie"), L"arial.ttf", kGreen, 0, L"Arial"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearResult();
    EXPECT_EQ(AddEntry(1, c.name, c.dir), kKindFont);
    const ResultEntry& e = g_result[0];
    EXPECT_EQ(e.Colour, c.colour);
    EXPECT_EQ(e.SysFlag, c.sysFlag);
    EXPECT_EQ(e.Extra, c.full);
    // Content takes the family name and Extra the full name from the reader; the family of all
    // three files is "Arial".
    EXPECT_EQ(e.Content, L"Arial");
    EXPECT_EQ(e.Size, 100);
  }

  // Without a reader the names the scan passed are used.
  SetFontNameReader(nullptr);
  ClearResult();
  // With no reader, the Extra and Content passed in are kept, and the colour rule still finds the
  // registered core font and makes it red.
  AddEntry(10, L"arial.ttf", g_sys.FontsDir, 0, L"Arial", L"Arial");
  EXPECT_EQ(g_result[0].Colour, kRed);
  EXPECT_EQ(g_result[0].Extra, L"Arial");
}

// ---- duplicates and exclusions ---------------------------------------------------

TEST_F(ResultListTest, DuplicateFilesAndIniFilesAreAddedOnce) {
  MakeFile(L"App\\a.txt", 1);
  MakeFile(L"App\\SETUP.EXE", 1);
  const std::wstring app = sb.Path(L"App");
  struct Add {
    int kind;
    std::wstring name, path;
  };
  struct Case {
    const char* what;
    bool appFirst;  // entry 0 is the application itself, as in an application scan
    std::vector<Add> adds;
    std::vector<int> kinds;  // of the entries added after it
  } cases[] = {
      {"same file twice", true, {{1, L"a.txt", app}, {1, L"a.txt", app}}, {1}},
      {"first one refined into a library", true,
       {{1, L"SETUP.EXE", app}, {1, L"SETUP.EXE", app}}, {2}},
      {"twice as a library", true, {{2, L"SETUP.EXE", app}, {2, L"SETUP.EXE", app}}, {2, 2}},
      {"trailing backslash", true, {{1, L"a.txt", app}, {1, L"a.txt", app + L"\\"}}, {1}},
      {"INI file after a file", true, {{1, L"a.txt", app}, {5, L"a.txt", app}}, {1}},
      {"file after another kind with that name", true, {{9, L"a.txt", app}, {1, L"a.txt", app}},
       {9}},
      {"case differs", true, {{1, L"a.txt", app}, {1, L"A.TXT", app}}, {1, 1}},
      {"entry 0 takes no part", false,
       {{1, L"a.txt", app}, {1, L"a.txt", app}, {1, L"a.txt", app}}, {1, 1}},
      {"directories are not checked", true, {{0, L"", app}, {0, L"", app}}, {0, 0}},
  };
  // Worked through "entry 0 takes no part": three identical adds with no application entry give
  // indices 0, 1, 2; the second is kept because index 0 is not compared, and the third is dropped
  // as a copy of index 1, leaving {1, 1}. The other cases show that only added kinds 1 and 5 are
  // checked, that the comparison uses the kind passed in (a later kind 1 is dropped after an
  // earlier kind 2 or 9 with that Name and Path), and that names are compared case-sensitively.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearResult();
    // The sandbox root plays the application directory, so the first added entry lands at index 1
    // where the check applies.
    if (c.appFirst) AddEntry(0, L"", sb.dir.Path());
    for (const auto& a : c.adds) AddEntry(a.kind, a.name, a.path);
    std::vector<int> kinds;
    // The kinds are collected without the application entry, so each case lists only its own adds.
    for (size_t i = c.appFirst ? 1 : 0; i < g_result.size(); ++i) kinds.push_back(g_result[i].Kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(ResultListTest, DuplicateCheckSurvivesChangesMadeBehindItsBack) {
  MakeFile(L"App\\a.txt", 1);
  MakeFile(L"App\\b.txt", 1);
  const std::wstring app = sb.Path(L"App");
  // Layout: 0 = App directory, 1 = a.txt, 2 = b.txt.
  AddEntry(0, L"", app);
  AddEntry(1, L"a.txt", app);
  AddEntry(1, L"b.txt", app);
  // The duplicate filter sorts, renames and removes entries in place.
  std::swap(g_result[1], g_result[2]);
  // After the swap a.txt sits at index 2; the check must still find it, without ResultListChanged
  // having been called.
  EXPECT_EQ(AddEntry(1, L"a.txt", app), -1) << "a moved entry is still found";
  g_result.resize(2);  // a.txt removed
  // With a.txt cut off the list, the new a.txt is kept and appended at index 2.
  EXPECT_EQ(AddEntry(1, L"a.txt", app), 1) << "a removed entry no longer counts";
  g_result[1].Name = L"c.txt";  // was b.txt
  ResultListChanged();
  // After the rename and ResultListChanged, the new name c.txt counts as present and the old name
  // b.txt does not. The final list is App, c.txt, a.txt, b.txt: four entries.
  EXPECT_EQ(AddEntry(1, L"c.txt", app), -1);
  EXPECT_EQ(AddEntry(1, L"b.txt", app), 1);
  EXPECT_EQ(g_result.size(), 4u);
}

TEST_F(ResultListTest, ReferencesToArchivedApplicationsAreLeftOutDuringWindowsCleanup) {
  // The match ignores case and applies only to kinds 5, 6 and 8 while FunctionState is 5, as the
  // cases show: kind 7, or state 3, keeps an entry that names the archived directory.
  g_archivedDirs = {L"C:\\Archiviert\\Alt", L""};
  struct Case {
    int functionState, kind;
    std::wstring content;
    bool kept;
  } cases[] = {
      {5, 8, L"c:\\archiviert\\alt\\alt.exe /x", false},
      {5, 5, L"C:\\ARCHIVIERT\\ALT", false},
      {5, 8, L"C:\\Anderes\\neu.exe", true},   // the empty list entry matches nothing
      {5, 6, L"Pfad=C:\\Archiviert\\Alt\\a.exe", false},  // a WIN.INI section
      {5, 7, L"C:\\Archiviert\\Alt\\a.exe", true},  // only INI files, sections, registry values
      {3, 8, L"C:\\Archiviert\\Alt\\a.exe", true},  // only while the Windows cleanup runs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.content));
    ClearResult();
    g_run.FunctionState = c.functionState;
    // Size 1 is passed so that no file is looked up for "alt.ini"; whether the entry was kept is
    // read from the return value and from the list size.
    EXPECT_EQ(AddEntry(c.kind, L"alt.ini", sb.dir.Path(), 1, c.content) != -1, c.kept);
    EXPECT_EQ(g_result.size(), c.kept ? 1u : 0u);
  }
}

// ---- duplicate search: completion later --------------------------------------------

TEST_F(ResultListTest, DuplicateSearchLeavesFileLookupsToCompleteEntries) {
  MakeFile(L"A\\x.dll", 3000);
  MakeFile(L"B\\x.dll", 0);
  MakeFile(L"WINDOWS\\SYSTEM\\x.dll", 10);
  MakeFile(L"WINDOWS\\FONTS\\arial.ttf", 20);
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Arial (TrueType)", L"arial.ttf", 1));
  SetFontNameReader(&FakeFontNames);
  // State 4 is the duplicate search: AddEntry must leave the file lookups to CompleteEntries.
  g_run.FunctionState = 4;
  AddEntry(1, L"x.dll", sb.Path(L"A"));
  AddEntry(1, L"x.dll", sb.Path(L"B"));
  AddEntry(1, L"x.dll", g_sys.SystemDir);
  AddEntry(1, L"arial.ttf", g_sys.FontsDir);
  // No size, description or version was filled in, and every entry is yellow, the registered core
  // font included.
  for (const auto& e : g_result) {
    EXPECT_EQ(e.Size, 0);
    EXPECT_EQ(e.Descr, L"");
    EXPECT_EQ(e.Extra, L"");
    EXPECT_EQ(e.Colour, kYellow);
  }
  // A colour set between adding and completing must survive CompleteEntries.
  g_result[1].Colour = kGreen;  // the duplicate filter's colours stay
  // The progress log is emptied so that only the updates of CompleteEntries are checked below.
  sb.ui.progress.clear();

  CompleteEntries();
  EXPECT_EQ(g_result[0].Size, 3000);
  EXPECT_GE(g_result[0].Occupied, 3000);
  EXPECT_EQ(g_result[0].Descr, TypeDescription(sb.Path(L"A\\x.dll")));
  // This x.dll is just 3000 letters with no version resource, so Extra stays empty rather than
  // taking the type name.
  EXPECT_EQ(g_result[0].Extra, L"") << "a library without version resource has no version";
  EXPECT_EQ(g_result[0].SysFlag, 0);
  // Unlike AddEntry, completion adds no " (Leer!)" to the description of the empty B\x.dll.
  EXPECT_EQ(g_result[1].Descr.find(L"(Leer!)"), std::wstring::npos);
  EXPECT_EQ(g_result[1].Colour, kGreen);
  EXPECT_EQ(g_result[2].SysFlag, 1);
  EXPECT_EQ(g_result[3].Extra, L"Arial");
  EXPECT_EQ(g_result[3].Content, L"Arial");
  EXPECT_EQ(g_result[3].SysFlag, 1);
  // The registered core font stays yellow, because CompleteEntries leaves colours as they are.
  EXPECT_EQ(g_result[3].Colour, kYellow);

  std::vector<int> percents;
  for (const auto& p : sb.ui.progress) {
    if (p.kind == L"Update") {
      EXPECT_EQ(p.text, L"Prüfe Versionsnummern...");
      percents.push_back(p.percent);
    }
  }
  // Five updates for four entries: the values after the first 0 equal i*100/3 for i = 0..3 in
  // integer arithmetic, so the last entry reaches 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 0, 33, 66, 100}));
  EXPECT_EQ(sb.ui.progress.back().kind, L"Close");
  // Afterwards the progress window is closed and the busy state has been cleared.
  EXPECT_FALSE(sb.ui.busy);
}

// The version text read straight from the file must be the platform reader's,
// for every executable the prefix has (64-bit and 32-bit PE files, with and
// without a version resource) and for files that are no plain PE file.
TEST_F(ResultListTest, LibraryVersionTextIsWhatThePlatformReaderGivesAndEmptyWithoutResource) {
  std::vector<std::wstring> files;
  wchar_t buf[MAX_PATH];
  // The string is built from the length the call returned before buf is reused for the Windows
  // directory.
  const std::wstring system(buf, ::GetSystemDirectoryW(buf, MAX_PATH));
  const std::wstring windows(buf, ::GetWindowsDirectoryW(buf, MAX_PATH));
  // syswow64 may be missing; FindFirstFileW then fails and that directory is skipped.
  for (const std::wstring& dir : {system, windows + L"\\syswow64"}) {
    for (const wchar_t* pattern : {L"\\*.dll", L"\\*.exe", L"\\*.ocx", L"\\*.drv"}) {
      WIN32_FIND_DATAW fd;
      HANDLE h = ::FindFirstFileW((dir + pattern).c_str(), &fd);
      if (h == INVALID_HANDLE_VALUE) continue;
      do files.push_back(dir + L"\\" + fd.cFileName);
      while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
  }
  // The comparison must cover many real executables, not just the handful made up below.
  ASSERT_GT(files.size(), 100u);

  // Made-up files: empty, text, a bare DOS header, a header whose PE offset
  // points nowhere, a real library cut short, a compressed file.
  const std::wstring real = system + L"\\lz32.dll";
  const std::string realBytes = test::ReadFileBytes(real);
  // lz32.dll must be longer than 4096 bytes so that the 1024-byte prefix and the half copy below
  // are both truly cut short.
  ASSERT_GT(realBytes.size(), 4096u);
  std::string dosOnly(64, '\0');
  dosOnly[0] = 'M';
  dosOnly[1] = 'Z';
  std::string farPe = dosOnly + std::string(200, 'y');
  farPe[60] = '\x10';
  farPe[63] = '\x7F';
  const struct {
    const wchar_t* name;
    std::string bytes;
  } made[] = {
      {L"leer.dll", ""},
      {L"text.dll", "kein Programm"},
      {L"dos.exe", dosOnly},
      {L"weit.dll", farPe},
      {L"kopf.dll", realBytes.substr(0, 1024)},
      {L"halb.dll", realBytes.substr(0, realBytes.size() / 2)},
      {L"gepackt.dl_", "SZDD\x88\xF0\x27\x33" + std::string(100, 'z')},
  };
  for (const auto& m : made) {
    files.push_back(sb.Path(m.name));
    test::WriteFileBytes(files.back(), m.bytes);
  }

  size_t withVersion = 0, without = 0;
  for (const std::wstring& f : files) {
    DWORD handle = 0;
    // A nonzero version-info size decides the expected value: the platform's FileVersionText when
    // there is a resource, an empty string when there is none.
    const bool resource = ::GetFileVersionInfoSizeW(f.c_str(), &handle) != 0;
    without += !resource;
    const std::wstring expected = resource ? FileVersionText(f) : L"";
    EXPECT_EQ(LibraryVersionText(f), expected) << Utf8(f);
    withVersion += expected.find(L"Version: ") != std::wstring::npos;
  }
  // At least 50 files must actually carry "Version: ", so the comparison is not met trivially by
  // empty results.
  EXPECT_GT(withVersion, 50u);
  EXPECT_GE(without, 6u) << "the made-up files have no resource: no type name as version";
}

// ---- marking -------------------------------------------------------------------------

TEST_F(ResultListTest, MarkEntriesByFlagsKindAndColour) {
  // kind/colour of each entry; the last one hidden by a filter.
  const std::pair<int, std::uint8_t> layout[] = {
      {1, kGreen}, {1, kYellow}, {1, kRed}, {2, kGreen}, {2, kYellow}, {8, kRed}, {1, kGreen}};
  // Builds the list from `layout`, taking each entry's mark from one digit of `marks`; only the
  // last entry is hidden.
  auto build = [&](const char* marks) {
    g_result.clear();
    for (size_t i = 0; i < std::size(layout); ++i) {
      ResultEntry e;
      e.Kind = static_cast<std::uint8_t>(layout[i].first);
      e.Colour = layout[i].second;
      e.Marked = static_cast<std::uint8_t>(marks[i] - '0');
      e.Shown = i + 1 == std::size(layout) ? 0 : 1;
      g_result.push_back(e);
    }
  };
  // Reads the marks back as a digit string, in the same order that `build` takes them.
  auto marks = [] {
    std::string s;
    for (const auto& e : g_result) s += static_cast<char>('0' + e.Marked);
    return s;
  };
  struct Step {
    int flags, kind;
  };
  struct Case {
    const char* what;
    const char* before;
    std::vector<Step> steps;
    const char* after;
  } cases[] = {
      {"mark all", "0000000", {{-1, -1}}, "1111111"},
      {"unmark all", "1111111", {{0, -1}}, "0000000"},
      {"green ones added to the marks", "0100000", {{kMarkGreen, -1}}, "1101001"},
      {"only green", "1111111", {{0, -1}, {kMarkGreen, -1}}, "1001001"},
      {"only green and yellow", "1111111", {{0, -1}, {kMarkGreen | kMarkYellow, -1}}, "1101101"},
      {"red", "0000000", {{kMarkRed, -1}}, "0010010"},
      {"only green of one kind", "1111111", {{0, 1}, {kMarkGreen, 1}}, "1001111"},
      {"mark one kind", "0000000", {{-1, 2}}, "0001100"},
      {"kind without entries", "0101010", {{-1, 5}}, "0101010"},
  };
  int refreshed = 0;
  // The handler runs once for every MarkEntries call, even when no mark changes ("kind without
  // entries").
  SetMarksChangedHandler([&] { ++refreshed; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.before);
    refreshed = 0;
    for (const auto& s : c.steps) MarkEntries(s.flags, s.kind);
    EXPECT_EQ(marks(), c.after);
    EXPECT_EQ(refreshed, static_cast<int>(c.steps.size()));
  }
}

TEST_F(ResultListTest, ShownAndKinds) {
  ResultEntry a;
  a.Kind = 3;
  ResultEntry b;
  b.Kind = 8;
  b.Shown = 0;
  g_result = {a, b};
  EXPECT_TRUE(IsShown(0));
  EXPECT_FALSE(IsShown(1));
  // Index 2 is past the end of the two-entry list and -1 is before its start; both count as not
  // shown.
  EXPECT_FALSE(IsShown(2));
  EXPECT_FALSE(IsShown(-1));
  EXPECT_TRUE(HasKind(3));
  // A kind whose only entries are hidden does not count as present.
  EXPECT_FALSE(HasKind(8));  // only hidden entries
  EXPECT_FALSE(HasKind(0));
  EXPECT_EQ(ResultUpperBound(), 1);
  ClearResult();
  EXPECT_EQ(ResultUpperBound(), -1);
}

// ---- names and paths ------------------------------------------------------------------

TEST_F(ResultListTest, KindNames) {
  const wchar_t* names[] = {L"Verzeichnisse",     L"Dateien",           L"Bibliotheken",
                            L"Verknüpfungen",     L"Untermenüs",        L"INI-Dateien u.ä.",
                            L"INI-Abschnitte",    L"INI-Einträge u.ä.", L"Registry-Einträge",
                            L"Registry-Schlüssel", L"TrueType-Schriften"};
  // The names follow the enum order 0 to 10; -1 and 11 fall outside it and give empty text.
  for (int k = 0; k < kKindCount; ++k) EXPECT_EQ(KindName(k), names[k]);
  EXPECT_EQ(KindName(-1), L"");
  EXPECT_EQ(KindName(11), L"");
}

TEST_F(ResultListTest, TypeDescriptionOfFileDirectoryAndNothing) {
  const std::wstring file = MakeFile(L"info.txt", 1);
  EXPECT_EQ(TypeDescription(file), FileTypeName(file));
  EXPECT_FALSE(TypeDescription(file).empty());
  EXPECT_EQ(TypeDescription(sb.dir.Path()), L"Verzeichnis");
  EXPECT_EQ(TypeDescription(sb.Path(L"fehlt.txt")), L"** Nicht gefunden! **");

  // A name that looks like an environment reference is still the file that is
  // there (expanded, it would name another file, and a scan would list an
  // existing file as not found); a reference in a path is still expanded.
  ASSERT_FALSE(ExpandEnvironment(L"%windir%") == L"%windir%");
  const std::wstring percent = MakeFile(L"100%windir%.txt", 1);
  EXPECT_EQ(TypeDescription(percent), FileTypeName(percent));
  // A path consisting only of the reference is expanded, and names the Windows directory.
  EXPECT_EQ(TypeDescription(L"%windir%"), L"Verzeichnis");
}

TEST_F(ResultListTest, ShortAndExpandedLinkPaths) {
  const std::wstring win = g_sys.WindowsDir;  // ProfilesDir in the sandbox
  struct Short {
    std::wstring path, expected;
  } shorts[] = {
      {win + L"\\Startmenü\\Programme\\a.lnk", L"Startmenü\\Programme\\a.lnk"},
      {Upper(win) + L"\\Desktop", L"Desktop"},
      {win + L"X\\Desktop", win + L"X\\Desktop"},  // only a whole component
      {win, win},
      {L"D:\\Anderswo\\a.lnk", L"D:\\Anderswo\\a.lnk"},
  };
  for (const auto& s : shorts) EXPECT_EQ(ShortLinkPath(s.path), s.expected) << Utf8(s.path);

  struct Expand {
    bool nt;
    std::wstring path, expected;
  } expands[] = {
      {false, L"Startmenü\\Programme\\a.lnk", g_sys.StartMenuDir + L"\\Programme\\a.lnk"},
      {false, L"DESKTOP\\a.lnk", g_sys.DesktopDir + L"\\a.lnk"},
      {false, L"All Users\\Desktop\\a.lnk", L"All Users\\Desktop\\a.lnk"},
      {true, L"All Users\\Desktop\\a.lnk", g_sys.CommonDesktopDir + L"\\a.lnk"},
      {true, L"All Users\\Startmenü", g_sys.CommonStartMenuDir},
      {false, win + L"\\Desktop\\a.lnk", win + L"\\Desktop\\a.lnk"},
      {false, L"Sonstwo\\a.lnk", L"Sonstwo\\a.lnk"},
  };
  for (const auto& e : expands) {
    g_sys.IsWindowsNT = e.nt;
    EXPECT_EQ(ExpandLinkPath(e.path), e.expected) << Utf8(e.path) << (e.nt ? " (NT)" : "");
  }
  // Windows NT is switched on so that the round trip covers all four directories, the common ones
  // included.
  g_sys.IsWindowsNT = true;
  for (const auto* dir : {&g_sys.StartMenuDir, &g_sys.DesktopDir, &g_sys.CommonStartMenuDir,
                          &g_sys.CommonDesktopDir}) {
    const std::wstring p = *dir + L"\\Sub\\x.lnk";
    // Shortening and expanding again must give back the original full path.
    EXPECT_EQ(ExpandLinkPath(ShortLinkPath(p)), p);
  }
}

}  // namespace
}  // namespace vx
