// The FM blocks: the operator layout of the oscillator record, the byte records of trigger,
// pan, LFO, pitch and filter, their clamps, and the filter's break-point order.

#include <gtest/gtest.h>

#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/tests/type_test_support.h"
#include "crateloom/vsf/types/fm/fm_blocks.h"

namespace VSF::TEST::fm_blocks_test {
namespace {

using Bytes = std::vector<unsigned char>;
using Texts = std::vector<std::string>;

const Bytes defaultOperator =
    HexBytes("00 01 00 01 00 00 07 32 32 00 00 00 00 00 0F 63 63 63 00 00 00 00 28 00 00 00 27 00 00 00 00 07 03 03");

TEST(FmOscillator, DefaultRecordHoldsEightOperatorsIn36ByteSteps)
{
    Bytes expected = HexBytes("00 00 00 00");
    for (int k = 0; k < 8; ++k) {
        expected.insert(expected.end(), defaultOperator.begin(), defaultOperator.end());
        expected.insert(expected.end(), 2, 0);
    }
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        OSCILLATOR_BLOCK_FM block;
        EXPECT_EQ(BinOf(block, Setting(UVF_BINARY_VERSION(1, 0, 0), endian)), expected);
        EXPECT_EQ(block.GetBinByteSize(Setting()), 292u);
    }
}

TEST(FmOscillator, EachOperatorHasItsOwnPlace)
{
    OSCILLATOR_BLOCK_FM block;
    block.GetData().operators[7].mute = true;
    block.GetData().operators[2].lfoAmplitudeModulationDepthRatio = 5;
    const Bytes written = BinOf(block, Setting());
    EXPECT_EQ(written[4 + 36 * 7], 1);
    EXPECT_EQ(written[4 + 36 * 2 + 33], 5);
    EXPECT_EQ(written[290], 0);
    EXPECT_EQ(written[291], 0);
}

struct BYTE_CASE {
    const char* what;
    std::size_t offset;
    unsigned char byte;
    Texts messages;
};

// Operator fields, each set through `set` on operator 1 (bytes 4..37).
struct OPERATOR_CASE : BYTE_CASE {
    void (*set)(UVF_FM_OPERATOR&);
};

class FmOperator : public ::testing::TestWithParam<OPERATOR_CASE> {};

TEST_P(FmOperator, StoredByteAndClamp)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_FM block;
    GetParam().set(block.GetData().operators[0]);
    EXPECT_EQ(BinOf(block, Setting())[4 + GetParam().offset], GetParam().byte);
    EXPECT_EQ(sink.Texts(), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FmOperator,
    ::testing::Values(
        OPERATOR_CASE{{"peg level low", 7, 0, {}}, [](auto& o) { o.pegInitialLevel = -50; }},
        OPERATOR_CASE{{"peg level high", 7, 100, {}}, [](auto& o) { o.pegInitialLevel = 50; }},
        OPERATOR_CASE{{"detune low", 14, 0, {}}, [](auto& o) { o.detune = -15; }},
        OPERATOR_CASE{{"detune high", 14, 30, {}}, [](auto& o) { o.detune = 15; }},
        OPERATOR_CASE{{"velocity below", 6, 0, {"pitchVelocitySensitivity: Rounded to the range. (-7..7)"}},
                      [](auto& o) { o.pitchVelocitySensitivity = -8; }},
        OPERATOR_CASE{{"break point A-1", 26, 0, {}}, [](auto& o) { o.levelScalingBreakPoint = 21; }},
        OPERATOR_CASE{{"break point C3", 26, 39, {}}, [](auto& o) { o.levelScalingBreakPoint = 60; }},
        OPERATOR_CASE{{"break point C8", 26, 99, {}}, [](auto& o) { o.levelScalingBreakPoint = 120; }},
        OPERATOR_CASE{{"break point C-2", 26, 0, {"levelScalingBreakPoint: Rounded to the range. (21..120)"}},
                      [](auto& o) { o.levelScalingBreakPoint = 0; }},
        OPERATOR_CASE{{"unknown note", 26, 0, {"levelScalingBreakPoint: Rounded to the range. (21..120)"}},
                      [](auto& o) { o.levelScalingBreakPoint = -1; }},
        OPERATOR_CASE{{"coarse above", 3, 31, {"tuneCoarse: Rounded to the range. (0..31)"}},
                      [](auto& o) { o.tuneCoarse = 200; }},
        OPERATOR_CASE{{"level velocity", 31, 14, {}}, [](auto& o) { o.levelVelocitySensitivity = 7; }}));

TEST(FmOscillator, AlgorithmAndFeedbackAreClamped)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_FM block;
    block.GetData().algorithmNumber = 100;
    block.GetData().feedbackLevel = 9;
    const Bytes written = BinOf(block, Setting());
    EXPECT_EQ(written[0], 87);
    EXPECT_EQ(written[1], 7);
    EXPECT_EQ(sink.Texts(), (Texts{"algorithmNumber: Rounded to the range. (0..87)",
                                   "feedbackLevel: Rounded to the range. (0..7)"}));
}

// ---- Trigger, pan, LFO, pitch ---------------------------------------------------------------

TEST(FmSmallBlocks, DefaultRecords)
{
    TRIGGER_BLOCK_FM trigger;
    PAN_BLOCK_FM pan;
    LFO_BLOCK_FM lfo;
    PITCH_BLOCK_FM pitch;
    EXPECT_EQ(BinOf(trigger, Setting()), HexBytes("00 00 00 00 00 00 00 00"));
    EXPECT_EQ(BinOf(pan, Setting()), HexBytes("40 00 40 00"));
    EXPECT_EQ(BinOf(lfo, Setting()), HexBytes("00 1E 00 00 00 00 00 00"));
    EXPECT_EQ(BinOf(pitch, Setting()), HexBytes("00 00 20 3C 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(TRIGGER_BLOCK_FM::GetUVFBinaryByteSize(), 8u);
    EXPECT_TRUE(trigger.IsConvertible(UVF_BINARY_VERSION(0, 50, 0)));
}

struct SMALL_CASE {
    const char* what;
    Bytes (*write)();
    Bytes bytes;
    Texts messages;
};

class FmSmallBlock : public ::testing::TestWithParam<SMALL_CASE> {};

TEST_P(FmSmallBlock, BytesAndClamps)
{
    CAPTURING_MESSENGER sink;
    EXPECT_EQ(GetParam().write(), GetParam().bytes);
    EXPECT_EQ(sink.Texts(), GetParam().messages);
}

template <class Block, class Set>
Bytes Written(Set set)
{
    Block block;
    set(block.GetData());
    return BinOf(block, Setting());
}

INSTANTIATE_TEST_SUITE_P(
    Records, FmSmallBlock,
    ::testing::Values(
        SMALL_CASE{"trigger above", [] { return Written<TRIGGER_BLOCK_FM>([](auto& r) { r.keyOnDelayTimeLength = 200; }); },
                   HexBytes("7F 00 00 00 00 00 00 00"), {"keyOnDelayTimeLength: Rounded to the range. (0..127)"}},
        SMALL_CASE{"pan low",
                   [] {
                       return Written<PAN_BLOCK_FM>([](auto& r) {
                           r.pan = -64;
                           r.alternatePanDepth = 63;
                           r.scalingPanDepth = -1;
                       });
                   },
                   HexBytes("00 00 7F FF"), {}},
        SMALL_CASE{"pan scaling limits",
                   [] {
                       return Written<PAN_BLOCK_FM>([](auto& r) {
                           r.pan = 63;
                           r.scalingPanDepth = -64;
                           r.randomPanDepth = 200;
                       });
                   },
                   HexBytes("7F 7F 40 C0"), {"randomPanDepth: Rounded to the range. (0..127)"}},
        SMALL_CASE{"lfo clamps",
                   [] {
                       return Written<LFO_BLOCK_FM>([](auto& r) {
                           r.lfoWave = 6;
                           r.phase = -1;
                           r.keyOnReset = true;
                       });
                   },
                   HexBytes("05 1E 00 00 01 00 00 00"),
                   {"lfoWave: Rounded to the range. (0..5)", "phase: Rounded to the range. (0..3)"}},
        SMALL_CASE{"pitch clamps",
                   [] {
                       return Written<PITCH_BLOCK_FM>([](auto& r) {
                           r.velocitySensitivity = 100;
                           r.pegInitialLevel = -60;
                       });
                   },
                   HexBytes("3F 00 20 3C CE 00 00 00 00 00 00 00 00 00 00 00"),
                   {"velocitySensitivity: Rounded to the range. (-64..63)",
                    "pegInitialLevel: Rounded to the range. (-50..50)"}}));

// ---- Filter -----------------------------------------------------------------------------------

TEST(FmFilter, DefaultRecord)
{
    FILTER_BLOCK_FM block;
    EXPECT_EQ(BinOf(block, Setting()), HexBytes("15 FF 00 0A 00 00 00 FF [00 00 00 00 00] [00 00 00 00 00] 28 04 00 00 02 "
                                                "00 18 0A [24 30 3C 48] [00 00 00 00] 00 00"));
    EXPECT_TRUE(block.IsConvertible(UVF_BINARY_VERSION(0, 50, 0)));
}

struct BREAK_POINT_CASE {
    std::array<int, 4> points;
    int failure; // index of the failing pair's message, or -1
    Texts clamps;
};

class FmFilterBreakPoints : public ::testing::TestWithParam<BREAK_POINT_CASE> {};

TEST_P(FmFilterBreakPoints, MustRiseStrictly)
{
    CAPTURING_MESSENGER sink;
    FILTER_BLOCK_FM block;
    auto& r = block.GetData();
    r.cutoffScalingBreakPoint1 = GetParam().points[0];
    r.cutoffScalingBreakPoint2 = GetParam().points[1];
    r.cutoffScalingBreakPoint3 = GetParam().points[2];
    r.cutoffScalingBreakPoint4 = GetParam().points[3];
    Texts expected = GetParam().clamps;
    if (GetParam().failure < 0) {
        const Bytes written = BinOf(block, Setting());
        EXPECT_LT(written[26], written[27]);
    } else {
        std::ostringstream stream;
        EXPECT_THROW(block.MakeBin(stream, Setting()), MESSAGE_ERROR);
        EXPECT_TRUE(stream.str().empty());
        expected.push_back(FILTER_BLOCK_FM::breakPointOrderMessages[GetParam().failure]);
    }
    EXPECT_EQ(sink.Texts(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FmFilterBreakPoints,
    ::testing::Values(BREAK_POINT_CASE{{36, 48, 60, 72}, -1, {}}, BREAK_POINT_CASE{{60, 60, 72, 84}, 0, {}},
                      BREAK_POINT_CASE{{10, 20, 20, 84}, 1, {}}, BREAK_POINT_CASE{{10, 20, 90, 84}, 2, {}},
                      BREAK_POINT_CASE{{200, 125, 126, 127}, -1, {"cutoffScalingBreakPoint1: Rounded to the range. (0..124)"}},
                      BREAK_POINT_CASE{{10, 5, 2, 1}, 0, {"cutoffScalingBreakPoint4: Rounded to the range. (3..127)"}}));

TEST(FmFilter, WideFieldsAreClampedToTheirByte)
{
    CAPTURING_MESSENGER sink;
    FILTER_BLOCK_FM block;
    block.GetData().distance = -200;
    block.GetData().cutoffFrequency = 300;
    const Bytes written = BinOf(block, Setting());
    EXPECT_EQ(written[6], 0x80);
    EXPECT_EQ(written[1], 0xFF);
    EXPECT_EQ(sink.Texts(), (Texts{"cutoffFrequency: Rounded to the range. (0..255)",
                                   "distance: Rounded to the range. (-128..127)"}));
}

} // namespace
} // namespace VSF::TEST::fm_blocks_test
