#pragma once
// The guard in front of every deletion and every restore: what text may name,
// and which places Varnix never deletes, whatever the text looked like.
//
// Paths come from result files, action logs, scripts, the command line and the
// windows. Before any test they are checked as text (common/pathname.h: no NUL or
// control character, no wildcard, no device name, absolute) and then made
// canonical by the platform (GetFullPathNameW: "." and ".." resolved, "/" read
// as "\", trailing dots and blanks of names dropped), with every existing
// component in its long form. Only the canonical form is tested and used: so
// "D:\.", "D:\sub\..", "\\?\D:\" and "D:/" are all the drive root "D:\".
//
// Protected places (never deleted, never the target of a restored directory):
//   a drive root or the root of a network share;
//   WindowsDir, SystemDir, ProgramDir, ProfilesDir, the backup and the archive
//   directory (the settings' and the default ones below ProgramDir);
//   any folder that holds one of these.
// Places below them stay deletable: a cleanup removes files in the Windows
// directory, a restore consumes backups in the backup directory.
#include <string>
#include <string_view>

namespace vx {

struct GuardedPath {
  std::wstring path;     // the canonical form; empty when refused
  std::wstring refusal;  // why it was refused (German, for the user and the ER record)
  bool Ok() const { return refusal.empty(); }
};

// Checks the text and makes it canonical; no trailing "\" except for a drive
// root ("D:\") . Refused: bad text (see above).
GuardedPath CanonicalPath(std::wstring_view text);

// Is the canonical path a protected place (see above)?
bool IsProtectedPlace(const std::wstring& canonical);
// The reason text for a protected place.
std::wstring ProtectedPlaceText(const std::wstring& canonical);

// CanonicalPath, and refused as well when the result is a protected place:
// the check every directory deletion makes.
GuardedPath DeletableDirectory(std::wstring_view text);

// A path as a log record must hold it to be acted on: the text is already the
// canonical form (compared without regard to case). Refused otherwise, so that
// a record edited to hold "C:\x\*.txt", "C:\x\..\y" or a device never directs
// a restore anywhere.
GuardedPath PlainRecordPath(std::wstring_view text);

// Does the canonical path lie inside the backup store: below (not at) the
// backup directory, the archive directory or their default places in the
// program directory ("BACKUP", "ARCHIV")?
bool IsInBackupStore(const std::wstring& canonical);
// Is it one of those directories itself?
bool IsBackupStoreDir(const std::wstring& canonical);

}  // namespace vx
