#pragma once
// Records of moving an application, so that a move can be undone: two codes
// of our own in the action log (older readers show them as plain lines and
// restore nothing from them). They follow the "AC=Verschieben" record.
//
//   MV  old directory, new directory, files, bytes
//       written once the copy at the new place is complete (same number of
//       files and bytes as the source) and before the source is deleted.
//   MR  one rewritten reference, by its kind letter in field 1:
//       "L" shortcut file, old target, old working directory, old icon
//           location, new target, new working directory, new icon location
//       "T" text file, old line, new line (every occurrence of the old line
//           was replaced by the new one)
//       "I" INI file, section, key, old value, new value
//       "R" root abbreviation, subkey, value name ("" = the default value),
//           old data, new data (typed, regsave.h: type and every byte)
//
// Undoing a move (undo.h) puts every reference back first and then the
// directory: the copy goes back to the old place, is checked the same way and
// only then removed from the new place.
#include <string>
#include <string_view>

namespace vx {

inline constexpr wchar_t kMovedDirectoryCode[] = L"MV";
inline constexpr wchar_t kReferenceCode[] = L"MR";
inline constexpr wchar_t kReferenceLink[] = L"L";
inline constexpr wchar_t kReferenceLine[] = L"T";
inline constexpr wchar_t kReferenceIni[] = L"I";
inline constexpr wchar_t kReferenceRegistry[] = L"R";

// Replaces every occurrence of `from` (case-insensitive, one pass from left to
// right) in the Windows-1252 text file by `to`; every other byte stays as it
// was, line ends included. False when the file cannot be read or written, the
// new text has no 1252 form, or `from` does not occur.
bool ReplaceTextInFile(const std::wstring& file, std::wstring_view from, std::wstring_view to);

}  // namespace vx

namespace vx {

// Copies the directory tree source to target (which must not exist yet) with
// the shell's file operation and checks that the copy holds as many files and
// bytes as the source. An incomplete copy is removed again. Empty on success,
// otherwise the German reason.
std::wstring CopyTreeChecked(const std::wstring& source, const std::wstring& target);

// Deletes a directory tree without backup and without asking (through ShellOp,
// so protected places are refused). True when it is gone.
bool RemoveTreeUnasked(const std::wstring& dir);

}  // namespace vx
