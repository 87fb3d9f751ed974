#pragma once
// The global result list: what a function found and would act on. Every scan
// appends through AddEntry, which completes the entry (sizes, version, type
// description), gives it a colour class and suppresses duplicates; the result
// window shows and marks the entries; the execution carries out the marked and
// shown ones. The list lives for the program run; every function starts with
// ClearResult. Result files (".VXR") are in resultfile.h.
//
// This header is portable (no <windows.h>): the result-file format code uses it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/truetype.h"

namespace vx {

// Entry kinds. Per kind the fields hold:
//   kind                Name              Path                    Extra            Content
//   0 directory         empty             the directory           -                -
//   1 file              file name         directory               -                -
//   2 library           file name         directory               file version     -
//   3 shortcut          link file name    folder (maybe short)    -                link target
//   4 submenu           folder name       parent (maybe short)    -                -
//   5 INI file          file name         directory               -                referring text
//   6 INI section       INI file name     directory               section          "key=value" or "-- Leer --"
//   7 INI entry         file name         directory               section / line   "key=value" / line text
//   8 registry value    -                 "HLM\..." key path      value name       value data as text
//   9 registry key      key name          parent "HLM\..."        -                information text
//  10 TrueType font     font file name    directory               full font name   family name
// "Maybe short": relative to ProfilesDir, see ShortLinkPath / ExpandLinkPath.
// For a kind-7 entry of a file whose name does not end in ".ini", Extra from its
// sixth character on is the line number.
enum ResultKind : int {
  kKindDirectory = 0,
  kKindFile = 1,
  kKindLibrary = 2,
  kKindShortcut = 3,
  kKindSubmenu = 4,
  kKindIniFile = 5,
  kKindIniSection = 6,
  kKindIniEntry = 7,
  kKindRegValue = 8,
  kKindRegKey = 9,
  kKindFont = 10,
};
inline constexpr int kKindCount = 11;

// Colour classes: green = safe to remove, yellow = needs a look, red = keep.
inline constexpr std::uint8_t kGreen = 0;
inline constexpr std::uint8_t kYellow = 1;
inline constexpr std::uint8_t kRed = 2;

// Content of an INI-section entry for a section without entries.
inline constexpr std::wstring_view kEmptySection = L"-- Leer --";

// One found item. The field order is the order of a record in a result file.
// Sizes and counts are 64-bit here; the file keeps 32 bits (resultformat.h).
struct ResultEntry {
  std::uint8_t Kind = 0;
  std::wstring Descr;    // column "Beschreibung"
  std::wstring Name;
  std::wstring Path;     // never with a trailing backslash
  std::wstring Extra;
  std::wstring Content;
  std::int64_t Size = 0;      // bytes (directories: all files of the tree)
  std::int64_t Occupied = 0;  // bytes in whole allocation units
  std::int64_t Files = 0;     // kind 0: files in the tree
  std::int64_t Dirs = 0;      // kind 0: subdirectories in the tree
  std::uint8_t Colour = kYellow;
  std::uint8_t Marked = 0;   // 1 = to be executed
  std::uint8_t SysFlag = 0;  // kinds 1, 2: in a system path; kind 10: font registered
  std::uint8_t Shown = 1;    // 0 = hidden by a filter of the result window

  bool operator==(const ResultEntry&) const = default;
};

// The list, indexed from 0. Entries are only appended (filters hide through
// Shown). Code that reorders, removes or renames entries in place (the duplicate
// filter does) calls ResultListChanged afterwards, so that AddEntry's duplicate
// check does not rely on a stale index.
extern std::vector<ResultEntry> g_result;
// count - 1; -1 when the list is empty.
int ResultUpperBound();
void ResultListChanged();

// Directories of archived applications (ArchivedDirs of the action log). The
// Windows cleanup fills it when it starts and empties it when it ends; while
// FunctionState is 5, AddEntry leaves out INI-file, INI-section and
// registry-value entries whose Content names one of them, so those references survive until the
// application is restored.
extern std::vector<std::wstring> g_archivedDirs;

// Empties the list.
void ClearResult();

// Appends an entry and completes it:
//  - while FunctionState is 5: kinds 5, 6 and 8 whose content contains
//    (ignoring case) a directory of g_archivedDirs are dropped;
//  - kinds 1 and 5 are dropped when an entry at index 1 or higher (entry 0 is the
//    application itself in an application scan) has exactly the same Name and
//    Path (case-sensitive);
//  - one hit is counted in the progress window;
//  - kind 1 becomes 2 for a name ending in ".exe", ".dll", ".vbx" or ".ocx", and
//    10 for one ending in ".ttf" (ignoring case);
//  - the entry is completed and coloured by kind (resultlist.cpp). While
//    FunctionState is 4 (duplicate search) the file lookups are left to
//    CompleteEntries.
// size 0 means "unknown": it is then read from the file. Returns the kind the
// entry got, or -1 when it was dropped.
int AddEntry(int kind, std::wstring_view name, std::wstring_view path, std::int64_t size = 0,
             std::wstring_view content = {}, std::wstring_view extra = {},
             std::wstring_view descr = {});

// kind -1 = every kind. flags <= 0: every entry of the kind gets Marked = |flags|
// (-1 marks, 0 unmarks). flags > 0: entries whose colour's bit is set get marked
// (1 green, 2 yellow, 4 red); others keep their mark. Hidden entries count too.
// Then the result window's marks are refreshed (SetMarksChangedHandler).
inline constexpr int kMarkGreen = 1;
inline constexpr int kMarkYellow = 2;
inline constexpr int kMarkRed = 4;
void MarkEntries(int flags, int kind = -1);

bool IsShown(int index);  // false for an index outside the list
bool HasKind(int kind);   // any shown entry of the kind

// Plural name of a kind as the result window lists it ("Dateien", ...); empty for
// any other number.
std::wstring KindName(int kind);
// The shell's type name of an existing file, "Verzeichnis" for an existing
// directory, otherwise "** Nicht gefunden! **".
std::wstring TypeDescription(std::wstring_view path);

// What FileVersionText gives for a library with a version resource (its
// description and "Version: <version>"), read straight from the file where it
// is a plain PE file: the platform's reader, which loads the file as a library,
// is left the cases this one does not know for certain. Empty without a
// resource: a library's version column and the duplicates' version rules must
// not take the type name ("dll file") for a version.
std::wstring LibraryVersionText(std::wstring_view path);

// Path + "\" + Name; just Path when Name is empty, just Name when Path is (a
// shortcut folder given in the short form carries its whole text in Name).
std::wstring EntryFullPath(const ResultEntry& entry);

// Fills in what AddEntry leaves out during the duplicate search, for every file
// entry (kinds 1, 2, 5, 10): Size, Occupied, SysFlag, an empty Descr, the version
// of a library, the names and registration of a font. Colours stay. Shows the
// progress window ("Prüfe Versionsnummern...") while it runs.
void CompleteEntries();

// Shortcut and start-menu locations may be kept relative to ProfilesDir, so that
// the start menu and desktop of the current user are found again.
// ShortLinkPath drops a leading "ProfilesDir\" (ignoring case).
std::wstring ShortLinkPath(std::wstring_view path);
// Tries StartMenuDir, DesktopDir and, on Windows NT, CommonStartMenuDir and
// CommonDesktopDir: the first whose short form begins the path (ignoring case)
// has that beginning replaced by its full path. Otherwise the path is returned
// unchanged.
std::wstring ExpandLinkPath(std::wstring_view path);

// ---- seams for later modules ----------------------------------------------------

// Reads one name of a TrueType file's naming table (common/truetype.h; name ID 1
// family, 4 full name, language 0x0407 preferred): ReadFontName unless a test
// puts another reader in. With none (nullptr) kind-10 entries keep the Extra and
// Content they were given.
using FontNameReader = std::wstring (*)(std::wstring_view fontFile, int nameId, int languageId);
void SetFontNameReader(FontNameReader reader);
// The reader installed (nullptr when none): the file information reads font
// names through it too.
FontNameReader InstalledFontNameReader();

// Called after MarkEntries changed marks, so that an open result window shows
// them; the window sets it while it is open. Empty = nothing to refresh.
void SetMarksChangedHandler(std::function<void()> handler);

}  // namespace vx
