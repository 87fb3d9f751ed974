#include "varnix/app/appfunction.h"

#include "common/text.h"
#include "varnix/apps/appscan.h"
#include "varnix/app/startup.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

AppFunctionHooks g_appFunctionHooks = {nullptr,
                                       &CheckApplicationTarget,
                                       &IsProtectedTarget,
                                       &ScanApplication,
                                       &SearchRegistryFor,
                                       &AddAssociationEntries,
                                       nullptr,
                                       nullptr};

namespace {

constexpr const wchar_t* kTitles[] = {L"löschen", L"verschieben", L"archivieren"};

template <typename Hook>
bool Available(Hook hook, const wchar_t* name) {
  if (hook) return true;
  NotAvailableYet(name);
  return false;
}

void EnableMain(bool enabled) {
  if (g_appFunctionHooks.enableMainWindow) g_appFunctionHooks.enableMainWindow(enabled);
}

// A saved result chosen in the selection window: loaded, every entry marked and
// shown without a scan. A file that does not load leaves the list as it was
// (possibly another function's result), so nothing is shown then. The file is
// named with the program directory: a file dialog may have moved the current
// directory elsewhere.
void ShowSavedResult(const std::wstring& rest) {
  if (!LoadResult(JoinPath(g_sys.ProgramDir, SavedResultFile(L"::" + rest)))) return;
  MarkEntries(-1);
  ShowResultWindow(rest);
}

// Step 2 of the start: the selection window decides the target. False when the
// function stops here.
bool ChooseTarget(int function) {
  if (!g_appFunctionHooks.selectApplication) return false;
  const AppChoice choice = g_appFunctionHooks.selectApplication(
      SelectionCaption(g_run.CurrentFunctionTitle), function == kAppDelete);
  if (choice.result.starts_with(L"::")) {
    ShowSavedResult(choice.result.substr(2));
    return false;
  }
  std::wstring path = choice.result;
  const bool wholeDirectory = !(function == kAppDelete && choice.onlyThisFile);
  // A directory comes back with a trailing "\", so cutting at the last "\"
  // leaves the directory itself. One that comes without (dropped onto the
  // window, typed) must not turn into its parent: that would put every
  // neighbour of the application into the result.
  std::wstring bare = path;
  RemoveBackslash(bare);
  if (!bare.empty() && bare.back() != L':' && DirExists(bare)) {
    path = bare;
    g_run.TargetIsDirectory = true;
  } else if (wholeDirectory) {
    const size_t cut = path.find_last_of(L'\\');
    path = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    g_run.TargetIsDirectory = true;
  } else {
    g_run.TargetIsDirectory = false;
  }
  if (path.empty()) return false;
  if (!g_appFunctionHooks.checkApplicationTarget(path)) return false;
  g_run.TargetPath = path;
  return true;
}

}  // namespace

std::wstring SelectionCaption(const std::wstring& functionTitle) {
  return L"Bitte die zu " + functionTitle + L"de Anwendung auswählen!";
}

void StartAppFunction(int function, bool withoutAsking) {
  if (function == kAppInstall) {
    g_run.CurrentFunctionTitle = L"installieren";
    SelectScanSettings(false);
    if (g_run.CancelRequested) return;
    if (Available(g_appFunctionHooks.openInstallMonitor, kNameInstallMonitor))
      g_appFunctionHooks.openInstallMonitor();
    return;
  }
  if (function < kAppDelete || function > kAppArchive) return;
  g_run.CurrentFunctionTitle = kTitles[function];
  g_run.FunctionState = function;

  if (withoutAsking) {
    // A target from outside (command line, Explorer verb, script) never meets
    // the selection window's check; a drive or the Windows directory would
    // otherwise be scanned for deletion.
    std::wstring target = g_run.TargetPath;
    RemoveBackslash(target);
    if (g_appFunctionHooks.isProtectedTarget(target)) return;
  } else if (!ChooseTarget(function)) {
    return;
  }

  RemoveBackslash(g_run.TargetPath);
  if (function != kAppArchive) {
    SelectScanSettings(false);
    if (g_run.CancelRequested) return;
  }

  EnableMain(false);
  g_appFunctionHooks.scanApplication();
  if (g_run.CancelRequested) {
    EnableMain(true);
    return;
  }

  g_appFunctionHooks.searchRegistryFor(g_run.TargetPath, 0);
  if (g_run.CancelRequested) {
    const MsgResult answer = TheUi().Message(
        L"Das Durchsuchen der Registrierungs-Datenbank wurde abgebrochen!\r\n"
        L"Möchten Sie das bisherige Ergebnis einsehen und damit weiterarbeiten,\r\n"
        L"obwohl möglicherweise noch Einträge nicht gefunden wurden?",
        L"Prüfung abgebrochen!", MsgIcon::Information, MsgButtons::YesNo, true);
    if (answer == MsgResult::Yes) g_run.CancelRequested = false;
  }
  EnableMain(true);
  if (g_run.CancelRequested) return;

  if (function != kAppMove) {
    g_appFunctionHooks.addAssociationEntries();
  }
  MarkEntries(-1);
  ShowResultWindow(g_run.TargetPath);
}

}  // namespace vx
