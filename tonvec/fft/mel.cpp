/*
 * Computes mel spectrograms by multiplying a magnitude spectrogram with a matrix of triangular
 * band weights. The weights are built once in the constructor from corners spaced evenly in mel
 * and converted back to hertz. Forward then changes no member and costs one spectrogram and one
 * matrix product.
 */
#include "tonvec/fft/mel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace tonvec::fft {

template <typename T>
T HertzToMel(T hertz) {
  const T ratio = hertz / T(700);
  return static_cast<T>(2595.0 * std::log10(1.0 + static_cast<double>(ratio)));
}

template <typename T>
T MelToHertz(T mel) {
  const T ratio = mel / T(2595);
  return static_cast<T>(700.0 * (std::pow(10.0, static_cast<double>(ratio)) - 1.0));
}

template <typename T>
Matrix<T> MelFilterBank(const MelFilterParameters& parameters, int n_freqs) {
  if (n_freqs < 0 || parameters.n_mels < 0) {
    throw std::invalid_argument("Expected n_freqs >= 0 and n_mels >= 0.");
  }
  const Eigen::Index rows = n_freqs;
  const Eigen::Index columns = parameters.n_mels;
  // Dividing instead of multiplying keeps the size check itself from overflowing; zero columns are
  // excluded because they would be the divisor.
  if (columns != 0 && rows > std::numeric_limits<Eigen::Index>::max() / columns) {
    throw std::bad_alloc();
  }
  Matrix<T> weights = Matrix<T>::Zero(rows, columns);

  const T nyquist = static_cast<T>(parameters.sample_rate) * T(0.5);
  const std::vector<T> frequencies = Linspace<T>(T(0), nyquist, n_freqs);
  const T mel_min = HertzToMel(static_cast<T>(parameters.fmin));
  const T mel_max = HertzToMel(parameters.fmax ? static_cast<T>(*parameters.fmax) : nyquist);
  // Band m rises from corner m to m + 1 and falls to m + 2, so 80 bands need 82 corners and
  // neighbours overlap.
  std::vector<T> corners = Linspace<T>(mel_min, mel_max, parameters.n_mels + 2);
  for (T& corner : corners) {
    corner = MelToHertz(corner);
  }

  for (Eigen::Index m = 0; m < columns; ++m) {
    const auto band = static_cast<std::size_t>(m);
    const T rise = corners[band + 1] - corners[band];
    const T fall = corners[band + 2] - corners[band + 1];
    // The negated comparisons also catch NaN corners, which a plain <= 0 test would let through.
    if (!(rise > T(0)) || !(fall > T(0))) {
      continue;  // coinciding corners: the slopes are undefined, the band stays empty
    }
    for (Eigen::Index k = 0; k < rows; ++k) {
      const T f = frequencies[static_cast<std::size_t>(k)];
      const T lower = (f - corners[band]) / rise;
      const T upper = (corners[band + 2] - f) / fall;
      // The lower slope wins below the peak, the upper one above it, and outside the band the
      // negative value is clamped. With corners 100, 200 and 400 Hz, 150 Hz gives min(1.25, 0.5) =
      // 0.5 and 450 Hz gives -0.25, stored as 0.
      weights(k, m) = std::max(T(0), std::min(upper, lower));
    }
  }
  return weights;
}

template <typename T>
MelSpectrogram<T>::MelSpectrogram(const STFTParameters& stft_parameters, const MelFilterParameters& mel_parameters)
    : stft_parameters_(stft_parameters),
      mel_parameters_(mel_parameters),
      filter_bank_(),
      spectrogram_(stft_parameters) {
  // The row count must equal the spectrogram's bin count, or the product in Forward has mismatched
  // sizes.
  filter_bank_ = MelFilterBank<T>(mel_parameters_, stft_parameters_.n_fft / 2 + 1);
}

template <typename T>
Matrix<T> MelSpectrogram<T>::Forward(const T* samples, std::size_t count) const {
  const Matrix<T> spectrum = spectrogram_.Forward(samples, count);
  return filter_bank_.transpose() * spectrum;
}

#define TONVEC_INSTANTIATE_MEL(T) \
  template TONVEC_API T HertzToMel<T>(T); \
  template TONVEC_API T MelToHertz<T>(T); \
  template TONVEC_API Matrix<T> MelFilterBank<T>(const MelFilterParameters&, int); \
  template class MelSpectrogram<T>;
TONVEC_INSTANTIATE_MEL(float)
TONVEC_INSTANTIATE_MEL(double)
#undef TONVEC_INSTANTIATE_MEL

}  // namespace tonvec::fft
