#pragma once
// The program's help: German HTML pages in the program directory, opened by
// context number (F1, the help symbols, "&Hilfe!"). A context without a page of
// its own opens the contents page.
#include <string>

namespace vx {

// The page for a context number (a full path), or the contents page.
std::wstring HelpPagePath(int context);
// Opens the page for the context with the system's handler; a missing help
// folder or a failed open is reported to the user.
void ShowHelp(int context);

}  // namespace vx
