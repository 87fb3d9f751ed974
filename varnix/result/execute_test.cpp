// Executing a result on a sandbox: the confirmation, the action record, exactly
// the marked and shown entries deleted through the real deletion operations,
// the report with the freed bytes, and the undo engine putting all of it back.
#include "varnix/result/execute.h"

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
#include "varnix/log/logformat.h"
#include "varnix/log/undo.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using test::Noise;
using test::WriteWithAttributes;

// Masks a file's attributes down to read-only, hidden and system, so the check after the undo
// compares only these three bits and ignores any other bit the restored file carries.
constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The tests read an empty result as "the value is gone" and compare a present one with Dword or
// MakeRegStringData.
std::optional<RegValueData> RegData(HKEY root, const std::wstring& key, const std::wstring& name) {
  return ReadRegValueData(root, key, name);
}

// Builds REG_DWORD data from the four bytes of v in memory order; on Windows' little-endian layout
// 7 becomes the bytes 07 00 00 00. The same builder writes the value before the run and checks it
// after the undo, so both sides agree on the layout.
RegValueData Dword(DWORD v) {
  RegValueData d;
  d.type = REG_DWORD;
  d.bytes.assign(reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 4);
  return d;
}

// True only when the key opens for reading; the handle is closed at once. It tells a key deleted
// as a whole (kind 9) from a sibling key that must stay.
bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

// Counts WM_FONTCHANGE arriving at a hidden top-level window of the test.
class FontChangeListener {
 public:
  // The window has no parent, so a change announced to the top-level windows reaches it, and
  // without WS_VISIBLE it stays hidden. RegisterClassW's result is not checked: for a second
  // listener the class from the first registration is still there and CreateWindowExW finds it.
  FontChangeListener() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxExecuteTestFontListener";
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, wc.hInstance, nullptr);
    // count_ is static and shared by every listener, so each new one starts counting from zero;
    // two live listeners would count into the same number.
    count_ = 0;
  }
  // Only the window goes; the class stays registered for the next listener.
  ~FontChangeListener() { ::DestroyWindow(hwnd_); }
  int Count() const { return count_; }
  // False when CreateWindowExW failed; the tests assert this before they rely on Count.
  bool Ok() const { return hwnd_ != nullptr; }

 private:
  // A window procedure must be a plain function, hence static; it counts WM_FONTCHANGE and passes
  // every message, that one included, on to DefWindowProcW.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_FONTCHANGE) ++count_;
    return ::DefWindowProcW(h, m, w, l);
  }
  // Inline static, so the static Proc can reach it without an instance.
  static inline int count_ = 0;
  HWND hwnd_ = nullptr;
};

// Every test starts as "Anwendung löschen" with the title "löschen", backups and zipping on, and
// an empty result list, balance and log session; the destructor clears the list and the session
// again, so that nothing leaks into the next test.
class ExecuteTest : public testing::Test {
 protected:
  ExecuteTest() {
    ResetLogSession();
    ClearBilanz(0);
    ClearResult();
    SetFontNameReader(nullptr);
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = 1;
    g_run.FunctionState = kFunctionDeleteApp;
    g_run.CurrentFunctionTitle = L"löschen";
  }
  ~ExecuteTest() override {
    ClearResult();
    ResetLogSession();
  }

  // Maps a path relative to the sandbox onto its full form.
  std::wstring P(std::wstring_view rel) const { return box.Path(rel); }

  // Parses every log line and leaves out records with the codes DA and SN, so index 0 of the tests
  // is the AC record, followed by one record per deletion.
  std::vector<LogRecord> Records() const {
    std::vector<LogRecord> out;
    for (const std::wstring& line : ReadLog().lines) {
      LogRecord r = ParseLogLine(line);
      if (r.code != L"DA" && r.code != L"SN") out.push_back(r);
    }
    return out;
  }

  // The closeWindow callback counts into closed, so the tests see whether the window was closed:
  // once after a confirmation, not at all after a cancel.
  ExecuteOutcome Run() {
    return ConfirmAndExecuteResult([this] { ++closed; });
  }

  // The added entry, or a failure when AddEntry dropped it.
  ResultEntry& Add(int kind, std::wstring_view name, std::wstring_view path,
                   std::wstring_view content = {}, std::wstring_view extra = {}) {
    // Size 0; a negative return means AddEntry dropped the entry, and the failure names it.
    const int got = AddEntry(kind, name, path, 0, content, extra);
    EXPECT_GE(got, 0) << WideToUtf8(name);
    ResultEntry& e = g_result.back();
    // Only Marked is set here; Shown keeps what AddEntry gave it, and tests hide an entry by
    // setting Shown to 0 on the returned reference.
    e.Marked = 1;
    return e;
  }

  // The sandbox's ui records every confirmation, shown message and progress step, and answers the
  // confirmations as the tests tell it.
  test::Sandbox box;
  int closed = 0;
};

// One entry of every kind, plus entries that must stay: unmarked, hidden by a
// filter, a submenu that still holds a file. Executed as "delete application",
// then the whole session is restored from the log.
TEST_F(ExecuteTest, EveryKindDeletedExactlyAsMarkedAndRestoredByTheUndo) {
  // INI files and autoexec.bat are placed in the Windows directory, where WIN.INI is found by its
  // bare name.
  const std::wstring windows = g_sys.WindowsDir;
  // 0 directory tree
  const std::wstring app = P(L"Programme\\App");
  test::MakeDirs(app + L"\\Sub\\Tief");
  test::MakeDirs(app + L"\\Leer");
  test::WriteFileBytes(app + L"\\app.dat", Noise(3000, 1));
  WriteWithAttributes(app + L"\\Sub\\b.cfg", Noise(120, 2), FILE_ATTRIBUTE_READONLY);
  WriteWithAttributes(app + L"\\Sub\\Tief\\c.bin", Noise(5000, 3), FILE_ATTRIBUTE_HIDDEN);
  // Taken before the run and compared with the tree after the undo, the hidden and read-only files
  // included.
  const test::TreeSnap appBefore = test::SnapshotTree(app);
  // 1, 2 files and files that stay
  const std::wstring data = P(L"Daten");
  test::MakeDirs(data);
  WriteWithAttributes(data + L"\\notiz.txt", Noise(200, 4), FILE_ATTRIBUTE_HIDDEN);
  test::WriteFileBytes(data + L"\\tool.exe", Noise(4000, 5));
  // bleibt.txt will be unmarked and gefiltert.txt hidden; both must survive.
  test::WriteFileBytes(data + L"\\bleibt.txt", "unmarkiert");
  test::WriteFileBytes(data + L"\\gefiltert.txt", "ausgeblendet");
  // 3 shortcut (kept in the short form) and 4 submenus
  const std::wstring programs = g_sys.StartMenuDir + L"\\Programme";
  // LeerMenü is empty and goes; VollMenü still holds andere.lnk, so kind 4 leaves it alone and
  // writes no record.
  test::MakeDirs(programs + L"\\LeerMenü");
  test::MakeDirs(programs + L"\\VollMenü");
  test::WriteFileBytes(programs + L"\\VollMenü\\andere.lnk", "L-link");
  test::WriteFileBytes(programs + L"\\App.lnk", Noise(300, 6));
  // 5 INI file, 6 INI section, 7 INI entries (INI form, WIN.INI, text line)
  test::WriteFileBytes(data + L"\\app.ini", "[App]\r\nFarbe=rot\r\n");
  const std::wstring ini = windows + L"\\system8.ini";
  // Section Alt is removed whole (kind 6); in section Bleibt only weg goes (kind 7) and c=3 must
  // stay.
  test::WriteFileBytes(ini, "[Bleibt]\r\nc=3\r\nweg=hallo welt\r\n[Alt]\r\na=1\r\nb=2\r\n");
  const std::wstring winIni = windows + L"\\WIN.INI";
  test::WriteFileBytes(winIni, "[VarnixTest]\r\nFarbe=blau\r\nBleibt=ja\r\n");
  const std::wstring autoexec = windows + L"\\autoexec.bat";
  // Not an ".ini" file, so kind 7 removes a numbered line through DelIniLine instead of a key.
  const std::string autoexecBytes = "@ECHO OFF\r\nSET PATH=C:\\APP\r\nPROMPT $P$G\r\n";
  test::WriteFileBytes(autoexec, autoexecBytes);
  // 8 registry values, 9 registry key
  const std::wstring appKey = L"Software\\Firma\\App";
  // Pfad and Zahl are removed as values (kind 8); Bleibt in the same key must stay.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, appKey, L"Pfad", L"C:\\App", 1));
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, appKey, L"Zahl", Dword(7)));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, appKey, L"Bleibt", L"ja", 1));
  const std::wstring settingsKey = L"Software\\Firma\\Einstellungen";
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, settingsKey, L"Modus", L"schnell", 1));
  // Einstellungen has a value and a subkey Fenster; kind 9 takes the whole key with both, while
  // the sibling Anderes stays.
  ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, settingsKey + L"\\Fenster", L"X", Dword(10)));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma\\Anderes", L"v", L"1", 1));
  // 10 registered TrueType font
  const std::wstring font = g_sys.FontsDir + L"\\testfont.ttf";
  test::WriteFileBytes(font, Noise(2500, 7));
  // Registered by its bare file name, as fonts in the fonts folder are, so RegistrationsOf finds
  // it through the second name FontResourceNames yields.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Testschrift (TrueType)",
                            L"testfont.ttf", 1));

  // Goes into the AC record as its second field, because delete application is recorded with its
  // target.
  g_run.TargetPath = app;
  // Index 0, so the directory goes first and nothing below it is left for later entries.
  Add(0, L"", app);
  Add(1, L"notiz.txt", data);
  // AddEntry files the .exe as a library (kind 2), which ExecuteEntry deletes like a plain file.
  EXPECT_EQ(Add(1, L"tool.exe", data).Kind, kKindLibrary);
  Add(1, L"bleibt.txt", data).Marked = 0;
  Add(1, L"gefiltert.txt", data).Shown = 0;
  // The folder is given in its short form; ExpandLinkPath turns it back, so record 4 names the
  // full Programme path.
  Add(3, L"App.lnk", ShortLinkPath(programs), L"C:\\App\\app.exe");
  Add(4, L"LeerMenü", ShortLinkPath(programs));
  Add(4, L"VollMenü", ShortLinkPath(programs));
  Add(5, L"app.ini", data, L"Pfad=C:\\App");
  Add(6, L"system8.ini", windows, L"a=1", L"Alt");
  // Split at the first "=" and trimmed: key "weg", value "hallo welt", as record 8 checks.
  Add(7, L"system8.ini", windows, L" weg = hallo welt ", L"Bleibt");
  Add(7, L"WIN.INI", windows, L"Farbe = blau", L"VarnixTest");
  Add(7, L"autoexec.bat", windows, L"SET PATH=C:\\APP", L"Zeile2");
  // SplitRegPath turns "HLM\Software\Firma\App" into HKEY_LOCAL_MACHINE and "Software\Firma\App";
  // Extra is the value's name and Content its data as text, "7" for the DWORD.
  Add(8, L"", L"HLM\\" + appKey, L"C:\\App", L"Pfad");
  Add(8, L"", L"HLM\\" + appKey, L"7", L"Zahl");
  // Path + "\" + Name gives "HCU\Software\Firma\Einstellungen", the key deleted with everything in
  // it.
  Add(9, L"Einstellungen", L"HCU\\Software\\Firma", L"Schlüssel");
  ResultEntry& fontEntry = Add(10, L"testfont.ttf", g_sys.FontsDir, L"Test", L"Testschrift");
  // The font is registered, so AddEntry sets SysFlag, and DeleteFont reports it as a removed
  // registered font.
  EXPECT_EQ(fontEntry.SysFlag, 1);

  // The settings say no backups; the box of this confirmation says yes, for
  // this action only.
  g_settings.DoBackUp = 0;
  // Created before the run so that it exists when the font change is broadcast.
  FontChangeListener fonts;
  ASSERT_TRUE(fonts.Ok());
  // Yes to the deletion, and 1 in the backup box, which overrides DoBackUp = 0 for this action
  // only.
  box.ui.AnswerConfirm(true, L"Test", 1);
  ASSERT_EQ(Run(), ExecuteOutcome::kExecuted);
  EXPECT_EQ(closed, 1);
  // Back to the settings' 0 after the run, although the box said 1 during it.
  EXPECT_EQ(g_settings.DoBackUp, 0);
  // Exactly one announcement for the run, sent after the last entry.
  EXPECT_EQ(fonts.Count(), 1);
  ASSERT_EQ(box.ui.confirmations.size(), 1u);
  const ConfirmDeleteArgs& asked = box.ui.confirmations[0];
  EXPECT_EQ(asked.message, L"Möchten Sie die gewählten Dateien und Einträge wirklich löschen?");
  EXPECT_EQ(asked.caption, L"Sind Sie sicher?");
  EXPECT_EQ(asked.buttonText, L"Löschen!");
  EXPECT_TRUE(asked.showBackupBox);
  // The box was offered unticked because DoBackUp was 0 when the question came.
  EXPECT_FALSE(asked.backup);  // from DoBackUp

  // Exactly the marked and shown entries are gone.
  EXPECT_FALSE(DirExists(app));
  EXPECT_FALSE(FileExists(data + L"\\notiz.txt"));
  EXPECT_FALSE(FileExists(data + L"\\tool.exe"));
  EXPECT_TRUE(FileExists(data + L"\\bleibt.txt"));
  EXPECT_TRUE(FileExists(data + L"\\gefiltert.txt"));
  EXPECT_FALSE(FileExists(programs + L"\\App.lnk"));
  EXPECT_FALSE(DirExists(programs + L"\\LeerMenü"));
  EXPECT_TRUE(FileExists(programs + L"\\VollMenü\\andere.lnk"));
  EXPECT_FALSE(FileExists(data + L"\\app.ini"));
  EXPECT_TRUE(ReadIniSection(ini, L"Alt").empty());
  // weg is gone from Bleibt while c=3 stays in the same section.
  EXPECT_EQ(ReadIniString(ini, L"Bleibt", L"weg", L"-"), L"-");
  EXPECT_EQ(ReadIniString(ini, L"Bleibt", L"c", L"-"), L"3");
  EXPECT_EQ(ReadIniString(winIni, L"VarnixTest", L"Farbe", L"-"), L"-");
  EXPECT_EQ(ReadIniString(winIni, L"VarnixTest", L"Bleibt", L"-"), L"ja");
  EXPECT_EQ(test::ReadFileBytes(autoexec), "@ECHO OFF\r\nPROMPT $P$G\r\n");
  EXPECT_FALSE(RegData(HKEY_LOCAL_MACHINE, appKey, L"Pfad"));
  EXPECT_FALSE(RegData(HKEY_LOCAL_MACHINE, appKey, L"Zahl"));
  EXPECT_TRUE(RegData(HKEY_LOCAL_MACHINE, appKey, L"Bleibt"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, settingsKey));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Firma\\Anderes"));
  EXPECT_FALSE(FileExists(font));
  EXPECT_FALSE(IsFontRegistered(font));

  // The records, in list order after the action record.
  const std::vector<LogRecord> records = Records();
  std::vector<std::wstring> codes;
  for (const LogRecord& r : records) codes.push_back(r.code);
  // After AC one record per executed entry in list order: unmarked, hidden and the non-empty
  // submenu give none, and the font gives FD for its file, then RV for its registration value.
  // That makes 16 records.
  const std::vector<std::wstring> expectedCodes{L"AC", L"PD", L"FD", L"FD", L"FD", L"PD",
                                                L"FD", L"IS", L"IE", L"IE", L"IE", L"RV",
                                                L"RV", L"RK", L"FD", L"RV"};
  ASSERT_EQ(codes, expectedCodes);
  EXPECT_EQ(records[0].fields, (std::vector<std::wstring>{L"Anwendung löschen", app}));
  EXPECT_EQ(records[1].fields[0], app);
  EXPECT_EQ(records[3].fields[0], data + L"\\tool.exe");
  EXPECT_EQ(records[4].fields[0], programs + L"\\App.lnk");
  EXPECT_EQ(records[5].fields[0], programs + L"\\LeerMenü");
  EXPECT_EQ(records[7].fields[0], ini);
  EXPECT_EQ(records[7].fields[1], L"Alt");
  EXPECT_EQ(std::vector<std::wstring>(records[8].fields.begin(), records[8].fields.begin() + 4),
            (std::vector<std::wstring>{ini, L"Bleibt", L"weg", L"hallo welt"}));
  EXPECT_EQ(std::vector<std::wstring>(records[9].fields.begin(), records[9].fields.begin() + 4),
            (std::vector<std::wstring>{L"WIN.INI", L"VarnixTest", L"Farbe", L"blau"}));
  EXPECT_EQ(records[10].fields[0], autoexec);
  EXPECT_EQ(LogNumber(records[10].fields[1]), 2);
  EXPECT_EQ(records[11].fields[2], L"Pfad");
  EXPECT_EQ(records[13].fields[1], settingsKey);
  EXPECT_EQ(records[14].fields[0], font);
  EXPECT_EQ(records[15].fields[2], L"Testschrift (TrueType)");
  // Field 4 of a file or directory record is where its backup went; none is empty because the box
  // asked for backups.
  for (const LogRecord& r : records) {
    if (r.code == L"FD" || r.code == L"PD") {
      EXPECT_FALSE(r.fields[4].empty()) << WideToUtf8(r.fields[0]);
    }
  }

  // The report: the occupied bytes of what the records say was deleted.
  long long freed = 0;
  // File records carry the size in field 2 and directory records in field 3; their sum must match
  // the report's freed bytes.
  for (const LogRecord& r : records) {
    if (r.code == L"FD") freed += LogNumber(r.fields[2]);
    if (r.code == L"PD") freed += LogNumber(r.fields[3]);
  }
  ASSERT_GT(freed, 0);
  ASSERT_FALSE(box.ui.shown.empty());
  const test::Shown& report = box.ui.shown.back();
  EXPECT_EQ(report.title, L"Fertig!");
  EXPECT_EQ(report.icon, MsgIcon::Information);
  // Backups were made, so the second figure follows the freed bytes after a comma.
  EXPECT_TRUE(report.text.starts_with(L"Aktion \"Löschen\" abgeschlossen!\r\n\r\n" +
                                      FormatNumber(freed) + L" Bytes freigemacht,\r\n"))
      << WideToUtf8(report.text);
  EXPECT_TRUE(report.text.ends_with(L" Bytes von Sicherungskopien belegt"));

  // The undo puts everything back.
  box.ui.AnswerConfirm(true);
  // The session the run was recorded under, as named from the confirmation answer.
  ASSERT_TRUE(UndoSession(L"Test (1)"));
  EXPECT_TRUE(box.ui.shown.back().text.starts_with(
      L"Die markierten Aktionen wurden wiederhergestellt!"))
      << WideToUtf8(box.ui.shown.back().text);
  const test::TreeSnap appAfter = test::SnapshotTree(app);
  EXPECT_EQ(test::TreeDifferences(appBefore, appAfter), std::vector<std::string>{});
  EXPECT_EQ(test::ReadFileBytes(data + L"\\notiz.txt"), Noise(200, 4));
  // The restored note keeps its hidden bit and gains none of the other two kept bits.
  EXPECT_EQ(test::Attributes(data + L"\\notiz.txt") & kKept, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(test::ReadFileBytes(data + L"\\tool.exe"), Noise(4000, 5));
  EXPECT_EQ(test::ReadFileBytes(programs + L"\\App.lnk"), Noise(300, 6));
  EXPECT_TRUE(DirExists(programs + L"\\LeerMenü"));
  EXPECT_EQ(test::ReadFileBytes(data + L"\\app.ini"), "[App]\r\nFarbe=rot\r\n");
  EXPECT_EQ(ReadIniString(ini, L"Alt", L"a", L"-"), L"1");
  EXPECT_EQ(ReadIniString(ini, L"Alt", L"b", L"-"), L"2");
  EXPECT_EQ(ReadIniString(ini, L"Bleibt", L"weg", L"-"), L"hallo welt");
  EXPECT_EQ(ReadIniString(winIni, L"VarnixTest", L"Farbe", L"-"), L"blau");
  EXPECT_EQ(test::ReadFileBytes(autoexec), autoexecBytes);
  EXPECT_EQ(RegData(HKEY_LOCAL_MACHINE, appKey, L"Pfad"), MakeRegStringData(L"C:\\App"));
  EXPECT_EQ(RegData(HKEY_LOCAL_MACHINE, appKey, L"Zahl"), Dword(7));
  EXPECT_EQ(RegData(HKEY_CURRENT_USER, settingsKey, L"Modus"), MakeRegStringData(L"schnell"));
  EXPECT_EQ(RegData(HKEY_CURRENT_USER, settingsKey + L"\\Fenster", L"X"), Dword(10));
  EXPECT_EQ(test::ReadFileBytes(font), Noise(2500, 7));
  // The registration value comes back with the file through the RV record written after its FD.
  EXPECT_TRUE(IsFontRegistered(font));
}

// After a No the window stays open, nothing is logged and DoBackUp keeps its value; shown holds
// only the confirmation itself.
TEST_F(ExecuteTest, CancelledConfirmationChangesNothing) {
  test::WriteFileBytes(P(L"a.txt"), "abc");
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\X", L"v", L"1", 1));
  Add(1, L"a.txt", box.dir.Path());
  Add(8, L"", L"HLM\\Software\\X", L"1", L"v");
  g_settings.DoBackUp = 1;
  box.ui.AnswerConfirm(false);
  EXPECT_EQ(Run(), ExecuteOutcome::kCancelled);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(FileExists(P(L"a.txt")));
  EXPECT_TRUE(RegData(HKEY_LOCAL_MACHINE, L"Software\\X", L"v"));
  EXPECT_FALSE(LogExists());
  EXPECT_EQ(g_settings.DoBackUp, 1);
  EXPECT_EQ(box.ui.shown.size(), 1u);  // the confirmation only, no report
}

// One marked entry is hidden and the other shown but unmarked: none takes part, so the window
// closes without a question and no log is written.
TEST_F(ExecuteTest, MarkedEntriesThatAreAllHiddenCloseTheWindowWithoutAsking) {
  test::WriteFileBytes(P(L"a.txt"), "abc");
  Add(1, L"a.txt", box.dir.Path()).Shown = 0;
  test::WriteFileBytes(P(L"b.txt"), "abc");
  Add(1, L"b.txt", box.dir.Path()).Marked = 0;
  EXPECT_EQ(Run(), ExecuteOutcome::kNothingMarked);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(box.ui.shown.empty());
  EXPECT_TRUE(FileExists(P(L"a.txt")));
  EXPECT_FALSE(LogExists());
}

// Both settings start at 0 so that the run can be seen turning them on and ArchiveSettingsScope
// putting them back.
TEST_F(ExecuteTest, ArchivingZipsIntoTheArchiveDirectoryAndPutsTheSettingsBack) {
  g_run.FunctionState = kFunctionArchiveApp;
  g_run.CurrentFunctionTitle = L"archivieren";
  g_settings.DoBackUp = 0;
  g_settings.ZIPBackup = 0;
  const std::wstring backupPath = g_settings.BackupPath;
  const std::wstring app = P(L"Programme\\Selten");
  test::MakeDirs(app + L"\\Hilfe");
  test::WriteFileBytes(app + L"\\selten.exe", Noise(6000, 9));
  test::WriteFileBytes(app + L"\\Hilfe\\selten.hlp", Noise(2000, 10));
  const std::wstring link = g_sys.StartMenuDir + L"\\Selten.lnk";
  test::WriteFileBytes(link, Noise(1500, 11));
  g_run.TargetPath = app;
  Add(0, L"", app);
  Add(3, L"Selten.lnk", ShortLinkPath(g_sys.StartMenuDir), app + L"\\selten.exe");

  // AddEntry's own progress steps are dropped, so index 1 is the first update of the archiving
  // window.
  box.ui.progress.clear();  // AddEntry's hits
  box.ui.AnswerConfirm(true, L"Archiv");
  ASSERT_EQ(Run(), ExecuteOutcome::kExecuted);
  ASSERT_EQ(box.ui.confirmations.size(), 1u);
  // backupChoice 99 hides the backup box: archiving always backs up.
  EXPECT_FALSE(box.ui.confirmations[0].showBackupBox);
  EXPECT_EQ(box.ui.confirmations[0].buttonText, L"Archivieren!");

  EXPECT_EQ(g_settings.BackupPath, backupPath);
  // ArchiveSettingsScope restored all three settings when it went out of scope.
  EXPECT_EQ(g_settings.ZIPBackup, 0);
  EXPECT_EQ(g_settings.DoBackUp, 0);
  EXPECT_FALSE(DirExists(app));
  EXPECT_FALSE(FileExists(link));
  const std::vector<LogRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].fields, (std::vector<std::wstring>{L"Archivieren", app}));
  ASSERT_EQ(records[1].code, L"PD");
  // The directory went into a zip in the archive directory, which still exists after the run.
  EXPECT_TRUE(StartsWithNoCase(records[1].fields[4], g_settings.ArchivPath));
  EXPECT_TRUE(EndsWithNoCase(records[1].fields[4], L".ZIP"));
  EXPECT_TRUE(FileExists(records[1].fields[4]));
  ASSERT_EQ(records[2].code, L"FD");
  // Even the small shortcut is zipped, because SetZipEveryFile was on.
  EXPECT_EQ(records[2].fields[3], L"Z");
  EXPECT_TRUE(StartsWithNoCase(records[2].fields[4], g_settings.ArchivPath));
  EXPECT_EQ(ArchivedDirs(), std::vector<std::wstring>{app});
  // The normal backup directory was never used, so it was not even created.
  EXPECT_FALSE(DirExists(backupPath));

  // The progress window showed the archiving and was closed again.
  ASSERT_GE(box.ui.progress.size(), 3u);
  EXPECT_EQ(box.ui.progress.front().kind, L"Begin");
  EXPECT_EQ(box.ui.progress[1].text, L"Anwendung wird archiviert...");
  EXPECT_EQ(box.ui.progress.back().kind, L"Close");
}

TEST_F(ExecuteTest, StopEndsTheRunBetweenEntriesAndTheReportSaysSo) {
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) {
    test::WriteFileBytes(P(name), "12345");
    Add(1, name, box.dir.Path());
  }
  g_run.FunctionState = kFunctionUnnecessaryFiles;
  g_run.CurrentFunctionTitle = L"";
  int events = 0;
  // ExecuteResult runs pending events before each entry; the second call, before b.txt, sets the
  // flag, so only a.txt is deleted.
  box.ui.onDoEvents = [&] {
    if (++events == 2) g_run.CancelRequested = true;
  };
  box.ui.AnswerConfirm(true, L"Stopp");
  ASSERT_EQ(Run(), ExecuteOutcome::kExecuted);
  EXPECT_FALSE(FileExists(P(L"a.txt")));
  EXPECT_TRUE(FileExists(P(L"b.txt")));
  EXPECT_TRUE(FileExists(P(L"c.txt")));
  const std::vector<LogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, std::vector<std::wstring>{L"Unnötige Dateien löschen"});
  EXPECT_EQ(records[1].code, L"FD");
  // An empty title leaves a gap in the question and makes the verb "Löschen".
  EXPECT_EQ(box.ui.confirmations[0].message,
            L"Möchten Sie die gewählten Dateien und Einträge wirklich ?");
  EXPECT_TRUE(box.ui.shown.back().text.starts_with(
      L"Aktion \"Löschen\" abgebrochen!\r\nDie übrigen markierten Einträge wurden nicht ausgeführt."));
  // A stopped run still returns kExecuted; only the report and its title say it was cut short.
  EXPECT_EQ(box.ui.shown.back().title, L"Abgebrochen!");
}

TEST_F(ExecuteTest, RegistryValueAloneReportsNoByteFigures) {
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Y", L"w", L"x", 1));
  Add(8, L"", L"HCU\\Software\\Y", L"x", L"w");
  // A path without a backslash names no key: nothing happens for it.
  Add(8, L"", L"HCU", L"x", L"w");
  g_run.FunctionState = kFunctionWindowsCleanup;
  g_run.CurrentFunctionTitle = L"System aufräumen";
  box.ui.AnswerConfirm(true, L"Reg");
  ASSERT_EQ(Run(), ExecuteOutcome::kExecuted);
  EXPECT_FALSE(RegData(HKEY_CURRENT_USER, L"Software\\Y", L"w"));
  // A registry value frees no bytes and makes no backup, so both figures are 0 and the report is
  // only its first line.
  EXPECT_EQ(box.ui.shown.back().text, L"Aktion \"System aufräumen\" abgeschlossen!");
  const std::vector<LogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, std::vector<std::wstring>{L"Windows aufräumen"});
  EXPECT_EQ(records[1].code, L"RV");
}

TEST_F(ExecuteTest, FontChangeIsAnnouncedOnceAndOnlyForRegisteredFonts) {
  FontChangeListener listener;
  ASSERT_TRUE(listener.Ok());
  g_logSession.SessionName = L"Schriften";
  // An unregistered font: deleted, nothing announced.
  test::WriteFileBytes(P(L"lose.ttf"), Noise(1200, 12));
  // Not registered and outside the fonts folder: DeleteFont returns false, so no change is
  // broadcast.
  Add(10, L"lose.ttf", box.dir.Path(), L"Lose", L"Lose");
  // Called without the confirmation: no question, no AC record, no report.
  ExecuteResult();
  EXPECT_FALSE(FileExists(P(L"lose.ttf")));
  EXPECT_EQ(listener.Count(), 0);

  // Two registered fonts, one by bare name in the fonts folder and one by path.
  ClearResult();
  const std::wstring inFonts = g_sys.FontsDir + L"\\eins.ttf";
  const std::wstring elsewhere = P(L"zwei.ttf");
  test::WriteFileBytes(inFonts, Noise(1100, 13));
  test::WriteFileBytes(elsewhere, Noise(1300, 14));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Eins (TrueType)", L"eins.ttf", 1));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Zwei (TrueType)", elsewhere, 1));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Andere (TrueType)", L"x.ttf", 1));
  // One font in the fonts folder registered by bare name, one elsewhere registered by its path;
  // both are found and lose their values.
  EXPECT_EQ(Add(10, L"eins.ttf", g_sys.FontsDir, L"Eins", L"Eins").SysFlag, 1);
  EXPECT_EQ(Add(10, L"zwei.ttf", box.dir.Path(), L"Zwei", L"Zwei").SysFlag, 1);
  ExecuteResult();
  // Two registered fonts removed, but the change is broadcast once, after the loop.
  EXPECT_EQ(listener.Count(), 1);
  EXPECT_FALSE(FileExists(inFonts));
  EXPECT_FALSE(FileExists(elsewhere));
  std::vector<std::wstring> left;
  for (const FontValue& v : ListFontValues()) left.push_back(v.name);
  // The registration of an unrelated file must survive.
  EXPECT_EQ(left, std::vector<std::wstring>{L"Andere (TrueType)"});
}

TEST_F(ExecuteTest, EachFunctionWritesItsActionRecord) {
  const std::wstring target = P(L"Ziel");
  struct Case {
    int function;
    const wchar_t* title;
    std::vector<std::wstring> fields;
  } cases[] = {
      {kFunctionDeleteApp, L"löschen", {L"Anwendung löschen", target}},
      {kFunctionUnnecessaryFiles, L"Unnötige Dateien entfernen", {L"Unnötige Dateien löschen"}},
      {kFunctionDuplicates, L"Duplikate entfernen", {L"Duplikate löschen"}},
      {kFunctionWindowsCleanup, L"System aufräumen", {L"Windows aufräumen"}},
      {kFunctionFonts, L"löschen", {L"Schriftarten löschen"}},
  };
  // Only delete application writes the target into its record; the others write just their action
  // name.
  g_run.TargetPath = target;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    ClearResult();
    test::WriteFileBytes(P(L"f.txt"), "x");
    Add(1, L"f.txt", box.dir.Path());
    g_run.FunctionState = c.function;
    g_run.CurrentFunctionTitle = c.title;
    box.ui.AnswerConfirm(true, L"Funktionen");
    ASSERT_EQ(Run(), ExecuteOutcome::kExecuted);
    EXPECT_FALSE(FileExists(P(L"f.txt")));
    const std::vector<LogRecord> records = Records();
    ASSERT_GE(records.size(), 2u);
    // The AC record comes second to last and the file record last, since the log grows across the
    // cases.
    EXPECT_EQ(records[records.size() - 2].code, L"AC");
    EXPECT_EQ(records[records.size() - 2].fields, c.fields);
    EXPECT_EQ(records.back().code, L"FD");
  }
}

// A record the log cannot hold (here a target path with letters Windows-1252
// lacks) would leave deletions without their action: nothing is executed.
TEST_F(ExecuteTest, ActionRecordThatCannotBeWrittenStopsBeforeAnyDeletion) {
  test::WriteFileBytes(P(L"f.txt"), "x");
  Add(1, L"f.txt", box.dir.Path());
  // Cyrillic letters the log cannot hold, so the AC record fails.
  g_run.TargetPath = P(L"\u041F\u0440\u043E\u0433");
  g_settings.DoBackUp = 1;
  // The 0 in the backup box would switch DoBackUp off; the check below shows the value went back
  // to 1 even on this early return.
  box.ui.AnswerConfirm(true, L"Kyrillisch", 0);
  EXPECT_EQ(Run(), ExecuteOutcome::kNotRecorded);
  EXPECT_TRUE(FileExists(P(L"f.txt")));
  EXPECT_EQ(g_settings.DoBackUp, 1);
  // The confirmation, then the "Fehler!" message; no report follows.
  ASSERT_EQ(box.ui.shown.size(), 2u);
  EXPECT_EQ(box.ui.shown[1].title, L"Fehler!");
  // No file record means nothing was deleted before the run gave up.
  for (const LogRecord& r : Records()) EXPECT_NE(r.code, L"FD");
}

TEST_F(ExecuteTest, MovingRunsItsOwnExecutionWithoutAskingAndReports) {
  test::WriteFileBytes(P(L"f.txt"), "x");
  Add(0, L"", box.dir.Path());
  g_run.FunctionState = kFunctionMoveApp;
  g_run.CurrentFunctionTitle = L"verschieben";
  int moves = 0;
  // The handler stands in for the whole move and deletes nothing, so f.txt stays.
  SetMoveApplicationHandler([&] { ++moves; });
  EXPECT_EQ(Run(), ExecuteOutcome::kExecuted);
  // Removed again, so later tests run without a move handler.
  SetMoveApplicationHandler(nullptr);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(box.ui.confirmations.empty());
  EXPECT_TRUE(FileExists(P(L"f.txt")));
  // The title "verschieben" becomes the verb "Verschieben".
  EXPECT_EQ(box.ui.shown.back().text, L"Aktion \"Verschieben\" abgeschlossen!");
}

TEST_F(ExecuteTest, ReportText) {
  const std::wstring head = L"Aktion \"Löschen\" abgeschlossen!";
  struct Case {
    // backup is a change in occupied bytes and is negative when backups took space; the text
    // prints its negation.
    long long freed, backup;
    std::wstring text;
  } cases[] = {
      {0, 0, head},
      {8192, 0, head + L"\r\n\r\n" + FormatNumber(8192) + L" Bytes freigemacht"},
      {8192, -4096,
       head + L"\r\n\r\n" + FormatNumber(8192) + L" Bytes freigemacht,\r\n" + FormatNumber(4096) +
           L" Bytes von Sicherungskopien belegt"},
      {0, -512,
       head + L"\r\n\r\n0 Bytes freigemacht,\r\n512 Bytes von Sicherungskopien belegt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExecuteReportText(L"Löschen", c.freed, c.backup), c.text) << c.freed;
}

// A kind-0 entry whose path is a drive root, the program folder's parent or
// bad text in disguise must delete nothing at all: each one is refused with a
// message and an ER record, whatever the text looked like. The drive is a
// scratch drive: before the guard existed, "X:\." took all of it.
TEST_F(ExecuteTest, DisguisedPathsDeleteNothingOutsideTheirRealTarget) {
  test::SandboxDrive drive;
  ASSERT_TRUE(drive.Ok()) << "no scratch drive (the test prefix maps X:)";
  // The drive letter and colon alone, without the backslash of the root.
  const std::wstring x = drive.Root().substr(0, 2);  // "X:"
  // Reaches the program folder's parent through "..", which must be refused like the folder
  // itself.
  const std::wstring programParent = g_sys.ProgramDir + L"\\..";
  struct Case {
    std::wstring path;
    const char* what;
  } refused[] = {
      {x + L"\\.", "trailing \\."},
      {x + L"\\sub\\..", "sub\\.. back to the root"},
      {x + L"\\.\\.", "\\.\\."},
      {x + L"\\sub\\..\\.\\", "mixed, trailing backslash"},
      {std::wstring(x + L"\\") + L'\0' + L"sub", "NUL plus text"},
      {L"\\\\?\\" + x + L"\\", "long-path prefix"},
      {L"\\\\?\\" + x + L"\\sub\\..", "long-path prefix and .."},
      {L"\\\\.\\" + x + L"\\sub", "device namespace"},
      {x + L"/", "forward slash"},
      {x + L"/sub/../", "forward slashes and .."},
      {x, "bare drive (its current folder)"},
      {x + L"\\*", "wildcard"},
      {x + L"\\sub\\CON", "device name"},
      {programParent, "the program folder's parent through .."},
      {programParent + L"\\Varnix\\.", "the program folder itself"},
      {g_sys.WindowsDir + L"\\SYSTEM\\..", "the Windows directory"},
      {g_settings.BackupPath + L".", "the backup directory"},
  };
  // Rebuilt before each case, so each path meets the same tree: a subfolder with a file and a root
  // file that must stay.
  auto prepare = [&] {
    drive.Clear();
    test::MakeDirs(drive / L"sub\\tief");
    test::WriteFileBytes(drive / L"sub\\tief\\a.txt", Noise(2000, 1));
    test::WriteFileBytes(drive / L"wurzel.txt", "bleibt");
  };
  // One kind-0 entry for path; the records it left.
  auto runOne = [&](const std::wstring& path) {
    // The entry is built by hand rather than through AddEntry, so the path reaches the deletion
    // unchanged.
    ClearResult();
    ResultEntry e;
    e.Kind = kKindDirectory;
    e.Path = path;
    e.Marked = 1;
    g_result.push_back(e);
    box.ui.shown.clear();
    ::DeleteFileW(g_sys.LogFile.c_str());
    ResetLogSession();
    ExecuteResult();
    return Records();
  };
  // The backup directory must exist so that the check after each case can see it survive; it is
  // made from BackupPath without its last character.
  test::MakeDirs(g_settings.BackupPath.substr(0, g_settings.BackupPath.size() - 1));
  // A file in the program folder that every refused case must leave in place.
  test::WriteFileBytes(g_sys.ProgramDir + L"\\Varnix.INI", "[Varnix]\r\n");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    prepare();
    const test::TreeSnap driveBefore = test::SnapshotTree(drive.Root());
    // The Varnix subtree is left out of this snapshot and checked on its own through Varnix.INI.
    const test::TreeSnap boxBefore = test::SnapshotTree(box.dir.Path(), {L"Varnix"});
    const std::vector<LogRecord> records = runOne(c.path);
    EXPECT_TRUE(test::TreeDifferences(driveBefore, test::SnapshotTree(drive.Root())).empty());
    EXPECT_TRUE(
        test::TreeDifferences(boxBefore, test::SnapshotTree(box.dir.Path(), {L"Varnix"})).empty());
    EXPECT_TRUE(FileExists(g_sys.ProgramDir + L"\\Varnix.INI"));
    EXPECT_TRUE(DirExists(g_settings.BackupPath));
    // A refused path leaves a single ER record and the message "Löschen verweigert", nothing else.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, L"ER");
    ASSERT_FALSE(box.ui.shown.empty());
    EXPECT_EQ(box.ui.shown.back().title, L"Löschen verweigert");
  }

  // The same disguises around a real folder reach exactly that folder, and the
  // record names it in its canonical form.
  const Case deleted[] = {
      {x + L"\\sub\\.", "trailing \\."},
      {x + L"/sub/tief/../", "forward slashes and .."},
      {L"\\\\?\\" + x + L"\\sub", "long-path prefix"},
  };
  for (const Case& c : deleted) {
    SCOPED_TRACE(c.what);
    prepare();
    const std::vector<LogRecord> records = runOne(c.path);
    EXPECT_FALSE(DirExists(drive / L"sub"));
    EXPECT_EQ(test::ReadFileBytes(drive / L"wurzel.txt"), "bleibt");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, L"PD");
    // The PD record names the folder in its canonical form, whatever disguise the path had.
    EXPECT_TRUE(EqualsNoCase(records[0].fields[0], drive / L"sub"));
  }
}

}  // namespace
}  // namespace vx
