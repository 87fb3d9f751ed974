#include "varnix/shell/help.h"

#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

std::wstring HelpPagePath(int context) {
  return JoinPath(g_sys.ProgramDir, L"Hilfe\\" + std::to_wstring(context) + L".htm");
}

void ShowHelp(int context) { TheUi().OpenDocument(HelpPagePath(context)); }

}  // namespace vx
