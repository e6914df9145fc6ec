#pragma once
// Small verbs for the tests of the HA, XA and RZ absolute voice commons: the common's own
// binary record, a voice with a number of default elements, and the element-count error.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"

namespace VSF::TEST {

// The bytes of the common record alone, checked against the size it reports.
template <class Common>
std::vector<unsigned char> CommonRecordOf(Common& common, const UVF_BINARY_SETTING& setting) {
    std::ostringstream stream;
    const std::uint32_t size = common.MakeBinOfVoiceCommon(stream, setting);
    EXPECT_EQ(size, common.GetBinByteSizeOfVoiceCommon(setting));
    EXPECT_EQ(stream.str().size(), size);
    return BytesOf(stream.str());
}

// `count` default elements, numbered from 0.
template <class Common>
void AddElements(Common& common, int count) {
    for (int number = 0; number < count; ++number) {
        common.CreateVoiceElement(number);
    }
}

// 256 output elements: before binary 1.1.0 the record fails with the count message (level 3)
// and nothing is written; from 1.1.0 bytes 10-11 hold 256.
template <class Common>
void ExpectElementCountGate(Common& common) {
    AddElements(common, 256);
    {
        CAPTURING_MESSENGER sink;
        std::ostringstream stream;
        const UVF_BINARY_SETTING before = Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0());
        EXPECT_THROW(common.MakeBinOfVoiceCommon(stream, before), MESSAGE_ERROR);
        EXPECT_TRUE(stream.str().empty());
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                    "VSF::VOICE_COMMON::Voice Element Count is greater than 255."});
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    }
    EXPECT_FALSE(common.IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
    EXPECT_TRUE(common.IsConvertible(UVF_BINARY_VERSION::Version1_1_0()));
    const auto big =
        CommonRecordOf(common, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_1_0()));
    EXPECT_EQ(big[10], 0x01);
    EXPECT_EQ(big[11], 0x00);
    const auto little =
        CommonRecordOf(common, Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_1_0()));
    EXPECT_EQ(little[10], 0x00);
    EXPECT_EQ(little[11], 0x01);
}

}  // namespace VSF::TEST
