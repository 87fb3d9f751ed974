// RegSave.INI as a damaged or edited file: every block is found, read and
// removed again without a memory error; a block that reads back is written
// again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/win1252.h"
#include "varnix/log/regsave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      vx::DecodeCp1252(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& line : vx::SplitRegSaveLines(text))
    if (line.size() > 1 && line[0] == L'/') vx::DecodeTypedRegData(line.substr(line.find(L'\t') + 1));
  int n = 0;
  for (const std::wstring& name : vx::RegSaveBlockNames(text)) {
    if (++n > 16) break;
    if (auto block = vx::FindRegSaveBlock(text, name)) vx::FormatRegSaveBlock(*block);
    bool found = false;
    vx::RemoveRegSaveBlock(text, name, &found);
    vx::FreeRegSaveBlockName(text, name);
  }
  return 0;
}
