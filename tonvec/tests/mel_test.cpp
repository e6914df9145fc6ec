/*
 * Checks the conversion between hertz and mel, the triangular filter bank and the mel spectrogram
 * that applies the bank to a magnitude spectrogram. The bank is indexed (bin, band) and the result
 * (band, frame), the bins being summed away. Expected values come from the formula, from corners
 * computed afresh in double, and from frames transformed with ReferenceDft.
 */
#include "tonvec/fft/mel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvec/tests/dft_reference.h"

namespace tonvec::fft {
namespace {

using testing::ReferenceDft;
using testing::TestSignal;

// The embedding front end's settings.
const MelFilterParameters kEmbeddingMel{16000, 64, 125.0, 7500.0};
// A transform of 512 gives 257 bins, 16000 / 512 = 31.25 Hz apart. Banks made for these settings
// must be given the same 257.
const STFTParameters kEmbeddingStft{512, 160, 400, false, PadMode::Constant, 1.0};

TEST(MelScaleTest, HtkFormula) {
  EXPECT_EQ(HertzToMel(0.0), 0.0);
  EXPECT_EQ(HertzToMel(0.0f), 0.0f);
  // At 700 Hz the logarithm's argument is 1 + 700 / 700 = 2, which gives about 781.17 mel.
  EXPECT_NEAR(HertzToMel(700.0), 2595.0 * std::log10(2.0), 1e-12);
  EXPECT_NEAR(HertzToMel(700.0f), 781.17f, 0.01f);
  // Float divides in float, then works in double and rounds once.
  const float f = 1234.5f;
  EXPECT_EQ(HertzToMel(f), static_cast<float>(2595.0 * std::log10(1.0 + static_cast<double>(f / 700.0f))));
  for (const double hertz : {0.0, 125.0, 440.0, 7500.0, 8000.0}) {
    EXPECT_NEAR(MelToHertz(HertzToMel(hertz)), hertz, 1e-9);
    // Near 8000 Hz neighbouring floats are about 0.0005 Hz apart, hence the much wider tolerance
    // than for double.
    EXPECT_NEAR(MelToHertz(HertzToMel(static_cast<float>(hertz))), static_cast<float>(hertz), 2e-3f);
  }
}

template <typename T>
class MelFilterBankTest : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MelFilterBankTest, SampleTypes);

TYPED_TEST(MelFilterBankTest, TrianglesBetweenTheirCorners) {
  using T = TypeParam;
  const Matrix<T> bank = MelFilterBank<T>(kEmbeddingMel, 257);
  ASSERT_EQ(bank.rows(), 257);
  ASSERT_EQ(bank.cols(), 64);

  std::vector<double> corners;
  // 64 bands need 66 corners, evenly spaced in mel: band m rises from corner m, peaks at corner m
  // + 1 and is back at 0 at corner m + 2.
  for (const double mel : Linspace<double>(HertzToMel(125.0), HertzToMel(7500.0), 66)) {
    corners.push_back(MelToHertz(mel));
  }
  for (Eigen::Index m = 0; m < 64; ++m) {
    const auto band = static_cast<std::size_t>(m);
    double peak = 0.0;
    for (Eigen::Index k = 0; k < 257; ++k) {
      const double weight = static_cast<double>(bank(k, m));
      const double hertz = 31.25 * static_cast<double>(k);
      ASSERT_GE(weight, 0.0);
      ASSERT_LE(weight, 1.0);
      // The margin of 1e-3 Hz leaves out bins that lie so close to a corner that rounding decides
      // on which side they fall.
      if (hertz <= corners[band] - 1e-3 || hertz >= corners[band + 2] + 1e-3) {
        ASSERT_EQ(weight, 0.0) << "bin " << k << " band " << m;
      }
      peak = std::max(peak, weight);
    }
    // The lowest band is only about 60 Hz wide against a bin spacing of 31.25 Hz, so it matters
    // that no band falls between bins and stays empty.
    EXPECT_GT(peak, 0.0) << "band " << m;
  }
  // 0 to 93.75 Hz lie below the first band.
  EXPECT_TRUE(bank.topRows(4).isZero(0));
}

TYPED_TEST(MelFilterBankTest, WithoutFmaxTheEdgeBinsCarryNoWeight) {
  using T = TypeParam;
  const Matrix<T> bank = MelFilterBank<T>(MelFilterParameters{16000, 40, 0.0, std::nullopt}, 257);
  EXPECT_TRUE(bank.row(0).isZero(0));
  // Bin 256 lies at 8000 Hz, the end of the last triangle. That corner has been through mel and
  // back, so a trace of weight from rounding is allowed, while bin 0 must be exactly 0.
  EXPECT_LT(bank.row(256).cwiseAbs().maxCoeff(), T(1e-3));
}

TYPED_TEST(MelFilterBankTest, DegenerateAndEmptyBanks) {
  using T = TypeParam;
  // Coinciding corners: the bands get no weight instead of dividing by zero.
  const Matrix<T> flat = MelFilterBank<T>(MelFilterParameters{16000, 8, 1000.0, 1000.0}, 257);
  // Dividing 0 by 0 would give NaN, which this line reports on its own.
  EXPECT_TRUE(flat.allFinite());
  EXPECT_TRUE(flat.isZero(0));

  EXPECT_EQ(MelFilterBank<T>(MelFilterParameters{16000, 0, 0.0, std::nullopt}, 257).cols(), 0);
  EXPECT_THROW(MelFilterBank<T>(MelFilterParameters{16000, -1, 0.0, std::nullopt}, 257), std::invalid_argument);
}

// The mel spectrogram of the test signal against the textbook computation in double
// precision: windowed frames, direct DFT, magnitudes, triangular weights.
TYPED_TEST(MelFilterBankTest, MelSpectrogramMatchesDoublePrecisionReference) {
  using T = TypeParam;
  const std::vector<double> signal = TestSignal(16000, 16000.0);
  const std::vector<T> input(signal.begin(), signal.end());
  const MelSpectrogram<T> mel(kEmbeddingStft, kEmbeddingMel);
  const Matrix<T> result = mel.Forward(input.data(), input.size());
  ASSERT_EQ(result.rows(), 64);
  ASSERT_EQ(result.cols(), 98);

  const Matrix<double> bank = MelFilterBank<double>(kEmbeddingMel, 257);
  const std::vector<double> window = HannWindow<double>(400, true);
  const double tolerance = std::is_same_v<T, float> ? 1e-4 : 1e-10;
  // The first frame, its overlapping neighbour, one from the middle and the last: frame 97 covers
  // samples 15520 to 15919. Checking a few keeps the quadratic reference affordable.
  for (const Eigen::Index frame : {0, 1, 47, 97}) {
    std::vector<double> padded(512, 0.0);
    for (std::size_t i = 0; i < 400; ++i) {
      padded[56 + i] = signal[static_cast<std::size_t>(frame) * 160 + i] * window[i];
    }
    const auto bins = ReferenceDft(padded);
    for (Eigen::Index m = 0; m < 64; ++m) {
      double expected = 0.0;
      for (Eigen::Index k = 0; k < 257; ++k) {
        expected += bank(k, m) * std::abs(bins[static_cast<std::size_t>(k)]);
      }
      // The tolerance is relative for expected values above 1 and absolute below, so that weak
      // bands are not held to digits lost in the strong ones.
      ASSERT_NEAR(static_cast<double>(result(m, frame)), expected, tolerance * std::max(1.0, expected))
          << "band " << m << " frame " << frame;
    }
  }
}

TEST(MelSpectrogramTest, ConstructorThrowsLikeTheSpectrogram) {
  EXPECT_THROW(MelSpectrogram<float>(STFTParameters{512, 0, 400, false, 0, 1.0}, kEmbeddingMel), std::runtime_error);
}

}  // namespace
}  // namespace tonvec::fft
