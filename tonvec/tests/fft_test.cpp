/*
 * Checks the range, padding and window helpers, the real transform and the spectrogram built from
 * them. The helpers are compared with values worked by hand, the transform with ReferenceDft, and
 * the spectrogram with frames that the tests cut, window and pad themselves before handing them to
 * ReferenceDft. A spectrogram is indexed (bin, frame) and has n_fft / 2 + 1 rows. The tests share
 * no state, so their order is free; constructors are expected to report bad parameters by
 * throwing.
 */
#include "tonvec/fft/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tonvec/fft/spectrogram.h"
#include "tonvec/tests/dft_reference.h"

namespace tonvec::fft {
namespace {

using testing::ReferenceDft;
using testing::TestSignal;

TEST(LinspaceTest, EndsExactlyAtStop) {
  const std::vector<float> values = Linspace<float>(0.0f, 8000.0f, 257);
  ASSERT_EQ(values.size(), 257u);
  EXPECT_EQ(values[0], 0.0f);
  // The step is 8000 / 256 = 31.25, which float holds exactly, so exact comparison is fair here.
  // These are also the bin frequencies of a 512-point transform at 16 kHz.
  EXPECT_EQ(values[1], 31.25f);
  EXPECT_EQ(values[256], 8000.0f);

  // The last value is stop itself even where start + (num - 1) * step would miss it.
  const std::vector<double> thirds = Linspace<double>(0.1, 0.7, 7);
  EXPECT_EQ(thirds.back(), 0.7);
  // Inner values carry the rounding of 0.1 + 3 * 0.1, so this one is compared within a few units
  // in the last place, unlike the end value.
  EXPECT_DOUBLE_EQ(thirds[3], 0.4);
}

TEST(LinspaceTest, ZeroOrOneValueGivesStopAndNegativeThrows) {
  EXPECT_EQ(Linspace<double>(3.0, 5.0, 1), std::vector<double>{5.0});
  // A count of 0 still gives one element, so callers cannot count on size() being num.
  EXPECT_EQ(Linspace<double>(3.0, 5.0, 0), std::vector<double>{5.0});
  EXPECT_THROW(Linspace<float>(0.0f, 1.0f, -1), std::length_error);
}

TEST(PadTest, ConstantAndReflect) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  EXPECT_EQ(PadConstant(x, 2, 9.0), (std::vector<double>{9, 9, 1, 2, 3, 4, 5, 9, 9}));
  // The edge sample is the mirror and is not repeated: 3, 2 stand before the single 1, and 4, 3
  // follow the single 5.
  EXPECT_EQ(PadReflect(x, 2), (std::vector<double>{3, 2, 1, 2, 3, 4, 5, 4, 3}));
  // Four is the largest pad that five samples allow, since the outermost value is then x[4], the
  // far end of the signal.
  EXPECT_EQ(PadReflect(x, 4), (std::vector<double>{5, 4, 3, 2, 1, 2, 3, 4, 5, 4, 3, 2, 1}));
  EXPECT_EQ(PadConstant(x, 0, 9.0), x);
  EXPECT_EQ(PadReflect(x, 0), x);
}

TEST(PadTest, RefusesPadsThatWouldReadOutsideTheSignal) {
  const std::vector<float> x = {1, 2, 3, 4, 5};
  // A reflected pad reads as far as x[pad], so it has to be smaller than the size: 5 would need
  // x[5], and an empty signal has not even the edge sample to mirror.
  EXPECT_THROW(PadReflect(x, 5), std::invalid_argument);
  EXPECT_THROW(PadReflect(std::vector<float>{}, 1), std::invalid_argument);
  EXPECT_THROW(PadReflect(x, -1), std::invalid_argument);
  EXPECT_THROW(PadConstant(x, -1, 0.0f), std::invalid_argument);
}

TEST(HannWindowTest, PeriodicAndSymmetric) {
  // The periodic form divides by the size: 0.5 - 0.5 cos(2 pi i / 4) gives 0, 0.5, 1, 0.5. The
  // closing 0 would be point 4, which belongs to the next period.
  const std::vector<double> periodic = HannWindow<double>(4, true);
  ASSERT_EQ(periodic.size(), 4u);
  EXPECT_NEAR(periodic[0], 0.0, 1e-15);
  EXPECT_NEAR(periodic[1], 0.5, 1e-15);
  EXPECT_NEAR(periodic[2], 1.0, 1e-15);
  EXPECT_NEAR(periodic[3], 0.5, 1e-15);

  // The symmetric form divides by size - 1, so five points run through the same period and include
  // both zeros.
  const std::vector<double> symmetric = HannWindow<double>(5, false);
  ASSERT_EQ(symmetric.size(), 5u);
  EXPECT_NEAR(symmetric[4], 0.0, 1e-15);
  EXPECT_NEAR(symmetric[2], 1.0, 1e-15);
}

TEST(HannWindowTest, FloatWindowUsesTwoPiAtFloatPrecision) {
  const std::vector<float> window = HannWindow<float>(400, true);
  // The float nearest to 2 pi, written out in double. The cosine is then taken in double and the
  // result rounded to float once; computing the angle or the cosine in float would miss the exact
  // equality below for some i.
  const double two_pi = 6.2831854820251465;
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(window[static_cast<std::size_t>(i)], static_cast<float>(0.5 - 0.5 * std::cos(two_pi * i / 400))) << i;
  }
  // The float value of 2 pi is not 2 pi, so the symmetric window does not end on 0.
  EXPECT_NE(HannWindow<float>(5, false).back(), 0.0f);
  EXPECT_THROW(HannWindow<float>(-1, true), std::invalid_argument);
  // Size 0 is a valid, empty window; only negative sizes are refused.
  EXPECT_TRUE(HannWindow<float>(0, true).empty());
}

template <typename T>
class RfftTest : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RfftTest, SampleTypes);

// Even sizes (the real transform) and odd sizes (the complex fallback) against the
// reference DFT; frames shorter than the plan are centred between zeros.
TYPED_TEST(RfftTest, MatchesTheReferenceWithCentredZeroPadding) {
  using T = TypeParam;
  // The tolerance is absolute. The 440 Hz tone of amplitude 0.5 puts about 0.5 * 400 / 2 = 100
  // into its bin, so 2e-4 asks float for roughly six correct digits.
  const double tolerance = std::is_same_v<T, float> ? 2e-4 : 1e-10;
  struct Case {
    int n_fft;
    std::size_t len;
    // Equals (n_fft - len) / 2 rounded down, so an odd remainder puts the extra zero behind: 512 -
    // 401 = 111 gives 55 in front and 56 behind, 15 - 10 = 5 gives 2 and 3.
    std::size_t zeros_in_front;
  };
  for (const Case c : {Case{512, 400, 56}, Case{512, 401, 55}, Case{512, 512, 0}, Case{15, 15, 0}, Case{15, 10, 2},
                       Case{2, 2, 0}, Case{1, 1, 0}}) {
    const std::vector<double> signal = TestSignal(c.len, 16000.0);
    std::vector<double> padded(static_cast<std::size_t>(c.n_fft), 0.0);
    std::copy(signal.begin(), signal.end(), padded.begin() + static_cast<std::ptrdiff_t>(c.zeros_in_front));
    const auto expected = ReferenceDft(padded);

    const std::vector<T> input(signal.begin(), signal.end());
    // The transform gets the bare samples and their length while the reference got the padded
    // frame, so the centring under test is done by Forward alone. Real and imaginary parts are
    // compared because a misplaced frame would change phases but not magnitudes.
    const auto bins = RFFT<T>(c.n_fft).Forward(input.data(), input.size());
    ASSERT_EQ(bins.size(), static_cast<std::size_t>(c.n_fft / 2 + 1));
    for (std::size_t k = 0; k < bins.size(); ++k) {
      ASSERT_NEAR(bins[k].real(), expected[k].real(), tolerance) << "n_fft " << c.n_fft << " len " << c.len << " bin " << k;
      ASSERT_NEAR(bins[k].imag(), expected[k].imag(), tolerance) << "n_fft " << c.n_fft << " len " << c.len << " bin " << k;
    }
  }
}

TYPED_TEST(RfftTest, ConstantFrameIsUnnormalised) {
  using T = TypeParam;
  const std::vector<T> frame(8, T(0.25));
  const auto bins = RFFT<T>(8).Forward(frame.data(), frame.size());
  // Bin 0 is the plain sum, 8 * 0.25 = 2. Dividing by n would give 0.25 here.
  EXPECT_NEAR(bins[0].real(), 2.0, 1e-6);
  for (std::size_t k = 1; k < bins.size(); ++k) {
    EXPECT_NEAR(std::abs(bins[k]), 0.0, 1e-6);
  }
}

TYPED_TEST(RfftTest, LongerFramesAreCutToThePlan) {
  using T = TypeParam;
  const std::vector<T> frame = {1, 2, 3, 4, 100, 200};
  const std::vector<T> head = {1, 2, 3, 4};
  // Both calls transform the same four values with plans of the same size, so the bins can be
  // compared exactly; any trace of 100 or 200 would show.
  EXPECT_EQ(RFFT<T>(4).Forward(frame.data(), frame.size()), RFFT<T>(4).Forward(head.data(), head.size()));
}

TEST(RfftTest, RefusesNonPositiveSizes) {
  EXPECT_THROW(RFFT<float>(0), std::runtime_error);
  // Caught by hand rather than with EXPECT_THROW, so that the message can be checked too.
  try {
    RFFT<double>(-4);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Expected n_fft > 0.");
  }
}

// The positional order is n_fft, hop_length, win_length, centring, pad_mode, power. A window of
// 400 in a transform of 512 leaves 56 zeros on each side, and power 1 means magnitudes.
STFTParameters Embedding() { return STFTParameters{512, 160, 400, false, PadMode::Constant, 1.0}; }

// The expected count is 1 + (samples - 400) / 160 in whole division, and 0 below 400 samples: 559
// gives 1, 560 gives 2, and 16000 gives 1 + 97 = 98.
struct FrameCountCase {
  std::size_t samples;
  Eigen::Index frames;
};

class SpectrogramFramesTest : public ::testing::TestWithParam<FrameCountCase> {};

TEST_P(SpectrogramFramesTest, CountsCompleteFramesOnly) {
  const std::vector<float> signal(GetParam().samples, 0.1f);
  // For the case of 0 samples data() may be null, so Forward has to cope with that when the size
  // is 0. The row count stays 257 even without frames.
  const Matrix<float> spectrogram = Spectrogram<float>(Embedding()).Forward(signal.data(), signal.size());
  EXPECT_EQ(spectrogram.rows(), 257);
  EXPECT_EQ(spectrogram.cols(), GetParam().frames);
}

// Signals shorter than one window give no frame rather than an underflowed count.
INSTANTIATE_TEST_SUITE_P(Lengths, SpectrogramFramesTest,
                         ::testing::Values(FrameCountCase{0, 0}, FrameCountCase{1, 0}, FrameCountCase{399, 0},
                                           FrameCountCase{400, 1}, FrameCountCase{559, 1}, FrameCountCase{560, 2},
                                           FrameCountCase{16000, 98}));

TEST(SpectrogramTest, MatchesWindowedReferenceFrames) {
  const std::vector<double> signal = TestSignal(2000, 16000.0);
  const std::vector<float> input(signal.begin(), signal.end());
  const Matrix<float> spectrogram = Spectrogram<float>(Embedding()).Forward(input.data(), input.size());
  ASSERT_EQ(spectrogram.cols(), 11);

  const std::vector<double> window = HannWindow<double>(400, true);
  // Each expected column is built from 400 samples starting at f * 160, windowed first and then
  // set between zeros. The window spans the 400 samples, not the 512 points of the transform.
  for (Eigen::Index f = 0; f < spectrogram.cols(); ++f) {
    std::vector<double> frame(512, 0.0);
    for (std::size_t i = 0; i < 400; ++i) {
      frame[56 + i] = signal[static_cast<std::size_t>(f) * 160 + i] * window[i];
    }
    const auto expected = ReferenceDft(frame);
    for (Eigen::Index k = 0; k < 257; ++k) {
      ASSERT_NEAR(spectrogram(k, f), std::abs(expected[static_cast<std::size_t>(k)]), 2e-4) << "bin " << k << " frame " << f;
    }
  }
}

TEST(SpectrogramTest, CentringPadsHalfAWindowEachSide) {
  const std::vector<double> signal = TestSignal(16000, 16000.0);
  STFTParameters parameters{512, 160, 512, true, PadMode::Reflect, 1.0};
  const Matrix<double> reflected = Spectrogram<double>(parameters).Forward(signal.data(), signal.size());
  // Centring adds 256 samples at each end: (16000 + 512 - 512) / 160 + 1 = 101 frames.
  EXPECT_EQ(reflected.cols(), 101);

  // With reflection the first frame is centred on sample 0: it sees x[256..1], x[0..255].
  std::vector<double> first(512);
  for (std::size_t i = 0; i < 256; ++i) {
    first[i] = signal[256 - i];
    first[256 + i] = signal[i];
  }
  const std::vector<double> window = HannWindow<double>(512, true);
  for (std::size_t i = 0; i < 512; ++i) {
    first[i] *= window[i];
  }
  const auto expected = ReferenceDft(first);
  for (Eigen::Index k = 0; k < 257; ++k) {
    ASSERT_NEAR(reflected(k, 0), std::abs(expected[static_cast<std::size_t>(k)]), 1e-9) << k;
  }

  // Constant padding adds as many samples as reflection, so the frame count is the same; only the
  // content of the edge frames differs.
  parameters.pad_mode = PadMode::Constant;
  EXPECT_EQ(Spectrogram<double>(parameters).Forward(signal.data(), signal.size()).cols(), 101);
}

TEST(SpectrogramTest, ReflectionOfATooShortSignalGivesNoFrame) {
  const STFTParameters parameters{512, 160, 512, true, PadMode::Reflect, 1.0};
  // Reflecting by 256 needs x[256], one sample more than there are. PadReflect throws for such a
  // pad, whereas Forward answers with a matrix without columns.
  const std::vector<float> signal(256, 0.5f);
  EXPECT_EQ(Spectrogram<float>(parameters).Forward(signal.data(), signal.size()).cols(), 0);
}

TEST(SpectrogramTest, ConstantSignalWithFourPointWindow) {
  const std::vector<float> signal(12, 0.5f);
  const Matrix<float> spectrogram =
      Spectrogram<float>(STFTParameters{4, 4, std::nullopt, false, PadMode::Constant, 1.0}).Forward(signal.data(), signal.size());
  ASSERT_EQ(spectrogram.rows(), 3);
  ASSERT_EQ(spectrogram.cols(), 3);
  for (Eigen::Index f = 0; f < 3; ++f) {
    // The window 0, 0.5, 1, 0.5 times 0.5 gives 0, 0.25, 0.5, 0.25. Bin 0 is the sum, 1; in bin 1
    // the two 0.25 cancel and leave -0.5, magnitude 0.5; bin 2 is -0.25 + 0.5 - 0.25 = 0.
    EXPECT_NEAR(spectrogram(0, f), 1.0f, 1e-6);
    EXPECT_NEAR(spectrogram(1, f), 0.5f, 1e-6);
    EXPECT_NEAR(spectrogram(2, f), 0.0f, 1e-6);
  }
}

TEST(SpectrogramTest, PowerTwoSquaresAndAbsentWindowMeansNFft) {
  const std::vector<double> signal = TestSignal(3000, 16000.0);
  const Matrix<double> magnitude =
      Spectrogram<double>(STFTParameters{256, 100, 256, false, PadMode::Constant, 1.0}).Forward(signal.data(), signal.size());
  const Spectrogram<double> power(STFTParameters{256, 100, std::nullopt, false, PadMode::Constant, 2.0});
  // The absent window length is filled in by the constructor, so Parameters() reports the value in
  // use.
  EXPECT_EQ(power.Parameters().win_length, 256);
  const Matrix<double> squared = power.Forward(signal.data(), signal.size());
  EXPECT_TRUE(squared.isApprox(magnitude.array().square().matrix(), 1e-12));
}

struct InvalidParametersCase {
  STFTParameters parameters;
  const char* message;
};

class SpectrogramInvalidTest : public ::testing::TestWithParam<InvalidParametersCase> {};

TEST_P(SpectrogramInvalidTest, ConstructorThrows) {
  try {
    Spectrogram<float> spectrogram(GetParam().parameters);
    FAIL() << "expected " << GetParam().message;
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

// The first row also has a window longer than n_fft, yet expects the message about n_fft, which
// fixes the order of those two checks. The pad mode is given as a number because 7 is no value of
// PadMode.
INSTANTIATE_TEST_SUITE_P(
    Parameters, SpectrogramInvalidTest,
    ::testing::Values(InvalidParametersCase{{0, 160, 400, false, 0, 1.0}, "Expected n_fft > 0."},
                      InvalidParametersCase{{512, 0, 400, false, 0, 1.0}, "Expected 0 < hop_length."},
                      InvalidParametersCase{{512, 160, 600, false, 0, 1.0}, "Expected 0 < win_length <= n_fft."},
                      InvalidParametersCase{{512, 160, 0, false, 0, 1.0}, "Expected 0 < win_length <= n_fft."},
                      InvalidParametersCase{{512, 160, 400, true, 7, 1.0}, "Expected pad_mode 0 or 1."}));

}  // namespace
}  // namespace tonvec::fft
