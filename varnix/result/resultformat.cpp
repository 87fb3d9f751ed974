/*
 * Converts a list of result entries to the result-file byte layout and back. EncodeResultFile
 * writes the "SR1" header and the entry count minus one, then each record: its five texts
 * converted to Windows-1252 and its four 64-bit figures clamped to int32. It stops at, and
 * reports, the first entry that cannot be stored. DecodeResultFile checks the header and refuses a
 * count the remaining bytes cannot hold. It then reads each record through a Reader that checks
 * every length before advancing, and hands the list over only after all records were read.
 */
#include "varnix/result/resultformat.h"

#include <algorithm>
#include <array>

#include "common/win1252.h"

namespace vx {
namespace {

// Kind + five text lengths + four sizes + four flags: a record with empty texts.
constexpr std::size_t kMinRecordBytes = 1 + 5 * 2 + 4 * 4 + 4;

// Little-endian, low byte first: -1 is written as FF FF and 5 as 05 00.
void PutInt16(std::string& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

// Clamping before the narrowing cast keeps large values from wrapping: 0x100000001 is stored as FF
// FF FF 7F, not as 01 00 00 00.
void PutInt32(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(
      static_cast<std::int32_t>(std::clamp(v, kMinStoredSize, kMaxStoredSize)));
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Left() const { return bytes_.size() - pos_; }

  bool Byte(std::uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool Int16(std::int16_t& v) {
    if (Left() < 2) return false;
    // Going through uint16 lets FF FF read back as -1, which DecodeResultFile needs for an empty
    // list.
    v = static_cast<std::int16_t>(static_cast<std::uint16_t>(U8(0) | (U8(1) << 8)));
    pos_ += 2;
    return true;
  }
  bool Int32(std::int64_t& v) {
    if (Left() < 4) return false;
    const std::uint32_t u = U8(0) | (U8(1) << 8) | (U8(2) << 16) | (static_cast<std::uint32_t>(U8(3)) << 24);
    // The reinterpretation as int32 restores negative values, which the 64-bit field then holds
    // sign-extended: FE FF FF FF reads as -2.
    v = static_cast<std::int32_t>(u);
    pos_ += 4;
    return true;
  }
  // A text with its int16 byte count; the count is checked before any copy.
  bool Text(std::wstring& v) {
    std::int16_t length = 0;
    // A negative count, or one larger than the bytes left, fails the record before anything is
    // copied.
    if (!Int16(length) || length < 0 || static_cast<std::size_t>(length) > Left()) return false;
    v = DecodeCp1252(bytes_.substr(pos_, static_cast<std::size_t>(length)));
    pos_ += static_cast<std::size_t>(length);
    return true;
  }

 private:
  // Does no bounds check of its own; each caller checks Left() first.
  std::uint32_t U8(std::size_t at) const { return static_cast<unsigned char>(bytes_[pos_ + at]); }
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Fields are read in the order EncodeResultFile writes them. The && chain stops at the first field
// that runs short and may leave the entry half filled; DecodeResultFile then discards the whole
// list.
bool ReadRecord(Reader& in, ResultEntry& e) {
  return in.Byte(e.Kind) && in.Text(e.Descr) && in.Text(e.Name) && in.Text(e.Path) &&
         in.Text(e.Extra) && in.Text(e.Content) && in.Int32(e.Size) && in.Int32(e.Occupied) &&
         in.Int32(e.Files) && in.Int32(e.Dirs) && in.Byte(e.Colour) && in.Byte(e.Marked) &&
         in.Byte(e.SysFlag) && in.Byte(e.Shown);
}

}  // namespace

std::optional<std::string> EncodeResultFile(std::span<const ResultEntry> entries,
                                            ResultEncodeError* error) {
  auto fail = [&](ResultEncodeProblem problem, std::size_t entry) -> std::optional<std::string> {
    if (error) *error = {problem, entry};
    return std::nullopt;
  };
  // kMaxResultEntries is 32768, so the largest upper bound written, 32767, still fits the int16
  // field.
  if (entries.size() > kMaxResultEntries) return fail(ResultEncodeProblem::kTooManyEntries, kMaxResultEntries);

  std::string out = "SR1";
  // An empty list writes -1, the bytes FF FF.
  PutInt16(out, static_cast<std::int16_t>(static_cast<int>(entries.size()) - 1));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ResultEntry& e = entries[i];
    out.push_back(static_cast<char>(e.Kind));
    const std::array<const std::wstring*, 5> texts = {&e.Descr, &e.Name, &e.Path, &e.Extra,
                                                      &e.Content};
    for (const std::wstring* text : texts) {
      std::optional<std::string> ansi = EncodeCp1252(*text);
      if (!ansi) return fail(ResultEncodeProblem::kNotAnsi, i);
      // The limit applies to the encoded bytes, one per character in Windows-1252, so 32767
      // characters still pass.
      if (ansi->size() > kMaxResultText) return fail(ResultEncodeProblem::kTextTooLong, i);
      PutInt16(out, static_cast<std::int16_t>(ansi->size()));
      out += *ansi;
    }
    PutInt32(out, e.Size);
    PutInt32(out, e.Occupied);
    PutInt32(out, e.Files);
    PutInt32(out, e.Dirs);
    out.push_back(static_cast<char>(e.Colour));
    out.push_back(static_cast<char>(e.Marked));
    out.push_back(static_cast<char>(e.SysFlag));
    out.push_back(static_cast<char>(e.Shown));
  }
  // Reset on success so that an error object reused across calls carries no earlier problem.
  if (error) *error = {};
  return out;
}

ResultDecodeStatus DecodeResultFile(std::string_view bytes, std::vector<ResultEntry>& entries) {
  entries.clear();
  // The third header byte is skipped unread.
  if (bytes.size() < 3 || bytes[0] != 'S' || bytes[1] != 'R') return ResultDecodeStatus::kBadHeader;
  Reader in(bytes.substr(3));
  std::int16_t upperBound = 0;
  if (!in.Int16(upperBound) || upperBound < -1) return ResultDecodeStatus::kDamaged;
  // An upper bound of -1 gives a count of 0, which is an empty but valid file.
  const std::size_t count = static_cast<std::size_t>(upperBound + 1);
  // Every record takes at least kMinRecordBytes: a count the bytes cannot hold is
  // refused before the list is sized for it.
  if (count > in.Left() / kMinRecordBytes) return ResultDecodeStatus::kDamaged;

  std::vector<ResultEntry> read(count);
  for (ResultEntry& e : read)
    if (!ReadRecord(in, e)) return ResultDecodeStatus::kDamaged;
  // Moved over only after every record has been read, so on any failure `entries` stays as cleared
  // above.
  entries = std::move(read);
  return ResultDecodeStatus::kOk;
}

}  // namespace vx
