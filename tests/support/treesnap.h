#pragma once
// A directory tree as a test sees it: every file and directory below a root
// (hidden and system ones too) with its attributes, and each file's bytes and
// last-write time. Two snapshots compare item by item, so that a test can say
// "the tree is exactly as it was" and, when it is not, name what differs.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vx::test {

struct SnapItem {
  bool isDirectory = false;
  DWORD attributes = 0;       // as listed, FILE_ATTRIBUTE_ARCHIVE left out
  std::string bytes;          // files only
  std::int64_t writeTime = 0; // files only: 100-ns units since 1601
};

struct TreeSnap {
  // Path relative to the root ("Sub\\name.txt") -> item. Paths keep the case
  // the file system lists; they compare exactly.
  std::map<std::wstring, SnapItem> items;
};

// Everything below root. Paths in `skip` (relative, exact case) are left out
// with their subtrees: the program's own directory, for instance, whose log and
// backup copies change on purpose.
TreeSnap SnapshotTree(const std::wstring& root, const std::vector<std::wstring>& skip = {});

// The differences between two snapshots, one line each ("fehlt: ...",
// "neu: ...", "Inhalt: ...", "Attribute: ...", "Zeit: ..."); empty when they
// agree. Write times agree within two seconds (the resolution of a zip archive's
// time stamp); directories compare by kind and attributes only (their times
// change whenever an entry is added or removed).
std::vector<std::string> TreeDifferences(const TreeSnap& before, const TreeSnap& after);

}  // namespace vx::test
