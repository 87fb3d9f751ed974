#pragma once
// The backup store: the backup directory with its zip archives and copies,
// Backup.INI (former contents of deleted INI sections) and RegSave.INI (deleted
// registry keys, format in regsave.h). The deletions (deleteops.h) fill it, the
// undo engine empties it again.
//
// Names in the backup directory (g_settings.BackupPath):
//   - zip archive of a file or directory: "<base>.ZIP", <base> being the name up
//     to its first dot; when taken, the first five characters of <base> and a
//     counter: "<first five>000.ZIP" .. "<first five>999.ZIP" (setup.exe when
//     SETUP.ZIP exists: SETUP000.ZIP);
//   - copy of a file or directory: its own name; when taken, the name cut after
//     its first dot (a name without dot gets one) and "000" .. "999" (readme.txt
//     when readme.txt exists: readme.000).
// A name is taken when anything (file or directory, hidden ones too) has it.
// When every numbered name is taken there is no name: the backup fails, and an
// existing backup is never replaced.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/regsave.h"

namespace vx {

// ProgramDir\Backup.INI and ProgramDir\RegSave.INI.
std::wstring BackupIniPath();
std::wstring RegSavePath();

// Makes sure the backup directory exists, creating missing folders (each new
// one booked as one allocation unit of backup space). On failure the user is
// told ("Das Sicherheitsverzeichnis ... konnte nicht angelegt werden!", OK and
// Cancel); Cancel also sets CancelRequested so that the running action stops.
bool CheckBackupDir();

// Free archive / copy path in the backup directory for a file or directory
// name (see above); empty when every numbered name is taken.
std::wstring ZipBackupName(std::wstring_view name);
std::wstring CopyBackupName(std::wstring_view name);

// ---- checking a backup ----------------------------------------------------------

// One entry of a directory tree: path relative to the top ("sub\file.txt"),
// whether it is a directory, its length and its attribute bits.
struct TreeItem {
  std::wstring path;
  bool isDirectory = false;
  std::int64_t size = 0;
  DWORD attributes = 0;
  bool operator==(const TreeItem&) const = default;
};
// Everything below dir (hidden and system entries too), sorted by path; empty
// optional when a folder of the tree cannot be listed.
std::optional<std::vector<TreeItem>> ListTree(const std::wstring& dir);
// Attribute bits a backup must keep: read-only, hidden, system.
inline constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// Same paths, kinds, file lengths and kept attributes.
bool SameTree(const std::vector<TreeItem>& a, const std::vector<TreeItem>& b);
// Does the archive hold exactly the tree (files with their lengths and kept
// attributes, directories as entries), and does every file's data inflate to
// its length and CRC-32? A backup is trusted only then.
bool ArchiveHoldsTree(const std::wstring& archive, const std::vector<TreeItem>& tree);

// ---- RegSave.INI ------------------------------------------------------------------

// The key with all values and subkeys, whole data of every type; empty optional
// when a key of the tree cannot be read.
std::optional<SavedRegKey> ReadRegTree(HKEY root, std::wstring_view subkey);

// Appends a new block with the key's present state to RegSave.INI under a free
// block name (regsave.h) and reads it back to check it. Returns the block name;
// empty optional when the key cannot be read, a name cannot be written as it is,
// or the file cannot be written (RegSave.INI is then as it was).
std::optional<std::wstring> SaveRegKey(HKEY root, std::wstring_view subkey);

// Puts a saved key back: creates the saved key itself, every saved subkey (empty
// ones too) and writes every value with its type and data. Values and subkeys
// that exist now but are not in the block stay.
inline constexpr int kRegRestored = 0;
inline constexpr int kRegBlockMissing = 1;   // no RegSave.INI or no such block
inline constexpr int kRegRestoreFailed = 2;  // a key or value could not be written
int RestoreRegKey(std::wstring_view blockName);

// Removes a block from RegSave.INI (the file is replaced as a whole; it is
// deleted when no block is left). True when the block is gone afterwards.
bool DeleteRegSaveBlock(std::wstring_view blockName);

// Block of an RK record's fields: field 3 when the record has one (empty: no
// backup was made), otherwise "<abbreviation>\<subkey>" as older records meant.
std::wstring RegSaveBlockOfRecord(const std::vector<std::wstring>& fields);

}  // namespace vx
