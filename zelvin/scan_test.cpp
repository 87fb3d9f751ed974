// Both steps of a scan in this process, on a sandbox: a Windows directory, a
// drive root, monitored files and a scratch registry key, with a scripted
// "installation" between the steps and the result file compared byte for byte
// with a hand-written expectation.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "zelvin/options.h"
#include "zelvin/regwalk.h"
#include "zelvin/scan.h"
#include "zelvin/walk.h"

namespace vx::zelvin {
namespace {

// Scan tests run against a temporary sandbox and a registry key unique to the process.
// RecordingHost keeps status texts and messages (as "title|text") and counts scan-information
// changes. ScratchKey builds and removes that key. The ScanSandbox options select the root drive
// twice, name one extra INI file and one scan key; Run performs a whole scan with a fixed date
// and, after step 2, keeps ListResult's answer. Other tests cover step detection, cutting of the
// scan information, walking keys whose values cannot be enumerated, and how work directories are
// resolved.
class RecordingHost : public ScanHost {
 public:
  void Status(const std::wstring& t) override { statuses.push_back(t); }
  void Progress(const std::wstring&) override {}
  void Pump() override {}
  void Message(const std::wstring& text, const std::wstring& title, bool) override {
    messages.push_back(title + L"|" + text);
  }
  void ScanInfoChanged() override { ++infos; }
  void SetBusy(bool) override {}
  std::vector<std::wstring> statuses, messages;
  int infos = 0;
};

// Counter that gives each ScratchKey in a process its own name.
std::atomic<int> g_keys{0};

// A registry key below the real HKEY_CURRENT_USER (a child process sees it too).
class ScratchKey {
 public:
  // The process id and the counter keep keys of parallel processes and of successive fixtures
  // apart.
  ScratchKey()
      : sub_(L"Software\\ZelvinTest\\" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
             std::to_wstring(++g_keys)) {
    Create(L"");
  }
  // Removes the key with everything below it, so no test leaves registry data behind.
  ~ScratchKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, sub_.c_str()); }
  std::wstring Path() const { return L"HKEY_CURRENT_USER\\" + sub_; }
  void Create(const std::wstring& rel) const {
    HKEY k;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, Full(rel).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &k, nullptr);
    ::RegCloseKey(k);
  }
  void SetString(const std::wstring& rel, const std::wstring& name, const std::wstring& v) const {
    // The size counts the terminating null at 2 bytes per character: "C:\Pfad" gives 16 bytes.
    Set(rel, name, REG_SZ, v.c_str(), (v.size() + 1) * 2);
  }
  void Set(const std::wstring& rel, const std::wstring& name, DWORD type, const void* data,
           size_t size) const {
    Create(rel);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, Full(rel).c_str(), name.c_str(), type, data,
                      static_cast<DWORD>(size));
  }
  void Delete(const std::wstring& rel) const { ::RegDeleteTreeW(HKEY_CURRENT_USER, Full(rel).c_str()); }

 private:
  std::wstring Full(const std::wstring& rel) const { return rel.empty() ? sub_ : sub_ + L"\\" + rel; }
  std::wstring sub_;
};

std::string Ansi(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out.push_back(static_cast<char>(c));  // test paths are 1252 ASCII
  return out;
}

// Names in the order the file system lists them in dir.
std::vector<std::wstring> ListedOrder(const std::wstring& dir, std::vector<std::wstring> names) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
  // Names keep the enumeration order; names not found are dropped, and a directory that cannot be
  // read returns them unchanged.
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    for (const auto& n : names)
      if (n == fd.cFileName) out.push_back(n);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return out;
}

class ScanSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    paths.ProgramDir = dir / L"Zelvin\\";
    paths.OptionsFile = paths.ProgramDir + L"Zelvin.ini";
    paths.WindowsDir = dir / L"WINDOWS";
    paths.AutoexecBat = dir / L"autoexec.bat";
    paths.ConfigSys = dir / L"config.sys";
    root = dir / L"C\\";
    for (const auto& d : {paths.ProgramDir, paths.WindowsDir + L"\\system", root + L"alt"})
      test::MakeDirs(d.back() == L'\\' ? d.substr(0, d.size() - 1) : d);
    // ScanDir, DriveDir and CopyDir are given in three spellings, which ResolveWorkDirs turns into
    // directories below ProgramDir. The root listed twice tests that DrivePhase walks it once.
    test::WriteFileBytes(paths.OptionsFile,
                         "[Dir]\r\nScanDir=Scans\r\nDriveDir=\\Drive\r\nCopyDir=Copy\\\r\n"
                         "SaveDir=Save\r\n[ScanOptions]\r\nDrivesScanMode=SelectDrives\r\n"
                         "[SelectedDrives]\r\n0=" + Ansi(root) + "\r\n1=" + Ansi(root) +
                         "\r\n[INI-Files]\r\n0=" + Ansi(dir / L"extra.ini") +
                         "\r\n[Registry]\r\nScanKey1=" + Ansi(key.Path()) + "\r\n");
    ResolveWorkDirs(paths);
    test::WriteFileBytes(paths.WindowsDir + L"\\win.ini", "[windows]\r\nload=\r\n");
    test::WriteFileBytes(paths.WindowsDir + L"\\system.ini",
                         "[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\nwoafont=dosapp.fon\r\n");
    test::WriteFileBytes(paths.WindowsDir + L"\\system\\alt.drv", "x");
    test::WriteFileBytes(paths.AutoexecBat, "@echo off\r\npath c:\\dos\r\n");
    test::WriteFileBytes(dir / L"extra.ini", "[x]\r\ny=1\r\n");
    test::WriteFileBytes(root + L"alt\\alt.txt", "x");
    // Step-1 registry content: a string and a DWORD in the scan key, and a subkey Alt with one
    // value.
    key.SetString(L"", L"Name", L"C:\\Pfad");
    const DWORD zahl = 31;
    key.Set(L"", L"Zahl", REG_DWORD, &zahl, 4);
    key.SetString(L"Alt", L"v", L"x");
  }

  std::wstring Run(const std::wstring& title = L"Testinstallation") {
    Scanner s(paths, host);
    // The fixed date makes the header comparable byte for byte; kept changes only after step 2.
    s.today = L"13.12.2026";
    s.StartScan(title);
    if (s.Step() == 2) kept = s.ListResult();
    return s.CurrentResultFile();
  }
  std::string Lower8(const std::wstring& s) { return Ansi(LowerPath(s)); }

  test::TempDir dir;
  ScratchKey key;
  ZelvinPaths paths;
  std::wstring root;
  RecordingHost host;
  bool kept = false;
};

TEST_F(ScanSandbox, AnInstallationBetweenTheStepsGivesTheExpectedResultFile) {
  const std::wstring file = Run();
  EXPECT_EQ(file, paths.ScanDir + L"1.mrb");
  EXPECT_TRUE(host.messages.empty());

  // The "installation".
  test::WriteFileBytes(paths.WindowsDir + L"\\neu.dll", "x");
  test::WriteFileBytes(paths.WindowsDir + L"\\system\\neu.drv", "x");
  test::MakeDirs(root + L"prog\\sub");
  // The expected result lists nothing below Recycled, and the deletion of alt.txt leaves no entry.
  test::MakeDirs(root + L"Recycled");
  test::WriteFileBytes(root + L"Recycled\\weg.txt", "x");
  for (const wchar_t* f : {L"prog\\a.exe", L"prog\\b.hlp", L"prog\\sub\\c.dll"})
    test::WriteFileBytes(root + f, "x");
  HANDLE h = ::CreateFileW((root + L"\u0416urnal.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(h);
  ::DeleteFileW((root + L"alt\\alt.txt").c_str());
  test::WriteFileBytes(paths.WindowsDir + L"\\system.ini",
                       "[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\ndevice=neu.386\r\n"
                       "woafont=dosapp.fon\r\n");
  test::WriteFileBytes(paths.AutoexecBat, "@echo off\r\npath c:\\dos\r\nset neu=1\r\n");
  key.SetString(L"", L"Name", L"C:\\Neu");
  key.Delete(L"Alt");
  // 20000 bytes of REG_BINARY, whose bytes are i * 31 truncated to 8 bits, make the value reader
  // grow its buffer.
  std::vector<BYTE> big(20000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 31);
  key.Set(L"Neu", L"Gross", REG_BINARY, big.data(), big.size());
  key.SetString(L"Neu", L"Wert", L"1");

  EXPECT_EQ(Run(), file);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(kept);

  std::string hex;
  for (BYTE b : big) {
    char buf[4];
    // Each byte becomes two upper-case hex digits and a comma, the last byte included.
    std::snprintf(buf, sizeof buf, "%02X,", b);
    hex += buf;
  }
  const std::string k = Ansi(key.Path());
  const std::string win = Lower8(paths.WindowsDir), c = Lower8(root);
  // The expectation takes a.exe and b.hlp in the file system's order, so it does not depend on it.
  const auto ab = ListedOrder(root + L"prog", {L"a.exe", L"b.hlp"});
  ASSERT_EQ(ab.size(), 2u);
  // Directories with new files go to ChangeDirectory, new directories to NewDirectory. New lines
  // of INI files are keyed by section, and other files by line number. Registry lines with 1 exist
  // only at step 1 (Alt removed, old Name) and lines with 2 only at step 2; the unchanged Zahl
  // does not appear.
  const std::string expected =
      "[Application]\r\nTitle=Testinstallation\r\nDate=13.12.2026\r\nScanStep=2\r\n"
      "[ScanOptions]\r\nDrivesScanMode=SelectDrives\r\n"
      "[SelectedDrives]\r\n0=" + Ansi(root) + "\r\n1=" + Ansi(root) + "\r\n"
      "[INI-Files]\r\n0=" + Ansi(dir / L"extra.ini") + "\r\n"
      "[Registry]\r\nScanKey1=" + k + "\r\n"
      "[ChangeDirectory]\r\n0=" + win + "\\\r\n1=" + win + "\\system\\\r\n2=" + c + "\r\n"
      "[" + win + "\\]\r\n0=neu.dll\r\n"
      "[" + win + "\\system\\]\r\n0=neu.drv\r\n"
      "[" + c + "]\r\n0=&#1078;urnal.txt\r\n"  // lower case of U+0416
      "[NewDirectory]\r\n0=" + c + "prog\\\r\n1=" + c + "prog\\sub\\\r\n"
      "[" + c + "prog\\]\r\n0=" + Ansi(ab[0]) + "\r\n1=" + Ansi(ab[1]) + "\r\n"
      "[" + c + "prog\\sub\\]\r\n0=c.dll\r\n"
      "[New\\" + Ansi(paths.WindowsDir) + "\\system.ini]\r\n4_MRB_386Enh=device=neu.386\r\n"
      "[New\\" + Ansi(paths.AutoexecBat) + "]\r\nZeile 3=set neu=1\r\n"
      "\r\n[RegKey]\r\n1[" + k + "\\Alt]\r\n2[" + k + "\\Neu]\r\n"
      "\r\n[RegVal]\r\n1[" + k + "]\"Name\"=\"C:\\Pfad\"\r\n1[" + k + "\\Alt]\"v\"=\"x\"\r\n"
      "2[" + k + "]\"Name\"=\"C:\\Neu\"\r\n2[" + k + "\\Neu]\"Gross\"=hex:" + hex + "\r\n"
      "2[" + k + "\\Neu]\"Wert\"=\"1\"\r\n";
  const std::string actual = test::ReadFileBytes(file);
  EXPECT_EQ(actual, expected);
  // The registry snapshot files are gone after step 2; the listings stay.
  EXPECT_EQ(::GetFileAttributesW((paths.CopyDir + L"_RegVal.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesW((paths.DriveDir + L"_C1.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ScanSandbox, NothingChangedDeletesTheResultFile) {
  const std::wstring file = Run();
  const std::string afterStep1 = test::ReadFileBytes(file);
  const std::string header =
      "[Application]\r\nTitle=Testinstallation\r\nDate=13.12.2026\r\nScanStep=1\r\n";
  EXPECT_EQ(afterStep1.substr(0, header.size()), header);
  // Without changes the second run finds the same file, ListResult deletes it, and no save status
  // follows the registry status.
  EXPECT_EQ(Run(), file);
  EXPECT_FALSE(kept);
  EXPECT_EQ(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(host.statuses.back(), L"Registry wird überprüft...");
}

TEST_F(ScanSandbox, MissingOrDamagedStep1FilesAreToldAndNeverMakeEverythingNew) {
  const std::wstring file = Run();
  test::WriteFileBytes(root + L"neu.txt", "x");
  ::DeleteFileW((paths.DriveDir + L"_windir1.tmp").c_str());          // deleted by hand
  // A damaged listing whose lines do not begin with the root prefix is refused like a missing one.
  test::WriteFileBytes(paths.DriveDir + L"_C1.tmp", std::string("\0\xFF\r\r\n[", 6));  // damaged
  ::DeleteFileW((paths.CopyDir + L"_RegVal.tmp").c_str());
  // The copy becomes 100000 empty lines, so every current line of system.ini compares as new.
  test::WriteFileBytes(paths.CopyDir + L"system.ini", std::string(100000, '\n'));
  Run();
  // One message each for the two listings and one, with an empty title, for the registry snapshot.
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_NE(host.messages[0].find(L"_windir1.tmp"), std::wstring::npos);
  EXPECT_NE(host.messages[1].find(L"_C1.tmp"), std::wstring::npos);
  EXPECT_EQ(host.messages[2], std::wstring(L"|") + kRegistryFailure);
  const IniDoc doc = IniDoc::Parse(test::ReadFileBytes(file));
  // The new file neu.txt is not recorded, because its drive was not compared.
  EXPECT_FALSE(doc.HasSection(L"ChangeDirectory"));
  EXPECT_FALSE(doc.HasSection(L"NewDirectory"));
  EXPECT_FALSE(doc.HasSection(L"RegVal"));
  // The lines of system.ini all look new against the emptied copy.
  EXPECT_EQ(doc.KeyCount(L"New\\" + paths.WindowsDir + L"\\system.ini"), 4u);
}

TEST_F(ScanSandbox, StepComesFromTheFirstResultFileWithStep1) {
  // The long ending is skipped despite matching "*.mrb", and a file at step 2 does not count.
  test::WriteFileBytes(paths.ScanDir + L"7.mrbak", "[Application]\r\nScanStep=1\r\n");
  test::WriteFileBytes(paths.ScanDir + L"3.mrb", "[Application]\r\nScanStep=2\r\n");
  Scanner s(paths, host);
  EXPECT_EQ(s.DetermineStep(), 1);
  EXPECT_EQ(s.ScanInfo(), L"unbekannt;unbekannt;");
  // Leading bytes that form no INI line and spaces around the value still give ScanStep 1.
  test::WriteFileBytes(paths.ScanDir + L"5.mrb",
                       "\xFF\xFE garbage\r\n[Application]\r\nScanStep = 1 \r\nDate=1.2.1999\r\n");
  EXPECT_EQ(s.DetermineStep(), 2);
  EXPECT_EQ(s.CurrentResultFile(), paths.ScanDir + L"5.mrb");
  EXPECT_EQ(s.ScanInfo(), L"unbekannt;1.2.1999;" + paths.ScanDir + L"5.mrb");
  // A hand-made step-1 file runs as step 2 without harm.
  s.StartScan(L"x");
  EXPECT_EQ(IniDoc::Parse(test::ReadFileBytes(paths.ScanDir + L"5.mrb")).Get(L"Application", L"ScanStep", L""), L"2");
}

TEST_F(ScanSandbox, LongTitleGivesWayInTheScanInformation) {
  // A 400-character title has to give way: the information ends with the full date and path and is
  // exactly 255 characters long.
  Run(std::wstring(400, L'T'));
  Scanner s(paths, host);
  s.DetermineStep();
  const std::wstring info = s.ScanInfo();
  EXPECT_EQ(info.size(), 255u);
  EXPECT_EQ(info.substr(info.size() - 30), (L";13.12.2026;" + paths.ScanDir + L"1.mrb").substr(
                                               (L";13.12.2026;" + paths.ScanDir + L"1.mrb").size() - 30));
}

// The performance counter keys answer every value index with an error other
// than "no more items"; the walk must go on past them, not ask again forever.
TEST(RegistryWalk, KeysThatCannotBeEnumeratedEndTheirValuesNotTheWalk) {
  const std::wstring perflib = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib";
  HKEY probe;
  // Registries without the counter subkey skip this test.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009", 0,
                      KEY_READ, &probe) != ERROR_SUCCESS)
    GTEST_SKIP() << "no counter key in this registry";
  ::RegCloseKey(probe);
  std::vector<std::wstring> keys;
  // Only key calls are collected; the value function is left empty.
  ASSERT_TRUE(WalkRegistry(perflib, {[&](const std::wstring& k) { keys.push_back(k); }, nullptr}));
  EXPECT_NE(std::find(keys.begin(), keys.end(), perflib + L"\\009"), keys.end());
}

TEST(WorkDirs, ValuesGiveDirectoriesBelowTheProgramDirectory) {
  const std::wstring p = L"C:\\Programme\\Varnix\\";
  // Leading or trailing backslashes and nesting resolve below the program directory, and an empty
  // value gives the program directory itself. Values that climb out, name a drive or a UNC share
  // fall back to the default Scans.
  struct Case { const wchar_t* value; const wchar_t* dir; } cases[] = {
      {L"\\Scans", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"Scans", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"Scans\\", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"", L"C:\\Programme\\Varnix\\"},
      {L"A\\B", L"C:\\Programme\\Varnix\\A\\B\\"},
      {L"..\\..\\WINDOWS", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"C:\\WINDOWS", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"\\\\server\\share", L"C:\\Programme\\Varnix\\Scans\\"},
      {L"a\\..\\..", L"C:\\Programme\\Varnix\\Scans\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkDirFrom(p, c.value, L"Scans"), c.dir) << c.value;
}

}  // namespace
}  // namespace vx::zelvin
