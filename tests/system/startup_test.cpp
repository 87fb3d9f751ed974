// Varnix.exe as a user starts it: command-line switches, the missing protected
// file list, the main window and the settings written when it closes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/uidriver.h"
#include "varnix/app/ui/resource.h"
#include "varnix/shell/cmdline.h"

namespace vx {
namespace {

// Each test gets its own temporary directory holding copies of Varnix.exe and EXCLUDES.LST.
// Varnix.INI is looked for next to that copy, so a test can tell whether the run wrote settings.
class VarnixStart : public ::testing::Test {
 protected:
  // FALSE lets CopyFileW overwrite an existing file. Only these two files are copied; the test of
  // the missing list deletes EXCLUDES.LST again before starting the program.
  void SetUp() override {
    ASSERT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\Varnix.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\EXCLUDES.LST").c_str(),
                            (dir / L"EXCLUDES.LST").c_str(), FALSE));
  }
  // Expects a message box with that title and text, presses OK.
  void ExpectBox(test::Program& p, const std::wstring& title, const std::wstring& text) {
    // The class "#32770" restricts the search to dialog windows, so a main window that happens to
    // carry the same title is not taken for the box. A failing ASSERT here leaves only this
    // helper, not the calling test.
    HWND box = test::WaitForWindow(p.Pid(), title, L"#32770");
    ASSERT_NE(box, nullptr) << "no box " << WideToUtf8(title);
    EXPECT_EQ(test::MessageBoxText(box), text);
    test::PressButton(box, IDOK);
  }
  std::wstring Ini() const { return dir / L"Varnix.INI"; }
  bool IniExists() const { return ::GetFileAttributesW(Ini().c_str()) != INVALID_FILE_ATTRIBUTES; }

  // dir must stay declared before exe: members are initialised in declaration order, and exe is
  // built from dir.
  test::TempDir dir;
  std::wstring exe = dir / L"Varnix.exe";
};

// Each argument string gets a fresh process. The Program destructor at the end of every pass kills
// a process that is still running, so one pass cannot leak into the next.
TEST_F(VarnixStart, UnknownSwitchShowsTheSwitchListAndEndsWithoutWriting) {
  for (const wchar_t* args : {L"/?", L"/x", L"/q irgendwas"}) {
    test::Program p(exe, args);
    ExpectBox(p, L"Ungültiger Parameter", SwitchListText());
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_FALSE(IniExists()) << "ending from a switch writes no settings";
  }
}

// The result of DeleteFileW is not checked; the expected box text names the full path of the list
// between CR LF pairs.
TEST_F(VarnixStart, MissingProtectedFileListEndsTheProgram) {
  ::DeleteFileW((dir / L"EXCLUDES.LST").c_str());
  test::Program p(exe, L"");
  ExpectBox(p, L"Installationsfehler!",
            L"Datei\r\n" + (dir / L"EXCLUDES.LST") + L"\r\nnicht gefunden!");
  // Only requires that the process ended within the default 20 seconds; the exit code is left open
  // here.
  EXPECT_NE(p.Wait(), -1);
  EXPECT_FALSE(IniExists());
}

// The argument carries no extension: the message shows that ".VXR" is appended to the given name
// before loading.
TEST_F(VarnixStart, MissingResultFileIsReported) {
  test::Program p(exe, L"/E " + (dir / L"fehlt"));
  ExpectBox(p, L"Fehler!", L"Ungültige Ergebnisdatei:\r\n" + (dir / L"fehlt.VXR"));
  EXPECT_EQ(p.Wait(), 0);
}

// A result file of one kind-1 entry, written byte by byte in the ".VXR" layout:
// "SR1", upper bound (int16), then per entry the kind, five texts (int16 length +
// Windows-1252 bytes), four int32 and four flag bytes.
std::string OneEntryResultFile() {
  std::string b = "SR1";
  // Writes v little-endian, low byte first: i32(1234) appends D2 04 00 00 because 1234 is 0x04D2.
  auto le = [&](int v, int bytes) {
    for (int k = 0; k < bytes; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  auto i16 = [&](int v) { le(v, 2); };
  auto i32 = [&](int v) { le(v, 4); };
  // An empty text becomes just two zero length bytes.
  auto text = [&](const std::string& t) { i16(static_cast<int>(t.size())); b += t; };
  // Upper bound 0 means a single entry, index 0.
  i16(0);
  b.push_back(1);
  text("Textdatei");
  text("liesmich.txt");
  text("C:\\Programme\\Alt");
  text("");
  text("");
  i32(1234);
  i32(4096);
  i32(0);
  i32(0);
  // The length 4 is given explicitly because the literal starts with a zero byte, which would
  // otherwise end the string at once.
  b += std::string("\x00\x01\x00\x01", 4);  // green, marked, no system flag, shown
  return b;
}

TEST_F(VarnixStart, ResultFileOpensTheResultWindowAndClosingItEndsTheProgram) {
  test::WriteFileBytes(dir / L"Alt.VXR", OneEntryResultFile());
  test::Program p(exe, L"/E " + (dir / L"Alt"));
  HWND window = test::WaitForWindow(p.Pid(), L"Suchergebnisse zu: Alt.VXR");
  ASSERT_NE(window, nullptr);
  // The short 200 ms wait keeps the test fast. It only shows that no main window appeared within
  // that time.
  EXPECT_EQ(test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain", 200), nullptr)
      << "the main window stays hidden";
  ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(p.Wait(), 0);
}

TEST_F(VarnixStart, UsageSwitchOpensTheDirectoryInfoAndClosingItEndsTheProgram) {
  test::MakeDirs(dir / L"Daten");
  test::WriteFileBytes(dir / L"Daten\\eins.txt", "x");
  // As the Explorer verb "&Belegung..." starts it.
  test::Program p(exe, L"/B \"" + (dir / L"Daten") + L"\"");
  HWND window = test::WaitForWindow(p.Pid(), L"Varnix Verzeichnis-Info");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain", 200), nullptr)
      << "the main window stays hidden";
  ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(p.Wait(), 0);
  EXPECT_FALSE(IniExists()) << "ending from a switch writes no settings";
}

TEST_F(VarnixStart, InvalidUninstallPathStillOpensTheMainWindow) {
  test::Program p(exe, L"/D " + (dir / L"gibt es nicht"));
  ExpectBox(p, L"Ungültiger Aufruf-Parameter!",
            L"Ungültiger Datei-/Verzeichnisname:\r\n" + (dir / L"gibt es nicht"));
  HWND main = test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain");
  ASSERT_NE(main, nullptr);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);
}

TEST_F(VarnixStart, MainWindowWritesEverySettingWhenItCloses) {
  // A stored X far beyond the right edge puts the window flush with it.
  WriteIniString(Ini(), L"Varnix", L"X", L"999999");
  WriteIniString(Ini(), L"Varnix", L"Y", L"-30");
  test::Program p(exe, L"kein_skript_da");  // a remainder naming nothing opens the window
  HWND main = test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain");
  ASSERT_NE(main, nullptr);
  RECT r{};
  ::GetWindowRect(main, &r);
  // With X far beyond the screen, the window's right edge is expected to equal the screen width.
  EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.top, -2) << "negative positions are kept (-30 twips = -2 pixels)";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);

  // "<fehlt>" is a sentinel that no written value equals, so any key missing from the file fails
  // by name.
  for (const wchar_t* key : {L"BackupPath", L"ZIPBackup", L"ArchivPath", L"DoBackUp", L"ShowWelcome",
                             L"NoSettingsDialog", L"ShowPattern", L"Schriftmuster", L"Talk",
                             L"TouchSound", L"Assistent", L"SavePos", L"X", L"Y"})
    EXPECT_NE(ReadIniString(Ini(), L"Varnix", key, L"<fehlt>"), L"<fehlt>") << WideToUtf8(key);
  // The backup path is expected under the program directory, with a trailing backslash.
  EXPECT_EQ(ReadIniString(Ini(), L"Varnix", L"BackupPath", L""), dir / L"BACKUP\\");
  EXPECT_EQ(ReadIniString(Ini(), L"Varnix", L"Schriftmuster", L""), L"ABCabc äöüß");
  EXPECT_EQ(ReadIniString(Ini(), L"Varnix", L"Talk", L""), L"0") << "no TLK*.WAV here";
}

TEST_F(VarnixStart, TabsAnswerTheKeyboardThroughTheProgramsLoop) {
  test::Program p(exe, L"");
  HWND main = test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain");
  ASSERT_NE(main, nullptr);
  // GetDlgItem works across processes because a window handle is system-wide.
  HWND tabs = ::GetDlgItem(main, IDC_MAIN_TABS);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0) << "the welcome page first";
  // Alt + "u" as the keyboard delivers it: posted, so that it passes the loop.
  ::PostMessageW(tabs, WM_SYSCHAR, L'u', 1 << 29);
  ::PostMessageW(tabs, WM_SYSCHAR, L'd', 1 << 29);
  // Polls up to 100 times 50 ms, that is 5 seconds, and stops as soon as tab 5 is selected,
  // because the posted keys are handled asynchronously.
  LRESULT selected = -1;
  for (int i = 0; i < 100 && selected != 5; ++i) {
    ::Sleep(50);
    selected = ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
  }
  EXPECT_EQ(selected, 5) << "\"&Dienste\" after \"A&ufräumen\"";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);
}

TEST_F(VarnixStart, UninstallPathStartsTheRemovalBeforeTheMainWindowShows) {
  test::MakeDirs(dir / L"Alte Anwendung");
  // NoSettingsDialog is written as 0 so that the removal shows its settings window instead of
  // skipping it.
  WriteIniString(Ini(), L"Varnix", L"NoSettingsDialog", L"0");
  test::Program p(exe, L"/D \"" + (dir / L"Alte Anwendung") + L"\"");
  // The removal ("löschen") asks for the scan settings first; cancelling them
  // stops it.
  HWND settings = test::WaitForWindow(p.Pid(), L"löschen: Einstellungen wählen");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain", 200), nullptr);
  ::PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
  HWND main = test::WaitForWindow(p.Pid(), L"Varnix", L"VarnixMain");
  ASSERT_NE(main, nullptr) << "after the function the main window opens";
  // After the cancelled removal the test expects the main window to be enabled, that is, not left
  // disabled by the function.
  EXPECT_TRUE(::IsWindowEnabled(main));
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);
}

}  // namespace
}  // namespace vx
