// Universal parameter blocks: golden records in both byte orders, clamps and their notices, the
// unknown-product refusal, the TGX1 LFO warning, the filter code per target, the UVF text with
// the universal's keys, and the tables the blocks hand to the image.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/universal/universal.h"

namespace VSF::TEST::universal_blocks_test {
namespace {

// Feeds the filter gain case, which expects the lower limit 0 and a notice. NaN compares false
// with both limits, so a plain range check could let it through, and converting it to an integer
// is undefined in C++.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// An infinite value must land on the limit of its own side: the cutoff goes to 24000 (5D C0), and
// the negated one in decay1Level to -2400 (F6 A0).
constexpr double infinity = std::numeric_limits<double>::infinity();

using OSC = OSCILLATOR_BLOCK_UNIVERSAL;
using TRG = TRIGGER_BLOCK_UNIVERSAL;
using PAN = PAN_BLOCK_UNIVERSAL;
using LFO = LFO_BLOCK_UNIVERSAL;
using PIT = PITCH_BLOCK_UNIVERSAL;
using AMP = AMPLITUDE_BLOCK_UNIVERSAL;
using FLT = FILTER_BLOCK_UNIVERSAL;

// Builds a golden writer for preset 12 of product "A". The two switches of byte 2 show in its
// results: 40 marks the preset and 80 is releaseOnlyAEG, so both together give C0. The waveform
// number fills bytes 0-1 in the target's byte order.
RECORD_WRITER PresetA12(bool releaseOnlyAEG, const std::string& product)
{
    // Captures by value, because the writer is stored in a test case and runs long after the
    // argument strings are gone. From the incoming setting it takes the byte order alone; version,
    // target and product are fixed here, since the preset is checked against the product.
    return [=](const UVF_BINARY_SETTING& setting) {
        OSC block;
        block.GetData().presetWaveformProduct = Preset("A", 12);
        block.GetData().releaseOnlyAEG = releaseOnlyAEG;
        return BinOf(block, Setting(setting.endian, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, product));
    };
}

// The default filter: LPF (chip code 0), gain 48, cutoff 20395 cents, resonance 32, the times of 1.0, centre
// keys 60 and no table.
const std::string defaultFilterBE = "00 30 4F AB 20 00 00 00 00 00 00 7F 77 77 77 77 "
                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 3C 00 3C 00 FF FF";
// Differs from the big-endian text in bytes 2-3 alone, where the cutoff 20395 = 0x4FAB is swapped.
// The other 16-bit values are 0 or FFFF and look the same both ways, and each centre key is a
// single byte followed by a zero byte.
const std::string defaultFilterLE = "00 30 AB 4F 20 00 00 00 00 00 00 7F 77 77 77 77 "
                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 3C 00 3C 00 FF FF";

// Each case carries a writer and the expected bytes for big endian, then little endian.
class UNIVERSAL_GOLDEN_RECORD : public ::testing::TestWithParam<GOLDEN_CASE> {};

TEST_P(UNIVERSAL_GOLDEN_RECORD, InBothByteOrders)
{
    // Takes up the notices and is never asked about them: the new oscillator and waveform number
    // 40000 are clamped while being written, and this suite is about bytes. The notices have their
    // own suite below.
    CAPTURING_MESSENGER sink;
    ExpectGolden(GetParam());
}

// The default cases pin the whole record of a new block, so a changed default value shows up here
// as well as a changed layout. Waveform number 40000 is cut to 32767, hence 7F FF, and leaves the
// preset bit in byte 2 clear.
INSTANTIATE_TEST_SUITE_P(
    Blocks, UNIVERSAL_GOLDEN_RECORD,
    ::testing::Values(
        GOLDEN_CASE{"oscillator", Written<OSC>(), "00 00 00 00", "00 00 00 00"},
        GOLDEN_CASE{"presetOfTheProduct", PresetA12(false, "A"), "00 0C 40 00", "0C 00 40 00"},
        GOLDEN_CASE{"presetReleaseOnlyAEG", PresetA12(true, "A"), "00 0C C0 00", "0C 00 C0 00"},
        GOLDEN_CASE{"presetForAnyProduct", PresetA12(false, ""), "00 0C 40 00", "0C 00 40 00"},
        GOLDEN_CASE{"userWaveformBeyondTheField", Written<OSC>([](auto& r) { r.waveformNum = 40000; }),
                    "7F FF 00 00", "FF 7F 00 00"},
        GOLDEN_CASE{"trigger", Written<TRG>(), "00 00 00 00", "00 00 00 00"},
        GOLDEN_CASE{"triggerAllFlags",
                    Written<TRG>([](auto& r) {
                        // Stored in units of 10: 300 becomes 30 = 1E.
                        r.keyOnDelayTime = 300;
                        // Together with the two controller switches these fill the upper six bits
                        // of byte 2, giving FC. Key-off sound and legato are the top two (C0 in
                        // the clamp suite), and the low two bits stay clear.
                        r.keyOffSound = r.legato = r.waveCycle = r.waveRandom = true;
                        r.controller1On = r.controller2On = true;
                    }),
                    "00 1E FC 00", "1E 00 FC 00"},
        GOLDEN_CASE{"pan", Written<PAN>(), "40 40 00 00", "40 40 00 00"},
        GOLDEN_CASE{"lfo", Written<LFO>(), "41 00 00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 00 00 00"},
        GOLDEN_CASE{"lfoValues",
                    Written<LFO>([](auto& r) {
                        // Byte 0 holds the wave code in its low bits and the key-on reset in bit
                        // 0x40. A new block writes 41; sine without the reset writes 04.
                        r.waveType = LFO_WAVE_SINE;
                        r.keyOnReset = false;
                        // Stored in tenths: 2.5 becomes 25 = 19.
                        r.frequency = 2.5;
                        // A half rounds up to 101 = 65, in a 16-bit place.
                        r.pitchModulationDepth = 100.5;
                        r.filterModulationDepth = 1000.0;
                        // An attenuation is stored as a positive count of 0.375 steps: 3.0 / 0.375
                        // = 8.
                        r.amplitudeModulationDepth = -3.0;
                        // Chosen to show the rounding of the 10-unit steps: 200.5 becomes 201 =
                        // C9.
                        r.delayTime = 2005;
                        r.fadeInTime = 300;
                    }),
                    "04 19 00 65 03 E8 08 00 00 C9 00 1E", "04 19 65 00 E8 03 08 00 C9 00 1E 00"},
        GOLDEN_CASE{"pitch", Written<PIT>(),
                    "00 00 00 00 00 00 00 00 7F 77 77 77 77 00 00 00 00 00 00 00 00 00 00 00 00 64 00 3C 00 3C 00 00",
                    "00 00 00 00 00 00 00 00 7F 77 77 77 77 00 00 00 00 00 00 00 00 00 00 00 64 00 00 3C 00 3C 00 00"},
        GOLDEN_CASE{"amplitude", Written<AMP>(),
                    "00 00 00 00 00 00 7F 77 77 77 2E 00 00 00 00 00 00 00 3C 00 3C 00 FF FF",
                    "00 00 00 00 00 00 7F 77 77 77 2E 00 00 00 00 00 00 00 3C 00 3C 00 FF FF"},
        GOLDEN_CASE{"filter", Written<FLT>(), defaultFilterBE, defaultFilterLE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clamps -----------------------------------------------------------------------------------

class UNIVERSAL_CLAMP : public ::testing::TestWithParam<CLAMP_CASE> {};

// Checks the bytes at the case's offset and the text reported, then that whatever was reported is
// a notice and not an error.
TEST_P(UNIVERSAL_CLAMP, WritesTheValueOrItsLimitAndReportsTheClamp)
{
    CAPTURING_MESSENGER sink;
    // Must run before the sink is read, as writing the block is what produces the messages.
    const std::vector<unsigned char> bytes = GetParam().write();
    ExpectClamp(GetParam(), bytes, sink.Texts());
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.level, VMSG_NOTICE);
    }
}

// A user waveform in range, so that only the case's own clamp is reported.
template <class Block>
std::function<std::vector<unsigned char>()> WithWave(std::function<void(typename Block::RECORD&)> set)
{
    return With<Block>(set);
}

// Each case gives the offset and the bytes expected there. Limits apply to the stored unit, after
// scaling: frequency 30.0 becomes 300, then 255. Halves round away from zero: tuneFine 50.5 gives
// 51 (33) and -50.5 gives -51 (CD). The pitch egDepth is halved first, so 150 fits as 75 while 201
// gives 101 and is cut to 100. Pan is centred on 64 with 63 steps a side: -0.5 gives 32.5, written
// as 33 (21). Centre keys are not clamped but wrap in seven bits without a notice: 128 gives 0, -1
// gives 127.
INSTANTIATE_TEST_SUITE_P(
    Values, UNIVERSAL_CLAMP,
    ::testing::Values(
        CLAMP_CASE{"newOscillator", With<OSC>([](auto&) {}), 0, "00 00",
                   "waveformNum: Rounded to the range. (0..32767)"},
        CLAMP_CASE{"keyOnDelay25", With<TRG>([](auto& r) { r.keyOnDelayTime = 25; }), 0, "00 03", ""},
        CLAMP_CASE{"keyOnDelay30000", With<TRG>([](auto& r) { r.keyOnDelayTime = 30000; }), 0, "07 D0",
                   "keyOnDelayTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"keyOffAndLegato", With<TRG>([](auto& r) { r.keyOffSound = r.legato = true; }), 2, "C0", ""},
        CLAMP_CASE{"panMinusHalf", With<PAN>([](auto& r) { r.pan = -0.5; }), 0, "21", ""},
        CLAMP_CASE{"alternatePan2", With<PAN>([](auto& r) { r.alternatePan = 2.0; }), 1, "7F",
                   "altPan: Rounded to the range. (1..127)"},
        CLAMP_CASE{"randomPan150", With<PAN>([](auto& r) { r.randomPan = 150; }), 2, "64",
                   "rndPan: Rounded to the range. (0..100)"},
        CLAMP_CASE{"scalingPanMinus150", With<PAN>([](auto& r) { r.scalingPan = -150; }), 3, "9C",
                   "scalingPan: Rounded to the range. (-100..100)"},
        CLAMP_CASE{"lfoSampleWave", With<LFO>([](auto& r) { r.waveType = LFO_WAVE_SAMPLE_WAVE; }), 0, "49", ""},
        CLAMP_CASE{"lfoFrequency30", With<LFO>([](auto& r) { r.frequency = 30.0; }), 1, "FF",
                   "frequency: Rounded to the range. (0..255)"},
        CLAMP_CASE{"lfoFilterDepth10000", With<LFO>([](auto& r) { r.filterModulationDepth = 10000.0; }), 4, "25 80",
                   "filterModulationDepth: Rounded to the range. (0..9600)"},
        CLAMP_CASE{"tuneCoarseMinus30", With<PIT>([](auto& r) { r.tuneCoarse = -30; }), 0, "E8",
                   "tuneCoarse: Rounded to the range. (-24..24)"},
        CLAMP_CASE{"tuneFine50_5", With<PIT>([](auto& r) { r.tuneFine = 50.5; }), 1, "33", ""},
        CLAMP_CASE{"tuneFineMinus50_5", With<PIT>([](auto& r) { r.tuneFine = -50.5; }), 1, "CD", ""},
        CLAMP_CASE{"pitchEgDepth150", With<PIT>([](auto& r) { r.egDepth = 150; }), 26, "4B", ""},
        CLAMP_CASE{"pitchEgDepth201", With<PIT>([](auto& r) { r.egDepth = 201; }), 26, "64",
                   "egDepth: Rounded to the range. (-100..100)"},
        CLAMP_CASE{"pitchEgDepthMinus3", With<PIT>([](auto& r) { r.egDepth = -3; }), 26, "FE", ""},
        CLAMP_CASE{"holdLevel3000", With<PIT>([](auto& r) { r.holdLevel = 3000.0; }), 14, "09 60",
                   "holdLevel: Rounded to the range. (-2400..2400)"},
        CLAMP_CASE{"holdLevelMinus2400", With<PIT>([](auto& r) { r.holdLevel = -2400.0; }), 14, "F6 A0", ""},
        CLAMP_CASE{"pitchScalingMinus250", With<PIT>([](auto& r) { r.pitchScalingSens = -250; }), 24, "FF 38",
                   "pitchScalingSens: Rounded to the range. (-200..200)"},
        CLAMP_CASE{"pitchTime0", With<PIT>([](auto& r) { r.attackTime = 0.0; }), 9, "00", ""},
        CLAMP_CASE{"pitchTime1_5", With<PIT>([](auto& r) { r.attackTime = 1.5; }), 9, "77", ""},
        CLAMP_CASE{"ampLevelMinus6", With<AMP>([](auto& r) { r.level = -6.0; }), 0, "10", ""},
        CLAMP_CASE{"ampLevelMinus95_625", With<AMP>([](auto& r) { r.level = -95.625; }), 0, "FF", ""},
        CLAMP_CASE{"ampLevel3", With<AMP>([](auto& r) { r.level = 3.0; }), 0, "00",
                   "level: Rounded to the range. (0..255)"},
        CLAMP_CASE{"ampOffset120", With<AMP>([](auto& r) { r.levelVelSensOffset = 120; }), 5, "64",
                   "levelVelSensOffset: Rounded to the range. (0..100)"},
        CLAMP_CASE{"ampOffsetMinus5", With<AMP>([](auto& r) { r.levelVelSensOffset = -5; }), 5, "00",
                   "levelVelSensOffset: Rounded to the range. (0..100)"},
        CLAMP_CASE{"ampCurve7", With<AMP>([](auto& r) { r.levelVelSensCurve = 7; }), 4, "04",
                   "levelVelSensCurve: Rounded to the range. (0..4)"},
        CLAMP_CASE{"ampPresetTable", With<AMP>([](auto& r) { r.levelScalingTable.presetTable = 3; }), 22, "80 03", ""},
        CLAMP_CASE{"filterSegment7", With<FLT>([](auto& r) { r.egTimeVelSensSegment = 7; }), 6, "04",
                   "egTimeVelSensSegment: Rounded to the range. (0..4)"},
        CLAMP_CASE{"filterScalingMinus250", With<FLT>([](auto& r) { r.cutoffScalingSens = -250; }), 28, "FF 38",
                   "cutoffScalingSens: Rounded to the range. (-200..200)"},
        CLAMP_CASE{"filterGainNaN", With<FLT>([](auto& r) { r.gain = notANumber; }), 1, "00",
                   "gain: Rounded to the range. (0..255)"},
        CLAMP_CASE{"filterCutoffInfinite", With<FLT>([](auto& r) { r.cutoffFrequency = infinity; }), 2, "5D C0",
                   "cutoffFrequency: Rounded to the range. (0..24000)"},
        CLAMP_CASE{"pitchLevelMinusInfinity", With<PIT>([](auto& r) { r.decay1Level = -infinity; }), 18, "F6 A0",
                   "decay1Level: Rounded to the range. (-2400..2400)"},
        CLAMP_CASE{"filterCentreKey128", With<FLT>([](auto& r) { r.cutoffScalingCenterKey = 128; }), 30, "00", ""},
        CLAMP_CASE{"filterCentreKeyMinus1", With<FLT>([](auto& r) { r.egTimeScalingSensCenterKey = -1; }), 32, "7F",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Refusals, warnings, targets --------------------------------------------------------------

TEST(UNIVERSAL_OSCILLATOR_WRITE, APresetOfAnotherProductIsRefusedBeforeAnythingIsWritten)
{
    OSC block;
    block.GetData().presetWaveformProduct = Preset("A", 12);
    // The setting names product "B" while the preset belongs to "A". The same preset with product
    // "A" is written normally in the golden cases.
    ExpectUnknownProductRefused(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, "B"));
}

// One wave on one target, with whether the writer is expected to warn.
struct TGX1_CASE {
    const char* name;
    BIN_TYPE target;
    UVF_LFO_WAVE_TYPE wave;
    bool warned;
};

class LFO_TGX1 : public ::testing::TestWithParam<TGX1_CASE> {};

// The warning says the wave is treated as SAW, but the record still carries the code of the wave
// that was asked for; the writer must not substitute it.
TEST_P(LFO_TGX1, WarnsOnlyForOtherWavesOnTgx1AndWritesTheWaveUnchanged)
{
    CAPTURING_MESSENGER sink;
    LFO block;
    block.GetData().waveType = GetParam().wave;
    // Clears bit 0x40 of byte 0. A new block has it set, and the comparison with the bare wave
    // code below would then fail.
    block.GetData().keyOnReset = false;
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::LatestVersion(), GetParam().target));
    EXPECT_EQ(bytes.at(0), LFO_BLOCK::MakeBinOfLfoWaveType(GetParam().wave) & 0x0F);
    if (GetParam().warned) {
        // An ASSERT, since the next lines index the first message. The exact count also rules out
        // a second report for the same wave.
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].message, "waveType: Unsupported type with TGX1. (treated as SAW)");
        EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::LFO_BLOCK);
    } else {
        EXPECT_TRUE(sink.Messages().empty());
    }
}

// On TGX1, TRI and SAW pass silently while SQU and the sample wave are reported. SQU on TGQ2 shows
// that the target matters and not the wave alone.
INSTANTIATE_TEST_SUITE_P(Targets, LFO_TGX1,
                         ::testing::Values(TGX1_CASE{"squOnTgx1", BIN_TYPE_TGX1, LFO_WAVE_SQU, true},
                                           TGX1_CASE{"sampleWaveOnTgx1", BIN_TYPE_TGX1, LFO_WAVE_SAMPLE_WAVE, true},
                                           TGX1_CASE{"triOnTgx1", BIN_TYPE_TGX1, LFO_WAVE_TRI, false},
                                           TGX1_CASE{"sawOnTgx1", BIN_TYPE_TGX1, LFO_WAVE_SAW, false},
                                           TGX1_CASE{"squOnTgq2", BIN_TYPE_TGQ2, LFO_WAVE_SQU, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both TGQ3 targets must write the code that TGQ2 uses, whereas the soft synth and TGX1 are
// compared with their own codes.
TEST(FILTER_TARGET, TheTgq3TargetsUseTheFirstTargetsCodes)
{
    for (const UVF_FILTER_TYPE type : {FILTER_TYPE_LPF, FILTER_TYPE_LPF_QS4, FILTER_TYPE_LPF24A_QS4}) {
        FLT block;
        block.GetData().filterType = type;
        // Writes the whole block for a target and keeps byte 0, where the filter code lies.
        const auto code = [&](BIN_TYPE target) {
            return BinOf(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::LatestVersion(), target)).at(0);
        };
        // The expected code, cut to the five bits it has in the record. As the whole of byte 0 is
        // compared with it, the upper three bits must be zero too.
        const auto own = [&](BIN_TYPE target) {
            return FILTER_BLOCK::MakeBinOfFilterType(type, target, UVF_BINARY_VERSION::LatestVersion()) & 0x1F;
        };
        EXPECT_EQ(code(BIN_TYPE_TGQ3_NAND), own(BIN_TYPE_TGQ2)) << type;
        EXPECT_EQ(code(BIN_TYPE_TGQ3), own(BIN_TYPE_TGQ2)) << type;
        EXPECT_EQ(code(BIN_TYPE_SOFT_SYNTH), own(BIN_TYPE_SOFT_SYNTH)) << type;
        EXPECT_EQ(code(BIN_TYPE_TGX1), own(BIN_TYPE_TGX1)) << type;
        // Asked for every filter type in the loop: none of them may stop the block from being
        // converted to binary 1.0.0.
        EXPECT_TRUE(block.IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
    }
}

TEST(FILTER_TARGET, DefaultFilterReportsNothingAndCollectsNoTable)
{
    // Has to exist before the block is written, or a message would be missed and the check below
    // would pass for nothing.
    CAPTURING_MESSENGER sink;
    FLT block;
    // The bytes are dropped here; the golden cases compare them.
    BinOf(block, Setting(ENDIAN_BIG));
    EXPECT_TRUE(sink.Texts().empty());
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());
}

TEST(TABLES, AnOutputLevelScalingTableIsCollectedAPresetIsNot)
{
    AMP block;
    TABLE_LIST tables;
    // A preset is written as its number with the top bit set (80 03 in the clamp suite), so the
    // image needs no table data for it.
    block.GetData().levelScalingTable.presetTable = 3;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());
    // The preset number is still 3 at this point, so the case also shows that a table type of its
    // own takes precedence over a preset number.
    block.GetData().levelScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    ASSERT_EQ(tables.size(), 1u);
    // Compares addresses: the list points at the table inside the block and holds no copy, so the
    // block must outlive the list.
    EXPECT_EQ(tables[0], &block.GetData().levelScalingTable);
}

// ---- UVF text ---------------------------------------------------------------------------------

TEST(UVF_TEXT, FilterWritesItsKeysInOrderAndReadsThemBack)
{
    FLT block;
    block.GetData().filterType = FILTER_TYPE_LPF_QS4;
    // Note numbers are written as names, with 72 as C4, which makes the default 60 a C3.
    block.GetData().cutoffScalingCenterKey = 72;
    block.GetData().releaseLevel = -1200.0;
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("xsi:type=\"uvf:FILTER_BLOCK_UNIVERSAL\""), std::string::npos);
    EXPECT_NE(text.find("<cutoffScalingCenterKey>C4</cutoffScalingCenterKey>"), std::string::npos);
    // Each search starts just behind the previous hit, so a key that is present but too early
    // counts as missing. That is how the order is checked.
    std::size_t at = 0;
    for (const char* key : {"filterType", "gain", "cutoffFrequency", "resonance", "egTimeVelSens",
                            "egTimeVelSensSegment", "egDepthVelSens", "egDepthVelSensCurve", "cutoffVelSens",
                            "resonanceVelSens", "holdTime", "attackTime", "decay1Time", "decay2Time", "releaseTime",
                            "holdLevel", "attackLevel", "decay1Level", "decay2Level", "releaseLevel", "egDepth",
                            "cutoffScalingSens", "cutoffScalingCenterKey", "egTimeScalingSens",
                            "egTimeScalingSensCenterKey", "cutoffScalingTable"}) {
        // The closing bracket, or the space in the next search, keeps a key from matching a longer
        // one, such as egTimeVelSens inside egTimeVelSensSegment.
        const std::size_t next = text.find(std::string("<") + key + ">", at);
        const std::size_t withAttribute = text.find(std::string("<") + key + " ", at);
        // Works when one form is absent, because npos is the largest value of its type; it stays
        // npos only if both are.
        const std::size_t found = std::min(next, withAttribute);
        // Must stop the test: npos + 1 is 0, and the next search would start again from the
        // beginning of the text.
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    FLT again;
    ASSERT_TRUE(LoadFrom(again, text));
    EXPECT_TRUE(again.GetData() == block.GetData());
}

TEST(UVF_TEXT, OscillatorReadsTheOldPathSpellingAndSkipsWhatItDoesNotKnow)
{
    OSC block;
    // The spaces around the path must be trimmed. The unknown element has a child of its own and
    // stands before releaseOnlyAEG, so reading that switch proves the reader skipped the whole
    // subtree and went on at the right place.
    ASSERT_TRUE(LoadFrom(block, "<oscillatorBlock xsi:type=\"uvf:OSCILLATOR_BLOCK_UNIVERSAL\">"
                                "<waveformFile> a.wav </waveformFile><waveformNum>4</waveformNum>"
                                "<unknown><deep/></unknown><releaseOnlyAEG>ON</releaseOnlyAEG></oscillatorBlock>"));
    EXPECT_EQ(block.GetData().waveformFilePath, "a.wav");
    EXPECT_EQ(block.GetData().waveformNum, 4);
    EXPECT_TRUE(block.GetData().releaseOnlyAEG);
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<waveformFilePath>a.wav</waveformFilePath>"), std::string::npos);
    // Reading accepts the old key, writing uses the new one alone. The closing bracket matters
    // here, as without it the search would also hit waveformFilePath.
    EXPECT_EQ(text.find("<waveformFile>"), std::string::npos);
}

// Sets values that differ from the defaults, so a field lost in writing or reading makes the
// records unequal. The oscillator and filter have their own text tests above.
TEST(UVF_TEXT, EveryBlockReadsBackWhatItWrites)
{
    TRG trigger;
    trigger.GetData().legato = true;
    trigger.GetData().keyOnDelayTime = 120;
    PAN pan;
    // The fractions in this test (0.25, 0.125, 4.5) are exact in binary, so comparing for equality
    // after a trip through text is sound.
    pan.GetData().alternatePan = -0.25;
    pan.GetData().scalingPan = -7;
    LFO lfo;
    lfo.GetData().waveType = LFO_WAVE_RND_QS7;
    lfo.GetData().amplitudeModulationDepth = -4.5;
    PIT pitch;
    pitch.GetData().pitchScalingSensCenterNote = 0;
    pitch.GetData().decay2Time = 0.25;
    AMP amplitude;
    amplitude.GetData().levelScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    // Three break points with a negative, a zero and a positive value, reaching both ends of the
    // key range 0..127.
    amplitude.GetData().levelScalingTable.bp = {{0, -10}, {64, 0}, {127, 10}};
    amplitude.GetData().halfDamperTime = 0.125;
    const auto roundTrip = [](auto& block) {
        // The parameter is a reference, so decltype gives a reference type; without stripping it,
        // this line would declare a reference with nothing to bind to and not compile.
        std::remove_reference_t<decltype(block)> again;
        EXPECT_TRUE(LoadFrom(again, UvfTextOf(block)));
        EXPECT_TRUE(again.GetData() == block.GetData()) << UvfTextOf(block);
    };
    roundTrip(trigger);
    roundTrip(pan);
    roundTrip(lfo);
    roundTrip(pitch);
    roundTrip(amplitude);
}

TEST(UVF_TEXT, ABadNumberFailsNamingTheChild)
{
    CAPTURING_MESSENGER sink;
    PAN block;
    // The error reaches the caller as an exception after the reader has reported the child's name,
    // so both the throw and the message are checked.
    EXPECT_THROW(LoadFrom(block, "<panBlock><randomPan>many</randomPan></panBlock>"), std::invalid_argument);
    // Compares the whole list, so the failure must be reported exactly once and not again by an
    // outer level.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"randomPan: Invalid value."});
    EXPECT_EQ(sink.Messages().at(0).code, MSGCODE::PAN_BLOCK);
}

} // namespace
} // namespace VSF::TEST::universal_blocks_test
