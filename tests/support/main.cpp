// Entry point of every test program (Unicode, as the programs are).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  // No error boxes from the system: a test must never wait for a click.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
