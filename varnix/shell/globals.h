#pragma once
// Process-wide values of Varnix. Start-up fills them once (InitProcessValues,
// LoadSettings, LoadExclusionList); every other module reads them from here and
// nothing asks the platform for the Windows directory or a shell folder behind
// their back. Tests fill them with a sandbox (tests/support/sandbox.h).
#include <map>
#include <string>
#include <vector>

#include "varnix/shell/fieldsep.h"

namespace vx {

// Fixed at start-up. Paths carry no trailing backslash unless stated.
struct ProcessValues {
  std::wstring ProgramDir;          // folder of Varnix.exe, no trailing "\"
  std::wstring SettingsFile;        // ProgramDir\Varnix.INI
  std::wstring LogFile;             // ProgramDir\Varnix.LOG
  std::wstring HelpFile;            // ProgramDir\Varnix.HLP
  std::wstring ViewerCommand;       // QuickView's open command, or "Notepad"
  std::wstring StartMenuDir;        // shell folder 11
  std::wstring CommonStartMenuDir;  // 22
  std::wstring DesktopDir;          // 16
  std::wstring CommonDesktopDir;    // 25
  std::wstring StartupDir;          // 7, with trailing "\"
  std::wstring CommonStartupDir;    // 24, with trailing "\"; empty when none
  std::wstring FontsDir;            // 20
  std::wstring SendToDir;           // 9
  std::wstring WindowsDir;
  std::wstring SystemDir;
  std::wstring TempDir;             // GetTempPath, with trailing "\"
  std::wstring CurrentVersionKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\";
  std::wstring NtCurrentVersionKey;  // only on Windows NT
  std::wstring FontsKey;
  std::wstring ProfilesDir;
  bool IsWindowsNT = false;
  std::wstring OsName;  // "Win32", "Win95", "Win98" or "WinNT4"
  std::vector<std::wstring> ExcludedSystemFiles;  // lower-case, from EXCLUDES.LST
};

// Changed while the program runs.
struct RunState {
  bool CancelRequested = false;
  std::wstring CurrentFunctionTitle;
  int FunctionState = 0;
  std::wstring TargetPath;
  bool TargetIsDirectory = false;
  bool LoadingSettings = false;
};

// Section [Varnix] of Varnix.INI (LoadSettings / SaveSettings).
struct Settings {
  // Keys whose text could not be read, with the text of the default used in
  // their place: the file keeps what it holds unless the value is changed.
  std::map<std::wstring, std::wstring> Unreadable;
  std::wstring BackupPath;  // always ends in "\"
  int ZIPBackup = -1;
  std::wstring ArchivPath;  // always ends in "\"
  int DoBackUp = -1;
  int ShowWelcome = 1;
  int NoSettingsDialog = 0;
  int ShowPattern = 1;
  std::wstring Schriftmuster = L"ABCabc äöüß";
  int Talk = 1;
  int TouchSound = 1;
  int Assistent = 1;
  int SavePos = 1;
  int X = 0;  // twips
  int Y = 0;
};

// How a running script steers the cleanup scans.
struct ScriptScanSettings {
  bool ScriptRunning = false;
  std::wstring FileTypes;
  std::wstring ExcludedDirectories;
  std::wstring Directories;
  std::wstring Template;
};


extern ProcessValues g_sys;
extern RunState g_run;
extern Settings g_settings;
extern ScriptScanSettings g_scriptScan;

}  // namespace vx
