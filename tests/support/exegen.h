#pragma once
// Generators of small executables for the import reader's and the
// application scan's tests. PE: see MakePe. NE: DOS stub, NE header, an empty segment table, a resource table with
// one module-list resource (data word 0x2003) per list, the resident-name,
// module-reference and imported-names tables, an entry table and a
// non-resident name table. Portable (no platform headers): the native
// cross-check tool builds it too, and winedump reads the files back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct NeSpec {
  std::string moduleName = "NETEST";
  std::vector<std::string> modules;                 // module-reference table, in order
  std::vector<std::vector<std::string>> moduleLists;  // one module-list resource each
};

inline void NePut16(std::string& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void NePut32(std::string& b, size_t at, uint32_t v) {
  NePut16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  NePut16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
inline void NeAppend16(std::string& b, uint16_t v) { NePut16(b, b.size(), v); }

// Offsets of the parts inside the file the generator returns, for tests that
// damage one of them.
struct NeLayout {
  size_t header = 64;  // H
  size_t resourceTable = 0, residentNames = 0, moduleRefs = 0, importedNames = 0;
};

inline std::string MakeNe(const NeSpec& spec, NeLayout* layoutOut = nullptr) {
  constexpr size_t H = 64;
  constexpr int kShift = 4;  // resource data in 16-byte units
  std::string f(H + 64, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  NePut16(f, 2, 0x80);  // bytes on the last page
  NePut16(f, 4, 1);     // pages
  NePut16(f, 8, 4);     // header paragraphs
  NePut16(f, 24, 0x40);  // relocation table at 64: a new-format executable
  NePut32(f, 60, H);
  f[H] = 'N';
  f[H + 1] = 'E';
  f[H + 2] = 5;  // linker version
  NeLayout lay;
  lay.header = H;

  // Resource table (relative offsets from H throughout).
  lay.resourceTable = f.size() - H;
  NeAppend16(f, kShift);
  std::vector<size_t> dataOffsetSlots;
  if (!spec.moduleLists.empty()) {
    NeAppend16(f, 0x8000 | 0x7F03);  // an integer type of our own
    NeAppend16(f, static_cast<uint16_t>(spec.moduleLists.size()));
    NePut32(f, f.size(), 0);
    for (size_t i = 0; i < spec.moduleLists.size(); ++i) {
      dataOffsetSlots.push_back(f.size());
      NeAppend16(f, 0);  // offset, filled in below
      NeAppend16(f, 0);  // length in units, filled in below
      NeAppend16(f, 0x0030);  // moveable, pure
      NeAppend16(f, static_cast<uint16_t>(0x8000 | (i + 1)));
      NeAppend16(f, 0);
      NeAppend16(f, 0);
    }
  }
  NeAppend16(f, 0);   // end of the types
  f.push_back('\0');  // no resource names

  lay.residentNames = f.size() - H;
  f.push_back(static_cast<char>(spec.moduleName.size()));
  f += spec.moduleName;
  NeAppend16(f, 0);
  f.push_back('\0');

  lay.moduleRefs = f.size() - H;
  std::string imported(1, '\0');  // offset 0 is never a name
  for (const std::string& m : spec.modules) {
    NeAppend16(f, static_cast<uint16_t>(imported.size()));
    imported.push_back(static_cast<char>(m.size()));
    imported += m;
  }
  lay.importedNames = f.size() - H;
  f += imported;
  const size_t entryTable = f.size() - H;
  f.push_back('\0');
  f.push_back('\0');
  const size_t nonResident = f.size();
  f.push_back(4);
  f += "Test";
  NeAppend16(f, 0);
  f.push_back('\0');

  NePut16(f, H + 4, static_cast<uint16_t>(entryTable));
  NePut16(f, H + 6, 2);
  NePut16(f, H + 12, 0x0302);  // multiple data, protected-mode only... winapi flags
  NePut16(f, H + 30, static_cast<uint16_t>(spec.modules.size()));
  NePut16(f, H + 32, static_cast<uint16_t>(nonResident + 8 - nonResident + 7));  // non-resident size
  NePut16(f, H + 34, static_cast<uint16_t>(lay.resourceTable));  // segment table (empty)
  NePut16(f, H + 36, static_cast<uint16_t>(lay.resourceTable));
  NePut16(f, H + 38, static_cast<uint16_t>(lay.residentNames));
  NePut16(f, H + 40, static_cast<uint16_t>(lay.moduleRefs));
  NePut16(f, H + 42, static_cast<uint16_t>(lay.importedNames));
  NePut32(f, H + 44, static_cast<uint32_t>(nonResident));
  NePut16(f, H + 50, kShift);
  NePut16(f, H + 52, static_cast<uint16_t>(spec.moduleLists.size()));
  f[H + 54] = 2;  // target: Windows
  NePut16(f, H + 62, 0x030A);  // expected Windows version 3.10

  // Module-list data, each block aligned to the resource unit.
  for (size_t i = 0; i < spec.moduleLists.size(); ++i) {
    while (f.size() % (1u << kShift)) f.push_back('\0');
    const size_t start = f.size();
    std::string d(20, '\0');
    NePut16(d, 0, 0x2003);
    for (const std::string& name : spec.moduleLists[i]) {
      d.push_back(static_cast<char>(name.size() + 1));
      d.append(9, '\0');
      d += name;
      d.append(2, '\0');
    }
    d.push_back('\0');
    f += d;
    while (f.size() % (1u << kShift)) f.push_back('\0');
    NePut16(f, dataOffsetSlots[i], static_cast<uint16_t>(start >> kShift));
    NePut16(f, dataOffsetSlots[i] + 2, static_cast<uint16_t>((f.size() - start) >> kShift));
  }
  if (layoutOut) *layoutOut = lay;
  return f;
}

// A minimal 32-bit PE file: DOS header, "PE", file header, the 224-byte
// optional header, one 0x200-byte raw block per section (section i at file
// offset 0x200 * (i + 1), virtual address 0x1000 * (i + 1)). The import
// descriptors go into section `importSection`, the module names into
// `nameSection` (after the descriptors when both are the same).
struct PeSpec {
  std::vector<std::string> sections = {".text", ".rdata", ".data", ".idata"};
  int importSection = 3;
  int nameSection = -1;  // -1 = importSection
  std::vector<std::string> modules;
  bool emptyHeaderAfter = false;  // a zeroed section header follows the table
};

inline std::string MakePe(const PeSpec& spec) {
  constexpr size_t H = 64, kOpt = H + 24, kTable = kOpt + 224;
  const size_t n = spec.sections.size();
  std::string f(0x200 * (n + 1), '\0');
  f[0] = 'M';
  f[1] = 'Z';
  NePut16(f, 24, 0x40);
  NePut32(f, 60, H);
  f[H] = 'P';
  f[H + 1] = 'E';
  NePut16(f, H + 4, 0x14C);
  NePut16(f, H + 6, static_cast<uint16_t>(n));
  NePut16(f, H + 20, 224);
  NePut16(f, kOpt, 0x10B);
  NePut32(f, kOpt + 60, 0x200);  // size of the headers
  NePut32(f, kOpt + 92, 16);     // data directories
  for (size_t i = 0; i < n; ++i) {
    const size_t s = kTable + 40 * i;
    spec.sections[i].copy(&f[s], std::min<size_t>(8, spec.sections[i].size()));
    NePut32(f, s + 8, 0x200);
    NePut32(f, s + 12, static_cast<uint32_t>(0x1000 * (i + 1)));
    NePut32(f, s + 16, 0x200);
    NePut32(f, s + 20, static_cast<uint32_t>(0x200 * (i + 1)));
  }
  const size_t imp = static_cast<size_t>(spec.importSection);
  const size_t nam = spec.nameSection < 0 ? imp : static_cast<size_t>(spec.nameSection);
  NePut32(f, kOpt + 104, static_cast<uint32_t>(0x1000 * (imp + 1)));
  size_t nameAt = nam == imp ? 20 * (spec.modules.size() + 1) : 0;
  for (size_t k = 0; k < spec.modules.size(); ++k) {
    NePut32(f, 0x200 * (imp + 1) + 20 * k + 12, static_cast<uint32_t>(0x1000 * (nam + 1) + nameAt));
    spec.modules[k].copy(&f[0x200 * (nam + 1) + nameAt], spec.modules[k].size());
    nameAt += spec.modules[k].size() + 1;
  }
  return f;
}

}  // namespace vx::test
