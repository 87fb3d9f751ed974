/*
 * Guards the opening of the result window: an empty result list gives a message, which a cancelled
 * scan suppresses, and otherwise the cancel flag is cleared before the installed opener runs.
 */
#include "varnix/result/resultshow.h"

#include "varnix/result/resultlist.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {
ResultWindowOpener g_opener = nullptr;
}

void SetResultWindowOpener(ResultWindowOpener opener) { g_opener = opener; }

bool ShowResultWindow(const std::wstring& title) {
  if (g_result.empty()) {
    if (!g_run.CancelRequested)
      TheUi().Message(L"Es liegen keine Suchergebnisse vor!", L"Nichts da!", MsgIcon::Exclamation);
    return false;
  }
  g_run.CancelRequested = false;
  if (!g_opener) return false;
  g_opener(title);
  return true;
}

}  // namespace vx
