#pragma once
// "Zur Varnix-&Homepage >>": the local pages Varnix.htm and Aktuell.htm in the
// program directory. Aktuell.htm lists the program's files with the version
// the user has; before the pages are shown, each listed file's date is brought
// up to date. A line of the page looks like
//     <li>Datei "Varnix.exe": 06.05.1998 10:00:00</li>
// The file name runs to the closing quote on the same line; everything
// between the first ":" after it and the next "<" is replaced by a blank and
// the file's date and time, or by a blank and "** Fehlt **".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The date text for a file name of the page; empty optional when the file is
// missing.
using FileDateLookup = std::function<std::optional<std::wstring>(const std::wstring& name)>;

// The page with every reference brought up to date. The page is taken as
// bytes: only the ASCII markers are looked at and only the replaced stretches
// change, so any encoding of the rest survives. File names are read as
// Windows-1252; the inserted text is ASCII.
std::string RewriteUpdatePage(std::string_view page, const FileDateLookup& lookup);

// "<short date> <time>" of the file's last write in local time, as the user's
// locale writes them; empty optional when the file does not exist.
std::optional<std::wstring> FileDateTimeText(const std::wstring& path);

// The whole command: both pages must exist, Aktuell.htm is rewritten (the file
// names looked up in ProgramDir) and Varnix.htm opened with the system's
// handler. Messages through TheUi().
void OpenUpdatePage();

}  // namespace vx
