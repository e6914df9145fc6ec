/*
 * Runs the one-shot Resampler and the stateful StreamResampler through good, bad and empty input,
 * and checks three things: the samples, the error code and the exact log text. Create() on either
 * class gives an object or a TonvecErrorCode, so a test asserts has_value() before it goes on to
 * use the object. Log lines collect in the single LogCapture instance; the fixture clears it
 * before each test, and some tests clear it again midway so that the second half is judged on its
 * own messages.
 */
#include "tonvec/samplerate/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tonvec/tests/log_capture.h"

namespace tonvec::samplerate {
namespace {

using logfault::LogLevel;
using testing::LogCapture;

constexpr int32_t kMediumSinc = 1;
constexpr int32_t kZeroOrderHold = 3;

// The phase is worked out from the index in double and narrowed only at the end, so rounding does
// not build up over a long signal. Two calls with the same frequency and different rates sample
// the same tone, which lets a resampled signal be compared with an ideal one.
std::vector<float> Sine(std::size_t count, double frequency, double rate, double amplitude) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
  }
  return samples;
}

class ResamplerTest : public ::testing::Test {
 protected:
  // The capture is shared by the whole test program, and the tests compare complete lists of
  // messages, so a line left by an earlier test would make the next one fail.
  void SetUp() override { LogCapture::Instance().Clear(); }
  static std::vector<std::string> Texts(LogLevel level) { return LogCapture::Instance().Texts(level); }
};

struct InvalidRateCase {
  ResamplerConfig config;
  const char* message;
};

class InvalidRateTest : public ResamplerTest, public ::testing::WithParamInterface<InvalidRateCase> {};

TEST_P(InvalidRateTest, BothFactoriesRefuseTheRateWithOneMessage) {
  const InvalidRateCase& param = GetParam();
  auto resampler = Resampler::Create(param.config);
  ASSERT_FALSE(resampler.has_value());
  EXPECT_EQ(resampler.error(), TonvecErrorCode::InvalidSampleRate);
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>{param.message});

  // Without this the list would still hold the message of Resampler::Create, and the comparison
  // below expects exactly one.
  LogCapture::Instance().Clear();
  auto stream = StreamResampler::Create(param.config);
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error(), TonvecErrorCode::InvalidSampleRate);
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>{param.message});
}

// With both rates 0 the message names the source, so the source is checked first. The last two
// cases have valid rates but a ratio beyond the converter's limit of 256 either way: 48000 to 100
// is 1/480, and 62 to 16000 is about 258.1.
INSTANTIATE_TEST_SUITE_P(
    Rates, InvalidRateTest,
    ::testing::Values(InvalidRateCase{{0, 0, kMediumSinc}, "Expected samplerate_source > 0, but got 0."},
                      InvalidRateCase{{-5, 16000, kMediumSinc}, "Expected samplerate_source > 0, but got -5."},
                      InvalidRateCase{{44100, 0, kMediumSinc}, "Expected samplerate_target > 0, but got 0."},
                      InvalidRateCase{{48000, 100, kMediumSinc},
                                      "Expected rates whose ratio the converter takes, but got 48000 Hz to 100 Hz."},
                      InvalidRateCase{{62, 16000, kMediumSinc},
                                      "Expected rates whose ratio the converter takes, but got 62 Hz to 16000 Hz."}));

// The converter's limit itself: a ratio just inside it converts.
TEST_F(ResamplerTest, RatioAtTheConverterLimitConverts) {
  // 16000 / 63 is about 253.97, under the limit of 256, where the 62 Hz case above is just over
  // it.
  auto resampler = Resampler::Create({63, 16000, kMediumSinc});
  ASSERT_TRUE(resampler.has_value());
  auto output = resampler->Resample(std::vector<float>(127, 0.0f));
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->size(), 32253u);  // 127 x 16000 / 63, rounded down
}

TEST_F(ResamplerTest, OutputFitsTheCapacityOfTheTargetRate) {
  auto resampler = Resampler::Create({44100, 16000, kMediumSinc});
  ASSERT_TRUE(resampler.has_value());
  const std::vector<float> input = Sine(44100, 440.0, 44100.0, 0.5);

  auto output = resampler->Resample(input);
  ASSERT_TRUE(output.has_value());
  // One second of input has room for 44100 x 16000 / 44100 = 16000 samples. The lower bound leaves
  // the converter ten samples of slack at the end.
  EXPECT_LE(output->size(), 16000u);
  EXPECT_GE(output->size(), 15990u);
  // The 440 Hz tone survives: compare a stretch in the middle with the ideal signal.
  const std::vector<float> expected = Sine(16000, 440.0, 16000.0, 0.5);
  // Only 0.25 s to 0.75 s is compared: near the ends the filter reaches past the signal, so the
  // samples there differ from the ideal sine.
  for (std::size_t i = 4000; i < 12000; ++i) {
    ASSERT_NEAR((*output)[i], expected[i], 2e-3) << "sample " << i;
  }
  EXPECT_TRUE(Texts(LogLevel::WARNING).empty());
}

TEST_F(ResamplerTest, EmptyInputGivesEmptyOutputWithoutWarning) {
  auto resampler = Resampler::Create({44100, 16000, kMediumSinc});
  auto stream = StreamResampler::Create({44100, 16000, kMediumSinc});
  ASSERT_TRUE(resampler.has_value() && stream.has_value());

  auto output = resampler->Resample(std::vector<float>{});
  ASSERT_TRUE(output.has_value());
  EXPECT_TRUE(output->empty());
  auto streamed = stream->Resample(std::vector<double>{});
  ASSERT_TRUE(streamed.has_value());
  EXPECT_TRUE(streamed->empty());
  // Lines() is checked instead of one level's texts, so a message at another level would fail the
  // test too.
  EXPECT_TRUE(LogCapture::Instance().Lines().empty());
}

TEST_F(ResamplerTest, ClampsClippedSamplesAndCountsThem) {
  // At ratio 1 the zero-order hold repeats its first sample and then passes the input
  // through: 1.2 1.2 1.0 -1.0 -3.0 0.25 0 0.
  auto resampler = Resampler::Create({16000, 16000, kZeroOrderHold});
  ASSERT_TRUE(resampler.has_value());
  const std::vector<double> input = {1.2, 1.0, -1.0, -3.0, 0.25, 0.0, 0.0, 0.0};

  auto output = resampler->Resample(input);
  ASSERT_TRUE(output.has_value());
  // Three samples change: both 1.2 become 1.0 and -3.0 becomes -1.0. The input's own 1.0 and -1.0
  // lie on the limit and are not counted, which gives the 3 in the warning.
  EXPECT_EQ(*output, (std::vector<double>{1.0, 1.0, 1.0, -1.0, -1.0, 0.25, 0.0, 0.0}));
  EXPECT_EQ(Texts(LogLevel::WARNING), std::vector<std::string>{"The resampled data contains 3clipped samples."});
}

TEST_F(ResamplerTest, StreamResamplerOnlyWarnsOncePerBlock) {
  auto stream = StreamResampler::Create({16000, 16000, kZeroOrderHold});
  ASSERT_TRUE(stream.has_value());
  // Three samples lie outside [-1, 1], yet one warning is expected for the block, without a count.
  const std::vector<float> block = {1.2f, 1.5f, -2.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};

  auto output = stream->Resample(block);
  ASSERT_TRUE(output.has_value());
  // An exact search works because the zero-order hold copies input values instead of interpolating
  // them.
  EXPECT_NE(std::find(output->begin(), output->end(), 1.5f), output->end()) << "samples must not be clamped";
  EXPECT_EQ(Texts(LogLevel::WARNING), std::vector<std::string>{"The resampled waveform is clipping!"});
}

TEST_F(ResamplerTest, ResetStartsTheStreamAfresh) {
  const std::vector<float> first = Sine(4410, 300.0, 44100.0, 0.5);
  const std::vector<float> second = Sine(4410, 700.0, 44100.0, 0.5);
  auto fresh = StreamResampler::Create({44100, 16000, kMediumSinc});
  auto reused = StreamResampler::Create({44100, 16000, kMediumSinc});
  ASSERT_TRUE(fresh.has_value() && reused.has_value());

  // Two blocks leave filter history in the reused stream. Had Reset() kept any of it, the next
  // block would begin differently from that of the fresh stream.
  ASSERT_TRUE(reused->Resample(first).has_value());
  ASSERT_TRUE(reused->Resample(second).has_value());
  EXPECT_EQ(reused->Reset(), TonvecErrorCode::Succeeded);

  // The vectors are compared exactly, without a tolerance: the same input from the same starting
  // state must give identical samples.
  EXPECT_EQ(*reused->Resample(first), *fresh->Resample(first));
}

TEST_F(ResamplerTest, StreamHoldsBackTheFilterTail) {
  const std::vector<float> signal = Sine(44100, 440.0, 44100.0, 0.5);
  auto whole = Resampler::Create({44100, 16000, kMediumSinc});
  auto stream = StreamResampler::Create({44100, 16000, kMediumSinc});
  ASSERT_TRUE(whole.has_value() && stream.has_value());

  std::size_t streamed = 0;
  // 44100 is ten blocks of 4410 with nothing left over, so the end of a slice does not pass the
  // end of the signal. Another block size would need a shorter last block.
  for (std::size_t start = 0; start < signal.size(); start += 4410) {
    const std::vector<float> block(signal.begin() + static_cast<std::ptrdiff_t>(start),
                                   signal.begin() + static_cast<std::ptrdiff_t>(start + 4410));
    auto output = stream->Resample(block);
    ASSERT_TRUE(output.has_value());
    streamed += output->size();
  }
  // The stream has not been told that the input ended, so the samples that still wait for later
  // input are absent from its total; the one-shot conversion delivers them.
  EXPECT_LT(streamed, whole->Resample(signal)->size());
}

TEST_F(ResamplerTest, UnknownConverterFailsAtFirstUseOrAtStreamCreation) {
  // Create() accepts the unknown converter number 99, and the error appears only in Resample().
  // StreamResampler needs its converter state from the start, so there the same number already
  // fails in Create().
  auto resampler = Resampler::Create({44100, 16000, 99});
  ASSERT_TRUE(resampler.has_value());
  auto output = resampler->Resample(std::vector<float>(10, 0.0f));
  ASSERT_FALSE(output.has_value());
  EXPECT_EQ(output.error(), TonvecErrorCode::ResampleError);

  LogCapture::Instance().Clear();
  auto stream = StreamResampler::Create({44100, 16000, 99});
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error(), TonvecErrorCode::ResamplerStateError);
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>{"Failed to create StreamResampler:Bad converter number."});
}

TEST_F(ResamplerTest, DefaultConstructedResamplersFailEveryConversion) {
  Resampler resampler;
  auto output = resampler.Resample(std::vector<float>(10, 0.0f));
  ASSERT_FALSE(output.has_value());
  EXPECT_EQ(output.error(), TonvecErrorCode::ResampleError);

  LogCapture::Instance().Clear();
  StreamResampler stream;
  auto streamed = stream.Resample(std::vector<float>(10, 0.0f));
  ASSERT_FALSE(streamed.has_value());
  EXPECT_EQ(streamed.error(), TonvecErrorCode::ResampleError);
  EXPECT_EQ(stream.Reset(), TonvecErrorCode::ResamplerStateError);
  // One message from each of the two stream calls, in call order. The two calls also return
  // different codes, ResampleError and ResamplerStateError.
  EXPECT_EQ(Texts(LogLevel::ERROR), (std::vector<std::string>{"Failed to resample: SRC_STATE pointer is NULL.",
                                                               "Failed to reset StreamResampler: SRC_STATE pointer is NULL."}));
}

}  // namespace
}  // namespace tonvec::samplerate
