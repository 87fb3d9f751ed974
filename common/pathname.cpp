/*
 * Judges a path's raw text before any platform call and compares canonical paths for containment.
 * CheckPathName tests in a fixed order and returns the first fault: empty text, characters below
 * 32, '*', then (after WithoutLongPathPrefix strips a long-path prefix so its own '?' passes) a
 * "\\.\" or "\\?\" start, '?' and reserved characters, a missing drive or server-and-share root, a
 * colon other than the drive's, and last any component that IsDeviceName accepts.
 */
#include "common/pathname.h"

#include "common/text.h"

namespace vx {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\" or "X:/" at the start.
bool StartsWithDrive(std::wstring_view p) {
  return p.size() >= 3 && IsDriveLetter(p[0]) && p[1] == L':' && IsSeparator(p[2]);
}

std::wstring_view TrimTrailingSeparators(std::wstring_view s) {
  while (!s.empty() && IsSeparator(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Only the text before the first dot counts, with trailing blanks cut: "com9 .log" gives "com9 ",
// then "com9", four characters ending in 1-9 with prefix COM, so a device; "COM10" has five
// characters and "COM0" ends in 0, so neither is.
bool IsDeviceName(std::wstring_view component) {
  std::wstring_view base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  static constexpr std::wstring_view kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL",
                                                 L"CONIN$", L"CONOUT$", L"CLOCK$"};
  for (std::wstring_view d : kPlain)
    if (EqualsNoCase(base, d)) return true;
  if (base.size() == 4 && base[3] >= L'1' && base[3] <= L'9' &&
      (EqualsNoCase(base.substr(0, 3), L"COM") || EqualsNoCase(base.substr(0, 3), L"LPT")))
    return true;
  return false;
}

std::wstring WithoutLongPathPrefix(std::wstring_view path) {
  if (path.size() >= 4 && path.substr(0, 4) == L"\\\\?\\") {
    std::wstring_view rest = path.substr(4);
    if (rest.size() >= 4 && EqualsNoCase(rest.substr(0, 4), L"UNC\\"))
      return L"\\\\" + std::wstring(rest.substr(4));
    return std::wstring(rest);
  }
  return std::wstring(path);
}

PathNameFault CheckPathName(std::wstring_view raw) {
  if (raw.empty()) return PathNameFault::kEmpty;
  for (wchar_t c : raw)
    if (c < 32) return PathNameFault::kControl;
  for (wchar_t c : raw) {
    if (c == L'*') return PathNameFault::kWildcard;
  }
  // "?" is a wildcard except in the long-path prefix itself.
  const std::wstring path = WithoutLongPathPrefix(raw);
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == L'.' || path[2] == L'?') && IsSeparator(path[3]))
    return PathNameFault::kDeviceNamespace;
  for (wchar_t c : path) {
    if (c == L'?') return PathNameFault::kWildcard;
    if (c == L'"' || c == L'<' || c == L'>' || c == L'|') return PathNameFault::kReserved;
  }
  const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (!StartsWithDrive(path) && !unc) {
    // A bare "X:" is as relative as "X:dir": both mean the drive's current folder.
    return PathNameFault::kNotAbsolute;
  }
  if (unc) {
    // "\\server\share" at least, both names present.
    const std::wstring_view rest = std::wstring_view(path).substr(2);
    const size_t sep = rest.find_first_of(L"\\/");
    // rest is the text after the two leading separators. The server name must be non-empty (sep ==
    // 0 fails), followed by one separator and a non-empty share name: "\\server\" gives rest
    // "server\" with sep 6 and size 7, so sep + 1 >= size refuses it.
    if (sep == 0 || sep == std::wstring_view::npos || sep + 1 >= rest.size() ||
        IsSeparator(rest[sep + 1]))
      return PathNameFault::kNotAbsolute;
  }
  // ":" only as the drive's colon (a second one would name a stream).
  if (path.find(L':', unc ? 0 : 2) != std::wstring::npos) return PathNameFault::kReserved;
  // A drive path starts after "X:\", a UNC path after its two separators, so the server name is
  // checked too. start <= size lets a last empty component be visited and each step skips one
  // separator: "C:\" yields one empty component.
  size_t start = unc ? 2 : 3;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view component = std::wstring_view(path).substr(start, end - start);
    if (!component.empty() && component != L"." && component != L".." && IsDeviceName(component))
      return PathNameFault::kDeviceName;
    start = end + 1;
  }
  return PathNameFault::kNone;
}

bool IsSameOrBelow(std::wstring_view path, std::wstring_view dir) {
  path = TrimTrailingSeparators(path);
  dir = TrimTrailingSeparators(dir);
  if (dir.empty() || path.size() < dir.size()) return false;
  if (!EqualsNoCase(path.substr(0, dir.size()), dir)) return false;
  return path.size() == dir.size() || IsSeparator(path[dir.size()]);
}

}  // namespace vx
