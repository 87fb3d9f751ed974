#pragma once
// The log and undo window (F_UnDo): viewing and editing the action log
// (FunctionState 6), undoing deletions (7), restoring an archived application
// (13). Not modal; the main window is disabled while it is open.
namespace vx {

// Sets FunctionState and opens the window with CurrentFunctionTitle as caption;
// without a log file only the message "Es liegen bisher keine Aktionen vor!".
void OpenUndoWindow(int functionState);

}  // namespace vx
