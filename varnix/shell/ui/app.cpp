#include "varnix/shell/ui/app.h"

#include <windows.h>

namespace vx {
int RunVarnix(int) { return 0; }
}  // namespace vx
