/*
 * Collects the .TTF and .FON files in the fonts, Windows and system directories that no font
 * registration names, and adds each one as a result entry. It first builds a lower-cased set of
 * registered file texts. Each directory and pattern is then listed for normal files only, and each
 * file is looked up in that set by its bare name and by its full path.
 */
#include "varnix/cleanup/fonts.h"

#include <windows.h>

#include <unordered_set>

#include "common/text.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

void CheckUnusedFonts() {
  std::unordered_set<std::wstring> registered;
  // Both bare names and full paths go into one set, lower-cased so that lookups ignore case.
  for (const FontValue& v : ListFontValues()) registered.insert(Lower(v.file));

  // Normal files only: read-only and archive bits may be set, hidden and
  // system ones are the system's own business.
  constexpr unsigned kNormalFiles = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  for (const std::wstring* dir : {&g_sys.FontsDir, &g_sys.WindowsDir, &g_sys.SystemDir}) {
    if (dir->empty()) continue;
    for (const wchar_t* ext : {L"*.TTF", L"*.FON"}) {
      EntryLister files(JoinPath(*dir, ext), kNormalFiles);
      FoundEntry e;
      while (files.Next(e)) {
        // Matching on the bare name lets a registration of x.ttf cover an x.ttf in any of the
        // three directories. A full registered path covers only the file in that exact directory.
        if (registered.count(Lower(e.name)) || registered.count(Lower(JoinPath(*dir, e.name))))
          continue;
        AddEntry(kKindFile, e.name, *dir, e.size);
      }
      TheUi().DoEvents();
      // Cancel is checked after each pattern of each directory, and entries already added stay in
      // the result.
      if (g_run.CancelRequested) return;
    }
  }
}

}  // namespace vx
