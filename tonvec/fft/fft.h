#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

#include "tonvec/export.h"

namespace tonvec::fft {

// All operations exist for T = float and T = double. Misuse is reported by exceptions
// (std::invalid_argument, std::runtime_error), never by reading outside the input.

// num evenly spaced values from start to stop; the last is exactly stop. A num of 0 or 1
// gives the single value stop; a negative num throws std::length_error.
template <typename T>
TONVEC_API std::vector<T> Linspace(T start, T stop, int num);

// pad copies of value, x, pad copies of value. pad >= 0.
template <typename T>
TONVEC_API std::vector<T> PadConstant(const std::vector<T>& x, int pad, T value);

// x reflected about its first and last samples, edges not repeated: 1 2 3 4 5 with pad 2
// gives 3 2 1 2 3 4 5 4 3. Needs 0 <= pad < len(x) (pad 0 is always allowed).
template <typename T>
TONVEC_API std::vector<T> PadReflect(const std::vector<T>& x, int pad);

// Hann window of n values, 0.5 - 0.5 cos(2 pi i / (M - 1)) with M = n + 1 when periodic
// (the last value dropped) and M = n otherwise; 2 pi is taken at the precision of T.
template <typename T>
TONVEC_API std::vector<T> HannWindow(int n, bool periodic);

namespace detail {
template <typename T>
struct RealTransform;
}

// Unnormalised forward transform of real frames of n_fft samples.
template <typename T>
class TONVEC_API RFFT {
 public:
  // Throws std::runtime_error "Expected n_fft > 0." for n_fft <= 0.
  explicit RFFT(int n_fft);

  // n_fft/2 + 1 bins, bin k = sum_j x[j] e^(-2 pi i j k / n_fft). A frame shorter than
  // n_fft is centred between zeros (the odd zero behind); a longer one is cut to n_fft.
  std::vector<std::complex<T>> Forward(const T* data, std::size_t len) const;

  int NumFft() const { return n_fft_; }
  int NumBins() const { return n_bins_; }

 private:
  int n_fft_;
  int n_bins_;
  std::shared_ptr<const detail::RealTransform<T>> transform_;
};

}  // namespace tonvec::fft
