/*
 * Reads a file's bytes, whole or up to a limit, and writes bytes either over an existing file or
 * into a newly created or replaced one. Each function opens its handle through UniqueFile and
 * reports failure as an empty optional or false.
 */
#include "common/filebytes.h"

#include <windows.h>

#include <algorithm>

#include "common/unique.h"

namespace vx {

std::optional<std::string> ReadBytes(const std::wstring& path, size_t limit) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return std::nullopt;
  std::string bytes;
  char buf[65536];
  // Reads in chunks of at most 64 KiB, each cut to what the limit still allows: with a limit of
  // 100000, the reads ask for 65536 and then 34464 bytes.
  while (bytes.size() < limit) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof buf, limit - bytes.size()));
    // A failed read drops the bytes gathered so far.
    if (!::ReadFile(f.Get(), buf, want, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buf, got);
  }
  return bytes;
}

bool OverwriteBytes(const std::wstring& path, const std::string& bytes) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD written = 0;
  // SetEndOfFile cuts off the old tail when the new bytes are shorter than the file was.
  return ::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && ::SetEndOfFile(f.Get()) && ::FlushFileBuffers(f.Get());
}

bool WriteNewBytes(const std::wstring& path, const std::string& bytes) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD written = 0;
  return ::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && ::FlushFileBuffers(f.Get());
}

}  // namespace vx
