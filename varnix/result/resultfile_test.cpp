/*
 * Tests saving and loading result files in the program directory. They check the written bytes
 * against EncodeResultFile, the names UniqueName picks, the refusal of lists the format cannot
 * hold, and how LoadResult treats names, foreign directories and damaged files. The fixture clears
 * the global list before and after each test, because every function under test works on that
 * shared list. Messages are checked by their text, title and icon, taken from the record of shown
 * messages.
 */
#include "varnix/result/resultfile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/result/resultformat.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {

using namespace std::string_literals;

class ResultFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearResult(); }
  void TearDown() override { ClearResult(); }

  // Builds the path that SaveResult and LoadResult are expected to produce: the program directory,
  // one backslash and the file name.
  std::wstring InProgramDir(const std::wstring& name) const { return g_sys.ProgramDir + L"\\" + name; }

  // Sorted names of the files in the program directory, so a test can compare the whole directory
  // content, including the absence of leftover temporary files.
  std::vector<std::wstring> ProgramDirFiles() const {
    std::vector<std::wstring> names;
    EntryLister files(g_sys.ProgramDir + L"\\*", kFilesOnly);
    FoundEntry e;
    while (files.Next(e)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  test::Sandbox sb;
};

// One entry of every kind 0..10, every field set, umlauts in every text.
std::vector<ResultEntry> EveryKind() {
  // Kind 0 has an empty name and kind 8 a registry-style path. Colour cycles through 0 to 2,
  // Marked alternates, and only kind 2 has SysFlag set. "€" is a Windows-1252 character beyond
  // Latin-1, so the texts need the code page itself.
  std::vector<ResultEntry> list;
  for (int k = 0; k <= 10; ++k) {
    ResultEntry e;
    e.Kind = static_cast<std::uint8_t>(k);
    e.Descr = L"Eintrag für Größe " + std::to_wstring(k);
    e.Name = k == 0 ? L"" : L"Übung" + std::to_wstring(k) + L".dat";
    e.Path = k == 8 ? L"HCU\\Software\\Bäcker" : L"C:\\Programme\\Öl";
    e.Extra = L"Version ä" + std::to_wstring(k);
    e.Content = L"Schlüssel=Wert ß €";
    e.Size = 12345 + k;
    e.Occupied = 16384;
    e.Files = k * 3;
    e.Dirs = k;
    e.Colour = static_cast<std::uint8_t>(k % 3);
    e.Marked = static_cast<std::uint8_t>(k % 2);
    e.SysFlag = k == 2 ? 1 : 0;
    e.Shown = 1;
    list.push_back(e);
  }
  return list;
}

// ---- saving -------------------------------------------------------------------------

TEST_F(ResultFileTest, SaveLoadSaveGivesTheSameBytes) {
  const std::vector<ResultEntry> list = EveryKind();
  g_result = list;
  std::wstring first;
  ASSERT_TRUE(SaveResult(L"Installation Müller", &first));
  EXPECT_EQ(first, InProgramDir(L"Installation Müller.VXR"));
  const std::string bytes = test::ReadFileBytes(first);
  // The saved file holds exactly the encoder's output.
  EXPECT_EQ(bytes, *EncodeResultFile(list));

  ClearResult();
  ASSERT_TRUE(LoadResult(first));
  ASSERT_EQ(g_result.size(), list.size() + 1);
  // Every loaded entry except the last equals the saved one field by field, because EveryKind sets
  // Shown to 1 just as loading does.
  EXPECT_EQ(std::vector<ResultEntry>(g_result.begin(), g_result.end() - 1), list);

  // The file itself comes last, marked, so that executing the result removes it.
  const ResultEntry& self = g_result.back();
  EXPECT_EQ(self.Kind, kKindFile);
  EXPECT_EQ(self.Descr, L"Überwachungsdatei");
  EXPECT_EQ(self.Name, L"Installation Müller.VXR");
  EXPECT_EQ(self.Path, g_sys.ProgramDir);
  EXPECT_EQ(self.Size, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(self.Occupied, AllocatedSize(first));
  EXPECT_EQ(self.Colour, kGreen);
  EXPECT_EQ(self.Marked, 1);
  EXPECT_EQ(self.Shown, 1);
  EXPECT_TRUE(sb.ui.shown.empty());

  // With the self entry removed, the list is the original again. Saving it gets "_1" because the
  // first file still exists, and identical bytes show that nothing changed in the round trip.
  g_result.pop_back();
  std::wstring second;
  ASSERT_TRUE(SaveResult(L"Installation Müller", &second));
  EXPECT_EQ(second, InProgramDir(L"Installation Müller_1.VXR"));
  EXPECT_EQ(test::ReadFileBytes(second), bytes);
}

TEST_F(ResultFileTest, SaveNamesTheFileInTheProgramDirectory) {
  struct Case {
    std::wstring name;
    std::vector<std::wstring> expected;  // files written by saving twice
  } cases[] = {
      {L"", {L"Ergebnis.VXR", L"Ergebnis_1.VXR"}},
      {sb.Path(L"Anderswo\\Spiel.vxr"), {L"Spiel.VXR", L"Spiel_1.VXR"}},
      {L"Spiel.Vxr.VXR", {L"Spiel.Vxr.VXR", L"Spiel.Vxr_1.VXR"}},
      {L"Nur Name", {L"Nur Name.VXR", L"Nur Name_1.VXR"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    // Each case starts from an empty program directory, so the first save gets the plain name and
    // the second the "_1" name.
    for (const auto& f : ProgramDirFiles()) ::DeleteFileW(InProgramDir(f).c_str());
    for (const auto& want : c.expected) {
      std::wstring path;
      ASSERT_TRUE(SaveResult(c.name, &path));
      EXPECT_EQ(path, InProgramDir(want));
    }
    std::vector<std::wstring> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ProgramDirFiles(), expected);
  }
}

TEST_F(ResultFileTest, UniqueNameStopsAtTheLastSuffixAndThatFileIsReplaced) {
  // All 1000 names from "Voll.VXR" to "Voll_999.VXR" are taken, so UniqueName runs out of suffixes
  // and returns the last one.
  test::WriteFileBytes(InProgramDir(L"Voll.VXR"), "alt");
  for (int i = 1; i <= 999; ++i)
    test::WriteFileBytes(InProgramDir(L"Voll_" + std::to_wstring(i) + L".VXR"), "alt");
  ::SetFileAttributesW(InProgramDir(L"Voll_999.VXR").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(UniqueName(L"Voll"), InProgramDir(L"Voll_999.VXR"));

  g_result = EveryKind();
  ASSERT_TRUE(SaveResult(L"Voll"));
  EXPECT_EQ(test::ReadFileBytes(InProgramDir(L"Voll_999.VXR")), *EncodeResultFile(g_result));
  EXPECT_EQ(test::ReadFileBytes(InProgramDir(L"Voll_998.VXR")), "alt");
  // 1000 files, as before the save: the temporary file became "Voll_999.VXR" and no other file was
  // left.
  EXPECT_EQ(ProgramDirFiles().size(), 1000u) << "no temporary file may stay behind";
}

TEST_F(ResultFileTest, ListsTheFileCannotHoldAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::vector<ResultEntry> list;
    std::wstring message;
  };
  std::vector<Case> cases;
  {
    std::vector<ResultEntry> list = EveryKind();
    // Ω has no Windows-1252 code, while every other text in EveryKind does.
    list[4].Name = L"Ωmega.txt";
    cases.push_back({"character outside Windows-1252", list,
                     L"Der Eintrag\r\nC:\\Programme\\Öl\\Ωmega.txt\r\nenthält Zeichen, die in einer "
                     L"Ergebnisdatei nicht gespeichert werden können.\r\nDas Ergebnis wurde nicht "
                     L"gespeichert."});
  }
  {
    // The label in the message is Path joined with Name; with no Name it is the path alone.
    std::vector<ResultEntry> list(1);
    list[0].Kind = kKindRegValue;
    list[0].Path = L"HLM\\Software\\App";
    list[0].Content = std::wstring(kMaxResultText + 1, L'x');
    cases.push_back({"text too long", list,
                     L"Der Eintrag\r\nHLM\\Software\\App\r\nist zu lang für eine Ergebnisdatei.\r\n"
                     L"Das Ergebnis wurde nicht gespeichert."});
  }
  cases.push_back({"too many entries", std::vector<ResultEntry>(kMaxResultEntries + 1),
                   L"Das Ergebnis enthält " + FormatNumber(kMaxResultEntries + 1) +
                       L" Einträge; eine Ergebnisdatei kann höchstens " +
                       FormatNumber(kMaxResultEntries) +
                       L" Einträge aufnehmen.\r\nDas Ergebnis wurde nicht gespeichert."});

  // An existing file under the target name must survive every refused save, both its bytes and its
  // being the only file.
  test::WriteFileBytes(InProgramDir(L"Alt.VXR"), "bleibt");
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    sb.ui.shown.clear();
    g_result = c.list;
    EXPECT_FALSE(SaveResult(L"Alt"));
    ASSERT_EQ(sb.ui.shown.size(), 1u);
    EXPECT_EQ(sb.ui.shown[0].text, c.message);
    EXPECT_EQ(sb.ui.shown[0].title, L"Ergebnis nicht gespeichert");
    EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ProgramDirFiles(), std::vector<std::wstring>{L"Alt.VXR"});
    EXPECT_EQ(test::ReadFileBytes(InProgramDir(L"Alt.VXR")), "bleibt");
    EXPECT_EQ(g_result, c.list);
  }
  // The largest list the count can express is saved.
  g_result.assign(kMaxResultEntries, ResultEntry{});
  EXPECT_TRUE(SaveResult(L"Gross"));
}

// ---- loading -----------------------------------------------------------------------

TEST_F(ResultFileTest, LoadAcceptsAnyThirdHeaderByteEmptyListsAndTrailingBytes) {
  ResultEntry e;
  e.Kind = kKindRegKey;
  e.Name = L"Neu";
  e.Path = L"HLM\\SOFTWARE";
  e.Shown = 0;  // a filter state of the saving window
  // Dropping the three header bytes leaves the count and the record, so each case can put its own
  // header in front.
  const std::string body = EncodeResultFile(std::vector<ResultEntry>{e})->substr(3);
  struct Case {
    const char* what;
    std::string bytes;
    size_t entries;  // besides the file itself
  } cases[] = {
      {"third byte other than 1", "SR\x07" + body, 1},
      {"upper bound -1", "SR1\xFF\xFF"s, 0},
      {"bytes after the last record", "SR1" + body + "Rest", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(InProgramDir(L"Test.VXR"), c.bytes);
    ASSERT_TRUE(LoadResult(InProgramDir(L"Test.VXR")));
    ASSERT_EQ(g_result.size(), c.entries + 1);
    if (c.entries) {
      EXPECT_EQ(g_result[0].Name, L"Neu");
      EXPECT_EQ(g_result[0].Shown, 1) << "filter states are not kept";
    }
    EXPECT_EQ(g_result.back().Descr, L"Überwachungsdatei");
    // The self entry's size counts every byte of the file, trailing bytes included.
    EXPECT_EQ(g_result.back().Size, static_cast<std::int64_t>(c.bytes.size()));
  }
  EXPECT_TRUE(sb.ui.shown.empty());
}

TEST_F(ResultFileTest, LoadReadsTheFileOfThatNameInTheProgramDirectory) {
  ResultEntry mine;
  mine.Name = L"aus dem Programmverzeichnis";
  test::WriteFileBytes(InProgramDir(L"Setup.VXR"), *EncodeResultFile(std::vector<ResultEntry>{mine}));
  test::MakeDirs(sb.Path(L"Anderswo"));
  // The same name outside the program directory holds an empty list, so a load from there would
  // show only the self entry.
  test::WriteFileBytes(sb.Path(L"Anderswo\\Setup.vxr"), "SR1\xFF\xFF"s);
  test::WriteFileBytes(sb.Path(L"Anderswo\\Nur hier.VXR"), "SR1\xFF\xFF"s);

  // The directory part only serves the existence check.
  ASSERT_TRUE(LoadResult(sb.Path(L"Anderswo\\Setup.vxr")));
  ASSERT_EQ(g_result.size(), 2u);
  EXPECT_EQ(g_result[0].Name, L"aus dem Programmverzeichnis");
  // The self entry takes the file part as given, lower-case extension included.
  EXPECT_EQ(g_result[1].Name, L"Setup.vxr");

  // A name that exists only elsewhere finds no file in the program directory.
  EXPECT_FALSE(LoadResult(sb.Path(L"Anderswo\\Nur hier.VXR")));
  // The list was cleared before the read failed, so it stays empty rather than keeping the
  // previous load.
  EXPECT_TRUE(g_result.empty());
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  EXPECT_EQ(sb.ui.shown[0].text, L"Ungültige Ergebnisdatei:\r\n" + InProgramDir(L"Nur hier.VXR"));
  EXPECT_EQ(sb.ui.shown[0].title, L"Fehlerhafte Datei!");
  // Reading opens the file only if it exists, so a failed load creates nothing.
  EXPECT_FALSE(::GetFileAttributesW(InProgramDir(L"Nur hier.VXR").c_str()) !=
               INVALID_FILE_ATTRIBUTES)
      << "loading must not create the file";
}

TEST_F(ResultFileTest, LoadWithoutAnExistingNameLeavesTheListAlone) {
  const std::vector<ResultEntry> before = EveryKind();
  // An empty name and a missing file both fail the name check before the list is cleared.
  for (const std::wstring& name : {std::wstring(), InProgramDir(L"Fehlt.VXR")}) {
    SCOPED_TRACE(WideToUtf8(name));
    g_result = before;
    sb.ui.shown.clear();
    EXPECT_FALSE(LoadResult(name));
    EXPECT_EQ(g_result, before);
    ASSERT_EQ(sb.ui.shown.size(), 1u);
    EXPECT_EQ(sb.ui.shown[0].text, L"Ungültiger Ergebnisdateiname\r\n" + name);
    EXPECT_EQ(sb.ui.shown[0].title, L"Fehler!");
    EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Exclamation);
  }
}

TEST_F(ResultFileTest, DamagedFilesAreReportedAndLeaveTheListEmpty) {
  std::vector<ResultEntry> two(2);
  two[0].Name = L"erste.txt";
  two[1].Name = L"zweite.txt";
  two[1].Content = L"Inhalt";
  const std::string good = *EncodeResultFile(two);
  // Returns a copy of the good file with the given bytes written over it at that offset.
  auto patched = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Offset 3 is the two-byte count after the three header bytes. Offset 6 is the first record's
  // description length, after its one-byte kind at offset 5.
  constexpr size_t kUpper = 3, kFirstDescr = 6;
  struct Case {
    const char* what;
    std::string bytes;
    ResultDecodeStatus status;
  } cases[] = {
      {"empty file", "", ResultDecodeStatus::kBadHeader},
      {"one byte", "S", ResultDecodeStatus::kBadHeader},
      {"two header bytes only", "SR", ResultDecodeStatus::kBadHeader},
      {"other header", patched(0, "RS"), ResultDecodeStatus::kBadHeader},
      {"lower-case header", patched(0, "sr"), ResultDecodeStatus::kBadHeader},
      {"text file", "Hallo Welt\r\n", ResultDecodeStatus::kBadHeader},
      {"header without count", "SR1", ResultDecodeStatus::kDamaged},
      {"half a count", "SR1\x01", ResultDecodeStatus::kDamaged},
      {"count, no records", "SR1\x00\x00"s, ResultDecodeStatus::kDamaged},
      {"last byte missing", good.substr(0, good.size() - 1), ResultDecodeStatus::kDamaged},
      {"cut in the second record", good.substr(0, good.size() - 20), ResultDecodeStatus::kDamaged},
      {"count larger than the file", patched(kUpper, "\xFF\x7F"), ResultDecodeStatus::kDamaged},
      {"one record more than stored", patched(kUpper, "\x02\x00"s), ResultDecodeStatus::kDamaged},
      {"upper bound -2", patched(kUpper, "\xFE\xFF"), ResultDecodeStatus::kDamaged},
      {"most negative upper bound", patched(kUpper, "\x00\x80"s), ResultDecodeStatus::kDamaged},
      {"negative text length", patched(kFirstDescr, "\xFF\xFF"), ResultDecodeStatus::kDamaged},
      {"most negative text length", patched(kFirstDescr, "\x00\x80"s), ResultDecodeStatus::kDamaged},
      {"huge text length", patched(kFirstDescr, "\xFF\x7F"), ResultDecodeStatus::kDamaged},
      {"text length one past the end", patched(kFirstDescr,
                                              std::string{static_cast<char>(good.size() - 7), 0}),
       ResultDecodeStatus::kDamaged},
  };
  const std::wstring path = InProgramDir(L"Kaputt.VXR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting with one element shows that a failed decode empties the output, not just leaves it
    // alone.
    std::vector<ResultEntry> decoded(1);
    EXPECT_EQ(DecodeResultFile(c.bytes, decoded), c.status);
    EXPECT_TRUE(decoded.empty());

    test::WriteFileBytes(path, c.bytes);
    // A full list before each load shows that a damaged file clears it instead of keeping old
    // entries.
    g_result = two;
    sb.ui.shown.clear();
    EXPECT_FALSE(LoadResult(path));
    EXPECT_TRUE(g_result.empty());
    ASSERT_EQ(sb.ui.shown.size(), 1u);
    EXPECT_EQ(sb.ui.shown[0].text, L"Ungültige Ergebnisdatei:\r\n" + path);
    EXPECT_EQ(sb.ui.shown[0].title, L"Fehlerhafte Datei!");
    EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Stop);
  }
  // The unpatched file loads.
  test::WriteFileBytes(path, good);
  ASSERT_TRUE(LoadResult(path));
  // Two decoded entries plus the self entry give three.
  EXPECT_EQ(g_result.size(), 3u);
}

}  // namespace
}  // namespace vx
