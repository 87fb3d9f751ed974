#pragma once
// File-system queries of the main program: existence tests, the search path,
// version resources, long and short names, sizes in whole clusters, directory
// listing and the list of shared system components.
//
// Helpers that only query report nothing: a missing file, directory, drive or
// resource gives false, 0 or an empty text. Sizes are 64-bit throughout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Attribute bits as the listing reports them (the six low bits are what the
// masks of FindEntries look at).
inline constexpr unsigned kAttrReadOnly = 1;
inline constexpr unsigned kAttrHidden = 2;
inline constexpr unsigned kAttrSystem = 4;
inline constexpr unsigned kAttrVolume = 8;
inline constexpr unsigned kAttrDirectory = 16;
inline constexpr unsigned kAttrArchive = 32;
// Read-only, hidden, system, archive: files of every kind, never directories.
inline constexpr unsigned kFilesOnly = 39;

// ---- existence and names -----------------------------------------------------

// %NAME% references replaced by the environment's values. The result is always
// whole: it is never cut to a fixed length (a cut path could name another file).
std::wstring ExpandEnvironment(std::wstring_view text);
// At least one file (hidden and system ones too, never a directory) matches the
// expanded path; "*" and "?" allowed.
bool FileExists(std::wstring_view path);
bool DirExists(std::wstring_view path);
// While an object of this class lives, FileExists, DirExists and
// CommandTargetExists on this thread answer a path they asked the file system
// about before with the answer it gave then: a scan that tests the same
// references again and again, and changes none of them, asks once per path.
// Objects nest (the outermost one holds the answers); a scan makes one for
// its own duration only, so that the next scan sees the disk as it is then.
class ExistenceCache {
 public:
  ExistenceCache();
  ~ExistenceCache();
  ExistenceCache(const ExistenceCache&) = delete;
  ExistenceCache& operator=(const ExistenceCache&) = delete;

 private:
  bool outermost_ = false;
};
// The file system's attributes of the path as given (INVALID_FILE_ATTRIBUTES
// and the error code when the query fails), through ExistenceCache.
unsigned long PathAttributes(const std::wstring& path, unsigned long& error);
// The directory exists and holds at least one entry besides "." and "..".
bool DirHasEntries(std::wstring_view dir);
// The path's directory is WindowsDir, SystemDir or an entry of PATH.
bool IsOnSearchPath(std::wstring_view path);
// The system's search for an executable or library; full path or empty.
std::wstring SearchOnPath(std::wstring_view fileName);
// Does the program or file that a command line, INI value or registry value
// names exist? allowDirectory lets a directory count as a target.
bool CommandTargetExists(std::wstring_view command, bool allowDirectory);
// False when the name holds one of / \ : * ? " < > |; with showMessage the user
// is told so.
bool IsValidName(std::wstring_view name, bool showMessage);
// The shell's type description of an existing file.
std::wstring FileTypeName(std::wstring_view path);
// Description and version from the version resource; see fsquery.cpp. Without a
// resource the result is FileTypeName(path) and the out values stay unchanged.
std::wstring FileVersionText(std::wstring_view path, std::wstring& version,
                             std::wstring& copyright, std::wstring& product);
std::wstring FileVersionText(std::wstring_view path);

// The string values of a version resource as GetFileVersionInfo returns it
// (32-bit layout with UTF-16 keys, or the 16-bit one with ANSI keys); the first
// occurrence of each key over all string tables counts. False when the bytes
// are no version resource.
struct VersionStrings {
  std::wstring description;  // "FileDescription"
  std::wstring copyright;    // "LegalCopyright"
  std::wstring product;      // "ProductName"
  std::wstring version;      // "FileVersion"
};
bool ParseVersionResource(const void* data, std::size_t size, VersionStrings& out);

// 0 = DOS program (or not an executable), 3 = 16-bit Windows (NE), 95 = 32-bit
// Windows (PE). `file` is an open file HANDLE; its position is put back to the
// start afterwards.
inline constexpr int kExeDos = 0;
inline constexpr int kExeWin16 = 3;
inline constexpr int kExeWin32 = 95;
int ExecutableKind(void* file);
int ExecutableKindOfFile(std::wstring_view path);

// Each existing component replaced by its long name (the result) and by its 8.3
// name (shortPath); from the first missing component on the text stays as given.
std::wstring LongAndShortPath(std::wstring_view path, std::wstring& shortPath);
std::wstring LongAndShortPath(std::wstring_view path);
// Shell folder by its CSIDL number, no trailing "\"; empty when there is none.
std::wstring GetSpecialFolder(int folder);

// ---- sizes -------------------------------------------------------------------

// The path starts with the letter of a fixed (local hard) drive, "C:" or "C:\...".
bool IsFixedDrivePath(std::wstring_view path);
// Allocation unit of the path's drive: 0 when the path does not start with a
// drive letter or the drive cannot be read, 1 on a compressed volume.
std::int64_t ClusterSize(std::wstring_view path);
// size rounded up to whole clusters. A size of 0 is first replaced by the file's
// length (and written back).
std::int64_t AllocatedSize(std::wstring_view path, std::int64_t& size);
std::int64_t AllocatedSize(std::wstring_view path);
// What a directory's own entry occupies (one cluster for a normal name).
std::int64_t DirectoryEntrySize(std::wstring_view dir);
// size = the file's length (0 when unreadable), allocated = AllocatedSize.
void GetFileSizes(std::wstring_view path, std::int64_t& size, std::int64_t& allocated);
// Free bytes on the drive named by the path's first character; 0 when unreadable.
std::int64_t DiskFreeBytes(std::wstring_view path);
// The same, telling an unreadable drive (false) from a full one.
bool TryDiskFreeBytes(std::wstring_view path, std::int64_t& freeBytes);

struct DirUsage {
  std::int64_t subdirectories = 0;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t allocated = 0;
};
// The whole tree below dir; lets user-interface events run per directory and
// stops (with the counts so far) when CancelRequested is set.
DirUsage DirectoryUsage(std::wstring_view dir);
// DirectoryUsage with the drive check, hourglass and, with show, the progress
// window and the "Verzeichnis-Info" message. drive empty = first three
// characters of dir. Zeros when the drive is not ready (after telling the user).
DirUsage ShowDirectoryInfo(std::wstring_view dir, std::wstring_view drive, bool show);

// ---- directory listing -------------------------------------------------------

struct FoundEntry {
  std::wstring name;  // exactly as the file system gives it
  unsigned attributes = 0;
  std::int64_t size = 0;
};

// One listing with its own handle, closed when done or destroyed: listings made
// with separate EntryLister objects nest freely.
class EntryLister {
 public:
  EntryLister() = default;
  EntryLister(std::wstring_view pattern, unsigned mask) { Start(pattern, mask); }
  ~EntryLister() { Close(); }
  EntryLister(EntryLister&& other) noexcept;
  EntryLister& operator=(EntryLister&& other) noexcept;
  EntryLister(const EntryLister&) = delete;
  EntryLister& operator=(const EntryLister&) = delete;

  // Closes a listing still open and starts a new one for the pattern. Entries
  // are returned when their six low attribute bits all lie within mask.
  void Start(std::wstring_view pattern, unsigned mask);
  // The next matching entry; false (and the listing closed) when none is left.
  bool Next(FoundEntry& entry);
  void Close();

 private:
  void* handle_ = nullptr;  // find handle; nullptr = closed
  bool pending_ = false;    // the entry from FindFirstFile is not returned yet
  unsigned mask_ = 0;
  std::wstring pendingName_;
  unsigned pendingAttributes_ = 0;
  std::int64_t pendingSize_ = 0;
};

// The program's one shared listing: with a pattern, starts a new listing
// (closing one still open); with an empty pattern, continues it. Returns the
// next entry's name and sets size, or empty when none is left. Listings made
// this way cannot nest; use EntryLister for that.
std::wstring FindEntries(std::wstring_view pattern, unsigned mask, std::int64_t& size);
std::wstring FindEntries(std::wstring_view pattern, unsigned mask);

// Appends the files "dir\*.<ext>" for each extension in order (names
// lower-cased unless bit 0 of flags is set; "*" lists every file). Returns the
// index of the list's last entry, -1 when it is empty.
inline constexpr int kKeepCase = 1;
int ListFilesByExtension(std::wstring_view dir, std::vector<std::wstring>& list, int flags,
                         const std::vector<std::wstring>& extensions);

// One listing of dir serving both lists: files as ListFilesByExtension gives
// them (grouped by extension in the order given, each group in listing order;
// an extension matches as "*.ext" does, "*" every file) and, when subdirs
// is not null, its subdirectories as ListSubdirectories gives them with mode 0
// or 1 (subdirs is replaced).
void ListFolder(std::wstring_view dir, std::vector<std::wstring>& files, int flags,
                const std::vector<std::wstring>& extensions, std::vector<std::wstring>* subdirs,
                int mode);

// Subdirectories of dir, skipping names that begin with ".". Mode -1: stop at
// the first; mode 0: only those IsNotExcludedPath accepts; otherwise all.
// Returns the index of the last entry (-1 when none); list is replaced.
inline constexpr int kFirstSubdirOnly = -1;
inline constexpr int kSubdirsNotExcluded = 0;
inline constexpr int kAllSubdirs = 1;
int ListSubdirectories(std::wstring_view dir, std::vector<std::wstring>& list, int mode);

// Directories excluded from the scans; filled by the scan settings.
extern std::vector<std::wstring> g_excludedDirs;
// False when an entry of g_excludedDirs occurs (ignoring case) anywhere in the
// path with a trailing "\".
bool IsNotExcludedPath(std::wstring_view path);

// ---- system components -------------------------------------------------------

// Libraries, controls and drivers of WindowsDir ("W" + name) and SystemDir
// ("S" + name), lower-cased; ".dll" left off. Built by BuildSystemComponentList.
extern std::vector<std::wstring> g_systemComponents;
// The library name (lower-cased, cut before ".dll") is in ExcludedSystemFiles.
bool IsExcludedSystemFile(std::wstring_view name);
void BuildSystemComponentList();
// "Skernel32" -> SystemDir\kernel32.dll; "W"/"I" -> WindowsDir.
std::wstring SystemComponentPath(std::wstring_view component);

}  // namespace vx
