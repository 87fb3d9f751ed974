#pragma once
// Test helper of the cleanup tests: saves the cleanup globals that the sandbox
// does not cover and puts them back afterwards.
#include <string>
#include <vector>

#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/templates.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx::test {

class CleanupGlobals {
 public:
  CleanupGlobals()
      : hooks_(g_cleanupWindows),
        script_(g_scriptScan),
        template_(g_currentTemplate),
        types_(g_templateTypes),
        dirs_(g_excludedDirs),
        uiInterval_(ScanUiInterval()) {
    g_scriptScan = ScriptScanSettings{};
    g_excludedDirs.clear();
    // The walk's window work at every step, in the walk's order: tests stop
    // the walk at a counted step and look for each directory's progress text.
    SetScanUiInterval(0);
    ClearResult();
  }
  ~CleanupGlobals() {
    g_cleanupWindows = hooks_;
    g_scriptScan = script_;
    g_currentTemplate = template_;
    g_templateTypes = types_;
    g_excludedDirs = dirs_;
    SetScanUiInterval(uiInterval_);
    ClearResult();
    SetCleanupResultWindow(nullptr);
  }
  CleanupGlobals(const CleanupGlobals&) = delete;
  CleanupGlobals& operator=(const CleanupGlobals&) = delete;

 private:
  CleanupWindowHooks hooks_;
  ScriptScanSettings script_;
  std::wstring template_;
  std::vector<std::wstring> types_, dirs_;
  unsigned uiInterval_;
};

}  // namespace vx::test
