#pragma once
// Network settings (computer name, automatic log-on, network-neighbourhood
// icon) and the working directories of the installed web browsers.
#include <string>
#include <vector>

namespace vx {

// ---- network ------------------------------------------------------------------
std::wstring ReadComputerName();
void WriteComputerName(const std::wstring& name);
// On when the value AutoLogon exists with any text.
bool ReadAutoLogon();
// On: AutoLogon as the 32-bit number 0; off: the value is removed (no record).
void WriteAutoLogon(bool on);
bool ReadNetHoodShown();
void WriteNetHoodShown(bool shown);

// ---- browsers -------------------------------------------------------------------
enum class BrowserKind { kExplorer = 0, kNavigator = 1 };
struct BrowserEntry {
  std::wstring name;  // as the list shows it
  BrowserKind kind;
};
struct BrowserList {
  std::vector<BrowserEntry> entries;
  bool choosable = false;  // the list is enabled only when the second browser is there
};
BrowserList DetectBrowsers();

// The directories of one browser; empty where its setting is missing.
struct BrowserDirs {
  std::wstring cache;
  std::wstring history;   // the second browser has none
  std::wstring controls;  // ActiveX controls or plug-ins
  bool haveVersion = true;  // the second browser: its version is known
};
BrowserDirs ReadBrowserDirs(BrowserKind kind);

// The "enthält:" line of a directory: "[n Verzeichnisse, ]f Dateien, b Bytes,
// belegt a" (f, b, a with the user's digit grouping), or "** Nicht gefunden **"
// for an empty name or a missing directory. files receives the file count of
// the whole tree (0 when not found).
std::wstring DirDescription(const std::wstring& dir, long long* files = nullptr);

// The files "*.OCX" and "*.DLL" of the directory (not below it), sorted by name.
std::vector<std::wstring> ControlFiles(const std::wstring& dir);

// The command line that shows a directory in the Explorer: the Explorer of the
// Windows directory (never one that the search order would find first in the
// current directory), the directory quoted, since a name from the registry can
// hold blanks or text that reads as an Explorer option; no backslash before
// the closing quote.
std::wstring ExplorerCommandLine(const std::wstring& dir);

// Asks (AskDelete, with the backup check box) and deletes the whole cache
// directory through DelDir with backup and log record; DoBackUp follows the
// check box for this one deletion. False when not confirmed or not deleted.
bool DeleteBrowserCache(const std::wstring& cacheDir);

}  // namespace vx
