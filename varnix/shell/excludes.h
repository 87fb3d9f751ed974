#pragma once
// The platform check and EXCLUDES.LST, the list of system files that never count
// as belonging to an application.
//
// EXCLUDES.LST (Windows-1252 text, one entry a line):
//   ; comment           ignored, as are empty lines
//   [all]               entries for every platform
//   [win95] [win98] [winnt4] [win32]   entries for that platform only
//   name                a file name; libraries without ".dll"
//   @xxxx               the same, scrambled: every character from code 32 on is
//                       mirrored inside the printable ASCII range (c -> 158 - c for
//                       32..126; codes 127..255 stay). The mapping is its own
//                       inverse: tools/excludes-scramble writes such lines.
// Entries are stored lower-cased, in file order.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// "Win32" (Win32s), "Win95" (9x, build low word <= 1400), "Win98" (later 9x),
// "WinNT4" (any NT; sets isNt). platformId as in OSVERSIONINFO.
std::wstring PlatformName(unsigned long platformId, unsigned long buildNumber, bool& isNt);
// Fills g_sys.OsName and g_sys.IsWindowsNT from GetVersionEx.
void DeterminePlatform();

std::wstring UnscrambleExcludeEntry(std::wstring_view scrambled);  // without the "@"

// The entries of "[all]" and of "[<osName>]" in the file's text (decoded).
std::vector<std::wstring> ParseExclusionList(std::wstring_view text, const std::wstring& osName);

// Reads the entries of "[all]" and of "[<osName>]". False when the file is missing.
bool ReadExclusionList(const std::wstring& file, const std::wstring& osName,
                       std::vector<std::wstring>& out);

}  // namespace vx
