/*
 * Finds this program's directory, options file and Windows directory. It turns [Dir] values into
 * working directories below the program directory and creates them. It also reads and writes the
 * dialog's settings in the options file. ReadNumbered and WriteNumbered carry every numbered list
 * section. LoadScanOptions reverses SaveScanOptions, except that missing additional files are
 * dropped on load and standard names are skipped on save. SurveyDrives erases and rewrites the
 * drive sections on each call.
 */
#include "zelvin/options.h"

#include <windows.h>

#include "common/profile.h"
#include "common/text.h"

namespace vx::zelvin {

ZelvinPaths PathsOfThisProgram() {
  ZelvinPaths p;
  // 32768 characters covers the longest extended-length path. The string is cut to the returned
  // length, which is 0 on failure.
  std::wstring exe(32768, L'\0');
  exe.resize(::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  const size_t slash = exe.find_last_of(L'\\');
  // With no backslash, npos + 1 wraps to 0, so ProgramDir is empty and name is the whole string.
  p.ProgramDir = exe.substr(0, slash + 1);
  std::wstring name = exe.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  p.OptionsFile = p.ProgramDir + (dot == std::wstring::npos ? name : name.substr(0, dot)) + L".ini";
  wchar_t win[MAX_PATH + 1] = L"";
  UINT n = ::GetWindowsDirectoryW(win, MAX_PATH + 1);
  // A return above MAX_PATH means the buffer was too small, and WindowsDir is then left empty
  // rather than truncated.
  p.WindowsDir.assign(win, n <= MAX_PATH ? n : 0);
  // Keeps the backslash of a root such as "C:\" (size 3) and drops it elsewhere.
  if (p.WindowsDir.size() > 3 && p.WindowsDir.back() == L'\\') p.WindowsDir.pop_back();
  return p;
}

std::wstring WorkDirFrom(const std::wstring& programDir, const std::wstring& value,
                         const std::wstring& standardName) {
  std::wstring v = Trim(value);
  if (v.empty()) return programDir;
  // One leading backslash is allowed, so "\Scans" becomes "Scans". A second one, as in "\\server",
  // is caught as unsafe below.
  if (v.front() == L'\\') v.erase(0, 1);
  bool unsafe = v.empty() || v.front() == L'\\' || v.find(L':') != std::wstring::npos ||
                v.find_first_of(L"/*?\"<>|") != std::wstring::npos;
  // Each backslash-separated part is trimmed before the test, so " .. " is caught too. Using b <=
  // v.size() also visits the empty part after a trailing backslash.
  for (size_t b = 0; !unsafe && b <= v.size();) {
    size_t e = v.find(L'\\', b);
    if (e == std::wstring::npos) e = v.size();
    std::wstring part = Trim(v.substr(b, e - b));
    if (part == L".." || part == L".") unsafe = true;
    b = e + 1;
  }
  // For example, "..\Out" for ScanDir gives programDir + "Scans\".
  if (unsafe) v = standardName;
  if (v.back() != L'\\') v.push_back(L'\\');
  return programDir + v;
}

bool MakeDirectories(const std::wstring& dir) {
  // Trailing backslashes are removed but never below 3 characters, so "C:\" stays a root that
  // GetFileAttributesW can test.
  std::wstring d = dir;
  while (d.size() > 3 && d.back() == L'\\') d.pop_back();
  if (d.empty()) return false;
  DWORD a = ::GetFileAttributesW(d.c_str());
  // An existing non-directory of that name gives false without trying to create anything.
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = d.find_last_of(L'\\');
  // Parents are created first, recursively. slash > 2 stops at the drive root, because "C:\" has
  // its backslash at index 2. The parent's result is ignored, since CreateDirectoryW below reports
  // the failure.
  if (slash != std::wstring::npos && slash > 2) MakeDirectories(d.substr(0, slash));
  // A directory that appeared in the meantime still counts as success.
  return ::CreateDirectoryW(d.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

void ResolveWorkDirs(ZelvinPaths& p) {
  struct Item { const wchar_t* key; const wchar_t* standard; std::wstring* dir; } items[] = {
      {L"ScanDir", L"Scans", &p.ScanDir},
      {L"DriveDir", L"Drive", &p.DriveDir},
      {L"CopyDir", L"Copy", &p.CopyDir},
      {L"SaveDir", L"Save", &p.SaveDir},
  };
  for (auto& it : items) {
    *it.dir = WorkDirFrom(p.ProgramDir, ReadIniString(p.OptionsFile, L"Dir", it.key, L""),
                          it.standard);
    // Creation failures are not reported, and the directory value is kept either way.
    MakeDirectories(*it.dir);
  }
}

std::vector<std::wstring> ReadNumbered(const std::wstring& file, const std::wstring& section,
                                       int first, const std::wstring& prefix) {
  std::vector<std::wstring> out;
  // Reading stops at the first missing or empty key, so a gap cuts the list: keys 0, 1 and 3 yield
  // two values.
  for (int i = first;; ++i) {
    std::wstring v = ReadIniString(file, section, prefix + std::to_wstring(i), L"", 32768);
    if (v.empty()) return out;
    out.push_back(std::move(v));
  }
}

void WriteNumbered(const std::wstring& file, const std::wstring& section,
                   const std::vector<std::wstring>& values, int first, const std::wstring& prefix) {
  for (size_t i = 0; i < values.size(); ++i)
    WriteIniString(file, section, prefix + std::to_wstring(first + static_cast<int>(i)), values[i]);
}

}  // namespace vx::zelvin

namespace vx::zelvin {

bool IsStandardIniName(const std::wstring& nameOrPath) {
  for (const auto& n : kStandardIniNames)
    if (EqualsNoCase(nameOrPath, n)) return true;
  return false;
}

std::vector<std::wstring> SurveyDrives(const std::wstring& file) {
  // Old entries are erased first so that drives no longer present do not linger under higher
  // numbers.
  DeleteIniSection(file, L"availableDrives");
  DeleteIniSection(file, L"availableCD");
  std::vector<std::wstring> fixed, cd;
  for (wchar_t l = L'A'; l <= L'Z'; ++l) {
    const std::wstring root = std::wstring(1, l) + L":\\";
    switch (::GetDriveTypeW(root.c_str())) {
      case DRIVE_FIXED: fixed.push_back(root); break;
      case DRIVE_CDROM: cd.push_back(root); break;
    }
  }
  WriteNumbered(file, L"availableDrives", fixed);
  WriteNumbered(file, L"availableCD", cd);
  return fixed;
}

ScanOptions LoadScanOptions(const std::wstring& file) {
  ScanOptions o;
  for (auto& f : ReadNumbered(file, L"INI-Files"))
    if (::GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES) o.iniFiles.push_back(f);
  o.mode = ReadIniString(file, L"ScanOptions", L"DrivesScanMode", L"AllDrives");
  o.selectedDrives = ReadNumbered(file, L"SelectedDrives");
  o.registryLines = {L"HKEY_LOCAL_MACHINE", L"HKEY_USERS"};
  // SaveOptions=1 means the dialog saved the list, so the two preset roots are dropped even when
  // no ScanKey follows.
  if (ReadIniInt(file, L"Registry", L"SaveOptions", 0) == 1) o.registryLines.clear();
  const auto keys = ReadNumbered(file, L"Registry", 1, L"ScanKey");
  // Any ScanKey replaces the preset. Case-insensitive duplicates are kept once, and the first
  // spelling wins.
  if (!keys.empty()) o.registryLines.clear();
  for (const auto& k : keys) {
    bool there = false;
    for (const auto& l : o.registryLines) there = there || EqualsNoCase(l, k);
    if (!there) o.registryLines.push_back(k);
  }
  return o;
}

bool SaveScanOptions(const std::wstring& file, const ScanOptions& o) {
  // Erasing a section that is not there may report failure; only writes count.
  DeleteIniSection(file, L"INI-Files");
  bool ok = true;
  int n = 0;
  // Standard names are skipped, and n counts only the written keys, so the keys stay gapless for
  // ReadNumbered.
  for (const auto& f : o.iniFiles)
    if (!IsStandardIniName(f)) ok = WriteIniString(file, L"INI-Files", std::to_wstring(n++), f) && ok;
  ok = WriteIniString(file, L"ScanOptions", L"DrivesScanMode", o.mode) && ok;
  DeleteIniSection(file, L"SelectedDrives");
  // Keys run from 0 to at most 26.
  for (size_t i = 0; i < o.selectedDrives.size() && i < 27; ++i)
    ok = WriteIniString(file, L"SelectedDrives", std::to_wstring(i), o.selectedDrives[i]) && ok;
  DeleteIniSection(file, L"Registry");
  ok = WriteIniString(file, L"Registry", L"SaveOptions", L"1") && ok;
  // Lines are written unfiltered, so an empty line becomes an empty ScanKey, and loading stops
  // there.
  for (size_t i = 0; i < o.registryLines.size(); ++i)
    ok = WriteIniString(file, L"Registry", L"ScanKey" + std::to_wstring(i + 1), o.registryLines[i]) &&
         ok;
  FlushIni(file);
  return ok;
}

}  // namespace vx::zelvin
