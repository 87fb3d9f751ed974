#pragma once
// A lossless Windows-1252 form for text that may hold characters 1252 lacks
// (file, key and value names of an NT system in the scanner's listings and
// monitoring result files, which are 8-bit files):
//   - a UTF-16 code unit without a 1252 code is written "&#<decimal>;"
//     (surrogate halves one by one, so that any UTF-16 text round-trips);
//   - an "&" followed by "#" is written "&#38;", so that every "&#" in the bytes
//     starts a reference;
//   - everything else is plain Windows-1252.
// Decoding turns "&#" + 1..5 decimal digits (value below 65536) + ";" back into
// that code unit and leaves any other byte as DecodeCp1252 does. Text made only
// of 1252 characters and without "&#" is stored exactly as EncodeCp1252 stores it.
#include <string>
#include <string_view>

namespace vx {

std::string EncodeCp1252Ref(std::wstring_view text);
std::wstring DecodeCp1252Ref(std::string_view bytes);
// Appends the encoding of text to out (no allocation for plain text).
void AppendCp1252Ref(std::string& out, std::wstring_view text);

}  // namespace vx
