/* The demo application's programs. VxDemo.exe calls into its private library,
   the system library only it uses and the shared one; VxOther.exe calls only
   the shared one, which keeps that library in use after VxDemo is removed. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int VxShared(int);
#ifndef VXDEMO_OTHER
int VxPriv(int);
int VxDemoSys(int);
#endif

int wmain(void) {
#ifdef VXDEMO_OTHER
  return VxShared(0) == 1 ? 0 : 1;
#else
  return VxPriv(0) + VxDemoSys(0) + VxShared(0) == 3 ? 0 : 1;
#endif
}
