// The usage figures against an independent count of the same tree: the test
// knows every size it wrote and adds them up itself.
#include "varnix/info/dirusage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/text.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

// Matches the cluster passed to the scanner, so Rounded mirrors its allocation rule: 4097 gives
// 8192 and 0 gives 0.
constexpr std::int64_t kCluster = 4096;

std::int64_t Rounded(std::int64_t n) { return (n + kCluster - 1) / kCluster * kCluster; }

// Relative directory -> sizes of its files.
using Tree = std::map<std::wstring, std::vector<std::int64_t>>;

struct Count {
  std::int64_t files = 0, bytes = 0, allocated = 0;
};
// Sums every directory whose relative name starts with below, so "A\" covers A and all of its
// subdirectories and "" covers the whole tree. A one-entry tree limits the sum to that directory's
// own files.
Count Independent(const Tree& tree, const std::wstring& below) {
  Count c;
  for (const auto& [dir, sizes] : tree) {
    if (!dir.starts_with(below)) continue;
    for (std::int64_t s : sizes) {
      ++c.files;
      c.bytes += s;
      c.allocated += Rounded(s);
    }
  }
  return c;
}

TEST(DirectoryUsage, FiguresAgreeWithAnIndependentCount) {
  test::TempDir dir;
  // The sizes hit the cluster edges (0, exactly 4096, 4097, 8192), and 3 and 5 leave clusters
  // partly used.
  const Tree tree = {{L"", {1, 0, 4096, 4097}},
                     {L"A\\", {10000, 3}},
                     {L"A\\Tief\\", {8192}},
                     {L"A\\Tief\\Tiefer\\", {5}},
                     {L"B\\", {}},
                     {L".versteckt\\", {7}}};  // a name beginning with "." is no subdirectory
  for (const auto& [rel, sizes] : tree) {
    test::MakeDirs(dir / rel);
    for (size_t i = 0; i < sizes.size(); ++i)
      test::WriteFileBytes(dir / (rel + L"f" + std::to_wstring(i) + L".bin"),
                           std::string(static_cast<size_t>(sizes[i]), 'x'));
  }
  Tree counted = tree;
  // The scanner skips names beginning with ".", so the independent count leaves that directory
  // out.
  counted.erase(L".versteckt\\");

  DirectoryUsageScan scan(kCluster);
  // At the root there are 4 files with 1 + 0 + 4096 + 4097 = 8194 bytes and 4096 + 0 + 4096 + 8192
  // = 16384 allocated, plus one cluster for the directory. A and B are counted as directories;
  // .versteckt is not.
  scan.ShowFiles(dir.Path());
  const Count top = Independent({{L"", tree.at(L"")}}, L"");
  EXPECT_EQ(scan.Totals().files, top.files);
  EXPECT_EQ(scan.Totals().bytes, top.bytes);
  EXPECT_EQ(scan.Totals().allocated, top.allocated + kCluster);
  EXPECT_EQ(scan.Totals().directories, 2);
  // One row per file and none for the subdirectories.
  ASSERT_EQ(scan.Rows().size(), 4u);

  // The whole tree has 8 files, 26394 bytes and 45056 allocated. With five directory clusters the
  // total is 65536 at every depth.
  const Count all = Independent(counted, L"");
  // The shown directory is charged a cluster but is not among the counted subdirectories, hence
  // directories - 1 below.
  const std::int64_t directories = 5;  // the shown one, A, A\Tief, A\Tief\Tiefer, B
  // At depth 1, "\" holds the root's own files, "\A\" holds A's whole subtree (18200 bytes, 28672
  // allocated) and "\B\" holds nothing. Depth 2 moves the subtree row down to "\A\Tief\". Depth 0
  // gives every directory a row with only its own files.
  const struct {
    int depth;
    std::map<std::wstring, std::wstring> rowsBelow;  // row name -> tree prefix it sums
    std::vector<std::wstring> ownFilesOnly;
  } cases[] = {
      {1, {{L"\\", L""}, {L"\\A\\", L"A\\"}, {L"\\B\\", L"B\\"}}, {L"\\"}},
      {2, {{L"\\", L""}, {L"\\A\\", L"A\\"}, {L"\\A\\Tief\\", L"A\\Tief\\"}, {L"\\B\\", L"B\\"}},
       {L"\\", L"\\A\\"}},
      {0, {{L"\\", L""}, {L"\\A\\", L"A\\"}, {L"\\A\\Tief\\", L"A\\Tief\\"},
           {L"\\A\\Tief\\Tiefer\\", L"A\\Tief\\Tiefer\\"}, {L"\\B\\", L"B\\"}},
       {L"\\", L"\\A\\", L"\\A\\Tief\\", L"\\A\\Tief\\Tiefer\\", L"\\B\\"}},
  };
  for (const auto& c : cases) {
    // The trailing backslash is passed on purpose; ScanSubDirs strips it.
    scan.ScanSubDirs(dir.Path() + L"\\", c.depth);
    EXPECT_EQ(scan.Totals().files, all.files) << c.depth;
    EXPECT_EQ(scan.Totals().bytes, all.bytes) << c.depth;
    EXPECT_EQ(scan.Totals().allocated, all.allocated + directories * kCluster) << c.depth;
    EXPECT_EQ(scan.Totals().directories, directories - 1) << c.depth;
    std::map<std::wstring, UsageRow> rows;
    for (const UsageRow& r : scan.Rows()) rows[r.name] = r;
    // Equal sizes mean no missing, extra or duplicate rows, since the map keeps one row per name.
    ASSERT_EQ(rows.size(), c.rowsBelow.size()) << c.depth;
    for (const auto& [name, prefix] : c.rowsBelow) {
      const bool own = std::find(c.ownFilesOnly.begin(), c.ownFilesOnly.end(), name) !=
                       c.ownFilesOnly.end();
      // Own-files rows are compared with that directory alone; the others with everything below
      // the prefix.
      const Count want = own ? Independent({{prefix, counted.at(prefix)}}, prefix)
                             : Independent(counted, prefix);
      EXPECT_EQ(rows[name].bytes, want.bytes) << c.depth << " " << std::string(name.begin(), name.end());
      EXPECT_EQ(rows[name].allocated, want.allocated) << c.depth;
    }
  }
}

TEST(DirectoryUsage, StartArgument) {
  test::TempDir dir;
  test::WriteFileBytes(dir / L"x.txt", "x");
  const std::wstring d = dir.Path();
  // "/N" and "/S0" match because the options are lower-cased. "/s0" requests a scan of every
  // level, unlike the -1 of no option. "/s21" is above 20, and "/sx" has no digits.
  const struct {
    std::wstring text;
    UsageArgumentFault fault;
    bool noRemoval;
    int depth;
  } cases[] = {
      {d + L" /s2", UsageArgumentFault::kNone, false, 2},
      {d + L"\\x.txt /N", UsageArgumentFault::kNone, true, -1},  // a file stands for its directory
      {L"  " + d + L"\\  ", UsageArgumentFault::kNone, false, -1},
      {d + L" /n/S0", UsageArgumentFault::kNone, true, 0},
      {d + L" /s21", UsageArgumentFault::kBadOption, false, -1},
      {d + L" /sx", UsageArgumentFault::kBadOption, false, -1},
      {d + L"\\fehlt", UsageArgumentFault::kNoDirectory, false, -1},
      {L"", UsageArgumentFault::kNoDirectory, false, -1},
  };
  for (const auto& c : cases) {
    UsageArgument arg;
    std::wstring path;
    EXPECT_EQ(ParseUsageArgument(c.text, arg, path), c.fault) << WideToUtf8(c.text);
    // After a fault the output fields are not checked.
    if (c.fault != UsageArgumentFault::kNone) continue;
    // Every accepted form, whether with a file name or with blanks and a trailing backslash, must
    // reduce to the same directory.
    EXPECT_EQ(arg.directory, d) << WideToUtf8(c.text);
    EXPECT_EQ(arg.noRemoval, c.noRemoval) << WideToUtf8(c.text);
    EXPECT_EQ(arg.scanDepth, c.depth) << WideToUtf8(c.text);
  }
}

TEST(DirectoryUsage, LossAndNumberTexts) {
  // One byte in a 4096-byte cluster: everything but the byte is lost.
  EXPECT_EQ(LossText(1, 4096), L"100,0");
  // The expected texts contain a comma, the separator LossText takes from the user locale, so they
  // assume a locale that uses one. 2048 of 4096 gives 50.0, padded to five characters.
  EXPECT_EQ(LossText(2048, 4096), L" 50,0");
  EXPECT_EQ(LossText(4096, 4096), L"  0,0");
  EXPECT_EQ(LossText(0, 0), L"-");
  // Right-aligned to 13 characters: 1234567 takes 9 and gets 4 blanks, while 5000000000 fills all
  // 13.
  EXPECT_EQ(UsageNumber(1234567), L"    1.234.567");
  // Above 2 GB and beyond 32767 clusters nothing overflows.
  EXPECT_EQ(UsageNumber(5000000000LL), L"5.000.000.000");
}

}  // namespace
}  // namespace vx
