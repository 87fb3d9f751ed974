// A small program that reports how it was started: it writes the show command
// its starter asked for (STARTUPINFO wShowWindow, or -1 without one) and its
// command line to the file named by its first argument, then ends.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  ::GetStartupInfoW(&si);
  const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  std::wstring file = cmdLine;
  while (!file.empty() && file.back() == L' ') file.pop_back();
  if (file.size() >= 2 && file.front() == L'"' && file.back() == L'"') file = file.substr(1, file.size() - 2);
  const std::wstring tmp = file + L".tmp";
  FILE* f = _wfopen(tmp.c_str(), L"w");
  if (!f) return 1;
  std::fprintf(f, "%d", show);
  std::fclose(f);
  // Renamed into place only when complete, so that a waiting test never reads
  // half a file.
  ::MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
  return 0;
}
