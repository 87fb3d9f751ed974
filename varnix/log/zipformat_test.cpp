/*
 * Tests a zip writer and reader by building archives with ZipWriter, reading them back through
 * ReadZipDirectory and ZipExtractor, and comparing names, data, attributes, times and header
 * fields. The name tests cover CP437 and UTF-8 coding and which entry names count as safe. Small
 * little-endian helpers build archives byte by byte, as another archiver would, and damage real
 * ones at known offsets. Each damaged, foreign or unsupported archive must give a specific
 * ZipError and message, never wrong data. Failing sources and sinks check that read and write
 * errors reach the caller.
 */
#include "varnix/log/zipformat.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>

namespace vx {
namespace {

// A fixed seed gives the same bytes on every run, and random bytes do not compress, so the writer
// should store them.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Repeating lines compress very well; resize cuts the last line so the result is exactly n bytes.
std::string TextBytes(size_t n) {
  std::string s;
  while (s.size() < n) s += "Zeile " + std::to_string(s.size() % 97) + ": Sicherungskopie\r\n";
  s.resize(n);
  return s;
}

// Little-endian reads, as zip stores every number; Get32 joins the low and high halves.
uint16_t Get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}
uint32_t Get32(const std::string& b, size_t at) {
  return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}
// Set16 and Set32 overwrite bytes in place, used to damage an archive after it was written.
void Set16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Set32(std::string& b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
// Put16 and Put32 append in little-endian order, used to build headers field by field.
void Put16(std::string& b, uint16_t v) { b.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// A one-entry stored archive from raw parts, as another archiver might write it.
std::string RawArchive(std::string_view name, std::string_view data, uint16_t flags = 0,
                       uint16_t method = 0, std::string_view extra = {}, uint16_t madeBy = 0x0314) {
  // One CRC over the uncompressed data goes into both headers; the sizes are data.size() even when
  // method names a compression, so such an archive holds raw bytes under that method.
  uint32_t crc = static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                               static_cast<uInt>(data.size())));
  // Local header: signature, version needed 10, flags, method, time 0, date 0x21, CRC, both sizes,
  // name and extra lengths. The central header also has madeBy after the signature and five more
  // fields before the name.
  auto header = [&](bool central) {
    std::string h;
    Put32(h, central ? 0x02014B50 : 0x04034B50);
    if (central) Put16(h, madeBy);
    Put16(h, 10);
    Put16(h, flags);
    Put16(h, method);
    Put16(h, 0);
    Put16(h, 0x21);
    Put32(h, crc);
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, static_cast<uint32_t>(data.size()));
    Put16(h, static_cast<uint16_t>(name.size()));
    Put16(h, static_cast<uint16_t>(extra.size()));
    if (central) {
      // Comment length, disk start, internal and external attributes, and local header offset 0,
      // because the only local header starts the archive.
      Put16(h, 0), Put16(h, 0), Put16(h, 0), Put32(h, 0), Put32(h, 0);
    }
    h += name;
    h += extra;
    return h;
  };
  std::string zip = header(false);
  zip += data;
  uint32_t cdOffset = static_cast<uint32_t>(zip.size());
  std::string cd = header(true);
  zip += cd;
  // The 22-byte end record, counted back from the end: disk number at size-18, entries on this
  // disk at size-14, total entries at size-12, directory offset at size-6.
  Put32(zip, 0x06054B50);
  Put16(zip, 0), Put16(zip, 0), Put16(zip, 1), Put16(zip, 1);
  Put32(zip, static_cast<uint32_t>(cd.size()));
  Put32(zip, cdOffset);
  Put16(zip, 0);
  return zip;
}

// A name ending in '/' makes Pack add a directory instead of a file.
struct FileSpec {
  std::wstring name;
  std::string data;
  uint8_t attributes = 0;
};

// Each entry gets the same date and a minute that counts from 1, and unixTime grows by the same
// step, so the round-trip test can expect entry i at minute i+1.
std::string Pack(const std::vector<FileSpec>& files, int level = 5) {
  MemoryZipSink sink;
  ZipWriter w(sink, level);
  uint16_t minute = 0;
  for (const auto& f : files) {
    ZipEntryInfo info;
    info.name = f.name;
    info.dosAttributes = f.attributes;
    info.dosDate = (21 << 9) | (2 << 5) | 3;  // 2001-02-03
    info.dosTime = static_cast<uint16_t>((4 << 11) | (++minute << 5) | 3);
    info.unixTime = 981173100 + minute;
    ZipResult r;
    if (!f.name.empty() && f.name.back() == L'/') {
      r = w.AddDirectory(info);
    } else {
      MemoryZipSource src(f.data);
      r = w.AddFile(info, src);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(r.Ok()) << testing::PrintToString(r.message);
  }
  EXPECT_TRUE(w.Finish().Ok());
  return sink.bytes;
}

// Stops at the first failing step and returns its result; a default ZipResult means every entry
// was extracted. data is optional, for tests that only want the error.
ZipResult ExtractAll(const std::string& zip, std::vector<std::string>* data = nullptr) {
  MemoryZipInput in(zip);
  std::vector<ZipEntry> entries;
  if (ZipResult r = ReadZipDirectory(in, entries); !r.Ok()) return r;
  ZipExtractor x;
  for (const auto& e : entries) {
    MemoryZipOutput out;
    if (ZipResult r = x.Extract(in, e, out); !r.Ok()) return r;
    if (data) data->push_back(out.bytes);
  }
  return {};
}

// All 256 bytes decode to 256 characters and encode back to the same bytes, so the mapping is
// one-to-one; a character outside the code page makes EncodeCp437 return a false value.
TEST(ZipNames, Cp437IsTheDosCodePage) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::wstring decoded = DecodeCp437(all);
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(EncodeCp437(decoded), all);
  EXPECT_EQ(decoded[0x81], L'ü');
  EXPECT_EQ(decoded[0xE1], L'ß');
  EXPECT_EQ(decoded[0x8E], L'Ä');
  EXPECT_EQ(decoded[0xFF], L'\u00A0');
  EXPECT_EQ(EncodeCp437(L"Grüße"), std::string("Gr\x81\xE1" "e"));
  EXPECT_FALSE(EncodeCp437(L"Preis 5€"));
  EXPECT_FALSE(EncodeCp437(L"Œuvre"));
}

// A name goes to CP437 without the flag if all of it fits, otherwise all of it goes to UTF-8 with
// the flag; decoding by the flag must give the name back.
TEST(ZipNames, CodePageWhenItFitsElseUtf8WithFlag) {
  struct Case {
    std::wstring name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {L"readme.txt", "readme.txt", false},
      {L"Übersicht/Größe.doc", "\x9A" "bersicht/Gr\x94\xE1" "e.doc", false},
      {L"Preis€.txt", "Preis\xE2\x82\xAC.txt", true},
      {L"Ä€", "\xC3\x84\xE2\x82\xAC", true},  // one character outside CP437 makes all of it UTF-8
      {L"\U0001F600.txt", "\xF0\x9F\x98\x80.txt", true},
  };
  for (const auto& c : cases) {
    ZipEncodedName n = EncodeEntryName(c.name);
    EXPECT_EQ(n.bytes, c.bytes) << testing::PrintToString(c.name);
    EXPECT_EQ(n.utf8, c.utf8) << testing::PrintToString(c.name);
    EXPECT_EQ(c.utf8 ? DecodeUtf8(n.bytes) : DecodeCp437(n.bytes), c.name);
  }
}

// Each string breaks a UTF-8 rule: overlong forms, an encoded surrogate, cut-off or interrupted
// sequences, a value above U+10FFFF, a byte that never occurs.
TEST(ZipNames, Utf8DecoderRejectsMalformedInput) {
  for (std::string bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xE2\x82", "a\x80", "\xC3(",
                          "\xF4\x90\x80\x80", "\xFF"})
    EXPECT_FALSE(DecodeUtf8(bad)) << testing::PrintToString(bad);
  EXPECT_EQ(DecodeUtf8("Gr\xC3\xBC\xC3\x9F" "e"), L"Grüße");
}

// Backslash counts as a separator like slash. Dots inside a name are fine, but components made
// only of dots, or dots and spaces, and empty components are refused. So are roots, drives, UNC
// paths, any colon and control characters.
TEST(ZipNames, UnsafeNamesAreRecognised) {
  for (const wchar_t* good : {L"a.txt", L"dir/", L"dir/sub/file.txt", L"dir\\sub\\file.txt", L"a..b",
                              L"..a", L"b..", L".hidden", L"Grüße Übersicht.txt", L"a b/c d"})
    EXPECT_TRUE(IsSafeEntryName(good)) << testing::PrintToString(std::wstring(good));
  for (const wchar_t* bad :
       {L"", L"/", L"/x", L"\\x", L"//server/share/x", L"C:x", L"C:/x", L"c:\\x", L"..", L"../x",
        L"..\\x", L"../", L"a/../../x", L"a\\..\\..\\x", L"a/..", L".", L"./a", L"a/./b", L"a//b",
        L"...", L"a/.../b", L"a/. ./b", L".. /x", L"a:b", L"a/b:c", L"x\x01y", L"dir//"})
    EXPECT_FALSE(IsSafeEntryName(bad)) << testing::PrintToString(std::wstring(bad));
  // The name holds a NUL at index 1, so the check must cover the whole wstring, not stop at the
  // first NUL.
  EXPECT_FALSE(IsSafeEntryName(std::wstring(L"a\0/../../x", 10)));
}

// Entries come back in the order they were added, so entries[i] matches files[i]; only index 0 is
// a directory, and only names with € carry the UTF-8 flag 0x0800.
TEST(ZipFormat, RoundTripKeepsDataNamesAttributesAndTimes) {
  std::vector<FileSpec> files = {
      {L"leer/", "", 0x10},
      {L"null.txt", "", 0x20},
      {L"eins.bin", "x", 0x01},
      {L"text.txt", TextBytes(100000), 0x02},
      {L"zufall.bin", RandomBytes(200 * 1024, 1), 0x20},
      {L"Unterordner/Grüße Übersicht.txt", "umlaut", 0},
      {L"Unterordner/Preis€.txt", "euro", 0},
  };
  std::string zip = Pack(files);
  MemoryZipInput in(zip);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ReadZipDirectory(in, entries).Ok());
  ASSERT_EQ(entries.size(), files.size());
  ZipExtractor x;
  for (size_t i = 0; i < files.size(); ++i) {
    const ZipEntry& e = entries[i];
    SCOPED_TRACE(testing::PrintToString(files[i].name));
    EXPECT_EQ(e.name, files[i].name);
    EXPECT_EQ(e.isDirectory, i == 0);
    EXPECT_EQ(e.size, files[i].data.size());
    EXPECT_EQ(e.DosAttributes(), files[i].attributes);
    EXPECT_EQ(e.dosDate, (21 << 9) | (2 << 5) | 3);
    EXPECT_EQ(e.dosTime, (4 << 11) | ((i + 1) << 5) | 3);
    EXPECT_EQ(e.unixTime, 981173100 + int64_t(i) + 1);
    EXPECT_EQ(e.hostSystem, 0);
    EXPECT_EQ((e.flags & 0x0800) != 0, files[i].name.find(L'€') != std::wstring::npos);
    MemoryZipOutput out;
    ASSERT_TRUE(x.Extract(in, e, out).Ok());
    EXPECT_TRUE(out.bytes == files[i].data);
    // The local header was patched to agree with the central directory.
    size_t lh = e.localHeaderOffset;
    // Local header offsets: flags at 6, method at 8, CRC at 14, compressed size at 18, size at 22.
    EXPECT_EQ(Get32(zip, lh), 0x04034B50u);
    EXPECT_EQ(Get16(zip, lh + 6), e.flags);
    EXPECT_EQ(Get16(zip, lh + 8), e.method);
    EXPECT_EQ(Get32(zip, lh + 14), e.crc);
    EXPECT_EQ(Get32(zip, lh + 18), e.compressedSize);
    EXPECT_EQ(Get32(zip, lh + 22), e.size);
  }
  // Deflate where it helps, stored where it does not.
  EXPECT_EQ(entries[3].method, 8);
  EXPECT_LT(entries[3].compressedSize, entries[3].size / 10);
  EXPECT_EQ(entries[4].method, 0);
  EXPECT_EQ(entries[4].compressedSize, entries[4].size);
  EXPECT_EQ(entries[1].method, 0);  // empty file: deflate's two bytes are worse than nothing
  // The stored rewrite of the random file left no deflate output behind.
  EXPECT_EQ(entries[5].localHeaderOffset, entries[4].localHeaderOffset + 30 + 10 + 9 + entries[4].size);
}

// Level 0 must store even text that deflate would shrink well.
TEST(ZipFormat, LevelZeroStoresEverything) {
  std::string zip = Pack({{L"text.txt", TextBytes(5000)}, {L"b.txt", TextBytes(10)}}, 0);
  MemoryZipInput in(zip);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ReadZipDirectory(in, entries).Ok());
  for (const auto& e : entries) EXPECT_EQ(e.method, 0);
  std::vector<std::string> data;
  ASSERT_TRUE(ExtractAll(zip, &data).Ok());
  EXPECT_EQ(data[0], TextBytes(5000));
}

TEST(ZipFormat, DamageIsReportedNeverPassedOn) {
  const std::string good = Pack({{L"text.txt", TextBytes(20000)}, {L"zufall.bin", RandomBytes(3000, 2)}});
  MemoryZipInput goodIn(good);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ReadZipDirectory(goodIn, entries).Ok());
  // First entry: header 30, name "text.txt" 8, the 9 extra bytes, then 10 bytes into its deflated
  // data.
  const size_t deflated = entries[0].localHeaderOffset + 30 + 8 + 9 + 10;
  // The second entry is random data and so stored; this points at its 100th data byte.
  const size_t stored = entries[1].localHeaderOffset + 30 + 10 + 9 + 100;
  // From the end: the 22-byte end record, two central headers of 46 plus 9 bytes, and the names of
  // 8 and 10 bytes, leaving the first central header.
  const size_t cd = good.size() - 22 - 2 * (46 + 9) - 8 - 10;
  ASSERT_EQ(Get32(good, cd), 0x02014B50u);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const wchar_t* text;
  } cases[] = {
      {"deflated byte", [&](std::string& z) { z[deflated] ^= 0x55; }, L""},
      {"stored byte", [&](std::string& z) { z[stored] ^= 0x01; }, L"Prüfsummenfehler in \"zufall.bin\""},
      {"central crc", [&](std::string& z) { z[cd + 16] ^= 0x01; }, L"Prüfsummenfehler in \"text.txt\""},
      {"size too small", [&](std::string& z) { Set32(z, cd + 24, 100); }, L"Längenfehler"},
      {"size too large", [&](std::string& z) { Set32(z, cd + 24, 20001); }, L"Längenfehler"},
      {"local signature", [&](std::string& z) { z[0] = 'Q'; }, L"Eintrag \"text.txt\" fehlerhaft"},
      {"data beyond end", [&](std::string& z) { Set32(z, cd + 20, 0x7FFFFFFF); }, L"unvollständig"},
      {"cut off", [&](std::string& z) { z.resize(z.size() - 30); }, L"kein Zip-Archiv"},
      {"directory offset", [&](std::string& z) { Set32(z, z.size() - 6, 0x7FFFFFF0); },
       L"Inhaltsverzeichnis fehlerhaft"},
      {"entry count", [&](std::string& z) { Set16(z, z.size() - 12, 3), Set16(z, z.size() - 14, 3); },
       L"Inhaltsverzeichnis fehlerhaft"},
      {"empty", [&](std::string& z) { z.clear(); }, L"kein Zip-Archiv"},
      {"not a zip", [&](std::string& z) { z = RandomBytes(5000, 3); }, L"kein Zip-Archiv"},
  };
  for (const auto& c : cases) {
    std::string zip = good;
    c.damage(zip);
    ZipResult r = ExtractAll(zip);
    EXPECT_EQ(r.error, ZipError::kCorrupt) << c.what;
    // Every corruption message starts with this prefix, whatever the cause.
    EXPECT_NE(r.message.find(L"Archiv beschädigt: "), std::wstring::npos) << c.what;
    EXPECT_NE(r.message.find(c.text), std::wstring::npos)
        << c.what << ": " << testing::PrintToString(r.message);
  }
}

TEST(ZipFormat, WhatCannotBeReadFaithfullyIsRefused) {
  // 0xFFFF in both entry counts marks a Zip64 archive; a disk number of 1 at size-18 marks a
  // multi-volume one.
  std::string zip64 = RawArchive("a.txt", "abc");
  Set16(zip64, zip64.size() - 12, 0xFFFF);
  Set16(zip64, zip64.size() - 14, 0xFFFF);
  std::string multi = RawArchive("a.txt", "abc");
  Set16(multi, multi.size() - 18, 1);
  struct Case {
    const char* what;
    std::string zip;
    const wchar_t* text;
  } cases[] = {
      {"encrypted", RawArchive("a.txt", "abc", 0x0001), L"\"a.txt\" ist verschlüsselt"},
      {"bzip2", RawArchive("a.txt", "abc", 0, 12), L"Kompressionsmethode 12 bei \"a.txt\""},
      {"zip64", zip64, L"Zip64-Archiv"},
      {"multi-volume", multi, L"mehrteiliges Archiv"},
  };
  for (const auto& c : cases) {
    ZipResult r = ExtractAll(c.zip);
    EXPECT_EQ(r.error, ZipError::kUnsupported) << c.what;
    // Unsupported archives give the prefix plus exactly this text, not just a message that
    // contains it.
    EXPECT_EQ(r.message, std::wstring(L"Archivformat wird nicht unterstützt: ") + c.text) << c.what;
  }
}

TEST(ZipFormat, ForeignNamesAreDecodedAsTheirWritersMeantThem) {
  // Builds the Unicode path extra field 0x7075: id, length, version 1, the CRC of the raw name,
  // then the UTF-8 name. crcDelta makes the CRC wrong, so the field no longer matches the name.
  auto unicodeExtra = [](std::string_view raw, std::string_view utf8, uint32_t crcDelta = 0) {
    std::string e;
    Put16(e, 0x7075);
    Put16(e, static_cast<uint16_t>(5 + utf8.size()));
    e.push_back(1);
    Put32(e, static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(raw.data()),
                                           static_cast<uInt>(raw.size()))) + crcDelta);
    e += utf8;
    return e;
  };
  // The high byte of madeBy is the host system; 0x00 and 0x0B are DOS and NTFS hosts, while the
  // default 0x0314 is a Unix host.
  struct Case {
    std::string zip;
    std::wstring name;
  } cases[] = {
      // DOS/Windows archivers store CP437 without flag, even where the bytes happen
      // to be valid UTF-8.
      {RawArchive("Gr\x81\xE1" "e.txt", "x", 0, 0, {}, 0x0014), L"Grüße.txt"},
      {RawArchive("Gr\xC3\xBC" ".txt", "x", 0, 0, {}, 0x0014), L"Gr├╝.txt"},
      {RawArchive("Gr\xC3\xBC" ".txt", "x", 0, 0, {}, 0x0B14), L"Gr├╝.txt"},
      // Unix archivers store the bytes of the name without marking them: UTF-8 when
      // valid, CP437 when not.
      {RawArchive("Gr\xC3\xBC\xC3\x9F" "e.txt", "x"), L"Grüße.txt"},
      {RawArchive("Gr\x81\xE1" "e.txt", "x"), L"Grüße.txt"},
      {RawArchive("Gr\xC3\xBC\xC3\x9F" "e.txt", "x", 0x0800), L"Grüße.txt"},
      // Name in a local 8-bit code page plus the Unicode path field; a stale field
      // (CRC of other bytes) is ignored.
      {RawArchive("Gr\xFC\xDF" "e.txt", "x", 0, 0,
                  unicodeExtra("Gr\xFC\xDF" "e.txt", "Gr\xC3\xBC\xC3\x9F" "e.txt")),
       L"Grüße.txt"},
      {RawArchive("abc.txt", "x", 0, 0, unicodeExtra("abc.txt", "xyz.txt", 1)), L"abc.txt"},
  };
  for (const auto& c : cases) {
    MemoryZipInput in(c.zip);
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ReadZipDirectory(in, entries).Ok());
    EXPECT_EQ(entries.at(0).name, c.name);
  }
  // The UTF-8 flag with bytes that are not valid UTF-8 is damage; the reader does not fall back to
  // CP437.
  std::string badUtf8 = RawArchive("Gr\xFC" "e.txt", "x", 0x0800);
  MemoryZipInput in(badUtf8);
  std::vector<ZipEntry> entries;
  EXPECT_EQ(ReadZipDirectory(in, entries).error, ZipError::kCorrupt);
}

// Sources and sinks that fail, or change between the two passes of a stored entry.
class FlakySource : public ZipSource {
 public:
  // first is served until Rewind, second after it. With failRead every read fails once some bytes
  // were delivered.
  FlakySource(std::string first, std::string second, bool failRead)
      : first_(std::move(first)), second_(std::move(second)), failRead_(failRead) {}
  bool Read(void* buffer, size_t size, size_t* got) override {
    if (failRead_ && pos_ > 0) return false;
    // Once pos_ reaches the end, got is 0, which tells the writer the data ended.
    const std::string& d = rewound_ ? second_ : first_;
    *got = std::min(size, d.size() - pos_);
    std::memcpy(buffer, d.data() + pos_, *got);
    pos_ += *got;
    return true;
  }
  // Rewind switches to second, so a second pass over random data sees other bytes and the writer
  // must report the file as changed.
  bool Rewind() override {
    rewound_ = true;
    pos_ = 0;
    return true;
  }

 private:
  std::string first_, second_;
  bool failRead_;
  bool rewound_ = false;
  size_t pos_ = 0;
};

// Refuses any write that would take the buffer past 1000 bytes, so 300000 random bytes can never
// fit.
class FullSink : public MemoryZipSink {
 public:
  bool Write(const void* data, size_t size) override {
    return bytes.size() + size <= 1000 && MemoryZipSink::Write(data, size);
  }
};

TEST(ZipFormat, InputAndOutputFailuresAreErrors) {
  ZipEntryInfo info;
  info.name = L"datei.bin";
  const std::string random = RandomBytes(300000, 4);
  {
    MemoryZipSink sink;
    ZipWriter w(sink, 5);
    FlakySource src(random, random, true);
    ZipResult r = w.AddFile(info, src);
    EXPECT_EQ(r.error, ZipError::kReadFailed);
    EXPECT_EQ(r.message, L"Datei kann nicht gelesen werden: \"datei.bin\"");
  }
  {
    MemoryZipSink sink;
    ZipWriter w(sink, 5);
    FlakySource src(random, RandomBytes(300000, 5), false);
    ZipResult r = w.AddFile(info, src);
    EXPECT_EQ(r.error, ZipError::kReadFailed);
    EXPECT_EQ(r.message, L"Datei wurde beim Packen verändert: \"datei.bin\"");
  }
  {
    FullSink sink;
    ZipWriter w(sink, 5);
    MemoryZipSource src(random);
    EXPECT_EQ(w.AddFile(info, src).error, ZipError::kWriteFailed);
  }
  {
    // Refuses every write, so extraction must stop with kWriteFailed.
    class FullOutput : public ZipOutput {
      bool Write(const void*, size_t) override { return false; }
    } out;
    std::string zip = Pack({{L"a.txt", TextBytes(3000)}});
    MemoryZipInput in(zip);
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ReadZipDirectory(in, entries).Ok());
    ZipExtractor x;
    EXPECT_EQ(x.Extract(in, entries[0], out).error, ZipError::kWriteFailed);
  }
}

}  // namespace
}  // namespace vx
