/*
 * Checks the RegSave format through its public functions alone. Typed data is encoded, compared
 * with the expected text where one is given, and decoded back to the identical type and bytes.
 * ExampleBlock supplies a key with values, a nested subkey and an empty subkey, which the block
 * tests format, look up among other blocks, read back, remove and rename. Further cases cover
 * malformed typed text, unknown lines, and names that keep a block from being written.
 */
#include "varnix/log/regsave.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace vx {
namespace {

// The result always ends in a UTF-16 NUL, so a string such as "a\0b c\0" gets the extra NUL that
// closes a multi-string list.
std::vector<std::uint8_t> Utf16z(std::wstring_view text) {
  std::vector<std::uint8_t> out;
  for (wchar_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

TypedRegData Typed(std::uint32_t type, std::vector<std::uint8_t> bytes) {
  return {type, std::move(bytes)};
}

TEST(RegSaveFormat, TypedDataTextFormsAndExactRoundTrip) {
  struct Case {
    const char* what;
    TypedRegData data;
    // Each expected text is the exact encoding.
    std::wstring text;  // empty: only the round trip is checked (X form)
  };
  const std::vector<Case> cases = {
      {"number 1", Typed(kRegTypeNumber, {1, 0, 0, 0}), L"D00000001"},
      {"number high", Typed(kRegTypeNumber, {0x78, 0x56, 0x34, 0xF2}), L"DF2345678"},
      {"binary", Typed(kRegTypeBinary, {0x0A, 0xFF}), L"B0AFF"},
      {"empty binary", Typed(kRegTypeBinary, {}), L"B"},
      {"string", Typed(kRegTypeString, Utf16z(L"abc")), L"Tabc"},
      {"string, umlauts, euro, tab, blanks", Typed(kRegTypeString, Utf16z(L" Grüße\t€ ")),
       L"T Grüße\t€ "},
      {"empty string", Typed(kRegTypeString, Utf16z(L"")), L"T"},
      {"expandable", Typed(kRegTypeExpandString, Utf16z(L"%WINDIR%\\x.exe")), L"E%WINDIR%\\x.exe"},
      {"multi", Typed(kRegTypeMultiString, Utf16z(std::wstring(L"a\0b c\0", 6))), L"Ma\tb c"},
      {"multi, no strings", Typed(kRegTypeMultiString, Utf16z(L"")), L"M"},
      {"number of 3 bytes", Typed(kRegTypeNumber, {1, 2, 3}), L"X00000004:010203"},
      {"qword", Typed(11, {1, 2, 3, 4, 5, 6, 7, 8}), L"X0000000B:0102030405060708"},
      {"none, empty", Typed(kRegTypeNone, {}), L"X00000000:"},
      {"string without NUL", Typed(kRegTypeString, {0x61, 0x00}), L"X00000001:6100"},
      {"string of 0 bytes", Typed(kRegTypeString, {}), L"X00000001:"},
      {"odd string", Typed(kRegTypeString, {0x61, 0x00, 0x00}), L"X00000001:610000"},
      {"data after the NUL", Typed(kRegTypeString, Utf16z(std::wstring(L"a\0b", 3))), L""},
      {"line break", Typed(kRegTypeString, Utf16z(L"Zeile 1\r\nZeile 2")), L""},
      {"no 1252 code", Typed(kRegTypeString, Utf16z(L"\u0141\u00F3d\u017A")), L""},
      {"log separator", Typed(kRegTypeExpandString, Utf16z(L"M\u00FFller")), L""},
      {"multi with tab", Typed(kRegTypeMultiString, Utf16z(std::wstring(L"a\tb\0", 4))), L""},
      {"multi, empty string inside",
       Typed(kRegTypeMultiString, Utf16z(std::wstring(L"a\0\0b\0", 5))), L""},
      {"multi without closing NUL", Typed(kRegTypeMultiString, {0x61, 0, 0, 0}),
       L"X00000007:61000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring text = EncodeTypedRegData(c.data);
    if (c.text.empty()) {
      // An empty expected text stands for the X form, where only the first letter is checked.
      EXPECT_EQ(text.substr(0, 1), L"X");
    } else {
      EXPECT_EQ(text, c.text);
    }
    auto back = DecodeTypedRegData(text);
    ASSERT_TRUE(back);
    // Every case must decode to equal type and bytes, including those written in the X form.
    EXPECT_EQ(*back, c.data);
  }
}

TEST(RegSaveFormat, MalformedTypedDataIsRejected) {
  for (const wchar_t* bad :
       {L"", L"Q12", L"D", L"D123456789", L"DXYZ", L"B0", L"B0G", L"X00000001", L"X0000000100",
        L"X0000000G:00", L"X00000001:0", L"Ma\t", L"M\tb", L"Ma\t\tb"})
    EXPECT_FALSE(DecodeTypedRegData(bad)) << WideToUtf8(bad);
  // Old files write the number with fewer digits now and then.
  auto short_ = DecodeTypedRegData(L"D1F");
  ASSERT_TRUE(short_);
  // The missing high digits are zero, and the bytes are stored least significant first.
  EXPECT_EQ(short_->bytes, (std::vector<std::uint8_t>{0x1F, 0, 0, 0}));
}

RegSaveBlock ExampleBlock() {
  RegSaveBlock b;
  b.name = L"HLM\\Software\\Firma\\Produkt";
  b.root = L"HLM";
  b.key.name = L"Software\\Firma\\Produkt";
  b.key.values = {{L"Pfad", {kRegTypeString, Utf16z(L"C:\\Programme\\Produkt")}},
                  {L"", {kRegTypeString, Utf16z(L"Standardwert")}}};
  SavedRegKey options{L"Optionen", {{L"Anzahl", {kRegTypeNumber, {3, 0, 0, 0}}}}, {}};
  // A subkey with no values or subkeys still gets its "=" and "-" lines.
  SavedRegKey empty{L"Leer", {}, {}};
  b.key.subkeys = {options, empty};
  return b;
}

TEST(RegSaveFormat, BlockLayout) {
  auto text = FormatRegSaveBlock(ExampleBlock());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            L"[HLM\\Software\\Firma\\Produkt]\r\n"
            L"HLM\r\n"
            L"=Software\\Firma\\Produkt\r\n"
            L"/Pfad\tTC:\\Programme\\Produkt\r\n"
            L"/\tTStandardwert\r\n"
            L"=Optionen\r\n"
            L"/Anzahl\tD00000003\r\n"
            L"-\r\n"
            L"=Leer\r\n"
            L"-\r\n"
            L"-\r\n");
  auto bytes = EncodeRegSaveBlock(ExampleBlock());
  ASSERT_TRUE(bytes);
  // One byte per character, since every name here and every data form has a 1252 code.
  EXPECT_EQ(bytes->size(), text->size());  // one byte per character in 1252
}

TEST(RegSaveFormat, BlocksAreFoundAmongOthersAndReadBackExactly) {
  RegSaveBlock second = ExampleBlock();
  second.name = L"HCU\\Software\\Zweiter";
  second.root = L"HCU";
  second.key = {L"Software\\Zweiter",
                {{L"Liste", {kRegTypeMultiString, Utf16z(std::wstring(L"eins\0zwei\0", 10))}},
                 {L"Roh", {kRegTypeBinary, std::vector<std::uint8_t>(1000, 0xAB)}}},
                {}};
  const std::wstring file =
      L"; Kommentar\r\n\r\n" + *FormatRegSaveBlock(ExampleBlock()) + *FormatRegSaveBlock(second);
  // Different case still finds the block, and its 1000-byte binary value must read back unchanged.
  auto found = FindRegSaveBlock(file, L"hcu\\software\\ZWEITER");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->root, L"HCU");
  EXPECT_EQ(found->key, second.key);
  auto first = FindRegSaveBlock(file, L"HLM\\Software\\Firma\\Produkt");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, ExampleBlock());
  // A prefix of a header name is no match, because the whole header must equal the name.
  EXPECT_FALSE(FindRegSaveBlock(file, L"HLM\\Software\\Firma"));
  EXPECT_EQ(RegSaveBlockNames(file), (std::vector<std::wstring>{L"HLM\\Software\\Firma\\Produkt",
                                                                L"HCU\\Software\\Zweiter"}));
}

TEST(RegSaveFormat, ReaderSkipsWhatItDoesNotKnow) {
  // The LF-only line ends test that a lone LF ends a line as CR LF does.
  const std::wstring file =
      L"[HCU\\A]\n"
      L"HCU\n"
      L"=A\n"
      L"/alt\t0815\n"  // old files: other types without a letter
      L"/neu\tZ123\n"  // a letter from a later version
      L"?irgendwas\n"
      L"/gut\tD0000000A\n"
      L"=B\n"
      L"-\n"
      L"-\n"
      L"-\n"            // one too many
      L"/danach\tTx\n"  // after the key was closed
      L"[HCU\\Andere]\nHCU\n=Andere\n/x\tTy\n-\n";
  auto b = FindRegSaveBlock(file, L"HCU\\A");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->key.values.size(), 1u);
  // "alt" has the unknown letter '0', "neu" the unknown 'Z', and "?irgendwas" an unknown marker;
  // only "gut" is kept.
  EXPECT_EQ(b->key.values[0].name, L"gut");
  ASSERT_EQ(b->key.subkeys.size(), 1u);
  // The third "-" and the "/danach" line after it come when no key is open, and the next header
  // ends the block.
  EXPECT_EQ(b->key.subkeys[0].name, L"B");
  // A header as the last line, or no key line, is no block.
  EXPECT_FALSE(FindRegSaveBlock(L"[HCU\\A]\r\n", L"HCU\\A"));
  // The line after the root starts with '/' instead of '=', so there is no key line.
  EXPECT_FALSE(FindRegSaveBlock(L"[HCU\\A]\r\nHCU\r\n/x\tTy\r\n", L"HCU\\A"));
  // A header alone, followed by the next block: that block's lines are not its own.
  EXPECT_FALSE(FindRegSaveBlock(L"[HCU\\A]\r\n[HCU\\B]\r\n=Software\\B\r\n/x\tTy\r\n-\r\n",
                                L"HCU\\A"));
  // The second line after the header is a header, so the block is refused rather than taking the
  // next block's lines.
  EXPECT_FALSE(FindRegSaveBlock(L"[HCU\\A]\r\nHCU\r\n[HCU\\B]\r\nHCU\r\n=B\r\n-\r\n", L"HCU\\A"));
}

TEST(RegSaveFormat, NamesThatCannotBeWrittenAsTheyAreRefuseTheBlock) {
  struct Case {
    const char* what;
    void (*spoil)(RegSaveBlock&);
  } cases[] = {
      {"value name with TAB", [](RegSaveBlock& b) { b.key.values[0].name = L"a\tb"; }},
      {"value name with line break", [](RegSaveBlock& b) { b.key.values[0].name = L"a\nb"; }},
      {"subkey name without 1252 code", [](RegSaveBlock& b) { b.key.subkeys[0].name = L"\u0416"; }},
      {"empty subkey name", [](RegSaveBlock& b) { b.key.subkeys[0].name = L""; }},
      {"key path without 1252 code", [](RegSaveBlock& b) { b.key.name = L"Software\\\u4E2D"; }},
  };
  for (const Case& c : cases) {
    RegSaveBlock b = ExampleBlock();
    c.spoil(b);
    EXPECT_FALSE(FormatRegSaveBlock(b)) << c.what;
  }
  // Data never refuses a block: it falls back to the X form.
  RegSaveBlock b = ExampleBlock();
  // A character with no 1252 code and a line break push the data to the X form.
  b.key.values[0].data = {kRegTypeString, Utf16z(L"\u4E2D\r\n")};
  auto text = FormatRegSaveBlock(b);
  ASSERT_TRUE(text);
  // The block must read back identical, which shows the X form kept every byte.
  EXPECT_EQ(*FindRegSaveBlock(*text, b.name), b);
}

TEST(RegSaveFormat, RemovingABlockKeepsTheOthers) {
  RegSaveBlock other = ExampleBlock();
  other.name = L"HLM\\Software\\Firma\\Produkt\\\\2";
  const std::wstring file = *FormatRegSaveBlock(ExampleBlock()) + *FormatRegSaveBlock(other);
  bool found = false;
  // The lowercase name still matches, and the "\\2" block after it must stay.
  const std::wstring rest = RemoveRegSaveBlock(file, L"hlm\\software\\firma\\produkt", &found);
  EXPECT_TRUE(found);
  // The remainder equals the other block's formatted text, because every line already ended in CR
  // LF.
  EXPECT_EQ(rest, *FormatRegSaveBlock(other));
  // Removing an absent block leaves the text unchanged and reports found as false.
  EXPECT_EQ(RemoveRegSaveBlock(rest, L"HCU\\Nichts", &found), rest);
  EXPECT_FALSE(found);
}

TEST(RegSaveFormat, FreeBlockNamesNeverReuseAKeptBackup) {
  const std::wstring def = L"HLM\\Software\\Firma\\Produkt";
  EXPECT_EQ(FreeRegSaveBlockName(L"", def), def);
  std::wstring file = L"[hlm\\software\\firma\\produkt]\r\nHLM\r\n=x\r\n-\r\n";
  // A lowercase header already takes the default name.
  EXPECT_EQ(FreeRegSaveBlockName(file, def), def + L"\\\\2");
  file += L"[" + def + L"\\\\2]\r\nHLM\r\n=x\r\n-\r\n";
  EXPECT_EQ(FreeRegSaveBlockName(file, def), def + L"\\\\3");
  // Header lines alone are enough, since RegSaveBlockNames counts every bracketed line; this fills
  // every candidate up to 9999.
  for (int n = 3; n <= 9999; ++n) file += L"[" + def + L"\\\\" + std::to_wstring(n) + L"]\r\n";
  EXPECT_EQ(FreeRegSaveBlockName(file, def), L"");
}

}  // namespace
}  // namespace vx
