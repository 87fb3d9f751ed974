/*
 * Reads and writes the network settings in the registry and finds the web browsers' working
 * directories, for showing, opening and deleting them. DetectBrowsers lists a browser only when
 * one of its directories exists on disk: for the Explorer the cache or controls directory from
 * ReadBrowserDirs, for Navigator the DirRoot found through the CurrentUser entry of its Users key.
 * ReadBrowserDirs gives the Navigator's controls directory only through its CurrentVersion value.
 * DirDescription, ControlFiles, ExplorerCommandLine and DeleteBrowserCache each work on one such
 * directory.
 */
#include "varnix/optimise/netsettings.h"

#include <windows.h>

#include <algorithm>

#include "common/text.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

constexpr wchar_t kComputerNameKey[] = L"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr wchar_t kNavigatorKey[] = L"Software\\Netscape\\Netscape Navigator";
constexpr wchar_t kNavigatorUsersKey[] = L"Software\\Netscape\\Netscape Navigator\\Users";

std::wstring RealModeNetKey() { return g_sys.CurrentVersionKey + L"Network\\Real Mode Net"; }
std::wstring ExplorerPolicies() { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
std::wstring InternetSettings() { return g_sys.CurrentVersionKey + L"Internet Settings"; }

std::wstring Hlm(const std::wstring& key, const wchar_t* value) {
  return ReadRegValue(HKEY_LOCAL_MACHINE, key, value, L"");
}

// Empty when no current user is recorded; otherwise the DirRoot of that user's subkey, so a
// CurrentUser of "x" reads Users\x.
std::wstring NavigatorDirRoot() {
  const std::wstring user = Hlm(kNavigatorUsersKey, L"CurrentUser");
  if (user.empty()) return {};
  return Hlm(std::wstring(kNavigatorUsersKey) + L"\\" + user, L"DirRoot");
}

}  // namespace

std::wstring ReadComputerName() { return Hlm(kComputerNameKey, L"ComputerName"); }

void WriteComputerName(const std::wstring& name) {
  WriteRegValue(HKEY_LOCAL_MACHINE, kComputerNameKey, L"ComputerName", name, REG_SZ);
}

bool ReadAutoLogon() { return !Hlm(RealModeNetKey(), L"AutoLogon").empty(); }

void WriteAutoLogon(bool on) {
  // ReadAutoLogon tests only that the value exists, so this value of 0 still reads back as on.
  if (on) WriteRegValue(HKEY_LOCAL_MACHINE, RealModeNetKey(), L"AutoLogon", L"0", REG_DWORD);
  else DelRegValue(HKEY_LOCAL_MACHINE, RealModeNetKey(), L"AutoLogon", L"0", true);
}

bool ReadNetHoodShown() {
  // A missing NoNetHood reads as 0, so the icon counts as shown.
  return LeadingInteger(ReadRegValue(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoNetHood", L"")) == 0;
}

void WriteNetHoodShown(bool shown) {
  WriteRegValue(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoNetHood", LongToChars(shown ? 0 : 1, 4), REG_BINARY);
}

BrowserList DetectBrowsers() {
  BrowserList list;
  const BrowserDirs ie = ReadBrowserDirs(BrowserKind::kExplorer);
  // The history directory plays no part in this check.
  if ((!ie.cache.empty() && DirExists(ie.cache)) || (!ie.controls.empty() && DirExists(ie.controls)))
    list.entries.push_back({L"Microsoft Internet Explorer", BrowserKind::kExplorer});
  const std::wstring root = NavigatorDirRoot();
  if (!root.empty() && DirExists(root)) {
    list.entries.push_back({L"Netscape Navigator " + Hlm(kNavigatorKey, L"CurrentVersion"), BrowserKind::kNavigator});
    // Set only together with the Navigator entry.
    list.choosable = true;
  }
  return list;
}

BrowserDirs ReadBrowserDirs(BrowserKind kind) {
  BrowserDirs d;
  if (kind == BrowserKind::kExplorer) {
    d.cache = Hlm(InternetSettings() + L"\\Cache\\Paths", L"Directory");
    d.controls = Hlm(InternetSettings(), L"ActiveXCache");
    d.history = Hlm(InternetSettings() + L"\\Url History", L"Directory");
    return d;
  }
  const std::wstring version = Hlm(kNavigatorKey, L"CurrentVersion");
  // Without a CurrentVersion every directory stays empty; the Navigator cache is DirRoot plus
  // "\Cache" and it never gets a history directory.
  if (version.empty()) {
    d.haveVersion = false;
    return d;
  }
  const std::wstring root = NavigatorDirRoot();
  if (!root.empty()) d.cache = root + L"\\Cache";
  d.controls = Hlm(std::wstring(kNavigatorKey) + L"\\" + version + L"\\Main", L"Plugins Directory");
  return d;
}

std::wstring DirDescription(const std::wstring& dir, long long* files) {
  // Set to zero first, so a directory that is not found reports 0 files.
  if (files) *files = 0;
  if (dir.empty() || !DirExists(dir)) return L"** Nicht gefunden **";
  const DirUsage u = ShowDirectoryInfo(dir, L"", false);
  if (files) *files = u.files;
  std::wstring text;
  // The part about directories appears only when there are subdirectories.
  if (u.subdirectories > 0) text = std::to_wstring(u.subdirectories) + L" Verzeichnisse, ";
  return text + FormatNumber(u.files) + L" Dateien, " + FormatNumber(u.bytes) + L" Bytes, belegt " +
         FormatNumber(u.allocated);
}

std::vector<std::wstring> ControlFiles(const std::wstring& dir) {
  std::vector<std::wstring> files;
  ListFilesByExtension(dir, files, kKeepCase, {L"ocx", L"dll"});
  // Compares lower-case copies, so "b.ocx" sorts after "A.dll".
  std::sort(files.begin(), files.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  return files;
}

std::wstring ExplorerCommandLine(const std::wstring& dir) {
  // A backslash right before the closing quote would escape it: trailing ones
  // go, a drive root becomes "X:\.".
  std::wstring target = dir;
  while (!target.empty() && target.back() == L'\\') target.pop_back();
  // For example "C:\" becomes "C:" and then "C:\.", while "D:\Cache\" becomes "D:\Cache".
  if (target.size() == 2 && target[1] == L':') target += L"\\.";
  return L"\"" + JoinPath(g_sys.WindowsDir, L"Explorer.exe") + L"\" \"" + target + L"\"";
}

bool DeleteBrowserCache(const std::wstring& cacheDir) {
  if (cacheDir.empty() || !DirExists(cacheDir)) return false;
  int backup = 0;
  if (!AskDelete(L"Der gesamte Internet-Cache in\r\n" + cacheDir + L"\r\nwird gelöscht!\r\nSind Sie sicher?",
                 backup, L"Internet-Cache löschen", L"&Löschen!"))
    return false;
  // The check box decides DoBackUp for this one deletion, and RestoreDoBackUp is called whether or
  // not DelDir succeeds.
  g_settings.DoBackUp = backup;
  const bool deleted = DelDir(cacheDir, false);
  RestoreDoBackUp();
  return deleted;
}

}  // namespace vx
