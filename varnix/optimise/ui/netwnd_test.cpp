// "Netzwerk/Internet optimieren" through its controls: the network settings
// written as they change, the browsers' directories with their contents, the
// cache deletion with backup and its undo, and the uninstall of a control.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/undo.h"
#include "varnix/optimise/netsettings.h"
#include "varnix/optimise/ui/optdriver_test.h"
#include "varnix/optimise/ui/optwindows.h"
#include "varnix/optimise/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

using test::Click;
using test::Text;
using test::Visible;

// Shown when there is neither a computer name nor a browser configuration to show.
constexpr wchar_t kNothing[] = L"Es wurde weder eine Netzwerk- noch eine Internet-Konfiguration gefunden!";
constexpr wchar_t kNameKey[] = L"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";

// The log session is reset on both construction and destruction, so no record leaks between tests.
// IsWindowsNT is false unless a test sets it, which keeps the log-on box available.
class NetWindow : public testing::Test {
 protected:
  NetWindow() {
    ResetLogSession();
    g_sys.IsWindowsNT = false;
    g_run.CurrentFunctionTitle = L"Netzwerk/Internet optimieren";
  }
  ~NetWindow() override { ResetLogSession(); }

  std::wstring Inet() const { return g_sys.CurrentVersionKey + L"Internet Settings"; }
  std::wstring Policies() const { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
  std::wstring RealModeNet() const { return g_sys.CurrentVersionKey + L"Network\\Real Mode Net"; }

  // The first browser's registry settings and directories.
  void PlantExplorer() {
    // All browser directories are placed inside the sandbox and registered under
    // HKEY_LOCAL_MACHINE.
    cache = box.Path(L"WINDOWS\\Temporary Internet Files");
    history = box.Path(L"WINDOWS\\History");
    controls = box.Path(L"WINDOWS\\Downloaded Program Files");
    WriteRegValue(HKEY_LOCAL_MACHINE, Inet() + L"\\Cache\\Paths", L"Directory", cache, REG_SZ);
    WriteRegValue(HKEY_LOCAL_MACHINE, Inet() + L"\\Url History", L"Directory", history, REG_SZ);
    WriteRegValue(HKEY_LOCAL_MACHINE, Inet(), L"ActiveXCache", controls, REG_SZ);
    // The cache holds 3 directories and 4 files of 5000 + 700 + 6 + 300 = 6006 bytes, which gives
    // the description "3 Verzeichnisse, 4 Dateien, 6.006 Bytes".
    test::Plant(cache, {{L"Cache1\\seite.htm", test::Noise(5000, 1)},
                        {L"Cache2\\bild.gif", test::Noise(700, 2)},
                        {L"Cache3\\a.css", "body{}"},
                        {L"index.dat", test::Noise(300, 3)}});
    // The history holds only empty subdirectories, so its frame stays hidden and the "no history"
    // note shows.
    test::MakeDirs(history + L"\\Today");
    test::MakeDirs(history + L"\\History.IE5");
    // Only the .ocx and .DLL files appear in the control list, as "A.ocx" then "b.DLL"; the text
    // file is left out.
    test::Plant(controls, {{L"b.DLL", "MZ"}, {L"A.ocx", "MZ"}, {L"liesmich.txt", "x"}});
  }
  // The second browser with user "gast".
  void PlantNavigator() {
    // CurrentUser names "gast", and that user's DirRoot gives the cache directory navRoot +
    // "\\Cache".
    navRoot = box.Path(L"Programme\\Netscape\\Users\\gast");
    plugins = box.Path(L"Programme\\Netscape\\Program\\Plugins");
    const std::wstring nav = L"Software\\Netscape\\Netscape Navigator";
    WriteRegValue(HKEY_LOCAL_MACHINE, nav + L"\\Users", L"CurrentUser", L"gast", REG_SZ);
    WriteRegValue(HKEY_LOCAL_MACHINE, nav + L"\\Users\\gast", L"DirRoot", navRoot, REG_SZ);
    // CurrentVersion picks the version subkey that holds the plugin directory and is also shown in
    // the browser name "Netscape Navigator 4.5 (de)".
    WriteRegValue(HKEY_LOCAL_MACHINE, nav, L"CurrentVersion", L"4.5 (de)", REG_SZ);
    WriteRegValue(HKEY_LOCAL_MACHINE, nav + L"\\4.5 (de)\\Main", L"Plugins Directory", plugins, REG_SZ);
    test::Plant(navRoot, {{L"Cache\\M0001.htm", "<html>"}});
    test::Plant(plugins, {{L"npaudio.dll", "MZ"}});
  }

  // Returns what OpenNetSettings returns: true when the window was closed by uninstalling a
  // control. EXPECT rather than ASSERT is used because this helper returns a value.
  bool Run(const std::function<void(HWND)>& act) {
    test::ModalDriver driver(L"Netzwerk/Internet optimieren", act);
    const bool uninstall = OpenNetSettings(nullptr);
    EXPECT_TRUE(driver.Acted());
    EXPECT_FALSE(driver.ForcedClose());
    return uninstall;
  }

  test::Sandbox box;
  std::wstring cache, history, controls, navRoot, plugins;
};

// Collects a list box's entries in display order through LB_GETCOUNT and LB_GETTEXT.
std::vector<std::wstring> ListItems(HWND dlg, int id) {
  std::vector<std::wstring> items;
  const auto n = ::SendDlgItemMessageW(dlg, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[MAX_PATH] = L"";
    ::SendDlgItemMessageW(dlg, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    items.push_back(buf);
  }
  return items;
}

// The note appears once on opening and again on Refresh, so two messages are recorded in all.
TEST_F(NetWindow, NothingFoundIsToldOnOpeningAndOnEveryRefresh) {
  bool inet = true;
  size_t afterOpen = 0;
  Run([&](HWND dlg) {
    inet = Visible(dlg, IDC_ON_INETFRAME) || Visible(dlg, IDC_ON_CACHEFRAME) || Visible(dlg, IDC_ON_NOCACHE);
    afterOpen = box.ui.shown.size();
    Click(dlg, IDC_ON_REFRESH);
    Click(dlg, IDOK);
  });
  EXPECT_FALSE(inet);
  EXPECT_EQ(afterOpen, 1u);
  ASSERT_EQ(box.ui.shown.size(), 2u);
  for (const test::Shown& s : box.ui.shown) {
    EXPECT_EQ(s.text, kNothing);
    EXPECT_EQ(s.title, L"Nichts gefunden");
  }
}

// Three subdirectories plus 1000 loose files: 1 + 1 + 1 + 1000 = 1003 files and 3,000,000 + 1 + 1
// + 3000 = 3,003,002 bytes, grouped with dots. A directory without subdirectories drops the
// directory count, and a missing or empty path gives the "not found" text and a file count of 0.
TEST_F(NetWindow, DirectoryDescriptionsUseGermanDigitGrouping) {
  const std::wstring big = box.Path(L"Gross");
  test::Plant(big, {{L"eins\\riesig.bin", std::string(3'000'000, 'x')}, {L"zwei\\a", "1"}, {L"drei\\b", "2"}});
  for (int i = 0; i < 1000; ++i) test::WriteFileBytes(big + L"\\f" + std::to_wstring(i) + L".txt", "abc");
  long long files = 0;
  const std::wstring text = DirDescription(big, &files);
  EXPECT_TRUE(text.starts_with(L"3 Verzeichnisse, 1.003 Dateien, 3.003.002 Bytes, belegt ")) << WideToUtf8(text);
  EXPECT_EQ(files, 1003);
  const std::wstring flat = box.Path(L"Flach");
  test::Plant(flat, {{L"x.txt", "12345"}});
  EXPECT_TRUE(DirDescription(flat).starts_with(L"1 Dateien, 5 Bytes, belegt ")) << WideToUtf8(DirDescription(flat));
  EXPECT_EQ(DirDescription(box.Path(L"fehlt"), &files), L"** Nicht gefunden **");
  EXPECT_EQ(files, 0);
  EXPECT_EQ(DirDescription(L""), L"** Nicht gefunden **");
}

// The whole directory is quoted as one argument, "/root," included. A trailing backslash is
// dropped, and a drive root "D:\\" becomes "D:\\.".
TEST_F(NetWindow, ExplorerIsStartedFromTheWindowsDirectoryOnTheQuotedDirectory) {
  g_sys.WindowsDir = L"C:\\WINDOWS";
  struct Case { const wchar_t *dir, *command; } cases[] = {
      {L"C:\\WINDOWS\\History", L"\"C:\\WINDOWS\\Explorer.exe\" \"C:\\WINDOWS\\History\""},
      {L"C:\\Temporary Internet Files /root,C:\\Cache\\",
       L"\"C:\\WINDOWS\\Explorer.exe\" \"C:\\Temporary Internet Files /root,C:\\Cache\""},
      {L"D:\\", L"\"C:\\WINDOWS\\Explorer.exe\" \"D:\\.\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExplorerCommandLine(c.dir), c.command);
}

// With one browser, the combo has a single entry and is disabled.
TEST_F(NetWindow, ExplorerOnlyShowsItsDirectoriesAndUninstallsAControl) {
  PlantExplorer();
  WriteRegValue(HKEY_LOCAL_MACHINE, kNameKey, L"ComputerName", L"BUERO", REG_SZ);
  std::vector<std::wstring> browsers, files;
  bool listEnabled = true, historyShown = true, noHistory = false, cacheShown = false, uninstallEnabled = false;
  std::wstring cacheLine, cacheDesc, frameTitle;
  const bool uninstall = Run([&](HWND dlg) {
    browsers = test::ComboItems(dlg, IDC_ON_BROWSER);
    listEnabled = test::Enabled(dlg, IDC_ON_BROWSER);
    cacheShown = Visible(dlg, IDC_ON_CACHEFRAME) && !Visible(dlg, IDC_ON_NOCACHE);
    cacheLine = Text(dlg, IDC_ON_CACHEDIR);
    cacheDesc = Text(dlg, IDC_ON_CACHEDESC);
    historyShown = Visible(dlg, IDC_ON_HISTFRAME);  // only empty subdirectories
    noHistory = Visible(dlg, IDC_ON_NOHIST);
    frameTitle = Text(dlg, IDC_ON_CTLFRAME);
    files = ListItems(dlg, IDC_ON_CTLLIST);
    uninstallEnabled = test::Enabled(dlg, IDC_ON_UNINSTALL) && test::Enabled(dlg, IDC_ON_FILEINFO);
    ::SendDlgItemMessageW(dlg, IDC_ON_CTLLIST, LB_SETCURSEL, 1, 0);
    Click(dlg, IDC_ON_UNINSTALL);
  });
  EXPECT_EQ(browsers, std::vector<std::wstring>{L"Microsoft Internet Explorer"});
  EXPECT_FALSE(listEnabled);
  EXPECT_TRUE(cacheShown);
  EXPECT_EQ(cacheLine, cache);
  EXPECT_TRUE(cacheDesc.starts_with(L"3 Verzeichnisse, 4 Dateien, 6.006 Bytes, belegt ")) << WideToUtf8(cacheDesc);
  EXPECT_FALSE(historyShown);
  EXPECT_TRUE(noHistory);
  EXPECT_EQ(frameTitle, L"ActiveX-Cache:");
  EXPECT_EQ(files, (std::vector<std::wstring>{L"A.ocx", L"b.DLL"}));
  EXPECT_TRUE(uninstallEnabled);
  EXPECT_TRUE(uninstall);
  EXPECT_EQ(g_run.TargetPath, controls + L"\\b.DLL");
  EXPECT_FALSE(g_run.TargetIsDirectory);
  EXPECT_TRUE(box.ui.shown.empty());
}

TEST_F(NetWindow, NavigatorHasNoHistoryAndShowsItsPlugins) {
  PlantExplorer();
  PlantNavigator();
  // One file in the history makes its frame visible for the first browser.
  test::WriteFileBytes(history + L"\\Today\\index.dat", "x");  // the first browser's history now counts
  bool enabled = false, ieHistory = false, navHistory = true, navNoHistory = false;
  std::wstring navCache, frame, listTitle;
  std::vector<std::wstring> browsers, files;
  Run([&](HWND dlg) {
    browsers = test::ComboItems(dlg, IDC_ON_BROWSER);
    enabled = test::Enabled(dlg, IDC_ON_BROWSER);
    ieHistory = Visible(dlg, IDC_ON_HISTFRAME);
    // Switching to the second browser hides the history frame and relabels the list for plugins.
    test::ChooseCombo(dlg, IDC_ON_BROWSER, 1);
    navHistory = Visible(dlg, IDC_ON_HISTFRAME);
    navNoHistory = Visible(dlg, IDC_ON_NOHIST);
    navCache = Text(dlg, IDC_ON_CACHEDIR);
    frame = Text(dlg, IDC_ON_CTLFRAME);
    listTitle = Text(dlg, IDC_ON_CTLLISTTITLE);
    files = ListItems(dlg, IDC_ON_CTLLIST);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(browsers, (std::vector<std::wstring>{L"Microsoft Internet Explorer", L"Netscape Navigator 4.5 (de)"}));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(ieHistory);
  EXPECT_FALSE(navHistory);
  EXPECT_TRUE(navNoHistory);
  EXPECT_EQ(navCache, navRoot + L"\\Cache");
  EXPECT_EQ(frame, L"Plugins:");
  EXPECT_EQ(listTitle, L"Enthaltene Plugins:");
  EXPECT_EQ(files, std::vector<std::wstring>{L"npaudio.dll"});
}

// The log-on box loads ticked because the value exists, though its data is 0. Unticking deletes
// the value, and ticking again writes DWORD 0.
TEST_F(NetWindow, NetworkSettingsAreWrittenAsTheyChange) {
  WriteRegValue(HKEY_LOCAL_MACHINE, kNameKey, L"ComputerName", L"", REG_SZ);
  WriteRegValue(HKEY_LOCAL_MACHINE, RealModeNet(), L"AutoLogon", L"0", REG_DWORD);
  bool logonShown = false, noteShown = false;
  std::wstring field;
  std::vector<std::wstring> written;
  Run([&](HWND dlg) {
    logonShown = test::Checked(dlg, IDC_ON_AUTOLOGON);
    noteShown = Visible(dlg, IDC_ON_LOGONNOTE);
    box.ui.shown.clear();  // neither name nor browser: the "nothing found" note
    HWND edit = ::GetDlgItem(dlg, IDC_ON_NAME);
    // Each typed character is written to the registry at once, in upper case, so "büro-ä" leaves
    // one growing value per keystroke.
    for (wchar_t c : std::wstring(L"büro-ä")) {
      ::SendMessageW(edit, WM_CHAR, c, 1);
      written.push_back(ReadRegValue(HKEY_LOCAL_MACHINE, kNameKey, L"ComputerName", L""));
    }
    field = Text(dlg, IDC_ON_NAME);
    Click(dlg, IDC_ON_AUTOLOGON);  // off: removed
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(logonShown);
  EXPECT_TRUE(noteShown);
  EXPECT_EQ(field, L"BÜRO-Ä");
  EXPECT_EQ(written, (std::vector<std::wstring>{L"B", L"BÜ", L"BÜR", L"BÜRO", L"BÜRO-", L"BÜRO-Ä"}));
  EXPECT_FALSE(ReadRegValueData(HKEY_LOCAL_MACHINE, RealModeNet(), L"AutoLogon"));
  EXPECT_FALSE(LogExists());  // the log-on switch leaves no record
  ASSERT_EQ(box.ui.shown.size(), 1u);  // the name changed: the hint
  EXPECT_EQ(box.ui.shown[0].title, L"Hinweis");

  // Icon off and on again, log-on on: no hint; NoNetHood ends at 0, AutoLogon is DWORD 0.
  box.ui.shown.clear();
  // The first click writes NoNetHood 1 at once, and the second writes 0. The computer name is
  // unchanged, so no hint follows.
  Run([&](HWND dlg) {
    Click(dlg, IDC_ON_NETHOOD);
    EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Policies(), L"NoNetHood"), test::Dword(1));
    Click(dlg, IDC_ON_NETHOOD);
    Click(dlg, IDC_ON_AUTOLOGON);
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(box.ui.shown.empty());
  EXPECT_EQ(test::RegBytes(HKEY_CURRENT_USER, Policies(), L"NoNetHood"), test::Dword(0));
  const auto logon = ReadRegValueData(HKEY_LOCAL_MACHINE, RealModeNet(), L"AutoLogon");
  ASSERT_TRUE(logon);
  EXPECT_EQ(logon->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(logon->bytes, test::Dword(0));

  // NT has no log-on box.
  g_sys.IsWindowsNT = true;
  // With IsWindowsNT set, neither the log-on box nor its note is visible.
  Run([&](HWND dlg) {
    logonShown = Visible(dlg, IDC_ON_AUTOLOGON) || Visible(dlg, IDC_ON_LOGONNOTE);
    Click(dlg, IDOK);
  });
  EXPECT_FALSE(logonShown);
}

// DoBackUp is 0, but the planned confirmation ticks the backup box for this one deletion.
// Afterwards the setting is back to 0, and the log holds a "PD=" line for the backup.
TEST_F(NetWindow, CacheDeletionIsBackedUpAndUndone) {
  PlantExplorer();
  g_settings.DoBackUp = 0;
  // The cache tree is taken before deleting so it can be compared with the restored tree after the
  // undo.
  const test::TreeSnap before = test::SnapshotTree(cache);
  box.ui.AnswerConfirm(true, L"", 1);  // backup box ticked for this deletion
  Run([&](HWND dlg) {
    Click(dlg, IDC_ON_CACHEDEL);
    Click(dlg, IDOK);
  });
  ASSERT_EQ(box.ui.confirmations.size(), 1u);
  EXPECT_EQ(box.ui.confirmations[0].message,
            L"Der gesamte Internet-Cache in\r\n" + cache + L"\r\nwird gelöscht!\r\nSind Sie sicher?");
  EXPECT_EQ(box.ui.confirmations[0].caption, L"Internet-Cache löschen");
  EXPECT_EQ(box.ui.confirmations[0].buttonText, L"&Löschen!");
  EXPECT_FALSE(DirExists(cache));
  EXPECT_EQ(g_settings.DoBackUp, 0);  // back to what it was
  bool recorded = false;
  for (const std::wstring& line : ReadLog().lines) recorded = recorded || line.starts_with(L"PD=");
  EXPECT_TRUE(recorded);

  // The undo asks for its own confirmation, which is answered with yes here.
  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  // An empty difference list means the undo restored every file and directory of the cache as it
  // was.
  EXPECT_EQ(test::TreeDifferences(before, test::SnapshotTree(cache)), std::vector<std::string>{});
}

}  // namespace
}  // namespace vx
