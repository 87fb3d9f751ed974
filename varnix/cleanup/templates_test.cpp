// Templates, the current-template keys and the user types in the settings file.
#include "varnix/cleanup/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;

// For SCOPED_TRACE and failure messages, which take narrow text.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

// The settings file written as text first (sections in a known file order);
// the profile functions read it as the program would.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTemplate_ = g_currentTemplate;
    savedTypes_ = g_templateTypes;
    savedDirs_ = g_excludedDirs;
  }
  void TearDown() override {
    g_currentTemplate = savedTemplate_;
    g_templateTypes = savedTypes_;
    g_excludedDirs = savedDirs_;
  }
  void WriteSettings(const std::string& utf8) {
    // Windows-1252 as the platform writes the file; the fixtures use no other
    // characters than 1252 holds.
    std::string ansi;
    const std::wstring wide = Utf8ToWide(utf8);
    // Keeping the low byte gives the Windows-1252 code for the Latin-1 letters the fixtures use
    // (ä, ö, ü, ß).
    for (wchar_t c : wide) ansi.push_back(static_cast<char>(c));
    test::WriteFileBytes(g_sys.SettingsFile, ansi);
  }
  std::wstring Value(const std::wstring& section, const std::wstring& key) {
    // A 4096-character buffer and "<fehlt>" for a missing key.
    return ReadIniString(g_sys.SettingsFile, section, key, L"<fehlt>", 4096);
  }

  test::Sandbox sandbox;

 private:
  std::wstring savedTemplate_;
  Strings savedTypes_, savedDirs_;
};

TEST(SplitListTest, CutsAtEverySeparatorAndTrimsEachPart) {
  const wchar_t ff = kLogFieldSeparator;
  struct Case {
    std::wstring text;
    wchar_t sep;
    Strings parts;
  } cases[] = {
      {L"", L' ', {}},
      {L"TMP", L' ', {L"TMP"}},
      {L"TMP BAK $$$", L' ', {L"TMP", L"BAK", L"$$$"}},
      // Empty parts stay: only the walk leaves an empty type out.
      {L" TMP  BAK ", L' ', {L"", L"TMP", L"", L"BAK", L""}},
      {std::wstring(L"C:\\Temp\\") + ff + L" D:\\Alter Kram\\ ", ff,
       {L"C:\\Temp\\", L"D:\\Alter Kram\\"}},
      {std::wstring(L"C:\\A\\") + ff, ff, {L"C:\\A\\", L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(SplitList(c.text, c.sep), c.parts);
  }
}

TEST_F(TemplatesTest, ListTemplatesTakesExactPrefixInFileOrderThenAddsMissingStandards) {
  // With no sections at all, only the two standard templates are listed, delete kind first.
  EXPECT_EQ(ListTemplates(), (Strings{L"LLöschen Standard", L"DDuplikate Standard"}))
      << "without a settings file";

  // "[template:LKlein]" is left out for its lower-case prefix, and " DBilder " is trimmed.
  // "LLöschen Standard" is already listed, so only "DDuplikate Standard" is appended.
  WriteSettings(
      "[Varnix]\r\nDoBackUp=-1\r\n"
      "[Template:LEigene]\r\nFileExt=TMP\r\n"
      "[template:LKlein]\r\nFileExt=BAK\r\n"
      "[Template: DBilder ]\r\nFileExt=ICO\r\n"
      "[Template:LLöschen Standard]\r\nFileExt=BAK\r\n"
      "[Templates]\r\nLLöschen=LEigene\r\n");
  EXPECT_EQ(ListTemplates(),
            (Strings{L"LEigene", L"DBilder", L"LLöschen Standard", L"DDuplikate Standard"}));
}

TEST_F(TemplatesTest, MissingSectionsGiveTheBuiltInTypesOnlyForTheStandardTemplates) {
  WriteSettings(
      "[Template:LLeer]\r\nFileExt=\r\nExPaths=\r\n"
      "[Template:DDuplikate Standard]\r\nFileExt=\r\n");
  struct Case {
    const wchar_t* name;
    Strings types;
  } cases[] = {
      {L"LLöschen Standard", SplitList(kStandardDeleteTypes, L' ')},
      {L"LNirgends", {}},
      {L"LLeer", {}},
      // Saved without types: stays without, the built-in list is only a default.
      {L"DDuplikate Standard", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const ScanTemplate t = ReadTemplate(c.name);
    EXPECT_EQ(t.types, c.types);
    EXPECT_TRUE(t.excludedDirs.empty());
  }
  EXPECT_EQ(ReadTemplate(L"DNirgends").types, Strings{});
  // Without its section, the standard template's FileExt is missing again, so the built-in default
  // comes back.
  DeleteTemplate(L"DDuplikate Standard");
  EXPECT_EQ(ReadTemplate(L"DDuplikate Standard").types, (Strings{L"DLL", L"ICO", L"VBX", L"WAV"}))
      << "a deleted standard template comes back with its built-in types";
  EXPECT_EQ(SplitList(kStandardDeleteTypes, L' ').size(), 19u);
}

TEST_F(TemplatesTest, SaveAndLoadRoundTripInTheStoredLayout) {
  g_templateTypes = {L"TMP", L"BAK", L"$$$"};
  g_excludedDirs = {L"C:\\Temp\\", L"D:\\Müll und Größeres\\"};
  SaveTemplate(L"LEigene");
  EXPECT_EQ(Value(L"Template:LEigene", L"FileExt"), L"TMP BAK $$$");
  // The separator stands only between the two directories.
  EXPECT_EQ(Value(L"Template:LEigene", L"ExPaths"),
            std::wstring(L"C:\\Temp\\") + kLogFieldSeparator + L"D:\\Müll und Größeres\\");

  g_templateTypes.clear();
  g_excludedDirs.clear();
  LoadTemplate(L"LEigene");
  EXPECT_EQ(g_templateTypes, (Strings{L"TMP", L"BAK", L"$$$"}));
  EXPECT_EQ(g_excludedDirs, (Strings{L"C:\\Temp\\", L"D:\\Müll und Größeres\\"}));

  // Nothing excluded, nothing to look for: both keys are written empty.
  g_templateTypes.clear();
  g_excludedDirs.clear();
  // Saving the standard template with empty lists writes empty keys, which then override its
  // built-in types on loading.
  SaveTemplate(L"LLöschen Standard");
  EXPECT_EQ(Value(L"Template:LLöschen Standard", L"FileExt"), L"");
  EXPECT_EQ(Value(L"Template:LLöschen Standard", L"ExPaths"), L"");
  LoadTemplate(L"LLöschen Standard");
  EXPECT_TRUE(g_templateTypes.empty());
}

// A list longer than the 299 characters an old reader took comes back whole:
// a cut directory ("C:\Pro") would exclude other directories than the saved one.
TEST_F(TemplatesTest, LongListsAreNotCut) {
  Strings types, dirs;
  // The 120 types "T0" to "T119" plus their blanks come to 489 characters.
  for (int i = 0; i < 120; ++i) types.push_back(L"T" + std::to_wstring(i));
  for (int i = 0; i < 30; ++i)
    dirs.push_back(L"C:\\Programme\\Ein recht langes Verzeichnis " + std::to_wstring(i) + L"\\");
  g_templateTypes = types;
  g_excludedDirs = dirs;
  SaveTemplate(L"LViel");
  g_templateTypes.clear();
  g_excludedDirs.clear();
  LoadTemplate(L"LViel");
  EXPECT_EQ(g_templateTypes, types);
  EXPECT_EQ(g_excludedDirs, dirs);
}

TEST_F(TemplatesTest, CurrentTemplateNamePerKind) {
  // Without a [Templates] section, each kind falls back to its standard template.
  EXPECT_EQ(ReadCurrentTemplateName(kTemplateKindDelete), L"LLöschen Standard");
  EXPECT_EQ(ReadCurrentTemplateName(kTemplateKindDuplicates), L"DDuplikate Standard");
  WriteCurrentTemplateName(kTemplateKindDelete, L"LEigene");
  WriteCurrentTemplateName(kTemplateKindDuplicates, L"DBilder");
  EXPECT_EQ(Value(L"Templates", L"LLöschen"), L"LEigene");
  EXPECT_EQ(Value(L"Templates", L"DDuplikate"), L"DBilder");
  EXPECT_EQ(ReadCurrentTemplateName(kTemplateKindDelete), L"LEigene");

  g_run.FunctionState = kStateDuplicates;
  EXPECT_EQ(CurrentTemplateKind(), kTemplateKindDuplicates);
  // Every state other than the duplicate search, including ones no function uses, gives "L".
  for (int state : {0, 1, kStateUnnecessaryFiles, kStateWindowsCleanup, kStateFonts}) {
    g_run.FunctionState = state;
    EXPECT_EQ(CurrentTemplateKind(), kTemplateKindDelete) << state;
  }
}

TEST_F(TemplatesTest, UserTypesMergeIntoTheStandardRows) {
  // FileExt4 is missing, so FileExt5 is never read. The other lines show a lower-case extension,
  // extra blanks around the description and an extension without one.
  WriteSettings(
      "[UserTypes]\r\n"
      "FileExt1=bak Meine Sicherungen\r\n"
      "FileExt2=XYZ   Eigene Daten \r\n"
      "FileExt3=QQ\r\n"
      "FileExt5=ABC hinter der Lücke\r\n");
  const std::vector<FileTypeRow> user = ReadUserTypes();
  ASSERT_EQ(user.size(), 3u) << "reading stops at the first missing key";
  EXPECT_EQ(user[0], (FileTypeRow{L"bak", L"Meine Sicherungen", true}))
      << "the extension keeps the spelling of the file";
  EXPECT_EQ(user[1], (FileTypeRow{L"XYZ", L"Eigene Daten", true}));
  EXPECT_EQ(user[2], (FileTypeRow{L"QQ", L"", true}));

  // "bak" matches BAK, so only BAK's description changes; XYZ and QQ follow the 20 built-in rows.
  const std::vector<FileTypeRow> rows = StandardTypeRows(kTemplateKindDelete);
  ASSERT_EQ(rows.size(), 22u);  // 20 built-in rows, two user types appended
  EXPECT_EQ(rows[0], (FileTypeRow{L"BAK", L"Meine Sicherungen", false}))
      << "a user type of a built-in extension (in any case) only replaces the description";
  EXPECT_EQ(rows[2], (FileTypeRow{L"TMP", L"Temporäre Dateien", false}));
  EXPECT_EQ(rows[19], (FileTypeRow{L"HTM", L"Internetseiten", false}));
  EXPECT_EQ(rows[20], (FileTypeRow{L"XYZ", L"Eigene Daten", true}));
  EXPECT_EQ(rows[21], (FileTypeRow{L"QQ", L"", true}));

  // The four "D" rows plus all three user types, with "bak" at index 4 because the "D" kind has no
  // BAK row.
  const std::vector<FileTypeRow> dup = StandardTypeRows(kTemplateKindDuplicates);
  ASSERT_EQ(dup.size(), 7u);
  EXPECT_EQ(dup[2], (FileTypeRow{L"VBX", L"VB-Bibliotheken 16 Bit", false}));
  EXPECT_EQ(dup[4], (FileTypeRow{L"bak", L"Meine Sicherungen", true}))
      << "not a row of kind D: appended as a user type";
}

TEST_F(TemplatesTest, WriteUserTypesRewritesTheWholeSection) {
  WriteSettings("[UserTypes]\r\nFileExt1=AAA Alt\r\nFileExt2=BBB Alt\r\nFileExt7=ZZZ Rest\r\n");
  // The old lines, FileExt7 among them, must vanish. The unchanged built-in rows are skipped, and
  // SIK, XYZ and Q are renumbered 1 to 3.
  std::vector<FileTypeRow> rows = BuiltInTypeRows(kTemplateKindDelete);
  rows[1].descr = L"Sicherungen von Hand";  // SIK, changed by "Typ &ändern"
  rows.push_back({L"XYZ", L"Eigene Daten", true});
  rows.push_back({L"Q", L"", true});
  WriteUserTypes(kTemplateKindDelete, rows);

  EXPECT_EQ(ReadIniSection(g_sys.SettingsFile, L"UserTypes"),
            (Strings{L"FileExt1=SIK Sicherungen von Hand", L"FileExt2=XYZ Eigene Daten",
                     L"FileExt3=Q"}));
  EXPECT_EQ(StandardTypeRows(kTemplateKindDelete)[1].descr, L"Sicherungen von Hand")
      << "a changed description survives the round trip";

  // Only unchanged built-in rows: the section is deleted and not written again.
  WriteUserTypes(kTemplateKindDelete, BuiltInTypeRows(kTemplateKindDelete));
  EXPECT_TRUE(ReadIniSection(g_sys.SettingsFile, L"UserTypes").empty());
}

TEST(ExcludedDirTest, NewPathInsideAnExcludedDirectory) {
  const Strings listed = {L"C:\\Temp\\", L"D:\\Spiele\\"};
  struct Case {
    const wchar_t* path;
    bool inside;
  } cases[] = {
      {L"C:\\Temp\\", true},       {L"c:\\temp\\sub\\", true},    {L"C:\\", false},
      {L"C:\\Temporary\\", false}, {L"E:\\X\\D:\\Spiele\\", true},  {L"D:\\Spiel\\", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInExcludedDir(listed, c.path), c.inside) << U8(c.path);
  EXPECT_FALSE(IsInExcludedDir({L""}, L"C:\\Temp\\")) << "an empty entry excludes nothing";
}

}  // namespace
}  // namespace vx
