#pragma once
// The duplicate finder: files that exist more than once under the same name
// (ignoring case) on the walked drives. Size, date and content are not compared.
//
// The search runs in three passes so that the per-file lookups (size, version
// resource, type name) happen only for files that turn out to have a namesake:
//   1. the walk collects name, directory and size straight from the listing;
//   2. names that occur once are dropped, the rest enter the result list grouped
//      by name (AddEntry while FunctionState is 4 does no lookups);
//   3. CompleteEntries fills in the survivors, and MarkDuplicates decides which
//      copies of each group to keep.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Sorts g_result[first..last] in place by Name lower-cased, in ascending
// character order. Entries with equal names keep their order.
void SortEntriesByName(int first, int last);

// Leaves in g_result only the entries whose name (ignoring case) occurs at least
// twice, sorted by name so that each group is adjacent. Shows the number of
// entries in the progress window (more than eleven), then closes it; clears
// CancelRequested.
void FilterDuplicates();

// The version part of a library's Extra: the text after "Version: " when the
// Extra is the description-and-version text of the version resource, otherwise
// the whole Extra.
std::wstring VersionOfExtra(std::wstring_view extra);

// Cuts g_result into groups of adjacent entries with equal names (ignoring case)
// and marks in each group every copy but the ones to keep:
//  - every member is marked, yellow when it has a version text (Extra), green
//    otherwise;
//  - the copy to keep: the last member in SystemDir; failing that the first in
//    WindowsDir or with the search-path flag; failing that the first with the
//    shortest directory path, counted in levels (C:\Apps before C:\A\B), of
//    equal depth the shorter text. It is unmarked and red;
//  - the newest copy: the first member with the highest version number above 0;
//    when its version differs from that of the copy to keep it is unmarked and
//    red as well.
// Directories compare with SystemDir and WindowsDir ignoring case.
// Nothing happens with fewer than two entries.
void MarkDuplicates();

// The search after the scan settings are chosen (FunctionState 4): walks the
// roots (the fixed drives when empty) for the template's types, keeps the names
// found at least twice, completes and marks them. A Stop during the walk still
// filters, completes and marks what was found.
void FindDuplicates(const std::vector<std::wstring>& roots);

}  // namespace vx
