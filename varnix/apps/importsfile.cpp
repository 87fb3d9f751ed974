// Reading the import list of a file on disk: in blocks, so that only the
// headers and import tables are read.
#include <windows.h>

#include <algorithm>

#include "varnix/apps/imports.h"
#include "varnix/shell/fsquery.h"

namespace vx {

namespace {
long long g_filesRead = 0;
}  // namespace

long long ImportFilesRead() { return g_filesRead; }

ImportList ReadImportList(const std::wstring& path, bool systemFileFilter) {
  ++g_filesRead;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {ImportStatus::Unreadable, {}};
  LARGE_INTEGER size{};
  ImportList list;
  if (!::GetFileSizeEx(file, &size)) {
    list.status = ImportStatus::Unreadable;
  } else if (size.QuadPart < 64) {
    list.status = ImportStatus::NotExecutable;  // too short to be one
  } else {
    // Plain reads of the blocks the tables lie in: a mapping of the file
    // costs more than the few reads a program's headers and imports need.
    const BlockRead read = [file](std::uint64_t offset, std::size_t count, char* buf) {
      LARGE_INTEGER pos;
      pos.QuadPart = static_cast<LONGLONG>(offset);
      if (!::SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return false;
      while (count > 0) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 20));
        if (!::ReadFile(file, buf, want, &got, nullptr) || got == 0) return false;
        buf += got;
        count -= got;
      }
      return true;
    };
    list = ParseImports(static_cast<std::uint64_t>(size.QuadPart), read);
  }
  ::CloseHandle(file);
  if (systemFileFilter)
    std::erase_if(list.names, [](const std::wstring& n) { return IsExcludedSystemFile(n); });
  return list;
}

std::vector<std::wstring> ReadImportsOfFile(const std::wstring& path, bool systemFileFilter) {
  ImportList list = ReadImportList(path, systemFileFilter);
  if (list.status != ImportStatus::Read) return {};
  return std::move(list.names);
}

}  // namespace vx
