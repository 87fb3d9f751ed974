// "&Unterverzeichnisse scannen" of the directory-usage window (all levels) over
// the benchmark tree, against the bare walk measured in the same run: the scan
// may take at most 1.3 times the faster of two bare walks.
//   info_bench.exe C:\benchtree
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/barewalk.h"
#include "varnix/info/dirusage.h"
#include "varnix/shell/fsquery.h"

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

template <typename F>
double Timed(F&& f) {
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  f();
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: info_bench <tree>\n");
    return 2;
  }
  const std::wstring tree = argv[1];
  long long files = 0;
  auto bare = [&] {
    files = 0;
    bench::BareWalk(tree, [&](const WIN32_FIND_DATAW&) { ++files; });
  };
  bare();  // warm the caches
  const double bare1 = Timed(bare);
  vx::DirectoryUsageScan scan(vx::ClusterSize(tree));
  const double usage = Timed([&] { scan.ScanSubDirs(tree + L"\\", 0); });
  const double bare2 = Timed(bare);
  const double limit = bare1 < bare2 ? bare1 : bare2;
  std::wprintf(L"files %lld (usage scan: %lld files, %lld directories, %zu rows)\n", files,
               static_cast<long long>(scan.Totals().files),
               static_cast<long long>(scan.Totals().directories), scan.Rows().size());
  std::wprintf(L"bare walk      %.3f s / %.3f s\n", bare1, bare2);
  std::wprintf(L"usage scan     %.3f s   ratio %.2f (limit 1.30)\n", usage, usage / limit);
  return usage / limit <= 1.3 && scan.Totals().files == files ? 0 : 1;
}
