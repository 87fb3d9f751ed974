#pragma once
// The directory walk of a snapshot: every file and directory below a start
// directory, as lower-case paths (a directory's with a trailing "\"), a
// directory's files before its subdirectories, each subdirectory's own entry
// just before its content, within a directory in the file system's order.
//   - The Windows directory is skipped completely (entry and content) unless it
//     is the start directory itself.
//   - Paths that contain the scanner's program directory (with its "\") or the
//     letters "recycle" are not recorded; such a directory is not entered, since
//     nothing below it could be recorded.
//   - Directories that are reparse points (junctions, links) are recorded but not
//     entered, and the walk goes no deeper than 512 levels: a link loop cannot
//     make it endless.
#include <functional>
#include <string>

#include "zelvin/listing.h"

namespace vx::zelvin {

struct WalkSpec {
  std::wstring start;        // the directory to walk
  std::wstring windowsDir;   // without trailing "\"
  std::wstring programDir;   // with trailing "\"
};

// Appends the entries to out; entry(dir) runs after each recorded entry with the
// directory being listed (with trailing "\").
void WalkDirectory(const WalkSpec& spec, Listing& out,
                   const std::function<void(const std::wstring& dir)>& entry);

// Lower case as the listings use it (ASCII at once, anything else through the
// platform's invariant mapping).
std::wstring LowerPath(std::wstring_view s);

}  // namespace vx::zelvin
