/*
 * Keeps backups made before deleting. It picks free names in the backup folder and creates that
 * folder, booking new folders with AddBilanz. It checks that a folder tree matches a listing or a
 * zip archive, and it saves, restores and removes registry trees as named blocks in RegSave.INI. A
 * registry save appends the encoded block, reads the file back as 1252 text, and cuts the block
 * off again unless it parses to the same tree. Removing a block rewrites the file through a
 * scratch file moved over it. Tree listings are sorted by lower-case path so that two of them
 * compare entry by entry.
 */
#include "varnix/log/backupstore.h"

#include <algorithm>

#include "common/text.h"
#include "common/filebytes.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

bool Exists(const std::wstring& path) {
  // True for files and folders alike.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring BackupDir() {
  std::wstring dir = g_settings.BackupPath;
  // An empty BackupPath stays empty, and the names built from it then have no folder in front.
  if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
  return dir;
}

std::wstring Counter(int n) {
  // Three digits, so 7 gives "007"; callers pass only 0 to 999.
  wchar_t buf[4] = {static_cast<wchar_t>(L'0' + n / 100), static_cast<wchar_t>(L'0' + n / 10 % 10),
                    static_cast<wchar_t>(L'0' + n % 10), 0};
  return buf;
}

// Creates dir and the missing folders above it; *created gets the new ones.
bool MakeDirs(const std::wstring& dir, std::vector<std::wstring>* created) {
  if (dir.empty()) return false;
  DWORD a = ::GetFileAttributesW(dir.c_str());
  // An existing folder succeeds; a file of that name fails.
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t cut = dir.find_last_of(L'\\');
  // Recursion stops below a drive root ("C:" before the backslash) and at a leading backslash.
  // "C:\A\B" creates C:\A and then C:\A\B, so created lists parents first.
  if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':' &&
      !MakeDirs(dir.substr(0, cut), created))
    return false;
  // On failure, the folders already created stay in *created.
  if (!::CreateDirectoryW(dir.c_str(), nullptr)) return false;
  created->push_back(dir);
  return true;
}

// prefix makes every path relative to the top folder, such as "Sub\a.txt".
bool ListInto(const std::wstring& dir, const std::wstring& prefix, std::vector<TreeItem>& out) {
  WIN32_FIND_DATAW fd;
  UniqueFind find(::FindFirstFileW((dir + L"\\*").c_str(), &fd));
  // A search that finds nothing counts as an empty folder; any other error fails the listing.
  if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    TreeItem item;
    item.path = prefix + name;
    item.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Folders get size 0, as ArchiveHoldsTree also gives them.
    item.size = item.isDirectory
                    ? 0
                    : (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    item.attributes = fd.dwFileAttributes;
    out.push_back(item);
    // Depth-first: a folder's entry is followed by its contents, and a failure anywhere below
    // fails the whole listing.
    if (item.isDirectory && !ListInto(dir + L"\\" + name, item.path + L"\\", out)) return false;
  } while (::FindNextFileW(find.Get(), &fd));
  // The loop must end with ERROR_NO_MORE_FILES; any other error fails.
  return ::GetLastError() == ERROR_NO_MORE_FILES;
}

void SortTree(std::vector<TreeItem>& tree) {
  // Case-insensitive order; std::sort leaves paths that are equal in lower case in no fixed order.
  std::sort(tree.begin(), tree.end(),
            [](const TreeItem& a, const TreeItem& b) { return Lower(a.path) < Lower(b.path); });
}

// ---- files as bytes ----------------------------------------------------------------


// The whole file replaced: written beside it and moved over it, so that a
// failure half-way leaves the old file.
bool ReplaceFile(const std::wstring& path, const std::string& bytes) {
  // The scratch file lies beside the target, so the move stays on one volume.
  const std::wstring scratch = path + L".neu";
  {
    UniqueFile f(::CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!f ||
        !::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !::FlushFileBuffers(f.Get())) {
      // The handle is closed first because the scratch file was opened without sharing.
      f.Reset();
      ::DeleteFileW(scratch.c_str());
      return false;
    }
  }
  if (!::MoveFileExW(scratch.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(scratch.c_str());
    return false;
  }
  return true;
}

// Appends all of bytes or nothing; *oldSize gets the length before.
bool AppendBytes(const std::wstring& path, const std::string& bytes, LARGE_INTEGER* oldSize) {
  // Unlike the log append, this also flushes before reporting success.
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.Get(), &size) || !::SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN))
    return false;
  *oldSize = size;
  DWORD written = 0;
  if (::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size() && ::FlushFileBuffers(f.Get()))
    return true;
  ::SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN);
  ::SetEndOfFile(f.Get());
  return false;
}

// Undoes an append. A target size of 0 means the file was new or empty before, so it is removed
// entirely.
void TruncateTo(const std::wstring& path, LARGE_INTEGER size) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f && ::SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN)) ::SetEndOfFile(f.Get());
  if (size.QuadPart == 0) {
    // The handle is closed before the delete.
    f.Reset();
    ::DeleteFileW(path.c_str());
  }
}

std::wstring ReadRegSaveText() {
  auto bytes = ReadBytes(RegSavePath());
  // A missing or unreadable file gives empty text.
  return bytes ? DecodeCp1252(*bytes) : std::wstring();
}

// ---- registry ------------------------------------------------------------------------

bool ReadKeyInto(HKEY root, const std::wstring& path, SavedRegKey& key) {
  auto values = EnumRegValues(root, path);
  auto subkeys = EnumRegSubKeys(root, path);
  // Both enumerations must succeed, otherwise the key counts as unreadable.
  if (!values || !subkeys) return false;
  for (RegValueEntry& v : *values)
    key.values.push_back({std::move(v.name), {v.data.type, std::move(v.data.bytes)}});
  for (const std::wstring& name : *subkeys) {
    key.subkeys.push_back(SavedRegKey{name, {}, {}});
    // A failure anywhere below fails the whole tree.
    if (!ReadKeyInto(root, path + L"\\" + name, key.subkeys.back())) return false;
  }
  return true;
}

bool CreateRegKey(HKEY root, const std::wstring& path) {
  UniqueKey key;
  // Opens an existing key as well as creating a missing one.
  if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, key.Put(), nullptr) != ERROR_SUCCESS) {
    key.Release();
    return false;
  }
  return true;
}

bool WriteKeyTree(HKEY root, const std::wstring& path, const SavedRegKey& key) {
  // Every value and subkey is still tried after a failure, because each call stands before "&&
  // ok"; the result reports whether all of them succeeded.
  bool ok = CreateRegKey(root, path);
  for (const SavedRegValue& v : key.values)
    ok = WriteRegValueData(root, path, v.name,
                           RegValueData{v.data.type, {v.data.bytes.begin(), v.data.bytes.end()}}) &&
         ok;
  for (const SavedRegKey& sub : key.subkeys)
    ok = WriteKeyTree(root, path + L"\\" + sub.name, sub) && ok;
  return ok;
}

}  // namespace

std::wstring BackupIniPath() { return g_sys.ProgramDir + L"\\Backup.INI"; }
std::wstring RegSavePath() { return g_sys.ProgramDir + L"\\RegSave.INI"; }

bool CheckBackupDir() {
  std::wstring dir = BackupDir();
  while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  std::vector<std::wstring> created;
  const bool ok = MakeDirs(dir, &created);
  // Folders are booked even when a deeper one could not be created.
  for (const std::wstring& d : created) AddBilanz(d, 0, DirectoryEntrySize(d), true);
  if (ok) return true;
  // The platform's Abort/Retry/Ignore box is not offered by the Ui seam: OK goes
  // on with the next item (this one keeps its place, unbacked items are never
  // deleted), Cancel stops the running action as well.
  const MsgResult r = TheUi().Message(
      L"Das Sicherheitsverzeichnis\r\n" + dir + L"\r\nkonnte nicht angelegt werden!", L"Fehler",
      MsgIcon::Exclamation, MsgButtons::OkCancel);
  // The Ui call is modal, so the flag is set only after the user has answered.
  if (r == MsgResult::Cancel) g_run.CancelRequested = true;
  return false;
}

std::wstring ZipBackupName(std::wstring_view name) {
  const std::wstring dir = BackupDir();
  // The part before the first dot. "Projekt.alt.txt" gives "Projekt.ZIP", then "Proje000.ZIP" up
  // to "Proje999.ZIP"; empty text means all of them exist.
  const std::wstring base(name.substr(0, name.find(L'.')));
  std::wstring candidate = dir + base + L".ZIP";
  if (!Exists(candidate)) return candidate;
  const std::wstring stem = base.substr(0, 5);
  for (int n = 0; n <= 999; ++n) {
    candidate = dir + stem + Counter(n) + L".ZIP";
    if (!Exists(candidate)) return candidate;
  }
  return {};
}

std::wstring CopyBackupName(std::wstring_view name) {
  const std::wstring dir = BackupDir();
  std::wstring candidate = dir + std::wstring(name);
  if (!Exists(candidate)) return candidate;
  const size_t dot = name.find(L'.');
  // The counter replaces the extension: "Bericht.doc" gives "Bericht.000", and "README" gives
  // "README.000".
  const std::wstring stem = dot == std::wstring_view::npos ? std::wstring(name) + L"."
                                                           : std::wstring(name.substr(0, dot + 1));
  for (int n = 0; n <= 999; ++n) {
    candidate = dir + stem + Counter(n);
    if (!Exists(candidate)) return candidate;
  }
  return {};
}

// ---- checking a backup ----------------------------------------------------------------

std::optional<std::vector<TreeItem>> ListTree(const std::wstring& dir) {
  std::vector<TreeItem> tree;
  // Any listing failure gives nullopt, never a partial tree.
  if (!ListInto(dir, L"", tree)) return std::nullopt;
  SortTree(tree);
  return tree;
}

bool SameTree(const std::vector<TreeItem>& a, const std::vector<TreeItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Paths are compared exactly, so they must be sorted the same way and match in case.
    if (a[i].path != b[i].path || a[i].isDirectory != b[i].isDirectory || a[i].size != b[i].size)
      return false;
    // For folders, attributes are not compared.
    if (!a[i].isDirectory &&
        (a[i].attributes & kKeptAttributes) != (b[i].attributes & kKeptAttributes))
      return false;
  }
  return true;
}

bool ArchiveHoldsTree(const std::wstring& archive, const std::vector<TreeItem>& tree) {
  std::vector<ZipEntry> entries;
  // ZipTest fills entries; an archive that fails its test never matches.
  if (!ZipTest(archive, entries).Ok()) return false;
  std::vector<TreeItem> held;
  for (const ZipEntry& e : entries) {
    TreeItem item;
    item.path = e.name;
    // Zip names use forward slashes and end folder names with one; both are converted to match
    // ListTree paths.
    std::replace(item.path.begin(), item.path.end(), L'/', L'\\');
    if (!item.path.empty() && item.path.back() == L'\\') item.path.pop_back();
    item.isDirectory = e.isDirectory;
    item.size = e.isDirectory ? 0 : e.size;
    item.attributes = e.DosAttributes();
    held.push_back(item);
  }
  SortTree(held);
  return SameTree(held, tree);
}

// ---- RegSave.INI ----------------------------------------------------------------------

std::optional<SavedRegKey> ReadRegTree(HKEY root, std::wstring_view subkey) {
  std::wstring path(subkey);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  // A subkey of only backslashes is refused, so a root key itself is never saved.
  if (path.empty()) return std::nullopt;
  SavedRegKey key{path, {}, {}};
  if (!ReadKeyInto(root, path, key)) return std::nullopt;
  return key;
}

std::optional<std::wstring> SaveRegKey(HKEY root, std::wstring_view subkey) {
  const std::wstring abbreviation = RegRootAbbreviation(root);
  // Roots without an abbreviation cannot be named in the file and are refused.
  if (abbreviation.empty()) return std::nullopt;
  RegSaveBlock block;
  block.root = abbreviation;
  auto key = ReadRegTree(root, subkey);
  if (!key) return std::nullopt;
  block.key = std::move(*key);

  const std::wstring path = RegSavePath();
  auto before = ReadBytes(path);
  const std::wstring text = before ? DecodeCp1252(*before) : std::wstring();
  // The name must be free within the file's current text; empty text means none was found.
  block.name = FreeRegSaveBlockName(text, abbreviation + L"\\" + block.key.name);
  if (block.name.empty()) return std::nullopt;
  auto bytes = EncodeRegSaveBlock(block);
  if (!bytes) return std::nullopt;
  // If the file does not end in a line feed, a CRLF is put first so that the block starts on its
  // own line.
  if (before && !before->empty() && before->back() != '\n') bytes->insert(0, "\r\n");

  LARGE_INTEGER oldSize{};
  if (!AppendBytes(path, *bytes, &oldSize)) return std::nullopt;
  // Read back what a restore will read: only a block that parses to the very
  // same tree counts as a backup.
  auto stored = FindRegSaveBlock(ReadRegSaveText(), block.name);
  if (!stored || *stored != block) {
    // Cuts off exactly what this call appended, or removes a file it created.
    TruncateTo(path, oldSize);
    return std::nullopt;
  }
  // Records keep this name to find the block again.
  return block.name;
}

int RestoreRegKey(std::wstring_view blockName) {
  auto block = FindRegSaveBlock(ReadRegSaveText(), blockName);
  if (!block) return kRegBlockMissing;
  HKEY root = RegRootHandle(block->root);
  // Unknown root abbreviations and empty key paths cannot be restored.
  if (!root || block->key.name.empty()) return kRegRestoreFailed;
  // Only creates keys and writes values; keys and values missing from the block are left in place.
  return WriteKeyTree(root, block->key.name, block->key) ? kRegRestored : kRegRestoreFailed;
}

bool DeleteRegSaveBlock(std::wstring_view blockName) {
  const std::wstring path = RegSavePath();
  auto bytes = ReadBytes(path);
  // A missing file counts as already removed; an existing but unreadable one fails.
  if (!bytes) return !Exists(path);
  bool found = false;
  const std::wstring rest = RemoveRegSaveBlock(DecodeCp1252(*bytes), blockName, &found);
  // A name not in the file counts as removed, and the file is left untouched.
  if (!found) return true;
  // Only blank text left: the file itself is deleted.
  if (Trim(TrimWhite(rest)).empty()) return ::DeleteFileW(path.c_str()) != FALSE;
  // Every line came from the file as 1252, so it encodes back.
  auto out = EncodeCp1252(rest);
  return out && ReplaceFile(path, *out);
}

std::wstring RegSaveBlockOfRecord(const std::vector<std::wstring>& fields) {
  // With three or more fields the third is the block name; with two, root and path are joined;
  // with fewer, there is none.
  if (fields.size() >= 3) return fields[2];
  if (fields.size() < 2) return {};
  return fields[0] + L"\\" + fields[1];
}

}  // namespace vx
