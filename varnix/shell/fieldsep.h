#pragma once
// The character with code 255: it separates the fields of an action-log record
// and the entries of list values in Varnix.INI. Portable (the format code uses it).
namespace vx {
inline constexpr wchar_t kLogFieldSeparator = L'\u00FF';
}  // namespace vx
