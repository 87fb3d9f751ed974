/*
 * Builds fixture content: repeatable pseudo-random bytes, newline-joined text, files written with
 * attributes below a root and action-log lines. Plant routes each seed through
 * WriteWithAttributes, which makes the parent folders, writes through WriteFileBytes and then sets
 * the attributes.
 */
#include "tests/support/seed.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/sandbox.h"

namespace vx::test {

std::string Noise(size_t n, unsigned seed) {
  std::string s(n, '\0');
  // The seed is scrambled once, then each byte takes high bits of the next step of a linear
  // congruential update, so equal n and seed give equal strings.
  unsigned x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

void WriteWithAttributes(const std::wstring& path, std::string_view bytes, DWORD attributes) {
  MakeDirs(path.substr(0, path.find_last_of(L'\\')));
  WriteFileBytes(path, bytes);
  // 0 keeps the attributes the write left.
  if (attributes)
    EXPECT_TRUE(::SetFileAttributesW(path.c_str(), attributes)) << WideToUtf8(path);
}

void Plant(const std::wstring& root, const std::vector<Seed>& seeds) {
  for (const Seed& s : seeds) WriteWithAttributes(root + L"\\" + s.rel, s.bytes, s.attributes);
}

std::wstring LogLine(std::wstring_view code, std::initializer_list<std::wstring> fields) {
  std::wstring line = std::wstring(code) + L"=";
  bool first = true;
  for (const std::wstring& f : fields) {
    // The separator goes only between fields, e.g. code D with fields a and b gives D=a, character
    // 255, b.
    if (!first) line += L'\u00FF';
    line += f;
    first = false;
  }
  return line;
}

}  // namespace vx::test
