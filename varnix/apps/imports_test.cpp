/*
 * Tests the import parser on executables built in memory by the test generators, on damaged copies
 * and on every prefix of them, through the block source, and on files on disk including the
 * platform's own programs. Case tables run under SCOPED_TRACE, so a failure names its case. Every
 * hostile case and every prefix is parsed both as a whole string and through the block source, and
 * the two answers must agree. The on-disk test sets g_sys.ExcludedSystemFiles and leaves it set.
 */
#include "varnix/apps/imports.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "common/filebytes.h"
#include "tests/support/exegen.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using test::MakeNe;
using test::MakePe;
using test::PeSpec;
using test::NePut16;
using test::NePut32;
using test::NeSpec;
using Names = std::vector<std::wstring>;

// The parse of bytes served through the block source, blockSize at a time.
ImportList ParseInBlocks(const std::string& bytes, size_t blockSize) {
  // The lambda captures bytes by reference, so the source is valid only for the ParseImports call
  // below. EXPECT_LE checks that the parser never asks for bytes beyond the size it was given.
  const BlockRead read = [&](std::uint64_t offset, size_t count, char* buf) {
    EXPECT_LE(offset + count, bytes.size());
    std::copy_n(bytes.data() + offset, count, buf);
    return true;
  };
  // Small block sizes (1, 5, 7) make almost every 16-bit value, 32-bit value and name span cross a
  // block border.
  return ParseImports(bytes.size(), read, blockSize);
}

// Only the section layout changes between cases. Each time the import descriptors and the names
// must be found through the section that holds their RVA.
TEST(ReadImports, PeSectionLayouts) {
  struct Case {
    const char* what;
    PeSpec spec;
  } cases[] = {
      {"imports in .idata", {{".text", ".rdata", ".data", ".idata"}, 3, -1, {"KERNEL32.dll", "User32.DLL"}}},
      {"imports in .rdata, no .idata", {{".text", ".rdata", ".data"}, 1, -1, {"KERNEL32.dll"}, true}},
      {"first section CODE", {{"CODE", "DATA", ".idata"}, 0, -1, {"kernel32.dll", "gdi32.dll"}}},
      // The names may lie in another section than the descriptors.
      {"names in another section", {{".text", ".rdata", ".idata"}, 2, 1, {"advapi32.dll", "ole32.dll"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The parser lower-cases names and keeps their extensions, so each expected name is the spec's
    // ASCII name widened and lower-cased: "User32.DLL" becomes "user32.dll".
    Names expected;
    for (const std::string& m : c.spec.modules) {
      std::wstring w(m.begin(), m.end());
      for (wchar_t& ch : w) ch = static_cast<wchar_t>(towlower(ch));
      expected.push_back(w);
    }
    // The names must come back in descriptor order, the same order as in the spec.
    const ImportList list = ParseImports(MakePe(c.spec));
    EXPECT_EQ(list.status, ImportStatus::Read);
    EXPECT_EQ(list.names, expected);
  }
}

// Reference-table names get ".dll" appended and come first. Module-list names follow, keeping
// their own extensions. In the third case "NODOT" ends its list, so "later.vbx" is never read.
TEST(ReadImports, NeModulesAndModuleLists) {
  EXPECT_EQ(ReadImports(MakeNe({"APP", {"KERNEL", "USER", "GDI"}, {}})),
            (Names{L"kernel.dll", L"user.dll", L"gdi.dll"}));
  // Form files are not modules; every other name keeps its extension.
  EXPECT_EQ(ReadImports(MakeNe({"VB", {"KERNEL"}, {{"main.frm", "module1.bas", "THREED.VBX"}}})),
            (Names{L"kernel.dll", L"module1.bas", L"threed.vbx"}));
  // A name without "." ends its list.
  EXPECT_EQ(ReadImports(MakeNe({"VB", {}, {{"GRID.VBX", "NODOT", "later.vbx"}}})), (Names{L"grid.vbx"}));
  // No references and no module list still gives Read, not NotExecutable: this is a valid NE file
  // that imports nothing.
  const ImportList none = ParseImports(MakeNe({"NONE", {}, {}}));
  EXPECT_EQ(none.status, ImportStatus::Read);
  EXPECT_TRUE(none.names.empty());
}

// There are four inputs: an empty string; "MZ" alone, which is under 64 bytes; 300 'x' bytes with
// no MZ; and a 512-byte DOS image. All must give NotExecutable, and Known() must be true.
TEST(ReadImports, NotExecutables) {
  std::string dos(512, '\0');
  dos[0] = 'M';
  dos[1] = 'Z';
  // Only the low word is written, and the rest is zero. The 32-bit value at 24 is therefore 0x1C,
  // which is below 64, so the "PE" at 0x80 is never looked at.
  NePut16(dos, 24, 0x1C);  // an old DOS relocation offset
  NePut32(dos, 60, 0x80);
  dos[0x80] = 'P';
  dos[0x81] = 'E';
  for (const std::string& bytes : {std::string(), std::string("MZ"), dos, std::string(300, 'x')}) {
    const ImportList list = ParseImports(bytes);
    EXPECT_EQ(list.status, ImportStatus::NotExecutable);
    EXPECT_TRUE(list.Known());
    EXPECT_TRUE(list.names.empty());
  }
}

// Damaged and hostile files: no crash, no hang, no names, and the caller is
// told that the names are unknown.
TEST(ReadImports, HostileFilesGiveNoNames) {
  // The PE edits below rely on the generator's layout: new header at 64, so the section count is
  // at 64 + 6 and the optional-header size at 64 + 20. For a 32-bit header the import RVA is at 64
  // + 24 + 104 (data directories at 96, plus 8). The descriptors are at file offset 0x400.
  const std::string pe = MakePe({{".text", ".idata"}, 1, -1, {"kernel32.dll", "user32.dll"}});
  test::NeLayout lay;
  const std::string ne = MakeNe({"APP", {"KERNEL", "USER"}, {{"a.vbx", "b.vbx"}}}, &lay);
  // H is the NE header's offset. The edits use offsets relative to it: 30 is the reference count,
  // 36 the resource table, 40 the reference table and 42 the imported-names table.
  const size_t H = lay.header;
  // Copies the good file and applies one edit, so each case differs from an intact file in one
  // place only.
  auto with = [](std::string b, auto change) {
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PE: 0xFFFF sections", with(pe, [](std::string& b) { NePut16(b, 64 + 6, 0xFFFF); })},
      {"PE: optional header larger than the file", with(pe, [](std::string& b) { NePut16(b, 64 + 20, 0xFFF0); })},
      {"PE: import RVA in no section", with(pe, [](std::string& b) { NePut32(b, 64 + 24 + 104, 0x7FFFFFF0); })},
      {"PE: name RVA beyond every section", with(pe, [](std::string& b) { NePut32(b, 0x400 + 12, 0xFFFFFFFF); })},
      {"PE: no terminating descriptor before the end", with(pe, [](std::string& b) {
         // A NUL-terminated name is placed at 0x200. Every 20-byte slot from 0x400 to the end then
         // gets a non-zero name RVA, so no descriptor ends the list and the walk reads past the
         // end.
         b.replace(0x200, 6, std::string("x.dll", 6));  // a name in .text
         for (size_t at = 0x400; at + 20 <= b.size(); at += 20) NePut32(b, at + 12, 0x1000);
       })},
      {"PE: name without NUL up to the end", with(pe, [](std::string& b) {
         // 60 bytes are three descriptors: two entries and the zero terminator. Everything after
         // them becomes 'a', so no name ends in a NUL within reach.
         for (size_t at = 0x400 + 60; at < b.size(); ++at) b[at] = 'a';
       })},
      {"PE: unknown optional-header magic", with(pe, [](std::string& b) { NePut16(b, 64 + 24, 0x107); })},
      {"PE: new-header offset beyond the file", with(pe, [](std::string& b) { NePut32(b, 60, 0xFFFFFFF0); })},
      {"NE: reference count 0xFFFF", with(ne, [&](std::string& b) { NePut16(b, H + 30, 0xFFFF); })},
      {"NE: reference table beyond the file", with(ne, [&](std::string& b) { NePut16(b, H + 40, 0xFFF0); })},
      {"NE: reference table inside the header", with(ne, [&](std::string& b) { NePut16(b, H + 40, 30); })},
      {"NE: name pointing into the reference table", with(ne, [&](std::string& b) {
         // The imported-names table now starts at the reference table, and reference 1 puts the
         // first name inside it. The overlap check must reject this rather than read the table as
         // text.
         NePut16(b, H + 42, static_cast<uint16_t>(lay.moduleRefs));
         NePut16(b, H + lay.moduleRefs, 1);
       })},
      {"NE: a reference of 0", with(ne, [&](std::string& b) { NePut16(b, H + lay.moduleRefs + 2, 0); })},
      {"NE: name length beyond the file", with(ne, [&](std::string& b) {
         // The first reference now points at the file's last byte, whose length 0xFF asks for 255
         // characters past the end.
         NePut16(b, H + lay.moduleRefs, static_cast<uint16_t>(b.size() - H - lay.importedNames - 1));
         b.back() = static_cast<char>(0xFF);
       })},
      {"NE: resource table beyond the file", with(ne, [&](std::string& b) { NePut16(b, H + 36, 0xFFF0); })},
      {"NE: module list running off the end", with(ne, [&](std::string& b) {
         // The last 16 bytes become a module-list resource whose bytes 15 and 17 are both 0x0D.
         // Its first record would start at data + 20 + 13 + 13, beyond the end.
         const size_t data = b.size() - 16;  // last resource block
         for (size_t at = data; at < b.size(); ++at) b[at] = static_cast<char>(0x0D);
         NePut16(b, data, 0x2003);
         // Resource table + 10 is the first resource's data offset (2-byte shift plus 8-byte type
         // header). The shift of 4 is assumed, so data >> 4 points at the new block.
         NePut16(b, H + lay.resourceTable + 10, static_cast<uint16_t>(data >> 4));
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportList list = ParseImports(c.bytes);
    EXPECT_EQ(list.status, ImportStatus::Damaged);
    EXPECT_FALSE(list.Known());
    EXPECT_TRUE(list.names.empty());
    // The same damage must also give Damaged when read in 7-byte blocks.
    EXPECT_EQ(ParseInBlocks(c.bytes, 7).status, ImportStatus::Damaged);
  }
  // Every cut of a good file: the names are all there or none is. Read in
  // blocks (spans across block borders included) the parse is the same.
  for (const std::string* good : {&pe, &ne}) {
    const Names all = ReadImports(*good);
    for (size_t len = 0; len < good->size(); ++len) {
      const std::string bytes = good->substr(0, len);
      const ImportList cut = ParseImports(bytes);
      ASSERT_TRUE(cut.names.empty() || cut.names == all) << "length " << len;
      for (size_t block : {1, 5, 64}) {
        const ImportList inBlocks = ParseInBlocks(bytes, block);
        // Status and names must match the whole-string parse for every block size.
        ASSERT_EQ(inBlocks.status, cut.status) << "length " << len << ", blocks of " << block;
        ASSERT_EQ(inBlocks.names, cut.names) << "length " << len << ", blocks of " << block;
      }
    }
  }
}

// With 16-byte blocks, only the headers and the blocks of the last section's import tables are
// read, so fewer than half the bytes are touched.
TEST(ReadImports, BlockSourceReadsOnlyTheTablesAndReportsReadErrors) {
  // Imports in the last section of a file with a large section in between:
  // the blocks between the headers and the imports are never read.
  const std::string pe = MakePe({{".text", ".rdata", ".data", ".idata"}, 3, -1, {"a.dll", "b.dll"}});
  std::vector<bool> touched(pe.size(), false);
  const BlockRead read = [&](std::uint64_t offset, size_t count, char* buf) {
    for (size_t i = 0; i < count; ++i) touched[offset + i] = true;
    std::copy_n(pe.data() + offset, count, buf);
    return true;
  };
  EXPECT_EQ(ParseImports(pe.size(), read, 16).names, (Names{L"a.dll", L"b.dll"}));
  EXPECT_LT(std::count(touched.begin(), touched.end(), true), static_cast<long>(pe.size() / 2));
  // The DOS header reads, the PE header does not.
  const BlockRead failing = [&](std::uint64_t offset, size_t count, char* buf) {
    std::copy_n(pe.data() + offset, count, buf);
    return offset == 0;
  };
  // With 64-byte blocks, block 0 (the DOS header) reads but block 1, which holds the PE header at
  // 64, fails. ReadFailed must turn into Unreadable.
  EXPECT_EQ(ParseImports(pe.size(), failing, 64).status, ImportStatus::Unreadable);
}

TEST(ReadImports, FilesOnDiskWithSystemFileFilter) {
  test::Sandbox sb;
  const std::wstring exe = sb.Path(L"app.exe");
  test::WriteFileBytes(exe, MakePe({{".text", ".idata"}, 1, -1, {"KERNEL32.dll", "vxapp.dll"}}));
  test::WriteFileBytes(sb.Path(L"empty.dll"), "");
  EXPECT_EQ(ReadImportsOfFile(exe), (Names{L"kernel32.dll", L"vxapp.dll"}));
  // The entry "kernel32", with no extension, is enough to drop "kernel32.dll" from the filtered
  // list.
  g_sys.ExcludedSystemFiles = {L"kernel32"};
  EXPECT_EQ(ReadImportsOfFile(exe, true), (Names{L"vxapp.dll"}));
  EXPECT_EQ(ReadImportList(sb.Path(L"missing.exe")).status, ImportStatus::Unreadable);
  // CreateFileW fails on a missing file, which gives Unreadable. A zero-length file is under the
  // 64-byte minimum, which gives NotExecutable.
  EXPECT_EQ(ReadImportList(sb.Path(L"empty.dll")).status, ImportStatus::NotExecutable);
  // A real library of the platform (64-bit).
  wchar_t sys[MAX_PATH];
  // GetSystemDirectoryW returns the number of characters it wrote, which is used as the string's
  // length.
  const std::wstring shell32 = std::wstring(sys, ::GetSystemDirectoryW(sys, MAX_PATH)) + L"\\shell32.dll";
  const Names real = ReadImportsOfFile(shell32);
  EXPECT_NE(std::find(real.begin(), real.end(), L"kernel32.dll"), real.end()) << shell32;
  // The file reader (blocks read as needed) agrees with the parse of the whole
  // file on the platform's programs.
  std::vector<std::wstring> programs{shell32};
  const std::wstring dir(sys, ::GetSystemDirectoryW(sys, MAX_PATH));
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"\\*.exe").c_str(), &fd);
  // The loop runs only when FindFirstFileW returned a handle, and stops when FindNextFileW finds
  // no more files.
  for (bool more = h != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(h, &fd))
    programs.push_back(dir + L"\\" + fd.cFileName);
  if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
  EXPECT_GT(programs.size(), 10u);
  for (const std::wstring& p : programs) {
    SCOPED_TRACE(std::string(p.begin(), p.end()));
    const auto bytes = ReadBytes(p);
    ASSERT_TRUE(bytes);
    // The block reader and the parse of the whole file must agree on real programs, not only on
    // generated ones.
    const ImportList whole = ParseImports(*bytes), file = ReadImportList(p);
    EXPECT_EQ(file.status, whole.status);
    EXPECT_EQ(file.names, whole.names);
  }
}

}  // namespace
}  // namespace vx
