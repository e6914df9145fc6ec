#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "tonvec/export.h"
#include "tonvec/fft/fft.h"

namespace tonvec::fft {

// How a centred signal is padded.
enum PadMode : int32_t { Constant = 0, Reflect = 1 };

// Short-time Fourier transform settings; callers set every field.
struct STFTParameters {
  int32_t n_fft = 0;                  // transform length of each frame
  int32_t hop_length = 0;             // samples between frame starts
  std::optional<int32_t> win_length;  // frame and window length; n_fft when absent
  bool center = false;                // pad win_length/2 samples on both sides first
  int32_t pad_mode = PadMode::Constant;  // read only when center is set
  double power = 1.0;                 // exponent applied to each magnitude
};

template <typename T>
using Matrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;

// Magnitude spectrogram: periodic Hann window, real FFT per frame, |X| ^ power.
template <typename T>
class TONVEC_API Spectrogram {
 public:
  // Throws std::runtime_error "Expected n_fft > 0.", "Expected 0 < hop_length.",
  // "Expected 0 < win_length <= n_fft." or, for centring with an unknown pad mode,
  // "Expected pad_mode 0 or 1.".
  explicit Spectrogram(const STFTParameters& parameters);

  // (n_fft/2 + 1) bins x frames, frames = (L - win_length) / hop_length + 1 for the
  // (padded) length L. A signal that holds no complete frame, or is too short to reflect,
  // gives a matrix without columns.
  Matrix<T> Forward(const T* samples, std::size_t count) const;

  // The parameters with win_length filled in.
  const STFTParameters& Parameters() const { return parameters_; }

 private:
  STFTParameters parameters_;
  RFFT<T> rfft_;
  std::vector<T> window_;
};

}  // namespace tonvec::fft
