// The conversions every voice type's binary records share: values, clamps and their messages,
// the record buffer in both byte orders, and the guarded reader.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/types/common/type_reading.h"

namespace VSF::TYPE_COMMON::type_common_test {
namespace {

// NaN compares false with every bound, so each conversion needs its own answer for it; the cases
// below pin which end of the range it gets.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// `logged` states whether the conversion must report a clamp; a value that is merely rounded must
// stay silent.
struct LEVEL_CASE {
    double dB;
    int code;
    bool logged;
};

class LEVEL_CODE : public ::testing::TestWithParam<LEVEL_CASE> {};

TEST_P(LEVEL_CODE, RoundsAndClampsTo0To255)
{
    TEST::CAPTURING_MESSENGER sink;
    EXPECT_EQ(LevelCode({MSGCODE::AMPLITUDE_BLOCK, "volume"}, GetParam().dB), GetParam().code);
    if (GetParam().logged) {
        // ASSERT ends the test here when the count is wrong, so that indexing message 0 below
        // cannot run past an empty list.
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].message, "volume: Rounded to the range. (0..255)");
        EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::AMPLITUDE_BLOCK);
    } else {
        EXPECT_TRUE(sink.Messages().empty());
    }
}

// One code is 0.375 dB of attenuation: -12 dB gives 32. -0.1875 dB is half a step and rounds up to
// 1. -95.625 dB is exactly 255, the last value without a message, while -96 dB would be 256 and is
// clamped and logged. NaN ends at 0, the loud end, and is logged too.
INSTANTIATE_TEST_SUITE_P(Levels, LEVEL_CODE,
                         ::testing::Values(LEVEL_CASE{0.0, 0, false}, LEVEL_CASE{-12.0, 32, false},
                                           LEVEL_CASE{-0.1875, 1, false}, LEVEL_CASE{-95.625, 255, false},
                                           LEVEL_CASE{-96.0, 255, true}, LEVEL_CASE{1.0, 0, true},
                                           LEVEL_CASE{notANumber, 0, true}, LEVEL_CASE{-infinity, 255, true},
                                           LEVEL_CASE{infinity, 0, true}));

struct PAN_CASE {
    double pan;
    int code;
    bool logged;
};

class PAN_CODE : public ::testing::TestWithParam<PAN_CASE> {};

TEST_P(PAN_CODE, MapsMinusOneToOneAndOneTo127)
{
    TEST::CAPTURING_MESSENGER sink;
    EXPECT_EQ(PanCode({MSGCODE::PAN_BLOCK, "pan"}, GetParam().pan), GetParam().code);
    EXPECT_EQ(sink.Messages().size(), GetParam().logged ? 1u : 0u);
}

// The codes fit 64 + 63 * pan: 0.5 gives 95.5 and rounds to 96, and the ends land on 1 and 127, so
// code 0 is not produced. NaN takes the lower bound, 1, with a message.
INSTANTIATE_TEST_SUITE_P(Pans, PAN_CODE,
                         ::testing::Values(PAN_CASE{-1.0, 1, false}, PAN_CASE{0.0, 64, false},
                                           PAN_CASE{0.5, 96, false}, PAN_CASE{1.0, 127, false},
                                           PAN_CASE{1.5, 127, true}, PAN_CASE{-1.5, 1, true},
                                           PAN_CASE{notANumber, 1, true}));

struct TIME_CASE {
    int ms;
    int code;
    bool logged;
};

class TIME_CODE : public ::testing::TestWithParam<TIME_CASE> {};

TEST_P(TIME_CODE, CountsTenMillisecondUnitsHalfAwayFromZero)
{
    TEST::CAPTURING_MESSENGER sink;
    EXPECT_EQ(TimeCode({MSGCODE::LFO_BLOCK, "delayTime"}, GetParam().ms, 0, 2000), GetParam().code);
    if (GetParam().logged) {
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_EQ(sink.Texts()[0], "delayTime: Rounded to the range. (0..2000)");
    } else {
        EXPECT_TRUE(sink.Texts().empty());
    }
}

// The range is checked after rounding: 20004 ms is 2000.4 units, which rounds to 2000 and stays
// silent, while 20005 ms rounds to 2001 and is clamped with a message. 25 ms is 2.5 units and
// gives 3.
INSTANTIATE_TEST_SUITE_P(Times, TIME_CODE,
                         ::testing::Values(TIME_CASE{0, 0, false}, TIME_CASE{25, 3, false},
                                           TIME_CASE{20004, 2000, false}, TIME_CASE{20005, 2000, true},
                                           TIME_CASE{-10, 0, true}));

TEST(SIGNED_LEVEL_CODE, ClampsToPlusMinus127)
{
    TEST::CAPTURING_MESSENGER sink;
    // The sign flips, as for unsigned levels: 3.0 / -0.375 is -8. -50 dB would be 133 and stops at
    // 127, so just the second call adds a message.
    EXPECT_EQ(SignedLevelCode({MSGCODE::VOICE_COMMON, "insertionInputVolume"}, 3.0), -8);
    EXPECT_EQ(SignedLevelCode({MSGCODE::VOICE_COMMON, "insertionInputVolume"}, -50.0), 127);
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"insertionInputVolume: Rounded to the range. (-127..127)"});
}

TEST(PHASE_STEP, WrapsIntoZeroTo35)
{
    // Steps are 10 degrees, rounded first and wrapped afterwards. 355 rounds to step 36 and wraps
    // to 0; -365 rounds away from zero to -37 and wraps to 35, where wrapping first would have
    // given 0.
    const std::pair<int, int> cases[] = {{-10, 35}, {360, 0}, {355, 0}, {370, 1}, {5, 1}, {0, 0}, {-365, 35}};
    for (const auto& [degrees, step] : cases) {
        EXPECT_EQ(PhaseStep(degrees), step) << degrees;
    }
}

TEST(ATTACK_RATE_CODE, FullRateAndNotANumberGive0x80)
{
    // 0x80 lies outside the table's codes, which end at 127, so a rate of 1.0 or more stays
    // distinct from the fastest table entry. A negative rate gives 0.
    EXPECT_EQ(AttackRateCode(1.0), 0x80);
    EXPECT_EQ(AttackRateCode(1.7), 0x80);
    EXPECT_EQ(AttackRateCode(notANumber), 0x80);
    EXPECT_EQ(AttackRateCode(0.9995), 127); // index 1000, the table's last entry
    EXPECT_EQ(AttackRateCode(-0.2), 0);
}

TEST(SENSITIVITY, PacksFourBitCodes)
{
    UVF_TABLE_SENS high;
    UVF_TABLE_SENS low;
    high.sens = 100;
    low.sens = 50;
    // The first argument fills the upper four bits. The codes fit percent * 15 / 100 with the
    // fraction dropped: 100 gives 15, 50 gives 7 and 6 gives 0.
    EXPECT_EQ(SensitivityPair(high, low), 0xF7);
    low.sens = 6;
    EXPECT_EQ(SensitivityPair(low, high), 0x0F);
    EXPECT_EQ(SensitivityHigh(high), 0xF0);
}

TEST(RECORD_BYTES, WritesSixteenBitFieldsInTheSettingsOrderWithOneWrite)
{
    // The explicit length 4 keeps the trailing zero byte, which would otherwise end the string. -2
    // is 0xFFFE, so the two orders differ in bytes 1 and 2; offset 1 also shows that a field needs
    // no even address, and the untouched byte 3 stays zero.
    for (const auto& [endian, expected] : {std::pair{ENDIAN_TYPE(0), std::string("\x12\xFF\xFE\x00", 4)},
                                           std::pair{ENDIAN_TYPE(1), std::string("\x12\xFE\xFF\x00", 4)}}) {
        UVF_BINARY_SETTING setting;
        setting.endian = endian;
        RECORD_BYTES<4> record(setting);
        record.U8(0, 0x12);
        record.S16(1, -2);
        std::ostringstream stream;
        EXPECT_EQ(record.WriteTo(stream), 4u);
        EXPECT_EQ(stream.str(), expected);
    }
}

TEST(RECORD_BYTES, ReportsNoSizeForBytesThatDidNotReachTheStream)
{
    UVF_BINARY_SETTING setting;
    RECORD_BYTES<4> record(setting);
    record.U16(0, 0x1234);
    std::ostringstream failed;
    // The stream is broken before the write, so the returned size has to be 0 and not the buffer's
    // length.
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(record.WriteTo(failed), 0u);

    std::ostringstream part;
    // A size argument writes just the leading bytes, which lets a record be cut short for a
    // smaller layout.
    EXPECT_EQ(record.WriteTo(part, 2), 2u);
    EXPECT_EQ(part.str(), std::string("\x12\x34", 2));

    RECORD_BYTES<8> longer(setting);
    // Place copies the whole smaller record to offset 4 and leaves the bytes around it at zero.
    longer.Place(4, record);
    EXPECT_EQ(longer.Bytes(), (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0x12, 0x34, 0, 0}));
}

TEST(READ_GUARDED, NamesTheChildAndPassesTheErrorOn)
{
    TEST::CAPTURING_MESSENGER sink;
    EXPECT_THROW(ReadGuarded(MSGCODE::PITCH_BLOCK, "holdTime", []() -> bool { throw std::invalid_argument("x"); }),
                 std::invalid_argument);
    EXPECT_THROW(ReadGuarded(MSGCODE::PITCH_BLOCK, "tuneCoarse", []() -> bool { throw std::out_of_range("x"); }),
                 std::out_of_range);
    // A read that succeeds passes its result through and logs nothing, so the count below stays at
    // two.
    EXPECT_TRUE(ReadGuarded(MSGCODE::PITCH_BLOCK, "x", [] { return true; }));
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].message, "holdTime: Invalid value.");
    EXPECT_EQ(sink.Messages()[1].message, "tuneCoarse: Out of range.");
    EXPECT_EQ(sink.Messages()[1].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[1].code, MSGCODE::PITCH_BLOCK);
}

} // namespace
} // namespace VSF::TYPE_COMMON::type_common_test
