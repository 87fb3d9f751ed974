#pragma once
// INI profile files through the platform's profile functions (never parsed by
// us, so WIN.INI and SYSTEM.INI behave as the system makes them behave).
// Missing file, section or key gives the caller's default.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// bufferChars: the value is cut to bufferChars - 1 characters, as the platform does.
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def,
                           size_t bufferChars = 1024);
// Leading decimal number of the value; def when missing.
int ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               int def);
// An empty optional value deletes the key.
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);
bool DeleteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key);
bool DeleteIniSection(const std::wstring& file, const std::wstring& section);
// Whole section as "key=value" lines (no size cut: the buffer grows as needed).
std::vector<std::wstring> ReadIniSection(const std::wstring& file, const std::wstring& section);
// Replaces the section's lines; with none the section stays, empty.
bool WriteIniSection(const std::wstring& file, const std::wstring& section,
                     const std::vector<std::wstring>& lines);
std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file);
void FlushIni(const std::wstring& file);

}  // namespace vx
