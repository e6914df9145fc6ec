// EKB normal parameter blocks: golden records in both byte orders, clamps and their notices,
// version gates, UVF round trips with the old spellings and old-document rules, reader errors.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"

namespace VSF::TEST::ekb_normal_blocks_test {
namespace {

// NaN has no nearest value, so where it ends depends on the field: at the upper end for attackRate
// and the LFO frequency, at the lower end for peg1stLevel.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// ---- Golden default records -------------------------------------------------------------------

class DEFAULT_RECORD : public ::testing::TestWithParam<GOLDEN_CASE> {};

TEST_P(DEFAULT_RECORD, MatchesTheGoldenBytesInBothByteOrders)
{
    // Catches the notices that blocks with default values raise, such as the oscillator's missing
    // waveform.
    CAPTURING_MESSENGER sink;
    ExpectGolden(GetParam());
}

// Apart from the filter, each block has the same bytes in both orders, because swapping 00 00 or
// FF FF changes nothing; the oscillator cases further down show a real swap. Defaults to recognise
// are 80 for a rate of 1.0, 40 for pan 0.0 and 3C for note 60. The 48 blanks in the amplitude text
// add no bytes: both of its texts stand for 12 bytes followed by 20 of FF.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DEFAULT_RECORD,
    ::testing::Values(GOLDEN_CASE{"trigger", Written<TRIGGER_BLOCK_EKB_NORMAL>(), "00 00 00 00 01 F0 FF FF",
                                  "00 00 00 00 01 F0 FF FF"},
                      GOLDEN_CASE{"pan", Written<PAN_BLOCK_EKB_NORMAL>(), "40 F0 FF FF", "40 F0 FF FF"},
                      GOLDEN_CASE{"oscillator", Written<OSCILLATOR_BLOCK_EKB_NORMAL>(), "00 00 00 00", "00 00 00 00"},
                      GOLDEN_CASE{"amplitude", Written<AMPLITUDE_BLOCK_EKB_NORMAL>(),
                                  "00 80 80 80 80 80 80 00 00 00 00 00 " + std::string(48, ' ') +
                                      "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                                  "00 80 80 80 80 80 80 00 00 00 00 00 "
                                  "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
                      GOLDEN_CASE{"pitch", Written<PITCH_BLOCK_EKB_NORMAL>(),
                                  "00 00 FF FF 3C 00 3C 00 00 00 80 80 80 80 00 00 00 00 00 00 00 00 00 00 "
                                  "FF FF 0F 00 00 00 00 00",
                                  "00 00 FF FF 3C 00 3C 00 00 00 80 80 80 80 00 00 00 00 00 00 00 00 00 00 "
                                  "FF FF 0F 00 00 00 00 00"},
                      GOLDEN_CASE{"lfo", Written<LFO_BLOCK_EKB_NORMAL>(),
                                  "00 8F FF FF 00 00 00 00 00 00 61 00 00 00 FF FF 61 00 00 00 FF FF 61 00 00 00 FF FF",
                                  "00 8F FF FF 00 00 00 00 00 00 61 00 00 00 FF FF 61 00 00 00 FF FF 61 00 00 00 FF FF"},
                      GOLDEN_CASE{"filter", Written<FILTER_BLOCK_EKB_NORMAL>(), defaultFilterBE, defaultFilterLE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clamps and their notices -----------------------------------------------------------------

using TRG = TRIGGER_BLOCK_EKB_NORMAL;
using PAN = PAN_BLOCK_EKB_NORMAL;
using AMP = AMPLITUDE_BLOCK_EKB_NORMAL;
using PIT = PITCH_BLOCK_EKB_NORMAL;
using LFO = LFO_BLOCK_EKB_NORMAL;
using FLT = FILTER_BLOCK_EKB_NORMAL;

// A case names the change to a block, an offset into its record, the bytes expected from there on
// and the notice expected; an empty notice text means that none may appear.
class CLAMP : public ::testing::TestWithParam<CLAMP_CASE> {};

TEST_P(CLAMP, WritesTheValueOrItsLimitAndReportsTheClamp)
{
    // Has to exist before write() runs, as the notices are raised during writing.
    CAPTURING_MESSENGER sink;
    const std::vector<unsigned char> bytes = GetParam().write();
    std::vector<std::string> notices; // the default oscillator's missing waveform aside
    for (const VMSG& message : sink.Messages()) {
        // Messages of other levels don't count. The waveform notice is dropped by its field name,
        // since it comes from a block that the case did not set.
        if (message.level == VMSG_NOTICE && message.message.find("waveformNum") == std::string::npos) {
            notices.push_back(message.message);
        }
    }
    ExpectClamp(GetParam(), bytes, notices);
}

// The range in a notice is in written units, not in those of the XML: a keyOnDelayTime of 30000 ms
// is 3000 steps, and the limit named is 2000. Some pairs of cases sit on either side of a limit,
// such as 20004 and 20005 for the LFO delay or -77.25 and -77.26 for the filter output; the step
// from one to the other shows whether rounding comes before the range check. Where two bytes are
// expected, they are in big-endian order.
INSTANTIATE_TEST_SUITE_P(
    Values, CLAMP,
    ::testing::Values(
        CLAMP_CASE{"keyOnDelay25", With<TRG>([](auto& r) { r.keyOnDelayTime = 25; }), 0, "00 03", ""},
        CLAMP_CASE{"keyOnDelay30000", With<TRG>([](auto& r) { r.keyOnDelayTime = 30000; }), 0, "07 D0",
                   "keyOnDelayTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"keyOffTime0", With<TRG>([](auto& r) { r.keyOffSoundKeyOffTime = 0; }), 4, "00", ""},
        CLAMP_CASE{"keyOffTimeNegative", With<TRG>([](auto& r) { r.keyOffSoundKeyOffTime = -5; }), 4, "00", ""},
        CLAMP_CASE{"keyOffTime3", With<TRG>([](auto& r) { r.keyOffSoundKeyOffTime = 3; }), 4, "01",
                   "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"},
        CLAMP_CASE{"keyOffSound", With<TRG>([](auto& r) { r.keyOffSound = true; }), 3, "80", ""},
        CLAMP_CASE{"panLeft", With<PAN>([](auto& r) { r.pan = -1.0; }), 0, "01", ""},
        CLAMP_CASE{"panRight", With<PAN>([](auto& r) { r.pan = 1.0; }), 0, "7F", ""},
        CLAMP_CASE{"panBeyond", With<PAN>([](auto& r) { r.pan = 2.0; }), 0, "7F",
                   "pan: Rounded to the range. (1..127)"},
        CLAMP_CASE{"ampVolume", With<AMP>([](auto& r) { r.volume = -12.0; }), 0, "20", ""},
        CLAMP_CASE{"ampVolumePositive", With<AMP>([](auto& r) { r.volume = 1.0; }), 0, "00",
                   "volume: Rounded to the range. (0..255)"},
        CLAMP_CASE{"attack0.9995", With<AMP>([](auto& r) { r.attackRate = 0.9995; }), 1, "7F", ""},
        CLAMP_CASE{"attackNaN", With<AMP>([](auto& r) { r.attackRate = notANumber; }), 1, "80", ""},
        CLAMP_CASE{"rateBelowZero", With<AMP>([](auto& r) { r.decay1Rate = -0.2; }), 2, "00", ""},
        CLAMP_CASE{"rateAboveOne", With<AMP>([](auto& r) { r.attackRate = 1.7; r.decay1Rate = 1.7; }), 1, "80 80", ""},
        CLAMP_CASE{"decay2LevelHalfStep", With<AMP>([](auto& r) { r.decay2Level = -0.1875; }), 10, "01", ""},
        CLAMP_CASE{"sensitivities", With<AMP>([](auto& r) { r.levelScalingTable.sens = 6; r.rateScalingTable.sens = 50; }),
                   28, "07", ""},
        CLAMP_CASE{"sensitivityAbove100", With<AMP>([](auto& r) { r.levelScalingTable.sens = 150; }), 28, "FF", ""},
        CLAMP_CASE{"tuneCoarse64", With<PIT>([](auto& r) { r.tuneCoarse = 64; }), 0, "3F",
                   "tuneCoarse: Rounded to the range. (-64..63)"},
        CLAMP_CASE{"tuneCoarseMinus64", With<PIT>([](auto& r) { r.tuneCoarse = -64; }), 0, "C0", ""},
        CLAMP_CASE{"tuneFine100.5", With<PIT>([](auto& r) { r.tuneFine = 100.5; }), 1, "64",
                   "tuneFine: Rounded to the range. (-100..100)"},
        CLAMP_CASE{"tuneFineMinus99.5", With<PIT>([](auto& r) { r.tuneFine = -99.5; }), 1, "9C", ""},
        CLAMP_CASE{"egDepth1", With<PIT>([](auto& r) { r.EGDepth = 1; }), 7, "01", ""},
        CLAMP_CASE{"egDepthMinus100", With<PIT>([](auto& r) { r.EGDepth = -100; }), 7, "C0", ""},
        CLAMP_CASE{"rateScalingMinus100", With<PIT>([](auto& r) { r.rateScalingSens = -100; }), 27, "30", ""},
        CLAMP_CASE{"rateScaling100", With<PIT>([](auto& r) { r.rateScalingSens = 100; }), 27, "10", ""},
        CLAMP_CASE{"holdTime25000", With<PIT>([](auto& r) { r.holdTime = 25000; }), 8, "07 D0",
                   "holdTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"pegLevelMinus2", With<PIT>([](auto& r) { r.pegInitialLevel = -2.0; }), 14, "FF FE", ""},
        CLAMP_CASE{"pegRateZero", With<PIT>([](auto& r) { r.peg1stRate = 0.0; }), 10, "00", ""},
        CLAMP_CASE{"pegLevelNaN", With<PIT>([](auto& r) { r.peg1stLevel = notANumber; }), 16, "F6 A0",
                   "peg1stLevel: Rounded to the range. (-2400..2400)"},
        CLAMP_CASE{"lfoPhaseMinus10", With<LFO>([](auto& r) { r.pmInitialPhase = -10; }), 11, "23", ""},
        CLAMP_CASE{"lfoPhase355", With<LFO>([](auto& r) { r.amInitialPhase = 355; }), 17, "00", ""},
        CLAMP_CASE{"lfoDelay20004", With<LFO>([](auto& r) { r.delayTime = 20004; }), 4, "07 D0", ""},
        CLAMP_CASE{"lfoDelay20005", With<LFO>([](auto& r) { r.delayTime = 20005; }), 4, "07 D0",
                   "delayTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"lfoAmDepth", With<LFO>([](auto& r) { r.amDepth = -0.1875; }), 19, "01", ""},
        CLAMP_CASE{"lfoAmDepthPositive", With<LFO>([](auto& r) { r.amDepth = 6.0; }), 19, "00",
                   "amDepth: Rounded to the range. (0..255)"},
        CLAMP_CASE{"lfoFrequencyHigh", With<LFO>([](auto& r) { r.frequency = 10.16; }), 0, "5D", ""},
        CLAMP_CASE{"lfoFrequencyNaN", With<LFO>([](auto& r) { r.frequency = notANumber; }), 0, "5D", ""},
        CLAMP_CASE{"lfoSampleWave", With<LFO>([](auto& r) { r.pmWaveType = LFO_WAVE_SAMPLE_WAVE; }), 10, "69", ""},
        CLAMP_CASE{"lfoPresetTable", With<LFO>([](auto& r) { r.lfoDepthScalingTable.presetTable = 5; }), 2,
                   "80 05", ""},
        CLAMP_CASE{"filterOutputMinus77.25", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = -77.25; }), 46, "01 32", ""},
        CLAMP_CASE{"filterOutputMinus77.26", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = -77.26; }), 46, "01 31", ""},
        CLAMP_CASE{"filterOutput18", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = 18.0; }), 46, "00 30", ""},
        CLAMP_CASE{"filterOutput20", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = 20.0; }), 46, "00 30",
                   "dcfOutputLevel: Rounded to the range. (-206..48)"},
        CLAMP_CASE{"filterInputMinus24", WithFilter<FLT>([](auto& r) { r.dcfInputLevel = -24.0; }), 45, "04", ""},
        CLAMP_CASE{"filterInput21", WithFilter<FLT>([](auto& r) { r.dcfInputLevel = 21.0; }), 45, "03",
                   "dcfInputLevel: Rounded to the range. (-4..3)"},
        CLAMP_CASE{"filterResonance0", WithFilter<FLT>([](auto& r) { r.dcfResonance = 0.0; }), 41,
                   "20", ""},
        CLAMP_CASE{"filterResonance42", WithFilter<FLT>([](auto& r) { r.dcfResonance = 42.0; }), 41,
                   "FF", "dcfResonance: Rounded to the range. (0..255)"},
        CLAMP_CASE{"filterGain", WithFilter<FLT>([](auto& r) { r.dcfGain = -77.625; }), 44, "FF", ""},
        CLAMP_CASE{"filterCutoffZero", WithFilter<FLT>([](auto& r) { r.dcfCutoff = 0.0; }), 42, "00 00",
                   "dcfCutoff: Rounded to the range. (0..24000)"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a parameter name, so attack0.9995
        // becomes attack0_9995. Names must still differ after the change, as
        // filterOutputMinus77_25 and filterOutputMinus77_26 do.
        std::string name = info.param.name;
        for (char& c : name) {
            // isalnum is undefined for a negative char, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The other clamp cases above set a cutoff in range or filter these notices out by name.
TEST(FILTER_DEFAULT, ReportsBothCutoffClamps)
{
    // Both cutoffs default to 120000 Hz, beyond the range, so an untouched filter block has to
    // give a notice for each.
    ExpectDefaultFilterClampsBothCutoffs<FLT>();
}

TEST(PITCH_SCALING, TakesTheNearestStep)
{
    // Pairs of sensitivity and expected code. Besides the exact steps they probe the midpoints: 75
    // lies halfway between 100 and 50 and goes to 100, 8 is nearer to 10 and 7 nearer to 5, 3 is
    // nearer to 5 and 2 nearer to 0. -30 ends at the step 0, code 5.
    const std::pair<int, int> cases[] = {{100, 0}, {50, 1}, {20, 2}, {10, 3}, {5, 4}, {0, 5}, {75, 0},
                                         {74, 1},  {8, 3},  {7, 4},   {3, 4},  {2, 5}, {-30, 5}};
    for (const auto& [sens, code] : cases) {
        // A fresh block for each pair, so nothing carries over from the one before.
        PIT block;
        block.GetData().pitchScalingSens = sens;
        // Byte 5 holds the code. The sensitivity is added to the message because the loop would
        // otherwise not show which pair failed.
        EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)).at(5), code) << sens;
    }
}

TEST(LFO_FREQUENCY, TakesTheNearestTableEntry)
{
    // Pairs of hertz and table code. 1.485 checks that a value close to 1.5 shares its code 48;
    // -1.0 and 20.0 check that values outside the table stop at its ends, codes 0 and 93.
    const std::pair<double, int> cases[] = {{0.0, 0}, {-1.0, 0}, {1.5, 48}, {1.485, 48}, {2.0, 64}, {20.0, 93}};
    for (const auto& [hz, code] : cases) {
        LFO block;
        block.GetData().frequency = hz;
        EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)).at(0), code) << hz;
    }
}

// ---- Oscillator -------------------------------------------------------------------------------

struct OSCILLATOR_CASE {
    const char* name;
    // -1 for none, the record's own default.
    int waveformNum;
    // Adds preset 300 of product P; otherwise the preset keeps its default.
    bool preset;
    bool releaseOnlyAEG;
    // The product passed in the write settings. An empty text accepts a preset of any product.
    const char* model;
    std::string bigEndian;
    std::string littleEndian;
};

class OSCILLATOR : public ::testing::TestWithParam<OSCILLATOR_CASE> {};

TEST_P(OSCILLATOR, WritesTheWaveformOrThePresetNumber)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_EKB_NORMAL block;
    block.GetData().waveformNum = GetParam().waveformNum;
    block.GetData().releaseOnlyAEG = GetParam().releaseOnlyAEG;
    if (GetParam().preset) {
        block.GetData().presetWaveformProduct = Preset("P", 300);
    }
    const auto version = UVF_BINARY_VERSION::LatestVersion();
    // The same block is written in both orders: only the two-byte number may swap, while the flag
    // byte after it stays where it is.
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG, version, BIN_TYPE_TGQ2, GetParam().model)), HexBytes(GetParam().bigEndian));
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_LITTLE, version, BIN_TYPE_TGQ2, GetParam().model)),
              HexBytes(GetParam().littleEndian));
}

// Waveform 5 is 00 05 and preset 300 is 01 2C. In the third byte, 80 comes from releaseOnlyAEG in
// the user case and 40 marks a preset. In the preset cases waveformNum is -1, and the preset's
// number is written in its place.
INSTANTIATE_TEST_SUITE_P(Cases, OSCILLATOR,
                         ::testing::Values(OSCILLATOR_CASE{"user", 5, false, true, "P", "00 05 80 00", "05 00 80 00"},
                                           OSCILLATOR_CASE{"presetOfModel", -1, true, false, "P", "01 2C 40 00",
                                                           "2C 01 40 00"},
                                           OSCILLATOR_CASE{"presetAnyModel", -1, true, false, "", "01 2C 40 00",
                                                           "2C 01 40 00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OSCILLATOR_WRITE, PresetOfAnotherProductFailsAndWritesNothing)
{
    OSCILLATOR_BLOCK_EKB_NORMAL block;
    block.GetData().presetWaveformProduct = Preset("P", 300);
    // The preset belongs to P but the model is Q. That has to end in an error, not in a record
    // whose number means another waveform.
    ExpectUnknownProductRefused(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, "Q"));
    // The getters show what the writer has to go by: for Q the waveform type is still 2 but the
    // number is -1, while the same preset gives 300 for its own product.
    EXPECT_EQ(block.GetWaveformType("Q"), 2);
    EXPECT_EQ(block.GetPresetWaveformNum("Q"), -1);
    EXPECT_EQ(block.GetPresetWaveformNum("P"), 300);
}

TEST(OSCILLATOR_WRITE, NoWaveformIsWrittenAsZeroWithANotice)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_EKB_NORMAL block;
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)), HexBytes("00 00 00 00"));
    // -1 lies below the range, so the zero in the record comes from the clamp, and this notice is
    // the one sign that no waveform was given.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"waveformNum: Rounded to the range. (0..32767)"});
}

// ---- Version gates ----------------------------------------------------------------------------

TEST(FILTER_VERSION, NewerTypesNeedVersion1_2_3)
{
    FLT block;
    block.GetData().dcfFilterType = FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2;
    // 1.2.2 and 1.2.3 lie on either side of the gate, so the pair pins it down.
    EXPECT_FALSE(block.IsConvertible(UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(block.IsConvertible(UVF_BINARY_VERSION::Version1_2_3()));
    CAPTURING_MESSENGER sink;
    // Writing doesn't stop for a type that is too new but falls back to THRU at byte 40. A caller
    // who needs the type kept has to ask IsConvertible() first.
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_2_2())).at(40), 0x10) << "THRU";

    // Back to a type that 1.2.2 knows, so the next answer depends on the second filter alone.
    block.GetData().dcfFilterType = FILTER_TYPE_THRU;
    block.GetData().dcf2FilterType = FILTER_TYPE_LPF24D_QS4;
    EXPECT_FALSE(block.IsConvertible(UVF_BINARY_VERSION::Version1_2_2()));
}

TEST(FILTER_VERSION, SecondFilterKnowsNoTypeFrom24On)
{
    CAPTURING_MESSENGER sink;
    FLT block;
    // The same type goes into both filters, so different codes can only come from the filter's
    // position.
    block.GetData().dcfFilterType = FILTER_TYPE_LPF24D_QS4;
    block.GetData().dcf2FilterType = FILTER_TYPE_LPF24D_QS4;
    // Version 1.2.3 is past the gate, which rules out the version as the reason for THRU. Byte 40
    // holds the first filter's type, byte 60 the second's.
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_2_3(), BIN_TYPE_TGQ3));
    EXPECT_EQ(bytes.at(40), 19) << "own code on TGQ3";
    EXPECT_EQ(bytes.at(60), 16) << "THRU";
}

struct CONVERTIBLE_CASE {
    UVF_FILTER_TYPE dcf;
    UVF_FILTER_TYPE dcf2;
    // Expected answer for the versions older than 1.2.3; from 1.2.3 on the test expects true
    // whatever the types are.
    bool before1_2_3;
};

class FILTER_CONVERTIBLE : public ::testing::TestWithParam<CONVERTIBLE_CASE> {};

TEST_P(FILTER_CONVERTIBLE, ByBinaryVersion)
{
    FLT block;
    block.GetData().dcfFilterType = GetParam().dcf;
    block.GetData().dcf2FilterType = GetParam().dcf2;
    // Ends with the last version before the gate; the loop below starts with the first one that
    // passes it.
    for (const UVF_BINARY_VERSION* version : {&UVF_BINARY_VERSION::Version0_50_0(), &UVF_BINARY_VERSION::Version1_0_0(),
                                              &UVF_BINARY_VERSION::Version1_2_2()}) {
        EXPECT_EQ(block.IsConvertible(*version), GetParam().before1_2_3);
    }
    for (const UVF_BINARY_VERSION* version : {&UVF_BINARY_VERSION::Version1_2_3(), &UVF_BINARY_VERSION::Version1_2_4(),
                                              &UVF_BINARY_VERSION::LatestVersion()}) {
        EXPECT_TRUE(block.IsConvertible(*version));
    }
    // A trigger has no filter types to check, so even 0.50.0 is accepted.
    TRG trigger;
    EXPECT_TRUE(trigger.IsConvertible(UVF_BINARY_VERSION::Version0_50_0()));
}

// One newer type is enough to fail: the third case has it in dcf alone, the fourth in dcf2 alone.
// FILTER_TYPE_HPF_6DBOCT_QS4 passes, so QS4 in a name does not by itself make a type a newer one.
INSTANTIATE_TEST_SUITE_P(Types, FILTER_CONVERTIBLE,
                         ::testing::Values(CONVERTIBLE_CASE{FILTER_TYPE_THRU, FILTER_TYPE_THRU, true},
                                           CONVERTIBLE_CASE{FILTER_TYPE_HPF_6DBOCT_QS4, FILTER_TYPE_THRU, true},
                                           CONVERTIBLE_CASE{FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2, FILTER_TYPE_THRU,
                                                            false},
                                           CONVERTIBLE_CASE{FILTER_TYPE_THRU, FILTER_TYPE_BPF_PEAKLVL0_QS4, false},
                                           CONVERTIBLE_CASE{FILTER_TYPE_BEF12_QS2, FILTER_TYPE_LPF24D_QS4, false}));

// ---- UVF text ---------------------------------------------------------------------------------

template <class Block>
void ExpectRoundTrip(Block& block)
{
    const std::string text = UvfTextOf(block);
    // A fresh block, so a child that was lost on the way shows up as a default value.
    Block read;
    // ASSERT returns from this helper only, which is why it has to be void; the calling test goes
    // on with its next block.
    ASSERT_TRUE(LoadFrom(read, text)) << text;
    EXPECT_TRUE(read.GetData() == block.GetData()) << text;
    // Equality leaves out some details, such as the preset's present flag, so the texts are
    // compared as well.
    EXPECT_EQ(UvfTextOf(read), text);
}

TEST(UVF_ROUND_TRIP, EveryBlockReadsBackEqual)
{
    // Shared by several blocks below. Type, one entry and sensitivity are set, so that each of
    // these parts has to survive the text.
    UVF_TABLE_SENS table;
    table.tableType = UVF_TABLE::DATA_TYPE;
    table.table[3] = 9;
    table.sens = 40;

    OSCILLATOR_BLOCK_EKB_NORMAL osc;
    // The blank in the path has to come through the XML unchanged.
    osc.GetData().waveformFilePath = "waves/a b.wav";
    osc.GetData().waveformNum = 7;
    osc.GetData().presetWaveformProduct = Preset("P", 300);
    osc.GetData().releaseOnlyAEG = true;
    ExpectRoundTrip(osc);

    TRG trg;
    trg.GetData().keyOnDelayTime = 120;
    trg.GetData().keyOffTimeToLevelTable = table;
    ExpectRoundTrip(trg);

    PAN pan;
    pan.GetData().pan = -0.25;
    ExpectRoundTrip(pan);

    AMP amp;
    // Since this time is absent from the binary record, the text is where a loss would show.
    amp.GetData().initialHoldTime = 55;
    amp.GetData().decay2Level = -77.625;
    amp.GetData().softPedalVelToLevelTable = table;
    ExpectRoundTrip(amp);

    PIT pit;
    pit.GetData().tuneCoarse = -12;
    pit.GetData().pitchScalingCenterNote = 72;
    pit.GetData().tuningCurveTable = table;
    ExpectRoundTrip(pit);

    LFO lfo;
    lfo.GetData().frequency = 5.5;
    lfo.GetData().amWaveType = LFO_WAVE_SQU_QS7;
    lfo.GetData().amDepth = -6.0;
    // The wave bytes have to come back from the text in the same order and number.
    lfo.GetData().fmSampleWave.data = {1, 2, 3};
    ExpectRoundTrip(lfo);

    FLT flt;
    flt.GetData().dcfFilterType = FILTER_TYPE_BEF12_QS2;
    flt.GetData().dcfCutoff = 440.0;
    flt.GetData().dcf2VelToResonanceTable = table;
    ExpectRoundTrip(flt);
}

TEST(UVF_ROUND_TRIP, ChildrenComeInTheirOrderWithTheTypeName)
{
    OSCILLATOR_BLOCK_EKB_NORMAL osc;
    // Gives the last child a value, so that its place can be checked.
    osc.GetData().presetWaveformProduct = Preset("P", 3);
    const std::string text = UvfTextOf(osc);
    EXPECT_NE(text.find("xsi:type=\"uvf:OSCILLATOR_BLOCK_EKB_NORMAL\""), std::string::npos) << text;
    // Positions in the text stand for the order of the children. The preset has to follow
    // releaseOnlyAEG although the struct declares it first, so the order must come from Fields().
    EXPECT_LT(text.find("<waveformFilePath"), text.find("<waveformNum"));
    EXPECT_LT(text.find("<releaseOnlyAEG"), text.find("<presetWaveformProduct"));
    AMP amp;
    const std::string amplitude = UvfTextOf(amp);
    // The optional child belongs between volume and attackRate; these two comparisons fix it from
    // both sides.
    EXPECT_LT(amplitude.find("<volume"), amplitude.find("<initialHoldTime"));
    EXPECT_LT(amplitude.find("<initialHoldTime"), amplitude.find("<attackRate"));
}

TEST(UVF_READ, AcceptsTheOldSpellings)
{
    OSCILLATOR_BLOCK_EKB_NORMAL osc;
    // waveformFile is not in Fields(); the reader finds the member through oldNames.
    ASSERT_TRUE(LoadFrom(osc, "<oscillatorBlock><waveformFile>w.wav</waveformFile></oscillatorBlock>"));
    EXPECT_EQ(osc.GetData().waveformFilePath, "w.wav");
    LFO lfo;
    // The misspelt flag comes first, then an unknown child with a child of its own, then a known
    // one. The unknown part must be skipped as a whole, or fmDepth would be missed.
    ASSERT_TRUE(LoadFrom(lfo, "<lfoBlock><amEGEnalbe>OFF</amEGEnalbe><unknown><x/></unknown>"
                              "<fmDepth>12</fmDepth></lfoBlock>"));
    // The default is true, so false can only come from the misspelt child.
    EXPECT_FALSE(lfo.GetData().amEGEnable);
    EXPECT_EQ(lfo.GetData().fmDepth, 12.0) << "read on after an unknown child";
}

struct OLD_DOCUMENT_CASE {
    const char* name;
    const char* child;
    UVF_VERSION version;
    // Depth and wave are checked in each case; the one that a case isn't about has to keep its
    // default, 0.0 or LFO_WAVE_TRI.
    double amDepth;
    UVF_LFO_WAVE_TYPE wave;
};

class LFO_BY_VERSION : public ::testing::TestWithParam<OLD_DOCUMENT_CASE> {};

TEST_P(LFO_BY_VERSION, ReadsByTheDocumentsVersion)
{
    LFO lfo;
    // The version goes into the load because the same text is read differently from one format
    // version to another.
    ASSERT_TRUE(LoadFrom(lfo, std::string("<lfoBlock>") + GetParam().child + "</lfoBlock>", GetParam().version));
    EXPECT_EQ(lfo.GetData().amDepth, GetParam().amDepth);
    EXPECT_EQ(lfo.GetData().pmWaveType, GetParam().wave);
}

// Of the versions tested, 1.1 flips a positive depth and 1.2 keeps it. SAW(TGQ1) is an old wave
// name with a meaning of its own in 1.1; in 1.13 it is treated like the unknown name WOBBLE. Both
// then give LFO_WAVE_SAW and not the member's default, LFO_WAVE_TRI.
INSTANTIATE_TEST_SUITE_P(
    Documents, LFO_BY_VERSION,
    ::testing::Values(
        OLD_DOCUMENT_CASE{"positiveDepthOf1_1", "<amDepth>6</amDepth>", UVF_VERSION{1, 1}, -6.0, LFO_WAVE_TRI},
        OLD_DOCUMENT_CASE{"positiveDepthOf1_2", "<amDepth>6</amDepth>", UVF_VERSION{1, 2}, 6.0, LFO_WAVE_TRI},
        OLD_DOCUMENT_CASE{"negativeDepthOf1_1", "<amDepth>-3</amDepth>", UVF_VERSION{1, 1}, -3.0, LFO_WAVE_TRI},
        OLD_DOCUMENT_CASE{"oldWaveNameOf1_1", "<pmWaveType>SAW(TGQ1)</pmWaveType>", UVF_VERSION{1, 1}, 0.0,
                          LFO_WAVE_SAW_QS7},
        OLD_DOCUMENT_CASE{"oldWaveNameOf1_13", "<pmWaveType>SAW(TGQ1)</pmWaveType>", UVF_VERSION{1, 13}, 0.0,
                          LFO_WAVE_SAW},
        OLD_DOCUMENT_CASE{"unknownWaveName", "<pmWaveType>WOBBLE</pmWaveType>", UVF_VERSION{1, 13}, 0.0,
                          LFO_WAVE_SAW}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LFO_BY_VERSION, OldDepthWritesAsAttenuation)
{
    CAPTURING_MESSENGER sink;
    LFO lfo;
    ASSERT_TRUE(LoadFrom(lfo, "<lfoBlock><amDepth>6</amDepth></lfoBlock>", UVF_VERSION{1, 1}));
    // The 6 was read as -6.0, and 6 / 0.375 = 16 steps. Without the flip the byte would be 0.
    EXPECT_EQ(BinOf(lfo, Setting(ENDIAN_BIG)).at(19), 16);
    // The flipped depth is in range, so nothing is reported; in the case lfoAmDepthPositive above,
    // 6.0 is set directly and gives a notice.
    EXPECT_TRUE(sink.Texts().empty());
}

struct READ_ERROR_CASE {
    const char* name;
    const char* xml;
    std::string message;
    // Picks the exception expected: std::out_of_range for a number that is too large,
    // std::invalid_argument for text that is no number.
    bool outOfRange;
};

class READ_ERROR : public ::testing::TestWithParam<READ_ERROR_CASE> {};

TEST_P(READ_ERROR, NamesTheChildAndStopsTheRead)
{
    CAPTURING_MESSENGER sink;
    PIT pitch;
    if (GetParam().outOfRange) {
        EXPECT_THROW(LoadFrom(pitch, GetParam().xml), std::out_of_range);
    } else {
        EXPECT_THROW(LoadFrom(pitch, GetParam().xml), std::invalid_argument);
    }
    // Has to end the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(sink.Messages().empty());
    EXPECT_EQ(sink.Messages().back().message, GetParam().message);
    EXPECT_EQ(sink.Messages().back().level, VMSG_ERROR);
    // The code tells which kind of block was being read, the text which child of it failed.
    EXPECT_EQ(sink.Messages().back().code, MSGCODE::PITCH_BLOCK);
}

// 99999999999 is made of digits only but doesn't fit 32 bits, so it fails by size and not by form.
INSTANTIATE_TEST_SUITE_P(Children, READ_ERROR,
                         ::testing::Values(READ_ERROR_CASE{"notANumber", "<pitchBlock><holdTime>soon</holdTime></pitchBlock>",
                                                           "holdTime: Invalid value.", false},
                                           READ_ERROR_CASE{"tooLarge",
                                                           "<pitchBlock><tuneCoarse>99999999999</tuneCoarse></pitchBlock>",
                                                           "tuneCoarse: Out of range.", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Records ----------------------------------------------------------------------------------

TEST(RECORDS, DifferInOneSensitivityOnly)
{
    AMP a;
    AMP b;
    EXPECT_TRUE(a.GetData() == b.GetData());
    // One sensitivity inside one table has to be enough, which shows that the comparison goes into
    // the tables.
    b.GetData().touchCurveTable.sens = 99;
    EXPECT_FALSE(a.GetData() == b.GetData());
}

TEST(RECORDS, PresetPresenceIsNotCompared)
{
    UVF_OSCILLATOR_BLOCK_EKB_NORMAL a;
    UVF_OSCILLATOR_BLOCK_EKB_NORMAL b;
    // Only the flag is changed; the product text and the number are the same in both records.
    b.presetWaveformProduct.present = true;
    EXPECT_TRUE(a == b);
}

TEST(RECORDS, ARecordOfAnotherClassIsNeverEqualAndCannotBeAssigned)
{
    CAPTURING_MESSENGER sink;
    UVF_TRIGGER_BLOCK_EKB_NORMAL trigger;
    UVF_PAN_BLOCK_EKB_NORMAL pan;
    EXPECT_FALSE(trigger == pan);
    // compare() takes a record by its base class, so it can be handed a pan record and has to
    // answer false without reading it as a trigger.
    EXPECT_FALSE(trigger.compare(pan));
    TRG block;
    try {
        // SetData() accepts a pan record at compile time too, so the mismatch can only be found at
        // run time.
        block.SetData(pan);
        // Reached only if SetData() doesn't throw.
        FAIL() << "no error";
    } catch (ERRCODE error) {
        // What is thrown is an ERRCODE value, not a std::exception, so a handler for the latter
        // would miss it.
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
    // The error is reported as a message too, and exactly once.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Bad cast."});
}

TEST(TABLES, OutputTablesAreCollectedInRecordOrder)
{
    UVF_TABLE_SENS data;
    // Marks the table as one with its own data, which is what puts it on the list.
    data.tableType = UVF_TABLE::DATA_TYPE;
    AMP amp;
    // Set in the reverse of record order: touchCurveTable still has to come first below, so its
    // place can't come from the order of these assignments.
    amp.GetData().softPedalVelToLevelTable = data;
    amp.GetData().touchCurveTable = data;
    amp.GetData().levelScalingTable.presetTable = 4; // a preset table stays out
    TABLE_LIST tables;
    // Collects pointers to the block's own tables, not copies, so amp has to live as long as the
    // list is used.
    amp.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // ASSERT and not EXPECT, since the next lines index the list.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], &amp.GetData().touchCurveTable);
    EXPECT_EQ(tables[1], &amp.GetData().softPedalVelToLevelTable);

    LFO lfo;
    // Only the amplitude channel gets data; the empty waves of the other two channels must not
    // appear.
    lfo.GetData().amSampleWave.data = {1};
    CNTN_DATA_LIST data2;
    // The type of the list selects what is collected: TABLE_LIST takes tables, CNTN_DATA_LIST
    // takes sample waves.
    lfo.AddTablesTo(data2, Setting(ENDIAN_BIG));
    ASSERT_EQ(data2.size(), 1u);
    EXPECT_EQ(data2[0], &lfo.GetData().amSampleWave);
}

} // namespace
} // namespace VSF::TEST::ekb_normal_blocks_test
