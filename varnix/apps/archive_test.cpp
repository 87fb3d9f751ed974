// Archiving an application and restoring it from the undo window's list of
// archived applications: the real archive scan, the execution into the archive
// directory, and the restore; the tree and the shortcuts come back byte for byte
// with their attributes. Started by tests/interop/archive_interop.sh with
// VX_ARCHIVE_INTEROP set, the test also leaves copies of the archives there for
// the other archivers to check.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "tests/support/treesnap.h"
#include "varnix/apps/appscan.h"
#include "varnix/apps/linksearch.h"
#include "varnix/apps/shelllink.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/logformat.h"
#include "varnix/log/undo.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using test::Noise;
using test::WriteWithAttributes;

TEST(ArchiveApp, ArchivedApplicationComesBackByteForByteWithItsShortcuts) {
  test::Sandbox sb;
  ::CoInitialize(nullptr);
  ResetLogSession();
  ClearBilanz(0);
  ClearResult();
  const std::wstring app = sb.Path(L"Programme\\Selten");
  test::MakeDirs(app + L"\\Hilfe\\Leer");
  WriteWithAttributes(app + L"\\selten.exe", Noise(70000, 1), FILE_ATTRIBUTE_READONLY);
  WriteWithAttributes(app + L"\\Hilfe\\selten.hlp", Noise(3000, 2), FILE_ATTRIBUTE_HIDDEN);
  WriteWithAttributes(app + L"\\Grüße.txt", "klein", FILE_ATTRIBUTE_SYSTEM);
  test::WriteFileBytes(app + L"\\leer.dat", "");
  const std::wstring startLink = g_sys.StartMenuDir + L"\\Selten.lnk";
  const std::wstring deskLink = g_sys.DesktopDir + L"\\Selten.lnk";
  ASSERT_TRUE(CreateLink(startLink, app + L"\\selten.exe", app, L"", L""));
  ASSERT_TRUE(CreateLink(deskLink, app + L"\\selten.exe", app, L"", L"/x"));
  const test::TreeSnap before = test::SnapshotTree(sb.dir.Path());
  g_referenceRoots = {sb.dir.Path()};
  g_linkSearch = &SearchLinksTo;

  g_run.FunctionState = kFunctionArchiveApp;
  g_run.CurrentFunctionTitle = L"archivieren";
  g_run.TargetPath = app;
  g_run.TargetIsDirectory = true;
  ScanApplication();
  MarkEntries(-1);
  sb.ui.AnswerConfirm(true, L"Archiv Selten");
  ASSERT_EQ(ConfirmAndExecuteResult({}), ExecuteOutcome::kExecuted);
  EXPECT_FALSE(DirExists(app));
  EXPECT_FALSE(FileExists(startLink));
  EXPECT_FALSE(FileExists(deskLink));

  // The archives the log names, left for the other archivers when asked.
  std::vector<std::wstring> archives;
  for (const std::wstring& line : ReadLog().lines) {
    const LogRecord r = ParseLogLine(line);
    if ((r.code == L"PD" || r.code == L"FD") && r.fields.size() >= 5 && !r.fields[4].empty())
      archives.push_back(r.fields[4]);
  }
  ASSERT_EQ(archives.size(), 3u);  // the directory and two shortcuts
  const std::wstring keep = test::ChildEnv(L"VX_ARCHIVE_INTEROP");
  for (size_t i = 0; i < archives.size(); ++i) {
    EXPECT_TRUE(EndsWithNoCase(archives[i], L".zip")) << WideToUtf8(archives[i]);
    EXPECT_TRUE(StartsWithNoCase(archives[i], g_settings.ArchivPath)) << WideToUtf8(archives[i]);
    if (!keep.empty()) {
      EXPECT_TRUE(::CopyFileW(archives[i].c_str(),
                              (keep + L"\\archiv" + std::to_wstring(i) + L".zip").c_str(), FALSE));
    }
  }

  // The undo window in its archive mode lists the application as one group.
  LogText log = ReadLog();
  TidyLogLines(log.lines);
  const LogTree tree = BuildLogTree(log.lines, kListArchived, kFunctionRestoreArchive);
  ASSERT_FALSE(tree.empty());
  ASSERT_TRUE(IsArchiveGroup(tree, 0, log.lines));
  sb.ui.AnswerConfirm(true);
  ASSERT_TRUE(Restore(log.lines, SelectionOf(tree, 0)));
  ASSERT_TRUE(RewriteLog(log));

  // Everything is back as it was; the archives are gone.
  const std::wstring archiveDir = g_settings.ArchivPath;
  std::vector<std::wstring> skip;
  if (StartsWithNoCase(archiveDir, sb.dir.Path() + L"\\"))
    skip.push_back(archiveDir.substr(sb.dir.Path().size() + 1));
  skip.push_back(L"Varnix");  // program directory: log, balance
  test::TreeSnap after = test::SnapshotTree(sb.dir.Path());
  test::TreeSnap want = before;
  for (const std::wstring& s : skip) {
    std::erase_if(after.items, [&](const auto& kv) { return StartsWithNoCase(kv.first, s); });
    std::erase_if(want.items, [&](const auto& kv) { return StartsWithNoCase(kv.first, s); });
  }
  const auto differences = test::TreeDifferences(want, after);
  EXPECT_TRUE(differences.empty()) << (differences.empty() ? "" : differences.front());
  for (const std::wstring& a : archives) EXPECT_FALSE(FileExists(a)) << WideToUtf8(a);

  g_referenceRoots.clear();
  g_linkSearch = nullptr;
  ClearResult();
  ResetLogSession();
  ::CoUninitialize();
}

}  // namespace
}  // namespace vx
