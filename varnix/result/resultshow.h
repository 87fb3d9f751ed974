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

// The window itself: called by ShowResultWindow with a non-empty list.
using ResultWindowOpener = void (*)(const std::wstring& title);
// nullptr puts the real window back.
void SetResultWindowOpener(ResultWindowOpener opener);

// Implemented by the window module.
void OpenResultWindow(const std::wstring& title);

}  // namespace vx
