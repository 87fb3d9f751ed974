/*
 * Small string helpers for paths and text, with locale-aware number and file-time formatting.
 * Positions they return are 1-based, with 0 for no match. JoinPath builds on AddBackslash,
 * SplitPath on FileNamePart, and VersionToNumber on ReplaceText and a leading-number parse.
 * Case-insensitive matching and the trimming in SplitAt come from the common text helpers.
 */
#include "varnix/shell/paths.h"

#include <windows.h>

#include <cstdlib>

#include "common/text.h"

namespace vx {

// An empty path also becomes a lone backslash, so JoinPath with an empty directory yields a rooted
// name.
void AddBackslash(std::wstring& path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
}

void RemoveBackslash(std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') path.pop_back();
}

std::wstring JoinPath(std::wstring dir, std::wstring_view name) {
  AddBackslash(dir);
  return dir + std::wstring(name);
}

std::wstring FileNamePart(std::wstring_view path) {
  size_t p = path.find_last_of(L'\\');
  return std::wstring(p == std::wstring_view::npos ? path : path.substr(p + 1));
}

void SplitPath(const std::wstring& path, std::wstring& dir, std::wstring& name) {
  name = FileNamePart(path);
  dir = path.substr(0, path.size() - name.size());
}

std::wstring StripExtension(std::wstring_view name) {
  // This searches the whole text, not only the name part, so a dot in a folder name cuts there
  // when the file has none.
  size_t p = name.find_last_of(L'.');
  return std::wstring(p == std::wstring_view::npos ? name : name.substr(0, p));
}

std::wstring NormalizeModuleName(std::wstring_view name) {
  std::wstring n = Lower(name);
  if (n.find(L'.') == std::wstring::npos) n += L".dll";
  return n;
}

size_t FindLast(std::wstring_view text, std::wstring_view searched) {
  if (searched.empty() || searched.size() > text.size()) return 0;
  size_t p = text.rfind(searched);
  // The result is 1-based, e.g. "aaaa" and "aa" give rfind 2 and result 3. An empty or too long
  // search gives 0.
  return p == std::wstring_view::npos ? 0 : p + 1;
}

std::wstring CutAtNul(std::wstring_view text) {
  size_t p = text.find(L'\0');
  return std::wstring(p == std::wstring_view::npos ? text : text.substr(0, p));
}

void SplitAt(std::wstring_view text, std::wstring_view sep, std::wstring& left, std::wstring& right) {
  // An empty separator counts as not found. Without a match, left gets the text untrimmed and
  // right is cleared. With a match, only the first separator splits and both halves are trimmed.
  size_t p = sep.empty() ? std::wstring_view::npos : text.find(sep);
  if (p == std::wstring_view::npos) {
    left = std::wstring(text);
    right.clear();
    return;
  }
  left = Trim(text.substr(0, p));
  right = Trim(text.substr(p + sep.size()));
}

void ReplaceText(std::wstring& text, std::wstring_view searched, std::wstring_view replacement,
                 bool onlyFirst) {
  if (searched.empty()) return;
  // A replacement containing the searched text would never end without onlyFirst.
  if (!onlyFirst && FindNoCase(replacement, searched) != std::wstring::npos) onlyFirst = true;
  for (;;) {
    // Each pass searches again from the start, ignoring case. With ".0" replaced by ".", "a.00.9"
    // becomes "a.0.9" and then "a..9".
    size_t p = FindNoCase(text, searched);
    if (p == std::wstring::npos) return;
    text.replace(p, searched.size(), replacement);
    if (onlyFirst) return;
  }
}

std::wstring Capitalize(std::wstring_view text) {
  if (text.empty()) return {};
  return Upper(text.substr(0, 1)) + std::wstring(text.substr(1));
}

std::wstring ShortenPath(std::wstring_view path, size_t maxLength) {
  if (path.size() <= maxLength) return std::wstring(path);
  // Starting at index 3 skips the backslash of a drive root such as "C:\", so the first folder
  // stays whole. Only the folders between it and the file name turn into "....", and the result
  // may still be longer than maxLength.
  size_t first = path.find(L'\\', 3);  // at or after position 4
  if (first == std::wstring_view::npos) return std::wstring(path);
  size_t last = path.find_last_of(L'\\');
  return std::wstring(path.substr(0, first + 1)) + L"...." + std::wstring(path.substr(last));
}

int WordFromChars(std::wstring_view two) {
  // Only the low byte of each character counts, with the first character as the low byte: "AB"
  // gives 0x42*256+0x41 = 0x4241.
  int lo = two.size() > 0 ? (two[0] & 0xFF) : 0;
  int hi = two.size() > 1 ? (two[1] & 0xFF) : 0;
  return hi * 256 + lo;
}

std::wstring LongToChars(long long value, int count) {
  std::wstring out;
  for (int i = 0; i < count; ++i) {
    out.push_back(static_cast<wchar_t>(value & 255));
    // The division rounds toward zero, so -1 yields 0xFF and then 0.
    value /= 256;
  }
  return out;
}

std::wstring FormatNumber(long long number, int width) {
  wchar_t sep[8] = L".";
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8);
  bool neg = number < 0;
  // Negating in unsigned arithmetic also covers the most negative value without overflow.
  unsigned long long v = neg ? 0ull - static_cast<unsigned long long>(number) : number;
  std::wstring digits = std::to_wstring(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that has a multiple of three digits after it. For
    // "1234567" that is before index 1 and index 4, giving 1.234.567.
    if (i && (digits.size() - i) % 3 == 0) out += sep;
    out.push_back(digits[i]);
  }
  if (neg) out.insert(out.begin(), L'-');
  if (width > 0 && out.size() < static_cast<size_t>(width)) out.insert(0, width - out.size(), L' ');
  return out;
}

std::wstring FormatFileTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa)) return {};
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &st))
    return {};
  wchar_t d[64] = L"", t[64] = L"";
  ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, 64, nullptr);
  ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, t, 64);
  return std::wstring(d) + L", " + t + L" Uhr";
}

namespace {
// Leading decimal number ("4.5x" -> 4.5), 0 when none: the parse of "Val".
double LeadingNumber(std::wstring_view s) {
  std::string a;
  for (wchar_t c : s) {
    if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+')
      a.push_back(static_cast<char>(c));
    else
      break;
  }
  return std::strtod(a.c_str(), nullptr);
}
}  // namespace

double VersionToNumber(std::wstring_view version) {
  std::wstring t(version);
  for (auto& c : t)
    if (c == L',') c = L'.';
  size_t dot = t.find(L'.');
  if (dot == std::wstring::npos) return LeadingNumber(Trim(t));
  double h = LeadingNumber(Trim(t.substr(0, dot)));
  // The part from the first dot is reduced to digits so that zeros at the front of a part still
  // count. "4.00.950" first loses the zeros after each dot and becomes "..950". Each empty part
  // then gets one zero back, giving ".0.950" and digits "0950", so the result is 4 + 0.0950 =
  // 4.095.
  std::wstring r = t.substr(dot);
  while (r.find(L".0") != std::wstring::npos) ReplaceText(r, L".0", L".", true);
  while (r.find(L"..") != std::wstring::npos) ReplaceText(r, L"..", L".0.", true);
  std::wstring digits;
  for (wchar_t c : r)
    if (c != L'.') digits.push_back(c);
  // When no digits are left, as for "3.0", the parse of "0." adds 0.
  return h + LeadingNumber(L"0." + digits);
}

}  // namespace vx
