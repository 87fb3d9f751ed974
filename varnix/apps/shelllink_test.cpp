/*
 * Tests the shortcut helpers on real files in a sandbox. A created shortcut reads back every
 * field, and a rewrite replaces target, directory and icon but keeps the arguments. Missing,
 * damaged, empty or unnamed files give empty fields and failed rewrites, and those rewrites leave
 * the disk as it was.
 */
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
    // Each test initializes COM here and balances it in TearDown, so every test gets a fresh
    // apartment.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    // An old and a new program directory, each with an executable, give the links targets that
    // exist on disk.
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

  // The arguments and load state are checked through a directly loaded clShellLink, because
  // ReadLink reports only target, directory and icon.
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
  // The explicit length 33 keeps the embedded zero bytes, which a string built from the bare
  // literal would cut off at the first one.
  test::WriteFileBytes(damaged, std::string("\x4c\0\0\0garbage that is no shortcut", 33));
  const std::wstring empty = box.Path(L"leer.lnk");
  test::WriteFileBytes(empty, "");
  // A missing file, a damaged one, a zero-byte one and an empty path are each read and rewritten
  // in turn.
  for (const std::wstring& file : {box.Path(L"fehlt.lnk"), damaged, empty, std::wstring()}) {
    // The narrowing copy to std::string serves only the trace message.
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
  // The zero-byte file also still holds no bytes after its failed rewrite.
  EXPECT_EQ(test::ReadFileBytes(empty), "");
}

}  // namespace
}  // namespace vx
