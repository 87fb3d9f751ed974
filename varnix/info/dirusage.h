#pragma once
// The figures of the directory-usage window ("Varnix Verzeichnis-Info"): how
// much space the files of a directory, or of a tree down to a depth, take and
// how much of the allocated space is lost to partly used clusters.
//
// Allocation of a file: its size rounded up to whole clusters of the shown
// drive (0 for an empty file); every directory itself is charged one cluster
// (in the totals, not in the rows). Loss in percent: 100 - bytes / allocated
// * 100. Sizes are 64-bit, so files above 2 GB and huge allocations add up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct UsageRow {
  std::wstring name;  // file name, or "\Sub\" for a directory row
  std::int64_t bytes = 0;
  std::int64_t allocated = 0;
  bool directory = false;
};

struct UsageTotals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t allocated = 0;
  std::int64_t directories = 0;  // "Anzahl Verzeichnisse"
};

class DirectoryUsageScan {
 public:
  // cluster: the allocation unit of the shown drive (> 0).
  explicit DirectoryUsageScan(std::int64_t cluster) : cluster_(cluster > 0 ? cluster : 1) {}

  // "&Anzeigen": one row per file of dir; subdirectories (names not
  // beginning with ".") are counted; dir itself adds one cluster.
  void ShowFiles(const std::wstring& dir);

  // "&Unterverzeichnisse scannen" of shown (the shown path): depth 0 means
  // every level. Rows: with depth n, each directory down to level n - 1 gets
  // a row with its own files ("\" for the shown directory itself, "\Sub\",
  // "\Sub\Tiefer\", ...), and each directory at level n a row with the files
  // of its whole subtree; deeper ones none. Rows count files only: the
  // clusters of the directories are in the totals alone.
  void ScanSubDirs(const std::wstring& shown, int depth);

  const std::vector<UsageRow>& Rows() const { return rows_; }
  const UsageTotals& Totals() const { return totals_; }
  // Called after each directory (the window refreshes its counters).
  void (*onDirectory)(const UsageTotals&, void* context) = nullptr;
  void* context = nullptr;

 private:
  struct Sums {
    std::int64_t bytes = 0, allocated = 0;
  };
  std::int64_t Allocation(std::int64_t size) const;
  // Adds the files of dir to the totals; returns their sums and the names of
  // the subdirectories.
  Sums ScanOne(const std::wstring& dir, std::vector<std::wstring>* subdirs,
               std::vector<UsageRow>* fileRows);
  Sums ScanTree(const std::wstring& dir, const std::wstring& rowName, int depth);

  std::int64_t cluster_;
  std::vector<UsageRow> rows_;
  UsageTotals totals_;
};

// The start argument of the window: a path, optionally followed by options
// after its first "/", found anywhere in the options ignoring case: "/n" (the
// removal commands are disabled) and "/s" + a number from 0 to 20 (scan the
// subdirectories right away with that depth). A path that names a file stands
// for its directory.
struct UsageArgument {
  std::wstring directory;  // without trailing "\" (except a drive root)
  bool noRemoval = false;
  int scanDepth = -1;      // -1: no scan
};
enum class UsageArgumentFault { kNone, kNoDirectory, kBadOption };
// path: the trimmed path text as given (for the messages).
UsageArgumentFault ParseUsageArgument(std::wstring_view text, UsageArgument& out,
                                      std::wstring& path);

// The window's texts: a size as "#,0" right-aligned to 13 characters; the loss
// as "0.0" right-aligned to 5 characters, "-" when nothing is allocated.
std::wstring UsageNumber(std::int64_t value);
std::wstring LossText(std::int64_t bytes, std::int64_t allocated);

}  // namespace vx
