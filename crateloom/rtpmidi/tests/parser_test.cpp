#include "crateloom/rtpmidi/rtp_midi_midi.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Delivered {
    std::string bytes;
    uint32_t kind;
    bool running_status;
    bool in_mtc_pool;

    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Delivered& d)
{
    return os << "{" << d.bytes << " kind " << d.kind << (d.running_status ? " running" : "")
              << (d.in_mtc_pool ? " mtc" : "") << "}";
}

// The fixture plays the sending session: it owns the pools and keeps what is delivered.
class Parser : public testing::Test {
protected:
    void SetUp() override
    {
        rtp_midi_midi_msg_mempool_Initialize(&sysex_pool, sysex_buffer, sizeof sysex_buffer);
        rtp_midi_midi_msg_mempool_Initialize(&mtc_pool, mtc_buffer, sizeof mtc_buffer);
        rtp_midi_midi_parser_Initialize(&parser);
    }

    int Parse(const std::string& fixture, size_t* consumed = nullptr)
    {
        const std::vector<uint8_t> bytes = hex_to_bin(fixture);
        rtp_midi_parse_request request;
        request.begin = bytes.data();
        request.end = bytes.data() + bytes.size();
        request.time = 1234;
        request.sysex_pool = &sysex_pool;
        request.mtc_pool = &mtc_pool;
        request.deliver = &Parser::Deliver;
        request.arg1 = this;
        const int result = rtp_midi_midi_parser_Parse(&parser, &request);
        if (consumed != nullptr) {
            *consumed = request.consumed;
        }
        return result;
    }

    static int Deliver(rtp_midi_midi_msg* msg, void* self, void*)
    {
        auto* test = static_cast<Parser*>(self);
        if (test->refuse_next > 0) {
            --test->refuse_next;
            return RTP_MIDI_ERR_NO_ROOM;
        }
        std::vector<uint8_t> bytes(msg->length);
        rtp_midi_midi_msg_WriteOut(msg, bytes.data(), bytes.size());
        test->delivered.push_back(Delivered{bin_to_hex(bytes), msg->kind, msg->running_status != 0,
                                            msg->in_pool != 0 &&
                                                msg->storage.pooled.pool == &test->mtc_pool});
        return 0;
    }

    uint8_t sysex_buffer[32768];
    uint8_t mtc_buffer[256];
    rtp_midi_midi_msg_mempool sysex_pool;
    rtp_midi_midi_msg_mempool mtc_pool;
    rtp_midi_midi_parser parser;
    std::vector<Delivered> delivered;
    int refuse_next = 0;
};

std::string sysex_data(int count, int start = 0)
{
    std::string out;
    char buffer[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X ", (start + i) & 0x7F);
        out += buffer;
    }
    return out;
}

struct ParseCase {
    const char* name;
    std::string input;
    std::vector<Delivered> expected;
};

class ParserCases : public Parser, public testing::WithParamInterface<ParseCase> {};

TEST_P(ParserCases, DeliversWholeMessages)
{
    ASSERT_EQ(Parse(GetParam().input), 0);
    EXPECT_EQ(delivered, GetParam().expected);
}

constexpr uint32_t kChannel = RTP_MIDI_KIND_CHANNEL;
constexpr uint32_t kRealtime = RTP_MIDI_KIND_REALTIME;

INSTANTIATE_TEST_SUITE_P(
    Streams, ParserCases,
    testing::Values(
        ParseCase{"RunningStatus", "90 40 7F 40 00",
                  {{hex("90 40 7F"), kChannel, false, false}, {hex("90 40 00"), kChannel, true, false}}},
        ParseCase{"RealTimeInsideChannelMessage", "90 40 F8 7F",
                  {{"F8", kRealtime, false, false}, {hex("90 40 7F"), kChannel, false, false}}},
        ParseCase{"TwoByteRunningStatus", "C0 05 06",
                  {{hex("C0 05"), kChannel, false, false}, {hex("C0 06"), kChannel, true, false}}},
        ParseCase{"LongSysExIsSegmented", "F0 " + sysex_data(100) + "F7",
                  {{hex("F0 " + sysex_data(62) + "F0"), RTP_MIDI_KIND_SYSEX_F0_F0, false, false},
                   {hex("F7 " + sysex_data(38, 62) + "F7"), RTP_MIDI_KIND_SYSEX_F7_F7, false, false}}},
        ParseCase{"ShortSysExWithRealTimeStaysWhole", "F0 01 02 F8 03 F7",
                  {{"F8", kRealtime, false, false},
                   {hex("F0 01 02 03 F7"), RTP_MIDI_KIND_SYSEX_F0_F7, false, false}}},
        ParseCase{"RealTimeSplitsALongerSegment", "F0 " + sysex_data(20) + "F8 F7",
                  {{hex("F0 " + sysex_data(20) + "F0"), RTP_MIDI_KIND_SYSEX_F0_F0, false, false},
                   {"F8", kRealtime, false, false},
                   {"F7 F7", RTP_MIDI_KIND_SYSEX_F7_F7, false, false}}},
        ParseCase{"StatusCancelsSysEx", "F0 01 90 40 7F",
                  {{hex("F0 01 F5"), RTP_MIDI_KIND_SYSEX_F0_F5, false, false},
                   {hex("90 40 7F"), kChannel, false, false}}},
        ParseCase{"MtcFullFrameGoesToItsPool", "F0 7F 7F 01 01 01 02 03 04 F7",
                  {{hex("F0 7F 7F 01 01 01 02 03 04 F7"), RTP_MIDI_KIND_SYSEX_F0_F7, false, true}}},
        ParseCase{"UndefinedAndStrayBytesAreDropped", "F4 01 40 F7", {}},
        ParseCase{"TuneRequestCancelsRunningStatus", "90 40 7F F6 40 00",
                  {{hex("90 40 7F"), kChannel, false, false},
                   {"F6", RTP_MIDI_KIND_COMMON, false, false}}},
        ParseCase{"SongPositionPointer", "F2 01 02",
                  {{hex("F2 01 02"), RTP_MIDI_KIND_COMMON, false, false}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST_F(Parser, FailedDeliveryResumesAtTheFailingByte)
{
    refuse_next = 1;
    size_t consumed = 0;
    EXPECT_EQ(Parse("90 40 7F", &consumed), RTP_MIDI_ERR_NO_ROOM);
    EXPECT_EQ(consumed, 2u);
    EXPECT_TRUE(delivered.empty());
    ASSERT_EQ(Parse("7F", &consumed), 0);
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(delivered, (std::vector<Delivered>{{hex("90 40 7F"), kChannel, false, false}}));
}

TEST_F(Parser, SysExCarriesOnAcrossCalls)
{
    ASSERT_EQ(Parse("F0 01 02"), 0);
    ASSERT_EQ(Parse("03 F7"), 0);
    EXPECT_EQ(delivered,
              (std::vector<Delivered>{{hex("F0 01 02 03 F7"), RTP_MIDI_KIND_SYSEX_F0_F7, false, false}}));
}

TEST_F(Parser, FullPoolStopsAtSysExStart)
{
    rtp_midi_midi_msg_mempool_Initialize(&sysex_pool, sysex_buffer, 4);
    size_t consumed = 0;
    EXPECT_EQ(Parse("F0 01 02 03 04", &consumed), RTP_MIDI_ERR_NO_ROOM);
    EXPECT_EQ(consumed, 3u);  // a 4-byte pool holds F0 01 02; 03 finds no room
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
