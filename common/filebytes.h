#pragma once
// Whole-file reads and in-place rewrites for the programs' own small files.
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// The file's bytes (at most limit of them, from the start); empty optional
// when it cannot be opened or read.
std::optional<std::string> ReadBytes(const std::wstring& path, size_t limit = SIZE_MAX);
// Rewrites an existing file in place, so that its attributes and security stay;
// true only when every byte reached the disk.
bool OverwriteBytes(const std::wstring& path, const std::string& bytes);
// Creates the file, or replaces one that exists, with exactly these bytes; true
// only when every byte reached the disk.
bool WriteNewBytes(const std::wstring& path, const std::string& bytes);

}  // namespace vx
