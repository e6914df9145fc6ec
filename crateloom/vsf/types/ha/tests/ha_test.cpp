// The HA trigger block: its 20-byte record in both byte orders, the key-on delay and key-off
// time clamps, every switch at its bit, its three tables, reading errors and the UVF round trip.
// The HA common: its 76-byte record, the wave-cycle maxima of the trigger blocks, the element
// count gate, the setup's clamps and reading, and a small HA voice file read and written back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/ha/tests/family_test_support.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::ha_test {
namespace {

using TRG = TRIGGER_BLOCK_HA;
using R = UVF_TRIGGER_BLOCK_HA;

// The default record reads the same in both byte orders because its 16-bit words are 00 00 or FF
// FF, while bytes 12 and 13 (00 F0) are single bytes that never swap. The sink is created before
// the first write, so a notice raised by default values would fail the test.
TEST(HA_TRIGGER, DefaultRecordInBothByteOrders) {
    CAPTURING_MESSENGER sink;
    const std::string golden = "00 00 00 00 00 00 00 00 FF FF FF FF 00 F0 FF FF 00 00 00 00";
    ExpectGolden({"default", Written<TRG>(), golden, golden});
    EXPECT_TRUE(sink.Texts().empty());
    // The two switches share the word at byte 2: 0x8000 for keyOffSound and 0x0001 for noteTrigger
    // give 80 01, or 01 80 in little-endian. Turning keyOffSound on also brings the key-off time
    // into byte 12: the default of 10 ms is written as 01, where the default record above holds
    // 00.
    ExpectGolden({"keyOffSoundAndNoteTrigger", Written<TRG>([](R& r) {
                      r.keyOffSound = true;
                      r.noteTrigger = true;
                  }),
                  "00 00 80 01 00 00 00 00 FF FF FF FF 01 F0 FF FF 00 00 00 00",
                  "00 00 01 80 00 00 00 00 FF FF FF FF 01 F0 FF FF 00 00 00 00"});
    // The delay is stored in units of 10 ms, so 300 becomes 30 (0x1E). A data or break-point table
    // writes its ROM table number as it is (0x0102 and 4). The second volume table keeps its
    // default type, so it writes its preset number with the top bit set: 7 becomes 0x8007. In
    // little-endian the words at 0, 8, 10 and 14 swap, while bytes 12 and 13 stay in place.
    ExpectGolden({"tables", Written<TRG>([](R& r) {
                      r.keyOnDelayTime = 300;
                      r.elementVolumeControl1Table.tableType = UVF_TABLE::DATA_TYPE;
                      r.elementVolumeControl1Table.romTableNumber = 0x0102;
                      r.elementVolumeControl2Table.presetTable = 7;
                      r.keyOffTimeToLevelTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
                      r.keyOffTimeToLevelTable.romTableNumber = 4;
                      r.keyOffTimeToLevelTable.sens = 50;
                  }),
                  "00 1E 00 00 00 00 00 00 01 02 80 07 00 70 00 04 00 00 00 00",
                  "1E 00 00 00 00 00 00 00 02 01 07 80 00 70 04 00 00 00 00 00"});
    EXPECT_EQ(TRG().GetBinByteSize(Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_0_0())),
              20u);
}

// One switch on: its word (at `offset`, big-endian) holds only its bit.
struct SWITCH_CASE {
    // A pointer to member lets one loop set a different switch for each row, so covering a new
    // switch takes one more row and no new code.
    UVF_FLAG R::*flag;
    std::size_t offset;
    // The whole 16-bit word as two hex bytes, high byte first, so a mask of 0x0020 is written "00
    // 20".
    std::string bytes;
};

// Three words carry the switches. The one at byte 2 mixes key-off, legato and trigger switches,
// while the words at 4 and 6 hold the pools and the slots in their high bytes, number 1 at 0x80
// down to number 8 at 0x01.
TEST(HA_TRIGGER, EverySwitchHasItsBit) {
    const std::vector<SWITCH_CASE> cases = {
        {&R::keyOffSound, 2, "80 00"},
        {&R::legato1Upper, 2, "08 00"},
        {&R::legato1Lower, 2, "04 00"},
        {&R::legato2Upper, 2, "02 00"},
        {&R::legato2Lower, 2, "01 00"},
        {&R::chordTrigger, 2, "00 80"},
        {&R::ccTrigger1, 2, "00 20"},
        {&R::ccTrigger2, 2, "00 10"},
        {&R::continuousSoundTrigger, 2, "00 04"},
        {&R::noteTrigger, 2, "00 01"},
        {&R::waveCyclePool1, 4, "80 00"},
        {&R::waveCyclePool2, 4, "40 00"},
        {&R::waveCyclePool3, 4, "20 00"},
        {&R::waveCyclePool4, 4, "10 00"},
        {&R::waveCyclePool5, 4, "08 00"},
        {&R::waveCyclePool6, 4, "04 00"},
        {&R::waveCyclePool7, 4, "02 00"},
        {&R::waveCyclePool8, 4, "01 00"},
        {&R::waveCycleSlot1, 6, "80 00"},
        {&R::waveCycleSlot2, 6, "40 00"},
        {&R::waveCycleSlot3, 6, "20 00"},
        {&R::waveCycleSlot4, 6, "10 00"},
        {&R::waveCycleSlot5, 6, "08 00"},
        {&R::waveCycleSlot6, 6, "04 00"},
        {&R::waveCycleSlot7, 6, "02 00"},
        {&R::waveCycleSlot8, 6, "01 00"},
    };
    for (const SWITCH_CASE& c : cases) {
        // Capturing by reference is fine here because the writer is called within the same
        // statement. A key-off time of 0 makes byte 12 come out as 00 whether or not keyOffSound
        // is the switch under test.
        const auto bytes = Written<TRG>([&](R& r) {
            r.*(c.flag) = true;
            r.keyOffSoundKeyOffTime = 0;
        })(Setting(ENDIAN_BIG));
        // The window covers record bytes 2 to 7, all three switch words, so a bit that also turns
        // up in another word fails the case. Offsets shift down by 2 to index it: waveCycleSlot1
        // at record byte 6 is expected as 0x80 in expected[4].
        std::vector<unsigned char> words(bytes.begin() + 2, bytes.begin() + 8);
        std::vector<unsigned char> expected(6, 0);
        const auto bits = HexBytes(c.bytes);
        expected[c.offset - 2] = bits[0];
        expected[c.offset - 1] = bits[1];
        EXPECT_EQ(words, expected) << c.offset << " " << c.bytes;
    }
}

// Times are divided by 10 and rounded with halves away from zero, and only then checked against
// the range. So 20004 gives 2000 silently, while 20005 gives 2001 and is clamped with a notice.
// Likewise -4 rounds to 0 silently, but -5 rounds to -1 and is reported.
TEST(HA_TRIGGER, KeyOnDelayAndKeyOffTimeClamps) {
    // The writer made here is called later, in the loop below, when the parameter no longer
    // exists, so ms has to be captured by value.
    auto delay = [](int ms) { return With<TRG>([ms](R& r) { r.keyOnDelayTime = ms; }); };
    // The key-off time has two silent ways to 0: keyOffSound off, whatever the time (500 still
    // writes 00), and a time of zero or less. A positive time must end up in 1..255, so 1 and 4
    // round to 0 and are raised to 1 with a notice, while 5 rounds to 1 and passes.
    auto keyOff = [](bool sound, int ms) {
        return With<TRG>([sound, ms](R& r) {
            r.keyOffSound = sound;
            r.keyOffSoundKeyOffTime = ms;
        });
    };
    // The ranges in these texts are in stored units of 10 ms, not in the milliseconds the fields
    // take: 0..2000 stands for delays up to 20000 ms.
    const std::string delayNotice = "keyOnDelayTime: Rounded to the range. (0..2000)";
    const std::string keyOffNotice = "keyOffSoundKeyOffTime: Rounded to the range. (1..255)";
    const std::vector<CLAMP_CASE> cases = {
        {"delay20004", delay(20004), 0, "07 D0", ""},
        {"delay20005", delay(20005), 0, "07 D0", delayNotice},
        {"delayMinus1", delay(-1), 0, "00 00", ""},
        {"delayMinus4", delay(-4), 0, "00 00", ""},
        {"delayMinus5", delay(-5), 0, "00 00", delayNotice},
        {"delay15", delay(15), 0, "00 02", ""},
        {"keyOffSoundOff", keyOff(false, 500), 12, "00", ""},
        {"keyOffZero", keyOff(true, 0), 12, "00", ""},
        {"keyOffNegative", keyOff(true, -30), 12, "00", ""},
        {"keyOff1", keyOff(true, 1), 12, "01", keyOffNotice},
        {"keyOff4", keyOff(true, 4), 12, "01", keyOffNotice},
        {"keyOff5", keyOff(true, 5), 12, "01", ""},
        {"keyOff2554", keyOff(true, 2554), 12, "FF", ""},
        {"keyOff2555", keyOff(true, 2555), 12, "FF", keyOffNotice},
    };
    for (const CLAMP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each case, created before the write, keeps one case's notice from being
        // counted in the next.
        CAPTURING_MESSENGER sink;
        const auto bytes = c.write();
        ExpectClamp(c, bytes, sink.Texts());
        // Cases that expect no notice run this loop zero times; ExpectClamp has already been given
        // the texts to compare.
        for (const VMSG& message : sink.Messages()) {
            EXPECT_EQ(message.code, MSGCODE::TRIGGER_BLOCK);
            EXPECT_EQ(message.level, VMSG_NOTICE);
        }
    }
}

// The key-off table is set up first, yet it must come second in the list, because the order
// follows the record (byte 8 before byte 14) and not the order of assignment. The second volume
// table uses a preset, so it adds nothing to the list.
TEST(HA_TRIGGER, TablesForTheImageInRecordOrder) {
    TRG block;
    R& r = block.GetData();
    r.keyOffTimeToLevelTable.tableType = UVF_TABLE::DATA_TYPE;
    r.elementVolumeControl1Table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    r.elementVolumeControl2Table.presetTable = 3;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // The list holds pointers to the tables inside the block's own record, so this compares
    // addresses, not contents, and the block has to outlive the list.
    EXPECT_EQ(tables, (TABLE_LIST{&r.elementVolumeControl1Table, &r.keyOffTimeToLevelTable}));
    for (const UVF_BINARY_VERSION& version :
         {UVF_BINARY_VERSION::Version1_0_0(), UVF_BINARY_VERSION::LatestVersion()}) {
        EXPECT_TRUE(block.IsConvertible(version));
    }
}

TEST(HA_TRIGGER, UvfRoundTripInFieldOrder) {
    TRG block;
    R& r = block.GetData();
    r.keyOnDelayTime = 40;
    r.legato2Lower = true;
    r.waveCyclePool3 = true;
    r.waveCycleSlot8 = true;
    r.ccTrigger2 = true;
    r.elementVolumeControl2Table.tableType = UVF_TABLE::DATA_TYPE;
    r.elementVolumeControl2Table.table[5] = -7;
    r.keyOffSound = true;
    r.keyOffSoundKeyOffTime = 70;
    r.keyOffTimeToLevelTable.sens = 30;
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_HA\">"), std::string::npos)
        << text;
    // Each child must start further on than the one before it, which pins the order of the
    // elements and not just their presence. The ">" in "keyOffSound>" keeps the search from
    // matching keyOffSoundKeyOffTime, which begins with the same letters.
    std::size_t last = 0;
    for (const char* child : {"keyOnDelayTime", "legato1Upper", "legato2Lower", "waveCyclePool1",
                              "waveCyclePool8", "waveCycleSlot1", "waveCycleSlot8", "chordTrigger",
                              "ccTrigger1", "ccTrigger2", "continuousSoundTrigger", "noteTrigger",
                              "elementVolumeControl1Table", "elementVolumeControl2Table",
                              "keyOffSound>", "keyOffSoundKeyOffTime", "keyOffTimeToLevelTable"}) {
        const std::size_t at = text.find(std::string("<") + child);
        ASSERT_NE(at, std::string::npos) << child;
        EXPECT_GT(at, last) << child;
        last = at;
    }
    TRG read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == r);
    EXPECT_EQ(BinOf(read, Setting(ENDIAN_BIG)), BinOf(block, Setting(ENDIAN_BIG)));

    // Flipping a single switch must break equality; otherwise the comparison after the round trip
    // would prove little. A record of the XA type compares unequal as well.
    read.GetData().waveCyclePool3 = false;
    EXPECT_FALSE(read.GetData() == r);
    EXPECT_FALSE(r == UVF_TRIGGER_BLOCK_XA{});
}

// Child names are case-sensitive: KeyOffSound is not keyOffSound, so it is skipped like
// controllerSw1, with no message and the load still succeeding. Unreadable numbers are treated
// differently: a message is recorded and the exception still reaches the caller.
TEST(HA_TRIGGER, UnknownChildrenAndUnreadableTimes) {
    CAPTURING_MESSENGER sink;
    TRG block;
    ASSERT_TRUE(
        LoadFrom(block,
                 "<triggerBlock><controllerSw1>ON</controllerSw1><KeyOffSound>ON</KeyOffSound>"
                 "</triggerBlock>"));
    EXPECT_TRUE(block.GetData() == R{});
    EXPECT_TRUE(sink.Texts().empty());

    EXPECT_THROW(
        LoadFrom(block, "<triggerBlock><keyOnDelayTime>soon</keyOnDelayTime></triggerBlock>"),
        std::invalid_argument);
    EXPECT_THROW(LoadFrom(block,
                          "<triggerBlock><keyOffSoundKeyOffTime>99999999999</keyOffSoundKeyOffTime>"
                          "</triggerBlock>"),
                 std::out_of_range);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"keyOnDelayTime: Invalid value.",
                                                      "keyOffSoundKeyOffTime: Out of range."}));
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.code, MSGCODE::TRIGGER_BLOCK);
        EXPECT_EQ(message.level, VMSG_ERROR);
    }
    // The failed read leaves the field at its default of 10 ms instead of a partial or clamped
    // value.
    EXPECT_EQ(block.GetData().keyOffSoundKeyOffTime, 10);
}

// ---- Common -----------------------------------------------------------------------------------

class HA_COMMON : public ::testing::Test {
protected:
    // Types are registered before the common is created and before any test reads a voice file.
    // This runs ahead of each test, so each one starts with a new common that has no elements.
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_HA& Common() { return voice.VsfVoiceCommon(); }
    // A reference into the live record, so a change made through it shows up in the next Record()
    // call.
    UVF_HA_SETUP& SetupRecord() { return Common().GetData().setup; }
    std::vector<unsigned char> Record(
        const UVF_BINARY_VERSION& version = UVF_BINARY_VERSION::Version1_1_0()) {
        return CommonRecordOf(Common(), Setting(ENDIAN_BIG, version));
    }
    // The trigger record of element `element`'s own trigger block, or of its bank `bank`.
    R& Trigger(int element, int bank = -1) {
        Common().EnsureVoiceElement(element);
        auto& e = Common().VsfVoiceElement(element);
        if (bank < 0) {
            return e.EditTrgBlock();
        }
        // The flag belongs to the element and to the trigger kind, not to one bank, so asking for
        // bank 0 and then bank 1 sets it twice with the same effect.
        e.GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg))] = true;
        return e.EnsureElementBank(bank).VsfBlockComposition().template EnsureTrgBlock<R>();
    }

    // Members are built in this order: the sink comes first so that it is in place while the
    // others are constructed, and files must exist before voice is initialised with it.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_HA voice{files};
};

// Bytes 31 and 58 are velocity thresholds, which start at 1 and not 0; the legato1 and keyOffSound
// cases further down write 100 and 64 to the same places. With no elements the record is identical
// for both binary versions.
TEST_F(HA_COMMON, DefaultRecord) {
    std::vector<unsigned char> golden(76, 0);
    golden[0] = 0x6B;
    golden[6] = golden[7] = 0xFF;  // no velocity convert table
    golden[31] = golden[39] = golden[58] = 1;
    golden[61] = 3;  // 30 ms
    EXPECT_EQ(Record(), golden);
    EXPECT_EQ(Record(UVF_BINARY_VERSION::Version1_0_0()), golden);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(Common().GetBinByteSizeOfVoiceCommon(Setting(ENDIAN_LITTLE)), 76u);
}

// Byte 2 combines both settings. Its lowest bit is inverted: it is set when portamentoFingered is
// false. NOTE_OFF_PENDED adds 0x30, giving 0x31 together with that bit. A mode outside the
// enumeration, here 7, adds no bits.
TEST_F(HA_COMMON, SustainModeAndPortamentoBits) {
    Common().GetData().portamentoFingered = false;
    EXPECT_EQ(Record()[2], 0x01);
    Common().GetData().sustainMode = SUS_MODE_NOTE_OFF_PENDED;
    EXPECT_EQ(Record()[2], 0x31);
    Common().GetData().portamentoFingered = true;
    Common().GetData().sustainMode = static_cast<UVF_SUS_MODE>(7);
    EXPECT_EQ(Record()[2], 0x00);
}

struct HA_SETUP_CASE {
    const char* name;
    std::function<void(UVF_HA_SETUP&)> set;
    std::size_t offset;
    // The expected bytes from offset onward; a case may span several neighbouring fields,
    // including ones it leaves at their defaults.
    std::string bytes;
    std::string notice;
};

TEST_F(HA_COMMON, SetupBytesAndClamps) {
    const std::vector<HA_SETUP_CASE> cases = {
        {"chordDetectionZero", [](auto& s) { s.chordTriggerChordDetectionTime = 0; }, 61, "01",
         "chordTriggerChordDetectionTime: Rounded to the range. (1..63)"},
        {"chordDetection200", [](auto& s) { s.chordTriggerChordDetectionTime = 200; }, 61, "14",
         ""},
        {"volumeControl1",
         [](auto& s) {
             // The controller number and the real-time flag share a byte: 11 (0x0B) with 0x80
             // gives 8B.
             s.elementVolumeControl1ControllerType = 3;
             s.elementVolumeControl1NoteCondition = 2;
             s.elementVolumeControl1CcNumber = 11;
             s.elementVolumeControl1RealTimeChangeEnable = true;
         },
         12, "03 02 8B", ""},
        {"ccNumberClamped", [](auto& s) { s.elementVolumeControl2CcNumber = 120; }, 18, "77",
         "elementVolumeControl2CcNumber: Rounded to the range. (0..119)"},
        {"legato1",
         [](auto& s) {
             // The time 125 ms is 12.5 units and rounds up to 13 (0x0D). A BelowAbove value of 1
             // sets the top bit, so a note difference of 12 becomes 8C, while the value 2 leaves
             // it clear and the velocity 100 stays 64.
             s.legato1ElementSwitchingType = 2;
             s.legato1TimeThreshold = 125;
             s.legato1NoteDifference = 12;
             s.legato1NoteDifferenceBelowAbove = 1;
             s.legato1VelocityThreshold = 100;
             s.legato1VelocityThresholdBelowAbove = 2;
         },
         28, "02 0D 8C 64", ""},
        {"legato2TypeClamped", [](auto& s) { s.legato2ElementSwitchingType = 9; }, 36, "04",
         "legato2ElementSwitchingType: Rounded to the range. (0..4)"},
        {"waveCycle",
         [](auto& s) {
             // The two types share a byte, pool cycle type in the high half and slot selection in
             // the low half: 4 and 3 give 43. The reset time 500 ms becomes 50 (0x32).
             s.waveCyclePoolCycleType = 4;
             s.waveCycleSlotSelectionType = 3;
             s.waveCycleAutoResetTime = 500;
             s.waveCycleChordDetectionTime = 40;
             s.waveCycleUpdateCycleCounterForLegatoAndMonoPortamento = true;
         },
         44, "43 32 44", ""},
        {"autoResetClamped", [](auto& s) { s.waveCycleAutoResetTime = 2000; }, 45, "7F",
         "waveCycleAutoResetTime: Rounded to the range. (0..127)"},
        {"keyOffSound",
         [](auto& s) {
             // The 00 between the types (21) and the threshold (40) is byte 57, the key-off pool
             // maximum, which is zero because this common has no elements.
             s.keyOffSoundType = 2;
             s.keyOffSoundWaveSelectionType = 1;
             s.keyOffSoundVelocityThreshold = 64;
         },
         56, "21 00 40", ""},
        {"triggers",
         [](auto& s) {
             // The second expected byte, 03, is the untouched default chord detection time of 30
             // ms, which lies between the chord trigger type and the pitch bend type.
             s.chordTriggerType = 1;
             s.pitchBendType = 4;
             s.ccTriggerControl1Type = 2;
             s.ccTriggerControl1ControllerNumber = 64;
             s.ccTriggerControl2Type = 1;
             s.ccTriggerControl2ControllerNumber = 119;
         },
         60, "01 03 04 00 02 40 01 77", ""},
        {"switches",
         [](auto& s) {
             s.noteTrigger1Enable = true;
             s.noteTrigger2Enable = true;
             s.continuousSoundTriggerEnable = true;
         },
         72, "C1", ""},
    };
    for (const HA_SETUP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's common, so the setup is reset first; otherwise values from
        // an earlier case would leak into the bytes of the next.
        SetupRecord() = UVF_HA_SETUP{};
        c.set(SetupRecord());
        CAPTURING_MESSENGER caseSink;
        const auto bytes = Record();
        // The writer slot of the clamp case stays empty because the bytes were already produced
        // above, while caseSink was in place.
        ExpectClamp({c.name, {}, c.offset, c.bytes, c.notice}, bytes, caseSink.Texts());
    }
}

TEST_F(HA_COMMON, WaveCycleMaximaOfTheOutputElementsTriggers) {
    R pool3;
    pool3.waveCyclePool3 = true;
    pool3.waveCycleSlot5 = true;
    // Despite their names, these return the highest number switched on, not how many are on: pool
    // 3 alone gives 3, slot 5 alone gives 5, and no switch gives 0.
    EXPECT_EQ(WaveCycleMaxPoolCount(pool3), 3);
    EXPECT_EQ(WaveCycleMaxSlotCount(pool3), 5);
    EXPECT_EQ(WaveCycleMaxPoolCount(R{}), 0);

    // Element 0 plays its own trigger; element 1 its banks' (bank 2 without a trigger block);
    // element 2 is not output.
    Trigger(0) = pool3;
    // Each reference is filled in before the next block is requested, so the test does not rely on
    // it staying valid while banks and elements are added.
    R& keyOff = Trigger(1, 0);
    keyOff.keyOffSound = true;
    keyOff.waveCyclePool2 = true;
    keyOff.waveCycleSlot8 = true;
    R& pools1And8 = Trigger(1, 1);
    pools1And8.waveCyclePool1 = true;
    pools1And8.waveCyclePool8 = true;
    pools1And8.waveCycleSlot2 = true;
    Common().VsfVoiceElement(1).EnsureElementBank(2);
    R& silent = Trigger(2);
    silent.waveCyclePool6 = true;
    silent.waveCycleSlot7 = true;
    // The disabled element is given pool 6 and slot 7, which no other trigger uses. If it were
    // counted, byte 50 would read 0x07; byte 47 would not show it, since pool 8 already sets that
    // maximum.
    Common().VsfVoiceElement(2).GetData().elementEnable = false;

    const auto bytes = Record();
    // Bytes 48 to 51 hold one slot maximum per pool, four bits each, with the odd pool in the high
    // half. Counting the key-off trigger among the normal ones would turn byte 48 into 0x28,
    // because it uses pool 2 with slot 8; its pool number appears in byte 57 instead.
    EXPECT_EQ(bytes[47], 8);     // normal pools
    EXPECT_EQ(bytes[48], 0x20);  // pool 1: slot 2; pool 2 only from the key-off trigger
    EXPECT_EQ(bytes[49], 0x50);  // pool 3: slot 5
    EXPECT_EQ(bytes[50], 0x00);  // pool 6 of the element that is not output
    EXPECT_EQ(bytes[51], 0x02);  // pool 8: slot 2
    EXPECT_EQ(bytes[57], 2);     // key-off pools
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(HA_COMMON, ElementCountAbove255NeedsVersion1_1_0) {
    // The helper adds 256 elements and expects exactly that count, so it needs the empty common
    // that SetUp provides.
    ExpectElementCountGate(Common());
}

TEST_F(HA_COMMON, SetupReadingSkipsUnknownChildrenAndReportsUnreadableNumbers) {
    VOICE_COMMON_HA common;
    ASSERT_TRUE(LoadFrom(common,
                         "<voiceCommon><haSetup><legato1TimeThreshold>70</legato1TimeThreshold>"
                         "<noSuchChild>1</noSuchChild><pitchBendType>3</pitchBendType></haSetup>"
                         "<notACommonChild/><sustainMode>PF_DAMPER</sustainMode></voiceCommon>"));
    // pitchBendType follows the unknown child in the text, so reading 3 shows that the skip does
    // not end the setup early.
    EXPECT_EQ(common.GetData().setup.legato1TimeThreshold, 70);
    EXPECT_EQ(common.GetData().setup.pitchBendType, 3);
    EXPECT_EQ(common.GetData().sustainMode, SUS_MODE_PF_DAMPER);
    EXPECT_TRUE(sink.Texts().empty());

    EXPECT_THROW(LoadFrom(common,
                          "<voiceCommon><haSetup><legato1TimeThreshold>soon</legato1TimeThreshold>"
                          "</haSetup></voiceCommon>"),
                 std::invalid_argument);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"legato1TimeThreshold: Invalid value."});
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    // The 70 comes from the first load: the failed one neither resets the field nor overwrites it.
    EXPECT_EQ(common.GetData().setup.legato1TimeThreshold, 70);
}

TEST_F(HA_COMMON, ASmallHaFileReadAndWrittenBack) {
    const std::string common =
        "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_HA\"><volume>-3.0</volume>"
        "<voiceElement number=\"0\" xsi:type=\"uvf:VOICE_ELEMENT_HA\"><name>Lead</name>"
        "<blockComposition>"
        "<oscillatorBlock "
        "xsi:type=\"uvf:OSCILLATOR_BLOCK_HA\"><waveformNum>0</waveformNum></oscillatorBlock>"
        "<triggerBlock "
        "xsi:type=\"uvf:TRIGGER_BLOCK_HA\"><waveCyclePool2>ON</waveCyclePool2></triggerBlock>"
        "<lfoBlock "
        "xsi:type=\"uvf:LFO_BLOCK_HA\"><frequency>3.5</frequency><pmWaveType>SQU</pmWaveType></"
        "lfoBlock>"
        "<pitchBlock xsi:type=\"uvf:PITCH_BLOCK_HA\"><tuneCoarse>-12</tuneCoarse></pitchBlock>"
        "<filterBlock xsi:type=\"uvf:FILTER_BLOCK_HA\"><dcfFilterType>LPF</dcfFilterType>"
        "<dcfCutoff>3000</dcfCutoff></filterBlock>"
        "</blockComposition></voiceElement>"
        "<sustainMode>ATTACK_MASKED</sustainMode><portamentoFingered>OFF</portamentoFingered>"
        "<haSetup><chordTriggerType>2</chordTriggerType><noteTrigger2Enable>ON</noteTrigger2Enable>"
        "</haSetup></voiceCommon>";
    // The returned pointer owns the voice; ha is a plain view of it, and the cast also checks that
    // the document produced an HA voice.
    const std::unique_ptr<VSF_VOICE> read = ReadVoice(VoiceDocument("HA", common), files);
    auto* ha = dynamic_cast<VSF_VOICE_HA*>(read.get());
    ASSERT_NE(ha, nullptr);
    const UVF_VOICE_COMMON_HA& r = ha->VsfVoiceCommon().GetData();
    EXPECT_EQ(r.sustainMode, SUS_MODE_ATTACK_MASKED);
    EXPECT_FALSE(r.portamentoFingered);
    EXPECT_EQ(r.setup.chordTriggerType, 2);
    EXPECT_TRUE(r.setup.noteTrigger2Enable);
    EXPECT_EQ(ha->ElementLfoBlock(0).frequency, 3.5);
    EXPECT_EQ(ha->ElementLfoBlock(0).pmWaveType, LFO_WAVE_SQU);
    EXPECT_EQ(ha->ElementPitBlock(0).tuneCoarse, -12);
    EXPECT_EQ(ha->ElementFltBlock(0).dcfCutoff, 3000.0);
    EXPECT_TRUE(ha->ElementTrgBlock(0).waveCyclePool2);

    const std::string written = WrittenVoice(*ha);
    EXPECT_NE(written.find("<haSetup>"), std::string::npos);
    const std::unique_ptr<VSF_VOICE> again = ReadVoice(written, files);
    auto* haAgain = dynamic_cast<VSF_VOICE_HA*>(again.get());
    ASSERT_NE(haAgain, nullptr);
    ExpectSameVoice(*haAgain, *ha);
    // The second text is compared with the first written one, not with the input, because writing
    // also puts out fields the input left out. Equal texts show that another read and write
    // changes nothing more.
    EXPECT_EQ(WrittenVoice(*haAgain), written);
}

}  // namespace
}  // namespace VSF::TEST::ha_test
