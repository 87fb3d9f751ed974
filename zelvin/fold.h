#pragma once
// Case folding of the scanner's 8-bit texts (listings, registry lines, result
// file keys), portable and table-driven: the letters of Windows-1252 (A-Z,
// À-Þ without ×, Š Œ Ž Ÿ) map to their small forms. Characters outside 1252 are
// stored as "&#n;" references (common/win1252ref.h) and compare exactly.
#include <string>
#include <string_view>

namespace vx::zelvin {

unsigned char FoldByte(unsigned char b);
void FoldInPlace(char* p, size_t n);
std::string Fold(std::string_view s);
bool EqualsFolded(std::string_view a, std::string_view b);

}  // namespace vx::zelvin
