/*
 * Reads and writes the start-up options: the [Options] keys of the file at g_msdosSysPath, through
 * the profile functions, and two Explorer values of the current user in the registry.
 * LoadBootOptions drops any cached copy of the file, then reads key by key, each with the default
 * that BootOptions also has. SaveBootOptions builds the new key list, merges it into the file's
 * bytes with SetSectionValues and writes the file only when the bytes differ, clearing its
 * attributes for the write and restoring them afterwards. The registry is written only after the
 * file step succeeded or was not needed, so a failed save never reaches it.
 */
#include "varnix/optimise/bootoptions.h"

#include <windows.h>

#include <optional>
#include <string>

#include "common/filebytes.h"
#include "common/profile.h"
#include "common/text.h"
#include "varnix/optimise/optionsfile.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {

std::wstring g_msdosSysPath = L"C:\\MSDOS.SYS";

namespace {

constexpr wchar_t kOptions[] = L"Options";

std::wstring ExplorerPolicies() { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
std::wstring TipsKey() { return g_sys.CurrentVersionKey + L"Explorer\\Tips"; }

int ReadOption(const wchar_t* key, int def) { return ReadIniInt(g_msdosSysPath, kOptions, key, def); }

// Negative numbers become "0"; bools arrive through the long long parameter, so true gives "1".
std::string Digits(long long n) { return std::to_string(n < 0 ? 0 : n); }

}  // namespace

// Without network there are 7 entries, with it 8, and the network entry is inserted fourth so the
// later ones shift by one: "Einzelbestätigung" is "4 = …" without network and "5 = …" with it.
std::vector<std::wstring> BootMenuEntries(bool network) {
  std::vector<std::wstring> names = {L"Standard", L"Protokolliert", L"Abgesichert"};
  if (network) names.push_back(L"Abgesichert mit Netzwerk");
  for (const wchar_t* n : {L"Einzelbestätigung", L"Nur Eingabeaufforderung",
                           L"Abgesichert, nur Eingabeaufforderung", L"Vorherige MS-DOS-Version"})
    names.push_back(n);
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::to_wstring(i + 1) + L" = " + names[i];
  return names;
}

BootOptions LoadBootOptions() {
  // Drop any copy the profile functions keep, so that the file as it is now is read.
  FlushIni(g_msdosSysPath);
  BootOptions o;
  o.network = ReadOption(L"Network", 0) != 0;
  o.bootMenuDefault = ReadOption(L"BootMenuDefault", 1);
  o.bootMenu = ReadOption(L"BootMenu", 0) != 0;
  o.bootMenuDelay = ReadOption(L"BootMenuDelay", 0);
  o.bootKeys = ReadOption(L"BootKeys", 1) != 0;
  o.bootDelay = ReadOption(L"BootDelay", 0);
  o.bootMulti = ReadOption(L"BootMulti", 0) != 0;
  o.bootGui = ReadOption(L"BootGUI", 0) != 0;
  o.logo = ReadOption(L"Logo", 0) != 0;
  o.dblSpace = ReadOption(L"DBLSPACE", 1) != 0;
  o.drvSpace = ReadOption(L"DRVSPACE", 1) != 0;
  // The value has the opposite sense: a missing value reads as 0, so the banner counts as shown,
  // and any nonzero leading number hides it.
  o.startBanner = LeadingInteger(ReadRegValue(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoStartBanner", L"")) == 0;
  o.tips = LeadingInteger(ReadRegValue(HKEY_CURRENT_USER, TipsKey(), L"Show", L"")) != 0;
  return o;
}

BootSaveResult SaveBootOptions(const BootOptions& o) {
  const std::wstring& path = g_msdosSysPath;
  // Checked before any read, so a missing file or a directory at the path gives kMissing rather
  // than kNotWritable.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return BootSaveResult::kMissing;
  // A failed read counts as not writable; at this point nothing has been changed.
  const std::optional<std::string> old = ReadBytes(path);
  if (!old) return BootSaveResult::kNotWritable;

  std::vector<OptionValue> values;
  // A value of 0 or below adds no BootMenuDefault entry, so the file keeps the value it has.
  if (o.bootMenuDefault > 0) values.push_back({"BootMenuDefault", Digits(o.bootMenuDefault)});
  values.push_back({"BootMenu", Digits(o.bootMenu)});
  values.push_back({"BootMenuDelay", Digits(o.bootMenuDelay)});
  values.push_back({"BootKeys", Digits(o.bootKeys)});
  values.push_back({"BootDelay", Digits(o.bootDelay)});
  values.push_back({"BootMulti", Digits(o.bootMulti)});
  values.push_back({"BootGUI", Digits(o.bootGui)});
  values.push_back({"Logo", Digits(o.logo)});
  values.push_back({"DBLSPACE", Digits(o.dblSpace)});
  values.push_back({"DRVSPACE", Digits(o.drvSpace)});
  // When the merged text equals the old bytes, the file and its attributes are not touched at all.
  const std::string updated = SetSectionValues(*old, "Options", values);

  // The file is hidden, system and read-only: normal while it is written, then
  // the attributes it had. The profile functions' copy is dropped before and after.
  if (updated != *old) {
    // If the attributes cannot be cleared, nothing has been written yet, so returning here leaves
    // the file as it was.
    if (!::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return BootSaveResult::kNotWritable;
    FlushIni(path);
    bool written = OverwriteBytes(path, updated);
    if (!written) OverwriteBytes(path, *old);  // a part written is put back
    ::SetFileAttributesW(path.c_str(), attributes);
    FlushIni(path);
    if (!written) return BootSaveResult::kNotWritable;
  }

  // Written only once the file step succeeded or was not needed, as four-byte binaries;
  // NoStartBanner is 0 when the banner is shown.
  WriteRegValue(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoStartBanner", LongToChars(o.startBanner ? 0 : 1, 4), REG_BINARY);
  WriteRegValue(HKEY_CURRENT_USER, TipsKey(), L"Show", LongToChars(o.tips ? 1 : 0, 4), REG_BINARY);
  return BootSaveResult::kSaved;
}

std::wstring BootSaveErrorText(BootSaveResult result) {
  if (result == BootSaveResult::kMissing)
    return L"Die Datei " + g_msdosSysPath +
           L" wurde nicht gefunden.\r\nDie Startoptionen wurden nicht geändert.";
  if (result == BootSaveResult::kNotWritable)
    return L"Die Datei " + g_msdosSysPath +
           L" kann nicht geschrieben werden (schreibgeschützter Datenträger, fehlende Rechte "
           L"oder von einem anderen Programm geöffnet).\r\nDie Startoptionen wurden nicht geändert.";
  // kSaved, or any other value, gives an empty text.
  return {};
}

}  // namespace vx
