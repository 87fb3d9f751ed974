/*
 * Provides file and folder helpers: a case-insensitive text replacement inside a Windows-1252
 * file, a checked copy of a folder's contents into a new folder, and a folder removal without
 * confirmation. CopyTreeChecked uses RemoveTreeUnasked to clear away an incomplete copy.
 */
#include "varnix/log/moverecords.h"

#include <windows.h>

#include "common/filebytes.h"
#include "common/text.h"
#include "common/win1252.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"

namespace vx {

bool ReplaceTextInFile(const std::wstring& file, std::wstring_view from, std::wstring_view to) {
  // An empty search text is refused before the file is read.
  if (from.empty()) return false;
  const auto bytes = ReadBytes(file);
  if (!bytes) return false;
  const std::wstring text = DecodeCp1252(*bytes);
  // Nothing is written when the text does not occur; the result is false, as for a read, encoding
  // or write failure.
  if (FindNoCase(text, from) == std::wstring::npos) return false;
  const auto encoded = EncodeCp1252(ReplaceNoCase(text, from, to));
  return encoded && OverwriteBytes(file, *encoded);
}

}  // namespace vx

namespace vx {
namespace {
constexpr int kShellCopy = 2;
constexpr int kShellDelete = 3;
constexpr unsigned kNoConfirmation = 16;
constexpr unsigned kNoConfirmMkDir = 512;

bool DirExistsHere(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

std::wstring CopyTreeChecked(const std::wstring& source, const std::wstring& target) {
  // Any existing file or folder at target stops the copy, so contents are never merged.
  if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    return L"Das Verzeichnis " + target + L" ist bereits vorhanden.";
  // These source totals are the file count and byte total the copy must reach.
  const PathUsage want = MeasurePath(source);
  if (!DirExistsHere(source)) return L"Das Verzeichnis " + source + L" ist nicht vorhanden.";
  // An empty tree has nothing for the pattern to copy: only the folder is made.
  const int rc = want.files > 0 || DirHasEntries(source)
                     ? ShellOp(kShellCopy, source + L"\\*.*", target, kNoConfirmMkDir, false)
                     : (::CreateDirectoryW(target.c_str(), nullptr) ? 0 : -1);
  const PathUsage got = MeasurePath(target);
  // Success needs a zero result, an existing target and matching totals. Anything else removes
  // target and reports both totals, as in "3 von 5 Dateien".
  if (rc == 0 && DirExistsHere(target) && got.files == want.files && got.bytes == want.bytes)
    return {};
  if (DirExistsHere(target)) RemoveTreeUnasked(target);
  return L"Die Kopie nach " + target + L" ist unvollständig (" + std::to_wstring(got.files) +
         L" von " + std::to_wstring(want.files) + L" Dateien, " + std::to_wstring(got.bytes) +
         L" von " + std::to_wstring(want.bytes) + L" Bytes).";
}

bool RemoveTreeUnasked(const std::wstring& dir) {
  ShellOp(kShellDelete, dir, L"", kNoConfirmation, false);
  // ShellOp's result is not used; success means the path no longer exists.
  return ::GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace vx
