#pragma once
// Names from the naming table of a TrueType font file ("name" table): family
// (name ID 1), style (2), full name (4), copyright notice (0).
//
// Record choice: the records are read in file order; a record with the wanted
// name ID is remembered, and the search stops at the first such record in the
// wanted language. Without one in that language the last remembered record is
// used. Decoding by platform: 0 (Unicode) takes the low byte of each 16-bit
// character as a Windows-1252 character; 1 (Macintosh) takes the bytes as
// Windows-1252 text; 3 (Windows) reads big-endian 16-bit characters, unless the
// low byte of the first one is 0 (byte-swapped names written by old tools):
// then the high bytes are the Windows-1252 text.
//
// Results: "" when the file cannot be read, is no TrueType file, has no naming
// table, or any count, offset or length points beyond the file; "Unknown" when
// no record has the name ID, or the chosen record has another platform or no
// characters.
#include <string>
#include <string_view>

namespace vx {

inline constexpr int kFontNameCopyright = 0;
inline constexpr int kFontNameFamily = 1;
inline constexpr int kFontNameStyle = 2;
inline constexpr int kFontNameFull = 4;
inline constexpr int kFontLanguageGerman = 0x0407;

// From the file's bytes (portable: no platform calls).
std::wstring FontNameFromBytes(std::string_view bytes, int nameId, int languageId);

// Reads the file and answers as FontNameFromBytes.
std::wstring ReadFontName(std::wstring_view fontFile, int nameId, int languageId);
// Full name and family name from one read of the file.
struct FontFullAndFamily {
  std::wstring full;
  std::wstring family;
};
FontFullAndFamily ReadFontFullAndFamily(std::wstring_view fontFile, int languageId);

}  // namespace vx
