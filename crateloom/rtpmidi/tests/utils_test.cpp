#include "crateloom/rtpmidi/rtp_midi_util.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Pack, BitFieldsTakeTheLowBitsOfEachValue)
{
    uint8_t out[2] = {};
    EXPECT_EQ(rtp_midi_Pack(out, 1, "b44", 0x1Fu, 3u), 1);
    EXPECT_EQ(bin_to_hex(out, 1), "F3");
    EXPECT_EQ(rtp_midi_Pack(out, 2, "b1111112c", 1u, 0u, 0u, 1u, 0u, 1u, 1u, 0x2Cu), 2);
    EXPECT_EQ(bin_to_hex(out, 2), "95 2C");
}

TEST(Pack, IntegersAreBigEndianAndRoundTrip)
{
    uint8_t out[7] = {};
    ASSERT_EQ(rtp_midi_Pack(out, sizeof out, "csl", 0xABu, 0x1234u, 0xDEADBEEFu), 7);
    EXPECT_EQ(bin_to_hex(out, 7), hex("AB 1234 DEADBEEF"));
    uint8_t c = 0;
    uint16_t s = 0;
    uint32_t l = 0;
    ASSERT_EQ(rtp_midi_Unpack(out, sizeof out, "csl", &c, &s, &l), 7);
    EXPECT_EQ(c, 0xAB);
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(l, 0xDEADBEEFu);
}

TEST(Pack, UnpackSplitsBitGroups)
{
    const auto bytes = hex_to_bin("95");
    uint8_t f[7] = {};
    ASSERT_EQ(rtp_midi_Unpack(bytes.data(), bytes.size(), "b1111112", &f[0], &f[1], &f[2], &f[3],
                              &f[4], &f[5], &f[6]),
              1);
    EXPECT_EQ(std::vector<uint8_t>(f, f + 7), (std::vector<uint8_t>{1, 0, 0, 1, 0, 1, 1}));
}

struct FormatCase {
    const char* format;
    size_t room;
    int expected;
};

class PackFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(PackFormat, AnswersByFormatAndRoom)
{
    uint8_t out[8] = {};
    const FormatCase& c = GetParam();
    EXPECT_EQ(rtp_midi_Pack(out, c.room, c.format, 1u, 1u, 1u, 1u), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PackFormat,
    testing::Values(FormatCase{"b17b1", 8, RTP_MIDI_ERR_ARGUMENT},  // second group adds to 1
                    FormatCase{"b08", 8, RTP_MIDI_ERR_ARGUMENT},    // width 0
                    FormatCase{"b9", 8, RTP_MIDI_ERR_ARGUMENT},     // width 9
                    FormatCase{"x", 8, RTP_MIDI_ERR_ARGUMENT},      // unknown letter
                    FormatCase{"b8", 8, 1},                         // one 8-bit field
                    FormatCase{"s", 1, RTP_MIDI_ERR_NO_ROOM},       // no room for 16 bits
                    FormatCase{"", 8, 0}));

struct DeltaCase {
    uint32_t value;
    const char* bytes;
};

class DeltaTime : public testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaTime, EncodesAndDecodes)
{
    const DeltaCase& c = GetParam();
    uint8_t out[4] = {};
    const int n = rtp_midi_EncodeToDtFormat(c.value, out, sizeof out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(bin_to_hex(out, static_cast<size_t>(n)), hex(c.bytes));
    uint32_t decoded = 0;
    EXPECT_EQ(rtp_midi_DecodeFromDtFormat(out, static_cast<size_t>(n), &decoded), n);
    EXPECT_EQ(decoded, c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, DeltaTime,
                         testing::Values(DeltaCase{0, "00"}, DeltaCase{127, "7F"},
                                         DeltaCase{128, "81 00"}, DeltaCase{16383, "FF 7F"},
                                         DeltaCase{16384, "81 80 00"},
                                         DeltaCase{0x0FFFFFFF, "FF FF FF 7F"}));

TEST(DeltaTimeErrors, UnterminatedOrCutShortIsRefused)
{
    uint32_t value = 99;
    const auto long_one = hex_to_bin("81 80 80 80");
    EXPECT_EQ(rtp_midi_DecodeFromDtFormat(long_one.data(), long_one.size(), &value),
              RTP_MIDI_ERR_ARGUMENT);
    const auto cut = hex_to_bin("81 00");
    EXPECT_EQ(rtp_midi_DecodeFromDtFormat(cut.data(), 1, &value), RTP_MIDI_ERR_ARGUMENT);
    EXPECT_EQ(value, 99u);
    uint8_t out[1];
    EXPECT_EQ(rtp_midi_EncodeToDtFormat(128, out, 1), RTP_MIDI_ERR_NO_ROOM);
}

struct KindCase {
    uint8_t first;
    uint8_t last;
    uint32_t kind;
};

class MessageKind : public testing::TestWithParam<KindCase> {};

TEST_P(MessageKind, FollowsFirstAndLastByte)
{
    EXPECT_EQ(rtp_midi_GetMidiMsgType(GetParam().first, GetParam().last), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageKind,
    testing::Values(KindCase{0x90, 0x90, RTP_MIDI_KIND_CHANNEL}, KindCase{0x40, 0x40, RTP_MIDI_KIND_NONE},
                    KindCase{0xF2, 0xF2, RTP_MIDI_KIND_COMMON},
                    KindCase{0xF0, 0xF7, RTP_MIDI_KIND_SYSEX_F0_F7},
                    KindCase{0xF7, 0xF4, RTP_MIDI_KIND_SYSEX_F7_F4},
                    KindCase{0xF0, 0xF6, RTP_MIDI_KIND_NONE},
                    KindCase{0xF5, 0xF5, RTP_MIDI_KIND_UNDEF_COMMON},
                    KindCase{0xF8, 0xF8, RTP_MIDI_KIND_REALTIME}));

TEST(MessageSize, ChannelSystemAndData)
{
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0x90), 3);
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0xC3), 2);
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0xF2), 3);
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0xF0), 0);
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0xFE), 1);
    EXPECT_EQ(rtp_midi_InferMidiMsgSize(0x40), -1);
}

TEST(MtcFullFrame, RecognisesOnlyTheRealTimeUniversalForm)
{
    const auto yes = hex_to_bin("F0 7F 7F 01 01 01 02 03 04 F5");
    const auto no = hex_to_bin("F0 7E 7F 01 01 01 02 03 04 F7");
    EXPECT_TRUE(rtp_midi_IsMtcFullFrame(yes.data(), yes.size()));
    EXPECT_FALSE(rtp_midi_IsMtcFullFrame(no.data(), no.size()));
}

class Pool : public testing::Test {
protected:
    void SetUp() override { rtp_midi_midi_msg_mempool_Initialize(&pool, buffer, sizeof buffer); }

    rtp_midi_midi_msg Store(const std::string& fixture)
    {
        rtp_midi_midi_msg msg;
        EXPECT_EQ(rtp_midi_midi_msg_UseMempool(&msg, &pool), 0);
        for (uint8_t b : hex_to_bin(fixture)) {
            EXPECT_EQ(rtp_midi_midi_msg_PushData(&msg, b), 0);
        }
        return msg;
    }

    uint8_t buffer[8] = {};
    rtp_midi_midi_msg_mempool pool;
};

TEST_F(Pool, HoldsOneByteLessThanItsSize)
{
    rtp_midi_midi_msg msg = Store("F0 01 02 03 04 05 06");
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 0u);
    EXPECT_EQ(rtp_midi_midi_msg_PushData(&msg, 0x07), RTP_MIDI_ERR_NO_ROOM);
    EXPECT_EQ(msg.length, 7u);
}

TEST_F(Pool, StorageFreedOutOfOrderIsReclaimedWithTheOldest)
{
    rtp_midi_midi_msg first = Store("F0 01 F7");
    rtp_midi_midi_msg second = Store("F0 02 F7");
    rtp_midi_midi_msg second_copy = second;
    rtp_midi_midi_msg_Finalize(&second_copy);
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 1u);  // the oldest is still held
    rtp_midi_midi_msg_Finalize(&first);
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 7u);
    rtp_midi_midi_msg_Finalize(&second);  // a second copy frees nothing more
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 7u);
    rtp_midi_midi_msg third = Store("F0 03 04 05 06 F7");  // reuses the reclaimed bytes
    EXPECT_EQ(third.length, 6u);
}

TEST_F(Pool, TakingBackTheNewestBytesForgetsTheirEarlyFree)
{
    rtp_midi_midi_msg first = Store("F0 01 F7");
    rtp_midi_midi_msg second = Store("F0 02 F7");
    rtp_midi_midi_msg second_copy = second;
    rtp_midi_midi_msg_Finalize(&second_copy);
    ASSERT_EQ(rtp_midi_midi_msg_UndoMempool(&second), 0);  // drops the bytes marked as freed
    rtp_midi_midi_msg kept = Store("F0 09 F7");             // stored where the second was
    rtp_midi_midi_msg_Finalize(&first);
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 4u);  // the new message stays
    EXPECT_EQ(rtp_midi_midi_msg_At(&kept, 1), 0x09);
}

TEST_F(Pool, WritesOutAcrossTheRingWrap)
{
    rtp_midi_midi_msg a = Store("F0 01 02 03 F7");
    rtp_midi_midi_msg_Finalize(&a);
    rtp_midi_midi_msg b = Store("F0 0A 0B 0C 0D F7");  // wraps past the end of the buffer
    uint8_t out[6];
    ASSERT_EQ(rtp_midi_midi_msg_WriteOut(&b, out, sizeof out), 0);
    EXPECT_EQ(bin_to_hex(out, 6), hex("F0 0A 0B 0C 0D F7"));
    size_t size = sizeof out;
    ASSERT_EQ(rtp_midi_midi_msg_WriteOutWithoutStatus(&b, out, &size), 0);
    EXPECT_EQ(bin_to_hex(out, size), hex("0A 0B 0C 0D"));
}

TEST_F(Pool, ReplaceMovesTheNewestMessage)
{
    uint8_t other_buffer[16];
    rtp_midi_midi_msg_mempool other;
    rtp_midi_midi_msg_mempool_Initialize(&other, other_buffer, sizeof other_buffer);
    rtp_midi_midi_msg msg = Store("F0 7F 01 F7");
    ASSERT_EQ(rtp_midi_midi_msg_ReplaceMempool(&msg, &other), 0);
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), 7u);
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&other), 11u);
    uint8_t out[4];
    ASSERT_EQ(rtp_midi_midi_msg_WriteOut(&msg, out, sizeof out), 0);
    EXPECT_EQ(bin_to_hex(out, 4), hex("F0 7F 01 F7"));
}

TEST(MessageList, HoldsOneMessageLessThanItsSlots)
{
    std::vector<rtp_midi_midi_msg_slot> slots(513);
    rtp_midi_midi_msg_list list;
    rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
    rtp_midi_midi_msg msg;
    msg.kind = RTP_MIDI_KIND_REALTIME;
    for (int i = 0; i < 512; ++i) {
        msg.time = static_cast<uint32_t>(i);
        ASSERT_EQ(rtp_midi_midi_msg_list_PushBack(&list, &msg), 0);
    }
    EXPECT_EQ(rtp_midi_midi_msg_list_PushBack(&list, &msg), RTP_MIDI_ERR_NO_ROOM);
    EXPECT_EQ(rtp_midi_midi_msg_list_Size(&list), 512u);
    rtp_midi_midi_msg_list_Reduce(&list, 2, nullptr, nullptr);
    ASSERT_NE(rtp_midi_midi_msg_list_Front(&list), nullptr);
    EXPECT_EQ(rtp_midi_midi_msg_list_Front(&list)->time, 2u);
}

TEST(ErrorList, KeepsDistinctCodesUpToThirteen)
{
    rtp_midi_err_list list;
    rtp_midi_err_list_Initialize(&list);
    int32_t code = 0;
    EXPECT_EQ(rtp_midi_err_list_At(&list, 0, &code), RTP_MIDI_ERR_STATE);
    EXPECT_EQ(rtp_midi_err_list_PushBack(&list, 5), 0);
    EXPECT_EQ(rtp_midi_err_list_PushBack(&list, 5), 0);
    EXPECT_EQ(rtp_midi_err_list_Size(&list), 1u);
    for (int32_t c = 100; c < 112; ++c) {
        ASSERT_EQ(rtp_midi_err_list_PushBack(&list, c), 0);
    }
    EXPECT_EQ(rtp_midi_err_list_PushBack(&list, 999), RTP_MIDI_ERR_NO_ROOM);
    EXPECT_EQ(rtp_midi_err_list_At(&list, 13, &code), RTP_MIDI_ERR_ARGUMENT);
}

TEST(MessageTests, SilencingAndResetControllers)
{
    rtp_midi_midi_msg msg;
    for (uint8_t b : hex_to_bin("B3 7B 00")) {
        rtp_midi_midi_msg_PushData(&msg, b);
    }
    EXPECT_TRUE(rtp_midi_midi_msg_IsNActiveCmd(&msg));
    EXPECT_FALSE(rtp_midi_midi_msg_IsCActiveCmd(&msg));
    msg.storage.bytes[1] = 121;
    EXPECT_TRUE(rtp_midi_midi_msg_IsCActiveCmd(&msg));
}

}  // namespace
