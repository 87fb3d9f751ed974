// The TrueType naming-table reader on arbitrary bytes, for every name ID the
// programs ask for, in the preferred language and without one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/truetype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int id : {0, 1, 2, 4})
    for (int language : {0, 0x0407}) vx::FontNameFromBytes(bytes, id, language);
  return 0;
}
