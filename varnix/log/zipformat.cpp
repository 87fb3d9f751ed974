/*
 * Reads and writes zip archives through the byte interfaces of the header. It converts names
 * between wide strings and CP437 or UTF-8, checks names and spots colliding ones, streams entries
 * into a sink, and reads them back. ZipWriter::Impl keeps one Central record per entry. AddFile
 * and AddDirectory write a local header and the data, then patch the header, and Finish turns the
 * collected records into the central directory and end record, so Finish must follow the last Add
 * call. ReadZipDirectory finds the end record in the file's tail and walks the directory into
 * ZipEntry values. ZipExtractor::Extract then follows each entry's local header offset to copy or
 * inflate its data and check it.
 */
#include "varnix/log/zipformat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "common/pathname.h"
#include "common/text.h"

namespace vx {

namespace {

// Record layouts (all numbers little-endian):
//
// local file header, 30 bytes + name + extra, followed by the entry's data
//   0 signature 0x04034B50   4 version needed   6 flags   8 method
//  10 DOS time  12 DOS date  14 CRC-32  18 compressed size  22 size
//  26 name length  28 extra length
//
// central directory header, 46 bytes + name + extra + comment
//   0 signature 0x02014B50   4 version made by (high byte: host system)
//   6 version needed  8 flags  10 method  12 DOS time  14 DOS date  16 CRC-32
//  20 compressed size  24 size  28 name length  30 extra length
//  32 comment length  34 first disk  36 internal attributes
//  38 external attributes (low byte: DOS attributes)  42 local header offset
//
// end of central directory, 22 bytes + comment (at most 65535 bytes)
//   0 signature 0x06054B50   4 this disk  6 disk of the directory
//   8 entries on this disk  10 entries  12 directory size  16 directory offset
//  20 comment length
//
// extra fields: id (2), data length (2), data. Used here:
//   0x5455 extended timestamp: flags (bit 0: modification time follows), then
//          signed 32-bit UTC seconds; the central copy carries only that time
//   0x7075 Unicode path (written by some archivers beside a code-page name):
//          version 1, CRC-32 of the header's name bytes, the name in UTF-8
constexpr uint32_t kLocalSig = 0x04034B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint32_t kZip64LocatorSig = 0x07064B50;
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kExtTimestamp = 0x5455;
constexpr uint16_t kUnicodePath = 0x7075;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint8_t kHostUnix = 3;
constexpr uint8_t kHostOsX = 19;
constexpr uint16_t kMadeBy = 20;  // 2.0 on host 0 (MS-DOS: external attributes are DOS attributes)
// Size of every read and write buffer: the writer's and the extractor's in and out vectors, and
// the largest piece handed to Crc, zlib or a sink at once.
constexpr size_t kChunk = 64 * 1024;

// Code units for bytes 0x80 to 0xFF at index byte - 0x80; bytes below 0x80 are ASCII and never
// looked up. DecodeCp437 indexes it and EncodeCp437 searches it.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Little-endian reads; the caller guarantees 2 or 4 readable bytes at p.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  // The top byte is widened to uint32_t before shifting so the shift by 24 does not go through a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Appends low byte first; bits above 16 are dropped by the masks.
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  // Two halves, low first: 0x04034B50 becomes the bytes 50 4B 03 04.
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::wstring Quoted(std::wstring_view name) { return L"\"" + std::wstring(name) + L"\""; }

// Error helpers: each pairs a ZipError with a fixed message prefix and the given detail.
ZipResult Corrupt(std::wstring_view detail) {
  return ZipResult::Fail(ZipError::kCorrupt, L"Archiv beschädigt: " + std::wstring(detail));
}
ZipResult Unsupported(std::wstring_view detail) {
  return ZipResult::Fail(ZipError::kUnsupported,
                         L"Archivformat wird nicht unterstützt: " + std::wstring(detail));
}
ZipResult ArchiveWriteFailed() {
  return ZipResult::Fail(ZipError::kWriteFailed, L"Archiv kann nicht geschrieben werden");
}
ZipResult ArchiveReadFailed() {
  return ZipResult::Fail(ZipError::kReadFailed, L"Archiv kann nicht gelesen werden");
}

uint32_t Crc(uint32_t crc, const void* data, size_t size) {
  // Running CRC-32: start with 0 and pass the previous result for each further piece. Callers pass
  // at most kChunk or 0xFFFF bytes, so the uInt cast keeps the size.
  return static_cast<uint32_t>(::crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

// The extended-timestamp field holds signed 32-bit seconds; later times are left out.
bool FitsUnixTime(const std::optional<int64_t>& t) {
  // An empty optional counts as not fitting, so entries without a time get no timestamp field.
  return t && *t >= INT32_MIN && *t <= INT32_MAX;
}

std::string TimestampExtra(const std::optional<int64_t>& unixTime) {
  // Builds 9 bytes: id, data length 5, flags 1 (modification time present), 4-byte time; e.g. -1
  // is written as FF FF FF FF and ParseExtra's int32 cast reads it back as -1.
  std::string e;
  if (!FitsUnixTime(unixTime)) return e;
  Put16(e, kExtTimestamp);
  Put16(e, 5);
  e.push_back(1);
  Put32(e, static_cast<uint32_t>(static_cast<int32_t>(*unixTime)));
  return e;
}

}  // namespace

// ---- names --------------------------------------------------------------------------

std::wstring DecodeCp437(std::string_view bytes) {
  // One wchar_t per byte, so the output is as long as the input; decoding never fails because the
  // table covers all 128 high bytes.
  std::wstring out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) out.push_back(b < 0x80 ? wchar_t(b) : wchar_t(kCp437High[b - 0x80]));
  return out;
}

std::optional<std::string> EncodeCp437(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // ASCII passes through unchanged.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const char16_t* hit = std::find(std::begin(kCp437High), std::end(kCp437High), char16_t(c));
    if (hit == std::end(kCp437High)) return std::nullopt;
    // The table position is the byte: a hit at index 0 gives 0x80, at index 127 gives 0xFF.
    out.push_back(static_cast<char>(0x80 + (hit - std::begin(kCp437High))));
  }
  return out;
}

// A lone surrogate (no UTF-8 form) becomes U+FFFD.
std::string EncodeUtf8(std::wstring_view text) { return WideToUtf8(text); }

std::optional<std::wstring> DecodeUtf8(std::string_view bytes) {
  std::wstring out;
  size_t i = 0;
  // Decodes one sequence per pass: the lead byte gives the length and its payload bits, and the
  // continuation bytes add 6 bits each.
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    uint32_t c;
    size_t len;
    if (b < 0x80) {
      c = b, len = 1;
    } else if (b >= 0xC2 && b < 0xE0) {
      c = b & 0x1F, len = 2;
    } else if (b >= 0xE0 && b < 0xF0) {
      c = b & 0x0F, len = 3;
    } else if (b >= 0xF0 && b < 0xF5) {
      c = b & 0x07, len = 4;
    } else {
      return std::nullopt;
    }
    if (i + len > bytes.size()) return std::nullopt;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cont = static_cast<unsigned char>(bytes[i + k]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      // E.g. E2 82 AC: c = 0x2, then 0x82, then 0x20AC.
      c = (c << 6) | (cont & 0x3F);
    }
    // Rejects overlong 3- and 4-byte forms, values above U+10FFFF and encoded surrogates; 2-byte
    // overlongs were already excluded by the lead-byte range.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c < 0xE000))
      return std::nullopt;
    // Where wchar_t has 16 bits the value becomes a surrogate pair: U+1F600 gives c = 0xF600, so
    // D83D then DE00.
    if (c >= 0x10000 && sizeof(wchar_t) == 2) {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
    i += len;
  }
  return out;
}

ZipEncodedName EncodeEntryName(std::wstring_view name) {
  // CP437 is tried first, so the UTF-8 flag is set only when some character has no CP437 code;
  // pure ASCII names are never flagged.
  if (auto cp = EncodeCp437(name)) return {std::move(*cp), false};
  return {EncodeUtf8(name), true};
}

bool IsSafeEntryName(std::wstring_view name) {
  // A leading separator would make the path absolute.
  if (name.empty() || name[0] == L'/' || name[0] == L'\\') return false;
  // Only one trailing separator is dropped: "a/" passes, while "a//" leaves "a/" and fails on its
  // empty last component.
  if (name.back() == L'/' || name.back() == L'\\') name.remove_suffix(1);
  if (name.empty()) return false;
  size_t start = 0;
  // Walks components between separators; after the last one end equals the size, so start becomes
  // size + 1 and the loop stops.
  while (start <= name.size()) {
    size_t end = name.find_first_of(L"/\\", start);
    if (end == std::wstring_view::npos) end = name.size();
    std::wstring_view part = name.substr(start, end - start);
    if (part.empty()) return false;
    // A component made only of dots and blanks (".", "..", ". ", "...") is rejected.
    if (part.find_first_not_of(L". ") == std::wstring_view::npos) return false;
    for (wchar_t c : part)
      if (c < 0x20 || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' ||
          c == L'|')
        return false;
    // The last test defers to IsDeviceName for each component.
    if (IsDeviceName(part)) return false;
    start = end + 1;
  }
  return true;
}

size_t FindCollidingEntry(const std::vector<ZipEntry>& entries) {
  // Keys already produced by earlier entries; a failed insert marks the collision.
  std::set<std::wstring> seen;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The name as the file system will take it: "\" as "/", trailing dots and
    // blanks of each component dropped, case folded.
    std::wstring key, part;
    const std::wstring& name = entries[i].name;
    // Runs one step past the end so the last component is flushed like the others.
    for (size_t k = 0; k <= name.size(); ++k) {
      if (k == name.size() || name[k] == L'/' || name[k] == L'\\') {
        while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
        // Empty components are dropped, so "a//b" and "a/b" give the same key, and a directory's
        // trailing "/" vanishes, so "dir/" meets a file "dir".
        if (!part.empty()) key += (key.empty() ? L"" : L"/") + part;
        part.clear();
      } else {
        part.push_back(name[k]);
      }
    }
    // The key goes through Upper before comparison; the returned index is the later of the two
    // entries, e.g. "A.TXT." after "a.txt" gives the second index.
    if (!seen.insert(Upper(key)).second) return i;
  }
  // size_t(-1), the npos the header promises.
  return static_cast<size_t>(-1);
}

// ---- memory implementations --------------------------------------------------------------

bool MemoryZipSink::Write(const void* data, size_t size) {
  // Grows only when writing past the end; after a Seek back, writes overwrite in place.
  if (pos_ + size > bytes.size()) bytes.resize(pos_ + size);
  std::memcpy(bytes.data() + pos_, data, size);
  pos_ += size;
  return true;
}

bool MemoryZipSink::Seek(uint64_t position) {
  // Positions beyond the current content are refused, so the buffer never gets gaps.
  if (position > bytes.size()) return false;
  pos_ = static_cast<size_t>(position);
  return true;
}

bool MemoryZipSink::TruncateHere() {
  // Finish calls this to cut bytes left beyond the end record, e.g. the tail of a longer deflated
  // pass that a stored copy was written over.
  bytes.resize(pos_);
  return true;
}

bool MemoryZipSource::Read(void* buffer, size_t size, size_t* got) {
  // At the end n is 0, which is how the writer learns the source is done.
  size_t n = std::min(size, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  *got = n;
  return true;
}

bool MemoryZipInput::ReadAt(uint64_t offset, void* buffer, size_t size) {
  // Checked as two comparisons so offset + size cannot overflow; the read is all or nothing.
  if (offset > data_.size() || size > data_.size() - offset) return false;
  std::memcpy(buffer, data_.data() + offset, size);
  return true;
}

// ---- writer ------------------------------------------------------------------------------

struct ZipWriter::Impl {
  // Everything the central directory needs for one entry; WriteLocal also builds the local header
  // from it.
  struct Central {
    ZipEncodedName name;
    uint16_t versionNeeded, method, dosTime, dosDate;
    uint32_t crc, compressedSize, size, externalAttributes, offset;
    std::string extra;
  };

  ZipSink& sink;
  int level;
  z_stream zs{};
  bool deflateReady = false;
  std::vector<Central> entries;
  // Input and output buffers of kChunk bytes each, reused for every entry.
  std::vector<unsigned char> in, out;

  // Out-of-range levels are clamped: 12 becomes 9 and -1 becomes 0, which stores every entry.
  Impl(ZipSink& s, int l) : sink(s), level(std::clamp(l, 0, 9)), in(kChunk), out(kChunk) {}
  ~Impl() {
    if (deflateReady) ::deflateEnd(&zs);
  }

  // Writes at the sink's current position. AddFile calls it twice per file: first with zero CRC
  // and sizes, then, after seeking back, with the final values. Name and extra are unchanged, so
  // both headers have the same length and the patch never reaches the data.
  bool WriteLocal(const Central& c, uint16_t flags) {
    std::string h;
    Put32(h, kLocalSig);
    Put16(h, c.versionNeeded);
    Put16(h, flags);
    Put16(h, c.method);
    Put16(h, c.dosTime);
    Put16(h, c.dosDate);
    Put32(h, c.crc);
    Put32(h, c.compressedSize);
    Put32(h, c.size);
    Put16(h, static_cast<uint32_t>(c.name.bytes.size()));
    Put16(h, static_cast<uint32_t>(c.extra.size()));
    h += c.name.bytes;
    h += c.extra;
    return sink.Write(h.data(), h.size());
  }

  ZipResult Begin(const ZipEntryInfo& info, Central& c) {
    // Limits are checked before anything is written for the entry, so a failure leaves no partial
    // header.
    if (entries.size() >= kZipMaxEntries)
      return ZipResult::Fail(ZipError::kTooLarge, L"Zu viele Dateien für ein Zip-Archiv");
    uint64_t offset = sink.Position();
    if (offset > kZipMaxSize)
      return ZipResult::Fail(ZipError::kTooLarge, L"Das Archiv würde 4 GB überschreiten");
    c.name = EncodeEntryName(info.name);
    if (c.name.bytes.size() > 0xFFFF)
      return ZipResult::Fail(ZipError::kTooLarge, L"Name zu lang: " + Quoted(info.name));
    // Safe to narrow: offset was just checked to be at most kZipMaxSize.
    c.offset = static_cast<uint32_t>(offset);
    c.dosTime = info.dosTime;
    c.dosDate = info.dosDate;
    c.externalAttributes = info.dosAttributes;
    c.extra = TimestampExtra(info.unixTime);
    // versionNeeded and method are left for the caller to set.
    c.crc = c.compressedSize = c.size = 0;
    return {};
  }

  // Only bit 11 is ever set, and the same value goes into the local and central headers.
  uint16_t Flags(const Central& c) const { return c.name.utf8 ? kFlagUtf8 : 0; }

  // Deflates the whole source behind the local header; *compressed is the
  // output length.
  ZipResult Deflate(ZipSource& src, const std::wstring& name, uint32_t* crc, uint64_t* total,
                    uint64_t* compressed) {
    if (!deflateReady) {
      // Negative window bits give raw deflate, since zip stores no zlib header; later entries
      // reset the same stream instead of creating a new one.
      if (::deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipResult::Fail(ZipError::kWriteFailed, L"Kompression nicht möglich");
      deflateReady = true;
    } else {
      ::deflateReset(&zs);
    }
    *crc = 0;
    *total = *compressed = 0;
    bool end = false;
    // Each pass reads one chunk. A read of 0 bytes sets end and is fed with Z_FINISH, so the
    // stream is closed by an empty final call.
    while (!end) {
      size_t got = 0;
      if (!src.Read(in.data(), in.size(), &got))
        return ZipResult::Fail(ZipError::kReadFailed, L"Datei kann nicht gelesen werden: " + Quoted(name));
      *total += got;
      // Checked per chunk, so an oversized source is abandoned before more than one chunk past the
      // limit has been read.
      if (*total > kZipMaxSize)
        return ZipResult::Fail(ZipError::kTooLarge,
                               L"Zu groß für ein Zip-Archiv (4 GB oder mehr): " + Quoted(name));
      *crc = Crc(*crc, in.data(), got);
      end = got == 0;
      zs.next_in = in.data();
      zs.avail_in = static_cast<uInt>(got);
      int rc;
      do {
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        rc = ::deflate(&zs, end ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
          return ZipResult::Fail(ZipError::kWriteFailed, L"Kompressionsfehler bei " + Quoted(name));
        size_t n = out.size() - zs.avail_out;
        if (n && !sink.Write(out.data(), n)) return ArchiveWriteFailed();
        *compressed += n;
      } while (zs.avail_out == 0 || (end && rc != Z_STREAM_END));
    }
    return {};
  }

  // Copies the source to the sink unchanged, keeping the same CRC and limit checks as Deflate.
  ZipResult Store(ZipSource& src, const std::wstring& name, uint32_t* crc, uint64_t* total) {
    *crc = 0;
    *total = 0;
    for (;;) {
      size_t got = 0;
      if (!src.Read(in.data(), in.size(), &got))
        return ZipResult::Fail(ZipError::kReadFailed, L"Datei kann nicht gelesen werden: " + Quoted(name));
      if (got == 0) return {};
      *total += got;
      if (*total > kZipMaxSize)
        return ZipResult::Fail(ZipError::kTooLarge,
                               L"Zu groß für ein Zip-Archiv (4 GB oder mehr): " + Quoted(name));
      *crc = Crc(*crc, in.data(), got);
      if (!sink.Write(in.data(), got)) return ArchiveWriteFailed();
    }
  }
};

ZipWriter::ZipWriter(ZipSink& sink, int level) : impl_(std::make_unique<Impl>(sink, level)) {}
ZipWriter::~ZipWriter() = default;

ZipResult ZipWriter::AddDirectory(const ZipEntryInfo& info) {
  ZipEntryInfo dir = info;
  // "logs" becomes "logs/", while "logs/" stays as it is.
  if (dir.name.empty() || dir.name.back() != L'/') dir.name.push_back(L'/');
  // Sets the DOS directory attribute.
  dir.dosAttributes |= 0x10;
  Impl::Central c;
  if (ZipResult r = impl_->Begin(dir, c); !r.Ok()) return r;
  c.versionNeeded = 20;
  c.method = 0;
  // No data follows and CRC and sizes are truly zero, so this header needs no patch later.
  if (!impl_->WriteLocal(c, impl_->Flags(c))) return ArchiveWriteFailed();
  impl_->entries.push_back(std::move(c));
  return {};
}

ZipResult ZipWriter::AddFile(const ZipEntryInfo& info, ZipSource& data) {
  Impl& m = *impl_;
  Impl::Central c;
  if (ZipResult r = m.Begin(info, c); !r.Ok()) return r;
  c.method = m.level > 0 ? 8 : 0;
  c.versionNeeded = m.level > 0 ? 20 : 10;
  if (!m.WriteLocal(c, m.Flags(c))) return ArchiveWriteFailed();
  // Where the data begins; a stored rewrite starts here again.
  uint64_t dataStart = m.sink.Position();

  uint32_t crc = 0;
  uint64_t total = 0, compressed = 0;
  if (c.method == 8) {
    if (ZipResult r = m.Deflate(data, info.name, &crc, &total, &compressed); !r.Ok()) return r;
    // E.g. 1000 random bytes deflating to 1005 are rewritten stored. An empty file always lands
    // here, since compressed >= 0 = total.
    if (compressed >= total) {
      // Deflate did not help: write the entry again, stored, over the same place.
      uint32_t crc2 = 0;
      uint64_t total2 = 0;
      if (!data.Rewind())
        return ZipResult::Fail(ZipError::kReadFailed,
                               L"Datei kann nicht gelesen werden: " + Quoted(info.name));
      if (!m.sink.Seek(dataStart)) return ArchiveWriteFailed();
      if (ZipResult r = m.Store(data, info.name, &crc2, &total2); !r.Ok()) return r;
      // The second pass must see the same bytes as the first; otherwise the source changed between
      // the passes.
      if (crc2 != crc || total2 != total)
        return ZipResult::Fail(ZipError::kReadFailed,
                               L"Datei wurde beim Packen verändert: " + Quoted(info.name));
      c.method = 0;
      c.versionNeeded = 10;
      compressed = total;
    }
  } else {
    if (ZipResult r = m.Store(data, info.name, &crc, &total); !r.Ok()) return r;
    compressed = total;
  }
  uint64_t end = m.sink.Position();
  // The entry's end must still be a describable offset for the next entry or the directory.
  if (end > kZipMaxSize)
    return ZipResult::Fail(ZipError::kTooLarge, L"Das Archiv würde 4 GB überschreiten");
  c.crc = crc;
  c.size = static_cast<uint32_t>(total);
  c.compressedSize = static_cast<uint32_t>(compressed);
  // Seek back, patch the header with the final CRC and sizes, and return to the end so the next
  // entry follows the data.
  if (!m.sink.Seek(c.offset) || !m.WriteLocal(c, m.Flags(c)) || !m.sink.Seek(end))
    return ArchiveWriteFailed();
  m.entries.push_back(std::move(c));
  return {};
}

ZipResult ZipWriter::Finish() {
  Impl& m = *impl_;
  // The directory starts where the last entry ended, which is also its offset in the end record.
  uint64_t cdStart = m.sink.Position();
  std::string cd;
  for (const auto& c : m.entries) {
    Put32(cd, kCentralSig);
    Put16(cd, kMadeBy);
    Put16(cd, c.versionNeeded);
    Put16(cd, m.Flags(c));
    Put16(cd, c.method);
    Put16(cd, c.dosTime);
    Put16(cd, c.dosDate);
    Put32(cd, c.crc);
    Put32(cd, c.compressedSize);
    Put32(cd, c.size);
    Put16(cd, static_cast<uint32_t>(c.name.bytes.size()));
    Put16(cd, static_cast<uint32_t>(c.extra.size()));
    Put16(cd, 0);  // comment
    Put16(cd, 0);  // disk
    Put16(cd, 0);  // internal attributes
    Put32(cd, c.externalAttributes);
    Put32(cd, c.offset);
    cd += c.name.bytes;
    cd += c.extra;
  }
  // Directory start and size must both fit below the limit; the comparison is arranged so it
  // cannot overflow.
  if (cdStart > kZipMaxSize || cd.size() > kZipMaxSize - cdStart)
    return ZipResult::Fail(ZipError::kTooLarge, L"Das Archiv würde 4 GB überschreiten");
  Put32(cd, kEndSig);
  Put16(cd, 0);
  Put16(cd, 0);
  // Both entry counts fit 16 bits because Begin caps entries at kZipMaxEntries.
  Put16(cd, static_cast<uint32_t>(m.entries.size()));
  Put16(cd, static_cast<uint32_t>(m.entries.size()));
  // By now cd also holds the first 12 bytes of the end record (signature, two disk numbers, two
  // counts). Subtracting them leaves the directory size: one "a.txt" entry without extra is 51
  // bytes, cd is 63, and the result is 51.
  Put32(cd, static_cast<uint32_t>(cd.size() - 4 - 2 - 2 - 2 - 2));
  Put32(cd, static_cast<uint32_t>(cdStart));
  Put16(cd, 0);
  if (!m.sink.Write(cd.data(), cd.size()) || !m.sink.TruncateHere()) return ArchiveWriteFailed();
  return {};
}

// ---- reader ------------------------------------------------------------------------------

namespace {

// What ParseExtra takes from the extra fields; unicodePath is the raw bytes and is checked by the
// caller.
struct ExtraInfo {
  std::optional<int64_t> unixTime;
  std::optional<std::string> unicodePath;
  uint32_t unicodePathCrc = 0;
};

ExtraInfo ParseExtra(const unsigned char* p, size_t size) {
  ExtraInfo x;
  // Walks id/length blocks; a block claiming more bytes than remain stops the walk and keeps what
  // was already found.
  while (size >= 4) {
    uint16_t id = Get16(p), len = Get16(p + 2);
    p += 4, size -= 4;
    if (len > size) break;
    if (id == kExtTimestamp && len >= 5 && (p[0] & 1))
      x.unixTime = static_cast<int32_t>(Get32(p + 1));
    if (id == kUnicodePath && len >= 5 && p[0] == 1) {
      x.unicodePathCrc = Get32(p + 1);
      x.unicodePath = std::string(reinterpret_cast<const char*>(p + 5), len - 5);
    }
    // A later block with the same id overrides an earlier one.
    p += len, size -= len;
  }
  return x;
}

}  // namespace

ZipResult ReadZipDirectory(ZipInput& input, std::vector<ZipEntry>& entries) {
  entries.clear();
  uint64_t size = input.Size();
  if (size < kEndSize) return Corrupt(L"kein Zip-Archiv");
  // The end record with its comment spans at most 22 + 65535 bytes, so this tail always contains
  // it.
  size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + 0xFFFF));
  std::vector<unsigned char> tail(tailSize);
  if (!input.ReadAt(size - tailSize, tail.data(), tailSize)) return ArchiveReadFailed();
  // The end record is the last signature whose comment reaches no further than the file.
  size_t endPos = std::string::npos;
  // Scans backwards from the last position where the 22 bytes fit, so a signature inside the
  // comment loses to the real record after it.
  for (size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (Get32(&tail[i]) == kEndSig && i + kEndSize + Get16(&tail[i + 20]) <= tailSize) {
      endPos = i;
      break;
    }
  }
  if (endPos == std::string::npos) return Corrupt(L"kein Zip-Archiv");
  const unsigned char* e = &tail[endPos];
  uint16_t disk = Get16(e + 4), cdDisk = Get16(e + 6), onDisk = Get16(e + 8), count = Get16(e + 10);
  uint32_t cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
  // A Zip64 locator sits immediately before the end record.
  if (endPos >= 20 && Get32(&tail[endPos - 20]) == kZip64LocatorSig) return Unsupported(L"Zip64-Archiv");
  if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF)
    return Unsupported(L"Zip64-Archiv");
  if (disk != 0 || cdDisk != 0 || onDisk != count) return Unsupported(L"mehrteiliges Archiv");
  // Absolute offset of the end record; the directory may not run into it.
  uint64_t endOffset = size - tailSize + endPos;
  // Widened to 64 bits so the sum cannot wrap.
  if (uint64_t(cdOffset) + cdSize > endOffset) return Corrupt(L"Inhaltsverzeichnis fehlerhaft");

  std::vector<unsigned char> cd(cdSize);
  if (cdSize && !input.ReadAt(cdOffset, cd.data(), cdSize)) return ArchiveReadFailed();
  size_t pos = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // pos never exceeds cd.size(), so these subtractions cannot underflow.
    if (cd.size() - pos < kCentralSize || Get32(&cd[pos]) != kCentralSig)
      return Corrupt(L"Inhaltsverzeichnis fehlerhaft");
    const unsigned char* h = &cd[pos];
    size_t nameLen = Get16(h + 28), extraLen = Get16(h + 30), commentLen = Get16(h + 32);
    if (cd.size() - pos - kCentralSize < nameLen + extraLen + commentLen)
      return Corrupt(L"Inhaltsverzeichnis fehlerhaft");
    ZipEntry en;
    // High byte of "version made by".
    en.hostSystem = h[5];
    en.flags = Get16(h + 8);
    en.method = Get16(h + 10);
    en.dosTime = Get16(h + 12);
    en.dosDate = Get16(h + 14);
    en.crc = Get32(h + 16);
    en.compressedSize = Get32(h + 20);
    en.size = Get32(h + 24);
    en.externalAttributes = Get32(h + 38);
    en.localHeaderOffset = Get32(h + 42);
    std::string_view rawName(reinterpret_cast<const char*>(h + kCentralSize), nameLen);
    ExtraInfo x = ParseExtra(h + kCentralSize + nameLen, extraLen);
    en.unixTime = x.unixTime;
    std::optional<std::wstring> name;
    if (en.flags & kFlagUtf8) {
      name = DecodeUtf8(rawName);
    } else if (x.unicodePath && x.unicodePathCrc == Crc(0, rawName.data(), rawName.size())) {
      name = DecodeUtf8(*x.unicodePath);
    }
    // Without flag or Unicode field, Unix archivers (Info-ZIP's zip on Linux among
    // them) store the bytes of the file name as they are, which today is UTF-8;
    // DOS and Windows archivers store the OEM code page.
    if (!name && !(en.flags & kFlagUtf8) && (en.hostSystem == kHostUnix || en.hostSystem == kHostOsX))
      name = DecodeUtf8(rawName);
    // CP437 never fails, so a name stays empty only when the UTF-8 flag is set and its bytes are
    // invalid.
    if (!name && !(en.flags & kFlagUtf8)) name = DecodeCp437(rawName);
    if (!name) return Corrupt(L"ungültiger Name im Inhaltsverzeichnis");
    en.name = std::move(*name);
    // 0xFFFFFFFF in a size or offset means the real value lives in a Zip64 field.
    if (en.compressedSize == 0xFFFFFFFF || en.size == 0xFFFFFFFF || en.localHeaderOffset == 0xFFFFFFFF)
      return Unsupported(L"Zip64-Archiv");
    // A directory has a trailing separator, or size 0 with the DOS directory bit on one of the
    // listed host systems.
    en.isDirectory = (!en.name.empty() && (en.name.back() == L'/' || en.name.back() == L'\\')) ||
                     (en.size == 0 && (en.externalAttributes & 0x10) &&
                      (en.hostSystem == 0 || en.hostSystem == 10 || en.hostSystem == 11 ||
                       en.hostSystem == 14));
    entries.push_back(std::move(en));
    // Skips the header, name, extra and comment to reach the next record.
    pos += kCentralSize + nameLen + extraLen + commentLen;
  }
  return {};
}

struct ZipExtractor::Impl {
  z_stream zs{};
  bool inflateReady = false;
  // Buffers of kChunk bytes reused across all entries, like the writer's.
  std::vector<unsigned char> in = std::vector<unsigned char>(kChunk);
  std::vector<unsigned char> out = std::vector<unsigned char>(kChunk);
  ~Impl() {
    if (inflateReady) ::inflateEnd(&zs);
  }
};

ZipExtractor::ZipExtractor() : impl_(std::make_unique<Impl>()) {}
ZipExtractor::~ZipExtractor() = default;

ZipResult ZipExtractor::Extract(ZipInput& input, const ZipEntry& entry, ZipOutput& output) {
  Impl& m = *impl_;
  const std::wstring name = Quoted(entry.name);
  // Either encryption flag bit rejects the entry.
  if (entry.flags & (kFlagEncrypted | kFlagStrongEncryption))
    return Unsupported(name + L" ist verschlüsselt");
  if (entry.method != 0 && entry.method != 8)
    return Unsupported(L"Kompressionsmethode " + std::to_wstring(entry.method) + L" bei " + name);

  unsigned char h[kLocalSize];
  uint64_t size = input.Size();
  if (uint64_t(entry.localHeaderOffset) + kLocalSize > size ||
      !input.ReadAt(entry.localHeaderOffset, h, kLocalSize) || Get32(h) != kLocalSig)
    return Corrupt(L"Eintrag " + name + L" fehlerhaft");
  // Name and extra lengths come from the local header, which may differ from the central one: a
  // header at 100 with a 5-byte name and 9-byte extra gives data at 144.
  uint64_t dataStart = uint64_t(entry.localHeaderOffset) + kLocalSize + Get16(h + 26) + Get16(h + 28);
  if (dataStart + entry.compressedSize > size) return Corrupt(L"Eintrag " + name + L" unvollständig");

  uint32_t crc = 0;
  uint64_t written = 0;
  uint64_t offset = dataStart;
  uint64_t left = entry.compressedSize;
  if (entry.method == 0) {
    // Stored data has no compression, so both sizes must agree.
    if (entry.compressedSize != entry.size) return Corrupt(L"Längenfehler bei " + name);
    while (left > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, m.in.size()));
      if (!input.ReadAt(offset, m.in.data(), n)) return ArchiveReadFailed();
      crc = Crc(crc, m.in.data(), n);
      if (!output.Write(m.in.data(), n))
        return ZipResult::Fail(ZipError::kWriteFailed, L"Datei kann nicht geschrieben werden: " + name);
      offset += n, left -= n, written += n;
    }
  } else {
    if (!m.inflateReady) {
      // Raw inflate, matching the writer's raw deflate; later entries reset the same stream.
      if (::inflateInit2(&m.zs, -MAX_WBITS) != Z_OK)
        return ZipResult::Fail(ZipError::kWriteFailed, L"Entpacken nicht möglich");
      m.inflateReady = true;
    } else {
      ::inflateReset(&m.zs);
    }
    // inflate may hold back output when the last call filled the buffer; only a
    // call that left output space unused asks for more input.
    int rc = Z_OK;
    bool needInput = true;
    // Forces the first pass to read input.
    m.zs.avail_in = 0;
    while (rc != Z_STREAM_END) {
      if (m.zs.avail_in == 0 && needInput) {
        // Inflate still wants input but the entry's compressed bytes are used up: the data is
        // truncated.
        if (left == 0) return Corrupt(L"Daten von " + name + L" unvollständig");
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, m.in.size()));
        if (!input.ReadAt(offset, m.in.data(), n)) return ArchiveReadFailed();
        offset += n, left -= n;
        m.zs.next_in = m.in.data();
        m.zs.avail_in = static_cast<uInt>(n);
      }
      m.zs.next_out = m.out.data();
      m.zs.avail_out = static_cast<uInt>(m.out.size());
      rc = ::inflate(&m.zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        return Corrupt(L"Datenfehler in " + name);
      size_t n = m.out.size() - m.zs.avail_out;
      // A full output buffer may hide pending output, so the next pass calls inflate again without
      // feeding it.
      needInput = rc == Z_BUF_ERROR || m.zs.avail_out != 0;
      written += n;
      // Checked before writing, so output never receives more bytes than the declared size.
      if (written > entry.size) return Corrupt(L"Längenfehler bei " + name);
      crc = Crc(crc, m.out.data(), n);
      if (n && !output.Write(m.out.data(), n))
        return ZipResult::Fail(ZipError::kWriteFailed, L"Datei kann nicht geschrieben werden: " + name);
    }
  }
  if (written != entry.size) return Corrupt(L"Längenfehler bei " + name);
  if (crc != entry.crc) return Corrupt(L"Prüfsummenfehler in " + name);
  return {};
}

// ---- names of the item lists and patterns ------------------------------------------

std::vector<std::wstring> SplitZipItems(std::wstring_view items) {
  std::vector<std::wstring> out;
  // An empty list gives no paths.
  if (items.empty()) return out;
  // Without a quote at either end the whole text is one path, blanks included, e.g. C:\My
  // Logs\a.txt.
  if (items.front() != L'"' && items.back() != L'"') {
    out.emplace_back(items);
    return out;
  }
  size_t i = 0;
  while (i < items.size()) {
    if (items[i] == L' ') {
      ++i;
    } else if (items[i] == L'"') {
      // An unterminated quote runs to the end; empty quotes add nothing. E.g. "a b" c gives "a b"
      // and "c".
      size_t end = items.find(L'"', i + 1);
      if (end == std::wstring_view::npos) end = items.size();
      if (end > i + 1) out.emplace_back(items.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = items.find(L' ', i);
      if (end == std::wstring_view::npos) end = items.size();
      out.emplace_back(items.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

bool ZipPatternMatches(std::wstring_view pattern, std::wstring_view entryName) {
  if (pattern.empty() || pattern == L"*" || pattern == L"*.*") return true;
  // Pattern and name are both passed through Lower before comparing.
  std::wstring p = Lower(pattern), n = Lower(entryName);
  // Backslashes in the pattern become "/", matching the separator of entry names.
  std::replace(p.begin(), p.end(), L'\\', L'/');
  // "logs" then matches the directory entry "logs/".
  if (!n.empty() && n.back() == L'/') n.pop_back();
  // Iterative wildcard match: on a mismatch, let the last "*" take one more character.
  size_t pi = 0, ni = 0, star = std::wstring::npos, mark = 0;
  // "*" also matches "/", so "*.log" matches "sub/a.log".
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
      ++pi, ++ni;
    } else if (pi < p.size() && p[pi] == L'*') {
      // Remembers the star and lets it first match nothing. For "*.log" against "a.log", "."
      // mismatches "a", so the star takes "a" and the rest matches.
      star = pi++;
      mark = ni;
    } else if (star != std::wstring::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  // Trailing stars match empty text; any other pattern left over means no match.
  return pi == p.size();
}

}  // namespace vx
