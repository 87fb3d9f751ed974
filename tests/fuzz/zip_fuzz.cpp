// Zip archives (backups, archived applications, archives from elsewhere): the
// central directory and every entry are read without a memory error, names are
// judged, and each entry is unpacked into memory as far as it goes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/zipformat.h"

namespace {
class Sink : public vx::ZipOutput {
 public:
  bool Write(const void*, size_t size) override {
    total += size;
    return total < (64u << 20);
  }
  size_t total = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vx::MemoryZipInput input(bytes);
  std::vector<vx::ZipEntry> entries;
  if (!vx::ReadZipDirectory(input, entries).Ok()) return 0;
  vx::FindCollidingEntry(entries);
  vx::ZipExtractor extractor;
  for (const vx::ZipEntry& e : entries) {
    vx::IsSafeEntryName(e.name);
    vx::ZipPatternMatches(L"*.t?t", e.name);
    if (e.isDirectory || e.size > (16u << 20)) continue;
    Sink sink;
    extractor.Extract(input, e, sink);
  }
  return 0;
}
