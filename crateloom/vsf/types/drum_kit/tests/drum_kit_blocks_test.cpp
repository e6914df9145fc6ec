// The drum kit blocks: their binary records in both byte orders, clamps and their messages,
// the version gates of the trigger, the oscillator's waveform kinds, and convertibility.

#include <gtest/gtest.h>

#include <sstream>

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_blocks.h"
#include "crateloom/vsf/types/drum_kit/tests/type_test_support.h"

namespace VSF::TEST::drum_kit_blocks_test {
namespace {

// The versions sit on different sides of the trigger's gates. In the tests below v0_50 writes no
// wave cycles, v1_0 writes them in an 8-byte record, and v1_1 writes 12 bytes and allows the
// key-off sound.
const UVF_BINARY_VERSION v0_50(0, 50, 0);
const UVF_BINARY_VERSION v1_0(1, 0, 0);
const UVF_BINARY_VERSION v1_1(1, 1, 0);

using Bytes = std::vector<unsigned char>;

// A preset reference is written as a 16-bit word with the top bit set and the number below it, so
// PresetTable(5) becomes 0x8005. Its two bytes differ, which lets a test see the byte order.
UVF_TABLE_SENS PresetTable(int number)
{
    UVF_TABLE_SENS table;
    table.tableType = UVF_TABLE::PRESET_TABLE;
    table.presetTable = number;
    return table;
}

// ---- Amplitude --------------------------------------------------------------------------------

TEST(DrumKitAmplitude, DefaultRecordInBothByteOrders)
{
    // The rate byte comes from the converter itself, so this test pins the layout of the record
    // and not the converter's curve. The same byte fills offsets 2 to 5, after the volume and the
    // attack rate.
    const auto rate = static_cast<unsigned char>(CONVERT_UVF_TO_TGQ2::ConvertNormalRate(UVF_RATE_DB(1.0)));
    Bytes expected = HexBytes("00 80");
    expected.insert(expected.end(), 4, rate);
    const Bytes rest = HexBytes("00 [00 00 00 00] 00 [FFFF FFFF FFFF FFFF FFFF FFFF] [FFFF FFFF] [FF FF FF] 00");
    expected.insert(expected.end(), rest.begin(), rest.end());
    // One expected record serves both orders because its 16-bit references are FFFF, which reads
    // the same either way round. The test after this one uses an uneven value to tell the orders
    // apart.
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        AMPLITUDE_BLOCK_DRUM_KIT block;
        EXPECT_EQ(BinOf(block, Setting(v1_1, endian)), expected);
    }
}

TEST(DrumKitAmplitude, TableReferencesFollowTheByteOrder)
{
    AMPLITUDE_BLOCK_DRUM_KIT block;
    block.GetData().touchCurveTable = PresetTable(5);
    const Bytes big = BinOf(block, Setting(v1_1, ENDIAN_BIG));
    const Bytes little = BinOf(block, Setting(v1_1, ENDIAN_LITTLE));
    EXPECT_EQ(Bytes(big.begin() + 16, big.begin() + 18), HexBytes("80 05"));
    EXPECT_EQ(Bytes(little.begin() + 16, little.begin() + 18), HexBytes("05 80"));
}

// At 0.375 dB a step, -95.625 dB is exactly 255, the last code, and passes silently. -96.0 dB
// would be 256, so it is cut to 255 and reported.
TEST(DrumKitAmplitude, VolumeBeyondItsRangeIsClampedWithAMessage)
{
    CAPTURING_MESSENGER sink;
    AMPLITUDE_BLOCK_DRUM_KIT block;
    block.GetData().volume = -95.625;
    EXPECT_EQ(BinOf(block, Setting())[0], 255);
    EXPECT_TRUE(sink.Messages().empty());
    block.GetData().volume = -96.0;
    EXPECT_EQ(BinOf(block, Setting())[0], 255);
    ASSERT_EQ(sink.Texts(), std::vector<std::string>{"volume: Rounded to the range. (0..255)"});
    // The code names the kind of block that reported, which lets a caller separate its messages
    // from those of other levels.
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::AMPLITUDE_BLOCK);
}

TEST(DrumKitAmplitude, AttackRateOfOneOrMoreNeedsNoLookup)
{
    AMPLITUDE_BLOCK_DRUM_KIT block;
    block.GetData().attackRate = 0.9996;
    EXPECT_EQ(BinOf(block, Setting())[1], CONVERT_UVF_TO_TGQ2::ConvertAttackRate(UVF_RATE_DB(0.9996)));
    block.GetData().attackRate = 1.0;
    EXPECT_EQ(BinOf(block, Setting())[1], 0x80);
}

TEST(DrumKitAmplitude, DefaultTablesAreNotCollected)
{
    AMPLITUDE_BLOCK_DRUM_KIT block;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting());
    EXPECT_TRUE(tables.empty());
    // The two tables are set in the reverse of the order in which they must be collected, so the
    // check fails if collection ever follows anything but the order of the record.
    block.GetData().velToOtherRateTable.tableType = UVF_TABLE::DATA_TYPE;
    block.GetData().levelScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    block.AddTablesTo(tables, Setting());
    // In the order of the record's references: level scaling first.
    ASSERT_EQ(tables.size(), 2u);
    // The list holds pointers into the block's own record, not copies. It must not outlive the
    // block.
    EXPECT_EQ(tables[0], &block.GetData().levelScalingTable);
    EXPECT_EQ(tables[1], &block.GetData().velToOtherRateTable);
}

// ---- Pitch ------------------------------------------------------------------------------------

struct PITCH_CASE {
    const char* what;
    // A plain function pointer is enough because the cases use lambdas without captures.
    void (*set)(UVF_PITCH_BLOCK_DRUM_KIT&);
    // Index of the first byte to compare in the 32-byte record. The length compared is that of the
    // expected bytes.
    std::size_t offset;
    Bytes bytes;
    const char* message; // "" for none
};

class DrumKitPitch : public ::testing::TestWithParam<PITCH_CASE> {};

// Each case changes one field of a default block and compares just the bytes of that field, so a
// failure points to a single conversion.
TEST_P(DrumKitPitch, WritesTheFieldAndReportsOnlyAClamp)
{
    // The messenger has to exist before the write, because the block is not handed the sink and
    // its messages would otherwise not be captured.
    CAPTURING_MESSENGER sink;
    PITCH_BLOCK_DRUM_KIT block;
    GetParam().set(block.GetData());
    const Bytes written = BinOf(block, Setting());
    // The size is asserted, not merely expected, because the slice below forms iterators from the
    // offset and would run past the end of a shorter record.
    ASSERT_EQ(written.size(), 32u);
    EXPECT_EQ(Bytes(written.begin() + static_cast<long>(GetParam().offset),
                    written.begin() + static_cast<long>(GetParam().offset + GetParam().bytes.size())),
              GetParam().bytes);
    if (*GetParam().message == '\0') {
        EXPECT_TRUE(sink.Messages().empty());
    } else {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().message});
    }
}

// Worked values: a depth of -100 % is -64, stored as 0xC0. A hold of 25 ms is 2.5 units of 10 ms
// and rounds to 3, while 20005 ms passes 2000 units and is cut to 0x07D0. -2400 cents is 65536 -
// 2400 = 0xF6A0. A centre note of -1 keeps its low seven bits, 0x7F, and gives no message, so
// masking and clamping differ in what they report.
INSTANTIATE_TEST_SUITE_P(
    Fields, DrumKitPitch,
    ::testing::Values(
        PITCH_CASE{"coarse at its limit", [](auto& r) { r.tuneCoarse = 64; }, 0, {0x40}, ""},
        PITCH_CASE{"coarse beyond", [](auto& r) { r.tuneCoarse = 65; }, 0, {0x40},
                   "tuneCoarse: Rounded to the range. (-64..64)"},
        PITCH_CASE{"depth +100 %", [](auto& r) { r.EGDepth = 100; }, 7, {0x40}, ""},
        PITCH_CASE{"depth -100 %", [](auto& r) { r.EGDepth = -100; }, 7, {0xC0}, ""},
        PITCH_CASE{"rate scaling -100 %", [](auto& r) { r.rateScalingSens = -100; }, 27, {0x30}, ""},
        PITCH_CASE{"hold 25 ms", [](auto& r) { r.holdTime = 25; }, 8, {0x00, 0x03}, ""},
        PITCH_CASE{"hold beyond", [](auto& r) { r.holdTime = 20005; }, 8, {0x07, 0xD0},
                   "holdTime: Rounded to the range. (0..2000)"},
        PITCH_CASE{"unknown centre note is masked", [](auto& r) { r.EGRateScalingCenterNote = -1; }, 6, {0x7F}, ""},
        PITCH_CASE{"level in cents", [](auto& r) { r.pegInitialLevel = -2400.0; }, 14, {0xF6, 0xA0}, ""},
        PITCH_CASE{"fixed slots", [](auto&) {}, 2, {0xFF, 0xFF, 0x00, 0x00, 0x3C}, ""}));

// ---- Trigger ----------------------------------------------------------------------------------

struct TRIGGER_CASE {
    UVF_BINARY_VERSION version;
    Bytes bytes;
};

class DrumKitTriggerDefault : public ::testing::TestWithParam<TRIGGER_CASE> {};

// The announced size is checked against the bytes really written for each version. Both must
// change together when the record grows, since the size of an element is built from the sizes of
// its blocks.
TEST_P(DrumKitTriggerDefault, RecordOf8Or12BytesByVersion)
{
    TRIGGER_BLOCK_DRUM_KIT block;
    EXPECT_EQ(BinOf(block, Setting(GetParam().version)), GetParam().bytes);
    EXPECT_EQ(block.GetBinByteSize(Setting(GetParam().version)), GetParam().bytes.size());
}

// Versions 0.50 and 1.0 share one default record. Version 1.1 keeps those 8 bytes in place and
// appends four more, the first of which is the key-off time at offset 8.
INSTANTIATE_TEST_SUITE_P(Versions, DrumKitTriggerDefault,
                         ::testing::Values(TRIGGER_CASE{v0_50, HexBytes("0000 00 00 0000 FFFF")},
                                           TRIGGER_CASE{v1_0, HexBytes("0000 00 00 0000 FFFF")},
                                           TRIGGER_CASE{v1_1, HexBytes("0000 00 00 0000 FFFF 00 F0 FFFF")}));

// The delay is counted in units of 10 ms: 25 ms is 2.5 and becomes 3. 30000 ms is 3000 units and
// is cut to 2000, 0x07D0, which the little-endian record stores as D0 07. The single message shows
// that rounding alone is not reported.
TEST(DrumKitTrigger, KeyOnDelayRoundsHalfAwayAndClamps)
{
    CAPTURING_MESSENGER sink;
    TRIGGER_BLOCK_DRUM_KIT block;
    block.GetData().keyOnDelayTime = 25;
    const Bytes rounded = BinOf(block, Setting());
    EXPECT_EQ(Bytes(rounded.begin(), rounded.begin() + 2), HexBytes("00 03"));
    block.GetData().keyOnDelayTime = 30000;
    const Bytes little = BinOf(block, Setting(v1_1, ENDIAN_LITTLE));
    EXPECT_EQ(Bytes(little.begin(), little.begin() + 2), HexBytes("D0 07"));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"keyOnDelayTime: Rounded to the range. (0..2000)"});
}

// Zero is exempt from the range 1..255 and is written as it is, without a message. A time of 1 ms
// is not zero but falls below one step, so it is raised to 1 and reported, which keeps a short
// time distinct from none.
TEST(DrumKitTrigger, KeyOffTimeZeroStaysZeroAndOneMsIsLiftedToOne)
{
    CAPTURING_MESSENGER sink;
    TRIGGER_BLOCK_DRUM_KIT block;
    EXPECT_EQ(BinOf(block, Setting())[8], 0);
    EXPECT_TRUE(sink.Messages().empty());
    block.GetData().keyOffSoundKeyOffTime = 1;
    EXPECT_EQ(BinOf(block, Setting())[8], 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"keyOffSoundKeyOffTime: Rounded to the range. (1..255)"});
}

TEST(DrumKitTrigger, KeyOffSoundNeedsBinary1_1)
{
    CAPTURING_MESSENGER sink;
    TRIGGER_BLOCK_DRUM_KIT block;
    block.GetData().keyOffSound = true;
    // The key-off sound is the top bit of byte 3, the byte that also holds the wave cycle flags in
    // its low bits.
    EXPECT_EQ(BinOf(block, Setting(v1_1))[3], 0x80);
    EXPECT_TRUE(block.IsConvertible(v1_1));
    EXPECT_FALSE(block.IsConvertible(v1_0));
    std::ostringstream stream;
    // An older version refuses the setting with an error instead of dropping it. The check comes
    // before any output, so the stream stays empty and the caller has no half-written record to
    // undo.
    EXPECT_THROW(block.MakeBin(stream, Setting(v1_0)), MESSAGE_ERROR);
    EXPECT_TRUE(stream.str().empty());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, TRIGGER_BLOCK_DRUM_KIT::keyOffSoundMessage);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
}

TEST(DrumKitTrigger, WaveCyclesFromBinary0_100)
{
    TRIGGER_BLOCK_DRUM_KIT block;
    block.GetData().waveCycle1 = true;
    block.GetData().waveCycle3 = true;
    // With cycles 1 and 3 set the count is 3, not 2: it reaches up to the highest cycle in use and
    // does not add up the flags. In the byte each cycle has its own bit, so 1 and 3 give 0x01 +
    // 0x04 = 0x05.
    EXPECT_EQ(block.GetData().WaveCycleCount(), 3);
    EXPECT_EQ(BinOf(block, Setting(v1_0))[3], 0x05);
    // Before the gate the flags are written as zero and MakeBin does not throw, unlike the key-off
    // sound. IsConvertible is where a caller learns that this version can't hold them.
    EXPECT_EQ(BinOf(block, Setting(v0_50))[3], 0x00);
    EXPECT_TRUE(block.IsConvertible(v1_0));
    EXPECT_FALSE(block.IsConvertible(v0_50));
}

TEST(DrumKitTrigger, TablesCollectedByVersion)
{
    TRIGGER_BLOCK_DRUM_KIT block;
    block.GetData().elementVolumeControlTable.tableType = UVF_TABLE::DATA_TYPE;
    block.GetData().keyOffTimeToLevelTable.tableType = UVF_TABLE::DATA_TYPE;
    for (const auto& [version, count] : {std::pair{v0_50, 0u}, std::pair{v1_0, 1u}, std::pair{v1_1, 2u}}) {
        // A fresh list for each version, so each count comes from one call: none at 0.50, the
        // volume control table from 1.0, and the key-off table as well from 1.1, when the record
        // has room for it.
        TABLE_LIST tables;
        block.AddTablesTo(tables, Setting(version));
        EXPECT_EQ(tables.size(), count);
    }
    EXPECT_FALSE(block.IsConvertible(v0_50)); // a volume control table of its own
}

// ---- Oscillator and pan -----------------------------------------------------------------------

TEST(DrumKitOscillator, UserWaveformNumberAndItsClamp)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_DRUM_KIT block;
    block.GetData().waveformNum = 0x1234;
    block.GetData().releaseOnlyAEG = true;
    // Only the number in the first two bytes follows the byte order. The 0x80 in the third byte is
    // the release-only flag and stays in place, also when the number below is clamped.
    EXPECT_EQ(BinOf(block, Setting(v1_1, ENDIAN_BIG)), HexBytes("12 34 80 00"));
    EXPECT_EQ(BinOf(block, Setting(v1_1, ENDIAN_LITTLE)), HexBytes("34 12 80 00"));
    block.GetData().waveformNum = -1; // never assigned
    EXPECT_EQ(BinOf(block, Setting()), HexBytes("00 00 80 00"));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"waveformNum: Rounded to the range. (0..32767)"});
}

TEST(DrumKitOscillator, PresetWaveformOfTheTargetOrOfAnotherProduct)
{
    CAPTURING_MESSENGER sink;
    OSCILLATOR_BLOCK_DRUM_KIT block;
    block.GetData().presetWaveformProduct = Preset("AB-1", 7);
    // Type 1 is the answer when no product is asked for or the name matches, and 2 when the preset
    // belongs to another product. The comparison is case-sensitive, so "ab-1" counts as another
    // product.
    EXPECT_EQ(block.GetWaveformType(""), 1);
    EXPECT_EQ(block.GetWaveformType("AB-1"), 1);
    EXPECT_EQ(block.GetWaveformType("ab-1"), 2);
    EXPECT_EQ(block.GetPresetWaveformNum("XY"), -1);
    // The preset's number goes where a user waveform's number would go, and the bit 0x40 in the
    // third byte tells the two kinds apart.
    EXPECT_EQ(BinOf(block, Setting()), HexBytes("00 07 40 00"));
    std::ostringstream stream;
    EXPECT_THROW(block.MakeBin(stream, Setting(), "XY"), MESSAGE_ERROR);
    EXPECT_TRUE(stream.str().empty());
    // The texts are checked before the write with the other model below, which fails too and could
    // add to them.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{OSCILLATOR_BLOCK_DRUM_KIT::unknownProductMessage});

    // The setting's model is the target product.
    UVF_BINARY_SETTING otherModel = Setting();
    otherModel.modelName = "XY";
    EXPECT_THROW(block.MakeBin(stream, otherModel), MESSAGE_ERROR);
    UVF_BINARY_SETTING sameModel = Setting();
    sameModel.modelName = "AB-1";
    EXPECT_EQ(BinOf(block, sameModel), HexBytes("00 07 40 00"));
}

// Two records that differ only in whether a preset is given compare as equal. Code that has to
// notice this difference must look at the flag itself, or at the written text.
TEST(DrumKitOscillator, EqualityLooksAtThePresetsTextAndNumberNotWhetherItIsGiven)
{
    UVF_OSCILLATOR_BLOCK_DRUM_KIT a;
    UVF_OSCILLATOR_BLOCK_DRUM_KIT b;
    b.presetWaveformProduct.present = true;
    EXPECT_TRUE(a == b);
    b.presetWaveformProduct.text = "AB-1";
    EXPECT_FALSE(a == b);
}

TEST(DrumKitPan, PanPositionsAndNoScalingTable)
{
    CAPTURING_MESSENGER sink;
    PAN_BLOCK_DRUM_KIT block;
    // The codes follow 64 + 63 * pan, giving 1, 64 and 127, so the lowest code is 1 and not 0. A
    // pan of 2.0 would be 190 and is cut to 127.
    for (const auto& [pan, code] : {std::pair{-1.0, 1}, std::pair{0.0, 64}, std::pair{1.0, 127}}) {
        block.GetData().pan = pan;
        EXPECT_EQ(BinOf(block, Setting()), (Bytes{static_cast<unsigned char>(code), 0, 0xFF, 0xFF}));
    }
    EXPECT_TRUE(sink.Messages().empty());
    block.GetData().pan = 2.0;
    EXPECT_EQ(BinOf(block, Setting())[0], 127);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"pan: Rounded to the range. (1..127)"});
}

// ---- LFO --------------------------------------------------------------------------------------

TEST(DrumKitLfo, PhasesWrapInTenDegreeSteps)
{
    LFO_BLOCK_DRUM_KIT block;
    block.GetData().pmInitialPhase = 355;
    block.GetData().amInitialPhase = -15;
    block.GetData().fmInitialPhase = -10;
    const Bytes written = BinOf(block, Setting());
    EXPECT_EQ(written[11], 0);
    EXPECT_EQ(written[17], 34);
    EXPECT_EQ(written[23], 35);
}

TEST(DrumKitLfo, FrequencyIsTheNearestRegisterIndex)
{
    LFO_BLOCK_DRUM_KIT block;
    EXPECT_EQ(BinOf(block, Setting())[0], 0);
    // A frequency far above the table ends at its last index, 93, as the nearest entry.
    block.GetData().frequency = 1e6;
    EXPECT_EQ(BinOf(block, Setting())[0], 93);
}

TEST(DrumKitLfo, DefaultRecord)
{
    LFO_BLOCK_DRUM_KIT block;
    const auto tri = LFO_BLOCK::MakeBinOfLfoWaveType(LFO_WAVE_TRI);
    Bytes expected = HexBytes("00 80 FFFF 0000 0000 0000");
    for (int k = 0; k < 3; ++k) {
        // Both strings give the same five bytes. Only the grouping differs, to show that the
        // second of the three parts has two single-byte fields where the others have one 16-bit
        // field.
        const Bytes part = k == 1 ? HexBytes("00 00 00 FFFF") : HexBytes("00 0000 FFFF");
        expected.push_back(static_cast<unsigned char>(0x40 | tri));
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(BinOf(block, Setting()), expected);
}

// ---- Filter -----------------------------------------------------------------------------------

TEST(DrumKitFilter, DefaultRecordClampsBothCutoffsAndSilencesTheSecondFilter)
{
    CAPTURING_MESSENGER sink;
    FILTER_BLOCK_DRUM_KIT block;
    const Bytes big = BinOf(block, Setting(v1_1, ENDIAN_BIG));
    EXPECT_EQ(Bytes(big.begin() + 42, big.begin() + 48), HexBytes("5DC0 30 00 0000"));
    EXPECT_EQ(Bytes(big.begin() + 62, big.begin() + 68), HexBytes("5DC0 30 00 0131"));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"dcfCutoff: Rounded to the range. (0..24000)",
                                                      "dcf2Cutoff: Rounded to the range. (0..24000)"}));
    // This write comes after the message check because it clamps the cutoffs again and would
    // report them a second time.
    const Bytes little = BinOf(block, Setting(v1_1, ENDIAN_LITTLE));
    EXPECT_EQ(Bytes(little.begin() + 66, little.begin() + 68), HexBytes("31 01"));
    EXPECT_EQ(Bytes(big.begin() + 20, big.begin() + 24), HexBytes("FFFF FFFF"));
}

struct FILTER_LEVEL_CASE {
    void (*set)(UVF_FILTER_BLOCK_DRUM_KIT&);
    std::size_t offset;
    Bytes bytes;
    bool clamped;
};

class DrumKitFilterLevel : public ::testing::TestWithParam<FILTER_LEVEL_CASE> {};

TEST_P(DrumKitFilterLevel, Codes)
{
    FILTER_BLOCK_DRUM_KIT block;
    block.GetData().dcfCutoff = 1000.0; // inside its range, so only the case's clamp reports
    block.GetData().dcf2Cutoff = 1000.0;
    GetParam().set(block.GetData());
    // Created after the record is prepared and just before the write, so the count below covers
    // the write alone.
    CAPTURING_MESSENGER sink;
    const Bytes written = BinOf(block, Setting());
    EXPECT_EQ(Bytes(written.begin() + static_cast<long>(GetParam().offset),
                    written.begin() + static_cast<long>(GetParam().offset + GetParam().bytes.size())),
              GetParam().bytes);
    EXPECT_EQ(sink.Messages().size(), GetParam().clamped ? 1u : 0u);
}

// Output levels are steps of 0.375 dB in nine bits: -77.25 dB is -206, or 512 - 206 = 0x132.
// Anything lower takes 0x131, and 20 dB is cut to 18 dB, 48 steps or 0x30. Input levels are steps
// of 6 dB in three bits: -6 dB is -1, written as 7, and -30 dB is cut to -4, written as 4. The
// gain runs the other way, so 18 dB is 0.
INSTANTIATE_TEST_SUITE_P(
    Levels, DrumKitFilterLevel,
    ::testing::Values(FILTER_LEVEL_CASE{[](auto& r) { r.dcfOutputLevel = -77.25; }, 46, HexBytes("01 32"), false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfOutputLevel = -77.26; }, 46, HexBytes("01 31"), false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfOutputLevel = 20.0; }, 46, HexBytes("00 30"), true},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfInputLevel = -6.0; }, 45, {7}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfInputLevel = -30.0; }, 45, {4}, true},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfResonance = -6.0; }, 41, {0}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcfResonance = 0.0; }, 41, {32}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcf2Gain = 18.0; }, 64, {0}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.dcf2InputLevel = 12.0; }, 65, {2}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.EGDepth = -100; }, 0, {0xC0}, false},
                      FILTER_LEVEL_CASE{[](auto& r) { r.cegInitialLevel = 9601.0; }, 10, HexBytes("25 80"), true}));

// The type is set on the second filter only, which shows that one filter is enough to raise the
// version needed. The gate depends on the last part of the version number: 1.2.2 is refused and
// 1.2.3 accepted.
TEST(DrumKitFilter, NewerFilterTypesNeedBinary1_2_3)
{
    FILTER_BLOCK_DRUM_KIT block;
    block.GetData().dcf2FilterType = static_cast<UVF_FILTER_TYPE>(22);
    EXPECT_FALSE(block.IsConvertible(UVF_BINARY_VERSION(1, 2, 2)));
    EXPECT_TRUE(block.IsConvertible(UVF_BINARY_VERSION(1, 2, 3)));
}

// The record's class is checked before anything is copied. The pan of 0.5 is not the default, so
// its survival shows that a refused record leaves the block as it was.
TEST(DrumKitBlocks, SetDataOfAnotherRecordClassIsABadCast)
{
    CAPTURING_MESSENGER sink;
    PAN_BLOCK_DRUM_KIT block;
    block.GetData().pan = 0.5;
    const UVF_PAN_BLOCK other;
    EXPECT_THROW(block.SetData(other), ERRCODE);
    EXPECT_EQ(block.GetData().pan, 0.5);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Bad cast."});
}

} // namespace
} // namespace VSF::TEST::drum_kit_blocks_test
