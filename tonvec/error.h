#pragma once

#include <cstdint>

namespace tonvec {

// Error codes of libtonvec. Factories and conversions return them inside
// tl::expected<T, TonvecErrorCode>; the reason has been logged before returning.
enum class TonvecErrorCode : int32_t {
  Succeeded = 0,
  Reserved = 1,  // never returned
  FileOpenError = 2,
  UnsupportedChannelCount = 3,
  InvalidSampleRate = 4,
  ResamplerStateError = 5,
  ResampleError = 6,
  ModelLoadError = 7,
  InvalidThreadCount = 8,
  ModelRunError = 9,
};

}  // namespace tonvec
