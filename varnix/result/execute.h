#pragma once
// Executing a result: carrying out the marked and shown entries of the result
// list (resultlist.h) through the deletion operations (deleteops.h), each of
// which makes its backup, books the freed space and writes its log record.
//
// Two levels:
//   ExecuteResult         the per-kind loop alone; no question, no AC record, no
//                         report. Scripts call it after writing their own record.
//   ConfirmAndExecute...  what "&Weiter >>" of the result window does: asks
//                         (AskDelete), writes the function's AC record, runs
//                         ExecuteResult (archiving: into the archive directory,
//                         zipped), puts DoBackUp back and reports "Fertig!" with
//                         the occupied bytes freed.
#include <functional>
#include <string>

namespace vx {

// FunctionState codes of the functions whose results are executed here.
inline constexpr int kFunctionDeleteApp = 0;
inline constexpr int kFunctionMoveApp = 1;
inline constexpr int kFunctionArchiveApp = 2;
inline constexpr int kFunctionUnnecessaryFiles = 3;
inline constexpr int kFunctionDuplicates = 4;
inline constexpr int kFunctionWindowsCleanup = 5;
inline constexpr int kFunctionFonts = 12;

// Carries out every entry with Marked = 1 and Shown = 1, from index 0 upwards
// (so an application directory at index 0 goes first and the entries below it
// find nothing left to delete). Per kind:
//   0 directory        DelDir with backup
//   1 file, 2 library  DelFile
//   3 shortcut         DelFile(ExpandLinkPath(full), "Verknüpfung")
//   4 submenu          DelDir(ExpandLinkPath(full)) when the folder is empty;
//                      a folder that still holds anything is left alone
//   5 INI file         DelFile(full, "INI-Datei")
//   6 INI section      DelIniSection(full, Extra)
//   7 INI entry        ".ini" file: DelIniEntry(Extra, key, value) with key and
//                      value the trimmed parts of Content around its first "="
//                      (no "=": all of Content is the key); other files:
//                      DelIniLine(number from Extra's sixth character on,
//                      Content, full)
//   8 registry value   DelRegValue(root and subkey of Path, Extra, Content)
//   9 registry key     DelRegKey(root and subkey of Path + "\" + Name)
//  10 TrueType font    the font is unloaded from the running system first (a
//                      loaded font file cannot be deleted), then DelFile; a
//                      file that stays is loaded again. A registered font also
//                      loses its registration values (DelRegValue, recorded, so
//                      the undo brings them back with the file).
// Failures of single entries are the deletion operations' business (ER records
// and messages); the loop goes on with the next entry. Between entries pending
// events run and the loop stops when CancelRequested is set (the progress
// window's Stop, or Cancel when the backup directory could not be made); the
// progress bar follows the entries when a progress window is open. After the
// last entry, when a registered font was deleted, the font change is announced
// to all top-level windows once.
void ExecuteResult();

// What ConfirmAndExecuteResult did.
enum class ExecuteOutcome {
  kNothingMarked,  // no entry both marked and shown: window closed, nothing asked
  kCancelled,      // the user cancelled the confirmation: nothing changed
  kExecuted,       // confirmed, carried out and reported
  kNotRecorded,    // confirmed, but the AC record could not be written: nothing
                   // was executed (the user was told)
};

// "&Weiter >>" of the result window, for g_run.FunctionState:
//  - nothing marked and shown: closeWindow(), done;
//  - otherwise (except moving, which asks for itself) AskDelete with "Möchten
//    Sie die gewählten Dateien und Einträge wirklich <title>?", caption "Sind
//    Sie sicher?" and the button "<Verb>!" (backup box hidden when archiving);
//    on cancel return at once, the window stays;
//  - closeWindow(), snapshot of the balance, then by function (a record that
//    cannot be written stops the action before anything is deleted):
//      0 "AC=Anwendung löschen|TargetPath", 3 "Unnötige Dateien löschen",
//      4 "Duplikate löschen", 5 "Windows aufräumen", 12 "Schriftarten löschen":
//        the record, then ExecuteResult;
//      2 "AC=Archivieren|TargetPath": backup directory = ArchivPath, ZIPBackup
//        and DoBackUp on, every file zipped whatever its size (SetZipEveryFile),
//        progress window "Anwendung wird archiviert...",
//        ExecuteResult; all three settings go back afterwards, whatever happens;
//      1 the move handler (SetMoveApplicationHandler);
//      any other function: nothing;
//  - DoBackUp back to its value from before the confirmation, and the report
//    "Aktion "<Verb>" abgeschlossen!" (title "Fertig!") with the occupied bytes
//    freed and taken by backups.
// closeWindow may be empty.
ExecuteOutcome ConfirmAndExecuteResult(const std::function<void()>& closeWindow);

// Moving an application has its own execution (confirmation, records and all);
// the apps module installs it at start-up. Without one, function 1 executes
// nothing.
void SetMoveApplicationHandler(std::function<void()> handler);

// The report text of step "Fertig!": "Aktion "<verb>" abgeschlossen!", then,
// when freed or backupChange is not 0, two line breaks and "<freed> Bytes
// freigemacht", and when backupChange is not 0 ",", a line break and
// "<-backupChange> Bytes von Sicherungskopien belegt" (numbers as "#,0").
// A stopped run says "Aktion "<verb>" abgebrochen!" and that the other marked
// entries were not carried out, with the same figures.
std::wstring ExecuteReportText(const std::wstring& verb, long long freed, long long backupChange,
                              bool stopped = false);

}  // namespace vx
