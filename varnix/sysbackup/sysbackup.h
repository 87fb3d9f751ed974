#pragma once
// System backup: the files that define a Windows 95/98 system (the two registry
// files, the main INI files, the DOS start files) plus files the user adds,
// saved into one zip archive per backup in ProgramDir\SysSave\, and the return
// to such a state.
//
// A backup archive holds each file under its bare name. A running Windows
// cannot overwrite these files, so a restore unpacks the archive into a
// temporary directory and leaves two ways to put them in place:
//   - WinINIT.INI in the Windows directory, section [Rename]: lines
//     "<target> = <source>" move the unpacked copy over the live file, and
//     "NUL= <path>" deletes a path. Windows (wininit.exe; Wine's wineboot)
//     carries the list out at its next start, without asking, and then renames
//     the file away;
//   - C:\OLDSYS.BAT, the same steps as MS-DOS commands for doing it by hand.
// Because the rename list is executed unasked, every source in it is a file
// that was just unpacked from the chosen archive into the temporary directory,
// and the archive is refused as a whole (nothing unpacked, nothing written)
// when any entry is not the bare name of one of the backup's files.
//
// Settings in section [SysSave] of the settings file: StdFlags (bit 2^(i-1) for
// standard file i, default 4095) and UserFiles1, UserFiles2, ... (full paths,
// the list ends at the first missing number).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/zipformat.h"

namespace vx {

struct SysSaveFile {
  std::wstring name;  // as listed ("System.Dat", or the user file's name)
  std::wstring dir;   // no trailing "\" ("C:" for the DOS files)
  bool user = false;
  std::wstring Path() const { return dir + L"\\" + name; }
};

struct SysSaveSelection {
  int stdFlags = 4095;
  std::vector<std::wstring> userFiles;  // full paths
  bool operator==(const SysSaveSelection&) const = default;
};

inline constexpr int kStandardFileCount = 9;

// The root of drive C, where the DOS start files and OLDSYS.BAT live ("C:").
// Tests point it at a scratch drive.
std::wstring SysSaveDosRoot();
void SetSysSaveDosRoot(std::wstring root);

// ProgramDir\SysSave\ (with trailing "\").
std::wstring SysSaveDir();

// Standard files 1-9 in their order, then the user files.
std::vector<SysSaveFile> SysSaveFiles(const std::vector<std::wstring>& userFiles);
// Row index (0-based) of SysSaveFiles: does that file take part (selected and existing)?
bool TakesPart(const SysSaveFile& file, size_t index, int stdFlags);
std::vector<SysSaveFile> ParticipatingFiles(const SysSaveSelection& selection);

SysSaveSelection LoadSysSaveSelection();
// Deletes section [SysSave] and writes it anew.
void SaveSysSaveSelection(const SysSaveSelection& selection);

struct SysBackup {
  std::wstring name;      // file name without ".ZIP"
  std::wstring path;      // full path of the archive
  std::wstring dateTime;  // the file's local date and time, as shown
  int ageDays = 0;        // whole days between the file's date and today
};
// The ".ZIP" files of SysSaveDir, in listing order.
std::vector<SysBackup> ListSysBackups();

// Asks for a name and saves a backup (input box, name check, overwrite
// question). preset: the name a script supplied, empty for "Sicherung". True
// when an archive was written.
bool SaveSystem(const SysSaveSelection& selection, std::wstring_view preset);
// Asks, then deletes the archive (no backup, no record) and the backup
// directory with it when that is left empty.
bool DeleteSysBackup(const SysBackup& backup);

// What a restore ended with; the window acts on it.
enum class RestoreOutcome {
  Cancelled,       // the user stopped at a question
  PendingDeleted,  // an older WinINIT.INI was deleted; the restore can start again
  PendingKept,     // an older WinINIT.INI stays: restore and temp field disabled
  BadTempDir,      // the temp field was reset to "C:\SysSave"; focus it
  TempInUse,       // the user declined a non-empty temp directory; focus the field
  Failed,          // refused or failed archive, nothing written (the user was told)
  Prepared,        // files unpacked, WinINIT.INI and OLDSYS.BAT written; restart later
  Restart,         // as Prepared, and the user asked for the restart now
};
// tempField is the temporary-directory field; a bad one is reset.
RestoreOutcome RestoreSystem(const SysBackup& backup, std::wstring& tempField,
                             const SysSaveSelection& selection);

// ---- the parts of a restore, for tests ---------------------------------------------

// Checks the archive's entries against the backup's files: every entry must be
// a file whose name is the bare name of a standard or user file, each at most
// once. Empty when acceptable, otherwise the German reason.
std::wstring CheckRestoreEntries(const std::vector<ZipEntry>& entries,
                                 const std::vector<SysSaveFile>& known);

struct RestoreScripts {
  std::wstring winInit;  // WinINIT.INI
  std::wstring oldSys;   // OLDSYS.BAT
};
// The two files' text (CR LF lines) for the files to restore; temp ends with "\".
RestoreScripts BuildRestoreScripts(const std::vector<SysSaveFile>& files, const std::wstring& temp);

}  // namespace vx
