#pragma once

#include "tonvec/export.h"

namespace tonvec::utils {

// Sends every message of libtonvec and libharmlet, at every level, to std::clog.
// Each call adds one more handler; meant for start-up.
TONVEC_API void EnableLogging();

}  // namespace tonvec::utils
