// "System aufräumen" on a sandboxed profile seeded the way a system ends up
// after careless uninstalls: shortcuts written by the platform's link object,
// WIN.INI and private INI files, font and driver files, registry values, and an
// archived application whose traces must survive.
#include "varnix/system/syscheck.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/win1252.h"
#include "tests/support/sandbox.h"
#include "tests/support/seed.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;

// gtest prints narrow text, so wide paths and rows are turned into UTF-8 before they go into
// failure messages.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

// Seed files are written as Windows-1252 bytes. A character outside that code page fails the
// expectation here and writes an empty file instead.
std::string Bytes(const std::wstring& text) {
  const auto b = EncodeCp1252(text);
  EXPECT_TRUE(b.has_value());
  return b.value_or("");
}

// A drive letter that names nothing on this machine ("Q:"), for a shortcut to a
// drive that is gone.
std::wstring GoneDrive() {
  // Walks the letters Q to W and takes the first whose root GetDriveTypeW reports as
  // DRIVE_NO_ROOT_DIR. When all seven exist the result is empty, which the profile test refuses
  // with an assertion.
  for (wchar_t c = L'Q'; c <= L'W'; ++c) {
    const wchar_t root[] = {c, L':', L'\\', 0};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::wstring(1, c) + L":";
  }
  return L"";
}

class SystemCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CreateLink works through the platform's COM link object, so COM must be initialised on this
    // thread before any shortcut is seeded. TearDown balances it.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    root = box.dir.Path();
    // The sandbox has the common ("All Users") folders of an NT profile.
    g_sys.IsWindowsNT = true;
    // The check counts a path as missing only on a fixed drive. On any other drive every "Gone"
    // reference below would silently produce no entry, and the test would pass for the wrong
    // reason.
    ASSERT_TRUE(IsFixedDrivePath(root)) << "the sandbox lies on a fixed drive";
    tool = box.Path(L"Programme\\Tool\\tool.exe");
    test::MakeDirs(box.Path(L"Programme\\Tool"));
    // The tool must really exist: the shortcuts, INI lines and registry value pointing at it are
    // the "in use" cases that must not be reported.
    test::WriteFileBytes(tool, "MZ");
    ClearResult();
    SetCleanupResultWindow(&Shown);
    g_cleanupWindows.enableMainWindow = nullptr;
    // Points the global hook at the check under test. TearDown sets it back to null so later tests
    // do not reach it.
    g_systemCheck = &RunSystemCheck;
    shownTitles.clear();
  }
  void TearDown() override {
    g_systemCheck = nullptr;
    SetCleanupResultWindow(nullptr);
    ClearResult();
    ::CoUninitialize();
  }
  // Records each title passed to the result window. The profile test expects exactly one call,
  // titled "System aufräumen".
  static void Shown(const std::wstring& title) { shownTitles.push_back(title); }

  // Creates the parent folder (everything before the last backslash) first, because the shortcut
  // file is written straight into it.
  void Link(const std::wstring& file, const std::wstring& target) {
    test::MakeDirs(file.substr(0, file.rfind(L'\\')));
    ASSERT_TRUE(CreateLink(file, target, L"", L"", L"")) << U8(file);
  }
  void Write(const std::wstring& path, const std::wstring& text) {
    test::MakeDirs(path.substr(0, path.rfind(L'\\')));
    test::WriteFileBytes(path, Bytes(text));
  }

  // "<kind>|<name>|<path>|<content>|<extra>|<colour>" with the sandbox root as "~".
  std::wstring Row(const ResultEntry& e) const {
    auto rel = [&](std::wstring s) {
      // Replaces every case-insensitive occurrence of the sandbox root with "~" so rows do not
      // depend on where the sandbox lies. For example, root "C:\T\box" turns "c:\t\box\WINDOWS"
      // into "~\WINDOWS". The search restarts from the front each time and ends because "~" cannot
      // contain the root.
      for (size_t p; (p = FindNoCase(s, root)) != std::wstring::npos;) s.replace(p, root.size(), L"~");
      return s;
    };
    // Colour indexes "GYR": 0 gives G, 1 gives Y, 2 gives R.
    return std::to_wstring(e.Kind) + L"|" + e.Name + L"|" + rel(e.Path) + L"|" + rel(e.Content) +
           L"|" + e.Extra + L"|" + L"GYR"[e.Colour];
  }
  // A set makes the comparison independent of the order the phases add entries in. Two identical
  // entries would collapse into one row.
  std::set<std::wstring> Rows() const {
    std::set<std::wstring> out;
    for (const ResultEntry& e : g_result) out.insert(Row(e));
    return out;
  }

  test::Sandbox box;
  std::wstring root, tool;
  static inline Strings shownTitles;
};

TEST_F(SystemCheckTest, SeededProfileGivesEachFindingAndNothingThatIsInUse) {
  const std::wstring menu = g_sys.StartMenuDir + L"\\Programme\\";
  const std::wstring gone = root + L"\\Gone\\";
  const std::wstring archived = root + L"\\Apps\\Alt";

  // Shortcuts: to a file that exists, to deleted ones, to a gone drive, to a
  // network path; a folder of dead links only, a half-dead one, an empty one.
  const std::wstring deleted = box.Path(L"Programme\\Tool\\weg.exe");
  // The file exists only while its two shortcuts are written and is deleted right after. Both
  // links therefore name a file that is gone.
  test::WriteFileBytes(deleted, "MZ");
  // Tool.lnk stays, Weg holds only a dead link (shortcut and folder reported), and Halb is half
  // dead (only Alt.lnk reported).
  Link(menu + L"Tool\\Tool.lnk", tool);
  Link(menu + L"Weg\\Weg.lnk", deleted);
  Link(menu + L"Halb\\Gut.lnk", tool);
  Link(menu + L"Halb\\Alt.lnk", deleted);
  ASSERT_TRUE(::DeleteFileW(deleted.c_str()));
  test::MakeDirs(menu + L"Leer");
  const std::wstring drive = GoneDrive();
  ASSERT_FALSE(drive.empty());
  // A reference to a drive that does not exist and one to a network share must both stay
  // unreported, since neither counts as a fixed drive.
  Link(g_sys.DesktopDir + L"\\Laufwerk.lnk", drive + L"\\Tool\\q.exe");
  Link(g_sys.DesktopDir + L"\\Netz.lnk", L"\\\\server\\freigabe\\x.exe");

  // WIN.INI as the file holds it (the check reads lines, not profile values).
  Write(g_sys.WindowsDir + L"\\WIN.INI",
        L"; Kommentar\r\n[windows]\r\nload=" + gone + L"x.exe\r\n"
        L"[MyTool]\r\nPath=" + gone + L"tool.exe\r\n"
        L"[Gemischt]\r\nPath=" + gone + L"tool.exe\r\nEditor=" + tool + L"\r\n"
        L"[Diskette]\r\nSetup=A:\\setup.exe\r\n"
        L"[Leer]\r\n"
        L"[Worte]\r\nFarbe=blau\r\n"
        L"[Archiv]\r\nExe=" + archived + L"\\a.exe\r\n"
        L"[Letzte]\r\nExe=" + gone + L"last.exe");
  // VGA.DRV is kept by "vga.drv". OLD.DRV is named only inside "xold.drv" and on a ";" line, so it
  // is still reported. Pfad.drv is kept by its name after a "\". The missing mouse path gives
  // nothing, because SYSTEM.INI is not checked as an INI file.
  Write(g_sys.WindowsDir + L"\\SYSTEM.INI",
        L"[boot]\r\ndisplay.drv=vga.drv\r\nsound.drv=xold.drv\r\n;old=old.drv\r\n"
        L"[386Enh]\r\ndevice=" + g_sys.SystemDir + L"\\pfad.drv, x\r\n"
        L"mouse=" + gone + L"maus.exe\r\n");
  Write(g_sys.WindowsDir + L"\\TOOL.INI", L"[Settings]\r\nExe=" + gone + L"old.exe\r\n");
  // One missing and one existing path make the file mixed, so it is not reported.
  Write(g_sys.WindowsDir + L"\\GEMISCHT.INI",
        L"Old=" + gone + L"old.exe\r\nWin=" + g_sys.WindowsDir + L"\r\n");
  // "tool" has no extension but exists as "tool.exe", so the line counts as fine.
  Write(g_sys.WindowsDir + L"\\PROG.INI", L"[x]\r\nRun=" + root + L"\\Programme\\Tool\\tool\r\n");
  // A relative step in the missing path is expected to give no entry.
  Write(g_sys.WindowsDir + L"\\RELATIV.INI", L"Pfad=" + gone + L"..\\x.exe\r\n");
  // Section headers with no keys count as an empty file (kind 5, no content, yellow).
  Write(g_sys.WindowsDir + L"\\KOEPFE.INI", L"[a]\r\n\r\n[b]\r\n");
  Write(g_sys.WindowsDir + L"\\LEER.INI", L"");
  // Like the WIN.INI [Archiv] section and the registry value below, this names the archived
  // application and must survive the check.
  Write(g_sys.WindowsDir + L"\\ARCHIV.INI", L"Exe=" + archived + L"\\a.exe\r\n");

  // Fonts: registered by bare name, by a full path inside and one outside the
  // fonts folder; an unregistered one; a hidden one; a ".FON" in WindowsDir.
  for (const wchar_t* f : {L"FONTS\\reg.ttf", L"FONTS\\voll.ttf", L"FONTS\\anders.ttf",
                           L"FONTS\\frei.ttf", L"alt.fon", L"reg.ttf"})
    test::WriteFileBytes(g_sys.WindowsDir + L"\\" + f, "font");
  // A hidden font file is expected to be left out of the font phase.
  test::WriteWithAttributes(g_sys.FontsDir + L"\\versteckt.ttf", "font", FILE_ATTRIBUTE_HIDDEN);
  Write(root + L"\\Anders\\anders.ttf", L"font");
  const std::wstring fonts = g_sys.FontsKey;
  // The bare name "REG.TTF" keeps both FONTS\reg.ttf and WindowsDir\reg.ttf. A full path keeps
  // only that exact file, so FONTS\anders.ttf stays unregistered and is reported.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, fonts, L"Reg (TrueType)", L"REG.TTF", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, fonts, L"Voll (TrueType)",
                            g_sys.FontsDir + L"\\voll.ttf", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, fonts, L"Anders (TrueType)",
                            root + L"\\Anders\\anders.ttf", REG_SZ));

  // Drivers: mentioned in SYSTEM.INI, after a "\" in a path, only inside
  // another name, only in the registry, excluded.
  for (const wchar_t* d : {L"VGA.DRV", L"OLD.DRV", L"Pfad.drv", L"REG.DRV", L"AUSNAHME.DRV"})
    test::WriteFileBytes(g_sys.SystemDir + L"\\" + d, "drv");
  // The exclusion is written in lower case against the upper-case file "AUSNAHME.DRV", and no row
  // is expected for it.
  g_sys.ExcludedSystemFiles = {L"ausnahme.drv"};
  // A string value anywhere in the registry is enough to keep REG.DRV.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\Treiber", L"Datei", L"reg.drv", REG_SZ));

  // Registry values naming a missing file, an existing one, and one in the
  // archived application.
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Alt", L"Pfad", gone + L"alt.exe", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Gut", L"Pfad", tool, REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Archiv", L"Pfad", archived + L"\\a.exe",
                            REG_SZ));
  // The log lines make archived the directory of an archived application. All references into it
  // must produce no entry.
  test::WriteFileBytes(g_sys.LogFile,
                       Bytes(test::LogLine(L"AC", {L"Archivieren"}) + L"\r\n" +
                             test::LogLine(L"PD", {archived, L"0"}) + L"\r\n"));

  RunCleanupFunction(kCleanupWindows);

  const std::wstring w = L"~\\WINDOWS";
  // Beyond the seeded traces, the sandbox's empty startup folders and the empty common desktop
  // appear as yellow kind-4 rows. WIN.INI's [windows] section, the floppy section [Diskette], the
  // mixed [Gemischt] and the pathless [Worte] give no rows. [Letzte] is found even without a final
  // line end.
  const std::set<std::wstring> want = {
      // shortcuts and folders (profile-relative)
      L"3|Weg.lnk|Startmenü\\Programme\\Weg|~\\Programme\\Tool\\weg.exe||G",
      L"4|Weg|Startmenü\\Programme|||G",
      L"3|Alt.lnk|Startmenü\\Programme\\Halb|~\\Programme\\Tool\\weg.exe||G",
      L"4|Leer|Startmenü\\Programme|||G",
      L"4|Autostart|Startmenü\\Programme|||Y",
      L"4|Autostart|All Users\\Startmenü\\Programme|||Y",
      L"4|Desktop|All Users|||Y",
      // WIN.INI sections
      L"6|Win.INI|" + w + L"|Path=~\\Gone\\tool.exe|[MYTOOL]|Y",
      L"6|Win.INI|" + w + L"|-- Leer --|[LEER]|G",
      L"6|Win.INI|" + w + L"|Exe=~\\Gone\\last.exe|[LETZTE]|Y",
      // other INI files
      L"5|TOOL.INI|" + w + L"|~\\Gone\\old.exe||Y",
      L"5|KOEPFE.INI|" + w + L"|||Y",
      L"5|LEER.INI|" + w + L"|||G",
      // fonts
      L"10|frei.ttf|" + w + L"\\FONTS|||G",
      L"10|anders.ttf|" + w + L"\\FONTS|||G",
      L"1|alt.fon|" + w + L"|||Y",
      // drivers and registry
      L"1|OLD.DRV|" + w + L"\\SYSTEM|||Y",
      L"8||HLM\\Software\\Alt|~\\Gone\\alt.exe|Pfad|Y",
  };
  const std::set<std::wstring> got = Rows();
  // Checking both directions amounts to set equality, but each stray or absent row gets its own
  // readable message.
  for (const std::wstring& r : want) EXPECT_TRUE(got.count(r)) << "missing: " << U8(r);
  for (const std::wstring& r : got) EXPECT_TRUE(want.count(r)) << "unexpected: " << U8(r);

  for (const ResultEntry& e : g_result) {
    // Green entries come preselected for deletion (Marked 1). Yellow and red ones are left for the
    // user to decide.
    EXPECT_EQ(e.Marked, e.Colour == kGreen ? 1 : 0) << "green entries are marked: " << U8(Row(e));
    if (e.Kind == kKindIniSection && e.Content != kEmptySection) {
      EXPECT_EQ(e.Descr, L"Ungültiger Verweis");
    }
    if (e.Kind == kKindIniFile) {
      EXPECT_TRUE(e.Descr.starts_with(e.Content.empty() ? L"-- Leer! --" : L"Ungültig!"))
          << U8(e.Descr);
    }
    if (e.Kind == kKindSubmenu) {
      EXPECT_EQ(e.Descr, e.Name == L"Weg" ? L"Enthält nur ungültige Einträge: Löschen, wenn leer"
                                          : L"Leeres Untermenü");
    }
  }
  EXPECT_EQ(shownTitles, Strings{L"System aufräumen"});
  // The archived directories set up for the run are emptied again when the check ends.
  EXPECT_TRUE(g_archivedDirs.empty());
}

TEST_F(SystemCheckTest, StopAfterAPhaseKeepsWhatWasFound) {
  test::MakeDirs(g_sys.StartMenuDir + L"\\Programme\\Leer");
  Write(g_sys.WindowsDir + L"\\WIN.INI", L"[Leer]\r\n");
  // The first event pump already asks for a stop. The header's rule that a Stop ends the check
  // after the current phase means only the empty Leer menu folder is reported, while the empty
  // WIN.INI section never is.
  box.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  // RunSystemCheck is called directly here, so the FunctionState that RunCleanupFunction would set
  // must be set by hand.
  g_run.FunctionState = 5;
  RunSystemCheck();
  ASSERT_FALSE(g_result.empty());
  for (const ResultEntry& e : g_result) EXPECT_EQ(e.Kind, kKindSubmenu) << "only the first phase";
}

TEST(SplitIniPathTest, TakesOnePathAtATime) {
  struct Case {
    std::wstring text, path, rest;
    bool split;
  } cases[] = {
      {L"Path=C:\\Gone\\tool.exe", L"C:\\Gone\\tool.exe", L"", true},
      {L"x=C:\\A\\b.exe /s, D:\\c.dll", L"C:\\A\\b.exe", L"/s, D:\\c.dll", true},
      {L"\"C:\\Prog Files\\x.exe\";y", L"C:\\Prog Files\\x.exe", L"\";y", true},
      {L":\\lead", L":\\lead", L"", true},
      {L"keine Pfade", L"alt", L"rest", false},
  };
  for (const Case& c : cases) {
    // Preset values show that a failed split leaves both outputs untouched.
    std::wstring path = L"alt", rest = L"rest";
    EXPECT_EQ(SplitIniPath(c.text, path, rest), c.split) << U8(c.text);
    EXPECT_EQ(path, c.path) << U8(c.text);
    EXPECT_EQ(rest, c.rest) << U8(c.text);
  }
}

TEST(CheckLinePathsTest, FirstMissingPathDecides) {
  test::Sandbox box;
  const std::wstring dir = box.dir.Path();
  test::MakeDirs(dir + L"\\Prog");
  test::WriteFileBytes(dir + L"\\Prog\\run.exe", "MZ");
  struct Case {
    std::wstring line;
    int result;
    std::wstring missing;
  } cases[] = {
      {L"Farbe=blau", 0, L""},
      {L"x=" + dir + L"\\Prog\\run.exe", 1, L""},
      {L"x=" + dir + L"\\Prog", 1, L""},
      {L"x=" + dir + L"\\Prog\\run", 1, L""},  // exists with ".EXE"
      {L"x=" + dir + L"\\Prog\\weg", -1, dir + L"\\Prog\\weg"},
      {L"x=" + dir + L"\\Prog\\run.exe," + dir + L"\\weg.dll", -1, dir + L"\\weg.dll"},
      {L"x=" + GoneDrive() + L"\\", -1, GoneDrive() + L"\\"},
  };
  for (const Case& c : cases) {
    std::wstring missing;
    EXPECT_EQ(CheckLinePaths(c.line, missing), c.result) << U8(c.line);
    EXPECT_EQ(missing, c.missing) << U8(c.line);
  }
}

}  // namespace
}  // namespace vx
