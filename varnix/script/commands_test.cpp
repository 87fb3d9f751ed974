// Every command of the script table against a sandbox: what it changed is read
// back with the platform (profile reads, registry queries, the link object, the
// file system), what it showed through the scripted Ui.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <set>

#include "common/profile.h"
#include "common/shelllink.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/log/actionlog.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/script/script.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

// Reads a REG_SZ value, where an empty name means the key's default value (nullptr to
// RegGetValueW). Any failure returns the marker "<fehlt>", so a missing value, a missing key and a
// value of another type all compare equal to it.
std::wstring RegString(HKEY root, const std::wstring& key, const std::wstring& name) {
  wchar_t buf[512];
  // RegGetValueW takes and updates a byte count, not a character count: the 512-character buffer
  // is 1024 bytes.
  DWORD size = sizeof buf;
  if (::RegGetValueW(root, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_REG_SZ, nullptr, buf,
                     &size) != ERROR_SUCCESS)
    return L"<fehlt>";
  return buf;
}

// Opens the key for reading and closes it at once. Any open failure, not only absence, counts as
// "does not exist".
bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY k = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  ::RegCloseKey(k);
  return true;
}

// Missing section or key yields the default "<fehlt>", the same marker RegString uses. Values
// longer than the 512-character buffer come back truncated.
std::wstring Ini(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
  wchar_t buf[512];
  ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"<fehlt>", buf, 512, file.c_str());
  return buf;
}

// What the result-window opener of a row saw (the opener is a plain function).
std::vector<std::wstring>& ScriptCommandsRecorder() {
  // A function-local static so that captureless lambdas, converted to plain function pointers, can
  // still record calls. The row loop clears it before each row and appends its contents to
  // hookCalls after the run.
  static std::vector<std::wstring> calls;
  return calls;
}

// Waits for a file that a started program writes (at most about ten seconds).
std::string WaitForFile(const std::wstring& path) {
  // Polls 200 times at 50 ms, about ten seconds in all. It then reads whatever is there, so a file
  // that never appeared gives an empty string rather than a failure.
  for (int i = 0; i < 200 && !FileExists(path); ++i) ::Sleep(50);
  return test::ReadFileBytes(path);
}

// Builds the expected text of a script error box. For example, Err(7, L"X", L"Y") gives the header
// ending "in Zeile 7:", then CRLF, "X", CRLF, "Zeile:", CRLF, "Y".
std::wstring Err(int line, const std::wstring& text, const std::wstring& scriptLine) {
  return L"Fehler bei Skriptausführung in Zeile " + std::to_wstring(line) + L":\r\n" + text +
         L"\r\nZeile:\r\n" + scriptLine;
}

// Each test gets a fresh sandbox. The script globals (hooks, result list, scan settings) are reset
// in both SetUp and TearDown, because the commands under test write to them.
class ScriptCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link commands and clShellLink use COM, so COM is initialised for the test thread here
    // and released in TearDown.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));  // shortcuts
    ResetLogSession();
    ClearResult();
    // Drops any hooks left from an earlier test; their lambdas may capture locals that no longer
    // exist.
    g_scriptHooks = ScriptHooks{};
    // Seeds section Alt with Wert=42 and Anderer=1, and section Weg with A=1. The INI row reads
    // Wert, deletes Anderer and removes Weg, and its expectations depend on exactly these entries.
    test::WriteFileBytes(ini, "[Alt]\r\nWert=42\r\nAnderer=1\r\n[Weg]\r\nA=1\r\n");
    test::MakeDirs(sb.Path(L"Quelle\\Unter"));
    test::WriteFileBytes(sb.Path(L"Quelle\\Unter\\a.txt"), "Inhalt A");
    test::WriteFileBytes(sb.Path(L"eins.txt"), "eins");
  }
  void TearDown() override {
    g_scriptHooks = ScriptHooks{};
    ClearResult();
    g_scriptScan = ScriptScanSettings{};
    ::CoUninitialize();
  }
  // Only the text of each shown item, in order. This includes file and folder dialogs, whose text
  // is empty, as the WähleDatei row expects.
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> out;
    for (const test::Shown& s : sb.ui.shown) out.push_back(s.text);
    return out;
  }
  void Run(const std::vector<std::wstring>& lines) { RunScript(lines, true); }
  // Answers the next n "Meldung" boxes with OK.
  void Ok(int n) {
    // Each call queues one answer. Rows queue their answers inside the script lambda, which the
    // loop runs before Run, so they are in place when the script asks.
    for (int i = 0; i < n; ++i) sb.ui.AnswerMessage(MsgResult::Ok);
  }

  // Declared before ini on purpose: members initialise in declaration order, and ini is computed
  // from sb.Path.
  test::Sandbox sb;
  std::wstring ini = sb.Path(L"test.ini");
  std::wstring P(const wchar_t* rel) const { return sb.Path(rel); }
};

// One row per command number (14 is unused). Each row runs a script and checks
// its effect; rows of commands that only work with others (branches, counter)
// check them together with those.
TEST_F(ScriptCommands, EveryCommandOfTheTable) {
  // Gathers the command numbers named by every row. After the loop it is checked against the whole
  // command table.
  std::set<int> covered;
  // The first entry of commands names the row in the failure trace. The script lambda may queue UI
  // answers as a side effect before returning the lines.
  struct Row {
    std::vector<int> commands;
    std::function<std::vector<std::wstring>()> script;
    std::function<void()> check;
    // A no-op default lets rows that need no files or hooks leave prepare out.
    std::function<void()> prepare = [] {};
  };
  std::vector<std::wstring> hookCalls;
  // Makes a hook that appends "what:arg" to hookCalls. It captures hookCalls by reference, which
  // is why the loop resets g_scriptHooks after each row.
  auto record = [&](const wchar_t* what) {
    return [&hookCalls, what](const std::wstring& arg) { hookCalls.push_back(std::wstring(what) + L":" + arg); };
  };
  // Used in both the script and the check. The script appends ".LNK" itself, and the check
  // confirms that no second ".Lnk" suffix was added.
  const std::wstring lnk = L"Programme\\Neu\\Test";
  const std::vector<Row> rows = {
      {{kCmdBeep, kCmdRem, kCmdProtokoll},
       [] { return std::vector<std::wstring>{L"Beep", L"Rem nichts", L"Protokoll 1"}; },
       [&] { EXPECT_EQ(sb.ui.beeps, 1); }},
      {{kCmdMeldung, kCmdFrage, kCmdWennJa, kCmdWennNein, kCmdSonst, kCmdWennEnde},
       [&] {
         // The answer No sends Frage into the Sonst branch, so "Meldung nein, Titel" shows.
         // WennNein then holds, and {antwort} expands to "0". That makes three boxes: the question
         // and two messages, hence two OKs.
         sb.ui.AnswerMessage(MsgResult::No);
         Ok(2);
         return std::vector<std::wstring>{L"Frage: Wirklich?", L"WennJa", L"Meldung ja", L"Sonst",
                                          L"Meldung nein, Titel", L"WennEnde", L"WennNein",
                                          L"Meldung {antwort}", L"WennEnde"};
       },
       [&] {
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Wirklich?", L"nein", L"0"}));
         EXPECT_EQ(sb.ui.shown[1].title, L"Titel");
         // A Meldung without a title argument gets the default title "Varnix".
         EXPECT_EQ(sb.ui.shown[2].title, L"Varnix");
       }},
      {{kCmdEingabe, kCmdWennWahr, kCmdZaehler, kCmdSetze, kCmdSprung},
       [&] {
         // The input "DREI" still matches "drei" in WennWahr, so that comparison ignores case. The
         // counter is set to 2, raised to 3 and copied into x. Sprung skips "Meldung nie" up to
         // the label #ok, so only "3" is shown.
         sb.ui.AnswerInput(L"DREI");
         Ok(1);
         return std::vector<std::wstring>{L"Eingabe Zahl?, drei", L"Zähler =2", L"Zähler +1",
                                          L"Setze x, {zähler}",  L"WennWahr {eingabe} = drei",
                                          L"Sprung ok",          L"Meldung nie",
                                          L"#ok",                L"Meldung {x}"};
       },
       [&] { EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Zahl?", L"3"})); }},
      {{kCmdEnde}, [] { return std::vector<std::wstring>{L"Ende", L"Meldung nie"}; },
       [&] { EXPECT_TRUE(sb.ui.shown.empty()); }},
      {{kCmdWaehleDatei, kCmdWaehleVerzeichnis},
       [&] {
         // Both pickers are answered in order. {dateiname} expands to the bare name "eins.txt",
         // while {verzeichnis} keeps the full folder path.
         sb.ui.AnswerFile(P(L"eins.txt")).AnswerFolder(P(L"Quelle"));
         Ok(2);
         return std::vector<std::wstring>{L"WähleDatei Welche?, start.txt", L"WähleVerzeichnis Wohin?",
                                          L"Meldung {dateiname}", L"Meldung {verzeichnis}"};
       },
       [&] {
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"", L"", L"eins.txt", P(L"Quelle")}));
         EXPECT_EQ(sb.ui.shown[0].kind, L"OpenFile");
         EXPECT_EQ(sb.ui.shown[0].title, L"Welche?");
         EXPECT_EQ(sb.ui.shown[1].title, L"Wohin?");
       }},
      {{kCmdSicherheitsabfrage, kCmdSicherung, kCmdLoescheDatei, kCmdName},
       [&] {
         sb.ui.AnswerConfirm(true, L"", 1);
         // The first delete must find a real file. The later delete of the missing fehlt.txt is
         // not expected to add any confirmation.
         test::WriteFileBytes(P(L"weg.txt"), "weg");
         return std::vector<std::wstring>{L"Name Aufräumen", L"Sicherheitsabfrage Aufräumen?",
                                          L"LöscheDatei " + P(L"weg.txt"),
                                          L"Sicherung 0", L"LöscheDatei " + P(L"fehlt.txt")};
       },
       [&] {
         EXPECT_FALSE(FileExists(P(L"weg.txt")));
         ASSERT_EQ(sb.ui.confirmations.size(), 1u);
         EXPECT_EQ(sb.ui.confirmations[0].caption, L"Aufräumen?");
         EXPECT_EQ(sb.ui.confirmations[0].buttonText, L"&Löschen!");
         // Joins all log lines with newlines, so the checks below can search the whole session log
         // as one string.
         const std::wstring log = ReadLog().lines.empty() ? L"" : [] {
           std::wstring all;
           for (const auto& l : ReadLog().lines) all += l + L"\n";
           return all;
         }();
         // Name sets the session name, which the log records as SN=.
         EXPECT_NE(log.find(L"SN=Aufräumen"), std::wstring::npos) << WideToUtf8(log);
         EXPECT_NE(log.find(L"FD="), std::wstring::npos);
         EXPECT_NE(log.find(L"\xFF" L"C\xFF"), std::wstring::npos) << "backup copy was made";
       }},
      {{kCmdKopiereDatei, kCmdKopiereVerzeichnis, kCmdLoescheVerzeichnis},
       [&] {
         return std::vector<std::wstring>{L"KopiereDatei " + P(L"Quelle\\Unter\\a.txt") + L", " + P(L"b.txt"),
                                          L"KopiereDatei " + P(L"fehlt.txt") + L", " + P(L"c.txt"),
                                          L"KopiereVerzeichnis " + P(L"Quelle") + L", " + P(L"Ziel"),
                                          L"LöscheVerzeichnis " + P(L"Quelle"),
                                          L"KopiereVerzeichnis " + P(L"Quelle") + L", " + P(L"Ziel2")};
       },
       [&] {
         EXPECT_EQ(test::ReadFileBytes(P(L"b.txt")), "Inhalt A");
         EXPECT_EQ(test::ReadFileBytes(P(L"Ziel\\Unter\\a.txt")), "Inhalt A");
         EXPECT_FALSE(DirExists(P(L"Quelle")));
         ASSERT_FALSE(sb.ui.shown.empty());
         const std::wstring& last = sb.ui.shown.back().text;
         // rfind with start position 0 matches only at the beginning, so this is a prefix test.
         EXPECT_EQ(last.rfind(L"Fehler bei Skriptausführung in Zeile 5:\r\n", 0), 0u) << WideToUtf8(last);
         EXPECT_FALSE(DirExists(P(L"Ziel2")));
       }},
      {{kCmdLeseIniEintrag, kCmdSchreibeIniEintrag, kCmdLoescheIniEintrag, kCmdLoescheIniAbschnitt},
       [&] {
         // Trace: Wert (42) is read into {eintrag} and written as Neu/Schlüssel. The missing Fehlt
         // gives its default "Vorgabe", written as Neu/Zweiter. Both spellings "Ini" and "INI" are
         // used, so command names must match regardless of case.
         return std::vector<std::wstring>{L"LeseIniEintrag " + ini + L", Alt, Wert, leer",
                                          L"SchreibeINIEintrag " + ini + L", Neu, Schlüssel, {eintrag}",
                                          L"LeseIniEintrag " + ini + L", Alt, Fehlt, Vorgabe",
                                          L"SchreibeINIEintrag " + ini + L", Neu, Zweiter, {eintrag}",
                                          L"LöscheINIEintrag " + ini + L", Alt, Anderer",
                                          L"LöscheINIAbschnitt " + ini + L", Weg"};
       },
       [&] {
         EXPECT_EQ(Ini(ini, L"Neu", L"Schlüssel"), L"42");
         EXPECT_EQ(Ini(ini, L"Neu", L"Zweiter"), L"Vorgabe");
         EXPECT_EQ(Ini(ini, L"Alt", L"Anderer"), L"<fehlt>");
         EXPECT_EQ(Ini(ini, L"Alt", L"Wert"), L"42");
         EXPECT_EQ(Ini(ini, L"Weg", L"A"), L"<fehlt>");
         // Removing a whole section copies it into Backup.INI in the program folder first, so A=1
         // can be found there.
         EXPECT_EQ(Ini(g_sys.ProgramDir + L"\\Backup.INI", L"Weg", L"A"), L"1") << "the section was kept for undo";
       }},
      {{kCmdLeseRegEintrag, kCmdSchreibeRegEintrag, kCmdLoescheRegEintrag, kCmdLoescheRegSchluessel},
       [&] {
         return std::vector<std::wstring>{L"SchreibeRegEintrag HKEY_CURRENT_USER\\Software\\VxTest\\, Farbe, blau",
                                          L"SchreibeRegEintrag hcu\\Software\\VxTest\\Unter, , Standard",
                                          L"LeseRegEintrag HCU\\Software\\VxTest, Farbe",
                                          L"SchreibeRegEintrag hlm\\Software\\VxTest, Kopie, {eintrag}",
                                          L"LöscheRegEintrag HCU\\Software\\VxTest, Farbe",
                                          L"LöscheRegSchlüssel HCU\\Software\\VxTest\\Unter",
                                          L"LeseRegEintrag HKEY_USERS\\.Default, x"};
       },
       [&] {
         EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L"Software\\VxTest", L"Kopie"), L"blau");
         EXPECT_EQ(RegString(HKEY_CURRENT_USER, L"Software\\VxTest", L"Farbe"), L"<fehlt>");
         EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\VxTest\\Unter"));
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{Err(7, L"Ungültiger Registryschlüssel",
                                                              L"LeseRegEintrag HKEY_USERS\\.Default, x")}));
       }},
      {{kCmdEinstellungLesen, kCmdEinstellungSchreiben},
       [&] {
         // Two OKs for the two Meldung lines. "nie" is not shown because the value written just
         // before is found, while the missing Fehlt gives its default.
         Ok(2);
         return std::vector<std::wstring>{L"EinstellungSchreiben Letzter, gestern",
                                          L"EinstellungLesen Letzter, nie", L"Meldung {einstellung}",
                                          L"EinstellungLesen Fehlt, Vorgabe", L"Meldung {einstellung}"};
       },
       [&] {
         // The setting is stored in the settings file under section Skript.
         EXPECT_EQ(Ini(g_sys.SettingsFile, L"Skript", L"Letzter"), L"gestern");
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"gestern", L"Vorgabe"}));
       }},
      {{kCmdErstelleMenue, kCmdLoescheMenue},
       [&] {
         // The first link is named with its ".LNK" suffix and has target, working folder, an empty
         // fourth field and arguments "-x". The second has no suffix, and the check looks for
         // Zweiter.Lnk, the name it is expected to get, after LöscheMenü has removed it.
         return std::vector<std::wstring>{
             L"ErstelleMenü " + g_sys.StartMenuDir + L"\\" + lnk + L".LNK, " + P(L"eins.txt") + L", " + P(L"Quelle") +
                 L", , -x",
             L"ErstelleMenü " + g_sys.StartMenuDir + L"\\Zweiter, " + P(L"eins.txt"),
             L"LöscheMenü " + g_sys.StartMenuDir + L"\\Zweiter, -"};
       },
       [&] {
         const std::wstring file = g_sys.StartMenuDir + L"\\" + lnk + L".LNK";
         ASSERT_TRUE(FileExists(file));
         EXPECT_FALSE(FileExists(file + L".Lnk"));
         clShellLink link;
         ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(file, 0)));
         EXPECT_TRUE(EqualsNoCase(link.PathName(0), P(L"eins.txt"))) << WideToUtf8(link.PathName(0));
         EXPECT_TRUE(EqualsNoCase(link.WorkingDirectory(), P(L"Quelle")));
         EXPECT_EQ(link.Arguments(), L"-x");
         EXPECT_FALSE(FileExists(g_sys.StartMenuDir + L"\\Zweiter.Lnk"));
       }},
      {{kCmdDateitypen, kCmdVerzeichnisse, kCmdVerzeichnisseNicht, kCmdVorlage},
       [] {
         // "TMP,BAK" keeps only "TMP" in FileTypes, so the comma ends the argument. The next row
         // separates types with a space instead.
         return std::vector<std::wstring>{L"Dateitypen TMP,BAK", L"Verzeichnisse C:\\A D:\\B",
                                          L"VerzeichnisseNicht C:\\A\\X", L"Vorlage Eigene"};
       },
       [] {
         // These commands only fill g_scriptScan, which TearDown resets.
         EXPECT_EQ(g_scriptScan.FileTypes, L"TMP");
         EXPECT_EQ(g_scriptScan.Directories, L"C:\\A D:\\B");
         EXPECT_EQ(g_scriptScan.ExcludedDirectories, L"C:\\A\\X");
         EXPECT_EQ(g_scriptScan.Template, L"Eigene");
       }},
      {{kCmdSucheDateien, kCmdMarkiere, kCmdErgebnisSpeichern, kCmdLoescheErgebnisse},
       [&] {
         Ok(1);
         // Finds 2 entries: a.tmp and the hidden b.bak, so hidden files are included. The list is
         // saved as gefunden.VXR in the program folder, then all entries are marked and deleted
         // with backup on. c.txt does not match and stays.
         return std::vector<std::wstring>{L"Dateitypen TMP BAK",       L"Verzeichnisse " + P(L"Scan"),
                                          L"SucheDateien",             L"Meldung {ergebnisse}",
                                          L"ErgebnisSpeichern gefunden", L"Markiere alle",
                                          L"Sicherung 1",              L"LöscheErgebnisse"};
       },
       [&] {
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"2"}));
         EXPECT_FALSE(FileExists(P(L"Scan\\a.tmp")));
         EXPECT_FALSE(FileExists(P(L"Scan\\b.bak")));
         EXPECT_TRUE(FileExists(P(L"Scan\\c.txt")));
         EXPECT_TRUE(FileExists(g_sys.ProgramDir + L"\\gefunden.VXR"));
       },
       [&] {
         // Files are written in prepare, so they exist before SucheDateien runs; the last argument
         // sets the file attributes.
         test::WriteWithAttributes(P(L"Scan\\a.tmp"), "a", 0);
         test::WriteWithAttributes(P(L"Scan\\b.bak"), "b", FILE_ATTRIBUTE_HIDDEN);
         test::WriteWithAttributes(P(L"Scan\\c.txt"), "c", 0);
       }},
      {{kCmdErgebnisLaden, kCmdWaehleErgebnisse},
       [&] {
         // Loads the list saved in prepare. Markiere keeps only the red and yellow entries marked.
         // WähleErgebnisse passes "Meine" to the opener.
         return std::vector<std::wstring>{L"ErgebnisLaden " + g_sys.ProgramDir + L"\\zwei.VXR", L"Markiere rot gelb",
                                          L"WähleErgebnisse Meine", L"Meldung nie"};
       },
       [&] {
         // The index order follows the stream messages: 0 green, 1 yellow, 2 red, and 3 is the
         // result file entry, which is left unmarked.
         ASSERT_EQ(g_result.size(), 4u) << "the three entries and the result file itself";
         EXPECT_EQ(g_result[3].Marked, 0) << "green";
         EXPECT_EQ(g_result[0].Marked, 0) << "green";
         EXPECT_EQ(g_result[1].Marked, 1) << "yellow";
         EXPECT_EQ(g_result[2].Marked, 1) << "red";
         EXPECT_EQ(hookCalls, (std::vector<std::wstring>{L"Ergebnisse:Suchergebnisse zu: Meine"}));
       },
       [&] {
         ClearResult();
         // Colour i is set for entry i (0, 1, 2), all marked, before saving, so Markiere has
         // something to unmark.
         for (int i = 0; i < 3; ++i) {
           AddEntry(kKindFile, L"f" + std::to_wstring(i) + L".txt", P(L"x"), 1);
           g_result.back().Colour = static_cast<std::uint8_t>(i);
           g_result.back().Marked = 1;
         }
         ASSERT_TRUE(SaveResult(L"zwei"));
         ClearResult();
         // The unary + turns the captureless lambda into a function pointer, so it can reach only
         // static state, hence the recorder.
         SetResultWindowOpener(+[](const std::wstring& title) {
           // recorded through the hook list of the row below
           ScriptCommandsRecorder().push_back(L"Ergebnisse:Suchergebnisse zu: " + title);
         });
       }},
      {{kCmdSucheDuplikate, kCmdSucheInRegistry, kCmdSucheInStartmenue, kCmdSystemAufraeumen},
       [&] {
         // Three OKs for the three Meldung lines. The first SucheInRegistry finds a hit that
         // SystemAufräumen clears, so the count is 0. After that the duplicate search yields 2,
         // and the registry and start-menu searches each add one more entry.
         Ok(3);
         // A cleanup function empties the list first; the two searches add to it.
         return std::vector<std::wstring>{L"SucheInRegistry zielwort", L"SystemAufräumen", L"Meldung {ergebnisse}",
                                          L"Verzeichnisse " + P(L"Dup\\a") + L" " + P(L"Dup\\b"), L"Dateitypen TMP",
                                          L"SucheDuplikate", L"Meldung {ergebnisse}",
                                          L"SucheInRegistry zielwort", L"SucheInStartmenü " + P(L"ziel.txt"),
                                          L"Meldung {ergebnisse}"};
       },
       [&] {
         EXPECT_EQ(Messages()[0], L"0");
         EXPECT_EQ(Messages()[1], L"2") << "the two copies of gleich.tmp";
         int regs = 0, links = 0;
         for (const ResultEntry& e : g_result) {
           regs += e.Kind == kKindRegValue;
           links += e.Kind == kKindShortcut;
         }
         EXPECT_EQ(regs, 1);
         EXPECT_EQ(links, 1);
       },
       [&] {
         test::WriteWithAttributes(P(L"Dup\\a\\gleich.tmp"), "dieselben Bytes", 0);
         test::WriteWithAttributes(P(L"Dup\\b\\gleich.tmp"), "dieselben Bytes", 0);
         ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\VxSuche", L"Wert", REG_SZ, L"mit ZIELWORT drin", 36);
         test::MakeDirs(g_sys.StartMenuDir + L"\\Programme\\Eins");
         test::WriteFileBytes(P(L"ziel.txt"), "Ziel");
         ASSERT_TRUE(CreateLink(g_sys.StartMenuDir + L"\\Programme\\Eins\\Eins.lnk", P(L"ziel.txt"), L"", L"", L""));
       }},
      {{kCmdInfo, kCmdBelegung, kCmdDateiinfo, kCmdWaehleAnwendung, kCmdSendeTasten, kCmdSystemSicherung,
        kCmdDeinstalliereDatei, kCmdDeinstalliereVerzeichnis},
       [&] {
         Ok(1);
         test::MakeDirs(P(L"Programm"));
         // selectApplication returns the Programm folder, so {anwendung} in the script expands to
         // a directory.
         g_scriptHooks.showInfo = [&] { hookCalls.push_back(L"Info"); };
         g_scriptHooks.showDirectoryUsage = record(L"Belegung");
         g_scriptHooks.showFileInfo = record(L"Dateiinfo");
         g_scriptHooks.selectApplication = [&](const std::wstring& c) {
           hookCalls.push_back(L"Anwendung:" + c);
           return P(L"Programm");
         };
         g_scriptHooks.sendKeys = record(L"Tasten");
         g_scriptHooks.systemBackup = record(L"Sicherung");
         // Records the function number, quiet (!) or not (?), and the target path, with a trailing
         // backslash when the run marks the target as a directory.
         g_scriptHooks.startAppFunction = [&](int f, bool quiet) {
           hookCalls.push_back(L"Entfernen:" + std::to_wstring(f) + (quiet ? L"!" : L"?") + g_run.TargetPath +
                               (g_run.TargetIsDirectory ? L"\\" : L""));
         };
         return std::vector<std::wstring>{L"Info",
                                          L"Belegung C:\\",
                                          L"Dateiinfo " + P(L"eins.txt"),
                                          L"WähleAnwendung Welche?",
                                          L"SendeTasten %{F4}",
                                          L"SystemSicherung Vor dem Skript",
                                          L"DeinstalliereDatei {anwendung}",
                                          L"DeinstalliereVerzeichnis " + P(L"eins.txt"),
                                          L"DeinstalliereDatei " + P(L"fehlt"),
                                          L"Meldung weiter"};
       },
       [&] {
         // The target kind follows the path, not the command: DeinstalliereDatei on the Programm
         // folder gets the backslash, and DeinstalliereVerzeichnis on eins.txt does not. The
         // missing path produces no hook call.
         EXPECT_EQ(hookCalls, (std::vector<std::wstring>{
                                  L"Info", L"Belegung:C:\\", L"Dateiinfo:" + P(L"eins.txt"), L"Anwendung:Welche?",
                                  L"Tasten:%{F4}", L"Sicherung:Vor dem Skript",
                                  L"Entfernen:0!" + P(L"Programm") + L"\\", L"Entfernen:0!" + P(L"eins.txt")}));
         // The missing path shows an error titled "Ungültiger Skripteintrag!", and the run goes on
         // to "Meldung weiter".
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Ungültiger Datei-/Verzeichnisname:\r\n" + P(L"fehlt"),
                                                          L"weiter"}));
         EXPECT_EQ(sb.ui.shown[0].title, L"Ungültiger Skripteintrag!");
       }},
      {{kCmdWaehleTypen, kCmdWaehleAusschluesse},
       [&] {
         // Records the run's FunctionState and current function title at each call. The expected
         // "3 Putzen", "0 Putzen", "3 Putzen" show that WähleAusschlüsse runs with state 0 and
         // that a WähleTypen without a title keeps the earlier one.
         g_cleanupWindows.selectFileTypes = +[] {
           ScriptCommandsRecorder().push_back(L"Typen:" + std::to_wstring(g_run.FunctionState) + L" " +
                                              g_run.CurrentFunctionTitle);
           return true;
         };
         return std::vector<std::wstring>{L"WähleTypen Putzen", L"WähleAusschlüsse", L"WähleTypen"};
       },
       [&] {
         // Reset here because the loop only resets g_scriptHooks and the result-window opener
         // between rows.
         g_cleanupWindows.selectFileTypes = nullptr;
         EXPECT_EQ(hookCalls, (std::vector<std::wstring>{L"Typen:3 Putzen", L"Typen:0 Putzen", L"Typen:3 Putzen"}));
         EXPECT_TRUE(sb.ui.shown.empty());
       }},
      {{kCmdStarte, kCmdDosBefehl},
       [&] {
         // The helper program writes a value for its show mode into the file named by its
         // argument. The trailing space separates program and argument.
         const std::wstring demo = test::ThisExeDir() + L"\\showdemo.exe ";
         return std::vector<std::wstring>{L"Starte " + demo + P(L"s1"), L"Starte " + demo + P(L"s6") + L", 6",
                                          L"Starte " + demo + P(L"s0") + L", 0",
                                          L"DOS-Befehl " + demo + P(L"d"),
                                          L"Starte " + P(L"gibtsnicht.exe")};
       },
       [&] {
         EXPECT_EQ(WaitForFile(P(L"s1")), "1");
         EXPECT_EQ(WaitForFile(P(L"s6")), "7") << "minimised without focus";
         EXPECT_EQ(WaitForFile(P(L"s0")), "0");
         EXPECT_FALSE(WaitForFile(P(L"d")).empty()) << "the interpreter ran the command";
         ASSERT_EQ(sb.ui.shown.size(), 1u);
         EXPECT_EQ(sb.ui.shown[0].text.rfind(L"Fehler bei Skriptausführung in Zeile 5:\r\n", 0), 0u);
       }},
      {{kCmdWiederherstellen},
       [&] {
         // FunctionState at the moment the undo window opens is recorded. It is expected to be 7.
         g_scriptHooks.openUndoWindow = [&] { hookCalls.push_back(L"Undo:" + std::to_wstring(g_run.FunctionState)); };
         // Without its window the system backup says so, and the run goes on.
         return std::vector<std::wstring>{L"Wiederherstellen Unbekannt", L"Wiederherstellen",
                                          L"SystemSicherung"};
       },
       [&] {
         // Only the argument-free Wiederherstellen opens the undo window. The unknown session
         // shows a message whose title ends in spaces, and SystemSicherung without a hook reports
         // that it is not available.
         EXPECT_EQ(Messages(), (std::vector<std::wstring>{
                                   L"Sitzung \"Unbekannt\" nicht gefunden!",
                                   L"Die Funktion \u201ESystemsicherung\u201C ist in dieser Version von Varnix noch "
                                   L"nicht verfügbar."}));
         EXPECT_EQ(sb.ui.shown[0].title, L"Wiederherstellung nicht möglich!       ");
         EXPECT_EQ(hookCalls, (std::vector<std::wstring>{L"Undo:7"}));
       }},
  };
  // For each row: clear the UI record and call lists, prepare, build the script (queuing answers),
  // run, merge recorder entries, check, then reset hooks and the opener. This way no lambda that
  // captures this test's locals outlives its row.
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(ScriptCommandInfo(row.commands[0]).name));
    sb.ui.shown.clear();
    sb.ui.confirmations.clear();
    hookCalls.clear();
    ScriptCommandsRecorder().clear();
    row.prepare();
    Run(row.script());
    // Recorder entries come after the calls the hooks pushed directly, which fixes their order in
    // the expected lists.
    for (const std::wstring& s : ScriptCommandsRecorder()) hookCalls.push_back(s);
    row.check();
    for (int c : row.commands) covered.insert(c);
    g_scriptHooks = ScriptHooks{};
    SetResultWindowOpener(nullptr);
  }
  // Each command number except the unused 14 must be named by at least one row.
  for (int c = 0; c < kScriptCommandCount; ++c)
    if (c != kCmdUnused14) {
      EXPECT_TRUE(covered.count(c)) << "no row for " << WideToUtf8(ScriptCommandInfo(c).name);
    }
}

}  // namespace
}  // namespace vx
