/*
 * Checks the conversion between float and binary16, first on single values and bit patterns, then
 * on whole tensors. Chosen cases pin the limits and the rounding, one loop covers all 65536
 * patterns in both directions, and another walks the midpoints just above 1.0. The tensor tests
 * then rely on the same bit patterns to show that ToFloat16() and ToFloat() convert the data and
 * carry the shape along.
 */
#include "tonvec/ort/tensor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace tonvec::ort {
namespace {

struct NarrowCase {
  float value;
  uint16_t half;
};

class NarrowTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowTest, RoundsToNearestEven) {
  // The result is compared as bits, so the sign of a zero and the sign of a NaN count.
  EXPECT_EQ(FloatToHalfBits(GetParam().value), GetParam().half) << GetParam().value;
}

// 65520 lies midway between 65504, the largest finite value, and 65536, and rounds to infinity.
// 2^-25 is half the smallest subnormal and goes to the even 0, while 3 x 2^-25 is 1.5 steps and
// goes to the even 2.
INSTANTIATE_TEST_SUITE_P(
    Values, NarrowTest,
    ::testing::Values(NarrowCase{1.0f, 0x3C00}, NarrowCase{65504.0f, 0x7BFF}, NarrowCase{65519.99f, 0x7BFF},
                      NarrowCase{65520.0f, 0x7C00}, NarrowCase{-65520.0f, 0xFC00}, NarrowCase{1.0e10f, 0x7C00},
                      NarrowCase{std::ldexp(1.0f, -14), 0x0400}, NarrowCase{std::ldexp(1.0f, -24), 0x0001},
                      NarrowCase{std::ldexp(1.0f, -25), 0x0000}, NarrowCase{3.0f * std::ldexp(1.0f, -25), 0x0002},
                      NarrowCase{0.1f, 0x2E66}, NarrowCase{-0.0f, 0x8000},
                      NarrowCase{std::numeric_limits<float>::infinity(), 0x7C00},
                      NarrowCase{std::numeric_limits<float>::quiet_NaN(), 0x7E00},
                      NarrowCase{-std::numeric_limits<float>::quiet_NaN(), 0xFE00}));

struct WidenCase {
  uint16_t half;
  float value;
};

class WidenTest : public ::testing::TestWithParam<WidenCase> {};

TEST_P(WidenTest, IsExact) { EXPECT_EQ(HalfBitsToFloat(GetParam().half), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Values, WidenTest,
                         ::testing::Values(WidenCase{0x0001, std::ldexp(1.0f, -24)}, WidenCase{0x3C00, 1.0f},
                                           WidenCase{0x7BFF, 65504.0f},
                                           WidenCase{0x7C00, std::numeric_limits<float>::infinity()},
                                           WidenCase{0xFC00, -std::numeric_limits<float>::infinity()},
                                           WidenCase{0x8000, -0.0f}));

TEST(Float16Test, WideningIsNaNForNaNPatterns) { EXPECT_TRUE(std::isnan(HalfBitsToFloat(0x7E00))); }

// Every pattern, checked against the value it denotes: sign * mantissa * 2^exponent.
TEST(Float16Test, EveryPatternWidensExactlyAndNarrowsBack) {
  // The counter is wider than the pattern: a uint16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
    const auto half = static_cast<uint16_t>(pattern);
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    const float value = HalfBitsToFloat(half);
    if (exponent == 31) {
      if (mantissa == 0) {
        ASSERT_EQ(value, sign * std::numeric_limits<float>::infinity()) << pattern;
        ASSERT_EQ(FloatToHalfBits(value), half) << pattern;
      } else {
        ASSERT_TRUE(std::isnan(value)) << pattern;
        // A NaN keeps its sign but not its payload: 0x7C01 comes back as 0x7E00, and 0xFC01 as
        // 0xFE00.
        ASSERT_EQ(FloatToHalfBits(value), (half & 0x8000) | 0x7E00) << pattern;
      }
      continue;
    }
    // Exponent 0 marks zero and the subnormals, which have no implied leading bit; the others add
    // it as 1024. For 0x3C00 the exponent is 15 and the mantissa 0, so the value is 1024 x 2^-10 =
    // 1.
    const float expected = exponent == 0 ? sign * std::ldexp(static_cast<float>(mantissa), -24)
                                         : sign * std::ldexp(static_cast<float>(1024 + mantissa), exponent - 25);
    // Compared as bits because 0.0 == -0.0 holds for floats and would hide a lost sign.
    ASSERT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(expected)) << pattern;
    ASSERT_EQ(FloatToHalfBits(value), half) << pattern;
  }
}

TEST(Float16Test, HalfwayValuesRoundToEven) {
  // Between consecutive binary16 values around 1.0 (spacing 2^-10), ties go to the even one.
  for (int step = 0; step < 64; ++step) {
    const float low = 1.0f + std::ldexp(static_cast<float>(step), -10);
    const float midpoint = low + std::ldexp(1.0f, -11);
    const uint16_t low_bits = FloatToHalfBits(low);
    // 1.0 is 0x3C00, which is even, so the midpoint above it rounds back down. One step on, 0x3C01
    // is odd, and its midpoint goes up to 0x3C02.
    const uint16_t expected = (low_bits & 1) ? static_cast<uint16_t>(low_bits + 1) : low_bits;
    ASSERT_EQ(FloatToHalfBits(midpoint), expected) << midpoint;
    // The next float above the midpoint is no longer a tie, so it rounds up whether the lower
    // neighbour is even or odd.
    ASSERT_EQ(FloatToHalfBits(std::nextafter(midpoint, 2.0f)), low_bits + 1) << midpoint;
  }
}

TEST(TensorTest, KeepsDataAndShapeAsGiven) {
  // Six values under a shape of eight: NumElements() counts the data, and the constructor does not
  // compare it with the shape.
  const Tensor tensor({1, 2, 3, 4, 5, 6}, {2, 4});
  EXPECT_EQ(tensor.NumElements(), 6u);
  EXPECT_EQ(tensor.shape, (std::vector<int64_t>{2, 4}));
}

TEST(TensorTest, ConvertsBothWays) {
  const Tensor tensor({1.0f, 0.1f, -65520.0f, 0.5f}, {2, 2});
  const TensorFloat16 half = tensor.ToFloat16();
  ASSERT_EQ(half.NumElements(), 4u);
  EXPECT_EQ(half.shape, tensor.shape);
  std::vector<uint16_t> bits;
  for (const Ort::Float16_t value : half.data) {
    bits.push_back(value.val);
  }
  EXPECT_EQ(bits, (std::vector<uint16_t>{0x3C00, 0x2E66, 0xFC00, 0x3800}));

  const Tensor back = half.ToFloat();
  EXPECT_EQ(back.shape, tensor.shape);
  // The round trip loses what binary16 cannot hold: 0.1 returns as the nearest half value, and
  // -65520 as minus infinity.
  EXPECT_EQ(back.data, (std::vector<float>{1.0f, HalfBitsToFloat(0x2E66), -std::numeric_limits<float>::infinity(), 0.5f}));
}

TEST(TensorTest, EmptyTensorConvertsToEmptyWithItsShape) {
  const TensorFloat16 half = Tensor(std::vector<float>{}, {0, 3}).ToFloat16();
  EXPECT_EQ(half.NumElements(), 0u);
  EXPECT_EQ(half.shape, (std::vector<int64_t>{0, 3}));
}

}  // namespace
}  // namespace tonvec::ort
