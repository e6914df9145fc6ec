// RTP and RTCP core: up to four RTP sessions, each with a UDP socket pair, up to three members
// with RFC 3550 receive statistics, sender and receiver reports, SDES CNAME and BYE, and two
// periodic timers. Payload-agnostic: datagrams that are not RTP/RTCP version 2 go to the
// unknown-packet handlers that the session's owner supplies. Socket and timer activity arrive as
// event messages in the owner's mailbox.
#pragma once

#include "crateloom/rtpmidi/rtp_event.h"
#include "crateloom/rtpmidi/rtp_netc.h"

#include <cstddef>
#include <cstdint>

inline constexpr int RTP_MAX_SESSIONS = 4;
inline constexpr int RTP_MAX_MEMBERS = 3;
inline constexpr int RTP_SOCKET_RING = 32;  // event messages per socket
inline constexpr int RTP_TIMER_RING = 4;
inline constexpr size_t RTP_HEADER_BYTES = 12;
inline constexpr size_t RTP_RTCP_BUFFER = 1200;
inline constexpr int32_t RTP_EVENT_RTP = 1;   // datagram on the RTP socket
inline constexpr int32_t RTP_EVENT_RTCP = 2;  // datagram on the RTCP socket

// Handler for datagrams that are not RTP (or RTCP) version 2: (session, bytes, length, sender).
using rtp_unknown_fn = void (*)(int session, const uint8_t* bytes, size_t length,
                                const netc_endpoint* from);

enum rtp_member_state : int {
    RTP_MEMBER_UNUSED = 0,
    RTP_MEMBER_ADDED_TCP = 1,
    RTP_MEMBER_ADDED = 2,      // waiting for its first packet
    RTP_MEMBER_NEW_SOURCE = 3, // seen by RTCP
    RTP_MEMBER_PROBATION = 4,
    RTP_MEMBER_VALID = 5,
};

struct rtp_member {
    int state = RTP_MEMBER_UNUSED;
    int probation = 0;
    uint32_t jitter = 0;  // scaled by 16
    uint32_t received = 0;
    uint32_t received_octets = 0;
    uint16_t max_seq = 0;
    uint32_t cycles = 0;
    uint32_t bad_seq = 0;
    uint32_t base_seq = 0;
    int id = 0;
    uint32_t ssrc = 0;
    netc_endpoint rtp_ep;
    netc_endpoint rtcp_ep;
    char cname[64] = {};
    // Last sender report of the member.
    uint32_t sr_ntp_seconds = 0;
    uint32_t sr_ntp_fraction = 0;
    uint32_t sr_rtp_timestamp = 0;
    uint32_t sr_packets = 0;
    uint32_t sr_octets = 0;
    bool sr_valid = false;
    uint32_t sr_arrival_ms = 0;
    // What the member reported about this side.
    uint32_t peer_loss_percent = 0;
    int32_t peer_cumulative_loss = 0;
    uint32_t peer_extended_max_seq = 0;
    uint32_t peer_jitter = 0;
    uint32_t peer_lsr = 0;
    uint32_t peer_dlsr = 0;
    bool peer_report_valid = false;
    // This side's report on the member.
    uint32_t own_loss_percent = 0;
    int32_t own_cumulative_loss = 0;
    uint32_t own_fraction_word = 0;
    bool own_report_valid = false;
    uint32_t expected_prior = 0;
    uint32_t received_prior = 0;
    uint32_t last_arrival = 0;
    uint32_t last_timestamp = 0;
    bool have_transit = false;
};

struct rtp_session_request {
    rtp_md_mailbox* mailbox = nullptr;
    int transport = 0;  // 0 = UDP, the only transport
    netc_endpoint local;  // address; ports below
    uint16_t local_rtp_port = 0;
    uint16_t local_rtcp_port = 0;
    uint8_t payload_type = 0;
    uint32_t clock_rate = 0;
    uint32_t ssrc = 0;  // 0 = draw one
    rtp_unknown_fn unknown_rtp = nullptr;
    rtp_unknown_fn unknown_rtcp = nullptr;
    // Open sockets that the caller lends to the session instead of ports to bind, both or
    // neither (-1). The session sends from them at once and reads them from
    // rtp_ReadLentSockets on; when it ends it stops reading them and leaves them open, to their
    // owner, with whatever arrived since.
    int lent_rtp_sock = -1;
    int lent_rtcp_sock = -1;
};

struct rtp_peer_address {
    netc_endpoint address;  // port unused
    uint16_t rtp_port = 0;
    uint16_t rtcp_port = 0;
};

// RTP header (RFC 3550), all fields big-endian; this stack sends no CSRCs and no extension:
//  0                   1                   2                   3
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |V=2|P|X|  CC   |M|     PT      |       sequence number         |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |                           timestamp                           |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |                             SSRC                              |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
struct rtp_recv_record {
    uint8_t padding = 0;
    uint8_t marker = 0;
    const uint8_t* packet = nullptr;  // the whole RTP packet; payload 12 bytes in
    uint32_t length = 0;
    uint32_t timestamp = 0;
    uint16_t seq = 0;
    uint32_t ssrc = 0;
    int32_t member_id = 0;
};

struct rtp_send_record {
    uint8_t padding = 0;
    uint8_t marker = 0;
    uint8_t* packet = nullptr;  // first 12 bytes are filled here
    size_t length = 0;
    uint32_t timestamp = 0;
    uint16_t seq_used = 0;
};

// RTCP sender report (PT 200); a receiver report (PT 201) has only the first two words before
// its report blocks. RC counts the blocks; length is in 32-bit words minus one.
//  0                   1                   2                   3
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |V=2|P|    RC   |   PT=SR=200   |             length            |
// |                         SSRC of sender                        |
// +=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+
// |              NTP timestamp, most significant word             |
// |             NTP timestamp, least significant word             |
// |                         RTP timestamp                         |
// |                     sender's packet count                     |
// |                      sender's octet count                     |
// +=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+
// |                 SSRC_n (source this block is about)           |  report block,
// | fraction lost |       cumulative number of packets lost       |  24 bytes,
// |           extended highest sequence number received           |  RC times
// |                      interarrival jitter                      |
// |                         last SR (LSR)                         |
// |                   delay since last SR (DLSR)                  |
// +=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+
struct rtp_rtcp_packet {
    uint8_t padding = 0;
    uint8_t count = 0;  // count or subtype, 5 bits
    uint8_t type = 0;
    uint32_t length = 0;
    const uint8_t* data = nullptr;
};

int rtp_InitModule();
int rtp_EndModule();

int rtp_CreateSession(const rtp_session_request* request, rtp_session_request* actual);
int rtp_DeleteSession(int index);
int rtp_AddMember(int index, const rtp_peer_address* peer, bool tcp);
int rtp_DeleteMember(int index, int id);
// Copies self (id 0), one member, or self and every member in use (id -1) into `out`.
int rtp_GetMemberInfo(int index, int id, rtp_member* out, int capacity);
int rtp_GetOwnSsrc(int index, uint32_t* out);

int rtp_SendData(int index, rtp_send_record* record);
// Fetches the next datagram of the RTP socket and processes it.
int rtp_RecvData(int index, rtp_recv_record* out);
// Bytes in: the checks and statistics of one received RTP datagram.
int rtp_ProcessRtp(int index, const uint8_t* bytes, size_t length, const netc_endpoint* from,
                   rtp_recv_record* out);

int rtp_SendRTCP(int index, const rtp_rtcp_packet* extra, int count);
int rtp_RecvRTCP(int index, rtp_rtcp_packet* out, int capacity, int* member_id);
int rtp_ProcessRtcp(int index, const uint8_t* bytes, size_t length, const netc_endpoint* from,
                    rtp_rtcp_packet* out, int capacity, int* member_id);

int rtp_GetCurrentTimestamp(int index, uint32_t* out);
int rtp_GetSocket(int index, int* rtp_sock, int* rtcp_sock);
// Starts reading the lent sockets; what waits in them is read first.
int rtp_ReadLentSockets(int index);
int rtp_StartPeriodicTimer(int index, int32_t event_index, uint32_t interval_ms);
int rtp_StopPeriodicTimer(int index, int timer_id);
int rtp_ConnectingTCP(int index);

// Sends raw bytes (session control packets of the layers above) from a session socket.
int rtp_SendRawFrom(int index, bool rtcp_socket, const uint8_t* bytes, size_t length,
                    const netc_endpoint* to);

// True when the address is the loopback or one of the first five interfaces' addresses.
bool rtp_IsOwnAddress(const netc_endpoint& address);
