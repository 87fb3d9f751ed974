#include "varnix/log/ui/bilanzwnd.h"

#include "varnix/shell/startup.h"

namespace vx {

void ShowBilanz() { NotAvailableYet(L"Bilanz anzeigen"); }

}  // namespace vx
