#include "varnix/shell/ui.h"

#include <cstdlib>

namespace vx {
namespace {
Ui* g_ui = nullptr;
}

Ui& TheUi() {
  if (!g_ui) std::abort();
  return *g_ui;
}

void SetUi(Ui* ui) { g_ui = ui; }

}  // namespace vx
