#include "varnix/log/ui/undownd.h"

#include "varnix/shell/globals.h"
#include "varnix/shell/startup.h"

namespace vx {

void OpenUndoWindow(int functionState) {
  g_run.FunctionState = functionState;
  NotAvailableYet(g_run.CurrentFunctionTitle);
}

}  // namespace vx
