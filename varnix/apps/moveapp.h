#pragma once
// Moving an application: what "&Weiter >>" of the result window runs after the
// move scan (FunctionState 1). The destination comes from the window
// "Anwendung verschieben" (apps/ui/movedest.h, installed at start-up).
//
// The order is fixed so that nothing ever points to a place that does not
// exist: the directory is copied first and the copy checked (same number of
// files and bytes); only a complete copy lets the source go and the marked
// references be rewritten. A failed or incomplete copy is removed again and
// nothing is rewritten. Every step is recorded (varnix/log/moverecords.h), so
// the undo window can take the move back.
#include <string>
#include <string_view>

namespace vx {

// Asks for the destination of targetPath; empty when the user cancelled.
using MoveDestinationAsker = std::wstring (*)(const std::wstring& targetPath);
void SetMoveDestinationAsker(MoveDestinationAsker asker);

// Runs the move of TargetPath for the marked and shown entries of the result
// list (kinds 0, 3, 7 and 8; others are ignored).
void MoveApplication();

// Rules of the destination window, as plain functions:
// The preset: "C:" + the last "\" and name of the target ("C:\Programme\Tool"
// -> "C:\Tool").
std::wstring MoveDestinationPreset(std::wstring_view targetPath);
// A folder chosen with "&Durchsuchen...": the folder, "\" and the target's
// last component ("D:\Apps" -> "D:\Apps\Tool").
std::wstring BrowsedMoveDestination(std::wstring_view folder, std::wstring_view targetPath);
// Empty when the text may be used; otherwise the message for the user.
// Also refused: a destination inside the target itself, and text that names
// no absolute path.
std::wstring CheckMoveDestination(std::wstring_view text, std::wstring_view targetPath);

}  // namespace vx
