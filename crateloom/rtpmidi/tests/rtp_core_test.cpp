#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"
#include "crateloom/rtpmidi/tests/udp_peer.h"

#include <gtest/gtest.h>

#include <vector>

namespace rtp_core_test {
namespace {

// Each side's RTCP port is one below its RTP port.
constexpr uint16_t kLocalRtp = 26005;
constexpr uint16_t kLocalRtcp = 26004;
constexpr uint16_t kPeerRtp = 27005;
constexpr uint16_t kPeerRtcp = 27004;

// Counts the packets the core passes to its unknown-packet callbacks; SetUp sets it back to zero.
int unknown_calls = 0;
void count_unknown(int, const uint8_t*, size_t, const netc_endpoint*)
{
    ++unknown_calls;
}

// A core session on loopback with one member: a plain UDP peer on 127.0.0.2.
class Core : public testing::Test {
protected:
    void SetUp() override
    {
        // The network module comes up before the core, and the mailbox exists before the session
        // that is given it. TearDown deletes the mailbox last, once nothing is left that could
        // post to it.
        ASSERT_EQ(netc_initModule(), 0);
        ASSERT_EQ(rtp_InitModule(), 0);
        ASSERT_EQ(rtp_md_create_mailbox(&mailbox), 0);
        rtp_session_request request;
        request.mailbox = mailbox;
        request.local.family = NETC_FAMILY_IPV4;
        request.local_rtp_port = kLocalRtp;
        request.local_rtcp_port = kLocalRtcp;
        request.payload_type = 97;
        request.clock_rate = 32000;
        request.ssrc = kOwnSsrc;
        request.unknown_rtp = count_unknown;
        request.unknown_rtcp = count_unknown;
        session = rtp_CreateSession(&request, nullptr);
        ASSERT_GE(session, 0);
        rtp_peer_address peer;
        peer.address = netc_ipv4(127, 0, 0, 2, 0);
        peer.rtp_port = kPeerRtp;
        peer.rtcp_port = kPeerRtcp;
        member = rtp_AddMember(session, &peer, false);
        // The first member of a session gets id 1, not 0.
        ASSERT_EQ(member, 1);
        unknown_calls = 0;
    }

    void TearDown() override
    {
        rtp_EndModule();
        netc_endModule();
        rtp_md_delete_mailbox(mailbox);
    }

    // Builds a 13-byte packet, a 12-byte header and one payload byte, and processes it as if it
    // came from the member's RTP port; no socket or timing is involved. The number is stored high
    // byte first: 5102 is 0x13EE, so bytes 2 and 3 are 13 and EE. The timestamp stays zero.
    int Rtp(uint16_t seq, uint32_t ssrc = 0x11111111)
    {
        uint8_t packet[13] = {0x80, 97};
        packet[2] = static_cast<uint8_t>(seq >> 8);
        packet[3] = static_cast<uint8_t>(seq);
        packet[8] = static_cast<uint8_t>(ssrc >> 24);
        packet[9] = static_cast<uint8_t>(ssrc >> 16);
        packet[10] = static_cast<uint8_t>(ssrc >> 8);
        packet[11] = static_cast<uint8_t>(ssrc);
        packet[12] = 0x20;
        rtp_recv_record record;
        return rtp_ProcessRtp(session, packet, sizeof packet, &peer_rtp, &record);
    }

    // The last argument is the room in the array, and the result is how many records were filled
    // in, so 1 means the member was found.
    rtp_member Info()
    {
        rtp_member info;
        EXPECT_EQ(rtp_GetMemberInfo(session, member, &info, 1), 1);
        return info;
    }

    static constexpr uint32_t kOwnSsrc = 0xCAFE0001;
    rtp_md_mailbox* mailbox = nullptr;
    int session = -1;
    int member = -1;
    const netc_endpoint peer_rtp = netc_ipv4(127, 0, 0, 2, kPeerRtp);
    const netc_endpoint peer_rtcp = netc_ipv4(127, 0, 0, 2, kPeerRtcp);
};

// seqs and results run in parallel: results[i] is what the core answers to seqs[i], so both need
// the same length.
struct SequenceCase {
    const char* name;
    std::vector<uint16_t> seqs;
    std::vector<int> results;
};

// Joins the core fixture to the table, so each case starts with a member that has not yet received
// anything.
class Sequence : public Core, public testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequence, FollowsProbationJumpsAndWrap)
{
    std::vector<int> results;
    for (uint16_t seq : GetParam().seqs) {
        results.push_back(Rtp(seq));
    }
    EXPECT_EQ(results, GetParam().results);
}

constexpr int W = RTP_WARN_SEQUENCE;

// In the jump case 5102 comes 5000 after 102 and gets a warning, but the core remembers it: 5103
// follows in order and is accepted as the new position. In the last case a second 101 still
// returns 0, so dropping repeats is left to the layer above.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sequence,
    testing::Values(SequenceCase{"NewPeerNeedsTwoInOrder", {100, 101}, {W, 0}},
                    SequenceCase{"ProbationRestartsOnAGap", {100, 102, 103}, {W, W, 0}},
                    SequenceCase{"JumpIsConfirmedByTheNextInOrder", {100, 101, 102, 5102, 5103},
                                 {W, 0, 0, W, 0}},
                    SequenceCase{"WrapIsCounted", {65534, 65535, 0, 1}, {W, 0, 0, 0}},
                    SequenceCase{"LateOrRepeatedIsAccepted", {100, 101, 102, 101}, {W, 0, 0, 0}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST_F(Core, WrapExtendsTheHighestSequenceNumber)
{
    for (uint16_t seq : {65534, 65535, 0, 1}) {
        Rtp(seq);
    }
    const rtp_member info = Info();
    // cycles holds 65536 for each wrap rather than a count of wraps. It can therefore be added to
    // max_seq directly: one wrap and a highest number of 1 give 65537.
    EXPECT_EQ(info.cycles + info.max_seq, 65536u + 1u);
    EXPECT_EQ(info.state, RTP_MEMBER_VALID);
}

TEST_F(Core, RefusesOwnAddressesAsMembers)
{
    rtp_peer_address peer;
    peer.address = netc_ipv4(127, 0, 0, 1, 0);
    peer.rtp_port = 9001;
    peer.rtcp_port = 9000;
    EXPECT_EQ(rtp_AddMember(session, &peer, false), RTP_ERR_ARGUMENT);
}

TEST_F(Core, StrangersAndForeignPacketsAreTurnedAway)
{
    uint8_t packet[13] = {0x80, 97, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4, 0x20};
    rtp_recv_record record;
    // Differs from the member in the address alone, the port being the same, so the refusal rests
    // on the address.
    const netc_endpoint stranger = netc_ipv4(127, 0, 0, 3, kPeerRtp);
    EXPECT_EQ(rtp_ProcessRtp(session, packet, sizeof packet, &stranger, &record), RTP_ERR_NOT_MEMBER);
    // A clock packet from the right peer. It opens with FFFF, which is not an RTP version 2
    // header, so the core hands it to unknown_rtp; the session layer gets its own protocol's
    // packets by this way.
    const auto clock = hex_to_bin("FFFF 'CK' 01020304 [00 000000] 0000000000000001 "
                                  "0000000000000000 0000000000000000");
    EXPECT_EQ(rtp_ProcessRtp(session, clock.data(), clock.size(), &peer_rtp, &record),
              RTP_ERR_UNKNOWN_PACKET);
    // One call for two refused packets: the stranger was turned away before its packet could reach
    // the callback.
    EXPECT_EQ(unknown_calls, 1);
}

TEST_F(Core, OwnSsrcFromAPeerChangesOurs)
{
    // Two sources with one SSRC could not be told apart. The core refuses the packet and gives its
    // own session a new SSRC, so code that has kept the old value must ask again.
    EXPECT_EQ(Rtp(1, kOwnSsrc), RTP_ERR_OWN_SSRC);
    uint32_t ssrc = 0;
    ASSERT_EQ(rtp_GetOwnSsrc(session, &ssrc), 0);
    EXPECT_NE(ssrc, kOwnSsrc);
}

TEST_F(Core, SessionThatNeverSentReportsAsReceiver)
{
    UdpPeer peer("127.0.0.2", kPeerRtcp);
    ASSERT_EQ(rtp_SendRTCP(session, nullptr, 0), 0);
    auto report = peer.Receive();
    ASSERT_TRUE(report);
    // Version 2 with no report blocks, type 201 (receiver report), and a length of one 32-bit word
    // after the first. These 8 bytes are the whole report, so the type of the next packet in the
    // compound is at byte 9.
    EXPECT_EQ(bin_to_hex(report->bytes.data(), 8), hex("80 C9 0001 CAFE0001"));
    EXPECT_EQ(report->bytes[9], 202);  // SDES follows

    UdpPeer data("127.0.0.2", kPeerRtp);
    uint8_t packet[13] = {};
    // The caller fills in the payload from byte 12 on; the core writes the header in front of it,
    // as the checks on the sent bytes show.
    packet[12] = 0x20;
    rtp_send_record send;
    send.packet = packet;
    send.length = sizeof packet;
    send.timestamp = 0x01020304;
    ASSERT_EQ(rtp_SendData(session, &send), 0);
    auto sent = data.Receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(bin_to_hex(sent->bytes.data(), 2), "80 61");
    // Starts at byte 4 because bytes 2 and 3 hold the sequence number, whose first value the test
    // does not know.
    EXPECT_EQ(bin_to_hex(sent->bytes.data() + 4, 8), hex("01020304 CAFE0001"));
    Rtp(7);
    Rtp(8);  // the member is valid now, so a report block follows
    ASSERT_EQ(rtp_SendRTCP(session, nullptr, 0), 0);
    report = peer.Receive();
    ASSERT_TRUE(report);
    // Having sent data, the session now reports as a sender, type 200, with one report block.
    // Length 0x0C is 12 words after the first, 52 bytes in all: 8 of header, 20 of sender
    // information and 24 for the block, which therefore starts at byte 28 with the member's SSRC.
    EXPECT_EQ(bin_to_hex(report->bytes.data(), 8), hex("81 C8 000C CAFE0001"));
    EXPECT_EQ(bin_to_hex(report->bytes.data() + 20, 8), hex("00000001 0000000D"));  // 1 packet, 13 octets
    EXPECT_EQ(bin_to_hex(report->bytes.data() + 28, 4), hex("11111111"));
}

TEST_F(Core, PeerReportOnThisSideIsStored)
{
    // Ties SSRC 11111111 to the member before a report arrives under it.
    Rtp(1);
    // RR from the peer with one block about us: 6.25 % lost (fraction 16), highest seq 0x10020.
    const auto rr = hex_to_bin("81 C9 0007 11111111 [CAFE0001 10 000003 00010020 00000004 "
                               "00000000 00000000]");
    int member_id = 0;
    EXPECT_EQ(rtp_ProcessRtcp(session, rr.data(), rr.size(), &peer_rtcp, nullptr, 0, &member_id), 0);
    EXPECT_EQ(member_id, member);
    const rtp_member info = Info();
    EXPECT_TRUE(info.peer_report_valid);
    // 16/256 is 6.25 %, and the stored percentage is rounded up, so even a small loss does not
    // read as zero.
    EXPECT_EQ(info.peer_loss_percent, 7u);
    EXPECT_EQ(info.peer_extended_max_seq, 0x10020u);
    EXPECT_EQ(info.peer_cumulative_loss, 3);
}

TEST_F(Core, ReportWithMoreBlocksThanBytesIsRefused)
{
    // 0x82 announces two blocks, which would take 8 + 2 * 24 = 56 bytes, but the packet has 32. It
    // has to be refused before the first, complete block is stored.
    const auto rr = hex_to_bin("82 C9 0007 11111111 [CAFE0001 10 000003 00010020 00000004 "
                               "00000000 00000000]");
    EXPECT_EQ(rtp_ProcessRtcp(session, rr.data(), rr.size(), &peer_rtcp, nullptr, 0, nullptr),
              RTP_ERR_UNKNOWN_PACKET);
    EXPECT_FALSE(Info().peer_report_valid);
}

TEST_F(Core, ByeReturnsTheMemberToWaiting)
{
    Rtp(1);
    Rtp(2);
    // A compound packet: an empty receiver report, then BYE (type 203) for one source.
    const auto bye = hex_to_bin("80 C9 0001 11111111 81 CB 0001 11111111");
    EXPECT_EQ(rtp_ProcessRtcp(session, bye.data(), bye.size(), &peer_rtcp, nullptr, 0, nullptr), 0);
    // The member itself stays in the session. It is back in its first state with no SSRC, so the
    // peer can return under a new one.
    EXPECT_EQ(Info().state, RTP_MEMBER_ADDED);
    EXPECT_EQ(Info().ssrc, 0u);
}

TEST_F(Core, AutomaticPortPairsWrapAround)
{
    rtp_session_request request;
    request.mailbox = mailbox;
    request.local.family = NETC_FAMILY_IPV4;
    // No ports are set in the request, which asks the core to choose a pair; actual tells which it
    // took.
    request.payload_type = 97;
    request.clock_rate = 10000;
    std::vector<uint16_t> ports;
    // 250 pairs, 5004 to 5502 in steps of two, and one more to see the wrap. Each session is
    // deleted before the next is made and the number still moves on, so the core continues after
    // the last pair given instead of taking the lowest free one.
    for (int i = 0; i < 251; ++i) {
        rtp_session_request actual;
        const int id = rtp_CreateSession(&request, &actual);
        ASSERT_GE(id, 0);
        ports.push_back(actual.local_rtp_port);
        ASSERT_EQ(rtp_DeleteSession(id), 0);
    }
    EXPECT_EQ(ports.front(), 5004);
    EXPECT_EQ(ports[249], 5502);
    EXPECT_EQ(ports[250], 5004);
}

}  // namespace
}  // namespace rtp_core_test
