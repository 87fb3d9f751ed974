#include "varnix/cleanup/scansettings.h"

#include "common/text.h"
#include "varnix/cleanup/templates.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"

namespace vx {

CleanupWindowHooks g_cleanupWindows = {};

namespace {

// The script names a template without its kind letter; either kind may match.
void ApplyScriptTemplate(const std::vector<std::wstring>& templates) {
  const std::wstring& wanted = g_scriptScan.Template;
  for (const auto& fullName : templates) {
    if (!fullName.empty() && EqualsNoCase(std::wstring_view(fullName).substr(1), wanted)) {
      g_currentTemplate = fullName;
      return;
    }
  }
}

// "VerzeichnisseNicht": blank-separated directories that this scan leaves out,
// on top of the template's (the template itself is not changed).
void ApplyScriptExclusions() {
  for (std::wstring dir : SplitList(g_scriptScan.ExcludedDirectories, L' ')) {
    if (dir.empty()) continue;
    AddBackslash(dir);
    g_excludedDirs.push_back(std::move(dir));
  }
}

}  // namespace

void SelectScanSettings(bool force) {
  const std::vector<std::wstring> templates = ListTemplates();
  const wchar_t kind = CurrentTemplateKind();
  g_currentTemplate = ReadCurrentTemplateName(kind);
  const bool scriptRunning = g_scriptScan.ScriptRunning;
  if (scriptRunning && !g_scriptScan.Template.empty()) ApplyScriptTemplate(templates);
  LoadTemplate(g_currentTemplate);

  if (!force && (scriptRunning || g_settings.NoSettingsDialog != 0)) {
    g_run.CancelRequested = false;
    if (scriptRunning) {
      if (!g_scriptScan.FileTypes.empty())
        g_templateTypes = SplitList(g_scriptScan.FileTypes, L' ');
      ApplyScriptExclusions();
    }
    return;
  }

  const bool proceed = g_cleanupWindows.selectFileTypes && g_cleanupWindows.selectFileTypes();
  g_run.CancelRequested = !proceed;
  if (proceed) WriteCurrentTemplateName(kind, Trim(g_currentTemplate));
}

}  // namespace vx
