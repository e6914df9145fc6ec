/*
 * Slices a signal into overlapping windowed frames and stores the magnitude of each frame's real
 * FFT as one matrix column. The constructor validates the settings and fixes the window length,
 * which Forward relies on without checking again. Forward pads if asked, counts the complete
 * frames, transforms them one by one and applies the power last.
 */
#include "tonvec/fft/spectrogram.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace tonvec::fft {
namespace {

int32_t CheckedWinLength(const STFTParameters& parameters) {
  if (parameters.hop_length <= 0) {
    throw std::runtime_error("Expected 0 < hop_length.");
  }
  const int32_t win_length = parameters.win_length.value_or(parameters.n_fft);
  if (win_length <= 0 || win_length > parameters.n_fft) {
    throw std::runtime_error("Expected 0 < win_length <= n_fft.");
  }
  // The mode is a plain integer in the settings, so values outside the enum can arrive; without
  // centring it is ignored.
  if (parameters.center && parameters.pad_mode != PadMode::Constant && parameters.pad_mode != PadMode::Reflect) {
    throw std::runtime_error("Expected pad_mode 0 or 1.");
  }
  return win_length;
}

}  // namespace

template <typename T>
Spectrogram<T>::Spectrogram(const STFTParameters& parameters)
    : parameters_(parameters), rfft_(parameters.n_fft), window_() {
  // Storing the resolved length lets Forward dereference the optional. A non-positive n_fft has
  // already been rejected by the rfft_ initialiser.
  parameters_.win_length = CheckedWinLength(parameters);
  window_ = HannWindow<T>(*parameters_.win_length, true);
}

template <typename T>
Matrix<T> Spectrogram<T>::Forward(const T* samples, std::size_t count) const {
  const auto win_length = static_cast<std::size_t>(*parameters_.win_length);
  const auto hop_length = static_cast<std::size_t>(parameters_.hop_length);
  const Eigen::Index bins = rfft_.NumBins();

  std::vector<T> x(samples, samples + count);
  if (parameters_.center) {
    const int pad = static_cast<int>(win_length / 2);
    if (parameters_.pad_mode == PadMode::Reflect) {
      // PadReflect throws unless the signal is longer than the pad, so short input is answered
      // here with an empty result.
      if (pad > 0 && x.size() <= static_cast<std::size_t>(pad)) {
        return Matrix<T>(bins, 0);  // too short to reflect inside the signal
      }
      x = PadReflect(x, pad);
    } else {
      x = PadConstant(x, pad, T(0));
    }
  }
  // This must precede the frame count, whose unsigned subtraction would wrap around for a shorter
  // signal.
  if (x.size() < win_length) {
    return Matrix<T>(bins, 0);  // no complete frame
  }
  // 1000 samples with window 400 and hop 160 give 600 / 160 + 1 = 4 frames; the last ends at
  // sample 880 and the remaining 120 are dropped.
  const std::size_t frames = (x.size() - win_length) / hop_length + 1;
  if (frames > static_cast<std::size_t>(std::numeric_limits<Eigen::Index>::max() / bins)) {
    throw std::bad_alloc();
  }

  Matrix<T> result(bins, static_cast<Eigen::Index>(frames));
  std::vector<T> frame(win_length);
  for (std::size_t f = 0; f < frames; ++f) {
    const T* start = x.data() + f * hop_length;
    for (std::size_t i = 0; i < win_length; ++i) {
      frame[i] = start[i] * window_[i];
    }
    // A window shorter than n_fft is centred between zeros here: 400 samples in 512 get 56 on each
    // side.
    const std::vector<std::complex<T>> spectrum = rfft_.Forward(frame.data(), win_length);
    for (Eigen::Index k = 0; k < bins; ++k) {
      result(k, static_cast<Eigen::Index>(f)) = std::hypot(spectrum[static_cast<std::size_t>(k)].real(),
                                                           spectrum[static_cast<std::size_t>(k)].imag());
    }
  }
  if (parameters_.power != 1.0) {
    result = result.array().pow(static_cast<T>(parameters_.power)).matrix();
  }
  return result;
}

template class Spectrogram<float>;
template class Spectrogram<double>;

}  // namespace tonvec::fft
