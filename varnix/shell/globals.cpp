/*
 * Holds the one shared instance of each of the four state structs.
 */
#include "varnix/shell/globals.h"

namespace vx {

ProcessValues g_sys;
RunState g_run;
Settings g_settings;
ScriptScanSettings g_scriptScan;

}  // namespace vx
