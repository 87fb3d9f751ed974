// Definition files, commands and the appointment rules, as tables of cases.
#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "vavuduv/commands.h"
#include "vavuduv/menudef.h"
#include "vavuduv/wecker.h"

namespace vv {
namespace {

// The weekday is passed in, not computed, so each call must give the one that matches the date.
// Seconds stay 0.
SYSTEMTIME At(int y, int mo, int d, int dow, int h, int mi) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wDayOfWeek = static_cast<WORD>(dow);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  return t;
}

TEST(MenuDefinition, ReadsEntriesKeywordsAndShutdownCommands) {
  // Comments and blank lines are skipped, keywords ignore case and trailing blanks, and captions
  // and commands are trimmed. "-" is a separator, "!" marks the standard entry, and "(" disables
  // one. After "=WindowsEnde", lines become shutdown commands cut at their first comma, while
  // "=desktop" still works as a keyword. A bare "\n" also ends a line.
  const MenuDefinition d = ParseMenuDefinition(
      L"; Kommentar\r\n"
      L"\r\n"
      L"=zeigeicons \r\n"
      L"Editor , notepad.exe\r\n"
      L"-\r\n"
      L"!Skript,#StarteSkript Aufr\u00e4umen\r\n"
      L"Grau,(gesperrt\r\n"
      L"Ohne Befehl\r\n"
      L"=Unbekannt\r\n"
      L"=WindowsEnde\r\n"
      L"#Beep, alles danach f\u00e4llt weg\r\n"
      L"=desktop\r\n"
      L"C:\\Sich.bat\n");
  ASSERT_EQ(d.entries.size(), 5u);
  EXPECT_EQ(d.entries[0].caption, L"Editor");
  EXPECT_EQ(d.entries[0].command, L"notepad.exe");
  EXPECT_TRUE(d.entries[1].separator);
  EXPECT_EQ(d.entries[2].caption, L"Skript");
  EXPECT_EQ(d.standard, 2);
  EXPECT_TRUE(d.entries[3].disabled);
  EXPECT_EQ(d.entries[4].command, L"");
  EXPECT_TRUE(d.icons);
  EXPECT_TRUE(d.desktop);
  EXPECT_FALSE(d.leftMenu);
  EXPECT_EQ(d.shutdown, (std::vector<std::wstring>{L"#Beep", L"C:\\Sich.bat"}));
}

TEST(MenuDefinition, LargeFileKeepsEveryEntry) {
  std::wstring text;
  for (int i = 0; i < 20000; ++i) text += L"Eintrag " + std::to_wstring(i) + L",prog" + std::to_wstring(i) + L".exe\r\n";
  text += L"!Letzter,#Beep";  // no line end on the last line
  const MenuDefinition d = ParseMenuDefinition(text);
  // Entries are "Eintrag 0" to "Eintrag 19999" plus "Letzter", so the standard mark lands on index
  // 20000.
  ASSERT_EQ(d.entries.size(), 20001u);
  EXPECT_EQ(d.entries[19999].command, L"prog19999.exe");
  EXPECT_EQ(d.standard, 20000);
}

TEST(MenuDefinition, LastStandardMarkCounts) {
  // A later "!" replaces an earlier one, and a definition without any gives -1.
  EXPECT_EQ(ParseMenuDefinition(L"!A,a\r\n!B,b\r\nC,c\r\n").standard, 1);
  EXPECT_EQ(ParseMenuDefinition(L"").standard, -1);
}

TEST(MenuSettings, RoundTripInTheDialogsForm) {
  const std::wstring file =
      L"=leftmenu\r\n!Start , #Setup\r\nLeer\r\n=windowsende\r\n#Beep, mit Komma\r\n=desktop\r\n";
  MenuSettings s = ParseMenuSettings(file);
  // The dialog form joins caption and command with a tab, and shutdown lines keep their commas.
  EXPECT_EQ(s.menuLines, (std::vector<std::wstring>{L"!Start\t#Setup", L"Leer\t"}));
  EXPECT_EQ(s.shutdownLines, (std::vector<std::wstring>{L"#Beep, mit Komma"}));
  EXPECT_TRUE(s.leftMenu && s.desktop && !s.icons);
  const std::wstring written = FormatMenuSettings(s);
  // Writing puts the keywords in fixed capitalisation and order: ZeigeIcons first, then the menu
  // lines, "=WindowsEnde" with its lines only when there are any, then Desktop and LeftMenu.
  EXPECT_EQ(written,
            L"!Start,#Setup\r\nLeer,\r\n=WindowsEnde\r\n#Beep, mit Komma\r\n=Desktop\r\n=LeftMenu\r\n");
  s.shutdownLines.clear();
  s.icons = true;
  EXPECT_EQ(FormatMenuSettings(s), L"=ZeigeIcons\r\n!Start,#Setup\r\nLeer,\r\n=Desktop\r\n=LeftMenu\r\n");
  const MenuSettings back = ParseMenuSettings(FormatMenuSettings(s));
  EXPECT_EQ(back.menuLines, s.menuLines);
}

TEST(MenuSettings, RefusesWhatWouldNotReadBack) {
  // A comma, a leading ";" (even after blanks) or a leading "=" would read back as something else,
  // so such captions are refused. Shutdown lines may contain commas but may not start with "=".
  EXPECT_EQ(MenuCaptionProblem(L"Editor"), L"");
  EXPECT_NE(MenuCaptionProblem(L"A,B"), L"");
  EXPECT_NE(MenuCaptionProblem(L" ;Notiz"), L"");
  EXPECT_NE(MenuCaptionProblem(L"=Desktop"), L"");
  EXPECT_EQ(ShutdownLineProblem(L"#Beep, Komma erlaubt"), L"");
  EXPECT_NE(ShutdownLineProblem(L"=Desktop"), L"");
}

TEST(TextFiles, WriteRefusesCharactersOutside1252AndKeepsTheOldFile) {
  vx::test::TempDir dir;
  const std::wstring path = dir / L"Vavuduv.DEF";
  EXPECT_EQ(WriteTextFile(path, L"Gr\u00fc\u00dfe,\u20ac\r\n"), L"");
  EXPECT_EQ(vx::test::ReadFileBytes(path), "Gr\xfc\xdf" "e,\x80\r\n");
  const std::wstring err = WriteTextFile(path, L"A,a\r\nB\u0141,b\r\n");
  EXPECT_NE(err.find(L"Zeile 2"), std::wstring::npos) << vx::WideToUtf8(err);
  EXPECT_EQ(vx::test::ReadFileBytes(path), "Gr\xfc\xdf" "e,\x80\r\n");
  EXPECT_EQ(*ReadTextFile(path), L"Gr\u00fc\u00dfe,\u20ac\r\n");
  EXPECT_FALSE(ReadTextFile(dir / L"fehlt.DEF"));
}

TEST(Commands, WordsArgumentsAndHelp) {
  EXPECT_EQ(ParseCommand(L"notepad.exe").kind, CommandKind::File);
  EXPECT_EQ(ParseCommand(L"#windowsende").kind, CommandKind::WindowsEnde);
  const Command c = ParseCommand(L"#StarteSkript   Aufr\u00e4umen.vxp ");
  EXPECT_EQ(c.kind, CommandKind::StarteSkript);
  EXPECT_EQ(c.argument, L"Aufr\u00e4umen.vxp");
  EXPECT_EQ(ParseCommand(L"#Gibtsnicht").kind, CommandKind::Unknown);
  EXPECT_EQ(ScriptCommandLine(L"C:\\Program Files\\Varnix", L"X.vxp"),
            L"\"C:\\Program Files\\Varnix\\Varnix.Exe\" /SX.vxp");
  EXPECT_EQ(ScriptCommandLine(L"C:\\VARNIX", L"X"), L"C:\\VARNIX\\Varnix.Exe /SX");

  EXPECT_FALSE(ExitQuestion(L""));
  EXPECT_EQ(*ExitQuestion(L"?"), L"Windows beenden?");
  EXPECT_EQ(*ExitQuestion(L"Wirklich?"), L"Wirklich?");
  EXPECT_TRUE(ScreenSaverTarget(L"", false));
  EXPECT_FALSE(ScreenSaverTarget(L"", true));
  EXPECT_TRUE(ScreenSaverTarget(L"1", false));
  EXPECT_FALSE(ScreenSaverTarget(L"0", true));

  EXPECT_EQ(CommandHelp(L"#Ende"), L"Befehl \"#Ende\"\r\nBeendet das Programm und entfernt das Icon");
  EXPECT_EQ(CommandHelp(L"calc.exe"), L"Befehl \"calc.exe\"\r\nFührt den angegebenen Befehl aus");
}

TEST(Appointments, ParseSkipsMalformedLinesAndDropsTheDaysDot) {
  const auto t = ParseAppointments(
      L"08:00\tD\tZeitung\r\n"
      L"kaputt ohne Tab\r\n"
      L"\r\n"
      L" 12:30 \t24.12.\t Geschenke \r\n"
      L"9:00\tMoMiFr\tText\tmit Tab\r\n");
  // The line without a tab and the blank line are dropped. Fields are trimmed, the trailing dot of
  // "24.12." is removed, and text after the second tab keeps its tabs.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].day, L"D");
  EXPECT_EQ(t[1].time, L"12:30");
  EXPECT_EQ(t[1].day, L"24.12");
  EXPECT_EQ(t[1].text, L"Geschenke");
  EXPECT_EQ(t[2].text, L"Text\tmit Tab");
}

TEST(Appointments, SaveWritesDatedRulesAndDeletesTheFileWhenOnlyTodayRemains) {
  vx::test::TempDir dir;
  const std::wstring path = dir / L"Wecker.DEF";
  std::vector<Appointment> t = {{L"08:00", L"D", L"Zeitung"}, {L"09:00", L"", L"nur heute"}};
  ASSERT_EQ(SaveAppointments(path, t), L"");
  // An empty day rule means today only and is not saved. When no dated rule remains, the file is
  // deleted rather than written empty.
  EXPECT_EQ(vx::test::ReadFileBytes(path), "08:00\tD\tZeitung\r\n");
  t.erase(t.begin());
  ASSERT_EQ(SaveAppointments(path, t), L"");
  EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(LoadAppointments(path).empty());
  EXPECT_NE(AppointmentProblem({L"08:00", L"M\to", L"x"}), L"");
}

TEST(Appointments, TimesDatesAndDayRules) {
  int h = 0, m = 0;
  EXPECT_TRUE(ParseTimeOfDay(L"8:05", h, m));
  EXPECT_EQ(h * 100 + m, 805);
  // Hours must be 0 to 23 and minutes 0 to 59. A missing colon, words, a seconds part of 61 and
  // empty text are refused.
  for (const wchar_t* bad : {L"24:00", L"12:60", L"12", L"Mittag", L"12:00:61", L""})
    EXPECT_FALSE(ParseTimeOfDay(bad, h, m)) << vx::WideToUtf8(bad);

  const SYSTEMTIME mon = At(2026, 2, 2, 1, 8, 0);  // Monday, 2 February 2026
  SYSTEMTIME d;
  for (const wchar_t* bad : {L"31.02", L"29.02.2026", L"00.01", L"1.13.2026", L"2026-02-30"})
    EXPECT_FALSE(ParseDate(bad, mon, d)) << vx::WideToUtf8(bad);
  // Dates are checked against the calendar, so 29 February is accepted only in a leap year such as
  // 2028.
  EXPECT_TRUE(ParseDate(L"29.02.2028", mon, d));

  struct Case {
    const wchar_t* rule;
    bool matches;
  } cases[] = {
      {L"", true},        {L"D", true},          {L"Montag", true},   {L"montag", true},
      {L"MoMiFr", true},  {L"Dienstag", false},  {L"2.2", true},      {L"02.02.2026", true},
      {L"02.02.26", true}, {L"2026-02-02", true}, {L"3.2", false},     {L"31.02", false},
      {L"Sonntag", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayRuleMatches(c.rule, mon), c.matches) << vx::WideToUtf8(c.rule);
  EXPECT_EQ(WeekdayCode(At(2026, 2, 8, 0, 0, 0)), L"So");
}

TEST(Appointments, DueOncePerRunWithBothTextsInOneMessage) {
  std::vector<Appointment> t = {
      {L"08:00", L"T\u00e4glich", L"nie (kein Code)"},
      {L"08:00", L"D", L"Zeitung"},
      {L"08:00", L"Mo", L"Post"},
      {L"irgendwann", L"Di", L"Dienstags sofort"},
      {L"08:01", L"D", L"sp\u00e4ter"},
  };
  // At 07:59 nothing is due. At 08:00 the Monday rule "Mo" and the daily "D" fire, while "Täglich"
  // is no day code and never fires. The same minute asked again yields nothing, because each
  // appointment alarms once per run. "Dienstags sofort" has no valid time and is due as soon as
  // its day comes.
  EXPECT_TRUE(CollectDue(t, At(2026, 2, 2, 1, 7, 59)).empty());
  EXPECT_EQ(CollectDue(t, At(2026, 2, 2, 1, 8, 0)), (std::vector<std::wstring>{L"Zeitung", L"Post"}));
  EXPECT_TRUE(CollectDue(t, At(2026, 2, 2, 1, 8, 0)).empty());
  // Next day at 08:00 while still running: the daily one has alarmed already.
  EXPECT_EQ(CollectDue(t, At(2026, 2, 3, 2, 8, 0)), (std::vector<std::wstring>{L"Dienstags sofort"}));
  EXPECT_EQ(AlarmText(L"08:00", {L"Zeitung", L"Post"}),
            L"Es ist 08:00 Uhr:\r\n\r\nZeitung\r\nPost\r\n\r\nM\u00f6chten Sie die Termineinstellungen \u00e4ndern?");
}

TEST(Appointments, DayColumn) {
  // An empty rule shows as "Heute" and "D" shows as "Täglich". Reading the column back reverses
  // both and trims other text.
  EXPECT_EQ(DayColumnText(L""), L"Heute");
  EXPECT_EQ(DayColumnText(L"D"), L"T\u00e4glich");
  EXPECT_EQ(DayColumnText(L"Montag"), L"Montag");
  EXPECT_EQ(DayRuleFromColumn(L"Heute"), L"");
  EXPECT_EQ(DayRuleFromColumn(L"T\u00e4glich"), L"D");
  EXPECT_EQ(DayRuleFromColumn(L" Mo "), L"Mo");
}

}  // namespace
}  // namespace vv
