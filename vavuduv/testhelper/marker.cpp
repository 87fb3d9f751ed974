// Test helper started by Vavuduv's tests through the real shell: it proves that
// a menu entry started a program by writing "<its own path>.marker" with its
// command line.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
  wchar_t path[MAX_PATH + 16];
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  lstrcatW(path, L".marker");
  HANDLE h = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  ::WriteFile(h, cmdLine, lstrlenW(cmdLine) * sizeof(wchar_t), &written, nullptr);
  ::CloseHandle(h);
  return 0;
}
