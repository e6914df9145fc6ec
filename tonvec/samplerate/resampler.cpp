/*
 * Resamples mono audio through libsamplerate, either as a whole signal or block by block. Both
 * Create functions validate the rates through RatioOf and store the resulting ratio, which
 * Resample later uses to size its output and drive the converter. Samples pass through float
 * buffers in both classes: input is narrowed if needed, converted, trimmed to the frames produced
 * and turned back into the caller's type. The one-shot class keeps only settings, whereas the
 * streaming class owns a converter whose history links successive blocks, so blocks must arrive in
 * signal order.
 */
#include "tonvec/samplerate/resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "tonvec/logfault/logfault.h"

namespace tonvec::samplerate {
namespace {

tl::expected<double, TonvecErrorCode> RatioOf(const ResamplerConfig& config) {
  if (config.samplerate_source < 1) {
    LFLOG_ERROR << fmt::format("Expected samplerate_source > 0, but got {}.", config.samplerate_source);
    return tl::unexpected(TonvecErrorCode::InvalidSampleRate);
  }
  if (config.samplerate_target < 1) {
    LFLOG_ERROR << fmt::format("Expected samplerate_target > 0, but got {}.", config.samplerate_target);
    return tl::unexpected(TonvecErrorCode::InvalidSampleRate);
  }
  // Output frames per input frame: 44100 Hz to 16000 Hz gives about 0.363. The checks above rule
  // out a zero divisor.
  const double ratio = static_cast<double>(config.samplerate_target) / static_cast<double>(config.samplerate_source);
  // The converter's own limit, asked here so that rates it cannot take are refused before any work.
  if (src_is_valid_ratio(ratio) == 0) {
    LFLOG_ERROR << fmt::format("Expected rates whose ratio the converter takes, but got {} Hz to {} Hz.",
                               config.samplerate_source, config.samplerate_target);
    return tl::unexpected(TonvecErrorCode::InvalidSampleRate);
  }
  return ratio;
}

// Rounds up so that a fractional last frame has room: 100 frames at a ratio of 0.363 need 37
// slots. Empty input or a ratio of 0 gives 0.
std::size_t OutputCapacity(std::size_t input_frames, double ratio) {
  return static_cast<std::size_t>(std::ceil(static_cast<double>(input_frames) * ratio));
}

// libsamplerate converts float only: double signals are narrowed on the way in, float
// signals are read in place.
std::vector<float> ToFloat(const std::vector<double>& input) { return std::vector<float>(input.begin(), input.end()); }
const std::vector<float>& ToFloat(const std::vector<float>& input) { return input; }

// The converter refuses null buffers even for zero frames.
const float* NonNull(const std::vector<float>& samples) {
  // One shared placeholder is enough here because the converter only reads its input.
  static const float empty = 0.0f;
  return samples.empty() ? &empty : samples.data();
}
float* NonNull(std::vector<float>& samples) {
  // The output placeholder is writable, so each thread gets its own and concurrent calls share no
  // mutable float.
  static thread_local float empty = 0.0f;
  return samples.empty() ? &empty : samples.data();
}

// Float output is returned in its own buffer; double output is widened.
std::vector<float> FromFloat(std::vector<float>&& output, float) { return std::move(output); }
// The unnamed second parameter only selects the overload; callers pass T{} and its value is
// ignored.
std::vector<double> FromFloat(std::vector<float>&& output, double) { return std::vector<double>(output.begin(), output.end()); }

}  // namespace

// The default ratio of 0 lies outside the converter's range, so a default-constructed Resampler
// reports ResampleError from Resample.
struct Resampler::Impl {
  double ratio = 0.0;
  int32_t converter_type = 0;
};

Resampler::Resampler() : impl_(std::make_unique<Impl>()) {}
Resampler::~Resampler() = default;
Resampler::Resampler(Resampler&& other) noexcept = default;
Resampler& Resampler::operator=(Resampler&& other) noexcept = default;

tl::expected<Resampler, TonvecErrorCode> Resampler::Create(const ResamplerConfig& config) {
  const auto ratio = RatioOf(config);
  if (!ratio) {
    return tl::unexpected(ratio.error());
  }
  Resampler resampler;
  resampler.impl_->ratio = *ratio;
  resampler.impl_->converter_type = config.converter_type;
  return resampler;
}

template <typename T>
tl::expected<std::vector<T>, TonvecErrorCode> Resampler::Resample(const std::vector<T>& input) const {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  // impl_ is null after a move; the default settings then lead to the same error instead of a null
  // dereference.
  const Impl settings = impl_ ? *impl_ : Impl{};

  // For float this binds to the caller's vector without a copy. For double it binds to a
  // temporary, whose lifetime the const reference extends to the end of the function.
  const auto& in = ToFloat(input);
  std::vector<float> out(OutputCapacity(in.size(), settings.ratio), 0.0f);
  SRC_DATA data{};
  data.data_in = NonNull(in);
  data.input_frames = static_cast<long>(in.size());
  data.data_out = NonNull(out);
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = settings.ratio;
  // src_simple sets up and discards a converter within the call, so nothing carries over between
  // signals. An unknown converter number fails here. With one channel, frames and samples are the
  // same count.
  if (const int error = src_simple(&data, settings.converter_type, 1); error != 0) {
    LFLOG_ERROR << fmt::format("Failed resampling: {}.", src_strerror(error));
    return tl::unexpected(TonvecErrorCode::ResampleError);
  }

  // The capacity is an upper estimate; output_frames_gen is what was really written, and the
  // zero-filled rest is cut off.
  out.resize(static_cast<std::size_t>(data.output_frames_gen));
  std::vector<T> result = FromFloat(std::move(out), T{});
  int64_t clipped = 0;
  for (T& sample : result) {
    // Values of exactly -1 or 1 are neither changed nor counted. NaN fails both comparisons and
    // passes through.
    if (sample < T(-1)) {
      sample = T(-1);
      ++clipped;
    } else if (sample > T(1)) {
      sample = T(1);
      ++clipped;
    }
  }
  if (clipped > 0) {
    LFLOG_WARN << "The resampled data contains " << clipped << "clipped samples.";
  }
  return result;
}

// The template body is visible only in this source file, so callers elsewhere link against these
// two instantiations.
template TONVEC_API tl::expected<std::vector<float>, TonvecErrorCode> Resampler::Resample(const std::vector<float>&) const;
template TONVEC_API tl::expected<std::vector<double>, TonvecErrorCode> Resampler::Resample(const std::vector<double>&) const;

struct StreamResampler::Impl {
  double ratio = 0.0;
  std::shared_ptr<SRC_STATE> converter_state;
};

StreamResampler::StreamResampler() : impl_(std::make_unique<Impl>()) {}
StreamResampler::~StreamResampler() = default;
StreamResampler::StreamResampler(StreamResampler&& other) noexcept = default;
StreamResampler& StreamResampler::operator=(StreamResampler&& other) noexcept = default;

tl::expected<StreamResampler, TonvecErrorCode> StreamResampler::Create(const ResamplerConfig& config) {
  const auto ratio = RatioOf(config);
  if (!ratio) {
    return tl::unexpected(ratio.error());
  }
  int error = 0;
  // Unlike the one-shot class, an unknown converter number is already refused here, because the
  // converter is created now.
  SRC_STATE* state = src_new(config.converter_type, 1, &error);
  if (state == nullptr) {
    LFLOG_ERROR << "Failed to create StreamResampler:" << src_strerror(error);
    return tl::unexpected(TonvecErrorCode::ResamplerStateError);
  }
  StreamResampler resampler;
  resampler.impl_->ratio = *ratio;
  // From here the shared_ptr owns the state and releases it with src_delete.
  resampler.impl_->converter_state = std::shared_ptr<SRC_STATE>(state, src_delete);
  return resampler;
}

template <typename T>
tl::expected<std::vector<T>, TonvecErrorCode> StreamResampler::Resample(const std::vector<T>& block) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  const double ratio = impl_ ? impl_->ratio : 0.0;
  // A moved-from or default-constructed object has no converter; src_process answers a null state
  // with an error code.
  SRC_STATE* state = impl_ ? impl_->converter_state.get() : nullptr;

  const auto& in = ToFloat(block);
  std::vector<float> out(OutputCapacity(in.size(), ratio), 0.0f);
  SRC_DATA data{};
  data.data_in = NonNull(in);
  data.input_frames = static_cast<long>(in.size());
  data.data_out = NonNull(out);
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  // Tells the converter that more input follows, so it may hold back frames that depend on later
  // samples. Early blocks can therefore yield fewer frames than the ratio suggests.
  data.end_of_input = 0;
  if (const int error = src_process(state, &data); error != 0) {
    LFLOG_ERROR << "Failed to resample: " << src_strerror(error);
    return tl::unexpected(TonvecErrorCode::ResampleError);
  }

  out.resize(static_cast<std::size_t>(data.output_frames_gen));
  if (std::any_of(out.begin(), out.end(), [](float sample) { return sample < -1.0f || sample > 1.0f; })) {
    LFLOG_WARN << "The resampled waveform is clipping!";
  }
  return FromFloat(std::move(out), T{});
}

template TONVEC_API tl::expected<std::vector<float>, TonvecErrorCode> StreamResampler::Resample(const std::vector<float>&);
template TONVEC_API tl::expected<std::vector<double>, TonvecErrorCode> StreamResampler::Resample(const std::vector<double>&);

TonvecErrorCode StreamResampler::Reset() {
  // Clears the converter's history so that the next block starts a new signal; the ratio is kept.
  if (const int error = src_reset(impl_ ? impl_->converter_state.get() : nullptr); error != 0) {
    LFLOG_ERROR << "Failed to reset StreamResampler: " << src_strerror(error);
    return TonvecErrorCode::ResamplerStateError;
  }
  return TonvecErrorCode::Succeeded;
}

}  // namespace tonvec::samplerate
