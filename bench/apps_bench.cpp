// Speed of the application scan and of the registry search against the limits
// the platform sets, each measured in the same run:
//   - SearchRegistryFor over HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and
//     HKEY_CURRENT_USER against a bare walk of the same keys that reads every
//     value (RegEnumKeyExW + RegEnumValueW, each key opened once);
//   - the whole application scan (delete, directory) of a test application in
//     the benchmark tree against a bare FindFirstFileExW walk of the same tree.
//     The tree gets an application directory and copies of real programs and
//     libraries of the system directory (apps_bench makes them on its first
//     run), so that the scan reads real import tables; it prints how many files
//     the import reader opened (each program at most once per scan).
//
//   apps_bench.exe <tree>     e.g. C:\benchtree (made by bench/gentree.py)
//
// The scans run with the real windows (progress window, message pump). The
// exit code is 0 also when a target is missed (a measurement, not a test).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "varnix/app/startup.h"
#include "bench/barewalk.h"
#include "varnix/apps/appscan.h"
#include "varnix/apps/imports.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/result/resultlist.h"
#include "common/textlines.h"
#include "varnix/apps/shelllink.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/winui.h"

namespace {

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct WalkCount {
  long long files = 0, dirs = 0, programs = 0;
};

bool IsProgram(const wchar_t* name) {
  const wchar_t* dot = wcsrchr(name, L'.');
  if (!dot) return false;
  for (const wchar_t* e : {L".exe", L".dll", L".drv", L".vbx", L".ocx", L".cpl", L".scr"})
    if (_wcsicmp(dot, e) == 0) return true;
  return false;
}

void BareWalk(const std::wstring& dir, WalkCount& count) {
  count.dirs += bench::BareWalk(dir, [&](const WIN32_FIND_DATAW& fd) {
    ++count.files;
    if (IsProgram(fd.cFileName)) ++count.programs;
  });
}

// Every key below the root opened once, every value read with its data.
void BareRegWalk(HKEY key, long long& keys, long long& values, bool machine, const std::wstring& path) {
  wchar_t name[300];
  static std::vector<wchar_t> valueName(16385);
  static std::vector<BYTE> data(4096);
  for (DWORD i = 0;; ++i) {
    DWORD len = 300;
    if (::RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring sub = path.empty() ? std::wstring(name) : path + L"\\" + name;
    if (machine && _wcsnicmp(sub.c_str(), L"SOFTWARE\\CLASSES\\", 17) == 0) continue;
    HKEY child;
    if (::RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    ++keys;
    for (DWORD v = 0;; ++v) {
      DWORD nameLen = 16385, type = 0, size = static_cast<DWORD>(data.size());
      const LONG rc = ::RegEnumValueW(child, v, valueName.data(), &nameLen, nullptr, &type,
                                      data.data(), &size);
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) break;
      ++values;
    }
    BareRegWalk(child, keys, values, machine, sub);
    ::RegCloseKey(child);
  }
}

double BareRegistry(long long& keys, long long& values) {
  keys = values = 0;
  return Seconds([&] {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      BareRegWalk(root, keys, values, root == HKEY_LOCAL_MACHINE, L"");
  });
}

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH];
  std::wstring p(buf, ::GetModuleFileNameW(nullptr, buf, MAX_PATH));
  return p.substr(0, p.find_last_of(L'\\'));
}

// The test application and the copies of real programs, made once.
void MakeApplication(const std::wstring& tree, std::wstring& appDir) {
  const std::wstring base = tree + L"\\AppsBench";
  appDir = base + L"\\Testanwendung";
  if (vx::DirExists(appDir)) return;
  ::CreateDirectoryW(base.c_str(), nullptr);
  ::CreateDirectoryW(appDir.c_str(), nullptr);
  const std::wstring sys = vx::g_sys.SystemDir;
  // The application: a real program and its libraries of the system directory.
  for (const wchar_t* f : {L"notepad.exe", L"winemine.exe"})
    ::CopyFileW((sys + L"\\" + f).c_str(), (appDir + L"\\" + f).c_str(), FALSE);
  // Other applications: copies of the system directory's programs, spread
  // over folders of 50.
  vx::EntryLister files(sys + L"\\*.*", vx::kFilesOnly);
  vx::FoundEntry e;
  int n = 0;
  std::wstring folder;
  while (files.Next(e)) {
    if (!IsProgram(e.name.c_str())) continue;
    if (n % 50 == 0) {
      folder = base + L"\\Andere" + std::to_wstring(n / 50);
      ::CreateDirectoryW(folder.c_str(), nullptr);
    }
    ::CopyFileW((sys + L"\\" + e.name).c_str(), (folder + L"\\" + e.name).c_str(), FALSE);
    ++n;
  }
}


bool HasExt(const wchar_t* name, std::initializer_list<const wchar_t*> exts) {
  const wchar_t* dot = wcsrchr(name, L'.');
  if (!dot) return false;
  for (const wchar_t* e : exts)
    if (_wcsicmp(dot + 1, e) == 0) return true;
  return false;
}

// The walk as the reference scan lists: every directory once through the
// shell's EntryLister (files and directories).
void ListerWalk(const std::wstring& dir, long long& files) {
  std::vector<std::wstring> subdirs;
  vx::EntryLister lister(dir + L"\\*", vx::kFilesOnly | vx::kAttrDirectory);
  vx::FoundEntry e;
  while (lister.Next(e)) {
    if (e.attributes & vx::kAttrDirectory) {
      if (!e.name.starts_with(L".")) subdirs.push_back(e.name);
    } else {
      ++files;
    }
  }
  lister.Close();
  for (const auto& s : subdirs) ListerWalk(dir + L"\\" + s, files);
}

// The parts of the scan one by one, each over the files of the tree the scan
// handles that way.
void Parts(const std::wstring& tree, const std::wstring& app, double walkLimit) {
  std::vector<std::wstring> texts, links, programs, dirs;
  bench::BareWalk(tree, [&](const WIN32_FIND_DATAW&) {});
  std::function<void(const std::wstring&)> collect = [&](const std::wstring& dir) {
    dirs.push_back(dir);
    std::vector<std::wstring> sub;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      const std::wstring path = dir + L"\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (fd.cFileName[0] != L'.') sub.push_back(path);
      } else if (HasExt(fd.cFileName, {L"ini", L"bat", L"log", L"vbp", L"vbg"})) {
        texts.push_back(path);
      } else if (HasExt(fd.cFileName, {L"lnk", L"pif"})) {
        links.push_back(path);
      } else if (IsProgram(fd.cFileName)) {
        programs.push_back(path);
      }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    for (const auto& s : sub) collect(s);
  };
  collect(tree);
  std::wprintf(L"parts of the scan (bare walk %.3f s):\n", walkLimit);

  long long files = 0;
  const double lister = Seconds([&] { ListerWalk(tree, files); });
  std::wprintf(L"  walk through EntryLister:      %7.3f s (%lld files)\n", lister, files);
  const double excl = Seconds([&] {
    for (const auto& d : dirs) vx::IsNotExcludedPath(d);
  });
  std::wprintf(L"  exclusion test per directory:  %7.3f s (%zu directories)\n", excl, dirs.size());
  const double text = Seconds([&] {
    bool ok = false;
    for (const auto& t : texts) vx::TextLines(t, ok);
  });
  std::wprintf(L"  reading the text files whole:  %7.3f s (%zu files)\n", text, texts.size());
  const double link = Seconds([&] {
    for (const auto& l : links) vx::LinkReferenceTo(l);
  });
  std::wprintf(L"  reading the shortcuts:         %7.3f s (%zu files)\n", link, links.size());
  size_t real = 0;
  const double imports = Seconds([&] {
    for (const auto& p : programs)
      real += vx::ReadImportList(p, true).status == vx::ImportStatus::Read ? 1 : 0;
  });
  std::wprintf(L"  imports of every program:      %7.3f s (%zu files, %zu PE/NE; %.0f us a file)\n",
               imports, programs.size(), real, programs.empty() ? 0.0 : imports * 1e6 / programs.size());

  // Everything but the reference walk: the same scan with an empty tree to walk.
  const std::wstring empty = tree + L"\\..\\appsbench_empty";
  ::CreateDirectoryW(empty.c_str(), nullptr);
  vx::g_referenceRoots = {empty};
  const double before = Seconds([] { vx::ScanApplication(); });
  std::wprintf(L"  scan without the reference walk: %5.3f s (%zu entries)\n", before, vx::g_result.size());
  vx::g_referenceRoots = {tree};
  (void)app;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: apps_bench.exe <tree>\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring tree = argv[1];
  vx::InitProcessValues(ExeDir());
  vx::WinUi ui;
  vx::SetUi(&ui);

  // ---- registry ---------------------------------------------------------------
  long long keys = 0, values = 0;
  BareRegistry(keys, values);  // warm
  const double reg1 = BareRegistry(keys, values);
  std::wprintf(L"bare registry walk:   %7.3f s (%lld keys, %lld values)\n", reg1, keys, values);
  const std::wstring searched = L"C:\\Programme\\Gibt es nicht";
  const double search = Seconds([&] { vx::SearchRegistryFor(searched, 0); });
  std::wprintf(L"SearchRegistryFor:    %7.3f s (%zu entries)\n", search, vx::g_result.size());
  const double reg2 = BareRegistry(keys, values);
  std::wprintf(L"bare registry again:  %7.3f s\n", reg2);
  const double regLimit = reg1 < reg2 ? reg1 : reg2;

  // ---- application scan ---------------------------------------------------------
  std::wstring app;
  MakeApplication(tree, app);
  WalkCount warm;
  BareWalk(tree, warm);
  std::wprintf(L"tree: %ls, %lld files (%lld programs) in %lld directories\n", tree.c_str(),
               warm.files, warm.programs, warm.dirs);
  WalkCount c1;
  const double walk1 = Seconds([&] { BareWalk(tree, c1); });
  std::wprintf(L"bare walk:            %7.3f s\n", walk1);

  vx::g_referenceRoots = {tree};
  vx::g_run.FunctionState = 0;
  vx::g_run.CurrentFunctionTitle = L"löschen";
  vx::g_run.TargetPath = app;
  vx::g_run.TargetIsDirectory = true;
  const long long readBefore = vx::ImportFilesRead();
  const double scan = Seconds([] { vx::ScanApplication(); });
  const long long read = vx::ImportFilesRead() - readBefore;
  size_t libraries = 0;
  for (const auto& e : vx::g_result) libraries += e.Kind == vx::kKindLibrary ? 1 : 0;
  std::wprintf(L"application scan:     %7.3f s (%zu entries, %zu libraries; %lld files read "
               L"for imports, %lld programs in the tree)\n",
               scan, vx::g_result.size(), libraries, read, warm.programs);
  WalkCount c2;
  const double walk2 = Seconds([&] { BareWalk(tree, c2); });
  std::wprintf(L"bare walk again:      %7.3f s\n", walk2);
  const double walkLimit = walk1 < walk2 ? walk1 : walk2;
  // A second sample of the scan in the same run (the machine is shared).
  const double scan2 = Seconds([] { vx::ScanApplication(); });
  std::wprintf(L"application scan again: %5.3f s (%zu entries)\n", scan2, vx::g_result.size());

  std::wprintf(L"ratio SearchRegistryFor / bare registry walk: %.2f (target <= 1.3)\n",
               search / regLimit);
  std::wprintf(L"ratio application scan / bare walk:           %.2f (target <= 2), again %.2f\n",
               scan / walkLimit, scan2 / walkLimit);
  if (argc > 2 && std::wstring(argv[2]) == L"--parts") Parts(tree, app, walkLimit);
  vx::ClearResult();
  vx::SetUi(nullptr);
  return 0;
}
