// Action-log bytes (Varnix.LOG, damaged or edited): splitting into lines,
// taking records apart, reading numbers; a record that can be written reads
// back with the same fields.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/win1252.h"
#include "varnix/log/logformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t consumed = 0;
  const std::vector<std::wstring> lines = vx::SplitLogLines(bytes, 64, &consumed);
  if (consumed > bytes.size()) __builtin_trap();
  for (const std::wstring& line : lines) {
    const vx::LogRecord r = vx::ParseLogLine(line);
    vx::FirstLogField(line);
    vx::IsIniFormEntry(r.fields.empty() ? std::wstring() : r.fields[0]);
    for (const std::wstring& f : r.fields) vx::LogNumber(f);
    if (r.code.size() != 2) continue;
    const std::vector<vx::LogField> fields(r.fields.begin(), r.fields.end());
    if (!vx::EncodeLogRecord(r.code, fields)) continue;
    const vx::LogRecord back = vx::ParseLogLine(vx::FormatLogRecord(r.code, fields));
    if (back.code != r.code || back.fields != r.fields) __builtin_trap();
  }
  return 0;
}
