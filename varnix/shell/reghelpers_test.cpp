/*
 * Tests of the registry helpers: root decoding, path splitting, the short text reads and their
 * size limits, typed writes, counting and removal of empty keys, whole-value round trips, tree
 * deletion and font registration. Fixture data goes in through PutRaw, PutString and PutKey, which
 * call the Win32 API directly, and KeyExists checks for keys the same way. Most tests build a
 * Sandbox before touching the registry. Table-driven cases run in loops and tag each check with
 * SCOPED_TRACE or a streamed message naming the input, so a failing row is identified.
 */
#include "varnix/shell/reghelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {

using test::Sandbox;

// Fixture values go in through the raw API, so a fault in the writers cannot hide
// one in the readers.
void PutRaw(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type,
            std::vector<BYTE> bytes) {
  // ASSERT_EQ in a void helper returns from this helper only; the calling test carries on, with
  // the failure recorded.
  HKEY k = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                              nullptr),
            ERROR_SUCCESS);
  // Empty data still passes a pointer to a real byte with length 0, as SetValue does, so Bin0 and
  // EmptyBinary exist with zero bytes rather than failing to be written.
  BYTE none = 0;
  EXPECT_EQ(::RegSetValueExW(k, name.c_str(), 0, type, bytes.empty() ? &none : bytes.data(),
                             static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  ::RegCloseKey(k);
}

void PutString(HKEY root, const std::wstring& key, const std::wstring& name,
               const std::wstring& text, DWORD type = REG_SZ) {
  // The bytes come from MakeRegStringData, so the text plus a two-byte NUL: "x" is stored as 4
  // bytes.
  PutRaw(root, key, name, type, MakeRegStringData(text, type).bytes);
}

// Creates the key and any missing parents without writing a value, for tests that need keys that
// exist but are empty.
void PutKey(HKEY root, const std::wstring& key) {
  HKEY k = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(k);
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY k = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  ::RegCloseKey(k);
  return true;
}

// Consecutive byte values starting at first; the BYTE cast wraps past 255, so Bytes(9, 0x0A) is
// 0A..12 and Bytes(65536, 7) cycles through all 256 values.
std::vector<BYTE> Bytes(size_t n, BYTE first = 0) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(first + i);
  return v;
}

// In each row, RegRoot may change all three forms. "HKU" is under four characters, so it becomes
// the abbreviation, matches no root, and leaves the handle nullptr. "HKEY_USERS" is long and
// matches no full name, so nothing changes.
TEST(RegRoot, FillsTheMissingForms) {
  struct Case {
    const wchar_t* name;
    HKEY handle;
    const wchar_t* abbreviation;
    const wchar_t* wantName;
    HKEY wantHandle;
    const wchar_t* wantAbbreviation;
  } cases[] = {
      // a short name is the abbreviation as written
      {L"hlm", nullptr, L"", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, L"hlm"},
      {L"HKEY_USERS", nullptr, L"", L"HKEY_USERS", nullptr, L""},
      {L"hkey_classes_root", nullptr, L"", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, L"HCR"},
      {L"", HKEY_CURRENT_USER, L"", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, L"HCU"},
      // the handle wins over a name that says otherwise
      {L"HKEY_CURRENT_USER", HKEY_LOCAL_MACHINE, L"", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE,
       L"HLM"},
      {L"", nullptr, L"hcr", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, L"hcr"},
      {L"", HKEY_USERS, L"", L"", HKEY_USERS, L""},
      {L"HKU", nullptr, L"", L"HKU", nullptr, L"HKU"},
      {L"", nullptr, L"", L"", nullptr, L""},
  };
  // Each row starts from fresh copies, because RegRoot writes back into all three arguments.
  for (const auto& c : cases) {
    std::wstring name = c.name, abbreviation = c.abbreviation;
    HKEY handle = c.handle;
    RegRoot(name, handle, abbreviation);
    SCOPED_TRACE(WideToUtf8(std::wstring(c.name) + L"|" + c.abbreviation));
    EXPECT_EQ(name, c.wantName);
    EXPECT_EQ(handle, c.wantHandle);
    EXPECT_EQ(abbreviation, c.wantAbbreviation);
  }
  // "Hcu" has three characters, so it is taken as the abbreviation; upper-cased it matches "HCU".
  EXPECT_EQ(RegRootHandle(L"HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RegRootHandle(L"Hcu"), HKEY_CURRENT_USER);
  EXPECT_EQ(RegRootHandle(L"HKEY_USERS"), nullptr);
  EXPECT_EQ(RegRootAbbreviation(HKEY_CLASSES_ROOT), L"HCR");
  EXPECT_EQ(RegRootAbbreviation(HKEY_USERS), L"");
}

// The root text is everything before the first backslash. "\\Software" gives an empty root text,
// which RegRoot cannot decode, so the split is refused. "HCU\\" succeeds with an empty subkey.
TEST(ParseRegistryPath, SplitsRootAndSubkey) {
  struct Case {
    const wchar_t* text;
    HKEY root;
    const wchar_t* subkey;
  };
  const Case cases[] = {
      {L"HLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", HKEY_LOCAL_MACHINE,
       L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
      {L"hcu\\Software\\X\\", HKEY_CURRENT_USER, L"Software\\X"},
      {L"HKEY_CLASSES_ROOT\\.txt", HKEY_CLASSES_ROOT, L".txt"},
      {L"hkey_local_machine\\A\\B", HKEY_LOCAL_MACHINE, L"A\\B"},
      {L"HCU\\", HKEY_CURRENT_USER, L""},
      // Refused: no backslash, an unknown root, a long name that is no root.
      {L"HLM", nullptr, L""},
      {L"HXY\\Software", nullptr, L""},
      {L"HKEY_USERS\\.DEFAULT", nullptr, L""},
      {L"\\Software", nullptr, L""},
  };
  for (const Case& c : cases) {
    // Seeded with non-empty values so the test proves a refused split resets both outputs to
    // nullptr and empty.
    HKEY root = HKEY_CLASSES_ROOT;
    std::wstring subkey = L"alt";
    EXPECT_EQ(ParseRegistryPath(c.text, root, subkey), c.root != nullptr) << WideToUtf8(c.text);
    EXPECT_EQ(root, c.root) << WideToUtf8(c.text);
    EXPECT_EQ(subkey, c.subkey) << WideToUtf8(c.text);
  }
}

// The buffer holds 100 UTF-16 units (200 bytes). Chars99 is 99 characters plus NUL, 200 bytes, and
// counts as (200+1)/2 = 100 platform units, so it fits. Chars100 needs 202 bytes, so the read
// fails and the default is returned. Bin101 fits the buffer but counts 101 bytes, which is over
// the limit.
TEST(ReadRegValue, TextFormOfEachKindOfValue) {
  Sandbox sb;
  const std::wstring key = L"Software\\Hersteller\\App";
  PutString(HKEY_LOCAL_MACHINE, key, L"Quoted", L"\"C:\\Programme\\App\\app.exe\" /x \"a b\"");
  PutString(HKEY_LOCAL_MACHINE, key, L"", L"Standard");
  PutString(HKEY_LOCAL_MACHINE, key, L"Empty", L"");
  PutString(HKEY_LOCAL_MACHINE, key, L"Chars60", std::wstring(60, L'x'));
  PutString(HKEY_LOCAL_MACHINE, key, L"Chars99", std::wstring(99, L'y'));
  PutString(HKEY_LOCAL_MACHINE, key, L"Chars100", std::wstring(100, L'z'));
  PutString(HKEY_LOCAL_MACHINE, key, L"Expand", L"%windir%", REG_EXPAND_SZ);
  // The DWORD fixtures check that the text form reads the bytes little-endian: 1,0,0,0 is 1 and
  // all 0xFF bytes is 4294967295, never a negative number.
  PutRaw(HKEY_LOCAL_MACHINE, key, L"One", REG_DWORD, {1, 0, 0, 0});
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Max31", REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F});
  PutRaw(HKEY_LOCAL_MACHINE, key, L"AllBits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF});
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin2", REG_BINARY, {0x01, 0x02});
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin8", REG_BINARY, std::vector<BYTE>(8, 0xFF));
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin9", REG_BINARY, Bytes(9, 0x0A));
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin100", REG_BINARY, Bytes(100));
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin101", REG_BINARY, Bytes(101));
  // Zero bytes of data hit the size == 0 check and read as the default, while Empty below has its
  // two-byte NUL and reads as empty text.
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Bin0", REG_BINARY, {});
  PutRaw(HKEY_LOCAL_MACHINE, key, L"Qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
  PutString(HKEY_LOCAL_MACHINE, L"TopValue", L"", L"x");  // key for the root-level case
  // An empty key path puts AtRoot directly under the root; the "---" case with no backslash opens
  // the root with an empty path and uses the whole path as the value name.
  PutString(HKEY_LOCAL_MACHINE, L"", L"AtRoot", L"unter der Wurzel");

  // The expected hex form of Bytes(100) is built independently here: 100 upper-case pairs 00..63
  // joined by blanks.
  std::wstring bin100;
  for (int i = 0; i < 100; ++i) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    if (i) bin100 += L' ';
    bin100 += kHex[i >> 4];
    bin100 += kHex[i & 15];
  }
  struct Case {
    std::wstring path, name, want;
  } cases[] = {
      {key, L"Quoted", L"C:\\Programme\\App\\app.exe /x a b"},
      {key, L"", L"Standard"},
      {key, L"Empty", L""},  // read with data (its NUL): not the default
      // strings are measured in characters as the 8-bit platform stored them
      {key, L"Chars60", std::wstring(60, L'x')},
      {key, L"Chars99", std::wstring(99, L'y')},
      {key, L"Chars100", L"<def>"},
      {key, L"Expand", L""},
      {key, L"One", L"1"},
      {key, L"Max31", L"2147483647"},
      {key, L"AllBits", L"4294967295"},
      {key, L"Bin2", L"513"},
      {key, L"Bin8", L"18446744073709551615"},
      {key, L"Bin9", L"0A 0B 0C 0D 0E 0F 10 11 12"},
      {key, L"Bin100", bin100},
      {key, L"Bin101", L"<def>"},
      {key, L"Bin0", L"<def>"},
      {key, L"Qword", L""},
      {key, L"Missing", L"<def>"},
      {L"Software\\Fehlt", L"One", L""},  // key missing: empty, not the default
      // value name as the path's last component
      {key + L"\\Bin2", L"---", L"513"},
      {key + L"\\Missing", L"---", L"<def>"},
      {L"Software\\Fehlt\\One", L"---", L""},
      {L"AtRoot", L"---", L"unter der Wurzel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path + L" / " + c.name));
    EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, c.path, c.name, L"<def>"), c.want);
  }
  // A null root never reaches the API: OpenKey yields no key, so the result is empty text and not
  // the default.
  EXPECT_EQ(ReadRegValue(nullptr, key, L"One", L"<def>"), L"");
}

// The limit is 200 units in a 400-byte buffer. Long is 199 characters plus NUL, 400 bytes,
// counting (400+1)/2 = 200 units, so it fits. TooLong needs 402 bytes and reads as empty. A DWORD
// default, or a key without a default value, reads as empty too.
TEST(ReadRegDefault, TextOfTheUnnamedValue) {
  Sandbox sb;
  PutString(HKEY_CLASSES_ROOT, L".txt", L"", L"\"txtfile\"");
  PutString(HKEY_CLASSES_ROOT, L"txtfile\\DefaultIcon", L"", L"%SystemRoot%\\notepad.exe,1",
            REG_EXPAND_SZ);
  PutString(HKEY_CLASSES_ROOT, L"Long", L"", std::wstring(199, L'a'));
  PutString(HKEY_CLASSES_ROOT, L"TooLong", L"", std::wstring(200, L'a'));
  PutRaw(HKEY_CLASSES_ROOT, L"Number", L"", REG_DWORD, {5, 0, 0, 0});
  PutKey(HKEY_CLASSES_ROOT, L"NoDefault");

  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L".txt"), L"txtfile");
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"txtfile\\DefaultIcon"),
            L"%SystemRoot%\\notepad.exe,1");
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"Long"), std::wstring(199, L'a'));
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"TooLong"), L"");
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"Number"), L"");
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"NoDefault"), L"");
  EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, L"Fehlt"), L"");
}

// Each write creates all three missing levels of the key. The results are read back whole with
// ReadRegValueData, so the exact bytes are checked rather than the text form.
TEST(WriteRegValue, WritesTheThreeTypesAndCreatesParents) {
  Sandbox sb;
  const std::wstring key = L"Software\\Neu\\Tief\\Unten";  // no level exists yet
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Text", L"abc", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"", L"Standard", REG_SZ));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Bin", LongToChars(513, 4), REG_BINARY));
  // U+20AC is above 255 and goes through Windows-1252 to 0x80, while U+00FF is kept as the byte
  // 0xFF.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Euro", L"\u20AC\u00FF", REG_BINARY));
  // ParseNumber trims the blanks first. "-2" becomes -2, and its 32-bit pattern is stored as FE FF
  // FF FF.
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Num", L" 12 ", REG_DWORD));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Big", L"4294967295", REG_DWORD));
  ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, key, L"Neg", L"-2", REG_DWORD));

  auto read = [&](const wchar_t* name) { return ReadRegValueData(HKEY_CURRENT_USER, key, name); };
  // REG_SZ data includes the terminating NUL: three characters take 8 bytes, not 6.
  EXPECT_EQ(read(L"Text"), (RegValueData{REG_SZ, {'a', 0, 'b', 0, 'c', 0, 0, 0}}));
  EXPECT_EQ(read(L""), MakeRegStringData(L"Standard"));
  EXPECT_EQ(read(L"Bin"), (RegValueData{REG_BINARY, {1, 2, 0, 0}}));
  EXPECT_EQ(read(L"Euro"), (RegValueData{REG_BINARY, {0x80, 0xFF}}));
  EXPECT_EQ(read(L"Num"), (RegValueData{REG_DWORD, {12, 0, 0, 0}}));
  EXPECT_EQ(read(L"Big"), (RegValueData{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(read(L"Neg"), (RegValueData{REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}}));
  // the text form reads back what was written
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, key, L"Text", L""), L"abc");
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, key, L"Bin", L""), L"513");
  EXPECT_EQ(ReadRegValue(HKEY_CURRENT_USER, key, L"Big", L""), L"4294967295");
}

// "" and "abc" fail because digits are missing. "4294967296" overflows the check against
// 0xFFFFFFFF. "-2147483649" exceeds 0x80000000 in magnitude, while "-2147483648" is exactly
// 0x80000000 and is accepted.
TEST(WriteRegValue, RefusesWhatItCannotWriteFaithfully) {
  Sandbox sb;
  for (const wchar_t* bad : {L"", L"abc", L"12x", L"4294967296", L"-2147483649", L"1.5"}) {
    SCOPED_TRACE(WideToUtf8(bad));
    EXPECT_FALSE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\N", L"Num", bad, REG_DWORD));
  }
  EXPECT_TRUE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\N", L"Num", L"-2147483648", REG_DWORD));
  // a character without a Windows-1252 byte cannot become one byte
  EXPECT_FALSE(WriteRegValue(HKEY_CURRENT_USER, L"Software\\N", L"Bin", L"a\u0100", REG_BINARY));
  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\N", L"Bin"));
  // A null root makes CreateKey return no key, so WriteRegValue fails before any type handling.
  EXPECT_FALSE(WriteRegValue(nullptr, L"Software\\N", L"T", L"x", REG_SZ));
}

TEST(WriteRegValue, OtherTypeCreatesOnlyTheKey) {
  Sandbox sb;
  // A type other than 1, 3 or 4 falls to the default branch, which reports success after CreateKey
  // has made the key.
  EXPECT_TRUE(WriteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Nur\\Schluessel", L"X", L"7", 7));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Nur\\Schluessel"));
  EXPECT_EQ(CountValues(HKEY_LOCAL_MACHINE, L"Software\\Nur\\Schluessel"), 0u);
}

// The counts come from RegQueryInfoKeyW without reading any data, so a 64K value and a
// 400-character value name are counted like any other.
TEST(CountSubKeys, CountsEveryValueWhateverItsSize) {
  Sandbox sb;
  const std::wstring key = L"Software\\Z";
  PutKey(HKEY_CURRENT_USER, key + L"\\A");
  PutKey(HKEY_CURRENT_USER, key + L"\\B");
  PutRaw(HKEY_CURRENT_USER, key, L"Gross", REG_BINARY, Bytes(65536));  // first, and long
  PutString(HKEY_CURRENT_USER, key, L"s", L"x");
  PutString(HKEY_CURRENT_USER, key, std::wstring(400, L'n'), L"langer Name");

  KeyCounts c = CountSubKeys(HKEY_CURRENT_USER, key);
  EXPECT_EQ(c.subKeys, 2u);
  EXPECT_EQ(c.values, 3u);
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, key), 3u);
  // A missing key gives zero counts through value_or, which cannot be told apart from an existing
  // empty key.
  c = CountSubKeys(HKEY_CURRENT_USER, L"Software\\Fehlt");
  EXPECT_EQ(c.subKeys + c.values, 0u);
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, L"Software\\Fehlt"), 0u);
}

// In the first case, Leaf and then Middle are deleted as each becomes empty. The walk stops at Top
// because Top still has the subkey Other.
TEST(DelEmptyParents, RemovesEmptyKeysUpToTheFirstInUse) {
  Sandbox sb;
  // Top\Middle\Leaf whose last value was just deleted; Top has another subkey.
  PutKey(HKEY_LOCAL_MACHINE, L"Top\\Middle\\Leaf");
  PutKey(HKEY_LOCAL_MACHINE, L"Top\\Other");
  DelEmptyParents(HKEY_LOCAL_MACHINE, L"Top\\Middle\\Leaf");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Top\\Middle"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Top\\Other"));

  // a top-level key that became empty goes too; the leaf may already be gone
  PutKey(HKEY_LOCAL_MACHINE, L"Vendor\\Product");
  // Removed does not exist, so its open fails with ERROR_FILE_NOT_FOUND and the walk moves up.
  // Product and Vendor are empty and are deleted. The walk ends at Vendor, which has no backslash
  // left to cut at.
  DelEmptyParents(HKEY_LOCAL_MACHINE, L"Vendor\\Product\\Removed");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Vendor"));

  // a key whose only value is longer than any fixed buffer is not empty
  PutRaw(HKEY_LOCAL_MACHINE, L"Keep\\Data", L"Blob", REG_BINARY, Bytes(4096));
  // The walk ends at the first key with a value, before any deletion, whatever the value's size.
  DelEmptyParents(HKEY_LOCAL_MACHINE, L"Keep\\Data");
  EXPECT_TRUE(ReadRegValueData(HKEY_LOCAL_MACHINE, L"Keep\\Data", L"Blob"));

  // a key with only a default value stays as well
  PutString(HKEY_LOCAL_MACHINE, L"Def\\Key", L"", L"x");
  DelEmptyParents(HKEY_LOCAL_MACHINE, L"Def\\Key");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Def\\Key"));
}

// Every value is compared as raw type and bytes. The empty middle item of Multi therefore
// survives, even though RegMultiStringFromData would stop at it. NoneEmpty and EmptyBinary check
// that zero-length data keeps its type.
TEST(RegValueData, EveryTypeRoundTripsWhole) {
  Sandbox sb;
  const std::wstring key = L"Software\\Alle\\Typen";
  std::vector<RegValueEntry> values = {
      {L"", MakeRegStringData(L"Standardwert mit \"Anführung\" und ß")},
      {L"Sz", MakeRegStringData(std::wstring(3000, L'p'))},
      {L"Expand", MakeRegStringData(L"%SystemRoot%\\x.dll", REG_EXPAND_SZ)},
      {L"Multi", MakeRegMultiStringData({L"eins", L"", L"drei"})},
      {L"Dword", {REG_DWORD, {0x78, 0x56, 0x34, 0x12}}},
      {L"BigEndian", {REG_DWORD_BIG_ENDIAN, {0x12, 0x34, 0x56, 0x78}}},
      {L"Qword", {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}}},
      {L"Binary64K", {REG_BINARY, Bytes(65536, 7)}},
      {L"NoneEmpty", {REG_NONE, {}}},
      {L"NoneData", {REG_NONE, {0, 1, 2}}},
      {L"EmptyBinary", {REG_BINARY, {}}},
      {L"Link", {REG_LINK, {'x', 0}}},
      {L"Resource", {REG_RESOURCE_LIST, Bytes(40)}},
  };
  for (const auto& v : values)
    ASSERT_TRUE(WriteRegValueData(HKEY_CURRENT_USER, key, v.name, v.data)) << WideToUtf8(v.name);

  for (const auto& v : values)
    EXPECT_EQ(ReadRegValueData(HKEY_CURRENT_USER, key, v.name), v.data) << WideToUtf8(v.name);
  // EnumRegValues returns values in enumeration order, so both lists are sorted by name before the
  // comparison.
  auto listed = EnumRegValues(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(listed);
  auto byName = [](const RegValueEntry& a, const RegValueEntry& b) { return a.name < b.name; };
  std::sort(listed->begin(), listed->end(), byName);
  std::sort(values.begin(), values.end(), byName);
  EXPECT_EQ(*listed, values);

  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, key, L"Fehlt"));
  EXPECT_FALSE(ReadRegValueData(HKEY_CURRENT_USER, L"Software\\Fehlt", L""));
  EXPECT_FALSE(EnumRegValues(HKEY_CURRENT_USER, L"Software\\Fehlt"));
  PutKey(HKEY_CURRENT_USER, L"Software\\Leer");
  // An existing key with no values gives an empty list rather than nullopt, so callers can tell it
  // from a missing key.
  EXPECT_EQ(EnumRegValues(HKEY_CURRENT_USER, L"Software\\Leer"), std::vector<RegValueEntry>{});
}

TEST(RegValueData, StringHelpers) {
  // "a\0" and "bc\0" plus the closing NUL make 6 characters, 12 bytes. An empty list is a single
  // NUL, which the reader takes as the end at once and returns no items.
  EXPECT_EQ(MakeRegMultiStringData({L"a", L"bc"}).bytes,
            (std::vector<BYTE>{'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}));
  EXPECT_EQ(RegMultiStringFromData(MakeRegMultiStringData({L"a", L"bc"})),
            (std::vector<std::wstring>{L"a", L"bc"}));
  EXPECT_EQ(RegMultiStringFromData(MakeRegMultiStringData({})), std::vector<std::wstring>{});
  // data written without terminators by other programs
  EXPECT_EQ(RegStringFromData({REG_SZ, {'a', 0, 'b', 0}}), L"ab");
  // The last string lacks its NUL, so find returns npos and the item runs to the end of the data.
  EXPECT_EQ(RegMultiStringFromData({REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0}}),
            (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(DeleteKeyTree, RemovesAWholeTreeAndNothingElse) {
  Sandbox sb;
  const std::wstring root = L"Software\\Firma";
  PutString(HKEY_LOCAL_MACHINE, root + L"\\App", L"Pfad", L"C:\\App");
  PutString(HKEY_LOCAL_MACHINE, root + L"\\App\\Einstellungen\\Fenster", L"X", L"1");
  PutKey(HKEY_LOCAL_MACHINE, root + L"\\App\\Leer");
  // Thirty sibling keys check that DeleteSubTree collects all names before deleting any, since
  // deleting while enumerating by index would skip keys.
  for (int i = 0; i < 30; ++i) PutKey(HKEY_LOCAL_MACHINE, root + L"\\App\\Viele\\K" + std::to_wstring(i));
  // AppDaneben shares the prefix "App", which shows the deletion works on whole key names and not
  // on text prefixes.
  PutString(HKEY_LOCAL_MACHINE, root + L"\\AppDaneben", L"Bleibt", L"ja");

  auto subkeys = EnumRegSubKeys(HKEY_LOCAL_MACHINE, root + L"\\App");
  ASSERT_TRUE(subkeys);
  std::sort(subkeys->begin(), subkeys->end());
  EXPECT_EQ(*subkeys, (std::vector<std::wstring>{L"Einstellungen", L"Leer", L"Viele"}));
  EXPECT_EQ(EnumRegSubKeys(HKEY_LOCAL_MACHINE, root + L"\\App\\Viele")->size(), 30u);

  EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, root + L"\\App"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, root + L"\\App"));
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, root + L"\\AppDaneben", L"Bleibt", L""), L"ja");

  // A second deletion fails at the first open and returns that open's error code,
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, root + L"\\App"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(EnumRegSubKeys(HKEY_LOCAL_MACHINE, root + L"\\App"));
  // the root itself is never emptied
  EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, L""), ERROR_INVALID_PARAMETER);
  // KeyPathText strips trailing backslashes, so "\\" becomes empty and is refused like "".
  EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, L"\\"), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, root + L"\\AppDaneben"));
}

// SetUp registers four REG_SZ fonts and one REG_BINARY value; ListFontValues must skip the binary
// one. sb_ is a member and is constructed with the fixture, before SetUp writes anything.
class Fonts : public testing::Test {
 protected:
  void SetUp() override {
    PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Arial (TrueType)", L"ARIAL.TTF");
    PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Extra (TrueType)", L"C:\\Andere\\extra.ttf");
    PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Innen (TrueType)",
              g_sys.FontsDir + L"\\innen.ttf");
    // longPath_ is 3 + 120 + 9 = 132 characters, more than ReadRegValue's limit of 100, so it is
    // only found because the font list reads whole values.
    PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Lang (TrueType)", longPath_);
    PutRaw(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Binaer", REG_BINARY, {'x', 0});
  }
  Sandbox sb_;
  // longer than the 100-character read of the text form
  std::wstring longPath_ = L"D:\\" + std::wstring(120, L'v') + L"\\lang.ttf";
};

TEST_F(Fonts, ListHoldsTheStringValuesWhole) {
  auto fonts = ListFontValues();
  std::sort(fonts.begin(), fonts.end(),
            [](const FontValue& a, const FontValue& b) { return a.name < b.name; });
  // Sorted by name, the entries are Arial, Extra, Innen and Lang, so index 3 is the long path.
  ASSERT_EQ(fonts.size(), 4u);
  EXPECT_EQ(fonts[0].name, L"Arial (TrueType)");
  EXPECT_EQ(fonts[0].file, L"ARIAL.TTF");
  EXPECT_EQ(fonts[3].name, L"Lang (TrueType)");
  EXPECT_EQ(fonts[3].file, longPath_);
}

// A file in the fonts folder matches its bare value name case-insensitively, as arial does.
// extra.ttf in the fonts folder does not match, because Extra is registered by a path elsewhere.
// innen.ttf matches only in the fonts folder, through its registered full path.
TEST_F(Fonts, RegisteredByBareNameInFontsFolderOrByFullPath) {
  struct Case {
    std::wstring file;
    bool registered;
  } cases[] = {
      {g_sys.FontsDir + L"\\arial.ttf", true},
      {Upper(g_sys.FontsDir) + L"\\Arial.TTF", true},
      {L"C:\\Andere\\arial.ttf", false},
      {L"c:\\andere\\EXTRA.TTF", true},
      {g_sys.FontsDir + L"\\extra.ttf", false},
      {g_sys.FontsDir + L"\\innen.ttf", true},
      {L"C:\\Andere\\innen.ttf", false},
      {longPath_, true},
      {g_sys.FontsDir + L"\\fehlt.ttf", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFontRegistered(c.file), c.registered) << WideToUtf8(c.file);
}

// A scan asks for every file in a row: a font registered or removed between two
// questions (a value of the same count replaced, too) is seen at once.
TEST_F(Fonts, ChangesOfTheListAreSeenByTheNextQuestion) {
  // The four steps together cover every reason CurrentFontValues re-reads the list: a value added,
  // a value deleted, and finally a value replaced. Replacing Arial's data keeps the value count at
  // four, so only the last-write time comparison can make the cached list be read again.
  const std::wstring neu = g_sys.FontsDir + L"\\neu.ttf";
  EXPECT_FALSE(IsFontRegistered(neu));
  PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Neu (TrueType)", L"NEU.TTF");
  EXPECT_TRUE(IsFontRegistered(neu));
  ASSERT_EQ(::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, g_sys.FontsKey.c_str(), L"Neu (TrueType)"),
            ERROR_SUCCESS);
  EXPECT_FALSE(IsFontRegistered(neu));
  PutString(HKEY_LOCAL_MACHINE, g_sys.FontsKey, L"Arial (TrueType)", L"NEU.TTF");
  EXPECT_TRUE(IsFontRegistered(neu));
  EXPECT_FALSE(IsFontRegistered(g_sys.FontsDir + L"\\arial.ttf"));
}

// With no font key, OpenKey fails in CurrentFontValues, which then falls back to ListFontValues;
// that returns an empty list because EnumRegValues gives nullopt.
TEST(FontsKeyMissing, NothingIsRegistered) {
  Sandbox sb;
  EXPECT_TRUE(ListFontValues().empty());
  EXPECT_FALSE(IsFontRegistered(g_sys.FontsDir + L"\\arial.ttf"));
}

}  // namespace
}  // namespace vx
