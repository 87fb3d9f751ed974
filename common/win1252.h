#pragma once
// Windows-1252 <-> UTF-16, table-driven and independent of the system's code
// page. The programs' own 8-bit files (log, result files, RegSave.INI, scripts,
// snapshots) use this codec. Encoding a character that 1252 lacks is an error the
// caller must handle: nothing is ever silently replaced by '?'.
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Every byte decodes. The five codes undefined in 1252 (0x81 0x8D 0x8F 0x90 0x9D)
// map to the C1 control with the same value, as the platform does, so that any
// byte string round-trips.
std::wstring DecodeCp1252(std::string_view bytes);

// Empty optional when a character has no 1252 code; *badPos then holds its index.
std::optional<std::string> EncodeCp1252(std::wstring_view text, size_t* badPos = nullptr);

// The 1252 byte of one UTF-16 code unit, or -1.
int Cp1252Byte(wchar_t c);

}  // namespace vx
