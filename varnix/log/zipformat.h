#pragma once
// The zip container, portable: entry names, the record layouts, a streaming
// writer and a reader. Nothing here touches the file system; bytes come from and
// go to the small source/sink interfaces below (zipfiles.h implements them over
// files, the tests over memory).
//
// What is written: one local header + data per entry, the central directory and
// the end record; no data descriptors, no Zip64, no encryption. Entries are
// stored (method 0) or deflated (method 8), whichever is smaller. Names are CP437
// when every character has a CP437 code (what DOS/Windows archivers write without
// a flag), otherwise UTF-8 with general-purpose flag bit 11. Each entry carries
// the DOS date/time (local) and an extended-timestamp field (0x5455, UTC seconds)
// so that times survive time-zone and daylight-saving changes.
//
// Names read: UTF-8 with flag bit 11, or from a Unicode-path field (0x7075) that
// matches the name; otherwise UTF-8 when a Unix or OS X archiver wrote the entry
// and the bytes are valid UTF-8 (Info-ZIP's zip on Linux marks nothing);
// otherwise CP437.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// 0 is success; the other values are what ZipAdd/UnzipTo hand back to callers.
enum class ZipError : int {
  kOk = 0,
  kOpenFailed = 1,     // archive missing or not readable
  kCorrupt = 2,        // not a zip archive, damaged records, CRC or length mismatch
  kUnsupported = 3,    // encryption, unknown method, Zip64, multi-volume
  kUnsafeName = 4,     // an entry would land outside the destination
  kTooLarge = 5,       // 4 GiB or more (would need Zip64), or too many entries
  kReadFailed = 6,     // an input file could not be read
  kWriteFailed = 7,    // an output file could not be written
  kNotFound = 8,       // no input file / no entry matched
  kCreateFailed = 9,   // archive or directory could not be created
  kDuplicateName = 10, // two inputs would get the same entry name
};

// Result code plus a German text for a message box (empty on success).
struct ZipResult {
  ZipError error = ZipError::kOk;
  std::wstring message;

  bool Ok() const { return error == ZipError::kOk; }
  int Code() const { return static_cast<int>(error); }
  static ZipResult Fail(ZipError e, std::wstring text) { return {e, std::move(text)}; }
};

// Largest size and offset a zip without Zip64 can describe (0xFFFFFFFF itself is
// the Zip64 escape).
inline constexpr uint64_t kZipMaxSize = 0xFFFFFFFEull;
inline constexpr size_t kZipMaxEntries = 0xFFFE;

// ---- names ------------------------------------------------------------------

std::wstring DecodeCp437(std::string_view bytes);
// Empty optional when a character has no CP437 code.
std::optional<std::string> EncodeCp437(std::wstring_view text);
// Strict: overlong forms, surrogates and truncated sequences give an empty optional.
std::optional<std::wstring> DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::wstring_view text);

struct ZipEncodedName {
  std::string bytes;
  bool utf8 = false;  // general-purpose flag bit 11
};
ZipEncodedName EncodeEntryName(std::wstring_view name);

// False when extracting the entry could write outside the destination directory:
// empty, absolute ("/x", "\x"), any ":" (drive "C:", stream "a:b"), a ".." or
// "." component (also dots and blanks only, which Windows folds into "."/".."),
// an empty component ("a//b"), or a control character. "/" and "\" both count
// as separators. A directory entry's one trailing separator is allowed. Also
// false for a component that names a device ("CON", "sub/NUL.txt", "COM1") or
// holds a character no Windows file name may hold ('*', '?', '"', '<', '>', '|').
bool IsSafeEntryName(std::wstring_view name);

// ---- entries ------------------------------------------------------------------

struct ZipEntry {
  std::wstring name;  // "/"-separated; directories end in "/"
  bool isDirectory = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint8_t hostSystem = 0;       // high byte of "version made by": 0 DOS, 3 Unix, 10/11 NTFS
  uint32_t externalAttributes = 0;  // low byte: DOS attributes
  uint32_t localHeaderOffset = 0;
  std::optional<int64_t> unixTime;  // extended-timestamp modification time, UTC

  uint8_t DosAttributes() const { return static_cast<uint8_t>(externalAttributes & 0xFF); }
};

// What the writer records about an entry besides its data.
struct ZipEntryInfo {
  std::wstring name;  // "/"-separated; a directory's name ends in "/"
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint8_t dosAttributes = 0;  // read-only 0x01, hidden 0x02, system 0x04, directory 0x10, archive 0x20
  std::optional<int64_t> unixTime;
};

// The first entry whose name lands on the same file as an earlier entry's once
// Windows has read it: names that differ only by case or by trailing dots and
// blanks of a component ("a.txt", "A.TXT", "a.txt."), a directory entry and a
// file of the same name, or one name twice. Extracting such an archive would
// let one entry overwrite another; npos when there is none.
size_t FindCollidingEntry(const std::vector<ZipEntry>& entries);

// The item list of ZipAdd split into paths: one path, or several each in
// double quotes and separated by blanks.
std::vector<std::wstring> SplitZipItems(std::wstring_view items);
// DOS-style match of an entry name ("/"-separated) against a pattern with "*" and
// "?", ignoring case; "", "*" and "*.*" match every entry.
bool ZipPatternMatches(std::wstring_view pattern, std::wstring_view entryName);

// ---- byte interfaces ------------------------------------------------------------

// Output of the writer. Seek is used to patch a local header once the data is
// known, and to rewrite an entry as stored when deflate does not help.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
  virtual uint64_t Position() const = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual bool TruncateHere() = 0;  // the archive ends at the current position
};

// One file's data for the writer; Rewind starts it again (second pass when the
// entry is stored after all).
class ZipSource {
 public:
  virtual ~ZipSource() = default;
  // Fills up to size bytes; *got = 0 at the end. False on a read error.
  virtual bool Read(void* buffer, size_t size, size_t* got) = 0;
  virtual bool Rewind() = 0;
};

// The archive for the reader: random access.
class ZipInput {
 public:
  virtual ~ZipInput() = default;
  virtual uint64_t Size() const = 0;
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
};

// Receives an entry's data from the reader.
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// ---- writer -------------------------------------------------------------------------

// Writes entries one after the other; Finish adds the central directory. One
// deflate stream serves all entries (reset between them). level 0..9 as zlib's;
// 0 stores everything. The messages of failed calls name the entry; the caller
// adds file names it knows better.
class ZipWriter {
 public:
  ZipWriter(ZipSink& sink, int level);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  ZipResult AddDirectory(const ZipEntryInfo& info);
  ZipResult AddFile(const ZipEntryInfo& info, ZipSource& data);
  ZipResult Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- reader -------------------------------------------------------------------------

// Reads the central directory. Fails on anything this reader cannot extract
// faithfully (multi-volume, Zip64) or that is inconsistent.
ZipResult ReadZipDirectory(ZipInput& input, std::vector<ZipEntry>& entries);

// Extracts entries' data one at a time, with one reused inflate stream. The data
// is checked against the entry's size and CRC-32; on a mismatch the output has
// received bytes that must be thrown away (the result says kCorrupt).
class ZipExtractor {
 public:
  ZipExtractor();
  ~ZipExtractor();
  ZipExtractor(const ZipExtractor&) = delete;
  ZipExtractor& operator=(const ZipExtractor&) = delete;

  ZipResult Extract(ZipInput& input, const ZipEntry& entry, ZipOutput& output);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Memory implementations, for tests and small archives.
class MemoryZipSink : public ZipSink {
 public:
  std::string bytes;
  bool Write(const void* data, size_t size) override;
  uint64_t Position() const override { return pos_; }
  bool Seek(uint64_t position) override;
  bool TruncateHere() override;

 private:
  size_t pos_ = 0;
};

class MemoryZipSource : public ZipSource {
 public:
  explicit MemoryZipSource(std::string_view data) : data_(data) {}
  bool Read(void* buffer, size_t size, size_t* got) override;
  bool Rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

class MemoryZipInput : public ZipInput {
 public:
  explicit MemoryZipInput(std::string_view data) : data_(data) {}
  uint64_t Size() const override { return data_.size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t size) override;

 private:
  std::string_view data_;
};

class MemoryZipOutput : public ZipOutput {
 public:
  std::string bytes;
  bool Write(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
};

}  // namespace vx
