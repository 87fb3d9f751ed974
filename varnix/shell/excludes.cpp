#include "varnix/shell/excludes.h"

#include <windows.h>

#include "common/text.h"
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
      return (buildNumber & 0xFFFF) <= 1400 ? L"Win95" : L"Win98";
    default:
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

std::wstring UnscrambleExcludeEntry(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out)
    if (c >= 32 && c <= 126) c = static_cast<wchar_t>(158 - c);
  return out;
}

bool ReadExclusionList(const std::wstring& file, const std::wstring& osName,
                       std::vector<std::wstring>& out) {
  out.clear();
  UniqueFile f(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr));
  if (!f) return false;
  std::string bytes;
  char buf[16384];
  DWORD r = 0;
  while (::ReadFile(f.Get(), buf, sizeof buf, &r, nullptr) && r) bytes.append(buf, r);

  const std::wstring text = DecodeCp1252(bytes);
  const std::wstring wanted = L"[" + Lower(osName) + L"]";
  bool reading = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find(L'\n', pos);
    if (nl == std::wstring::npos) nl = text.size();
    std::wstring line = TrimWhite(std::wstring_view(text).substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      std::wstring l = Lower(line);
      reading = l == L"[all]" || l == wanted;
      continue;
    }
    if (!reading) continue;
    if (line[0] == L'@') line = UnscrambleExcludeEntry(line.substr(1));
    out.push_back(Lower(line));
  }
  return true;
}

}  // namespace vx
