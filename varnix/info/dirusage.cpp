/*
 * Measures how much space the files of one directory or a whole tree take, and how much of it is
 * allocated in whole clusters. ScanOne lists one directory and adds its files to the running
 * totals_. ShowFiles uses ScanOne alone to make one row per file. ScanSubDirs resets rows_ and
 * totals_ and hands the tree to ScanTree, which recurses through ScanOne and emits the directory
 * rows. ParseUsageArgument reads the window's start text, and UsageNumber and LossText format the
 * figures.
 */
#include "varnix/info/dirusage.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>

#include "common/text.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/fsquery.h"

namespace vx {

// Rounds up to whole clusters: with a cluster of 4096, size 4097 gives (4097 + 4095) / 4096 = 2
// clusters = 8192, and size 0 gives 0.
std::int64_t DirectoryUsageScan::Allocation(std::int64_t size) const {
  return (size + cluster_ - 1) / cluster_ * cluster_;
}

// One bare listing per directory (basic information, large fetch): the
// figures need nothing but names, attributes and sizes.
DirectoryUsageScan::Sums DirectoryUsageScan::ScanOne(const std::wstring& dir,
                                                     std::vector<std::wstring>* subdirs,
                                                     std::vector<UsageRow>* fileRows) {
  Sums sums;
  std::wstring pattern = dir;
  if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
  totals_.allocated += cluster_;  // the directory itself
  // The directory's cluster is charged before the handle is checked, so a directory that cannot be
  // listed still costs one cluster while returning zero sums.
  if (h == INVALID_HANDLE_VALUE) return sums;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Every name beginning with "." is skipped, which covers "." and ".." as well as directories
      // like ".versteckt". With subdirs given the names go back to the caller, who counts them;
      // without it, as in ShowFiles, they are counted here.
      if (fd.cFileName[0] != L'.' && subdirs) subdirs->push_back(fd.cFileName);
      if (fd.cFileName[0] != L'.' && !subdirs) ++totals_.directories;
      continue;
    }
    // The two 32-bit halves are joined so that sizes above 4 GB stay exact.
    const std::int64_t size =
        (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    const std::int64_t allocated = Allocation(size);
    sums.bytes += size;
    sums.allocated += allocated;
    ++totals_.files;
    if (fileRows) fileRows->push_back({fd.cFileName, size, allocated, false});
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  totals_.bytes += sums.bytes;
  totals_.allocated += sums.allocated;
  return sums;
}

void DirectoryUsageScan::ShowFiles(const std::wstring& dir) {
  rows_.clear();
  totals_ = {};
  ScanOne(dir, nullptr, &rows_);
}

DirectoryUsageScan::Sums DirectoryUsageScan::ScanTree(const std::wstring& dir,
                                                      const std::wstring& rowName, int depth) {
  std::vector<std::wstring> subdirs;
  Sums tree = ScanOne(dir, &subdirs, nullptr);
  // Above the last row level, a directory's row holds only its own files and is pushed before its
  // subdirectories are scanned, so rows come in pre-order. With depth 1, "\" gets the shown
  // directory's files, then "\A\" gets A's whole subtree.
  if (depth > 0) rows_.push_back({rowName, tree.bytes, tree.allocated, true});
  totals_.directories += static_cast<std::int64_t>(subdirs.size());
  // Called after the listing but before the recursion, so the counters grow directory by
  // directory.
  if (onDirectory) onDirectory(totals_, context);
  for (const std::wstring& sub : subdirs) {
    const Sums s = ScanTree(JoinPath(dir, sub), rowName + sub + L"\\", depth - 1);
    tree.bytes += s.bytes;
    tree.allocated += s.allocated;
  }
  // At the last row level the row is pushed after the recursion, so it holds the whole subtree;
  // below that level depth is negative and no rows are made.
  if (depth == 0) rows_.push_back({rowName, tree.bytes, tree.allocated, true});
  return tree;
}

void DirectoryUsageScan::ScanSubDirs(const std::wstring& shown, int depth) {
  rows_.clear();
  totals_ = {};
  std::wstring dir = shown;
  while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  // Trailing backslashes are stripped, but a root like "C:\" keeps its length of 3. A depth of 0
  // or less becomes 999, deep enough that every level gets its own-files row.
  ScanTree(dir, L"\\", depth <= 0 ? 999 : depth);
}

UsageArgumentFault ParseUsageArgument(std::wstring_view text, UsageArgument& out,
                                      std::wstring& path) {
  out = {};
  const size_t slash = text.find(L'/');
  // Everything before the first "/" is the path, and the options keep that slash: "d /n/S0" gives
  // path "d" and options "/n/s0".
  path = Trim(text.substr(0, slash));
  const std::wstring options =
      Lower(slash == std::wstring_view::npos ? std::wstring_view() : text.substr(slash));
  std::wstring dir = path;
  // A path naming an existing file is cut back to its directory.
  if (FileExists(dir) && !DirExists(dir)) {
    const size_t cut = dir.find_last_of(L'\\');
    dir = cut == std::wstring::npos ? std::wstring() : dir.substr(0, cut);
  }
  while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  // A bare drive like "C:" gets its backslash so that it names the root.
  if (dir.size() == 2 && dir[1] == L':') dir += L'\\';
  if (dir.empty() || !DirExists(dir)) return UsageArgumentFault::kNoDirectory;
  out.directory = dir;
  out.noRemoval = options.find(L"/n") != std::wstring::npos;
  const size_t s = options.find(L"/s");
  if (s != std::wstring::npos) {
    size_t end = s + 2;
    while (end < options.size() && iswdigit(options[end])) ++end;
    // Exactly one or two digits must follow "/s": "/sx" stops at end == s + 2, and "/s123" is too
    // long, so stoi never sees an empty or large number. Only the first "/s" is examined.
    if (end == s + 2 || end - s - 2 > 2) return UsageArgumentFault::kBadOption;
    const int depth = std::stoi(options.substr(s + 2, end - s - 2));
    // "/s21" passes the digit check but is above 20.
    if (depth > 20) return UsageArgumentFault::kBadOption;
    out.scanDepth = depth;
  }
  return UsageArgumentFault::kNone;
}

std::wstring UsageNumber(std::int64_t value) { return FormatNumber(value, 13); }

std::wstring LossText(std::int64_t bytes, std::int64_t allocated) {
  if (allocated <= 0) return L"-";
  wchar_t buf[32];
  // With bytes 2048 and allocated 4096 this gives 100 - 50, printed as " 50.0". One byte of 4096
  // gives 99.98, printed as "100.0".
  std::swprintf(buf, 32, L"%5.1f", 100.0 - static_cast<double>(bytes) * 100.0 / allocated);
  std::wstring text = buf;
  // The user's decimal separator, as "0.0" formats it.
  const size_t dot = text.find(L'.');
  wchar_t sep[8] = L"";
  // GetLocaleInfoEx counts the terminating null, so a result above 1 means a separator was
  // returned; otherwise the "." stays.
  if (dot != std::wstring::npos &&
      ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8) > 1)
    text.replace(dot, 1, sep);
  return text;
}

}  // namespace vx
