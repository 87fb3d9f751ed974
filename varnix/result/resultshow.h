#pragma once
// Opening the result window from logic. Logic cannot include window headers, so
// the window module (varnix/result/ui) provides the opener and tests may put a
// recorder in its place.
#include <string>

namespace vx {

// Opens the result window for the global list, modally; returns when it has
// closed. An empty list shows "Es liegen keine Suchergebnisse vor!" (title
// "Nichts da!") unless the user cancelled the scan, and opens nothing. Otherwise
// CancelRequested is cleared and the window opens with the caption
// "Suchergebnisse zu: <title>". True when the window was shown.
bool ShowResultWindow(const std::wstring& title);

// The window itself: called by ShowResultWindow with a non-empty list. The
// program installs the real one (OpenResultWindow, varnix/result/ui) at
// start-up; with none installed nothing opens and ShowResultWindow says false.
using ResultWindowOpener = void (*)(const std::wstring& title);
void SetResultWindowOpener(ResultWindowOpener opener);

}  // namespace vx
