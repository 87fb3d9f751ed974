// Speed of the file-based cleanup scans against the limit the platform sets: a
// bare FindFirstFileExW walk over the same tree, measured in the same run.
//
//   cleanup_bench.exe <tree>      e.g. C:\benchtree (made by bench/gentree.py)
//
// The scans run as a user starts them from the cleanup page: RunCleanupFunction
// with the real Ui (progress window, message pump after every file), the settings
// window switched off (NoSettingsDialog) and no result window. Prints one line
// per measurement and the ratios; the exit code is 0 also when a target is
// missed (this is a measurement, not a test).
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "varnix/cleanup/filescan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/startup.h"
#include "varnix/shell/ui/winui.h"

namespace {

struct WalkCount {
  long long files = 0;
  long long dirs = 0;
};

// The least a scan has to do: list every directory once, with the cheapest
// listing the platform offers (no short names, large fetch), and go down.
void BareWalk(const std::wstring& dir, WalkCount& count) {
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd,
                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> subdirs;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (fd.cFileName[0] != L'.') subdirs.emplace_back(fd.cFileName);
    } else {
      ++count.files;
    }
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  for (const auto& s : subdirs) {
    ++count.dirs;
    BareWalk(dir + L"\\" + s, count);
  }
}

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof(pmc);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof(pmc))) return -1;
  return static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH];
  std::wstring p(buf, ::GetModuleFileNameW(nullptr, buf, MAX_PATH));
  return p.substr(0, p.find_last_of(L'\\'));
}

size_t CountMarked() {
  size_t n = 0;
  for (const auto& e : vx::g_result) n += e.Marked ? 1 : 0;
  return n;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: cleanup_bench.exe <tree>\n");
    return 2;
  }
  const std::wstring tree = argv[1];
  vx::InitProcessValues(ExeDir());
  vx::g_settings.NoSettingsDialog = 1;
  vx::WinUi ui;
  vx::SetUi(&ui);
  const std::vector<std::wstring> roots{tree};

  WalkCount warm;
  BareWalk(tree, warm);  // fills the file system's caches for every run below
  std::wprintf(L"tree: %ls, %lld files in %lld directories\n", tree.c_str(), warm.files,
               warm.dirs);

  WalkCount c1;
  const double walk1 = Seconds([&] { BareWalk(tree, c1); });
  std::wprintf(L"bare walk:          %7.3f s\n", walk1);

  // The duplicate scan first: the process's peak working set is then its own.
  const double before = PeakMegabytes();
  const double dup = Seconds([&] { vx::RunCleanupFunction(vx::kCleanupDuplicates, roots); });
  const double peak = PeakMegabytes();
  std::wprintf(L"duplicate scan:     %7.3f s, %llu entries in groups, %llu marked\n", dup,
               static_cast<unsigned long long>(vx::g_result.size()),
               static_cast<unsigned long long>(CountMarked()));
  std::wprintf(L"peak working set:   %7.1f MB after the duplicate scan (%.1f MB before it)\n",
               peak, before);

  // Where the time goes: the same walk with the same settings, handing every
  // file it takes to a visitor that only counts (no result entries, no lookups).
  long long taken = 0;
  auto counter = [&taken](const std::wstring&, const vx::FoundEntry&) { ++taken; };
  const double dupWalk = Seconds([&] { vx::ScanCleanupRoots(roots, counter); });
  std::wprintf(L"  of which the walk: %7.3f s (%lld files taken, counted only)\n", dupWalk, taken);

  const double files =
      Seconds([&] { vx::RunCleanupFunction(vx::kCleanupUnnecessaryFiles, roots); });
  std::wprintf(L"unnecessary files:  %7.3f s, %llu entries\n", files,
               static_cast<unsigned long long>(vx::g_result.size()));
  taken = 0;
  const double filesWalk = Seconds([&] { vx::ScanCleanupRoots(roots, counter); });
  std::wprintf(L"  of which the walk: %7.3f s (%lld files taken, counted only)\n", filesWalk,
               taken);

  WalkCount c2;
  const double walk2 = Seconds([&] { BareWalk(tree, c2); });
  std::wprintf(L"bare walk again:    %7.3f s\n", walk2);

  // The limit is the faster of the two walks around the scans.
  const double limit = walk1 < walk2 ? walk1 : walk2;
  std::wprintf(L"ratio unnecessary-file scan / bare walk: %.2f (target <= 1.3)\n",
               files / limit);
  std::wprintf(L"ratio duplicate scan / bare walk:        %.2f (target <= 1.3)\n", dup / limit);
  std::wprintf(L"peak memory of the duplicate scan:       %.1f MB (target < 100)\n", peak);
  vx::ClearResult();
  vx::SetUi(nullptr);
  return 0;
}
