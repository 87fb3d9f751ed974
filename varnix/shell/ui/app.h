#pragma once
namespace vx {
// Runs Varnix: start-up, main window, message loop, shutdown. Returns the exit code.
int RunVarnix(int showCmd);
}  // namespace vx
