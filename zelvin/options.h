#pragma once
// The scanner's paths and its options file Zelvin.INI (beside the program, the
// program file's name with ".ini"), read and written through the platform's
// profile functions.
//
//   [Dir]            ScanDir, DriveDir, CopyDir, SaveDir: working directories
//                    relative to the program directory ("Scans", "Drive", ...)
//   [ScanOptions]    DrivesScanMode = AllDrives | SelectDrives | OnlyWinDir
//   [availableDrives], [availableCD], [SelectedDrives], [INI-Files]
//                    numbered "0", "1", ... up to the first empty value
//   [Registry]       SaveOptions = 1 once the dialog saved; ScanKey1, ScanKey2, ...
#include <string>
#include <vector>

namespace vx::zelvin {

struct ZelvinPaths {
  std::wstring ProgramDir;   // with trailing "\"
  std::wstring OptionsFile;
  std::wstring WindowsDir;   // as the system reports it, without trailing "\"
  std::wstring AutoexecBat = L"c:\\autoexec.bat";
  std::wstring ConfigSys = L"c:\\config.sys";
  std::wstring ScanDir, DriveDir, CopyDir, SaveDir;  // with trailing "\"
};

inline constexpr wchar_t kStandardIniNames[6][16] = {
    L"win.ini", L"system.ini", L"control.ini", L"progman.ini", L"autoexec.bat", L"config.sys"};

// Program directory, options file and Windows directory of this process.
ZelvinPaths PathsOfThisProgram();

// A [Dir] value made into a directory below the program directory: empty gives
// the program directory; otherwise one leading "\" is dropped and a trailing
// "\" added. A value that would lead elsewhere (a drive, a network path, "..")
// gives the standard name instead, so that nothing is written outside.
std::wstring WorkDirFrom(const std::wstring& programDir, const std::wstring& value,
                         const std::wstring& standardName);
// Resolves the four working directories from the options file and creates them.
void ResolveWorkDirs(ZelvinPaths& paths);
bool MakeDirectories(const std::wstring& dir);

// Values of keys prefix+first, prefix+(first+1), ... up to the first empty one.
std::vector<std::wstring> ReadNumbered(const std::wstring& file, const std::wstring& section,
                                       int first = 0, const std::wstring& prefix = L"");
void WriteNumbered(const std::wstring& file, const std::wstring& section,
                   const std::vector<std::wstring>& values, int first = 0,
                   const std::wstring& prefix = L"");

}  // namespace vx::zelvin

namespace vx::zelvin {

// What the options dialog edits.
struct ScanOptions {
  std::wstring mode = L"AllDrives";           // AllDrives, SelectDrives, OnlyWinDir
  std::vector<std::wstring> selectedDrives;
  std::vector<std::wstring> iniFiles;          // the additional files, full paths
  std::vector<std::wstring> registryLines;     // lines of the registry field
};

bool IsStandardIniName(const std::wstring& nameOrPath);
// Rewrites [availableDrives] and [availableCD] with the roots ("C:\") of the fixed
// and CD-ROM drives; returns the fixed ones.
std::vector<std::wstring> SurveyDrives(const std::wstring& file);
// Reads the options; additional files that no longer exist are dropped.
ScanOptions LoadScanOptions(const std::wstring& file);
// Writes [INI-Files], [ScanOptions], [SelectedDrives] (at most 27) and [Registry]
// (SaveOptions=1 and every line, empty ones included, as ScanKey1, ...). False
// when the platform refused a write.
bool SaveScanOptions(const std::wstring& file, const ScanOptions& o);

}  // namespace vx::zelvin
