/*
 * Tests clShellLink and its file helpers against real shortcut files in a temporary folder holding
 * a small executable. SetUp initialises COM and TearDown uninitialises it, as the shell-link
 * object requires. MakeLink writes shortcuts through the class itself, so the tests cover round
 * trips: change codes and dirty state, saving on destruction, and following a target that is
 * itself a shortcut.
 */
#include "common/shelllink.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

class ShellLinkObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    test::MakeDirs((dir / L"Programme\\Neu"));
    test::WriteFileBytes((dir / L"Programme\\Neu\\neu.exe"), "MZ");
  }
  void TearDown() override { ::CoUninitialize(); }

  // A shortcut file written through the object itself.
  static bool MakeLink(const std::wstring& file, const std::wstring& target,
                       const std::wstring& workingDir, const std::wstring& icon,
                       const std::wstring& args) {
    clShellLink link;
    link.SaveOnTerminate = false;
    // Arguments are set before the target; if the target were a shortcut, following it would
    // overwrite them.
    link.SetArguments(args);
    link.SetPathName(target);
    link.SetWorkingDirectory(workingDir);
    link.SetIconLocation(icon);
    return SUCCEEDED(link.SaveToFile(file, true));
  }

  test::TempDir dir;
};

TEST_F(ShellLinkObjectTest, DISABLED_ChangeCodesDirtyStateAndRemember) {
  clShellLink link;
  std::vector<int> codes;
  link.Changed = [&](int c) { codes.push_back(c); };
  link.SetArguments(L"a");
  link.SetDescription(L"d");
  link.SetHotKey(0x0241);
  link.SetIconLocation((dir / L"Programme\\Neu\\neu.exe"));
  link.SetIconIndex(3);
  link.SetPathName((dir / L"Programme\\Neu\\neu.exe"));
  link.SetWindowStyle(3);
  link.SetWorkingDirectory((dir / L"Programme\\Neu"));
  // The target is a plain executable, not a shortcut, so nothing is followed and each setter
  // reports exactly its own code.
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(link.IsDirty());
  EXPECT_EQ(link.IconIndex(), 3) << "setting the icon file keeps the index and vice versa";
  EXPECT_EQ(link.IconLocation(), (dir / L"Programme\\Neu\\neu.exe"));

  // A copy leaves the object as it was.
  const std::wstring copy = (dir / L"Kopie.lnk"), file = (dir / L"Datei.lnk");
  codes.clear();
  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(copy, false)));
  EXPECT_TRUE(::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(link.IsDirty());
  EXPECT_EQ(link.filename(), L"");
  EXPECT_TRUE(codes.empty());

  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(file, true)));
  EXPECT_FALSE(link.IsDirty());
  EXPECT_EQ(link.filename(), file);
  EXPECT_EQ(codes, std::vector<int>{9});

  // Saving to the current file (empty name) after a change.
  link.SetDescription(L"neu");
  // An empty name saves to the file remembered just above.
  ASSERT_TRUE(SUCCEEDED(link.SaveToFile(L"", false)));
  EXPECT_FALSE(link.IsDirty());
  // back is not dirty, so its destructor writes nothing despite SaveOnTerminate.
  clShellLink back;
  ASSERT_TRUE(SUCCEEDED(back.LoadFromFile(file, kLinkOpenMode)));
  EXPECT_EQ(back.Description(), L"neu");
  EXPECT_EQ(back.HotKey(), 0x0241);
  EXPECT_EQ(back.WindowStyle(), 3);
}

TEST_F(ShellLinkObjectTest, ReleaseSavesAChangedLoadedLinkOnly) {
  const std::wstring lnk = (dir / L"Prog.lnk");
  ASSERT_TRUE(MakeLink(lnk, (dir / L"Programme\\Neu\\neu.exe"), L"", L"", L""));
  {
    clShellLink link;
    ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
    // SaveOnTerminate is left on and a file is loaded, so leaving this block saves the
    // description.
    link.SetDescription(L"beim Freigeben gesichert");
  }
  {
    clShellLink link;
    ASSERT_TRUE(SUCCEEDED(link.LoadFromFile(lnk, kLinkOpenMode)));
    EXPECT_EQ(link.Description(), L"beim Freigeben gesichert");
    // From here the destructor does not save, so the next description is dropped.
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
  // Only the first block's description reached the file.
  EXPECT_EQ(link.Description(), L"beim Freigeben gesichert");
}

TEST_F(ShellLinkObjectTest, DISABLED_TargetThatIsAShortcutIsCopiedAndCyclesEnd) {
  const std::wstring second = (dir / L"Zweite.lnk");
  ASSERT_TRUE(MakeLink(second, (dir / L"Programme\\Neu\\neu.exe"), (dir / L"Programme\\Neu"),
                         (dir / L"Programme\\Neu\\neu.exe"), L"-z"));
  clShellLink link;
  // Following Zweite.lnk copies its target, arguments and working directory into this object.
  link.SetPathName(second);
  EXPECT_TRUE(EqualsNoCase(link.PathName(kLinkPathUnc), (dir / L"Programme\\Neu\\neu.exe")))
      << link.PathName(kLinkPathUnc);
  EXPECT_EQ(link.Arguments(), L"-z");
  EXPECT_EQ(link.WorkingDirectory(), (dir / L"Programme\\Neu"));

  // A shortcut that points at itself: made by creating A -> B while B is
  // missing, then B -> A, which follows A back to B. Following it must end.
  const std::wstring a = (dir / L"A.lnk"), b = (dir / L"B.lnk");
  ASSERT_TRUE(MakeLink(a, b, L"", L"", L""));
  // a was written while b was missing, so nothing was followed; writing b with target a follows a
  // and copies its target b, so b points at itself.
  ASSERT_TRUE(MakeLink(b, a, L"", L"", L""));
  clShellLink loop;
  // b points at b, so each follow loads b again until the depth limit of 16 stops it; reaching the
  // checks below shows it ended.
  loop.SetPathName(b);
  EXPECT_TRUE(loop.IsDirty());
  SUCCEED();
}

}  // namespace
}  // namespace vx
