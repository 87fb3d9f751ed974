#pragma once
// The undo engine. It works on the log's lines as the log window holds them in
// memory (LogText::lines of actionlog.h): it gives every record the texts the
// window shows, arranges the lines as the window's tree, puts back what records
// describe from the backup store, and deletes records together with their
// backups. A restored or deleted record is set to empty text and its own DA, SN,
// AC and ER lines are appended; the window writes the list back (RewriteLog)
// when it closes, which drops the emptied lines.
//
// What a restore puts back, by record (fields as in deleteops.h):
//   FD  the file from its zip archive or copy; the archive is deleted, the copy
//       moved back
//   PD  the tree from its zip archive or directory copy (contents moved back)
//   IE  the key with its former value (INI form), or the text line inserted
//       before the line that now has its number (line form)
//   IS  the section from Backup.INI, which loses it
//   RV  the value: with its type and every byte from the typed fifth field when
//       the record has one, otherwise as a string of the fourth field
//   RK  the key tree from its RegSave.INI block, which is removed
//
// Three rules hold for every record:
//   - Nothing present is overwritten unasked. When the file, tree, INI key or
//     section, or registry value the record puts back already exists with other
//     content, the user is asked (Yes replaces, No keeps everything as it is). A
//     replaced file stays aside until the restored one is in place, so a failed
//     restore gives it back; once the restore worked it goes into the backup
//     store as a copy with an FD record of its own, so that it can be put back.
//   - Paths of a record are checked before anything is done (pathguard.h): the
//     target must be a plain canonical path, the backup must lie in the backup
//     store. A record that fails the check stays, with an ER line saying why.
//   - The backup goes only when the item is back: a restore that fails keeps
//     the record and its backup (archive, copy, Backup.INI section, RegSave.INI
//     block) for a later attempt, and appends "ER=Wiederherstellungÿ<reason>".
//   - The report says when records stayed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/actionlog.h"
#include "varnix/log/logformat.h"

namespace vx {

// FunctionState values of the log window's three functions.
inline constexpr int kFunctionEditLog = 6;
inline constexpr int kFunctionUndo = 7;
inline constexpr int kFunctionRestoreArchive = 13;

// ---- record texts ---------------------------------------------------------------

struct ItemTexts {
  std::wstring item;    // the tree's caption of the record
  std::wstring detail;  // the window's detail box (lines separated by CR LF)
  bool restorable = false;
};

// Restorable: FD when its backup path is not empty and a file is there; PD when
// its backup path is not empty and a directory or file is there; IE, IS, RV
// always; RK unless its block field is present and empty (no backup was made);
// nothing else. With functionState kFunctionUndo a file or directory record whose
// backup is missing gets " (fehlt!)" and "Sicherung/Kopie nicht vorhanden!".
// Codes without a text of their own (DA, SN, unknown ones) give the line itself.
ItemTexts ItemText(std::wstring_view line, int functionState);
// With g_run.FunctionState.
ItemTexts ItemText(std::wstring_view line);
bool IsRestorable(const LogRecord& record);

// ---- the log tree -------------------------------------------------------------------

inline constexpr size_t kNoLine = static_cast<size_t>(-1);

// One item of the tree, listed depth first: the items below an item follow it
// and have a greater level.
struct LogTreeItem {
  std::wstring text;
  size_t line = kNoLine;  // log line the item carries; kNoLine for type groups
  int level = 0;          // 0 = top level
  bool group = false;
  // "C" group; records: "D" file or directory, "U" restore, "M" move,
  // "A" archive, "B" any other.
  wchar_t image = L'B';
};
using LogTree = std::vector<LogTreeItem>;

// List modes of the window.
inline constexpr int kListByDate = 0;
inline constexpr int kListBySession = 1;
inline constexpr int kListByType = 2;
inline constexpr int kListArchived = 3;

// Empties repeated date and session lines as the window does after loading: a
// DA (SN) line directly after another empties the earlier one; a DA line of the
// same day as the last one is emptied (and otherwise forgets the last session);
// an SN line equal to the last one is emptied.
void TidyLogLines(std::vector<std::wstring>& lines);

// The window's tree of the lines in a list mode, for the function that opened
// the window (while kFunctionUndo runs, AC records and records that cannot be
// restored are left out; kFunctionRestoreArchive uses kListArchived). Groups
// left empty at the end are removed as the window does.
LogTree BuildLogTree(const std::vector<std::wstring>& lines, int listMode, int functionState);

// Index of the first item whose text equals text (case-insensitive); kNoLine
// when none.
size_t FindTreeItem(const LogTree& tree, std::wstring_view text);

// A DA line's date in the user's long date format; the text as it stands when it
// is not a date.
std::wstring LongDateOfLog(std::wstring_view shortDate);

// What the window's detail box shows for an item: a record's detail text; for a
// group "1 Eintrag" or "<n> Einträge" (the records below it), and for a date
// group a line break, "Zeitpunkt: " and the date as the log has it.
std::wstring ItemDetail(const LogTree& tree, size_t item, const std::vector<std::wstring>& lines,
                        int functionState);

// A group of the archived-applications list: it carries an "Archivieren" AC line.
bool IsArchiveGroup(const LogTree& tree, size_t item, const std::vector<std::wstring>& lines);

// The search of the window: the first item after `after` in tree order whose log
// line contains term (case-insensitive, anywhere in the raw line); items without
// a line (type groups) never match. after kNoLine searches from the first item.
// No wrap-around: kNoLine when nothing follows that matches.
size_t FindNextItem(const LogTree& tree, const std::vector<std::wstring>& lines, size_t after,
                    std::wstring_view term);

// The item that carries the line; kNoLine when none (or line is kNoLine).
size_t FindItemOfLine(const LogTree& tree, size_t line);

// ---- restoring and deleting ------------------------------------------------------------

// What the user selected: the item's own line (a group's DA, SN or AC line, or
// the record itself), its text in the tree, and the lines of all leaf items
// below it in tree order (none when the item is a leaf).
struct UndoSelection {
  size_t line = kNoLine;
  std::wstring text;
  std::vector<size_t> leaves;
};
UndoSelection SelectionOf(const LogTree& tree, size_t item);
// Does the selection hold a restorable record?
bool SelectionRestorable(const std::vector<std::wstring>& lines, const UndoSelection& selection);

// Asks ("Sind Sie sicher?", session name editable), restores every record of the
// selection in order and reports ("Fertig!"). Appends "DA=<today>",
// "SN=<SessionText()>" (no new session number) and "AC=Wiederherstellungÿ<item
// text>" to lines. False when the user cancelled (lines untouched).
bool Restore(std::vector<std::wstring>& lines, const UndoSelection& selection);

// Asks ("Einträge löschen"), then empties the selection's lines, deleting the
// backups of FD and PD records and the RegSave.INI blocks of RK records
// (Backup.INI sections of IS records are kept). False when the user said No.
bool DeleteEntries(std::vector<std::wstring>& lines, const UndoSelection& selection);

// For scripts: in the undo view of the lines (by date, kFunctionUndo), finds the
// first item whose text equals name (case-insensitive) and restores it with its
// confirmation. False when no item matches. changed tells whether lines changed
// (the caller then rewrites the log). Tidies the lines first.
bool UndoSession(LogText& log, std::wstring_view name, bool& changed);
// The same on the log file, which is rewritten when something was restored.
// False when there is no log or no such item.
bool UndoSession(std::wstring_view name);

// Removes the directory part of backupPath when it exists and is empty (booked
// as freed backup space).
void CheckBackupEmpty(std::wstring_view backupPath);

// Puts a text line back into a file as line lineNumber (1-based): after the
// (lineNumber - 1)-th line end, at the start for 1 or less, at the end when the
// file has fewer lines. Line ends are LF with or without CR, as the deletion
// counts them; the inserted line ends like the file's lines do (CR LF when the
// file has none). False when the file cannot be read or written or the text has
// no Windows-1252 form.
bool InsertLine(long long lineNumber, std::wstring_view text, std::wstring_view file);

}  // namespace vx
