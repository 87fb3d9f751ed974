#include "varnix/apps/shelllink.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/fsquery.h"

namespace vx {
namespace {

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    test::MakeDirs(box.Path(L"Programme\\Alt Prog"));
    test::MakeDirs(box.Path(L"Programme\\Neu"));
    test::WriteFileBytes(box.Path(L"Programme\\Alt Prog\\alt.exe"), "MZ");
    test::WriteFileBytes(box.Path(L"Programme\\Neu\\neu.exe"), "MZ");
  }
  void TearDown() override { ::CoUninitialize(); }

  test::Sandbox box;
};

TEST_F(ShellLinkTest, CreatedLinkReadsBackWithEveryField) {
  const std::wstring lnk = box.Path(L"Alt Prog.lnk");
  const std::wstring exe = box.Path(L"Programme\\Alt Prog\\alt.exe");
  const std::wstring dir = box.Path(L"Programme\\Alt Prog");
  ASSERT_TRUE(CreateLink(lnk, exe, dir, exe, L"/x \"a b\""));

  const LinkInfo info = ReadLink(lnk);
  EXPECT_TRUE(EqualsNoCase(info.target, exe)) << info.target;
  EXPECT_EQ(info.workingDirectory, dir);
  EXPECT_EQ(info.iconLocation, exe);

  clShellLink link;
  ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
  EXPECT_EQ(link.Arguments(), L"/x \"a b\"");
  EXPECT_EQ(link.filename(), lnk);
  EXPECT_FALSE(link.IsDirty());
}

TEST_F(ShellLinkTest, RewriteChangesTargetDirectoryAndIconOnly) {
  const std::wstring lnk = box.Path(L"Prog.lnk");
  ASSERT_TRUE(CreateLink(lnk, box.Path(L"Programme\\Alt Prog\\alt.exe"),
                         box.Path(L"Programme\\Alt Prog"), box.Path(L"Programme\\Alt Prog\\alt.exe"),
                         L"-q"));
  LinkRecord rec;
  rec.linkFile = lnk;
  ReadLink(rec);
  ASSERT_FALSE(rec.target.empty());

  rec.target = box.Path(L"Programme\\Neu\\neu.exe");
  rec.workingDirectory = box.Path(L"Programme\\Neu");
  rec.iconLocation = box.Path(L"Programme\\Neu\\neu.exe");
  ASSERT_TRUE(RewriteLink(rec));

  LinkRecord back;
  back.linkFile = lnk;
  ReadLink(back);
  EXPECT_TRUE(EqualsNoCase(back.target, rec.target)) << back.target;
  EXPECT_EQ(back.workingDirectory, rec.workingDirectory);
  EXPECT_EQ(back.iconLocation, rec.iconLocation);
  clShellLink link;
  ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
  EXPECT_EQ(link.Arguments(), L"-q") << "arguments survive a rewrite";
}

TEST_F(ShellLinkTest, MissingOrDamagedFilesGiveEmptyTextsAndFailedRewrites) {
  const std::wstring damaged = box.Path(L"kaputt.lnk");
  test::WriteFileBytes(damaged, std::string("\x4c\0\0\0garbage that is no shortcut", 33));
  const std::wstring empty = box.Path(L"leer.lnk");
  test::WriteFileBytes(empty, "");
  for (const std::wstring& file : {box.Path(L"fehlt.lnk"), damaged, empty, std::wstring()}) {
    SCOPED_TRACE(testing::Message() << "file " << std::string(file.begin(), file.end()));
    const LinkInfo info = ReadLink(file);
    EXPECT_EQ(info.target, L"");
    EXPECT_EQ(info.workingDirectory, L"");
    EXPECT_EQ(info.iconLocation, L"");
    LinkRecord rec;
    rec.linkFile = file;
    rec.target = box.Path(L"Programme\\Neu\\neu.exe");
    EXPECT_FALSE(RewriteLink(rec));
  }
  EXPECT_FALSE(FileExists(box.Path(L"fehlt.lnk"))) << "a failed rewrite creates nothing";
  EXPECT_EQ(test::ReadFileBytes(empty), "");
}

TEST_F(ShellLinkTest, DISABLED_ChangeCodesDirtyStateAndRemember) {
  clShellLink link;
  std::vector<int> codes;
  link.Changed = [&](int c) { codes.push_back(c); };
  link.SetArguments(L"a");
  link.SetDescription(L"d");
  link.SetHotKey(0x0241);
  link.SetIconLocation(box.Path(L"Programme\\Neu\\neu.exe"));
  link.SetIconIndex(3);
  link.SetPathName(box.Path(L"Programme\\Neu\\neu.exe"));
  link.SetWindowStyle(3);
  link.SetWorkingDirectory(box.Path(L"Programme\\Neu"));
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(link.IsDirty());
  EXPECT_EQ(link.IconIndex(), 3) << "setting the icon file keeps the index and vice versa";
  EXPECT_EQ(link.IconLocation(), box.Path(L"Programme\\Neu\\neu.exe"));

  // A copy leaves the object as it was.
  const std::wstring copy = box.Path(L"Kopie.lnk"), file = box.Path(L"Datei.lnk");
  codes.clear();
  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(copy, false)));
  EXPECT_TRUE(FileExists(copy));
  EXPECT_TRUE(link.IsDirty());
  EXPECT_EQ(link.filename(), L"");
  EXPECT_TRUE(codes.empty());

  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(file, true)));
  EXPECT_FALSE(link.IsDirty());
  EXPECT_EQ(link.filename(), file);
  EXPECT_EQ(codes, std::vector<int>{9});

  // Saving to the current file (empty name) after a change.
  link.SetDescription(L"neu");
  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(L"", false)));
  EXPECT_FALSE(link.IsDirty());
  clShellLink back;
  ASSERT_TRUE(SUCCEEDED(back.LoadFromFile(file, kLinkOpenMode)));
  EXPECT_EQ(back.Description(), L"neu");
  EXPECT_EQ(back.HotKey(), 0x0241);
  EXPECT_EQ(back.WindowStyle(), 3);
}

TEST_F(ShellLinkTest, ReleaseSavesAChangedLoadedLinkOnly) {
  const std::wstring lnk = box.Path(L"Prog.lnk");
  ASSERT_TRUE(CreateLink(lnk, box.Path(L"Programme\\Neu\\neu.exe"), L"", L"", L""));
  {
    clShellLink link;
    ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
    link.SetDescription(L"beim Freigeben gesichert");
  }
  {
    clShellLink link;
    ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
    EXPECT_EQ(link.Description(), L"beim Freigeben gesichert");
    link.SaveOnTerminate = false;
    link.SetDescription(L"verworfen");
  }
  {
    clShellLink link;  // nothing loaded: nothing to write to
    link.SetDescription(L"ohne Datei");
  }
  EXPECT_EQ(ReadLink(lnk).target.empty(), false);
  clShellLink link;
  ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
  EXPECT_EQ(link.Description(), L"beim Freigeben gesichert");
}

TEST_F(ShellLinkTest, DISABLED_TargetThatIsAShortcutIsCopiedAndCyclesEnd) {
  const std::wstring second = box.Path(L"Zweite.lnk");
  ASSERT_TRUE(CreateLink(second, box.Path(L"Programme\\Neu\\neu.exe"), box.Path(L"Programme\\Neu"),
                         box.Path(L"Programme\\Neu\\neu.exe"), L"-z"));
  clShellLink link;
  link.SetPathName(second);
  EXPECT_TRUE(EqualsNoCase(link.PathName(kLinkPathUnc), box.Path(L"Programme\\Neu\\neu.exe")))
      << link.PathName(kLinkPathUnc);
  EXPECT_EQ(link.Arguments(), L"-z");
  EXPECT_EQ(link.WorkingDirectory(), box.Path(L"Programme\\Neu"));

  // A shortcut that points at itself: made by creating A -> B while B is
  // missing, then B -> A, which follows A back to B. Following it must end.
  const std::wstring a = box.Path(L"A.lnk"), b = box.Path(L"B.lnk");
  ASSERT_TRUE(CreateLink(a, b, L"", L"", L""));
  ASSERT_TRUE(CreateLink(b, a, L"", L"", L""));
  clShellLink loop;
  loop.SetPathName(b);
  EXPECT_TRUE(loop.IsDirty());
  SUCCEED();
}

}  // namespace
}  // namespace vx
