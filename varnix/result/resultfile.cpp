/*
 * Saves the global result list to a ".VXR" file in the program directory and loads one back.
 * EncodeResultFile and DecodeResultFile turn the list into bytes and back, and the local helpers
 * do the whole-file reading and writing. Saving encodes the list first and reports a refused list
 * before any file is touched. The output file goes through a temporary file and a rename. Loading
 * clears the list, then decodes into a separate vector, and only a file that decodes fully
 * replaces the list. The loaded list then gets one extra entry that describes the file itself.
 */
#include "varnix/result/resultfile.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "common/text.h"
#include "common/unique.h"
#include "varnix/result/resultformat.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

constexpr std::wstring_view kExtension = L".VXR";
// Highest suffix UniqueName tries; after "_999" it stops searching and returns that name.
constexpr int kMaxUniqueSuffix = 999;

// No result file can be longer: every entry at its largest, five full texts.
constexpr std::uint64_t kMaxResultFileBytes =
    5 + kMaxResultEntries * (1 + 5 * (2 + kMaxResultText) + 4 * 4 + 4);

// The stored program directory can end in a backslash, and JoinPath and GetTempFileNameW are
// handed this form instead.
std::wstring ProgramDirNoBackslash() {
  std::wstring dir = g_sys.ProgramDir;
  RemoveBackslash(dir);
  return dir;
}

// Fails on a missing or unopenable file, on a size above kMaxResultFileBytes, and on any short
// read, so a file that is too large is refused before any memory is allocated.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > kMaxResultFileBytes)
    return false;
  bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // ReadFile takes a DWORD count, so the read goes in pieces of at most 16 MiB (1 << 24 bytes).
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD got = 0;
    // A zero-byte read before the expected size is reached means the file ended early, and this
    // counts as failure rather than an endless loop.
    if (!::ReadFile(file.Get(), bytes.data() + done, chunk, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// Writes the bytes under a temporary name in the target's directory and then
// moves them over the target, which replaces an existing file in one step.
bool WriteWholeFile(const std::wstring& target, const std::string& bytes) {
  wchar_t temp[MAX_PATH + 1] = {};
  // GetTempFileNameW with 0 creates the empty temporary file. It lies in the program directory,
  // where every file SaveResult writes lies too, so the later move is a rename on one volume.
  if (!::GetTempFileNameW(ProgramDirNoBackslash().c_str(), L"vxr", 0, temp)) return false;
  bool ok = false;
  {
    UniqueFile file(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      ok = true;
      std::size_t done = 0;
      while (ok && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        DWORD written = 0;
        ok = ::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
      }
      // The data is flushed before the rename, so the target never names a file whose contents are
      // still only in cache.
      ok = ok && ::FlushFileBuffers(file.Get());
    }
  }
  if (ok) {
    // A read-only file left under the last unique name would refuse the move.
    const DWORD old = ::GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY))
      ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    ok = ::MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  }
  // On any failure the temporary file is removed and the target keeps its earlier contents.
  if (!ok) ::DeleteFileW(temp);
  return ok;
}

// Caps the path in a message at 200 characters plus "...": a 250-character path shows as its first
// 200 characters and then "...".
std::wstring EntryLabel(const ResultEntry& e) {
  constexpr std::size_t kMaxShown = 200;
  std::wstring label = EntryFullPath(e);
  if (label.size() > kMaxShown) label = label.substr(0, kMaxShown) + L"...";
  return label;
}

void ShowSaveRefusal(const ResultEncodeError& error) {
  std::wstring text;
  switch (error.problem) {
    case ResultEncodeProblem::kTooManyEntries:
      text = L"Das Ergebnis enthält " + FormatNumber(static_cast<long long>(g_result.size())) +
             L" Einträge; eine Ergebnisdatei kann höchstens " +
             FormatNumber(static_cast<long long>(kMaxResultEntries)) + L" Einträge aufnehmen.";
      break;
    case ResultEncodeProblem::kTextTooLong:
      text = L"Der Eintrag\r\n" + EntryLabel(g_result[error.entry]) +
             L"\r\nist zu lang für eine Ergebnisdatei.";
      break;
    case ResultEncodeProblem::kNotAnsi:
      text = L"Der Eintrag\r\n" + EntryLabel(g_result[error.entry]) +
             L"\r\nenthält Zeichen, die in einer Ergebnisdatei nicht gespeichert werden können.";
      break;
    // Not expected here, because SaveResult calls this only when encoding failed; the message
    // would then hold only the closing sentence.
    case ResultEncodeProblem::kNone:
      break;
  }
  TheUi().Message(text + L"\r\nDas Ergebnis wurde nicht gespeichert.",
                  L"Ergebnis nicht gespeichert", MsgIcon::Exclamation);
}

}  // namespace

std::wstring UniqueName(std::wstring_view base) {
  const std::wstring stem = JoinPath(ProgramDirNoBackslash(), base);
  std::wstring name = stem + std::wstring(kExtension);
  // Example: with "X.VXR" and "X_1.VXR" present, the loop returns "X_2.VXR".
  for (int i = 1; i <= kMaxUniqueSuffix && FileExists(name); ++i)
    name = stem + L"_" + std::to_wstring(i) + std::wstring(kExtension);
  return name;
}

bool SaveResult(std::wstring_view name, std::wstring* savedPath) {
  ResultEncodeError error;
  // Encoding comes before any name is chosen or file written, so a refused list leaves the
  // directory untouched.
  const std::optional<std::string> bytes = EncodeResultFile(g_result, &error);
  if (!bytes) {
    ShowSaveRefusal(error);
    return false;
  }
  std::wstring base = name.empty() ? std::wstring(L"Ergebnis") : FileNamePart(name);
  // Only one trailing extension is removed, ignoring case: "Spiel.Vxr.VXR" becomes "Spiel.Vxr",
  // and UniqueName adds ".VXR" again.
  if (EndsWithNoCase(base, kExtension)) base.resize(base.size() - kExtension.size());
  const std::wstring target = UniqueName(base);
  if (!WriteWholeFile(target, *bytes)) return false;
  if (savedPath) *savedPath = target;
  return true;
}

bool LoadResult(std::wstring_view name) {
  if (name.empty() || !FileExists(name)) {
    TheUi().Message(L"Ungültiger Ergebnisdateiname\r\n" + std::wstring(name), L"Fehler!",
                    MsgIcon::Exclamation);
    return false;
  }
  std::wstring file = FileNamePart(name);
  // The extension keeps the case given, so "Setup.vxr" stays as it is and is not extended.
  if (!EndsWithNoCase(file, kExtension)) file += kExtension;
  const std::wstring dir = ProgramDirNoBackslash();
  const std::wstring path = JoinPath(dir, file);

  // The list is cleared before reading, so every failure from here on leaves it empty, while the
  // name check above leaves it untouched.
  ClearResult();
  std::string bytes;
  std::vector<ResultEntry> entries;
  if (!ReadWholeFile(path, bytes) || DecodeResultFile(bytes, entries) != ResultDecodeStatus::kOk) {
    TheUi().Message(L"Ungültige Ergebnisdatei:\r\n" + path, L"Fehlerhafte Datei!", MsgIcon::Stop);
    return false;
  }
  // Filter states of the window that saved the list are not kept.
  for (ResultEntry& e : entries) e.Shown = 1;
  // Decoding fills a local vector, and only a file that decodes fully reaches the global list.
  g_result = std::move(entries);
  ResultListChanged();

  ResultEntry self;
  self.Kind = kKindFile;
  self.Descr = L"Überwachungsdatei";
  self.Name = file;
  self.Path = dir;
  // Size is the byte count actually read, which AllocatedSize also receives.
  std::int64_t size = static_cast<std::int64_t>(bytes.size());
  self.Occupied = AllocatedSize(path, size);
  self.Size = size;
  self.Colour = kGreen;
  self.Marked = 1;
  self.Shown = 1;
  g_result.push_back(std::move(self));
  return true;
}

}  // namespace vx
