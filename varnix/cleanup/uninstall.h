#pragma once
// The Control Panel's list of installed software: one subkey per program below
// HKEY_LOCAL_MACHINE\<CurrentVersionKey>Uninstall. Programs removed by hand
// leave their subkeys behind; the window "Software-Deinstallationsliste
// aufräumen" (ui/uninstallwnd.h) lists them and deletes the ones the user marks.
#include <string>
#include <vector>

namespace vx {

struct UninstallRow {
  std::wstring Bezeichnung;      // "DisplayName", or the default value when that is empty
  std::wstring Schluessel;       // the subkey's name
  std::wstring UninstallString;  // "UninstallString"
  std::wstring WeitereAngaben;   // the other named string values: name: "value", ...
};

// "<CurrentVersionKey>Uninstall" below HKEY_LOCAL_MACHINE.
std::wstring UninstallKey();

// One row per subkey with a display name, in enumeration order. Names and
// "UninstallString" are read as ReadRegValue reads them (without double quotes,
// empty beyond its read limit); the other values with their data cut at 300
// characters. An uninstall key that cannot be opened gives no rows; a subkey
// that cannot be read is passed over.
std::vector<UninstallRow> ReadUninstallList();

// Asks ("Einträge aus Deinstallationsliste löschen", no backup check box) and
// deletes each subkey with DelRegKey, which saves it into the registry backup
// and logs it for undo. The key is always saved: the backup setting is switched
// on for these deletions and put back afterwards. False when not confirmed.
bool DeleteUninstallEntries(const std::vector<std::wstring>& subkeys);

}  // namespace vx
