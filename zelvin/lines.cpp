/*
 * Splits 8-bit text into lines and joins lines with CR LF. The views from SplitLines point into
 * the caller's bytes, so those bytes must outlive the result.
 */
#include "zelvin/lines.h"

namespace vx::zelvin {

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    out.push_back(bytes.substr(start, i - start));
    // A CR directly followed by LF is one line end, so "a\r\nb" gives "a" and "b" with no empty
    // line between them.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A trailing line end adds no empty last line: "a\n" gives one line.
  if (start < bytes.size()) out.push_back(bytes.substr(start));
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const auto& l : lines) n += l.size() + 2;
  std::string out;
  out.reserve(n);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace vx::zelvin
