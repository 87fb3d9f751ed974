#pragma once
// Which modules an executable needs, read from its own tables without loading
// it: for a 32-bit (PE) or 64-bit (PE32+) Windows program or library the names
// of its import directory; for a 16-bit Windows (NE) program or library the
// names of its module-reference table (with ".dll" appended) plus the file
// names of its module-list resources (resources whose data begins with the
// word 0x2003; they name e.g. the ".vbx" controls a program loads; ".frm"
// names are left out).
//
// The parser (ParseImports, ReadImports on bytes or a block source) is
// portable: it takes bytes, includes no platform header and can be built natively for fuzzing. It trusts
// nothing in the file: every offset, count and size is checked against the
// bytes at hand, every walk is bounded, and a file whose tables do not hold
// together yields status Damaged and no names (never the names read before the
// damage: a half-read list would pass for a complete one).
//
// Names are lower-case. PE names keep the extension they have in the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class ImportStatus {
  Read,           // a PE or NE file whose import tables could be read (maybe empty)
  NotExecutable,  // no PE/NE file (a DOS program, a text ...): it imports nothing
  Damaged,        // PE/NE signature, but its tables are cut off or contradict themselves
  Unreadable,     // the file could not be opened or read (ReadImportList only)
};

struct ImportList {
  ImportStatus status = ImportStatus::NotExecutable;
  std::vector<std::wstring> names;
  // True when the names are known: read, or nothing to read. A caller that
  // decides from the names whether something is unused must treat every other
  // status as "may import anything".
  bool Known() const { return status == ImportStatus::Read || status == ImportStatus::NotExecutable; }
};

// The whole file's bytes.
ImportList ParseImports(std::string_view bytes);
// Reads count bytes from offset into buf (the range always lies within the
// size given to ParseImports); false on a read error.
using BlockRead = std::function<bool(std::uint64_t offset, std::size_t count, char* buf)>;
// The same parse on a file of the given size whose bytes are read in blocks of
// blockSize as the tables are followed, each block at most once: for a program
// that is the headers and the blocks of its import tables. A read error gives
// status Unreadable.
ImportList ParseImports(std::uint64_t size, const BlockRead& read, std::size_t blockSize = 4096);
// Just the names (empty for anything but status Read).
std::vector<std::wstring> ReadImports(std::string_view bytes);

// The same for a file, read in blocks (ParseImports above): only the headers
// and the import tables are read. systemFileFilter drops every name that
// EXCLUDES.LST lists (IsExcludedSystemFile): the application scan uses it, the
// file information window does not.
ImportList ReadImportList(const std::wstring& path, bool systemFileFilter = false);
std::vector<std::wstring> ReadImportsOfFile(const std::wstring& path,
                                            bool systemFileFilter = false);
// Files opened by ReadImportList since the program started (for the benchmark).
long long ImportFilesRead();

}  // namespace vx
