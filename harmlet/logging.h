#pragma once

#include "harmlet/export.h"

namespace harmlet {

// Sends every message of libharmlet and libtonvec, at every level, to the standard log stream
// (std::clog). Nothing is logged until it is called. Each call adds one more handler, for the
// rest of the process.
HARMLET_API void EnableLogging();

}  // namespace harmlet
