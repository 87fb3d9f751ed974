/*
 * Keeps the installed Ui in a file-local pointer; TheUi aborts before SetUi installs one, and
 * NotAvailableYet shows its notice through it.
 */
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

void NotAvailableYet(const std::wstring& functionName) {
  TheUi().Message(L"Die Funktion \u201E" + functionName +
                      L"\u201C ist in dieser Version von Varnix noch nicht verfügbar.",
                  L"Varnix", MsgIcon::Information);
}

}  // namespace vx
