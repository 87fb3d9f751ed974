/*
 * Finds a name string in the "name" table of a TrueType file held as raw bytes. The table
 * directory gives the table's offset, the name records are scanned for the wanted name ID and
 * language, and the chosen record's string is decoded by platform into a wide string. Offsets and
 * counts are read through Reader, whose big-endian reads report failure instead of reading past
 * the bytes. String bytes are read with Byte only after Has has checked their whole span, so
 * damaged offsets end in "".
 */
#include "common/truetype.h"

#include <cstdint>

#include "common/win1252.h"

namespace vx {
namespace {

// Big-endian reads that fail instead of reading past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U16(size_t at, uint32_t& out) const {
    // Written as a subtraction so that a huge at cannot overflow at + 2.
    if (at > bytes_.size() || bytes_.size() - at < 2) return false;
    out = Byte(at) << 8 | Byte(at + 1);
    return true;
  }
  bool U32(size_t at, uint32_t& out) const {
    uint32_t hi, lo;
    if (!U16(at, hi) || !U16(at + 2, lo)) return false;
    out = hi << 16 | lo;
    return true;
  }
  bool Has(size_t at, size_t length) const {
    return at <= bytes_.size() && bytes_.size() - at >= length;
  }
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

 private:
  std::string_view bytes_;
};

std::wstring AnsiChar(uint32_t byte) {
  const char c = static_cast<char>(byte);
  return DecodeCp1252(std::string_view(&c, 1));
}

constexpr size_t kDirectoryStart = 12;
constexpr size_t kDirectoryEntry = 16;
constexpr size_t kNameRecord = 12;

}  // namespace

std::wstring FontNameFromBytes(std::string_view bytes, int nameId, int languageId) {
  const Reader r(bytes);
  uint32_t tables;
  if (!r.U16(4, tables)) return L"";
  size_t nameTable = 0;
  bool found = false;
  for (uint32_t i = 0; i < tables && !found; ++i) {
    // After the 12-byte header each directory entry has 16 bytes: tag, checksum, offset and
    // length. The offset sits at +8.
    const size_t entry = kDirectoryStart + i * kDirectoryEntry;
    if (!r.Has(entry, kDirectoryEntry)) return L"";
    if (bytes.substr(entry, 4) == "name") {
      uint32_t offset = 0;
      // Has has just checked all 16 bytes of the entry, so this read cannot fail.
      r.U32(entry + 8, offset);
      nameTable = offset;
      found = true;
    }
  }
  if (!found) return L"";

  uint32_t count, stringOffset;
  if (!r.U16(nameTable + 2, count) || !r.U16(nameTable + 4, stringOffset)) return L"";
  // All records are checked at once here, so the unchecked U16 reads in the loop stay inside the
  // bytes.
  if (!r.Has(nameTable + 6, size_t{count} * kNameRecord)) return L"";  // a damaged table
  bool remembered = false;
  uint32_t platform = 0, length = 0, offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rec = nameTable + 6 + i * kNameRecord;
    uint32_t id = 0, language = 0;
    r.U16(rec + 6, id);
    if (static_cast<int>(id) != nameId) continue;
    r.U16(rec, platform);
    r.U16(rec + 4, language);
    r.U16(rec + 8, length);
    r.U16(rec + 10, offset);
    remembered = true;
    // The fields keep the last matching record seen, so without the wanted language the last match
    // is used.
    if (static_cast<int>(language) == languageId) break;
  }
  if (!remembered) return L"Unknown";
  // Platform 2 and platforms above 3 are not decoded.
  if (platform > 3 || platform == 2 || length == 0) return L"Unknown";
  const size_t start = nameTable + stringOffset + offset;
  if (!r.Has(start, length)) return L"";

  std::wstring out;
  switch (platform) {
    case 0:  // the low bytes of the 16-bit characters
      // Starting at k = 1 takes the low byte of each big-endian pair.
      for (size_t k = 1; k < length; k += 2) out += AnsiChar(r.Byte(start + k));
      break;
    case 1:
      for (size_t k = 0; k < length; ++k) out += AnsiChar(r.Byte(start + k));
      break;
    default:
      // A nonzero second byte marks big-endian text. A zero one marks byte-swapped text whose even
      // bytes are the characters, so "A\0b\0" gives "Ab". With an odd length the last lone byte is
      // dropped in the big-endian branch.
      if (length >= 2 && r.Byte(start + 1) != 0) {
        for (size_t k = 0; k + 1 < length; k += 2)
          out += static_cast<wchar_t>(r.Byte(start + k) << 8 | r.Byte(start + k + 1));
      } else {
        for (size_t k = 0; k < length; k += 2) out += AnsiChar(r.Byte(start + k));
      }
      break;
  }
  return out;
}

}  // namespace vx
