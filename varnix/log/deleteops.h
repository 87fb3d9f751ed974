#pragma once
// The deletion operations. Nothing in Varnix deletes anything except through
// these. Each one, in this order:
//   1. checks that the log record it will write can be written faithfully
//      (CanWriteLog: every character has a 1252 code, no field separator or line
//      break in a field, the log can be opened);
//   2. makes the backup (files and directories when DoBackUp is on, INI sections
//      and registry keys as stated below) and checks it: an archive must list the
//      whole tree with every length and attribute, a copy must match the
//      original, a registry block must read back as the same tree;
//   3. deletes the item and books the freed space (bilanz.h);
//   4. writes the log record.
// If step 1 or 2 fails, the item is kept and an ER record tells why (the record
// is written with every character the log cannot hold shown as "?"). If the
// deletion fails, a backup made for it is removed again and ER is written. If
// the record cannot be written after all (the disk filled up in between), the
// item is put back from its backup. So a deleted item always has its record and,
// when a backup was asked for, its backup.
//
// Log records written (fields in order; see logformat.h for the line format):
//   FD  path, size, occupied, kind ("Z" zip, "C" copy, "" none), backup path,
//       backup size, backup occupied
//   PD  path, files, size, occupied, backup (archive, copy directory or ""),
//       backup size, backup occupied
//   IE  INI form: file (or "WIN.INI" for the Windows INI), section, key, the
//       value as the file held it
//   IE  line form: file, line number, the removed line as the file held it
//   IS  file, section, name of the section in Backup.INI
//   RK  root abbreviation, subkey, block name in RegSave.INI ("" without backup)
//   RV  root abbreviation, subkey, value name, the caller's text of the data,
//       typed data (regsave.h: type and every byte, "D00000001", "TText", ...)
//   ER  action, message. Actions: "Datei sichern", "Datei löschen",
//       "Verzeichnis sichern", "Verzeichnis löschen", "INI-Eintrag löschen",
//       "Zeile löschen", "INI-Abschnitt sichern", "INI-Abschnitt löschen",
//       "Registry-Schlüssel sichern", "Registry-Schlüssel löschen",
//       "Registry-Eintrag löschen"; a message ending in "(Protokolleintrag nicht
//       möglich)" means the item was kept because its record could not be written.
// RK's third and RV's fifth field are additions: readers that know only the
// first fields read these records as before.
//
// What putting an item back takes (the undo engine):
//   FD "Z"  UnzipTo(backup, path, "", false): the one entry, with time and
//           attributes; then DelFile(backup, "-", true).
//   FD "C"  ShellMove(backup, path, FOF_NOCONFIRMMKDIR): the copy carries time and
//           attributes.
//   PD zip  UnzipTo(backup, path, "*.*", true): the tree, empty folders included.
//   PD copy ShellOp(FO_MOVE, backup + "\*.*", path, FOF_NOCONFIRMMKDIR, false),
//           then the empty copy folder is removed (an empty tree's copy has
//           nothing to move: only path is made again).
//   IE      INI form: WriteIniString(file, section, key, value), "WIN.INI" meaning
//           WindowsDir\WIN.INI; line form: the text and CR LF inserted after the
//           (number - 1)-th line end (LF, with or without CR).
//   IS      the section of Backup.INI read whole (no size cut), written back as
//           the section of file, then removed from Backup.INI.
//   RV      DecodeTypedRegData(field 5) written with WriteRegValueData; field 4
//           as a string only for records without field 5.
//   RK      RestoreRegKey(RegSaveBlockOfRecord(fields)); the block is removed
//           (DeleteRegSaveBlock) only when that returned kRegRestored.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vx {

// Deletes one file. label "-": no backup and no record (the file is removed and
// booked only); any other label enables both, and is refused for the program's
// own files (directly in the program directory). isBackup books the removal in the
// backup counters (used when a backup file itself is removed). True when the
// file is gone; false when it did not exist or was kept.
//
// Backup (DoBackUp on, label not "-"): a file of more than 1000 bytes whose name
// does not end in ".zip" is packed into ZipBackupName when ZIPBackup is on;
// otherwise, or when packing failed, it is copied to CopyBackupName. Both keep
// content, time and the read-only, hidden and system attributes; the file's own
// attributes are cleared only to delete it.
bool DelFile(std::wstring_view path, std::wstring_view label, bool isBackup = false);
// While on, ZIPBackup packs every file whatever its size (archiving an
// application keeps everything as zip archives, shortcuts included).
void SetZipEveryFile(bool on);

// Every path is checked and made canonical first (pathguard.h); refused text
// and protected places are told to the user ("Löschen verweigert") and written
// as ER, and nothing is deleted. Records name the canonical path.
//
// Deletes a directory tree. Never a protected place (pathguard.h: a drive root,
// the Windows, system, program, profile, backup or archive directory, or a
// folder that holds one of them). With DoBackUp on and noBackup false the tree is
// packed into ZipBackupName(last component) (ZIPBackup on, at least one file,
// more than 0 bytes; empty subdirectories are kept as entries) or copied to the
// directory CopyBackupName(last component). If the shell's deletion fails
// part-way, ER and the PD record with the backup are written, so that the part
// that is gone can be put back.
bool DelDir(std::wstring_view path, bool noBackup, bool isBackup = false);

// Removes one key from an INI file; section may carry brackets, key may carry
// "=..." (only the trimmed text before "=" counts). An empty file, the bare name
// "WIN.INI" or the path of WindowsDir\WIN.INI mean the Windows INI (record field
// "WIN.INI"; unless noBroadcast the change is announced to all windows). The
// record keeps the value as the file held it, quotes included and never cut
// (value, the caller's reading of it, is not needed for that). Nothing happens
// when the key does not exist.
bool DelIniEntry(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                 bool noBroadcast, std::wstring_view file);

// Removes one line of a text file (not an ".ini" file: its record would read as
// an INI entry): the line lineNumber (1-based) when it equals lineText (case-
// insensitive), otherwise the first line that does. The rest of the file stays
// byte for byte. The record holds the line's number and text as they were, so
// that inserting the text before that line (after line number - 1 line ends)
// puts it back. Lines end at LF (CR LF or a lone LF); a last line without line
// end is removed without the line end before it.
bool DelIniLine(long long lineNumber, std::wstring_view lineText, std::wstring_view file);

// Removes a whole INI section after copying its key lines into Backup.INI under
// a free name (the first of section, section1 .. section9999 that no section of
// Backup.INI begins with); done whether or not DoBackUp is on. Nothing happens
// when the file has no such section.
bool DelIniSection(std::wstring_view file, std::wstring_view section);

// Deletes a key with all its subkeys (on every platform), after saving it into
// RegSave.INI when DoBackUp is on; then removes parents left empty. Returns the
// platform's error code: 0 deleted, ERROR_FILE_NOT_FOUND when there was no such
// key (nothing recorded), another code when it was kept (ER written) or only
// partly deleted (ER and RK written).
LONG DelRegKey(HKEY root, std::wstring_view subkey);

// Deletes one value; data is the caller's text of it for the record's fourth
// field. The record's fifth field carries the value's type and every byte, read
// from the registry. noLog: no record and no removal of empty parents. False
// when the value did not exist or was kept.
bool DelRegValue(HKEY root, std::wstring_view subkey, std::wstring_view valueName,
                 std::wstring_view data, bool noLog);

// ---- shell file operations with balance booking --------------------------------------

// mode 1 move, 2 copy, 3 delete (the shell's FO_ numbers); flags are the shell's
// FOF_ bits (16 no confirmations, 512 create target folders without asking: the
// target folder of a pattern, or the folder of a single target, is created
// before the shell runs);
// the shell's own error boxes are replaced by "Fehler <n> aufgetreten!" through
// the Ui. from may be a pattern ("<dir>\*.*"). Trailing backslashes are removed.
// Returns 0, the shell's error code, or -1 when the user aborted. Booking:
//   copy:   what the target gained, on the target's drive (isBackup counters);
//   move:   what the target gained (session counters), what the source held
//           taken off the source's drive (isBackup counters);
//   delete: what from held, as removed (isBackup counters).
int ShellOp(int mode, std::wstring_view from, std::wstring_view to, unsigned flags, bool isBackup);
// Moves one file; books the destination in the session counters and the source
// as removed in the backup counters (the undo moves backup copies back).
int ShellMove(std::wstring_view from, std::wstring_view to, unsigned flags);
// ShellOp(2, source + "\*.*", target, 512, session counters).
int CopyDirTree(std::wstring_view source, std::wstring_view target);

// For tests: called with the path of every copy backup (file or directory)
// right after it was made and before it is checked, so that a test can damage
// it there. An empty function: none.
void SetCopyBackupHook(std::function<void(const std::wstring&)> hook);

// ---- helpers shared with the undo engine -------------------------------------------

// The text with every character the log cannot hold (no 1252 code, the field
// separator, CR, LF) replaced by "?": for ER messages, never for records the
// undo reads.
std::wstring LoggableText(std::wstring_view text);
// Appends "ER=<action>ÿ<message>" (message through LoggableText).
bool WriteErrorRecord(std::wstring_view action, std::wstring_view message);

// Sends a change notification (WM_WININICHANGE, WM_FONTCHANGE, ...) with that
// lParam to all top-level windows, passing over hung ones.
void BroadcastChange(unsigned message, LPARAM lParam);
// Tells all top-level windows that WIN.INI changed.
void BroadcastWinIniChange();

// Byte counts of a file, a directory tree or the matches of a pattern.
struct PathUsage {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t allocated = 0;
  bool any = false;  // something exists there
};
PathUsage MeasurePath(std::wstring_view path);

}  // namespace vx
