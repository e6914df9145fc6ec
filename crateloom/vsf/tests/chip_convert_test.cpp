/*
 * Pins the numeric results of the chip conversions with fixed input and output pairs, and checks
 * the shape of the lookup tables behind them. The parameterised tests turn a row number into a
 * value by dividing by 1000 and compare the converters with known codes. The plain tests walk the
 * tables themselves, so a wrong entry between the sampled rows can still show up as a break in
 * order or a wrong run. The last part covers LFO frequencies and the cent scale. The tests share
 * no state and can run in any order.
 */
#include "crateloom/vsf/chip_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace VSF::chip_convert_test {
namespace {

// ---- Envelope-time table -------------------------------------------------------------------

struct EgRowCase {
    // Time in thousandths, which is also the row in EG_TIME_TABLE: 250 stands for the time 0.25
    // and row 250.
    int i;
    int normal, attack, hold;
    double normal13, attack13, hold13;
};

class VsfEgTimeRowTest : public ::testing::TestWithParam<EgRowCase> {};

TEST_P(VsfEgTimeRowTest, KnownRowsAreKeptExactly)
{
    const EgRowCase& c = GetParam();
    const UVF_EGTIME t = c.i / 1000.0;
    EXPECT_EQ(CONVERT_TO_BIN::ConvertNormalTime(t), c.normal);
    EXPECT_EQ(CONVERT_TO_BIN::ConvertAttackTime(t), c.attack);
    EXPECT_EQ(CONVERT_TO_BIN::ConvertHoldTime(t), c.hold);
    // CONVERT_TO_BIN and CONVERT_UVF_TO_TGQ2 must agree on each row, so both are held to the same
    // three expected codes.
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertNormalTime(t), c.normal);
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertAttackTime(t), c.attack);
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertHoldTime(t), c.hold);
    EXPECT_DOUBLE_EQ(CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(t), c.normal13);
    EXPECT_DOUBLE_EQ(CONVERT_TO_UVF_VERSION1_3::ConvertAttackTime(t), c.attack13);
    EXPECT_DOUBLE_EQ(CONVERT_TO_UVF_VERSION1_3::ConvertHoldTime(t), c.hold13);
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfEgTimeRowTest,
                         ::testing::Values(EgRowCase{0, 0, 0, 0, 0.0, 0.0, 0.0}, EgRowCase{1, 0, 0, 9, 0.0, 0.0, 0.0},
                                           EgRowCase{30, 1, 1, 9, 0.0, 0.0, 0.0},
                                           EgRowCase{159, 5, 5, 9, 0.03, 0.0, 0.0},
                                           EgRowCase{167, 5, 5, 9, 0.06, 0.0, 0.384},
                                           EgRowCase{250, 8, 18, 9, 0.286, 0.0, 0.413},
                                           EgRowCase{322, 20, 42, 9, 0.356, 0.03, 0.463},
                                           EgRowCase{500, 46, 67, 37, 0.579, 0.365, 0.566},
                                           EgRowCase{750, 80, 106, 102, 0.796, 0.605, 0.692},
                                           EgRowCase{1000, 119, 127, 127, 0.996, 0.875, 0.839}));

TEST(VsfEgTimeTable, ColumnsAreNonDecreasingWithTheStatedRunsAndValues)
{
    // The sets gather the distinct codes of the whole table; the checks after the loop use them to
    // find gaps that the order checks let through.
    std::set<int> normalCodes;
    std::set<int> attackCodes;
    for (std::size_t i = 0; i < EG_TIME_TABLE.size(); ++i) {
        const EG_TIME_ROW& row = EG_TIME_TABLE[i];
        EXPECT_DOUBLE_EQ(row.time, static_cast<double>(i) / 1000.0);
        normalCodes.insert(row.normalCode);
        attackCodes.insert(row.attackCode);
        if (i > 0) {
            const EG_TIME_ROW& before = EG_TIME_TABLE[i - 1];
            EXPECT_GE(row.normalCode, before.normalCode) << i;
            EXPECT_GE(row.attackCode, before.attackCode) << i;
            EXPECT_GE(row.holdCode, before.holdCode) << i;
            EXPECT_GE(row.normalTime1_3, before.normalTime1_3) << i;
            EXPECT_GE(row.attackTime1_3, before.attackTime1_3) << i;
            EXPECT_GE(row.holdTime1_3, before.holdTime1_3) << i;
        }
        // Row 0 has hold code 0, rows 1 to 399 share code 9, and row 400 goes straight to 16.
        if (i >= 1 && i <= 399) {
            EXPECT_EQ(row.holdCode, 9) << i;
        }
        // Comparing two conditions pins the boundary from both sides: the value must be zero up to
        // row 158 and must not be zero from row 159 on, where the first entry is 0.03.
        EXPECT_EQ(row.normalTime1_3 == 0.0, i <= 158) << i;
        EXPECT_EQ(row.attackTime1_3 == 0.0, i <= 321) << i;
        EXPECT_EQ(row.holdTime1_3 == 0.0, i <= 166) << i;
    }
    EXPECT_EQ(EG_TIME_TABLE[400].holdCode, 16);
    // 120 distinct codes with a largest of 119 leave no gap, given that the column starts at 0 and
    // does not fall.
    EXPECT_EQ(normalCodes.size(), 120U); // every code 0..119
    EXPECT_EQ(*normalCodes.rbegin(), 119);
    for (int skipped : {9, 10, 11, 14}) {
        EXPECT_EQ(attackCodes.count(skipped), 0U) << skipped;
    }
}

struct TimeRowCase {
    double time;
    int row;
};

class VsfEgTimeIndexTest : public ::testing::TestWithParam<TimeRowCase> {};

// The row is the time multiplied by 1000 and rounded, then kept inside the table: 0.4004 gives
// 400.4 and so row 400, 0.0005 goes up to row 1, 1.2 and 1e300 end at row 1000, and -0.3 and NaN
// end at row 0.
TEST_P(VsfEgTimeIndexTest, TimeSelectsTheRoundedRowWithinTheTable)
{
    EXPECT_EQ(CONVERT_TO_BIN::ConvertAttackTime(GetParam().time), EG_TIME_TABLE[GetParam().row].attackCode);
    EXPECT_EQ(CONVERT_TO_UVF_VERSION1_3::ConvertHoldTime(GetParam().time), EG_TIME_TABLE[GetParam().row].holdTime1_3);
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfEgTimeIndexTest,
                         ::testing::Values(TimeRowCase{1.2, 1000}, TimeRowCase{-0.3, 0}, TimeRowCase{0.0005, 1},
                                           TimeRowCase{0.4004, 400}, TimeRowCase{1e300, 1000},
                                           TimeRowCase{std::nan(""), 0}));

// ---- Rate tables ---------------------------------------------------------------------------

struct RateCase {
    int i;
    int normal;
    int attack;
};

class VsfRateTest : public ::testing::TestWithParam<RateCase> {};

// A cent rate and a dB rate of the same value must give the same code. The two scales part at the
// top: 1.0 gives normal code 128 but attack code 127.
TEST_P(VsfRateTest, KnownEntries)
{
    const double value = GetParam().i / 1000.0;
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertNormalRate(UVF_RATE_CENT(value)), GetParam().normal);
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertNormalRate(UVF_RATE_DB(value)), GetParam().normal);
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertAttackRate(UVF_RATE_CENT(value)), GetParam().attack);
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertAttackRate(UVF_RATE_DB(value)), GetParam().attack);
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfRateTest,
                         ::testing::Values(RateCase{0, 0, 0}, RateCase{158, 0, 0}, RateCase{200, 7, 0},
                                           RateCase{400, 39, 13}, RateCase{500, 55, 29},
                                           RateCase{600, 71, 45}, RateCase{800, 96, 73}, RateCase{900, 111, 90},
                                           RateCase{999, 127, 127},
                                           RateCase{1000, 128, 127}));

// With steps of 0 or 1 a code cannot be skipped or come back, so the first index of a code fixes
// where its run begins. Normal code 127 starts at 963, because 962 still holds 126; attack code
// 127 starts at 969.
TEST(VsfRateTables, RiseOneCodeAtATimeWithOneRunPerCode)
{
    for (const auto* table : {&tableOfRateCentDBToNormalRate, &tableOfRateCentDBToAttackRate}) {
        for (std::size_t i = 1; i < table->size(); ++i) {
            const int step = (*table)[i] - (*table)[i - 1];
            EXPECT_TRUE(step == 0 || step == 1) << i;
        }
    }
    EXPECT_EQ(tableOfRateCentDBToNormalRate[962], 126);
    EXPECT_EQ(tableOfRateCentDBToNormalRate[963], 127);
    EXPECT_EQ(tableOfRateCentDBToAttackRate[969], 127);
    EXPECT_EQ(tableOfRateCentDBToNormalRate[159], 1);
    EXPECT_EQ(tableOfRateCentDBToAttackRate[968], 126);
    EXPECT_EQ(tableOfRateCentDBToAttackRate[322], 1);
}

// ---- LFO frequency and cents ---------------------------------------------------------------

struct LfoCase {
    double hz;
    bool registerMode;
    int expected;
};

class VsfLfoHzTest : public ::testing::TestWithParam<LfoCase> {};

// In register mode the result is the position of the nearest entry, so 20.0 and 10.16 both end at
// 93. In the other mode 0.1071 Hz gives 0, lower frequencies stay at 0 instead of turning
// negative, and high ones stop at 3632.
TEST_P(VsfLfoHzTest, Converts)
{
    EXPECT_EQ(CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(GetParam().hz, GetParam().registerMode), GetParam().expected)
        << GetParam().hz;
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfLfoHzTest,
                         ::testing::Values(LfoCase{0.02, true, 1},   // 2 lies between 0 and 3, nearer to 3
                                           LfoCase{0.015, true, 1},  // tie goes up
                                           LfoCase{0.01, true, 0}, LfoCase{20.0, true, 93},
                                           LfoCase{10.16, true, 93}, LfoCase{2.0, true, 64},
                                           LfoCase{-1.0, true, 0}, LfoCase{-1.0, false, 0},
                                           LfoCase{0.1071, false, 0}, LfoCase{0.1, false, 0},
                                           LfoCase{2000.0, false, 3632}, LfoCase{5000.0, false, 3632}));

TEST(VsfCent, GetCentAndGetTgqHzAreInverse)
{
    EXPECT_NEAR(CONVERT_UVF_TO_TGQ2::GetCent(0.1071), 0.0, 1e-9);
    EXPECT_NEAR(CONVERT_UVF_TO_TGQ2::GetCent(0.2142), 1200.0, 1e-9);
    EXPECT_NEAR(CONVERT_UVF_TO_TGQ2::GetTGQHz(2400.0), 0.4284, 1e-12);
    for (double hz : {0.5, 3.0, 440.0}) {
        EXPECT_NEAR(CONVERT_UVF_TO_TGQ2::GetTGQHz(CONVERT_UVF_TO_TGQ2::GetCent(hz)), hz, 1e-9);
    }
}

} // namespace
} // namespace VSF::chip_convert_test
