// RTP and RTCP datagrams from the network through the core's checks and statistics, on a session
// with one member (the keyboard), from the member and from a stranger. What an RTCP packet hands
// out lies inside the datagram.

#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "fuzz/fuzz_input.h"

using crateloom::fuzz::FUZZ_INPUT;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ_CHECK(netc_initModule() == 0);
    FUZZ_CHECK(rtp_InitModule() == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static rtp_md_mailbox* mailbox = [] {
        rtp_md_mailbox* created = nullptr;
        FUZZ_CHECK(rtp_md_create_mailbox(&created) == 0);
        return created;
    }();
    // A fresh session for every input, without sockets: the datagrams come from the input.
    rtp_session_request request;
    request.mailbox = mailbox;
    request.local.family = NETC_FAMILY_IPV4;
    request.payload_type = 97;
    request.clock_rate = 32000;
    request.ssrc = 0xCAFE0001;
    const int session = rtp_CreateSession(&request, nullptr);
    FUZZ_CHECK(session >= 0);
    rtp_peer_address peer;
    peer.address = netc_ipv4(127, 0, 0, 2, 0);
    peer.rtp_port = 5005;
    peer.rtcp_port = 5004;
    FUZZ_CHECK(rtp_AddMember(session, &peer, false) >= 1);
    const netc_endpoint memberRtp = netc_ipv4(127, 0, 0, 2, 5005);
    const netc_endpoint memberRtcp = netc_ipv4(127, 0, 0, 2, 5004);
    const netc_endpoint stranger = netc_ipv4(127, 0, 0, 9, 5005);

    FUZZ_INPUT input(data, size);
    while (!input.Empty()) {
        const std::uint8_t how = input.Byte();
        const std::span<const std::uint8_t> datagram = input.Piece();
        const bool fromMember = (how & 2) == 0;
        if ((how & 1) == 0) {
            rtp_recv_record record;
            rtp_ProcessRtp(session, datagram.data(), datagram.size(), fromMember ? &memberRtp : &stranger, &record);
        } else {
            rtp_rtcp_packet packets[8];
            int member = -1;
            const int count = rtp_ProcessRtcp(session, datagram.data(), datagram.size(),
                                              fromMember ? &memberRtcp : &stranger, packets, 8, &member);
            for (int i = 0; i < std::min(count, 8); ++i) {
                if (packets[i].data != nullptr) {
                    FUZZ_CHECK(packets[i].data >= datagram.data());
                    FUZZ_CHECK(packets[i].data + packets[i].length <= datagram.data() + datagram.size());
                }
            }
        }
    }
    rtp_DeleteSession(session);
    return 0;
}
