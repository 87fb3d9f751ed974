#pragma once
// Path, text and number helpers of the main program. Positions are 1-based,
// 0 meaning "not found"; file-name comparisons ignore case.
#include <cstdint>
#include <string>
#include <string_view>

// <commdlg.h> maps ReplaceText to its find-and-replace dialog; ours is the text
// helper below (include this header after the platform's headers).
#ifdef ReplaceText
#undef ReplaceText
#endif

namespace vx {

void AddBackslash(std::wstring& path);       // "" becomes "\"
void RemoveBackslash(std::wstring& path);    // one trailing "\" off
std::wstring JoinPath(std::wstring dir, std::wstring_view name);
void SplitPath(const std::wstring& path, std::wstring& dir, std::wstring& name);
std::wstring FileNamePart(std::wstring_view path);
std::wstring StripExtension(std::wstring_view name);
std::wstring NormalizeModuleName(std::wstring_view name);
size_t FindLast(std::wstring_view text, std::wstring_view searched);  // 1-based, 0 = none
std::wstring CutAtNul(std::wstring_view text);
void SplitAt(std::wstring_view text, std::wstring_view sep, std::wstring& left, std::wstring& right);
void ReplaceText(std::wstring& text, std::wstring_view searched, std::wstring_view replacement,
                 bool onlyFirst);
std::wstring Capitalize(std::wstring_view text);
std::wstring ShortenPath(std::wstring_view path, size_t maxLength);
int WordFromChars(std::wstring_view twoChars);
std::wstring LongToChars(long long value, int count);

// "#,0" with the user's thousands separator, left-padded with blanks to width.
std::wstring FormatNumber(long long number, int width = 0);
// Last-write time as "<short date>, <short time> Uhr"; empty when unreadable.
std::wstring FormatFileTime(const std::wstring& path);
double VersionToNumber(std::wstring_view version);

}  // namespace vx
