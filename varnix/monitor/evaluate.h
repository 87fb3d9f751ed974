#pragma once
// Step 2's last act: the scanner's monitoring result file becomes the result
// list of what the installation added, saved as "<label>.VXR" in the program
// directory (the selection window lists it under "Installationen") and, when
// the user wants, shown in the result window for removal.
#include <string>

namespace vx {

// Fills the result list from the file (mrbread.h). Entries that would delete
// a whole drive, the Windows directory, the system directory or a whole
// registry root are left out: a comparison that went wrong must not offer
// them. False when the file cannot be read.
bool FillResultFromMonitorFile(const std::wstring& mrbFile);

// The whole evaluation: the list, the label (input box, preset title), the
// saved result file, the question whether to look at it now.
void EvaluateMonitorResult(const std::wstring& mrbFile, const std::wstring& title);

}  // namespace vx
