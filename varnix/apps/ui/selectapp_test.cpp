// "Anwendung auswählen" driven from inside its modal loop with the messages a
// user's clicks send, on a sandboxed Start menu and desktop with shortcuts the
// platform wrote.
#include "varnix/apps/ui/selectapp.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "tests/support/uidriver.h"
#include "varnix/apps/shelllink.h"
#include "varnix/apps/ui/resource.h"
#include "varnix/log/actionlog.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

// The window's caption; the modal driver finds the window by this text, and the open-file dialog
// must carry it as its title too.
constexpr wchar_t kCaption[] = L"Bitte die zu löschende Anwendung auswählen!";

// Converts wide text to UTF-8 so that gtest failure messages print paths readably.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

HWND Tree(HWND dlg) { return ::GetDlgItem(dlg, IDC_SA_TREE); }

// A null parent lists the root level. Texts are collected in tree order, so comparing against a
// vector checks the order as well as the names.
std::vector<std::wstring> Children(HWND tree, HTREEITEM parent) {
  std::vector<std::wstring> out;
  for (HTREEITEM c = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); c;
       c = TreeView_GetNextSibling(tree, c))
    out.push_back(test::TreeViewText(tree, c));
  return out;
}

// Returns the first direct child whose text matches exactly (case counts), or nullptr when there
// is none.
HTREEITEM Find(HWND tree, HTREEITEM parent, const std::wstring& text) {
  for (HTREEITEM c = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); c;
       c = TreeView_GetNextSibling(tree, c))
    if (test::TreeViewText(tree, c) == text) return c;
  return nullptr;
}

// Opening a node as a click on its expand button does it.
void Expand(HWND tree, HTREEITEM item) { TreeView_Expand(tree, item, TVE_EXPAND); }

bool Visible(HWND dlg, int id) { return ::IsWindowVisible(::GetDlgItem(dlg, id)) != FALSE; }
bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }
// BM_CLICK makes the button send its WM_COMMAND to the window just as a real click does.
void Click(HWND dlg, int id) { ::SendMessageW(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
std::wstring PathBox(HWND dlg) { return Window(::GetDlgItem(dlg, IDC_SA_PATH)).Text(); }

// FirstSelected gives a negative index when no file is selected; that case returns an empty
// string.
std::wstring SelectedFile(HWND dlg) {
  const ListBox files(::GetDlgItem(dlg, IDC_SA_FILES));
  const int i = files.FirstSelected();
  return i < 0 ? L"" : files.ItemText(i);
}

// What the file manager hands over when a file is dropped onto the window.
void DropFile(HWND dlg, const std::wstring& path) {
  // The DROPFILES header, then the path, its terminating null and the second null that ends the
  // file list. For a 10-character path this is sizeof(DROPFILES) + 24 bytes. GHND zero-fills the
  // block, so both nulls are already in place.
  const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  HGLOBAL mem = ::GlobalAlloc(GHND, bytes);
  auto* df = static_cast<DROPFILES*>(::GlobalLock(mem));
  // pFiles is the offset from the start of the structure to the list, which here follows the
  // header directly.
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  // df + 1 points just past the header, where the list begins; only the characters are copied, and
  // the zero-fill ends them.
  std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(df + 1));
  ::GlobalUnlock(mem);
  ::SendMessageW(dlg, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
}

class SelectAppTest : public ::testing::Test {
 protected:
  // Builds the application directory with an executable and a text file, an empty Start-menu
  // folder "Leer", and the shortcut "Editor.lnk" to the executable. COM stays initialised for the
  // whole test and is released in TearDown.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    app = box.Path(L"Programme\\Editor");
    test::MakeDirs(app);
    test::MakeDirs(g_sys.StartMenuDir + L"\\Programme\\Leer");
    test::WriteFileBytes(app + L"\\EDITOR.EXE", "MZ");
    test::WriteFileBytes(app + L"\\Liesmich.txt", "x");
    ASSERT_TRUE(CreateLink(g_sys.StartMenuDir + L"\\Programme\\Editor.lnk", app + L"\\EDITOR.EXE",
                           app, L"", L""));
    // Cleared so that each test's check of the name sees only what this run of the window set.
    g_logSession.ApplicationName.clear();
  }
  void TearDown() override { ::CoUninitialize(); }

  // Opens the window, lets act work it, and returns its answer; fails when the
  // window did not appear or had to be closed by force.
  AppChoice Run(const std::function<void(HWND)>& act, bool deleting = true) {
    // The driver is created before the modal call, so it is already waiting when the window with
    // kCaption opens; act then runs inside the modal loop.
    test::ModalDriver driver(kCaption, act);
    const AppChoice choice = SelectApplication(kCaption, deleting);
    EXPECT_TRUE(driver.Acted());
    EXPECT_FALSE(driver.ForcedClose());
    return choice;
  }

  // Writes a result file into the program directory and sets its last-write time to noon, local
  // time, on the given day. For example, 1998, 5, 3 is shown as "(3.5.1998)". The zero in the
  // initialiser is the day of the week, and 12 is the hour; noon keeps the day from shifting when
  // the time is converted.
  void SaveResult(const wchar_t* name, WORD year, WORD month, WORD day) {
    const std::wstring file = g_sys.ProgramDir + L"\\" + name;
    test::WriteFileBytes(file, "x");
    SYSTEMTIME st{year, month, 0, day, 12, 0, 0, 0};
    FILETIME local{}, utc{};
    ::SystemTimeToFileTime(&st, &local);
    ::LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    ::SetFileTime(h, nullptr, nullptr, &utc);
    ::CloseHandle(h);
  }

  test::Sandbox box;
  std::wstring app;
};

TEST_F(SelectAppTest, StartMenuShortcutChoosesItsTargetAndSelectsItsFile) {
  const AppChoice choice = Run([&](HWND dlg) {
    HWND tree = Tree(dlg);
    // The two root texts are what ShortLinkPath makes of the Start-menu and desktop directories,
    // in that order.
    const std::wstring menu = ShortLinkPath(g_sys.StartMenuDir);
    EXPECT_EQ(Children(tree, nullptr),
              (std::vector<std::wstring>{menu, ShortLinkPath(g_sys.DesktopDir)}));
    // The first root is open; nothing is chosen yet.
    HTREEITEM root = TreeView_GetRoot(tree);
    EXPECT_EQ(Children(tree, root), (std::vector<std::wstring>{L"Programme"}));
    EXPECT_FALSE(Visible(dlg, IDC_SA_FRAME));
    EXPECT_FALSE(Enabled(dlg, IDOK));

    HTREEITEM programme = Find(tree, root, L"Programme");
    Expand(tree, programme);
    // Sorted by text; the empty folder has no expand button, the filled one has.
    EXPECT_EQ(Children(tree, programme),
              (std::vector<std::wstring>{L"Autostart", L"Editor.lnk", L"Leer"}));
    // No child means no placeholder was added, so the empty folder shows no expand button.
    EXPECT_EQ(TreeView_GetChild(tree, Find(tree, programme, L"Leer")), nullptr);

    // Selecting the shortcut reads it: the path box shows its target, and the file list selects
    // the target's file name.
    TreeView_SelectItem(tree, Find(tree, programme, L"Editor.lnk"));
    // The comparison ignores case, so the check does not depend on how the resolved path is cased.
    EXPECT_TRUE(EqualsNoCase(PathBox(dlg), app + L"\\EDITOR.EXE")) << U8(PathBox(dlg));
    EXPECT_EQ(SelectedFile(dlg), L"EDITOR.EXE");
    EXPECT_TRUE(Visible(dlg, IDC_SA_FRAME));
    EXPECT_TRUE(Visible(dlg, IDC_SA_ONLYFILE));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Visible(dlg, IDC_SA_DELRESULT));

    // A folder chooses nothing again.
    TreeView_SelectItem(tree, programme);
    EXPECT_EQ(PathBox(dlg), L"");
    EXPECT_FALSE(Enabled(dlg, IDOK));
    TreeView_SelectItem(tree, Find(tree, programme, L"Editor.lnk"));
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(EqualsNoCase(choice.result, app + L"\\EDITOR.EXE")) << U8(choice.result);
  EXPECT_FALSE(choice.onlyThisFile);
  EXPECT_EQ(g_logSession.ApplicationName, L"Editor");
}

TEST_F(SelectAppTest, SavedResultIsOfferedChosenAndDeletedWithBackup) {
  SaveResult(L"MyApp.VXR", 1998, 5, 3);
  SaveResult(L"Zweites.VXR", 2001, 12, 24);
  const AppChoice choice = Run([&](HWND dlg) {
    HWND tree = Tree(dlg);
    HTREEITEM inst = Find(tree, nullptr, L"Installationen");
    ASSERT_NE(inst, nullptr);
    // Each entry is the file name without ".VXR", three spaces, then the date as day.month.year
    // with no leading zeros.
    EXPECT_EQ(Children(tree, inst), (std::vector<std::wstring>{L"MyApp   (3.5.1998)",
                                                               L"Zweites   (24.12.2001)"}));
    TreeView_SelectItem(tree, Find(tree, inst, L"Zweites   (24.12.2001)"));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_TRUE(Visible(dlg, IDC_SA_DELRESULT));

    // The answer is queued before the click, because the click shows the confirmation box.
    box.ui.AnswerMessage(MsgResult::Yes);
    Click(dlg, IDC_SA_DELRESULT);
    EXPECT_EQ(Children(tree, inst), (std::vector<std::wstring>{L"MyApp   (3.5.1998)"}));
    EXPECT_FALSE(Visible(dlg, IDC_SA_DELRESULT));

    TreeView_SelectItem(tree, Find(tree, inst, L"MyApp   (3.5.1998)"));
    Click(dlg, IDOK);
  });
  // A saved result is returned as "::" followed by its node text rather than as a path.
  EXPECT_EQ(choice.result, L"::MyApp   (3.5.1998)");
  EXPECT_EQ(g_logSession.ApplicationName, L"MyApp");
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].text,
            L"Möchten Sie die Ergebnisdatei\r\nZweites   (24.12.2001)\r\nwirklich löschen?");
  EXPECT_EQ(box.ui.shown[0].title, L"Ergebnis löschen?");
  EXPECT_FALSE(FileExists(g_sys.ProgramDir + L"\\Zweites.VXR"));
  EXPECT_TRUE(FileExists(g_sys.ProgramDir + L"\\MyApp.VXR"));
  // Deleted like everything else: with a log record (and so an undo).
  EXPECT_NE(test::ReadFileBytes(g_sys.LogFile).find("Zweites.VXR"), std::string::npos);
}

// The first run is deleting but has no results; the second has a result but is not deleting.
// Neither shows the node.
TEST_F(SelectAppTest, NoInstallationsNodeWithoutResultsOrWhenNotDeleting) {
  Run([&](HWND dlg) {
    EXPECT_EQ(Find(Tree(dlg), nullptr, L"Installationen"), nullptr);
    Click(dlg, IDCANCEL);
  });
  SaveResult(L"MyApp.VXR", 1998, 5, 3);
  const AppChoice choice = Run(
      [&](HWND dlg) {
        EXPECT_EQ(Find(Tree(dlg), nullptr, L"Installationen"), nullptr);
        Click(dlg, IDCANCEL);
      },
      false);
  EXPECT_EQ(choice.result, L"");
}

TEST_F(SelectAppTest, DialogsAndDropChooseFilesAndDirectories) {
  const std::wstring other = box.Path(L"Andere");
  test::MakeDirs(other);
  test::WriteFileBytes(other + L"\\b.exe", "MZ");
  test::WriteFileBytes(other + L"\\a.dll", "MZ");
  // These answer the open-file dialog and the folder dialog, which the two button clicks below
  // open in that order.
  box.ui.AnswerFile(other + L"\\b.exe").AnswerFolder(other);
  const AppChoice choice = Run([&](HWND dlg) {
    Click(dlg, IDC_SA_BROWSE);
    EXPECT_EQ(PathBox(dlg), other + L"\\b.exe");
    EXPECT_EQ(SelectedFile(dlg), L"b.exe");

    Click(dlg, IDC_SA_FOLDER);
    // A directory choice shows the directory with a trailing backslash.
    EXPECT_EQ(PathBox(dlg), other + L"\\");
    EXPECT_EQ(SelectedFile(dlg), L"a.dll");  // a directory selects its first file
    EXPECT_EQ(g_logSession.ApplicationName, L"Andere");

    DropFile(dlg, app + L"\\Liesmich.txt");
    EXPECT_EQ(PathBox(dlg), app + L"\\Liesmich.txt");
    EXPECT_EQ(g_logSession.ApplicationName, L"Liesmich.txt");

    ::SendMessageW(::GetDlgItem(dlg, IDC_SA_ONLYFILE), BM_SETCHECK, BST_CHECKED, 0);
    // Enter accepts the window the same way the OK button does.
    test::PressKey(dlg, VK_RETURN);
  });
  EXPECT_EQ(choice.result, app + L"\\Liesmich.txt");
  EXPECT_TRUE(choice.onlyThisFile);
  ASSERT_GE(box.ui.shown.size(), 2u);
  EXPECT_EQ(box.ui.shown[0].kind, L"OpenFile");
  EXPECT_EQ(box.ui.shown[0].title, kCaption);
  EXPECT_EQ(box.ui.shown[1].title, L"Bitte Verzeichnis auswählen");
}

TEST_F(SelectAppTest, EscapeCancelsWithAnEmptyAnswer) {
  const AppChoice choice = Run([&](HWND dlg) {
    HWND tree = Tree(dlg);
    HTREEITEM programme = Find(tree, TreeView_GetRoot(tree), L"Programme");
    Expand(tree, programme);
    TreeView_SelectItem(tree, Find(tree, programme, L"Editor.lnk"));
    // Escape gives an empty answer even though a shortcut is selected and its target is shown.
    test::PressKey(dlg, VK_ESCAPE);
  });
  EXPECT_EQ(choice.result, L"");
}

}  // namespace
}  // namespace vx
