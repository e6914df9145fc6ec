#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tonvec/export.h"
#include "tonvec/fft/spectrogram.h"

namespace tonvec::fft {

// HTK mel scale: 2595 log10(1 + f / 700). For float the division is done in float and the
// rest in double, rounded to float at the end.
template <typename T>
TONVEC_API T HertzToMel(T hertz);

// 700 (10^(m / 2595) - 1), with the same precision rule.
template <typename T>
TONVEC_API T MelToHertz(T mel);

// Mel filter bank settings; callers set every field.
struct MelFilterParameters {
  int32_t sample_rate = 0;     // Hz
  int32_t n_mels = 0;          // number of bands
  double fmin = 0.0;           // lower edge of the lowest band, Hz
  std::optional<double> fmax;  // upper edge of the highest band; sample_rate/2 when absent
};

// n_freqs x n_mels triangular weights, bin frequencies evenly spaced from 0 to
// sample_rate/2, corners evenly spaced in mel; no normalisation. A band whose corners
// coincide gets no weight. Throws std::invalid_argument for negative n_freqs or n_mels.
template <typename T>
TONVEC_API Matrix<T> MelFilterBank(const MelFilterParameters& parameters, int n_freqs);

// A Spectrogram followed by the filter bank: n_mels x frames.
template <typename T>
class TONVEC_API MelSpectrogram {
 public:
  // Throws as the Spectrogram constructor, and as MelFilterBank.
  MelSpectrogram(const STFTParameters& stft_parameters, const MelFilterParameters& mel_parameters);

  Matrix<T> Forward(const T* samples, std::size_t count) const;

  const Matrix<T>& FilterBank() const { return filter_bank_; }

 private:
  STFTParameters stft_parameters_;
  MelFilterParameters mel_parameters_;
  Matrix<T> filter_bank_;
  Spectrogram<T> spectrogram_;
};

}  // namespace tonvec::fft
