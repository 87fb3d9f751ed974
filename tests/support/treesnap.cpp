/*
 * Builds TreeSnap snapshots by walking a directory recursively and compares two of them as
 * readable difference lines. Collect lists one directory, records each entry under its path
 * relative to the root, reads file contents whole, and only then descends into the subdirectories
 * it found. TreeDifferences walks the first snapshot for missing items and changes of kind,
 * attributes, content and time, then the second for new items.
 */
#include "tests/support/treesnap.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "tests/support/sandbox.h"

namespace vx::test {

namespace {

// The archive bit is the system's own business: every write sets it, so a file
// put back from a backup may carry it where the original did not.
constexpr DWORD kComparedAttributes = ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE);

// Joins the two 32-bit halves into one 100-ns count so that times can be subtracted.
std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
}

void Collect(const std::wstring& root, const std::wstring& rel,
             const std::vector<std::wstring>& skip, TreeSnap& snap) {
  // rel is empty only at the top, where the root itself is listed and paths get no leading
  // backslash.
  const std::wstring dir = rel.empty() ? root : root + L"\\" + rel;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> subdirs;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = rel.empty() ? name : rel + L"\\" + name;
    // A skipped path is matched exactly and never recorded, so its subtree is never entered
    // either.
    if (std::find(skip.begin(), skip.end(), path) != skip.end()) continue;
    SnapItem item;
    item.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Directories keep their attributes too, with the directory bit set; only the archive bit is
    // masked off.
    item.attributes = fd.dwFileAttributes & kComparedAttributes;
    if (item.isDirectory) {
      subdirs.push_back(path);
    } else {
      item.bytes = ReadFileBytes(root + L"\\" + path);
      item.writeTime = Ticks(fd.ftLastWriteTime);
    }
    snap.items[path] = std::move(item);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  // Recursing after FindClose keeps only one find handle open at a time.
  for (const auto& s : subdirs) Collect(root, s, skip, snap);
}

std::string Hex(DWORD v) {
  char buf[16];
  // e.g. read-only plus hidden prints as 0x3.
  std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(v));
  return buf;
}

}  // namespace

TreeSnap SnapshotTree(const std::wstring& root, const std::vector<std::wstring>& skip) {
  TreeSnap snap;
  Collect(root, L"", skip, snap);
  return snap;
}

std::vector<std::string> TreeDifferences(const TreeSnap& before, const TreeSnap& after) {
  // Two seconds in 100-ns ticks.
  constexpr std::int64_t kTwoSeconds = 20'000'000;
  std::vector<std::string> out;
  for (const auto& [path, was] : before.items) {
    const std::string p = WideToUtf8(path);
    const auto it = after.items.find(path);
    if (it == after.items.end()) {
      out.push_back("fehlt: " + p);
      continue;
    }
    const SnapItem& is = it->second;
    // A change of kind skips the remaining checks for that path, since a file's and a directory's
    // fields do not compare.
    if (was.isDirectory != is.isDirectory) {
      out.push_back("Art: " + p);
      continue;
    }
    if (was.attributes != is.attributes)
      out.push_back("Attribute: " + p + " " + Hex(was.attributes) + " -> " + Hex(is.attributes));
    if (was.isDirectory) continue;
    if (was.bytes != is.bytes)
      out.push_back("Inhalt: " + p + " (" + std::to_string(was.bytes.size()) + " -> " +
                    std::to_string(is.bytes.size()) + " Bytes)");
    // e.g. a time 1.5 s earlier gives dt 15000000 and passes; 2.5 s gives 25000000 and is
    // reported.
    const std::int64_t dt = was.writeTime - is.writeTime;
    if (dt > kTwoSeconds || dt < -kTwoSeconds) out.push_back("Zeit: " + p);
  }
  // Every path found only afterwards is reported as new, including each entry inside a new
  // directory.
  for (const auto& [path, is] : after.items)
    if (!before.items.count(path)) out.push_back("neu: " + WideToUtf8(path));
  return out;
}

}  // namespace vx::test
