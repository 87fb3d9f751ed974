#include "varnix/log/undo.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "common/profile.h"
#include "common/shelllink.h"
#include "common/text.h"
#include "common/filebytes.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/log/backupstore.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/moverecords.h"
#include "varnix/log/pathguard.h"
#include "varnix/log/regsave.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// The shell's operation and flag numbers as ShellOp takes them.
constexpr int kShellMove = 1;
constexpr unsigned kNoConfirmMkDir = 512;

// Action name written into the AC and ER lines of a restore; ImageOf and ItemText compare an AC
// line's first field with it to mark restore groups.
constexpr wchar_t kRestoreAction[] = L"Wiederherstellung";
// Appended to every question AskReplace puts, so each "keep what is there" answer tells the user
// the record survives.
constexpr wchar_t kKeptNote[] =
    L"\r\n(Bei \"Nein\" bleiben Sicherung und Protokolleintrag erhalten.)";

// One-based field access: n = 0 or n past the last field gives a static empty string, so callers
// can test .empty() on a field that is absent without checking the count first.
const std::wstring& Field(const LogRecord& r, size_t n) {
  static const std::wstring kEmpty;
  return n >= 1 && n <= r.fields.size() ? r.fields[n - 1] : kEmpty;
}

std::wstring Quoted(std::wstring_view s) { return L"\"" + std::wstring(s) + L"\""; }

// An empty path gives INVALID_FILE_ATTRIBUTES without calling the system, so IsFile and IsDir of
// an empty record field are both false.
DWORD Attributes(const std::wstring& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
}
bool IsFile(const std::wstring& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsDir(const std::wstring& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Never shortens below three characters, so a drive root keeps its backslash: "C:\" stays,
// "D:\Data\\" becomes "D:\Data".
std::wstring WithoutTrailingBackslashes(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

// Creates dir and every missing folder above it.
bool MakeDirChain(const std::wstring& dir) {
  // An empty path cannot be created; an existing directory needs nothing.
  if (dir.empty()) return false;
  if (IsDir(dir)) return true;
  // Recursion stops above a drive ("C:") or at a lone "\". Example "C:\a\b": the cut at index 4
  // gives the parent "C:\a", whose own cut at index 2 follows ':', so C:\a is created first and
  // then C:\a\b.
  const size_t cut = dir.find_last_of(L'\\');
  if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':' && dir.substr(0, cut) != L"\\" &&
      !MakeDirChain(dir.substr(0, cut)))
    return false;
  // A failed CreateDirectory still counts as success when the directory exists now, e.g. when it
  // appeared between the check and the call.
  return ::CreateDirectoryW(dir.c_str(), nullptr) || IsDir(dir);
}

// FormatMessage allocates the buffer itself, hence the LocalFree; the text is trimmed of its
// trailing line break, and a code the system has no text for gives "Fehler <code>".
std::wstring ErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? TrimWhite(std::wstring(buf, n)) : std::wstring();
  if (buf) ::LocalFree(buf);
  return text.empty() ? L"Fehler " + std::to_wstring(code) : text;
}



// Returns -1 when the attributes cannot be read, so a comparison with a recorded size fails for a
// missing file.
std::int64_t FileLength(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return -1;
  return (static_cast<std::int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

// A line that goes into the in-memory log must encode, or RewriteLog would
// refuse the whole list: characters without a 1252 code and line breaks become
// "?". SN lines may hold the character 255 (they have no fields).
std::wstring EncodableLineText(std::wstring_view text) {
  std::wstring out(text);
  // Each UTF-16 unit is checked on its own; a negative Cp1252Byte means the unit has no 1252 code.
  for (wchar_t& c : out)
    if (c == L'\r' || c == L'\n' || Cp1252Byte(c) < 0) c = L'?';
  return out;
}

// RegRoot gets a local copy of the abbreviation; when it yields no name, the abbreviation itself
// is shown.
std::wstring RootName(const std::wstring& abbreviation) {
  std::wstring name, abbr = abbreviation;
  HKEY handle = nullptr;
  RegRoot(name, handle, abbr);
  return name.empty() ? abbreviation : name;
}

std::wstring WindowsIniPath() { return g_sys.WindowsDir + L"\\WIN.INI"; }

// "WIN.INI" in any letter case means the Windows directory's WIN.INI; any other field is used as
// the file path as it stands.
std::wstring IniFileOfRecord(const std::wstring& field) {
  return EqualsNoCase(field, L"WIN.INI") ? WindowsIniPath() : field;
}

// The value of key as the file holds it (quotes included), as the deletion
// recorded it; empty optional when the key is not there.
std::optional<std::wstring> RawIniValue(const std::wstring& file, const std::wstring& section,
                                        const std::wstring& key) {
  // Only the first line whose key matches counts; the key is compared trimmed and
  // case-insensitively.
  for (const std::wstring& line : ReadIniSection(file, section)) {
    const size_t eq = line.find(L'=');
    if (!EqualsNoCase(Trim(line.substr(0, eq)), key)) continue;
    // A matching line without '=' yields an empty string, so "key present, empty value" stays
    // distinct from "key absent" (nullopt). Example: "Path = \"C:\x\"" gives "\"C:\x\"".
    return eq == std::wstring::npos ? std::wstring() : Trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

// Section names are compared case-insensitively.
bool HasIniSection(const std::wstring& file, const std::wstring& section) {
  for (const std::wstring& name : ReadIniSectionNames(file))
    if (EqualsNoCase(name, section)) return true;
  return false;
}

// ---- dates of DA lines ---------------------------------------------------------------

std::optional<SYSTEMTIME> ParseShortDate(std::wstring_view text) {
  // The order of day, month and year in the user's short date pattern; the
  // numbers of the text are taken in that order. Quoted literals are skipped.
  wchar_t pattern[80] = L"";
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80);
  // Each of d, M and y is taken once, at its first occurrence; an apostrophe toggles quoting, so
  // letters inside quoted literals are ignored.
  std::wstring order;
  bool quoted = false;
  for (const wchar_t* p = pattern; *p; ++p) {
    if (*p == L'\'') quoted = !quoted;
    if (!quoted && (*p == L'd' || *p == L'M' || *p == L'y') &&
        order.find(*p) == std::wstring::npos)
      order.push_back(*p);
  }
  // A pattern that did not give all three letters, including an empty one when GetLocaleInfoEx
  // fails, falls back to day, month, year.
  if (order.size() != 3) order = L"dMy";
  std::vector<int> numbers;
  // The text is split into runs of digits; any other character only separates them.
  for (size_t i = 0; i < text.size();) {
    if (text[i] < L'0' || text[i] > L'9') {
      ++i;
      continue;
    }
    int v = 0;
    size_t digits = 0;
    // Only the first five digits are accumulated, so a long run cannot overflow v before it is
    // rejected.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
      if (digits < 5) v = v * 10 + (text[i] - L'0');
    if (digits > 4) return std::nullopt;
    numbers.push_back(v);
  }
  // Exactly three numbers are needed. Example with order dMy: "05.03.24" gives day 5, month 3,
  // year 24, which becomes 2024; "05.03.98" gives 1998.
  if (numbers.size() != 3) return std::nullopt;
  SYSTEMTIME st{};
  for (size_t i = 0; i < 3; ++i) {
    const int v = numbers[i];
    if (order[i] == L'd') st.wDay = static_cast<WORD>(v);
    if (order[i] == L'M') st.wMonth = static_cast<WORD>(v);
    // Two-digit years below 30 are taken as 20xx, from 30 to 99 as 19xx; three- and four-digit
    // years stay as they are.
    if (order[i] == L'y') st.wYear = static_cast<WORD>(v < 100 ? (v < 30 ? 2000 + v : 1900 + v) : v);
  }
  FILETIME ft;  // rejects 31.2. and the like
  // SystemTimeToFileTime refuses days that a month does not have; month and day 0 are rejected
  // before it is called.
  if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || !::SystemTimeToFileTime(&st, &ft))
    return std::nullopt;
  return st;
}

// "d.m.yyyy" of a DA line's date (the text itself when it is no date): what the
// tidying compares.
std::wstring DayKey(std::wstring_view text) {
  // Example: "05.03.2024" and "5.3.24" both give "5.3.2024", so TidyLogLines sees them as the same
  // day.
  auto st = ParseShortDate(text);
  if (!st) return std::wstring(text);
  return std::to_wstring(st->wDay) + L"." + std::to_wstring(st->wMonth) + L"." +
         std::to_wstring(st->wYear);
}

// Text after the two-letter code and the character that follows it, e.g. "DA=05.03.2024" gives
// "05.03.2024"; lines of three characters or fewer give an empty view.
std::wstring_view Payload(std::wstring_view line) {
  return line.size() > 3 ? line.substr(3) : std::wstring_view();
}
// Lines shorter than two characters give what they have, so they never match a code.
std::wstring_view CodeOf(std::wstring_view line) { return line.substr(0, 2); }

// ---- asking before something present is replaced ------------------------------------

bool AskReplace(const std::wstring& question) {
  // Only an explicit Yes counts as consent; No keeps what is there.
  return TheUi().Message(question + kKeptNote, L"Wiederherstellung", MsgIcon::Question,
                         MsgButtons::YesNo, true) == MsgResult::Yes;
}

// Files that a restore replaces, each kept under a free name beside it until
// the restore is done. Restored: each goes into the backup store as a copy with
// an FD record of its own (Lines()), so that replacing it can be undone too;
// where the store cannot take it, it stays beside the restored file under its
// aside name (an ER line says so). Failed: each is put back.
class ReplacedFiles {
 public:
  ReplacedFiles() = default;
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;
  // An early return from a restore, after one or more Add calls, lands here with Finish(false), so
  // every file put aside goes back to its path.
  ~ReplacedFiles() { Finish(false); }

  // Tries the names path.~vx0 to path.~vx999 and takes the first that has no attributes. False
  // when all 1000 are taken or the move fails; callers then read GetLastError.
  bool Add(const std::wstring& path) {
    for (int n = 0; n < 1000; ++n) {
      const std::wstring aside = path + L".~vx" + std::to_wstring(n);
      if (Attributes(aside) != INVALID_FILE_ATTRIBUTES) continue;
      if (!::MoveFileW(path.c_str(), aside.c_str())) return false;
      kept_.push_back({path, aside});
      return true;
    }
    return false;
  }

  // Finish clears kept_, so the destructor's call after an explicit Finish does nothing.
  void Finish(bool restored) {
    for (const Kept& k : kept_) {
      if (restored) {
        if (!IntoBackupStore(k))
          lines_.push_back(std::wstring(L"ER=") + kRestoreAction + kLogFieldSeparator +
                           LoggableText(L"Die ersetzte Datei " + Quoted(k.path) +
                                        L" konnte nicht gesichert werden; sie liegt unter " +
                                        Quoted(k.aside) + L"."));
      } else if (Attributes(k.path) == INVALID_FILE_ATTRIBUTES) {
        ::MoveFileW(k.aside.c_str(), k.path.c_str());
      }
      // A failed restore that still left something at the path keeps both:
      // the user's file stays under its aside name.
    }
    kept_.clear();
  }

  // The records of the files put into the backup store, for the log's lines.
  std::vector<std::wstring> TakeLines() { return std::move(lines_); }

 private:
  struct Kept {
    std::wstring path, aside;
  };

  // The order matters: sizes are read from the aside file, the backup directory is checked and a
  // copy name is taken, and the record is test-encoded before anything moves, so a file never
  // enters the store without a record that can be written.
  bool IntoBackupStore(const Kept& k) {
    std::int64_t size = 0, occupied = 0;
    GetFileSizes(k.aside, size, occupied);
    if (!CheckBackupDir()) return false;
    const std::wstring copy = CopyBackupName(FileNamePart(k.path));
    if (copy.empty()) return false;
    // The trial record uses the aside file's sizes; the one that is kept is built after the move
    // with the copy's measured sizes.
    const std::vector<LogField> fields{k.path, size, occupied, L"C", copy, size, occupied};
    if (!EncodeLogRecord(L"FD", fields)) return false;
    if (!::MoveFileW(k.aside.c_str(), copy.c_str())) return false;
    std::int64_t copySize = 0, copyOccupied = 0;
    GetFileSizes(copy, copySize, copyOccupied);
    // The replaced file's size is booked as space given up at its path and the copy's as backup
    // space taken.
    AddBilanz(k.path, -size, -occupied, false);
    AddBilanz(copy, copySize, copyOccupied, true);
    const std::vector<LogField> record{k.path, size, occupied, L"C", copy, copySize, copyOccupied};
    lines_.push_back(FormatLogRecord(L"FD", record));
    return true;
  }

  // Each file put aside, in the order Add was called: its own path and its aside name.
  std::vector<Kept> kept_;
  // FD records of the replaced files now in the store, and ER lines for those that could not be
  // stored.
  std::vector<std::wstring> lines_;
};

// ---- restoring one record ---------------------------------------------------------------

enum class Status {
  kRestored,  // the item is back; the record leaves the log
  kNothing,   // nothing to restore (group lines, records without backup)
  kKept,      // the user kept what is there now
  kFailed,    // record and backup stay; an ER line tells why
};
struct Outcome {
  Status status = Status::kNothing;
  std::wstring error;
  std::vector<std::wstring> lines;  // records the restore adds (replaced files)
};
Outcome Restored() { return {Status::kRestored, {}, {}}; }
Outcome Nothing() { return {Status::kNothing, {}, {}}; }
Outcome Kept() { return {Status::kKept, {}, {}}; }
Outcome Failed(std::wstring error) { return {Status::kFailed, std::move(error), {}}; }
// Must be called after Finish, which is what fills the lines that are moved into the outcome.
Outcome WithLines(Outcome o, ReplacedFiles& replaced) {
  o.lines = replaced.TakeLines();
  return o;
}

// Error text for a backup that is not there; the record stays.
std::wstring BackupMissing(const std::wstring& backup) {
  return L"Sicherung " + Quoted(backup) + L" nicht vorhanden!";
}

// A record is acted on only through checked paths (pathguard.h): the target
// as the plain canonical path a deletion writes, the backup inside the backup
// store. A record that fails stays as it is, with an ER line saying why.
constexpr wchar_t kRecordKept[] = L" Der Eintrag bleibt unverändert.";

// A refused target carries kRecordKept at the end of its refusal text.
GuardedPath TargetOfRecord(const std::wstring& text) {
  GuardedPath g = PlainRecordPath(text);
  if (!g.Ok()) g.refusal += kRecordKept;
  return g;
}

// A canonical path outside the backup or archive store is turned into a refusal with an empty
// path, so no caller can act on it.
GuardedPath BackupOfRecord(const std::wstring& text) {
  GuardedPath g = CanonicalPath(text);
  if (g.Ok() && !IsInBackupStore(g.path))
    g = {{}, L"Die Sicherung " + Quoted(g.path) +
                 L" liegt nicht im Sicherungs- oder Archivverzeichnis."};
  if (!g.Ok()) g.refusal += kRecordKept;
  return g;
}

// Field 1 is the target, field 4 is "Z" for a zipped backup, and field 5 is the backup. An empty
// field 5 means the deletion made no backup: nothing is done and the record stays.
Outcome RestoreFile(const LogRecord& r) {
  if (Field(r, 5).empty()) return Nothing();
  const GuardedPath checkedTarget = TargetOfRecord(Field(r, 1));
  if (!checkedTarget.Ok()) return Failed(checkedTarget.refusal);
  const GuardedPath checkedBackup = BackupOfRecord(Field(r, 5));
  if (!checkedBackup.Ok()) return Failed(checkedBackup.refusal);
  const std::wstring& target = checkedTarget.path;
  const std::wstring& backup = checkedBackup.path;
  if (!IsFile(backup)) return Failed(BackupMissing(backup));
  // A directory at the target path is never replaced by a file.
  if (IsDir(target)) return Failed(ErrorText(ERROR_ALREADY_EXISTS) + L" (" + target + L")");

  ReplacedFiles replaced;
  if (IsFile(target)) {
    if (!AskReplace(L"Die Datei\r\n" + target +
                    L"\r\nist bereits vorhanden.\r\n\r\nSoll sie durch die gesicherte Fassung "
                    L"ersetzt werden?"))
      return Kept();
    // The present file is put aside only after the user agreed; if that fails, nothing else has
    // changed.
    if (!replaced.Add(target)) return Failed(ErrorText(::GetLastError()));
  }
  std::wstring dir, name;
  SplitPath(target, dir, name);
  // The result is not checked; a folder that could not be made shows up as a failed move or unzip.
  MakeDirChain(WithoutTrailingBackslashes(dir));

  bool ok = false;
  std::wstring error;
  if (Field(r, 4) == L"Z") {
    const ZipResult z = UnzipTo(backup, target, L"", false);
    // Success needs a file at the target afterwards, not only a clean unzip.
    ok = z.Ok() && IsFile(target);
    if (ok) {
      std::int64_t size = 0, occupied = 0;
      GetFileSizes(target, size, occupied);
      // The zip leaves the store only after the file is back, and the restored size is booked as
      // space taken at the target.
      DelFile(backup, L"-", true);
      AddBilanz(target, size, occupied, false);
    } else {
      error = z.Ok() ? ErrorText(ERROR_FILE_NOT_FOUND) + L" (" + target + L")" : z.message;
    }
  } else {
    const int rc = ShellMove(backup, target, kNoConfirmMkDir);
    ok = rc == 0 && IsFile(target);
    // A positive rc is taken as a system error code; a zero rc without a file, or a negative rc,
    // is reported as a cancellation.
    if (!ok) error = ErrorText(rc > 0 ? static_cast<DWORD>(rc) : ERROR_CANCELLED);
  }
  replaced.Finish(ok);
  // Removes the backup's folder in the store if the restore left it empty.
  CheckBackupEmpty(backup);
  return WithLines(ok ? Restored() : Failed(error), replaced);
}

// Removes a directory of the backup store when it is empty, booked as freed
// backup space. RemoveDirectory refuses a directory that is not empty, so
// nothing that appeared in it meanwhile can be lost.
void RemoveEmptyBackupDir(const std::wstring& dir) {
  // Paths of three characters or fewer (drive roots) are never removed; the entry size is measured
  // before removal and booked as freed backup space.
  if (dir.size() <= 3 || !IsDir(dir) || DirHasEntries(dir)) return;
  const std::int64_t occupied = DirectoryEntrySize(dir);
  if (::RemoveDirectoryW(dir.c_str())) AddBilanz(dir, 0, -occupied, true);
}

// Zip names use '/', which becomes '\', and directory entries lose their trailing separator:
// "sub/dir/" gives dir + "\sub\dir".
std::wstring EntryPath(const std::wstring& dir, std::wstring name) {
  std::replace(name.begin(), name.end(), L'/', L'\\');
  while (!name.empty() && name.back() == L'\\') name.pop_back();
  return dir + L"\\" + name;
}

// Moves the contents of a backup copy into a directory that exists, one file
// at a time: folders are made (or merged with the ones present) level by level,
// every file is moved to its place, which is free (files that were there have
// been put aside). The shell is never given a pattern or a folder to move:
// whether it merges differs between platforms, and Wine's shell fails to move
// "<copy>\*.*" when it matches two or more files ("Vorgang durch Benutzer
// abgebrochen").
int MoveInto(const std::wstring& from, const std::wstring& to) {
  // All names are listed first and the search handle is closed at the end of the block, so the
  // moves do not change the directory while it is being enumerated.
  std::vector<std::pair<std::wstring, bool>> entries;  // name, is a directory
  {
    WIN32_FIND_DATAW fd;
    UniqueFind find(::FindFirstFileW((from + L"\\*").c_str(), &fd));
    // A directory that cannot be searched gives the system error code as the result.
    if (!find) return static_cast<int>(::GetLastError());
    do {
      const std::wstring name = fd.cFileName;
      if (name != L"." && name != L"..")
        entries.emplace_back(name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(find.Get(), &fd));
  }
  for (const auto& [name, isDir] : entries) {
    const std::wstring source = from + L"\\" + name;
    const std::wstring dest = to + L"\\" + name;
    int rc = 0;
    if (isDir) {
      // The source folder's attributes are read before its contents move and given to the
      // destination afterwards; clearing them on the source lets RemoveDirectory take a read-only
      // folder.
      const DWORD attributes = Attributes(source);
      if (!IsDir(dest) && !::CreateDirectoryW(dest.c_str(), nullptr))
        return static_cast<int>(::GetLastError());
      rc = MoveInto(source, dest);
      if (rc == 0) {
        ::SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::RemoveDirectoryW(source.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(dest.c_str(), attributes);
      }
    } else {
      rc = ShellOp(kShellMove, source, dest, kNoConfirmMkDir, false);
    }
    // The first error stops the walk: what has moved stays at the target, and the rest stays in
    // the backup copy.
    if (rc != 0) return rc;
  }
  return 0;
}

// A PD record has the same field layout as an FD record: the target in field 1 and the backup, a
// zip file or a copy directory, in field 5. An existing directory at the target is merged into; an
// existing file there is refused.
Outcome RestoreDir(const LogRecord& r) {
  if (Field(r, 5).empty()) return Nothing();
  const GuardedPath checkedTarget = TargetOfRecord(Field(r, 1));
  if (!checkedTarget.Ok()) return Failed(checkedTarget.refusal);
  // No deletion ever recorded a protected place: such a record was made by hand.
  if (IsProtectedPlace(checkedTarget.path))
    return Failed(ProtectedPlaceText(checkedTarget.path) + kRecordKept);
  const GuardedPath checkedBackup = BackupOfRecord(Field(r, 5));
  if (!checkedBackup.Ok()) return Failed(checkedBackup.refusal);
  const std::wstring& target = checkedTarget.path;
  const std::wstring& backup = checkedBackup.path;
  // A backup counts as zipped only when it is a ".zip" file that exists; otherwise it must be a
  // directory.
  const bool zipped = EndsWithNoCase(backup, L".zip") && IsFile(backup);
  if (!zipped && !IsDir(backup)) return Failed(BackupMissing(backup));
  if (target.size() < 3 || IsFile(target))
    return Failed(ErrorText(ERROR_ALREADY_EXISTS) + L" (" + target + L")");

  // Files of the backup that are present at their place now.
  std::vector<ZipEntry> entries;
  std::vector<std::wstring> present;
  if (zipped) {
    const ZipResult z = ZipList(backup, entries);
    if (!z.Ok()) return Failed(z.message);
    // Only files are checked: directories that are present are merged, not replaced.
    for (const ZipEntry& e : entries)
      if (!e.isDirectory && IsFile(EntryPath(target, e.name))) present.push_back(EntryPath(target, e.name));
  } else {
    auto tree = ListTree(backup);
    if (!tree) return Failed(ErrorText(ERROR_READ_FAULT) + L" (" + backup + L")");
    for (const TreeItem& item : *tree)
      if (!item.isDirectory && IsFile(EntryPath(target, item.path)))
        present.push_back(EntryPath(target, item.path));
  }
  ReplacedFiles replaced;
  // One question covers all present files; the count only changes its wording.
  if (!present.empty()) {
    const std::wstring count = present.size() == 1
                                   ? L"ist bereits eine der gesicherten Dateien"
                                   : L"sind bereits " + std::to_wstring(present.size()) +
                                         L" der gesicherten Dateien";
    if (!AskReplace(L"Im Verzeichnis\r\n" + target + L"\r\n" + count +
                    L" vorhanden.\r\n\r\nSollen sie durch die gesicherten Fassungen ersetzt "
                    L"werden?"))
      return Kept();
    for (const std::wstring& p : present)
      if (!replaced.Add(p)) return Failed(ErrorText(::GetLastError()) + L" (" + p + L")");
  }

  // Remembered so that a target directory created here can be removed again after a failure.
  const bool existed = IsDir(target);
  bool ok = false;
  std::wstring error;
  if (zipped) {
    // The size booked is the target's growth, measured before and after, so files that were
    // already there are not counted.
    const PathUsage before = MeasurePath(target);
    const ZipResult z = UnzipTo(backup, target, L"*.*", true);
    ok = z.Ok();
    // Every entry is checked after the unzip: directories must exist and files must have the size
    // the zip lists. The first mismatch stops the check.
    for (const ZipEntry& e : entries) {
      if (!ok) break;
      const std::wstring p = EntryPath(target, e.name);
      ok = e.isDirectory ? IsDir(p) : FileLength(p) == static_cast<std::int64_t>(e.size);
    }
    if (ok) {
      const PathUsage after = MeasurePath(target);
      AddBilanz(target, after.bytes - before.bytes, after.allocated - before.allocated, false);
      DelFile(backup, L"-", true);
    } else {
      // A clean unzip whose check failed is reported as a write error at the target.
      error = z.Ok() ? ErrorText(ERROR_WRITE_FAULT) + L" (" + target + L")" : z.message;
    }
    replaced.Finish(ok);
    CheckBackupEmpty(backup);
  } else {
    int rc = 0;
    // A missing target is created with its whole chain first; if that fails, its error code
    // becomes the result and nothing is moved.
    if (!existed && !MakeDirChain(target))
      rc = static_cast<int>(::GetLastError());
    else
      rc = MoveInto(backup, target);
    // Entries the shell left behind keep the backup (and the record) alive.
    ok = rc == 0 && !DirHasEntries(backup);
    if (!ok) {
      // A nonzero rc gives its own text; rc 0 with entries left in the backup is reported as
      // access denied on the backup.
      error = rc != 0 ? ErrorText(rc > 0 ? static_cast<DWORD>(rc) : ERROR_CANCELLED)
                      : ErrorText(ERROR_ACCESS_DENIED) + L" (" + backup + L")";
    }
    replaced.Finish(ok);
    if (!ok && !existed) ::RemoveDirectoryW(target.c_str());  // only when still empty
    // The copy directory, once empty, goes; then its parent, the backup
    // directory, when that is empty too (as after a file's restore).
    RemoveEmptyBackupDir(WithoutTrailingBackslashes(backup));
    // The copy path names a folder inside the backup directory, so this removes that backup
    // directory once it is empty.
    CheckBackupEmpty(WithoutTrailingBackslashes(backup));
  }
  return WithLines(ok ? Restored() : Failed(error), replaced);
}

Outcome RestoreIniEntry(const LogRecord& r) {
  // "WIN.INI" skips the path check because IniFileOfRecord maps it into the Windows directory.
  if (!EqualsNoCase(Field(r, 1), L"WIN.INI")) {
    const GuardedPath checked = TargetOfRecord(Field(r, 1));
    if (!checked.Ok()) return Failed(checked.refusal);
  }
  const std::wstring file = IniFileOfRecord(Field(r, 1));
  const std::wstring& section = Field(r, 2);
  const std::wstring& key = Field(r, 3);
  const std::wstring& value = Field(r, 4);
  if (file.empty() || key.empty()) return Failed(L"Unvollständiger Protokolleintrag");
  // The question is put only when the key now has a non-empty value other than the saved one; a
  // missing key or an empty value is written without asking.
  const auto current = RawIniValue(file, section, key);
  if (current && !current->empty() && *current != value &&
      !AskReplace(L"Der INI-Eintrag " + Quoted(key) + L" in [" + section + L"] von " + file +
                  L" hat inzwischen den Inhalt\r\n" + *current +
                  L"\r\n\r\nSoll er durch den gesicherten Inhalt\r\n" + value +
                  L"\r\nersetzt werden?"))
    return Kept();
  if (!WriteIniString(file, section, key, value)) return Failed(ErrorText(::GetLastError()));
  return Restored();
}

// Field 1 is the file, field 2 the number of the deleted line and field 3 its text; InsertLine
// puts the text back at that line.
Outcome RestoreIniLine(const LogRecord& r) {
  const GuardedPath checked = TargetOfRecord(Field(r, 1));
  if (!checked.Ok()) return Failed(checked.refusal);
  if (!InsertLine(LogNumber(Field(r, 2)), Field(r, 3), Field(r, 1)))
    return Failed(ErrorText(::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT) + L" (" +
                  Field(r, 1) + L")");
  return Restored();
}

// Field 1 is the file, field 2 the section, and field 3 the name of the section in Backup.INI that
// holds its saved lines.
Outcome RestoreIniSection(const LogRecord& r) {
  const std::wstring& file = Field(r, 1);
  const std::wstring& section = Field(r, 2);
  const std::wstring& saved = Field(r, 3);
  const std::wstring backupIni = BackupIniPath();
  if (file.empty() || section.empty() || saved.empty())
    return Failed(L"Unvollständiger Protokolleintrag");
  if (const GuardedPath checked = TargetOfRecord(file); !checked.Ok())
    return Failed(checked.refusal);
  if (!HasIniSection(backupIni, saved))
    return Failed(L"Abschnitt [" + saved + L"] in Backup.INI nicht vorhanden!");
  const std::vector<std::wstring> lines = ReadIniSection(backupIni, saved);
  const std::vector<std::wstring> current = ReadIniSection(file, section);
  // A section that was empty when it went (its entries deleted one by one
  // before it) is back once its header is: the entries restored into it since
  // stay, and nothing is asked.
  const bool emptyAndBack = lines.empty() && HasIniSection(file, section);
  if (!emptyAndBack) {
    // The question is put only when the section has lines now and they differ from the saved ones.
    if (!current.empty() && current != lines &&
        !AskReplace(L"Der INI-Abschnitt [" + section + L"] in " + file +
                    L" ist bereits vorhanden.\r\n\r\nSoll er durch den gesicherten Inhalt ersetzt "
                    L"werden?"))
      return Kept();
    if (!WriteIniSection(file, section, lines)) return Failed(ErrorText(::GetLastError()));
    // The section is read back and must match the saved lines exactly.
    if (ReadIniSection(file, section) != lines) return Failed(ErrorText(ERROR_WRITE_FAULT));
  }
  // The saved section leaves Backup.INI only after a success; the file itself is deleted once it
  // has shrunk to five bytes or fewer.
  DeleteIniSection(backupIni, saved);
  FlushIni(backupIni);
  if (IsFile(backupIni) && FileLength(backupIni) <= 5) DelFile(backupIni, L"-", true);
  return Restored();
}

Outcome RestoreRegValue(const LogRecord& r) {
  // Field 1 is the root abbreviation, field 2 the subkey, field 3 the value name and field 4 the
  // described text; a root that cannot be resolved counts as an incomplete record.
  const HKEY root = RegRootHandle(Field(r, 1));
  const std::wstring& subkey = Field(r, 2);
  const std::wstring& name = Field(r, 3);
  if (!root || subkey.empty()) return Failed(L"Unvollständiger Protokolleintrag");
  // The typed fifth field carries type and every byte; records without it (or
  // with one this reader cannot decode) give the described text as a string.
  RegValueData data = MakeRegStringData(Field(r, 4));
  if (r.fields.size() >= 5) {
    if (auto typed = DecodeTypedRegData(Field(r, 5)))
      data = RegValueData{typed->type, {typed->bytes.begin(), typed->bytes.end()}};
  }
  const auto current = ReadRegValueData(root, subkey, name);
  // The question is put only when the value exists now with other type or bytes; a missing value
  // is written without asking.
  if (current && *current != data &&
      !AskReplace(L"Der Registry-Eintrag " + Quoted(name) + L" in " + Quoted(subkey) + L" (" +
                  RootName(Field(r, 1)) +
                  L") ist bereits vorhanden.\r\n\r\nSoll er durch den gesicherten Wert ersetzt "
                  L"werden?"))
    return Kept();
  if (!WriteRegValueData(root, subkey, name, data)) return Failed(ErrorText(ERROR_CANTWRITE));
  return Restored();
}

// Values of the saved tree that exist now with other data.
size_t ChangedValues(HKEY root, const std::wstring& path, const SavedRegKey& key) {
  size_t n = 0;
  for (const SavedRegValue& v : key.values) {
    const auto current = ReadRegValueData(root, path, v.name);
    if (current && (current->type != v.data.type ||
                    !std::equal(current->bytes.begin(), current->bytes.end(),
                                v.data.bytes.begin(), v.data.bytes.end())))
      ++n;
  }
  for (const SavedRegKey& sub : key.subkeys) n += ChangedValues(root, path + L"\\" + sub.name, sub);
  return n;
}

Outcome RestoreRegKeyRecord(const LogRecord& r) {
  // An empty block name means no backup was made, so nothing is done and the record stays.
  const std::wstring block = RegSaveBlockOfRecord(r.fields);
  if (block.empty()) return Nothing();
  const auto bytes = ReadBytes(RegSavePath());
  // The whole RegSave file is decoded from 1252 and searched for the block; a missing file and a
  // missing block give the same error.
  const auto saved = bytes ? FindRegSaveBlock(DecodeCp1252(*bytes), block) : std::nullopt;
  if (!saved) return Failed(L"Block [" + block + L"] in RegSave.INI nicht vorhanden!");
  const HKEY root = RegRootHandle(saved->root);
  if (!root) return Failed(L"Block [" + block + L"] in RegSave.INI ist beschädigt!");
  const size_t changed = ChangedValues(root, saved->key.name, saved->key);
  if (changed > 0 &&
      !AskReplace(L"Im Registry-Schlüssel " + Quoted(saved->key.name) + L" (" +
                  RootName(saved->root) + L") " +
                  (changed == 1 ? std::wstring(L"hat ein gesicherter Eintrag")
                                : L"haben " + std::to_wstring(changed) + L" gesicherte Einträge") +
                  L" inzwischen einen anderen Wert.\r\n\r\nSollen die gesicherten Werte "
                  L"zurückgeschrieben werden?"))
    return Kept();
  // The saved block is deleted only after the key has been written back.
  if (RestoreRegKey(block) != kRegRestored) return Failed(ErrorText(ERROR_CANTWRITE));
  DeleteRegSaveBlock(block);
  return Restored();
}

// ---- undoing a move ---------------------------------------------------------------------

// MV: the directory goes back from its new place to the old one, as it came:
// copied, checked (files and bytes), and only then removed at the new place.
Outcome RestoreMovedDirectory(const LogRecord& r) {
  const GuardedPath oldPlace = TargetOfRecord(Field(r, 1));
  if (!oldPlace.Ok()) return Failed(oldPlace.refusal);
  const GuardedPath newPlace = TargetOfRecord(Field(r, 2));
  if (!newPlace.Ok()) return Failed(newPlace.refusal);
  // Neither place may be a protected place; such a record is refused as it stands.
  for (const std::wstring* p : {&oldPlace.path, &newPlace.path})
    if (IsProtectedPlace(*p)) return Failed(ProtectedPlaceText(*p) + kRecordKept);
  if (!IsDir(newPlace.path))
    return Failed(L"Das Verzeichnis " + newPlace.path + L" ist nicht mehr vorhanden!");
  // Anything at the old place, file or directory, blocks the way back; nothing is merged.
  if (Attributes(oldPlace.path) != INVALID_FILE_ATTRIBUTES)
    return Failed(ErrorText(ERROR_ALREADY_EXISTS) + L" (" + oldPlace.path + L")");
  // CopyTreeChecked returns an empty text on success and the reason otherwise; the new place is
  // untouched on failure.
  const std::wstring error = CopyTreeChecked(newPlace.path, oldPlace.path);
  if (!error.empty()) return Failed(error);
  // The copy is complete, so the record counts as restored; the ER line notes that the tree now
  // exists at both places.
  if (!RemoveTreeUnasked(newPlace.path))
    return {Status::kRestored, {}, {std::wstring(L"ER=") + kRestoreAction + kLogFieldSeparator +
                                    LoggableText(L"Das Verzeichnis " + newPlace.path +
                                                 L" konnte nicht entfernt werden; es ist doppelt "
                                                 L"vorhanden.")}};
  return Restored();
}

bool AskReplaceReference(const std::wstring& what) {
  return AskReplace(what +
                    L"\r\nwurde nach dem Verschieben verändert.\r\n\r\nSoll der frühere Inhalt "
                    L"trotzdem zurückgeschrieben werden?");
}

// MR: one rewritten reference gets its old content back. What is there now is
// replaced without asking only when it is still what the move wrote.
Outcome RestoreReference(const LogRecord& r) {
  const std::wstring& kind = Field(r, 1);
  // For the registry kind: field 2 is the root, 3 the subkey, 4 the name, 5 the typed old data and
  // 6 the typed new data.
  if (kind == kReferenceRegistry) {
    const HKEY root = RegRootHandle(Field(r, 2));
    const std::wstring& subkey = Field(r, 3);
    const std::wstring& name = Field(r, 4);
    const auto oldData = DecodeTypedRegData(Field(r, 5));
    const auto newData = DecodeTypedRegData(Field(r, 6));
    if (!root || subkey.empty() || !oldData) return Failed(L"Unvollständiger Protokolleintrag");
    const RegValueData old{oldData->type, {oldData->bytes.begin(), oldData->bytes.end()}};
    const auto current = ReadRegValueData(root, subkey, name);
    // Asks only when the value exists and differs from both the old data and the data the move
    // wrote; new data that cannot be decoded is not compared, and the old data is written without
    // asking.
    if (current && *current != old && newData &&
        *current != RegValueData{newData->type, {newData->bytes.begin(), newData->bytes.end()}} &&
        !AskReplaceReference(L"Der Registry-Eintrag " + Quoted(name) + L" in " + Quoted(subkey)))
      return Kept();
    if (!WriteRegValueData(root, subkey, name, old)) return Failed(ErrorText(ERROR_CANTWRITE));
    return Restored();
  }
  // The other kinds name a file in field 2, which must pass the path check and exist.
  const GuardedPath checked = TargetOfRecord(Field(r, 2));
  if (!checked.Ok()) return Failed(checked.refusal);
  const std::wstring& file = checked.path;
  if (!IsFile(file)) return Failed(L"Die Datei " + file + L" ist nicht vorhanden!");
  if (kind == kReferenceLink) {
    const LinkInfo now = ReadLink(file);
    // Fields 6 to 8 hold what the move wrote (target, working directory, icon); fields 3 to 5 hold
    // the old values written back. All are compared case-insensitively.
    const bool asWritten = EqualsNoCase(now.target, Field(r, 6)) &&
                           EqualsNoCase(now.workingDirectory, Field(r, 7)) &&
                           EqualsNoCase(now.iconLocation, Field(r, 8));
    if (!asWritten && !AskReplaceReference(L"Die Verknüpfung " + file)) return Kept();
    if (!RewriteLinkFile(file, {Field(r, 3), Field(r, 4), Field(r, 5)}))
      return Failed(ErrorText(ERROR_WRITE_FAULT) + L" (" + file + L")");
    return Restored();
  }
  if (kind == kReferenceLine) {
    if (Field(r, 3).empty() || Field(r, 4).empty()) return Failed(L"Unvollständiger Protokolleintrag");
    // The text of field 4, which the move wrote, is replaced by the old line of field 3; when it
    // is no longer found, the record fails.
    if (!ReplaceTextInFile(file, Field(r, 4), Field(r, 3)))
      return Failed(L"Die Zeile " + Quoted(Field(r, 4)) + L" ist in " + file +
                    L" nicht mehr vorhanden!");
    return Restored();
  }
  if (kind == kReferenceIni) {
    const std::wstring& section = Field(r, 3);
    const std::wstring& key = Field(r, 4);
    if (section.empty() || key.empty()) return Failed(L"Unvollständiger Protokolleintrag");
    const auto current = RawIniValue(file, section, key);
    // Field 5 holds the old value and field 6 the moved value; a key that already holds either
    // one, compared case-insensitively, is rewritten without asking.
    if (current && !EqualsNoCase(*current, Field(r, 6)) && !EqualsNoCase(*current, Field(r, 5)) &&
        !AskReplaceReference(L"Der INI-Eintrag " + Quoted(key) + L" in [" + section + L"] von " +
                             file))
      return Kept();
    if (!WriteIniString(file, section, key, Field(r, 5))) return Failed(ErrorText(::GetLastError()));
    FlushIni(file);
    return Restored();
  }
  // An unknown kind restores nothing and the record stays.
  return Nothing();
}

// Within one restore the references of a move go back before its directory:
// the files it names inside the directory were rewritten at the new place.
std::vector<size_t> DirectoriesLast(std::vector<size_t> order,
                                    const std::vector<std::wstring>& lines) {
  // stable_partition keeps the order within each part. Example: [7 (MV), 8 (MR), 9 (MR)] becomes
  // [8, 9, 7]; indexes past the end stay in front and are skipped later.
  std::stable_partition(order.begin(), order.end(), [&](size_t i) {
    return i >= lines.size() || CodeOf(lines[i]) != kMovedDirectoryCode;
  });
  return order;
}

Outcome RestoreRecord(const LogRecord& r) {
  if (r.code == L"FD") return RestoreFile(r);
  if (r.code == L"PD") return RestoreDir(r);
  // An IE record is an INI key entry or a plain text line, depending on its first field.
  if (r.code == L"IE")
    return IsIniFormEntry(Field(r, 1)) ? RestoreIniEntry(r) : RestoreIniLine(r);
  if (r.code == L"IS") return RestoreIniSection(r);
  if (r.code == L"RV") return RestoreRegValue(r);
  if (r.code == L"RK") return RestoreRegKeyRecord(r);
  if (r.code == kMovedDirectoryCode) return RestoreMovedDirectory(r);
  if (r.code == kReferenceCode) return RestoreReference(r);
  // DA, SN, AC, ER and unknown codes restore nothing.
  return Nothing();
}

std::vector<size_t> LinesOf(const UndoSelection& selection) {
  std::vector<size_t> order;
  // The selected item's own line comes first (for a group its DA, SN or AC line, which restores
  // nothing), then each leaf line once.
  if (selection.line != kNoLine) order.push_back(selection.line);
  for (size_t line : selection.leaves)
    if (line != selection.line) order.push_back(line);
  return order;
}

// ---- the tree ----------------------------------------------------------------------------

wchar_t ImageOf(const LogRecord& r) {
  // Picks the letter for the item's tree image; AC lines of other actions and all other codes get
  // 'B'.
  if (r.code == L"FD" || r.code == L"PD") return L'D';
  if (r.code == kMovedDirectoryCode) return L'M';
  if (r.code == L"AC") {
    const std::wstring action = Trim(Field(r, 1));
    if (action == kRestoreAction) return L'U';
    if (action == L"Verschieben") return L'M';
    if (action == L"Archivieren") return L'A';
  }
  return L'B';
}

class TreeBuilder {
 public:
  // Keeps a reference to the lines, which must outlive the builder.
  TreeBuilder(const std::vector<std::wstring>& lines, int functionState)
      : lines_(lines), function_(functionState) {}

  LogTree Build(int mode) {
    // An unknown mode lists by date.
    switch (mode) {
      case kListBySession:
        BySession();
        break;
      case kListByType:
        ByType();
        break;
      case kListArchived:
        Archived();
        break;
      default:
        ByDate();
        break;
    }
    RemoveTrailingEmptyGroups(false);
    // tree_ is moved out, so each builder gives one tree.
    return std::move(tree_);
  }

 private:
  bool Undoing() const { return function_ == kFunctionUndo; }

  // While the last item is a group it has no items: it goes. The session
  // variant keeps top-level groups.
  void RemoveTrailingEmptyGroups(bool belowTopOnly) {
    while (!tree_.empty() && tree_.back().group && (!belowTopOnly || tree_.back().level > 0))
      tree_.pop_back();
  }

  size_t AddGroup(std::wstring text, size_t line, int level) {
    // Groups get the image 'C'; the returned index is the parent for the items that follow.
    tree_.push_back({std::move(text), line, level, true, L'C'});
    return tree_.size() - 1;
  }

  void AddRecord(size_t line, size_t parent) {
    const LogRecord r = ParseLogLine(lines_[line]);
    // In undo mode AC lines and records that cannot be restored are left out of the tree.
    if (Undoing() && r.code == L"AC") return;
    ItemTexts texts = ItemText(lines_[line], function_);
    if (Undoing() && !texts.restorable) return;
    // Items sit one level below their group, or at level 0 before the first group.
    const int level = parent == kNoLine ? 0 : tree_[parent].level + 1;
    tree_.push_back({std::move(texts.item), line, level, false, ImageOf(r)});
  }

  // A DA line opens a top-level group, an SN line a group one level below the current date (top
  // level before any date), and every other line goes under the latest group.
  void ByDate() {
    size_t dateGroup = kNoLine, current = kNoLine;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::wstring& line = lines_[i];
      if (line.empty()) continue;
      const std::wstring_view code = CodeOf(line);
      if (code == L"DA") {
        // A new date drops every trailing empty group, including a date whose sessions all came
        // out empty.
        RemoveTrailingEmptyGroups(false);
        dateGroup = current = AddGroup(LongDateOfLog(Payload(line)), i, 0);
      } else if (code == L"SN") {
        // A new session drops only empty session groups, so the current date group stays.
        RemoveTrailingEmptyGroups(true);
        const int level = dateGroup == kNoLine ? 0 : tree_[dateGroup].level + 1;
        current = AddGroup(std::wstring(Payload(line)), i, level);
      } else {
        AddRecord(i, current);
      }
    }
  }

  // Dates are ignored; records before the first SN line stand at the top level.
  void BySession() {
    size_t current = kNoLine;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::wstring& line = lines_[i];
      if (line.empty()) continue;
      const std::wstring_view code = CodeOf(line);
      if (code == L"DA") continue;
      if (code == L"SN") {
        RemoveTrailingEmptyGroups(false);
        current = AddGroup(std::wstring(Payload(line)), i, 0);
      } else {
        AddRecord(i, current);
      }
    }
  }

  void ByType() {
    // kLogTypeOrder holds the two-letter codes one after another; each code gets its group at its
    // first matching line, and the group has no log line (kNoLine).
    for (size_t t = 0; t + 1 < kLogTypeOrder.size(); t += 2) {
      const std::wstring_view code = kLogTypeOrder.substr(t, 2);
      if (Undoing() && code == L"AC") continue;
      size_t group = kNoLine;
      for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty() || CodeOf(lines_[i]) != code) continue;
        if (group == kNoLine) group = AddGroup(std::wstring(LogTypeName(code)), kNoLine, 0);
        AddRecord(i, group);
      }
    }
  }

  // Only records after an AC line whose first field is "Archivieren" are listed, until the next
  // SN, DA or other AC line. Each such run gets a top-level group named after the current session,
  // with its restorable items at level 1.
  void Archived() {
    std::wstring session;
    bool inArchive = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::wstring& line = lines_[i];
      if (line.empty()) continue;
      const std::wstring_view code = CodeOf(line);
      if (code == L"SN") {
        session = Payload(line);
        inArchive = false;
      } else if (code == L"DA") {
        inArchive = false;
      } else if (code == L"AC") {
        inArchive = FirstLogField(line) == L"Archivieren";
        if (inArchive) {
          RemoveTrailingEmptyGroups(false);
          AddGroup(session, i, 0);
        }
      } else if (inArchive) {
        ItemTexts texts = ItemText(line, function_);
        if (texts.restorable)
          tree_.push_back({std::move(texts.item), i, 1, false, ImageOf(ParseLogLine(line))});
      }
    }
  }

  const std::vector<std::wstring>& lines_;
  int function_;
  LogTree tree_;
};

}  // namespace

// ---- record texts ----------------------------------------------------------------------

bool IsRestorable(const LogRecord& r) {
  // An FD record needs its backup as a file, while a PD record needs anything at the backup path
  // (zip file or copy directory).
  if (r.code == L"FD") return !Field(r, 5).empty() && IsFile(Field(r, 5));
  if (r.code == L"PD")
    return !Field(r, 5).empty() && Attributes(Field(r, 5)) != INVALID_FILE_ATTRIBUTES;
  if (r.code == L"IE" || r.code == L"IS" || r.code == L"RV") return true;
  // A move can be undone only while the directory is at its new place.
  if (r.code == kMovedDirectoryCode) return IsDir(Field(r, 2));
  if (r.code == kReferenceCode) return true;
  // An RK record names its RegSave.INI block; an empty name means no backup
  // was made. Records of two fields mean the block of the key's location.
  if (r.code == L"RK") return r.fields.size() < 3 || !r.fields[2].empty();
  return false;
}

// Builds the tree's item text and the detail text of one log line; restorable is computed for
// every line and shown only in undo mode.
ItemTexts ItemText(std::wstring_view line, int functionState) {
  const LogRecord r = ParseLogLine(line);
  const std::wstring& f1 = Field(r, 1);
  const std::wstring& f2 = Field(r, 2);
  const std::wstring& f3 = Field(r, 3);
  // Numeric fields are parsed with LogNumber and shown through FormatNumber.
  auto number = [](const std::wstring& field) { return FormatNumber(LogNumber(field)); };
  ItemTexts t;
  t.restorable = IsRestorable(r);

  if (r.code == L"AC") {
    t.item = L"Aktion: " + f1;
    if (r.fields.size() >= 2) t.item += L"   (" + f2 + L")    ";
    t.detail = L"Aktion ausgeführt:\r\n" + f1;
    if (f1 == kRestoreAction) t.detail += L" von:";
    // The detail lists every field from the second on, each on its own line.
    for (size_t i = 1; i < r.fields.size(); ++i) t.detail += L"\r\n" + r.fields[i];
  } else if (r.code == L"ER") {
    t.item = L"Fehler bei Aktion " + f1;
    t.detail = L"Fehler aufgetreten:\r\nAktion: " + f1 + L"\r\nFehler: " + f2;
  } else if (r.code == L"FD" || r.code == L"PD") {
    const bool file = r.code == L"FD";
    const std::wstring& backup = Field(r, 5);
    t.item = (file ? L"Datei gelöscht: " : L"Verzeichnis gelöscht: ") + f1;
    // An FD record's fields 2 and 3 are length and occupied bytes; a PD record's fields 2 to 4 are
    // file count, length and occupied bytes.
    t.detail = f1 + L" gelöscht\r\n" +
               (file ? L"Länge: " + number(f2) + L", belegt " + number(f3)
                     : number(f2) + L" Dateien, Länge: " + number(f3) + L", belegt " +
                           number(Field(r, 4))) +
               L" Bytes";
    if (!backup.empty()) {
      t.detail += L"\r\nGesichert in " + backup;
      const bool there = file ? IsFile(backup) : Attributes(backup) != INVALID_FILE_ATTRIBUTES;
      if (!there) t.detail += L" (fehlt!)";
    }
    // Only in undo mode are records without a usable backup marked.
    if (functionState == kFunctionUndo && !t.restorable) {
      t.item += L" (fehlt!)";
      t.detail += L"\r\nSicherung/Kopie nicht vorhanden!";
    }
  } else if (r.code == L"IS") {
    t.item = L"INI-Abschnitt [" + f2 + L"] aus " + f1 + L" gelöscht";
    t.detail = t.item + L"\r\nGesichert in Backup.INI: [" + f3 + L"]";
  } else if (r.code == L"RK") {
    t.item = L"Registry-Schlüssel " + Quoted(f2) + L" aus " + RootName(f1) + L" gelöscht";
    t.detail = t.item;
  } else if (r.code == L"RV") {
    t.item = L"Registry-Eintrag " + Quoted(f3) + L" aus " + Quoted(f2) + L" in " + RootName(f1) +
             L" gelöscht";
    t.detail = t.item;
  } else if (r.code == L"IE") {
    if (IsIniFormEntry(f1)) {
      t.item = L"INI-Eintrag " + Quoted(f3) + L"gelöscht aus [" + f2 + L"] von " + f1;
      t.detail = t.item;
      if (!Field(r, 4).empty()) t.detail += L"\r\nInhalt war: " + Field(r, 4);
    } else {
      t.item = L"Eintrag " + Quoted(f3) + L"gelöscht aus " + f1 + L", Zeile " + f2;
      t.detail = t.item;
    }
  } else if (r.code == kMovedDirectoryCode) {
    t.item = L"Verzeichnis verschoben: " + f1 + L" nach " + f2;
    t.detail = t.item + L"\r\n" + number(f3) + L" Dateien, Länge: " + number(Field(r, 4)) +
               L" Bytes";
  } else if (r.code == kReferenceCode) {
    // The registry kind sets no detail; it is filled with the item text below.
    if (f1 == kReferenceRegistry) {
      t.item = L"Registry-Eintrag " + Quoted(Field(r, 4)) + L" in " + Quoted(f3) + L" (" +
               RootName(f2) + L") korrigiert";
    } else if (f1 == kReferenceIni) {
      t.item = L"INI-Eintrag " + Quoted(Field(r, 4)) + L" in [" + f3 + L"] von " + f2 + L" korrigiert";
      t.detail = t.item + L"\r\nInhalt war: " + Field(r, 5);
    } else if (f1 == kReferenceLine) {
      t.item = L"Zeile in " + f2 + L" korrigiert";
      t.detail = t.item + L"\r\nInhalt war: " + f3;
    } else {
      t.item = L"Verknüpfung " + f2 + L" korrigiert";
      t.detail = t.item + L"\r\nZiel war: " + f3;
    }
    if (t.detail.empty()) t.detail = t.item;
  } else {
    // Lines of any other code are shown as they stand.
    t.item = std::wstring(line);
    t.detail = t.item;
  }
  return t;
}

// Uses the program's current function state.
ItemTexts ItemText(std::wstring_view line) { return ItemText(line, g_run.FunctionState); }

// ---- the tree ------------------------------------------------------------------------------

void TidyLogLines(std::vector<std::wstring>& lines) {
  std::wstring lastDate, lastSession;
  size_t previous = kNoLine;  // the last line still standing
  for (size_t i = 0; i < lines.size(); ++i) {
    std::wstring& line = lines[i];
    if (line.empty()) continue;
    const std::wstring_view code = CodeOf(line);
    // Cleared lines are skipped and never become previous, so "directly after" means after the
    // last line still standing.
    const bool afterSame = previous != kNoLine && CodeOf(lines[previous]) == code;
    if (code == L"DA") {
      if (afterSame) {
        lines[previous].clear();
        lastDate.clear();
      }
      const std::wstring day = DayKey(Payload(line));
      // Example: "DA=5.3.2024", "SN=x", "FD=...", "DA=05.03.2024", "SN=x": the second DA has the
      // same DayKey and is cleared, lastSession stays "SN=x", so the second SN is cleared too, and
      // its records join the first session.
      if (day == lastDate) {
        line.clear();
        continue;
      }
      lastDate = day;
      lastSession.clear();
    } else if (code == L"SN") {
      if (afterSame) {
        lines[previous].clear();
        lastSession.clear();
      }
      if (line == lastSession) {
        line.clear();
        continue;
      }
      lastSession = line;
    }
    previous = i;
  }
}

LogTree BuildLogTree(const std::vector<std::wstring>& lines, int listMode, int functionState) {
  // The archive restore function always lists archive runs, whatever mode is asked for.
  if (functionState == kFunctionRestoreArchive) listMode = kListArchived;
  return TreeBuilder(lines, functionState).Build(listMode);
}

size_t FindTreeItem(const LogTree& tree, std::wstring_view text) {
  // The first item whose text matches case-insensitively is returned; kNoLine when none matches.
  for (size_t i = 0; i < tree.size(); ++i)
    if (EqualsNoCase(tree[i].text, text)) return i;
  return kNoLine;
}

std::wstring LongDateOfLog(std::wstring_view shortDate) {
  auto st = ParseShortDate(shortDate);
  if (!st) return std::wstring(shortDate);
  wchar_t buf[120];
  const int n =
      ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &*st, nullptr, buf, 120, nullptr);
  // The count GetDateFormatEx returns includes the terminating null, hence n - 1; a failure gives
  // the short date back.
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring(shortDate);
}

std::wstring ItemDetail(const LogTree& tree, size_t item, const std::vector<std::wstring>& lines,
                        int functionState) {
  if (item >= tree.size()) return {};
  const LogTreeItem& it = tree[item];
  const bool haveLine = it.line < lines.size() && !lines[it.line].empty();
  if (!it.group) return haveLine ? ItemText(lines[it.line], functionState).detail : std::wstring();
  // A group's detail counts its leaves; a DA group adds the raw date of its line.
  const size_t count = SelectionOf(tree, item).leaves.size();
  std::wstring text = count == 1 ? L"1 Eintrag" : std::to_wstring(count) + L" Einträge";
  if (haveLine && CodeOf(lines[it.line]) == L"DA")
    text += L"\r\nZeitpunkt: " + std::wstring(Payload(lines[it.line]));
  return text;
}

bool IsArchiveGroup(const LogTree& tree, size_t item, const std::vector<std::wstring>& lines) {
  // Only a group whose line is an AC line of the "Archivieren" action counts; type groups have no
  // line.
  if (item >= tree.size() || !tree[item].group || tree[item].line >= lines.size()) return false;
  const std::wstring& line = lines[tree[item].line];
  return CodeOf(line) == L"AC" && FirstLogField(line) == L"Archivieren";
}

size_t FindNextItem(const LogTree& tree, const std::vector<std::wstring>& lines, size_t after,
                    std::wstring_view term) {
  if (term.empty()) return kNoLine;
  // The search starts after the given item, or at the first one when after is kNoLine, and matches
  // raw line text, so type groups never match.
  for (size_t i = after == kNoLine ? 0 : after + 1; i < tree.size(); ++i) {
    const size_t line = tree[i].line;
    if (line < lines.size() && FindNoCase(lines[line], term) != std::wstring::npos) return i;
  }
  return kNoLine;
}

size_t FindItemOfLine(const LogTree& tree, size_t line) {
  if (line == kNoLine) return kNoLine;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].line == line) return i;
  return kNoLine;
}

UndoSelection SelectionOf(const LogTree& tree, size_t item) {
  UndoSelection s;
  if (item >= tree.size()) return s;
  s.line = tree[item].line;
  s.text = tree[item].text;
  // Leaves are the non-group items after the item, up to the first item at its level or above; for
  // a leaf itself the list is empty and only line is set.
  for (size_t j = item + 1; j < tree.size() && tree[j].level > tree[item].level; ++j)
    if (!tree[j].group) s.leaves.push_back(tree[j].line);
  return s;
}

bool SelectionRestorable(const std::vector<std::wstring>& lines, const UndoSelection& selection) {
  // True as soon as one line of the selection can be restored.
  for (size_t line : LinesOf(selection))
    if (line < lines.size() && !lines[line].empty() && IsRestorable(ParseLogLine(lines[line])))
      return true;
  return false;
}

// ---- restoring and deleting ------------------------------------------------------------------

bool Restore(std::vector<std::wstring>& lines, const UndoSelection& selection) {
  const size_t count = selection.leaves.size();
  const std::wstring message =
      (count > 1 ? L"Sollen die " + std::to_wstring(count) + L" Aktionen" : L"Soll die Aktion") +
      L"\r\n" + Quoted(selection.text) + L"\r\nwirklich wiederhergestellt werden?";
  // backupChoice is an in-out argument of AskDelete; its result is not used here.
  int backupChoice = 99;
  if (!AskDelete(message, backupChoice, L"Sind Sie sicher?", L"&Wiederherstellen")) return false;

  GetBilanz(false);
  Ui& ui = TheUi();
  ui.ProgressBegin(L"", false, {});
  ProgressArgs progress;
  progress.text = L"Wiederherstellung läuft...";
  // The restore has no stop button.
  progress.stopEnabled = 0;
  progress.hideSteps = true;
  ui.ProgressUpdate(progress);

  // The restore's own records go into the list, not through WriteLog: the
  // session keeps its number and the log file changes when the list is written.
  const std::wstring separator(1, kLogFieldSeparator);
  lines.push_back(L"DA=" + TodayShortDate());
  lines.push_back(L"SN=" + EncodableLineText(SessionText()));
  lines.push_back(std::wstring(L"AC=") + kRestoreAction + separator + LoggableText(selection.text));

  // Lines are only appended or cleared during the loop, never removed, so these indexes stay
  // valid.
  const std::vector<size_t> order = DirectoriesLast(LinesOf(selection), lines);
  size_t notRestored = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t index = order[k];
    ui.DoEvents();
    // k * 100 / size runs from 0 toward 100; the loop body runs only when order is not empty.
    progress.percent = static_cast<int>(k * 100 / order.size());
    ui.ProgressUpdate(progress);
    // Lines past the end or already cleared are skipped.
    if (index >= lines.size() || lines[index].empty()) continue;
    Outcome outcome;
    try {
      outcome = RestoreRecord(ParseLogLine(lines[index]));
    } catch (const std::exception& e) {
      outcome = Failed(Utf8ToWide(e.what()));
    }
    // Lines the restore added, such as FD records of replaced files or ER lines, are kept whatever
    // the outcome.
    lines.insert(lines.end(), outcome.lines.begin(), outcome.lines.end());
    switch (outcome.status) {
      case Status::kRestored:
        lines[index].clear();
        break;
      case Status::kFailed:
        lines.push_back(std::wstring(L"ER=") + kRestoreAction + separator +
                        LoggableText(outcome.error));
        ++notRestored;
        break;
      case Status::kKept:
        ++notRestored;
        break;
      case Status::kNothing:
        break;
    }
  }
  ui.ProgressClose();

  const BilanzSums freed = GetBilanz(true);
  // The sums count space freed by deletions, so space taken back is its negation.
  const std::int64_t reoccupied = -freed.occupied;
  const std::int64_t backupFreed = freed.backupOccupied;
  std::wstring report;
  if (notRestored == 0)
    report = L"Die markierten Aktionen wurden wiederhergestellt!";
  else if (notRestored == 1)
    report = L"1 der markierten Aktionen wurde nicht wiederhergestellt!";
  else
    report = std::to_wstring(notRestored) + L" der markierten Aktionen wurden nicht wiederhergestellt!";
  // The bytes line is shown when either sum is nonzero; the backup part follows only when backup
  // space was freed.
  if (reoccupied != 0 || backupFreed != 0)
    report += L"\r\n\r\n" + FormatNumber(reoccupied) + L" Bytes wieder belegt";
  if (backupFreed != 0)
    report += L",\r\n" + FormatNumber(backupFreed) + L" Bytes aus Sicherungskopien freigemacht";
  ui.Message(report, L"Fertig!", notRestored == 0 ? MsgIcon::Information : MsgIcon::Exclamation);
  return true;
}

bool DeleteEntries(std::vector<std::wstring>& lines, const UndoSelection& selection) {
  // The first pass only decides whether the question mentions backups.
  const std::vector<size_t> order = LinesOf(selection);
  bool withBackups = false;
  for (size_t index : order) {
    if (index >= lines.size() || lines[index].empty()) continue;
    const LogRecord r = ParseLogLine(lines[index]);
    withBackups = withBackups || ((r.code == L"FD" || r.code == L"PD") && !Field(r, 5).empty());
  }
  const size_t count = selection.leaves.size();
  std::wstring question =
      (count > 1 ? L"Sollen die " + std::to_wstring(count) + L" Einträge" : L"Soll der Eintrag") +
      L" wirklich entfernt werden?";
  if (withBackups)
    question += L"\r\n(Es werden auch die Sicherungen der Dateien bzw. Verzeichnisse gelöscht!)";
  if (TheUi().Message(question, L"Einträge löschen", MsgIcon::Question, MsgButtons::YesNo) !=
      MsgResult::Yes)
    return false;

  for (size_t index : order) {
    if (index >= lines.size() || lines[index].empty()) continue;
    const LogRecord r = ParseLogLine(lines[index]);
    if ((r.code == L"FD" || r.code == L"PD") && !Field(r, 5).empty()) {
      // A backup outside the store is never deleted: an ER line is added and the record stays.
      const GuardedPath checked = BackupOfRecord(Field(r, 5));
      if (!checked.Ok()) {
        lines.push_back(L"ER=Eintrag löschen" + std::wstring(1, kLogFieldSeparator) +
                        LoggableText(checked.refusal));
        continue;
      }
      const std::wstring& backup = checked.path;
      if (IsDir(backup))
        DelDir(backup, true, true);
      else if (IsFile(backup))
        DelFile(backup, L"-", true);
      CheckBackupEmpty(backup);
      // A backup that could not be removed keeps its record, so that it is
      // neither lost track of nor left behind unseen.
      if (Attributes(backup) != INVALID_FILE_ATTRIBUTES) continue;
    } else if (r.code == L"RK") {
      // An RK record's saved block goes with it; an empty block name means there is none.
      const std::wstring block = RegSaveBlockOfRecord(r.fields);
      if (!block.empty()) DeleteRegSaveBlock(block);
    }
    // Every other line, including the group's own DA, SN or AC line, is simply cleared.
    lines[index].clear();
  }
  return true;
}

bool UndoSession(LogText& log, std::wstring_view name, bool& changed) {
  // changed becomes true only when the user confirmed the restore; the lines are tidied in any
  // case.
  changed = false;
  TidyLogLines(log.lines);
  const LogTree tree = BuildLogTree(log.lines, kListByDate, kFunctionUndo);
  // The session is found by the text of its tree item, compared case-insensitively; false when
  // there is none.
  const size_t item = FindTreeItem(tree, name);
  if (item == kNoLine) return false;
  changed = Restore(log.lines, SelectionOf(tree, item));
  return true;
}

bool UndoSession(std::wstring_view name) {
  if (!LogExists()) return false;
  // The log is written back only when a restore ran; a failed write is reported but does not
  // change the result.
  LogText log = ReadLog();
  bool changed = false;
  const bool found = UndoSession(log, name, changed);
  if (changed && !RewriteLog(log))
    TheUi().Message(L"Das Protokoll\r\n" + g_sys.LogFile +
                        L"\r\nkonnte nicht geschrieben werden!",
                    L"Fehler", MsgIcon::Exclamation);
  return found;
}

void CheckBackupEmpty(std::wstring_view backupPath) {
  std::wstring dir, name;
  // Works on the folder that holds backupPath.
  SplitPath(std::wstring(backupPath), dir, name);
  // Only a folder of the backup store, or the backup directory itself.
  const GuardedPath checked = CanonicalPath(WithoutTrailingBackslashes(dir));
  if (!checked.Ok() || !(IsInBackupStore(checked.path) || IsBackupStoreDir(checked.path))) return;
  RemoveEmptyBackupDir(checked.path);
}

// Puts text back as line lineNumber, with numbers starting at 1; any number of 1 or less inserts
// at the start. The text must encode in 1252, or the call fails with ERROR_NO_UNICODE_TRANSLATION
// set.
bool InsertLine(long long lineNumber, std::wstring_view text, std::wstring_view fileView) {
  const std::wstring file(fileView);
  auto bytes = ReadBytes(file);
  if (!bytes) return false;
  auto encoded = EncodeCp1252(text);
  if (!encoded) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  // Lines end at LF, with or without a CR before it (the deletion counts them
  // the same way); the new line ends like the file's first line does.
  const size_t firstLf = bytes->find('\n');
  // A first LF at offset 0 or without a CR before it means "\n"; a CR before it, or no LF at all,
  // means "\r\n".
  const std::string eol = firstLf != std::string::npos && (firstLf == 0 || (*bytes)[firstLf - 1] != '\r')
                              ? "\n"
                              : "\r\n";
  size_t pos = 0;
  if (lineNumber > 1) {
    long long breaks = 0;
    // The new text goes after the (lineNumber - 1)-th LF. Example: "a\r\nb\r\n" with lineNumber 2
    // puts it at offset 3, before "b"; a file with fewer breaks gets it at the end.
    pos = bytes->size();
    for (size_t i = 0; i < bytes->size(); ++i) {
      if ((*bytes)[i] == '\n' && ++breaks == lineNumber - 1) {
        pos = i + 1;
        break;
      }
    }
  }
  std::string insert = *encoded + eol;
  // At the end of a file whose last line has no line end the new line must not
  // run on from it.
  if (pos == bytes->size() && !bytes->empty() && bytes->back() != '\n') insert.insert(0, eol);
  bytes->insert(pos, insert);
  return OverwriteBytes(file, *bytes);
}

}  // namespace vx
