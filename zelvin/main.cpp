// Zelvin.exe, the installation scanner.
#include <windows.h>

#include "zelvin/ui/app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return vx::zelvin::RunZelvin(); }
