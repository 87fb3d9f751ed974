#pragma once
// Shortcut findings of the scans and the shortcut files Varnix writes; the
// shell-link object itself is common/shelllink.h.
#include <string>
#include <string_view>

#include "common/shelllink.h"

namespace vx {

// One finding of the shortcut scan.
struct LinkRecord {
  short flag = 0;  // 0 shortcut; -1 folder of findings only; -2 folder without shortcut
  std::wstring folder;
  std::wstring linkFile;
  std::wstring target;
  std::wstring workingDirectory;  // with trailing "\"
  std::wstring iconLocation;
  std::wstring invalidReference;
};
// Fills target, working directory and icon location from record.linkFile.
void ReadLink(LinkRecord& record);

// Loads record.linkFile, sets target, working directory and icon location from
// the record and saves it to the same file. False when loading or saving failed
// (the file is then unchanged).
bool RewriteLink(const LinkRecord& record);

// Creates (or replaces) the shortcut file linkFile, expanded with ExpandLinkPath
// first. False when it could not be written.
bool CreateLink(std::wstring_view linkFile, std::wstring_view target,
                std::wstring_view workingDirectory, std::wstring_view iconLocation,
                std::wstring_view arguments);

}  // namespace vx
