#pragma once
// What the window "Datei-Info" shows about one file, built without a window:
// the panel text, the show mode and caption of its show button, the library
// list, and the other file of a back-and-forth pair (a shortcut's target). The
// window (ui/fileinfo.h) draws the symbols and runs the button.
//
// Panel lines (joined by CR LF; an empty line where the layout has a gap):
//   "Datei: " long path; "Alias:  " short path when it differs (ignoring case)
//   ""; "Größe: " n " Bytes"; "Belegt: " n " Bytes"; "Datum: " date
//   "Installationszähler: " n when HLM ...\SharedDlls names the path
//   then by type (the last three characters of the path, upper-cased):
//   association ("Verknüpft mit:" and the program's long path, not for EXE and
//   SCR), shortcut ("Verweis auf: " target and the target's version lines),
//   screen saver, executable ("Windows-<Wort> (16|32 Bit)" and version lines,
//   the imported libraries into the list), TrueType font (full name, copyright,
//   family), bitmap and other Windows font files.
// A path that names no existing file shows its name, size 0 and no date.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Show modes: what the show button does.
inline constexpr int kShowOpen = 0;
inline constexpr int kShowScreenSaver = 1;
inline constexpr int kShowProgram = 2;
inline constexpr int kShowFont = 3;
inline constexpr int kShowShortcut = 4;

struct FileInfoView {
  std::wstring caption;  // "Info zu: " + path
  std::wstring text;     // the panel
  int showMode = kShowOpen;
  bool showButton = false;       // the file's length is above 0
  std::wstring buttonCaption;    // empty: the caption stays as it was
  bool showLibraries = false;    // a library list was read for an executable
  std::vector<std::wstring> libraries;
  std::wstring pairedFile;       // for "&Weitere Infos...": an existing shortcut target
  std::wstring associatedProgram;  // long path, or empty
};

// The program the shell opens the file with; empty when none. The window
// installs the shell's answer; tests their own.
using AssociationFinder = std::wstring (*)(const std::wstring& path);
void SetAssociationFinder(AssociationFinder finder);

// The path as the window tag holds it (leading and trailing blanks are taken
// off). An empty path gives an empty caption and text.
FileInfoView BuildFileInfo(std::wstring_view tag);

}  // namespace vx
