#pragma once
// The program's help: German HTML pages in the program directory, opened by
// context number (F1, the help symbols, "&Hilfe!"):
//   <ProgramDir>\Hilfe\<context>.htm   the page of a context, e.g. 30.htm for the
//                                      tab "Aufräumen", 1011.htm for its button
//                                      "Unnötige Dateien löschen"
//   <ProgramDir>\Hilfe\index.htm       the contents page, for every context
//                                      without a page of its own
// The pages are Windows-1252 HTML 3.2 and link to each other relatively, so any
// browser of the time shows them from the folder.
#include <string>

namespace vx {

// The windows of a function (result window, settings window, log window) open
// the topic of the running function: this base + FunctionState.
inline constexpr int kFunctionHelpBase = 1000;

// The page for a context number (a full path), or the contents page.
std::wstring HelpPagePath(int context);
// Opens the page for the context with the system's handler. A missing help
// folder or page and a failed open are reported to the user; false then.
bool ShowHelp(int context);

}  // namespace vx
