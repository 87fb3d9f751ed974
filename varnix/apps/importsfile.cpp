// Reading the import list of a file on disk: through a read-only mapping, so
// that only the pages of the headers and import tables are read.
#include <windows.h>

#include <algorithm>

#include "common/filebytes.h"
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
    list.status = ImportStatus::NotExecutable;  // too short to be one; cannot be mapped when empty
  } else {
    HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
      // Some file systems (network drives among them) refuse a mapping: the
      // whole file is read instead.
      const auto bytes = ReadBytes(path);
      list = bytes ? ParseImports(*bytes) : ImportList{ImportStatus::Unreadable, {}};
    } else {
      list = ParseImports(std::string_view(static_cast<const char*>(view),
                                           static_cast<size_t>(size.QuadPart)));
      ::UnmapViewOfFile(view);
    }
    if (mapping) ::CloseHandle(mapping);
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
