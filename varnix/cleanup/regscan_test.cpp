/*
 * Tests clRegistry and the two searches built on it. They write string values into the registry,
 * run scans and compare the reported findings, the result entries and the recorded progress events
 * of the sandbox UI.
 */
#include "varnix/cleanup/regscan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/sandbox.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

// One EntryFound event without the root and the always-empty entry name. The defaulted == lets
// expected vectors be compared in order.
struct Finding {
  std::wstring key, name, value;
  int index;
  bool operator==(const Finding&) const = default;
};

class RegScanTest : public ::testing::Test {
 protected:
  // The result list is cleared before and after each test, so entries made by SearchRegistryFor or
  // CheckRegistry do not carry over.
  void SetUp() override { ClearResult(); }
  void TearDown() override { ClearResult(); }

  void Put(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    ASSERT_TRUE(WriteRegValue(root, key, name, value, REG_SZ));
  }
  // Findings of one walk of HKEY_CURRENT_USER (the final event left out).
  std::vector<Finding> Scan(int flags, const std::vector<std::wstring>& names = {}) {
    clRegistry reg;
    // AddSearchNames stops at the first empty name.
    reg.AddSearchNames(names);
    std::vector<Finding> found;
    reg.EntryFound = [&](HKEY, const std::wstring&, const std::wstring& key,
                         const std::wstring& name, const std::wstring& value, int index, bool& brk) {
      // The final event of every scan has brk set, so this filter keeps only real findings.
      if (!brk) found.push_back({key, name, value, index});
    };
    reg.ScanStart(HKEY_CURRENT_USER, flags);
    lastNames_.clear();
    // Names are read back after the scan so that names cleared by flag 32 show up as empty
    // strings.
    for (int i = 1; i <= reg.SearchNameCount(); ++i) lastNames_.push_back(reg.GetSearchName(i));
    return found;
  }

  test::Sandbox sb;
  std::vector<std::wstring> lastNames_;
};

TEST_F(RegScanTest, FlagsDecideWhatIsReported) {
  const std::wstring missing = sb.Path(L"Missing\\x.exe");
  const std::wstring existing = sb.Path(L"da.exe");
  test::WriteFileBytes(existing, "x");
  Put(HKEY_CURRENT_USER, L"S\\A", L"cmd", L"c:\\progra~1\\app\\app.exe /x");
  Put(HKEY_CURRENT_USER, L"S\\A", L"word", L"progra~1\\app");
  Put(HKEY_CURRENT_USER, L"S\\B\\Deep", L"twice", L"C:\\PROGRA~1\\APP;D:\\Other\\y.dll");
  Put(HKEY_CURRENT_USER, L"S\\C", L"gone", missing + L" /s");
  Put(HKEY_CURRENT_USER, L"S\\C", L"tmp", sb.Path(L"TEMP\\~x.TMP"));
  Put(HKEY_CURRENT_USER, L"S\\C", L"here", existing);

  // "word" has no ":\" and is skipped without flag 16. "cmd" and "twice" contain the name ignoring
  // case, and index 1 is the first search name.
  EXPECT_EQ(Scan(kRegSearchNames, {L"C:\\PROGRA~1\\APP"}),
            (std::vector<Finding>{{L"S\\A", L"cmd", L"c:\\progra~1\\app\\app.exe /x", 1},
                                  {L"S\\B\\Deep", L"twice", L"C:\\PROGRA~1\\APP;D:\\Other\\y.dll", 1}}));
  // A value that holds two search names raises two events.
  EXPECT_EQ(Scan(kRegSearchNames, {L"progra~1", L"other"}).size(), 3u);
  // Bit 4: values without ":\" too.
  EXPECT_EQ(Scan(kRegSearchNames + kRegAllStrings, {L"progra~1\\app"}).size(), 3u);

  // Values are cut before their first "/" and trimmed, so "cmd" reports the bare program path.
  // "twice" has no "/" and is tested whole. "here" exists, so it is not reported.
  EXPECT_EQ(Scan(kRegReportMissing),
            (std::vector<Finding>{{L"S\\A", L"cmd", L"c:\\progra~1\\app\\app.exe", 0},
                                  {L"S\\B\\Deep", L"twice", L"C:\\PROGRA~1\\APP;D:\\Other\\y.dll", 0},
                                  {L"S\\C", L"gone", missing, 0},
                                  {L"S\\C", L"tmp", sb.Path(L"TEMP\\~x.TMP"), 0}}));
  // kRegSkipTmp drops the ".TMP" value, which leaves three findings.
  EXPECT_EQ(Scan(kRegReportMissing + kRegSkipTmp).size(), 3u);
  EXPECT_EQ(Scan(kRegReportExisting), (std::vector<Finding>{{L"S\\C", L"here", existing, 0}}));

  // 56: names that occur anywhere are cleared, the others stay.
  EXPECT_TRUE(Scan(56, {L"app.exe", L"nowhere.dll", L"y.dll"}).empty());
  // 56 is 8 + 16 + 32. "app.exe" occurs in "cmd" and "y.dll" in "twice", so both are cleared
  // instead of reported, and only "nowhere.dll" stays.
  EXPECT_EQ(lastNames_, (std::vector<std::wstring>{L"", L"nowhere.dll", L""}));
}

// Long values: a long string is read whole, a long value of another type
// does not end the key's enumeration.
TEST_F(RegScanTest, LongValuesAreNotCut) {
  // 9000 bytes exceed the 4096-byte value buffer. A long binary value is skipped and does not end
  // the key's enumeration.
  RegValueData blob{REG_BINARY, std::vector<BYTE>(9000, 0x41)};
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, L"L", L"a blob", blob));
  Put(HKEY_CURRENT_USER, L"L", L"b path", L"C:\\App\\x.exe");
  // More than 5000 characters force the buffer to grow and the value to be read again, so the path
  // near the end still matches.
  Put(HKEY_CURRENT_USER, L"L", L"c long", std::wstring(5000, L'x') + L" C:\\App\\y.exe");
  EXPECT_EQ(Scan(kRegSearchNames, {L"c:\\app"}).size(), 2u);
}

TEST_F(RegScanTest, MachineClassesAreWalkedOnlyThroughClassesRoot) {
  Put(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.txt", L"", L"C:\\App\\a.exe");
  // "SOFTWARE\Classes" has 16 characters and the skipped prefix "SOFTWARE\CLASSES\" has 17, so
  // this key is looked at while ".txt" below it is skipped.
  Put(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", L"own", L"C:\\App\\b.exe");
  clRegistry reg;
  reg.AddSearchName(L"C:\\App");
  std::vector<std::wstring> keys;
  reg.EntryFound = [&](HKEY, const std::wstring&, const std::wstring& key, const std::wstring&,
                       const std::wstring&, int, bool& brk) {
    if (!brk) keys.push_back(key);
  };
  // "HLM" is resolved to HKEY_LOCAL_MACHINE and walked as a single root.
  reg.ScanStart(L"HLM", kRegSearchNames);
  EXPECT_EQ(keys, std::vector<std::wstring>{L"SOFTWARE\\Classes"});
  EXPECT_EQ(reg.RegSectionShort(), L"HLM");
}

TEST_F(RegScanTest, SearchRegistryForMakesEntries) {
  const std::wstring app = sb.Path(L"Prog\\App");
  test::MakeDirs(app);
  // These default values become the descriptions that RegClass_EntryFound reads. They hold no
  // path, so they are no findings themselves.
  Put(HKEY_CLASSES_ROOT, L"CLSID\\{1234}", L"", L"Test-Klasse");
  Put(HKEY_CLASSES_ROOT, L"CLSID\\{1234}\\InprocServer32", L"", app + L"\\app.dll");
  Put(HKEY_CLASSES_ROOT, L"TypeLib\\{99}\\1.0", L"", L"Typbibliothek");
  Put(HKEY_CLASSES_ROOT, L"TypeLib\\{99}\\1.0\\0\\win32", L"", app + L"\\app.tlb");
  Put(HKEY_LOCAL_MACHINE, L"Software\\App", L"Path", app);
  // Without flag 16 the whole-path rule applies: "Two" follows the path with no boundary
  // character, so this value is not found.
  Put(HKEY_CURRENT_USER, L"Software\\AppTwo", L"Path", app + L"Two\\two.exe");  // another application
  SearchRegistryFor(app, 0);
  ASSERT_EQ(g_result.size(), 3u);
  EXPECT_EQ(g_result[0].Kind, kKindRegValue);
  EXPECT_EQ(g_result[0].Path, L"HCR\\CLSID\\{1234}\\InprocServer32");
  EXPECT_EQ(g_result[0].Content, app + L"\\app.dll");
  EXPECT_EQ(g_result[0].Descr, L"Test-Klasse");
  // The TypeLib key is cut after the segment that follows "}\", which reads the description from
  // TypeLib\{99}\1.0.
  EXPECT_EQ(g_result[1].Path, L"HCR\\TypeLib\\{99}\\1.0\\0\\win32");
  EXPECT_EQ(g_result[1].Descr, L"Typbibliothek");
  EXPECT_EQ(g_result[2].Path, L"HLM\\Software\\App");
  EXPECT_EQ(g_result[2].Extra, L"Path");
  const auto begin = std::find_if(sb.ui.progress.begin(), sb.ui.progress.end(),
                                  [](const test::ProgressEvent& e) { return e.kind == L"Begin"; });
  ASSERT_NE(begin, sb.ui.progress.end());
  EXPECT_EQ(begin->text, L"Prüfe Registrierdatenbank...");
}

TEST_F(RegScanTest, StopDuringClassesRootLeavesTheOtherRoots) {
  // Thirty keys pass the 21-key step, so the walk reaches DoEvents inside HKEY_CLASSES_ROOT, where
  // the hook requests the cancel.
  for (int i = 0; i < 30; ++i) Put(HKEY_CLASSES_ROOT, L"K" + std::to_wstring(i), L"v", L"C:\\App\\x");
  Put(HKEY_CURRENT_USER, L"Software\\App", L"v", L"C:\\App\\x");
  sb.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  SearchRegistryFor(L"C:\\App", 0);
  // The cancel flag stays set for the caller, and the loop over the roots ends before
  // HKEY_CURRENT_USER.
  EXPECT_TRUE(g_run.CancelRequested);
  for (const ResultEntry& e : g_result) EXPECT_TRUE(e.Path.starts_with(L"HCR\\")) << e.Path;
  EXPECT_LT(g_result.size(), 30u);
}

TEST_F(RegScanTest, CheckRegistryListsUnmentionedNames) {
  // "used.dll" has no ":\". It is seen only because search names switch on flag 16.
  Put(HKEY_LOCAL_MACHINE, L"Software\\A", L"lib", L"used.dll");
  Put(HKEY_CURRENT_USER, L"Software\\B", L"gone", sb.Path(L"nothere.exe"));
  // The empty name is passed over and "used.dll" is cleared. "unused.dll" stays and is listed
  // under SystemDir after the missing "nothere.exe" finding.
  CheckRegistry({L"used.dll", L"", L"unused.dll"}, false);
  ASSERT_EQ(g_result.size(), 2u);
  EXPECT_EQ(g_result[0].Kind, kKindRegValue);
  EXPECT_EQ(g_result[0].Content, sb.Path(L"nothere.exe"));
  EXPECT_EQ(g_result[1].Kind, kKindLibrary);  // a ".dll" file entry becomes a library
  EXPECT_EQ(g_result[1].Name, L"unused.dll");
  EXPECT_EQ(g_result[1].Path, g_sys.SystemDir);
  ClearResult();
  // With noMissingPaths no missing-path flag is set, and the function returns before listing
  // unmentioned names, so nothing is added.
  CheckRegistry({L"unused.dll"}, true);
  EXPECT_TRUE(g_result.empty());
}

}  // namespace
}  // namespace vx
