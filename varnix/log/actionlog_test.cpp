/*
 * Tests the action log against a test::Sandbox whose scripted Ui answers confirmations and records
 * what was shown. The fixture resets the session state around every test and reads back the log as
 * raw bytes and SessionNr as -1 when missing. The writing tests compare exact 1252 bytes,
 * including the DA and SN lines, and check that failures change neither file nor state. The
 * confirmation tests script box.ui answers and inspect the recorded ConfirmDeleteArgs. The reading
 * tests cover the line limit, rewriting and ArchivedDirs.
 */
#include "varnix/log/actionlog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>

#include "common/profile.h"
#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "varnix/log/logformat.h"

namespace vx {
namespace {

// ---- writing ------------------------------------------------------------------

class ActionLogTest : public ::testing::Test {
 protected:
  // Reset in both places so that the global session state never carries from one test to the next.
  ActionLogTest() { ResetLogSession(); }
  ~ActionLogTest() override { ResetLogSession(); }

  std::string LogBytes() const { return test::ReadFileBytes(g_sys.LogFile); }
  // -1 tells a key never written apart from any number the code stores.
  int SessionNr() const { return ReadIniInt(g_sys.SettingsFile, L"Varnix", L"SessionNr", -1); }
  std::string DateLine() const {
    // Built with the same TodayShortDate as the code, so expected bytes do not depend on the day
    // or the locale.
    return "DA=" + *EncodeCp1252(TodayShortDate()) + "\r\n";
  }

  // Members are built before the constructor body and destroyed after the destructor body, so box
  // exists during both resets.
  test::Sandbox box;
};

// The second AnswerConfirm argument is the name left in the field. The number is 1 because a
// missing SessionNr reads as 0.
TEST_F(ActionLogTest, ExactBytesOfASmallLog) {
  g_run.CurrentFunctionTitle = L"löschen";
  box.ui.AnswerConfirm(true, L"Meine Sitzung", 1);
  int backup = 0;
  ASSERT_TRUE(AskDelete(L"Wirklich?", backup, L"", L"&Löschen!"));

  ASSERT_TRUE(WriteLog(L"AC", {L"Unnötige Dateien löschen"}));
  // In the expected bytes, integer fields stand between single spaces while text fields stand
  // bare, and empty texts leave adjacent separators.
  ASSERT_TRUE(WriteLog(L"FD", {L"C:\\Temp\\Größe.txt", 1234, 4096, L"", L"", 0, 0}));
  ASSERT_TRUE(WriteLog(L"PD", {L"C:\\Temp\\Äpfel", 3, 5000LL, 16384ULL,
                               L"C:\\Varnix\\BACKUP\\Äpfel.ZIP", 812, 4096}));

  EXPECT_EQ(LogBytes(), DateLine() +
                            "SN=Meine Sitzung (1)\r\n"
                            "AC=Unn\xF6tige Dateien l\xF6schen\r\n"
                            "FD=C:\\Temp\\Gr\xF6\xDF" "e.txt\xFF 1234 \xFF 4096 \xFF\xFF\xFF 0 \xFF 0 \r\n"
                            "PD=C:\\Temp\\\xC4pfel\xFF 3 \xFF 5000 \xFF 16384 \xFF"
                            "C:\\Varnix\\BACKUP\\\xC4pfel.ZIP\xFF 812 \xFF 4096 \r\n");
  EXPECT_EQ(SessionNr(), 1);
  EXPECT_EQ(SessionText(), L"Meine Sitzung (1)");
}

TEST_F(ActionLogTest, DateAndSessionLinesWithinARun) {
  // A stored 41 makes the first SN line of this test 42.
  WriteIniString(g_sys.SettingsFile, L"Varnix", L"SessionNr", L"41");
  g_logSession.SessionName = L"Aufräumen";
  ASSERT_TRUE(WriteLog(L"AC", {L"Windows aufräumen"}));
  EXPECT_EQ(SessionNr(), 42);  // written back at once
  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));  // same name: no further DA or SN

  // Names are compared case-sensitively, so this starts session 43.
  g_logSession.SessionName = L"aufräumen";  // differs in case only: a new session
  ASSERT_TRUE(WriteLog(L"ER", {L"Datei löschen", L"Datei \"C:\\x\" konnte nicht gelöscht werden!"}));
  EXPECT_EQ(SessionNr(), 43);
  EXPECT_EQ(g_logSession.SessionNumber, 43);

  g_logSession.SessionName = L"Aufräumen";  // back to the first name: again new
  // The first empty-code call writes "SN=Aufräumen (44)"; the second writes nothing, since the
  // name now matches the last one.
  ASSERT_TRUE(WriteLog(L""));               // empty code: only DA/SN brought up to date
  ASSERT_TRUE(WriteLog(L""));

  EXPECT_EQ(LogBytes(), DateLine() +
                            "SN=Aufr\xE4umen (42)\r\n"
                            "AC=Windows aufr\xE4umen\r\n"
                            "AC=Duplikate l\xF6schen\r\n"
                            "SN=aufr\xE4umen (43)\r\n"
                            "ER=Datei l\xF6schen\xFF" "Datei \"C:\\x\" konnte nicht gel\xF6scht werden!\r\n"
                            "SN=Aufr\xE4umen (44)\r\n");
  EXPECT_EQ(SessionNr(), 44);
}

TEST_F(ActionLogTest, NewRunStartsWithADateLineAndANewSessionNumber) {
  g_logSession.SessionName = L"Sitzung";
  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));
  // After the reset, DateWritten and LastSessionName are empty again, so both DA and SN repeat,
  // and the number goes on from the stored 1 to 2.
  ResetLogSession();  // program restart
  g_logSession.SessionName = L"Sitzung";
  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));
  const std::string run = "AC=Duplikate l\xF6schen\r\n";
  EXPECT_EQ(LogBytes(), DateLine() + "SN=Sitzung (1)\r\n" + run + DateLine() + "SN=Sitzung (2)\r\n" + run);
}

TEST_F(ActionLogTest, SessionNumbersStopAtTheLargestAndNeverTurnNegative) {
  struct Case {
    const wchar_t* stored;
    const char* line;
    int after;
  } cases[] = {
      {L"2147483646", "SN=S (2147483647)\r\n", 2147483647},
      {L"2147483647", "SN=S (2147483647)\r\n", 2147483647},
      {L"99999999999999999999", "SN=S (2147483647)\r\n", 2147483647},
      {L"-7", "SN=S (1)\r\n", 1},
  };
  // Each case starts from a deleted log and a reset session, so every case writes its own DA and
  // SN lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ::DeleteFileW(g_sys.LogFile.c_str());
    ResetLogSession();
    WriteIniString(g_sys.SettingsFile, L"Varnix", L"SessionNr", c.stored);
    g_logSession.SessionName = L"S";
    ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));
    EXPECT_EQ(LogBytes(), DateLine() + c.line + "AC=Duplikate l\xF6schen\r\n");
    EXPECT_EQ(SessionNr(), c.after);
  }
}

// An empty session name equals the empty last name, so no SN line is written and SessionNr is
// never created.
TEST_F(ActionLogTest, UnnamedWorkWithoutConfirmationWritesNoSessionLine) {
  ASSERT_TRUE(WriteLog(L"FD", {L"C:\\a.txt", 1, 4096, L"", L"", 0, 0}));
  ASSERT_TRUE(WriteLog(L"IE", {L"WIN.INI", L"windows", L"run", L""}));
  EXPECT_EQ(LogBytes(), DateLine() +
                            "FD=C:\\a.txt\xFF 1 \xFF 4096 \xFF\xFF\xFF 0 \xFF 0 \r\n"
                            "IE=WIN.INI\xFFwindows\xFFrun\xFF\r\n");
  EXPECT_EQ(SessionNr(), -1);  // never touched
}

TEST_F(ActionLogTest, UnfaithfulRecordWritesNothingAndChangesNoState) {
  const std::string before = "DA=01.01.2026\r\nAC=Duplikate l\xF6schen\r\n";
  test::WriteFileBytes(g_sys.LogFile, before);
  g_logSession.SessionName = L"Neu";

  // A name holding letters outside code page 1252 fails the check and the write alike.
  EXPECT_FALSE(CanWriteLog(L"FD", {L"C:\\\u0141\u00F3d\u017A.txt", 1, 4096, L"", L"", 0, 0}));
  EXPECT_FALSE(WriteLog(L"FD", {L"C:\\\u0141\u00F3d\u017A.txt", 1, 4096, L"", L"", 0, 0}));
  // A ÿ inside a field is refused as well, although 1252 has that letter.
  EXPECT_FALSE(WriteLog(L"FD", {L"C:\\M\u00FFller.txt", 1, 4096, L"", L"", 0, 0}));
  // So is a value that holds a line break.
  EXPECT_FALSE(WriteLog(L"RV", {L"HCU", L"Software\\X", L"Text", L"zwei\r\nZeilen"}));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_FALSE(g_logSession.DateWritten);
  EXPECT_EQ(g_logSession.LastSessionName, L"");
  EXPECT_EQ(SessionNr(), -1);

  // A session name without 1252 code fails every record until it is changed.
  g_logSession.SessionName = L"\u0416urnal";
  EXPECT_FALSE(WriteLog(L"AC", {L"Duplikate löschen"}));
  EXPECT_FALSE(WriteLog(L""));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_EQ(SessionNr(), -1);

  // Nothing was consumed: the next good record brings its DA and SN lines.
  g_logSession.SessionName = L"Neu";
  // The DA and SN lines were never marked written, so this append brings both.
  EXPECT_TRUE(CanWriteLog(L"AC", {L"Duplikate löschen"}));
  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));
  EXPECT_EQ(LogBytes(), before + DateLine() + "SN=Neu (1)\r\nAC=Duplikate l\xF6schen\r\n");
  EXPECT_TRUE(box.ui.shown.empty());
}

TEST_F(ActionLogTest, LogThatCannotBeOpenedFailsQuietlyAndKeepsTheSession) {
  const std::string before = "AC=Duplikate l\xF6schen\r\n";
  test::WriteFileBytes(g_sys.LogFile, before);
  g_logSession.SessionName = L"Sitzung";
  {
    // Another program holds the log without sharing it.
    UniqueFile holder(::CreateFileW(g_sys.LogFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(CanWriteLog(L"AC", {L"Windows aufräumen"}));
    EXPECT_FALSE(WriteLog(L"AC", {L"Windows aufräumen"}));
  }
  EXPECT_FALSE(g_logSession.DateWritten);
  EXPECT_EQ(SessionNr(), -1);
  EXPECT_EQ(LogBytes(), before);

  const std::wstring realLog = g_sys.LogFile;
  // In a missing folder, even the scratch create of CanWriteLog fails.
  g_sys.LogFile = box.Path(L"fehlt\\Varnix.LOG");
  EXPECT_FALSE(CanWriteLog(L"AC", {L"Windows aufräumen"}));
  EXPECT_FALSE(WriteLog(L"AC", {L"Windows aufräumen"}));
  EXPECT_TRUE(box.ui.shown.empty());  // the caller decides what the user sees

  // A missing log in an existing folder is fine, and checking does not create it.
  g_sys.LogFile = box.Path(L"Neu.LOG");
  // The scratch file created by the check removed itself on close, as the next line confirms.
  EXPECT_TRUE(CanWriteLog(L"AC", {L"Windows aufräumen"}));
  EXPECT_EQ(::GetFileAttributesW(g_sys.LogFile.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(WriteLog(L"AC", {L"Windows aufräumen"}));
  EXPECT_EQ(LogBytes(), DateLine() + "SN=Sitzung (1)\r\nAC=Windows aufr\xE4umen\r\n");
  g_sys.LogFile = realLog;
}

// ---- the confirmation ---------------------------------------------------------

TEST_F(ActionLogTest, AskDeleteGivesAnUnnamedSessionItsDefaultName) {
  const std::wstring today = TodayShortDate();
  struct Case {
    const wchar_t* application;
    const wchar_t* title;
    std::wstring preset;
  } cases[] = {
      {L"WinEdit", L"löschen", L"WinEdit: Löschen"},
      {L"", L"archivieren", L"Archivieren am " + today},
      {L"", L"Unnötige Dateien löschen", L"Unnötige Dateien löschen am " + today},
  };
  // Each case resets the session so that the name is empty and gets its default.
  for (const auto& c : cases) {
    ResetLogSession();
    g_logSession.ApplicationName = c.application;
    g_run.CurrentFunctionTitle = c.title;
    box.ui.AnswerConfirm(false);
    int backup = 0;
    EXPECT_FALSE(AskDelete(L"Frage", backup, L"", L"&Löschen!"));
    ASSERT_FALSE(box.ui.confirmations.empty());
    EXPECT_EQ(box.ui.confirmations.back().sessionName, c.preset);
    // The default name is stored before the dialog, so it stays even after a cancel.
    EXPECT_EQ(g_logSession.SessionName, c.preset);  // kept although cancelled
    EXPECT_EQ(backup, 0);
  }
  // These two checks hold only under a user locale whose short date is dd.mm.yyyy.
  EXPECT_TRUE(std::regex_match(WideToUtf8(today), std::regex(R"(\d\d\.\d\d\.\d{4})")));
  EXPECT_EQ(ShortDateText(2026, 12, 13), L"13.12.2026");

  // A named session is offered as it is; what the user leaves in the field stays.
  g_logSession.ApplicationName = L"WinEdit";
  g_logSession.SessionName = L"Alte Sitzung";
  box.ui.AnswerConfirm(true);
  int backup = 0;
  ASSERT_TRUE(AskDelete(L"Frage", backup, L"", L"&Löschen!"));
  EXPECT_EQ(box.ui.confirmations.back().sessionName, L"Alte Sitzung");
  EXPECT_EQ(g_logSession.SessionName, L"Alte Sitzung");
  box.ui.AnswerConfirm(true, L"Meine Sitzung");
  ASSERT_TRUE(AskDelete(L"Frage", backup, L"", L"&Löschen!"));
  EXPECT_EQ(g_logSession.SessionName, L"Meine Sitzung");
}

TEST_F(ActionLogTest, AskDeleteBackupChoice) {
  g_logSession.SessionName = L"S";
  // -1 is nonzero, so the box starts checked.
  g_settings.DoBackUp = -1;

  // 99 hides the box; the dialog texts are passed through.
  box.ui.AnswerConfirm(true);
  int choice = 99;
  ASSERT_TRUE(AskDelete(L"Soll die Aktion\r\n\"x\"\r\nwirklich wiederhergestellt werden?", choice,
                        L"Sind Sie sicher?", L"&Wiederherstellen"));
  const ConfirmDeleteArgs& shown = box.ui.confirmations.back();
  EXPECT_FALSE(shown.showBackupBox);
  EXPECT_EQ(shown.caption, L"Sind Sie sicher?");
  EXPECT_EQ(shown.buttonText, L"&Wiederherstellen");
  EXPECT_EQ(shown.message, L"Soll die Aktion\r\n\"x\"\r\nwirklich wiederhergestellt werden?");
  EXPECT_TRUE(choice == 0 || choice == 1);

  // Any other value is ignored: the box starts from DoBackUp.
  struct Case {
    int doBackUp, entry, answer;
    bool boxStarts;
    int result;
  } cases[] = {{-1, 0, -1, true, 1}, {-1, 1, 0, true, 0}, {0, 1, -1, false, 0}, {0, 0, 1, false, 1}};
  for (const auto& c : cases) {
    g_settings.DoBackUp = c.doBackUp;
    box.ui.AnswerConfirm(true, L"", c.answer);
    int ch = c.entry;
    ASSERT_TRUE(AskDelete(L"Frage", ch, L"", L"&Löschen!"));
    EXPECT_TRUE(box.ui.confirmations.back().showBackupBox);
    EXPECT_EQ(box.ui.confirmations.back().backup, c.boxStarts);
    EXPECT_EQ(ch, c.result);
    EXPECT_EQ(g_logSession.SavedDoBackUp, c.doBackUp);
    // AskDelete only reports the choice and leaves DoBackUp to the caller.
    EXPECT_EQ(g_settings.DoBackUp, c.doBackUp);  // the caller switches it
  }

  // The remembered value goes back after the action.
  g_settings.DoBackUp = -1;
  box.ui.AnswerConfirm(true, L"", 0);
  int ch = 0;
  ASSERT_TRUE(AskDelete(L"Frage", ch, L"", L"&Löschen!"));
  // As a caller would do for the action, before RestoreDoBackUp puts the saved -1 back.
  g_settings.DoBackUp = ch;
  RestoreDoBackUp();
  EXPECT_EQ(g_settings.DoBackUp, -1);

  // Cancelled: the choice and the session name stay.
  box.ui.AnswerConfirm(false, L"Anders", 0);
  ch = 1;
  EXPECT_FALSE(AskDelete(L"Frage", ch, L"", L"&Löschen!"));
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(g_logSession.SessionName, L"S");
}

// ---- reading ------------------------------------------------------------------

TEST_F(ActionLogTest, ReadersSeeAtMost20001LinesAndRewritingKeepsTheRest) {
  std::string bytes;
  // 20005 lines, "AC=Zeile 0" up to "AC=Zeile 20004".
  for (int i = 0; i < 20005; ++i) bytes += "AC=Zeile " + std::to_string(i) + "\r\n";
  test::WriteFileBytes(g_sys.LogFile, bytes);
  // The log was never dated this run, so the append adds a DA line but, with no session name, no
  // SN line.
  ASSERT_TRUE(WriteLog(L"AC", {L"Duplikate löschen"}));  // appending goes on past the limit

  LogText log = ReadLog();
  // kMaxLogLines lines are kept, the last being "AC=Zeile 20000", so the limit is 20001.
  ASSERT_EQ(log.lines.size(), kMaxLogLines);
  EXPECT_EQ(log.lines.back(), L"AC=Zeile 20000");
  EXPECT_EQ(log.linesRead, kMaxLogLines);
  EXPECT_EQ(log.beyondLimit, "AC=Zeile 20001\r\nAC=Zeile 20002\r\nAC=Zeile 20003\r\nAC=Zeile 20004\r\n" +
                                 DateLine() + "AC=Duplikate l\xF6schen\r\n");

  // The log window drops a record and appends its own: the lines it never saw
  // survive, in their place.
  log.lines[1].clear();
  // This entry lies past linesRead, so the rewrite puts it after the bytes beyond the limit.
  log.lines.push_back(L"AC=Wiederherstellung\u00FFÄ");
  ASSERT_TRUE(RewriteLog(log));
  std::string expected = "AC=Zeile 0\r\n";
  for (int i = 2; i < 20005; ++i) expected += "AC=Zeile " + std::to_string(i) + "\r\n";
  expected += DateLine() + "AC=Duplikate l\xF6schen\r\nAC=Wiederherstellung\xFF\xC4\r\n";
  EXPECT_EQ(LogBytes(), expected);
}

TEST_F(ActionLogTest, RewriteRoundTripsBytesAndRefusesWhatItCannotWrite) {
  // Includes bytes outside the letters used elsewhere, to show that reading and rewriting return
  // every byte unchanged.
  const std::string bytes = "DA=13.12.2026\r\nSN=Gr\xFC\xDF" "e (7)\r\nAC=Archivieren\xFF" "C:\\\x80\x81\r\n";
  test::WriteFileBytes(g_sys.LogFile, bytes);
  LogText log = ReadLog();
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[1], L"SN=Grüße (7)");
  ASSERT_TRUE(RewriteLog(log));
  EXPECT_EQ(LogBytes(), bytes);

  // A line that 1252 cannot hold makes the whole rewrite fail, and the file keeps its old bytes.
  log.lines.push_back(L"SN=\u0416 (8)");
  EXPECT_FALSE(RewriteLog(log));
  EXPECT_EQ(LogBytes(), bytes);

  // A last line without line end is completed; emptying everything leaves an empty log.
  test::WriteFileBytes(g_sys.LogFile, "DA=1\r\nAC=x");
  log = ReadLog();
  ASSERT_TRUE(RewriteLog(log));
  EXPECT_EQ(LogBytes(), "DA=1\r\nAC=x\r\n");
  // With every entry cleared the log stays as an empty file and is not deleted.
  for (auto& l : log.lines) l.clear();
  ASSERT_TRUE(RewriteLog(log));
  EXPECT_TRUE(LogExists());
  EXPECT_EQ(LogBytes(), "");
}

TEST_F(ActionLogTest, ArchivedDirs) {
  EXPECT_FALSE(LogExists());
  EXPECT_TRUE(ArchivedDirs().empty());
  EXPECT_TRUE(ReadLog().lines.empty());

  // Only PD records after "AC=Archivieren" count, until the next AC, SN or DA line. The first run
  // gives the trimmed "C:\Apps\Alt\Sub" and "C:\Apps\Alt"; Anders follows another AC; Zwei and
  // Drei follow SN and DA; the last run gives Alt again.
  test::WriteFileBytes(g_sys.LogFile,
                       "DA=01.02.2026\r\n"
                       "SN=Archiv (1)\r\n"
                       "AC=Archivieren\xFF" "C:\\Apps\\Alt\r\n"
                       "PD= C:\\Apps\\Alt\\Sub \xFF 3 \xFF 10 \xFF 8192 \xFF" "C:\\A\\Sub.ZIP\xFF 5 \xFF 4096 \r\n"
                       "FD=C:\\Apps\\Alt\\a.exe\xFF 1 \xFF 4096 \xFFZ\xFF" "C:\\A\\a.ZIP\xFF 1 \xFF 4096 \r\n"
                       "PD=C:\\Apps\\Alt\xFF 0 \xFF 0 \xFF 4096 \xFF\xFF 0 \xFF 0 \r\n"
                       "AC=Unn\xF6tige Dateien l\xF6schen\r\n"
                       "PD=C:\\Temp\\Anders\xFF 0 \xFF 0 \xFF 0 \xFF\xFF 0 \xFF 0 \r\n"
                       "AC=Archivieren\xFF" "C:\\Apps\\Zwei\r\n"
                       "SN=Neu (2)\r\n"
                       "PD=C:\\Apps\\Zwei\xFF 0 \xFF 0 \xFF 0 \xFF\xFF 0 \xFF 0 \r\n"
                       "AC=Archivieren\xFF" "C:\\Apps\\Drei\r\n"
                       "DA=02.02.2026\r\n"
                       "PD=C:\\Apps\\Drei\xFF 0 \xFF 0 \xFF 0 \xFF\xFF 0 \xFF 0 \r\n"
                       "AC=Archivieren\xFF" "C:\\Apps\\Alt\r\n"
                       "PD=C:\\Apps\\Alt\xFF 0 \xFF 0 \xFF 4096 \xFF\xFF 0 \xFF 0 \r\n");
  EXPECT_EQ(ArchivedDirs(),
            (std::vector<std::wstring>{L"C:\\Apps\\Alt\\Sub", L"C:\\Apps\\Alt", L"C:\\Apps\\Alt"}));

  // Records beyond the reading limit are not seen.
  std::string filler;
  // kMaxLogLines - 1 filler lines plus "PD=C:\Sichtbar" fill the limit exactly, so
  // "PD=C:\Unsichtbar" lies beyond it.
  for (size_t i = 0; i + 1 < kMaxLogLines; ++i) filler += "AC=Archivieren\r\n";
  test::WriteFileBytes(g_sys.LogFile, filler + "PD=C:\\Sichtbar\r\nPD=C:\\Unsichtbar\r\n");
  EXPECT_EQ(ArchivedDirs(), (std::vector<std::wstring>{L"C:\\Sichtbar"}));
}

}  // namespace
}  // namespace vx
