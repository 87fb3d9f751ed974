#pragma once
// Everything Windows starts by itself, and its removal:
//   - REG_SZ values of HLM\...\CurrentVersion\Run, RunOnce, RunServices,
//     RunServicesOnce and HCU\...\CurrentVersion\Run, RunOnce;
//   - the keys run and load of WIN.INI [Windows] (95/98), or on NT their
//     registry equivalents, the values Run and Load of
//     HCU\Software\Microsoft\Windows NT\CurrentVersion\Windows;
//   - every file of the user's and the common start-up folder.
// Removals go through the deletion operations (backup and action-log record),
// so the undo brings each entry back. WinStart.BAT, the batch file Windows 95/98
// runs at start, is shown and edited beside the list.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class StartupSource { Registry, WinIni, StartupFolder };

struct StartupEntry {
  StartupSource source = StartupSource::Registry;
  std::wstring name;         // value name, "Run=" / "Load=", or the file name
  std::wstring command;      // value data, the shortcut's target, or the file's path
  std::wstring description;  // version text of the program the command starts
  std::wstring location;     // "HLM\<key>", "<WindowsDir>\Win.INI. Abschnitt [Windows]", or the folder with "\"
};

// In the order: registry keys, WIN.INI (or its NT equivalent), start-up folders.
std::vector<StartupEntry> CollectStartupEntries();

// The description column: the command without a leading "rundll32[.exe]", cut
// at its first ",", looked up on the search path; failing that, cut also at its
// first "/" and looked up again; the found file's version text, else empty.
std::wstring StartupDescription(std::wstring_view command);

// Asks (AskDelete with the backup choice) and removes the entries; the backup
// choice holds for this action only. False when the user did not confirm.
bool DeleteStartupEntries(const std::vector<StartupEntry>& entries);

// ---- WinStart.BAT ----------------------------------------------------------------

// "Winstart.Bat" as the search path finds it, else WindowsDir\Winstart.Bat.
std::wstring WinStartPath();
inline constexpr wchar_t kNewWinStartText[] = L"Rem WinStart.BAT - Powered by Varnix";
// The text as it is saved: CR LF appended, then every empty line removed.
std::wstring WinStartTextToSave(std::wstring text);
// Writes the text exactly (Windows-1252). False with a German message when it
// cannot be written.
bool SaveWinStart(const std::wstring& path, const std::wstring& text);
// The file's text; empty when it cannot be read.
std::wstring ReadWinStart(const std::wstring& path);
// Asks and deletes through the backup store. True when deleted.
bool DeleteWinStart(const std::wstring& path);

}  // namespace vx
