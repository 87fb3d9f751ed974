#pragma once
namespace vx {
// Runs Varnix: start-up, main window, message loop, shutdown. cmdLine is the
// text after the program name. Returns the exit code.
int RunVarnix(const wchar_t* cmdLine, int showCmd);
}  // namespace vx
