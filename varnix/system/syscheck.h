#pragma once
// "System aufräumen": the traces uninstalled programs leave in Windows, as
// result entries (AddEntry), phase by phase:
//   1. Start-menu and desktop shortcuts whose references are missing, and
//      folders that hold only such shortcuts or none (ScanLinkFolders);
//   2. WIN.INI sections (not the standard ones) that are empty or whose path
//      references are all missing;
//   3. INI files of the Windows directory (not WIN.INI, SYSTEM.INI) that are
//      empty or name only missing paths;
//   4. font files of the fonts, Windows and system directories that the font
//      registration does not name (CheckUnusedFonts);
//   5. drivers (*.DRV) of the system directory that neither WIN.INI, SYSTEM.INI
//      nor any registry string value mentions, together with the registry
//      values that name missing files (CheckRegistry).
// Missing paths count only on fixed drives: a reference to a floppy, CD-ROM or
// network path may simply be unavailable right now. A Stop ends the check after
// the current phase; what was found stays.
#include <string>
#include <string_view>

namespace vx {

// The whole check with the progress window "System wird geprüft..." and its
// six steps. The caller (RunCleanupFunction) has emptied the result list and set
// FunctionState 5 and the archived directories.
void RunSystemCheck();

// Phase 1: shortcuts with a missing reference as kind-3 entries (name, folder
// profile-relative, the missing reference), folders of such shortcuts only or of
// none, without subfolders, as kind-4 entries.
void CheckShortcuts();
void CheckWinIniSections();
void CheckOtherIniFiles();
void CheckDrivers();

// Takes the first path out of an INI text: it starts at the drive letter before
// the first ":\" and runs up to (not including) the first of , ; = " ^ / after
// it, trimmed; rest is the text from that character on, trimmed (empty when none
// follows). Without ":\" in text nothing changes and the result is false.
bool SplitIniPath(std::wstring_view text, std::wstring& path, std::wstring& rest);

// 0: the line names no path (no ":\"). Otherwise its paths one after the other:
// an existing file or directory is fine; a missing one with an extension (a "."
// in its last four characters) or of at most three characters is missing; one
// without extension is fine when it exists with ".EXE" appended. The first
// missing path gives -1 and is returned in missing; all fine gives 1.
int CheckLinePaths(std::wstring_view line, std::wstring& missing);

// The drive of the path ("C:" from its first two characters) is a fixed disk.
bool IsFixedDrivePath(std::wstring_view path);

}  // namespace vx
