#pragma once
// The registry walker clRegistry and the two searches built on it.
//
// clRegistry walks HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
// (or one root), looks at every string value (REG_SZ) of every key below the
// root and reports through EntryFound the values that contain a search name or
// name an existing / missing file. HKEY_USERS is never walked, and below
// HKEY_LOCAL_MACHINE the subtrees of "SOFTWARE\Classes\..." are skipped
// (HKEY_CLASSES_ROOT shows the same keys); "SOFTWARE\Classes" itself is looked at.
// Each key is opened once: its values are read and its subkeys walked with
// the same handle.
//
// Scan flags (a bit set):
//   1  report values that name an existing file or directory
//   2  report values that name a missing one (with 1 and 2, 2 decides)
//   4  with 1/2: never report a path ending in ".TMP"
//   8  compare every value with the search names (ignoring case)
//  16  look at every string value; without it only values containing ":\"
//  32  with 8: a search name that occurs is cleared instead of reported
// For 1/2 the value is cut before its first "/" (command-line switches) and
// trimmed; only values containing ":\" are tested.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr int kRegReportExisting = 1;
inline constexpr int kRegReportMissing = 2;
inline constexpr int kRegSkipTmp = 4;
inline constexpr int kRegSearchNames = 8;
inline constexpr int kRegAllStrings = 16;
inline constexpr int kRegClearFound = 32;

class clRegistry {
 public:
  // sectionKey: the root walked; entryName: always empty; key: path below the
  // root; value: the text as tested; index: 1-based number of the matching
  // search name (0 for path findings). brk: a handler may set it to stop the
  // walk. The final event after every scan has brk set, all texts empty and
  // sectionKey and index 0; handlers ignore it.
  using EntryFoundHandler =
      std::function<void(HKEY sectionKey, const std::wstring& entryName, const std::wstring& key,
                         const std::wstring& valueName, const std::wstring& value, int index,
                         bool& brk)>;
  EntryFoundHandler EntryFound;

  HKEY hKeyRoot() const { return hKeyRoot_; }
  const std::wstring& RegSection() const { return regSection_; }            // "HKEY_CLASSES_ROOT" ...
  const std::wstring& RegSectionShort() const { return regSectionShort_; }  // "HCR" ...

  void ScanBreak() { break_ = true; }
  void ClearSearchNames() { names_.clear(); }
  void AddSearchName(std::wstring name) { names_.push_back(std::move(name)); }
  // Appends the names in order up to the first empty one.
  void AddSearchNames(const std::vector<std::wstring>& names);
  // 1-based; empty beyond the end or when the name was cleared (flag 32).
  std::wstring GetSearchName(int number) const;
  int SearchNameCount() const { return static_cast<int>(names_.size()); }
  // With it a search name counts only as a whole path (MentionsPath): set for
  // paths, so that "C:\Prog\App" does not find "C:\Prog\AppTwo\x.exe".
  void SetWholePathNames(bool on) { wholePaths_ = on; }

  // root nullptr = the three roots, with the progress window "Prüfe
  // Registrierdatenbank..." and its Stop button; one root is walked without
  // progress steps of its own. A cancel (Stop) ends the walk; CancelRequested
  // stays set for the caller.
  void ScanStart(HKEY root, int flags);
  // The same with a root name or abbreviation ("HLM", "HKEY_CURRENT_USER").
  void ScanStart(std::wstring_view rootName, int flags);

  // Keys visited by the last scan (for the benchmark).
  long long KeysVisited() const { return keysVisited_; }

 private:
  struct Walk;
  void ScanRoot(HKEY root, int flags);

  HKEY hKeyRoot_ = nullptr;
  std::wstring regSection_;
  std::wstring regSectionShort_;
  std::vector<std::wstring> names_;
  bool break_ = false;
  bool wholePaths_ = false;
  long long keysVisited_ = 0;
};

// The handler the searches install: each finding becomes a result entry of
// kind 8 (path "<abbreviation>\<key>", content the value, extra the value
// name); below HKEY_CLASSES_ROOT a finding under "CLSID\{...}" or
// "TypeLib\{...}\<version>" gets the class's or type library's name as
// description.
void RegClass_EntryFound(HKEY sectionKey, const std::wstring& entryName, const std::wstring& key,
                         const std::wstring& valueName, const std::wstring& value, int index,
                         bool& brk);

// Registry values (plain and expandable strings) of the three roots that
// mention the path (its long form and, when it differs, its short form) or the
// word, as kind-8 result entries.
// flag: 0 only values that contain ":\"; 16 every string value (plain words).
// Without flag 16 the path counts only as a whole path (MentionsPath).
// Leaves CancelRequested set when the user stopped.
void SearchRegistryFor(const std::wstring& pathOrWord, int flag);

// Registry values that name missing files (unless noMissingPaths), as kind-8
// entries; and, when names are given, every name that no string value of the
// registry mentions becomes a kind-1 entry "SystemDir\<name>" (only when
// missing paths are looked for and the scan was not stopped). Empty names are
// passed over.
void CheckRegistry(const std::vector<std::wstring>& names, bool noMissingPaths);

}  // namespace vx

namespace vx {

// True when text mentions path (ignoring case) as a whole path: the occurrence
// is followed by the end of the text or by one of \ / " ; , (so that
// "C:\Programme\App" is not found in "C:\Programme\AppTwo\x.exe"). An empty
// path is never mentioned.
bool MentionsPath(std::wstring_view text, std::wstring_view path);

}  // namespace vx
