// Clock synchronisation, receive delay, receiver feedback and the peer's session packets on a
// running RTP-MIDI session. Everything here runs on the event task.
#include "crateloom/rtpmidi/rtp_midi_clock.h"
#include "crateloom/rtpmidi/rtp_midi_internal.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <cstring>

namespace {

// Smallest gap between two RS packets or two RTCP sends; both senders keep their due time in
// next_feedback.
constexpr uint32_t kFeedbackIntervalMs = 100;
// Compared with >=, so a loss of exactly 6 percent is already reported.
constexpr uint32_t kLossReportPercent = 6;
constexpr int kVeltraneSamplePeriod = 31;

uint32_t own_ssrc(const rtp_midi_session* s)
{
    uint32_t ssrc = 0;
    rtp_GetOwnSsrc(s->rtp_id, &ssrc);
    return ssrc;
}

// Peer control packets that arrive on the session's control port.
void handle_peer_control(int session, const uint8_t* bytes, size_t length,
                         const netc_endpoint* from, bool apple)
{
    // An id with no session is ignored, and so is a packet from any endpoint other than the peer's
    // control address and port.
    rtp_midi_session* s = rtp_midi_FindSession(session);
    if (s == nullptr || bytes == nullptr ||
        !rtp_midi_session_EndPointEqual(*from, rtp_midi_PeerControl(s))) {
        return;
    }
    const uint16_t command = rtp_midi_ctrl_Command(bytes, length);
    if (command == 0) {
        return;
    }
    // Shared by the length branches below; a command other than BY or IN passes through it without
    // a report.
    auto report_by_or_in = [&]() {
        if (command == RTP_MIDI_CMD_BY) {
            rtp_midi_Report(s, RTP_MIDI_EV_PEER_BYE);
        } else if (command == RTP_MIDI_CMD_IN) {
            rtp_midi_Report(s, RTP_MIDI_EV_PEER_INVITES);
        }
    };
    // A 16-byte BY or IN is taken as it is, while one of another accepted length must end in a
    // zero byte. A 'Y''I' of its own fixed length is reported without that check.
    const bool ends_in_zero = bytes[length - 1] == 0;
    if (length == 16) {
        report_by_or_in();
    } else if (length == RTP_MIDI_YI_BYTES) {
        if (command == RTP_MIDI_CMD_YI) {
            rtp_midi_Report(s, RTP_MIDI_EV_PEER_INVITES);
        } else if (ends_in_zero) {
            report_by_or_in();
        }
    } else if (length >= 17) {
        if (ends_in_zero) {
            report_by_or_in();
        }
    } else if (apple && length == RTP_MIDI_RS_BYTES && command == RTP_MIDI_CMD_RS &&
               s->send_state.load() == RTP_MIDI_SEND_SENDING) {
        uint32_t ssrc = 0;
        uint16_t seq = 0;
        if (rtp_midi_ctrl_ReadRs(bytes, length, &ssrc, &seq) == 0) {
            // send_lock guards the sender journal here and in
            // rtp_midi_member_self_AfterRecvRtcpVeltrane; any new use of the journal has to take
            // it as well.
            rtp_md_lock(s->send_lock);
            rtp_midi_rjss_Trim(&s->sender_journal, seq);
            rtp_md_unlock(s->send_lock);
        }
    }
}

}  // namespace

// Address and port must both match, so the control and data sockets of one host count as different
// endpoints.
bool rtp_midi_session_EndPointEqual(const netc_endpoint& a, const netc_endpoint& b)
{
    return a.port == b.port && netc_same_address(a, b);
}

void rtp_midi_RecvUnknownRtcpVeltrane(int session, const uint8_t* bytes, size_t length,
                                      const netc_endpoint* from)
{
    handle_peer_control(session, bytes, length, from, false);
}

void rtp_midi_RecvUnknownRtcpAppleMND(int session, const uint8_t* bytes, size_t length,
                                      const netc_endpoint* from)
{
    handle_peer_control(session, bytes, length, from, true);
}

// Veltrane sessions take their clock samples from RTP timestamps, in the ConfigRecvDelayVeltrane
// functions, so there is no clock packet to pick up here.
void rtp_midi_RecvUnknownRtpVeltrane(int, const uint8_t*, size_t, const netc_endpoint*) {}

// Carries a CK exchange one step further: rtp_midi_clock_Step works out the answer and the offset
// sample, a due answer goes straight back to the sender, and the sample is handed to
// rtp_midi_member_UpdateRecvDelayOffset.
void rtp_midi_RecvUnknownRtpAppleMND(int session, const uint8_t* bytes, size_t length,
                                     const netc_endpoint* from)
{
    rtp_midi_session* s = rtp_midi_FindSession(session);
    if (s == nullptr || bytes == nullptr ||
        !rtp_midi_session_EndPointEqual(*from, rtp_midi_PeerData(s))) {
        return;
    }
    rtp_midi_clock clock;
    // Valid counts are 0, 1 and 2; a higher one is dropped before it reaches the step calculation.
    if (rtp_midi_ctrl_ReadCk(bytes, length, &clock) != 0 || clock.count > 2) {
        return;
    }
    uint32_t now = 0;
    if (rtp_GetCurrentTimestamp(s->rtp_id, &now) != 0) {
        return;
    }
    rtp_midi_clock_step step;
    rtp_midi_clock_Step(clock, own_ssrc(s), now, &step);
    if (step.answer_due) {
        uint8_t packet[RTP_MIDI_CK_BYTES];
        if (rtp_midi_ctrl_WriteCk(packet, sizeof packet, step.answer) > 0) {
            rtp_SendRawFrom(s->rtp_id, false, packet, sizeof packet, from);
        }
    }
    rtp_midi_member_UpdateRecvDelayOffset(s, step.sample);
    // An accepted CK also counts as a sign of life, so it pushes the peer's deadline out while
    // sending is not stopped.
    if (s->send_state.load() != RTP_MIDI_SEND_STOPPED) {
        s->peer_deadline = rtp_md_get_tick() + s->peer_timeout;
    }
}

// Sends nothing; it only tells whether the session is in use.
int rtp_midi_session_SendSynchronizationVeltrane(rtp_midi_session* s)
{
    return s->free.load() ? RTP_MIDI_ERR_SESSION : 0;
}

// Opens a CK exchange with count 0 once next_sync is reached. RTP_MIDI_ERR_NOT_DUE is the ordinary
// result of an early call, not a failure.
int rtp_midi_session_SendSynchronizationAppleMND(rtp_midi_session* s)
{
    const uint32_t now_tick = rtp_md_get_tick();
    if (!rtp_md_tick_reached(now_tick, s->next_sync)) {
        return RTP_MIDI_ERR_NOT_DUE;
    }
    rtp_midi_clock clock;
    clock.ssrc = own_ssrc(s);
    clock.count = 0;
    clock.timestamps[0] = rtp_midi_Now(s);
    uint8_t packet[RTP_MIDI_CK_BYTES];
    if (rtp_midi_ctrl_WriteCk(packet, sizeof packet, clock) > 0) {
        const netc_endpoint peer = rtp_midi_PeerData(s);
        rtp_SendRawFrom(s->rtp_id, false, packet, sizeof packet, &peer);
    }
    // The present interval sets the due time before it is replaced, so swapping these two lines
    // would skip an interval. Counting from now_tick makes a late call shift the schedule instead
    // of causing a burst.
    s->next_sync = now_tick + s->sync_interval;
    s->sync_interval = rtp_midi_clock_NextSyncInterval(s->sync_interval);
    return 0;
}

// Turns an AppleMND clock sample into clock_offset. Mode 0 follows the samples; mode 1 keeps the
// configured recv_delay and an offset of 0, provided the delay is larger than the first sample.
// With recv_delay 100, a first sample of 40 gives offset 0, while 150 raises the event, switches
// to mode 0 and stores 150.
void rtp_midi_member_UpdateRecvDelayOffset(rtp_midi_session* s, uint32_t sample)
{
    if (s->recv_state.load() == RTP_MIDI_RECV_STOPPED) {
        return;
    }
    // delay_fn doubles as the marker for "no sample yet": the first sample is stored as it is, and
    // later ones go through the smoothing call below.
    if (s->delay_fn == rtp_midi_member_ConfigRecvDelayAppleMND_First) {
        if (s->delay_mode == 0) {
            s->clock_offset = sample;
        } else if (s->delay_mode == 1) {
            if (s->recv_delay > sample) {
                s->clock_offset = 0;
            } else {
                rtp_midi_Report(s, RTP_MIDI_EV_OFFSET_EXCEEDS_DELAY);
                s->delay_mode = 0;
                s->clock_offset = sample;
            }
        }
        s->delay_fn = rtp_midi_member_ConfigRecvDelayAppleMND_Dummy;
        return;
    }
    if (s->delay_mode == 0) {
        s->clock_offset = rtp_midi_clock_NextAppleOffset(s->clock_offset, sample);
    }
}

// Calculates nothing; its address in delay_fn marks a session still waiting for its first sample.
// It must stay a separate function from the Dummy one, although the bodies match.
int rtp_midi_member_ConfigRecvDelayAppleMND_First(rtp_midi_session* s, const rtp_recv_record*)
{
    return s->recv_state.load() != RTP_MIDI_RECV_STOPPED ? 0 : RTP_MIDI_ERR_STATE;
}

int rtp_midi_member_ConfigRecvDelayAppleMND_Dummy(rtp_midi_session* s, const rtp_recv_record*)
{
    return s->recv_state.load() != RTP_MIDI_RECV_STOPPED ? 0 : RTP_MIDI_ERR_STATE;
}

// Handles the first packet of a Veltrane session and picks the follower through delay_fn: Total
// for a fixed delay, Local for a tracked offset. Until one is set, each packet comes back here.
int rtp_midi_member_ConfigRecvDelayVeltrane_First(rtp_midi_session* s, const rtp_recv_record* rec)
{
    if (s->recv_state.load() == RTP_MIDI_RECV_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    uint32_t now = 0;
    const int read = rtp_GetCurrentTimestamp(s->rtp_id, &now);
    if (read != 0) {
        return rtp_midi_MapErrorCode(read);
    }
    // Unsigned subtraction stays right when the timestamp wraps: now 5 and timestamp 0xFFFFFFFB
    // give 10.
    const uint32_t sample = now - rec->timestamp;
    if (s->delay_mode == 1) {
        if (s->recv_delay > sample) {
            s->clock_offset = 0;
            s->delay_fn = rtp_midi_member_ConfigRecvDelayVeltrane_Total;
            return 0;
        }
        // The fixed delay cannot cover the measured offset, so the session drops to mode 0 and the
        // code below stores the sample.
        rtp_midi_Report(s, RTP_MIDI_EV_OFFSET_EXCEEDS_DELAY);
        s->delay_mode = 0;
    }
    if (s->delay_mode != 0) {
        return RTP_MIDI_ERR_OTHER;
    }
    s->clock_offset = sample;
    s->pkt_count = 0;
    s->delay_fn = rtp_midi_member_ConfigRecvDelayVeltrane_Local;
    return 0;
}

int rtp_midi_member_ConfigRecvDelayVeltrane_Local(rtp_midi_session* s, const rtp_recv_record* rec)
{
    if (s->recv_state.load() == RTP_MIDI_RECV_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    // Packets 1 to 30 return here with the offset unchanged; the 31st refreshes it and restarts
    // the count.
    if (++s->pkt_count < kVeltraneSamplePeriod) {
        return 0;
    }
    s->pkt_count = 0;
    s->clock_offset =
        rtp_midi_clock_NextVeltraneOffset(s->clock_offset, rec->timestamp, rtp_midi_Now(s));
    return 0;
}

// A fixed delay needs no more samples, so clock_offset keeps the 0 stored by the First function.
int rtp_midi_member_ConfigRecvDelayVeltrane_Total(rtp_midi_session* s, const rtp_recv_record*)
{
    return s->recv_state.load() != RTP_MIDI_RECV_STOPPED ? 0 : RTP_MIDI_ERR_STATE;
}

int rtp_midi_member_SendReceiverFeedback(rtp_midi_session* s)
{
    if (s->recv_state.load() != RTP_MIDI_RECV_RECEIVING) {
        return RTP_MIDI_ERR_STATE;
    }
    const uint32_t now = rtp_md_get_tick();
    if (!rtp_md_tick_reached(now, s->next_feedback)) {
        return RTP_MIDI_ERR_NOT_DUE;
    }
    uint8_t packet[RTP_MIDI_RS_BYTES];
    if (rtp_midi_ctrl_WriteRs(packet, sizeof packet, own_ssrc(s), s->last_seq) > 0) {
        const netc_endpoint peer = rtp_midi_PeerControl(s);
        rtp_SendRawFrom(s->rtp_id, true, packet, sizeof packet, &peer);
    }
    // The time moves on even when no packet could be written, so a failure is not retried at once.
    // A send at tick 1130 makes the next one due at 1230.
    s->next_feedback = now + kFeedbackIntervalMs;
    return 0;
}

// Sends RTCP on the same timer as rtp_midi_member_SendReceiverFeedback; a session that called both
// would have each delay the other.
int rtp_midi_member_SendRtcp(rtp_midi_session* s)
{
    if (s->recv_state.load() != RTP_MIDI_RECV_RECEIVING) {
        return RTP_MIDI_ERR_STATE;
    }
    const uint32_t now = rtp_md_get_tick();
    if (!rtp_md_tick_reached(now, s->next_feedback)) {
        return RTP_MIDI_ERR_NOT_DUE;
    }
    const int sent = rtp_SendRTCP(s->rtp_id, nullptr, 0);
    s->next_feedback = now + kFeedbackIntervalMs;
    // The loss check runs whether or not the send worked; a send error is returned only after it.
    rtp_member info;
    if (rtp_GetMemberInfo(s->rtp_id, s->member_id, &info, 1) == 1 && info.own_report_valid &&
        info.own_loss_percent >= kLossReportPercent) {
        rtp_midi_Report(s, RTP_MIDI_EV_OWN_LOSS);
    }
    return sent < 0 ? rtp_midi_MapErrorCode(sent) : 0;
}

int rtp_midi_member_self_AfterRecvRtcpVeltrane(rtp_midi_session* s)
{
    if (s->send_state.load() == RTP_MIDI_SEND_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    // Incoming RTCP is the sign of life for a Veltrane peer, as CK is for an AppleMND one.
    s->peer_deadline = rtp_md_get_tick() + s->peer_timeout;
    rtp_member info;
    if (rtp_GetMemberInfo(s->rtp_id, s->member_id, &info, 1) != 1) {
        return RTP_MIDI_ERR_SESSION;
    }
    if (info.peer_loss_percent >= kLossReportPercent) {
        rtp_midi_Report(s, RTP_MIDI_EV_PEER_REPORTS_LOSS);
    }
    // The earlier check lets every state but stopped through; the journal is trimmed only while
    // actually sending.
    if (s->send_state.load() == RTP_MIDI_SEND_SENDING) {
        rtp_md_lock(s->send_lock);
        // Journal positions are 16-bit sequence numbers, so the cycle count in the upper half is
        // cut off: 0x00012345 becomes 0x2345.
        rtp_midi_rjss_Trim(&s->sender_journal, static_cast<uint16_t>(info.peer_extended_max_seq));
        rtp_md_unlock(s->send_lock);
    }
    return 0;
}

// Only reports loss. For AppleMND the deadline is moved by CK packets and the journal trimmed by
// RS packets.
int rtp_midi_member_self_AfterRecvRtcpAppleMND(rtp_midi_session* s)
{
    if (s->send_state.load() == RTP_MIDI_SEND_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    rtp_member info;
    if (rtp_GetMemberInfo(s->rtp_id, s->member_id, &info, 1) == 1 &&
        info.peer_loss_percent >= kLossReportPercent) {
        rtp_midi_Report(s, RTP_MIDI_EV_PEER_REPORTS_LOSS);
    }
    return 0;
}
