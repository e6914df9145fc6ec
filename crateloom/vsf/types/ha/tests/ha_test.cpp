// The HA trigger block: its 20-byte record in both byte orders, the key-on delay and key-off
// time clamps, every switch at its bit, its three tables, reading errors and the UVF round trip.

#include <gtest/gtest.h>

#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/xa/xa_voice.h"

namespace VSF::TEST {
namespace {

using TRG = TRIGGER_BLOCK_HA;
using R = UVF_TRIGGER_BLOCK_HA;

TEST(HA_TRIGGER, DefaultRecordInBothByteOrders) {
    CAPTURING_MESSENGER sink;
    const std::string golden = "00 00 00 00 00 00 00 00 FF FF FF FF 00 F0 FF FF 00 00 00 00";
    ExpectGolden({"default", Written<TRG>(), golden, golden});
    EXPECT_TRUE(sink.Texts().empty());
    ExpectGolden({"keyOffSoundAndNoteTrigger", Written<TRG>([](R& r) {
                      r.keyOffSound = true;
                      r.noteTrigger = true;
                  }),
                  "00 00 80 01 00 00 00 00 FF FF FF FF 01 F0 FF FF 00 00 00 00",
                  "00 00 01 80 00 00 00 00 FF FF FF FF 01 F0 FF FF 00 00 00 00"});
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
    UVF_FLAG R::*flag;
    std::size_t offset;
    std::string bytes;
};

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
        const auto bytes = Written<TRG>([&](R& r) {
            r.*(c.flag) = true;
            r.keyOffSoundKeyOffTime = 0;
        })(Setting(ENDIAN_BIG));
        std::vector<unsigned char> words(bytes.begin() + 2, bytes.begin() + 8);
        std::vector<unsigned char> expected(6, 0);
        const auto bits = HexBytes(c.bytes);
        expected[c.offset - 2] = bits[0];
        expected[c.offset - 1] = bits[1];
        EXPECT_EQ(words, expected) << c.offset << " " << c.bytes;
    }
}

TEST(HA_TRIGGER, KeyOnDelayAndKeyOffTimeClamps) {
    auto delay = [](int ms) { return With<TRG>([ms](R& r) { r.keyOnDelayTime = ms; }); };
    auto keyOff = [](bool sound, int ms) {
        return With<TRG>([sound, ms](R& r) {
            r.keyOffSound = sound;
            r.keyOffSoundKeyOffTime = ms;
        });
    };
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
        CAPTURING_MESSENGER sink;
        const auto bytes = c.write();
        ExpectClamp(c, bytes, sink.Texts());
        for (const VMSG& message : sink.Messages()) {
            EXPECT_EQ(message.code, MSGCODE::TRIGGER_BLOCK);
            EXPECT_EQ(message.level, VMSG_NOTICE);
        }
    }
}

TEST(HA_TRIGGER, TablesForTheImageInRecordOrder) {
    TRG block;
    R& r = block.GetData();
    r.keyOffTimeToLevelTable.tableType = UVF_TABLE::DATA_TYPE;
    r.elementVolumeControl1Table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    r.elementVolumeControl2Table.presetTable = 3;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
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

    read.GetData().waveCyclePool3 = false;
    EXPECT_FALSE(read.GetData() == r);
    EXPECT_FALSE(r == UVF_TRIGGER_BLOCK_XA{});
}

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
    EXPECT_EQ(block.GetData().keyOffSoundKeyOffTime, 10);
}

}  // namespace
}  // namespace VSF::TEST
