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
  EXPECT_EQ(&copy.GetData(), &original.GetData());

  // A moved-from embedding still answers: moving shares the record as copying does.
  Embedding moved = std::move(copy);
  EXPECT_EQ(moved.GetID(), "renamed");
  EXPECT_EQ(copy.GetData(), (std::vector<float>{1.0f, 2.0f}));  // NOLINT(bugprone-use-after-move)
}

struct MeanCase {
  const char* name;
  std::vector<std::vector<float>> inputs;
  std::vector<float> expected;  // NaN where the mean is undefined
};

class Mean : public testing::TestWithParam<MeanCase> {};

TEST_P(Mean, AveragesTheFirst128Values) {
  std::vector<Embedding> embeddings;
  for (const std::vector<float>& values : GetParam().inputs) {
    embeddings.emplace_back(values, "id");
  }
  const Embedding mean = ComputeMeanEmbedding(embeddings);
  EXPECT_FALSE(mean.GetID());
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

const auto kRamp = [](std::size_t i) { return static_cast<float>(i) * 0.25f - 3.0f; };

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
    EXPECT_NEAR(score, GetParam().expected, 1e-6f);
  }
}

const auto kWave = [](std::size_t i) { return std::sin(0.3f * static_cast<float>(i)) + 0.1f; };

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

TEST(EnableLogging, EachCallAddsAHandlerOnTheStandardLog) {
  std::ostringstream captured;
  std::streambuf* const previous = std::clog.rdbuf(captured.rdbuf());
  EnableLogging();
  EnableLogging();
  std::clog.rdbuf(previous);

  // The first call's line once, the second call's line twice.
  const std::string text = captured.str();
  std::size_t lines = 0;
  for (std::size_t at = text.find("INFO"); at != std::string::npos; at = text.find("INFO", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u) << text;
  EXPECT_NE(text.find("Enable logging."), std::string::npos) << text;
}

}  // namespace
}  // namespace harmlet
