#pragma once
// The comparisons of step 2 and the sections they write into the monitoring
// result file. The file (n.mrb in ScanDir), in the order its sections arise:
//
//   [Application]    Title=, Date= (short date of step 1), ScanStep=1, then 2
//   [ScanOptions]    DrivesScanMode=
//   [availableDrives] or [SelectedDrives]   0=C:\ ...  (the drives walked)
//   [INI-Files]      0=... (the additional monitored files)
//   [Registry]       ScanKey1=... (end of step 1, rewritten at the end of step 2)
//   [ChangeDirectory] 0=c:\windows\ ...  directories of step 1 with new files
//   [NewDirectory]   0=c:\programme\neu\ ...  new directories
//   [c:\windows\]    0=neu.dll ...  new files, one section per directory
//   [New\<path>]     <line>_MRB_<section>=<line text> or "Zeile <line>"=...
//   [Old\<path>]     the same for lines that disappeared
//   <empty line> [RegKey]  raw lines "1[key]" (gone) and "2[key]" (new)
//   <empty line> [RegVal]  raw lines "1[key]value line" and "2[key]value line"
//
// Keys of [NewDirectory] and [ChangeDirectory] run on from "0" across all
// listings of one scan (DirTotals).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvin/inidoc.h"
#include "zelvin/listing.h"

namespace vx::zelvin {

struct DirTotals {
  int newTotal = 0;
  int changeTotal = 0;
};

// The entries of current that old does not hold, in the order of current.
// tick(entry) runs per entry (progress and message pumping).
std::vector<std::string_view> NewEntries(const OldListing& old, const Listing& current,
                                         const std::function<void(std::string_view)>& tick);

// Writes the new entries of one listing (encoded, lower case) into doc.
// progress(dir) runs per entry.
void RecordNewEntries(IniDoc& doc, const std::vector<std::string_view>& entries,
                      DirTotals& totals, const std::function<void(const std::wstring&)>& progress);

// Compares the lines of one monitored file with its step-1 copy and writes the
// "New\" and "Old\" sections. changed() runs before the first line written.
void CompareFileLines(IniDoc& doc, std::wstring_view path, const std::vector<std::wstring>& now,
                      const std::vector<std::wstring>& old, const std::function<void()>& changed);

}  // namespace vx::zelvin
