// The script language: preparing lines, conditions, the counter, and whole runs
// against the scripted Ui (what was shown, in order), malformed scripts included.
#include "varnix/script/script.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/log/actionlog.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

std::wstring Err(int line, const std::wstring& text, const std::wstring& scriptLine) {
  return L"Fehler bei Skriptausführung in Zeile " + std::to_wstring(line) + L":\r\n" + text +
         L"\r\nZeile:\r\n" + scriptLine;
}

// FindScriptCommand matches the whole first word of a line in any case, so "Meldungen" finds
// nothing. Only blanks and ":" end that word, so "Sonst\tx" is an unknown command. Empty text and
// "-" give -1. Slots 14 and 64 of ScriptCommandInfo have no name, while 36 and 47 carry their
// syntax texts exactly as written.
TEST(ScriptLanguage, CommandTableAndLookup) {
  struct Case {
    const wchar_t* text;
    int number;
  } cases[] = {
      {L"Meldung", kCmdMeldung},      {L"meldung", kCmdMeldung},  {L"FRAGE:", kCmdFrage},
      {L"Frage: wirklich?", kCmdFrage}, {L"löscheDatei", kCmdLoescheDatei},
      {L"DOS-Befehl", kCmdDosBefehl}, {L"Wiederherstellen", kCmdWiederherstellen},
      {L"", -1},                      {L"-", -1},                 {L"Meldungen", -1},
      {L"Sonst\tx", -1},  // only blanks and ":" end the word
  };
  // The case text is streamed as UTF-8 so that a failing expectation names the case.
  for (const Case& c : cases) EXPECT_EQ(FindScriptCommand(c.text), c.number) << WideToUtf8(c.text);
  EXPECT_TRUE(ScriptCommandInfo(14).name.empty());
  EXPECT_EQ(ScriptCommandInfo(47).syntax, L"<=X> | <+X> | <-X>");
  EXPECT_EQ(ScriptCommandInfo(36).syntax, L"<Verzeichnis>[ <Verzeichnis<]'");
  EXPECT_TRUE(ScriptCommandInfo(64).name.empty());
}

// Arguments are split at commas outside quotes. Blanks around each piece and the enclosing quotes
// are dropped, and a trailing comma adds an empty last argument. An unclosed quote keeps the quote
// and the rest as one argument. With thirteen comma-separated values the split stops at eleven
// pieces, the last holding "11,12,13" unsplit, and tooMany is set.
TEST(ScriptLanguage, PreparingArguments) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> args;
    bool tooMany;
  } cases[] = {
      {L"a", {L"a"}, false},
      {L"\"eins, zwei\", drei", {L"eins, zwei", L"drei"}, false},
      {L" x , \"y\" ,", {L"x", L"y", L""}, false},
      {L"\"offen, bis zum Ende", {L"\"offen, bis zum Ende"}, false},
      {L"1,2,3,4,5,6,7,8,9,10,11,12,13",
       {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11,12,13"}, true},
  };
  for (const Case& c : cases) {
    bool tooMany = false;
    EXPECT_EQ(SplitScriptArguments(c.text, tooMany), c.args) << WideToUtf8(c.text);
    EXPECT_EQ(tooMany, c.tooMany) << WideToUtf8(c.text);
  }
  // Leading and trailing blanks and tabs of the text are dropped first. After that "^M" or "^m"
  // becomes CR LF, "^t" a tab and "^B" one blank, so the tab made from "^t" survives.
  EXPECT_EQ(ApplySpecialSequences(L"\tEins^MZwei^m^tdrei^Bvier  "), L"Eins\r\nZwei\r\n\tdrei vier");
  std::wstring word, rest;
  // The word ends at the first tab or blank, and the blanks after it are skipped. Double blanks
  // inside the rest stay.
  SplitScriptLine(L"Meldung\t  Text mit  Blanks", word, rest);
  EXPECT_EQ(word, L"Meldung");
  EXPECT_EQ(rest, L"Text mit  Blanks");
  size_t open = 0, close = 0;
  // The placeholder found is the first brace pair with no "{" between its braces. In "{a {b} {c}"
  // the first "{" is followed by another "{", so the pair around "b" at 3 and 5 wins. "a} {b" has
  // no "}" after a "{", so the search fails.
  ASSERT_TRUE(FindPlaceholder(L"{a {b} {c}", open, close));
  EXPECT_EQ(open, 3u);
  EXPECT_EQ(close, 5u);
  EXPECT_FALSE(FindPlaceholder(L"a} {b", open, close));
}

// Bytes are read as Windows-1252, so 0xE4 becomes "ä". A line ends at CR LF or at a lone LF, and
// the last line counts without an ending. Blanks are trimmed from both ends, but a leading tab
// stays.
TEST(ScriptLanguage, ReadingAFile) {
  std::string bytes = "  Meldung a  \r\n\tTab\r\nohne CR\nletzte \xE4";
  auto lines = ReadScriptLines(bytes);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"Meldung a", L"\tTab", L"ohne CR", L"letzte ä"}));
  std::string many;
  // Of 1200 lines only the first 999 are kept, so the last kept line is "Rem 998".
  for (int i = 0; i < 1200; ++i) many += "Rem " + std::to_string(i) + "\r\n";
  lines = ReadScriptLines(many);
  ASSERT_EQ(lines.size(), 999u);
  EXPECT_EQ(lines.back(), L"Rem 998");
}

// Text is compared without regard to case after its quotes are dropped, as "a <> \"A\"" being
// false shows. Two numbers compare as numbers, so "10 < 9" is false. "10 < 9x" compares as text
// and is true. "#" matches a wildcard pattern with "*", "?", "#" for one digit, "[a-c]" and
// "[!a-c]". The pattern may stand on either side, as "*.txt # notiz.txt" shows. A condition
// without an operator is false.
TEST(ScriptLanguage, Conditions) {
  struct Case {
    const wchar_t* text;
    bool result;
  } cases[] = {
      {L"JA = ja", true},           {L"\"a=b\" = \"a=b\"", true}, {L"10 < 9", false},
      {L"abc < b", true},           {L"2,5 > 10", false},          {L"10 < 9x", true},
      {L"10 > 9", true},           {L"a <> b", true},            {L"a <> \"A\"", false},
      {L"b <= b", true},            {L"c >= d", false},           {L"brief.TXT # *.txt", true},
      {L"*.txt # notiz.txt", true}, {L"a1 # a#", true},           {L"ab # a#", false},
      {L"b # [a-c]", true},         {L"b # [!a-c]", false},       {L"kein Operator", false},
      {L"x? # x", false},           {L"abc # a*c*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateCondition(c.text), c.result) << WideToUtf8(c.text);
}

// "=", "+" and "-" set, add or subtract, and blanks after the sign are allowed. A fraction is
// rounded with halves going to the even number: 2.5 gives 2 and 3.5 gives 4. "x" counts as 0 and
// "12abc" as 12. An unknown sign such as "*" leaves the counter as it was and still succeeds.
// INT_MAX + 1 fails and leaves the counter unchanged.
TEST(ScriptLanguage, Counter) {
  struct Case {
    int before;
    const wchar_t* arg;
    int after;
    bool ok;
  } cases[] = {
      {0, L"=5", 5, true},           {5, L"+ 2", 7, true},   {5, L"-10", -5, true},
      {0, L"=2.5", 2, true},         {0, L"=3.5", 4, true},  {4, L"+x", 4, true},
      {4, L"*2", 4, true},           {1, L"=12abc", 12, true},
      {2147483647, L"+1", 2147483647, false},
  };
  for (const Case& c : cases) {
    int counter = c.before;
    EXPECT_EQ(ApplyCounter(c.arg, counter), c.ok) << WideToUtf8(c.arg);
    EXPECT_EQ(counter, c.after) << WideToUtf8(c.arg);
  }
}

// Each test gets a new sandbox whose ui records every dialog in shown and answers with what the
// test queued beforehand.
class ScriptRun : public ::testing::Test {
 protected:
  // The texts of every message shown, in order.
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> out;
    for (const test::Shown& s : sb.ui.shown) out.push_back(s.text);
    return out;
  }
  test::Sandbox sb;
};

// Each script runs from the editor; every Meldung is answered OK. Expected: the
// texts of all boxes in order.
TEST_F(ScriptRun, ControlFlowPlaceholdersAndErrors) {
  // Only the first brace pair of a line is replaced. An unknown name becomes empty. The branch end
  // found is the first Sonst or WennEnde after the condition, however deeply nested, so an inner
  // WennEnde ends an outer skip. Sprung searches only the lines below it. An unknown command or a
  // failing line ends the run after its box.
  struct Case {
    const char* name;
    std::vector<std::wstring> lines;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"blanks around word and argument",
       {L"   Meldung  Hallo Welt  "},
       {L"Hallo Welt"}},
      {"only the first placeholder is replaced",
       {L"Setze a, 1", L"Setze b, 2", L"Meldung {a} {b}"},
       {L"1 {b}"}},
      {"unknown placeholder is empty",
       {L"Meldung [{gibtsnicht}]"},
       {L"[]"}},
      {"counter placeholder and comparison as text",
       {L"Zähler =10", L"WennWahr {zähler} < 9", L"Meldung kleiner", L"Sonst", L"Meldung nicht kleiner",
        L"WennEnde"},
       {L"nicht kleiner"}},
      {"WennNein without Frage is true",
       {L"WennNein", L"Meldung nein", L"WennEnde", L"WennJa", L"Meldung ja", L"WennEnde"},
       {L"nein"}},
      {"inner WennEnde ends the outer skip",
       {L"WennWahr 1=2", L"WennWahr 1=1", L"Meldung innen", L"WennEnde", L"Meldung nach innen",
        L"WennEnde"},
       {L"nach innen"}},
      {"a false branch without end skips the rest",
       {L"WennWahr a=b", L"Meldung nie", L"Meldung auch nie"},
       {}},
      {"jump skips the lines between",
       {L"Sprung weiter", L"Meldung eins", L"Meldung zwei", L"#WEITER", L"Meldung drei"},
       {L"drei"}},
      {"backward jump fails",
       {L"#oben", L"Meldung einmal", L"Sprung oben", L"Meldung nie"},
       {L"einmal", Err(3, L"Ungültige Sprungmarke!", L"Sprung oben")}},
      {"reserved variable name",
       {L"Setze datum, heute", L"Meldung nie"},
       {Err(1, L"Ungültige Variablenzuordnung", L"Setze datum, heute")}},
      {"variable shows its value; names ignore case",
       {L"Setze Farbe, blau", L"Meldung {FARBE}"},
       {L"blau"}},
      {"unknown command ends the run",
       {L"Meldung vorher", L"Mache {was}", L"Meldung nie"},
       {L"vorher", L"Ungültiger Skriptbefehl:\r\nMache {was}"}},
      {"too many arguments warn and the command runs",
       {L"Meldung a,b,c,d,e,f,g,h,i,j,k,l"},
       {Err(1, L"Zu viele Parameter", L"Meldung a,b,c,d,e,f,g,h,i,j,k,l"), L"a"}},
      {"^M makes two lines",
       {L"Meldung eins^mzwei"},
       {L"eins\r\nzwei"}},
      {"unbalanced braces stay as written",
       {L"Meldung {{nur auf", L"Meldung zu}} {", L"Meldung }{antwort}"},
       {L"{{nur auf", L"zu}} {", L"}{antwort}"}},
      {"characters outside Windows-1252 run as text",
       {L"Setze x, Ω", L"Meldung {x}≠"},
       {L"Ω≠"}},
      {"Ende ends the run",
       {L"Ende Tschüss", L"Meldung nie"},
       {L"Tschüss"}},
  };
  // Shown texts are cleared per case, but the sandbox is shared, so each case queues exactly the
  // answers it needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sb.ui.shown.clear();
    // The runner reads the answer only of Meldung boxes. Error boxes, the unknown-command box and
    // the Ende text therefore get no queued OK, so no answer is left over for a later case.
    for (const std::wstring& s : c.shown)
      if (s.rfind(L"Fehler", 0) != 0 && s.rfind(L"Ungültiger", 0) != 0 && s != L"Tschüss")
        sb.ui.AnswerMessage(MsgResult::Ok);
    RunScript(c.lines, true);
    EXPECT_EQ(Messages(), c.shown);
  }
}

// Only the first placeholder is replaced, so "{zeit}" stays as written next to today's short date.
TEST_F(ScriptRun, DatePlaceholderAndRunStateIsFreshEachRun) {
  sb.ui.AnswerMessage(MsgResult::Ok);
  RunScript({L"Meldung {datum} {zeit}"}, true);
  EXPECT_EQ(Messages().back(), TodayShortDate() + L" {zeit}");

  // These three answers are read in order: Yes for the Frage box, then OK for each of the two
  // Meldung boxes.
  sb.ui.AnswerMessage(MsgResult::Yes).AnswerMessage(MsgResult::Ok).AnswerMessage(MsgResult::Ok);
  RunScript({L"Frage", L"Setze v, 1", L"Meldung {antwort}", L"Meldung {v}"}, true);
  // Shown texts accumulate across runs here. A Frage without text shows "Frage:".
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{TodayShortDate() + L" {zeit}", L"Frage:", L"1", L"1"}));
  sb.ui.AnswerMessage(MsgResult::Ok).AnswerMessage(MsgResult::Ok);
  RunScript({L"Meldung {antwort}", L"Meldung [{v}]"}, true);
  EXPECT_EQ(Messages().back(), L"[]") << "variables do not outlive their run";
  // The third run starts with fresh state, so {antwort} reads "0" because no Frage was answered,
  // and v is unknown.
  EXPECT_EQ(Messages()[Messages().size() - 2], L"0");
}

// Cancel, or an empty text, file or folder ends the run without an error box. The count of five
// shows that each dialog was recorded once and that no "Meldung nie" box followed.
TEST_F(ScriptRun, CancelledDialogsEndTheRunQuietly) {
  sb.ui.AnswerMessage(MsgResult::Cancel);
  RunScript({L"Frage Weiter?", L"Meldung nie"}, true);
  sb.ui.AnswerMessage(MsgResult::Cancel);
  RunScript({L"Meldung erst", L"Meldung nie"}, true);
  sb.ui.AnswerInput(L"");
  RunScript({L"Eingabe Name?, Vorgabe", L"Meldung nie"}, true);
  sb.ui.AnswerFile(L"");
  RunScript({L"WähleDatei Datei?", L"Meldung nie"}, true);
  sb.ui.AnswerFolder(L"");
  RunScript({L"WähleVerzeichnis Ordner?", L"Meldung nie"}, true);
  for (const test::Shown& s : sb.ui.shown) EXPECT_NE(s.text, L"nie");
  EXPECT_EQ(sb.ui.shown.size(), 5u);
}

// The chosen file is matched against "*.txt" without regard to case, and the entered "HALLO"
// equals "hallo". Both conditions hold, so the inner Meldung runs.
TEST_F(ScriptRun, ChosenFileAndEnteredText) {
  sb.ui.AnswerFile(L"C:\\Daten\\Brief.TXT").AnswerInput(L"HALLO").AnswerMessage(MsgResult::Ok);
  RunScript({L"WähleDatei Welche?", L"Eingabe Wort?", L"WennWahr {datei} # *.txt",
             L"WennWahr {eingabe} = hallo", L"Meldung beides", L"WennEnde"},
            true);
  EXPECT_EQ(Messages().back(), L"beides");
  sb.ui.AnswerFile(L"C:\\Daten\\Brief.TXT").AnswerMessage(MsgResult::Ok).AnswerMessage(MsgResult::Ok);
  RunScript({L"WähleDatei x", L"Meldung {dateipfad}", L"Meldung {dateiname}"}, true);
  // {dateipfad} is the chosen file's folder with a trailing backslash, and {dateiname} is the name
  // part alone.
  EXPECT_EQ(Messages()[Messages().size() - 2], L"C:\\Daten\\");
  EXPECT_EQ(Messages().back(), L"Brief.TXT");
}

// The three scripts end normally, through Ende, and through a failed jump. After each the user's
// two settings are back and the scan flag is off.
TEST_F(ScriptRun, SettingsArePutBackAtEveryEnd) {
  g_settings.DoBackUp = 1;
  g_settings.NoSettingsDialog = 1;
  int seenBackUp = -1;
  g_scriptHooks.showInfo = [&] { seenBackUp = g_settings.DoBackUp; };
  for (const std::vector<std::wstring>& lines :
       {std::vector<std::wstring>{L"Info"}, {L"Sicherung 1", L"Ende"}, {L"Info", L"Sprung nirgends"}}) {
    RunScript(lines, true);
    EXPECT_EQ(g_settings.DoBackUp, 1);
    EXPECT_EQ(g_settings.NoSettingsDialog, 1);
    EXPECT_FALSE(g_scriptScan.ScriptRunning);
  }
  // Info runs first in the last script, before any Sicherung, so the hook sees the 0 that a run
  // sets on start.
  EXPECT_EQ(seenBackUp, 0) << "backup copies are off while a script runs";
  // The hooks are reset because the lambda captures locals of this test that would dangle
  // afterwards.
  g_scriptHooks = ScriptHooks{};
}

TEST_F(ScriptRun, EndClosesTheProgramOnlyOutsideTheEditor) {
  int closed = 0;
  int backupAtClose = -1;
  g_settings.DoBackUp = 1;
  g_scriptHooks.closeMainWindow = [&] {
    ++closed;
    backupAtClose = g_settings.DoBackUp;
  };
  // From the editor, Ende only ends the run.
  RunScript({L"Ende"}, true);
  EXPECT_EQ(closed, 0);
  // Outside the editor the window is closed once. The hook sees DoBackUp 1 again even though the
  // script set 0, because the settings are restored before the close.
  RunScript({L"Sicherung 0", L"Ende"}, false);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(backupAtClose, 1) << "the user's settings are back before the shutdown saves them";
  g_scriptHooks = ScriptHooks{};
}

// Malformed script files: each ends with its message or runs as far as it is
// valid; nothing outside what the script names is touched.
TEST_F(ScriptRun, MalformedScriptFiles) {
  // keep is never named by a script line that is read, so it must survive every case.
  const std::wstring keep = sb.Path(L"bleibt.txt");
  test::WriteFileBytes(keep, "x");
  std::string longLine = "Meldung " + std::string(10000, 'a') + "\r\n";
  std::string many;
  for (int i = 0; i < 1200; ++i) many += i < 999 ? "Rem\r\n" : "L\xF6scheDatei " + WideToUtf8(keep) + ",-\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int okAnswers;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"over 999 lines: the rest is never read", many, 0, {}},
      {"a line of 10000 characters", longLine, 1, {std::wstring(10000, L'a')}},
      {"unbalanced braces", "Meldung }{ {\r\nMeldung {x\r\n", 2, {L"}{ {", L"{x"}},
      {"backward jump", "#a\r\nSprung a\r\n", 0, {Err(2, L"Ungültige Sprungmarke!", L"Sprung a")}},
      {"bytes 1252 leaves undefined", "Meldung \x81\x8D\r\n", 1, {L"\u0081\u008D"}},
      {"binary garbage", std::string("\0\xFF\x01Meldung\r\n", 12), 0,
       {L"Ungültiger Skriptbefehl:\r\n" + DecodeCp1252(std::string("\0\xFF\x01Meldung", 10))}},
  };
  // Each case rewrites the same file and queues one OK for each Meldung it expects to be answered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sb.ui.shown.clear();
    const std::wstring file = sb.Path(L"kaputt.vxp");
    test::WriteFileBytes(file, c.bytes);
    for (int k = 0; k < c.okAnswers; ++k) sb.ui.AnswerMessage(MsgResult::Ok);
    // The run starts outside the editor, but no case uses Ende, so the close hook is never
    // reached.
    RunScriptFile(file, false);
    EXPECT_EQ(Messages(), c.shown);
    EXPECT_TRUE(FileExists(keep));
  }
}

// A name without ".vxp" gets ".VXP" appended, and that full path appears in the single Stop box.
TEST_F(ScriptRun, MissingScriptFile) {
  RunScriptFile(sb.Path(L"fehlt"), false);
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  EXPECT_EQ(sb.ui.shown[0].text, L"Ungültiger Skriptname:\r\n" + sb.Path(L"fehlt.VXP"));
  EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Stop);
}

// The check reads the lines in order without running them. Sicherung sets the backup state by its
// number, and Sicherheitsabfrage counts as a backup. Comment lines and the word only as Meldung
// text are ignored, and lower-case command words still match.
TEST(ScriptSafety, DeletingWithoutBackupIsNoticed) {
  struct Case {
    std::vector<std::wstring> lines;
    bool noted;
  } cases[] = {
      {{L"LöscheDatei c:\\x.txt"}, true},
      {{L"Sicherung 1", L"LöscheErgebnisse"}, false},
      {{L"Sicherung 1", L"Sicherung 0", L"LöscheVerzeichnis c:\\x"}, true},
      {{L"Sicherheitsabfrage", L"LöscheErgebnisse"}, false},
      {{L"; LöscheDatei x", L"Meldung LöscheDatei"}, false},
      {{L"löschemenü Programme\\x"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptDeletesWithoutBackup(c.lines), c.noted) << WideToUtf8(c.lines.back());
}

}  // namespace
}  // namespace vx
