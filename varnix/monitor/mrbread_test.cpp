#include "varnix/monitor/mrbread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace vx {
namespace {

std::string Show(const MonitorEntry& e) {
  return std::to_string(e.kind) + "|" + WideToUtf8(e.name) + "|" + WideToUtf8(e.path) + "|" +
         WideToUtf8(e.content) + "|" + WideToUtf8(e.extra) + "|" + WideToUtf8(e.descr);
}

std::vector<std::string> Read(const std::string& file) {
  std::vector<std::string> out;
  for (const MonitorEntry& e : ReadMonitorResult(file)) out.push_back(Show(e));
  return out;
}

// A result file as the scanner writes it after step 2 (CR LF, registry
// sections appended raw), with one of each kind of line.
TEST(MonitorResultReader, EveryKindOfLineBecomesItsEntry) {
  const std::string file =
      "[Application]\r\nTitle=Demo\r\nDate=13.12.2026\r\nScanStep=2\r\n"
      "[ScanOptions]\r\nDrivesScanMode=SelectDrives\r\n"
      "[SelectedDrives]\r\n0=C:\\\r\n"
      "[c:\\programme\\neu\\]\r\n0=neu.exe\r\n"  // a new directory's files: covered by it
      "[ChangeDirectory]\r\n0=c:\\windows\\\r\n1=c:\\windows\\startm~1\\\r\n"
      "[NewDirectory]\r\n0=c:\\programme\\neu\\\r\n1=c:\\programme\\neu\\hilfe\\\r\n"
      "[c:\\windows\\]\r\n0=neu.ini\r\n1=&#1046;urnal.txt\r\n"
      "[c:\\windows\\startm~1\\]\r\n0=neu.lnk\r\n1=alt.PIF\r\n"
      "[c:\\programme\\neu\\hilfe\\]\r\n0=hilfe.htm\r\n"
      "; a comment\r\n\r\n"
      "[New\\C:\\WINDOWS\\win.ini]\r\n12_MRB_windows=load=neu.exe\r\nZeile 2=oben\r\n"
      "20_MRB_Neu=[Neu]\r\n21_MRB_Neu=Pfad=C:\\Neu\r\n"
      "[Old\\C:\\WINDOWS\\win.ini]\r\n12_MRB_windows=load=\r\n"
      "[New\\c:\\config.sys]\r\nZeile 4=DEVICE=neu.sys\r\n7_MRB_menu=x\r\n"
      "\r\n[RegKey]\r\n"
      "1[HKEY_LOCAL_MACHINE\\SOFTWARE\\Alt]\r\n"
      "2[HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu]\r\n"
      "2[HKEY_LOCAL_MACHINE\\SOFTWARE\\Alt]\r\n"
      "\r\n[RegVal]\r\n"
      "1[HKEY_CURRENT_USER\\Software\\A]\"Geändert\"=\"alt\"\r\n"
      "2[HKEY_CURRENT_USER\\Software\\A]\"Geändert\"=\"neu\"\r\n"
      "2[HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu]\"Pfad\"=\"C:\\Programme\\Neu\"\r\n"
      "2[HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu]@=dword:0000001F\r\n"
      "2[HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu]\"a=b\"=hex:01,FF,\r\n";
  const std::vector<std::string> expected = {
      "0||c:\\programme\\neu\\|||Hinzugefügtes Verzeichnis",
      "0||c:\\programme\\neu\\hilfe\\|||Hinzugefügtes Verzeichnis",
      "1|neu.ini|c:\\windows\\|||",
      "1|\u0416urnal.txt|c:\\windows\\|||",
      "3|neu.lnk|c:\\windows\\startm~1\\|||",
      "3|alt.PIF|c:\\windows\\startm~1\\|||",
      "7|win.ini|C:\\WINDOWS\\|load=neu.exe|windows|",
      "7|win.ini|C:\\WINDOWS\\|oben||",
      "7|win.ini|C:\\WINDOWS\\|Pfad=C:\\Neu|Neu|",
      "7|config.sys|c:\\|DEVICE=neu.sys|Zeile 4|",
      "7|config.sys|c:\\|x|7|",
      "9|SOFTWARE\\Neu|HKEY_LOCAL_MACHINE|||",
      "8||HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu|\"C:\\Programme\\Neu\"|Pfad|",
      "8||HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu|dword:0000001F||",
      "8||HKEY_LOCAL_MACHINE\\SOFTWARE\\Neu|hex:01,FF,|a=b|",
      "6|win.ini|C:\\WINDOWS\\|[Neu]|Neu|",
  };
  EXPECT_EQ(Read(file), expected);
}

// Files that give nothing or only part: no step-2 sections, registry lines
// without their brackets, a value line without "=", a section of a directory
// never listed as changed.
TEST(MonitorResultReader, LinesThatFitNoRuleAreIgnored) {
  struct Case { const char* file; std::vector<std::string> expected; } cases[] = {
      {"", {}},
      {"[Application]\r\nScanStep=1\r\n", {}},
      {"[c:\\irgendwo\\]\r\n0=datei.txt\r\n", {}},
      {"[RegKey]\r\n2HKEY_LOCAL_MACHINE\\X\r\n2[\r\n[RegVal]\r\n2[HKEY_CURRENT_USER\\X]ohne\r\n"
       "2HKEY_CURRENT_USER\r\n",
       {"8||HKEY_CURRENT_USER\\X||ohne|"}},
      // The "1" line of a changed value may follow its "2" line.
      {"[RegVal]\r\n2[HKEY_CURRENT_USER\\X]\"n\"=\"2\"\r\n1[HKEY_CURRENT_USER\\X]\"n\"=\"1\"\r\n", {}},
      // LF only, and a directory section before its list.
      {"[c:\\w\\]\n0=a.dll\n[ChangeDirectory]\n0=c:\\w\\\n", {"1|a.dll|c:\\w\\|||"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.file), c.expected) << c.file;
}

}  // namespace
}  // namespace vx
