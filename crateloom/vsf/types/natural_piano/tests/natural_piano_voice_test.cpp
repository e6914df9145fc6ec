// The natural piano voice and common: the 40-byte common record in each range of binary
// versions, its clamps, the element count, the tables it collects and their numbers, the
// key-off table search, convertibility by binary version, the setup's version-change checks,
// and documents read through the factory and written back (older spellings, the 1.4 and 1.7
// format updates).

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::natural_piano_voice_test {
namespace {

// Values that ordinary range comparisons handle badly: a comparison with NaN is false, so a clamp
// made of two plain comparisons would let it through to the conversion to an integer.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The same text is expected twice, in the exception and in the logged message.
const std::string elementCountMessage = "VSF::VOICE_COMMON::Voice Element Count is greater than 255.";

const UVF_BINARY_VERSION v0_50_0 = UVF_BINARY_VERSION::Version0_50_0();
const UVF_BINARY_VERSION v0_100_0 = UVF_BINARY_VERSION::Version0_100_0();
const UVF_BINARY_VERSION v1_0_0 = UVF_BINARY_VERSION::Version1_0_0();
const UVF_BINARY_VERSION v1_1_0 = UVF_BINARY_VERSION::Version1_1_0();
const UVF_BINARY_VERSION v1_2_0 = UVF_BINARY_VERSION::Version1_2_0();
const UVF_BINARY_VERSION v1_2_3 = UVF_BINARY_VERSION::Version1_2_3();
const UVF_BINARY_VERSION v1_2_4 = UVF_BINARY_VERSION::Version1_2_4();

using TRIGGER = UVF_TRIGGER_BLOCK_NATURAL_PIANO;
using SETUP = UVF_NATURAL_PIANO_SETUP;

// A table of the kind that goes into the table area, with data of its own (equal data would
// share one slot of the image).
UVF_TABLE DataTable(const std::string& name)
{
    // The counter outlives the call, so each table gets a different first byte: 1 for the first
    // call, 2 for the second. The name cannot do this job alone, as the slot is shared by equal
    // data.
    static std::int8_t next = 0;
    UVF_TABLE table;
    table.tableType = UVF_TABLE::DATA_TYPE;
    table.name = name;
    table.table[0] = ++next;
    return table;
}

// The default of 100 lets a case that is about the preset number leave the sensitivity out; the
// convertibility cases pass it to make two otherwise equal tables differ.
UVF_TABLE_SENS PresetTable(std::int32_t number, std::int32_t sens = 100)
{
    UVF_TABLE_SENS table;
    table.presetTable = number;
    table.sens = sens;
    return table;
}

// Does no range check, so from + count must not go past the end. The callers cut from a record of
// 40 bytes or from an image that begins with one.
std::vector<unsigned char> Slice(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t count)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// The helpers are public: the case tables build their voices through them.
class NATURAL_PIANO_VOICE : public ::testing::Test {
public:
    // The types must be registered before a document can be read through the factory, and the
    // common must exist before the helpers below, which reach straight into it.
    void SetUp() override
    {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_NATURAL_PIANO& Common() { return voice.VsfVoiceCommon(); }
    // Returns the record inside the voice and not a copy, so a change made through it shows in the
    // next image.
    SETUP& PianoSetup() { return Common().GetData().naturalPianoSetup; }
    VOICE_ELEMENT_NATURAL_PIANO& Element(int number) { return Common().VsfVoiceElement(number); }

    // Element `number`, created, whose own trigger plays the key-off sound with `table`.
    TRIGGER& KeyOffElement(int number, const UVF_TABLE_SENS& table)
    {
        // The trigger edited here is the element's own, which counts as long as the element does
        // not take its triggers from banks. The key-off sound is switched on because the table
        // search passes over triggers without it.
        Common().CreateVoiceElement(number);
        TRIGGER& trigger = Element(number).EditTrgBlock();
        trigger.pianoKeyOffSound = true;
        trigger.keyOffTimeToLevelTable = table;
        return trigger;
    }

    // Bank `bank` of element `element` (whose trigger lies in its banks) over notes low..high.
    TRIGGER& KeyOffBank(int element, int bank, int low, int high, bool keyOff, const UVF_TABLE_SENS& table)
    {
        // Created only when missing, so several calls with the same element number add banks to
        // one element.
        if (!Common().HasVoiceElement(element)) {
            Common().CreateVoiceElement(element);
        }
        // From here on the element's triggers are looked up in its banks and its own trigger is
        // passed over. A test can turn this back off to reach the element's own again.
        Element(element).GetData().bankEnable[KindIndex(BLOCK_KIND::Trg)] = true;
        ELEMENT_BANK& found = Element(element).EnsureElementBank(bank);
        // The limits decide whether the bank takes part in the key-off search: a bank that reaches
        // beyond its element's note range is skipped.
        found.GetData().noteLimitLo = low;
        found.GetData().noteLimitHi = high;
        TRIGGER& trigger = found.VsfBlockComposition().EnsureTrgBlock<TRIGGER>();
        trigger.pianoKeyOffSound = keyOff;
        trigger.keyOffTimeToLevelTable = table;
        return trigger;
    }

    // Writes only the common record. Tables with data of their own must be numbered first to get
    // meaningful numbers, which NumberedCommonRecord does; for presets and empty tables this call
    // is enough.
    std::vector<unsigned char> CommonRecord(const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        // The length is the same 40 bytes in each layout range, so it is checked here once for the
        // tests that go through this helper.
        EXPECT_EQ(Common().MakeBinOfVoiceCommon(stream, setting), 40u);
        return BytesOf(stream.str());
    }

    // The record after the tables of the image are numbered, as the voice image writes it.
    std::vector<unsigned char> NumberedCommonRecord(const UVF_BINARY_SETTING& setting)
    {
        // The lists are thrown away on return. What matters is the side effect: collecting gives
        // each table its number, and the record written next picks those numbers up.
        TABLE_LIST tables;
        CNTN_DATA_LIST data;
        Common().AddTables(0, tables, data, setting);
        return CommonRecord(setting);
    }

    std::unique_ptr<VSF_VOICE> Read(const std::string& text) { return ReadVoice(text, files); }

    // The order of these members matters. The messenger is built first, so it is there while the
    // voice is set up, and destroyed last; the voice is given the file factory on construction, so
    // the factory has to come before it.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_NATURAL_PIANO voice{files};
};

// ---- The common record, one golden per range --------------------------------------------------

struct GOLDEN_COMMON_CASE {
    // Each case is a new common at its defaults with one element, at one version per layout range
    // from 1.2.4 down to 0.100.0. The oldest range has its own test, as it needs a trigger to
    // write its table without a notice.
    const char* name;
    UVF_BINARY_VERSION version;
    std::string bigEndian;
    // The element count at bytes 10 and 11 shows the change at 1.1.0: from there on it is a 16-bit
    // value that swaps to 01 00, while older versions have a single byte at 11 and keep 00 01 in
    // both orders.
    std::string littleEndian;
};

// Takes the voice from the fixture and the parameter from the interface, since TestWithParam would
// bring in a second Test base.
class NEW_COMMON : public NATURAL_PIANO_VOICE, public ::testing::WithParamInterface<GOLDEN_COMMON_CASE> {};

// Pins down the defaults as well as the layout. At 1.2.4 byte 34 is 31, from the staccato release
// defaults of sensitivity 3 and offset 1; at 1.1.0 and older, bytes 32 to 34 hold the damper's off
// level and rates instead, 7F 02 02.
TEST_P(NEW_COMMON, WithOneElementInBothByteOrders)
{
    // One element gives a count of 1, which tells the byte orders apart; a count of 0 would look
    // the same in both.
    Common().CreateVoiceElement(0);
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG, GetParam().version)), HexBytes(GetParam().bigEndian));
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE, GetParam().version)), HexBytes(GetParam().littleEndian));
    EXPECT_EQ(Common().GetBinByteSizeOfVoiceCommon(Setting(ENDIAN_BIG, GetParam().version)), 40u);
    EXPECT_TRUE(sink.Texts().empty());
}

//                                head (0-11)                          12-19        20-27        28-31       32-37             38-39
INSTANTIATE_TEST_SUITE_P(
    Ranges, NEW_COMMON,
    ::testing::Values(
        GOLDEN_COMMON_CASE{"r1_1_2_4", v1_2_4,
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 "
                           "FF FF FF FF 00 00 31 00 00 F0 FF FF",
                           "61 00 00 00 00 00 FF FF 00 00 01 00 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 "
                           "FF FF FF FF 00 00 31 00 00 F0 FF FF"},
        GOLDEN_COMMON_CASE{"r2_1_2_0", v1_2_0,
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 "
                           "FF FF FF FF 00 00 00 00 00 F0 FF FF",
                           "61 00 00 00 00 00 FF FF 00 00 01 00 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 "
                           "FF FF FF FF 00 00 00 00 00 F0 FF FF"},
        GOLDEN_COMMON_CASE{"r3_1_1_0", v1_1_0,
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF",
                           "61 00 00 00 00 00 FF FF 00 00 01 00 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF"},
        GOLDEN_COMMON_CASE{"r4_1_0_0", v1_0_0,
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF",
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF"},
        GOLDEN_COMMON_CASE{"r5_0_100_0", v0_100_0,
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF",
                           "61 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 FF FF "
                           "FF FF FF FF 7F 02 02 00 00 00 FF FF"}),
    [](const auto& info) { return std::string(info.param.name); });

// At 0.50.0 the trigger record has no table field, so the common carries one key-off table for the
// whole voice at bytes 24 and 25. Preset 5 is written there as 80 05. From 0.100.0 the triggers
// hold their own and the place is filled with 00 00.
TEST_F(NATURAL_PIANO_VOICE, OldestRangeTakesTheKeyOffTableOfTheTriggers)
{
    KeyOffElement(0, PresetTable(5));
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG, v0_50_0)),
              HexBytes("60 00 00 00 00 00 FF FF 00 00 00 01 FF FF FF FF FF FF FF FF FF FF FF FF 80 05 FF FF "
                       "FF FF FF FF 7F 02 02 00 00 00 FF FF"));
    EXPECT_EQ(Slice(CommonRecord(Setting(ENDIAN_LITTLE, v0_50_0)), 24, 2), HexBytes("05 80"));
    EXPECT_EQ(Slice(CommonRecord(Setting(ENDIAN_BIG, v0_100_0)), 24, 2), HexBytes("00 00"));
    EXPECT_TRUE(sink.Texts().empty());
}

// A table alone does not qualify a trigger. FF FF means that no table is chosen, and the notice is
// the only sign in the log that the search came back empty.
TEST_F(NATURAL_PIANO_VOICE, WithoutKeyOffTriggerTheOldestRangeWritesNoTableAndSaysSo)
{
    Common().CreateVoiceElement(0);
    Element(0).EditTrgBlock().keyOffTimeToLevelTable = PresetTable(5); // no key-off sound
    EXPECT_EQ(Slice(CommonRecord(Setting(ENDIAN_BIG, v0_50_0)), 24, 2), HexBytes("FF FF"));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "KeyOffTimeToLevelTable not found");
    EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
}

// ---- One field at a time ----------------------------------------------------------------------

struct COMMON_CASE {
    const char* name;
    // Works on a new common, so the case shows one field against the defaults of the rest.
    std::function<void(UVF_VOICE_COMMON_NATURAL_PIANO&)> set;
    UVF_BINARY_VERSION version;
    std::size_t offset;
    // Also sets how many bytes are compared: two for a table number, one for the other fields.
    std::string bytes;
    std::string notice; // "" for none
};

class NATURAL_PIANO_COMMON_BYTE : public NATURAL_PIANO_VOICE,
                                  public ::testing::WithParamInterface<COMMON_CASE> {};

// No element is created here, which is enough for a record whose single field is under test. At
// 0.50.0 it also means that the key-off search finds nothing and says so, and a case at that
// version has to expect that notice.
TEST_P(NATURAL_PIANO_COMMON_BYTE, ConvertsOneFieldAndReportsItsClamp)
{
    GetParam().set(Common().GetData());
    const std::vector<unsigned char> bytes = CommonRecord(Setting(ENDIAN_BIG, GetParam().version));
    const std::vector<unsigned char> expected = HexBytes(GetParam().bytes);
    EXPECT_EQ(Slice(bytes, GetParam().offset, expected.size()), expected);
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty());
    } else {
        // Compares the whole list, so a second notice from another field would fail the case too.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
        EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
    }
}

// Lets a case be written in terms of the setup while the table stores setters for the whole
// common. The setter is captured by value because the case outlives the expression that builds it.
auto SetupOf(std::function<void(SETUP&)> set)
{
    return [set](UVF_VOICE_COMMON_NATURAL_PIANO& r) { set(r.naturalPianoSetup); };
}

// Sets each switch of byte 36 to the value that raises its bit. smoothRelease is stored the other
// way round: ON, its default, leaves the bit clear, which is why it is turned off here.
void EveryBitOf36(SETUP& s)
{
    s.smoothRelease = false;
    s.keyOffSoundByDamperOff = true;
    s.useRepeatedSameNotesEq = true;
    s.useElementForSoftPedalSound = true;
    s.usePerNoteEqTable = true;
}

// The companion for byte 37, where the two switches share the byte with a value in the upper four
// bits.
void EveryBitOf37(SETUP& s)
{
    s.vqmOn = true;
    s.myaSoundOn = true;
}

// Volumes are written with the sign turned, in steps of 0.375: -6 gives 16, or 10, and +10 gives
// -27, or E5. -50 would be 133 and stops at 127. The damper off level counts down from 127 in
// steps of 0.75, so -6 gives 127 - 8 = 119, or 77. NaN ends at one limit of the field and is
// reported like any other value out of range. Fields that a version does not have leave the
// default byte and cause no notice.
INSTANTIATE_TEST_SUITE_P(
    Fields, NATURAL_PIANO_COMMON_BYTE,
    ::testing::Values(
        COMMON_CASE{"volumePlus1", [](auto& r) { r.volume = 1.0; }, v1_2_4, 1, "00",
                    "volume: Rounded to the range. (0..255)"},
        COMMON_CASE{"volumeMinus100", [](auto& r) { r.volume = -100.0; }, v1_2_4, 1, "FF",
                    "volume: Rounded to the range. (0..255)"},
        COMMON_CASE{"insertionInputMinus50", [](auto& r) { r.insertionInputVolume = -50.0; }, v1_2_4, 4, "7F",
                    "insertionInputVolume: Rounded to the range. (-127..127)"},
        COMMON_CASE{"insertionInputPlus10", [](auto& r) { r.insertionInputVolume = 10.0; }, v1_2_4, 4, "E5", ""},
        COMMON_CASE{"insertionOutputMinus6", [](auto& r) { r.insertionOutputVolume = -6.0; }, v1_2_4, 5, "10", ""},
        COMMON_CASE{"sustainNoteOffPended", [](auto& r) { r.sustainMode = SUS_MODE_NOTE_OFF_PENDED; }, v1_2_4, 2,
                    "30", ""},
        COMMON_CASE{"unknownSustainModeNotFingered",
                    [](auto& r) {
                        // An enumeration value outside the known ones is written as mode 0 without
                        // a notice. What remains in the byte is 01, which portamentoFingered sets
                        // when it is OFF.
                        r.sustainMode = static_cast<UVF_SUS_MODE>(-1);
                        r.portamentoFingered = false;
                    },
                    v1_2_4, 2, "01", ""},
        COMMON_CASE{"chipTgq2", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGQ2_FAMILY; }, v1_2_4, 3, "01", ""},
        COMMON_CASE{"staccato1275", SetupOf([](auto& s) { s.staccatoKeyOffSoundMaxKeyOnTime = 1275; }), v1_2_4, 35,
                    "7F", "stacatoKeyOffSoundMaxKeyOnTime: Rounded to the range. (0..127)"},
        COMMON_CASE{"staccato1265", SetupOf([](auto& s) { s.staccatoKeyOffSoundMaxKeyOnTime = 1265; }), v0_50_0, 35,
                    "7F", "KeyOffTimeToLevelTable not found"},
        COMMON_CASE{"myaVolumeMinus3", SetupOf([](auto& s) { s.myaSoundVolumeAdjustment = -3.0; }), v1_2_4, 32, "08",
                    ""},
        COMMON_CASE{"myaVolumePlus60", SetupOf([](auto& s) { s.myaSoundVolumeAdjustment = 60.0; }), v1_2_0, 32, "81",
                    "myaSoundVolumeAdjustment: Rounded to the range. (-127..127)"},
        COMMON_CASE{"myaVolumeNaN", SetupOf([](auto& s) { s.myaSoundVolumeAdjustment = notANumber; }), v1_2_4, 32,
                    "81", "myaSoundVolumeAdjustment: Rounded to the range. (-127..127)"},
        COMMON_CASE{"damperOffLevelNaN", SetupOf([](auto& s) { s.damperSoundOffLevel = notANumber; }), v1_1_0, 32,
                    "7F", "damperSoundOffLevel: Rounded to the range. (0..127)"},
        COMMON_CASE{"damperOffLevelMinusInfinity", SetupOf([](auto& s) { s.damperSoundOffLevel = -infinity; }), v1_1_0,
                    32, "00", "damperSoundOffLevel: Rounded to the range. (0..127)"},
        COMMON_CASE{"volumeNaN", [](auto& r) { r.volume = notANumber; }, v1_2_4, 1, "00",
                    "volume: Rounded to the range. (0..255)"},
        COMMON_CASE{"myaVolumeNotBefore1_2_0", SetupOf([](auto& s) { s.myaSoundVolumeAdjustment = -3.0; }), v1_1_0,
                    32, "7F", ""},
        COMMON_CASE{"myaAttackNegative", SetupOf([](auto& s) { s.myaSoundAttackRateAdjustment = -5; }), v1_2_4, 33,
                    "00", "myaSoundAttackRateAdjustment: Rounded to the range. (0..127)"},
        COMMON_CASE{"damperOffLevelMinus6", SetupOf([](auto& s) { s.damperSoundOffLevel = -6.0; }), v1_1_0, 32, "77",
                    ""},
        COMMON_CASE{"damperOffLevelPlus3", SetupOf([](auto& s) { s.damperSoundOffLevel = 3.0; }), v1_0_0, 32, "7F",
                    "damperSoundOffLevel: Rounded to the range. (0..127)"},
        COMMON_CASE{"damperOffLevelNotFrom1_2_0", SetupOf([](auto& s) { s.damperSoundOffLevel = -6.0; }), v1_2_0, 32,
                    "00", ""},
        COMMON_CASE{"damperOnRate40", SetupOf([](auto& s) { s.damperSoundOnRate = 40; }), v1_1_0, 33, "20",
                    "damperSoundOnRate: Rounded to the range. (2..32)"},
        COMMON_CASE{"damperOffRate1", SetupOf([](auto& s) { s.damperSoundOffRate = 1; }), v0_100_0, 34, "02",
                    "damperSoundOffRate: Rounded to the range. (2..32)"},
        COMMON_CASE{"staccatoReleaseR1", SetupOf([](auto& s) {
                        // Both values share byte 34, the sensitivity in the upper four bits and
                        // the offset in the lower: 5 and 12 give 5C. In the next case 9 is cut to
                        // 7 and the default offset 1 stays, giving 71.
                        s.velocitySensitivityOfReleaseRateForStaccato = 5;
                        s.releaseRateOffsetForStaccato = 12;
                    }),
                    v1_2_4, 34, "5C", ""},
        COMMON_CASE{"staccatoSensitivity9", SetupOf([](auto& s) { s.velocitySensitivityOfReleaseRateForStaccato = 9; }),
                    v1_2_4, 34, "71", "velocitySensitivityOfReleaseRateForStaccato: Rounded to the range. (0..7)"},
        COMMON_CASE{"staccatoReleaseNotInR2", SetupOf([](auto& s) { s.releaseRateOffsetForStaccato = 12; }), v1_2_3,
                    34, "00", ""},
        COMMON_CASE{"bits36R1", SetupOf(EveryBitOf36), v1_2_4, 36, "1F", ""},
        COMMON_CASE{"bits36R2", SetupOf(EveryBitOf36), v1_2_0, 36, "03", ""},
        COMMON_CASE{"bits36R3", SetupOf(EveryBitOf36), v1_1_0, 36, "01", ""},
        COMMON_CASE{"bits37R1", SetupOf(EveryBitOf37), v1_2_4, 37, "F3", ""},
        COMMON_CASE{"bits37R4", SetupOf(EveryBitOf37), v1_0_0, 37, "03", ""},
        COMMON_CASE{"bits37R5", SetupOf(EveryBitOf37), v0_100_0, 37, "01", ""},
        COMMON_CASE{"directTuningPreset", SetupOf([](auto& s) { s.directTuningTable.presetTable = 2; }), v1_2_4, 38,
                    "80 02", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Element count ----------------------------------------------------------------------------

TEST_F(NATURAL_PIANO_VOICE, ElementCountIs16BitFrom1_1_0AndRefusedAbove255Before)
{
    // Numbers 0 to 255 make 256 elements, the smallest count that no longer fits in one byte.
    for (int number = 0; number < 256; ++number) {
        Common().CreateVoiceElement(number);
    }
    // 256 is 01 00 in 16 bits, so 1.1.0 writes it without complaint; the same voice is refused at
    // 1.0.0 below.
    EXPECT_EQ(Slice(CommonRecord(Setting(ENDIAN_BIG, v1_1_0)), 10, 2), HexBytes("01 00"));
    EXPECT_TRUE(sink.Texts().empty());

    std::ostringstream stream;
    try {
        // Calls the writer directly instead of through CommonRecord, because the stream has to be
        // looked at after the exception.
        Common().MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, v1_0_0));
        FAIL() << "no error";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_EQ(error.what(), elementCountMessage);
    }
    // The count is checked before the first byte goes out, so a refused record leaves no fragment
    // in the stream.
    EXPECT_TRUE(stream.str().empty());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    EXPECT_EQ(sink.Messages()[0].message, elementCountMessage);

    // Only enabled elements are counted. With one switched off the count is 255, FF, and the older
    // version takes the voice although 256 elements still exist.
    Element(3).GetData().elementEnable = false;
    EXPECT_EQ(Slice(CommonRecord(Setting(ENDIAN_BIG, v1_0_0)), 10, 2), HexBytes("00 FF"));
}

// ---- Tables -----------------------------------------------------------------------------------

class COMMON_TABLES : public NATURAL_PIANO_VOICE {
public:
    // The base has to run first, as it creates the common that the tables go into. Each table gets
    // data of its own and a name, so that the tests can tell them apart in a list.
    void SetUp() override
    {
        NATURAL_PIANO_VOICE::SetUp();
        Common().GetData().velocityConvertTable = DataTable("velocity");
        SETUP& s = PianoSetup();
        s.stringResonanceNoteDifferenceTable = DataTable("sr1");
        s.stringResonanceNoteDifferenceToVelocityTable = DataTable("sr2");
        s.stringResonanceVelocityToOffsetVelocityTable = DataTable("sr3");
        s.stringResonanceNoteToOffsetVelocityTable = DataTable("sr4");
        s.damperReverbPedalToLevelTable = DataTable("pedal");
        s.damperReverbTimeToLevelTable = DataTable("time");
        // Set like the others although none of the expected lists contains it: the table stays in
        // the record but does not go into an image.
        s.keyOnTimeToKeyOffLevelTable = DataTable("keyOn");
        s.feltPositionToKeyOffLevelTable = DataTable("felt");
        s.assignerVelocityAdjustTable = DataTable("assignerVelocity");
        s.assignerNoteAdjustTable = DataTable("assignerNote");
        s.directTuningTable = DataTable("tuning");
        UVF_TABLE_SENS keyOff;
        // Assigns only the table part of the wider type, so the sensitivity keeps its default.
        static_cast<UVF_TABLE&>(keyOff) = DataTable("keyOff");
        KeyOffElement(0, keyOff);
    }

    // Turns the list of addresses into names, so that a failure prints a readable order.
    std::vector<std::string> Collected(const UVF_BINARY_VERSION& version)
    {
        TABLE_LIST tables;
        Common().AddTablesTo(tables, Setting(ENDIAN_BIG, version));
        std::vector<std::string> names;
        for (const UVF_TABLE* table : tables) {
            names.push_back(table->name);
        }
        return names;
    }
};

// The position in this list becomes the table's number in the image, so a change of order changes
// the bytes even if the same tables are collected.
TEST_F(COMMON_TABLES, CollectedInTheOrderThatNumbersThem)
{
    using NAMES = std::vector<std::string>;
    EXPECT_EQ(Collected(v1_2_4),
              (NAMES{"velocity", "sr1", "sr2", "sr3", "sr4", "assignerVelocity", "assignerNote", "tuning"}));
    EXPECT_EQ(Collected(v1_2_0), Collected(v1_2_4));
    // Before 1.2.0 the damper's pedal and time tables and the felt table come in after the string
    // resonance tables and push the assigner tables back: assignerVelocity moves from position 5
    // to 8.
    EXPECT_EQ(Collected(v1_1_0), (NAMES{"velocity", "sr1", "sr2", "sr3", "sr4", "pedal", "time", "felt",
                                        "assignerVelocity", "assignerNote", "tuning"}));
    EXPECT_EQ(Collected(v0_100_0), Collected(v1_1_0));
    // Only the oldest range takes the key-off table from a trigger into the common's list, between
    // the felt table and the assigner tables.
    EXPECT_EQ(Collected(v0_50_0), (NAMES{"velocity", "sr1", "sr2", "sr3", "sr4", "pedal", "time", "felt", "keyOff",
                                         "assignerVelocity", "assignerNote", "tuning"}));
}

// Shows that the order of collection and the order in the record differ. At 0.50.0 the felt table
// is collected seventh after velocity and the key-off table eighth, but the record has the key-off
// number first: 00 08 at byte 24, then 00 07 at byte 26.
TEST_F(COMMON_TABLES, RecordCarriesTheNumbersOfTheImage)
{
    EXPECT_EQ(NumberedCommonRecord(Setting(ENDIAN_BIG, v0_50_0)),
              HexBytes("60 00 00 00 00 00 00 00 00 00 00 01 00 01 00 02 00 03 00 04 00 05 00 06 00 08 00 07 "
                       "00 09 00 0A 7F 02 02 00 00 00 00 0B"));
    // Without the three older tables and the key-off table, the assigner tables get 5 and 6 and
    // the tuning table 7. Bytes 20 to 27 are zero here and are not table numbers.
    EXPECT_EQ(NumberedCommonRecord(Setting(ENDIAN_BIG, v1_2_4)),
              HexBytes("61 00 00 00 00 00 00 00 00 00 00 01 00 01 00 02 00 03 00 04 00 00 00 00 00 00 00 00 "
                       "00 05 00 06 00 00 31 00 00 F0 00 07"));
}

// ---- Key-off table search ---------------------------------------------------------------------

TEST_F(NATURAL_PIANO_VOICE, KeyOffSearchTakesTheFirstQualifyingTrigger)
{
    // The presets 10 to 15 serve as labels: the number that comes back tells which trigger was
    // chosen. Element 0 does not exist, so the search also has to cope with a gap in the numbers.
    KeyOffBank(1, 0, 0, 127, true, PresetTable(10)); // wider than the element
    KeyOffBank(1, 1, 40, 80, false, PresetTable(11)); // no key-off sound
    KeyOffBank(1, 2, 40, 80, true, PresetTable(12));
    // Qualifies as well, but comes after bank 2, so its table must not be returned.
    KeyOffBank(1, 3, 40, 80, true, PresetTable(13));
    // The element is narrowed to 30..90 after the banks are made. Bank 0 with 0..127 now reaches
    // beyond it and drops out, while the banks with 40..80 stay inside.
    Element(1).GetData().noteLimitLo = 30;
    Element(1).GetData().noteLimitHi = 90;
    // Does two things: it adds bank 4, which also qualifies but comes late, and copies that
    // trigger into the element's own place.
    Element(1).EditTrgBlock() = KeyOffBank(1, 4, 40, 80, true, PresetTable(14)); // the element's own: not used
    KeyOffElement(2, PresetTable(15));
    // Bank 0 fails on its range and bank 1 on its switch, so bank 2 is the first that qualifies.
    EXPECT_EQ(Common().GetKeyOffTimeToLevelTable().presetTable, 12);

    // With the banks off, the element's own trigger is asked and gives 14. Once that has no
    // key-off sound either, the search goes on to element 2 and finds 15.
    Element(1).GetData().bankEnable[KindIndex(BLOCK_KIND::Trg)] = false;
    EXPECT_EQ(Common().GetKeyOffTimeToLevelTable().presetTable, 14);
    Element(1).EditTrgBlock().pianoKeyOffSound = false;
    EXPECT_EQ(Common().GetKeyOffTimeToLevelTable().presetTable, 15);
    EXPECT_TRUE(sink.Texts().empty());
}

// The bank stays and only its trigger block is deleted. Asking for the record must then raise an
// error and not hand out an empty trigger, and the error is logged under the trigger's code, not
// the common's.
TEST_F(NATURAL_PIANO_VOICE, BankTriggerRecordThatIsMissingRaises4097)
{
    KeyOffBank(0, 0, 0, 127, true, PresetTable(3));
    // Shows that the access works before the deletion, so the error below can only come from the
    // missing block.
    EXPECT_EQ(Common().BankTrgBlock(0, 0).keyOffTimeToLevelTable.presetTable, 3);
    Element(0).VsfElementBank(0).DeleteBlock(BLOCK_KIND::Trg);
    try {
        Common().BankTrgBlock(0, 0);
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_NOT_EXIST);
    }
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "Not exist.");
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::TRIGGER_BLOCK);
}

// ---- Convertibility ---------------------------------------------------------------------------

struct CONVERTIBLE_CASE {
    const char* name;
    // Gets the whole fixture and not just the setup, as several cases have to create elements and
    // banks.
    std::function<void(NATURAL_PIANO_VOICE&)> set;
    std::vector<UVF_BINARY_VERSION> convertible;
    std::vector<UVF_BINARY_VERSION> refused;
};

class CONVERTIBLE_BY_VERSION : public NATURAL_PIANO_VOICE, public ::testing::WithParamInterface<CONVERTIBLE_CASE> {};

// The voice must give the same answer as its common, so each version is asked of both. A reason
// for refusal known to one of them alone would fail here.
TEST_P(CONVERTIBLE_BY_VERSION, CommonAndVoiceAgree)
{
    GetParam().set(*this);
    for (const UVF_BINARY_VERSION& version : GetParam().convertible) {
        EXPECT_TRUE(Common().IsConvertible(version)) << version.majorNumber << "." << version.minorNumber << "."
                                                     << version.patchNumber;
        EXPECT_TRUE(voice.IsConvertible(BIN_TYPE_TGQ2, version));
    }
    for (const UVF_BINARY_VERSION& version : GetParam().refused) {
        EXPECT_FALSE(Common().IsConvertible(version)) << version.majorNumber << "." << version.minorNumber << "."
                                                      << version.patchNumber;
        EXPECT_FALSE(voice.IsConvertible(BIN_TYPE_TGQ2, version));
    }
}

// The counterpart of SetupOf for cases that take the fixture: it narrows the fixture to the setup.
auto SetupIs(std::function<void(SETUP&)> set)
{
    return [set](NATURAL_PIANO_VOICE& test) { set(test.PianoSetup()); };
}

// Copies the constants while the objects of this file are being initialized, which happens from
// top to bottom, so it has to stay below them.
const std::vector<UVF_BINARY_VERSION> everyVersion{v0_50_0, v0_100_0, v1_0_0, v1_1_0, v1_2_0, v1_2_3, v1_2_4};

// A version is refused when it would lose something that differs from the default. The pedal table
// has no place from 1.2.0, myaSoundOn needs 1.0.0, its sensitivity 1.2.0, and the equalizer switch
// 1.2.4. An off level of 5e-7 counts as zero and stops no version.
INSTANTIATE_TEST_SUITE_P(
    Cases, CONVERTIBLE_BY_VERSION,
    ::testing::Values(
        CONVERTIBLE_CASE{"newVoice", [](auto&) {}, everyVersion, {}},
        CONVERTIBLE_CASE{"twoDifferentKeyOffTables",
                         [](NATURAL_PIANO_VOICE& t) {
                             // 0.50.0 has room for a single key-off table in the common, so two
                             // triggers that want different ones cannot both be served. From
                             // 0.100.0 each trigger keeps its own.
                             t.KeyOffElement(0, PresetTable(1));
                             t.KeyOffElement(1, PresetTable(2));
                         },
                         {v0_100_0, v1_2_4},
                         {v0_50_0}},
        CONVERTIBLE_CASE{"twoSensitivities",
                         [](NATURAL_PIANO_VOICE& t) {
                             // The preset is the same and only the sensitivity differs, 100
                             // against 50, which is enough to make the tables different.
                             t.KeyOffElement(0, PresetTable(1, 100));
                             t.KeyOffBank(1, 0, 0, 127, true, PresetTable(1, 50));
                         },
                         {v0_100_0},
                         {v0_50_0}},
        CONVERTIBLE_CASE{"equalKeyOffTables",
                         [](NATURAL_PIANO_VOICE& t) {
                             // The bank with preset 2 has no key-off sound, so its table does not
                             // count and the two that do are equal.
                             t.KeyOffElement(0, PresetTable(1));
                             t.KeyOffBank(1, 0, 0, 127, true, PresetTable(1));
                             t.KeyOffBank(1, 1, 0, 127, false, PresetTable(2));
                         },
                         {v0_50_0},
                         {}},
        CONVERTIBLE_CASE{"otherTableOutsideTheElementsRange",
                         [](NATURAL_PIANO_VOICE& t) {
                             auto& test = t;
                             test.KeyOffElement(0, PresetTable(1));
                             test.KeyOffBank(1, 0, 0, 127, true, PresetTable(2));
                             // Narrows the element to end at 100, so that the bank with 0..127
                             // reaches beyond it and its preset 2 is passed over. Only preset 1 is
                             // left, and the oldest version can take it.
                             test.voice.VsfVoiceCommon().VsfVoiceElement(1).GetData().noteLimitHi = 100;
                         },
                         {v0_50_0},
                         {}},
        CONVERTIBLE_CASE{"damperReverbPedalTable",
                         SetupIs([](auto& s) { s.damperReverbPedalToLevelTable = DataTable("pedal"); }),
                         {v0_50_0, v1_1_0},
                         {v1_2_0, v1_2_4}},
        CONVERTIBLE_CASE{"damperSoundOffLevelNearlyZero", SetupIs([](auto& s) { s.damperSoundOffLevel = 5e-7; }),
                         everyVersion, {}},
        CONVERTIBLE_CASE{"myaSoundOn", SetupIs([](auto& s) { s.myaSoundOn = true; }), {v1_0_0, v1_2_4},
                         {v0_50_0, v0_100_0}},
        CONVERTIBLE_CASE{"myaSensitivity99", SetupIs([](auto& s) { s.myaSoundTimeToLevelSensitivity = 99; }),
                         {v1_2_0, v1_2_4},
                         {v0_100_0, v1_0_0, v1_1_0}},
        CONVERTIBLE_CASE{"repeatedSameNotesEq", SetupIs([](auto& s) { s.useRepeatedSameNotesEq = true; }), {v1_2_4},
                         {v1_1_0, v1_2_0, v1_2_3}},
        CONVERTIBLE_CASE{"softPedalTrigger",
                         [](NATURAL_PIANO_VOICE& t) {
                             auto& test = t;
                             test.voice.VsfVoiceCommon().CreateVoiceElement(0);
                             // A switch in an element's trigger has to reach the answer for the
                             // common and the voice: the soft pedal needs 1.2.4, as in the
                             // trigger's own check.
                             test.voice.VsfVoiceCommon().VsfVoiceElement(0).EditTrgBlock().softPedalSound = true;
                         },
                         {v1_2_4},
                         {v1_1_0, v1_2_3}},
        CONVERTIBLE_CASE{"256Elements",
                         [](NATURAL_PIANO_VOICE& t) {
                             // The limit of 255 that raises an error on writing is announced here
                             // beforehand, by a refusal at 1.0.0.
                             for (int number = 0; number < 256; ++number) {
                                 t.voice.VsfVoiceCommon().CreateVoiceElement(number);
                             }
                         },
                         {v1_1_0},
                         {v1_0_0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Setup: version-change checks and equality ------------------------------------------------

struct SETUP_CHECK_CASE {
    const char* name;
    std::function<void(SETUP&)> set;
    // The expected answer for parameters deprecated at UVF 1.9; the three flags below are for
    // those added at 1.7, 1.9 and 1.12.
    bool deprecated1_9;
    bool added1_7;
    bool added1_9;
    bool added1_12;
};

class SETUP_CHECKS : public ::testing::TestWithParam<SETUP_CHECK_CASE> {};

// Each case asks all four questions, so a field assigned to the wrong version shows up twice: as a
// false where true is expected and as a true elsewhere.
TEST_P(SETUP_CHECKS, TellWhatAVersionDeprecatedOrAddedIsInUse)
{
    CAPTURING_MESSENGER sink;
    SETUP setup;
    GetParam().set(setup);
    EXPECT_EQ(setup.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_9()), GetParam().deprecated1_9);
    EXPECT_EQ(setup.HasModifiedAddedParameters(UVF_VERSION::Version1_7()), GetParam().added1_7);
    EXPECT_EQ(setup.HasModifiedAddedParameters(UVF_VERSION::Version1_9()), GetParam().added1_9);
    EXPECT_EQ(setup.HasModifiedAddedParameters(UVF_VERSION::Version1_12()), GetParam().added1_12);
    EXPECT_TRUE(sink.Texts().empty());
}

// A field counts as in use when it differs from its default, not when it differs from zero: a
// release offset of 0 counts because the default is 1, and preset 0 counts because it is a real
// preset. Real numbers have a small tolerance in both directions, so 5e-7 and -5e-7 count as
// untouched while 0.01 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SETUP_CHECKS,
    ::testing::Values(
        SETUP_CHECK_CASE{"new", [](auto&) {}, false, false, false, false},
        SETUP_CHECK_CASE{"offLevelNearlyZero", [](auto& s) { s.damperSoundOffLevel = 0.0000005; }, false, false, false,
                         false},
        SETUP_CHECK_CASE{"offLevel0_01", [](auto& s) { s.damperSoundOffLevel = 0.01; }, true, false, false, false},
        SETUP_CHECK_CASE{"onRate3", [](auto& s) { s.damperSoundOnRate = 3; }, true, false, false, false},
        SETUP_CHECK_CASE{"feltPreset0", [](auto& s) { s.feltPositionToKeyOffLevelTable.presetTable = 0; }, true, false,
                         false, false},
        SETUP_CHECK_CASE{"timeTableData", [](auto& s) { s.damperReverbTimeToLevelTable = DataTable("t"); }, true,
                         false, false, false},
        SETUP_CHECK_CASE{"myaSoundOn", [](auto& s) { s.myaSoundOn = true; }, false, true, false, false},
        SETUP_CHECK_CASE{"myaSensitivity99", [](auto& s) { s.myaSoundTimeToLevelSensitivity = 99; }, false, false,
                         true, false},
        SETUP_CHECK_CASE{"myaVolumeNearlyZero", [](auto& s) { s.myaSoundVolumeAdjustment = -5e-7; }, false, false,
                         false, false},
        SETUP_CHECK_CASE{"keyOffByDamperOff", [](auto& s) { s.keyOffSoundByDamperOff = true; }, false, false, true,
                         false},
        SETUP_CHECK_CASE{"releaseOffset0", [](auto& s) { s.releaseRateOffsetForStaccato = 0; }, false, false, false,
                         true},
        SETUP_CHECK_CASE{"perNoteEq", [](auto& s) { s.usePerNoteEqTable = true; }, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SETUP_VERSION_CHECKS, AnotherVersionIsAnsweredFalseAndLogged)
{
    CAPTURING_MESSENGER sink;
    SETUP setup;
    // One added and one deprecated field are changed first, so the false answers below cannot be
    // explained by a setup at its defaults.
    setup.myaSoundOn = true;
    setup.damperSoundOnRate = 9;
    EXPECT_FALSE(setup.HasModifiedAddedParameters(UVF_VERSION::Version1_13()));
    EXPECT_FALSE(setup.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_7()));
    // The answer false alone could be mistaken for "nothing in use"; the log tells the two apart
    // and names the version that was asked about.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"HasModifiedAddedParameters: no answer for UVF version 1.13.",
                                                      "HasModifiedDeprecatedParameters: no answer for UVF version 1.7."}));
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
}

// Adds no field, so the dynamic type is the only thing that can make it unequal.
struct OTHER_SETUP : SETUP {};

TEST(SETUP_EQUALITY, EveryFieldCountsTheDynamicTypeToo)
{
    SETUP a;
    SETUP b;
    EXPECT_TRUE(a == b);
    // Asked in both directions, because a comparison that checked the type of only one side could
    // accept one of them.
    EXPECT_FALSE(OTHER_SETUP() == a) << "another dynamic type";
    EXPECT_FALSE(a == OTHER_SETUP());
    b.keyOnTimeToKeyOffLevelTable.presetTable = 3;
    EXPECT_FALSE(a == b) << "the table that is never written still compares";
    // Copying must bring along the table that is not written to a document too, or the two would
    // stay unequal.
    a = b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.keyOnTimeToKeyOffLevelTable.presetTable, 3);
    b.smoothRelease = static_cast<bool>(2);
    a.smoothRelease = true;
    EXPECT_TRUE(a == b) << "flags by truth value";
    // Unlike the version-change checks, equality has no tolerance: 1e-9 counts as untouched there
    // but makes two setups differ here.
    b.damperSoundOffLevel = 1e-9;
    EXPECT_FALSE(a == b) << "reals exactly";

    UVF_VOICE_COMMON_NATURAL_PIANO common;
    UVF_VOICE_COMMON_NATURAL_PIANO other;
    other.naturalPianoSetup.vqmOn = true;
    EXPECT_FALSE(common == other);
    // Put back so that the output volume set next is the only difference left.
    other.naturalPianoSetup.vqmOn = false;
    other.insertionOutputVolume = 1.0;
    EXPECT_FALSE(common == other);
}

// ---- Documents --------------------------------------------------------------------------------

std::string Document(const std::string& version, const std::string& commonChildren)
{
    // Wraps the children in a natural piano common and leaves the format version to the caller,
    // since the version decides which updates run on loading.
    return VoiceDocument("NATURAL_PIANO",
                         "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_NATURAL_PIANO\">" + commonChildren + "</voiceCommon>",
                         version);
}

TEST_F(NATURAL_PIANO_VOICE, NewVoiceWritesEverySetupChildWithItsDefault)
{
    const std::string text = WrittenVoice(voice);
    EXPECT_LT(text.find("<voiceType>NATURAL_PIANO</voiceType>"), text.find("<voiceCommon"));
    EXPECT_NE(text.find("xsi:type=\"uvf:VOICE_COMMON_NATURAL_PIANO\""), std::string::npos) << text;
    const std::size_t setup = text.find("<naturalPianoSetup>");
    ASSERT_NE(setup, std::string::npos);
    // The search for the children that follow starts here, so they have to come after sustainMode
    // in this order, and the last line of the group puts them before the setup.
    std::size_t at = text.find("<sustainMode>SUSTAIN_RATE</sustainMode>");
    for (const char* common : {"portamentoFingered>ON<", "insertionInputVolume>", "insertionOutputVolume>"}) {
        const std::size_t found = text.find(common, at);
        ASSERT_NE(found, std::string::npos) << common;
        at = found;
    }
    EXPECT_LT(at, setup);
    at = setup;
    int children = 0;
    // Walks the setup's own field list and searches forward from each hit, so the text must have
    // the children in the order of the list.
    ForEachField(SETUP::Fields(), [&](const auto& field) {
        const std::size_t found = text.find(std::string("<") + field.name, at);
        EXPECT_NE(found, std::string::npos) << field.name;
        at = found;
        ++children;
    });
    // A fixed number, so that adding or removing a written field has to be confirmed here; the
    // loop alone would follow the list without a word.
    EXPECT_EQ(children, 26);
    // This table is a member of the setup but not one of its listed fields, which is why it can be
    // read and compared but is not written.
    EXPECT_EQ(text.find("keyOnTimeToKeyOffLevelTable"), std::string::npos);
    // The defaults that are not simply zero or empty, plus a few switches, spelled as they appear
    // in the text.
    for (const char* value : {"<damperSoundOnRate>2</damperSoundOnRate>", "<damperSoundOffRate>2</damperSoundOffRate>",
                              "<releaseRateOffsetForStaccato>1</releaseRateOffsetForStaccato>",
                              "<velocitySensitivityOfReleaseRateForStaccato>3</",
                              "<myaSoundTimeToLevelSensitivity>100</myaSoundTimeToLevelSensitivity>",
                              "<smoothRelease>ON</smoothRelease>", "<vqmOn>OFF</vqmOn>",
                              "<staccatoKeyOffSoundMaxKeyOnTime>0</staccatoKeyOffSoundMaxKeyOnTime>"}) {
        EXPECT_NE(text.find(value, setup), std::string::npos) << value;
    }
}

// Values differ from the defaults so that a child that was skipped would be noticed. The only
// element has number 1, not 0, and an unknown child with content of its own stands between two
// known ones.
const std::string pianoDocument = Document(
    "1.13",
    "<volume>-3</volume>"
    "<voiceElement number=\"1\" xsi:type=\"uvf:VOICE_ELEMENT_NATURAL_PIANO\"><name>grand</name>"
    "<blockComposition>"
    "<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_NATURAL_PIANO\"><keyOnDelayTime>20</keyOnDelayTime>"
    "<keyOffTimeToLevelTable><presetTable>6</presetTable><sens>40</sens></keyOffTimeToLevelTable>"
    "<mainSound>ON</mainSound><pianoKeyOffSound>ON</pianoKeyOffSound></triggerBlock>"
    "<filterBlock xsi:type=\"uvf:FILTER_BLOCK_NATURAL_PIANO\"><dcfCutoff>1000</dcfCutoff></filterBlock>"
    "</blockComposition></voiceElement>"
    "<sustainMode>NOTE_OFF_PENDED</sustainMode><portamentoFingered>OFF</portamentoFingered>"
    "<insertionInputVolume>-6</insertionInputVolume>"
    "<naturalPianoSetup><stringResonanceNoteDifferenceTable><presetTable>3</presetTable>"
    "</stringResonanceNoteDifferenceTable><damperSoundOnRate>7</damperSoundOnRate>"
    "<unknown><x>1</x></unknown><myaSoundOn>ON</myaSoundOn>"
    "<usePerNoteEqTable>ON</usePerNoteEqTable></naturalPianoSetup>");

TEST_F(NATURAL_PIANO_VOICE, DocumentReadsAndComesBackTheSame)
{
    const std::unique_ptr<VSF_VOICE> read = Read(pianoDocument);
    ASSERT_NE(read, nullptr);
    // Compares the exact type, so the factory must have built this very class and not one derived
    // from it; the static_cast below relies on that.
    ASSERT_EQ(std::type_index(typeid(*read)), std::type_index(typeid(VSF_VOICE_NATURAL_PIANO)));
    auto& piano = static_cast<VSF_VOICE_NATURAL_PIANO&>(*read);
    EXPECT_EQ(piano.VoiceType(), VOICE_TYPE_NATURAL_PIANO);
    const UVF_VOICE_COMMON_NATURAL_PIANO& common = piano.VoiceCommon();
    EXPECT_EQ(common.volume, -3.0);
    EXPECT_EQ(common.sustainMode, SUS_MODE_NOTE_OFF_PENDED);
    EXPECT_FALSE(common.portamentoFingered);
    EXPECT_EQ(common.insertionInputVolume, -6.0);
    EXPECT_EQ(common.naturalPianoSetup.stringResonanceNoteDifferenceTable.presetTable, 3);
    EXPECT_EQ(common.naturalPianoSetup.damperSoundOnRate, 7);
    EXPECT_TRUE(common.naturalPianoSetup.myaSoundOn);
    EXPECT_TRUE(common.naturalPianoSetup.usePerNoteEqTable) << "read on after an unknown child";
    // Element 1 is asked for by its number, not by its position, as there is no element 0.
    EXPECT_EQ(piano.ElementTrgBlock(1).keyOnDelayTime, 20);
    EXPECT_EQ(piano.ElementTrgBlock(1).keyOffTimeToLevelTable.sens, 40);
    EXPECT_EQ(piano.ElementFltBlock(1).dcfCutoff, 1000.0);

    const std::string text = WrittenVoice(piano);
    EXPECT_NE(text.find("<sustainMode>NOTE_OFF_PENDED</sustainMode>"), std::string::npos) << text;
    EXPECT_NE(text.find("xsi:type=\"uvf:TRIGGER_BLOCK_NATURAL_PIANO\""), std::string::npos);
    EXPECT_NE(text.find("xsi:type=\"uvf:VOICE_ELEMENT_NATURAL_PIANO\""), std::string::npos);
    // The second round goes through the program's own text: reading it must give an equal voice,
    // and writing that voice must give the same text again, character by character.
    const std::unique_ptr<VSF_VOICE> again = Read(text);
    ASSERT_NE(again, nullptr);
    ExpectSameVoice(piano, dynamic_cast<const VSF_VOICE_NATURAL_PIANO&>(*again));
    EXPECT_EQ(WrittenVoice(*again), text);
}

TEST_F(NATURAL_PIANO_VOICE, OldSpellingsAreReadAndWrittenInTheCurrentOne)
{
    // The element, the block and the trigger come without xsi:type attributes here, so their types
    // have to follow from the voice type.
    const std::unique_ptr<VSF_VOICE> read = Read(Document(
        "1.13", "<voiceElement number=\"0\"><blockComposition><triggerBlock>"
                "<stacatoKeyOffSound>ON</stacatoKeyOffSound></triggerBlock></blockComposition></voiceElement>"
                "<naturalPianoSetup><stacatoKeyOffSoundMaxKeyOnTime>300</stacatoKeyOffSoundMaxKeyOnTime>"
                "<harpsichord>ON</harpsichord>"
                "<keyOnTimeToKeyOffLevelTable><presetTable>4</presetTable></keyOnTimeToKeyOffLevelTable>"
                "</naturalPianoSetup>"));
    ASSERT_NE(read, nullptr);
    auto& piano = dynamic_cast<VSF_VOICE_NATURAL_PIANO&>(*read);
    const SETUP& setup = piano.VoiceCommon().naturalPianoSetup;
    EXPECT_EQ(setup.staccatoKeyOffSoundMaxKeyOnTime, 300);
    // The older child means the opposite of the current one: harpsichord ON is read as
    // smoothRelease OFF.
    EXPECT_FALSE(setup.smoothRelease);
    // At version 1.13 the table just stays where it was read; it is not moved into the triggers as
    // it is for a 1.3 document.
    EXPECT_EQ(setup.keyOnTimeToKeyOffLevelTable.presetTable, 4) << "kept in the record";
    EXPECT_TRUE(piano.ElementTrgBlock(0).staccatoKeyOffSound);

    const std::string text = WrittenVoice(piano);
    EXPECT_NE(text.find("<staccatoKeyOffSoundMaxKeyOnTime>300</staccatoKeyOffSoundMaxKeyOnTime>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<smoothRelease>OFF</smoothRelease>"), std::string::npos);
    EXPECT_NE(text.find("<staccatoKeyOffSound>ON</staccatoKeyOffSound>"), std::string::npos);
    for (const char* gone : {"stacato", "harpsichord", "keyOnTimeToKeyOffLevelTable"}) {
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    }

    // smoothRelease OFF comes first and harpsichord OFF, which stands for smoothRelease ON, comes
    // second. Both set the same field, so the result shows which one had the last word.
    const std::unique_ptr<VSF_VOICE> off = Read(Document("1.13", "<naturalPianoSetup><smoothRelease>OFF</smoothRelease>"
                                                                  "<harpsichord>OFF</harpsichord></naturalPianoSetup>"));
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(dynamic_cast<VSF_VOICE_NATURAL_PIANO&>(*off).VoiceCommon().naturalPianoSetup.smoothRelease)
        << "the later child wins";
}

TEST_F(NATURAL_PIANO_VOICE, AnEmptySetupKeepsItsDefaultsAndTheReadGoesOn)
{
    // The setup element has no children at all, and a sibling follows it. A reader that waited for
    // a closing tag would run past that sibling.
    const std::unique_ptr<VSF_VOICE> read =
        Read(Document("1.13", "<naturalPianoSetup/><sustainMode>PF_DAMPER</sustainMode>"));
    ASSERT_NE(read, nullptr);
    const auto& common = dynamic_cast<VSF_VOICE_NATURAL_PIANO&>(*read).VoiceCommon();
    // Compares every setup field with a new setup, including the table that is not written.
    EXPECT_TRUE(common.naturalPianoSetup == SETUP());
    EXPECT_EQ(common.sustainMode, SUS_MODE_PF_DAMPER);
}

// The bad value lies two levels below the voice. The exception passes through the outer readers,
// and none of them may log it a second time.
TEST_F(NATURAL_PIANO_VOICE, ABadSetupValueFailsTheLoadNamingTheChildOnce)
{
    EXPECT_THROW(Read(Document("1.13", "<naturalPianoSetup><damperSoundOnRate>fast</damperSoundOnRate>"
                                       "</naturalPianoSetup>")),
                 std::invalid_argument);
    std::vector<std::string> errors;
    for (const VMSG& message : sink.Messages()) {
        // Only errors are gathered, so notices logged during the load do not disturb the count.
        if (message.level == VMSG_ERROR) {
            errors.push_back(message.message);
            EXPECT_EQ(message.code, MSGCODE::VOICE_COMMON);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{"damperSoundOnRate: Invalid value."});
}

TEST_F(NATURAL_PIANO_VOICE, Version1_3DocumentMovesTheKeyOffTableIntoKeyOffTriggers)
{
    // A template for one element: % stands for its number and # for the state of its key-off
    // switch.
    const std::string element = "<voiceElement number=\"%\"><blockComposition><triggerBlock>"
                                "<pianoKeyOffSound>#</pianoKeyOffSound></triggerBlock></blockComposition>"
                                "</voiceElement>";
    auto elementOf = [&element](const std::string& number, const std::string& keyOff) {
        std::string text = element;
        text.replace(text.find('%'), 1, number);
        text.replace(text.find('#'), 1, keyOff);
        return text;
    };
    // Both elements come before the setup in the text, so their triggers have already been read
    // when the table turns up. The move therefore has to wait until the setup is known.
    const std::unique_ptr<VSF_VOICE> read =
        Read(Document("1.3", elementOf("0", "ON") + elementOf("1", "OFF") +
                                 "<insertionInputVolume>6</insertionInputVolume>"
                                 "<naturalPianoSetup><keyOnTimeToKeyOffLevelTable><presetTable>9</presetTable>"
                                 "</keyOnTimeToKeyOffLevelTable></naturalPianoSetup>"));
    ASSERT_NE(read, nullptr);
    auto& piano = dynamic_cast<VSF_VOICE_NATURAL_PIANO&>(*read);
    EXPECT_EQ(piano.ElementTrgBlock(0).keyOffTimeToLevelTable.presetTable, 9);
    // The old table had no sensitivity of its own, so the trigger ends up with the full 100.
    EXPECT_EQ(piano.ElementTrgBlock(0).keyOffTimeToLevelTable.sens, 100);
    // -1 is the preset number of a table that has not been chosen; the element without key-off
    // sound is left at it.
    EXPECT_EQ(piano.ElementTrgBlock(1).keyOffTimeToLevelTable.presetTable, -1) << "no key-off sound";
    EXPECT_EQ(piano.VoiceCommon().insertionInputVolume, -6.0) << "documents before 1.7 change the sign";
    // The oldest image takes the table from the trigger.
    std::ostringstream stream;
    // Closes the circle: the table moved into the trigger on loading is found again by the key-off
    // search and written at byte 24, preset 9 as 80 09.
    piano.VsfVoiceCommon().MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, v0_50_0));
    EXPECT_EQ(Slice(BytesOf(stream.str()), 24, 2), HexBytes("80 09"));
}

TEST_F(NATURAL_PIANO_VOICE, CloneIsDeepAndIndependent)
{
    // One value directly in the common and one deep in a bank, so that a copy sharing either level
    // with the original would be caught.
    PianoSetup().directTuningTable = DataTable("tuning");
    KeyOffBank(0, 2, 0, 127, true, PresetTable(4));
    const std::unique_ptr<VSF_VOICE> copy = voice.Clone();
    auto& clone = dynamic_cast<VSF_VOICE_NATURAL_PIANO&>(*copy);
    ExpectSameVoice(voice, clone);
    // Changes are made in the clone only, after the two have been found equal; the original must
    // keep its values.
    clone.EnsureVoiceCommon().naturalPianoSetup.directTuningTable.name = "other";
    clone.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(2).VsfBlockComposition().TrgBlock<TRIGGER>()
        .pianoKeyOffSound = false;
    EXPECT_EQ(PianoSetup().directTuningTable.name, "tuning");
    EXPECT_TRUE(Common().BankTrgBlock(0, 2).pianoKeyOffSound);
}

TEST_F(NATURAL_PIANO_VOICE, WholeImageOfTheOldestVersionCarriesTheKeyOffTableOnce)
{
    UVF_TABLE_SENS keyOff;
    // A table with data of its own, not a preset, so it takes up space in the image and a second
    // copy of it would show in the size.
    static_cast<UVF_TABLE&>(keyOff) = DataTable("keyOff");
    KeyOffElement(0, keyOff);
    const std::uint32_t oldest = voice.GetBinByteSize(Setting(ENDIAN_BIG, v0_50_0));
    const std::uint32_t later = voice.GetBinByteSize(Setting(ENDIAN_BIG, v0_100_0));
    // 0.100.0: trigger 8 bytes and the table in the element's record; before: 4 bytes, the
    // table once through the common.
    EXPECT_EQ(later - oldest, 4u);
    std::ostringstream stream;
    // The size computed beforehand must match what is really written, for the oldest layout as
    // well.
    EXPECT_EQ(voice.MakeBin(stream, Setting(ENDIAN_BIG, v0_50_0)), oldest);
    // It is the only table in the image and so has number 0. This 00 00 is a real reference;
    // without a table the bytes would be FF FF.
    EXPECT_EQ(Slice(BytesOf(stream.str()), 24, 2), HexBytes("00 00"));
}

} // namespace
} // namespace VSF::TEST::natural_piano_voice_test
