/*
 * Checks the result-file format from several sides: the exact bytes of one entry and of an empty
 * list, a lossless round trip over entries of every kind including the whole upper half of
 * Windows-1252, clamping of oversized 64-bit figures, and refusal of lists the format cannot hold,
 * with the right problem and entry index. Lists right at the count and text limits are checked
 * alongside and must still round-trip.
 */
#include "varnix/result/resultformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win1252.h"

namespace vx {
namespace {

using namespace std::string_literals;

// One entry of every kind 0..10 with every field set, umlauts and the whole
// upper half of Windows-1252 included.
std::vector<ResultEntry> EveryKind() {
  std::wstring high;
  // Each byte 0x80..0xFF is decoded on its own. Kind 10's Content therefore holds whatever
  // DecodeCp1252 yields for each of them, and encoding must return those same bytes.
  for (int b = 0x80; b <= 0xFF; ++b) high += DecodeCp1252(std::string(1, static_cast<char>(b)));
  std::vector<ResultEntry> list;
  for (int k = 0; k <= 10; ++k) {
    ResultEntry e;
    e.Kind = static_cast<std::uint8_t>(k);
    e.Descr = L"Beschreibung " + std::to_wstring(k) + L" äöüß ÄÖÜ";
    // Kind 0 gets an empty Name, so a zero-length text is covered.
    e.Name = k == 0 ? L"" : L"Größe_" + std::to_wstring(k) + L".txt";
    e.Path = k == 8 ? L"HLM\\Software\\Müller" : L"C:\\Programme\\Übersicht";
    e.Extra = k == 7 ? L"Zeile12" : L"Extra €";
    e.Content = k == 10 ? high : L"schlüssel=wert";
    e.Size = 1000 * k + 1;
    e.Occupied = k == 3 ? 0 : 4096 * (k + 1);
    e.Files = k;
    // Negative Dirs values check that signed figures survive the int32 field.
    e.Dirs = -k;
    e.Colour = static_cast<std::uint8_t>(k % 3);
    e.Marked = static_cast<std::uint8_t>(k % 2);
    e.SysFlag = k == 10 ? 1 : 0;
    e.Shown = k == 5 ? 0 : 1;
    list.push_back(e);
  }
  return list;
}

TEST(ResultFormat, LayoutOfOneEntryByteForByte) {
  ResultEntry e;
  e.Kind = 7;
  e.Descr = L"Ä";
  e.Name = L"a";
  e.Content = L"k=v";
  e.Size = 1;
  e.Occupied = 4096;
  e.Files = -2;
  e.Dirs = 0x01020304;
  e.Colour = 2;
  e.Marked = 1;
  e.SysFlag = 0;
  e.Shown = 1;
  // Each text is a two-byte length followed by its bytes. "Ä" is the single byte C4 in
  // Windows-1252, so Descr is 01 00 C4, and the empty Path and Extra are only 00 00. Occupied 4096
  // becomes 00 10 00 00 and Files -2 becomes FE FF FF FF.
  const std::string expected =
      "SR1"s + "\x00\x00"s +                           // upper bound 0
      "\x07"s +                                       // kind
      "\x01\x00\xC4"s + "\x01\x00" "a"s +             // Descr, Name
      "\x00\x00"s + "\x00\x00"s + "\x03\x00k=v"s +     // Path, Extra, Content
      "\x01\x00\x00\x00"s + "\x00\x10\x00\x00"s +     // Size, Occupied
      "\xFE\xFF\xFF\xFF"s + "\x04\x03\x02\x01"s +     // Files, Dirs
      "\x02\x01\x00\x01"s;                            // Colour, Marked, SysFlag, Shown
  const std::vector<ResultEntry> one = {e};
  EXPECT_EQ(EncodeResultFile(one), expected);
  // An empty list writes only the header and the upper bound -1.
  EXPECT_EQ(EncodeResultFile(std::vector<ResultEntry>{}), "SR1\xFF\xFF"s);
}

TEST(ResultFormat, RoundTripIsByteIdentical) {
  const std::vector<ResultEntry> list = EveryKind();
  const auto bytes = EncodeResultFile(list);
  ASSERT_TRUE(bytes);
  std::vector<ResultEntry> read;
  ASSERT_EQ(DecodeResultFile(*bytes, read), ResultDecodeStatus::kOk);
  EXPECT_EQ(read, list);
  // Encoding the decoded list again must give identical bytes, not merely equal entries.
  EXPECT_EQ(EncodeResultFile(read), bytes);
}

TEST(ResultFormat, SizesBeyondTheFieldAreClampedNotWrapped) {
  struct Case {
    // value is put into all four figures of an entry; stored is what decoding must return.
    std::int64_t value, stored;
  } cases[] = {
      {0x7FFFFFFF, 0x7FFFFFFF},
      {0x80000000LL, 0x7FFFFFFF},          // 2 GiB would wrap to a negative number
      {5LL * 1024 * 1024 * 1024, 0x7FFFFFFF},  // 5 GiB would wrap to 1 GiB
      {0x100000001LL, 0x7FFFFFFF},        // 4 GiB + 1 would wrap to 1
      {-1, -1},
  };
  for (const auto& c : cases) {
    ResultEntry e;
    e.Size = e.Occupied = e.Files = e.Dirs = c.value;
    std::vector<ResultEntry> read;
    ASSERT_EQ(DecodeResultFile(*EncodeResultFile(std::vector<ResultEntry>{e}), read),
              ResultDecodeStatus::kOk);
    EXPECT_EQ(read[0].Size, c.stored) << c.value;
    EXPECT_EQ(read[0].Occupied, c.stored);
    EXPECT_EQ(read[0].Files, c.stored);
    EXPECT_EQ(read[0].Dirs, c.stored);
  }
}

TEST(ResultFormat, ListsTheFormatCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::vector<ResultEntry> list;
    ResultEncodeProblem problem;
    std::size_t entry;
  };
  std::vector<Case> cases;
  // Builds count default entries and sets one Content text at index at, so the reported entry
  // index can be checked.
  auto with = [](std::size_t count, std::size_t at, std::wstring text) {
    std::vector<ResultEntry> list(count);
    list[at].Content = std::move(text);
    return list;
  };
  cases.push_back({"largest count", std::vector<ResultEntry>(kMaxResultEntries),
                   ResultEncodeProblem::kNone, 0});
  cases.push_back({"one entry too many", std::vector<ResultEntry>(kMaxResultEntries + 1),
                   ResultEncodeProblem::kTooManyEntries, 0});
  // 32767 'ü' encode to 32767 bytes, exactly kMaxResultText, so a non-ASCII text at the limit must
  // still be accepted.
  cases.push_back({"longest text", with(2, 1, std::wstring(kMaxResultText, L'ü')),
                   ResultEncodeProblem::kNone, 0});
  cases.push_back({"text too long", with(3, 1, std::wstring(kMaxResultText + 1, L'a')),
                   ResultEncodeProblem::kTextTooLong, 1});
  // Ω (U+03A9) has no Windows-1252 byte, so encoding must stop at entry 2 with kNotAnsi.
  cases.push_back({"Greek letter", with(3, 2, L"C:\\\u03A9mega"), ResultEncodeProblem::kNotAnsi, 2});
  // Ł and ź have no Windows-1252 byte while ó has one; a single missing character is enough to
  // refuse the entry.
  cases.push_back({"Polish letter", with(1, 0, L"\u0141\u00F3d\u017A"), ResultEncodeProblem::kNotAnsi, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResultEncodeError error;
    const auto bytes = EncodeResultFile(c.list, &error);
    EXPECT_EQ(error.problem, c.problem);
    if (c.problem == ResultEncodeProblem::kNone) {
      ASSERT_TRUE(bytes);
      std::vector<ResultEntry> read;
      EXPECT_EQ(DecodeResultFile(*bytes, read), ResultDecodeStatus::kOk);
      EXPECT_EQ(read, c.list);
    } else {
      EXPECT_FALSE(bytes);
      // For kTooManyEntries the encoder puts kMaxResultEntries in error.entry, not an entry index,
      // so the expected 0 is not compared.
      if (c.problem != ResultEncodeProblem::kTooManyEntries) {
        EXPECT_EQ(error.entry, c.entry);
      }
    }
  }
}

}  // namespace
}  // namespace vx
