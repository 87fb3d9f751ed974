#pragma once
// Seeding a sandbox for the tests that delete and restore: file contents that
// do not pack to nothing, files planted with their attributes, text files from
// lines, and action-log lines written by hand.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

// n bytes that a zipped backup cannot shrink to nothing; the same seed gives the
// same bytes, different seeds different ones.
std::string Noise(size_t n, unsigned seed);

// The lines, each ended by "\n".
std::string Lines(const std::vector<std::string>& lines);

DWORD Attributes(const std::wstring& path);
// Writes the file (its folders are made) and sets the attributes unless 0.
void WriteWithAttributes(const std::wstring& path, std::string_view bytes, DWORD attributes);

// One file below a root.
struct Seed {
  std::wstring rel;
  std::string bytes;
  DWORD attributes = 0;
};
// Plants every seed below root; a failed attribute change fails the test.
void Plant(const std::wstring& root, const std::vector<Seed>& seeds);

// An action-log line: code "=" fields separated by the character 255.
std::wstring LogLine(std::wstring_view code, std::initializer_list<std::wstring> fields);

}  // namespace vx::test
