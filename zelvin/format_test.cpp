// The scanner's byte formats: result file layout (against the platform's
// profile functions as oracle), value lines, snapshot lists, listing lookup and
// the comparisons that fill the result file.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/profile.h"
#include "tests/support/sandbox.h"
#include "zelvin/compare.h"
#include "zelvin/inidoc.h"
#include "zelvin/listing.h"
#include "zelvin/regtext.h"

namespace vx::zelvin {
namespace {

TEST(IniDoc, WritesTheBytesTheProfileFunctionsWrite) {
  // Each operation goes both to the platform's profile functions and to an IniDoc. They cover a
  // key written again in another case, blanks and a tab around a value, and a section that differs
  // only by ß versus SS, which folding keeps apart.
  struct Op { const wchar_t* section; const wchar_t* key; const wchar_t* value; } ops[] = {
      {L"Application", L"Title", L"Grafik-Paket 2.0"},
      {L"Application", L"Date", L"13.12.2026"},
      {L"Application", L"ScanStep", L"1"},
      {L"ScanOptions", L"DrivesScanMode", L"AllDrives"},
      {L"c:\\programme\\grüße\\", L"0", L"  liesmich.txt\t"},
      {L"application", L"scanstep", L"2"},
      {L"New\\C:\\WINDOWS\\system.ini", L"5_MRB_386Enh", L"device=neu.386"},
      {L"C:\\PROGRAMME\\GRÜSSE\\", L"1", L"a=b"},
  };
  test::TempDir dir;
  const std::wstring file = dir / L"oracle.ini";
  IniDoc doc;
  for (const auto& op : ops) {
    // The profile file serves as the oracle, and FlushIni is called before its bytes are read.
    WriteIniString(file, op.section, op.key, op.value);
    doc.Set(op.section, op.key, op.value);
  }
  FlushIni(file);
  EXPECT_EQ(doc.Serialize(), test::ReadFileBytes(file));
  // Parsing the serialized bytes and serializing again must give the same bytes.
  EXPECT_EQ(IniDoc::Parse(doc.Serialize()).Serialize(), doc.Serialize());
}

TEST(IniDoc, KeepsRawLinesAndReadsDamagedFilesWithoutFailing) {
  // The junk before the first section belongs to the nameless part. The blank line and the raw
  // registry lines are not key lines, and the last line has no line break.
  const std::string bytes =
      "junk before\r\n[Application]\r\nScanStep=1\r\n\r\n[RegKey]\r\n1[HKEY_USERS\\x]\r\n"
      "[RegVal]\r\n2[HKEY_USERS\\x]\"a\"=\"b\"\r\n[Registry]\r\nScanKey1=HKEY_USERS";
  IniDoc doc = IniDoc::Parse(bytes);
  // ScanKey1 is overwritten in place, and ScanKey2 goes to the end of [Registry]. The expected
  // output also shows that the last line gains its CR LF.
  doc.Set(L"Registry", L"ScanKey1", L"HKEY_LOCAL_MACHINE");
  doc.Set(L"Registry", L"ScanKey2", L"HKEY_USERS");
  EXPECT_EQ(doc.Serialize(),
            "junk before\r\n[Application]\r\nScanStep=1\r\n\r\n[RegKey]\r\n1[HKEY_USERS\\x]\r\n"
            "[RegVal]\r\n2[HKEY_USERS\\x]\"a\"=\"b\"\r\n[Registry]\r\nScanKey1=HKEY_LOCAL_MACHINE\r\n"
            "ScanKey2=HKEY_USERS\r\n");
  EXPECT_TRUE(doc.HasSection(L"regkey"));
  EXPECT_EQ(doc.Get(L"APPLICATION", L"scanstep", L""), L"1");

  std::string garbage;
  // These are pseudo-random bytes, followed by malformed section lines: "[" and "[Application"
  // have no "]", and the name of "[[x]]]" runs to the last "]".
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  garbage += "\r\n[\r\n]\r\n[[x]]]\r\n=\r\n==\r\n[Application\r\n";
  IniDoc damaged = IniDoc::Parse(garbage);
  damaged.Set(L"Application", L"ScanStep", L"2");
  EXPECT_EQ(IniDoc::Parse(damaged.Serialize()).Get(L"Application", L"ScanStep", L""), L"2");
}

TEST(IniDoc, NamesWithoutA1252CodeSurviveAsReferences) {
  IniDoc doc;
  // Ж and Ω have no 1252 code, so they are stored as decimal references. The lookup decodes them
  // again.
  doc.Set(L"c:\\\u0416urnal\\", L"0", L"\u03A9.txt");
  EXPECT_EQ(doc.Serialize(), "[c:\\&#1046;urnal\\]\r\n0=&#937;.txt\r\n");
  EXPECT_EQ(IniDoc::Parse(doc.Serialize()).Get(L"c:\\\u0416urnal\\", L"0", L""), L"\u03A9.txt");
}

TEST(ValueLine, TextFormsOfEachType) {
  // A REG_SZ value ends at its first NUL, so the trailing "x" never appears.
  const uint8_t pfad[] = {'C', 0, ':', 0, '\\', 0, 'P', 0, 'f', 0, 'a', 0, 'd', 0, 0, 0, 'x', 0};
  const uint8_t dword[] = {31, 0, 0, 0};
  const uint8_t bin[] = {1, 255};
  const uint8_t brk[] = {'a', 0, '\r', 0, '\n', 0, 'b', 0};
  const uint8_t multi[] = {'a', 0, 0, 0, 0, 0};
  const uint8_t oddSz[] = {'a', 0, 'b'};
  struct Case { const wchar_t* name; uint32_t type; const uint8_t* data; size_t size; const wchar_t* line; } cases[] = {
      {L"Name", kRegSz, pfad, sizeof pfad, L"\"Name\"=\"C:\\Pfad\""},
      {L"Zahl", kRegDword, dword, 4, L"\"Zahl\"=dword:0000001F"},
      {L"", kRegBinary, bin, 2, L"@=hex:01,FF,"},
      {L"Text", kRegExpandSz, brk, sizeof brk, L"\"Text\"=\"a/013/010b\""},
      {L"Liste", kRegMultiSz, multi, sizeof multi, L"\"Liste\"=hex(7):61,00,00,00,00,00,"},
      {L"Link", 6, bin, 2, L"\"Link\"=hex(7):01,FF,"},
      {L"Leer", kRegNone, bin, 2, L"Leer = nicht erkannt"},
      {L"Motorola", kRegDwordBigEndian, dword, 4, L"Motorola"},
      {L"Kurz", kRegDword, bin, 2, L"\"Kurz\"=hex(7):01,FF,"},
      {L"Ungerade", kRegSz, oddSz, sizeof oddSz, L"\"Ungerade\"=\"a\""},
      {L"", kRegSz, nullptr, 0, L"@=\"\""},
  };
  // The cases expect a DWORD as eight hex digits and a value without a name as "@". Binary bytes
  // are each followed by a comma, and CR and LF inside text appear as "/013/010". A DWORD of the
  // wrong size falls back to hex(7), and a dangling odd byte of a string is dropped.
  for (const auto& c : cases)
    EXPECT_EQ(FormatValueLine(c.name, c.type, c.data, c.size), c.line) << c.name;
}

TEST(RegList, MatchingTakesStep1LinesAwayAndAppendsNewOnesInOrder) {
  RegList list;
  // Loading accepts CR LF, LF and CR and drops the blank line. The hand-made "2" line stays where
  // it was.
  list.Load("1[HKEY_USERS\\A]\r\n1[HKEY_USERS\\B]\r\n\r\n1[HKEY_USERS\\B]\n2[handmade]\r1[HKEY_USERS\\C]");
  list.Match("[hkey_users\\b]");   // case does not matter; one of the two goes
  list.Match("[HKEY_USERS\\C]");
  list.Match("[HKEY_USERS\\Neu]");
  list.Match("[HKEY_USERS\\C]");   // seen once in step 1: the second is new
  EXPECT_EQ(list.Bytes(),
            "1[HKEY_USERS\\A]\r\n1[HKEY_USERS\\B]\r\n2[handmade]\r\n2[HKEY_USERS\\Neu]\r\n"
            "2[HKEY_USERS\\C]\r\n");
}

TEST(OldListing, FindsPathsWithoutRegardToCaseInAnyDamagedFile) {
  OldListing old;
  using namespace std::literals;
  // The literal keeps its embedded NUL, and the listing mixes line ends and leaves the last line
  // unterminated. \xC4 must match \xE4 through folding.
  ASSERT_TRUE(old.Load("c:\\windows\\\r\nC:\\WINDOWS\\WIN.INI\rc:\\b\xC4r\\\n\n\0x\r\nc:\\last"s));
  for (const char* p : {"c:\\windows\\", "c:\\windows\\win.ini", "c:\\b\xE4r\\", "c:\\last"})
    EXPECT_TRUE(old.Contains(p)) << p;
  // Only whole lines match, so a prefix or a path without its trailing backslash is not found, and
  // neither is the empty string.
  for (const char* p : {"c:\\windows", "c:\\", "", "c:\\las"}) EXPECT_FALSE(old.Contains(p)) << p;
  OldListing empty;
  ASSERT_TRUE(empty.Load(""));
  EXPECT_FALSE(empty.Contains("c:\\"));
}

// Three listings of one scan: the Windows directory, drive C and drive D.
TEST(Compare, NewAndChangedDirectoriesRunOnAcrossListings) {
  IniDoc doc;
  DirTotals totals;
  auto record = [&](std::vector<std::string_view> entries) {
    RecordNewEntries(doc, entries, totals, nullptr);
  };
  // Both directories are already known, so each goes to [ChangeDirectory] at keys 0 and 1.
  record({"c:\\windows\\neu.dll", "c:\\windows\\system\\neu.drv", "c:\\windows\\system\\zwei.drv"});
  // The empty directory "leer" is listed under [NewDirectory] but gets no section of its own.
  record({"c:\\programme\\neu\\", "c:\\programme\\neu\\a.exe", "c:\\programme\\neu\\b.hlp",
          "c:\\programme\\neu\\sub\\", "c:\\programme\\neu\\sub\\c.dll",
          "c:\\programme\\neu\\leer\\"});
  record({"d:\\daten\\", "d:\\alt\\neu.txt"});
  // Sections appear in the order of their first write, which is why [NewDirectory] comes after the
  // c:\windows sections.
  EXPECT_EQ(doc.Serialize(),
            "[ChangeDirectory]\r\n0=c:\\windows\\\r\n1=c:\\windows\\system\\\r\n2=d:\\alt\\\r\n"
            "[c:\\windows\\]\r\n0=neu.dll\r\n"
            "[c:\\windows\\system\\]\r\n0=neu.drv\r\n1=zwei.drv\r\n"
            "[NewDirectory]\r\n0=c:\\programme\\neu\\\r\n1=c:\\programme\\neu\\sub\\\r\n"
            "2=c:\\programme\\neu\\leer\\\r\n3=d:\\daten\\\r\n"
            "[c:\\programme\\neu\\]\r\n0=a.exe\r\n1=b.hlp\r\n"
            "[c:\\programme\\neu\\sub\\]\r\n0=c.dll\r\n"
            "[d:\\alt\\]\r\n0=neu.txt\r\n");
  EXPECT_EQ(totals.newTotal, 4);
  EXPECT_EQ(totals.changeTotal, 3);
}

TEST(Compare, LinesOfMonitoredFiles) {
  IniDoc doc;
  const std::vector<std::wstring> oldSystem = {L"[boot]", L"shell=Explorer.exe", L"[386Enh]",
                                               L"a=1", L"alt=weg"};
  // SHELL differs from the old line only in case, so it is not reported. The second "a=1" is
  // covered by the first. "[Neu]" and "x=1" are keyed by the new section.
  const std::vector<std::wstring> newSystem = {L"[boot]", L"SHELL=explorer.exe", L"[386Enh]",
                                               L"a=1", L"device=neu.386", L"a=1",
                                               L"[Neu]", L"x=1"};
  int changedCalls = 0;
  CompareFileLines(doc, L"C:\\WINDOWS\\system.ini", newSystem, oldSystem, [&] { ++changedCalls; });
  // Without any section line, the new line is keyed "Zeile 3".
  CompareFileLines(doc, L"c:\\autoexec.bat", {L"@echo off", L"path c:\\dos", L"set neu=1"},
                   {L"@echo off", L"path c:\\dos"}, nullptr);
  // Identical files write nothing, so no section is created.
  CompareFileLines(doc, L"c:\\config.sys", {L"files=40"}, {L"files=40"}, nullptr);
  EXPECT_EQ(doc.Serialize(),
            "[New\\C:\\WINDOWS\\system.ini]\r\n5_MRB_386Enh=device=neu.386\r\n7_MRB_Neu=[Neu]\r\n"
            "8_MRB_Neu=x=1\r\n"
            "[Old\\C:\\WINDOWS\\system.ini]\r\n5_MRB_386Enh=alt=weg\r\n"
            "[New\\c:\\autoexec.bat]\r\nZeile 3=set neu=1\r\n");
  // Both passes write lines for system.ini, so changed runs once in each.
  EXPECT_GE(changedCalls, 1);
}

}  // namespace
}  // namespace vx::zelvin
