// The two file-based cleanup functions from end to end on a seeded sandbox:
// scan, execute the marked entries with backups, check what is gone, the log
// and the balance, then undo the session and find the tree exactly as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "varnix/cleanup/cleanup_test_globals.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/templates.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/logformat.h"
#include "varnix/log/undo.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {

using Names = std::set<std::wstring>;
using test::Lines;
using test::Noise;

std::string U8(const std::wstring& s) { return WideToUtf8(s); }

std::wstring RealSystemDir() {
  wchar_t buf[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n);
}

class CleanupEndToEnd : public ::testing::Test {
 protected:
  CleanupEndToEnd() {
    ResetLogSession();
    ClearBilanz(0);
    // The pacing the program runs with: the walk's window work once per interval.
    SetScanUiInterval(kDefaultScanUiIntervalMs);
    g_settings.NoSettingsDialog = 1;
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = 1;
    SetCleanupResultWindow(&RecordResultWindow);
    resultWindows().clear();
    const std::wstring excluded = sandbox.Path(L"Ausgenommen") + L"\\";
    for (const wchar_t* name : {L"LE2E", L"DE2E"})
      WriteIniString(g_sys.SettingsFile, L"Template:" + std::wstring(name), L"ExPaths", excluded);
    WriteIniString(g_sys.SettingsFile, L"Template:LE2E", L"FileExt", L"TMP BAK OLD ZIP ~*");
    WriteIniString(g_sys.SettingsFile, L"Template:DE2E", L"FileExt", L"DLL ICO WAV");
    WriteIniString(g_sys.SettingsFile, L"Templates", L"LLöschen", L"LE2E");
    WriteIniString(g_sys.SettingsFile, L"Templates", L"DDuplikate", L"DE2E");
  }
  ~CleanupEndToEnd() override {
    ClearResult();
    ResetLogSession();
    ClearBilanz(0);
  }

  static std::vector<std::wstring>& resultWindows() {
    static std::vector<std::wstring> titles;
    return titles;
  }
  static void RecordResultWindow(const std::wstring& title) { resultWindows().push_back(title); }

  void Plant(const std::vector<test::Seed>& seeds) { test::Plant(sandbox.dir.Path(), seeds); }

  void CopyReal(const std::wstring& from, const std::wstring& rel) {
    const std::wstring to = sandbox.Path(rel);
    test::MakeDirs(to.substr(0, to.find_last_of(L'\\')));
    ASSERT_TRUE(::CopyFileW(from.c_str(), to.c_str(), FALSE)) << U8(rel);
  }

  // The tree as the tests compare it: everything but the program directory,
  // which receives the log, the backups and the settings on purpose.
  test::TreeSnap Snap() const { return test::SnapshotTree(sandbox.dir.Path(), {L"Varnix"}); }

  std::wstring Rel(const std::wstring& full) const {
    const std::wstring root = sandbox.dir.Path() + L"\\";
    EXPECT_EQ(full.compare(0, root.size(), root), 0) << U8(full);
    return full.substr(std::min(root.size(), full.size()));
  }

  // Relative path -> entry.
  std::map<std::wstring, const ResultEntry*> Found() const {
    std::map<std::wstring, const ResultEntry*> out;
    for (const auto& e : g_result) out[Rel(EntryFullPath(e))] = &e;
    return out;
  }

  std::vector<LogRecord> Records() const {
    std::vector<LogRecord> out;
    for (const std::wstring& line : ReadLog().lines) {
      if (line.empty()) continue;
      LogRecord r = ParseLogLine(line);
      if (r.code != L"DA" && r.code != L"SN") out.push_back(r);
    }
    return out;
  }

  // Executes the marked entries as "&Weiter >>" does, with the backup box on,
  // and checks what every such execution must leave behind: the tree without
  // exactly the marked files, one FD record per marked file after the action
  // record (zipped above 1000 bytes unless it is a zip file itself, copied
  // otherwise), and the freed bytes booked in the balance. Then the session is
  // undone and the tree must be as before the scan.
  void ExecuteAndUndo(const test::TreeSnap& before, const std::wstring& action) {
    std::vector<const ResultEntry*> marked;
    for (const auto& e : g_result)
      if (e.Marked && e.Shown) marked.push_back(&e);
    ASSERT_FALSE(marked.empty());

    GetBilanz(false);
    sandbox.ui.AnswerConfirm(true, L"E2E", 1);
    ASSERT_EQ(ConfirmAndExecuteResult(nullptr), ExecuteOutcome::kExecuted);
    ASSERT_EQ(sandbox.ui.confirmations.size(), 1u);
    EXPECT_TRUE(sandbox.ui.confirmations[0].showBackupBox);

    // Gone: exactly the marked files; nothing else changed.
    std::vector<std::string> expectedChanges;
    for (const ResultEntry* e : marked) expectedChanges.push_back("fehlt: " + U8(Rel(EntryFullPath(*e))));
    std::sort(expectedChanges.begin(), expectedChanges.end());
    std::vector<std::string> changes = test::TreeDifferences(before, Snap());
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(Lines(changes), Lines(expectedChanges));

    // The log: the action, then one FD record per marked entry in list order.
    const std::vector<LogRecord> records = Records();
    ASSERT_EQ(records.size(), marked.size() + 1) << "records of this session";
    EXPECT_EQ(records[0].code, L"AC");
    EXPECT_EQ(records[0].fields, std::vector<std::wstring>{action});
    long long freedByRecords = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
      const LogRecord& r = records[i + 1];
      const ResultEntry& e = *marked[i];
      const std::wstring full = EntryFullPath(e);
      ASSERT_EQ(r.code, L"FD") << U8(full);
      ASSERT_GE(r.fields.size(), 5u);
      EXPECT_EQ(r.fields[0], full);
      EXPECT_EQ(LogNumber(r.fields[1]), e.Size) << U8(full);
      EXPECT_EQ(LogNumber(r.fields[2]), e.Occupied) << U8(full);
      const bool zipped = e.Size > 1000 && !EndsWithNoCase(e.Name, L".zip");
      EXPECT_EQ(r.fields[3], zipped ? L"Z" : L"C") << U8(full);
      EXPECT_TRUE(FileExists(r.fields[4])) << "backup of " << U8(full);
      freedByRecords += LogNumber(r.fields[2]);
    }

    // The balance: the occupied bytes of the deleted files, as the report says.
    const BilanzSums freed = GetBilanz(true);
    EXPECT_EQ(freed.occupied, freedByRecords);
    EXPECT_LT(freed.backupOccupied, 0) << "the backups take space";
    ASSERT_FALSE(sandbox.ui.shown.empty());
    EXPECT_TRUE(sandbox.ui.shown.back().text.find(FormatNumber(freedByRecords) +
                                                  L" Bytes freigemacht") != std::wstring::npos)
        << U8(sandbox.ui.shown.back().text);

    // Undo the session: everything is back, byte for byte and with its
    // attributes, and the balance of this run is even again.
    GetBilanz(false);
    sandbox.ui.AnswerConfirm(true);
    ASSERT_TRUE(UndoSession(L"E2E (1)"));
    EXPECT_TRUE(sandbox.ui.shown.back().text.starts_with(
        L"Die markierten Aktionen wurden wiederhergestellt!"))
        << U8(sandbox.ui.shown.back().text);
    EXPECT_EQ(Lines(test::TreeDifferences(before, Snap())), "");
    const BilanzSums sinceUndo = GetBilanz(true);
    EXPECT_EQ(sinceUndo.occupied, -freedByRecords) << "restored files occupy their space again";
  }

  test::Sandbox sandbox;
  test::CleanupGlobals globals;
};

TEST_F(CleanupEndToEnd, UnnecessaryFilesAreFoundDeletedWithBackupsAndRestored) {
  const std::wstring kLong = L"Überflüssige Sicherung vom Dezember (ältere Fassung).bak";
  Plant({
      {L"Daten\\alt.tmp", Noise(500, 1)},                                  // copy
      {L"Daten\\groß.BAK", Noise(5000, 2)},                                // zip
      {L"Daten\\Bericht.old", Noise(1500, 3), FILE_ATTRIBUTE_READONLY},    // zip
      {L"Daten\\Brief.~do", Noise(300, 4), FILE_ATTRIBUTE_HIDDEN},         // "~*"
      {L"Daten\\" + kLong, Noise(2500, 5)},
      {L"Daten\\system.tmp", Noise(1200, 6), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
      {L"Daten\\grenze.tmp", Noise(1000, 7)},                              // not above 1000
      {L"Daten\\knapp.tmp", Noise(1001, 8)},
      {L"Daten\\paket.zip", Noise(3000, 9)},                               // a zip is copied
      {L"Daten\\leer.txt", ""},                                            // empty, any type
      {L"Daten\\null.tmp", ""},                                            // empty, a type
      {L"Daten\\Tief\\Unten\\x.old", Noise(800, 10)},
      {L"Daten\\Tief\\Unten\\bleibt.old", Noise(700, 11)},                 // left unmarked
      {L"Daten\\behalten.txt", Noise(100, 12)},
      {L"Daten\\notiz.doc", Noise(2000, 13), FILE_ATTRIBUTE_READONLY},
      {L"Daten\\x.tmp.txt", "abc"},
      {L"Daten\\~WRL0003.tmp", Noise(1800, 17), FILE_ATTRIBUTE_HIDDEN},     // an editor's leftover
      {L"Daten\\~Brief.doc", Noise(90, 18)},                                // "~" alone is no type
      {L"WINDOWS\\setup.tmp", Noise(40, 14)},
      {L"Ausgenommen\\weg.tmp", Noise(100, 15)},
      {L"Ausgenommen\\Unter\\leer.dat", ""},
      {L"Ausgenommen\\Unter\\alt.bak", Noise(2000, 16)},
  });
  const test::TreeSnap before = Snap();
  ASSERT_EQ(before.items.count(L"Daten\\Brief.~do"), 1u);

  RunCleanupFunction(kCleanupUnnecessaryFiles, {sandbox.dir.Path()});
  EXPECT_EQ(resultWindows(), std::vector<std::wstring>{L"Unnötige Dateien entfernen"});
  EXPECT_EQ(g_run.FunctionState, kFunctionUnnecessaryFiles);

  // What the template says, and nothing from the excluded directory.
  auto found = Found();
  Names names;
  for (const auto& [rel, e] : found) names.insert(rel);
  const Names expected = {L"Daten\\alt.tmp",      L"Daten\\groß.BAK",     L"Daten\\Bericht.old",
                          L"Daten\\Brief.~do",    L"Daten\\" + kLong,     L"Daten\\system.tmp",
                          L"Daten\\grenze.tmp",   L"Daten\\knapp.tmp",    L"Daten\\paket.zip",
                          L"Daten\\leer.txt",     L"Daten\\null.tmp",     L"Daten\\Tief\\Unten\\x.old",
                          L"Daten\\Tief\\Unten\\bleibt.old", L"WINDOWS\\setup.tmp",
                          L"Daten\\~WRL0003.tmp"};
  EXPECT_EQ(names, expected);
  ASSERT_EQ(g_result.size(), expected.size()) << "each file once";
  for (const auto& [rel, e] : found) {
    EXPECT_EQ(e->Kind, kKindFile) << U8(rel);
    EXPECT_EQ(e->Size, static_cast<std::int64_t>(before.items.at(rel).bytes.size())) << U8(rel);
    const bool empty = e->Size == 0;
    EXPECT_EQ(e->Colour, empty ? kGreen : kYellow) << U8(rel);
    EXPECT_EQ(e->Descr.ends_with(L" (Leer!)"), empty) << U8(rel);
  }

  for (auto& e : g_result) e.Marked = e.Name == L"bleibt.old" ? 0 : 1;
  ExecuteAndUndo(before, L"Unnötige Dateien löschen");
}

TEST_F(CleanupEndToEnd, DuplicatesAreDeletedAsMarkedKeepingTheSystemCopyAndRestored) {
  const std::wstring older = RealSystemDir() + L"\\lz32.dll";  // 5.1.2600.2180
  const std::wstring newer = RealSystemDir() + L"\\dplay.dll"; // 5.3.0.900
  ASSERT_NE(FileVersionText(older).find(L"5.1.2600.2180"), std::wstring::npos);
  CopyReal(older, L"WINDOWS\\SYSTEM\\gemein.dll");
  CopyReal(older, L"Programme\\Alt\\Gemein.DLL");
  CopyReal(older, L"Programme\\Alt\\Tiefer\\gemein.dll");
  CopyReal(newer, L"Programme\\Neu\\gemein.dll");
  CopyReal(older, L"Ausgenommen\\gemein.dll");
  Plant({
      {L"WINDOWS\\klang.wav", Noise(600, 21)},
      {L"Daten\\klang.wav", Noise(600, 21), FILE_ATTRIBUTE_READONLY},
      {L"Daten\\Töne\\KLANG.WAV", Noise(2400, 22), FILE_ATTRIBUTE_HIDDEN},
      {L"Programme\\app.ico", Noise(700, 23)},
      {L"Daten\\Bilder\\Sammlung\\app.ico", Noise(700, 23),
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {L"Daten\\einzeln.dll", Noise(400, 24)},
      {L"Ausgenommen\\klang.wav", Noise(50, 25)},
      {L"Daten\\klang.txt", "kein Typ"},
  });
  const test::TreeSnap before = Snap();

  RunCleanupFunction(kCleanupDuplicates, {sandbox.dir.Path()});
  EXPECT_EQ(resultWindows(), std::vector<std::wstring>{L"Duplikate entfernen"});

  struct Expect {
    std::wstring rel;
    int marked;
    std::uint8_t colour;
  } const expected[] = {
      {L"WINDOWS\\SYSTEM\\gemein.dll", 0, kRed},            // the system copy
      {L"Programme\\Neu\\gemein.dll", 0, kRed},             // a newer version
      {L"Programme\\Alt\\Gemein.DLL", 1, kYellow},
      {L"Programme\\Alt\\Tiefer\\gemein.dll", 1, kYellow},
      {L"WINDOWS\\klang.wav", 0, kRed},                     // Windows directory
      {L"Daten\\klang.wav", 1, kGreen},
      {L"Daten\\Töne\\KLANG.WAV", 1, kGreen},
      {L"Programme\\app.ico", 0, kRed},                     // the shallowest path
      {L"Daten\\Bilder\\Sammlung\\app.ico", 1, kGreen},
  };
  auto found = Found();
  ASSERT_EQ(found.size(), std::size(expected)) << "unique names and the excluded directory stay out";
  for (const auto& x : expected) {
    ASSERT_EQ(found.count(x.rel), 1u) << U8(x.rel);
    const ResultEntry& e = *found[x.rel];
    EXPECT_EQ(e.Marked, x.marked) << U8(x.rel);
    EXPECT_EQ(e.Colour, x.colour) << U8(x.rel);
    EXPECT_EQ(e.Size, static_cast<std::int64_t>(before.items.at(x.rel).bytes.size())) << U8(x.rel);
  }
  EXPECT_NE(found[L"Programme\\Neu\\gemein.dll"]->Extra.find(L"5.3.0.900"), std::wstring::npos);

  // MarkDuplicates' choice is what is executed.
  ExecuteAndUndo(before, L"Duplikate löschen");
}

}  // namespace
}  // namespace vx
