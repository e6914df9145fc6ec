#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <tl/expected.hpp>

#include "tonvec/error.h"
#include "tonvec/export.h"

namespace tonvec::samplerate {

struct ResamplerConfig {
  int32_t samplerate_source = 0;  // Hz
  int32_t samplerate_target = 0;  // Hz
  // libsamplerate converter: 0 best sinc, 1 medium sinc, 2 fastest sinc, 3 zero-order hold, 4 linear.
  int32_t converter_type = 0;
};

// Converts a whole mono signal in one call. Output samples are clamped to [-1, 1].
// Resample changes nothing in the object, so one Resampler may serve several threads.
class TONVEC_API Resampler {
 public:
  Resampler();
  virtual ~Resampler();
  Resampler(Resampler&& other) noexcept;
  Resampler& operator=(Resampler&& other) noexcept;
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // InvalidSampleRate when a rate is below 1 or the converter cannot take their ratio
  // (libsamplerate's limit: 1/256 to 256, so 16,000 Hz from 63 Hz but not from 62). The converter
  // number is checked on use.
  static tl::expected<Resampler, TonvecErrorCode> Create(const ResamplerConfig& config);

  // T is float or double. ResampleError when the converter fails.
  template <typename T>
  tl::expected<std::vector<T>, TonvecErrorCode> Resample(const std::vector<T>& input) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Converts a mono signal block by block, keeping the converter's state in between.
// Clipped output is reported, not changed.
class TONVEC_API StreamResampler {
 public:
  StreamResampler();
  virtual ~StreamResampler();
  StreamResampler(StreamResampler&& other) noexcept;
  StreamResampler& operator=(StreamResampler&& other) noexcept;
  StreamResampler(const StreamResampler&) = delete;
  StreamResampler& operator=(const StreamResampler&) = delete;

  // InvalidSampleRate as for Resampler::Create, ResamplerStateError when the converter
  // cannot be created.
  static tl::expected<StreamResampler, TonvecErrorCode> Create(const ResamplerConfig& config);

  // The output produced for this block; the converter keeps the block's tail for the next.
  template <typename T>
  tl::expected<std::vector<T>, TonvecErrorCode> Resample(const std::vector<T>& block);

  // Succeeded, or ResamplerStateError when the converter cannot be reset.
  TonvecErrorCode Reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tonvec::samplerate
