// The least a file walk has to do, the limit every scan benchmark measures
// against: list every directory once with the cheapest listing the platform
// offers (basic information, no short names, large fetch) and go down. The
// visitor sees every file (not the directories) with its find data; the
// return value is the number of directories below the start.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

template <typename Visitor>
long long BareWalk(const std::wstring& dir, Visitor&& visit) {
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd,
                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::wstring> subdirs;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (fd.cFileName[0] != L'.') subdirs.emplace_back(fd.cFileName);
    } else {
      visit(fd);
    }
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  long long dirs = 0;
  for (const auto& s : subdirs) dirs += 1 + BareWalk(dir + L"\\" + s, visit);
  return dirs;
}

}  // namespace bench
