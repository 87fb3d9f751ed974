#include "common/text.h"

#include <windows.h>

namespace vx {
namespace {

std::wstring MapCase(std::wstring_view s, DWORD flag) {
  std::wstring out(s);
  if (!out.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, flag, s.data(), static_cast<int>(s.size()), out.data(),
                    static_cast<int>(out.size()), nullptr, nullptr, 0);
  return out;
}

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::wstring Lower(std::wstring_view s) { return MapCase(s, LCMAP_LOWERCASE); }
std::wstring Upper(std::wstring_view s) { return MapCase(s, LCMAP_UPPERCASE); }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::wstring_view s, std::wstring_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::wstring_view s, std::wstring_view what, size_t from) {
  if (what.empty()) return from <= s.size() ? from : std::wstring_view::npos;
  const std::wstring ls = Lower(s), lw = Lower(what);
  return ls.find(lw, from);
}

std::wstring Trim(std::wstring_view s) {
  size_t b = s.find_first_not_of(L' ');
  if (b == std::wstring_view::npos) return {};
  size_t e = s.find_last_not_of(L' ');
  return std::wstring(s.substr(b, e - b + 1));
}

std::wstring TrimWhite(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsWhite(s[b])) ++b;
  while (e > b && IsWhite(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

std::wstring Utf8ToWide(std::string_view s) {
  if (s.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string WideToUtf8(std::wstring_view s) {
  if (s.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

long long LeadingInteger(std::wstring_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) neg = s[i++] == L'-';
  // Saturates at the largest value instead of overflowing (a result file's
  // line number can hold any count of digits).
  constexpr long long kMax = 9223372036854775807LL;
  long long v = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    const int d = s[i] - L'0';
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return neg ? -v : v;
}

}  // namespace vx
