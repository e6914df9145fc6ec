#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"

#include <gtest/gtest.h>

namespace {

std::string written(int (*write)(uint8_t*, size_t))
{
    uint8_t out[96] = {};
    const int n = write(out, sizeof out);
    return n < 0 ? "error" : bin_to_hex(out, static_cast<size_t>(n));
}

TEST(SessionPackets, VeltraneInvitationAndAnswer)
{
    EXPECT_EQ(written([](uint8_t* o, size_t n) {
                  return rtp_midi_ctrl_WriteVeltrane(o, n, RTP_MIDI_CMD_YI, 10);
              }),
              hex("FFFF 'YI' 00000000 00000000 00000000 0000000A"));
    EXPECT_EQ(written([](uint8_t* o, size_t n) {
                  return rtp_midi_ctrl_WriteVeltrane(o, n, RTP_MIDI_CMD_YO, 0);
              }),
              hex("FFFF 'YO' 00000000 00000000 00000000 00000000"));
}

TEST(SessionPackets, AcceptByeClockAndFeedback)
{
    EXPECT_EQ(written([](uint8_t* o, size_t n) {
                  return rtp_midi_ctrl_WriteOk(o, n, 0x11223344, 0xCAFE0001, "session");
              }),
              hex("FFFF 'OK' 00000002 11223344 CAFE0001 'session' 00"));
    EXPECT_EQ(written([](uint8_t* o, size_t n) { return rtp_midi_ctrl_WriteBy(o, n, 0xCAFE0001); }),
              hex("FFFF 'BY' 00000002 00000000 CAFE0001"));
    EXPECT_EQ(written([](uint8_t* o, size_t n) {
                  rtp_midi_clock clock;
                  clock.ssrc = 0xCAFE0001;
                  clock.count = 1;
                  clock.timestamps[0] = 0x1000;
                  clock.timestamps[1] = 0x2000;
                  return rtp_midi_ctrl_WriteCk(o, n, clock);
              }),
              hex("FFFF 'CK' CAFE0001 [01 000000] [00000000 00001000] [00000000 00002000] "
                  "[00000000 00000000]"));
    EXPECT_EQ(written([](uint8_t* o, size_t n) { return rtp_midi_ctrl_WriteRs(o, n, 0xCAFE0001, 0x1234); }),
              hex("FFFF 'RS' CAFE0001 1234 0000"));
}

TEST(SessionPackets, ReadInvitationNeedsSixteenBytes)
{
    const auto in = hex_to_bin("FFFF 'IN' 00000002 0000BEEF 12345678 'peer' 00");
    rtp_midi_invitation invitation;
    ASSERT_EQ(rtp_midi_ctrl_ReadInvitation(in.data(), in.size(), &invitation), 0);
    EXPECT_EQ(invitation.token, 0xBEEFu);
    EXPECT_EQ(invitation.ssrc, 0x12345678u);
    EXPECT_EQ(rtp_midi_ctrl_ReadInvitation(in.data(), 15, &invitation), RTP_MIDI_ERR_SHORT);
}

TEST(SessionPackets, ClockPacketMustBeExactly36Bytes)
{
    auto ck = hex_to_bin("FFFF 'CK' 01020304 [02 000000] [00000000 00000001] [00000000 00000002] "
                         "[00000000 00000003]");
    rtp_midi_clock clock;
    ASSERT_EQ(rtp_midi_ctrl_ReadCk(ck.data(), ck.size(), &clock), 0);
    EXPECT_EQ(clock.count, 2);
    EXPECT_EQ(clock.timestamps[2], 3u);
    EXPECT_NE(rtp_midi_ctrl_ReadCk(ck.data(), 35, &clock), 0);
    ck.push_back(0);
    EXPECT_NE(rtp_midi_ctrl_ReadCk(ck.data(), ck.size(), &clock), 0);
}

struct ClockCase {
    const char* name;
    std::string received;
    std::string answer;  // empty: no answer
    uint32_t sample;
};

class ClockExchange : public testing::TestWithParam<ClockCase> {};

// The peer below counts in 64 bits; this side's clock reads 0x30000000.
TEST_P(ClockExchange, EchoesThePeersTimestampsWhole)
{
    const auto bytes = hex_to_bin(GetParam().received);
    rtp_midi_clock clock;
    ASSERT_EQ(rtp_midi_ctrl_ReadCk(bytes.data(), bytes.size(), &clock), 0);
    rtp_midi_clock_step step;
    ASSERT_TRUE(rtp_midi_clock_Step(clock, 0xCAFE0001, 0x30000000, &step));
    EXPECT_EQ(step.sample, GetParam().sample);
    ASSERT_EQ(step.answer_due, !GetParam().answer.empty());
    if (step.answer_due) {
        uint8_t out[RTP_MIDI_CK_BYTES];
        ASSERT_EQ(rtp_midi_ctrl_WriteCk(out, sizeof out, step.answer), 36);
        EXPECT_EQ(bin_to_hex(out, sizeof out), hex(GetParam().answer));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ClockExchange,
    testing::Values(
        ClockCase{"PeerStarts",
                  "FFFF 'CK' 11223344 [00 000000] [0001D2C3 23456789] [00000000 00000000] [00000000 00000000]",
                  "FFFF 'CK' CAFE0001 [01 000000] [0001D2C3 23456789] [00000000 30000000] [00000000 00000000]",
                  0x30000000u - 0x23456789u},
        ClockCase{"PeerAnswersOurs",
                  "FFFF 'CK' 11223344 [01 000000] [00000000 2FFFFF00] [0001D2C3 F0000000] [00000000 00000000]",
                  "FFFF 'CK' CAFE0001 [02 000000] [00000000 2FFFFF00] [0001D2C3 F0000000] [00000000 30000000]",
                  0x40000000u},  // across the 32-bit wrap of the peer's low half
        ClockCase{"PeerCloses",
                  "FFFF 'CK' 11223344 [02 000000] [00000000 2FFFFE00] [00000000 2FFFFF00] [FFFFFFFF 2FFFFF80]",
                  "", 0x80}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(ClockExchangeErrors, CountAboveTwoIsIgnored)
{
    const auto bytes = hex_to_bin("FFFF 'CK' 11223344 [03 000000] [00000000 00000001] "
                                  "[00000000 00000002] [00000000 00000003]");
    rtp_midi_clock clock;
    ASSERT_EQ(rtp_midi_ctrl_ReadCk(bytes.data(), bytes.size(), &clock), 0);
    rtp_midi_clock_step step;
    EXPECT_FALSE(rtp_midi_clock_Step(clock, 0xCAFE0001, 0x30000000, &step));
    EXPECT_FALSE(step.answer_due);
}

// ---- RTP-MIDI payload headers -----------------------------------------------------------------

const std::string kRtpHeader = "80 61 0001 00000000 CAFE0001 ";

TEST(PayloadHeader, ShortAndLongForms)
{
    uint8_t out[2];
    ASSERT_EQ(rtp_midi_WritePayloadHeader(out, false, false, true, false, 4), 1u);
    EXPECT_EQ(bin_to_hex(out, 1), "24");
    ASSERT_EQ(rtp_midi_WritePayloadHeader(out, true, true, true, true, 0x123), 2u);
    EXPECT_EQ(bin_to_hex(out, 2), "F1 23");
}

struct FrameCase {
    const char* name;
    std::string packet;
    int result;
    uint16_t len;
};

class PayloadFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(PayloadFrame, ChecksEveryLengthBeforeReading)
{
    const auto bytes = hex_to_bin(GetParam().packet);
    rtp_midi_payload_frame frame;
    EXPECT_EQ(rtp_midi_member_MakePayloadFrame(bytes.data(), bytes.size(), &frame),
              GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(frame.len, GetParam().len);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, PayloadFrame,
    testing::Values(
        FrameCase{"NoteOn", kRtpHeader + "24 00 90 40 7F", 0, 4},
        FrameCase{"LongHeader", kRtpHeader + "A0 10 " + "00 90 40 7F 00 90 41 7F 00 90 42 7F 00 90 43 7F", 0, 16},
        FrameCase{"HeaderOnly", kRtpHeader, RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"ShorterThanRtp", "80 61 0001", RTP_MIDI_ERR_SHORT, 0},
        FrameCase{"LenBeyondPacket", kRtpHeader + "25 00 90 40 7F", RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"LongHeaderCut", kRtpHeader + "A0", RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"EmptyJournal", kRtpHeader + "60 [00 0001]", 0, 0},
        FrameCase{"JournalTooShort", kRtpHeader + "60 [00 00]", RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"SystemJournalLengthTwoWithChapter", kRtpHeader + "60 [40 0001] [40 02]",
                  RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"SystemJournalBeyondPacket", kRtpHeader + "60 [40 0001] [40 09] 00",
                  RTP_MIDI_ERR_DISCARDED, 0},
        FrameCase{"ChannelJournalCut", kRtpHeader + "60 [20 0001] 00 00", RTP_MIDI_ERR_DISCARDED, 0}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// ---- Session manager decisions ------------------------------------------------------------------

class ControlPackets : public testing::Test {
protected:
    void SetUp() override
    {
        slot.state = RTP_MIDI_SES_LISTENING;
        std::snprintf(slot.name, sizeof slot.name, "session");
        slot.has_expected = true;
        slot.expected = netc_ipv4(10, 0, 0, 2, 5004);
    }

    rtp_midi_ses_decision Receive(const std::string& fixture, const netc_endpoint& from,
                                  bool on_data = false)
    {
        const auto bytes = hex_to_bin(fixture);
        rtp_midi_ses_decision decision;
        rtp_midi_ses_HandleControl(&slot, on_data, bytes.data(), bytes.size(), from, now,
                                   &decision);
        return decision;
    }

    rtp_midi_ses_peer_state slot;
    uint32_t now = 0xFFFFF000u;  // ticks; the expiry below crosses the wrap
    const netc_endpoint peer_ctrl = netc_ipv4(10, 0, 0, 2, 5004);
    const netc_endpoint peer_data = netc_ipv4(10, 0, 0, 2, 5005);
    const netc_endpoint stranger = netc_ipv4(10, 0, 0, 9, 5004);
};

TEST_F(ControlPackets, AppleInvitationStartsOnlyOnceBothPortsInvited)
{
    const std::string in = "FFFF 'IN' 00000002 0000BEEF 12345678 'keys' 00";
    rtp_midi_ses_decision first = Receive(in, peer_ctrl);
    EXPECT_EQ(bin_to_hex(first.reply, first.reply_length),
              hex("FFFF 'OK' 00000002 0000BEEF 12345679 'session' 00"));
    EXPECT_FALSE(first.reply_on_data_socket);
    EXPECT_EQ(first.start, RTP_MIDI_SES_START_NONE);
    rtp_midi_ses_decision second = Receive(in, peer_data, true);
    EXPECT_TRUE(second.reply_on_data_socket);
    EXPECT_EQ(second.start, RTP_MIDI_SES_START_APPLE);
    EXPECT_EQ(slot.peer_data.port, 5005);
}

struct HalfCase {
    const char* name;
    bool first_on_data;
    uint32_t gap_ms;
    bool starts;
};

class HalfInvitation : public ControlPackets, public testing::WithParamInterface<HalfCase> {};

TEST_P(HalfInvitation, WaitsForTheOtherHalfOnlyForAWhile)
{
    const std::string in = "FFFF 'IN' 00000002 0000BEEF 12345678 'keys' 00";
    const bool first_on_data = GetParam().first_on_data;
    EXPECT_EQ(Receive(in, first_on_data ? peer_data : peer_ctrl, first_on_data).start,
              RTP_MIDI_SES_START_NONE);
    now += GetParam().gap_ms;
    rtp_midi_ses_decision second = Receive(in, first_on_data ? peer_ctrl : peer_data, !first_on_data);
    EXPECT_GT(second.reply_length, 0u);  // answered either way
    EXPECT_EQ(second.start, GetParam().starts ? RTP_MIDI_SES_START_APPLE : RTP_MIDI_SES_START_NONE);
    if (!GetParam().starts) {
        // The half just answered is pending now; the other port's next invitation completes it.
        now += 100;
        EXPECT_EQ(Receive(in, first_on_data ? peer_data : peer_ctrl, first_on_data).start,
                  RTP_MIDI_SES_START_APPLE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, HalfInvitation,
    testing::Values(HalfCase{"ControlThenData", false, 5, true},
                    HalfCase{"DataThenControl", true, 5, true},
                    HalfCase{"AtTheLimit", true, RTP_MIDI_SES_HALF_INVITATION_MS, true},
                    HalfCase{"DataHalfExpired", true, RTP_MIDI_SES_HALF_INVITATION_MS + 1, false},
                    HalfCase{"ControlHalfExpired", false, 3600000, false}),
    [](const testing::TestParamInfo<HalfCase>& info) { return info.param.name; });

TEST_F(ControlPackets, InvitationsFromOtherHostsAreIgnored)
{
    EXPECT_EQ(Receive("FFFF 'IN' 00000002 0000BEEF 12345678 'x' 00", stranger).reply_length, 0u);
    EXPECT_EQ(Receive("FFFF 'YI' 00000000 00000000 00000000 00000019", stranger).start,
              RTP_MIDI_SES_START_NONE);
    EXPECT_EQ(slot.in_flags, 0);
}

TEST_F(ControlPackets, ShortInvitationIsDropped)
{
    EXPECT_EQ(Receive("FFFF 'IN' 00000002 0000BEEF 1234", peer_ctrl).reply_length, 0u);
}

TEST_F(ControlPackets, VeltraneInvitationAnswersAndCarriesTheDelay)
{
    rtp_midi_ses_decision d = Receive("FFFF 'YI' 00000000 00000000 00000000 00000019", peer_ctrl);
    EXPECT_EQ(bin_to_hex(d.reply, d.reply_length),
              hex("FFFF 'YO' 00000000 00000000 00000000 00000000"));
    EXPECT_EQ(d.start, RTP_MIDI_SES_START_VELTRANE);
    EXPECT_EQ(d.delay_ms, 25u);
    EXPECT_EQ(slot.peer_data.port, 5005);
}

TEST_F(ControlPackets, PeerDelayIsClamped)
{
    EXPECT_EQ(Receive("FFFF 'YI' 00000000 00000000 00000000 FFFFFFFF", peer_ctrl).delay_ms,
              RTP_MIDI_SES_MAX_DELAY_MS);
}

TEST_F(ControlPackets, AnswerCountsOnlyFromTheInvitedEndpoint)
{
    const std::string yo = "FFFF 'YO' 00000000 00000000 00000000 00000000";
    EXPECT_EQ(Receive(yo, peer_ctrl).start, RTP_MIDI_SES_START_NONE);  // nothing invited
    slot.inviting = true;
    slot.invited = peer_ctrl;
    slot.invite_value = 10;
    EXPECT_EQ(Receive(yo, stranger).start, RTP_MIDI_SES_START_NONE);
    EXPECT_EQ(Receive(yo, peer_data).start, RTP_MIDI_SES_START_NONE);  // wrong port
    rtp_midi_ses_decision d = Receive(yo, peer_ctrl);
    EXPECT_EQ(d.start, RTP_MIDI_SES_START_VELTRANE);
    EXPECT_EQ(d.delay_ms, 10u);
}

struct TransitionCase {
    int from;
    int event;
    int to;
};

class SlotStateTable : public testing::TestWithParam<TransitionCase> {};

TEST_P(SlotStateTable, AllowsOnlyDeclaredTransitions)
{
    EXPECT_EQ(rtp_midi_ses_NextState(GetParam().from, GetParam().event), GetParam().to)
        << rtp_midi_ses_StateName(GetParam().from);
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, SlotStateTable,
    testing::Values(TransitionCase{RTP_MIDI_SES_FREE, RTP_MIDI_SES_EV_INIT, RTP_MIDI_SES_LISTENING},
                    TransitionCase{RTP_MIDI_SES_LISTENING, RTP_MIDI_SES_EV_START_FAILED,
                                   RTP_MIDI_SES_LISTENING},
                    TransitionCase{RTP_MIDI_SES_CONNECTED, RTP_MIDI_SES_EV_CLOSE,
                                   RTP_MIDI_SES_LISTENING},
                    TransitionCase{RTP_MIDI_SES_FREE, RTP_MIDI_SES_EV_CLOSE, -1},
                    TransitionCase{RTP_MIDI_SES_CONNECTED, RTP_MIDI_SES_EV_START_OK, -1}));

}  // namespace
