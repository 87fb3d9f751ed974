#pragma once
// Fixtures every test program reuses:
//   TempDir           a fresh directory under the system's temp folder, removed after
//   RegistryRedirect  HKCR, HKCU and HKLM redirected to scratch keys (RegOverridePredefKey)
//   Sandbox           both of the above, the process-wide values pointed into the temp
//                     tree (ProgramDir, WindowsDir, SystemDir, shell folders) and a FakeUi
//   RunChildTest      runs one test of this program in a child process whose
//                     GetVersionEx reports Windows 95, 98 or NT 4 (Wine AppDefaults)
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_ui.h"
#include "varnix/shell/globals.h"

namespace vx::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::wstring& Path() const { return path_; }  // no trailing "\"
  std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
};

class RegistryRedirect {
 public:
  RegistryRedirect();
  ~RegistryRedirect();
  RegistryRedirect(const RegistryRedirect&) = delete;
  RegistryRedirect& operator=(const RegistryRedirect&) = delete;

 private:
  std::wstring base_;  // below the real HKCU
  HKEY keys_[3] = {};
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  TempDir dir;
  RegistryRedirect registry;
  FakeUi ui;
  std::wstring Path(std::wstring_view rel) const { return dir / rel; }

 private:
  ProcessValues savedSys_;
  RunState savedRun_;
  Settings savedSettings_;
};

// A drive letter whose root is a scratch folder, emptied before and after: for
// tests that a whole drive is never deleted. Under Wine the test prefix maps X:
// to such a folder (tools/lib/common.sh); on Windows a free letter is defined
// for a temporary folder. Ok() is false when there is none.
class SandboxDrive {
 public:
  SandboxDrive();
  ~SandboxDrive();
  SandboxDrive(const SandboxDrive&) = delete;
  SandboxDrive& operator=(const SandboxDrive&) = delete;
  bool Ok() const { return !root_.empty(); }
  const std::wstring& Root() const { return root_; }  // "X:\"
  std::wstring operator/(std::wstring_view name) const { return root_ + std::wstring(name); }
  void Clear() const;  // removes everything below the root

 private:
  std::wstring root_;
  std::wstring defined_;  // the letter defined on Windows ("Q:"), empty under Wine
  std::unique_ptr<TempDir> folder_;
};

// File helpers for fixtures.
void WriteFileBytes(const std::wstring& path, std::string_view bytes);
std::string ReadFileBytes(const std::wstring& path);
void MakeDirs(const std::wstring& path);
bool RemoveTree(const std::wstring& path);

bool RunningUnderWine();
std::wstring ThisExePath();
std::wstring ThisExeDir();

// Runs "<copy of this exe> --gtest_filter=<filter>" with GetVersionEx answering
// as `version` ("win95", "win98", "nt40"); env holds extra NAME=VALUE settings
// for the child. Returns the child's exit code (0 = its tests passed).
int RunChildTest(const std::wstring& version, const std::wstring& filter,
                 const std::vector<std::wstring>& env = {});
// True inside such a child; tests meant only for the child skip themselves otherwise.
bool IsChildRun();
std::wstring ChildEnv(const wchar_t* name);

}  // namespace vx::test
