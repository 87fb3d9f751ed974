// The description of the window "Datei-Info" for files of each type, made on a
// sandbox: executables from the test generators, a shortcut the shell wrote,
// and an association answered by the test.
#include "varnix/info/fileinfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/exegen.h"
#include "tests/support/sandbox.h"
#include "varnix/apps/shelllink.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

// The installed finder returns this for every path, so each file type that asks gets the editor as
// its association.
std::wstring g_editor;
std::wstring Editor(const std::wstring&) { return g_editor; }

// Both the text and the line are framed with CR LF, so only whole lines match, including the first
// and the last.
bool Has(const FileInfoView& v, const std::wstring& line) {
  return (L"\r\n" + v.text + L"\r\n").find(L"\r\n" + line + L"\r\n") != std::wstring::npos;
}

class FileInfoTest : public ::testing::Test {
 protected:
  // COM is initialized for the fixture's lifetime, the editor exists as a file in the sandbox, and
  // the finder is installed. The destructor uninstalls it, so later tests see no association.
  FileInfoTest() {
    ::CoInitialize(nullptr);
    g_editor = sb.Path(L"Editor\\edit.exe");
    test::MakeDirs(sb.Path(L"Editor"));
    test::WriteFileBytes(g_editor, "MZ");
    SetAssociationFinder(&Editor);
  }
  ~FileInfoTest() override {
    SetAssociationFinder(nullptr);
    ::CoUninitialize();
  }
  test::Sandbox sb;
};

TEST_F(FileInfoTest, KindLinesLibrariesAndShowModeByType) {
  test::PeSpec pe;
  pe.modules = {"KERNEL32.dll", "USER32.dll"};
  test::WriteFileBytes(sb.Path(L"werk.dll"), test::MakePe(pe));
  test::WriteFileBytes(sb.Path(L"prog.exe"), test::MakePe(pe));
  test::NeSpec ne;
  ne.modules = {"KERNEL", "USER"};
  test::WriteFileBytes(sb.Path(L"alt.vbx"), test::MakeNe(ne));
  // Not made by a generator; BuildFileInfo is expected to call it no Windows application and to
  // read no libraries for it.
  test::WriteFileBytes(sb.Path(L"dos.com"), std::string(100, '\x90'));
  test::WriteFileBytes(sb.Path(L"text.txt"), "Hallo");
  test::WriteFileBytes(sb.Path(L"leer.txt"), "");

  // Libraries are expected in lower case with ".dll", also for the 16-bit file importing "KERNEL"
  // and "USER". showLibraries must be true exactly when that list is non-empty. leer.txt keeps its
  // association but has length 0, so it gets no button.
  const struct {
    const wchar_t* name;
    const wchar_t* kindLine;  // nullptr: none expected
    int mode;
    const wchar_t* caption;
    std::vector<std::wstring> libraries;
    bool associated;
    bool button;
  } cases[] = {
      {L"werk.dll", L"Windows-Bibliothek (32 Bit)", kShowOpen, L"Datei &bearbeiten...",
       {L"kernel32.dll", L"user32.dll"}, true, true},
      // A program never shows an association.
      {L"prog.exe", L"Windows-Anwendung (32 Bit)", kShowProgram, L"&Programm testen",
       {L"kernel32.dll", L"user32.dll"}, false, true},
      {L"alt.vbx", L"Windows-Control (16 Bit)", kShowOpen, L"Datei &bearbeiten...",
       {L"kernel.dll", L"user.dll"}, true, true},
      {L"dos.com", L"Keine Windows-Anwendung", kShowOpen, L"Datei &bearbeiten...", {}, true, true},
      {L"text.txt", nullptr, kShowOpen, L"Datei &bearbeiten...", {}, true, true},
      {L"leer.txt", nullptr, kShowOpen, L"Datei &bearbeiten...", {}, true, false},
  };
  for (const auto& c : cases) {
    const std::wstring path = sb.Path(c.name);
    // Blanks around the tag must not reach the caption or the first line.
    const FileInfoView v = BuildFileInfo(L"  " + path + L" ");
    SCOPED_TRACE(WideToUtf8(c.name));
    EXPECT_EQ(v.caption, L"Info zu: " + path);
    EXPECT_TRUE(v.text.starts_with(L"Datei: " + LongAndShortPath(path) + L"\r\n"));
    // The expected size is taken from the bytes actually on disk, formatted as the panel formats
    // it.
    EXPECT_TRUE(Has(v, L"Größe: " + FormatNumber(static_cast<long long>(
                                         test::ReadFileBytes(path).size())) + L" Bytes"));
    if (c.kindLine) EXPECT_TRUE(Has(v, c.kindLine)) << WideToUtf8(v.text);
    EXPECT_EQ(v.showMode, c.mode);
    EXPECT_EQ(v.buttonCaption, c.caption);
    EXPECT_EQ(v.libraries, c.libraries);
    EXPECT_EQ(v.showLibraries, !c.libraries.empty());
    EXPECT_EQ(Has(v, L"Verknüpft mit:"), c.associated);
    // The association line shows the editor's long path.
    if (c.associated) EXPECT_TRUE(Has(v, LongAndShortPath(g_editor)));
    EXPECT_EQ(v.showButton, c.button);
  }
}

TEST_F(FileInfoTest, ShortcutTargetInstallCounterAndAlias) {
  const std::wstring target = sb.Path(L"ziel.exe");
  test::WriteFileBytes(target, "MZ");
  const std::wstring good = sb.Path(L"gut.lnk"), broken = sb.Path(L"kaputt.lnk");
  // The good link carries a working directory; the broken one points at a file that was never
  // written.
  ASSERT_TRUE(CreateLink(good, target, sb.dir.Path(), L"", L""));
  ASSERT_TRUE(CreateLink(broken, sb.Path(L"weg.exe"), L"", L"", L""));

  const FileInfoView g = BuildFileInfo(good);
  EXPECT_EQ(g.showMode, kShowShortcut);
  EXPECT_EQ(g.buttonCaption, L"&Ausführen");
  EXPECT_TRUE(Has(g, L"Verweis auf: " + target)) << WideToUtf8(g.text);
  EXPECT_TRUE(Has(g, L"Standardverzeichnis: " + sb.dir.Path())) << WideToUtf8(g.text);
  // pairedFile is set only because the target exists.
  EXPECT_EQ(g.pairedFile, target);

  // A missing target: the line, but no version lines and no pair.
  const FileInfoView b = BuildFileInfo(broken);
  EXPECT_TRUE(Has(b, L"Verweis auf: " + sb.Path(L"weg.exe"))) << WideToUtf8(b.text);
  EXPECT_EQ(b.text.find(L" = Version: "), std::wstring::npos);
  EXPECT_EQ(b.pairedFile, L"");

  // The install counter shared libraries carry, read by the path as given.
  const std::wstring dll = sb.Path(L"geteilt.dll");
  test::WriteFileBytes(dll, "MZ");
  // The counter is keyed by the dll's full path, the same text later passed to BuildFileInfo, and
  // the test expects it back as "3".
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.CurrentVersionKey + L"SharedDlls", dll, L"3", REG_DWORD));
  EXPECT_TRUE(Has(BuildFileInfo(dll), L"Installationszähler: 3"));
  // A path that is its own short form has no alias line; a long name has one.
  test::SandboxDrive drive;
  // When the drive cannot be set up, the alias checks are skipped.
  if (drive.Ok()) {
    test::WriteFileBytes(drive / L"kurz.dll", "MZ");
    test::WriteFileBytes(drive / L"ein langer Name.dll", "MZ");
    // "kurz.dll" already fits the short form, so its short and long paths agree and no alias line
    // appears.
    EXPECT_EQ(BuildFileInfo(drive / L"kurz.dll").text.find(L"Alias:"), std::wstring::npos);
    EXPECT_NE(BuildFileInfo(drive / L"ein langer Name.dll").text.find(L"\r\nAlias:  "),
              std::wstring::npos);
    drive.Clear();
  }
  // An empty tag shows nothing.
  EXPECT_EQ(BuildFileInfo(L"   ").caption, L"");
}

}  // namespace
}  // namespace vx
