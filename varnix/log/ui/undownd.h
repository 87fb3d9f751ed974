#pragma once
// The log and undo window (F_UnDo): viewing and editing the action log
// (FunctionState 6), undoing deletions (7), restoring an archived application
// (13). Not modal: OpenUndoWindow returns once the window is open and the
// program's message loop runs it; the main window is disabled until it closes.
//
// The window holds the log's lines in memory (tidied of repeated date and session
// lines), shows them as a tree in one of four arrangements and hands restoring
// and deleting to the undo engine (undo.h). The log file is rewritten only when
// the window closes after a restore or a deletion.
#include <windows.h>

#include <functional>

#include "varnix/shell/ui/winhelpers.h"

namespace vx {

// Sets FunctionState and opens the window with CurrentFunctionTitle as caption;
// without a log file only the message "Es liegen bisher keine Aktionen vor!";
// with nothing to list for the function the message "Keine Aktionen für ..."
// and no window. An open window is brought to the front instead.
void OpenUndoWindow(int functionState);

// The open window; nullptr when none is open.
HWND UndoWindowHandle();
// Closes the open window as "&Abbrechen" does (the log is written back after a
// change, the main window enabled again). Nothing when none is open.
void CloseUndoWindow();

// "D&rucken..." asks through this: by default the system's print dialog with the
// title "Protokoll ausdrucken", the choice between all items and the selection,
// and "print to file". Tests install their own answer; an empty function puts
// the system's dialog back.
using UndoPrintDialog = std::function<PrintChoice()>;
void SetUndoPrintDialog(UndoPrintDialog dialog);

}  // namespace vx
