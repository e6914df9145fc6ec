// The RZ absolute voice trigger block: its 8-byte record, the key-off sound as a byte in both
// byte orders, the 10-ms default key-off time, the XA switches it does not read, and the UVF
// round trip.

#include <gtest/gtest.h>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/xa/xa_voice.h"

namespace VSF::TEST {
namespace {

using TRG = TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;
using R = UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, Records) {
    CAPTURING_MESSENGER sink;
    ExpectGolden({"default", Written<TRG>(), "00 00 00 00 01 F0 FF FF", "00 00 00 00 01 F0 FF FF"});
    ExpectGolden({"keyOffSound", Written<TRG>([](R& r) { r.keyOffSound = true; }),
                  "00 00 00 80 01 F0 FF FF", "00 00 00 80 01 F0 FF FF"});
    ExpectGolden({"noKeyOffTime", Written<TRG>([](R& r) {
                      r.keyOnDelayTime = 1000;
                      r.keyOffSoundKeyOffTime = 0;
                      r.keyOffTimeToLevelTable.sens = 100;
                      r.keyOffTimeToLevelTable.presetTable = 1;
                  }),
                  "00 64 00 00 00 F0 80 01", "64 00 00 00 00 F0 01 80"});
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(TRG().GetBinByteSize(Setting(ENDIAN_BIG)), 8u);
    EXPECT_TRUE(TRG().IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
}

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, Clamps) {
    CAPTURING_MESSENGER sink;
    const auto bytes = Written<TRG>([](R& r) {
        r.keyOnDelayTime = 20005;
        r.keyOffSoundKeyOffTime = 2;
    })(Setting(ENDIAN_BIG));
    EXPECT_EQ(bytes, HexBytes("07 D0 00 00 01 F0 FF FF"));
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"keyOnDelayTime: Rounded to the range. (0..2000)",
                                        "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"}));
}

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, ReadsOnlyItsOwnChildren) {
    TRG block;
    ASSERT_TRUE(
        LoadFrom(block,
                 "<triggerBlock><controllerSw1>ON</controllerSw1><portamento>ON</portamento>"
                 "<keyOffSound>ON</keyOffSound></triggerBlock>"));
    R expected;
    expected.keyOffSound = true;
    EXPECT_TRUE(block.GetData() == expected);

    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("controllerSw1"), std::string::npos) << text;
    std::size_t last = 0;
    for (const char* child :
         {"keyOnDelayTime", "keyOffSound>", "keyOffSoundKeyOffTime", "keyOffTimeToLevelTable"}) {
        const std::size_t at = text.find(std::string("<") + child);
        ASSERT_NE(at, std::string::npos) << child;
        EXPECT_GT(at, last) << child;
        last = at;
    }
    TRG read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == expected);
    EXPECT_FALSE(read.GetData() == UVF_TRIGGER_BLOCK_XA{});
}

}  // namespace
}  // namespace VSF::TEST
