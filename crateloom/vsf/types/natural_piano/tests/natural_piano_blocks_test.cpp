// Natural piano parameter blocks: the trigger's golden records by binary version, its clamps,
// convertibility and version-change checks, its table and its older spelling; the blocks it
// shares with the organ flute write the same bytes under the natural piano's type names and
// are records of their own class.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"

namespace VSF::TEST::natural_piano_blocks_test {
namespace {

using TRG = TRIGGER_BLOCK_NATURAL_PIANO;
using TRG_RECORD = UVF_TRIGGER_BLOCK_NATURAL_PIANO;

// These versions bracket the changes in the trigger record that the goldens pin down: 4 bytes at
// 0.50.0 and 8 from 0.100.0, the damper bit present up to 1.1.0 and gone at 1.2.0, the soft pedal
// bit absent at 1.2.3 and present at 1.2.4.
const UVF_BINARY_VERSION v0_50_0 = UVF_BINARY_VERSION::Version0_50_0();
const UVF_BINARY_VERSION v0_100_0 = UVF_BINARY_VERSION::Version0_100_0();
const UVF_BINARY_VERSION v1_0_0 = UVF_BINARY_VERSION::Version1_0_0();
const UVF_BINARY_VERSION v1_1_0 = UVF_BINARY_VERSION::Version1_1_0();
const UVF_BINARY_VERSION v1_2_0 = UVF_BINARY_VERSION::Version1_2_0();
const UVF_BINARY_VERSION v1_2_3 = UVF_BINARY_VERSION::Version1_2_3();
const UVF_BINARY_VERSION v1_2_4 = UVF_BINARY_VERSION::Version1_2_4();

// Turns on the seven sound switches together, so a golden record shows at once which of them a
// binary version has a bit for. A new switch belongs here too, or the "allSounds" goldens will not
// notice its bit.
void AllSounds(TRG_RECORD& r)
{
    r.mainSound = true;
    r.damperSound = true;
    r.totalDamperSound = true;
    r.stringResonanceSound = true;
    r.pianoKeyOffSound = true;
    r.staccatoKeyOffSound = true;
    r.softPedalSound = true;
}

// Names the version in a failure message, because one convertibility case loops over several
// versions and the failing line alone would not tell which one it was.
std::string Text(const UVF_BINARY_VERSION& v)
{
    return std::to_string(v.majorNumber) + "." + std::to_string(v.minorNumber) + "." + std::to_string(v.patchNumber);
}

// Selects a preset by number, which the record stores with the top bit set: preset 3 becomes 80
// 03. The sensitivity has to be given here because it has a byte of its own in the trigger record.
UVF_TABLE_SENS PresetTable(std::int32_t number, std::int32_t sens)
{
    UVF_TABLE_SENS table;
    table.presetTable = number;
    table.sens = sens;
    return table;
}

// ---- Golden records ---------------------------------------------------------------------------

struct TRIGGER_CASE {
    const char* name;
    // Applied to a fresh record for each byte order, so it must not count on what an earlier call
    // left behind.
    std::function<void(TRG_RECORD&)> set;
    UVF_BINARY_VERSION version;
    // Both orders are spelled out instead of one being derived from the other, since only the
    // 16-bit values swap: the sound byte and the sensitivity byte stay where they are.
    std::string bigEndian;
    std::string littleEndian;
};

class TRIGGER_RECORD : public ::testing::TestWithParam<TRIGGER_CASE> {};

// Writes one setting at one version in both orders and compares the whole record, so a byte that
// moves, appears or disappears fails the case. The computed size is checked against the bytes
// written, as it has to follow the version as well: 4 at 0.50.0, 8 later.
TEST_P(TRIGGER_RECORD, ByVersionInBothByteOrders)
{
    // Constructed before any block is written, so that it is in place when the writer could report
    // something.
    CAPTURING_MESSENGER sink;
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        TRG block;
        GetParam().set(block.GetData());
        const auto setting = Setting(endian, GetParam().version);
        const std::vector<unsigned char> bytes = BinOf(block, setting);
        EXPECT_EQ(bytes, HexBytes(endian == ENDIAN_BIG ? GetParam().bigEndian : GetParam().littleEndian));
        EXPECT_EQ(block.GetBinByteSize(setting), bytes.size());
    }
    // A switch or table that the version cannot hold is left out silently: the 0.50.0 cases drop
    // the table and the soft pedal without a notice.
    EXPECT_TRUE(sink.Texts().empty());
}

// Byte 2 holds the sound switches. With all seven on, 1.2.4 gives AF, 1.2.3 and 1.2.0 give AE
// because the soft pedal's bit 01 is missing, and 1.1.0 and older give BE, which has the damper's
// bit 10 but still no 01. Bytes 4 to 7 belong to the key-off table; FF FF in the last two means
// that no table is chosen.
INSTANTIATE_TEST_SUITE_P(
    Versions, TRIGGER_RECORD,
    ::testing::Values(
        TRIGGER_CASE{"new1_2_4", [](auto&) {}, v1_2_4, "00 00 00 00 00 F0 FF FF", "00 00 00 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds1_2_4", AllSounds, v1_2_4, "00 00 AF 00 00 F0 FF FF", "00 00 AF 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds1_2_3", AllSounds, v1_2_3, "00 00 AE 00 00 F0 FF FF", "00 00 AE 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds1_2_0", AllSounds, v1_2_0, "00 00 AE 00 00 F0 FF FF", "00 00 AE 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds1_1_0", AllSounds, v1_1_0, "00 00 BE 00 00 F0 FF FF", "00 00 BE 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds0_100_0", AllSounds, v0_100_0, "00 00 BE 00 00 F0 FF FF",
                     "00 00 BE 00 00 F0 FF FF"},
        TRIGGER_CASE{"allSounds0_50_0", AllSounds, v0_50_0, "00 00 BE 00", "00 00 BE 00"},
        TRIGGER_CASE{"delayAndTable",
                     [](auto& r) {
                         // The delay is written in tenths of its value: 3000 becomes 300, which is
                         // 01 2C. The preset gives 80 03 at the end, sensitivity 0 clears byte 5,
                         // and the main sound alone is bit 04.
                         r.keyOnDelayTime = 3000;
                         r.keyOffTimeToLevelTable = PresetTable(3, 0);
                         r.mainSound = true;
                     },
                     v1_2_4, "01 2C 04 00 00 00 80 03", "2C 01 04 00 00 00 03 80"},
        TRIGGER_CASE{"tableLeftOutBefore0_100_0",
                     [](auto& r) {
                         // The same delay and table as in the case before, but at 0.50.0 the
                         // record ends after four bytes, so just the delay is left to see.
                         r.keyOnDelayTime = 3000;
                         r.keyOffTimeToLevelTable = PresetTable(3, 0);
                     },
                     v0_50_0, "01 2C 00 00", "2C 01 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clamps -----------------------------------------------------------------------------------

class TRIGGER_CLAMP : public ::testing::TestWithParam<CLAMP_CASE> {};

// The case holds a function rather than finished bytes, so the block is written here, while the
// messenger exists, and not when the case table is built. Besides the bytes and the text, each
// notice must carry the trigger's code, because the same clamp wording is used by other records.
TEST_P(TRIGGER_CLAMP, WritesTheValueOrItsLimitAndReportsTheClamp)
{
    CAPTURING_MESSENGER sink;
    const std::vector<unsigned char> bytes = GetParam().write();
    ExpectClamp(GetParam(), bytes, sink.Texts());
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.level, VMSG_NOTICE);
        EXPECT_EQ(message.code, MSGCODE::TRIGGER_BLOCK);
    }
}

// Rounding comes before the range check, and the range in the notice is in written units. 25 is
// 2.5 and becomes 3; 30000 is 3000 and is cut to 2000, or 07 D0. -4 is -0.4 and rounds to 0 with
// no notice, while -5 is -0.5, rounds away from zero to -1 and is therefore clamped and reported.
// Sensitivity 50 gives 70, between the 00 of sensitivity 0 and the F0 of an untouched table.
INSTANTIATE_TEST_SUITE_P(
    Values, TRIGGER_CLAMP,
    ::testing::Values(CLAMP_CASE{"keyOnDelay25", With<TRG>([](auto& r) { r.keyOnDelayTime = 25; }), 0, "00 03", ""},
                      CLAMP_CASE{"keyOnDelay30000", With<TRG>([](auto& r) { r.keyOnDelayTime = 30000; }), 0, "07 D0",
                                 "keyOnDelayTime: Rounded to the range. (0..2000)"},
                      CLAMP_CASE{"keyOnDelayMinus4", With<TRG>([](auto& r) { r.keyOnDelayTime = -4; }), 0, "00 00",
                                 ""},
                      CLAMP_CASE{"keyOnDelayMinus5HalfAwayFromZero",
                                 With<TRG>([](auto& r) { r.keyOnDelayTime = -5; }), 0, "00 00",
                                 "keyOnDelayTime: Rounded to the range. (0..2000)"},
                      CLAMP_CASE{"sensitivity50", With<TRG>([](auto& r) { r.keyOffTimeToLevelTable.sens = 50; }), 5,
                                 "70", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Convertibility and version-change checks -------------------------------------------------

struct CONVERTIBLE_CASE {
    const char* name;
    std::function<void(TRG_RECORD&)> set;
    // Versions that can take the record without losing a switch that is on; the refused ones below
    // would drop it. A version may be left out of both lists, in which case nothing is claimed
    // about it.
    std::vector<UVF_BINARY_VERSION> convertible;
    std::vector<UVF_BINARY_VERSION> refused;
};

class TRIGGER_CONVERTIBLE : public ::testing::TestWithParam<CONVERTIBLE_CASE> {};

// Ties IsConvertible to the layout shown by the goldens: a version is refused exactly when a
// switch that is on has no bit in its sound byte. A switch that is off costs nothing, even where
// the version lacks it.
TEST_P(TRIGGER_CONVERTIBLE, OnlyWhereTheSoundByteHoldsTheSwitch)
{
    TRG block;
    GetParam().set(block.GetData());
    for (const UVF_BINARY_VERSION& version : GetParam().convertible) {
        EXPECT_TRUE(block.IsConvertible(version)) << Text(version);
    }
    for (const UVF_BINARY_VERSION& version : GetParam().refused) {
        EXPECT_FALSE(block.IsConvertible(version)) << Text(version);
    }
}

// The soft pedal needs 1.2.4 and the damper needs a version before 1.2.0. The two ranges do not
// overlap, so a record with both switched on fits none of the versions listed.
INSTANTIATE_TEST_SUITE_P(
    Switches, TRIGGER_CONVERTIBLE,
    ::testing::Values(
        CONVERTIBLE_CASE{"none", [](auto&) {}, {v0_50_0, v1_1_0, v1_2_0, v1_2_3, v1_2_4}, {}},
        CONVERTIBLE_CASE{"softPedal", [](auto& r) { r.softPedalSound = true; }, {v1_2_4}, {v0_50_0, v1_1_0, v1_2_0, v1_2_3}},
        CONVERTIBLE_CASE{"damper", [](auto& r) { r.damperSound = true; }, {v0_50_0, v1_1_0}, {v1_2_0, v1_2_3, v1_2_4}},
        CONVERTIBLE_CASE{"both",
                         [](auto& r) {
                             r.softPedalSound = true;
                             r.damperSound = true;
                         },
                         {},
                         {v0_50_0, v1_1_0, v1_2_0, v1_2_3, v1_2_4}},
        CONVERTIBLE_CASE{"otherSounds",
                         [](auto& r) {
                             // Starts from everything and takes out the two switches that depend
                             // on the version; the five that remain have a bit in both the oldest
                             // and the newest layout.
                             AllSounds(r);
                             r.damperSound = false;
                             r.softPedalSound = false;
                         },
                         {v0_50_0, v1_1_0, v1_2_0, v1_2_4},
                         {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two checks take UVF format versions, not binary versions. The record is changed step by
// step, so each expectation shows which switch flipped the answer: the damper sound for the
// deprecation at 1.9, the soft pedal for the addition at 1.12.
TEST(TRIGGER_VERSION_CHECKS, DeprecatedBy1_9AndAddedBy1_12)
{
    CAPTURING_MESSENGER sink;
    TRG_RECORD record;
    EXPECT_FALSE(record.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_9()));
    EXPECT_FALSE(record.HasModifiedAddedParameters(UVF_VERSION::Version1_12()));
    record.damperSound = true;
    EXPECT_TRUE(record.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_9()));
    // The damper is on by now, yet the check for added parameters stays false: each check looks
    // only at its own group of switches.
    EXPECT_FALSE(record.HasModifiedAddedParameters(UVF_VERSION::Version1_12()));
    record.softPedalSound = true;
    EXPECT_TRUE(record.HasModifiedAddedParameters(UVF_VERSION::Version1_12()));
    // Has to stand before the two calls below, which log on purpose.
    EXPECT_TRUE(sink.Texts().empty());

    // Versions the checks have no answer for: false, and the mistake is logged.
    EXPECT_FALSE(record.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_12()));
    EXPECT_FALSE(record.HasModifiedAddedParameters(UVF_VERSION::Version1_9()));
    // An ASSERT, because the lines after it index into the list. Both switches are on here, so the
    // two false answers come from the version asked about and not from a record at its defaults.
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::TRIGGER_BLOCK);
    EXPECT_EQ(sink.Messages()[0].message, "HasModifiedDeprecatedParameters: no answer for UVF version 1.12.");
}

// ---- Table and UVF text -----------------------------------------------------------------------

TEST(TRIGGER_TABLE, CollectedFromBinary0_100_0OnPresetsNever)
{
    TRG block;
    // Marks the table as one with data of its own. That kind goes into the table area and has to
    // be collected, whereas a preset is written as a number and needs no data.
    block.GetData().keyOffTimeToLevelTable.tableType = UVF_TABLE::DATA_TYPE;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG, v0_100_0));
    // The list holds addresses, so this checks that the table inside the block itself was
    // collected and not a copy. The block must therefore outlive the list.
    EXPECT_EQ(tables, TABLE_LIST{&block.GetData().keyOffTimeToLevelTable});
    TABLE_LIST before;
    // The 4-byte record of 0.50.0 has no place for a table number, so a collected table would end
    // up in the image with nothing in this record pointing to it.
    block.AddTablesTo(before, Setting(ENDIAN_BIG, v0_50_0));
    EXPECT_TRUE(before.empty());

    // Replaces the whole table, which also takes the table type back to that of a new one.
    block.GetData().keyOffTimeToLevelTable = PresetTable(2, 100);
    TABLE_LIST presets;
    block.AddTablesTo(presets, Setting(ENDIAN_BIG, v1_2_4));
    EXPECT_TRUE(presets.empty());
}

TEST(TRIGGER_TEXT, WritesEveryFieldInOrderAndReadsTheOldSpelling)
{
    TRG block;
    // The text mixes three things: the older one-t spelling of the staccato switch, a child this
    // record does not have, and a known child after it that must still be read.
    ASSERT_TRUE(LoadFrom(block, "<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_NATURAL_PIANO\">"
                                "<keyOnDelayTime>40</keyOnDelayTime>"
                                "<stacatoKeyOffSound>ON</stacatoKeyOffSound>"
                                "<keyOffTimeToLevelTable><presetTable>7</presetTable><sens>60</sens>"
                                "</keyOffTimeToLevelTable>"
                                "<harpsichord>ON</harpsichord><softPedalSound>ON</softPedalSound></triggerBlock>"));
    const TRG_RECORD& r = block.GetData();
    EXPECT_EQ(r.keyOnDelayTime, 40);
    EXPECT_TRUE(r.staccatoKeyOffSound);
    EXPECT_TRUE(r.softPedalSound) << "read on after a child it does not know";
    EXPECT_EQ(r.keyOffTimeToLevelTable.presetTable, 7);
    EXPECT_EQ(r.keyOffTimeToLevelTable.sens, 60);

    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("xsi:type=\"uvf:TRIGGER_BLOCK_NATURAL_PIANO\""), std::string::npos) << text;
    // The older spelling is accepted on reading only; writing gives the current name.
    EXPECT_EQ(text.find("stacato"), std::string::npos);
    // Each search starts where the previous field was found, so a field written out of turn fails
    // even though it is in the text. After a miss the position is npos, and the fields that follow
    // fail with it.
    std::size_t at = 0;
    ForEachField(TRG_RECORD::Fields(), [&](const auto& field) {
        const std::size_t found = text.find(std::string("<") + field.name, at);
        EXPECT_NE(found, std::string::npos) << field.name;
        at = found;
    });
    EXPECT_NE(text.find("<staccatoKeyOffSound>ON</staccatoKeyOffSound>"), std::string::npos);

    // Reading the written text back must give an equal record, which also covers the fields the
    // first document left at their defaults.
    TRG again;
    ASSERT_TRUE(LoadFrom(again, text));
    EXPECT_TRUE(again.GetData() == block.GetData());
}

// A value that cannot be parsed aborts the load with an exception and also leaves one logged error
// naming the child. The code must be the trigger's, although the parsing of a number is not
// special to this block.
TEST(TRIGGER_TEXT, ABadValueIsReportedUnderTheTriggerCode)
{
    CAPTURING_MESSENGER sink;
    TRG block;
    EXPECT_THROW(LoadFrom(block, "<triggerBlock><keyOnDelayTime>soon</keyOnDelayTime></triggerBlock>"),
                 std::invalid_argument);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "keyOnDelayTime: Invalid value.");
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::TRIGGER_BLOCK);
}

// ---- The blocks shared with the organ flute ---------------------------------------------------

// The same values in a natural piano block and in the organ flute block of its kind.
template <class Piano, class Organ, class Set>
void ExpectSameBlockUnderAnotherName(Set set, const std::string& pianoType,
                                     const std::string& organType)
{
    CAPTURING_MESSENGER sink;
    // One setter fills both records, which works because it is a generic lambda and the two record
    // types have the same field names.
    Piano piano;
    Organ organ;
    set(piano.GetData());
    set(organ.GetData());
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        EXPECT_EQ(BinOf(piano, Setting(endian)), BinOf(organ, Setting(endian))) << pianoType;
    }
    // A copy that can be changed: the type name is swapped for the organ's, after which the two
    // texts must agree in everything else. Only the first occurrence is replaced.
    std::string pianoText = UvfTextOf(piano);
    const std::string organText = UvfTextOf(organ);
    const std::size_t type = pianoText.find(pianoType);
    // Stops here when the name is missing, since replacing at npos would throw and hide the real
    // failure.
    ASSERT_NE(type, std::string::npos) << pianoText;
    pianoText.replace(type, pianoType.size(), organType);
    EXPECT_EQ(pianoText, organText);
    EXPECT_FALSE(piano.GetRecord() == organ.GetRecord()) << "records of two types never compare equal";
}

// Each pair gets at least one value of its own, so that the comparison covers more than two blocks
// at their defaults. The trigger is not among them: its layout is the natural piano's own.
TEST(SHARED_BLOCKS, WriteTheOrganFluteBytesUnderTheNaturalPianoNames)
{
    ExpectSameBlockUnderAnotherName<OSCILLATOR_BLOCK_NATURAL_PIANO, OSCILLATOR_BLOCK_ORGAN_FLUTE>(
        [](auto& r) { r.waveformNum = 12; }, "uvf:OSCILLATOR_BLOCK_NATURAL_PIANO", "uvf:OSCILLATOR_BLOCK_ORGAN_FLUTE");
    ExpectSameBlockUnderAnotherName<PAN_BLOCK_NATURAL_PIANO, PAN_BLOCK_ORGAN_FLUTE>(
        [](auto& r) { r.pan = -0.5; }, "uvf:PAN_BLOCK_NATURAL_PIANO", "uvf:PAN_BLOCK_ORGAN_FLUTE");
    ExpectSameBlockUnderAnotherName<LFO_BLOCK_NATURAL_PIANO, LFO_BLOCK_ORGAN_FLUTE>(
        [](auto& r) { r.amDepth = -3.0; }, "uvf:LFO_BLOCK_NATURAL_PIANO", "uvf:LFO_BLOCK_ORGAN_FLUTE");
    ExpectSameBlockUnderAnotherName<PITCH_BLOCK_NATURAL_PIANO, PITCH_BLOCK_ORGAN_FLUTE>(
        [](auto& r) { r.pegInitialLevel = -1200.0; }, "uvf:PITCH_BLOCK_NATURAL_PIANO", "uvf:PITCH_BLOCK_ORGAN_FLUTE");
    ExpectSameBlockUnderAnotherName<AMPLITUDE_BLOCK_NATURAL_PIANO, AMPLITUDE_BLOCK_ORGAN_FLUTE>(
        [](auto& r) { r.volume = -6.0; }, "uvf:AMPLITUDE_BLOCK_NATURAL_PIANO", "uvf:AMPLITUDE_BLOCK_ORGAN_FLUTE");
    ExpectSameBlockUnderAnotherName<FILTER_BLOCK_NATURAL_PIANO, FILTER_BLOCK_ORGAN_FLUTE>(
        [](auto& r) {
            // The filter has the most to get wrong, so it gets a real number, a preset table and
            // an enumeration.
            r.dcfCutoff = 1000.0;
            r.dcfVelToCutoffTable.presetTable = 4;
            r.dcf2FilterType = FILTER_TYPE_BPF;
        },
        "uvf:FILTER_BLOCK_NATURAL_PIANO", "uvf:FILTER_BLOCK_ORGAN_FLUTE");
}

TEST(SHARED_BLOCKS, DefaultFilterIsTheOrganFlutesAndAssignsOntoItself)
{
    ExpectDefaultFilterClampsBothCutoffs<FILTER_BLOCK_NATURAL_PIANO>();
    FILTER_BLOCK_NATURAL_PIANO filter;
    EXPECT_EQ(BinOf(filter, Setting(ENDIAN_BIG)), HexBytes(defaultFilterBE));

    UVF_FILTER_BLOCK_NATURAL_PIANO& record = filter.GetData();
    record.dcfCutoffScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    record.dcfCutoffScalingTable.bp = {{0, 1}, {64, 40}, {127, 2}};
    record.dcfCutoffScalingTable.table[5] = 9;
    // The cast gives a const reference to the same object, so the ordinary copy assignment runs
    // with source and target identical. A copy that cleared the break points before reading them
    // would leave none of the three.
    record = static_cast<const UVF_FILTER_BLOCK_NATURAL_PIANO&>(filter.GetData());
    EXPECT_EQ(record.dcfCutoffScalingTable.bp.size(), 3u);
    EXPECT_EQ(record.dcfCutoffScalingTable.bp[1].value, 40);
    EXPECT_EQ(record.dcfCutoffScalingTable.table[5], 9);
}

// SetData accepts a record by its common base, so the wrong type shows only at run time. The error
// must be raised and logged even though the two trigger records belong to closely related voices.
TEST(SHARED_BLOCKS, ATriggerRecordOfAnotherTypeIsABadCast)
{
    CAPTURING_MESSENGER sink;
    try {
        TRG().SetData(UVF_TRIGGER_BLOCK_ORGAN_FLUTE());
        // Reached only if SetData returns normally; without it the test would pass when nothing is
        // thrown.
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "Bad cast.");
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::TRIGGER_BLOCK);
}

} // namespace
} // namespace VSF::TEST::natural_piano_blocks_test
