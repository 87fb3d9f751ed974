#pragma once
// Listings of directories and files, held compactly: a listing of a million
// paths is one byte buffer plus one offset per path, never a string object per
// path.
//
// Listing file layout: one lower-case path per line in the lossless 1252 form
// (common/win1252ref.h), each line ended by CR LF; a directory's path ends with
// "\", a file's does not. Example:
//   c:\windows\fonts\<CR><LF>
//   c:\windows\fonts\arial.ttf<CR><LF>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::zelvin {

// The listing being collected by a walk: paths in walk order, in blocks of
// about 1 MB (a growing single buffer would need twice its size while it moves).
class Listing {
 public:
  void Add(std::string_view encodedPath);
  size_t Size() const { return pos_.size(); }
  std::string_view At(size_t i) const;
  // The listing file's bytes, block by block: the paths, each with CR LF.
  std::vector<std::string_view> Parts() const;
  void Clear();

 private:
  static constexpr size_t kBlock = 1 << 20;
  std::vector<std::string> blocks_;
  std::vector<uint64_t> pos_;  // block << 40 | start << 20 | length... see Add
};

// A step-1 listing loaded for lookup. Keeps the file's bytes (folded to small
// letters in place) and an open-addressed hash table of line starts, so that a
// lookup costs one hash and normally one comparison. Empty lines are ignored;
// any byte is accepted (a damaged file gives odd lines, never a failure).
class OldListing {
 public:
  // Takes the file's bytes. False when they cannot be held (4 GB and more).
  bool Load(std::string bytes);
  bool Contains(std::string_view foldedPath) const;
  // True when every line begins with prefix (folded): a listing of a walk from
  // a directory holds nothing else, so a line without it shows a damaged file.
  bool AllLinesStartWith(std::string_view foldedPrefix) const;
  size_t Size() const { return count_; }

 private:
  std::string_view LineAt(uint32_t start) const;
  std::string bytes_;              // every line ends with '\n' here
  std::vector<uint32_t> slots_;    // line start + 1; 0 = empty
  size_t count_ = 0;
};

uint64_t HashBytes(std::string_view s);

}  // namespace vx::zelvin
