#pragma once
// Line-based 8-bit files of the scanner (listings, registry snapshots, copies of
// monitored files): every line ends with CR LF when written; when read, CR LF, a
// lone LF or a lone CR ends a line, and a last line without an end counts.
#include <string>
#include <string_view>
#include <vector>

namespace vx::zelvin {

std::vector<std::string_view> SplitLines(std::string_view bytes);
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace vx::zelvin
