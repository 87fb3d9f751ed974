/*
 * Implements the fixtures: scratch directories, registry redirection, the Sandbox that points the
 * process-wide values into a temp tree, a scratch drive letter, byte-level file helpers and runs
 * of single tests in a child process. Temp folders and scratch keys are named from the process id
 * plus one atomic counter shared by every TempDir and RegistryRedirect, so each gets its own name.
 * Sandbox saves g_sys, g_run and g_settings in its initializer list and restores them in its
 * destructor; its members dir, registry and ui are constructed before its body runs. RemoveTree
 * and RemoveContents recurse into each other to empty and remove whole trees.
 */
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>

#include "common/text.h"

namespace vx::test {

namespace {
// Pre-incremented at each use, so the first name made in a process ends in _1.
std::atomic<int> g_counter{0};

std::wstring TempBase() {
  wchar_t buf[MAX_PATH];
  // GetTempPathW returns a path ending in a backslash, which is stripped so that TempDir paths
  // have none.
  DWORD n = ::GetTempPathW(MAX_PATH, buf);
  std::wstring t(buf, n);
  if (!t.empty() && t.back() == L'\\') t.pop_back();
  return t;
}
}  // namespace

void MakeDirs(const std::wstring& path) {
  // Starting at index 3 skips a drive root such as C:\; each prefix ending just before a
  // backslash, plus the whole path, is created, e.g. C:\a\b creates C:\a then C:\a\b. Results are
  // ignored, so folders that already exist are simply passed over.
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

namespace {
// Everything below dir ("X:\\" or a folder without trailing backslash).
void RemoveContents(const std::wstring& dir) {
  if (dir.empty()) return;
  // A drive root already ends in a backslash and a folder gets one added, so both list their
  // entries through prefix plus *.
  const std::wstring prefix = dir.back() == L'\\' ? dir : dir + L"\\";
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((prefix + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    std::wstring p = prefix + n;
    ::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Subdirectories go through RemoveTree, which empties and then removes them, so the recursion
    // reaches every depth.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(p);
    else
      ::DeleteFileW(p.c_str());
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
}
}  // namespace

bool RemoveTree(const std::wstring& path) {
  // RemoveContents leaves the directory itself, so its attributes are reset and RemoveDirectoryW
  // runs; the result is false when the directory is missing or still not empty.
  RemoveContents(path);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

TempDir::TempDir() {
  // e.g. process 1234 and counter value 1 give <temp>\vxt1234_1.
  path_ = TempBase() + L"\\vxt" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
          std::to_wstring(++g_counter);
  // Any leftover folder of the same name is removed first, so the directory always starts empty.
  RemoveTree(path_);
  MakeDirs(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

RegistryRedirect::RegistryRedirect() {
  base_ = L"Software\\VarnixTest\\" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
          std::to_wstring(++g_counter);
  // keys_ is indexed in this order, HCR, HCU, HLM, which the override calls below rely on.
  const wchar_t* names[3] = {L"HCR", L"HCU", L"HLM"};
  for (int i = 0; i < 3; ++i) {
    std::wstring k = base_ + L"\\" + names[i];
    // The keys are created under HKEY_CURRENT_USER before any override is set, so base_ is a path
    // in the hive that was current at construction.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, k.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &keys_[i], nullptr) != ERROR_SUCCESS)
      ADD_FAILURE() << "cannot create scratch key";
  }
  ::RegOverridePredefKey(HKEY_CLASSES_ROOT, keys_[0]);
  ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, keys_[2]);
  ::RegOverridePredefKey(HKEY_CURRENT_USER, keys_[1]);  // last: the others live below it
}

// Overrides are undone before the keys are closed and the tree deleted, so RegDeleteTreeW resolves
// HKEY_CURRENT_USER as it did before the redirect.
RegistryRedirect::~RegistryRedirect() {
  ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  // Entries stay null where creation failed, so only opened keys are closed.
  for (HKEY k : keys_)
    if (k) ::RegCloseKey(k);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
}

// Saving happens in the initializer list, before the body overwrites g_sys, g_run and g_settings.
Sandbox::Sandbox() : savedSys_(g_sys), savedRun_(g_run), savedSettings_(g_settings) {
  ProcessValues s;
  // dir is already constructed here, so every path below lies in its temp folder; e.g. ProgramDir
  // is <temp>\vxt<pid>_<n>\Varnix.
  s.ProgramDir = dir / L"Varnix";
  s.SettingsFile = s.ProgramDir + L"\\Varnix.INI";
  s.LogFile = s.ProgramDir + L"\\Varnix.LOG";
  s.HelpFile = s.ProgramDir + L"\\Varnix.HLP";
  s.ViewerCommand = L"Notepad";
  s.WindowsDir = dir / L"WINDOWS";
  s.SystemDir = s.WindowsDir + L"\\SYSTEM";
  s.StartMenuDir = s.WindowsDir + L"\\Startmenü";
  s.CommonStartMenuDir = s.WindowsDir + L"\\All Users\\Startmenü";
  s.DesktopDir = s.WindowsDir + L"\\Desktop";
  s.CommonDesktopDir = s.WindowsDir + L"\\All Users\\Desktop";
  // StartupDir, CommonStartupDir and TempDir keep a trailing backslash, unlike the other folders.
  s.StartupDir = s.StartMenuDir + L"\\Programme\\Autostart\\";
  s.CommonStartupDir = s.CommonStartMenuDir + L"\\Programme\\Autostart\\";
  s.FontsDir = s.WindowsDir + L"\\FONTS";
  s.SendToDir = s.WindowsDir + L"\\SendTo";
  s.TempDir = dir / L"TEMP\\";
  // CurrentVersionKey is not assigned here, so FontsKey builds on the value a default
  // ProcessValues holds.
  s.FontsKey = s.CurrentVersionKey + L"Fonts";
  s.ProfilesDir = s.WindowsDir;
  s.OsName = L"Win98";
  // Only these folders are named; parents such as WindowsDir and StartMenuDir are created on the
  // way by MakeDirs, and a trailing backslash is dropped before the call.
  for (const auto& d : {s.ProgramDir, s.SystemDir, s.StartupDir, s.CommonStartupDir, s.DesktopDir,
                        s.CommonDesktopDir, s.FontsDir, s.SendToDir, s.TempDir})
    MakeDirs(d.back() == L'\\' ? d.substr(0, d.size() - 1) : d);
  g_sys = s;
  // Run state and settings start from their defaults; only the backup and archive paths are then
  // pointed into the program folder.
  g_run = RunState{};
  g_settings = Settings{};
  g_settings.BackupPath = s.ProgramDir + L"\\BACKUP\\";
  g_settings.ArchivPath = s.ProgramDir + L"\\ARCHIV\\";
}

Sandbox::~Sandbox() {
  // Restores the values saved before construction; dir, registry and ui are destroyed after this
  // body, so the temp tree and scratch keys outlive the restore.
  g_sys = savedSys_;
  g_run = savedRun_;
  g_settings = savedSettings_;
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while writing.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_NE in a void helper returns from this helper only; the caller goes on after the failure
  // is recorded.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot write " << WideToUtf8(path);
  DWORD w = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr);
  ::CloseHandle(h);
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  // A missing or unreadable file yields an empty string, the same as an empty file.
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[65536];
  // Reads in 64 KiB chunks until ReadFile fails or reports zero bytes at the end of the file.
  DWORD r = 0;
  while (::ReadFile(h, buf, sizeof buf, &r, nullptr) && r) out.append(buf, r);
  ::CloseHandle(h);
  return out;
}

SandboxDrive::SandboxDrive() {
  // Under Wine only an existing X: is used; when it is missing root_ stays empty and Ok() is
  // false.
  if (RunningUnderWine()) {
    if (::GetDriveTypeW(L"X:\\") != DRIVE_NO_ROOT_DIR) root_ = L"X:\\";
  } else {
    folder_ = std::make_unique<TempDir>();
    // Tries Q: through W: in order, skips letters already in use and stops at the first successful
    // DefineDosDeviceW; e.g. with Q: taken, R: maps to the TempDir folder.
    for (wchar_t c = L'Q'; c <= L'W' && root_.empty(); ++c) {
      const std::wstring letter{c, L':'};
      if (::GetDriveTypeW((letter + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
      if (::DefineDosDeviceW(0, letter.c_str(), folder_->Path().c_str())) {
        defined_ = letter;
        root_ = letter + L"\\";
      }
    }
  }
  // Empties the root before the test and again on destruction; with no root Clear does nothing.
  Clear();
}

SandboxDrive::~SandboxDrive() {
  Clear();
  // The definition is removed with the same target folder it was made for; folder_ then deletes
  // its TempDir.
  if (!defined_.empty())
    ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, defined_.c_str(), folder_->Path().c_str());
}

void SandboxDrive::Clear() const {
  // Only the contents go; the root itself is never passed to RemoveDirectoryW.
  if (!root_.empty()) RemoveContents(root_);
}

bool RunningUnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  // Wine is recognised by the wine_get_version export in ntdll.dll.
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::wstring ThisExePath() {
  wchar_t buf[32768];
  // 32768 characters cover extended-length paths; n is the length without the terminator.
  DWORD n = ::GetModuleFileNameW(nullptr, buf, 32768);
  return std::wstring(buf, n);
}

std::wstring ThisExeDir() {
  std::wstring p = ThisExePath();
  // Without a backslash find_last_of gives npos and substr returns the whole path.
  return p.substr(0, p.find_last_of(L'\\'));
}

bool IsChildRun() { return !ChildEnv(L"VX_CHILD").empty(); }

std::wstring ChildEnv(const wchar_t* name) {
  wchar_t buf[4096];
  DWORD n = ::GetEnvironmentVariableW(name, buf, 4096);
  // A missing variable gives 0 and a value of 4096 characters or more gives the needed size, both
  // yielding an empty string; IsChildRun is thus true only for a set, non-empty VX_CHILD.
  return n && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

int RunChildTest(const std::wstring& version, const std::wstring& filter,
                 const std::vector<std::wstring>& env) {
  TempDir tmp;
  const std::wstring exeName = L"vxchild_" + version + L".exe";
  const std::wstring exe = tmp / exeName;
  // Wine's AppDefaults apply per executable name, so each version runs its own copy, e.g. win98
  // runs vxchild_win98.exe.
  if (!::CopyFileW(ThisExePath().c_str(), exe.c_str(), FALSE)) return -1;

  const std::wstring appKey = L"Software\\Wine\\AppDefaults\\" + exeName;
  HKEY k = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &k, nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(k, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                     static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
  }

  ::SetEnvironmentVariableW(L"VX_CHILD", L"1");
  // Each NAME=VALUE entry is split at the first equals sign; the child is started with a null
  // environment block and inherits these, e.g. L"MODE=fast" sets MODE to fast.
  for (const auto& e : env) {
    size_t eq = e.find(L'=');
    ::SetEnvironmentVariableW(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
  }
  // CreateProcessW may modify its command line, so a writable buffer is passed through cmd.data().
  std::wstring cmd = L"\"" + exe + L"\" --gtest_filter=" + filter;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Stays -1 when the process cannot be started; the wait for the child is bounded at 120 seconds.
  DWORD code = static_cast<DWORD>(-1);
  if (::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
    ::WaitForSingleObject(pi.hProcess, 120000);
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  ::SetEnvironmentVariableW(L"VX_CHILD", nullptr);
  // Every variable set above is cleared, so later tests in this process no longer see themselves
  // as a child.
  for (const auto& e : env) ::SetEnvironmentVariableW(e.substr(0, e.find(L'=')).c_str(), nullptr);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, appKey.c_str());
  // The DWORD converts back to int, so the -1 start failure comes back as -1; a gtest child
  // returns 0 when all its tests pass.
  return static_cast<int>(code);
}

}  // namespace vx::test
