#include "tonvec/fft/fft.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>
#include <kissfft.hh>

#include <cmath>
#include <map>
#include <stdexcept>
#include <type_traits>

namespace tonvec::fft {

template <typename T>
std::vector<T> Linspace(T start, T stop, int num) {
  std::vector<T> values;
  values.reserve(static_cast<std::size_t>(num));  // a negative num throws std::length_error here
  if (num >= 2) {
    const T step = (stop - start) / static_cast<T>(num - 1);
    for (int i = 0; i < num - 1; ++i) {
      values.push_back(static_cast<T>(i) * step + start);
    }
  }
  values.push_back(stop);
  return values;
}

template <typename T>
std::vector<T> PadConstant(const std::vector<T>& x, int pad, T value) {
  if (pad < 0) {
    throw std::invalid_argument("Expected pad >= 0.");
  }
  std::vector<T> padded;
  padded.reserve(x.size() + 2 * static_cast<std::size_t>(pad));
  padded.insert(padded.end(), static_cast<std::size_t>(pad), value);
  padded.insert(padded.end(), x.begin(), x.end());
  padded.insert(padded.end(), static_cast<std::size_t>(pad), value);
  return padded;
}

template <typename T>
std::vector<T> PadReflect(const std::vector<T>& x, int pad) {
  if (pad == 0) {
    return x;
  }
  // Both reflections read pad samples inside x, past its edge sample.
  if (pad < 0 || static_cast<std::size_t>(pad) >= x.size()) {
    throw std::invalid_argument("Expected 0 <= pad < the signal length.");
  }
  const auto p = static_cast<std::size_t>(pad);
  const std::size_t len = x.size();
  std::vector<T> padded;
  padded.reserve(len + 2 * p);
  for (std::size_t i = p; i >= 1; --i) {
    padded.push_back(x[i]);
  }
  padded.insert(padded.end(), x.begin(), x.end());
  for (std::size_t i = 1; i <= p; ++i) {
    padded.push_back(x[len - 1 - i]);
  }
  return padded;
}

template <typename T>
std::vector<T> HannWindow(int n, bool periodic) {
  if (n < 0) {
    throw std::invalid_argument("Expected n >= 0.");
  }
  // 2 pi at the precision of T, evaluated in double.
  const double two_pi = static_cast<double>(static_cast<T>(6.283185307179586));
  const int m = periodic ? n + 1 : n;
  std::vector<T> window;
  window.reserve(static_cast<std::size_t>(m));
  if (m == 1) {
    window.push_back(T(1));  // the formula is 0/0 for a one-point symmetric window
  }
  for (int i = 0; m > 1 && i < m; ++i) {
    window.push_back(static_cast<T>(0.5 - 0.5 * std::cos(two_pi * i / (m - 1))));
  }
  window.resize(static_cast<std::size_t>(n));
  return window;
}

namespace detail {

// Float frames go through kissfft's kiss_fftr (its C library is built for float). kiss_fftr
// keeps scratch space inside its configuration, so each thread keeps its own configuration
// per size and one plan may serve several threads. Odd sizes, which kiss_fftr refuses, use
// the complex transform.
template <>
struct RealTransform<float> {
  explicit RealTransform(int n) : n(n) {}

  void Forward(const float* input, std::complex<float>* output) const {
    static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>));
    if (n % 2 == 0) {
      kiss_fftr(RealConfig(), input, reinterpret_cast<kiss_fft_cpx*>(output));
      return;
    }
    std::vector<kiss_fft_cpx> in(static_cast<std::size_t>(n));
    std::vector<kiss_fft_cpx> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      in[static_cast<std::size_t>(i)] = kiss_fft_cpx{input[i], 0.0f};
    }
    kiss_fft(ComplexConfig(), in.data(), out.data());
    for (int k = 0; k <= n / 2; ++k) {
      output[k] = {out[static_cast<std::size_t>(k)].r, out[static_cast<std::size_t>(k)].i};
    }
  }

 private:
  struct ConfigFree {
    void operator()(void* config) const { kiss_fft_free(config); }
  };
  using Config = std::unique_ptr<void, ConfigFree>;

  kiss_fftr_cfg RealConfig() const {
    thread_local std::map<int, Config> configs;
    Config& config = configs[n];
    if (!config) {
      config.reset(kiss_fftr_alloc(n, 0, nullptr, nullptr));
      if (!config) {
        throw std::bad_alloc();
      }
    }
    return static_cast<kiss_fftr_cfg>(config.get());
  }

  kiss_fft_cfg ComplexConfig() const {
    thread_local std::map<int, Config> configs;
    Config& config = configs[n];
    if (!config) {
      config.reset(kiss_fft_alloc(n, 0, nullptr, nullptr));
      if (!config) {
        throw std::bad_alloc();
      }
    }
    return static_cast<kiss_fft_cfg>(config.get());
  }

  int n;
};

// Double frames go through kissfft's C++ template (Debian ships the C library for float
// only). Its transforms are const, so one plan serves every thread.
template <>
struct RealTransform<double> {
  explicit RealTransform(int n) : n(n), half(static_cast<std::size_t>(n / 2), false), full(static_cast<std::size_t>(n), false) {}

  void Forward(const double* input, std::complex<double>* output) const {
    if (n % 2 == 0) {
      // transform_real packs bin 0 and bin n/2 into its first value.
      std::vector<std::complex<double>> packed(static_cast<std::size_t>(n / 2));
      half.transform_real(input, packed.data());
      for (int k = 1; k < n / 2; ++k) {
        output[k] = packed[static_cast<std::size_t>(k)];
      }
      output[0] = {packed[0].real(), 0.0};
      output[n / 2] = {packed[0].imag(), 0.0};
      return;
    }
    std::vector<std::complex<double>> in(input, input + n);
    std::vector<std::complex<double>> out(static_cast<std::size_t>(n));
    full.transform(in.data(), out.data());
    std::copy(out.begin(), out.begin() + n / 2 + 1, output);
  }

 private:
  int n;
  kissfft<double> half;  // used for even sizes
  kissfft<double> full;  // used for odd sizes
};

}  // namespace detail

template <typename T>
RFFT<T>::RFFT(int n_fft) : n_fft_(n_fft), n_bins_(n_fft / 2 + 1) {
  if (n_fft <= 0) {
    throw std::runtime_error("Expected n_fft > 0.");
  }
  transform_ = std::make_shared<const detail::RealTransform<T>>(n_fft);
}

template <typename T>
std::vector<std::complex<T>> RFFT<T>::Forward(const T* data, std::size_t len) const {
  const auto n = static_cast<std::size_t>(n_fft_);
  std::vector<T> frame(data, data + std::min(len, n));
  if (frame.size() < n) {
    frame = PadConstant(frame, static_cast<int>((n - frame.size()) / 2), T(0));
    frame.resize(n, T(0));  // the odd zero goes behind
  }
  std::vector<std::complex<T>> bins(static_cast<std::size_t>(n_bins_));
  transform_->Forward(frame.data(), bins.data());
  return bins;
}

#define TONVEC_INSTANTIATE_FFT(T) \
  template TONVEC_API std::vector<T> Linspace<T>(T, T, int); \
  template TONVEC_API std::vector<T> PadConstant<T>(const std::vector<T>&, int, T); \
  template TONVEC_API std::vector<T> PadReflect<T>(const std::vector<T>&, int); \
  template TONVEC_API std::vector<T> HannWindow<T>(int, bool); \
  template class RFFT<T>;
TONVEC_INSTANTIATE_FFT(float)
TONVEC_INSTANTIATE_FFT(double)
#undef TONVEC_INSTANTIATE_FFT

}  // namespace tonvec::fft
