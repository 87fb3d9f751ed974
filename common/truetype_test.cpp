// The naming-table reader on fonts laid out by hand: record choice, the three
// platform decodings, and damaged files that must give "" without reading
// outside the bytes.
#include "common/truetype.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
namespace {

struct Rec {
  uint16_t platform, language, nameId;
  std::string bytes;  // as stored in the font
};

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}

std::string Be16(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c);
  }
  return out;
}

// A font with two tables ("head" first, then "name") whose naming table holds
// the records in this order.
std::string Font(const std::vector<Rec>& recs, bool withName = true) {
  const size_t tables = 2, nameAt = 12 + 16 * tables + 8;
  std::string f(nameAt, '\0');
  Put16(f, 4, tables);
  f.replace(12, 4, "head");
  f.replace(28, 4, withName ? "name" : "post");
  Put16(f, 28 + 8 + 2, nameAt);  // offset (low half)
  std::string table(6 + 12 * recs.size(), '\0'), strings;
  Put16(table, 2, recs.size());
  Put16(table, 4, table.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    const size_t r = 6 + 12 * i;
    Put16(table, r, recs[i].platform);
    Put16(table, r + 4, recs[i].language);
    Put16(table, r + 6, recs[i].nameId);
    Put16(table, r + 8, recs[i].bytes.size());
    Put16(table, r + 10, strings.size());
    strings += recs[i].bytes;
  }
  return f + table + strings;
}

constexpr int kDe = 0x0407, kEn = 0x0409;

TEST(FontNames, RecordChoiceAndDecoding) {
  const Rec enFull{3, kEn, 4, Be16(u"Serif Bold")}, deFull{3, kDe, 4, Be16(u"Serif Fett")};
  struct Case {
    const char* what;
    std::vector<Rec> recs;
    int nameId, language;
    std::wstring want;
  } cases[] = {
      {"German record wins wherever it stands", {enFull, deFull, {3, kEn, 1, Be16(u"Serif")}}, 4,
       kDe, L"Serif Fett"},
      {"without the language the last record counts",
       {{3, kEn, 4, Be16(u"First")}, {1, 0, 4, "Mac"}, enFull}, 4, kDe, L"Serif Bold"},
      {"language 0 stops at the first Macintosh record", {{1, 0, 2, "Bold"}, {3, kEn, 2, Be16(u"B")}},
       2, 0, L"Bold"},
      {"Unicode platform takes the low bytes as 1252", {{0, 0, 1, Be16(u"Gr\u00fc\u00df")}}, 1, kDe,
       L"Gr\u00fc\u00df"},
      {"Macintosh bytes are 1252 text", {{1, 0, 1, "Caf\xe9"}}, 1, kDe, L"Caf\u00e9"},
      {"Windows names beyond 1252 stay whole", {{3, kDe, 4, Be16(u"\u0416\u20ac")}}, 4, kDe,
       L"\u0416\u20ac"},
      {"byte-swapped Windows name", {{3, kDe, 4, std::string("A\0b\0", 4)}}, 4, kDe, L"Ab"},
      {"no record with the name ID", {enFull}, 1, kDe, L"Unknown"},
      {"only platform 2", {{2, kDe, 4, "x"}}, 4, kDe, L"Unknown"},
      {"empty string", {{3, kDe, 4, ""}}, 4, kDe, L"Unknown"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FontNameFromBytes(Font(c.recs), c.nameId, c.language), c.want) << c.what;
  EXPECT_EQ(FontNameFromBytes(Font({deFull}, false), 4, kDe), L"") << "no naming table";
}

TEST(FontNames, DamagedFilesGiveNoName) {
  const std::string good = Font({{3, kDe, 4, Be16(u"Name")}});
  auto with = [&](size_t at, uint32_t v) {
    std::string f = good;
    Put16(f, at, v);
    return f;
  };
  const size_t nameAt = 12 + 32 + 8;
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"cut inside the table directory", good.substr(0, 30)},
      {"table count beyond the file", with(4, 0xFFFF).substr(0, 40)},
      {"naming table beyond the file", with(28 + 10, 0xFFFF)},
      {"record count beyond the file", with(nameAt + 2, 0xFFFF)},
      {"string beyond the file", with(nameAt + 6 + 10, 0xFFF0)},
      {"string offset beyond the file", with(nameAt + 4, 0xFFFF)},
      {"cut inside the string", good.substr(0, good.size() - 3)},
  };
  for (const auto& [what, bytes] : cases) EXPECT_EQ(FontNameFromBytes(bytes, 4, kDe), L"") << what;
  // A naming table whose strings start at itself reads its own record bytes:
  // some text, never more than the record's length.
  EXPECT_LE(FontNameFromBytes(with(nameAt + 4, 0), 4, kDe).size(), 4u);
}

}  // namespace
}  // namespace vx
