#pragma once
// The file-based cleanup walk and the common entry of the cleanup functions.
//
// ScanCleanupTree walks a directory tree and hands every file that the current
// function looks for to a visitor; by default the visitor makes a result entry
// (AddEntry, kind 1). Which files a directory yields depends on FunctionState:
//   12 (fonts)       "*.TTF"
//    4 (duplicates)  "*.<type>" for each type of g_templateTypes
//   otherwise        "*.<type>" for each type, then every file of length 0
// A file is handed over once, for the first pattern that takes it, in the order
// of the patterns and, within a pattern, in the order the file system lists the
// directory. Each directory is listed once (files and subdirectories in one pass)
// and the patterns are matched in memory, each name once: a few dozen listings
// per directory would cost more than the whole walk.
//
// Window work is paced (SetScanUiInterval): the walk shows its directory and
// lets user-interface events run at most once per interval, and polls
// CancelRequested after every file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/cleanup/templates.h"
#include "varnix/shell/fsquery.h"

namespace vx {

// The cleanup functions by their index on the cleanup page.
inline constexpr int kCleanupWindows = 0;
inline constexpr int kCleanupUnnecessaryFiles = 1;
inline constexpr int kCleanupDuplicates = 2;
inline constexpr int kCleanupUninstallList = 3;
inline constexpr int kCleanupFonts = 4;

// Called for every file the walk takes: its directory (no trailing "\") and the
// listing's entry (name as the file system gives it, attributes, 64-bit size).
using CleanupVisitor = std::function<void(const std::wstring& dir, const FoundEntry& file)>;

// The default visitor: AddEntry with kind 1, the file's name and directory and
// the size from the listing (AddEntry measures only a file of length 0 again).
void AddFileEntry(const std::wstring& dir, const FoundEntry& file);

// The listing's wildcard match: "*" any run of characters, "?" one character,
// everything else equal ignoring case; "*.*" matches every name.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern);

// The files of dir that the pattern ("\*.TMP", "*.TMP"; a leading "\" is
// allowed) matches, also read-only, hidden and system ones. With "*.*" only files
// of length 0 are taken. Each taken file goes to the visitor unless
// CancelRequested is set, and user-interface events run after each. Listing
// errors are ignored. Returns the number of files taken.
int AddMatchingFiles(std::wstring_view dir, std::wstring_view pattern,
                     const CleanupVisitor& visit = AddFileEntry);

// Walks dir and its subtree (a trailing "\" is ignored). Skipped with the whole
// subtree: a path IsNotExcludedPath rejects, SendToDir, the program's own
// directory, and while FunctionState is 4 WindowsDir\sysbckup. While a script
// runs with a directory list ("Verzeichnisse"), only the listed directories are
// searched and only the directories on the way to them are passed through. The
// progress window shows each directory with its Stop button; a Stop ends the
// walk after the current file or pattern.
void ScanCleanupTree(std::wstring_view dir, const CleanupVisitor& visit = AddFileEntry);

// How often (milliseconds) a walk shows its directory and lets user-interface
// events run; each also happens at the walk's first chance. 0 = at every
// directory, after every file and after every pattern, as the walk's order
// goes (tests that stop the walk at a given step set 0).
inline constexpr unsigned kDefaultScanUiIntervalMs = 50;
void SetScanUiInterval(unsigned milliseconds);
unsigned ScanUiInterval();
// Says yes at its first call and then once per interval (always when the
// interval is 0): walks show their directory and let events run only then.
class ScanUiPace {
 public:
  bool Due();

 private:
  bool started_ = false;
  unsigned long long last_ = 0;
};

// "A:".."Z:" of every drive whose root the system reports as a fixed disk, in
// letter order (removable, network, CD-ROM and RAM drives are never walked).
std::vector<std::wstring> FixedDriveRoots();

// ScanCleanupTree for each root in order (FixedDriveRoots() when roots is
// empty); a Stop ends the loop.
void ScanCleanupRoots(const std::vector<std::wstring>& roots,
                      const CleanupVisitor& visit = AddFileEntry);

// The common entry of the cleanup page, index 0..4 (kCleanup*). Runs the
// function: empties the result list, selects the scan settings, walks, and ends
// with the result window (unless a script runs or the settings were cancelled).
// roots replaces the fixed drives as the places to walk (tests, callers that
// search given directories). Index 0 runs g_systemCheck between reading the
// archived directories and marking the green entries; index 3 only shows the
// uninstall-list window (g_cleanupWindows.uninstallList).
void RunCleanupFunction(int index, const std::vector<std::wstring>& roots = {});

// Replaces how the result window ("Suchergebnisse zu: <title>") is opened
// (tests); unset, ShowResultWindow opens it. It takes over the main window until
// it closes; with an empty list the main window is enabled again at once.
using ResultWindowOpener = void (*)(const std::wstring& title);
void SetCleanupResultWindow(ResultWindowOpener opener);

// "System aufräumen" needs the shortcut search, which lies above this layer:
// the program installs the check (RunSystemCheck) at start-up, tests their own.
// nullptr = the function finds nothing.
using SystemCheckFunction = void (*)();
extern SystemCheckFunction g_systemCheck;

}  // namespace vx
