/*
 * Follows audio from samples to embedding: the mel weights, the log-mel examples cut from the
 * signal, and the encoder that runs an ONNX model on them. The first two stages are compared with
 * reference numbers computed in numpy, and the encoder with sums taken over the examples of the
 * preprocessor tested before it. Small models in the test directory give outputs that can be
 * predicted or provoke particular errors. The remaining tables fix the sample counts at which
 * frames and examples appear and the error code for each kind of failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "harmlet/core/vggish.h"
#include "harmlet/encoder.h"

// ONNX Runtime keeps a small allocation of its own after its environment is released; the
// library is stripped, so the leak report has only its frames. Read by LeakSanitizer in
// sanitizer builds, ignored otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }

namespace harmlet {
namespace {

using core::Matrix;
using core::VGGishPreProcessor;

// The build has to define HARMLET_TEST_MODEL_DIR as a string; the models named below are looked up
// there with the ending .onnx.
const std::string kModelDir = HARMLET_TEST_MODEL_DIR;

std::string ModelPath(const std::string& name) { return kModelDir + "/" + name + ".onnx"; }

// 0.5 sin(440 Hz) + 0.25 sin(3000 Hz) at 16 kHz.
std::vector<float> TwoTones(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t n = 0; n < count; ++n) {
    // Time comes from the index in double instead of being summed up, so no phase error builds up
    // over long signals. The two amplitudes keep each sample within 0.75.
    const double t = static_cast<double>(n) / 16000.0;
    samples[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440.0 * t) +
                                    0.25 * std::sin(2 * std::numbers::pi * 3000.0 * t));
  }
  return samples;
}

TEST(MelWeights, AreTriangularBandsFrom125To7500Hz) {
  const VGGishPreProcessor preprocessor;
  const Matrix& weights = preprocessor.Mel().Weights();
  // 257 rows are the bins of a 512-point real transform, 512 / 2 + 1, and the 64 columns are the
  // bands. The checks are fatal because fixed cells are read below.
  ASSERT_EQ(weights.rows(), 257);
  ASSERT_EQ(weights.cols(), 64);
  EXPECT_TRUE(weights.row(0).isZero(0.0f));
  // Bins are 31.25 Hz apart: bin 241 (7531.25 Hz) and above lie beyond the last band.
  EXPECT_TRUE(weights.bottomRows(257 - 241).isZero(0.0f));
  EXPECT_GE(weights.minCoeff(), 0.0f);
  EXPECT_LE(weights.maxCoeff(), 1.0f);

  // The first band peaks near 154.7 Hz (bin 5), the last near 7215.4 Hz (bin 231).
  Eigen::Index peak = 0;
  // maxCoeff stores the row of the largest weight in peak. Bin 5 lies at 156.25 Hz and bin 231 at
  // 7218.75 Hz, the bins closest to the two band centres.
  weights.col(0).maxCoeff(&peak);
  EXPECT_EQ(peak, 5);
  weights.col(63).maxCoeff(&peak);
  EXPECT_EQ(peak, 231);

  // numpy, with the same single/double precision steps: W[5,0], W[231,63], W[54..59,30].
  EXPECT_FLOAT_EQ(weights(5, 0), 0.94769037f);
  EXPECT_FLOAT_EQ(weights(231, 63), 0.98782545f);
  // The weights climb up to bin 57 and then fall, and the two checks after the loop require exact
  // zeros on either side, so the band covers these six bins and no more.
  const float band30[] = {0.07621678f, 0.4442824f, 0.80762374f, 0.8336397f, 0.47939438f, 0.12952694f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(weights(54 + k, 30), band30[k]) << "bin " << 54 + k;
  }
  EXPECT_EQ(weights(53, 30), 0.0f);
  EXPECT_EQ(weights(60, 30), 0.0f);
}

TEST(LogMelExamples, MatchTheNumpyReference) {
  // 15600 samples are the least that fill one example: 400 for the first frame and 95 further
  // steps of 160 samples.
  const std::vector<Matrix> examples = VGGishPreProcessor().Forward(TwoTones(15600));
  ASSERT_EQ(examples.size(), 1u);
  ASSERT_EQ(examples[0].rows(), 64);
  ASSERT_EQ(examples[0].cols(), 96);
  // numpy: frames of 400 samples, periodic Hann, centred in 512 points, |rfft|, weights, ln(x + 0.01).
  struct Cell {
    int band, frame;
    double value;
  };
  // Band 10 has the same value at frames 0 and 50 because 50 steps of 160 samples are half a
  // second, in which both tones complete whole periods, 220 and 1500.
  const Cell reference[] = {{0, 0, -3.7358756358457357},  {10, 0, 1.7921066449473382}, {10, 50, 1.7921066449473382},
                            {40, 95, -0.9104044559764239}, {63, 95, -4.5993783917639615}, {50, 20, -4.522627361890847},
                            {3, 33, -2.086489433081504},   {41, 7, 3.5473515148040526}};
  for (const Cell& cell : reference) {
    // The values are logarithms, so an absolute 2e-4 allows a relative difference of about 0.02
    // percent before the logarithm.
    EXPECT_NEAR(examples[0](cell.band, cell.frame), cell.value, 2e-4) << "band " << cell.band << " frame " << cell.frame;
  }
}

TEST(LogMelExamples, SilenceGivesTheLogOfTheOffsetEverywhere) {
  const std::vector<Matrix> examples = VGGishPreProcessor().Forward(std::vector<float>(40000, 0.0f));
  ASSERT_EQ(examples.size(), 2u);
  for (const Matrix& example : examples) {
    // Exact equality works here because zero input leaves just the offset; the logarithm must be
    // taken in float of 0.01f to match.
    EXPECT_TRUE((example.array() == std::log(0.01f)).all());
  }
}

// frames counts the columns of the mel stage, examples the whole groups of 96 made from them.
struct ExampleCountCase {
  std::size_t samples;
  Eigen::Index frames;
  std::size_t examples;
};

class ExampleCount : public testing::TestWithParam<ExampleCountCase> {};

TEST_P(ExampleCount, FollowsWholeGroupsOf96Frames) {
  const VGGishPreProcessor preprocessor;
  const std::vector<float> samples(GetParam().samples, 0.1f);
  EXPECT_EQ(preprocessor.Mel().Forward(samples.data(), samples.size()).cols(), GetParam().frames);
  EXPECT_EQ(preprocessor.Forward(samples).size(), GetParam().examples);
}

// From 400 samples on there are (samples - 400) / 160 + 1 frames, rounded down. 15599 gives 94 + 1
// = 95 and one more sample gives 96, the first example. The second needs another 96 * 160 = 15360
// samples, hence 30960. Each pair straddles one such step.
INSTANTIATE_TEST_SUITE_P(Boundaries, ExampleCount,
                         testing::Values(ExampleCountCase{399, 0, 0}, ExampleCountCase{400, 1, 0},
                                         ExampleCountCase{15599, 95, 0}, ExampleCountCase{15600, 96, 1},
                                         ExampleCountCase{30959, 191, 1}, ExampleCountCase{30960, 192, 2}));

TEST(Encoder, AveragesTheModelOutputOverTheExamples) {
  auto encoder = Encoder::Init(ModelPath("alternating_frames"));
  ASSERT_TRUE(encoder) << static_cast<int>(encoder.error());
  const std::vector<float> samples = TwoTones(40000);  // 248 frames: two examples, 56 frames dropped

  const auto embedding = encoder->Encode(samples);
  ASSERT_TRUE(embedding) << static_cast<int>(embedding.error());
  EXPECT_FALSE(embedding->GetID());
  ASSERT_EQ(embedding->GetData().size(), kEmbeddingSize);

  // The test model sums band b over the even frames into output b and over the odd frames
  // into output 64 + b, which holds only if each example reaches it frame by frame.
  const std::vector<Matrix> examples = VGGishPreProcessor().Forward(samples);
  ASSERT_EQ(examples.size(), 2u);
  for (int band = 0; band < 64; ++band) {
    for (int parity = 0; parity < 2; ++parity) {
      double sum = 0.0;
      for (const Matrix& example : examples) {
        for (int frame = parity; frame < 96; frame += 2) {
          // An even frame count in each parity, 48 per example, goes into the sum; a transposed or
          // shifted example would mix bands or swap the two halves of the output.
          sum += example(band, frame);
        }
      }
      // Divides by the number of examples, two here, as the encoder averages over examples while
      // the model sums over frames.
      const double expected = sum / 2.0;
      // Band 3 of the odd frames, for instance, is output 67. The tolerance is relative for large
      // sums and falls back to an absolute 1e-4 when the expected value is below 1 in size.
      EXPECT_NEAR(embedding->GetData()[static_cast<std::size_t>(64 * parity + band)], expected,
                  1e-4 * std::max(1.0, std::abs(expected)))
          << "band " << band << " parity " << parity;
    }
  }
}

struct EncodeErrorCase {
  const char* name;
  const char* model;  // empty: a default-constructed encoder
  std::size_t samples;
  ErrorCode error;
};

class EncodeError : public testing::TestWithParam<EncodeErrorCase> {};

TEST_P(EncodeError, IsReportedAsACode) {
  const EncodeErrorCase& c = GetParam();
  Encoder encoder;
  // Without a model name the encoder stays default-constructed, which lets the table tell checks
  // made before the model is needed from those after it.
  if (*c.model != '\0') {
    auto loaded = Encoder::Init(ModelPath(c.model));
    ASSERT_TRUE(loaded);
    encoder = std::move(*loaded);
  }
  const auto embedding = encoder.Encode(std::vector<float>(c.samples, 0.1f));
  ASSERT_FALSE(embedding);
  EXPECT_EQ(embedding.error(), c.error);
}

// 30 minutes at 16 kHz are 30 * 60 * 16000 = 28,800,000 samples. One more reports AudioTooLong
// although no model is loaded, so the length limit must be checked before the model. The last two
// cases use 15600 samples, exactly one example, so that the model really is run and its output or
// its failure decides the code.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeError,
    testing::Values(
        // Exactly 30 minutes passes the length check and reaches the missing model.
        EncodeErrorCase{"ThirtyMinutesReachTheModel", "", 28'800'000, ErrorCode::ModelNotLoaded},
        EncodeErrorCase{"OneSampleMoreIsTooLong", "", 28'800'001, ErrorCode::AudioTooLong},
        EncodeErrorCase{"NoModelLoaded", "", 16000, ErrorCode::ModelNotLoaded},
        EncodeErrorCase{"NoSamples", "alternating_frames", 0, ErrorCode::AudioTooShort},
        EncodeErrorCase{"NoFrame", "alternating_frames", 399, ErrorCode::AudioTooShort},
        EncodeErrorCase{"OneFrameShortOfAnExample", "alternating_frames", 15599, ErrorCode::AudioTooShort},
        EncodeErrorCase{"OutputShorterThanAnEmbedding", "short_output", 15600, ErrorCode::InvalidModelOutput},
        EncodeErrorCase{"ModelRunFails", "wrong_input", 15600, ErrorCode::ModelRunError}),
    [](const testing::TestParamInfo<EncodeErrorCase>& info) { return std::string(info.param.name); });

TEST(Encoder, EncodesAgainAfterAnError) {
  auto encoder = Encoder::Init(ModelPath("alternating_frames"));
  ASSERT_TRUE(encoder);
  EXPECT_EQ(encoder->Encode(std::vector<float>(100, 0.0f)).error(), ErrorCode::AudioTooShort);
  const auto first = encoder->Encode(TwoTones(15600));
  const auto second = encoder->Encode(TwoTones(15600));
  ASSERT_TRUE(first && second);
  // Compares the floats exactly: the same samples must give identical results, with nothing left
  // over from the failed call or the first encoding.
  EXPECT_EQ(first->GetData(), second->GetData());
}

class InitFailure : public testing::TestWithParam<const char*> {};

TEST_P(InitFailure, GivesModelLoadError) {
  const auto path = std::filesystem::temp_directory_path() / "harmlet-not-a-model.onnx";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Init opens it.
  std::ofstream(path) << "this is not an ONNX model";
  // Converting to std::string compares the text; comparing the two char pointers would not.
  const std::string model = std::string(GetParam()) == "garbage" ? path.string() : kModelDir + "/missing.onnx";
  const auto encoder = Encoder::Init(model);
  ASSERT_FALSE(encoder);
  EXPECT_EQ(encoder.error(), ErrorCode::ModelLoadError);
}

INSTANTIATE_TEST_SUITE_P(Files, InitFailure, testing::Values("missing", "garbage"));

}  // namespace
}  // namespace harmlet
