/*
 * Reads a file whole through ReadBytes, decodes it as Windows-1252 and splits it into lines at
 * each LF, dropping one CR before the LF.
 */
#include "common/textlines.h"

#include "common/filebytes.h"
#include "common/win1252.h"

namespace vx {

std::vector<std::wstring> TextLines(const std::wstring& path, bool& ok) {
  std::vector<std::wstring> lines;
  const auto bytes = ReadBytes(path);
  ok = bytes.has_value();
  if (!ok) return lines;
  const std::wstring text = DecodeCp1252(*bytes);
  size_t start = 0;
  // A final line end adds no empty line: "a\r\nb\n" gives {"a", "b"}, and an empty file gives no
  // lines.
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsSectionHeader(std::wstring_view line) {
  return line.size() >= 2 && line.front() == L'[' && line.back() == L']';
}

}  // namespace vx
