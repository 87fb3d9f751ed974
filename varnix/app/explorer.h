#pragma once
// Varnix in the Explorer and in the start-up of Windows. Three switches, one per
// check box of the settings page; Varnix keeps no copy of their state, it is
// read back from the system at each start.
//
//   directory-usage verb   HKCR\Folder\Shell\Belegung          @ = "&Belegung..."
//                          HKCR\Folder\Shell\Belegung\command  @ = "<ProgramDir>\Varnix.EXE" /B "%1"
//   uninstall verb         HKCR\Folder\Shell\Varnix            @ = "&Deinstallieren..."
//                          HKCR\Folder\Shell\Varnix\command    @ = "<ProgramDir>\Varnix.EXE" /D "%1"
//   companion autostart    StartupDir + "VavuduvVarnix.Lnk" -> ProgramDir\Vavuduv.Exe,
//                          working directory ProgramDir
//
// Program path and "%1" are quoted: the Explorer starts the command line as it
// stands, and a path with blanks would otherwise split (the program file) or be
// cut at the next switch-like text. HandleCommandLine strips the quotes of /B
// and /D again.
//
// Failures are not reported: the check box keeps what the user gave it until
// the next start reads the system again.
#include <string>

namespace vx {

inline constexpr wchar_t kUsageVerbKey[] = L"Folder\\Shell\\Belegung";
inline constexpr wchar_t kUninstallVerbKey[] = L"Folder\\Shell\\Varnix";
inline constexpr wchar_t kAutostartLinkName[] = L"VavuduvVarnix.Lnk";

// The command each verb registers (also what tests compare with).
std::wstring UsageVerbCommand();
std::wstring UninstallVerbCommand();
std::wstring AutostartLinkPath();  // StartupDir + "VavuduvVarnix.Lnk"

// On: writes both default values (creating the keys). Off: removes the verb key
// with its "command" subkey, and "Folder\Shell" / "Folder" when that leaves them
// empty.
void SwitchUsageVerb(bool on);
void SwitchUninstallVerb(bool on);
// On: creates the shortcut (COM must be initialised). Off: deletes it without
// backup copy and without action-log record; nothing happens when it is missing.
void SwitchCompanionAutostart(bool on);

// What start-up puts into the three check boxes: a verb is on when its key's
// default value is not empty, the autostart when the shortcut file exists.
struct ExplorerIntegration {
  bool usageVerb = false;
  bool uninstallVerb = false;
  bool companionAutostart = false;
};
ExplorerIntegration ReadExplorerIntegration();

}  // namespace vx
