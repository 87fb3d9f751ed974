#pragma once
// What the application selection window ("Anwendung auswählen") hands back,
// and the texts it shows for saved results. The window is apps/ui/selectapp.h.
//
// The window's answer (its tag):
//   empty              cancelled
//   "::" + node text   a saved result under "Installationen"; the node text is
//                      "<file name without extension>   (<d.m.yyyy>)"
//   a path             the chosen file, or a directory with a trailing "\"
#include <string>

namespace vx {

struct AppChoice {
  std::wstring result;        // the tag, see above
  bool onlyThisFile = false;  // "&Nur diese Datei löschen!" was checked
};

// The node text of a saved result file: its name without extension + "   (" +
// its date as "d.m.yyyy" + ")".
std::wstring SavedResultNodeText(const std::wstring& fileName, int year, int month, int day);

// The file name (in the program directory) of a saved result's node text or
// "::" choice: the text after "::" up to its last " (", trimmed, + ".VXR".
std::wstring SavedResultFile(const std::wstring& choice);

}  // namespace vx
