/*
 * Tests of the application scan, run in a sandbox. Each test sets the RunState fields and the
 * reference roots and builds what the scan should find or skip: generated programs with import
 * tables, text files, shortcuts or registry values. It then runs ScanApplication or
 * AddAssociationEntries and compares the result-list entries by kind. The fixture resets the
 * shared globals when it is built and again when it is torn down, so no test sees another's roots,
 * exclusions, libraries or results. Message answers are queued on the sandbox UI, which also
 * records the messages and progress events shown.
 */
#include "varnix/apps/appscan.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/exegen.h"
#include "tests/support/sandbox.h"
#include "varnix/apps/shelllink.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using test::MakePe;
using test::PeSpec;

// Returns the bytes of a program file whose import table lists exactly these module names; the
// tests use it for executables and libraries alike.
std::string Program(std::vector<std::string> modules) {
  PeSpec spec;
  spec.modules = std::move(modules);
  return MakePe(spec);
}

// A sandbox with an application directory Prog\App, another application
// Prog\Other and the Windows and system directories of the sandbox; the
// reference walk covers the sandbox only.
class AppScanTest : public ::testing::Test {
 protected:
  AppScanTest() {
    app = sb.Path(L"Prog\\App");
    test::MakeDirs(app + L"\\Sub");
    test::MakeDirs(sb.Path(L"Prog\\Other"));
    g_referenceRoots = {sb.dir.Path()};
    g_excludedDirs.clear();
    // kernel32 is excluded here, which is why the expected library lists below never contain it
    // although app.exe and priv.dll import it.
    g_sys.ExcludedSystemFiles = {L"kernel32"};
    g_run.FunctionState = 0;
    g_run.CurrentFunctionTitle = L"löschen";
    g_run.TargetPath = app;
    g_run.TargetIsDirectory = true;
    ClearResult();
    ::CoInitialize(nullptr);  // shortcuts
  }
  // Clearing the roots afterwards makes a later scan fall back to every fixed drive rather than a
  // sandbox that no longer exists.
  ~AppScanTest() override {
    ::CoUninitialize();
    g_referenceRoots.clear();
    g_appLibraries.clear();
    ClearResult();
  }
  void Sys(const std::wstring& name, std::vector<std::string> modules) {
    test::WriteFileBytes(JoinSys(name), Program(std::move(modules)));
  }
  std::wstring JoinSys(const std::wstring& name) { return g_sys.SystemDir + L"\\" + name; }
  // The names are sorted so that the comparisons do not depend on the order in which the scan adds
  // entries.
  std::vector<std::wstring> Names(int kind) {
    std::vector<std::wstring> out;
    for (const ResultEntry& e : g_result)
      if (e.Kind == kind) out.push_back(e.Name);
    std::sort(out.begin(), out.end());
    return out;
  }

  test::Sandbox sb;
  std::wstring app;
};

// Every refused case shows exactly two messages, one from each check. The first message must be
// the stop box, and for drives and the program's own directory its text must start as given. A
// trailing backslash on the Windows directory is still refused, while a directory below it is
// accepted.
TEST_F(AppScanTest, RefusalRules) {
  g_sys.ProgramDir = sb.Path(L"Varnix");
  struct Case {
    std::wstring path;
    bool refused;
    const wchar_t* messageStart;
  } cases[] = {
      {L"C:\\", true, L"C:\\\r\nkann nicht"},
      {L"d:", true, L"d:\r\nkann nicht"},
      {g_sys.WindowsDir + L"\\", true, nullptr},
      {g_sys.SystemDir, true, nullptr},
      {g_sys.StartMenuDir, true, nullptr},
      {g_sys.DesktopDir, true, nullptr},
      {sb.dir.Path(), true, nullptr},  // holds the Windows directory
      {g_sys.ProgramDir, true, L"Varnix kann sich nicht selbst deinstallieren!"},
      {g_sys.WindowsDir + L"\\Eigene", false, nullptr},
      {app, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    sb.ui.shown.clear();
    // The two checks report opposite senses: CheckApplicationTarget returns true for an accepted
    // target, IsProtectedTarget returns true for a refused one.
    EXPECT_EQ(CheckApplicationTarget(c.path), !c.refused);
    EXPECT_EQ(IsProtectedTarget(c.path), c.refused);
    if (c.refused) {
      ASSERT_EQ(sb.ui.shown.size(), 2u);
      EXPECT_EQ(sb.ui.shown[0].title, L"Ungültige Auswahl");
      EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Stop);
      if (c.messageStart) {
        EXPECT_TRUE(sb.ui.shown[0].text.starts_with(c.messageStart));
      }
    }
  }
  // An excluded directory: the user decides.
  g_excludedDirs = {L"\\Prog\\"};
  sb.ui.AnswerMessage(MsgResult::No).AnswerMessage(MsgResult::Yes);
  EXPECT_FALSE(CheckApplicationTarget(app));
  EXPECT_TRUE(CheckApplicationTarget(app));
  EXPECT_EQ(sb.ui.shown.back().title, L"Hinweis");
}

// app.exe imports app1, shared and priv. priv.dll lives in the application's own Sub folder, so it
// is not a system library. app1.dll brings in deep.dll, and only the application uses either of
// them. other.exe keeps shared.dll, and unused.dll is imported by nobody, so it is not listed.
// app.INI in the Windows directory is listed although its content does not name the path.
TEST_F(AppScanTest, LibrariesOnlyTheApplicationUses) {
  test::WriteFileBytes(app + L"\\app.exe", Program({"KERNEL32.dll", "APP1.DLL", "shared.dll", "priv.dll"}));
  test::WriteFileBytes(app + L"\\Sub\\priv.dll", Program({"kernel32.dll"}));
  Sys(L"app1.dll", {"deep.dll"});  // imported only by the application's library
  Sys(L"deep.dll", {});
  Sys(L"shared.dll", {});
  Sys(L"kernel32.dll", {});
  Sys(L"unused.dll", {});
  test::WriteFileBytes(sb.Path(L"Prog\\Other\\other.exe"), Program({"shared.dll"}));
  test::WriteFileBytes(g_sys.WindowsDir + L"\\app.INI", "[x]\r\n");
  ScanApplication();
  ASSERT_FALSE(g_run.CancelRequested);
  ASSERT_FALSE(g_result.empty());
  EXPECT_EQ(g_result[0].Kind, kKindDirectory);
  EXPECT_EQ(g_result[0].Descr, L"Zu löschendes Verzeichnis");
  EXPECT_EQ(Names(kKindLibrary), (std::vector<std::wstring>{L"app1.dll", L"deep.dll"}));
  EXPECT_EQ(Names(kKindIniFile), std::vector<std::wstring>{L"app.INI"});

  // Another program importing the application's library keeps it, and with
  // it what that library imports.
  test::WriteFileBytes(sb.Path(L"Prog\\Other\\other.exe"), Program({"app1.dll"}));
  // Now app1.dll is needed by another program, so app1 and deep drop out, and shared.dll, no
  // longer imported elsewhere, becomes the application's.
  ScanApplication();
  EXPECT_EQ(Names(kKindLibrary), std::vector<std::wstring>{L"shared.dll"});

  // A program whose imports cannot be read might need any of them.
  std::string damaged = Program({"x.dll"});
  // Cutting the file to 0x300 bytes leaves its import table unreadable.
  damaged.resize(0x300);
  test::WriteFileBytes(sb.Path(L"Prog\\Other\\other.exe"), damaged);
  ScanApplication();
  EXPECT_TRUE(Names(kKindLibrary).empty());

  // Deleting one program: the program itself is not "another program".
  test::WriteFileBytes(sb.Path(L"Prog\\Other\\other.exe"), Program({"shared.dll"}));
  // With a single program as target, the first entry is that file, given the library kind and the
  // application description.
  g_run.TargetPath = app + L"\\app.exe";
  g_run.TargetIsDirectory = false;
  ScanApplication();
  ASSERT_FALSE(g_result.empty());
  EXPECT_EQ(g_result[0].Kind, kKindLibrary);  // the program file itself
  EXPECT_EQ(g_result[0].Descr, L"Zu löschende Anwendung");
  EXPECT_EQ(Names(kKindLibrary), (std::vector<std::wstring>{L"app.exe", L"app1.dll", L"deep.dll"}));
}

TEST_F(AppScanTest, TextFilesWinIniAndShortcuts) {
  const std::wstring other = sb.Path(L"Prog\\AppTwo");
  test::MakeDirs(other);
  // Text-file rules: only.bat names nothing but the application and is listed whole. mixed.bat
  // also names a foreign path, so it is not listed whole. start.bat holds no path, and two.bat
  // points into AppTwo. AppTwo's path starts with the application's path as a string, so two.bat
  // and Two.lnk check that such a mere prefix is not a match.
  test::WriteFileBytes(sb.Path(L"Prog\\start.bat"), "@echo off\r\n" + std::string("CD ") +
                                                        "X\r\n");  // no path at all: no candidate
  // Each wide character is narrowed to one byte, so the files hold the paths as single-byte text.
  const std::string a(app.begin(), app.end());
  const std::string o(other.begin(), other.end());
  test::WriteFileBytes(sb.Path(L"Prog\\only.bat"), "@echo off\r\n" + a + "\\app.exe /x\r\n");
  test::WriteFileBytes(sb.Path(L"Prog\\mixed.bat"), a + "\\app.exe\r\nC:\\DOS\\mouse.com\r\n");
  test::WriteFileBytes(sb.Path(L"Prog\\two.bat"), o + "\\two.exe\r\n");  // another application
  test::WriteFileBytes(app + L"\\inside.ini", "[x]\r\np=" + a + "\r\n");
  test::WriteFileBytes(g_sys.WindowsDir + L"\\WIN.INI",
                       "[windows]\r\nload=" + a + "\\app.exe\r\n[MyApp]\r\nPath=" + a +
                           "\r\n[Mixed]\r\nA=" + a + "\r\nB=C:\\Else\r\n");
  ASSERT_TRUE(CreateLink(sb.Path(L"Prog\\App.lnk"), app + L"\\app.exe", app, L"", L""));
  ASSERT_TRUE(CreateLink(sb.Path(L"Prog\\Two.lnk"), other + L"\\two.exe", other, L"", L""));

  ScanApplication();
  EXPECT_EQ(Names(kKindIniFile), std::vector<std::wstring>{L"only.bat"});
  EXPECT_EQ(Names(kKindShortcut), std::vector<std::wstring>{L"App.lnk"});
  EXPECT_EQ(Names(kKindIniSection), std::vector<std::wstring>{L"WIN.INI"});
  std::vector<std::wstring> sections, lines;
  for (const ResultEntry& e : g_result) {
    if (e.Kind == kKindIniSection) sections.push_back(e.Extra);
    if (e.Kind == kKindIniEntry) lines.push_back(e.Extra);
  }
  EXPECT_EQ(sections, std::vector<std::wstring>{L"[MyApp]"});
  // In WIN.INI, [MyApp] names only the application and becomes a section entry; the matching lines
  // of all three sections are line entries.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"[windows]", L"[MyApp]", L"[Mixed]"}));

  // Moving: matching lines of every text file, the application's own too.
  g_run.FunctionState = 1;
  g_run.CurrentFunctionTitle = L"verschieben";
  ScanApplication();
  std::vector<std::wstring> moved;
  for (const ResultEntry& e : g_result)
    if (e.Kind == kKindIniEntry) moved.push_back(e.Name + L"|" + e.Extra);
  std::sort(moved.begin(), moved.end());
  // For moving, Extra carries the section name for ini files and Zeile plus the 1-based line
  // number for other text files.
  EXPECT_EQ(moved, (std::vector<std::wstring>{L"WIN.INI|[Mixed]", L"WIN.INI|[MyApp]", L"WIN.INI|[windows]",
                                              L"inside.ini|[x]", L"mixed.bat|Zeile1", L"only.bat|Zeile2"}));
}

// Text files are read in blocks: a line across a block border, line numbers
// behind it, a last line without line end, and another path behind the border.
TEST_F(AppScanTest, LongTextFilesReadInBlocks) {
  test::MakeDirs(sb.Path(L"Prog"));
  const std::string a(app.begin(), app.end());
  std::string big = "@echo off\r\n";
  for (int i = 0; i < 4095; ++i) big += "rem 0123456789\r\n";  // the next line starts 5 bytes before 64 KiB
  big += a + "\\app.exe\r\nrem\r\n" + a + "\\hilfe.hlp";
  test::WriteFileBytes(sb.Path(L"Prog\\long.bat"), big);
  // The extra mouse.com line names a foreign path, so foreign.bat cannot be listed whole.
  test::WriteFileBytes(sb.Path(L"Prog\\foreign.bat"), big + "\r\nC:\\DOS\\mouse.com\r\n");
  ScanApplication();
  ASSERT_EQ(Names(kKindIniFile), std::vector<std::wstring>{L"long.bat"});
  for (const ResultEntry& e : g_result)
    if (e.Kind == kKindIniFile) EXPECT_EQ(e.Content, app + L"\\hilfe.hlp");

  g_run.FunctionState = 1;
  g_run.CurrentFunctionTitle = L"verschieben";
  ScanApplication();
  std::vector<std::wstring> moved;
  for (const ResultEntry& e : g_result)
    if (e.Kind == kKindIniEntry) moved.push_back(e.Name + L"|" + e.Extra + L"|" + e.Content);
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<std::wstring>{L"foreign.bat|Zeile4097|" + app + L"\\app.exe",
                                              L"foreign.bat|Zeile4099|" + app + L"\\hilfe.hlp",
                                              L"long.bat|Zeile4097|" + app + L"\\app.exe",
                                              L"long.bat|Zeile4099|" + app + L"\\hilfe.hlp"}));
}

// The command line and scripts give the target directly: the scan itself
// refuses drives and system folders.
TEST_F(AppScanTest, ScanRefusesProtectedTargetsGivenDirectly) {
  // Each target shows exactly one message, and nothing reaches the result list.
  for (const std::wstring& target : {std::wstring(L"C:"), g_sys.WindowsDir}) {
    g_run.TargetPath = target;
    g_run.CancelRequested = false;
    sb.ui.shown.clear();
    ScanApplication();
    EXPECT_TRUE(g_run.CancelRequested);
    EXPECT_TRUE(g_result.empty());
    ASSERT_EQ(sb.ui.shown.size(), 1u);
    EXPECT_EQ(sb.ui.shown[0].text, target + L"\r\nkann nicht deinstalliert werden!");
  }
}

TEST_F(AppScanTest, StopDiscardsTheScan) {
  test::WriteFileBytes(app + L"\\app.exe", Program({"x.dll"}));
  // The first UI event sets the stop flag, and the progress window must still be closed at the
  // end.
  sb.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  ScanApplication();
  EXPECT_TRUE(g_run.CancelRequested);
  EXPECT_EQ(sb.ui.progress.back().kind, L"Close");
}

TEST_F(AppScanTest, ArchivingAsksTheShortcutSearch) {
  // The lambda cannot capture, so the calls are collected in a static vector.
  static std::vector<std::wstring> asked;
  asked.clear();
  g_linkSearch = [](const std::wstring& target, bool isDirectory) {
    asked.push_back(target + (isDirectory ? L"|dir" : L"|file"));
  };
  g_run.FunctionState = 2;
  g_run.CurrentFunctionTitle = L"archivieren";
  ScanApplication();
  // Resetting the hook lets the other tests' scans find no shortcuts.
  g_linkSearch = nullptr;
  EXPECT_EQ(asked, std::vector<std::wstring>{app + L"|dir"});
  EXPECT_EQ(sb.ui.progress.front().text, L"Archivierung: Anwendung wird geprüft...");
  // The empty application yields only its directory entry.
  EXPECT_EQ(g_result.size(), 1u);
}

TEST_F(AppScanTest, AssociationsOfTheFoundProgramIdentifiers) {
  ASSERT_TRUE(WriteRegValue(HKEY_CLASSES_ROOT, L".myd", L"", L"MyApp.Doc", REG_SZ));
  // .myx names the identifier in different case yet is matched, and its entry uses the spelling
  // from the command key. .txt names another identifier, and the HLM key is not under HCR, so
  // neither adds an entry.
  ASSERT_TRUE(WriteRegValue(HKEY_CLASSES_ROOT, L".myx", L"", L"myapp.doc", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_CLASSES_ROOT, L".txt", L"", L"txtfile", REG_SZ));
  AddEntry(kKindDirectory, L"", app);
  AddEntry(kKindRegValue, L"", L"HCR\\MyApp.Doc\\shell\\open\\command", 0, app + L"\\app.exe \"%1\"");
  AddEntry(kKindRegValue, L"", L"HLM\\Software\\x\\shell\\open\\command", 0, app);
  AddAssociationEntries();
  std::vector<std::wstring> found;
  for (const ResultEntry& e : g_result)
    if (e.Kind == kKindRegKey) found.push_back(e.Name + L"|" + e.Path + L"|" + e.Content + L"|" + e.Descr);
  EXPECT_EQ(found, (std::vector<std::wstring>{
                       L".myd|HCR|MyApp.Doc|Dateitypen-Zuordnung *.myd-Dateien mit MyApp.Doc",
                       L".myx|HCR|MyApp.Doc|Dateitypen-Zuordnung *.myx-Dateien mit MyApp.Doc"}));
}

}  // namespace
}  // namespace vx
