/* The libraries of the demo application (VxPriv.dll, VxDemoSys.dll,
   VxShared.dll): one exported function each, named by VXDEMO_EXPORT, so that
   the programs that call it carry the library in their import table. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

__declspec(dllexport) int VXDEMO_EXPORT(int x) { return x + 1; }
