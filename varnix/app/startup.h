#pragma once
// What happens between "Varnix.exe starts" and "the main window shows", and at
// the end. The windows part (creating, placing, showing the main window) lives
// in varnix/shell/ui/app.cpp; this is the logic it calls, in this order:
//   InitProcessValues -> LoadSettings -> LoadExclusionList -> HandleCommandLine
// and at the end ShutdownSave.
#include <string>

namespace vx {

// Fixes ProgramDir (and the current directory), the file names in it, the viewer
// command, the shell folders, the Windows and system directories and the
// platform-dependent keys. programDir without trailing "\".
void InitProcessValues(const std::wstring& programDir);

// Determines the platform and reads EXCLUDES.LST. When the file is missing it
// shows "Installationsfehler!" and returns false: the program must end.
bool LoadExclusionList();

// The result of evaluating the command line.
struct StartupOutcome {
  bool endProgram = false;  // a switch ended the program: no settings are written
  bool hideMain = false;    // /B: the directory-usage window stands in for the main window
  bool openUsage = false;   // /B: open that window for usageArgument, then end
  std::wstring usageArgument;
  bool openUndo = false;    // /W: the undo window opens once the main window shows
  bool uninstall = false;   // /D with an existing TargetPath: the removal starts then
  bool monitor = false;     // /I: the monitoring starts once the main window shows,
  std::wstring monitorLabel;  // with this label ("#2": step 2)
  bool openEditor = false;    // /K: the script editor opens with editorFile once
  std::wstring editorFile;    // the main window shows
};

// Handles every switch in command-line order, then the remainder, then the /D
// target check (TargetIsDirectory is set from what the path names). What /W
// and /D start is left to the caller, after the main window is prepared.
// Messages go through TheUi().
StartupOutcome HandleCommandLine(const std::wstring& cmdLine);

}  // namespace vx
