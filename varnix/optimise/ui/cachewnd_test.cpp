// "System optimieren" through its controls: loading, the template warning and
// repair, presets, and what OK writes to the registry and System.INI.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/optimise/cachesettings.h"
#include "varnix/optimise/ui/optdriver_test.h"
#include "varnix/optimise/ui/optwindows.h"
#include "varnix/optimise/ui/resource.h"
#include "varnix/shell/excludes.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

using test::Click;
using test::Dword;
using test::RegBytes;
using test::Text;
using test::Type;

// Both paths are relative to HKEY_LOCAL_MACHINE, which is where SetHlm and the checks below read
// and write them.
constexpr wchar_t kFs[] = L"System\\CurrentControlSet\\control\\FileSystem";
constexpr wchar_t kCdfs[] = L"System\\CurrentControlSet\\control\\FileSystem\\CDFS";

// Registry data for v, built as LongToChars's four characters; SetHlm stores it as REG_BINARY.
std::wstring Bin(unsigned v) { return LongToChars(v, 4); }

// box.ui records each message the window shows (text, title, buttons) and supplies planned
// answers. Tests read box.ui.shown after the window closes.
class CacheWindow : public testing::Test {
 protected:
  std::wstring Policies() const { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
  // The templates live under CurrentVersionKey + "FS Templates\\<name>", e.g. "...FS
  // Templates\\Server".
  std::wstring Template(const wchar_t* name) const { return g_sys.CurrentVersionKey + L"FS Templates\\" + name; }
  void SetHlm(const std::wstring& key, const wchar_t* value, unsigned v) {
    WriteRegValue(HKEY_LOCAL_MACHINE, key, value, Bin(v), REG_BINARY);
  }
  // The driver waits for the window titled "System optimieren" and runs act on it, while
  // OpenCacheSettings blocks until the window closes. The ASSERT ends only Run, not the calling
  // test.
  void Run(const std::function<void(HWND)>& act) {
    test::ModalDriver driver(L"System optimieren", act);
    OpenCacheSettings(nullptr);
    ASSERT_TRUE(driver.Acted());
    EXPECT_FALSE(driver.ForcedClose());
  }
  // Raw System.INI bytes, streamed into failure messages.
  std::string Ini() const { return test::ReadFileBytes(SystemIniPath()); }

  test::Sandbox box;
};

// With IsWindowsNT false, the file-system cache fields are shown and written (see the child test
// below).
TEST_F(CacheWindow, LoadsAndWritesEverySetting) {
  g_sys.IsWindowsNT = false;
  SetHlm(kFs, L"NameCache", 677);
  SetHlm(kFs, L"PathCache", 32);
  SetHlm(kCdfs, L"CacheSize", 512);
  // A default verb of "play" on AudioCD\Shell is what makes the audio box load checked.
  WriteRegValue(HKEY_CLASSES_ROOT, L"AudioCD\\Shell", L"", L"play", REG_SZ);
  // [VCache] has no MaxFileCache line, so the max field loads empty.
  test::WriteFileBytes(SystemIniPath(), "[boot]\r\nshell=Explorer.exe\r\n[VCache]\r\nMinFileCache=1024\r\n");

  std::wstring ram, names, paths, min, max, cd;
  bool audio = false;
  Run([&](HWND dlg) {
    ram = Text(dlg, IDC_OC_RAM);
    names = Text(dlg, IDC_OC_NAMES);
    paths = Text(dlg, IDC_OC_PATHS);
    min = Text(dlg, IDC_OC_MIN);
    max = Text(dlg, IDC_OC_MAX);
    cd = Text(dlg, IDC_OC_CDCACHE);
    audio = test::Checked(dlg, IDC_OC_AUDIO);
    Click(dlg, IDOK);  // nothing changed: everything written back, no hint
  });
  MEMORYSTATUSEX mem{};
  mem.dwLength = sizeof mem;
  ::GlobalMemoryStatusEx(&mem);
  // The RAM field shows total physical memory in KByte, grouped by FormatNumber.
  EXPECT_EQ(ram, FormatNumber(static_cast<long long>(mem.ullTotalPhys / 1024)));
  EXPECT_EQ(names, L"677");
  EXPECT_EQ(paths, L"32");
  EXPECT_EQ(min, L"1024");
  EXPECT_EQ(max, L"");
  // The CD field shows twice the stored CacheSize (512 becomes 1024); on saving, the field is
  // halved, so 2047 below is stored as 1023.
  EXPECT_EQ(cd, L"1024");
  EXPECT_TRUE(audio);
  EXPECT_TRUE(box.ui.shown.empty());
  // An OK without changes writes the loaded values back unchanged.
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kCdfs, L"CacheSize"), Dword(512));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kFs, L"NameCache"), Dword(677));
  EXPECT_EQ(ReadIniString(SystemIniPath(), L"VCache", L"MinFileCache", L"-"), L"1024");

  // Changes: the typed text (blank included) goes to System.INI as it stands,
  // the numbers as 4-byte values; a changed cache size asks for a restart.
  Run([&](HWND dlg) {
    Type(dlg, IDC_OC_NAMES, L"2000");
    // A negative count is not a 4-byte unsigned value, so 0 ends up in PathCache.
    Type(dlg, IDC_OC_PATHS, L"-5");  // no 4-byte count: stored as 0
    // The trailing blank tests how typed text reaches the profile write.
    Type(dlg, IDC_OC_MIN, L"2048 ");
    Type(dlg, IDC_OC_MAX, L"8192");
    // 2047 / 2 rounds down to 1023.
    Type(dlg, IDC_OC_CDCACHE, L"2047");
    // Unticking autoplay clears the AudioCD default verb to an empty string.
    Click(dlg, IDC_OC_AUDIO);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kFs, L"NameCache"), Dword(2000));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kFs, L"PathCache"), Dword(0));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kCdfs, L"CacheSize"), Dword(1023));  // odd KByte rounded down
  // Handed to the profile functions as typed; the platform's write decides about
  // the trailing blank (Windows 95 keeps it, Wine drops it), its read ignores it.
  EXPECT_EQ(ReadIniString(SystemIniPath(), L"VCache", L"MinFileCache", L"-"), L"2048");
  EXPECT_EQ(ReadIniString(SystemIniPath(), L"VCache", L"MaxFileCache", L"-"), L"8192");
  const auto play = ReadRegValueData(HKEY_CLASSES_ROOT, L"AudioCD\\Shell", L"");
  ASSERT_TRUE(play);  // autoplay off: the default value is the empty string
  EXPECT_EQ(play->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegStringFromData(*play), L"");
  ASSERT_EQ(box.ui.shown.size(), 1u);
  // Only this second run changed the CD cache size, so only it shows the restart hint.
  EXPECT_EQ(box.ui.shown[0].text, L"Die vorgenommenen Puffer-Einstellungen werden erst nach einem Neustart wirksam!");
  EXPECT_EQ(box.ui.shown[0].title, L"Hinweis");
}

// A blank min or max field deletes its key; [VCache] disappears only when no key is left in it.
TEST_F(CacheWindow, EmptyCacheSizesRemoveTheirKeys) {
  g_sys.IsWindowsNT = false;
  struct Case {
    const char* ini;
    const wchar_t *min, *max;
    std::vector<std::wstring> vcache;  // what is left of [VCache]; empty: no section
  } cases[] = {
      {"[boot]\r\na=1\r\n[VCache]\r\nMinFileCache=1024\r\nMaxFileCache=4096\r\n", L"", L"", {}},
      {"[VCache]\r\nMinFileCache=1024\r\nMaxFileCache=4096\r\n", L"2048", L"", {L"MinFileCache=2048"}},
      // Other keys of [VCache] are not the window's: the section stays for them.
      {"[VCache]\r\nChunkSize=512\r\nMaxFileCache=4096\r\n", L"", L"", {L"ChunkSize=512"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    test::WriteFileBytes(SystemIniPath(), c.ini);
    Run([&](HWND dlg) {
      Type(dlg, IDC_OC_MIN, c.min);
      Type(dlg, IDC_OC_MAX, c.max);
      Click(dlg, IDOK);
    });
    // The section list is read back only after FlushIni on System.INI.
    FlushIni(SystemIniPath());
    bool hasSection = false;
    // Section names compare without case, so "[vcache]" would also count.
    for (const std::wstring& name : ReadIniSectionNames(SystemIniPath()))
      hasSection = hasSection || EqualsNoCase(name, L"VCache");
    // On failure the raw file bytes are printed.
    EXPECT_EQ(hasSection, !c.vcache.empty()) << Ini();
    EXPECT_EQ(ReadIniSection(SystemIniPath(), L"VCache"), c.vcache);
    // Clearing the recorded messages keeps one case's hint from counting in the next.
    box.ui.shown.clear();
  }
}

// The checkbox stands for bit 0x20 of NoDriveTypeAutoRun: 0x95 has it clear and loads ticked, and
// a click sets it (0xB5). 0xB5 loads unticked, and a click clears it (0x95). A missing value loads
// ticked and is written back as 0.
TEST_F(CacheWindow, DataCdAutorunIsOneBitOfTheLoadedNumber) {
  g_sys.IsWindowsNT = false;
  struct Case { int before; bool shownOn; bool click; unsigned after; } cases[] = {
      {0x95, true, true, 0xB5}, {0xB5, false, true, 0x95}, {0x95, true, false, 0x95}, {-1, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // Deleting the value first gives each case a fresh start; the -1 case relies on the value
    // being absent.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Policies().c_str(), L"NoDriveTypeAutoRun");
    if (c.before >= 0) WriteRegValue(HKEY_CURRENT_USER, Policies(), L"NoDriveTypeAutoRun", Bin(c.before), REG_BINARY);
    bool on = false;
    Run([&](HWND dlg) {
      on = test::Checked(dlg, IDC_OC_AUTORUN);
      if (c.click) Click(dlg, IDC_OC_AUTORUN);
      Click(dlg, IDOK);
    });
    EXPECT_EQ(on, c.shownOn);
    EXPECT_EQ(RegBytes(HKEY_CURRENT_USER, Policies(), L"NoDriveTypeAutoRun"), Dword(c.after));
  }
}

// PathCache 60 over NameCache 50 triggers the warning on opening. Sound templates give it an OK
// button only and focus "&Sparsam"; Cancel leaves every value as it was.
TEST_F(CacheWindow, MorePathsThanNamesWarnsAndRepairsFaultyTemplates) {
  g_sys.IsWindowsNT = false;
  SetHlm(kFs, L"NameCache", 50);
  SetHlm(kFs, L"PathCache", 60);
  // Sound templates: a warning with OK only, focus on "&Sparsam", nothing written.
  SetHlm(Template(L"Server"), L"NameCache", 2729);
  SetHlm(Template(L"Server"), L"PathCache", 64);
  bool thriftyFocused = false;
  Run([&](HWND dlg) {
    thriftyFocused = ::GetFocus() == ::GetDlgItem(dlg, IDC_OC_THRIFTY);
    Click(dlg, IDCANCEL);
  });
  EXPECT_TRUE(thriftyFocused);
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(box.ui.shown[0].title, L"Wichtiger Hinweis!");
  EXPECT_EQ(box.ui.shown[0].text, CacheWarningText(false));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kFs, L"PathCache"), Dword(60));
  EXPECT_FALSE(ReadRegValueData(HKEY_LOCAL_MACHINE, kCdfs, L"CacheSize"));

  // Faulty Server template, sound Mobile one: Yes swaps the Server values only.
  SetHlm(Template(L"Server"), L"NameCache", 64);
  // The Server template now has more paths than names (2729 > 64), which makes it faulty.
  SetHlm(Template(L"Server"), L"PathCache", 2729);
  SetHlm(Template(L"Mobile"), L"NameCache", 677);
  SetHlm(Template(L"Mobile"), L"PathCache", 32);
  box.ui.shown.clear();
  // The planned Yes answers the YesNo warning shown while the window opens.
  box.ui.AnswerMessage(MsgResult::Yes);
  // Cancel still leaves the repair in place, because it happens in answer to the message, not on
  // OK.
  Run([&](HWND dlg) { Click(dlg, IDCANCEL); });
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(box.ui.shown[0].text, CacheWarningText(true));
  // Yes swaps the faulty template's two values, and the sound Mobile template keeps its own.
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, Template(L"Server"), L"NameCache"), Dword(2729));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, Template(L"Server"), L"PathCache"), Dword(64));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, Template(L"Mobile"), L"NameCache"), Dword(677));
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, Template(L"Mobile"), L"PathCache"), Dword(32));
}

TEST_F(CacheWindow, PresetButtonsFillTheFieldsFromTheInstalledMemory) {
  g_sys.IsWindowsNT = false;
  MEMORYSTATUSEX mem{};
  mem.dwLength = sizeof mem;
  ::GlobalMemoryStatusEx(&mem);
  CacheFields expected;
  // The expected fields come from the same preset function with the same memory size, so the test
  // does not depend on the machine's RAM.
  ApplyCachePreset(CachePreset::kThrifty, mem.ullTotalPhys, expected);
  std::wstring names, paths, min, max;
  Run([&](HWND dlg) {
    // The typed 1000 shows that the preset overwrites the min field, leaving it empty.
    Type(dlg, IDC_OC_MIN, L"1000");
    Click(dlg, IDC_OC_THRIFTY);
    names = Text(dlg, IDC_OC_NAMES);
    paths = Text(dlg, IDC_OC_PATHS);
    min = Text(dlg, IDC_OC_MIN);
    max = Text(dlg, IDC_OC_MAX);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(names, expected.nameCache);
  EXPECT_EQ(paths, expected.pathCache);
  EXPECT_EQ(min, L"");
  EXPECT_EQ(max, expected.maxCache);
  // No NameCache value exists afterwards, so nothing reached the registry.
  EXPECT_FALSE(ReadRegValueData(HKEY_LOCAL_MACHINE, kFs, L"NameCache"));  // Cancel wrote nothing
}

// In a child whose GetVersionEx answers as Windows 98 or NT 4.
TEST(CacheWindowChild, UnderEmulatedWindows) {
  // A plain run skips this test; only the process started by RunChildTest executes it.
  if (!test::IsChildRun()) GTEST_SKIP() << "runs in a child process only";
  test::Sandbox box;
  // DeterminePlatform asks the emulated version and sets g_sys.IsWindowsNT from it.
  DeterminePlatform();
  const bool nt = g_sys.IsWindowsNT;
  // The parent passes VX_WANT_NT so the child can check that detection matched the emulated
  // version.
  EXPECT_EQ(nt, test::ChildEnv(L"VX_WANT_NT") == L"1");
  WriteRegValue(HKEY_LOCAL_MACHINE, kFs, L"NameCache", Bin(50), REG_BINARY);
  WriteRegValue(HKEY_LOCAL_MACHINE, kFs, L"PathCache", Bin(10), REG_BINARY);
  test::WriteFileBytes(SystemIniPath(), "[VCache]\r\nMaxFileCache=4096\r\n");
  bool cacheFrame = true;
  int cdFrameTop = 0, cacheFrameTop = 0;
  std::wstring names;
  auto top = [](HWND dlg, int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dlg, id), &r);
    return static_cast<int>(r.top);
  };
  // The driver must exist before OpenCacheSettings, because that call blocks until the window
  // closes.
  test::ModalDriver driver(L"System optimieren", [&](HWND dlg) {
    cacheFrame = test::Visible(dlg, IDC_OC_CACHEFRAME) && test::Visible(dlg, IDC_OC_NAMES);
    cdFrameTop = top(dlg, IDC_OC_CDFRAME);
    cacheFrameTop = top(dlg, IDC_OC_CACHEFRAME);
    names = Text(dlg, IDC_OC_NAMES);
    Type(dlg, IDC_OC_NAMES, L"900");  // hidden on NT, not written there
    Click(dlg, IDOK);
  });
  OpenCacheSettings(nullptr);
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(cacheFrame, !nt);
  EXPECT_EQ(cdFrameTop == cacheFrameTop, nt);  // on NT the CD frame takes the caches' place
  EXPECT_EQ(names, nt ? L"" : L"50");
  // On NT the hidden field is not saved, so the planted 50 stays; under Windows 98 the typed 900
  // is written.
  EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, kFs, L"NameCache"), Dword(nt ? 50 : 900));
  EXPECT_EQ(ReadIniString(SystemIniPath(), L"VCache", L"MaxFileCache", L"-"), L"4096");
  // NT: only the CD cache size counts for the hint, and it did not change.
  EXPECT_EQ(box.ui.shown.size(), nt ? 0u : 1u);
}

// Runs the child tests once under an emulated Windows 98 and once under an emulated NT 4, telling
// each which result to expect; each child must exit with 0.
TEST(CacheWindowPlatforms, NtShowsTheCdOptionsOnly) {
  // The child processes depend on Wine's version emulation, so this test is skipped elsewhere.
  if (!test::RunningUnderWine()) GTEST_SKIP() << "version emulation needs Wine";
  for (const wchar_t* v : {L"win98", L"nt40"}) {
    EXPECT_EQ(test::RunChildTest(v, L"CacheWindowChild.*",
                                 {std::wstring(L"VX_WANT_NT=") + (std::wstring(v) == L"nt40" ? L"1" : L"0")}),
              0)
        << WideToUtf8(v);
  }
}

}  // namespace
}  // namespace vx
