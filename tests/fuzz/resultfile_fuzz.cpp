// Result files (".VXR") as they come from other machines: decoding never reads
// out of bounds, and what decodes and can be stored again reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "varnix/result/resultformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<vx::ResultEntry> entries;
  if (vx::DecodeResultFile(bytes, entries) != vx::ResultDecodeStatus::kOk) return 0;
  const auto again = vx::EncodeResultFile(entries);
  if (!again) return 0;
  std::vector<vx::ResultEntry> back;
  if (vx::DecodeResultFile(*again, back) != vx::ResultDecodeStatus::kOk || back != entries)
    __builtin_trap();
  return 0;
}
