#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tonvec::testing {

// The straightforward O(n^2) transform in double precision: bins 0..n/2 of
// sum_j x[j] e^(-2 pi i j k / n).
inline std::vector<std::complex<double>> ReferenceDft(const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<std::complex<double>> bins(n / 2 + 1);
  for (std::size_t k = 0; k < bins.size(); ++k) {
    std::complex<double> sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / static_cast<double>(n);
      sum += x[j] * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    bins[k] = sum;
  }
  return bins;
}

// A deterministic test signal: two tones and a little pseudo-random noise.
inline std::vector<double> TestSignal(std::size_t count, double rate) {
  std::vector<double> samples(count);
  uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5) * 0.05;
    const double t = static_cast<double>(i) / rate;
    samples[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t) + 0.25 * std::sin(2.0 * std::numbers::pi * 3150.0 * t) + noise;
  }
  return samples;
}

}  // namespace tonvec::testing
