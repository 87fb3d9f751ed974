/*
 * Holds a walk's listing as CR LF-ended paths in large blocks, with one packed 64-bit position per
 * path. It also loads an old listing into a folded byte buffer with an open-addressed table of
 * line starts for exact lookups. Add writes, At reads back through the packed position, and Parts
 * hands out the blocks as the file's bytes. OldListing::Load must run before Contains or
 * AllLinesStartWith, and both compare against folded lines.
 */
#include "zelvin/listing.h"

#include <cstring>

#include "zelvin/fold.h"

namespace vx::zelvin {

// pos_ entry: block index (bits 42..63), start in the block (bits 21..41),
// length (bits 0..20). A block grows past kBlock only for one very long path.
void Listing::Add(std::string_view encodedPath) {
  // Room for the path plus CR LF. A new block starts when this would pass the reserved capacity,
  // so appending never reallocates a block's bytes.
  const size_t need = encodedPath.size() + 2;
  if (blocks_.empty() || blocks_.back().size() + need > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(need > kBlock ? need : kBlock);
  }
  std::string& b = blocks_.back();
  // The length is masked to 21 bits (at most 2097151) so it cannot spill into the start field, and
  // only that many bytes are stored.
  const uint64_t len = encodedPath.size() & ((1u << 21) - 1);
  pos_.push_back((uint64_t{blocks_.size() - 1} << 42) | (uint64_t{b.size()} << 21) | len);
  b.append(encodedPath.substr(0, len));
  b += "\r\n";
}

std::string_view Listing::At(size_t i) const {
  const uint64_t p = pos_[i];
  // Unpacks the three fields: block 1, start 300, length 20 is stored as (1<<42)|(300<<21)|20.
  return std::string_view(blocks_[p >> 42]).substr((p >> 21) & ((1u << 21) - 1), p & ((1u << 21) - 1));
}

std::vector<std::string_view> Listing::Parts() const {
  return std::vector<std::string_view>(blocks_.begin(), blocks_.end());
}

void Listing::Clear() {
  std::vector<std::string>().swap(blocks_);
  std::vector<uint64_t>().swap(pos_);
}

// Only the low bits of this hash are used, masked by the table size.
uint64_t HashBytes(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

bool OldListing::Load(std::string bytes) {
  // Offsets are kept as start+1 in 32-bit slots, so the buffer must stay below this size.
  if (bytes.size() >= 0xFFFFFFF0u) return false;
  bytes_ = std::move(bytes);
  // A final line end lets every line find its '\n', which LineAt's memchr and the loops rely on.
  if (bytes_.empty() || (bytes_.back() != '\n' && bytes_.back() != '\r')) bytes_.push_back('\n');
  // Every line end becomes one '\n' (a CR LF pair leaves its CR as an empty line,
  // which is skipped below); letters are folded once here.
  size_t lines = 0;
  for (char& c : bytes_) {
    if (c == '\r') c = '\n';
    if (c == '\n') ++lines;
  }
  FoldInPlace(bytes_.data(), bytes_.size());
  // The table size is a power of two at least twice the line count, so it is at most half full and
  // probing always reaches an empty slot. For example, 20 counted lines give 16, 32, then 64.
  size_t cap = 16;
  while (cap < lines * 2) cap *= 2;
  slots_.assign(cap, 0);
  count_ = 0;
  const size_t mask = cap - 1;
  for (size_t start = 0; start < bytes_.size();) {
    const size_t end = bytes_.find('\n', start);
    // Empty lines, including the one each CR LF pair leaves, are not entered.
    if (end > start) {
      std::string_view line(bytes_.data() + start, end - start);
      size_t i = HashBytes(line) & mask;
      bool dup = false;
      while (slots_[i]) {
        if (LineAt(slots_[i] - 1) == line) {
          dup = true;
          break;
        }
        i = (i + 1) & mask;
      }
      // A repeated line keeps only its first occurrence, so count_ counts distinct non-empty
      // lines.
      if (!dup) {
        slots_[i] = static_cast<uint32_t>(start + 1);
        ++count_;
      }
    }
    start = end + 1;
  }
  return true;
}

std::string_view OldListing::LineAt(uint32_t start) const {
  const char* p = bytes_.data() + start;
  const char* e = static_cast<const char*>(std::memchr(p, '\n', bytes_.size() - start));
  return std::string_view(p, e - p);
}

bool OldListing::AllLinesStartWith(std::string_view foldedPrefix) const {
  // Lines are walked as in Load, and empty lines pass. Before any Load, bytes_ is empty and the
  // result is true.
  for (size_t start = 0; start < bytes_.size();) {
    const size_t end = bytes_.find('\n', start);
    if (end > start && std::string_view(bytes_.data() + start, end - start).substr(
                           0, foldedPrefix.size()) != foldedPrefix)
      return false;
    start = end + 1;
  }
  return true;
}

bool OldListing::Contains(std::string_view foldedPath) const {
  // Empty lines are never stored, so an empty path cannot match. Empty slots_ means nothing has
  // been loaded.
  if (slots_.empty() || foldedPath.empty()) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t i = HashBytes(foldedPath) & mask; slots_[i]; i = (i + 1) & mask)
    if (LineAt(slots_[i] - 1) == foldedPath) return true;
  return false;
}

}  // namespace vx::zelvin
