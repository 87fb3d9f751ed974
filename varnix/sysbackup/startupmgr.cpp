/*
 * Gathers the programs Windows starts by itself from the registry Run keys, from WIN.INI or its NT
 * registry counterpart, and from the two start-up folders, and removes chosen ones through the
 * deletion operations. CollectStartupEntries builds StartupEntry rows in that order and then
 * derives each description from its command. DeleteStartupEntries dispatches on each row's source
 * and rebuilds the target from location and name exactly as the collectors wrote them, so rows
 * must reach it unchanged. The WinStart.BAT helpers find, read, normalise, write (in Windows-1252)
 * and delete that batch file.
 */
#include "varnix/sysbackup/startupmgr.h"

#include <windows.h>

#include "common/filebytes.h"
#include "common/profile.h"
#include "common/text.h"
#include "common/win1252.h"
#include "varnix/apps/shelllink.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

constexpr wchar_t kWinIniSection[] = L"Windows";

std::wstring WinIniPath() { return g_sys.WindowsDir + L"\\Win.INI"; }

// Only REG_SZ values become rows. location is the root abbreviation plus the key, which
// DeleteStartupEntries parses back with ParseRegistryPath.
void AddRegistryRows(std::vector<StartupEntry>& out, HKEY root, const std::wstring& key) {
  const auto values = EnumRegValues(root, key);
  if (!values) return;
  for (const RegValueEntry& v : *values) {
    if (v.data.type != REG_SZ) continue;
    StartupEntry e;
    e.source = StartupSource::Registry;
    e.name = v.name;
    e.command = RegStringFromData(v.data);
    e.location = RegRootAbbreviation(root) + L"\\" + key;
    out.push_back(std::move(e));
  }
}

void AddFolderRows(std::vector<StartupEntry>& out, std::wstring folder) {
  if (folder.empty()) return;
  // After this, folder ends in a backslash, so location + name is the full path that deletion
  // uses.
  AddBackslash(folder);
  std::vector<std::wstring> files;
  ListFilesByExtension(folder, files, kKeepCase, {L"*"});
  for (const std::wstring& name : files) {
    StartupEntry e;
    e.source = StartupSource::StartupFolder;
    e.name = name;
    e.location = folder;
    // A shortcut shows its target as the command; any other file is its own command.
    if (EndsWithNoCase(name, L".lnk") || EndsWithNoCase(name, L".pif")) {
      LinkRecord link;
      link.linkFile = folder + name;
      ReadLink(link);
      e.command = link.target;
    } else {
      e.command = folder + name;
    }
    out.push_back(std::move(e));
  }
}

// Keeps the text before the first c and trims it. For example,
// CutAt(L"shell32.dll,Control_RunDLL", L',') gives L"shell32.dll". Without c, the whole text is
// only trimmed.
std::wstring CutAt(std::wstring text, wchar_t c) {
  const size_t at = text.find(c);
  if (at != std::wstring::npos) text.resize(at);
  return Trim(text);
}

}  // namespace

std::wstring StartupDescription(std::wstring_view command) {
  std::wstring c = Trim(command);
  // The longer prefix is tried first, so ".exe" is not left behind as the start of the command.
  for (const wchar_t* prefix : {L"rundll32.exe", L"rundll32"})
    if (StartsWithNoCase(c, prefix)) {
      c = Trim(std::wstring_view(c).substr(wcslen(prefix)));
      break;
    }
  c = CutAt(c, L',');
  // Trace: "rundll32.exe shell32.dll,Control_RunDLL desk.cpl" becomes "shell32.dll" and is found.
  // "notepad.exe /p x.txt" is not found whole, so it is cut at '/' to "notepad.exe" and looked up
  // again.
  std::wstring found = c.empty() ? L"" : SearchOnPath(c);
  if (found.empty()) {
    c = CutAt(c, L'/');
    if (!c.empty()) found = SearchOnPath(c);
  }
  return found.empty() ? L"" : FileVersionText(found);
}

std::vector<StartupEntry> CollectStartupEntries() {
  std::vector<StartupEntry> out;
  const std::wstring& cv = g_sys.CurrentVersionKey;
  for (const wchar_t* k : {L"Run", L"RunOnce", L"RunServices", L"RunServicesOnce"})
    AddRegistryRows(out, HKEY_LOCAL_MACHINE, cv + k);
  for (const wchar_t* k : {L"Run", L"RunOnce"}) AddRegistryRows(out, HKEY_CURRENT_USER, cv + k);

  if (g_sys.IsWindowsNT) {
    const std::wstring key = g_sys.NtCurrentVersionKey + L"Windows";
    for (const wchar_t* k : {L"Run", L"Load"}) {
      const auto data = ReadRegValueData(HKEY_CURRENT_USER, key, k);
      // On NT, Run and Load may be REG_SZ or REG_EXPAND_SZ. source stays Registry, so deletion
      // parses the "HCU\" location and removes the value named Run or Load.
      if (!data || (data->type != REG_SZ && data->type != REG_EXPAND_SZ)) continue;
      StartupEntry e;
      e.name = k;
      e.command = RegStringFromData(*data);
      e.location = L"HCU\\" + key;
      if (!e.command.empty()) out.push_back(std::move(e));
    }
  } else {
    for (const wchar_t* k : {L"Run", L"Load"}) {
      StartupEntry e;
      e.source = StartupSource::WinIni;
      // The name carries a trailing "=" for display and is passed to DelIniEntry in that form.
      e.name = std::wstring(k) + L"=";
      e.command = ReadIniString(WinIniPath(), kWinIniSection, k, L"", 400);
      e.location = WinIniPath() + L". Abschnitt [" + kWinIniSection + L"]";
      // An empty value yields no row, as on NT.
      if (!e.command.empty()) out.push_back(std::move(e));
    }
  }

  AddFolderRows(out, g_sys.StartupDir);
  AddFolderRows(out, g_sys.CommonStartupDir);
  // Descriptions are filled only after every source is in, each by a path search on its command.
  for (StartupEntry& e : out) e.description = StartupDescription(e.command);
  return out;
}

bool DeleteStartupEntries(const std::vector<StartupEntry>& entries) {
  int backupChoice = 0;
  if (!AskDelete(L"Die markierten Einträge werden gelöscht!\r\nSind Sie sicher?", backupChoice,
                 L"Programmstart-Einträge löschen", L"&Löschen!"))
    return false;
  // The dialog's backup choice replaces the setting for this action only; RestoreDoBackUp puts the
  // old value back.
  g_settings.DoBackUp = backupChoice;
  TheUi().SetBusy(true);
  for (const StartupEntry& e : entries) {
    switch (e.source) {
      case StartupSource::StartupFolder:
        DelFile(e.location + e.name, L"Autostart-Eintrag");
        break;
      case StartupSource::WinIni:
        DelIniEntry(kWinIniSection, e.name, e.command, true, WinIniPath());
        break;
      case StartupSource::Registry: {
        HKEY root = nullptr;
        std::wstring key;
        // A row whose location cannot be parsed is skipped without a message.
        if (ParseRegistryPath(e.location, root, key)) DelRegValue(root, key, e.name, e.command, false);
        break;
      }
    }
  }
  RestoreDoBackUp();
  TheUi().SetBusy(false);
  return true;
}

std::wstring WinStartPath() {
  const std::wstring found = SearchOnPath(L"Winstart.Bat");
  // With no file on the path, the WindowsDir location is used, so saving creates the file there.
  return found.empty() ? g_sys.WindowsDir + L"\\Winstart.Bat" : found;
}

std::wstring WinStartTextToSave(std::wstring text) {
  text += L"\r\n";
  while (text.find(L"\r\n\r\n") != std::wstring::npos) ReplaceText(text, L"\r\n\r\n", L"\r\n", false);
  return text;
}

std::wstring ReadWinStart(const std::wstring& path) {
  const auto bytes = ReadBytes(path);
  return bytes ? DecodeCp1252(*bytes) : std::wstring();
}

bool SaveWinStart(const std::wstring& path, const std::wstring& text) {
  size_t bad = 0;
  const auto bytes = EncodeCp1252(text, &bad);
  if (!bytes) {
    // bad is the index of the first character that has no Windows-1252 byte. That character is
    // shown to the user and nothing is written.
    TheUi().Message(L"Das Zeichen \"" + text.substr(bad, 1) +
                        L"\" lässt sich in der WinStart.BAT nicht speichern.",
                    L"WinStart.BAT", MsgIcon::Exclamation);
    return false;
  }
  if (!WriteNewBytes(path, *bytes)) {
    TheUi().Message(L"Die Datei\r\n" + path + L"\r\nkann nicht geschrieben werden.", L"WinStart.BAT",
                    MsgIcon::Exclamation);
    return false;
  }
  return true;
}

bool DeleteWinStart(const std::wstring& path) {
  int backupChoice = 0;
  if (!AskDelete(L"Möchten Sie die WinStart.BAT-Datei wirklich löschen? Windows sucht diese Datei dann "
                 L"beim Start vergeblich, was das Hochfahren verzögert!",
                 backupChoice, L"WinStart.BAT löschen", L"&Löschen!"))
    return false;
  g_settings.DoBackUp = backupChoice;
  const bool gone = DelFile(path, L"");
  // The setting is restored whether or not the deletion succeeded.
  RestoreDoBackUp();
  return gone;
}

}  // namespace vx
