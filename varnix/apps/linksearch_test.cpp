// The Start-menu and desktop search on shortcuts the platform's shell-link
// object wrote into a sandboxed Start menu and desktop.
#include "varnix/apps/linksearch.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {

// Converts a wide path to UTF-8 so that a failed expectation can print it in its message.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

class LinkSearchTest : public ::testing::Test {
 protected:
  // COM is started before any shortcut is written, because CreateLink uses the platform's
  // shell-link object; TearDown undoes it in reverse order.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    app = box.Path(L"Programme\\Tool");
    // The text of other's path begins with the text of app's path (…\Tool and …\Toolbox), so a
    // search that matched text prefixes would wrongly claim other's shortcuts.
    other = box.Path(L"Programme\\Toolbox");
    for (const auto& d : {app, other, g_sys.StartMenuDir + L"\\Programme\\Tool",
                          g_sys.StartMenuDir + L"\\Programme\\Gemischt",
                          g_sys.StartMenuDir + L"\\Programme\\Leer"})
      test::MakeDirs(d);
    test::WriteFileBytes(app + L"\\tool.exe", "MZ");
    test::WriteFileBytes(app + L"\\liesmich.txt", "x");
    test::WriteFileBytes(other + L"\\toolbox.exe", "MZ");
    // The result list is global, so it is emptied before each test and again afterwards to keep
    // entries from passing between tests.
    ClearResult();
  }
  void TearDown() override {
    ClearResult();
    ::CoUninitialize();
  }

  // The ASSERT inside this helper ends only the helper, not the calling test; a failed CreateLink
  // is still reported with the file name.
  void Link(const std::wstring& file, const std::wstring& target, const std::wstring& dir,
            const std::wstring& icon = L"") {
    ASSERT_TRUE(CreateLink(file, target, dir, icon, L"")) << U8(file);
  }
  std::wstring Menu(const std::wstring& rel) const { return g_sys.StartMenuDir + L"\\" + rel; }

  // "<kind>|<name>|<path>|<content>" per entry, in list order.
  static std::vector<std::wstring> Entries() {
    // An empty field shows as nothing between the bars, so a folder entry with no content looks
    // like "4|name||".
    std::vector<std::wstring> out;
    for (const ResultEntry& e : g_result)
      out.push_back(std::to_wstring(e.Kind) + L"|" + e.Name + L"|" + e.Path + L"|" + e.Content);
    return out;
  }

  test::Sandbox box;
  std::wstring app, other;
};

TEST_F(LinkSearchTest, FindsShortcutsAndWholeFoldersOfTheApplicationOnly) {
  Link(Menu(L"Programme\\Tool\\Tool.lnk"), app + L"\\tool.exe", app);
  // Only the working directory names the application.
  Link(Menu(L"Programme\\Tool\\Liesmich.lnk"), L"C:\\windows\\notepad.exe", app);
  Link(Menu(L"Programme\\Gemischt\\Tool.lnk"), app + L"\\tool.exe", L"");
  Link(Menu(L"Programme\\Gemischt\\Toolbox.lnk"), other + L"\\toolbox.exe", other);
  Link(g_sys.DesktopDir + L"\\Tool.lnk", app + L"\\tool.exe", app);

  // The trailing "\" on app is ignored by the comparison, so it must not hide any match.
  SearchLinksTo(app + L"\\", true);

  // The expected paths use the profile-relative form that the search writes into the path field.
  const std::wstring menuShort = ShortLinkPath(g_sys.StartMenuDir);
  const std::wstring desk = ShortLinkPath(g_sys.DesktopDir);
  const std::wstring exe = app + L"\\tool.exe";
  const std::vector<std::wstring> want = {
      L"3|Tool.lnk|" + menuShort + L"\\Programme\\Gemischt|" + exe,
      L"3|Liesmich.lnk|" + menuShort + L"\\Programme\\Tool|C:\\windows\\notepad.exe",
      L"3|Tool.lnk|" + menuShort + L"\\Programme\\Tool|" + exe,
      L"4|" + menuShort + L"\\Programme\\Tool||",
      // The desktop itself is never offered although the shortcut was all it held.
      L"3|Tool.lnk|" + desk + L"|" + exe,
  };
  // Folders come in the platform's listing order; each folder entry follows
  // the shortcuts it held, so that it is empty when the execution reaches it.
  const std::vector<std::wstring> got = Entries();
  ASSERT_EQ(got.size(), want.size());
  // at[k] is the list index of want[k], or -1 if it is missing; the order checks below rely on
  // this.
  std::vector<int> at;
  for (const std::wstring& w : want) {
    int found = -1;
    for (size_t i = 0; i < got.size(); ++i)
      if (EqualsNoCase(got[i], w)) found = static_cast<int>(i);
    EXPECT_GE(found, 0) << U8(w);
    at.push_back(found);
  }
  // Entry 3, the folder Programme\Tool, must follow both of its shortcuts, entries 1 and 2.
  EXPECT_GT(at[3], at[1]);
  EXPECT_GT(at[3], at[2]);
  // This guard keeps a missing folder entry from indexing g_result with -1.
  if (at[3] >= 0) EXPECT_EQ(g_result[at[3]].Descr, L"Löschen, wenn leer");
}

TEST_F(LinkSearchTest, ShortcutAlreadyFoundByTheDriveWalkIsNotAddedAgain) {
  Link(Menu(L"Programme\\Tool\\Tool.lnk"), app + L"\\tool.exe", app);
  // Stands for the drive walk's entry, with the folder in full form; the search must recognise it
  // and add only the folder entry.
  AddEntry(kKindShortcut, L"Tool.lnk", Menu(L"Programme\\Tool"), 0, app);

  SearchLinksTo(app, true);

  ASSERT_EQ(g_result.size(), 2u);
  EXPECT_EQ(g_result[1].Kind, kKindSubmenu);
}

// After the drive walk of an application removal found its shortcuts: the
// folder they emptied is offered after them; a folder that keeps another
// shortcut or a subfolder, and the desktop, are not.
TEST_F(LinkSearchTest, FolderEmptiedByTheDriveWalksShortcutsIsOffered) {
  // Leer gets a subfolder, so besides its listed shortcut it still holds something and must not be
  // offered.
  test::MakeDirs(Menu(L"Programme\\Leer\\Unter"));
  Link(Menu(L"Programme\\Tool\\Tool.lnk"), app + L"\\tool.exe", app);
  Link(Menu(L"Programme\\Tool\\Hilfe.lnk"), app + L"\\tool.exe", app);
  Link(Menu(L"Programme\\Gemischt\\Tool.lnk"), app + L"\\tool.exe", app);
  Link(Menu(L"Programme\\Gemischt\\Toolbox.lnk"), other + L"\\toolbox.exe", other);
  Link(Menu(L"Programme\\Leer\\Tool.lnk"), app + L"\\tool.exe", app);
  Link(g_sys.DesktopDir + L"\\Tool.lnk", app + L"\\tool.exe", app);
  for (const wchar_t* rel : {L"Programme\\Tool\\Tool.lnk", L"Programme\\Tool\\Hilfe.lnk",
                             L"Programme\\Gemischt\\Tool.lnk", L"Programme\\Leer\\Tool.lnk"}) {
    std::wstring dir, name;
    SplitPath(Menu(rel), dir, name);
    // Each entry is recorded as the drive walk records it: the file name, plus its folder without
    // a trailing "\".
    RemoveBackslash(dir);
    AddEntry(kKindShortcut, name, dir, 0, app);
  }
  AddEntry(kKindShortcut, L"Tool.lnk", g_sys.DesktopDir, 0, app);

  AddEmptiedLinkFolders();
  AddEmptiedLinkFolders();  // a second walk adds no second entry

  // Five listed shortcuts plus one folder: Gemischt keeps Toolbox.lnk, Leer keeps Unter, and the
  // desktop is a root.
  ASSERT_EQ(g_result.size(), 6u);
  EXPECT_EQ(g_result[5].Kind, kKindSubmenu);
  EXPECT_TRUE(EqualsNoCase(g_result[5].Name, ShortLinkPath(Menu(L"Programme\\Tool")))) << U8(g_result[5].Name);
  EXPECT_EQ(g_result[5].Descr, L"Löschen, wenn leer");
}

TEST_F(LinkSearchTest, CancelAddsNothing) {
  Link(Menu(L"Programme\\Tool\\Tool.lnk"), app + L"\\tool.exe", app);
  // The first DoEvents call sets the cancel flag; it is reset at the end so that later tests are
  // not cancelled.
  box.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  SearchLinksTo(app, true);
  EXPECT_TRUE(g_result.empty());
  g_run.CancelRequested = false;
}

TEST_F(LinkSearchTest, InvalidReferenceScanReportsMissingFilesAndFolders) {
  const std::wstring exe = app + L"\\tool.exe";
  // Weg.lnk has a missing target, Icon.lnk a missing icon; Gut.lnk and Notepad.lnk are not
  // expected to be reported.
  Link(Menu(L"Programme\\Tool\\Weg.lnk"), app + L"\\weg.exe", app);
  Link(Menu(L"Programme\\Tool\\Icon.lnk"), exe, app, app + L"\\weg.ico");
  Link(Menu(L"Programme\\Gemischt\\Gut.lnk"), exe, app, exe);
  Link(Menu(L"Programme\\Gemischt\\Notepad.lnk"), L"notepad.exe", L"");

  const std::vector<LinkRecord> recs = ScanLinkFolders(LinkScanMode::InvalidReferences, {});

  // The sandbox's other folders (start-up, desktop) are empty: flag -2 each.
  std::vector<std::wstring> got;
  for (const LinkRecord& r : recs)
    if (r.flag == 0 || r.folder.find(L"\\Programme\\") != std::wstring::npos &&
                           !EndsWithNoCase(r.folder, L"Autostart"))
      got.push_back(std::to_wstring(r.flag) + L"|" + FileNamePart(r.linkFile) + L"|" +
                  FileNamePart(r.folder) + L"|" + FileNamePart(r.invalidReference));
  // Within a folder the shortcuts come in listing order, the folder record last.
  const std::vector<std::wstring> want = {
      L"-2||Leer|", L"0|Icon.lnk|Tool|weg.ico", L"0|Weg.lnk|Tool|weg.exe", L"-1||Tool|"};
  // Across folders the order follows the platform's listing, so presence is checked without regard
  // to order.
  ASSERT_EQ(got.size(), want.size());
  for (const std::wstring& w : want) {
    bool found = false;
    for (const std::wstring& g : got) found = found || EqualsNoCase(g, w);
    EXPECT_TRUE(found) << U8(w);
  }
  auto index = [&](const std::wstring& w) {
    for (size_t i = 0; i < got.size(); ++i)
      if (EqualsNoCase(got[i], w)) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(index(want[3]), index(want[1]));
  EXPECT_GT(index(want[3]), index(want[2]));
}

// Case four matches because the path occurs again at the end; case five is a plain word and so
// matches inside "Toolbox"; "tool.exe2" fails because the name continues past the path.
TEST(NamesPathTest, WholeComponentsForPathsAnywhereForWords) {
  struct Case {
    const wchar_t* text;
    const wchar_t* path;
    bool want;
  } cases[] = {
      {L"C:\\Apps\\Tool\\tool.exe", L"C:\\APPS\\TOOL", true},
      {L"C:\\Apps\\Tool", L"C:\\Apps\\Tool\\", true},
      {L"C:\\Apps\\Toolbox\\t.exe", L"C:\\Apps\\Tool", false},
      {L"C:\\Apps\\Toolbox\\C:\\Apps\\Tool", L"C:\\Apps\\Tool", true},
      {L"C:\\Apps\\Toolbox\\t.exe", L"tool", true},
      {L"C:\\Apps\\Tool\\tool.exe", L"C:\\Apps\\Tool\\tool.exe", true},
      {L"C:\\Apps\\Tool\\tool.exe2", L"C:\\Apps\\Tool\\tool.exe", false},
      {L"anything", L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesPath(c.text, c.path), c.want) << U8(c.text);
}

}  // namespace
}  // namespace vx
