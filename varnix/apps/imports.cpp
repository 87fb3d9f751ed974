#include "varnix/apps/imports.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "common/win1252.h"

// Layouts read here (all values little-endian, offsets from the file start
// unless said otherwise):
//
// DOS header: the 32-bit value at 24 (relocation-table offset and overlay
// number) is at least 64 in every new-format executable; the 32-bit value at
// 60 is the offset H of the new header, which begins with "PE" or "NE".
//
// PE: file header at H + 4 (section count at H + 6, optional-header size at
// H + 20), optional header at H + 24 beginning with its magic (0x10B 32-bit,
// 0x20B 64-bit). The data directories start 96 (32-bit) or 112 (64-bit) bytes
// into the optional header, preceded by their count; directory 1 is the
// import directory (RVA, size). The section table follows the optional header
// (40 bytes each: virtual size +8, virtual address +12, raw size +16, raw
// offset +20). Import descriptors are 20 bytes; +12 is the RVA of the module
// name; a descriptor whose name RVA is 0 ends the list. Every RVA is turned
// into a file offset through the section that contains it: the import
// directory and the names may lie in different sections, and neither the
// section names nor their order say where.
//
// NE (offsets relative to H, 16-bit): module-reference count at 30, resource
// table at 36, resident-name table at 38, module-reference table at 40,
// imported-names table at 42. A module reference is the offset of its name in
// the imported-names table; a name is a length byte and that many characters.
// The resource table (present when its offset differs from the resident-name
// table's) starts with an alignment shift, then per type: type id (0 ends),
// count (AND 0x0FFF; 0 ends), 4 reserved bytes and 12 bytes per resource:
// data offset in alignment units, length, flags, id (high bit clear = a named
// resource, which ends the reading), handle, usage. A module-list resource
// starts with the word 0x2003; its bytes 15 and 17 are lengths A and B, the
// first record is at 20 + A + B: a length byte L (0 ends), nine unused bytes,
// L - 1 characters of a file name, two unused bytes; the next record follows
// L + 11 bytes after the start. A name without "." ends the list; ".frm"
// names are forms, not modules.

namespace vx {
namespace {

constexpr size_t kMaxDescriptors = 65536;
constexpr size_t kMaxPeName = 256;

// Thrown by reads outside the bytes; caught once in ParseImports.
struct OutOfRange {};
// Thrown when a block cannot be read from its source.
struct ReadFailed {};

// The bytes the parser looks at: either all of them in memory, or a source
// read in blocks of blockSize bytes as the parser asks for them (each block
// read at most once). Both give the same answers for the same bytes.
class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b), size_(b.size()) {}
  Bytes(uint64_t size, const BlockRead& read, size_t blockSize)
      : size_(size), read_(&read), blockSize_(blockSize ? blockSize : 1) {}
  uint64_t size() const { return size_; }
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  uint8_t U8(uint64_t offset) const {
    if (!Has(offset, 1)) throw OutOfRange{};
    if (!read_) return static_cast<uint8_t>(b_[offset]);
    return static_cast<uint8_t>(Block(offset / blockSize_)[offset % blockSize_]);
  }
  uint16_t U16(uint64_t offset) const {
    if (!Has(offset, 2)) throw OutOfRange{};
    return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8));
  }
  uint32_t U32(uint64_t offset) const {
    if (!Has(offset, 4)) throw OutOfRange{};
    return static_cast<uint32_t>(U16(offset)) | (static_cast<uint32_t>(U16(offset + 2)) << 16);
  }
  // A view of count bytes. From a block source, a span across a block border
  // is copied into one buffer: such a view lasts until the next Span call.
  std::string_view Span(uint64_t offset, uint64_t count) const {
    if (!Has(offset, count)) throw OutOfRange{};
    if (!read_) return b_.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
    if (count == 0) return {};
    const uint64_t first = offset / blockSize_, last = (offset + count - 1) / blockSize_;
    if (first == last)
      return std::string_view(Block(first)).substr(offset % blockSize_, static_cast<size_t>(count));
    crossing_.clear();
    for (uint64_t i = first; i <= last; ++i) {
      const std::string_view b = Block(i);
      const uint64_t from = i == first ? offset % blockSize_ : 0;
      const uint64_t to = i == last ? (offset + count - 1) % blockSize_ + 1 : b.size();
      crossing_.append(b.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    }
    return crossing_;
  }

 private:
  const std::string& Block(uint64_t index) const {
    auto it = blocks_.find(index);
    if (it != blocks_.end()) return it->second;
    const uint64_t at = index * blockSize_;
    std::string data(static_cast<size_t>(std::min<uint64_t>(blockSize_, size_ - at)), '\0');
    if (!(*read_)(at, data.size(), data.data())) throw ReadFailed{};
    return blocks_.emplace(index, std::move(data)).first->second;
  }

  std::string_view b_;
  uint64_t size_ = 0;
  const BlockRead* read_ = nullptr;
  uint64_t blockSize_ = 0;
  mutable std::unordered_map<uint64_t, std::string> blocks_;
  mutable std::string crossing_;
};

std::wstring LowerName(std::string_view raw) {
  std::string s(raw);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::wstring w = DecodeCp1252(s);
  for (wchar_t& c : w)  // the 1252 capitals with a lower-case partner in Latin-1
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<wchar_t>(c + 0x20);
  return w;
}

struct Section {
  uint64_t va, vsize, rawSize, rawOffset;
};

// headerSize: the headers are mapped as they lie in the file, in front of the
// first section.
std::optional<uint64_t> RvaToOffset(const std::vector<Section>& sections, uint64_t headerSize,
                                    uint64_t rva) {
  for (const Section& s : sections) {
    const uint64_t span = s.vsize ? s.vsize : s.rawSize;
    if (rva >= s.va && rva - s.va < span && rva - s.va < s.rawSize) return rva - s.va + s.rawOffset;
  }
  if (rva < headerSize) return rva;
  return std::nullopt;
}

ImportList ReadPe(const Bytes& f, uint64_t h) {
  ImportList out;
  const uint16_t sectionCount = f.U16(h + 6);
  const uint16_t optSize = f.U16(h + 20);
  const uint64_t opt = h + 24;
  const uint16_t magic = f.U16(opt);
  uint64_t dirs;
  if (magic == 0x10B)
    dirs = opt + 96;
  else if (magic == 0x20B)
    dirs = opt + 112;
  else
    return {ImportStatus::Damaged, {}};
  if (dirs + 16 > opt + optSize) {  // the optional header ends before the import directory
    out.status = ImportStatus::Read;
    return out;
  }
  const uint32_t dirCount = f.U32(dirs - 4);
  const uint32_t importRva = dirCount >= 2 ? f.U32(dirs + 8) : 0;
  const uint32_t headerSize = f.U32(opt + 60);

  std::vector<Section> sections;
  const uint64_t table = opt + optSize;
  if (!f.Has(table, uint64_t{sectionCount} * 40)) return {ImportStatus::Damaged, {}};
  for (uint64_t i = 0; i < sectionCount; ++i) {
    const uint64_t s = table + 40 * i;
    sections.push_back({f.U32(s + 12), f.U32(s + 8), f.U32(s + 16), f.U32(s + 20)});
  }
  out.status = ImportStatus::Read;
  if (importRva == 0) return out;

  const auto first = RvaToOffset(sections, headerSize, importRva);
  if (!first) return {ImportStatus::Damaged, {}};
  for (size_t i = 0;; ++i) {
    if (i == kMaxDescriptors) return {ImportStatus::Damaged, {}};
    const uint32_t nameRva = f.U32(*first + 20 * i + 12);
    if (nameRva == 0) break;
    const auto at = RvaToOffset(sections, headerSize, nameRva);
    if (!at) return {ImportStatus::Damaged, {}};
    const std::string_view rest = f.Span(*at, std::min<uint64_t>(kMaxPeName, f.size() - *at));
    const size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return {ImportStatus::Damaged, {}};
    if (nul == 0) break;
    out.names.push_back(LowerName(rest.substr(0, nul)));
  }
  return out;
}

// Appends the names of the module-list resources. False when the table or a
// list runs off the end of the file or takes more steps than the file could
// honestly hold.
bool ReadNeResourceModules(const Bytes& f, uint64_t table, std::vector<std::wstring>& names) {
  uint64_t budget = f.size() * 2 + 4096;  // records and resources looked at
  const uint64_t unit = uint64_t{1} << (f.U16(table) & 15);
  uint64_t p = table + 2;
  for (;;) {
    const uint16_t type = f.U16(p);
    if (type == 0) return true;
    const uint16_t count = f.U16(p + 2) & 0x0FFF;
    if (count == 0) return true;
    p += 8;
    for (uint16_t i = 0; i < count; ++i, p += 12) {
      if (budget-- == 0) return false;
      const uint16_t offset = f.U16(p);
      const uint16_t id = f.U16(p + 6);
      if (!(id & 0x8000)) return true;  // named resource: the reading ends here
      const uint64_t data = offset * unit;
      if (f.U16(data) != 0x2003) continue;  // data beyond the end: cut off
      uint64_t r = data + 20 + f.U8(data + 15) + f.U8(data + 17);
      for (;;) {
        if (budget-- == 0) return false;
        const uint8_t len = f.U8(r);
        if (len == 0) break;
        const std::string_view name = f.Span(r + 10, len - 1u);
        if (name.find('.') == std::string_view::npos) break;
        std::wstring lower = LowerName(name);
        if (!lower.ends_with(L".frm")) names.push_back(std::move(lower));
        r += len + 11u;
      }
    }
  }
}

ImportList ReadNe(const Bytes& f, uint64_t h) {
  constexpr uint64_t kHeader = 64;
  if (!f.Has(h, kHeader)) return {ImportStatus::Damaged, {}};
  const uint16_t count = f.U16(h + 30);
  const uint16_t resources = f.U16(h + 36);
  const uint16_t residentNames = f.U16(h + 38);
  const uint16_t modRefs = f.U16(h + 40);
  const uint16_t importedNames = f.U16(h + 42);
  ImportList out;
  if (count) {
    // Both tables lie behind the header, and no name may overlap the table
    // of references (a table that points into itself is damage, not names).
    if (modRefs < kHeader || importedNames < kHeader) return {ImportStatus::Damaged, {}};
    const uint64_t refStart = h + modRefs;
    const uint64_t refEnd = refStart + 2 * uint64_t{count};
    if (!f.Has(refStart, refEnd - refStart)) return {ImportStatus::Damaged, {}};
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t d = f.U16(refStart + 2 * i);
      if (d == 0) return {ImportStatus::Damaged, {}};
      const uint64_t at = h + importedNames + d;
      const uint8_t len = f.U8(at);
      if (len == 0 || (at < refEnd && at + 1 + len > refStart)) return {ImportStatus::Damaged, {}};
      out.names.push_back(LowerName(f.Span(at + 1, len)) + L".dll");
    }
  }
  if (resources != residentNames && !ReadNeResourceModules(f, h + resources, out.names))
    return {ImportStatus::Damaged, {}};
  out.status = ImportStatus::Read;
  return out;
}

ImportList Parse(const Bytes& f) {
  try {
    if (!f.Has(0, 64) || f.Span(0, 2) != "MZ" || f.U32(24) < 64) return {};
    const uint64_t h = f.U32(60);
    if (!f.Has(h, 2)) return {ImportStatus::Damaged, {}};  // a new header cut off
    const std::string_view sig = f.Span(h, 2);
    if (sig == "PE") return ReadPe(f, h);
    if (sig == "NE") return ReadNe(f, h);
    return {};
  } catch (const OutOfRange&) {
    return {ImportStatus::Damaged, {}};
  } catch (const ReadFailed&) {
    return {ImportStatus::Unreadable, {}};
  }
}

}  // namespace

ImportList ParseImports(std::string_view bytes) { return Parse(Bytes(bytes)); }

ImportList ParseImports(uint64_t size, const BlockRead& read, size_t blockSize) {
  return Parse(Bytes(size, read, blockSize));
}

std::vector<std::wstring> ReadImports(std::string_view bytes) {
  ImportList list = ParseImports(bytes);
  if (list.status != ImportStatus::Read) return {};
  return std::move(list.names);
}

}  // namespace vx
