/*
 * Pins down how embeddings behave numerically: what copies share, the mean over a list, the cosine
 * score, and the lines logged when logging is switched on. Values and Constant build the input
 * vectors, and tables of cases feed one test body per property. NaN in an expected field stands
 * for an undefined result, so the bodies branch on it before comparing. The cosine is checked once
 * against known angles and once against a long double reference at extreme magnitudes. The logging
 * test borrows the process-wide std::clog and puts its buffer back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "harmlet/embedding.h"
#include "harmlet/logging.h"

namespace harmlet {
namespace {

// NaN compares unequal even to itself, so an expected kNaN has to be tested with std::isnan;
// EXPECT_FLOAT_EQ and EXPECT_NEAR would fail on it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 128 values, value i = f(i).
template <typename F>
std::vector<float> Values(F f, std::size_t size = kEmbeddingSize) {
  std::vector<float> values(size);
  for (std::size_t i = 0; i < size; ++i) {
    values[i] = f(i);
  }
  return values;
}

std::vector<float> Constant(float value, std::size_t size = kEmbeddingSize) {
  return Values([value](std::size_t) { return value; }, size);
}

TEST(Embedding, DefaultHasNoValuesAndNoId) {
  const Embedding embedding;
  EXPECT_TRUE(embedding.GetData().empty());
  EXPECT_FALSE(embedding.GetID());
}

TEST(Embedding, CopiesShareValuesAndId) {
  Embedding original({1.0f, 2.0f}, "first");
  Embedding copy = original;
  copy.SetID("renamed");
  EXPECT_EQ(original.GetID(), "renamed");
  // Comparing addresses instead of contents tells one shared vector from two equal ones.
  EXPECT_EQ(&copy.GetData(), &original.GetData());

  // A moved-from embedding still answers: moving shares the record as copying does.
  Embedding moved = std::move(copy);
  EXPECT_EQ(moved.GetID(), "renamed");
  EXPECT_EQ(copy.GetData(), (std::vector<float>{1.0f, 2.0f}));  // NOLINT(bugprone-use-after-move)
}

// Inputs may have any length, but expected needs kEmbeddingSize entries, since the test indexes it
// up to there.
struct MeanCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold no
  // spaces or punctuation.
  const char* name;
  std::vector<std::vector<float>> inputs;
  std::vector<float> expected;  // NaN where the mean is undefined
};

class Mean : public testing::TestWithParam<MeanCase> {};

TEST_P(Mean, AveragesTheFirst128Values) {
  std::vector<Embedding> embeddings;
  for (const std::vector<float>& values : GetParam().inputs) {
    // Each input carries an ID, so the missing ID of the result shows that the mean takes none
    // over from its inputs.
    embeddings.emplace_back(values, "id");
  }
  const Embedding mean = ComputeMeanEmbedding(embeddings);
  EXPECT_FALSE(mean.GetID());
  // Fatal on failure, because the loop below indexes the result and would read past the end of a
  // shorter one.
  ASSERT_EQ(mean.GetData().size(), kEmbeddingSize);
  for (std::size_t i = 0; i < kEmbeddingSize; ++i) {
    const float expected = GetParam().expected[i];
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(mean.GetData()[i])) << "position " << i;
    } else {
      EXPECT_FLOAT_EQ(mean.GetData()[i], expected) << "position " << i;
    }
  }
}

// Runs from -3.0 at position 0 to 28.75 at position 127 in quarter steps, which float holds
// exactly, so the inputs bring no rounding of their own.
const auto kRamp = [](std::size_t i) { return static_cast<float>(i) * 0.25f - 3.0f; };

// In ThreeEmbeddings, position 0 averages -3, 0 and 3 to 0, and position 12 averages 0, 0 and 3 to
// 1. In the last case positions 0 to 99 average 1 and 3 to 2, while 100 to 127 have a value from
// one input alone and must be NaN, not 1. An empty list still has to give a full-length vector.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mean,
    testing::Values(
        MeanCase{"OneEmbeddingIsItself", {Values(kRamp)}, Values(kRamp)},
        MeanCase{"OneAndThreeGiveTwo", {Constant(1.0f), Constant(3.0f)}, Constant(2.0f)},
        MeanCase{"ThreeEmbeddings", {Values(kRamp), Constant(0.0f), Constant(3.0f)},
                 Values([](std::size_t i) { return (kRamp(i) + 3.0f) / 3.0f; })},
        MeanCase{"OnlyTheFirst128Of200Count", {Values(kRamp, 200)}, Values(kRamp)},
        MeanCase{"EmptyListIsNotANumber", {}, Constant(kNaN)},
        MeanCase{"PositionsAShortEmbeddingLacksAreNotANumber",
                 {Constant(1.0f), Constant(3.0f, 100)},
                 Values([](std::size_t i) { return i < 100 ? 2.0f : kNaN; })}),
    [](const testing::TestParamInfo<MeanCase>& info) { return std::string(info.param.name); });

struct CosineCase {
  const char* name;
  std::vector<float> a;
  std::vector<float> b;
  float expected;  // NaN: not a number
};

class Cosine : public testing::TestWithParam<CosineCase> {};

TEST_P(Cosine, MeasuresTheAngle) {
  const float score = CosineSimilality(Embedding(GetParam().a, std::nullopt), Embedding(GetParam().b, std::nullopt));
  if (std::isnan(GetParam().expected)) {
    EXPECT_TRUE(std::isnan(score)) << score;
  } else {
    // The tolerance is absolute because one relative to the expected value would shrink to nothing
    // for the orthogonal case, where that value is 0.
    EXPECT_NEAR(score, GetParam().expected, 1e-6f);
  }
}

const auto kWave = [](std::size_t i) { return std::sin(0.3f * static_cast<float>(i)) + 0.1f; };

// Orthogonal vectors are nonzero at opposite parities, so each product is 0. FortyFiveDegrees has
// dot product 1 and norms 1 and 1.41421, giving 0.70711, and shows that two values are enough.
// HugeValues squares to about 1e60, far above float's limit of 3.4e38. An infinite value leaves
// infinity over infinity and a zero vector 0 over 0, both NaN; lengths 128 and 127 must give NaN
// too, not a score over the common part.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cosine,
    testing::Values(
        CosineCase{"Itself", Values(kWave), Values(kWave), 1.0f},
        CosineCase{"ScaledCopy", Values(kWave), Values([](std::size_t i) { return 7.5f * kWave(i); }), 1.0f},
        CosineCase{"Negation", Values(kWave), Values([](std::size_t i) { return -kWave(i); }), -1.0f},
        CosineCase{"Orthogonal", Values([](std::size_t i) { return i % 2 ? 1.0f : 0.0f; }),
                   Values([](std::size_t i) { return i % 2 ? 0.0f : 2.0f; }), 0.0f},
        CosineCase{"FortyFiveDegrees", {1.0f, 0.0f}, {1.0f, 1.0f}, std::sqrt(0.5f)},
        // Squares beyond and below single precision's range are summed in double.
        CosineCase{"HugeValues", Values([](std::size_t i) { return 1e30f * kWave(i); }), Values(kWave), 1.0f},
        CosineCase{"TinyValues", Values([](std::size_t i) { return 1e-30f * kWave(i); }),
                   Values([](std::size_t i) { return -kWave(i); }), -1.0f},
        CosineCase{"InfiniteValue", Values([](std::size_t i) { return i == 3 ? kInf : kWave(i); }), Values(kWave), kNaN},
        CosineCase{"ZeroVector", Values(kWave), Constant(0.0f), kNaN},
        CosineCase{"Empty", {}, {}, kNaN},
        CosineCase{"DifferentLengths", Values(kWave), Values(kWave, 127), kNaN}),
    [](const testing::TestParamInfo<CosineCase>& info) { return std::string(info.param.name); });

// The cosine computed in long double, which holds every product and sum of squares of floats
// with digits to spare.
long double ReferenceCosine(const std::vector<float>& a, const std::vector<float>& b) {
  long double dot = 0.0L;
  long double norm_a = 0.0L;
  long double norm_b = 0.0L;
  // The length of a drives the loop, so b must be at least as long, and neither may be all zeros
  // or the division below gives NaN.
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Widening one factor first makes the whole product long double; a float product such as 1e30
    // * 1e30 would already be infinite.
    dot += static_cast<long double>(a[i]) * b[i];
    norm_a += static_cast<long double>(a[i]) * a[i];
    norm_b += static_cast<long double>(b[i]) * b[i];
  }
  return dot / (std::sqrt(norm_a) * std::sqrt(norm_b));
}

// Holds no expected score, since the test derives it from a and b with ReferenceCosine.
struct MagnitudeCase {
  const char* name;
  std::vector<float> a;
  std::vector<float> b;
};

class CosineMagnitude : public testing::TestWithParam<MagnitudeCase> {};

// Whatever the values' magnitudes, the score is the true cosine rounded to single precision:
// within one float step of it, so never outside [-1, 1].
TEST_P(CosineMagnitude, ScoresTheTrueCosineWithinFloatRounding) {
  const long double expected = ReferenceCosine(GetParam().a, GetParam().b);
  const float score = CosineSimilality(Embedding(GetParam().a, std::nullopt), Embedding(GetParam().b, std::nullopt));
  // Taking the absolute value makes nextafter step away from zero for either sign. At 1.0 the step
  // is about 1.19e-7; starting from -1.0 it would move towards zero and be half as wide.
  const float rounded = std::fabs(static_cast<float>(expected));
  const long double step = std::nextafter(rounded, kInf) - rounded;
  EXPECT_LE(std::fabs(static_cast<long double>(score) - expected), step)
      << "score " << score << ", cosine " << static_cast<double>(expected);
  // Checked separately because, for a cosine of 1, the tolerance above would still accept
  // 1.00000012.
  EXPECT_LE(std::fabs(score), 1.0f);
}

// The database entries of the report: 128 values of about 2.6e-23, the first 4.2e-23, and a
// ramp 0.25, 0.26, 0.27, ...
const auto kTinyEntry = [](std::size_t i) { return i == 0 ? 4.2e-23f : 2.6e-23f + 1e-25f * static_cast<float>(i % 5); };
const auto kRampEntry = [](std::size_t i) { return 0.25f + 0.01f * static_cast<float>(i); };
// Magnitudes from 1e-30 to 1e30 in one vector.
const auto kSpread = [](std::size_t i) { return kWave(i) * std::pow(10.0f, static_cast<float>(i % 13) * 5.0f - 30.0f); };

// Scaled inputs are rounded to float before either computation sees them, so the reference
// describes the stored values, even for subnormals that keep few digits. 1e-45f becomes the
// smallest positive float, about 1.4e-45. The factors for huge inputs leave room below 3.4e38:
// kWave peaks near 1.1, so 2e38f gives at most about 2.2e38, and kRampEntry ends at 1.52, so
// -3e37f reaches about -4.6e37.
INSTANTIATE_TEST_SUITE_P(
    Cases, CosineMagnitude,
    testing::Values(
        MagnitudeCase{"TinyEntryAgainstTheRamp", Values(kRampEntry), Values(kTinyEntry)},
        MagnitudeCase{"RampAgainstItself", Values(kRampEntry), Values(kRampEntry)},
        MagnitudeCase{"TinyAgainstTiny", Values([](std::size_t i) { return 3e-23f * kWave(i); }),
                      Values([](std::size_t i) { return 7e-22f * kRampEntry(i); })},
        MagnitudeCase{"SubnormalValues", Values([](std::size_t i) { return 1e-40f * kRampEntry(i); }), Values(kWave)},
        MagnitudeCase{"SmallestFloats", Values([](std::size_t i) { return i % 3 ? 1e-45f : -1e-45f; }),
                      Values(kRampEntry)},
        MagnitudeCase{"SquaresJustBelowTheNormalRange", Values([](std::size_t i) { return 1e-19f * kWave(i); }),
                      Values(kTinyEntry)},
        MagnitudeCase{"HugeAgainstHuge", Values([](std::size_t i) { return 1e30f * kWave(i); }),
                      Values([](std::size_t i) { return -3e37f * kRampEntry(i); })},
        MagnitudeCase{"LargestFloats", Constant(std::numeric_limits<float>::max()), Values(kRampEntry)},
        MagnitudeCase{"HugeAgainstTiny", Values([](std::size_t i) { return 2e38f * kWave(i); }), Values(kTinyEntry)},
        MagnitudeCase{"SpreadAgainstWave", Values(kSpread), Values(kWave)},
        MagnitudeCase{"SpreadAgainstTiny", Values(kSpread), Values(kTinyEntry)},
        MagnitudeCase{"OrdinaryValues", Values(kWave), Values(kRampEntry)}),
    [](const testing::TestParamInfo<MagnitudeCase>& info) { return std::string(info.param.name); });

TEST(EnableLogging, EachCallAddsAHandlerOnTheStandardLog) {
  std::ostringstream captured;
  std::streambuf* const previous = std::clog.rdbuf(captured.rdbuf());
  EnableLogging();
  EnableLogging();
  // Has to happen before captured goes out of scope, or std::clog would keep writing to a
  // destroyed buffer.
  std::clog.rdbuf(previous);

  // The first call's line once, the second call's line twice.
  const std::string text = captured.str();
  std::size_t lines = 0;
  // Counts occurrences of the level name, one per logged line, and resumes one character further
  // on so that the same match is not found again.
  for (std::size_t at = text.find("INFO"); at != std::string::npos; at = text.find("INFO", at + 1)) {
    ++lines;
  }
  // One handler writes one line for the first call, then two handlers write one each for the
  // second: 1 + 2 = 3. The sum holds if no handler was added earlier in the process.
  EXPECT_EQ(lines, 3u) << text;
  EXPECT_NE(text.find("Enable logging."), std::string::npos) << text;
}

}  // namespace
}  // namespace harmlet
