#pragma once
// The script editor "Varnix Skript-Editor": the script's text, the command and
// placeholder lists, the syntax of the command in the caret line, running the
// whole text or the caret line, loading and saving ".VXP" files (Windows-1252).
// One editor window at a time; it is modeless and owned by the main window.
#include <windows.h>

#include <string>
#include <string_view>

namespace vx {

// Opens the editor (or brings the open one forward). file not empty: loaded at
// once (the command line's /K). askForFile: the load dialog follows at once
// ("&Bearbeiten..." of the script page). Returns the window.
HWND OpenScriptEditor(HWND owner, const std::wstring& file, bool askForFile);
// The open editor, or nullptr.
HWND ScriptEditorWindow();

// Syntax text of a command word (lower-cased, one trailing ":" dropped, compared
// without regard to case); word becomes the table's spelling, or empty when it
// is no command (the syntax is then empty too).
std::wstring GetFuncPara(std::wstring& word);

// The note shown before a run of a script that deletes without switching backup
// copies on.
extern const wchar_t kNoBackupNote[];

}  // namespace vx
