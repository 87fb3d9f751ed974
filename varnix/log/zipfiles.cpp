/*
 * Packs and unpacks zip archives on Windows, with the byte format left to ZipWriter, ZipExtractor
 * and ReadZipDirectory, which reach files only through the small sink, source, input and output
 * adapters defined here. Packing runs Collector over each item to build a list of PackItems with
 * entry names, kept attributes and times. WriteArchive streams that list into a temporary file
 * beside the archive, and ZipCreate renames it into place only on success. Extraction reads the
 * entry list, rejects the whole archive if any name is unsafe or two names collide, then writes
 * each chosen file through its own temporary file and sets folder times and attributes at the end.
 * ZipAdd and UnzipTo wrap this work in a busy indicator shown through TheUi.
 */
#include "varnix/log/zipfiles.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "common/text.h"
#include "common/unique.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// DOS attribute bits kept in an archive and put back on extraction.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;  // 1970-01-01 in 100 ns since 1601

std::wstring Quoted(std::wstring_view s) { return L"\"" + std::wstring(s) + L"\""; }

// Appends the archive's path to a message of the format code, which does not know it.
ZipResult InArchive(ZipResult r, const std::wstring& archive) {
  // Only failures get the suffix; a successful result passes through unchanged.
  if (!r.Ok()) r.message += L"\r\n(" + archive + L")";
  return r;
}

uint64_t FileTimeValue(const FILETIME& ft) {
  // Joins the two halves into one count of 100 ns ticks.
  return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
FILETIME ToFileTime(uint64_t v) {
  // Low 32 bits first, in the order FILETIME declares its fields.
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

// Last-write time into the DOS fields (local time, 2-second steps; times the DOS
// format cannot hold become 1980-01-01) and UTC seconds.
void SetEntryTime(const FILETIME& utc, ZipEntryInfo& info) {
  FILETIME local;
  WORD date = 0, time = 0;
  // If either conversion fails, for example because the year is before 1980, the fallback below is
  // used.
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToDosDateTime(&local, &date, &time)) {
    // DOS date layout is day in bits 0-4, month from bit 5, years since 1980 from bit 9, so month
    // 1, day 1, year 0.
    date = (1 << 5) | 1;
    time = 0;
  }
  info.dosDate = date;
  info.dosTime = time;
  uint64_t v = FileTimeValue(utc);
  // Integer division truncates: a time 25,000,000 ticks after the epoch gives 2 seconds, and times
  // before 1970 give negative seconds.
  info.unixTime = (static_cast<int64_t>(v) - static_cast<int64_t>(kUnixEpochAsFileTime)) / 10000000;
}

bool EntryFileTime(const ZipEntry& e, FILETIME& utc) {
  // The UTC seconds are preferred when present; the DOS fields are local time and only 2-second
  // exact.
  if (e.unixTime) {
    int64_t v = *e.unixTime * 10000000 + static_cast<int64_t>(kUnixEpochAsFileTime);
    // Below zero the time lies before 1601, which FILETIME cannot hold, so the entry's time is
    // left alone.
    if (v < 0) return false;
    utc = ToFileTime(static_cast<uint64_t>(v));
    return true;
  }
  FILETIME local;
  // The DOS fields are read as this machine's local time.
  return ::DosDateTimeToFileTime(e.dosDate, e.dosTime, &local) &&
         ::LocalFileTimeToFileTime(&local, &utc);
}

DWORD EntryAttributes(const ZipEntry& e) {
  DWORD a = e.DosAttributes() & kKeptAttributes;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it stands for "none of the kept bits".
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// ---- byte interfaces over files -----------------------------------------------------

bool SeekTo(HANDLE h, uint64_t pos) {
  LONG high = static_cast<LONG>(pos >> 32);
  DWORD low = ::SetFilePointer(h, static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN);
  // INVALID_SET_FILE_POINTER is also a legal low half, so only the error code tells a real failure
  // apart.
  return !(low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR);
}

bool WriteAll(HANDLE h, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    // Chunks of at most 1 MiB keep the DWORD cast exact even for sizes above 4 GB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
    // A zero-byte write counts as failure so the loop cannot spin forever.
    if (!::WriteFile(h, p, chunk, &n, nullptr) || n == 0) return false;
    p += n, size -= n;
  }
  return true;
}

// Collects small writes (headers) so that a tree of small files does not cost
// several platform calls per file.
class FileSink : public ZipSink {
 public:
  explicit FileSink(HANDLE h) : h_(h) {}
  bool Write(const void* data, size_t size) override {
    // pos_ counts every accepted byte, buffered or not, so Position is ahead of the platform's
    // file pointer until a flush.
    pos_ += size;
    // Flushing before appending keeps the bytes in order when the buffer would overflow.
    if (buf_.size() + size > kBuffer && !Flush()) return false;
    // A block of 64 KiB or more goes straight to the file; the buffer is always empty by then,
    // either already or after the flush above.
    if (size >= kBuffer) return WriteAll(h_, data, size);
    buf_.append(static_cast<const char*>(data), size);
    return true;
  }
  uint64_t Position() const override { return pos_; }
  bool Seek(uint64_t position) override {
    // Buffered bytes must land at the old position before the pointer moves.
    if (!Flush() || !SeekTo(h_, position)) return false;
    pos_ = position;
    return true;
  }
  // After the flush the platform pointer equals pos_, so the file is cut exactly there.
  bool TruncateHere() override { return Flush() && ::SetEndOfFile(h_); }

 private:
  static constexpr size_t kBuffer = 64 * 1024;
  bool Flush() {
    bool ok = WriteAll(h_, buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }
  HANDLE h_;
  uint64_t pos_ = 0;
  std::string buf_;
};

class FileSource : public ZipSource {
 public:
  explicit FileSource(HANDLE h) : h_(h) {}
  // A read at the end of the file succeeds with *got set to 0; short reads are passed on as they
  // come.
  bool Read(void* buffer, size_t size, size_t* got) override {
    DWORD n = 0;
    if (!::ReadFile(h_, buffer, static_cast<DWORD>(size), &n, nullptr)) return false;
    *got = n;
    return true;
  }
  bool Rewind() override { return SeekTo(h_, 0); }

 private:
  HANDLE h_;
};

class FileInput : public ZipInput {
 public:
  FileInput(HANDLE h, uint64_t size) : h_(h), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t size) override {
    // Written as size > size_ - offset so that offset + size cannot overflow: with size_ 100,
    // offset 90 and size 20 it fails because 20 > 10.
    if (offset > size_ || size > size_ - offset || !SeekTo(h_, offset)) return false;
    char* p = static_cast<char*>(buffer);
    while (size > 0) {
      DWORD n = 0;
      // Zero bytes read means the file ended before the checked size, which counts as failure.
      if (!::ReadFile(h_, p, static_cast<DWORD>(size), &n, nullptr) || n == 0) return false;
      p += n, size -= n;
    }
    return true;
  }

 private:
  HANDLE h_;
  uint64_t size_;
};

class FileOutput : public ZipOutput {
 public:
  explicit FileOutput(HANDLE h) : h_(h) {}
  // No buffering: each Write goes straight to the file.
  bool Write(const void* data, size_t size) override { return WriteAll(h_, data, size); }

 private:
  HANDLE h_;
};

// ---- paths --------------------------------------------------------------------------

bool IsDirectory(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates path and every missing folder above it.
bool MakeDirChain(const std::wstring& path) {
  // An empty path or an existing folder ends the recursion as success.
  if (path.empty() || IsDirectory(path)) return true;
  size_t cut = path.find_last_of(L"\\/");
  // Recursion stops at a leading separator (cut 0) or at a drive root: for "C:\a\b" it reaches
  // "C:\a", whose separator follows ':', so only "C:\a" and then "C:\a\b" are created.
  if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':' &&
      !MakeDirChain(path.substr(0, cut)))
    return false;
  // Failure is still fine if the folder exists by now, for example because it was created
  // concurrently.
  return ::CreateDirectoryW(path.c_str(), nullptr) || IsDirectory(path);
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr);
  // A result at or above the buffer size is the size that would be needed; both cases return
  // empty, which callers treat as an error.
  if (n == 0 || n >= MAX_PATH * 2) return {};
  return std::wstring(buf, n);
}

std::wstring ParentOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\/");
  // A path without a separator lies in the current folder.
  return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

// A unique temporary file beside the final one; empty on failure.
std::wstring TempFileIn(const std::wstring& dir) {
  wchar_t buf[MAX_PATH];
  // With 0 as the unique number the function creates the empty file itself, so the name stays
  // reserved until CREATE_ALWAYS reuses it.
  if (!::GetTempFileNameW(dir.c_str(), L"vxz", 0, buf)) return {};
  return buf;
}

// ---- packing ------------------------------------------------------------------------

struct PackItem {
  std::wstring path;
  ZipEntryInfo info;
  bool isDirectory = false;
  uint64_t size = 0;
};

class Collector {
 public:
  explicit Collector(bool recurse) : recurse_(recurse) {}

  ZipResult AddItem(std::wstring item) {
    // A trailing separator means the folder's whole content.
    if (!item.empty() && (item.back() == L'\\' || item.back() == L'/')) item += L"*.*";
    size_t cut = item.find_last_of(L"\\/");
    // dir keeps its trailing separator so that dir + name is a valid path.
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : item.substr(0, cut + 1);
    std::wstring namePart = cut == std::wstring::npos ? item : item.substr(cut + 1);
    bool wildcard = namePart.find_first_of(L"*?") != std::wstring::npos;
    WIN32_FIND_DATAW fd;
    UniqueFind find(::FindFirstFileW(item.c_str(), &fd));
    if (!find) {
      // A wildcard without matches adds nothing and is not an error; a missing plain name is.
      if (wildcard) return {};
      return ZipResult::Fail(ZipError::kNotFound, L"Datei nicht gefunden: " + item);
    }
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      bool isDir = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      // Without recursion, folders matched by a wildcard are skipped, while a folder named
      // outright still becomes an empty folder entry.
      if (isDir && !recurse_ && wildcard) continue;
      // Top-level entry names drop the item's folder part, so "src\*.*" stores "text.txt", not
      // "src/text.txt".
      if (ZipResult r = Add(dir + name, name, fd); !r.Ok()) return r;
      if (isDir && recurse_)
        if (ZipResult r = Walk(dir + name, name + L"/"); !r.Ok()) return r;
    } while (::FindNextFileW(find.Get(), &fd));
    return {};
  }

  std::vector<PackItem> items;

 private:
  ZipResult Walk(const std::wstring& dir, const std::wstring& prefix) {
    WIN32_FIND_DATAW fd;
    // An unreadable or empty folder adds nothing and causes no error.
    UniqueFind find(::FindFirstFileW((dir + L"\\*").c_str(), &fd));
    if (!find) return {};
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + L"\\" + name;
      // Entry names use '/' as zip requires, while disk paths use '\'.
      if (ZipResult r = Add(path, prefix + name, fd); !r.Ok()) return r;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        if (ZipResult r = Walk(path, prefix + name + L"/"); !r.Ok()) return r;
    } while (::FindNextFileW(find.Get(), &fd));
    return {};
  }

  ZipResult Add(const std::wstring& path, std::wstring entryName, const WIN32_FIND_DATAW& fd) {
    PackItem it;
    it.path = path;
    it.isDirectory = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // Folder entries end in '/', so a folder "a" and a file "a" give different names.
    if (it.isDirectory) entryName += L"/";
    it.size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    if (!it.isDirectory && it.size > kZipMaxSize)
      return ZipResult::Fail(ZipError::kTooLarge,
                             L"Datei zu groß für ein Zip-Archiv (4 GB oder mehr): " + path);
    // seen_ spans every AddItem call and ignores case as Windows does: items "src\*.*" and
    // "src\text.txt" both yield "text.txt" and fail here.
    if (!seen_.insert(Lower(entryName)).second)
      return ZipResult::Fail(ZipError::kDuplicateName,
                             L"Der Name " + Quoted(entryName) + L" kommt im Archiv doppelt vor: " + path);
    // The count is checked before the push, so items never exceeds kZipMaxEntries.
    if (items.size() >= kZipMaxEntries)
      return ZipResult::Fail(ZipError::kTooLarge, L"Zu viele Dateien für ein Zip-Archiv");
    it.info.name = std::move(entryName);
    // The four kept bits all lie in the low byte, so the cast loses none of them.
    it.info.dosAttributes = static_cast<uint8_t>(fd.dwFileAttributes & kKeptAttributes);
    SetEntryTime(fd.ftLastWriteTime, it.info);
    items.push_back(std::move(it));
    return {};
  }

  bool recurse_;
  std::set<std::wstring> seen_;
};

ZipResult WriteArchive(HANDLE out, const std::vector<PackItem>& items, int level,
                       const std::wstring& archive) {
  FileSink sink(out);
  ZipWriter writer(sink, level);
  for (const auto& it : items) {
    if (it.isDirectory) {
      if (ZipResult r = writer.AddDirectory(it.info); !r.Ok()) return InArchive(r, archive);
      continue;
    }
    // FILE_SHARE_WRITE lets the code read files that another process holds open for writing.
    UniqueFile in(::CreateFileW(it.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in)
      return ZipResult::Fail(ZipError::kReadFailed, L"Datei kann nicht gelesen werden: " + it.path);
    FileSource src(in.Get());
    ZipResult r = writer.AddFile(it.info, src);
    // Only input-file errors get the disk path; InArchive then adds the archive path as well.
    if (r.error == ZipError::kReadFailed || r.error == ZipError::kTooLarge)
      r.message += L"\r\n(" + it.path + L")";
    if (!r.Ok()) return InArchive(r, archive);
  }
  // Finish's result goes through InArchive too, so a failure at the end names the archive.
  return InArchive(writer.Finish(), archive);
}

// ---- extracting ----------------------------------------------------------------------

bool SetTimes(const std::wstring& path, const FILETIME& utc, bool directory) {
  // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and FILE_FLAG_BACKUP_SEMANTICS is needed to
  // open a folder handle at all.
  UniqueFile h(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, directory ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr));
  // Only the last-write time changes; creation and access times stay untouched.
  return h && ::SetFileTime(h.Get(), nullptr, nullptr, &utc);
}

// Writes one entry to a temporary file beside target and renames it into place
// once the data proved good.
ZipResult ExtractFile(ZipExtractor& extractor, ZipInput& input, const ZipEntry& e,
                      const std::wstring& target) {
  std::wstring dir = ParentOf(target);
  if (!MakeDirChain(dir))
    return ZipResult::Fail(ZipError::kCreateFailed, L"Verzeichnis kann nicht angelegt werden: " + dir);
  // The temporary file shares target's folder, so the later MoveFileExW is a rename on the same
  // volume.
  std::wstring temp = TempFileIn(dir);
  if (temp.empty())
    return ZipResult::Fail(ZipError::kWriteFailed, L"Datei kann nicht geschrieben werden: " + target);
  ZipResult r;
  {
    UniqueFile out(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) {
      ::DeleteFileW(temp.c_str());
      return ZipResult::Fail(ZipError::kWriteFailed, L"Datei kann nicht geschrieben werden: " + target);
    }
    FileOutput sink(out.Get());
    r = extractor.Extract(input, e, sink);
    FILETIME utc;
    // The time is set while the handle is still open, and its failure is ignored; the handle
    // closes at the end of this block, before the rename.
    if (r.Ok() && EntryFileTime(e, utc)) ::SetFileTime(out.Get(), nullptr, nullptr, &utc);
  }
  if (r.Ok()) {
    // A read-only target would block the replace, so its attributes are cleared first and restored
    // if the move fails.
    DWORD old = ::GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY))
      ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY))
        ::SetFileAttributesW(target.c_str(), old);
      r = ZipResult::Fail(ZipError::kWriteFailed, L"Datei kann nicht geschrieben werden: " + target);
    }
  }
  // Any failure removes the temporary file, and an existing target stays as it was.
  if (!r.Ok()) {
    ::DeleteFileW(temp.c_str());
    return r;
  }
  ::SetFileAttributesW(target.c_str(), EntryAttributes(e));
  return {};
}

// Shows the busy state for one call and ends it on every return path, early failures included.
class BusyPointer {
 public:
  BusyPointer() { TheUi().SetBusy(true); }
  ~BusyPointer() { TheUi().SetBusy(false); }
};

}  // namespace

// ---- public -------------------------------------------------------------------------------

ZipResult ZipCreate(const std::wstring& archive, const std::vector<std::wstring>& items, bool recurse,
                    int level) {
  Collector collector(recurse);
  for (const auto& item : items)
    if (ZipResult r = collector.AddItem(item); !r.Ok()) return r;
  // If every item matched nothing, the error lists them all, for example "a.txt, b\*.*".
  if (collector.items.empty()) {
    std::wstring list;
    for (const auto& item : items) list += (list.empty() ? L"" : L", ") + item;
    return ZipResult::Fail(ZipError::kNotFound, L"Keine Dateien zum Packen gefunden: " + list);
  }

  std::wstring temp = TempFileIn(ParentOf(archive));
  if (temp.empty())
    return ZipResult::Fail(ZipError::kCreateFailed, L"Archiv kann nicht angelegt werden: " + archive);
  ZipResult r;
  {
    // Opened without sharing, so nothing else can read a half-written archive.
    UniqueFile out(::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out)
      r = WriteArchive(out.Get(), collector.items, level, archive);
    else
      r = ZipResult::Fail(ZipError::kCreateFailed, L"Archiv kann nicht angelegt werden: " + archive);
  }
  if (r.Ok()) {
    // The same read-only handling as in ExtractFile, except that the old attributes are not
    // restored when the move fails.
    DWORD old = ::GetFileAttributesW(archive.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY))
      ::SetFileAttributesW(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileExW(temp.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING))
      r = ZipResult::Fail(ZipError::kCreateFailed, L"Archiv kann nicht angelegt werden: " + archive);
  }
  // On failure the temporary file goes and any old archive stays untouched.
  if (!r.Ok()) ::DeleteFileW(temp.c_str());
  return r;
}

namespace {

// The archive opened for reading (flags as CreateFileW takes them) and its size.
ZipResult OpenArchive(const std::wstring& archive, DWORD flags, UniqueFile& in, uint64_t& size) {
  in = UniqueFile(::CreateFileW(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, flags, nullptr));
  LARGE_INTEGER bytes;
  // A failed open and a failed size query both give kOpenFailed.
  if (!in || !::GetFileSizeEx(in.Get(), &bytes))
    return ZipResult::Fail(ZipError::kOpenFailed, L"Archiv kann nicht geöffnet werden: " + archive);
  size = static_cast<uint64_t>(bytes.QuadPart);
  return {};
}

}  // namespace

ZipResult ZipList(const std::wstring& archive, std::vector<ZipEntry>& entries) {
  // entries is emptied first, so it is empty, not stale, on any failure.
  entries.clear();
  UniqueFile in;
  uint64_t size = 0;
  if (ZipResult r = OpenArchive(archive, FILE_ATTRIBUTE_NORMAL, in, size); !r.Ok()) return r;
  FileInput input(in.Get(), size);
  return InArchive(ReadZipDirectory(input, entries), archive);
}

namespace {

// Takes an entry's data and forgets it: the extractor checks size and CRC-32.
class DiscardOutput : public ZipOutput {
 public:
  bool Write(const void*, size_t) override { return true; }
};

}  // namespace

// Unpacks every file entry into DiscardOutput, so damaged data shows up without writing anything;
// it stops at the first bad entry, and entries still holds the listing.
ZipResult ZipTest(const std::wstring& archive, std::vector<ZipEntry>& entries) {
  entries.clear();
  UniqueFile in;
  uint64_t size = 0;
  if (ZipResult r = OpenArchive(archive, FILE_FLAG_SEQUENTIAL_SCAN, in, size); !r.Ok()) return r;
  FileInput input(in.Get(), size);
  if (ZipResult r = ReadZipDirectory(input, entries); !r.Ok()) return InArchive(r, archive);
  ZipExtractor extractor;
  DiscardOutput discard;
  for (const ZipEntry& e : entries) {
    if (e.isDirectory) continue;
    if (ZipResult r = extractor.Extract(input, e, discard); !r.Ok()) return InArchive(r, archive);
  }
  return {};
}

ZipResult ZipExtract(const std::wstring& archive, const std::wstring& destination,
                     std::wstring_view pattern) {
  UniqueFile in;
  uint64_t size = 0;
  if (ZipResult r = OpenArchive(archive, FILE_FLAG_SEQUENTIAL_SCAN, in, size); !r.Ok()) return r;
  FileInput input(in.Get(), size);
  std::vector<ZipEntry> entries;
  if (ZipResult r = ReadZipDirectory(input, entries); !r.Ok()) return InArchive(r, archive);

  // Every name is checked before anything is written: one bad entry marks the
  // whole archive as hostile or broken.
  for (const auto& e : entries)
    if (!IsSafeEntryName(e.name))
      return ZipResult::Fail(ZipError::kUnsafeName, L"Unzulässiger Pfad im Archiv: " + Quoted(e.name) +
                                                         L"\r\nDas Archiv " + archive +
                                                         L" wird nicht entpackt.");
  // FindCollidingEntry signals "no collision" with size_t(-1); any other value indexes the first
  // offending entry.
  if (const size_t c = FindCollidingEntry(entries); c != static_cast<size_t>(-1))
    return ZipResult::Fail(ZipError::kUnsafeName, L"Doppelter Name im Archiv: " +
                                                      Quoted(entries[c].name) + L"\r\nDas Archiv " +
                                                      archive + L" wird nicht entpackt.");
  // Pointers into entries stay valid because entries is not changed after this.
  std::vector<const ZipEntry*> chosen;
  for (const auto& e : entries)
    if (ZipPatternMatches(pattern, e.name)) chosen.push_back(&e);
  // A pattern that matches nothing is an error, not an empty success.
  if (chosen.empty())
    return ZipResult::Fail(ZipError::kNotFound, L"Keine passende Datei im Archiv: " +
                                                    std::wstring(pattern) + L"\r\n(" + archive + L")");

  // Trailing separators are trimmed, but a length of at least 3 keeps "C:\" whole; "D:\out\\"
  // becomes "D:\out".
  std::wstring dest = destination;
  while (dest.size() > 3 && (dest.back() == L'\\' || dest.back() == L'/')) dest.pop_back();
  if (!MakeDirChain(dest))
    return ZipResult::Fail(ZipError::kCreateFailed, L"Verzeichnis kann nicht angelegt werden: " + dest);
  // FullPath resolves a relative destination against the current folder.
  std::wstring root = FullPath(dest);
  if (root.empty()) return ZipResult::Fail(ZipError::kCreateFailed, L"Ungültiges Zielverzeichnis: " + dest);
  // The trailing backslash keeps the prefix test below from accepting a sibling such as
  // "D:\outside" for root "D:\out".
  if (root.back() != L'\\') root.push_back(L'\\');

  ZipExtractor extractor;
  std::vector<std::pair<std::wstring, const ZipEntry*>> dirs;
  for (const ZipEntry* e : chosen) {
    std::wstring rel = e->name;
    std::replace(rel.begin(), rel.end(), L'/', L'\\');
    // Folder entries end in a separator, which is removed so the path names the folder itself.
    if (rel.back() == L'\\') rel.pop_back();
    std::wstring target = root + rel;
    // Second line of defence behind the name check: the platform's own idea of
    // the full path must stay below the destination.
    if (!StartsWithNoCase(FullPath(target), root))
      return ZipResult::Fail(ZipError::kUnsafeName, L"Unzulässiger Pfad im Archiv: " + Quoted(e->name) +
                                                         L"\r\nDas Archiv " + archive +
                                                         L" wird nicht entpackt.");
    if (e->isDirectory) {
      if (!MakeDirChain(target))
        return ZipResult::Fail(ZipError::kCreateFailed,
                               L"Verzeichnis kann nicht angelegt werden: " + target);
      // Folders are remembered in archive order; their times and attributes wait for the loop
      // below.
      dirs.emplace_back(target, e);
      continue;
    }
    if (ZipResult r = ExtractFile(extractor, input, *e, target); !r.Ok()) return InArchive(r, archive);
  }
  // Directory times last (creating files inside changes them), deepest first.
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
    FILETIME utc;
    // Times go on in reverse archive order, and failures here are ignored, as are failures to set
    // attributes.
    if (EntryFileTime(*it->second, utc)) SetTimes(it->first, utc, true);
    ::SetFileAttributesW(it->first.c_str(), EntryAttributes(*it->second));
  }
  return {};
}

ZipResult ZipAdd(std::wstring_view archive, std::wstring_view items, bool recurse, int level) {
  BusyPointer busy;
  // The item string is split into single paths, quoted ones included, before collecting.
  return ZipCreate(std::wstring(archive), SplitZipItems(items), recurse, level);
}

ZipResult UnzipTo(std::wstring_view archive, std::wstring_view destination, std::wstring_view pattern,
                  bool whole) {
  BusyPointer busy;
  // With whole set, destination is a folder and pattern applies as given; otherwise pattern is
  // ignored and destination's last part serves as the pattern.
  if (whole) return ZipExtract(std::wstring(archive), std::wstring(destination), pattern);
  std::wstring dest(destination);
  size_t cut = dest.find_last_of(L"\\/");
  // Without a separator the whole destination is the pattern, and files go to the current folder.
  if (cut == std::wstring::npos) return ZipExtract(std::wstring(archive), L".", dest);
  std::wstring dir = dest.substr(0, cut);
  if (dir.size() == 2 && dir[1] == L':') dir += L'\\';  // "C:" alone would mean C:'s current folder
  // For "D:\out\*.txt" this extracts entries matching "*.txt" into "D:\out".
  return ZipExtract(std::wstring(archive), dir, dest.substr(cut + 1));
}

bool ZipAvailable() { return true; }

}  // namespace vx
