#pragma once
// Who started this process: the partner of the message protocol must be a
// window of the process that started the scanner (its parent), not merely a
// window with the right title.
#include <cstdint>

namespace vx::zelvin {

// Id of the process that started this one, or 0 when it is unknown or has ended
// (a live process with that id that started after this one is a reused id, not
// the parent).
uint32_t ParentProcessId();

}  // namespace vx::zelvin
