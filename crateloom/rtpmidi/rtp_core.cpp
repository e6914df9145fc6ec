/*
 * Keeps a fixed table of RTP sessions, each with an RTP and an RTCP socket, a list of peers and
 * two periodic timers. Socket and timer callbacks process no packets: they post events to the
 * session's mailbox, and rtp_RecvData or rtp_RecvRTCP then reads one datagram and passes it to
 * rtp_ProcessRtp or rtp_ProcessRtcp. Reception updates the statistics of each member, which
 * build_compound turns into outgoing reports. rtp_InitModule must come before sessions are
 * created. The core lock covers the choice of slots, ports and timers; a session's own lock covers
 * its send counters and report buffer while sending.
 */
#include "crateloom/rtpmidi/rtp_core.h"

#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_util.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kNtpEpochOffset = 0x83AA7E80u;  // 1900-01-01 to 1970-01-01 in seconds
// update_seq takes a forward step below 3000 as loss and a step of up to 99 back as reordering.
// Steps in between are treated as a jump that the next packet has to confirm.
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;
// Packets in unbroken sequence that a new source must deliver before it counts as valid.
constexpr int kMinSequential = 2;
constexpr uint32_t kSeqMod = 1u << 16;
constexpr uint8_t kPtSr = 200;
constexpr uint8_t kPtRr = 201;
constexpr uint8_t kPtSdes = 202;
constexpr uint8_t kPtBye = 203;
constexpr uint8_t kPtApp = 204;
// Shortest datagram each socket can use: an RTP header, and an RTCP header with its SSRC. No
// session packet of either flavour is shorter, so shorter ones are dropped on receipt.
constexpr uint32_t kRtcpMinBytes = 8;

// A slot goes from FREE through CREATING, OPEN and CLOSING back to FREE; a failed creation returns
// straight to FREE. open_session accepts OPEN alone, so a slot being built or torn down is
// invisible to calls that go through it.
enum session_state_t : uint8_t { SESSION_FREE = 0, SESSION_CREATING = 1, SESSION_OPEN = 2,
                                 SESSION_CLOSING = 3 };

// One periodic event source. periodic_timer reads these fields without taking the core lock, so a
// nonzero event_index is the switch that makes interval and next count.
struct rtp_timer {
    std::atomic<int32_t> event_index{0};  // 0 = off
    uint32_t interval = 0;
    uint32_t next = 0;
    uint32_t overflow = 0;
    rtp_event_msg ring[RTP_TIMER_RING];
    std::atomic<unsigned> cursor{0};
};

struct rtp_session;

// Tells the socket callback which session and which socket a datagram belongs to, and holds
// that socket's event ring. The owner reads a socket until it is empty on each of its events, so
// when the ring is full, an event still to come reads the datagram that could not post one. A
// ring shared by both sockets could be full of the other socket's events.
struct socket_tag {
    rtp_session* session = nullptr;
    int32_t event = 0;
    rtp_event_msg ring[RTP_SOCKET_RING];
    std::atomic<unsigned> cursor{0};
};

struct rtp_session {
    std::atomic<uint8_t> state{SESSION_FREE};
    int index = 0;
    uint8_t payload_type = 0;
    rtp_md_mailbox* mailbox = nullptr;
    uint32_t clock_rate = 0;
    uint16_t initial_seq = 0;
    rtp_md_mutex* lock = nullptr;
    uint32_t ssrc = 0;
    netc_endpoint local;
    uint16_t local_rtp_port = 0;
    uint16_t local_rtcp_port = 0;
    char cname[80] = {};
    rtp_member members[RTP_MAX_MEMBERS];
    uint32_t sent_packets = 0;
    uint32_t sent_octets = 0;
    uint16_t last_seq_sent = 0;
    int rtp_sock = -1;
    int rtcp_sock = -1;
    bool lent_sockets = false;
    socket_tag tags[2];
    // Datagram events that could not be posted. rtp_overflow instead counts events that arrive
    // from the RTP socket with a negative value.
    std::atomic<uint32_t> socket_overflow{0};
    std::atomic<uint32_t> rtp_overflow{0};
    rtp_timer timers[2];
    uint8_t rtcp_buffer[RTP_RTCP_BUFFER];
    rtp_unknown_fn unknown_rtp = nullptr;
    rtp_unknown_fn unknown_rtcp = nullptr;
};

struct rtp_module {
    bool started = false;
    uint16_t next_port_udp = 5004;
    uint8_t mac[6] = {};
    rtp_md_mutex* core_lock = nullptr;
    bool enable_timer = false;
    rtp_session sessions[RTP_MAX_SESSIONS];
};

rtp_module g;

// Multi-byte fields go out with the most significant byte first, whatever the byte order of the
// host.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Gives null for an index outside the table or a slot that is not open, which the calling
// functions turn into RTP_ERR_NOT_OPEN.
rtp_session* open_session(int index)
{
    if (index < 0 || index >= RTP_MAX_SESSIONS) {
        return nullptr;
    }
    rtp_session& s = g.sessions[index];
    return s.state.load() == SESSION_OPEN ? &s : nullptr;
}

// Translates the network layer's codes into this layer's; a code without a counterpart becomes -1.
// The receive functions handle NETC_ERR_EMPTY themselves before they come here.
int map_netc(int code)
{
    if (code == NETC_ERR_FAMILY) return RTP_ERR_BUILD;
    if (code == NETC_ERR_ARGUMENT) return RTP_ERR_ARGUMENT;
    if (code == NETC_ERR_NOT_FOUND) return RTP_ERR_NOT_OPEN;
    if (code == NETC_ERR_STATE) return RTP_ERR_ALREADY;
    if (code == NETC_ERR_NO_RESOURCE) return RTP_ERR_NO_RESOURCE;
    return -1;
}

// The user pointer is the tag of the socket that received something. An event is posted and
// nothing is read, so packet processing stays with whoever serves the mailbox.
void socket_callback(int, const netc_event* event, void* user)
{
    auto* tag = static_cast<socket_tag*>(user);
    rtp_session* s = tag->session;
    if (event->kind != NETC_EVENT_DATAGRAM) {
        return;
    }
    // A negative value gives no event: it is counted for the RTP socket and ignored for the RTCP
    // socket.
    if (event->value < 0) {
        if (tag->event == RTP_EVENT_RTP) {
            s->rtp_overflow.fetch_add(1);
        }
        return;
    }
    if (!rtp_event_PostRing(tag->ring, RTP_SOCKET_RING, tag->cursor, s->mailbox, tag->event,
                            s->index, -2)) {
        s->socket_overflow.fetch_add(1);
    }
}

void periodic_timer()
{
    const uint32_t now = rtp_md_get_tick();
    for (rtp_session& s : g.sessions) {
        if (s.state.load() != SESSION_OPEN) {
            continue;
        }
        for (rtp_timer& t : s.timers) {
            const int32_t event = t.event_index.load();
            if (event == 0 || !rtp_md_tick_reached(now, t.next)) {
                continue;
            }
            // The next due time counts from now and not from the old due time, so periods missed
            // by a late call are skipped instead of being posted in a burst. With an interval of
            // 10, a timer due at 100 and served at 135 is next due at 145.
            t.next = now + t.interval;
            if (!rtp_event_PostRing(t.ring, RTP_TIMER_RING, t.cursor, s.mailbox, event, s.index,
                                    -2)) {
                ++t.overflow;
            }
        }
    }
}

bool any_timer_enabled()
{
    for (rtp_session& s : g.sessions) {
        if (s.state.load() != SESSION_OPEN && s.state.load() != SESSION_CREATING) {
            continue;
        }
        for (rtp_timer& t : s.timers) {
            if (t.event_index.load() != 0) {
                return true;
            }
        }
    }
    return false;
}

// Callers hold the core lock. One tick service is shared by all sessions and runs while at least
// one timer is on; enable_timer remembers whether it runs, so it is started or stopped on a change
// and not on repeated calls.
void update_timer_service()
{
    const bool needed = any_timer_enabled();
    if (needed && !g.enable_timer) {
        rtp_md_start_periodic_timer();
    } else if (!needed && g.enable_timer) {
        rtp_md_stop_periodic_timer();
    }
    g.enable_timer = needed;
}

// bad_seq becomes 65537, which no 16-bit number can equal, so no jump is pending. received
// restarts at 0 because rtp_ProcessRtp adds the accepted packet afterwards; with base_seq equal to
// max_seq, one packet is then expected and one received.
void init_seq(rtp_member& m, uint16_t seq)
{
    m.base_seq = seq;
    m.max_seq = seq;
    m.bad_seq = kSeqMod + 1;
    m.cycles = 0;
    m.received = 0;
    m.received_octets = 0;
    m.received_prior = 0;
    m.expected_prior = 0;
}

// RFC 3550 A.1. Returns true when the packet counts as valid.
bool update_seq(rtp_member& m, uint16_t seq)
{
    // Distance modulo 65536, so a step from 65535 to 2 is 3 forward and not a large step back.
    const uint16_t udelta = static_cast<uint16_t>(seq - m.max_seq);
    if (m.probation > 0) {
        if (seq == static_cast<uint16_t>(m.max_seq + 1)) {
            --m.probation;
            m.max_seq = seq;
            if (m.probation == 0) {
                init_seq(m, seq);
                m.state = RTP_MEMBER_VALID;
                return true;
            }
        } else {
            // A gap during probation restarts the run with this packet as its first, so one more
            // packet in sequence is enough.
            m.probation = kMinSequential - 1;
            m.max_seq = seq;
        }
        return false;
    }
    if (udelta < kMaxDropout) {
        // A forward step to a smaller number means the 16-bit counter wrapped. From 65534 to 3 is
        // a step of 5, so cycles grows by 65536 and the extended number keeps rising.
        if (seq < m.max_seq) {
            m.cycles += kSeqMod;
        }
        m.max_seq = seq;
    } else if (udelta <= kSeqMod - kMaxMisorder) {
        // After a large jump the first packet is refused and its successor remembered. If that
        // successor comes, the sender is taken to have restarted and counting begins anew. After a
        // jump from 100 to 40000, packet 40000 is refused, bad_seq is 40001, and packet 40001 is
        // accepted.
        if (seq == m.bad_seq) {
            init_seq(m, seq);
        } else {
            m.bad_seq = (static_cast<uint32_t>(seq) + 1) & (kSeqMod - 1);
            return false;
        }
    }
    // Duplicates and packets up to 99 behind also get here without advancing max_seq. They count
    // as received, which is how the cumulative loss can become negative.
    return true;
}

// The report numbers themselves stay in the member, so readers must check the flags first. Needed
// when the source behind a member changes or leaves, since the old numbers describe another
// stream.
void clear_report_flags(rtp_member& m)
{
    m.sr_valid = false;
    m.peer_report_valid = false;
    m.own_report_valid = false;
}

// Members are recognised by the address and port of the socket concerned, not by SSRC, so a peer
// that changes its SSRC remains the same member. Gives null for a sender that was not added.
rtp_member* find_member(rtp_session& s, const netc_endpoint& from, bool rtcp)
{
    for (rtp_member& m : s.members) {
        if (m.state < RTP_MEMBER_ADDED) {
            continue;
        }
        const netc_endpoint& ep = rtcp ? m.rtcp_ep : m.rtp_ep;
        if (netc_same_address(ep, from) && ep.port == from.port) {
            return &m;
        }
    }
    return nullptr;
}

uint32_t now_ms_wall()
{
    return rtp_md_get_tick();
}

// Turns a loss fraction in 1/256 steps into percent, going through tenths and rounding up. 25
// gives 97 tenths and then 10 percent; 1 gives 3 tenths and then 1 percent, so a small loss does
// not show as zero.
uint32_t percent_of_fraction(uint32_t fraction)
{
    return ((fraction * 1000 >> 8) + 9) / 10;
}

// Writes an RTCP common header; `words` is the packet length in 32-bit words minus one.
void put_header(uint8_t* p, bool padding, uint8_t count, uint8_t type, uint32_t words)
{
    // Protocol version 2 sits in the top two bits. The count has the low five bits, so it can't
    // express more than 31.
    p[0] = static_cast<uint8_t>(0x80 | (padding ? 0x20 : 0) | (count & 0x1F));
    p[1] = type;
    put16(p + 2, words);
}

// Builds the compound report into the session buffer; returns its length or a code.
int build_compound(rtp_session& s, const rtp_rtcp_packet* extra, int count, bool bye,
                   uint32_t bye_ssrc, int* extras_included)
{
    // The session has one report buffer, so callers hold the session lock from here until the
    // result has been sent. Building also ends the loss interval of every reported member, so each
    // build affects the fraction in the next one.
    uint8_t* buf = s.rtcp_buffer;
    size_t pos = 0;
    int blocks = 0;
    // Counted before writing, because the header in front of the blocks carries their number and
    // the total length. Members that have sent no RTP data yet have no statistics and get no
    // block.
    for (const rtp_member& m : s.members) {
        blocks += (m.state == RTP_MEMBER_PROBATION || m.state == RTP_MEMBER_VALID) ? 1 : 0;
    }
    const bool sender = s.sent_packets > 0;
    // A sender report has 28 bytes before its blocks: header, SSRC and 20 bytes of sender
    // information. A receiver report has 8. A sender report with one block is 52 bytes long, so
    // its length field is 52 / 4 - 1 = 12.
    const size_t head = sender ? 28 : 8;
    if (head + 24 * static_cast<size_t>(blocks) > RTP_RTCP_BUFFER) {
        return RTP_ERR_BUILD;
    }
    put_header(buf, false, static_cast<uint8_t>(blocks), sender ? kPtSr : kPtRr,
               static_cast<uint32_t>((head + 24 * blocks) / 4 - 1));
    put32(buf + 4, s.ssrc);
    pos = 8;
    if (sender) {
        rtp_md_systime now{};
        rtp_md_get_systime(&now);
        const uint32_t ms = static_cast<uint32_t>(now.microseconds / 1000);
        put32(buf + 8, static_cast<uint32_t>(now.seconds) + kNtpEpochOffset);
        // Milliseconds become a binary fraction of a second in the upper 16 bits: 500 ms gives
        // 32768 and then 0x80000000. The value is below 1000, so the product fits in 32 bits.
        put32(buf + 12, (ms * 65536u / 1000u) << 16);
        uint32_t ts = 0;
        rtp_GetCurrentTimestamp(s.index, &ts);
        put32(buf + 16, ts);
        put32(buf + 20, s.sent_packets);
        put32(buf + 24, s.sent_octets);
        pos = 28;
    }
    const uint32_t now_ms = now_ms_wall();
    for (rtp_member& m : s.members) {
        if (m.state != RTP_MEMBER_PROBATION && m.state != RTP_MEMBER_VALID) {
            continue;
        }
        // The wrap count makes the highest number comparable with the first. With base_seq 65530,
        // one wrap and max_seq 4, extended is 65540 and 11 packets were expected.
        const uint32_t extended = m.cycles + m.max_seq;
        const uint32_t expected = extended - m.base_seq + 1;
        int64_t lost = static_cast<int64_t>(expected) - static_cast<int64_t>(m.received);
        // The report field is a signed 24-bit number, so the loss is held to that range at both
        // ends.
        if (lost > 0x7FFFFF) lost = 0x7FFFFF;
        if (lost < -0x800000) lost = -0x800000;
        const uint32_t expected_interval = expected - m.expected_prior;
        m.expected_prior = expected;
        const uint32_t received_interval = m.received - m.received_prior;
        m.received_prior = m.received;
        const int64_t lost_interval =
            static_cast<int64_t>(expected_interval) - static_cast<int64_t>(received_interval);
        // Loss since the previous report in 1/256 steps: 10 expected and 9 received gives 256 / 10
        // = 25. A loss too small for one step is raised to 1, and a total loss is lowered to 255,
        // because 256 does not fit in the byte.
        uint32_t fraction = 0;
        if (expected_interval != 0 && lost_interval > 0) {
            fraction = static_cast<uint32_t>((lost_interval << 8) / expected_interval);
            fraction = fraction < 1 ? 1 : (fraction > 255 ? 255 : fraction);
        }
        m.own_cumulative_loss = static_cast<int32_t>(lost);
        m.own_loss_percent = percent_of_fraction(fraction);
        m.own_fraction_word = fraction << 24 | (static_cast<uint32_t>(lost) & 0xFFFFFF);
        m.own_report_valid = true;
        uint8_t* b = buf + pos;
        put32(b, m.ssrc);
        put32(b + 4, m.own_fraction_word);
        put32(b + 8, extended);
        // The running jitter is kept multiplied by 16; the shift brings it back to timestamp
        // units.
        put32(b + 12, m.jitter >> 4);
        // The middle 32 bits of the peer's last sender report time tell it which report is meant,
        // and dlsr says how long it was held here, in 1/65536 second: 250 ms gives 16384. The peer
        // can work out the round trip from both. They are zero while no sender report is known.
        const uint32_t lsr = m.sr_valid ? (m.sr_ntp_seconds << 16 | m.sr_ntp_fraction >> 16) : 0;
        const uint32_t dlsr =
            m.sr_valid ? static_cast<uint32_t>(static_cast<uint64_t>(now_ms - m.sr_arrival_ms) *
                                               65536u / 1000u)
                       : 0;
        put32(b + 16, lsr);
        put32(b + 20, dlsr);
        pos += 24;
    }
    // SDES with the CNAME, plus the items of a leading extra SDES packet.
    const size_t cname_length = std::strlen(s.cname);
    // A leading SDES packet is merged into the chunk written here instead of being appended. Its
    // data must therefore be bare items without an SSRC, and it does not count in extras_included.
    int first_extra = 0;
    const uint8_t* extra_items = nullptr;
    size_t extra_items_length = 0;
    if (count > 0 && extra != nullptr && extra[0].type == kPtSdes) {
        extra_items = extra[0].data;
        extra_items_length = extra[0].length;
        first_extra = 1;
    }
    // Eight bytes of header and SSRC, two for the item's type and length, the CNAME, the extra
    // items and at least one zero byte to end the list, rounded up to whole words. A CNAME of 30
    // characters needs 41 bytes and takes 44.
    const size_t sdes_raw = 8 + 2 + cname_length + extra_items_length + 1;
    const size_t sdes = (sdes_raw + 3) & ~size_t{3};
    if (pos + sdes > RTP_RTCP_BUFFER) {
        return RTP_ERR_BUILD;
    }
    uint8_t* d = buf + pos;
    // Clearing the area supplies both the zero that ends the item list and the padding after it.
    std::memset(d, 0, sdes);
    put_header(d, false, 1, kPtSdes, static_cast<uint32_t>(sdes / 4 - 1));
    put32(d + 4, s.ssrc);
    d[8] = 1;  // CNAME
    d[9] = static_cast<uint8_t>(cname_length);
    std::memcpy(d + 10, s.cname, cname_length);
    if (extra_items_length > 0) {
        std::memcpy(d + 10 + cname_length, extra_items, extra_items_length);
    }
    pos += sdes;
    if (bye) {
        if (pos + 8 > RTP_RTCP_BUFFER) {
            return RTP_ERR_BUILD;
        }
        put_header(buf + pos, false, 1, kPtBye, 1);
        put32(buf + pos + 4, bye_ssrc);
        pos += 8;
    }
    int included = 0;
    for (int i = first_extra; extra != nullptr && i < count; ++i) {
        const rtp_rtcp_packet& e = extra[i];
        // The header counts in 32-bit words, so a body with a partial word can't be described and
        // the whole build is refused. A packet that merely does not fit ends the list instead.
        if (e.length % 4 != 0) {
            return RTP_ERR_UNKNOWN_PACKET;
        }
        if (pos + 8 + e.length > RTP_RTCP_BUFFER) {
            break;  // left out; the rest is still sent
        }
        // Padding may be marked on the last packet of a compound alone, the same rule
        // rtp_ProcessRtcp checks on receipt. The length field is (8 + length) / 4 - 1, so an
        // 8-byte body gives 3.
        put_header(buf + pos, e.padding != 0 && i == count - 1, e.count, e.type,
                   e.length / 4 + 1);
        put32(buf + pos + 4, s.ssrc);
        if (e.length > 0) {
            std::memcpy(buf + pos + 8, e.data, e.length);
        }
        pos += 8 + e.length;
        ++included;
    }
    if (extras_included != nullptr) {
        *extras_included = included;
    }
    return static_cast<int>(pos);
}

// Sends the session buffer as it stands, so the caller keeps the session lock. Members that have
// been added but not yet heard from get the report as well.
void send_compound(rtp_session& s, size_t length)
{
    for (const rtp_member& m : s.members) {
        if (m.state >= RTP_MEMBER_ADDED) {
            netc_sendUdp(s.rtcp_sock, s.rtcp_buffer, length, &m.rtcp_ep, 0);
        }
    }
}

// The BYE travels behind a report and an SDES packet, because a compound has to begin with a
// report. Takes the session lock itself; its callers do not hold it.
void send_bye(rtp_session& s, uint32_t ssrc)
{
    rtp_md_lock(s.lock);
    const int length = build_compound(s, nullptr, 0, true, ssrc, nullptr);
    if (length > 0) {
        send_compound(s, static_cast<size_t>(length));
    }
    rtp_md_unlock(s.lock);
}

// Used when another source appears to have our SSRC. Zero, the present value and the SSRC of a
// known member are rejected as candidates; after seven rejected ones the SSRC stays as it is.
void reassign_ssrc(rtp_session& s)
{
    for (int attempt = 0; attempt < 7; ++attempt) {
        const uint32_t candidate = rtp_md_random32();
        bool taken = candidate == 0 || candidate == s.ssrc;
        for (const rtp_member& m : s.members) {
            taken = taken || (m.state != RTP_MEMBER_UNUSED && m.ssrc == candidate);
        }
        if (taken) {
            continue;
        }
        // The BYE has to go out before the change: build_compound writes s.ssrc into the report,
        // and the peers know this session by the old value.
        send_bye(s, s.ssrc);
        s.ssrc = candidate;
        return;
    }
}

// Tag 0 is the RTP socket and tag 1 the RTCP socket, the same numbering as the tags array.
uint32_t min_length(int event_tag)
{
    return event_tag == 0 ? static_cast<uint32_t>(RTP_HEADER_BYTES) : kRtcpMinBytes;
}

netc_callbacks reader(rtp_session& s, int event_tag)
{
    netc_callbacks callbacks;
    callbacks.callback = socket_callback;
    // The tag lives in the static session table, so the pointer stays valid as long as the network
    // layer may use it.
    callbacks.user = &s.tags[event_tag];
    return callbacks;
}

int open_socket(rtp_session& s, uint16_t port, int event_tag)
{
    netc_sock_request request;
    request.local = s.local;
    request.local.port = port;
    request.min_length = min_length(event_tag);
    const netc_callbacks callbacks = reader(s, event_tag);
    return netc_createSock(&request, &callbacks);
}

int open_socket_pair(rtp_session& s, uint16_t rtp_port, uint16_t rtcp_port)
{
    const int rtp = open_socket(s, rtp_port, 0);
    if (rtp < 0) {
        return rtp;
    }
    // If the second socket fails, the first is deleted again. The session fields are written once
    // both exist, so a failed attempt leaves nothing behind and the automatic port search can try
    // another pair.
    const int rtcp = open_socket(s, rtcp_port, 1);
    if (rtcp < 0) {
        netc_deleteSock(rtp);
        return rtcp;
    }
    s.rtp_sock = rtp;
    s.rtcp_sock = rtcp;
    s.local_rtp_port = rtp_port;
    s.local_rtcp_port = rtcp_port;
    return 0;
}

// Twelve hex digits, the separator and at most 63 characters of address make 76, which fits the
// 80-byte field together with its terminator.
void build_cname(rtp_session& s)
{
    char text[64] = {};
    netc_endpoint address;
    if (netc_getLocalAddr(1, NETC_FAMILY_ANY, &address, 1) == 1) {
        netc_ntop(&address, text, sizeof text);
    }
    std::snprintf(s.cname, sizeof s.cname, "%02x%02x%02x%02x%02x%02x@%s", g.mac[0], g.mac[1],
                  g.mac[2], g.mac[3], g.mac[4], g.mac[5], text);
}

}  // namespace

// Looks at interface indexes 0 to 5 and up to four addresses on each. The answer keeps this host
// from being added as its own peer and tells a looped-back packet from a foreign source that has
// the same SSRC.
bool rtp_IsOwnAddress(const netc_endpoint& address)
{
    for (int iface = 0; iface <= 5; ++iface) {
        netc_endpoint local[4];
        const int count = netc_getLocalAddr(iface, NETC_FAMILY_ANY, local, 4);
        for (int i = 0; i < count; ++i) {
            netc_endpoint candidate = local[i];
            if (candidate.family == NETC_FAMILY_IPV6) {
                candidate.scope = address.scope;  // listed scope is a prefix length
            }
            if (netc_same_address(candidate, address)) {
                return true;
            }
        }
    }
    return false;
}

int rtp_InitModule()
{
    if (g.started) {
        return RTP_ERR_ALREADY;
    }
    if (rtp_md_get_macaddr(g.mac) != 0) {
        // Without a hardware address the CNAME still needs six stable bytes.
        const uint32_t a = rtp_md_random32();
        const uint32_t b = rtp_md_random32();
        std::memcpy(g.mac, &a, 4);
        std::memcpy(g.mac + 4, &b, 2);
    }
    g.next_port_udp = 5004;
    for (int i = 0; i < RTP_MAX_SESSIONS; ++i) {
        rtp_session& s = g.sessions[i];
        s.state = SESSION_FREE;
        s.index = i;
        s.rtp_sock = s.rtcp_sock = -1;
        for (int k = 0; k < RTP_MAX_MEMBERS; ++k) {
            s.members[k] = rtp_member{};
            // Ids are the slot number plus one, which leaves 0 for the session's own entry in
            // rtp_GetMemberInfo.
            s.members[k].id = k + 1;
        }
    }
    if (rtp_md_create_lock(&g.core_lock) != 0) {
        return RTP_ERR_NO_RESOURCE;
    }
    for (int i = 0; i < RTP_MAX_SESSIONS; ++i) {
        if (rtp_md_create_lock(&g.sessions[i].lock) != 0) {
            for (int k = 0; k < i; ++k) {
                rtp_md_delete_lock(g.sessions[k].lock);
            }
            rtp_md_delete_lock(g.core_lock);
            return RTP_ERR_NO_RESOURCE;
        }
    }
    const int timer = rtp_md_initialize(periodic_timer);
    if (timer != 0) {
        for (rtp_session& s : g.sessions) {
            rtp_md_delete_lock(s.lock);
        }
        rtp_md_delete_lock(g.core_lock);
        return timer;
    }
    g.enable_timer = false;
    // Set last, so a start that failed on a lock or on the timer can be tried again.
    g.started = true;
    return 0;
}

int rtp_EndModule()
{
    if (!g.started) {
        return RTP_ERR_NOT_OPEN;
    }
    // Sessions go first, while the locks, the timer service and the network layer still work,
    // because deletion sends a BYE and takes both kinds of lock. Unused slots answer
    // RTP_ERR_NOT_OPEN, which is ignored here.
    for (int i = 0; i < RTP_MAX_SESSIONS; ++i) {
        rtp_DeleteSession(i);
    }
    rtp_md_finalize();
    for (rtp_session& s : g.sessions) {
        rtp_md_delete_lock(s.lock);
        s.lock = nullptr;
    }
    rtp_md_delete_lock(g.core_lock);
    g.core_lock = nullptr;
    g.started = false;
    return 0;
}

int rtp_CreateSession(const rtp_session_request* request, rtp_session_request* actual)
{
    if (!g.started) {
        return RTP_ERR_NOT_OPEN;
    }
    // Ports and lent sockets come in pairs: both are given or both left out, and the two may not
    // be equal. The payload type shares its byte with the marker bit, which limits it to 127.
    if (request == nullptr || request->transport != 0 || request->payload_type > 127 ||
        request->clock_rate == 0 || request->mailbox == nullptr ||
        (request->local_rtp_port != 0 && request->local_rtp_port == request->local_rtcp_port) ||
        ((request->local_rtp_port == 0) != (request->local_rtcp_port == 0)) ||
        ((request->lent_rtp_sock < 0) != (request->lent_rtcp_sock < 0)) ||
        (request->lent_rtp_sock >= 0 && request->lent_rtp_sock == request->lent_rtcp_sock)) {
        return RTP_ERR_ARGUMENT;
    }
    rtp_md_lock(g.core_lock);
    rtp_session* found = nullptr;
    for (rtp_session& s : g.sessions) {
        if (s.state.load() == SESSION_FREE) {
            found = &s;
            break;
        }
    }
    if (found == nullptr) {
        rtp_md_unlock(g.core_lock);
        return RTP_ERR_NO_RESOURCE;
    }
    rtp_session& s = *found;
    // Claiming the slot under the core lock makes a concurrent creator take another one, so the
    // rest of the setup can run without that lock.
    s.state = SESSION_CREATING;
    s.initial_seq = static_cast<uint16_t>(rtp_md_random32());
    s.ssrc = request->ssrc;
    // Zero in the request asks for a random SSRC. The loop repeats if the random number is zero
    // too, since member records use zero for a source not yet known.
    while (s.ssrc == 0) {
        s.ssrc = rtp_md_random32();
    }
    rtp_md_unlock(g.core_lock);

    s.mailbox = request->mailbox;
    s.payload_type = request->payload_type;
    s.clock_rate = request->clock_rate;
    s.local = request->local;
    // One before the start, because rtp_SendData increments first. An initial_seq of 0 stores
    // 65535 here, and the first packet carries 0.
    s.last_seq_sent = static_cast<uint16_t>(s.initial_seq - 1);
    s.sent_packets = 0;
    s.sent_octets = 0;
    // The mailbox and tags must be ready before the sockets open, since socket_callback can use
    // them as soon as a datagram arrives. Releasing the ring entries keeps a previous session in
    // this slot from leaving them occupied.
    for (int i = 0; i < 2; ++i) {
        socket_tag& tag = s.tags[i];
        tag.session = &s;
        tag.event = i == 0 ? RTP_EVENT_RTP : RTP_EVENT_RTCP;
        tag.cursor = 0;
        for (rtp_event_msg& m : tag.ring) {
            rtp_event_ReleaseRing(&m);
        }
    }
    s.socket_overflow = 0;
    s.rtp_overflow = 0;
    for (rtp_timer& t : s.timers) {
        t.event_index = 0;
        t.overflow = 0;
        t.cursor = 0;
        for (rtp_event_msg& m : t.ring) {
            rtp_event_ReleaseRing(&m);
        }
    }
    for (int k = 0; k < RTP_MAX_MEMBERS; ++k) {
        s.members[k] = rtp_member{};
        s.members[k].id = k + 1;
    }
    build_cname(s);

    int result = 0;
    // Lent sockets get no reader here; their datagrams raise events for this session after
    // rtp_ReadLentSockets.
    s.lent_sockets = request->lent_rtp_sock >= 0;
    if (s.lent_sockets) {
        s.rtp_sock = request->lent_rtp_sock;
        s.rtcp_sock = request->lent_rtcp_sock;
        s.local_rtp_port = request->local_rtp_port;
        s.local_rtcp_port = request->local_rtcp_port;
    } else if (request->local_rtp_port != 0) {
        result = open_socket_pair(s, request->local_rtp_port, request->local_rtcp_port);
    } else {
        result = RTP_ERR_NO_RESOURCE;
        // Tries up to ten pairs, RTP on the even port and RTCP on the next one. The shared counter
        // moves on even when a pair fails, so each attempt gets different ports. After 5502 and
        // 5503 it stands at 5504 and wraps to 5004.
        for (int attempt = 0; attempt < 10 && result != 0; ++attempt) {
            rtp_md_lock(g.core_lock);
            if (g.next_port_udp >= 5503) {
                g.next_port_udp = 5004;
            }
            const uint16_t port = g.next_port_udp;
            g.next_port_udp = static_cast<uint16_t>(g.next_port_udp + 2);
            rtp_md_unlock(g.core_lock);
            result = open_socket_pair(s, port, static_cast<uint16_t>(port + 1));
        }
    }
    if (result != 0) {
        s.state = SESSION_FREE;
        // Codes with 0xface in the upper half are translated by map_netc; other results are
        // returned as they are.
        return result < 0 && (static_cast<uint32_t>(result) & 0xffff0000u) == 0xface0000u
                   ? map_netc(result)
                   : result;
    }
    s.unknown_rtp = request->unknown_rtp;
    s.unknown_rtcp = request->unknown_rtcp;
    if (actual != nullptr) {
        *actual = *request;
        actual->local_rtp_port = s.local_rtp_port;
        actual->local_rtcp_port = s.local_rtcp_port;
        actual->ssrc = s.ssrc;
    }
    // Opened last, so that periodic_timer and calls going through open_session do not meet a
    // half-filled session.
    s.state = SESSION_OPEN;
    return s.index;
}

int rtp_DeleteSession(int index)
{
    rtp_session* found = open_session(index);
    if (found == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    rtp_session& s = *found;
    // The BYE needs the member list and the RTCP socket, so it goes out before anything is taken
    // apart.
    send_bye(s, s.ssrc);
    s.state = SESSION_CLOSING;
    // Taking the lock and releasing it at once waits for a send that already holds it, so the
    // sockets are not closed beneath it. The state set just before turns later calls away.
    rtp_md_lock(s.lock);
    rtp_md_unlock(s.lock);
    rtp_md_lock(g.core_lock);
    for (rtp_member& m : s.members) {
        const int id = m.id;
        m = rtp_member{};
        m.id = id;
    }
    for (rtp_timer& t : s.timers) {
        t.event_index = 0;
    }
    update_timer_service();
    rtp_md_unlock(g.core_lock);
    if (s.lent_sockets) {
        // Lent sockets stay open for their owner and lose just their reader, which points at this
        // session's tags.
        netc_setReader(s.rtp_sock, 1, nullptr);
        netc_setReader(s.rtcp_sock, 1, nullptr);
    } else {
        netc_deleteSock(s.rtp_sock);
        netc_deleteSock(s.rtcp_sock);
    }
    s.lent_sockets = false;
    s.rtp_sock = s.rtcp_sock = -1;
    s.state = SESSION_FREE;
    return 0;
}

int rtp_AddMember(int index, const rtp_peer_address* peer, bool tcp)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (peer == nullptr || peer->rtp_port == 0 || (!tcp && peer->rtcp_port == 0)) {
        return RTP_ERR_ARGUMENT;
    }
    static const uint8_t zero[16] = {};
    const size_t address_bytes = peer->address.family == NETC_FAMILY_IPV4 ? 4 : 16;
    // An all-zero address names no peer, and one of this host's own addresses would make the
    // session send to itself. For IPv4 the first four address bytes are compared.
    if ((peer->address.family != NETC_FAMILY_IPV4 && peer->address.family != NETC_FAMILY_IPV6) ||
        std::memcmp(peer->address.addr, zero, address_bytes) == 0 ||
        rtp_IsOwnAddress(peer->address)) {
        return RTP_ERR_ARGUMENT;
    }
    rtp_member* free_member = nullptr;
    for (rtp_member& m : s->members) {
        if (m.state == RTP_MEMBER_UNUSED) {
            free_member = free_member != nullptr ? free_member : &m;
            continue;
        }
        // One equal port is enough for a clash, because find_member compares the address and a
        // single port and returns the first match. Two members sharing a port could not be told
        // apart on that socket.
        if (netc_same_address(m.rtp_ep, peer->address) &&
            (m.rtp_ep.port == peer->rtp_port || m.rtcp_ep.port == peer->rtcp_port)) {
            return RTP_ERR_ALREADY;
        }
    }
    if (free_member == nullptr) {
        return RTP_ERR_NO_RESOURCE;
    }
    // The id belongs to the slot, so it is carried over when the record is cleared.
    const int id = free_member->id;
    *free_member = rtp_member{};
    free_member->id = id;
    free_member->rtp_ep = peer->address;
    free_member->rtp_ep.port = peer->rtp_port;
    free_member->rtcp_ep = peer->address;
    free_member->rtcp_ep.port = peer->rtcp_port;
    free_member->state = tcp ? RTP_MEMBER_ADDED_TCP : RTP_MEMBER_ADDED;
    return id;
}

int rtp_DeleteMember(int index, int id)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (id != -1 && (id < 1 || id > RTP_MAX_MEMBERS)) {
        return RTP_ERR_ARGUMENT;
    }
    // The lock keeps a send from walking the list while records are cleared. An id of -1 clears
    // every member, and the peers are not told.
    rtp_md_lock(s->lock);
    for (rtp_member& m : s->members) {
        if (id == -1 || m.id == id) {
            const int keep = m.id;
            m = rtp_member{};
            m.id = keep;
        }
    }
    rtp_md_unlock(s->lock);
    return 0;
}

int rtp_GetMemberInfo(int index, int id, rtp_member* out, int capacity)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (out == nullptr || capacity <= 0 || id < -1 || id > RTP_MAX_MEMBERS) {
        return RTP_ERR_ARGUMENT;
    }
    int count = 0;
    // Id 0 gives the session's own entry, -1 gives that entry followed by the members in use, and
    // a higher id gives that one slot even if it is unused. The result is the number of entries
    // written and stops at capacity.
    if (id <= 0) {
        out[count] = rtp_member{};
        out[count].id = 0;
        out[count].ssrc = s->ssrc;
        const size_t length = std::min(std::strlen(s->cname), sizeof out[count].cname - 1);
        std::memcpy(out[count].cname, s->cname, length);
        out[count].cname[length] = '\0';
        ++count;
    }
    for (const rtp_member& m : s->members) {
        if (count >= capacity) {
            break;
        }
        if ((id == -1 && m.state != RTP_MEMBER_UNUSED) || m.id == id) {
            out[count++] = m;
        }
    }
    return count;
}

int rtp_GetOwnSsrc(int index, uint32_t* out)
{
    rtp_session* s = open_session(index);
    if (s == nullptr || out == nullptr) {
        return s == nullptr ? RTP_ERR_NOT_OPEN : RTP_ERR_ARGUMENT;
    }
    *out = s->ssrc;
    return 0;
}

int rtp_SendData(int index, rtp_send_record* record)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    // The caller leaves room for the RTP header at the front of the packet and includes it in
    // length; the header is written into that room below.
    if (record == nullptr || record->packet == nullptr || record->length < RTP_HEADER_BYTES) {
        return RTP_ERR_ARGUMENT;
    }
    rtp_md_lock(s->lock);
    s->last_seq_sent = static_cast<uint16_t>(s->last_seq_sent + 1);
    ++s->sent_packets;
    s->sent_octets += static_cast<uint32_t>(record->length);
    uint8_t* p = record->packet;
    p[0] = static_cast<uint8_t>(0x80 | (record->padding != 0 ? 0x20 : 0));
    p[1] = static_cast<uint8_t>((record->marker != 0 ? 0x80 : 0) | s->payload_type);
    put16(p + 2, s->last_seq_sent);
    put32(p + 4, record->timestamp);
    put32(p + 8, s->ssrc);
    record->seq_used = s->last_seq_sent;
    // The number advances once per call, so all peers get the same packet with the same sequence
    // number. The results of the single sends are not looked at, so a return of 0 does not mean
    // that a peer was reached.
    for (const rtp_member& m : s->members) {
        if (m.state >= RTP_MEMBER_ADDED) {
            netc_sendUdp(s->rtp_sock, p, record->length, &m.rtp_ep, 0);
        }
    }
    rtp_md_unlock(s->lock);
    return 0;
}

int rtp_RecvData(int index, rtp_recv_record* out)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    const int got = netc_recvUdpWithBuf(s->rtp_sock, &data, &length, &from);
    // An empty socket is reported as RTP_NO_DATA and not as a failure, so a caller can keep
    // reading until it sees that value.
    if (got < 0) {
        return got == NETC_ERR_EMPTY ? RTP_NO_DATA : map_netc(got);
    }
    return rtp_ProcessRtp(index, data, length, &from, out);
}

int rtp_ProcessRtp(int index, const uint8_t* bytes, size_t length, const netc_endpoint* from,
                   rtp_recv_record* out)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (bytes == nullptr || from == nullptr || out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    // Accepts version 2 without a header extension and with the session's payload type. Other
    // datagrams go to unknown_rtp before they are refused, which lets a second protocol share the
    // socket.
    if (length < RTP_HEADER_BYTES || (bytes[0] & 0xC0) != 0x80 || (bytes[0] & 0x10) != 0 ||
        (bytes[1] & 0x7F) != s->payload_type) {
        if (s->unknown_rtp != nullptr) {
            s->unknown_rtp(index, bytes, length, from);
        }
        return RTP_ERR_UNKNOWN_PACKET;
    }
    rtp_member* m = find_member(*s, *from, false);
    if (m == nullptr) {
        return RTP_ERR_NOT_MEMBER;
    }
    const uint16_t seq = get16(bytes + 2);
    const uint32_t timestamp = get32(bytes + 4);
    const uint32_t ssrc = get32(bytes + 8);
    // Our own SSRC from a foreign address is a collision, and this side moves to a new one. From
    // one of our own addresses it is our packet coming back, and the SSRC is kept.
    if (ssrc == s->ssrc) {
        if (!rtp_IsOwnAddress(*from)) {
            reassign_ssrc(*s);
        }
        return RTP_ERR_OWN_SSRC;
    }
    const bool new_ssrc = m->ssrc != ssrc;
    int result = 0;
    // Probation begins for a member not yet heard, one known through RTCP alone, or one whose SSRC
    // changed. max_seq is set one lower so that this packet itself counts: with sequence number
    // 500, probation drops to 1, and 501 makes the member valid.
    if (m->state == RTP_MEMBER_ADDED || m->state == RTP_MEMBER_NEW_SOURCE ||
        ((m->state == RTP_MEMBER_PROBATION || m->state == RTP_MEMBER_VALID) && new_ssrc)) {
        if (new_ssrc) {
            clear_report_flags(*m);
        }
        m->ssrc = ssrc;
        init_seq(*m, seq);
        m->max_seq = static_cast<uint16_t>(seq - 1);
        m->probation = kMinSequential;
        m->state = RTP_MEMBER_PROBATION;
        m->have_transit = false;
    }
    // A refused packet changes no reception totals but still fills the output record, so the
    // caller can decide what to do with it on RTP_WARN_SEQUENCE.
    if (!update_seq(*m, seq)) {
        result = RTP_WARN_SEQUENCE;
    } else {
        ++m->received;
        m->received_octets += static_cast<uint32_t>(length);
        uint32_t arrival = 0;
        rtp_GetCurrentTimestamp(index, &arrival);
        if (m->have_transit) {
            // Compares the spacing of two arrivals with the spacing of their timestamps. The
            // estimate grows by the difference and loses a sixteenth of itself: starting from 0, a
            // difference of 32 stores 32, which is reported as 2. Negation is done in 64 bits
            // because the lowest 32-bit value has no positive counterpart.
            const int32_t d = static_cast<int32_t>((arrival - m->last_arrival) -
                                                   (timestamp - m->last_timestamp));
            const uint32_t magnitude = d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d))
                                             : static_cast<uint32_t>(d);
            m->jitter += magnitude - ((m->jitter + 8) >> 4);
        }
        m->last_arrival = arrival;
        m->last_timestamp = timestamp;
        m->have_transit = true;
    }
    out->padding = (bytes[0] & 0x20) != 0 ? 1 : 0;
    out->marker = (bytes[1] & 0x80) != 0 ? 1 : 0;
    // Points into the buffer passed in, with the header included; nothing is copied, so the record
    // is usable as long as that buffer is.
    out->packet = bytes;
    out->length = static_cast<uint32_t>(length);
    out->timestamp = timestamp;
    out->seq = seq;
    out->ssrc = ssrc;
    out->member_id = m->id;
    return result;
}

int rtp_SendRTCP(int index, const rtp_rtcp_packet* extra, int count)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (count < 0 || (count > 0 && extra == nullptr)) {
        return RTP_ERR_ARGUMENT;
    }
    // Held across building and sending, because both use the session's one report buffer.
    rtp_md_lock(s->lock);
    int included = 0;
    const int length = build_compound(*s, extra, count, false, 0, &included);
    if (length > 0) {
        send_compound(*s, static_cast<size_t>(length));
    }
    rtp_md_unlock(s->lock);
    return length < 0 ? length : included;
}

int rtp_RecvRTCP(int index, rtp_rtcp_packet* out, int capacity, int* member_id)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    const int got = netc_recvUdpWithBuf(s->rtcp_sock, &data, &length, &from);
    if (got < 0) {
        return got == NETC_ERR_EMPTY ? RTP_NO_DATA : map_netc(got);
    }
    return rtp_ProcessRtcp(index, data, length, &from, out, capacity, member_id);
}

int rtp_ProcessRtcp(int index, const uint8_t* bytes, size_t length, const netc_endpoint* from,
                    rtp_rtcp_packet* out, int capacity, int* member_id)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (bytes == nullptr || from == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    // Hands the whole datagram to the callback, not just the part that failed a check, as it may
    // belong to another protocol on the same socket.
    auto unknown = [&]() {
        if (s->unknown_rtcp != nullptr) {
            s->unknown_rtcp(index, bytes, length, from);
        }
        return RTP_ERR_UNKNOWN_PACKET;
    };
    if (length < kRtcpMinBytes || length % 4 != 0 || (bytes[0] & 0xC0) != 0x80 ||
        (bytes[1] != kPtSr && bytes[1] != kPtRr)) {
        return unknown();
    }
    rtp_member* m = find_member(*s, *from, true);
    if (m == nullptr) {
        return RTP_ERR_NOT_MEMBER;
    }
    const uint32_t sender = get32(bytes + 4);
    if (sender == s->ssrc) {
        if (!rtp_IsOwnAddress(*from)) {
            reassign_ssrc(*s);
        }
        return RTP_ERR_OWN_SSRC;
    }
    // Walk and check the whole compound before anything is stored.
    const uint8_t* own_block = nullptr;
    const uint8_t* sr = nullptr;
    const uint8_t* cname = nullptr;
    size_t cname_length = 0;
    bool bye_for_member = false;
    int descriptors = 0;
    bool sdes_seen = false;
    size_t pos = 0;
    bool first = true;
    while (pos < length) {
        if (length - pos < 4) {
            return unknown();
        }
        const uint8_t* p = bytes + pos;
        const bool padding = (p[0] & 0x20) != 0;
        const uint8_t count = p[0] & 0x1F;
        const uint8_t type = p[1];
        // The length field is the number of words minus one, so 6 means 28 bytes. The result is at
        // least 4, which keeps the loop moving, and the comparison with the remaining bytes keeps
        // the reads of this packet inside the datagram.
        const size_t packet_length = (static_cast<size_t>(get16(p + 2)) + 1) * 4;
        if ((p[0] & 0xC0) != 0x80 || packet_length > length - pos ||
            (padding && pos + packet_length != length)) {
            return unknown();
        }
        if (type == kPtSr || type == kPtRr) {
            // A sender report is accepted in first place alone. Further receiver reports may
            // follow with more blocks, but they must come from the same sender.
            if (!first && type == kPtSr) {
                return unknown();
            }
            const size_t fixed = type == kPtSr ? 28 : 8;
            if (packet_length < fixed + 24 * static_cast<size_t>(count) ||
                (!first && get32(p + 4) != sender)) {
                return unknown();
            }
            if (type == kPtSr) {
                sr = p;
            }
            for (uint8_t b = 0; b < count; ++b) {
                const uint8_t* block = p + fixed + 24 * b;
                if (get32(block) == s->ssrc) {
                    // A second block about our SSRC in one compound is taken as a sign that two
                    // sources use it, so this session changes its own and stores nothing from the
                    // datagram.
                    if (own_block != nullptr) {
                        reassign_ssrc(*s);
                        return RTP_ERR_OWN_SSRC;
                    }
                    own_block = block;
                }
            }
        } else if (type == kPtSdes) {
            if (sdes_seen || count != 1 || packet_length < 8 || get32(p + 4) != sender) {
                return unknown();
            }
            sdes_seen = true;
            // Each item is a type byte, a length byte and its text; type 0 ends the list. The
            // CNAME is cut to 63 characters, and its terminator is added when it is stored.
            for (size_t k = 8; k + 2 <= packet_length && p[k] != 0;) {
                const size_t item_length = p[k + 1];
                if (k + 2 + item_length > packet_length) {
                    return unknown();
                }
                if (p[k] == 1) {
                    cname = p + k + 2;
                    cname_length = item_length < 63 ? item_length : 63;
                }
                k += 2 + item_length;
            }
            // The descriptor points into the datagram and starts at the SSRC, unlike the data
            // given to rtp_SendRTCP, which starts after it. Packets beyond capacity are left out
            // without an error. Entries are filled during the walk, so they count only if the call
            // returns zero or more.
            if (out != nullptr && descriptors < capacity) {
                out[descriptors++] = rtp_rtcp_packet{padding, count, type,
                                                     static_cast<uint32_t>(packet_length - 4),
                                                     p + 4};
            }
        } else if (type == kPtBye) {
            if (packet_length < 4 + 4 * static_cast<size_t>(count)) {
                return unknown();
            }
            for (uint8_t k = 0; k < count; ++k) {
                // A BYE can name several sources. What matters is the SSRC stored for this member
                // before the present datagram.
                bye_for_member = bye_for_member || get32(p + 4 + 4 * k) == m->ssrc;
            }
        } else if (type == kPtApp) {
            if (packet_length < 12 || get32(p + 4) != sender) {
                return unknown();
            }
            if (out != nullptr && descriptors < capacity) {
                out[descriptors++] = rtp_rtcp_packet{padding, count, type,
                                                     static_cast<uint32_t>(packet_length - 4),
                                                     p + 4};
            }
        } else {
            return unknown();
        }
        first = false;
        pos += packet_length;
    }
    // RTCP makes a source known but not valid: from NEW_SOURCE, the first RTP packet starts
    // probation. A member already receiving data under the same SSRC keeps its state.
    if (m->state == RTP_MEMBER_ADDED || m->ssrc != sender) {
        if (m->ssrc != sender) {
            clear_report_flags(*m);
        }
        m->ssrc = sender;
        m->state = RTP_MEMBER_NEW_SOURCE;
    }
    if (sr != nullptr) {
        m->sr_ntp_seconds = get32(sr + 8);
        m->sr_ntp_fraction = get32(sr + 12);
        m->sr_rtp_timestamp = get32(sr + 16);
        m->sr_packets = get32(sr + 20);
        m->sr_octets = get32(sr + 24);
        m->sr_valid = true;
        // Local arrival time, from which build_compound works out how long this report was held.
        m->sr_arrival_ms = now_ms_wall();
    }
    if (own_block != nullptr) {
        const uint32_t word = get32(own_block + 4);
        m->peer_loss_percent = percent_of_fraction(word >> 24);
        // The loss is a signed 24-bit number, so its sign has to be extended by hand: 0xFFFFFE
        // becomes -2.
        int32_t cumulative = static_cast<int32_t>(word & 0xFFFFFF);
        if ((cumulative & 0x800000) != 0) {
            cumulative -= 0x1000000;
        }
        m->peer_cumulative_loss = cumulative;
        m->peer_extended_max_seq = get32(own_block + 8);
        m->peer_jitter = get32(own_block + 12);
        m->peer_lsr = get32(own_block + 16);
        m->peer_dlsr = get32(own_block + 20);
        m->peer_report_valid = true;
    }
    if (cname != nullptr) {
        std::memcpy(m->cname, cname, cname_length);
        m->cname[cname_length] = '\0';
    }
    // Comes last so that it overrides a state set above. The member falls back to ADDED without an
    // SSRC: it stays in the list, still gets our packets, and starts afresh if it is heard again.
    if (bye_for_member) {
        m->state = RTP_MEMBER_ADDED;
        m->ssrc = 0;
        clear_report_flags(*m);
    }
    if (member_id != nullptr) {
        *member_id = m->id;
    }
    return descriptors;
}

// Millisecond ticks times the clock units in a millisecond: a clock_rate of 10000 gives 10 units
// per tick. The product wraps modulo 2^32, as RTP timestamps do.
int rtp_GetCurrentTimestamp(int index, uint32_t* out)
{
    if (index < 0 || index >= RTP_MAX_SESSIONS || out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    const rtp_session& s = g.sessions[index];
    if (s.state.load() == SESSION_FREE) {
        return RTP_ERR_NOT_OPEN;
    }
    *out = rtp_md_get_tick() * (s.clock_rate / 1000);
    return 0;
}

int rtp_GetSocket(int index, int* rtp_sock, int* rtcp_sock)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (rtp_sock == nullptr || rtcp_sock == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    *rtp_sock = s->rtp_sock;
    *rtcp_sock = s->rtcp_sock;
    return 0;
}

int rtp_ReadLentSockets(int index)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    // Sockets the session opened itself got their reader in open_socket, so this call is refused
    // for them.
    if (!s->lent_sockets) {
        return RTP_ERR_ARGUMENT;
    }
    const int socks[2] = {s->rtp_sock, s->rtcp_sock};
    for (int tag = 0; tag < 2; ++tag) {
        const netc_callbacks callbacks = reader(*s, tag);
        const int result = netc_setReader(socks[tag], min_length(tag), &callbacks);
        if (result != 0) {
            return map_netc(result);
        }
    }
    return 0;
}

int rtp_StartPeriodicTimer(int index, int32_t event_index, uint32_t interval_ms)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    // Zero can't be used as an event because event_index 0 marks a timer that is off.
    if (event_index == 0 || interval_ms == 0) {
        return RTP_ERR_ARGUMENT;
    }
    rtp_md_lock(g.core_lock);
    int chosen = -1;
    // The loop does not stop at the first free timer, so an event already running on the second
    // one is still found and refused.
    for (int i = 0; i < 2; ++i) {
        if (s->timers[i].event_index.load() == event_index) {
            rtp_md_unlock(g.core_lock);
            return RTP_ERR_ALREADY;
        }
        if (chosen < 0 && s->timers[i].event_index.load() == 0) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        rtp_md_unlock(g.core_lock);
        return RTP_ERR_NO_RESOURCE;
    }
    rtp_timer& t = s->timers[chosen];
    t.interval = interval_ms;
    t.next = rtp_md_get_tick() + interval_ms;
    // Stored after interval and next, because periodic_timer looks at event_index first and uses
    // the other two once it is nonzero.
    t.event_index = event_index;
    update_timer_service();
    rtp_md_unlock(g.core_lock);
    return chosen;
}

int rtp_StopPeriodicTimer(int index, int timer_id)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    if (timer_id < 0 || timer_id > 1) {
        return RTP_ERR_ARGUMENT;
    }
    rtp_md_lock(g.core_lock);
    // Switches the timer off but does not withdraw an event already posted, so the owner may still
    // see one afterwards.
    s->timers[timer_id].event_index = 0;
    update_timer_service();
    rtp_md_unlock(g.core_lock);
    return 0;
}

// Connecting over TCP is not available: the call fails with -1 for any argument.
int rtp_ConnectingTCP(int)
{
    return -1;
}

// Sends the bytes unchanged from one of the session's own sockets, so the receiver sees the same
// source port as for RTP or RTCP. The target need not be a member, and sequence number and send
// counters stay as they are.
int rtp_SendRawFrom(int index, bool rtcp_socket, const uint8_t* bytes, size_t length,
                    const netc_endpoint* to)
{
    rtp_session* s = open_session(index);
    if (s == nullptr) {
        return RTP_ERR_NOT_OPEN;
    }
    const int sent = netc_sendUdp(rtcp_socket ? s->rtcp_sock : s->rtp_sock, bytes, length, to, 0);
    return sent < 0 ? map_netc(sent) : 0;
}
