#include "varnix/cleanup/duplicates.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "common/text.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// Lists of more entries than this show their count while they are filtered.
constexpr size_t kQuietFilterLimit = 11;

// The sort order of the duplicate search: lower-cased names, compared by
// character code. Indices into `keys` with equal names keep their order.
std::vector<size_t> OrderByKey(const std::vector<std::wstring>& keys) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  return order;
}

// Start of the filter: the hourglass and, for a list worth waiting for, the
// count with the Stop button disabled (the filter cannot be interrupted).
void BeginFilterProgress(size_t found) {
  Ui& ui = TheUi();
  ui.SetBusy(true);
  if (found > kQuietFilterLimit) {
    ProgressArgs progress;
    progress.text = FormatNumber(static_cast<long long>(found)) +
                    L" Dateien gefunden.\r\nDuplikate ausfiltern...";
    progress.percent = 0;
    progress.stopEnabled = 0;
    ui.ProgressUpdate(progress);
  }
}

void EndFilterProgress() {
  Ui& ui = TheUi();
  ui.SetBusy(false);
  g_run.CancelRequested = false;
  ui.ProgressClose();
}

// Whether each position of a name-sorted key list belongs to a run of at least
// two equal keys.
std::vector<bool> InGroups(const std::vector<std::wstring>& keys, const std::vector<size_t>& order) {
  std::vector<bool> keep(order.size(), false);
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && keys[order[j]] == keys[order[i]]) ++j;
    if (j - i >= 2) std::fill(keep.begin() + i, keep.begin() + j, true);
    i = j;
  }
  return keep;
}

// What the walk keeps of each file it takes: only what the listing gave, so
// that collecting costs no lookups. Directories are stored once: the walk hands
// over all files of a directory one after another.
class CandidateCollector {
 public:
  void Add(const std::wstring& dir, const FoundEntry& file) {
    if (dirs_.empty() || dirs_.back() != dir) dirs_.push_back(dir);
    files_.push_back({file.name, static_cast<std::uint32_t>(dirs_.size() - 1), file.size});
    keys_.push_back(Lower(file.name));
  }

  size_t size() const { return files_.size(); }

  // Appends the files whose name occurs at least twice to the result list,
  // grouped by name in the order of the walk within each group.
  void AddNamesakesToResult() {
    const std::vector<size_t> order = OrderByKey(keys_);
    const std::vector<bool> keep = InGroups(keys_, order);
    keys_.clear();
    keys_.shrink_to_fit();
    for (size_t i = 0; i < order.size(); ++i) {
      if (!keep[i]) continue;
      const File& f = files_[order[i]];
      AddEntry(kKindFile, f.name, dirs_[f.dir], f.size);
    }
  }

 private:
  struct File {
    std::wstring name;
    std::uint32_t dir;
    std::int64_t size;
  };
  std::vector<std::wstring> dirs_;
  std::vector<File> files_;
  std::vector<std::wstring> keys_;  // lower-cased names, parallel to files_
};

bool SameDir(const std::wstring& path, const std::wstring& dir) {
  return !dir.empty() && EqualsNoCase(path, dir);
}

// The member of g_result[first..last) to keep.
size_t CopyToKeep(size_t first, size_t last) {
  for (size_t i = last; i-- > first;)
    if (SameDir(g_result[i].Path, g_sys.SystemDir)) return i;
  for (size_t i = first; i < last; ++i)
    if (SameDir(g_result[i].Path, g_sys.WindowsDir) || g_result[i].SysFlag) return i;
  // Shortest in levels: C:\Apps is shorter than C:\A\B.
  auto levels = [](const std::wstring& path) {
    return std::count(path.begin(), path.end(), L'\\');
  };
  size_t shortest = first;
  for (size_t i = first + 1; i < last; ++i) {
    if (levels(g_result[i].Path) < levels(g_result[shortest].Path)) shortest = i;
  }
  return shortest;
}

// The member with the highest version above 0 (the first of equals), or last.
size_t NewestCopy(size_t first, size_t last) {
  size_t newest = last;
  double best = 0;
  for (size_t i = first; i < last; ++i) {
    if (g_result[i].Extra.empty()) continue;
    const double v = VersionToNumber(VersionOfExtra(g_result[i].Extra));
    if (v > best) {
      best = v;
      newest = i;
    }
  }
  return newest;
}

// Inside the Windows directory's tree (system directory, its siblings and
// subfolders) a second copy of a library is usually the system's own: removing
// it can break Windows. Such copies are listed but never marked beforehand.
bool InWindowsTree(const std::wstring& dir) {
  const std::wstring& win = g_sys.WindowsDir;
  if (win.empty() || !StartsWithNoCase(dir, win)) return false;
  return dir.size() == win.size() || dir[win.size()] == L'\\';
}

void MarkGroup(size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    ResultEntry& e = g_result[i];
    e.Marked = InWindowsTree(e.Path) ? 0 : 1;
    e.Colour = e.Extra.empty() ? kGreen : kYellow;
  }
  const size_t keep = CopyToKeep(first, last);
  g_result[keep].Marked = 0;
  g_result[keep].Colour = kRed;
  const size_t newest = NewestCopy(first, last);
  if (newest != last &&
      VersionOfExtra(g_result[newest].Extra) != VersionOfExtra(g_result[keep].Extra)) {
    g_result[newest].Marked = 0;
    g_result[newest].Colour = kRed;
  }
}

}  // namespace

void SortEntriesByName(int first, int last) {
  if (first < 0) first = 0;
  if (last >= static_cast<int>(g_result.size())) last = static_cast<int>(g_result.size()) - 1;
  if (last <= first) return;
  const auto begin = g_result.begin() + first;
  const auto end = g_result.begin() + last + 1;
  std::vector<std::wstring> keys;
  keys.reserve(end - begin);
  for (auto it = begin; it != end; ++it) keys.push_back(Lower(it->Name));
  const std::vector<size_t> order = OrderByKey(keys);
  std::vector<ResultEntry> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(std::move(*(begin + i)));
  std::move(sorted.begin(), sorted.end(), begin);
  ResultListChanged();
}

void FilterDuplicates() {
  BeginFilterProgress(g_result.size());
  SortEntriesByName(0, ResultUpperBound());
  std::vector<std::wstring> keys;
  keys.reserve(g_result.size());
  for (const auto& e : g_result) keys.push_back(Lower(e.Name));
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const std::vector<bool> keep = InGroups(keys, order);
  size_t out = 0;
  for (size_t i = 0; i < g_result.size(); ++i) {
    if (!keep[i]) continue;
    if (out != i) g_result[out] = std::move(g_result[i]);
    ++out;
  }
  g_result.resize(out);
  ResultListChanged();
  EndFilterProgress();
}

std::wstring VersionOfExtra(std::wstring_view extra) {
  constexpr std::wstring_view kMarker = L"Version: ";
  const size_t at = extra.rfind(kMarker);
  if (at == std::wstring_view::npos) return std::wstring(extra);
  return std::wstring(extra.substr(at + kMarker.size()));
}

void MarkDuplicates() {
  if (g_result.size() < 2) return;
  for (size_t first = 0; first < g_result.size();) {
    const std::wstring key = Lower(g_result[first].Name);
    size_t last = first + 1;
    while (last < g_result.size() && Lower(g_result[last].Name) == key) ++last;
    MarkGroup(first, last);
    first = last;
  }
}

void FindDuplicates(const std::vector<std::wstring>& roots) {
  {
    CandidateCollector candidates;
    ScanCleanupRoots(roots, [&candidates](const std::wstring& dir, const FoundEntry& file) {
      candidates.Add(dir, file);
    });
    BeginFilterProgress(candidates.size());
    candidates.AddNamesakesToResult();
    EndFilterProgress();
  }
  CompleteEntries();
  MarkDuplicates();
}

}  // namespace vx
