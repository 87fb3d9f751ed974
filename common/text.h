#pragma once
// Text basics shared by the programs: case mapping that does not depend on the
// C runtime's locale (umlauts included), case-insensitive comparison, trimming.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

std::wstring Lower(std::wstring_view s);
std::wstring Upper(std::wstring_view s);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix);
bool EndsWithNoCase(std::wstring_view s, std::wstring_view suffix);
// 0-based index of the first case-insensitive occurrence, or npos.
size_t FindNoCase(std::wstring_view s, std::wstring_view what, size_t from = 0);
// Every case-insensitive occurrence of what replaced by with, in one pass from
// left to right: text that a replacement inserted is not searched again, so
// "C:\A" -> "C:\A2" ends. An empty what changes nothing.
std::wstring ReplaceNoCase(std::wstring_view s, std::wstring_view what, std::wstring_view with);

// Trims blanks (space only, as the system's texts are trimmed) on both sides.
std::wstring Trim(std::wstring_view s);
std::wstring TrimWhite(std::wstring_view s);  // space, tab, CR, LF

// The access key of a control caption: the character after the first single
// "&" ("&&" is a literal ampersand), in lower case; 0 when there is none.
wchar_t AccessKey(std::wstring_view caption);

std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);

// Leading decimal integer as a profile read takes it ("12abc" -> 12, "x" -> 0);
// more digits than 64 bits hold give the largest (smallest) value.
long long LeadingInteger(std::wstring_view s);

}  // namespace vx
