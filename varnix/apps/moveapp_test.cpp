// Moving an application on a sandbox with a real program of ours
// (tests/movedemo): the real move scan finds its references, the move copies
// and rewrites them, the program then starts through its rewritten shortcut
// from the new place, and the undo window's engine takes all of it back.
#include "varnix/apps/moveapp.h"

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/profile.h"
#include "common/shelllink.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/treesnap.h"
#include "varnix/apps/appscan.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/logformat.h"
#include "varnix/log/undo.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

std::wstring g_destination;
std::wstring AnswerDestination(const std::wstring&) { return g_destination; }

testing::AssertionResult SameTree(const test::TreeSnap& want, const test::TreeSnap& got) {
  const std::vector<std::string> d = test::TreeDifferences(want, got);
  if (d.empty()) return testing::AssertionSuccess();
  auto r = testing::AssertionFailure();
  for (const std::string& line : d) r << line << "\n";
  return r;
}

// The shortcut gives no process handle: the started program is found by its
// file name. Until it has ended its directory cannot be removed.
void WaitUntilDemoEnded() {
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = ::Process32FirstW(snap, &pe); ok; ok = ::Process32NextW(snap, &pe)) {
    if (!EqualsNoCase(pe.szExeFile, L"demo.exe")) continue;
    if (HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pe.th32ProcessID)) {
      EXPECT_EQ(::WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
      ::CloseHandle(h);
    }
  }
  ::CloseHandle(snap);
}

struct RegState {
  std::optional<RegValueData> value, defaultValue;
  bool operator==(const RegState&) const = default;
};

class MoveAppTest : public ::testing::Test {
 protected:
  MoveAppTest() {
    ::CoInitialize(nullptr);
    app = sb.Path(L"Programme\\Demo");
    test::MakeDirs(app + L"\\Daten");
    // The program itself, as the project built it.
    EXPECT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\movedemo.exe").c_str(),
                            (app + L"\\demo.exe").c_str(), FALSE));
    test::WriteFileBytes(app + L"\\Daten\\liste.txt", "eins\r\nzwei\r\n");
    // A file in a subdirectory that names the directory moves with it and is
    // rewritten at its new place.
    test::WriteFileBytes(app + L"\\Daten\\start.bat", "cd " + WideToUtf8(app) + "\r\n");
    test::WriteFileBytes(app + L"\\hilfe.txt", std::string(5000, 'h'));
    ::SetFileAttributesW((app + L"\\hilfe.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // An INI file inside the directory and a BAT file outside that names the
    // program in other letter case.
    ini = app + L"\\demo.ini";
    test::WriteFileBytes(ini, "[Pfade]\r\nBasis=" + WideToUtf8(app) + "\r\n");
    bat = sb.Path(L"Start.bat");
    test::WriteFileBytes(bat, "@echo off\r\ncall " + WideToUtf8(Upper(app)) + "\\DEMO.EXE\r\n");
    // Its shortcut in the Start menu, with target, working directory and icon.
    link = g_sys.StartMenuDir + L"\\Demo.lnk";
    EXPECT_TRUE(CreateLink(link, app + L"\\demo.exe", app, app + L"\\demo.exe", L""));
    // A registry value that must stay expandable, and a default value.
    EXPECT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, L"Software\\Demo", L"Pfad",
                                  MakeRegStringData(app + L"\\demo.exe", REG_EXPAND_SZ)));
    EXPECT_TRUE(WriteRegValueData(HKEY_CLASSES_ROOT, L"Demo.Datei\\shell\\open\\command", L"",
                                  MakeRegStringData(L"\"" + app + L"\\demo.exe\" \"%1\"")));
    g_referenceRoots = {sb.dir.Path()};
    g_run.FunctionState = kFunctionMoveApp;
    g_run.CurrentFunctionTitle = L"verschieben";
    g_run.TargetPath = app;
    g_run.TargetIsDirectory = true;
    ClearResult();
    SetMoveDestinationAsker(&AnswerDestination);
  }
  ~MoveAppTest() override {
    SetMoveDestinationAsker(nullptr);
    g_referenceRoots.clear();
    ClearResult();
    ::CoUninitialize();
  }

  // The move scan as StartAppFunction runs it, everything marked.
  void Scan() {
    ScanApplication();
    SearchRegistryFor(app, 0);
    MarkEntries(-1);
  }

  RegState Registry() const {
    return {ReadRegValueData(HKEY_LOCAL_MACHINE, L"Software\\Demo", L"Pfad"),
            ReadRegValueData(HKEY_CLASSES_ROOT, L"Demo.Datei\\shell\\open\\command", L"")};
  }

  // Starts the program through the shortcut file as the system's shortcut
  // object runs it (its target with its working directory), and returns the
  // module path and working directory the program wrote.
  std::pair<std::wstring, std::wstring> StartThroughShortcut() {
    const std::wstring out = sb.Path(L"lauf.txt");
    ::DeleteFileW(out.c_str());
    ::SetEnvironmentVariableW(L"VX_MOVEDEMO_OUT", out.c_str());
    clShellLink shortcut;
    shortcut.SaveOnTerminate = false;
    EXPECT_TRUE(SUCCEEDED(shortcut.LoadFromFile(link, kLinkOpenMode)));
    // The shell may leave this process in the working directory it started
    // the program in; that directory could then not be moved.
    wchar_t cwd[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    EXPECT_EQ(shortcut.Execute(nullptr).error, 0);
    if (!::SetCurrentDirectoryW(cwd)) {
      // Started from a folder Wine could not map: the Windows directory.
      wchar_t windows[MAX_PATH] = L"";
      ::GetWindowsDirectoryW(windows, MAX_PATH);
      ::SetCurrentDirectoryW(windows);
    }
    // The program writes both lines at once and ends; wait for them.
    std::string bytes;
    for (int i = 0; i < 400 && std::count(bytes.begin(), bytes.end(), '\n') < 2; ++i) {
      ::Sleep(50);
      if (FileExists(out)) bytes = test::ReadFileBytes(out);
    }
    WaitUntilDemoEnded();
    const std::wstring text = Utf8ToWide(bytes);
    const size_t nl = text.find(L'\n');
    if (nl == std::wstring::npos) return {};
    return {text.substr(0, nl), TrimWhite(text.substr(nl + 1))};
  }

  test::Sandbox sb;
  std::wstring app, ini, bat, link;
};

TEST_F(MoveAppTest, MovedProgramStartsFromItsNewPlaceAndTheUndoPutsEverythingBack) {
  const test::TreeSnap appBefore = test::SnapshotTree(app);
  const std::string batBefore = test::ReadFileBytes(bat);
  const std::string iniBefore = test::ReadFileBytes(ini);
  const LinkInfo linkBefore = ReadLink(link);
  const RegState regBefore = Registry();
  // Before: it runs from where it was installed.
  EXPECT_TRUE(EqualsNoCase(StartThroughShortcut().first, app + L"\\demo.exe"));

  Scan();
  const std::wstring dest = sb.Path(L"Neu\\Demo");
  g_destination = dest;
  sb.ui.AnswerConfirm(true, L"Umzug");
  MoveApplication();

  // The tree is at its new place, byte for byte, and gone from the old one.
  EXPECT_FALSE(DirExists(app));
  test::TreeSnap movedTree = test::SnapshotTree(dest), wantMoved = appBefore;
  // Rewritten in their new place, checked below.
  for (const wchar_t* rewritten : {L"demo.ini", L"Daten\\start.bat"}) {
    movedTree.items.erase(rewritten);
    wantMoved.items.erase(rewritten);
  }
  EXPECT_TRUE(SameTree(wantMoved, movedTree));
  // Every reference names the new place; the registry values keep their types.
  const LinkInfo moved = ReadLink(link);
  EXPECT_TRUE(EqualsNoCase(moved.target, dest + L"\\demo.exe")) << moved.target;
  EXPECT_TRUE(EqualsNoCase(moved.workingDirectory, dest)) << moved.workingDirectory;
  EXPECT_TRUE(StartsWithNoCase(moved.iconLocation, dest + L"\\demo.exe")) << moved.iconLocation;
  EXPECT_EQ(ReadIniString(dest + L"\\demo.ini", L"Pfade", L"Basis", L""), dest);
  EXPECT_EQ(test::ReadFileBytes(bat), "@echo off\r\ncall " + WideToUtf8(dest) + "\\DEMO.EXE\r\n");
  EXPECT_EQ(test::ReadFileBytes(dest + L"\\Daten\\start.bat"), "cd " + WideToUtf8(dest) + "\r\n");
  const RegState reg = Registry();
  ASSERT_TRUE(reg.value && reg.defaultValue);
  EXPECT_EQ(reg.value->type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(RegStringFromData(*reg.value), dest + L"\\demo.exe");
  EXPECT_EQ(RegStringFromData(*reg.defaultValue), L"\"" + dest + L"\\demo.exe\" \"%1\"");

  // The program runs from the new directory through its rewritten shortcut.
  const auto [module, cwd] = StartThroughShortcut();
  EXPECT_TRUE(EqualsNoCase(module, dest + L"\\demo.exe")) << module;
  EXPECT_TRUE(EqualsNoCase(cwd, dest)) << cwd;

  // The undo window's view of the log holds the move session; restoring it
  // takes every reference and the directory back.
  LogText log = ReadLog();
  TidyLogLines(log.lines);
  const LogTree tree = BuildLogTree(log.lines, kListByDate, kFunctionUndo);
  size_t session = kNoLine;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].group && StartsWithNoCase(tree[i].text, L"Umzug")) session = i;
  ASSERT_NE(session, kNoLine);
  EXPECT_EQ(SelectionOf(tree, session).leaves.size(), 7u);  // directory and six references
  sb.ui.AnswerConfirm(true);
  ASSERT_TRUE(Restore(log.lines, SelectionOf(tree, session)));
  EXPECT_EQ(sb.ui.shown.back().text, L"Die markierten Aktionen wurden wiederhergestellt!");
  ASSERT_TRUE(RewriteLog(log));

  EXPECT_FALSE(DirExists(dest));
  // The rewritten files were written twice: their bytes are as before, their
  // times not.
  test::TreeSnap backTree = test::SnapshotTree(app);
  backTree.items.erase(L"demo.ini");
  backTree.items.erase(L"Daten\\start.bat");
  EXPECT_EQ(test::ReadFileBytes(app + L"\\Daten\\start.bat"), "cd " + WideToUtf8(app) + "\r\n");
  EXPECT_TRUE(SameTree(wantMoved, backTree));
  EXPECT_EQ(test::ReadFileBytes(bat), batBefore);
  EXPECT_EQ(test::ReadFileBytes(ini), iniBefore);
  const LinkInfo back = ReadLink(link);
  EXPECT_EQ(back.target, linkBefore.target);
  EXPECT_EQ(back.workingDirectory, linkBefore.workingDirectory);
  EXPECT_EQ(back.iconLocation, linkBefore.iconLocation);
  EXPECT_EQ(Registry(), regBefore);
  EXPECT_TRUE(EqualsNoCase(StartThroughShortcut().first, app + L"\\demo.exe"));
}

TEST_F(MoveAppTest, FailedCopyRewritesNothingAndLeavesNoPartialCopy) {
  Scan();
  const std::wstring dest = sb.Path(L"Neu\\Demo");
  g_destination = dest;
  const std::string batBefore = test::ReadFileBytes(bat);
  const LinkInfo linkBefore = ReadLink(link);
  const RegState regBefore = Registry();
  const test::TreeSnap appBefore = test::SnapshotTree(app);
  // A file that nobody may read makes the copy fail part-way.
  HANDLE locked = ::CreateFileW((app + L"\\Daten\\liste.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  sb.ui.AnswerConfirm(true, L"Umzug");
  MoveApplication();
  ::CloseHandle(locked);

  EXPECT_FALSE(DirExists(dest));
  EXPECT_TRUE(SameTree(appBefore, test::SnapshotTree(app)));
  EXPECT_EQ(test::ReadFileBytes(bat), batBefore);
  EXPECT_EQ(ReadLink(link).target, linkBefore.target);
  EXPECT_EQ(Registry(), regBefore);
  ASSERT_FALSE(sb.ui.shown.empty());
  EXPECT_EQ(sb.ui.shown.back().title, L"Verschieben fehlgeschlagen");
  bool error = false, moved = false;
  for (const std::wstring& line : ReadLog().lines) {
    error = error || line.starts_with(L"ER=Verschieben");
    moved = moved || line.starts_with(L"MV=") || line.starts_with(L"MR=");
  }
  EXPECT_TRUE(error);
  EXPECT_FALSE(moved);
}

TEST(MoveDestination, PresetBrowseAndRefusals) {
  test::Sandbox sb;
  const std::wstring target = sb.Path(L"Programme\\Tool");
  test::MakeDirs(target);
  test::MakeDirs(sb.Path(L"Da"));
  EXPECT_EQ(MoveDestinationPreset(L"C:\\Programme\\Tool"), L"C:\\Tool");
  EXPECT_EQ(BrowsedMoveDestination(L"D:\\Apps", L"C:\\Programme\\Tool"), L"D:\\Apps\\Tool");
  EXPECT_EQ(BrowsedMoveDestination(L"D:\\", L"C:\\Programme\\Tool"), L"D:\\Tool");
  const struct {
    std::wstring text;
    const wchar_t* start;  // beginning of the refusal; nullptr = accepted
  } cases[] = {
      {L"", L"Bitte geben Sie zuerst ein Zielverzeichnis ein!"},
      {sb.Path(L"Da"), L"Das gewünschte Zielverzeichnis\r\n"},
      {sb.Path(L"Da") + L"\\", L"Das gewünschte Zielverzeichnis\r\n"},
      {target + L"\\Unter", L"Das Zielverzeichnis\r\n"},
      {L"relativ\\Tool", L"Das Zielverzeichnis\r\n"},
      {sb.Path(L"Neu\\Tool"), nullptr},
  };
  for (const auto& c : cases) {
    const std::wstring refusal = CheckMoveDestination(c.text, target);
    if (c.start)
      EXPECT_TRUE(refusal.starts_with(c.start)) << WideToUtf8(c.text) << ": " << WideToUtf8(refusal);
    else
      EXPECT_EQ(refusal, L"") << WideToUtf8(c.text);
  }
  EXPECT_TRUE(CheckMoveDestination(sb.Path(L"Da"), target).ends_with(
      L"existiert bereits! Bitte wählen Sie ein anderes!"));
}

}  // namespace
}  // namespace vx
