#pragma once
// Text files read line by line (INI files whose lines a check looks at one by
// one, rather than through the profile functions).
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Lines of a Windows-1252 text file without their line ends ("\r\n" or "\n");
// a last line without a line end counts too. ok is false (and the list empty)
// when the file cannot be read.
std::vector<std::wstring> TextLines(const std::wstring& path, bool& ok);
// "[...]": a line that begins with "[" and ends with "]".
bool IsSectionHeader(std::wstring_view line);

}  // namespace vx
