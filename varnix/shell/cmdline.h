#pragma once
// Varnix's command line: "/" + one letter + an argument up to the next "/".
#include <string>
#include <vector>

namespace vx {

struct CmdLine {
  // Each entry: the upper-cased switch letter followed by its trimmed argument,
  // in command-line order ("S" + "test" for "/s test").
  std::vector<std::wstring> switches;
  std::wstring remainder;  // text before the first "/", not trimmed
};

CmdLine ParseCmdLine(const std::wstring& text);

// Appends ext (".VXP", ".VXR") unless the name already ends in it, any case.
std::wstring WithExtension(const std::wstring& name, const std::wstring& ext);

// The switch list shown for "/?" and unknown letters, lines joined by CR LF.
std::wstring SwitchListText();

}  // namespace vx
