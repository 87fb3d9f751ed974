#pragma once
// Printing the log window's tree: which items a print-out holds, the text of a
// print into a file, and the page layout of a print on paper. The window only
// asks the user and hands the lines or the layout to the file or the printer.
//
// A print-out starts with the title "Varnix-Protokoll, <today, long date>".
// Every item gives its tree text; a record also gives its detail text (one line
// per line of it). In a file, an empty line goes before each top-level item and
// nothing is indented. On paper (see LayoutPrintout) every page starts with the
// bold title and "Seite <n> " at the right, then an empty line; top-level items
// are underlined at the left margin, second-level items indented 5 mm, deeper
// ones 10 mm, and detail lines 5 mm more than their item.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/undo.h"

namespace vx {

struct PrintedItem {
  int level = 0;  // 0 = top level
  bool record = false;
  std::wstring text;
  std::vector<std::wstring> detail;  // records only
};

// The items to print: every item of the tree, or with selectionOnly the
// selected item and what follows it up to the end of its top-level group.
std::vector<PrintedItem> ItemsToPrint(const LogTree& tree, const std::vector<std::wstring>& lines,
                                      int functionState, bool selectionOnly, size_t selected);

// "Varnix-Protokoll, " and today's date in the user's long date format.
std::wstring PrintTitle();

// The lines of a print into a file (without line ends).
std::vector<std::wstring> PrintFileLines(std::wstring_view title,
                                         const std::vector<PrintedItem>& items);

// Writes the lines as Windows-1252 text, each ended by CR LF. Failures are told
// to the user ("Fehler beim Öffnen der Datei:" and the platform's reason, or
// "Fehler beim Schreiben der Datei:" when the text could not be written whole, in
// which case the partial file is removed); false then.
bool WritePrintFile(const std::wstring& path, const std::vector<std::wstring>& lines);

// ---- paper --------------------------------------------------------------------------------------

// Page measures in tenths of a millimetre (the printer's MM_LOMETRIC units),
// y growing downwards from the top of the printable area.
struct PageGeometry {
  int width = 1900;   // printable width
  int height = 2770;  // printable height
  int lineHeight = 45;
  int leftMargin = 100;
  int rightMargin = 100;
  int topMargin = 100;
};

inline constexpr int kPrintIndent = 50;  // 5 mm

struct PrintRun {
  int page = 1;  // 1-based
  int x = 0;     // left edge, or right edge when alignRight
  int y = 0;     // top of the line
  std::wstring text;
  bool bold = false;
  bool underline = false;
  bool alignRight = false;
};

// Every text run of the print-out with its page and position. A new page starts
// before a line that would begin lower than the page height minus four lines.
std::vector<PrintRun> LayoutPrintout(std::wstring_view title, const std::vector<PrintedItem>& items,
                                     const PageGeometry& page);

}  // namespace vx
