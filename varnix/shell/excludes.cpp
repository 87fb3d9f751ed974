/*
 * Names the platform from the version data of GetVersionEx and reads EXCLUDES.LST as raw bytes.
 * The bytes are decoded as Windows-1252 before ParseExclusionList picks the lines of "[all]" and
 * of the platform's section.
 */
#include "varnix/shell/excludes.h"

#include <windows.h>

#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/shell/globals.h"

namespace vx {

std::wstring PlatformName(unsigned long platformId, unsigned long buildNumber, bool& isNt) {
  isNt = false;
  switch (platformId) {
    case VER_PLATFORM_WIN32s:
      return L"Win32";
    case VER_PLATFORM_WIN32_WINDOWS:
      // Only the low word counts, because 9x builds carry the version in the high word: 0x040003B6
      // has 950 (Win95), 0x040A08AE has 2222 (Win98).
      return (buildNumber & 0xFFFF) <= 1400 ? L"Win95" : L"Win98";
    default:
      // Every id that is neither Win32s nor 9x counts as NT.
      isNt = true;
      return L"WinNT4";
  }
}

void DeterminePlatform() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ::GetVersionExW(&v);
#pragma GCC diagnostic pop
  g_sys.OsName = PlatformName(v.dwPlatformId, v.dwBuildNumber, g_sys.IsWindowsNT);
}

bool ReadExclusionList(const std::wstring& file, const std::wstring& osName,
                       std::vector<std::wstring>& out) {
  // Cleared first, so a missing file leaves an empty list rather than old entries.
  out.clear();
  UniqueFile f(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr));
  if (!f) return false;
  std::string bytes;
  char buf[16384];
  DWORD r = 0;
  while (::ReadFile(f.Get(), buf, sizeof buf, &r, nullptr) && r) bytes.append(buf, r);
  out = ParseExclusionList(DecodeCp1252(bytes), osName);
  return true;
}

}  // namespace vx
