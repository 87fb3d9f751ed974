/*
 * Tests of the undo engine, run inside a sandbox whose UI double queues answers ahead of time
 * (AnswerConfirm, AnswerMessage) and records every confirmation, message and progress step. Most
 * tests first perform real deletions with the deletion operations (DelFile, DelDir, DelRegValue,
 * DelRegKey, DelIniEntry, DelIniSection), which write the records into the log file. They then
 * read the log, tidy it and build the tree as the window does, select an item, and call Restore,
 * DeleteEntries or UndoSession. Afterwards they compare the log lines with those read before, and
 * check the files, registry and INI contents and the report. Answers must be queued before the
 * call that asks for them, in the order the questions come.
 */
#include "varnix/log/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/backupstore.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

// The single U+00FF character that separates a record's fields in a log line, as in
// "AC=Wiederherstellung" + kFF + the item text.
const std::wstring kFF(1, L'\u00FF');

// Flattens a tree into captions indented by two spaces per level, so a record at level 2 under a
// date group and a session reads "    Datei gelöscht: ...". Whole trees can then be compared as
// one vector.
std::vector<std::wstring> Texts(const LogTree& tree) {
  std::vector<std::wstring> out;
  for (const LogTreeItem& item : tree)
    out.push_back(std::wstring(static_cast<size_t>(item.level) * 2, L' ') + item.text);
  return out;
}

// Fixture: starts each test from a fresh log session and an empty balance, so the first deletion
// of a test forms the session "Alt (1)" that many tests select.
class UndoTest : public testing::Test {
 protected:
  // Backups are on and zipped by default; single tests switch ZIPBackup to 0 to get copies.
  // FunctionState is set to undo because the one-argument ItemText reads it.
  UndoTest() {
    ResetLogSession();
    ClearBilanz(0);
    g_settings.DoBackUp = 1;
    g_settings.ZIPBackup = 1;
    g_run.FunctionState = kFunctionUndo;
    g_logSession.SessionName = L"Alt";
  }
  // Resets the session again so that state left by one test does not carry over into the next.
  ~UndoTest() override { ResetLogSession(); }

  std::wstring P(std::wstring_view rel) const { return box.Path(rel); }

  // The log's lines and the selection of the undo view's item with that text.
  struct Loaded {
    LogText log;
    UndoSelection selection;
  };
  // Mirrors what the window does after loading: read, tidy, build the by-date tree and look the
  // item up by its caption. A missing item fails the expectation and leaves the default selection
  // (line kNoLine, no leaves), so the call that follows has nothing to act on.
  Loaded Select(std::wstring_view text, int function = kFunctionUndo) {
    Loaded l{ReadLog(), {}};
    TidyLogLines(l.log.lines);
    const LogTree tree = BuildLogTree(l.log.lines, kListByDate, function);
    const size_t item = FindTreeItem(tree, text);
    EXPECT_NE(item, kNoLine) << WideToUtf8(text);
    if (item != kNoLine) l.selection = SelectionOf(tree, item);
    return l;
  }
  // True when any line starts with the prefix; used with "ER=" and "RV=" to check whether such a
  // record was written or is still there.
  bool HasLine(const std::vector<std::wstring>& lines, std::wstring_view prefix) {
    for (const std::wstring& line : lines)
      if (line.starts_with(prefix)) return true;
    return false;
  }
  // The last message shown; after Restore this is the "Fertig!" report or the count of records
  // that stayed.
  const test::Shown& Report() const { return box.ui.shown.back(); }

  test::Sandbox box;
};

// ---- texts ---------------------------------------------------------------------------

TEST_F(UndoTest, ItemTextsOfEveryRecordType) {
  // The zip exists and the Kopie directory exists, so their FD and PD records count as restorable.
  // gone is never created, so its FD record shows the missing-backup texts.
  const std::wstring zip = P(L"sich.ZIP");
  test::WriteFileBytes(zip, "x");
  const std::wstring gone = P(L"weg.ZIP");
  test::MakeDirs(P(L"Kopie"));
  struct Case {
    std::wstring line;
    std::wstring item, detail;
    bool restorable;
  } cases[] = {
      {L"AC=Unnötige Dateien löschen", L"Aktion: Unnötige Dateien löschen",
       L"Aktion ausgeführt:\r\nUnnötige Dateien löschen", false},
      {test::LogLine(L"AC", {L"Anwendung löschen", L"C:\\App"}), L"Aktion: Anwendung löschen   (C:\\App)    ",
       L"Aktion ausgeführt:\r\nAnwendung löschen\r\nC:\\App", false},
      {test::LogLine(L"AC", {L"Wiederherstellung", L"Datei gelöscht: C:\\a.txt"}),
       L"Aktion: Wiederherstellung   (Datei gelöscht: C:\\a.txt)    ",
       L"Aktion ausgeführt:\r\nWiederherstellung von:\r\nDatei gelöscht: C:\\a.txt", false},
      {test::LogLine(L"ER", {L"Datei löschen", L"Datei \"C:\\a\" konnte nicht gelöscht werden!"}),
       L"Fehler bei Aktion Datei löschen",
       L"Fehler aufgetreten:\r\nAktion: Datei löschen\r\nFehler: Datei \"C:\\a\" konnte nicht "
       L"gelöscht werden!",
       false},
      {test::LogLine(L"FD", {L"C:\\a.txt", L" 1234567 ", L" 1236992 ", L"Z", zip, L" 1 ", L" 4096 "}),
       L"Datei gelöscht: C:\\a.txt",
       L"C:\\a.txt gelöscht\r\nLänge: 1.234.567, belegt 1.236.992 Bytes\r\nGesichert in " + zip,
       true},
      {test::LogLine(L"FD", {L"C:\\b.txt", L" 10 ", L" 4096 ", L"Z", gone, L" 1 ", L" 4096 "}),
       L"Datei gelöscht: C:\\b.txt (fehlt!)",
       L"C:\\b.txt gelöscht\r\nLänge: 10, belegt 4.096 Bytes\r\nGesichert in " + gone +
           L" (fehlt!)\r\nSicherung/Kopie nicht vorhanden!",
       false},
      {test::LogLine(L"FD", {L"C:\\c.txt", L" 10 ", L" 4096 ", L"", L"", L" 0 ", L" 0 "}),
       L"Datei gelöscht: C:\\c.txt (fehlt!)",
       L"C:\\c.txt gelöscht\r\nLänge: 10, belegt 4.096 Bytes\r\nSicherung/Kopie nicht vorhanden!",
       false},
      {test::LogLine(L"PD", {L"C:\\App", L" 1200 ", L" 5000000 ", L" 9000000 ", P(L"Kopie"), L" 1 ", L" 1 "}),
       L"Verzeichnis gelöscht: C:\\App",
       L"C:\\App gelöscht\r\n1.200 Dateien, Länge: 5.000.000, belegt 9.000.000 Bytes\r\n"
       L"Gesichert in " +
           P(L"Kopie"),
       true},
      {test::LogLine(L"IS", {L"C:\\WINDOWS\\SYSTEM.INI", L"386Enh", L"386Enh2"}),
       L"INI-Abschnitt [386Enh] aus C:\\WINDOWS\\SYSTEM.INI gelöscht",
       L"INI-Abschnitt [386Enh] aus C:\\WINDOWS\\SYSTEM.INI gelöscht\r\nGesichert in Backup.INI: "
       L"[386Enh2]",
       true},
      {test::LogLine(L"RK", {L"HLM", L"Software\\Firma"}),
       L"Registry-Schlüssel \"Software\\Firma\" aus HKEY_LOCAL_MACHINE gelöscht",
       L"Registry-Schlüssel \"Software\\Firma\" aus HKEY_LOCAL_MACHINE gelöscht", true},
      {test::LogLine(L"RK", {L"HCR", L".abc", L""}), L"Registry-Schlüssel \".abc\" aus HKEY_CLASSES_ROOT gelöscht",
       L"Registry-Schlüssel \".abc\" aus HKEY_CLASSES_ROOT gelöscht", false},
      {test::LogLine(L"RV", {L"HCU", L"Software\\Firma", L"Pfad", L"C:\\App", L"TC:\\App"}),
       L"Registry-Eintrag \"Pfad\" aus \"Software\\Firma\" in HKEY_CURRENT_USER gelöscht",
       L"Registry-Eintrag \"Pfad\" aus \"Software\\Firma\" in HKEY_CURRENT_USER gelöscht", true},
      {test::LogLine(L"IE", {L"C:\\AUTOEXEC.BAT", L"3", L"SET X=1"}),
       L"Eintrag \"SET X=1\"gelöscht aus C:\\AUTOEXEC.BAT, Zeile 3",
       L"Eintrag \"SET X=1\"gelöscht aus C:\\AUTOEXEC.BAT, Zeile 3", true},
      {test::LogLine(L"IE", {L"WIN.INI", L"windows", L"load", L"C:\\App\\a.exe"}),
       L"INI-Eintrag \"load\"gelöscht aus [windows] von WIN.INI",
       L"INI-Eintrag \"load\"gelöscht aus [windows] von WIN.INI\r\nInhalt war: C:\\App\\a.exe",
       true},
      {test::LogLine(L"IE", {L"C:\\x.Ini", L"S", L"k", L""}), L"INI-Eintrag \"k\"gelöscht aus [S] von C:\\x.Ini",
       L"INI-Eintrag \"k\"gelöscht aus [S] von C:\\x.Ini", true},
      {L"DA=13.12.2026", L"DA=13.12.2026", L"DA=13.12.2026", false},
  };
  // Each case checks the caption, the detail and the restorable flag together. Numbers padded with
  // spaces are read and printed with dots, for example " 1234567 " becomes "1.234.567". An FD
  // record with an empty kind and backup has no "Gesichert in" line at all. An RK record whose
  // third field is present but empty is not restorable. An IE record with a number in its second
  // field is the line form ("Zeile 3"); with a section it is the INI form, and an empty value
  // drops the "Inhalt war" line.
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.line));
    const ItemTexts t = ItemText(c.line, kFunctionUndo);
    EXPECT_EQ(t.item, c.item);
    EXPECT_EQ(t.detail, c.detail);
    EXPECT_EQ(t.restorable, c.restorable);
  }
  // Outside the undo function a missing backup is only noted in the detail.
  const ItemTexts t = ItemText(cases[5].line, kFunctionEditLog);
  EXPECT_EQ(t.item, L"Datei gelöscht: C:\\b.txt");
  EXPECT_EQ(t.detail, L"C:\\b.txt gelöscht\r\nLänge: 10, belegt 4.096 Bytes\r\nGesichert in " +
                          gone + L" (fehlt!)");
}

// ---- the tree ---------------------------------------------------------------------------

TEST_F(UndoTest, TreeInEveryListModeAfterTidying) {
  const std::wstring backup = P(L"a.txt");
  test::WriteFileBytes(backup, "x");
  const std::wstring fd = test::LogLine(L"FD", {L"C:\\a.txt", L" 1 ", L" 1 ", L"C", backup, L" 1 ", L" 1 "});
  const std::wstring fdGone =
      test::LogLine(L"FD", {L"C:\\b.txt", L" 1 ", L" 1 ", L"C", P(L"fehlt"), L" 1 ", L" 1 "});
  const std::wstring rv = test::LogLine(L"RV", {L"HCU", L"Software\\X", L"v", L"1"});
  const std::wstring ie = test::LogLine(L"IE", {L"C:\\a.ini", L"S", L"k", L"v"});
  // Tidying traced. The second DA line is the same day as the first, so it is emptied; the last
  // session is kept, and the SN line after it equals "Alt (1)", so it is emptied too. The DA line
  // that is directly followed by another DA goes. "SN=Neu (2)" is directly followed by "SN=Neu2
  // (3)" and goes.
  std::vector<std::wstring> lines = {
      L"DA=13.12.2026",  // three runs on one day
      L"SN=Alt (1)",
      test::LogLine(L"AC", {L"Archivieren", L"C:\\App"}),
      fd,
      L"DA=13.12.2026",
      L"SN=Alt (1)",
      rv,
      L"DA=12.12.2026",
      L"DA=14.12.2026",  // the earlier of two DA lines goes
      L"SN=Neu (2)",
      L"SN=Neu2 (3)",  // the earlier of two SN lines goes
      L"AC=Windows aufräumen",
      fdGone,
      ie,
  };
  TidyLogLines(lines);
  const std::vector<std::wstring> tidied = {
      L"DA=13.12.2026",
      L"SN=Alt (1)",
      lines[2],
      fd,
      L"",
      L"",
      rv,
      L"",
      L"DA=14.12.2026",
      L"",
      L"SN=Neu2 (3)",
      lines[11],
      fdGone,
      ie,
  };
  // Emptied lines keep their index, so record line numbers stay valid for selections; only
  // RewriteLog drops the empty lines.
  EXPECT_EQ(lines, tidied);

  const std::wstring day13 = LongDateOfLog(L"13.12.2026");
  const std::wstring day14 = LongDateOfLog(L"14.12.2026");
  EXPECT_EQ(day13, L"Sonntag, 13. Dezember 2026");
  const std::wstring fdText = L"Datei gelöscht: C:\\a.txt";
  const std::wstring rvText = ItemText(rv, kFunctionUndo).item;
  const std::wstring ieText = ItemText(ie, kFunctionUndo).item;
  struct Case {
    int mode, function;
    std::vector<std::wstring> texts;
  } cases[] = {
      {kListByDate, kFunctionEditLog,
       {day13, L"  Alt (1)", L"    Aktion: Archivieren   (C:\\App)    ", L"    " + fdText,
        L"    " + rvText, day14, L"  Neu2 (3)", L"    Aktion: Windows aufräumen",
        L"    Datei gelöscht: C:\\b.txt", L"    " + ieText}},
      // Undo: no AC records, nothing without its backup.
      {kListByDate, kFunctionUndo,
       {day13, L"  Alt (1)", L"    " + fdText, L"    " + rvText, day14, L"  Neu2 (3)",
        L"    " + ieText}},
      {kListBySession, kFunctionUndo,
       {L"Alt (1)", L"  " + fdText, L"  " + rvText, L"Neu2 (3)", L"  " + ieText}},
      {kListByType, kFunctionEditLog,
       {L"Dateien gelöscht", L"  " + fdText, L"  Datei gelöscht: C:\\b.txt",
        L"INI-Einträge gelöscht", L"  " + ieText, L"Registry-Eintrag gelöscht", L"  " + rvText,
        L"Aktionen", L"  Aktion: Archivieren   (C:\\App)    ", L"  Aktion: Windows aufräumen"}},
      {kListByDate, kFunctionRestoreArchive, {L"Alt (1)", L"  " + fdText, L"  " + rvText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", function " << c.function);
    EXPECT_EQ(Texts(BuildLogTree(lines, c.mode, c.function)), c.texts);
  }

  // A group selects its own line and every record below it, in tree order.
  const LogTree tree = BuildLogTree(lines, kListByDate, kFunctionUndo);
  const UndoSelection day = SelectionOf(tree, FindTreeItem(tree, day13));
  EXPECT_EQ(day.line, 0u);
  EXPECT_EQ(day.text, day13);
  EXPECT_EQ(day.leaves, (std::vector<size_t>{3, 6}));
  // A record item selects its own line (ie at index 13) and has no leaves.
  const UndoSelection leaf = SelectionOf(tree, FindTreeItem(tree, ieText));
  EXPECT_EQ(leaf.line, 13u);
  EXPECT_TRUE(leaf.leaves.empty());
  // Index 1 is the session item right after the date group at index 0. "Alt" alone finds nothing,
  // because the whole caption must match.
  EXPECT_EQ(FindTreeItem(tree, L"alt (1)"), 1u);  // case-insensitive
  EXPECT_EQ(FindTreeItem(tree, L"Alt"), kNoLine);
}

// Sessions B and C and the second day hold only AC records. The undo view leaves AC records out,
// so these groups end up empty and are removed, leaving just the first day, session A and the RK
// record.
TEST_F(UndoTest, TrailingEmptyGroupsAreRemovedInTheUndoView) {
  const std::vector<std::wstring> lines = {
      L"DA=13.12.2026", L"SN=A (1)", test::LogLine(L"RK", {L"HCU", L"X"}), L"SN=B (2)", L"AC=Duplikate löschen",
      L"DA=14.12.2026", L"SN=C (3)", L"AC=Duplikate löschen",
  };
  EXPECT_EQ(Texts(BuildLogTree(lines, kListByDate, kFunctionUndo)),
            (std::vector<std::wstring>{LongDateOfLog(L"13.12.2026"), L"  A (1)",
                                       L"    Registry-Schlüssel \"X\" aus HKEY_CURRENT_USER gelöscht"}));
}

// ---- InsertLine ------------------------------------------------------------------------

TEST_F(UndoTest, InsertLinePutsTheTextBeforeTheLineOfItsNumber) {
  struct Case {
    const char* what;
    std::string before;
    long long line;
    std::string after;
  } cases[] = {
      {"first", "b\r\nc\r\n", 1, "neu\r\nb\r\nc\r\n"},
      {"zero counts as first", "b\r\n", 0, "neu\r\nb\r\n"},
      {"middle", "a\r\nc\r\n", 2, "a\r\nneu\r\nc\r\n"},
      {"after the last line", "a\r\nb\r\n", 3, "a\r\nb\r\nneu\r\n"},
      {"beyond the end", "a\r\nb\r\n", 9, "a\r\nb\r\nneu\r\n"},
      {"last line without line end", "a\r\nb", 9, "a\r\nb\r\nneu\r\n"},
      {"empty file", "", 4, "neu\r\n"},
      {"lines ended by LF only", "a\nc\n", 2, "a\nneu\nc\n"},
      {"umlaut in 1252", "a\r\n", 2, "a\r\nneu\r\n"},
  };
  const std::wstring file = P(L"datei.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(file, c.before);
    ASSERT_TRUE(InsertLine(c.line, L"neu", file));
    EXPECT_EQ(test::ReadFileBytes(file), c.after);
  }
  // A text outside ASCII is written in its Windows-1252 bytes, one byte per character.
  test::WriteFileBytes(file, "a\r\n");
  ASSERT_TRUE(InsertLine(1, L"Grüße", file));
  EXPECT_EQ(test::ReadFileBytes(file), "Gr\xFC\xDF" "e\r\na\r\n");
  // This text has characters with no Windows-1252 form: InsertLine fails before writing, so the
  // file keeps its earlier content.
  EXPECT_FALSE(InsertLine(1, L"\u0141\u00F3d\u017A", file));  // no 1252 form: file untouched
  EXPECT_EQ(test::ReadFileBytes(file), "Gr\xFC\xDF" "e\r\na\r\n");
  // A missing file is a failure, and InsertLine does not create the file.
  EXPECT_FALSE(InsertLine(1, L"x", P(L"fehlt.txt")));
  EXPECT_FALSE(FileExists(P(L"fehlt.txt")));
}

// ---- Restore ------------------------------------------------------------------------------

TEST_F(UndoTest, RestoreAsksAndWritesItsOwnLinesWithoutANewSessionNumber) {
  // Writing then deleting the value logs one RV record in the new session, which is number 1.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", 1));
  ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", false));
  ASSERT_EQ(ReadIniInt(g_sys.SettingsFile, L"Varnix", L"SessionNr", 0), 1);
  const std::wstring item =
      L"Registry-Eintrag \"Wert\" aus \"Software\\Firma\" in HKEY_CURRENT_USER gelöscht";

  // Cancelled: nothing happens.
  {
    Loaded l = Select(item);
    const std::vector<std::wstring> before = l.log.lines;
    box.ui.AnswerConfirm(false);
    EXPECT_FALSE(Restore(l.log.lines, l.selection));
    EXPECT_EQ(l.log.lines, before);
    EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"");
  }
  ASSERT_EQ(box.ui.confirmations.size(), 1u);
  // The cancelled attempt asked once. The question quotes the selected item's caption, shows no
  // backup box and offers the current session name for editing.
  const ConfirmDeleteArgs& asked = box.ui.confirmations[0];
  EXPECT_EQ(asked.message, L"Soll die Aktion\r\n\"" + item + L"\"\r\nwirklich wiederhergestellt werden?");
  EXPECT_EQ(asked.caption, L"Sind Sie sicher?");
  EXPECT_EQ(asked.buttonText, L"&Wiederherstellen");
  EXPECT_FALSE(asked.showBackupBox);
  EXPECT_EQ(asked.sessionName, L"Alt");

  // Confirmed under a new session name: the SN line carries the name with the
  // number of the session written last; nothing new is numbered.
  Loaded l = Select(item);
  const size_t recordLine = l.selection.line;
  box.ui.AnswerConfirm(true, L"Zurück");
  ASSERT_TRUE(Restore(l.log.lines, l.selection));
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"abc");
  EXPECT_TRUE(l.log.lines[recordLine].empty());
  // Restore appends its DA, SN and AC lines as the last three lines, after emptying the record's
  // own line.
  const std::vector<std::wstring> tail(l.log.lines.end() - 3, l.log.lines.end());
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"DA=" + TodayShortDate(), L"SN=Zurück (1)",
                                             L"AC=Wiederherstellung" + kFF + item}));
  EXPECT_EQ(ReadIniInt(g_sys.SettingsFile, L"Varnix", L"SessionNr", 0), 1);
  EXPECT_EQ(g_logSession.SessionName, L"Zurück");
  EXPECT_EQ(g_logSession.LastSessionName, L"Alt");
  // Only a registry value came back: the report has no byte figures.
  EXPECT_EQ(Report().text, L"Die markierten Aktionen wurden wiederhergestellt!");
  EXPECT_EQ(Report().title, L"Fertig!");
  EXPECT_EQ(Report().icon, MsgIcon::Information);
  // The progress window was shown and closed again.
  ASSERT_FALSE(box.ui.progress.empty());
  EXPECT_EQ(box.ui.progress.back().kind, L"Close");
  bool shownText = false;
  for (const auto& p : box.ui.progress) shownText = shownText || p.text == L"Wiederherstellung läuft...";
  EXPECT_TRUE(shownText);
}

// A 5000-byte file is deleted with a zip backup; lines[2] of the log is its FD record, after the
// DA and SN lines.
TEST_F(UndoTest, RestoreReportsTheBytesItOccupiedAndFreed) {
  const std::wstring file = P(L"daten.bin");
  test::WriteFileBytes(file, std::string(5000, 'a'));
  ASSERT_TRUE(DelFile(file, L""));
  const LogRecord fd = ParseLogLine(ReadLog().lines[2]);
  const std::int64_t occupied = LogNumber(fd.fields[2]);
  const std::int64_t backupOccupied = LogNumber(fd.fields[6]);
  // The backup store directory itself is counted in the freed bytes: once the archive goes, the
  // emptied store is removed, which CheckBackupEmpty books as freed.
  const std::int64_t backupDir = DirectoryEntrySize(g_settings.BackupPath);

  Loaded l = Select(L"Alt (1)");
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(Restore(l.log.lines, l.selection));
  EXPECT_EQ(test::ReadFileBytes(file), std::string(5000, 'a'));
  // Bytes put back come from the record's third field (occupied). Bytes freed are the backup's
  // occupied size from the seventh field plus the store directory's entry size.
  EXPECT_EQ(Report().text, L"Die markierten Aktionen wurden wiederhergestellt!\r\n\r\n" +
                               FormatNumber(occupied) + L" Bytes wieder belegt,\r\n" +
                               FormatNumber(backupOccupied + backupDir) +
                               L" Bytes aus Sicherungskopien freigemacht");
  // One record below the session: the question speaks of one action.
  EXPECT_EQ(box.ui.confirmations.back().message,
            L"Soll die Aktion\r\n\"Alt (1)\"\r\nwirklich wiederhergestellt werden?");
}

// Four records whose items exist again with other content: a file, a registry value, a directory
// holding one of the backup's files, and an INI key. Each one raises its own question.
TEST_F(UndoTest, WhatIsPresentNowIsReplacedOnlyWhenTheUserSaysSo) {
  // A file deleted with a copy backup, and a new file of that name since.
  test::MakeDirs(P(L"App"));
  const std::wstring file = P(L"App\\readme.txt");
  test::WriteFileBytes(file, "alt");
  ASSERT_TRUE(DelFile(file, L""));
  test::WriteFileBytes(file, "neu");
  // A registry value deleted and written anew.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"alt", 1));
  ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"alt", false));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"neu", 1));
  // A zipped directory, one file of which the user has made again.
  const std::wstring dir = P(L"Prog");
  test::MakeDirs(dir);
  test::WriteFileBytes(dir + L"\\a.txt", std::string(3000, 'a'));
  test::WriteFileBytes(dir + L"\\b.txt", "b");
  ASSERT_TRUE(DelDir(dir, false));
  test::MakeDirs(dir);
  test::WriteFileBytes(dir + L"\\b.txt", "eigenes b");
  // An INI entry set to another value meanwhile.
  const std::wstring ini = P(L"app.ini");
  test::WriteFileBytes(ini, "[S]\r\nk=alt\r\n");
  ASSERT_TRUE(DelIniEntry(L"S", L"k", L"alt", true, ini));
  ASSERT_TRUE(WriteIniString(ini, L"S", L"k", L"neu"));
  // The log now holds DA, SN and the four records from index 2 on.
  const std::vector<std::wstring> records = ReadLog().lines;

  // "No" to every question: nothing changes, nothing is lost.
  {
    // With "No" to every question, Restore still succeeds (the user confirmed), yet each record
    // and its backup stay. Declining is not an error, so no ER line is written.
    Loaded l = Select(L"Alt (1)");
    box.ui.AnswerConfirm(true);
    for (int i = 0; i < 4; ++i) box.ui.AnswerMessage(MsgResult::No);
    ASSERT_TRUE(Restore(l.log.lines, l.selection));
    for (size_t i = 2; i < records.size(); ++i) EXPECT_EQ(l.log.lines[i], records[i]);
    EXPECT_FALSE(HasLine(l.log.lines, L"ER="));
  }
  // Six messages: the confirmation, one question per record and the report.
  ASSERT_EQ(box.ui.shown.size(), 6u);  // confirmation, four questions, report
  EXPECT_EQ(box.ui.shown[1].text,
            L"Die Datei\r\n" + file +
                L"\r\nist bereits vorhanden.\r\n\r\nSoll sie durch die gesicherte Fassung ersetzt "
                L"werden?\r\n(Bei \"Nein\" bleiben Sicherung und Protokolleintrag erhalten.)");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(box.ui.shown[i].title, L"Wiederherstellung");
    EXPECT_EQ(box.ui.shown[i].buttons, MsgButtons::YesNo);
  }
  // Declined records are counted as not restored, and the report then uses the exclamation icon.
  EXPECT_TRUE(Report().text.starts_with(L"4 der markierten Aktionen wurden nicht wiederhergestellt!"));
  EXPECT_EQ(Report().icon, MsgIcon::Exclamation);
  EXPECT_EQ(test::ReadFileBytes(file), "neu");
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"neu");
  EXPECT_EQ(test::ReadFileBytes(dir + L"\\b.txt"), "eigenes b");
  // The directory was left as the user made it: a.txt from the backup is not unpacked beside the
  // user's own b.txt.
  EXPECT_FALSE(FileExists(dir + L"\\a.txt"));
  EXPECT_EQ(ReadIniString(ini, L"S", L"k", L"-"), L"neu");
  EXPECT_TRUE(FileExists(g_settings.BackupPath + L"readme.txt"));
  EXPECT_TRUE(FileExists(g_settings.BackupPath + L"Prog.ZIP"));

  // "Yes": the backups replace what is there; what was there goes into the
  // backup store with a record of its own, nothing is left aside.
  Loaded l = Select(L"Alt (1)");
  box.ui.AnswerConfirm(true);
  for (int i = 0; i < 4; ++i) box.ui.AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(Restore(l.log.lines, l.selection));
  for (size_t i = 2; i < records.size(); ++i) EXPECT_TRUE(l.log.lines[i].empty()) << i;
  EXPECT_EQ(Report().icon, MsgIcon::Information);
  EXPECT_EQ(test::ReadFileBytes(file), "alt");
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"alt");
  EXPECT_EQ(test::ReadFileBytes(dir + L"\\b.txt"), "b");
  EXPECT_EQ(test::ReadFileBytes(dir + L"\\a.txt"), std::string(3000, 'a'));
  EXPECT_EQ(ReadIniString(ini, L"S", L"k", L"-"), L"alt");
  EXPECT_FALSE(FileExists(P(L"App\\*.~vx*")));
  EXPECT_FALSE(FileExists(dir + L"\\*.~vx*"));
  // Only replaced files gain FD records of their own. They follow the original records (the
  // replaced readme.txt, then Prog's b.txt), are of kind "C", and their backup holds the content
  // that was replaced.
  std::vector<LogRecord> replaced;
  for (size_t i = records.size(); i < l.log.lines.size(); ++i)
    if (l.log.lines[i].starts_with(L"FD=")) replaced.push_back(ParseLogLine(l.log.lines[i]));
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].fields[0], file);
  EXPECT_EQ(replaced[0].fields[3], L"C");
  EXPECT_EQ(test::ReadFileBytes(replaced[0].fields[4]), "neu");
  EXPECT_EQ(replaced[1].fields[0], dir + L"\\b.txt");
  EXPECT_EQ(test::ReadFileBytes(replaced[1].fields[4]), "eigenes b");

  // Replacing is undone like any deletion: the user's file comes back.
  std::vector<std::wstring> again{L"DA=13.12.2026", L"SN=Zurück (2)",
                                  FormatLogRecord(L"FD", std::vector<LogField>(
                                                             replaced[0].fields.begin(),
                                                             replaced[0].fields.end()))};
  const LogTree tree = BuildLogTree(again, kListByDate, kFunctionUndo);
  box.ui.AnswerConfirm(true).AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(Restore(again, SelectionOf(tree, FindTreeItem(tree, L"Zurück (2)"))));
  EXPECT_EQ(test::ReadFileBytes(file), "neu");
  EXPECT_TRUE(again[2].empty());
}

// Run once with a zip backup and once with a copy. Each pass uses its own directory name so the
// two passes do not meet.
TEST_F(UndoTest, ADirectoryComesBackIntoOneThatWasMadeAgain) {
  // The user made the directory again, with a subdirectory of the same name, a
  // file of the backup and a file of his own: the backup's files come back,
  // his own stays.
  for (int zip : {1, 0}) {
    SCOPED_TRACE(zip ? "archive" : "copy");
    g_settings.ZIPBackup = zip;
    const std::wstring dir = P(zip ? L"Gepackt" : L"Kopiert");
    test::MakeDirs(dir + L"\\Sub");
    test::WriteFileBytes(dir + L"\\a.txt", std::string(3000, 'a'));
    test::WriteFileBytes(dir + L"\\Sub\\b.txt", "b");
    ASSERT_TRUE(DelDir(dir, false));
    test::MakeDirs(dir + L"\\Sub");
    test::WriteFileBytes(dir + L"\\Sub\\b.txt", "neues b");
    test::WriteFileBytes(dir + L"\\Sub\\eigen.txt", "eigen");

    Loaded l = Select(L"Verzeichnis gelöscht: " + dir);
    box.ui.AnswerConfirm(true).AnswerMessage(MsgResult::Yes);
    ASSERT_TRUE(Restore(l.log.lines, l.selection));
    // The question is the second-to-last message, just before the report.
    EXPECT_EQ(box.ui.shown[box.ui.shown.size() - 2].text,
              L"Im Verzeichnis\r\n" + dir +
                  L"\r\nist bereits eine der gesicherten Dateien vorhanden.\r\n\r\nSollen sie durch "
                  L"die gesicherten Fassungen ersetzt werden?\r\n(Bei \"Nein\" bleiben Sicherung "
                  L"und Protokolleintrag erhalten.)");
    EXPECT_TRUE(l.log.lines[l.selection.line].empty());
    // Drops the emptied lines from the log file, so the next pass's Select reads a log without the
    // restored record.
    ASSERT_TRUE(RewriteLog(l.log));
    EXPECT_EQ(test::ReadFileBytes(dir + L"\\a.txt"), std::string(3000, 'a'));
    EXPECT_EQ(test::ReadFileBytes(dir + L"\\Sub\\b.txt"), "b");
    EXPECT_EQ(test::ReadFileBytes(dir + L"\\Sub\\eigen.txt"), "eigen");
    EXPECT_FALSE(FileExists(dir + L"\\Sub\\*.~vx*"));
    // The replaced "neues b" is kept in the backup store with its own record.
    ASSERT_TRUE(l.log.lines.back().starts_with(L"FD=" + dir + L"\\Sub\\b.txt" + kFF));
    EXPECT_EQ(test::ReadFileBytes(ParseLogLine(l.log.lines.back()).fields.at(4)), "neues b");
  }
}

// A directory whose top level holds only files comes back whole, whatever the
// number of files, from a copy as from an archive (the shell's move of
// "<copy>\*.*" failed under Wine from two files on).
TEST_F(UndoTest, FlatDirectoriesComeBackWithAnyNumberOfFiles) {
  // Every combination of backup kind and file count, including an empty directory. A snapshot
  // before the deletion is compared with the tree after the restore.
  for (int zip : {0, 1}) {
    for (int files : {0, 1, 2, 12}) {
      SCOPED_TRACE(std::to_string(files) + (zip ? " files, archive" : " files, copy"));
      g_settings.ZIPBackup = zip;
      const std::wstring dir = P(L"Flach" + std::to_wstring(zip) + L"_" + std::to_wstring(files));
      test::MakeDirs(dir);
      for (int i = 0; i < files; ++i)
        test::WriteFileBytes(dir + L"\\datei" + std::to_wstring(i) + L".txt",
                             std::string(1500 + i, static_cast<char>('a' + i)));
      const test::TreeSnap before = test::SnapshotTree(dir);
      ASSERT_TRUE(DelDir(dir, false));
      ASSERT_FALSE(DirExists(dir));

      Loaded l = Select(L"Verzeichnis gelöscht: " + dir);
      box.ui.AnswerConfirm(true);
      ASSERT_TRUE(Restore(l.log.lines, l.selection));
      EXPECT_EQ(Report().text.find(L"nicht wiederhergestellt"), std::wstring::npos)
          << WideToUtf8(Report().text);
      EXPECT_TRUE(l.log.lines[l.selection.line].empty());
      EXPECT_FALSE(HasLine(l.log.lines, L"ER="));
      // Rewriting the log keeps the next combination's Select from seeing this record again.
      ASSERT_TRUE(RewriteLog(l.log));
      EXPECT_EQ(test::TreeDifferences(before, test::SnapshotTree(dir)), std::vector<std::string>{});
      // With its only backup gone, the store directory was removed as empty.
      EXPECT_FALSE(DirExists(g_settings.BackupPath));
    }
  }
}

// The archive is overwritten with bytes that are not a zip, and a new file of the user's is put at
// the target. With "Yes", the user's file is set aside, unpacking fails, and the set-aside file is
// moved back. No ".~vx" file stays, the record stays, an ER line is appended, and the broken
// archive is kept.
TEST_F(UndoTest, AReplacedFileComesBackWhenTheRestoreFails) {
  const std::wstring file = P(L"gross.dat");
  test::WriteFileBytes(file, std::string(5000, 'g'));
  ASSERT_TRUE(DelFile(file, L""));
  test::WriteFileBytes(g_settings.BackupPath + L"gross.ZIP", "kein Archiv");
  test::WriteFileBytes(file, "Arbeit des Benutzers");

  Loaded l = Select(L"Datei gelöscht: " + file);
  box.ui.AnswerConfirm(true).AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(Restore(l.log.lines, l.selection));
  EXPECT_EQ(test::ReadFileBytes(file), "Arbeit des Benutzers");
  EXPECT_FALSE(FileExists(file + L".~vx*"));
  EXPECT_FALSE(l.log.lines[l.selection.line].empty());
  EXPECT_TRUE(l.log.lines.back().starts_with(L"ER=Wiederherstellung" + kFF));
  EXPECT_TRUE(FileExists(g_settings.BackupPath + L"gross.ZIP"));
}

// Five records, four of whose backups can no longer be used. Only the restore of key B can
// succeed.
TEST_F(UndoTest, AFailedRestoreKeepsRecordAndBackup) {
  // A zipped file whose archive was damaged.
  const std::wstring big = P(L"gross.dat");
  test::WriteFileBytes(big, std::string(5000, 'g'));
  ASSERT_TRUE(DelFile(big, L""));
  const std::wstring archive = g_settings.BackupPath + L"gross.ZIP";
  test::WriteFileBytes(archive, "kein Archiv");
  // A directory copy whose place a file has taken.
  g_settings.ZIPBackup = 0;
  const std::wstring dir = P(L"Prog");
  test::MakeDirs(dir);
  test::WriteFileBytes(dir + L"\\a.txt", "a");
  ASSERT_TRUE(DelDir(dir, false));
  test::WriteFileBytes(dir, "eine Datei");
  // A registry key whose block was removed from RegSave.INI by hand, while
  // another block stays.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\A", L"v", L"1", 1));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\B", L"v", L"2", 1));
  ASSERT_EQ(DelRegKey(HKEY_CURRENT_USER, L"Software\\A"), ERROR_SUCCESS);
  ASSERT_EQ(DelRegKey(HKEY_CURRENT_USER, L"Software\\B"), ERROR_SUCCESS);
  ASSERT_TRUE(DeleteRegSaveBlock(L"HCU\\Software\\A"));
  // An INI section whose copy in Backup.INI is gone.
  const std::wstring ini = P(L"app.ini");
  test::WriteFileBytes(ini, "[S]\r\nk=v\r\n");
  ASSERT_TRUE(DelIniSection(ini, L"S"));
  ASSERT_TRUE(DeleteIniSection(BackupIniPath(), L"S"));
  // DA, SN and five records: FD for the big file, PD for Prog, RK for A, RK for B, and IS for the
  // section.
  const std::vector<std::wstring> records = ReadLog().lines;
  ASSERT_EQ(records.size(), 7u);

  Loaded l = Select(L"Alt (1)");
  ASSERT_EQ(l.selection.leaves.size(), 5u);
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(Restore(l.log.lines, l.selection));
  // Only the key B came back.
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\B", L"v", L"-"), L"2");
  // Only B's RK record is emptied; the other records keep their exact text, backup fields
  // included.
  for (size_t i = 2; i < records.size(); ++i) {
    if (records[i].find(L"Software\\B") != std::wstring::npos)
      EXPECT_TRUE(l.log.lines[i].empty());
    else
      EXPECT_EQ(l.log.lines[i], records[i]);
  }
  size_t errors = 0;
  // The lines appended after the records begin with the restore's DA, SN and AC lines, so
  // everything after those three must be ER lines. There are four of them, one per record that
  // stayed, each with a non-empty reason.
  for (size_t i = records.size() + 3; i < l.log.lines.size(); ++i) {
    const LogRecord er = ParseLogLine(l.log.lines[i]);
    EXPECT_EQ(er.code, L"ER");
    EXPECT_EQ(er.fields[0], L"Wiederherstellung");
    EXPECT_FALSE(er.fields.at(1).empty());
    ++errors;
  }
  EXPECT_EQ(errors, 4u);
  // Every failed restore leaves its backup where it was: the damaged archive, the directory copy
  // and the file in the directory's place.
  EXPECT_EQ(test::ReadFileBytes(archive), "kein Archiv");
  EXPECT_EQ(test::ReadFileBytes(g_settings.BackupPath + L"Prog\\a.txt"), "a");
  EXPECT_EQ(test::ReadFileBytes(dir), "eine Datei");
  EXPECT_FALSE(FileExists(big));
  // RegSave.INI no longer exists: A's block was removed by hand, and B's block went with B's
  // restore.
  EXPECT_FALSE(FileExists(RegSavePath()));  // B's block went with B's restore
  EXPECT_TRUE(Report().text.starts_with(L"4 der markierten Aktionen wurden nicht wiederhergestellt!"));
}

// The hand-written RegSave.INI holds a block in the form the RK record of two fields names.
TEST_F(UndoTest, RecordsWithoutTheTypedFieldRestoreAsBefore) {
  // An RV record of four fields gives its text back as a string value; an
  // unreadable typed field does the same. An RK record of two fields names the
  // block of the key's location, written by an older version in the old form.
  test::WriteFileBytes(RegSavePath(),
                       "[HCU\\Software\\Alt]\r\nHCU\r\n=Software\\Alt\r\n/Name\tTWert\r\n"
                       "/Zahl\tD0000002A\r\n/Bytes\tB0AFF\r\n=Leer\r\n-\r\n-\r\n");
  std::vector<std::wstring> lines = {
      L"DA=13.12.2026",
      L"SN=Alt (1)",
      test::LogLine(L"RV", {L"HCU", L"Software\\Firma", L"Zahl", L"42"}),
      test::LogLine(L"RV", {L"HCU", L"Software\\Firma", L"Kaputt", L"Text", L"Q123"}),
      test::LogLine(L"RK", {L"HCU", L"Software\\Alt"}),
  };
  const LogTree tree = BuildLogTree(lines, kListByDate, kFunctionUndo);
  box.ui.AnswerConfirm(true);
  // The RV record of four fields restores "42" as a string, not as a number. The record whose
  // fifth field cannot be read falls back to its fourth field "Text". The key comes back with the
  // values its block lists, typed as the expectations show, and with one subkey. The emptied block
  // leaves no RegSave.INI behind.
  ASSERT_TRUE(Restore(lines, SelectionOf(tree, FindTreeItem(tree, L"Alt (1)"))));
  EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Firma", L"Zahl"),
            MakeRegStringData(L"42"));
  EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Firma", L"Kaputt"),
            MakeRegStringData(L"Text"));
  EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Alt", L"Name"), MakeRegStringData(L"Wert"));
  EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Alt", L"Zahl"),
            (RegValueData{REG_DWORD, {0x2A, 0, 0, 0}}));
  EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Alt", L"Bytes"),
            (RegValueData{REG_BINARY, {0x0A, 0xFF}}));
  EXPECT_EQ(CountSubKeys(HKEY_CURRENT_USER, L"Software\\Alt").subKeys, 1u);
  EXPECT_FALSE(FileExists(RegSavePath()));
  for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(lines[i].empty()) << i;
}

// ---- DeleteEntries ---------------------------------------------------------------------------

TEST_F(UndoTest, DeleteEntriesRemovesRecordsWithTheirBackups) {
  // Five records with backups of different kinds: the zipped big file, the copied Prog tree, the
  // small file whose copy is then deleted, key A and section S. The RV record for value B is
  // deleted separately first.
  const std::wstring big = P(L"gross.dat");
  test::WriteFileBytes(big, std::string(5000, 'g'));
  ASSERT_TRUE(DelFile(big, L""));
  g_settings.ZIPBackup = 0;
  test::MakeDirs(P(L"Prog\\Sub"));
  test::WriteFileBytes(P(L"Prog\\Sub\\a.txt"), "a");
  ASSERT_TRUE(DelDir(P(L"Prog"), false));
  const std::wstring small = P(L"klein.txt");
  test::WriteFileBytes(small, "k");
  ASSERT_TRUE(DelFile(small, L""));
  ASSERT_TRUE(DelFile(g_settings.BackupPath + L"klein.txt", L"-"));  // its backup vanished
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\A", L"v", L"1", 1));
  ASSERT_EQ(DelRegKey(HKEY_CURRENT_USER, L"Software\\A"), ERROR_SUCCESS);
  const std::wstring ini = P(L"app.ini");
  test::WriteFileBytes(ini, "[S]\r\nk=v\r\n");
  ASSERT_TRUE(DelIniSection(ini, L"S"));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\B", L"v", L"1", 1));
  ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, L"Software\\B", L"v", L"1", false));
  const std::vector<std::wstring> records = ReadLog().lines;
  // DA, SN, then FD big, PD Prog, FD small, RK A, IS and RV B at index 7.
  ASSERT_EQ(records.size(), 8u);

  // One record without a backup file: the short question.
  {
    // The RV record alone has no backup file, so the question is the short one-entry form. The log
    // editor's view is used, since the undo view would list nothing for records that cannot be
    // restored.
    Loaded l = Select(ItemText(records[7]).item, kFunctionEditLog);
    box.ui.AnswerMessage(MsgResult::Yes);
    ASSERT_TRUE(DeleteEntries(l.log.lines, l.selection));
    EXPECT_EQ(box.ui.shown.back().text, L"Soll der Eintrag wirklich entfernt werden?");
    EXPECT_EQ(box.ui.shown.back().title, L"Einträge löschen");
    EXPECT_EQ(box.ui.shown.back().icon, MsgIcon::Question);
    EXPECT_TRUE(l.log.lines[7].empty());
    ASSERT_TRUE(RewriteLog(l.log));
  }
  // The session: "No" changes nothing, "Yes" removes records and backups.
  Loaded l = Select(L"Alt (1)", kFunctionEditLog);
  // After the rewrite the session holds the five remaining records. "No" changes nothing and
  // DeleteEntries returns false.
  const std::vector<std::wstring> before = l.log.lines;
  box.ui.AnswerMessage(MsgResult::No);
  EXPECT_FALSE(DeleteEntries(l.log.lines, l.selection));
  EXPECT_EQ(l.log.lines, before);
  box.ui.AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(DeleteEntries(l.log.lines, l.selection));
  EXPECT_EQ(box.ui.shown.back().text,
            L"Sollen die 5 Einträge wirklich entfernt werden?\r\n(Es werden auch die Sicherungen "
            L"der Dateien bzw. Verzeichnisse gelöscht!)");
  for (size_t i = 1; i < 7; ++i) EXPECT_TRUE(l.log.lines[i].empty()) << i;
  // All backups are deleted, so the store directory is gone, and with A's block removed
  // RegSave.INI is gone too.
  EXPECT_FALSE(DirExists(g_settings.BackupPath));
  EXPECT_FALSE(FileExists(RegSavePath()));
  // Sections saved in Backup.INI stay.
  EXPECT_EQ(ReadIniSection(BackupIniPath(), L"S"), (std::vector<std::wstring>{L"k=v"}));
  // Nothing was put back.
  EXPECT_FALSE(FileExists(big));
  EXPECT_FALSE(DirExists(P(L"Prog")));
}

// ---- UndoSession, CheckBackupEmpty -------------------------------------------------------------

TEST_F(UndoTest, UndoSessionRestoresTheNamedSessionOfTheLogFile) {
  // Without a log file there is nothing to search, so UndoSession returns false.
  EXPECT_FALSE(UndoSession(L"Alt (1)"));  // no log yet
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", 1));
  ASSERT_TRUE(DelRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"abc", false));
  const std::string log = test::ReadFileBytes(g_sys.LogFile);

  // An unknown name finds no item and returns false. The match ignores case, so "ALT (1)" finds
  // the session. When the confirmation is then cancelled, UndoSession still returns true and the
  // log file stays byte for byte as before.
  EXPECT_FALSE(UndoSession(L"Unbekannt (9)"));
  box.ui.AnswerConfirm(false);
  EXPECT_TRUE(UndoSession(L"ALT (1)"));
  EXPECT_EQ(test::ReadFileBytes(g_sys.LogFile), log);
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"");

  // Confirmed: the value is back, the rewritten log file has no RV record, and it ends with the
  // restore's AC line naming the item.
  box.ui.AnswerConfirm(true);
  EXPECT_TRUE(UndoSession(L"alt (1)"));
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, L"Software\\Firma", L"Wert", L"-"), L"abc");
  const std::vector<std::wstring> lines = ReadLog().lines;
  EXPECT_FALSE(HasLine(lines, L"RV="));
  EXPECT_EQ(lines.back(), L"AC=Wiederherstellung" + kFF + L"Alt (1)");
  // The session is empty in the undo view now.
  EXPECT_FALSE(UndoSession(L"Alt (1)"));
}

// The store path ends in a backslash, so appending names forms paths inside it.
TEST_F(UndoTest, CheckBackupEmptyRemovesOnlyAnEmptyDirectoryOfTheBackupStore) {
  const std::wstring store = g_settings.BackupPath;  // ends in "\"
  test::MakeDirs(store + L"voll");
  test::WriteFileBytes(store + L"voll\\x.txt", "x");
  test::MakeDirs(store + L"leer");
  // A directory that still holds a file is kept.
  CheckBackupEmpty(store + L"voll\\x.zip");
  EXPECT_TRUE(DirExists(store + L"voll"));
  // The empty directory is removed, and its entry size is booked as freed backup space: the
  // drive's session figure becomes the negative of that size.
  const std::int64_t unit = DirectoryEntrySize(store + L"leer");
  CheckBackupEmpty(store + L"leer\\x.zip");
  EXPECT_FALSE(DirExists(store + L"leer"));
  EXPECT_EQ(g_bilanz[BilanzDriveIndex(store)].sessionBackupOccupied, -unit);
  CheckBackupEmpty(store + L"fehlt\\x.zip");  // nothing there: nothing happens
  EXPECT_TRUE(DirExists(store + L"voll"));
  // An empty folder outside the store is none of its business.
  test::MakeDirs(P(L"B\\leer"));
  CheckBackupEmpty(P(L"B\\leer\\x.zip"));
  CheckBackupEmpty(store + L"..\\..\\B\\leer\\x.zip");
  EXPECT_TRUE(DirExists(P(L"B\\leer")));
}

// ---- crafted records ---------------------------------------------------------------------

// Log lines edited to point a restore or a deletion outside the backup store,
// or onto a target that is not a plain path: each record stays as it is, an ER
// line says why, the report counts it, and nothing outside is moved, unpacked
// or deleted.
class CraftedRecordTest : public UndoTest {
 protected:
  // Builds files and folders outside the store that crafted records will name, and a target
  // directory holding a file. Two genuine backups are also made in the store with ZIPBackup off: a
  // file copy (copy_) and a directory copy (tree_).
  CraftedRecordTest() {
    test::MakeDirs(P(L"Daten\\Ordner"));
    test::WriteFileBytes(P(L"Daten\\wichtig.txt"), "wichtig");
    test::WriteFileBytes(P(L"Daten\\Ordner\\brief.txt"), "brief");
    test::WriteFileBytes(P(L"Daten\\eigenes.zip"), "kein Backup");
    test::MakeDirs(P(L"Ziel"));
    test::WriteFileBytes(P(L"Ziel\\neu.txt"), "neuer");
    // A real backup of the store, used by records whose target is bad.
    g_settings.ZIPBackup = 0;
    test::MakeDirs(P(L"Quelle"));
    test::WriteFileBytes(P(L"Quelle\\neu.txt"), "alt");
    EXPECT_TRUE(DelFile(P(L"Quelle\\neu.txt"), L""));
    copy_ = g_settings.BackupPath + L"neu.txt";
    test::MakeDirs(P(L"Quelle\\Baum"));
    test::WriteFileBytes(P(L"Quelle\\Baum\\neu.txt"), "alt");
    test::WriteFileBytes(P(L"Quelle\\Baum\\zwei.txt"), "zwei");
    EXPECT_TRUE(DelDir(P(L"Quelle\\Baum"), false));
    tree_ = g_settings.BackupPath + L"Baum";
    EXPECT_TRUE(FileExists(copy_));
    EXPECT_TRUE(DirExists(tree_));
    ::DeleteFileW(g_sys.LogFile.c_str());
    // The entry named "Varnix" is left out of the sandbox snapshots.
    snapshotSkip_ = {L"Varnix"};
  }

  // Puts the records under a DA line and the session "Alt (1)", so selecting that session selects
  // them all.
  std::vector<std::wstring> Lines(std::initializer_list<std::wstring> records) {
    std::vector<std::wstring> lines{L"DA=13.12.2026", L"SN=Alt (1)"};
    lines.insert(lines.end(), records);
    return lines;
  }
  // An FD record of seven fields with fixed sizes. Only target, kind ("C" copy, "Z" zip) and
  // backup path vary.
  std::wstring FD(const std::wstring& target, const std::wstring& kind, const std::wstring& backup) {
    return test::LogLine(L"FD", {target, L" 5 ", L" 4096 ", kind, backup, L" 5 ", L" 4096 "});
  }
  std::wstring PD(const std::wstring& target, const std::wstring& backup) {
    return test::LogLine(L"PD", {target, L" 1 ", L" 5 ", L" 8192 ", backup, L" 5 ", L" 8192 "});
  }
  // Counts ER lines of the given action that have exactly two fields and whose reason says the
  // record stays unchanged. That is the form written for a record that failed the path check.
  size_t ErrorLines(const std::vector<std::wstring>& lines, std::wstring_view action) {
    size_t n = 0;
    for (const std::wstring& line : lines) {
      const LogRecord r = ParseLogLine(line);
      if (r.code == L"ER" && r.fields.at(0) == action && r.fields.size() == 2 &&
          r.fields[1].find(L"Der Eintrag bleibt unverändert.") != std::wstring::npos)
        ++n;
    }
    return n;
  }

  std::wstring copy_, tree_;
  std::vector<std::wstring> snapshotSkip_;
};

TEST_F(CraftedRecordTest, RestoreActsOnlyOnCheckedPaths) {
  // Starts inside the store but leaves it through "..".
  const std::wstring outside = g_settings.BackupPath + L"..\\..\\Daten\\wichtig.txt";
  std::vector<std::wstring> lines = Lines({
      // backups outside the store: a copy, a zip, a directory, one through ".."
      FD(P(L"Wo\\wichtig.txt"), L"C", P(L"Daten\\wichtig.txt")),
      FD(P(L"Wo\\eigenes.txt"), L"Z", P(L"Daten\\eigenes.zip")),
      PD(P(L"Wo\\Ordner"), P(L"Daten\\Ordner")),
      FD(P(L"Wo\\x.txt"), L"C", outside),
      // targets that are not plain: a wildcard, "..", a device; a protected place
      FD(P(L"Ziel\\*.txt"), L"C", copy_),
      FD(P(L"Ziel\\..\\Ziel\\neu.txt"), L"C", copy_),
      FD(P(L"Ziel\\NUL"), L"C", copy_),
      PD(g_sys.WindowsDir, tree_),
      PD(P(L"Ziel\\*"), tree_),
  });
  const std::vector<std::wstring> before = lines;
  // Snapshots of the sandbox and of the store. Neither may change, whatever the nine records name.
  const test::TreeSnap snap = test::SnapshotTree(box.dir.Path(), snapshotSkip_);
  const test::TreeSnap store = test::SnapshotTree(g_settings.BackupPath);
  const LogTree tree = BuildLogTree(lines, kListByDate, kFunctionUndo);
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(Restore(lines, SelectionOf(tree, FindTreeItem(tree, L"Alt (1)"))));

  EXPECT_EQ(test::TreeDifferences(snap, test::SnapshotTree(box.dir.Path(), snapshotSkip_)),
            std::vector<std::string>{});
  EXPECT_EQ(test::TreeDifferences(store, test::SnapshotTree(g_settings.BackupPath)),
            std::vector<std::string>{});
  // All nine records stay as they are, nine ER lines say why, and the report counts nine records
  // not restored.
  for (size_t i = 2; i < before.size(); ++i) EXPECT_EQ(lines[i], before[i]) << i;
  EXPECT_EQ(ErrorLines(lines, L"Wiederherstellung"), 9u);
  EXPECT_TRUE(Report().text.starts_with(L"9 der markierten Aktionen wurden nicht wiederhergestellt!"))
      << WideToUtf8(Report().text);
}

// Three records whose backups lie outside the store, and one genuine record with the copy in the
// store. DeleteEntries is confirmed with "Yes".
TEST_F(CraftedRecordTest, DeleteEntriesDeletesOnlyBackupsOfTheStore) {
  std::vector<std::wstring> lines = Lines({
      FD(P(L"Wo\\wichtig.txt"), L"C", P(L"Daten\\wichtig.txt")),
      PD(P(L"Wo\\Ordner"), P(L"Daten\\Ordner")),
      FD(P(L"Wo\\x.txt"), L"C", g_settings.BackupPath + L"..\\..\\Daten\\eigenes.zip"),
      FD(P(L"Quelle\\neu.txt"), L"C", copy_),
  });
  const test::TreeSnap snap = test::SnapshotTree(box.dir.Path(), snapshotSkip_);
  const LogTree tree = BuildLogTree(lines, kListByDate, kFunctionEditLog);
  box.ui.AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(DeleteEntries(lines, SelectionOf(tree, FindTreeItem(tree, L"Alt (1)"))));

  // Nothing outside the store is deleted. The three crafted records stay, each with an ER line for
  // "Eintrag löschen". The genuine record is emptied, and its copy is deleted.
  EXPECT_EQ(test::TreeDifferences(snap, test::SnapshotTree(box.dir.Path(), snapshotSkip_)),
            std::vector<std::string>{});
  EXPECT_FALSE(lines[2].empty());
  EXPECT_FALSE(lines[3].empty());
  EXPECT_FALSE(lines[4].empty());
  EXPECT_TRUE(lines[5].empty());  // the genuine record went with its backup
  EXPECT_FALSE(FileExists(copy_));
  EXPECT_EQ(ErrorLines(lines, L"Eintrag löschen"), 3u);
}


// An empty section (a WIN.INI section the system cleanup finds empty) comes back
// as an empty header, beside a section with keys.
TEST_F(UndoTest, EmptyAndFullIniSectionsComeBack) {
  // One empty section and one section with a key. DelIniSection is given bracketed, upper-case
  // names, and afterwards the file has no section names left.
  const std::wstring ini = P(L"WIN.INI");
  test::WriteFileBytes(ini, "[Leer]\r\n[Alt]\r\nPfad=C:\\Weg\\alt.exe\r\n");
  ASSERT_TRUE(DelIniSection(ini, L"[LEER]"));
  ASSERT_TRUE(DelIniSection(ini, L"[ALT]"));
  EXPECT_TRUE(ReadIniSectionNames(ini).empty());

  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(L"Alt (1)"));
  EXPECT_TRUE(Report().text.starts_with(L"Die markierten Aktionen wurden wiederhergestellt!"))
      << WideToUtf8(Report().text);
  // Names are compared upper-cased and sorted, so neither the case nor the order in which the
  // restores wrote them matters.
  std::vector<std::wstring> names;
  for (const std::wstring& n : ReadIniSectionNames(ini)) names.push_back(Upper(n));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ALT", L"LEER"}));
  EXPECT_EQ(ReadIniString(ini, L"Alt", L"Pfad", L"-"), L"C:\\Weg\\alt.exe");
}

}  // namespace
}  // namespace vx
