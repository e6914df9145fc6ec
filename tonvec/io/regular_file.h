#pragma once

#include <string>

#include "tonvec/export.h"

namespace tonvec::io {

// A descriptor open for reading on `path`, or -1 (errno set) when the path does not name a
// regular file. Never waits: a named pipe without a writer, a device or a folder is refused
// from its status, and a path that changes into one between that look and the opening is
// refused from the opened file's own status. The caller closes the descriptor.
TONVEC_API int OpenRegularFile(const std::string& path);

}  // namespace tonvec::io
