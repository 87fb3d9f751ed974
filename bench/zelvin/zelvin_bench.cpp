// Speed and memory of the installation scanner's two steps against the limits
// the platform sets, measured in the same run:
//   1. step 1 on the tree plus the registry keys of the shipped options
//      (HKEY_LOCAL_MACHINE\SOFTWARE, HKEY_CURRENT_USER\Software) against a bare
//      FindFirstFileExW walk of the tree plus a bare RegEnumKeyExW/RegEnumValueW
//      walk of the same keys;
//   2. step 2 after an "installation" (files in one flat directory, directories,
//      registry values) against the bare walks of the installed state, at two
//      sizes (the second twice the first), with the comparison and writing
//      measured on their own from the same data;
//   3. (--memory, a process of its own) the peak working set of a step on a
//      generated listing of 1,000,000 entries.
//
//   zelvin_bench.exe <tree>            e.g. C:\benchtree (bench/gentree.py)
//   zelvin_bench.exe --memory [n]      n entries (default 1,000,000)
//   zelvin_bench.exe --compare         the comparison and writing alone (both sizes)
// Always ends with exit code 0: a measurement, not a test.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/barewalk.h"
#include "common/filebytes.h"
#include "common/profile.h"
#include "zelvin/compare.h"
#include "zelvin/listing.h"
#include "zelvin/options.h"
#include "zelvin/regtext.h"
#include "zelvin/scan.h"

namespace {

using namespace vx::zelvin;

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename... A>
void Say(const char* fmt, A... a) {
  std::printf(fmt, a...);
  std::fflush(stdout);
}

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
  return static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// Files and directories listed, as the scanner lists them.
long long BareWalk(const std::wstring& dir) {
  long long files = 0;
  const long long dirs = bench::BareWalk(dir, [&](const WIN32_FIND_DATAW&) { ++files; });
  return files + dirs;
}

// The least a registry walk has to do: every key opened once below its
// parent, its subkeys and its values with their data enumerated.
long long BareRegWalk(HKEY parent, const std::wstring& sub) {
  HKEY h;
  if (::RegOpenKeyExW(parent, sub.empty() ? nullptr : sub.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return 0;
  wchar_t name[512];
  BYTE data[4096];
  std::vector<std::wstring> subs;
  long long n = 1;
  for (DWORD i = 0;; ++i) {
    DWORD len = 512;
    if (::RegEnumKeyExW(h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subs.emplace_back(name, len);
  }
  for (DWORD i = 0;; ++i) {
    DWORD len = 512, size = sizeof data, type;
    const LONG r = ::RegEnumValueW(h, i, name, &len, nullptr, &type, data, &size);
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) break;  // also a key that cannot be enumerated (Perflib\009)
    ++n;
  }
  for (const auto& s : subs) n += BareRegWalk(h, s);
  ::RegCloseKey(h);
  return n;
}

class QuietHost : public ScanHost {
 public:
  void Status(const std::wstring&) override {}
  void Progress(const std::wstring&) override {}
  void Pump() override {}
  void Message(const std::wstring& text, const std::wstring&, bool) override {
    std::fwprintf(stderr, L"Meldung: %ls\n", text.c_str());
  }
  void ScanInfoChanged() override {}
  void SetBusy(bool) override {}
};

const wchar_t kBenchKey[] = L"Software\\ZelvinBench";

struct Bench {
  std::wstring tree;
  ZelvinPaths paths;
  QuietHost host;

  double BareBoth(long long* entries = nullptr) {
    long long n = 0;
    const double t = Seconds([&] {
      n += BareWalk(paths.WindowsDir);
      n += BareWalk(tree);
      n += BareRegWalk(HKEY_LOCAL_MACHINE, L"SOFTWARE");
      n += BareRegWalk(HKEY_CURRENT_USER, L"Software");
    });
    if (entries) *entries = n;
    return t;
  }
  double Step() {
    Scanner s(paths, host);
    return Seconds([&] {
      s.StartScan(L"Benchmark");
      if (s.Step() == 2) s.ListResult();
    });
  }
  void Reset() {
    for (const auto* d : {&paths.ScanDir, &paths.DriveDir, &paths.CopyDir}) {
      WIN32_FIND_DATAW fd;
      HANDLE h = ::FindFirstFileW((*d + L"*").c_str(), &fd);
      if (h == INVALID_HANDLE_VALUE) continue;
      do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileW((*d + fd.cFileName).c_str());
      } while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
  }
  std::wstring InstallDir() const { return tree + L"\\zz_install"; }
  void Install(int files, int dirs, int values) {
    ::CreateDirectoryW(InstallDir().c_str(), nullptr);
    ::CreateDirectoryW((InstallDir() + L"\\flat").c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
      HANDLE h = ::CreateFileW((InstallDir() + L"\\flat\\datei" + std::to_wstring(i) + L".dll").c_str(),
                               GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ::CloseHandle(h);
    }
    for (int i = 0; i < dirs; ++i)
      ::CreateDirectoryW((InstallDir() + L"\\verz" + std::to_wstring(i)).c_str(), nullptr);
    for (int i = 0; i < values; ++i) {
      const std::wstring key = std::wstring(kBenchKey) + L"\\Teil" + std::to_wstring(i / 100);
      const std::wstring v = L"C:\\Programme\\Paket\\datei" + std::to_wstring(i) + L".dll";
      ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), (L"Wert" + std::to_wstring(i)).c_str(),
                        REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * 2));
    }
  }
  void Uninstall() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
    RemoveTree(InstallDir());
  }
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(dir + L"\\" + n);
        else
          ::DeleteFileW((dir + L"\\" + n).c_str());
      } while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
    ::RemoveDirectoryW(dir.c_str());
  }
};

// The comparison and writing of step 2 on their own, from generated data: a
// step-1 listing of `old` entries, the current listing with `files` new files in
// one directory and `dirs` new directories, and `values` new registry values.
double CompareAndWrite(int old, int files, int dirs, int values, const std::wstring& out) {
  Listing before, now;
  auto path = [](int i) {
    return "c:\\benchtree\\projekt" + std::to_string(i % 50) + "\\modul" + std::to_string(i % 10) +
           "\\datei" + std::to_string(i) + ".txt";
  };
  for (int i = 0; i < old; ++i) before.Add(path(i));
  for (int i = 0; i < old; ++i) now.Add(path(i));
  now.Add("c:\\benchtree\\zz_install\\");
  now.Add("c:\\benchtree\\zz_install\\flat\\");
  for (int i = 0; i < files; ++i) now.Add("c:\\benchtree\\zz_install\\flat\\datei" + std::to_string(i) + ".dll");
  for (int i = 0; i < dirs; ++i) now.Add("c:\\benchtree\\zz_install\\verz" + std::to_string(i) + "\\");
  std::string regOld;
  for (int i = 0; i < 20000; ++i)
    regOld += "1[HKEY_LOCAL_MACHINE\\SOFTWARE\\Alt" + std::to_string(i / 20) + "]\"W" + std::to_string(i) + "\"=\"x\"\r\n";
  std::string bytes;
  for (auto part : before.Parts()) bytes += part;
  before.Clear();
  return Seconds([&] {
    OldListing o;
    o.Load(std::move(bytes));
    IniDoc doc;
    DirTotals totals;
    RecordNewEntries(doc, NewEntries(o, now, nullptr), totals, nullptr);
    RegList list;
    list.Load(regOld);
    for (int i = 0; i < 20000; ++i)
      list.Match("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Alt" + std::to_string(i / 20) + "]\"W" + std::to_string(i) + "\"=\"x\"");
    for (int i = 0; i < values; ++i)
      list.Match("[HKEY_CURRENT_USER\\Software\\ZelvinBench\\Teil" + std::to_string(i / 100) + "]\"Wert" +
                 std::to_string(i) + "\"=\"C:\\Programme\\Paket\\datei" + std::to_string(i) + ".dll\"");
    doc.AppendRaw("");
    doc.AppendRaw("[RegVal]");
    for (const auto& l : list.Lines()) doc.AppendRaw(l);
    WriteWholeFile(out, doc.Serialize());
  });
}

int Memory(int n) {
  // A step on a listing of n entries: the walk's listing written (step 1), then
  // loaded again as the step-1 listing and compared with a current listing of
  // the same size that has 1,000 new entries (step 2).
  const std::wstring file = L"C:\\zbench\\_M1.tmp";
  double before = PeakMegabytes();
  auto path = [](int i) {
    return "c:\\programme\\hersteller" + std::to_string(i % 97) + "\\produkt" + std::to_string(i % 13) +
           "\\unterverzeichnis" + std::to_string(i % 7) + "\\datei" + std::to_string(i) + ".dll";
  };
  double t1 = Seconds([&] {
    Listing l;
    for (int i = 0; i < n; ++i) l.Add(path(i));
    WriteWholeFile(file, l.Parts());
  });
  double peak1 = PeakMegabytes();
  double t2 = Seconds([&] {
    Listing now;
    for (int i = 0; i < n; ++i) now.Add(path(i));
    for (int i = 0; i < 1000; ++i) now.Add("c:\\programme\\neu\\datei" + std::to_string(i) + ".dll");
    OldListing old;
    auto bytes = ReadWholeFile(file);
    old.Load(std::move(*bytes));
    IniDoc doc;
    DirTotals totals;
    RecordNewEntries(doc, NewEntries(old, now, nullptr), totals, nullptr);
    WriteWholeFile(L"C:\\zbench\\mem.mrb", doc.Serialize());
  });
  double peak2 = PeakMegabytes();
  ::DeleteFileW(file.c_str());
  ::DeleteFileW(L"C:\\zbench\\mem.mrb");
  Say("listing of %d entries: %.1f MB on disk\n", n, 0.0 + n * (path(n / 2).size() + 2) / 1048576.0);
  Say("peak working set before:        %6.1f MB\n", before);
  Say("step 1 (collect, write):        %6.1f MB  %.3f s\n", peak1, t1);
  Say("step 2 (load, compare, write):  %6.1f MB  %.3f s\n", peak2, t2);
  Say("peak memory of a step:          %6.1f MB (target < 200)\n", peak2);
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) == L"--memory")
    return Memory(argc >= 3 ? _wtoi(argv[2]) : 1000000);
  if (argc >= 2 && std::wstring(argv[1]) == L"--compare") {
    // The comparison and writing alone, at the two sizes, without the walks.
    MakeDirectories(L"C:\\zbench\\");
    double t[2];
    for (int s = 0; s < 2; ++s) {
      t[s] = CompareAndWrite(105050, 20000 << s, 500 << s, 5000 << s, L"C:\\zbench\\cmp.mrb");
      Say("%d files, %d directories, %d values: comparison and writing %.3f s\n", 20000 << s,
          500 << s, 5000 << s, t[s]);
    }
    Say("doubling the changes: x%.2f (target <= 2)\n", t[1] / t[0]);
    ::DeleteFileW(L"C:\\zbench\\cmp.mrb");
    return 0;
  }
  Bench b;
  b.tree = argc >= 2 ? argv[1] : L"C:\\benchtree";
  Say("start\n");
  b.paths.ProgramDir = L"C:\\zbench\\prog\\";
  b.paths.OptionsFile = b.paths.ProgramDir + L"Zelvin.ini";
  b.paths.WindowsDir = L"C:\\zbench\\win";
  MakeDirectories(b.paths.ProgramDir);
  MakeDirectories(b.paths.WindowsDir);
  // Working directories of their own, as the shipped Zelvin.INI has them: without
  // them the scanner works in the program directory, where Reset would delete
  // the options file itself.
  for (const wchar_t* dir : {L"ScanDir=Scans", L"DriveDir=Drive", L"CopyDir=Copy", L"SaveDir=Save"}) {
    const std::wstring kv = dir;
    vx::WriteIniString(b.paths.OptionsFile, L"Dir", kv.substr(0, kv.find(L'=')), kv.substr(kv.find(L'=') + 1));
  }
  vx::WriteIniString(b.paths.OptionsFile, L"ScanOptions", L"DrivesScanMode", L"SelectDrives");
  vx::WriteIniString(b.paths.OptionsFile, L"SelectedDrives", L"0", b.tree + L"\\");
  vx::WriteIniString(b.paths.OptionsFile, L"Registry", L"ScanKey1", L"HKEY_LOCAL_MACHINE\\SOFTWARE");
  vx::WriteIniString(b.paths.OptionsFile, L"Registry", L"ScanKey2", L"HKEY_CURRENT_USER\\Software");
  vx::FlushIni(b.paths.OptionsFile);
  Say("options written\n");
  ResolveWorkDirs(b.paths);
  b.Uninstall();
  b.Reset();
  Say("files: %.3f s\n", Seconds([&] { BareWalk(b.tree); }));
  Say("HKLM\\SOFTWARE: %.3f s\n", Seconds([&] { BareRegWalk(HKEY_LOCAL_MACHINE, L"SOFTWARE"); }));
  Say("HKCU\\Software: %.3f s\n", Seconds([&] { BareRegWalk(HKEY_CURRENT_USER, L"Software"); }));

  long long entries = 0;
  std::vector<double> bare, step1;
  for (int i = 0; i < 2; ++i) {
    bare.push_back(b.BareBoth(&entries));
    b.Reset();
    step1.push_back(b.Step());
    Say("  bare walks %.3f s, step 1 %.3f s\n", bare.back(), step1.back());
  }
  bare.push_back(b.BareBoth());
  Say("  bare walks %.3f s\n", bare.back());
  const double limit1 = Median(bare);
  Say("tree %ls and HKLM\\SOFTWARE, HKCU\\Software: %lld files, directories, keys and values\n",
      b.tree.c_str(), entries);
  Say("bare walks (files + registry): median %.3f s\n", limit1);
  Say("step 1:                        median %.3f s\n", Median(step1));
  Say("ratio step 1 / bare walks:     %.2f (target <= 1.3)\n\n", Median(step1) / limit1);

  struct Size { int files, dirs, values; } sizes[] = {{20000, 500, 5000}, {40000, 1000, 10000}};
  double extra[2] = {}, direct[2] = {};
  for (int s = 0; s < 2; ++s) {
    const Size& z = sizes[s];
    b.Reset();
    b.Step();  // step 1
    b.Install(z.files, z.dirs, z.values);
    const double walk = b.BareBoth();
    const double step2 = b.Step();
    const double walkAfter = b.BareBoth();
    const double limit = std::min(walk, walkAfter);
    extra[s] = step2 - limit;
    direct[s] = CompareAndWrite(static_cast<int>(entries), z.files, z.dirs, z.values, L"C:\\zbench\\cmp.mrb");
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    ::GetFileAttributesExW((b.paths.ScanDir + L"1.mrb").c_str(), GetFileExInfoStandard, &fa);
    Say("installation of %d files in one directory, %d directories, %d registry values\n",
                z.files, z.dirs, z.values);
    Say("  bare walks: %.3f s and %.3f s; step 2: %.3f s; result file %lu bytes\n", walk,
                walkAfter, step2, fa.nFileSizeLow);
    Say("  ratio step 2 / bare walks: %.2f (target <= 1.5)\n", step2 / limit);
    Say("  comparison and writing alone (generated data, same sizes): %.3f s\n", direct[s]);
    b.Uninstall();
  }
  Say("\ndoubling the changes: step 2 beyond its walk %.3f s -> %.3f s (x%.2f); "
              "comparison and writing alone %.3f s -> %.3f s (x%.2f; target <= 2)\n",
              extra[0], extra[1], extra[1] / std::max(extra[0], 1e-3), direct[0], direct[1],
              direct[1] / std::max(direct[0], 1e-3));
  b.Reset();
  ::DeleteFileW(L"C:\\zbench\\cmp.mrb");
  return 0;
}
