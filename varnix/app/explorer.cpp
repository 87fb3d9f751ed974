/*
 * Turns the two folder context-menu verbs and the companion's start-up shortcut on and off, and
 * reads their state back from the system. Each verb goes through SwitchVerb with a command line
 * that VerbCommand builds from ProgramDir. The shortcut path joins StartupDir and
 * kAutostartLinkName. ReadExplorerIntegration derives every check box from what the registry and
 * the file system hold now.
 */
#include "varnix/app/explorer.h"

#include <windows.h>

#include "varnix/apps/shelllink.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

std::wstring ProgramDirNoBackslash() {
  std::wstring dir = g_sys.ProgramDir;
  RemoveBackslash(dir);
  return dir;
}

// Example: letter B with ProgramDir "C:\Prog" gives "C:\Prog\Varnix.EXE" /B "%1", with both the
// program path and %1 in quotes.
std::wstring VerbCommand(wchar_t letter) {
  return L"\"" + ProgramDirNoBackslash() + L"\\Varnix.EXE\" /" + std::wstring(1, letter) +
         L" \"%1\"";
}

void SwitchVerb(const std::wstring& key, const wchar_t* caption, const std::wstring& command,
                bool on) {
  if (on) {
    WriteRegValue(HKEY_CLASSES_ROOT, key, L"", caption, REG_SZ);
    WriteRegValue(HKEY_CLASSES_ROOT, key + L"\\command", L"", command, REG_SZ);
    return;
  }
  // DeleteKeyTree removes the subkey first: NT refuses to delete a key that
  // still has one. Folder\Shell and Folder belong to the system (Explorer's own
  // verbs live there): they stay even when they are empty now.
  DeleteKeyTree(HKEY_CLASSES_ROOT, key);
}

}  // namespace

std::wstring UsageVerbCommand() { return VerbCommand(L'B'); }
std::wstring UninstallVerbCommand() { return VerbCommand(L'D'); }
// StartupDir already ends in a backslash (InitProcessValues appends one), so the name is simply
// appended.
std::wstring AutostartLinkPath() { return g_sys.StartupDir + kAutostartLinkName; }

void SwitchUsageVerb(bool on) {
  SwitchVerb(kUsageVerbKey, L"&Belegung...", UsageVerbCommand(), on);
}

void SwitchUninstallVerb(bool on) {
  SwitchVerb(kUninstallVerbKey, L"&Deinstallieren...", UninstallVerbCommand(), on);
}

void SwitchCompanionAutostart(bool on) {
  const std::wstring link = AutostartLinkPath();
  if (on) {
    const std::wstring dir = ProgramDirNoBackslash();
    CreateLink(link, dir + L"\\Vavuduv.Exe", dir, L"", L"");
  } else if (FileExists(link)) {
    DelFile(link, L"-");
  }
}

ExplorerIntegration ReadExplorerIntegration() {
  ExplorerIntegration state;
  // A key that exists but has an empty default value counts as off.
  state.usageVerb = !ReadRegDefault(HKEY_CLASSES_ROOT, kUsageVerbKey).empty();
  state.uninstallVerb = !ReadRegDefault(HKEY_CLASSES_ROOT, kUninstallVerbKey).empty();
  state.companionAutostart = FileExists(AutostartLinkPath());
  return state;
}

}  // namespace vx
