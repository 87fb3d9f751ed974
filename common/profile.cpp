/*
 * Wraps the platform's INI profile functions, converting between std::wstring and the C buffers
 * they use. Single values go through one fixed buffer; whole sections and section names come back
 * as NUL-separated lists, which ReadMulti reads with a growing buffer and SplitMulti splits into
 * strings. Writes and deletes report the platform's success as bool.
 */
#include "common/profile.h"

#include <windows.h>

namespace vx {
namespace {

// Splits a double-NUL-terminated list.
std::vector<std::wstring> SplitMulti(const wchar_t* p, size_t len) {
  std::vector<std::wstring> out;
  size_t i = 0;
  // Stops at len or at an empty string, the second NUL that ends the list; each string reads up to
  // its own NUL and i skips past it.
  while (i < len && p[i]) {
    std::wstring s(p + i);
    i += s.size() + 1;
    out.push_back(std::move(s));
  }
  return out;
}

// Calls read(buf, size) with a growing buffer until the result is not cut.
template <class Read>
std::vector<std::wstring> ReadMulti(Read read) {
  for (DWORD size = 8192;; size *= 4) {
    std::wstring buf(size, L'\0');
    DWORD n = read(buf.data(), size);
    // The platform returns size - 2 when the list did not fit, so anything less means it is whole.
    // Sizes run 8192, 32768, and on to 33554432, where the size limit returns what was read, cut
    // or not.
    if (n < size - 2 || size >= (1u << 24)) return SplitMulti(buf.data(), n);
  }
}

}  // namespace

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def, size_t bufferChars) {
  // Two characters leave room for one character and its NUL; resize(n) keeps only the characters
  // the platform copied.
  if (bufferChars < 2) bufferChars = 2;
  std::wstring buf(bufferChars, L'\0');
  DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                       static_cast<DWORD>(bufferChars), file.c_str());
  buf.resize(n);
  return buf;
}

int ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               int def) {
  return static_cast<int>(
      ::GetPrivateProfileIntW(section.c_str(), key.c_str(), def, file.c_str()));
}

bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

bool DeleteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, file.c_str()) != FALSE;
}

bool DeleteIniSection(const std::wstring& file, const std::wstring& section) {
  return ::WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file.c_str()) != FALSE;
}

std::vector<std::wstring> ReadIniSection(const std::wstring& file, const std::wstring& section) {
  return ReadMulti([&](wchar_t* b, DWORD n) {
    return ::GetPrivateProfileSectionW(section.c_str(), b, n, file.c_str());
  });
}

bool WriteIniSection(const std::wstring& file, const std::wstring& section,
                     const std::vector<std::wstring>& lines) {
  std::wstring block;
  for (const auto& l : lines) {
    block += l;
    block.push_back(L'\0');
  }
  // Each line ends in its own NUL and this one ends the block, giving the double-NUL list the
  // platform expects; with no lines the block is just this NUL.
  block.push_back(L'\0');
  if (!::WritePrivateProfileSectionW(section.c_str(), block.c_str(), file.c_str())) return false;
  if (!lines.empty()) return true;
  // An empty block writes no section header (Wine), yet an empty section is a
  // section: a backup of one must be there to be restored. A key written and
  // deleted again leaves the header alone.
  constexpr wchar_t kProbeKey[] = L"~";
  return ::WritePrivateProfileStringW(section.c_str(), kProbeKey, L"", file.c_str()) &&
         ::WritePrivateProfileStringW(section.c_str(), kProbeKey, nullptr, file.c_str());
}

std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file) {
  return ReadMulti([&](wchar_t* b, DWORD n) {
    return ::GetPrivateProfileSectionNamesW(b, n, file.c_str());
  });
}

void FlushIni(const std::wstring& file) {
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

}  // namespace vx
