// The boot options window on a realistic MSDOS.SYS: what it shows, what its
// controls do, and what lands in the file (read back through the platform's
// profile functions and byte for byte) and in the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/optimise/bootoptions.h"
#include "varnix/optimise/ui/optdriver_test.h"
#include "varnix/optimise/ui/optwindows.h"
#include "varnix/optimise/ui/resource.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

using test::Checked;
using test::Click;
using test::Text;

constexpr DWORD kBootAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// MSDOS.SYS of a Windows 98 boot drive: [Paths], [Options], a comment with an
// 8-bit character and the padding lines.
std::string Msdos(const std::string& options) {
  std::string s =
      "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\nHostWinBootDrv=C\r\n\r\n[Options]\r\n" + options +
      ";\r\n;Die folgenden Zeilen werden ben\xF6tigt (MSDOS.SYS > 1024 Bytes).\r\n";
  for (char c = 'a'; c <= 's'; ++c) s += ";" + std::string(68, 'x') + c + "\r\n";
  return s + ";;;;;;\r\n";
}

class BootWindow : public testing::Test {
 protected:
  BootWindow() {
    saved_ = g_msdosSysPath;
    g_msdosSysPath = box.Path(L"MSDOS.SYS");
  }
  ~BootWindow() override {
    if (test::Attributes(g_msdosSysPath) != INVALID_FILE_ATTRIBUTES)
      ::SetFileAttributesW(g_msdosSysPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    g_msdosSysPath = saved_;
    SetStartupManagerOpener(nullptr);
  }
  void Plant(const std::string& options) {
    test::WriteWithAttributes(g_msdosSysPath, Msdos(options), kBootAttributes);
  }
  int Option(const wchar_t* key) { return ReadIniInt(g_msdosSysPath, L"Options", key, -1); }
  std::wstring Policies() const { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
  std::wstring Tips() const { return g_sys.CurrentVersionKey + L"Explorer\\Tips"; }

  // Opens the window, hands it to act and returns whether the driver acted.
  void Run(const std::function<void(HWND)>& act) {
    test::ModalDriver driver(L"Systemstart beschleunigen", act);
    OpenBootOptions(nullptr);
    ASSERT_TRUE(driver.Acted());
    EXPECT_FALSE(driver.ForcedClose());
  }

  test::Sandbox box;
  std::wstring saved_;
};

TEST_F(BootWindow, ShowsTheFileAndSavesEveryControlKeepingTheRestOfTheFile) {
  // No BootKeys (read default 1), no Network: seven entries.
  Plant("BootMulti=0\r\nBootGUI=1\r\nBootMenuDefault=4\r\nBootMenuDelay=3\r\nDoubleBuffer=1\r\n");
  const DWORD planted = test::Attributes(g_msdosSysPath);
  std::vector<std::wstring> entries;
  std::wstring selected;
  bool keysChecked = false, multiEnabledBefore = false, multiEnabledAfter = true;
  Run([&](HWND dlg) {
    entries = test::ComboItems(dlg, IDC_OB_DEFAULT);
    selected = test::ComboSelection(dlg, IDC_OB_DEFAULT);
    keysChecked = Checked(dlg, IDC_OB_KEYS);
    multiEnabledBefore = test::Enabled(dlg, IDC_OB_MULTI);
    Click(dlg, IDC_OB_MULTI);  // dual boot on
    Click(dlg, IDC_OB_KEYS);   // key wait off: the dual-boot box goes grey
    multiEnabledAfter = test::Enabled(dlg, IDC_OB_MULTI);
    Click(dlg, IDC_OB_DBLSPACE);
    Click(dlg, IDC_OB_TIPS);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(entries.size(), 7u);
  EXPECT_EQ(selected, L"4 = Einzelbestätigung");
  EXPECT_TRUE(keysChecked);
  EXPECT_TRUE(multiEnabledBefore);
  EXPECT_FALSE(multiEnabledAfter);
  EXPECT_TRUE(box.ui.shown.empty());

  // The dual-boot state is saved though its box is grey.
  struct Key { const wchar_t* key; int value; } keys[] = {
      {L"BootMenuDefault", 4}, {L"BootMenu", 0}, {L"BootMenuDelay", 3}, {L"BootKeys", 0},
      {L"BootDelay", 0},       {L"BootMulti", 1}, {L"BootGUI", 1},      {L"Logo", 0},
      {L"DBLSPACE", 0},        {L"DRVSPACE", 1},  {L"DoubleBuffer", 1}};
  for (const Key& k : keys) EXPECT_EQ(Option(k.key), k.value) << WideToUtf8(k.key);
  // Changed lines in place, new ones after the last key, comments and padding as they were.
  EXPECT_EQ(test::ReadFileBytes(g_msdosSysPath),
            Msdos("BootMulti=1\r\nBootGUI=1\r\nBootMenuDefault=4\r\nBootMenuDelay=3\r\nDoubleBuffer=1\r\n"
                  "BootMenu=0\r\nBootKeys=0\r\nBootDelay=0\r\nLogo=0\r\nDBLSPACE=0\r\nDRVSPACE=1\r\n"));
  EXPECT_EQ(test::Attributes(g_msdosSysPath), planted);
  EXPECT_EQ(test::Attributes(g_msdosSysPath) & kBootAttributes, kBootAttributes);
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Policies(), L"NoStartBanner"), test::Dword(0));
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Tips(), L"Show"), test::Dword(1));
}

TEST_F(BootWindow, MenuEntriesFollowTheNetworkKey) {
  struct Case { std::string options; size_t count; std::wstring selected; int saved; } cases[] = {
      {"Network=1\r\nBootMenuDefault=5\r\n", 8, L"5 = Einzelbestätigung", 5},
      {"Network=0\r\nBootMenuDefault=5\r\n", 7, L"5 = Nur Eingabeaufforderung", 5},
      {"BootMenuDefault=8\r\n", 7, L"", 8},  // beyond the list: selects nothing, kept in the file
      {"BootMenuDefault=0\r\n", 7, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Plant(c.options);
    size_t count = 0;
    std::wstring selected;
    Run([&](HWND dlg) {
      count = test::ComboItems(dlg, IDC_OB_DEFAULT).size();
      selected = test::ComboSelection(dlg, IDC_OB_DEFAULT);
      Click(dlg, IDOK);
    });
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(Option(L"BootMenuDefault"), c.saved);
  }
}

TEST_F(BootWindow, SpinButtonsAndPresets) {
  Plant("BootMenuDelay=3\r\nBootKeys=0\r\nLogo=1\r\nBootMenu=1\r\n");
  WriteRegValue(HKEY_CURRENT_USER, Tips(), L"Show", std::wstring(1, L'\1') + std::wstring(3, L'\0'), REG_BINARY);
  std::wstring down, up, fastMenuDelay, fastKeyDelay;
  bool multiEnabledLoaded = false, multiEnabledFast = false;
  Run([&](HWND dlg) {
    // Loading left the key-wait box unchecked, its first state: the dual-boot box stays enabled.
    multiEnabledLoaded = test::Enabled(dlg, IDC_OB_MULTI);
    auto spin = [&](int id, int delta) {
      NMUPDOWN n{};
      n.hdr.hwndFrom = ::GetDlgItem(dlg, id);
      n.hdr.idFrom = id;
      n.hdr.code = UDN_DELTAPOS;
      n.iDelta = delta;
      ::SendMessageW(dlg, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&n));
    };
    spin(IDC_OB_KEYSPIN, -1);  // at 0: a beep, still 0
    down = Text(dlg, IDC_OB_KEYDELAY);
    spin(IDC_OB_KEYSPIN, 1);
    spin(IDC_OB_KEYSPIN, 1);
    up = Text(dlg, IDC_OB_KEYDELAY);
    Click(dlg, IDC_OB_FAST);
    fastMenuDelay = Text(dlg, IDC_OB_MENUDELAY);
    fastKeyDelay = Text(dlg, IDC_OB_KEYDELAY);
    multiEnabledFast = test::Enabled(dlg, IDC_OB_MULTI);
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(multiEnabledLoaded);
  EXPECT_EQ(box.ui.beeps, 1);
  EXPECT_EQ(down, L"0");
  EXPECT_EQ(up, L"2");
  EXPECT_EQ(fastMenuDelay, L"3");  // "Schnell" leaves the menu delay alone
  EXPECT_EQ(fastKeyDelay, L"1");
  EXPECT_TRUE(multiEnabledFast);
  struct Key { const wchar_t* key; int value; } fast[] = {
      {L"BootMenuDefault", 1}, {L"BootMenu", 0}, {L"BootMenuDelay", 3}, {L"BootKeys", 1}, {L"BootDelay", 1},
      {L"BootMulti", 1},       {L"BootGUI", 1},  {L"Logo", 0},          {L"DBLSPACE", 1}, {L"DRVSPACE", 1}};
  for (const Key& k : fast) EXPECT_EQ(Option(k.key), k.value) << WideToUtf8(k.key);
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Policies(), L"NoStartBanner"), test::Dword(1));
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Tips(), L"Show"), test::Dword(1));  // untouched by presets

  Run([&](HWND dlg) {
    Click(dlg, IDC_OB_COMFORT);
    Click(dlg, IDC_OB_TIPS);
    Click(dlg, IDOK);
  });
  struct Key comfort[] = {{L"BootMenu", 1}, {L"BootMenuDelay", 5}, {L"BootDelay", 2}, {L"Logo", 1}};
  for (const Key& k : comfort) EXPECT_EQ(Option(k.key), k.value) << WideToUtf8(k.key);
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Policies(), L"NoStartBanner"), test::Dword(0));
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Tips(), L"Show"), test::Dword(0));
}

TEST_F(BootWindow, MissingOrUnwritableFileChangesNothing) {
  // Missing: the user is told, nothing is created, the registry stays as it was.
  std::vector<test::Shown> shown;
  Run([&](HWND dlg) {
    Click(dlg, IDOK);
    shown = box.ui.shown;
    Click(dlg, IDCANCEL);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(L"MSDOS.SYS wurde nicht gefunden"), std::wstring::npos);
  EXPECT_EQ(test::Attributes(g_msdosSysPath), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, Policies(), L"NoStartBanner"));

  // Held open by another program without sharing: not written, attributes back.
  Plant("BootGUI=1\r\n");
  const std::string before = test::ReadFileBytes(g_msdosSysPath);
  const DWORD planted = test::Attributes(g_msdosSysPath);
  HANDLE held = ::CreateFileW(g_msdosSysPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  box.ui.shown.clear();
  Run([&](HWND dlg) {
    Click(dlg, IDC_OB_GUI);
    Click(dlg, IDOK);
    shown = box.ui.shown;
    Click(dlg, IDCANCEL);
  });
  ::CloseHandle(held);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(L"kann nicht geschrieben werden"), std::wstring::npos);
  EXPECT_EQ(test::ReadFileBytes(g_msdosSysPath), before);
  EXPECT_EQ(test::Attributes(g_msdosSysPath), planted);
  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, Policies(), L"NoStartBanner"));
}

TEST_F(BootWindow, StartupProgramsButtonOpensWhatTheTopInstalled) {
  Plant("");
  Run([&](HWND dlg) {
    Click(dlg, IDC_OB_STARTUP);
    Click(dlg, IDCANCEL);
  });
  ASSERT_EQ(box.ui.shown.size(), 1u);  // not there yet
  int opened = 0;
  SetStartupManagerOpener([&] { ++opened; });
  Run([&](HWND dlg) {
    Click(dlg, IDC_OB_STARTUP);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(g_msdosSysPath), Msdos(""));  // Cancel writes nothing
}

}  // namespace
}  // namespace vx
