#include "varnix/shell/ui/app.h"
namespace vx {
int RunVarnix(const wchar_t*, int) { return 0; }
}  // namespace vx
