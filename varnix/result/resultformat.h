#pragma once
// Byte format of result files (".VXR"), portable: entries in, bytes out and back.
// Saving, loading and naming the files is in resultfile.h.
//
// Layout, all integers little-endian, no padding, no trailer:
//
//   "SR1"                              3 bytes; a reader checks only "SR"
//   upper bound                        int16: entry count - 1 (-1 = no entries)
//   per entry, upper bound + 1 times:
//     Kind                             uint8
//     Descr, Name, Path, Extra, Content  each an int16 byte count and that many
//                                      bytes of Windows-1252 text
//     Size, Occupied, Files, Dirs      int32 each
//     Colour, Marked, SysFlag, Shown   uint8 each
//
// What the layout cannot hold is refused rather than written wrong:
//  - more than kMaxResultEntries entries (the upper bound is 16-bit);
//  - a text longer than kMaxResultText bytes;
//  - a text with a character that Windows-1252 lacks (never replaced by '?').
// Sizes and counts are 64-bit in the program but 32-bit signed here. A value
// above kMaxStoredSize (2 GiB - 1; a directory tree easily holds more) is written
// as kMaxStoredSize: the list shows at least that much after loading instead of a
// wrapped small or negative number, and nothing depends on the stored figure
// (deleting measures the files afresh). The list is still saved, because a
// monitored installation must not lose its result over one large directory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/result/resultlist.h"

namespace vx {

inline constexpr std::size_t kMaxResultEntries = 32768;
inline constexpr std::size_t kMaxResultText = 32767;
inline constexpr std::int64_t kMaxStoredSize = 0x7FFFFFFF;
inline constexpr std::int64_t kMinStoredSize = -0x7FFFFFFF - 1;

enum class ResultEncodeProblem {
  kNone,
  kTooManyEntries,  // more than kMaxResultEntries
  kTextTooLong,     // a text of the entry is longer than kMaxResultText
  kNotAnsi,         // a text of the entry holds a character 1252 lacks
};
struct ResultEncodeError {
  ResultEncodeProblem problem = ResultEncodeProblem::kNone;
  std::size_t entry = 0;  // index of the offending entry
};

// The whole file, or nullopt (and *error filled) when the list cannot be stored
// faithfully.
std::optional<std::string> EncodeResultFile(std::span<const ResultEntry> entries,
                                            ResultEncodeError* error = nullptr);

enum class ResultDecodeStatus {
  kOk,
  kBadHeader,  // fewer than three bytes, or the first two are not "SR"
  kDamaged,    // an upper bound below -1, a negative text length, or records that
               // run past the end of the bytes
};
// The records as stored (Shown as in the file). Bytes after the last record are
// ignored. Every length is checked against the bytes left before anything is
// allocated for it. Unless the result is kOk, `entries` is left empty.
ResultDecodeStatus DecodeResultFile(std::string_view bytes, std::vector<ResultEntry>& entries);

}  // namespace vx
