/*
 * Reads the subkeys of the HKLM uninstall key into display rows and deletes chosen subkeys.
 * ReadUninstallList skips subkeys it cannot open for reading and subkeys with neither a
 * DisplayName nor a default value. OtherValues joins the remaining string values into one line.
 * DeleteUninstallEntries asks for confirmation first, then deletes each subkey with DelRegKey
 * while DoBackUp is forced to 1. It puts the previous setting back afterwards.
 */
#include "varnix/cleanup/uninstall.h"

#include <windows.h>

#include "common/text.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Names and data are cut to 300 characters each, so one value adds at most 604 characters: 300 + 3
// for ': "' + 300 + 1 for the closing quote.
constexpr size_t kMaxOtherText = 300;

std::wstring OtherValues(const std::wstring& key) {
  std::wstring out;
  const auto values = EnumRegValues(HKEY_LOCAL_MACHINE, key);
  // A missing or unreadable key gives an empty string.
  if (!values) return out;
  for (const RegValueEntry& v : *values) {
    if (v.data.type != REG_SZ && v.data.type != REG_EXPAND_SZ) continue;
    // The default value (empty name), DisplayName and UninstallString are skipped,
    // case-insensitively, because they are already shown in their own columns.
    if (v.name.empty() || EqualsNoCase(v.name, L"DisplayName") ||
        EqualsNoCase(v.name, L"UninstallString"))
      continue;
    if (!out.empty()) out += L", ";
    out += v.name.substr(0, kMaxOtherText) + L": \"" +
           RegStringFromData(v.data).substr(0, kMaxOtherText) + L"\"";
  }
  return out;
}

}  // namespace

// The value of g_sys.CurrentVersionKey is joined without a separator, so it must already end with
// a backslash.
std::wstring UninstallKey() { return g_sys.CurrentVersionKey + L"Uninstall"; }

std::vector<UninstallRow> ReadUninstallList() {
  std::vector<UninstallRow> rows;
  const std::wstring base = UninstallKey();
  const auto subkeys = EnumRegSubKeys(HKEY_LOCAL_MACHINE, base);
  if (!subkeys) return rows;
  for (const std::wstring& name : *subkeys) {
    const std::wstring key = base + L"\\" + name;
    HKEY probe = nullptr;
    // The key is opened and closed at once, only to skip subkeys that cannot be read.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS)
      continue;
    ::RegCloseKey(probe);
    UninstallRow row;
    row.Bezeichnung = ReadRegValue(HKEY_LOCAL_MACHINE, key, L"DisplayName", L"");
    // Entries without a DisplayName fall back to the key's default value.
    if (row.Bezeichnung.empty()) row.Bezeichnung = ReadRegDefault(HKEY_LOCAL_MACHINE, key);
    // An entry that still has no name is not listed.
    if (row.Bezeichnung.empty()) continue;
    row.Schluessel = name;
    row.UninstallString = ReadRegValue(HKEY_LOCAL_MACHINE, key, L"UninstallString", L"");
    row.WeitereAngaben = OtherValues(key);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool DeleteUninstallEntries(const std::vector<std::wstring>& subkeys) {
  int backupChoice = 99;
  if (!AskDelete(L"Die markierten Einträge werden unwideruflich gelöscht!\r\nSind Sie sicher?",
                 backupChoice, L"Einträge aus Deinstallationsliste löschen", L"&Löschen!"))
    return false;
  TheUi().SetBusy(true);
  // The caller's DoBackUp value is saved and then forced to 1, so every deleted key is backed up
  // and can be undone.
  const int doBackUp = g_settings.DoBackUp;
  g_settings.DoBackUp = 1;
  // DelRegKey's result is not checked. Once the user has confirmed, the function returns true.
  for (const std::wstring& name : subkeys) DelRegKey(HKEY_LOCAL_MACHINE, UninstallKey() + L"\\" + name);
  g_settings.DoBackUp = doBackUp;
  TheUi().SetBusy(false);
  return true;
}

}  // namespace vx
