#pragma once
// What a path's text may hold before any platform call sees it; portable (no
// platform headers), so that it is checked by the native tests and fuzzers too.
//
// A path that the deletion operations or the undo engine act on comes from a
// result file, an action log, a script or a command line: text that another
// machine, a damaged file or a user wrote. The platform reads such text in ways
// that differ from what it looks like: a NUL ends it early, "\\?\" and "\\.\"
// switch off the usual parsing, "*" and "?" are patterns to some calls, a name
// like "CON" or "nul.txt" opens a device whatever folder it stands in. Such
// text is refused here, before anything is made canonical.
#include <string>
#include <string_view>

namespace vx {

enum class PathNameFault {
  kNone,
  kEmpty,
  kControl,          // NUL or another character below 32
  kWildcard,         // "*" or "?"
  kReserved,         // '"', '<', '>' or '|', which no file name holds
  kDeviceNamespace,  // "\\.\..." or "\\?\" before something other than a drive or UNC path
  kDeviceName,       // a component names a device (CON, NUL, COM1, LPT1, ... also "nul.txt")
  kNotAbsolute,      // not "X:\..." (or "X:/...") and not "\\server\share..."
};

// Is this one path component a device name? The platform ignores trailing dots
// and blanks and everything from the first dot on: "CON", "con.txt", "Nul . x",
// "COM1.log" and "CONIN$" are devices, "CONSOLE" and "COM0" are not.
bool IsDeviceName(std::wstring_view component);

// The text with a long-path prefix taken off: "\\?\C:\x" gives "C:\x",
// "\\?\UNC\srv\share" gives "\\srv\share"; other text is returned as it is.
std::wstring WithoutLongPathPrefix(std::wstring_view path);

// The first fault of the text as a path to act on (after WithoutLongPathPrefix).
PathNameFault CheckPathName(std::wstring_view path);

// Does path equal dir or lie below it? Both are canonical ("\" separators, no
// "." or ".." components); compared without regard to case, at component
// boundaries ("C:\AB" is not below "C:\A"). A trailing "\" of either is ignored.
bool IsSameOrBelow(std::wstring_view path, std::wstring_view dir);

}  // namespace vx
