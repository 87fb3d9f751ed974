// A small program of our own for the move of an application: started (through
// its shortcut), it writes its own module path and its working directory, one
// per line in UTF-8, into the file named by the environment variable
// VX_MOVEDEMO_OUT. So a test sees from where it really ran.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& s) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t out[MAX_PATH] = L"";
  if (!::GetEnvironmentVariableW(L"VX_MOVEDEMO_OUT", out, MAX_PATH)) return 2;
  wchar_t module[MAX_PATH] = L"", cwd[MAX_PATH] = L"";
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  const std::string text = Utf8(module) + "\n" + Utf8(cwd) + "\n";
  HANDLE f = ::CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(f);
  return 0;
}
