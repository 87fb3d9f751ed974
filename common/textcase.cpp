#include "common/text.h"

#include <windows.h>

// Case mapping and case-insensitive comparison by the platform (the invariant
// locale: the same on every machine). Native builds of the format code use a
// table of their own instead (tests/native/textcase_host.cpp).

namespace vx {
namespace {

std::wstring MapCase(std::wstring_view s, DWORD flag) {
  std::wstring out(s);
  if (!out.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, flag, s.data(), static_cast<int>(s.size()), out.data(),
                    static_cast<int>(out.size()), nullptr, nullptr, 0);
  return out;
}

}  // namespace

std::wstring Lower(std::wstring_view s) { return MapCase(s, LCMAP_LOWERCASE); }
std::wstring Upper(std::wstring_view s) { return MapCase(s, LCMAP_UPPERCASE); }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace vx
