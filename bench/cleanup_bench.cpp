// Speed of the file-based cleanup scans against the limit the platform sets: a
// bare FindFirstFileExW walk over the same tree, measured in the same run.
//
//   cleanup_bench.exe <tree>            e.g. C:\benchtree (made by bench/gentree.py)
//   cleanup_bench.exe <tree> --profile  the costs the scans are made of, one by one
//
// The scans run as a user starts them from the cleanup page: RunCleanupFunction
// with the real Ui (progress window, message pump after every file), the settings
// window switched off (NoSettingsDialog) and no result window. Prints one line
// per measurement and the ratios; the exit code is 0 also when a target is
// missed (this is a measurement, not a test).
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "varnix/app/startup.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/templates.h"
#include "bench/barewalk.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/winui.h"

namespace {

struct WalkCount {
  long long files = 0;
  long long dirs = 0;
};

void BareWalk(const std::wstring& dir, WalkCount& count) {
  count.dirs += bench::BareWalk(dir, [&](const WIN32_FIND_DATAW&) { ++count.files; });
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


// A Ui that does nothing: what the scans cost without any window work.
class QuietUi : public vx::Ui {
 public:
  vx::MsgResult Message(std::wstring_view, std::wstring_view, vx::MsgIcon, vx::MsgButtons,
                        bool) override {
    return vx::MsgResult::Ok;
  }
  std::wstring InputBox(std::wstring_view, std::wstring_view, std::wstring_view) override {
    return {};
  }
  std::wstring BrowseForFolder(std::wstring_view) override { return {}; }
  bool ConfirmDelete(vx::ConfirmDeleteArgs&) override { return false; }
  void ShowTextFile(const std::wstring&, const std::wstring&, const std::wstring&) override {}
  std::wstring OpenFileDialog(const vx::FileDialogSpec&) override { return {}; }
  std::wstring SaveFileDialog(const vx::FileDialogSpec&) override { return {}; }
  void ProgressBegin(std::wstring_view, bool, const std::vector<std::wstring>&) override {}
  void ProgressUpdate(const vx::ProgressArgs&) override {}
  void ProgressHit(bool) override {}
  void ProgressClose() override {}
  void DoEvents() override {}
  void SetBusy(bool) override {}
  void Beep() override {}
  bool OpenDocument(const std::wstring&) override { return false; }
};

// The real Ui with the hit counter's drawing left out (hits only counted): what
// the scan would cost if the progress window drew its counter at a pace of its
// own instead of at every hit.
class UndrawnHitsUi : public QuietUi {
 public:
  explicit UndrawnHitsUi(vx::Ui& real) : real_(real) {}
  void ProgressBegin(std::wstring_view c, bool s, const std::vector<std::wstring>& st) override {
    real_.ProgressBegin(c, s, st);
  }
  void ProgressUpdate(const vx::ProgressArgs& a) override { real_.ProgressUpdate(a); }
  void ProgressHit(bool reset) override { hits = reset ? 0 : hits + 1; }
  void ProgressClose() override { real_.ProgressClose(); }
  void DoEvents() override { real_.DoEvents(); }
  void SetBusy(bool b) override { real_.SetBusy(b); }
  long long hits = 0;

 private:
  vx::Ui& real_;
};

// The same walk as BareWalk through the listing the rest of the program uses.
void ListerWalk(const std::wstring& dir, WalkCount& count) {
  vx::EntryLister listing(dir + L"\\*", 0x3F);
  vx::FoundEntry e;
  std::vector<std::wstring> subdirs;
  while (listing.Next(e)) {
    if (e.attributes & vx::kAttrDirectory) {
      if (e.name[0] != L'.') subdirs.push_back(e.name);
    } else {
      ++count.files;
    }
  }
  for (const auto& s : subdirs) {
    ++count.dirs;
    ListerWalk(dir + L"\\" + s, count);
  }
}

void PrintPerCall(const wchar_t* what, double seconds, size_t calls) {
  std::wprintf(L"  %-44ls %8.3f s for %6zu, %8.1f us each\n", what, seconds, calls,
               calls ? seconds * 1e6 / static_cast<double>(calls) : 0.0);
}

// The costs a scan is made of, each measured alone.
void Profile(const std::wstring& tree, vx::Ui& winUi) {
  const std::vector<std::wstring> roots{tree};
  QuietUi quiet;
  std::wprintf(L"profile:\n");

  // The count is known only after the run: each time is taken before it is printed.
  WalkCount bare, lister;
  double t = Seconds([&] { BareWalk(tree, bare); });
  PrintPerCall(L"bare walk (FindFirstFileExW basic)", t, static_cast<size_t>(bare.files));
  t = Seconds([&] { ListerWalk(tree, lister); });
  PrintPerCall(L"walk through EntryLister", t, static_cast<size_t>(lister.files));

  // The files the unnecessary-file scan takes, collected once.
  vx::g_run.FunctionState = vx::kStateUnnecessaryFiles;
  vx::g_templateTypes = {L"$$$", L"ARC", L"ARJ", L"BAK", L"BAT", L"CHK", L"CNT",
                         L"GID", L"ICE", L"ICO", L"LHA", L"LZH", L"OLD", L"PAK",
                         L"SCR", L"SIK", L"TMP", L"WAV", L"ZIP"};
  std::vector<std::pair<std::wstring, vx::FoundEntry>> taken;
  auto collect = [&taken](const std::wstring& d, const vx::FoundEntry& f) {
    taken.emplace_back(d, f);
  };
  vx::SetUi(&quiet);
  t = Seconds([&] { vx::ScanCleanupRoots(roots, collect); });
  PrintPerCall(L"cleanup walk, quiet Ui, unnecessary files", t, taken.size());
  vx::SetUi(&winUi);
  size_t n = 0;
  auto count = [&n](const std::wstring&, const vx::FoundEntry&) { ++n; };
  t = Seconds([&] { vx::ScanCleanupRoots(roots, count); });
  PrintPerCall(L"cleanup walk, real Ui, unnecessary files", t, n);
  winUi.ProgressClose();

  // Window work per call, with the progress window open.
  vx::ProgressArgs args;
  args.text = L"Durchsuche Verzeichnis:\r\nC:\\x";
  args.stopEnabled = 1;
  winUi.ProgressUpdate(args);
  const size_t kCalls = 5000;
  PrintPerCall(L"DoEvents", Seconds([&] {
                 for (size_t i = 0; i < kCalls; ++i) winUi.DoEvents();
               }),
               kCalls);
  PrintPerCall(L"ProgressHit", Seconds([&] {
                 for (size_t i = 0; i < kCalls; ++i) winUi.ProgressHit(false);
               }),
               kCalls);
  PrintPerCall(L"ProgressUpdate", Seconds([&] {
                 for (size_t i = 0; i < kCalls; ++i) {
                   args.text = L"Durchsuche Verzeichnis:\r\nC:\\x" + std::to_wstring(i);
                   winUi.ProgressUpdate(args);
                 }
               }),
               kCalls);
  winUi.ProgressClose();

  // AddEntry and the lookups it makes, for the files taken above.
  vx::SetUi(&quiet);
  vx::ClearResult();
  PrintPerCall(L"AddEntry, quiet Ui", Seconds([&] {
                 for (const auto& [d, f] : taken) vx::AddFileEntry(d, f);
               }),
               taken.size());
  vx::ClearResult();
  std::vector<std::wstring> full;
  for (const auto& [d, f] : taken) full.push_back(d + L"\\" + f.name);
  PrintPerCall(L"  FileExists", Seconds([&] {
                 for (const auto& p : full) vx::FileExists(p);
               }),
               full.size());
  PrintPerCall(L"  TypeDescription", Seconds([&] {
                 for (const auto& p : full) vx::TypeDescription(p);
               }),
               full.size());
  PrintPerCall(L"  FileTypeName", Seconds([&] {
                 for (const auto& p : full) vx::FileTypeName(p);
               }),
               full.size());
  PrintPerCall(L"  IsOnSearchPath", Seconds([&] {
                 for (const auto& p : full) vx::IsOnSearchPath(p);
               }),
               full.size());
  PrintPerCall(L"  AllocatedSize (size known)", Seconds([&] {
                 for (size_t i = 0; i < full.size(); ++i) {
                   std::int64_t size = taken[i].second.size ? taken[i].second.size : 1;
                   vx::AllocatedSize(full[i], size);
                 }
               }),
               full.size());
  PrintPerCall(L"  FileLength via AllocatedSize(0)", Seconds([&] {
                 for (const auto& p : full) vx::AllocatedSize(p);
               }),
               full.size());

  // The duplicate scan's completion: libraries with version resources.
  vx::g_run.FunctionState = vx::kStateDuplicates;
  vx::g_templateTypes = {L"DLL"};
  std::vector<std::wstring> libraries;
  vx::ScanCleanupRoots(roots, [&libraries](const std::wstring& d, const vx::FoundEntry& f) {
    if (f.name.rfind(L"gemeinsam", 0) == 0) libraries.push_back(d + L"\\" + f.name);
  });
  t = Seconds([&] {
    for (const auto& p : libraries) vx::FileVersionText(p);
  });
  PrintPerCall(L"  FileVersionText (shared libraries)", t, libraries.size());
  t = Seconds([&] {
    for (const auto& p : libraries) vx::LibraryVersionText(p);
  });
  PrintPerCall(L"  LibraryVersionText (shared libraries)", t, libraries.size());
  vx::SetUi(&winUi);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: cleanup_bench.exe <tree>\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // each line as soon as it is measured
  const std::wstring tree = argv[1];
  vx::InitProcessValues(ExeDir());
  vx::g_settings.NoSettingsDialog = 1;
  // The lists are measured, not shown: no result window opens.
  vx::SetCleanupResultWindow([](const std::wstring&) {});
  vx::WinUi ui;
  vx::SetUi(&ui);
  const std::vector<std::wstring> roots{tree};
  const bool profile = argc > 2 && std::wstring(argv[2]) == L"--profile";

  WalkCount warm;
  BareWalk(tree, warm);  // fills the file system's caches for every run below
  std::wprintf(L"tree: %ls, %lld files in %lld directories\n", tree.c_str(), warm.files,
               warm.dirs);
  if (profile) {
    Profile(tree, ui);
    vx::SetUi(nullptr);
    return 0;
  }

  WalkCount c1;
  const double walk1 = Seconds([&] { BareWalk(tree, c1); });
  std::wprintf(L"bare walk:          %7.3f s\n", walk1);

  // The shell's first type-name answer loads and starts its machinery once per
  // process; that cost does not grow with the tree, so it is paid (and shown)
  // here rather than inside whichever scan happens to run first.
  const double shellStart = Seconds([&] { vx::TypeDescription(ExeDir() + L"\\cleanup_bench.exe"); });
  std::wprintf(L"shell start:        %7.3f s (first type name of the process)\n", shellStart);

  // The duplicate scan first: the process's peak working set is then its own.
  const double before = PeakMegabytes();
  const double dup = Seconds([&] { vx::RunCleanupFunction(vx::kCleanupDuplicates, roots); });
  const double peak = PeakMegabytes();
  std::wprintf(L"duplicate scan:     %7.3f s, %llu entries in groups, %llu marked\n", dup,
               static_cast<unsigned long long>(vx::g_result.size()),
               static_cast<unsigned long long>(CountMarked()));
  std::wprintf(L"peak working set:   %7.1f MB after the duplicate scan (%.1f MB before it)\n",
               peak, before);

  // Completing the entries again (size, type name, version: the same lookups
  // as the scan's own completion, with its progress bar).
  const double complete = Seconds([] { vx::CompleteEntries(); });
  std::wprintf(L"  of which completing:  %7.3f s (measured again on the result)\n", complete);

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

  // Both scans once more with the hit counter not drawn (see UndrawnHitsUi).
  UndrawnHitsUi undrawn(ui);
  vx::SetUi(&undrawn);
  const double dupUndrawn =
      Seconds([&] { vx::RunCleanupFunction(vx::kCleanupDuplicates, roots); });
  const long long dupHits = undrawn.hits;
  undrawn.hits = 0;
  const double filesUndrawn =
      Seconds([&] { vx::RunCleanupFunction(vx::kCleanupUnnecessaryFiles, roots); });
  vx::SetUi(&ui);
  std::wprintf(L"hit counter not drawn: duplicates %7.3f s (%lld hits), unnecessary files "
               L"%7.3f s (%lld hits)\n",
               dupUndrawn, dupHits, filesUndrawn, undrawn.hits);

  WalkCount c2;
  const double walk2 = Seconds([&] { BareWalk(tree, c2); });
  std::wprintf(L"bare walk again:    %7.3f s\n", walk2);

  // The limit is the faster of the two walks around the scans.
  const double limit = walk1 < walk2 ? walk1 : walk2;
  std::wprintf(L"ratio unnecessary-file scan / bare walk: %.2f (target <= 1.3)\n",
               files / limit);
  std::wprintf(L"ratio duplicate scan / bare walk:        %.2f (target <= 1.3)\n", dup / limit);
  std::wprintf(L"ratios with the hit counter not drawn:    %.2f (unnecessary files), %.2f "
               L"(duplicates)\n",
               filesUndrawn / limit, dupUndrawn / limit);
  std::wprintf(L"peak memory of the duplicate scan:       %.1f MB (target < 100)\n", peak);
  vx::ClearResult();
  vx::SetUi(nullptr);
  return 0;
}
