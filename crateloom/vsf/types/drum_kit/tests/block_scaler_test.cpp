// The block scaler over the records of the three editable voice types: one table of cases per
// kind (banks, edit value, mean, applied values), each applied and restored on bank records
// that hold defaults elsewhere, and the rows each type scales.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "crateloom/vsf/types/drum_kit/drum_kit_editable.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"

namespace VSF::PRESETEDIT::block_scaler_test {
namespace {

// Counts a type's scaled rows at compile time from the tuple type alone. With the assertions
// below, adding or dropping a row stops the build until the expected count, and ideally the cases,
// are brought up to date.
template <class Record>
constexpr std::size_t RowCount = std::tuple_size_v<decltype(SCALED_FIELDS<Record>::Fields())>;

// The rows each type scales: the drum kit has no pitch scaling and no sustain rows, EKB legacy
// no initial hold time and one LFO phase.
static_assert(RowCount<UVF_TRIGGER_BLOCK_DRUM_KIT> == 1 && RowCount<UVF_PAN_BLOCK_EKB_LEGACY> == 1);
static_assert(RowCount<UVF_LFO_BLOCK_DRUM_KIT> == 9 && RowCount<UVF_LFO_BLOCK_EKB_NORMAL> == 9 &&
              RowCount<UVF_LFO_BLOCK_EKB_LEGACY> == 7);
static_assert(RowCount<UVF_PITCH_BLOCK_DRUM_KIT> == 15 && RowCount<UVF_PITCH_BLOCK_EKB_NORMAL> == 16 &&
              RowCount<UVF_PITCH_BLOCK_EKB_LEGACY> == 16);
static_assert(RowCount<UVF_AMPLITUDE_BLOCK_DRUM_KIT> == 11 && RowCount<UVF_AMPLITUDE_BLOCK_EKB_NORMAL> == 12 &&
              RowCount<UVF_AMPLITUDE_BLOCK_EKB_LEGACY> == 11);
static_assert(RowCount<UVF_FILTER_BLOCK_DRUM_KIT> == 21 && RowCount<UVF_FILTER_BLOCK_EKB_NORMAL> == 23 &&
              RowCount<UVF_FILTER_BLOCK_EKB_LEGACY> == 23);

// Hides the record and field types behind a plain function, so that cases over different records
// and over integer or floating-point fields can share one parameterized test.
struct SCALE_CASE {
    std::string name;
    std::function<void()> check;
};

// A new record whose scaled parameters all lie within their limits: the second filter output
// level of a new filter record (-77.625, "off") lies below its lower limit, and an apply raises it.
template <class Record>
Record WithinLimits()
{
    Record record;
    // The requires test lets the same helper serve records without a second filter output level,
    // for which the branch is discarded. The value is the lower limit itself, so an apply with no
    // offset leaves it alone.
    if constexpr (requires { record.dcf2OutputLevel; }) {
        record.dcf2OutputLevel = -77.25;
    }
    return record;
}

// Banks that hold `banks` in one parameter and defaults within the limits elsewhere; the edit
// block holds the means but `edit` in that parameter. The mean, the applied values and the
// restored banks are checked, and that no other field moved.
template <class Record, class Owner, class V>
SCALE_CASE Case(std::string name, V Owner::*member, std::vector<typename V::value_type> banks,
                typename V::value_type edit, typename V::value_type mean,
                std::vector<typename V::value_type> applied)
{
    // The lambda copies its captures because it runs long after this function has returned: the
    // cases are built when the tests are registered and checked later.
    return {std::move(name), [=] {
                using T = typename V::value_type;
                // The vector gets its full size before any address is taken. Growing it afterwards
                // could move the records and leave the pointers in blocks dangling.
                std::vector<Record> records(banks.size(), WithinLimits<Record>());
                std::vector<Record*> blocks;
                for (std::size_t i = 0; i < banks.size(); ++i) {
                    records[i].*member = banks[i];
                    blocks.push_back(&records[i]);
                }
                // Taken after the tested values are set and before the scaler can write, so it
                // serves both as the reference for untouched fields and as the expected state
                // after a restore.
                const std::vector<Record> before = records;
                BlockScaler<Record> scaler;
                // A failed ASSERT returns from this lambda only, which is enough because the test
                // body does nothing after calling it. It also requires the lambda to return void.
                ASSERT_TRUE(scaler.Reset(blocks));
                Record editBlock;
                // Seeding makes the edit value of every scaled row equal to its mean, which means
                // an offset of zero. Only the field changed below then moves, provided the other
                // fields start within their limits.
                scaler.SeedMeans(editBlock);
                // The mean is read before the edit replaces it. The conversion to T compares plain
                // values instead of the field's own type.
                EXPECT_EQ(T(editBlock.*member), mean);
                editBlock.*member = edit;

                // Each pass starts from restored banks, so a scaler that added its offset to
                // already moved values, or lost the originals on Restore, would show up in the
                // second one.
                for (int pass = 0; pass < 2; ++pass) { // a second apply writes the same values
                    ASSERT_TRUE(scaler.ApplyScaledValue(editBlock));
                    for (std::size_t i = 0; i < banks.size(); ++i) {
                        EXPECT_EQ(T(records[i].*member), applied[i]) << "bank " << i << ", pass " << pass;
                        // Putting the original value back into a copy leaves any difference from
                        // the snapshot to the other fields, so the comparison catches a row that
                        // writes to the wrong member.
                        Record others = records[i];
                        others.*member = banks[i];
                        EXPECT_TRUE(others == before[i]) << "another field moved in bank " << i;
                    }
                    ASSERT_TRUE(scaler.Restore());
                }
                // Whole records are compared, so this also covers a value that was clamped: it
                // comes back from the stored original, as the offset alone could not recover it.
                for (std::size_t i = 0; i < banks.size(); ++i) {
                    EXPECT_TRUE(records[i] == before[i]) << "bank " << i << " not restored";
                }
            }};
}

class BlockScalerTest : public ::testing::TestWithParam<SCALE_CASE> {};

TEST_P(BlockScalerTest, MovesEveryBankByTheOffsetClampedThenRestores)
{
    GetParam().check();
}

// GoogleTest needs these names to be unique within a suite and made of letters, digits or
// underscores, so a case name must not contain spaces or dashes.
std::string CaseName(const ::testing::TestParamInfo<SCALE_CASE>& info)
{
    return info.param.name;
}

using DK_TRG = UVF_TRIGGER_BLOCK_DRUM_KIT;
using DK_PAN = UVF_PAN_BLOCK_DRUM_KIT;
using DK_LFO = UVF_LFO_BLOCK_DRUM_KIT;
using DK_PIT = UVF_PITCH_BLOCK_DRUM_KIT;
using DK_AMP = UVF_AMPLITUDE_BLOCK_DRUM_KIT;
using DK_FLT = UVF_FILTER_BLOCK_DRUM_KIT;

// Each bank moves by edit minus mean and is then clamped, here to 0 to 20000. For ThreeBanks the
// mean of 601 / 3 = 200.33 rounds to 200, and the edit of 250 adds 50 to each. A bank outside the
// limits is clamped even with no offset, as 25000 shows. In the last case the offset is
// 4147483647, too large for 32 bits, so the sum has to be formed in a wider type to end at 20000.
INSTANTIATE_TEST_SUITE_P(Trigger, BlockScalerTest,
                         ::testing::Values(Case<DK_TRG>("ThreeBanks", &DK_TRG::keyOnDelayTime, {100, 200, 301}, 250,
                                                        200, {150, 250, 351}),
                                           Case<DK_TRG>("HalfRoundsAwayFromZero", &DK_TRG::keyOnDelayTime, {1, 2}, 2,
                                                        2, {1, 2}),
                                           Case<DK_TRG>("ClampedAbove", &DK_TRG::keyOnDelayTime, {19950, 50}, 10100,
                                                        10000, {20000, 150}),
                                           Case<DK_TRG>("ClampedBelow", &DK_TRG::keyOnDelayTime, {19950, 50}, 9900,
                                                        10000, {19850, 0}),
                                           Case<DK_TRG>("OutOfRangeBankAtTheMean", &DK_TRG::keyOnDelayTime, {25000},
                                                        25000, 25000, {20000}),
                                           Case<UVF_TRIGGER_BLOCK_EKB_NORMAL>(
                                               "EkbFarFromTheMeanDoesNotWrap", &EKB_TRIGGER_FIELDS::keyOnDelayTime,
                                               {-2000000000}, 2147483647, -2000000000, {20000})),
                         CaseName);

// Floating-point means are not rounded: -1.0 and 0.5 give -0.25. An edit of 1.0 is an offset of
// 1.25, which takes the banks to 0.25 and 1.75, the latter clamped to 1.0. Clamping works on each
// bank alone, so the distance between banks can shrink.
INSTANTIATE_TEST_SUITE_P(Pan, BlockScalerTest,
                         ::testing::Values(Case<DK_PAN>("EditAtZero", &DK_PAN::pan, {-1.0, 0.5}, 0.0, -0.25,
                                                        {-0.75, 0.75}),
                                           Case<DK_PAN>("ClampedAtOne", &DK_PAN::pan, {-1.0, 0.5}, 1.0, -0.25,
                                                        {0.25, 1.0}),
                                           Case<UVF_PAN_BLOCK_EKB_LEGACY>("Legacy", &EKB_PAN_FIELDS::pan, {-1.0, 0.5},
                                                                          0.0, -0.25, {-0.75, 0.75})),
                         CaseName);

// The delay mean of 10.5 rounds to 11, so an edit of 20 moves the banks by 9, to 19 and 20, and
// neither reaches the edit's distance from the exact mean. A phase of 350 plus 20 stops at 360
// instead of turning round to 10. The legacy frequency has its own upper limit: 1300 plus 100
// gives 1357, not 1400.
INSTANTIATE_TEST_SUITE_P(
    Lfo, BlockScalerTest,
    ::testing::Values(Case<DK_LFO>("SingleBankTakesTheEdit", &DK_LFO::frequency, {3.0}, 2500.0, 3.0, {2000.0}),
                      Case<DK_LFO>("AmDepthAboveItsLimit", &DK_LFO::amDepth, {3.0}, 3.0, 3.0, {0.0}),
                      Case<DK_LFO>("DelayAtTheMean", &DK_LFO::delayTime, {10, 11}, 11, 11, {10, 11}),
                      Case<DK_LFO>("DelayUp", &DK_LFO::delayTime, {10, 11}, 20, 11, {19, 20}),
                      Case<DK_LFO>("DelayToZero", &DK_LFO::delayTime, {10, 11}, 0, 11, {0, 0}),
                      Case<DK_LFO>("PhaseClampedNotWrapped", &DK_LFO::pmInitialPhase, {350, 10}, 200, 180, {360, 30}),
                      Case<DK_LFO>("DepthClampedAtZero", &DK_LFO::pmDepth, {100.0, 300.0}, 50.0, 200.0, {0.0, 150.0}),
                      Case<UVF_LFO_BLOCK_EKB_NORMAL>("EkbNormalAsDrumKit", &EKB_LFO_FIELDS::pmInitialPhase, {350, 10},
                                                     200, 180, {360, 30}),
                      Case<UVF_LFO_BLOCK_EKB_LEGACY>("LegacyFrequencyLimit", &UVF_LFO_BLOCK_EKB_LEGACY::frequency,
                                                     {1000.0, 1300.0}, 1250.0, 1150.0, {1100.0, 1357.0}),
                      Case<UVF_LFO_BLOCK_EKB_LEGACY>("LegacyOnePhase", &UVF_LFO_BLOCK_EKB_LEGACY::initialPhase,
                                                     {350, 10}, 200, 180, {360, 30})),
    CaseName);

// Coarse tuning has uneven limits, -64 and 63, so 63 plus 1 stays at 63 while -70 becomes -64.
// Halves round away from zero on the negative side too: -3 and -2 average -2.5, which becomes -3,
// and an edit of 0 then adds 3. In the last case the offset is -50 - 90 = -140, and both banks
// stop at 0.
INSTANTIATE_TEST_SUITE_P(
    Pitch, BlockScalerTest,
    ::testing::Values(Case<DK_PIT>("CoarseUpperLimitIs63", &DK_PIT::tuneCoarse, {60, 62, 63}, 63, 62, {61, 63, 63}),
                      Case<DK_PIT>("CoarseAtTheMean", &DK_PIT::tuneCoarse, {2, 3}, 3, 3, {2, 3}),
                      Case<DK_PIT>("CoarseDown", &DK_PIT::tuneCoarse, {2, 3}, 0, 3, {-1, 0}),
                      Case<DK_PIT>("CoarseSingleBankClamped", &DK_PIT::tuneCoarse, {0}, -70, 0, {-64}),
                      Case<DK_PIT>("NegativeHalfAwayFromZero", &DK_PIT::EGDepth, {-3, -2}, 0, -3, {0, 1}),
                      Case<DK_PIT>("FineClamped", &DK_PIT::tuneFine, {-10.0, 30.0}, 95.0, 10.0, {75.0, 100.0}),
                      Case<DK_PIT>("LevelClamped", &DK_PIT::pegInitialLevel, {2300.0, 2400.0}, 2400.0, 2350.0,
                                   {2350.0, 2400.0}),
                      Case<DK_PIT>("RateClamped", &DK_PIT::peg1stRate, {0.25, 0.75}, 1.0, 0.5, {0.75, 1.0}),
                      Case<DK_PIT>("HoldTimeOutOfRangeAtTheMean", &DK_PIT::holdTime, {30000}, 30000, 30000, {20000}),
                      Case<UVF_PITCH_BLOCK_EKB_NORMAL>("ScalingSensClamped", &EKB_PITCH_FIELDS::pitchScalingSens,
                                                       {100, 80}, 100, 90, {100, 90}),
                      Case<UVF_PITCH_BLOCK_EKB_LEGACY>("ScalingSensLowerLimitIsZero",
                                                       &EKB_PITCH_FIELDS::pitchScalingSens, {100, 80}, -50, 90,
                                                       {0, 0})),
    CaseName);

// Volume stops at 0.0: with a mean of -9.0, an edit of 0.0 adds 9, and -6.0 would otherwise reach
// 3.0. The hold-time mean of 175.5 rounds to 176, so an edit of 200 adds 24. In the legacy case
// the expected mean of 0 is the untouched default of the edit record, not an average of 100 and
// 251, because seeding writes scaled rows only.
INSTANTIATE_TEST_SUITE_P(
    Amplitude, BlockScalerTest,
    ::testing::Values(Case<DK_AMP>("Volume", &DK_AMP::volume, {-6.0, -12.0}, -3.0, -9.0, {0.0, -6.0}),
                      Case<DK_AMP>("VolumeClamped", &DK_AMP::volume, {-6.0, -12.0}, 0.0, -9.0, {0.0, -3.0}),
                      Case<DK_AMP>("HoldTime", &DK_AMP::initialHoldTime, {100, 251}, 200, 176, {124, 275}),
                      Case<DK_AMP>("HoldTimeClamped", &DK_AMP::initialHoldTime, {100, 251}, 0, 176, {0, 75}),
                      Case<DK_AMP>("RateClamped", &DK_AMP::attackRate, {0.25, 0.75}, 1.0, 0.5, {0.75, 1.0}),
                      Case<DK_AMP>("OutOfRangeRateAtTheMean", &DK_AMP::releaseRate, {1.5}, 1.5, 1.5, {1.0}),
                      Case<UVF_AMPLITUDE_BLOCK_EKB_NORMAL>("EkbSustainRate", &EKB_AMPLITUDE_FIELDS::sustainRate,
                                                           {0.25, 0.75}, 1.0, 0.5, {0.75, 1.0}),
                      Case<UVF_AMPLITUDE_BLOCK_EKB_NORMAL>("EkbHoldTime", &EKB_AMPLITUDE_FIELDS::initialHoldTime,
                                                           {100, 251}, 200, 176, {124, 275}),
                      // EKB legacy has no hold-time row: the banks keep theirs whatever the edit.
                      Case<UVF_AMPLITUDE_BLOCK_EKB_LEGACY>("LegacyHoldTimeIsLeftAlone",
                                                           &EKB_AMPLITUDE_FIELDS::initialHoldTime, {100, 251}, 0, 0,
                                                           {100, 251})),
    CaseName);

// In CutoffClamped the offset of 117000 takes 3000 exactly to the limit of 120000. In
// ResonanceClamped it is -6.0 - 1.5 = -7.5, so -3.0 stops at -6.0 and 6.0 ends at -1.5. For
// OffOutputLevelBesideAnotherLevel the mean still includes the out-of-limits -77.625, giving
// -73.8125; the edit then lowers both banks below -77.25, where they are clamped to the same
// value.
INSTANTIATE_TEST_SUITE_P(
    Filter, BlockScalerTest,
    ::testing::Values(
        Case<DK_FLT>("CutoffClamped", &DK_FLT::dcfCutoff, {1000.0, 3000.0}, 119000.0, 2000.0, {118000.0, 120000.0}),
        Case<DK_FLT>("ResonanceClamped", &DK_FLT::dcfResonance, {-3.0, 6.0}, -6.0, 1.5, {-6.0, -1.5}),
        Case<DK_FLT>("DepthAtTheMean", &DK_FLT::EGDepth, {1, 2}, 2, 2, {1, 2}),
        Case<DK_FLT>("DepthUp", &DK_FLT::EGDepth, {1, 2}, 100, 2, {99, 100}),
        Case<DK_FLT>("DepthDown", &DK_FLT::EGDepth, {1, 2}, -100, 2, {-100, -100}),
        Case<DK_FLT>("NegativeDepthMean", &DK_FLT::EGDepth, {-1, -2}, -2, -2, {-1, -2}),
        Case<DK_FLT>("HoldTimeClamped", &DK_FLT::cegHoldTime, {0, 15}, 0, 8, {0, 7}),
        Case<DK_FLT>("RateClamped", &DK_FLT::ceg1stRate, {0.25, 0.75}, 0.875, 0.5, {0.625, 1.0}),
        Case<DK_FLT>("LevelClamped", &DK_FLT::cegInitialLevel, {-1200.0, 2400.0}, 9000.0, 600.0, {7200.0, 9600.0}),
        // An output level below -77.25 (the "off" -77.625 of a new record) is clamped up to -77.25
        // like any other value outside the limits; Restore brings -77.625 back.
        Case<DK_FLT>("OffOutputLevelAtTheMean", &DK_FLT::dcf2OutputLevel, {-77.625, -77.625}, -77.625, -77.625,
                     {-77.25, -77.25}),
        Case<DK_FLT>("OffOutputLevelBesideAnotherLevel", &DK_FLT::dcf2OutputLevel, {-77.625, -70.0}, -100.0,
                     -73.8125, {-77.25, -77.25}),
        Case<UVF_FILTER_BLOCK_EKB_NORMAL>("EkbFirstOutputLevelBelowItsLimit", &EKB_FILTER_FIELDS::dcfOutputLevel,
                                          {-80.0, 0.0}, -40.0, -40.0, {-77.25, 0.0}),
        Case<UVF_FILTER_BLOCK_EKB_NORMAL>("EkbSustainLevel", &EKB_FILTER_FIELDS::cegSustainLevel, {-1200.0, 2400.0},
                                          9000.0, 600.0, {7200.0, 9600.0}),
        Case<UVF_FILTER_BLOCK_EKB_LEGACY>("LegacyCutoff", &EKB_FILTER_FIELDS::dcfCutoff, {1000.0, 3000.0}, 119000.0,
                                          2000.0, {118000.0, 120000.0})),
    CaseName);

// An empty list is refused and changes nothing. On a new scaler that leaves no blocks to average,
// so the rows are seeded with 0; after a successful Reset the earlier block stays in use.
TEST(BlockScaler, EmptyResetKeepsTheScalerAndSeedsZeros)
{
    BlockScaler<DK_FLT> scaler;
    EXPECT_FALSE(scaler.Reset({}));
    DK_FLT seeded;
    scaler.SeedMeans(seeded);
    EXPECT_EQ(double(seeded.dcfCutoff), 0.0); // not the 120000 of a new record
    EXPECT_EQ(double(seeded.ceg1stRate), 0.0);
    EXPECT_EQ(seeded.dcf2FilterType, FILTER_TYPE_THRU); // fields that are no rows keep their defaults

    DK_FLT bank;
    bank.dcfCutoff = 500.0;
    ASSERT_TRUE(scaler.Reset({&bank}));
    // The count of 1 afterwards shows that the refused call did not drop the bank set just before.
    EXPECT_FALSE(scaler.Reset({}));
    EXPECT_EQ(scaler.BlockCount(), 1u);
}

// A NaN edit makes the offset NaN as well, and the result must still be a defined value: the lower
// limit, -1.0 for pan, in every bank.
TEST(BlockScaler, ANonNumberEditSendsEveryBankToTheLowerLimitAndRestores)
{
    DK_PAN a, b;
    a.pan = 0.5;
    b.pan = -0.5;
    BlockScaler<DK_PAN> scaler;
    ASSERT_TRUE(scaler.Reset({&a, &b}));
    DK_PAN edit;
    edit.pan = std::numeric_limits<double>::quiet_NaN();
    // The check returns the name of the offending field, so a caller can find a bad edit before
    // applying it. EXPECT_STREQ compares the text rather than the pointers.
    EXPECT_STREQ(BlockScaler<DK_PAN>::NonFiniteField(edit), "pan");
    scaler.ApplyScaledValue(edit);
    EXPECT_EQ(double(a.pan), -1.0);
    EXPECT_EQ(double(b.pan), -1.0);
    // Subtracting a NaN offset could not bring the banks back, so 0.5 and -0.5 can only come from
    // values kept since Reset.
    scaler.Restore();
    EXPECT_EQ(double(a.pan), 0.5);
    EXPECT_EQ(double(b.pan), -0.5);
}

}  // namespace
}  // namespace VSF::PRESETEDIT::block_scaler_test
