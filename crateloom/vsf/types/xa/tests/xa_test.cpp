// The XA trigger block: its 8-byte record in both byte orders, every switch at its bit, the key-off
// time that does not depend on the key-off sound, clamps and the UVF round trip.

#include <gtest/gtest.h>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/xa/xa_voice.h"

namespace VSF::TEST {
namespace {

using TRG = TRIGGER_BLOCK_XA;
using R = UVF_TRIGGER_BLOCK_XA;

TEST(XA_TRIGGER, Records) {
    CAPTURING_MESSENGER sink;
    ExpectGolden({"default", Written<TRG>(), "00 00 00 00 00 F0 FF FF", "00 00 00 00 00 F0 FF FF"});
    ExpectGolden({"keyOffTimeWithoutSound",
                  Written<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 500; }),
                  "00 00 00 00 32 F0 FF FF", "00 00 00 00 32 F0 FF FF"});
    ExpectGolden({"keyOffSound", Written<TRG>([](R& r) { r.keyOffSound = true; }),
                  "00 00 00 01 00 F0 FF FF", "00 00 01 00 00 F0 FF FF"});
    ExpectGolden({"delayAndTable", Written<TRG>([](R& r) {
                      r.keyOnDelayTime = 12340;
                      r.keyOffTimeToLevelTable.presetTable = 0x12;
                      r.keyOffTimeToLevelTable.sens = 7;
                  }),
                  "04 D2 00 00 00 00 80 12", "D2 04 00 00 00 00 12 80"});
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(TRG().GetBinByteSize(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())), 8u);
    EXPECT_TRUE(TRG().IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
}

struct SWITCH_CASE {
    UVF_FLAG R::*flag;
    std::string bigEndian;
    std::string littleEndian;
};

TEST(XA_TRIGGER, EverySwitchHasItsBitInBothByteOrders) {
    for (const SWITCH_CASE& c : std::vector<SWITCH_CASE>{{&R::controllerSw1, "80 00", "00 80"},
                                                         {&R::controllerSw2, "40 00", "00 40"},
                                                         {&R::controllerSw3, "20 00", "00 20"},
                                                         {&R::portamento, "10 00", "00 10"},
                                                         {&R::legatoUpper, "08 00", "00 08"},
                                                         {&R::legatoLower, "04 00", "00 04"},
                                                         {&R::waveCycle1, "00 80", "80 00"},
                                                         {&R::waveCycle2, "00 40", "40 00"},
                                                         {&R::waveCycle3, "00 20", "20 00"},
                                                         {&R::waveCycle4, "00 10", "10 00"},
                                                         {&R::chordTrigger, "00 08", "08 00"},
                                                         {&R::footSwTrigger, "00 04", "04 00"},
                                                         {&R::keyOffSound, "00 01", "01 00"}}) {
        const RECORD_WRITER write = Written<TRG>([&](R& r) { r.*(c.flag) = true; });
        for (const auto& [endian, expected] :
             {std::pair{ENDIAN_BIG, c.bigEndian}, {ENDIAN_LITTLE, c.littleEndian}}) {
            const auto bytes = write(Setting(endian));
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 2, bytes.begin() + 4),
                      HexBytes(expected))
                << c.bigEndian;
        }
    }
}

TEST(XA_TRIGGER, Clamps) {
    const std::vector<CLAMP_CASE> cases = {
        {"delay20005", With<TRG>([](R& r) { r.keyOnDelayTime = 20005; }), 0, "07 D0",
         "keyOnDelayTime: Rounded to the range. (0..2000)"},
        {"keyOff3", With<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 3; }), 4, "01",
         "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"},
        {"keyOff3000", With<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 3000; }), 4, "FF",
         "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"},
    };
    for (const CLAMP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        const auto bytes = c.write();
        ExpectClamp(c, bytes, sink.Texts());
        EXPECT_EQ(sink.Messages().at(0).code, MSGCODE::TRIGGER_BLOCK);
    }
}

TEST(XA_TRIGGER, UvfRoundTripInFieldOrder) {
    TRG block;
    R& r = block.GetData();
    r.keyOnDelayTime = 20;
    r.portamento = true;
    r.waveCycle3 = true;
    r.footSwTrigger = true;
    r.keyOffSoundKeyOffTime = 90;
    r.keyOffTimeToLevelTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    r.keyOffTimeToLevelTable.bp = {{0, 10}, {64, -3}, {127, 0}};
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_XA\">"), std::string::npos)
        << text;
    std::size_t last = 0;
    for (const char* child :
         {"keyOnDelayTime", "controllerSw1", "controllerSw2", "controllerSw3", "portamento",
          "legatoUpper", "legatoLower", "waveCycle1", "waveCycle2", "waveCycle3", "waveCycle4",
          "chordTrigger", "footSwTrigger", "keyOffSound>", "keyOffSoundKeyOffTime",
          "keyOffTimeToLevelTable"}) {
        const std::size_t at = text.find(std::string("<") + child);
        ASSERT_NE(at, std::string::npos) << child;
        EXPECT_GT(at, last) << child;
        last = at;
    }
    TRG read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == r);
    TABLE_LIST tables;
    read.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_EQ(tables, TABLE_LIST{&read.GetData().keyOffTimeToLevelTable});
}

}  // namespace
}  // namespace VSF::TEST
