#pragma once
// Zip archives on disk: packing files and directory trees, listing, extracting.
// The container itself is zipformat.h; this layer walks directories, reads and
// writes files with the wide API and maps names, attributes and times:
//   - entry names are relative with "/" separators; a directory is also stored
//     as its own "name/" entry, so empty directories survive;
//   - the DOS attribute byte (read-only, hidden, system, archive) goes into the
//     external attributes, the last-write time into the DOS date/time and the
//     extended-timestamp field;
//   - an archive is written under a temporary name beside it and renamed when
//     complete: a failed pack leaves no archive (and an old one untouched);
//   - an extracted file is written under a temporary name and renamed over the
//     target only after its length and CRC-32 were checked;
//   - an archive with any entry that could land outside the destination
//     (absolute, drive, "..") is refused as a whole before anything is written.
// Errors come back as a ZipResult (code + German text), never as exceptions.
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/zipformat.h"

namespace vx {

// Packs items into archive, which is created or replaced (level 0..9; callers
// pass 5). items is one path, or several double-quoted paths separated by
// blanks; a text that neither begins nor ends with a double quote is one path.
// Each item is a file, a directory or a pattern ("<dir>\*.*"); what it names is
// stored relative to the item's folder: a file as its bare name, with recurse a
// directory "d" as "d/" and "d/..." and "<dir>\*.*" as the tree below <dir>.
// Without recurse a pattern takes only files. Fails with nothing written when an
// item is missing, a file has 4 GiB or more, two inputs get the same name, or
// nothing matched at all. Shows the hourglass while it runs.
ZipResult ZipAdd(std::wstring_view archive, std::wstring_view items, bool recurse, int level);

// whole = true: extracts the entries matching pattern ("*.*" = all) into the
// directory destination, with their relative paths. whole = false: destination
// is the full path of one file; its name part is the pattern and its directory
// part the destination directory. Missing directories are created, existing
// files overwritten, attributes and times restored. No matching entry is an
// error (kNotFound). Shows the hourglass while it runs.
ZipResult UnzipTo(std::wstring_view archive, std::wstring_view destination, std::wstring_view pattern,
                  bool whole);

// Packing is always offered (the container is built in).
bool ZipAvailable();

// The building blocks of the two above, without the hourglass.
ZipResult ZipCreate(const std::wstring& archive, const std::vector<std::wstring>& items, bool recurse,
                    int level);
ZipResult ZipList(const std::wstring& archive, std::vector<ZipEntry>& entries);
// Lists the archive and inflates every file entry without writing it, checking
// its size and CRC-32: what a test of the archive does.
ZipResult ZipTest(const std::wstring& archive, std::vector<ZipEntry>& entries);
ZipResult ZipExtract(const std::wstring& archive, const std::wstring& destination,
                     std::wstring_view pattern);

// SplitZipItems and ZipPatternMatches: zipformat.h.

}  // namespace vx
