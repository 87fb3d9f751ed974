// Speed of "System aufräumen" and "Schriftarten aufräumen" against the reads
// they rest on, measured in the same run:
//   shortcut phase   vs  bare walk of the Start menu and desktop + loading each
//                        shortcut through the shell's link object + one
//                        attribute query for its target
//   INI phases       vs  reading WIN.INI and each INI file once + one attribute
//                        query per path they name
//   driver phase     vs  reading WIN.INI and SYSTEM.INI + a bare walk of the
//                        registry (RegEnumKeyExW / RegEnumValueW, every value's
//                        data) over the three roots the check walks
//   font scan        vs  bare walk of the font tree + reading each file once
//
//   system_bench.exe <profile> <fonts> [<tree>]
// <profile> is made here on the first run (a Windows directory with WIN.INI,
// SYSTEM.INI, INI files and drivers, a Start menu and desktop of shortcuts to
// files of <tree>, a third of them to files that are gone); <fonts> holds the
// font files (bench/system_run copies Debian's there). The registry is the
// prefix's own; the check only reads it. Exit code 0 also when a target is
// missed: this is a measurement, not a test.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/barewalk.h"
#include "common/filebytes.h"
#include "common/text.h"
#include "common/textlines.h"
#include "varnix/app/startup.h"
#include "varnix/apps/linksearch.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/fonts.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui/winui.h"
#include "varnix/system/syscheck.h"

namespace {

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH];
  std::wstring p(buf, ::GetModuleFileNameW(nullptr, buf, MAX_PATH));
  return p.substr(0, p.find_last_of(L'\\'));
}

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(h);
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Files of the tree to point at (the first few hundred the walk meets).
std::vector<std::wstring> SomeFiles(const std::wstring& tree, size_t count) {
  std::vector<std::wstring> out;
  std::vector<std::wstring> dirs{tree};
  while (!dirs.empty() && out.size() < count) {
    const std::wstring dir = dirs.back();
    dirs.pop_back();
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (fd.cFileName[0] == L'.') continue;
      const std::wstring p = dir + L"\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        dirs.push_back(p);
      else if (out.size() < count)
        out.push_back(p);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
  return out;
}

// The profile: 200 Start-menu folders of 10 shortcuts, 100 INI files of 40
// lines, a WIN.INI of 100 sections, 100 drivers named by half of SYSTEM.INI.
void MakeProfile(const std::wstring& root, const std::wstring& tree) {
  const std::wstring done = root + L"\\profile.done";
  if (::GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  const std::vector<std::wstring> targets = SomeFiles(tree, 500);
  auto target = [&](size_t i) {
    const std::wstring& t = targets.empty() ? tree : targets[i % targets.size()];
    return i % 3 == 0 ? t + L".weg" : t;  // a third are gone
  };
  for (const std::wstring* d : {&vx::g_sys.WindowsDir, &vx::g_sys.SystemDir, &vx::g_sys.FontsDir,
                                &vx::g_sys.DesktopDir, &vx::g_sys.StartMenuDir})
    ::SHCreateDirectoryExW(nullptr, d->c_str(), nullptr);
  for (size_t f = 0; f < 200; ++f) {
    const std::wstring folder =
        vx::g_sys.StartMenuDir + L"\\Programme\\Gruppe" + std::to_wstring(f);
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    for (size_t l = 0; l < 10; ++l)
      vx::CreateLink(folder + L"\\Link" + std::to_wstring(l) + L".lnk", target(f * 10 + l), L"",
                     L"", L"");
  }
  for (size_t l = 0; l < 50; ++l)
    vx::CreateLink(vx::g_sys.DesktopDir + L"\\Desk" + std::to_wstring(l) + L".lnk", target(l), L"",
                   L"", L"");
  std::string win = "[windows]\r\nload=\r\n";
  for (size_t s = 0; s < 100; ++s) {
    win += "[Programm" + std::to_string(s) + "]\r\n";
    for (size_t k = 0; k < 5; ++k)
      win += "Pfad" + std::to_string(k) + "=" + Narrow(target(s * 5 + k + 1)) + "\r\n";
  }
  WriteText(vx::g_sys.WindowsDir + L"\\WIN.INI", win);
  std::string sys = "[boot]\r\n";
  for (size_t d = 0; d < 100; ++d) {
    WriteText(vx::g_sys.SystemDir + L"\\TREIB" + std::to_wstring(d) + L".DRV", "drv");
    if (d % 2 == 0) sys += "device" + std::to_string(d) + "=treib" + std::to_string(d) + ".drv\r\n";
  }
  WriteText(vx::g_sys.WindowsDir + L"\\SYSTEM.INI", sys);
  for (size_t n = 0; n < 100; ++n) {
    std::string ini = "[Einstellungen]\r\n";
    for (size_t k = 0; k < 40; ++k)
      ini += "Wert" + std::to_string(k) + "=" + Narrow(target(n * 40 + k + 3 * (n % 2))) + "\r\n";
    WriteText(vx::g_sys.WindowsDir + L"\\PROG" + std::to_wstring(n) + L".INI", ini);
  }
  WriteText(done, "");
}

// ---- the reads the phases rest on --------------------------------------------------

size_t ReadLinks() {
  size_t n = 0;
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return 0;
  IPersistFile* file = nullptr;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  for (const std::wstring* root : {&vx::g_sys.StartMenuDir, &vx::g_sys.DesktopDir}) {
    // Directories are listed as the bare walk lists them; each shortcut is loaded.
    std::vector<std::wstring> dirs{*root};
    while (!dirs.empty()) {
      const std::wstring dir = dirs.back();
      dirs.pop_back();
      WIN32_FIND_DATAW fd;
      HANDLE h = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
      if (h == INVALID_HANDLE_VALUE) continue;
      do {
        if (fd.cFileName[0] == L'.') continue;
        const std::wstring p = dir + L"\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          dirs.push_back(p);
        } else if (file && SUCCEEDED(file->Load(p.c_str(), STGM_READ))) {
          wchar_t target[MAX_PATH] = {};
          link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
          ::GetFileAttributesW(target);
          ++n;
        }
      } while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
  }
  if (file) file->Release();
  link->Release();
  return n;
}

size_t ReadIniFiles() {
  size_t paths = 0;
  std::vector<std::wstring> files{L"WIN.INI"};
  bench::BareWalk(vx::g_sys.WindowsDir, [&](const WIN32_FIND_DATAW& fd) {
    if (vx::EndsWithNoCase(fd.cFileName, L".INI") && !vx::EqualsNoCase(fd.cFileName, L"WIN.INI") &&
        !vx::EqualsNoCase(fd.cFileName, L"SYSTEM.INI"))
      files.push_back(fd.cFileName);
  });
  for (const std::wstring& f : files) {
    bool ok = false;
    for (const std::wstring& line : vx::TextLines(vx::JoinPath(vx::g_sys.WindowsDir, f), ok)) {
      const size_t eq = line.find(L'=');
      if (eq == std::wstring::npos || line.find(L":\\") == std::wstring::npos) continue;
      ::GetFileAttributesW(line.substr(eq + 1).c_str());
      ++paths;
    }
  }
  return paths;
}

long long RegistryWalk(HKEY key) {
  long long keys = 1;
  wchar_t name[256];
  std::vector<BYTE> data(4096);
  for (DWORD i = 0;; ++i) {
    DWORD nameLen = 256, dataLen = static_cast<DWORD>(data.size()), type = 0;
    const LONG r = ::RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data.data(), &dataLen);
    if (r == ERROR_MORE_DATA) {
      data.resize(dataLen + 2);
      --i;
      continue;
    }
    if (r != ERROR_SUCCESS) break;
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLen = 256;
    if (::RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY sub = nullptr;
    if (::RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      keys += RegistryWalk(sub);
      ::RegCloseKey(sub);
    }
  }
  return keys;
}

size_t ReadFonts(const std::wstring& fonts) {
  size_t n = 0;
  bench::BareWalk(fonts, [&](const WIN32_FIND_DATAW& fd) {
    if (vx::ReadBytes(fonts + L"\\" + fd.cFileName)) ++n;
  });
  return n;
}


// The shortcut walk's parts one by one over the same folders and shortcuts.
void ShortcutParts() {
  std::vector<std::wstring> folders, links;
  for (const std::wstring* root : {&vx::g_sys.StartMenuDir, &vx::g_sys.DesktopDir}) {
    folders.push_back(*root);
    for (size_t i = folders.size() - 1; i < folders.size(); ++i) {
      std::vector<std::wstring> sub;
      vx::ListSubdirectories(folders[i], sub, vx::kAllSubdirs);
      for (const auto& s : sub) folders.push_back(folders[i] + L"\\" + s);
    }
  }
  const double listings = Seconds([&] {
    for (const auto& f : folders) {
      std::vector<std::wstring> files, sub;
      vx::ListFolder(f, files, vx::kKeepCase, {L"lnk", L"pif"}, &sub, vx::kAllSubdirs);
    }
  });
  const double bare = Seconds([&] {
    for (const auto& f : folders) {
      WIN32_FIND_DATAW fd;
      HANDLE h = ::FindFirstFileExW((f + L"\\*").c_str(), FindExInfoBasic, &fd,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
      if (h == INVALID_HANDLE_VALUE) continue;
      while (::FindNextFileW(h, &fd)) {
      }
      ::FindClose(h);
    }
  });
  for (const auto& f : folders) {
    std::vector<std::wstring> files;
    vx::ListFilesByExtension(f, files, vx::kKeepCase, {L"lnk", L"pif"});
    for (const auto& n : files) links.push_back(f + L"\\" + n);
  }
  std::wprintf(L"             parts: %zu folders listed as the scan lists %7.3f s, "
               L"one bare listing each %7.3f s\n", folders.size(), listings, bare);
  const double progress = Seconds([&] {
    vx::ProgressArgs args;
    for (const auto& f : folders) {
      args.text = L"Durchsuche Verzeichnis:\r\n" + f;
      vx::TheUi().ProgressUpdate(args);
    }
  });
  std::vector<std::wstring> targets;
  const double objects = Seconds([&] {
    for (size_t i = 0; i < folders.size(); ++i) vx::clShellLink link;
  });
  const double loads = Seconds([&] {
    vx::clShellLink link;
    link.SaveOnTerminate = false;
    for (const auto& l : links) {
      if (FAILED(link.LoadFromFile(l, vx::kLinkOpenMode))) continue;
      targets.push_back(link.PathName(vx::kLinkPathUnc));
      link.WorkingDirectory();
      link.IconLocation();
    }
  });
  size_t missing = 0;
  const double tests = Seconds([&] {
    for (const auto& t : targets) missing += vx::CommandTargetExists(t, true) ? 0 : 1;
  });
  const double attrs = Seconds([&] {
    for (const auto& t : targets) ::GetFileAttributesW(t.c_str());
  });
  std::wprintf(L"             progress updates %7.3f s, %zu link objects %7.3f s, %zu loads + 3 "
               L"fields %7.3f s\n", progress, folders.size(), objects, links.size(), loads);
  std::wprintf(L"             CommandTargetExists %7.3f s (%zu missing), one attribute query each "
               L"%7.3f s\n", tests, missing, attrs);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fwprintf(stderr, L"usage: system_bench.exe <profile> <fonts> [<tree>]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring profile = argv[1], fonts = argv[2];
  const std::wstring tree = argc > 3 ? argv[3] : L"C:\\benchtree";
  ::CoInitialize(nullptr);
  vx::InitProcessValues(ExeDir());
  // The check's own places in the profile; the registry stays the prefix's.
  vx::g_sys.WindowsDir = profile + L"\\WINDOWS";
  vx::g_sys.SystemDir = vx::g_sys.WindowsDir + L"\\SYSTEM";
  vx::g_sys.FontsDir = vx::g_sys.WindowsDir + L"\\FONTS";
  vx::g_sys.ProfilesDir = vx::g_sys.WindowsDir;
  vx::g_sys.StartMenuDir = vx::g_sys.WindowsDir + L"\\Startmenü";
  vx::g_sys.DesktopDir = vx::g_sys.WindowsDir + L"\\Desktop";
  vx::g_sys.CommonStartMenuDir.clear();
  vx::g_sys.CommonDesktopDir.clear();
  vx::g_sys.StartupDir = vx::g_sys.StartMenuDir + L"\\Programme\\Autostart\\";
  vx::g_sys.CommonStartupDir.clear();
  vx::g_settings.NoSettingsDialog = 1;
  vx::SetCleanupResultWindow([](const std::wstring&) {});
  vx::WinUi ui;
  vx::SetUi(&ui);
  MakeProfile(profile, tree);
  vx::g_run.FunctionState = 5;

  ReadLinks();  // warms the caches and the shell's link machinery
  size_t links = 0;
  const double linkReads = Seconds([&] { links = ReadLinks(); });
  // The shell's first type-name answer starts its machinery once per process
  // (as in bench/run): paid and shown here, not inside the first phase.
  const double shellStart = Seconds([&] { vx::TypeDescription(ExeDir() + L"\\system_bench.exe"); });
  std::wprintf(L"shell start: %7.3f s (first type name of the process)\n", shellStart);
  vx::ClearResult();
  const double linkPhase = Seconds([] { vx::CheckShortcuts(); });
  std::wprintf(L"shortcuts:   phase %7.3f s (%zu entries), walk + %zu link reads %7.3f s, ratio %.2f\n",
               linkPhase, vx::g_result.size(), links, linkReads, linkPhase / linkReads);
  // What the phase adds to the link reads: its own walk (reading each link's
  // three fields, testing each reference) against the completion of the findings.
  size_t found = 0;
  const double linkWalk = Seconds([&] {
    found = vx::ScanLinkFolders(vx::LinkScanMode::InvalidReferences, {}).size();
  });
  std::wprintf(L"             of which the walk %7.3f s (%zu findings), the rest %7.3f s\n",
               linkWalk, found, linkPhase - linkWalk);
  vx::ClearResult();
  const double linkPhase2 = Seconds([] { vx::CheckShortcuts(); });
  std::wprintf(L"             phase again %7.3f s (%zu entries), ratio %.2f\n", linkPhase2,
               vx::g_result.size(), linkPhase2 / linkReads);
  ShortcutParts();

  size_t paths = 0;
  const double iniReads = Seconds([&] { paths = ReadIniFiles(); });
  vx::ClearResult();
  const double iniPhase = Seconds([] {
    vx::CheckWinIniSections();
    vx::CheckOtherIniFiles();
  });
  std::wprintf(L"INI files:   phase %7.3f s (%zu entries), reads + %zu path tests %7.3f s, ratio %.2f\n",
               iniPhase, vx::g_result.size(), paths, iniReads, iniPhase / iniReads);

  long long keys = 0;
  const double regReads = Seconds([&] {
    bool ok = false;
    vx::TextLines(vx::g_sys.WindowsDir + L"\\WIN.INI", ok);
    vx::TextLines(vx::g_sys.WindowsDir + L"\\SYSTEM.INI", ok);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      keys += RegistryWalk(root);
  });
  vx::ClearResult();
  const double drvPhase = Seconds([] { vx::CheckDrivers(); });
  std::wprintf(L"drivers:     phase %7.3f s (%zu entries), reads + registry walk (%lld keys) "
               L"%7.3f s, ratio %.2f\n",
               drvPhase, vx::g_result.size(), keys, regReads, drvPhase / regReads);

  ReadFonts(fonts);
  size_t fontFiles = 0;
  const double fontReads = Seconds([&] { fontFiles = ReadFonts(fonts); });
  const double fontScan = Seconds([&] { vx::RunCleanupFunction(vx::kCleanupFonts, {fonts}); });
  std::wprintf(L"font scan:   %7.3f s (%zu entries), walk + reading %zu files %7.3f s, ratio %.2f "
               L"(target <= 1.5)\n",
               fontScan, vx::g_result.size(), fontFiles, fontReads, fontScan / fontReads);
  std::wprintf(L"targets: shortcut, INI and driver phases <= 1.3\n");
  vx::ClearResult();
  vx::SetUi(nullptr);
  ::CoUninitialize();
  return 0;
}
