/*
 * Carries out the program's deletions of files, directories, INI entries, lines and sections, and
 * registry keys and values, plus shell copies and moves, booking every change of disk space in the
 * balance. Each deletion keeps one order: CanWriteLog first proves the log will take the record,
 * then a backup is made when the settings ask for one, then the item is removed, and only then is
 * the record written. If that final WriteLog still fails, the item is put back from its backup
 * where possible and an ER record says why. Shell operations all pass through RunShellOperation,
 * with the paths measured before and after so only the real change is booked.
 */
#include "varnix/log/deleteops.h"

#include <shellapi.h>

#include <cstring>
#include <optional>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "common/filebytes.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/backupstore.h"
#include "varnix/log/bilanz.h"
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

// Files up to this size are copied rather than packed.
constexpr std::int64_t kZipThreshold = 1000;
// Set by SetZipEveryFile; when true, files of kZipThreshold bytes or fewer are packed too instead
// of copied.
bool g_zipEveryFile = false;
// The packing level both BackUpFile and BackUpDir pass to ZipCreate.
constexpr int kZipLevel = 5;
// Said in an ER record when the deletion was not done because its own record
// could not have been written.
constexpr wchar_t kNoRecord[] = L" (Protokolleintrag nicht möglich)";

// Drops every trailing backslash: "C:\Temp\\" becomes "C:\Temp", and a root "C:\" becomes "C:".
std::wstring WithoutTrailingBackslashes(std::wstring_view path) {
  std::wstring p(path);
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  return p;
}

// The name the file system gives the entry (its case as stored).
std::wstring StoredName(const std::wstring& path) {
  // When FindFirstFileW finds nothing, the last part of the given path is used as it was spelled.
  WIN32_FIND_DATAW fd;
  UniqueFind find(::FindFirstFileW(path.c_str(), &fd));
  return find ? std::wstring(fd.cFileName) : FileNamePart(path);
}

std::wstring Quoted(std::wstring_view s) { return L"\"" + std::wstring(s) + L"\""; }

// Takes off at most one '[' in front and one ']' at the end: "[Boot]" and "Boot" both give "Boot".
std::wstring StripBrackets(std::wstring_view section) {
  std::wstring s(section);
  if (!s.empty() && s.front() == L'[') s.erase(0, 1);
  if (!s.empty() && s.back() == L']') s.pop_back();
  return s;
}

std::wstring WindowsIniPath() { return g_sys.WindowsDir + L"\\WIN.INI"; }

// The Windows INI: no file given, its bare name, or its path.
bool IsWindowsIni(std::wstring_view file) {
  // All three comparisons ignore case; the path form must equal WindowsDir + "\WIN.INI" as a
  // whole.
  return file.empty() || EqualsNoCase(file, L"WIN.INI") || EqualsNoCase(file, WindowsIniPath());
}



// Removes a file of our own (a backup) whatever its attributes; books it as
// removed backup space.
void DiscardBackupFile(const std::wstring& path, std::int64_t size, std::int64_t occupied) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Attributes are reset first so a read-only backup can still be deleted; the booking follows
  // only a successful DeleteFileW, so the balance never counts a backup as gone while it is still
  // on disk.
  if (::DeleteFileW(path.c_str())) AddBilanz(path, -size, -occupied, true);
}

// Removes a directory tree of our own (a backup copy) without the shell.
bool RemoveOwnTree(const std::wstring& dir) {
  // Walks the tree depth first, clearing attributes on each entry before removing it. Each step is
  // written as X && ok, which evaluates X before ok, so one failure does not stop the remaining
  // entries from being removed; the result is false if any entry or the directory itself stayed.
  bool ok = true;
  WIN32_FIND_DATAW fd;
  UniqueFind find(::FindFirstFileW((dir + L"\\*").c_str(), &fd));
  if (find) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring p = dir + L"\\" + name;
      ::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        ok = RemoveOwnTree(p) && ok;
      else
        ok = ::DeleteFileW(p.c_str()) && ok;
    } while (::FindNextFileW(find.Get(), &fd));
  }
  // The search handle is closed before RemoveDirectoryW, so no open search remains in the
  // directory being removed.
  find.Reset();
  ::SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::RemoveDirectoryW(dir.c_str()) && ok;
}

// Gets the system's message text for code and trims it; the buffer FormatMessageW allocates is
// freed with LocalFree. An unknown code or an empty text gives "Unbekannter Fehler".
std::wstring ErrorText(int code) {
  wchar_t* buf = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? TrimWhite(std::wstring(buf, n)) : std::wstring();
  if (buf) ::LocalFree(buf);
  return text.empty() ? L"Unbekannter Fehler" : text;
}

struct ShellResult {
  int code = 0;  // 0, the shell's code, or -1 when the user aborted
  bool aborted = false;
};

// Creates dir and every missing folder above it.
bool IsDirectory(const std::wstring& path) {
  // True only for an existing directory; files and missing or unreadable paths give false.
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeDirChain(const std::wstring& dir) {
  // Fewer than three characters (such as "C:") fails; an existing directory succeeds at once.
  if (dir.size() < 3 || IsDirectory(dir)) return dir.size() >= 3;
  const size_t cut = dir.find_last_of(L'\\');
  // Creates the parent first. The recursion stops at a backslash at position 2 or less, so for
  // "C:\A\B" it creates "C:\A" and then "C:\A\B", never the drive root.
  if (cut != std::wstring::npos && cut > 2 && !MakeDirChain(dir.substr(0, cut))) return false;
  // A failed create still counts as success when the directory exists by then.
  return ::CreateDirectoryW(dir.c_str(), nullptr) || IsDirectory(dir);
}

// One call of the shell's file operation. Its own error boxes are switched off:
// failures are told through the Ui by the callers.
//
// "Create target folders without asking" is done here beforehand: Wine's shell
// does not create the folder of a single file's target, and given several
// sources (a pattern) and a missing target it turns the first source into the
// target instead of creating a folder for all of them.
ShellResult RunShellOperation(UINT func, const std::wstring& from, const std::wstring& to,
                              unsigned flags) {
  // Only moves and copies told to create folders without asking, and having a target, get folders
  // made here. With a pattern the whole target is the folder; with one source the target names the
  // new file, so its parent is made. Failures here are not checked: the shell's own result reports
  // them.
  if ((func == FO_MOVE || func == FO_COPY) && (flags & FOF_NOCONFIRMMKDIR) && !to.empty()) {
    if (from.find_first_of(L"*?") != std::wstring::npos) {
      MakeDirChain(to);
    } else {
      std::wstring dir, name;
      SplitPath(to, dir, name);
      MakeDirChain(WithoutTrailingBackslashes(dir));
    }
  }
  std::wstring fromList = from;
  fromList.push_back(L'\0');  // the list ends with two NULs; c_str() adds the second
  std::wstring toList = to;
  toList.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.hwnd = nullptr;
  op.wFunc = func;
  op.pFrom = fromList.c_str();
  // A delete has no target list.
  op.pTo = func == FO_DELETE ? nullptr : toList.c_str();
  // FOF_NOERRORUI is always added; fFlags is a 16-bit FILEOP_FLAGS, hence the mask.
  op.fFlags = static_cast<FILEOP_FLAGS>((flags | FOF_NOERRORUI) & 0xFFFF);
  const int rc = ::SHFileOperationW(&op);
  ShellResult r;
  r.aborted = op.fAnyOperationsAborted != FALSE;
  // A zero return with fAnyOperationsAborted set becomes -1, so callers can tell a user's abort
  // from a shell error code.
  r.code = rc != 0 ? rc : (r.aborted ? -1 : 0);
  return r;
}

// ---- file backups --------------------------------------------------------------------

std::function<void(const std::wstring&)> g_copyBackupHook;

// Same bytes in both files (a copy is checked by content, not by its length).
bool SameFileContent(const std::wstring& a, const std::wstring& b) {
  // Either file failing to open counts as different content.
  UniqueFile fa(::CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  UniqueFile fb(::CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  for (;;) {
    DWORD na = 0, nb = 0;
    if (!::ReadFile(fa.Get(), ba.data(), static_cast<DWORD>(ba.size()), &na, nullptr) ||
        !::ReadFile(fb.Get(), bb.data(), static_cast<DWORD>(bb.size()), &nb, nullptr))
      return false;
    // Each round must give equal counts and equal bytes; the loop succeeds only when both reads
    // return 0 in the same round, so a file longer than the other fails in the round where the
    // counts differ.
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) return false;
    if (na == 0) return true;
  }
}

// Every file of the tree has the same bytes below both roots.
bool SameTreeContent(const std::wstring& original, const std::wstring& copy,
                     const std::vector<TreeItem>& tree) {
  // Directories have no content to compare; item.path is relative to both roots.
  for (const TreeItem& item : tree)
    if (!item.isDirectory &&
        !SameFileContent(original + L"\\" + item.path, copy + L"\\" + item.path))
      return false;
  return true;
}

// Made() tests whether a backup exists by its path; a Backup from Planned also has a path but only
// goes into a CanWriteLog check.
struct Backup {
  std::wstring kind;  // FD: "Z" or "C"; PD: unused
  std::wstring path;
  std::int64_t size = 0;
  std::int64_t occupied = 0;
  bool isTree = false;  // a directory copy
  bool Made() const { return !path.empty(); }
};

// A backup as it will be named, with sizes 0, for checking the log before the backup exists.
Backup Planned(std::wstring kind, std::wstring path) {
  Backup b;
  b.kind = std::move(kind);
  b.path = std::move(path);
  return b;
}

// Record fields: path, size, occupied, then the backup's kind, path, size and occupied; for an
// unmade Backup these four are empty or 0.
std::vector<LogField> FileRecord(const std::wstring& path, std::int64_t size, std::int64_t occupied,
                                 const Backup& b) {
  return {path, size, occupied, b.kind, b.path, b.size, b.occupied};
}

// A PD record has no kind; its second field is the number of files.
std::vector<LogField> DirRecord(const std::wstring& path, const DirUsage& u, const Backup& b) {
  return {path, u.files, u.bytes, u.allocated, b.path, b.size, b.occupied};
}

// kNoRecord means the log could not take the record naming the planned backup, so nothing was
// written.
enum class BackupOutcome { kMade, kFailed, kNoRecord };

// Packs or copies one file into the backup directory and checks the result.
BackupOutcome BackUpFile(const std::wstring& path, std::int64_t size, std::int64_t occupied,
                         DWORD attributes, Backup& b) {
  // Packs when ZIPBackup is on, the file is over kZipThreshold bytes (or g_zipEveryFile is set)
  // and it is not itself a .zip: a 10000-byte .txt is packed, a 500-byte one copied. An archive
  // that fails or does not hold exactly the expected entry (stored name, size, attributes) is
  // deleted and a copy is tried instead. Backup space is booked only once the result has been
  // checked.
  const std::wstring name = StoredName(path);
  const TreeItem expected{name, false, size, attributes};
  if (g_settings.ZIPBackup && (size > kZipThreshold || g_zipEveryFile) &&
      !EndsWithNoCase(name, L".zip")) {
    const std::wstring archive = ZipBackupName(name);
    if (!archive.empty()) {
      // The record with the planned archive name is checked before anything is written, so a name
      // the log cannot hold stops the deletion instead of leaving an archive behind.
      if (!CanWriteLog(L"FD", FileRecord(path, size, occupied, Planned(L"Z", archive))))
        return BackupOutcome::kNoRecord;
      if (ZipCreate(archive, {path}, false, kZipLevel).Ok()) {
        if (ArchiveHoldsTree(archive, {expected})) {
          b.kind = L"Z";
          b.path = archive;
          GetFileSizes(archive, b.size, b.occupied);
          AddBilanz(archive, b.size, b.occupied, true);
          return BackupOutcome::kMade;
        }
        ::DeleteFileW(archive.c_str());
      }
    }
  }
  // Small files, ".zip" files, no packing wanted, or packing failed.
  const std::wstring copy = CopyBackupName(name);
  // No free copy name: the file cannot be saved.
  if (copy.empty()) return BackupOutcome::kFailed;
  if (!CanWriteLog(L"FD", FileRecord(path, size, occupied, Planned(L"C", copy))))
    return BackupOutcome::kNoRecord;
  // Never over an existing file: the name was free a moment ago and must still be.
  if (!::CopyFileW(path.c_str(), copy.c_str(), TRUE)) return BackupOutcome::kFailed;
  // A hook set through SetCopyBackupHook sees the copy before the checks below, so whatever it
  // does to the copy is judged by them.
  if (g_copyBackupHook) g_copyBackupHook(copy);
  // Only the kKeptAttributes bits are made to match the original; the copy's other bits stay as
  // CopyFileW left them.
  DWORD copied = ::GetFileAttributesW(copy.c_str());
  if (copied != INVALID_FILE_ATTRIBUTES &&
      (copied & kKeptAttributes) != (attributes & kKeptAttributes)) {
    ::SetFileAttributesW(copy.c_str(),
                         (copied & ~kKeptAttributes) | (attributes & kKeptAttributes));
    copied = ::GetFileAttributesW(copy.c_str());
  }
  std::int64_t copySize = 0, copyOccupied = 0;
  GetFileSizes(copy, copySize, copyOccupied);
  // The copy is kept only with readable attributes, the original size, matching kept attributes
  // and identical bytes; otherwise it is removed, and as nothing was booked for it yet, the
  // balance is untouched.
  if (copied == INVALID_FILE_ATTRIBUTES || copySize != size ||
      (copied & kKeptAttributes) != (attributes & kKeptAttributes) ||
      !SameFileContent(path, copy)) {
    ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(copy.c_str());
    return BackupOutcome::kFailed;
  }
  b.kind = L"C";
  b.path = copy;
  b.size = copySize;
  b.occupied = copyOccupied;
  AddBilanz(copy, b.size, b.occupied, true);
  return BackupOutcome::kMade;
}

// Puts a deleted file back from its backup and removes the backup.
bool PutFileBack(const std::wstring& path, const Backup& b) {
  // A "Z" backup is unpacked by the file's name into its folder; a "C" copy goes back with
  // CopyFileW told not to overwrite, so a file that reappeared at path is kept and the restore
  // fails. Any other kind gives false. The backup is removed and its space unbooked only after a
  // successful restore.
  bool ok = false;
  if (b.kind == L"Z") {
    std::wstring dir, name;
    SplitPath(path, dir, name);
    ok = ZipExtract(b.path, WithoutTrailingBackslashes(dir), name).Ok();
  } else if (b.kind == L"C") {
    ok = ::CopyFileW(b.path.c_str(), path.c_str(), TRUE) != FALSE;
  }
  if (ok) DiscardBackupFile(b.path, b.size, b.occupied);
  return ok;
}

// ---- directory backups -------------------------------------------------------------

BackupOutcome BackUpDir(const std::wstring& path, const DirUsage& usage,
                        const std::vector<TreeItem>& tree, Backup& b) {
  // Packs only when the tree holds files with bytes; an empty tree, or one of empty files, is
  // copied as a directory. As with files, the PD record with the planned name is checked first,
  // and an archive must hold exactly the listed tree.
  const std::wstring name = FileNamePart(path);
  if (g_settings.ZIPBackup && usage.files > 0 && usage.bytes > 0) {
    const std::wstring archive = ZipBackupName(name);
    if (!archive.empty()) {
      if (!CanWriteLog(L"PD", DirRecord(path, usage, Planned(L"", archive))))
        return BackupOutcome::kNoRecord;
      // The pattern packs the directory's contents, not the directory entry itself.
      if (ZipCreate(archive, {path + L"\\*.*"}, true, kZipLevel).Ok()) {
        if (ArchiveHoldsTree(archive, tree)) {
          b.path = archive;
          GetFileSizes(archive, b.size, b.occupied);
          AddBilanz(archive, b.size, b.occupied, true);
          return BackupOutcome::kMade;
        }
        ::DeleteFileW(archive.c_str());
      }
    }
  }
  const std::wstring target = CopyBackupName(name);
  if (target.empty()) return BackupOutcome::kFailed;
  if (!CanWriteLog(L"PD", DirRecord(path, usage, Planned(L"", target))))
    return BackupOutcome::kNoRecord;
  // Creating the directory first claims the name: the copy never merges into
  // something that appeared there meanwhile.
  if (!::CreateDirectoryW(target.c_str(), nullptr)) return BackupOutcome::kFailed;
  // An empty tree's copy counts as occupying nothing (as its record says); a
  // filled one occupies its own directory entry too.
  const bool filled = !tree.empty();
  // A filled copy's own directory entry is booked at once as backup space; an empty tree books 0.
  const std::int64_t unit = filled ? DirectoryEntrySize(target) : 0;
  AddBilanz(target, 0, unit, true);
  // The still empty target is measured so a failed copy can later unbook only what the shell
  // added.
  const PathUsage empty = MeasurePath(target);
  int rc = 0;
  // ShellOp with isBackup true books the copied bytes as backup space itself, so the success path
  // books nothing more here.
  if (filled) rc = ShellOp(FO_COPY, path + L"\\*.*", target, FOF_NOCONFIRMMKDIR, true);
  if (g_copyBackupHook) g_copyBackupHook(target);
  auto copied = ListTree(target);
  if (rc != 0 || !copied || !SameTree(*copied, tree) || !SameTreeContent(path, target, tree)) {
    const PathUsage got = MeasurePath(target);
    RemoveOwnTree(target);
    // Only a successful ShellOp booked the copy's growth (got minus empty), so only then is it
    // taken back; the directory entry's unit is taken back in every case.
    if (rc == 0)
      AddBilanz(target, -(got.bytes - empty.bytes), -(got.allocated - empty.allocated), true);
    AddBilanz(target, 0, -unit, true);
    return BackupOutcome::kFailed;
  }
  const DirUsage t = DirectoryUsage(target);
  b.path = target;
  b.isTree = true;
  b.size = t.bytes;
  // An empty tree's backup keeps occupied 0, matching the 0 booked for its entry.
  b.occupied = filled ? t.allocated : 0;
  return BackupOutcome::kMade;
}

// An unmade backup is ignored. A tree copy is unbooked only when it was removed completely; an
// archive goes through DiscardBackupFile.
void DiscardDirBackup(const Backup& b) {
  if (!b.Made()) return;
  if (b.isTree) {
    if (RemoveOwnTree(b.path)) AddBilanz(b.path, -b.size, -b.occupied, true);
  } else {
    DiscardBackupFile(b.path, b.size, b.occupied);
  }
}

bool PutDirBack(const std::wstring& path, const Backup& b) {
  bool ok = false;
  // An archive is unpacked into path; a tree copy first needs the folder back (an existing one is
  // accepted) and copies its contents only when there are any, replacing without asking.
  if (!b.isTree) {
    ok = ZipExtract(b.path, path, L"*.*").Ok();
  } else {
    ok = ::CreateDirectoryW(path.c_str(), nullptr) || IsDirectory(path);
    if (ok && DirHasEntries(b.path))
      ok = ShellOp(FO_COPY, b.path + L"\\*.*", path, FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION,
                   false) == 0;
  }
  // The backup is removed only after a successful restore.
  if (ok) DiscardDirBackup(b);
  return ok;
}

// Tells the user why nothing was deleted and keeps it in an ER record.
void RefuseDeletion(std::wstring_view action, const std::wstring& reason) {
  // The refusal is kept as an ER record and shown with "Es wird nichts gelöscht." appended.
  WriteErrorRecord(action, reason);
  TheUi().Message(reason + L"\r\nEs wird nichts gelöscht.", L"Löschen verweigert",
                  MsgIcon::Exclamation);
}

// The program's own files: the three programs and the files they keep in the
// program directory (settings, log, the backup store's indexes, the exclusion
// list, the scanner's options). Saved results and scripts there are the user's
// and may be deleted like any other file.
bool IsProgramFile(const std::wstring& canonicalFile) {
  // Only files directly in the program directory match the names below, case ignored; the settings
  // and log files count wherever they are. When the program directory has no canonical form the
  // result is false at once, before those two are compared.
  const GuardedPath program = CanonicalPath(g_sys.ProgramDir);
  if (!program.Ok()) return false;
  std::wstring dir, name;
  SplitPath(canonicalFile, dir, name);
  if (!EqualsNoCase(WithoutTrailingBackslashes(dir), program.path)) return false;
  for (const wchar_t* own : {L"Varnix.exe", L"Vavuduv.exe", L"Zelvin.exe", L"Varnix.INI",
                             L"Varnix.LOG", L"Backup.INI", L"RegSave.INI", L"EXCLUDES.LST",
                             L"Zelvin.INI", L"Vavuduv.DEF", L"Wecker.DEF"})
    if (EqualsNoCase(name, own)) return true;
  return EqualsNoCase(canonicalFile, CanonicalPath(g_sys.SettingsFile).path) ||
         EqualsNoCase(canonicalFile, CanonicalPath(g_sys.LogFile).path);
}

}  // namespace

// ---- shared helpers -------------------------------------------------------------------

void SetCopyBackupHook(std::function<void(const std::wstring&)> hook) {
  g_copyBackupHook = std::move(hook);
}

// CR, LF, the log's field separator and every character without a Windows-1252 byte become '?', so
// the text stays one field on one line and every character has such a byte; the length stays the
// same.
std::wstring LoggableText(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out)
    if (c == L'\r' || c == L'\n' || c == kLogFieldSeparator || Cp1252Byte(c) < 0) c = L'?';
  return out;
}

bool WriteErrorRecord(std::wstring_view action, std::wstring_view message) {
  return WriteLog(L"ER", {LoggableText(action), LoggableText(message)});
}

void BroadcastChange(unsigned message, LPARAM lParam) {
  // Logic is built without the window API; a change notification is the one
  // window message the deletions and restores send, so the function is looked
  // up in user32 at run time. Hung windows are passed over rather than waited for.
  using SendTimeout = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
  HMODULE user = ::GetModuleHandleW(L"user32.dll");
  if (!user) user = ::LoadLibraryW(L"user32.dll");
  if (!user) return;
  auto send = reinterpret_cast<SendTimeout>(
      reinterpret_cast<void*>(::GetProcAddress(user, "SendMessageTimeoutW")));
  if (!send) return;
  constexpr UINT kAbortIfHung = 0x0002;  // SMTO_ABORTIFHUNG
  const HWND broadcast = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFF));  // HWND_BROADCAST
  DWORD_PTR result = 0;
  // The timeout is 1000 ms; the answer is not used.
  send(broadcast, message, 0, lParam, kAbortIfHung, 1000, &result);
}

void BroadcastWinIniChange() {
  constexpr UINT kWinIniChange = 0x001A;  // WM_WININICHANGE
  // The lParam names "windows" as the section that changed.
  BroadcastChange(kWinIniChange, reinterpret_cast<LPARAM>(L"windows"));
}

// Counts files, bytes and allocated bytes under a path: a pattern counts each match, whole
// directories included; a single file counts once; a missing path gives all zeros with any false.
PathUsage MeasurePath(std::wstring_view pathView) {
  PathUsage u;
  const std::wstring path(pathView);
  auto addDir = [&](const std::wstring& dir) {
    const DirUsage d = DirectoryUsage(dir);
    u.files += d.files;
    u.bytes += d.bytes;
    u.allocated += d.allocated;
    u.any = true;
  };
  if (path.find_first_of(L"*?") != std::wstring::npos) {
    std::wstring dir, name;
    SplitPath(path, dir, name);
    EntryLister lister(path, 0x3F);
    FoundEntry e;
    while (lister.Next(e)) {
      // These entries would count the folder itself and its parent.
      if (e.name == L"." || e.name == L"..") continue;
      const std::wstring full = JoinPath(dir, e.name);
      if (e.attributes & kAttrDirectory) {
        addDir(full);
      } else {
        std::int64_t size = e.size;
        u.files += 1;
        u.bytes += e.size;
        u.allocated += AllocatedSize(full, size);
        u.any = true;
      }
    }
    return u;
  }
  const DWORD a = ::GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return u;
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    addDir(path);
  } else {
    GetFileSizes(path, u.bytes, u.allocated);
    u.files = 1;
    u.any = true;
  }
  return u;
}

// ---- shell operations -------------------------------------------------------------------

int ShellOp(int mode, std::wstring_view from, std::wstring_view to, unsigned flags, bool isBackup) {
  // Modes outside FO_MOVE..FO_DELETE, such as FO_RENAME, are refused with -1. A copy books the
  // destination's growth as isBackup says; a move books the destination's growth as ordinary space
  // and the source's loss as isBackup says; a delete books the source's loss. Measuring before and
  // after means a copy into a target holding 4096 allocated bytes that ends with 12288 books
  // +8192, not the full size.
  if (mode < FO_MOVE || mode > FO_DELETE) return -1;
  const std::wstring src = WithoutTrailingBackslashes(from);
  const std::wstring dst = WithoutTrailingBackslashes(to);
  if (mode == FO_DELETE) {
    // The shell deletes patterns, lists and whole drives alike: only one
    // canonical path that is no protected place gets there.
    const GuardedPath g = DeletableDirectory(src);
    if (!g.Ok()) {
      RefuseDeletion(L"Verzeichnis löschen", g.refusal);
      return ERROR_ACCESS_DENIED;
    }
  }
  PathUsage srcBefore, dstBefore;
  // The source is measured beforehand, as a delete or move leaves nothing to measure afterwards.
  if (mode == FO_DELETE || mode == FO_MOVE) srcBefore = MeasurePath(src);
  if (mode == FO_COPY || mode == FO_MOVE) dstBefore = MeasurePath(dst);

  const ShellResult r = RunShellOperation(static_cast<UINT>(mode), src, dst, flags);
  // A failure books nothing. A user's abort (-1 with aborted set) shows no message; every other
  // failure does.
  if (r.code != 0) {
    TheUi().SetBusy(false);
    if (!r.aborted || r.code != -1)
      TheUi().Message(
          L"Fehler " + std::to_wstring(r.code) + L" aufgetreten!\r\n" + ErrorText(r.code),
          L"Fehler bei Operation!", MsgIcon::Stop);
    return r.code;
  }
  if (mode == FO_COPY || mode == FO_MOVE) {
    const PathUsage dstAfter = MeasurePath(dst);
    const std::int64_t gained = dstAfter.bytes - dstBefore.bytes;
    const std::int64_t gainedOccupied = dstAfter.allocated - dstBefore.allocated;
    if (mode == FO_COPY) {
      // A copy that changed nothing books nothing.
      if (gained || gainedOccupied) AddBilanz(dst, gained, gainedOccupied, isBackup);
    } else {
      AddBilanz(dst, gained, gainedOccupied, false);
      AddBilanz(src, -srcBefore.bytes, -srcBefore.allocated, isBackup);
    }
  } else {
    AddBilanz(src, -srcBefore.bytes, -srcBefore.allocated, isBackup);
  }
  return 0;
}

// Measures the source as one file before moving it, then books its length and the destination's
// allocated size as ordinary space, and the source's length and occupied bytes as removed backup
// space. On failure it books nothing and shows the error unless the user aborted.
int ShellMove(std::wstring_view from, std::wstring_view to, unsigned flags) {
  const std::wstring src(from), dst(to);
  std::int64_t length = 0, occupied = 0;
  GetFileSizes(src, length, occupied);
  const ShellResult r = RunShellOperation(FO_MOVE, src, dst, flags);
  if (r.code != 0) {
    TheUi().SetBusy(false);
    if (!r.aborted || r.code != -1)
      TheUi().Message(
          L"Fehler " + std::to_wstring(r.code) + L" aufgetreten!\r\n" + ErrorText(r.code),
          L"Fehler bei Dateioperation!", MsgIcon::Stop);
    return r.code;
  }
  AddBilanz(dst, length, AllocatedSize(dst), false);
  AddBilanz(src, -length, -occupied, true);
  return 0;
}

void SetZipEveryFile(bool on) { g_zipEveryFile = on; }

// Copies the source's contents into target, creating target folders without asking; the bytes are
// booked as ordinary space.
int CopyDirTree(std::wstring_view source, std::wstring_view target) {
  return ShellOp(FO_COPY, WithoutTrailingBackslashes(source) + L"\\*.*", target, FOF_NOCONFIRMMKDIR,
                 false);
}

// ---- files and directories ---------------------------------------------------------------

bool DelFile(std::wstring_view pathView, std::wstring_view label, bool isBackup) {
  // Paths without a canonical form are refused with a message; a missing path or a directory
  // returns false silently.
  const GuardedPath guarded = CanonicalPath(pathView);
  if (!guarded.Ok()) {
    RefuseDeletion(L"Datei löschen", guarded.refusal);
    return false;
  }
  const std::wstring& path = guarded.path;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // The label "-" skips this check as well as the log record and backup below: the file is simply
  // removed and booked.
  if (label != L"-" && IsProgramFile(path)) {
    RefuseDeletion(L"Datei löschen", L"Datei \"" + path +
                                         L"\" gehört zum Programm selbst (Programmverzeichnis).");
    return false;
  }
  std::int64_t size = 0, occupied = 0;
  GetFileSizes(path, size, occupied);

  // Attributes are cleared so read-only files can go; when the delete still fails, the old
  // attributes are put back.
  auto remove = [&] {
    if (!::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return false;
    if (::DeleteFileW(path.c_str())) return true;
    ::SetFileAttributesW(path.c_str(), attributes);
    return false;
  };
  if (label == L"-") {
    if (!remove()) return false;
    AddBilanz(path, -size, -occupied, isBackup);
    return true;
  }

  const std::wstring failed = L"Datei " + Quoted(path) + L" konnte nicht gelöscht werden!";
  Backup b;
  // The log must accept the record before any backup or deletion happens.
  if (!CanWriteLog(L"FD", FileRecord(path, size, occupied, b))) {
    WriteErrorRecord(L"Datei löschen", failed + kNoRecord);
    return false;
  }
  if (g_settings.DoBackUp) {
    const std::wstring notSaved = L"Datei " + Quoted(path) + L" konnte nicht gesichert werden!";
    if (!CheckBackupDir()) {
      WriteErrorRecord(L"Datei sichern", notSaved);
      return false;
    }
    switch (BackUpFile(path, size, occupied, attributes, b)) {
      case BackupOutcome::kMade:
        break;
      case BackupOutcome::kFailed:
        WriteErrorRecord(L"Datei sichern", notSaved);
        return false;
      case BackupOutcome::kNoRecord:
        WriteErrorRecord(L"Datei löschen", failed + kNoRecord);
        return false;
    }
  }
  if (!remove()) {
    // The file stayed, so its backup would have no FD record; it is removed again.
    if (b.Made()) DiscardBackupFile(b.path, b.size, b.occupied);
    WriteErrorRecord(L"Datei löschen", failed);
    return false;
  }
  // Booked before the record is written, so the put-back path below can cancel it with the
  // opposite booking.
  AddBilanz(path, -size, -occupied, isBackup);
  if (WriteLog(L"FD", FileRecord(path, size, occupied, b))) return true;

  // The log refused the record after all: the file comes back.
  if (b.Made() && PutFileBack(path, b)) {
    AddBilanz(path, size, occupied, isBackup);
    WriteErrorRecord(L"Datei löschen", failed + kNoRecord);
    return false;
  }
  // Without a backup, or when putting it back fails, the file stays deleted; the user is told and
  // the result is true, since the file is gone.
  TheUi().Message(L"Datei " + Quoted(path) +
                      L" wurde gelöscht, der Protokolleintrag konnte aber nicht geschrieben "
                      L"werden!" +
                      (b.Made() ? L"\r\nSicherung: " + b.path : std::wstring()),
                  L"Fehler", MsgIcon::Exclamation);
  return true;
}

// noBackup skips the backup even when backups are on; isBackup marks the freed space as backup
// space. The tree is listed beforehand both for the backup's check and to tell, after a failed
// delete, whether anything went.
bool DelDir(std::wstring_view pathView, bool noBackup, bool isBackup) {
  // Canonical before any test: "D:\.", "D:\sub\.." and "\\?\D:\" are the root.
  const GuardedPath guarded = DeletableDirectory(pathView);
  if (!guarded.Ok()) {
    RefuseDeletion(L"Verzeichnis löschen", guarded.refusal);
    return false;
  }
  const std::wstring& path = guarded.path;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  const std::wstring failed = L"Verzeichnis " + Quoted(path) + L" konnte nicht gelöscht werden!";

  const DirUsage usage = DirectoryUsage(path);
  // ListTree can fail; then a wanted backup is refused, and after a failed delete the tree counts
  // as changed.
  const auto tree = ListTree(path);
  Backup b;
  if (!CanWriteLog(L"PD", DirRecord(path, usage, b))) {
    WriteErrorRecord(L"Verzeichnis löschen", failed + kNoRecord);
    return false;
  }
  if (g_settings.DoBackUp && !noBackup) {
    const std::wstring notSaved =
        L"Verzeichnis " + Quoted(path) + L" konnte nicht gesichert werden!";
    if (!CheckBackupDir() || !tree) {
      WriteErrorRecord(L"Verzeichnis sichern", notSaved);
      return false;
    }
    switch (BackUpDir(path, usage, *tree, b)) {
      case BackupOutcome::kMade:
        break;
      case BackupOutcome::kFailed:
        WriteErrorRecord(L"Verzeichnis sichern", notSaved);
        return false;
      case BackupOutcome::kNoRecord:
        WriteErrorRecord(L"Verzeichnis löschen", failed + kNoRecord);
        return false;
    }
  }

  // ShellOp books the freed space itself.
  if (ShellOp(FO_DELETE, path, L"", FOF_NOCONFIRMATION, isBackup) != 0) {
    WriteErrorRecord(L"Verzeichnis löschen", failed);
    // A directory that is gone entirely has no listing and so counts as changed.
    auto now = IsDirectory(path) ? ListTree(path) : std::nullopt;
    // Nothing was removed: the unneeded backup is dropped and no PD record is written.
    if (tree && now && SameTree(*now, *tree)) {
      DiscardDirBackup(b);
      return false;
    }
    // Part of the tree is gone: the record keeps its backup reachable.
    WriteLog(L"PD", DirRecord(path, usage, b));
    return false;
  }
  if (WriteLog(L"PD", DirRecord(path, usage, b))) return true;

  if (b.Made() && PutDirBack(path, b)) {
    // The directory is back, so its bytes are booked again.
    AddBilanz(path, usage.bytes, usage.allocated, isBackup);
    WriteErrorRecord(L"Verzeichnis löschen", failed + kNoRecord);
    return false;
  }
  TheUi().Message(L"Verzeichnis " + Quoted(path) +
                      L" wurde gelöscht, der Protokolleintrag konnte aber nicht geschrieben "
                      L"werden!" +
                      (b.Made() ? L"\r\nSicherung: " + b.path : std::wstring()),
                  L"Fehler", MsgIcon::Exclamation);
  return true;
}

// ---- INI files ------------------------------------------------------------------------------

bool DelIniEntry(std::wstring_view sectionView, std::wstring_view keyView,
                 [[maybe_unused]] std::wstring_view value, bool noBroadcast,
                 std::wstring_view file) {
  // A key given with its value, "Load=x.exe", is cut to "Load". An empty file, "WIN.INI" or the
  // Windows INI's full path all mean WindowsDir's WIN.INI, logged as "WIN.INI".
  const std::wstring section = StripBrackets(sectionView);
  std::wstring key(keyView);
  if (size_t eq = key.find(L'='); eq != std::wstring::npos) key = Trim(key.substr(0, eq));
  const bool windowsIni = IsWindowsIni(file);
  const std::wstring target = windowsIni ? WindowsIniPath() : std::wstring(file);
  const std::wstring field = windowsIni ? std::wstring(L"WIN.INI") : std::wstring(file);

  // The value as the file holds it (quotes and all, never cut): that is what
  // writing the key back must reproduce.
  std::optional<std::wstring> current;
  // Finds the key in the section's raw lines, case ignored; the file's spelling of the key and its
  // value, only trimmed of white space, go into the record. A key missing from the section returns
  // false with nothing logged.
  for (const std::wstring& line : ReadIniSection(target, section)) {
    const size_t eq = line.find(L'=');
    const std::wstring name = Trim(line.substr(0, eq));
    if (!EqualsNoCase(name, key)) continue;
    key = name;  // as the file spells it
    current = eq == std::wstring::npos ? std::wstring() : Trim(line.substr(eq + 1));
    break;
  }
  if (!current) return false;

  const std::vector<LogField> record{field, section, key, *current};
  const std::wstring failed = L"INI-Eintrag " + Quoted(key) + L" in [" + section + L"] von " +
                              field + L" konnte nicht gelöscht werden!";
  if (!CanWriteLog(L"IE", record)) {
    WriteErrorRecord(L"INI-Eintrag löschen", failed + kNoRecord);
    return false;
  }
  if (!DeleteIniKey(target, section, key)) {
    WriteErrorRecord(L"INI-Eintrag löschen", failed);
    return false;
  }
  // Other programs are told of a WIN.INI change unless the caller asked for no broadcast.
  if (windowsIni && !noBroadcast) BroadcastWinIniChange();
  if (WriteLog(L"IE", record)) return true;
  // No record of the removal exists, so the key is written back with the value it had.
  WriteIniString(target, section, key, *current);
  WriteErrorRecord(L"INI-Eintrag löschen", failed + kNoRecord);
  return false;
}

bool DelIniLine(long long lineNumber, std::wstring_view lineText, std::wstring_view fileView) {
  const std::wstring file(fileView);
  const std::wstring failed =
      L"Zeile " + Quoted(lineText) + L" in " + file + L" konnte nicht gelöscht werden!";
  if (EndsWithNoCase(file, L".ini")) {
    // Its record would read back as an INI entry.
    WriteErrorRecord(L"Zeile löschen", failed);
    return false;
  }
  auto bytes = ReadBytes(file);
  if (!bytes) return false;
  // Every byte decodes to one character: positions in text are byte offsets.
  const std::wstring text = DecodeCp1252(*bytes);

  struct Line {
    size_t start, end, next;  // text, its end (before CR LF / LF), start of the next line
  };
  std::vector<Line> lines;
  // Lines end at LF; a CR before it belongs to the break, and a last line without LF runs to the
  // end. A text ending in LF gets no empty last line.
  for (size_t start = 0; start < text.size();) {
    size_t lf = text.find(L'\n', start);
    size_t next = lf == std::wstring::npos ? text.size() : lf + 1;
    size_t end = lf == std::wstring::npos ? text.size() : lf;
    if (end > start && text[end - 1] == L'\r') --end;
    lines.push_back({start, end, next});
    start = next;
  }
  auto matches = [&](const Line& l) {
    return EqualsNoCase(std::wstring_view(text).substr(l.start, l.end - l.start), lineText);
  };
  size_t index = lines.size();
  if (lineNumber >= 1 && static_cast<size_t>(lineNumber) <= lines.size() &&
      matches(lines[static_cast<size_t>(lineNumber - 1)]))
    index = static_cast<size_t>(lineNumber - 1);
  for (size_t i = 0; index == lines.size() && i < lines.size(); ++i)
    if (matches(lines[i])) index = i;
  if (index == lines.size()) return false;

  const Line& l = lines[index];
  const std::wstring removed = text.substr(l.start, l.end - l.start);
  // The cut runs to the start of the next line, so the break goes too: in "a\r\nb\n", removing "a"
  // erases bytes 0 to 3 and leaves "b\n".
  const size_t cutEnd = l.next > l.end ? l.next : l.end;
  // Byte and character positions agree after DecodeCp1252, so the cut is made in the original
  // bytes and every other byte stays as it was.
  std::string rest = *bytes;
  rest.erase(l.start, cutEnd - l.start);

  const std::vector<LogField> record{file, std::to_wstring(index + 1), removed};
  if (!CanWriteLog(L"IE", record)) {
    WriteErrorRecord(L"Zeile löschen", failed + kNoRecord);
    return false;
  }
  // After a failed write the original bytes are written again, so the file holds its old text
  // whatever the failed write left.
  if (!OverwriteBytes(file, rest)) {
    OverwriteBytes(file, *bytes);
    WriteErrorRecord(L"Zeile löschen", failed);
    return false;
  }
  if (WriteLog(L"IE", record)) return true;
  // No record: the old content returns.
  OverwriteBytes(file, *bytes);
  WriteErrorRecord(L"Zeile löschen", failed + kNoRecord);
  return false;
}

// The section is copied into the backup INI under a free name, checked by reading it back, and
// only then deleted from the file; a failed record afterwards writes the section back and drops
// the copy.
bool DelIniSection(std::wstring_view fileView, std::wstring_view sectionView) {
  const std::wstring file(fileView);
  const std::wstring section = StripBrackets(sectionView);
  bool present = false;
  for (const std::wstring& name : ReadIniSectionNames(file))
    present = present || EqualsNoCase(name, section);
  if (!present) return false;

  const std::vector<std::wstring> lines = ReadIniSection(file, section);
  const std::wstring backupIni = BackupIniPath();
  const std::vector<std::wstring> taken = ReadIniSectionNames(backupIni);
  std::wstring name;
  // The backup name is the section itself, else the section with 1 to 9999 appended: the first
  // name no section in the backup INI starts with, case ignored. With "Boot" and "Boot12" taken,
  // "Boot" and "Boot1" are in use and "Boot2" is chosen.
  for (int n = 0; n <= 9999 && name.empty(); ++n) {
    std::wstring candidate = n == 0 ? section : section + std::to_wstring(n);
    bool used = false;
    for (const std::wstring& t : taken) used = used || StartsWithNoCase(t, candidate);
    if (!used) name = candidate;
  }
  const std::wstring failed =
      L"INI-Abschnitt [" + section + L"] von " + file + L" konnte nicht gelöscht werden!";
  const std::wstring notSaved =
      L"INI-Abschnitt [" + section + L"] von " + file + L" konnte nicht gesichert werden!";
  // All 10000 names in use: nothing is saved or deleted.
  if (name.empty()) {
    WriteErrorRecord(L"INI-Abschnitt sichern", notSaved);
    return false;
  }
  const std::vector<LogField> record{file, section, name};
  if (!CanWriteLog(L"IS", record)) {
    WriteErrorRecord(L"INI-Abschnitt löschen", failed + kNoRecord);
    return false;
  }
  // A copy that does not read back line for line is removed again, so the backup INI holds no
  // partial section.
  if (!WriteIniSection(backupIni, name, lines) || ReadIniSection(backupIni, name) != lines) {
    DeleteIniSection(backupIni, name);
    WriteErrorRecord(L"INI-Abschnitt sichern", notSaved);
    return false;
  }
  if (!DeleteIniSection(file, section)) {
    DeleteIniSection(backupIni, name);
    WriteErrorRecord(L"INI-Abschnitt löschen", failed);
    return false;
  }
  // Only the path WindowsDir + "\win.ini", case ignored, triggers the broadcast.
  if (EqualsNoCase(file, g_sys.WindowsDir + L"\\win.ini")) BroadcastWinIniChange();
  if (WriteLog(L"IS", record)) return true;
  WriteIniSection(file, section, lines);
  DeleteIniSection(backupIni, name);
  WriteErrorRecord(L"INI-Abschnitt löschen", failed + kNoRecord);
  return false;
}

// ---- registry -------------------------------------------------------------------------------

LONG DelRegKey(HKEY root, std::wstring_view subkeyView) {
  // An unknown root or an empty subkey is rejected. A key that cannot be opened because it does
  // not exist returns ERROR_FILE_NOT_FOUND with nothing logged; other opening errors go on to the
  // deletion.
  const std::wstring subkey = WithoutTrailingBackslashes(subkeyView);
  const std::wstring abbreviation = RegRootAbbreviation(root);
  if (abbreviation.empty() || subkey.empty()) return ERROR_INVALID_PARAMETER;
  {
    UniqueKey probe;
    LONG rc = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, probe.Put());
    if (rc != ERROR_SUCCESS) {
      probe.Release();
      if (rc == ERROR_FILE_NOT_FOUND) return rc;
    }
  }
  const std::wstring where = abbreviation + L"\\" + subkey;
  const std::wstring failed =
      L"Registry-Schlüssel " + Quoted(where) + L" konnte nicht gelöscht werden!";
  // The block name is the key's location, perhaps with "\\<n>" appended: the
  // check with the plain location covers every character it can hold.
  if (!CanWriteLog(L"RK", {abbreviation, subkey, where})) {
    WriteErrorRecord(L"Registry-Schlüssel löschen", failed + kNoRecord);
    return ERROR_CANTWRITE;
  }
  // The tree as it was, to tell after a failed delete whether anything went.
  const auto before = ReadRegTree(root, subkey);
  std::wstring block;
  // With backups on, a key that cannot be saved is not deleted; the returned block name goes into
  // the record.
  if (g_settings.DoBackUp) {
    auto saved = SaveRegKey(root, subkey);
    if (!saved) {
      WriteErrorRecord(L"Registry-Schlüssel sichern",
                       L"Registry-Schlüssel " + Quoted(where) + L" konnte nicht gesichert werden!");
      return ERROR_CANTWRITE;
    }
    block = *saved;
  }
  const LONG rc = DeleteKeyTree(root, subkey);
  if (rc != ERROR_SUCCESS) {
    WriteErrorRecord(L"Registry-Schlüssel löschen", failed);
    const auto now = ReadRegTree(root, subkey);
    // An unchanged tree means nothing was deleted: the saved block is dropped and no RK record is
    // written. A changed or unreadable tree gets its record, so the saved block stays reachable.
    if (before && now && *now == *before) {
      if (!block.empty()) DeleteRegSaveBlock(block);
    } else {
      WriteLog(L"RK", {abbreviation, subkey, block});  // part of it is gone
    }
    return rc;
  }
  // When the record fails, the key is restored from its block and the block dropped. Without a
  // block, or when the restore fails, the user is told and the deletion stands as a success.
  if (!WriteLog(L"RK", {abbreviation, subkey, block})) {
    if (!block.empty() && RestoreRegKey(block) == kRegRestored) {
      DeleteRegSaveBlock(block);
      WriteErrorRecord(L"Registry-Schlüssel löschen", failed + kNoRecord);
      return ERROR_CANTWRITE;
    }
    TheUi().Message(L"Registry-Schlüssel " + Quoted(where) +
                        L" wurde gelöscht, der Protokolleintrag konnte aber nicht geschrieben "
                        L"werden!",
                    L"Fehler", MsgIcon::Exclamation);
  }
  // Reached only after the key was deleted.
  DelEmptyParents(root, subkey);
  return ERROR_SUCCESS;
}

bool DelRegValue(HKEY root, std::wstring_view subkeyView, std::wstring_view valueName,
                 std::wstring_view data, bool noLog) {
  const std::wstring subkey = WithoutTrailingBackslashes(subkeyView);
  const std::wstring abbreviation = RegRootAbbreviation(root);
  if (abbreviation.empty()) return false;
  // The old value is read first; a missing value returns false with nothing logged. Its type and
  // bytes go into the record encoded, next to the caller's display text.
  const auto old = ReadRegValueData(root, subkey, valueName);
  if (!old) return false;
  const TypedRegData typed{old->type, {old->bytes.begin(), old->bytes.end()}};
  const std::vector<LogField> record{abbreviation, subkey, valueName, LoggableText(data),
                                     EncodeTypedRegData(typed)};
  const std::wstring failed = L"Registry-Eintrag " + Quoted(valueName) + L" in " +
                              Quoted(abbreviation + L"\\" + subkey) +
                              L" konnte nicht gelöscht werden!";
  // noLog skips the log check, the ER record on failure, the RV record and DelEmptyParents: the
  // value is simply removed.
  if (!noLog && !CanWriteLog(L"RV", record)) {
    WriteErrorRecord(L"Registry-Eintrag löschen", failed + kNoRecord);
    return false;
  }
  LONG rc = ERROR_INVALID_HANDLE;
  {
    UniqueKey key;
    // The key is opened with KEY_SET_VALUE only, the access that deleting a value needs.
    rc = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_SET_VALUE, key.Put());
    if (rc == ERROR_SUCCESS)
      rc = ::RegDeleteValueW(key.Get(), std::wstring(valueName).c_str());
    else
      key.Release();
  }
  if (rc != ERROR_SUCCESS) {
    if (!noLog) WriteErrorRecord(L"Registry-Eintrag löschen", failed);
    return false;
  }
  if (noLog) return true;
  if (!WriteLog(L"RV", record)) {
    // No record: the old type and bytes are written back.
    WriteRegValueData(root, subkey, valueName, *old);
    WriteErrorRecord(L"Registry-Eintrag löschen", failed + kNoRecord);
    return false;
  }
  DelEmptyParents(root, subkey);
  return true;
}

}  // namespace vx
