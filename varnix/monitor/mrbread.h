#pragma once
// Reads the scanner's monitoring result file (".mrb", written by Zelvin after
// step 2) into the entries of a result list: what the installation added.
//
// The file is 8-bit text in the lossless 1252 form (common/win1252ref.h), read
// line by line; empty lines and lines beginning with ";" are skipped. A line
// "[name]" starts a section; its kind, by the lower-cased name:
//   application, scanoptions, selecteddrives, registry, ini-files   ignored
//   changedirectory   "n=<dir>\"  a directory that existed and got new files
//   newdirectory      "n=<dir>\"  a new directory        -> kind 0
//   regkey            "1[<key>]" gone, "2[<key>]" new     -> kind 9 for new
//   regval            "1[<key>]<value line>" gone or old form of a changed
//                     value, "2[<key>]<value line>" new or new form  -> kind 8
//   new\<file>        "<line no>_MRB_<section>=<line>" or "Zeile <n>=<line>":
//                     lines added to a monitored INI or system file -> kind 7;
//                     an added "[section]" line of an .ini file: the section
//                     is new -> kind 6 (at the end, after the lines in it)
//   old\<file>        removed lines                        ignored
//   anything else     a directory ("c:\...\", lower case) with "n=<file>"
//                     lines: new files -> kind 1, shortcuts (.lnk, .pif) kind 3,
//                     but only for directories listed under changedirectory
//                     (a new directory's entry covers its files)
// A value line is "@=<data>" for the default value, "\"<name>\"=<data>"
// otherwise, data as the registry export writes it. A value or key that has a
// "1" line and a "2" line existed before (changed): it is not the
// installation's and gives no entry. The registry sections are appended as raw
// lines at the end of the file, after every section of the other kinds.
//
// Portable: text in, entries out.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct MonitorEntry {
  int kind = 0;          // result-list kind (0 dir, 1 file, 3 shortcut, 7 INI line, 8 value, 9 key)
  std::wstring name;     // file name, INI file name, subkey path
  std::wstring path;     // directory, INI directory, key path, root name
  std::wstring content;  // INI line, value data
  std::wstring extra;    // INI section or line key, bare value name
  std::wstring descr;
};

std::vector<MonitorEntry> ReadMonitorResult(std::string_view bytes);

}  // namespace vx
