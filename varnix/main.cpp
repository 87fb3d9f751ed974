// Varnix.exe entry point: the program's windows live in varnix/shell/ui.
#include <windows.h>

#include "varnix/app/ui/app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int show) { return vx::RunVarnix(cmdLine, show); }
