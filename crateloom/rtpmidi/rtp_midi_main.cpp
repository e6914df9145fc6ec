/*
 * Runs up to four RTP-MIDI sessions on one event task fed by a mailbox. Most public calls build a
 * message on their own stack, and api_call posts it and blocks until the handler has answered;
 * data, timer and callback events pass through the same loop with nobody waiting. CreateSession
 * picks one row from each of three tables by protocol and transport, and later handlers call
 * through those rows instead of testing the protocol. Sending and receiving start and stop
 * independently within a session. InitModule has to come first, and EndModule finalizes the
 * sessions still open before the task ends.
 */
#include "crateloom/rtpmidi/rtp_midi_internal.h"

#include "crateloom/rtpmidi/rtp_status.h"

#include <cstring>

namespace {

// ---- Configuration tables -------------------------------------------------------------------
// Only UDP passes the transport checks, so only the UDP rows are built.

bool transport_udp_only(int32_t transport)
{
    return transport == RTP_MIDI_TRANSPORT_UDP;
}

// Veltrane takes any value, including the 0 that leaves the choice to the core. AppleMND uses the
// check below, so its caller has to supply an SSRC.
bool ssrc_any(uint32_t)
{
    return true;
}

bool ssrc_non_zero(uint32_t ssrc)
{
    return ssrc != 0;
}

// Opens the core session from the caller's addresses plus the clock rate and unknown-packet
// handlers of s->row, so s->row must be set before the call. A negative return is the core's own
// code and leaves s->rtp_id untouched.
int create_udp(rtp_midi_session* s, const rtp_midi_session_params* params, rtp_md_mailbox* box)
{
    rtp_session_request request;
    request.mailbox = box;
    request.transport = 0;
    request.local = params->local_address;
    request.local_rtp_port = params->local_rtp_port;
    request.local_rtcp_port = params->local_rtcp_port;
    request.lent_rtp_sock = params->lent_rtp_sock;
    request.lent_rtcp_sock = params->lent_rtcp_sock;
    request.payload_type = params->payload_type;
    request.clock_rate = s->row->clock_rate;
    request.ssrc = params->ssrc;
    request.unknown_rtp = s->row->unknown_rtp;
    request.unknown_rtcp = s->row->unknown_rtcp;
    const int id = rtp_CreateSession(&request, nullptr);
    if (id < 0) {
        return id;
    }
    s->rtp_id = id;
    // -1 is the unset value; id_match_udp compares rtp_id alone.
    s->rtp_id2 = -1;
    return 0;
}

// A session that has no core id counts as deleted already and gives 0.
int delete_udp(rtp_midi_session* s)
{
    return s->rtp_id >= 0 ? rtp_DeleteSession(s->rtp_id) : 0;
}

bool id_match_udp(const rtp_midi_session* s, int id)
{
    return id == s->rtp_id;
}

// Registers the one peer named in the session parameters. It needs the rtp_id that create_udp
// stored, and hands a negative member id back as the error.
int add_member_udp(rtp_midi_session* s)
{
    rtp_peer_address peer;
    peer.address = s->params.peer_address;
    peer.rtp_port = s->params.peer_rtp_port;
    peer.rtcp_port = s->params.peer_rtcp_port;
    const int id = rtp_AddMember(s->rtp_id, &peer, false);
    if (id < 0) {
        return id;
    }
    s->member_id = id;
    s->member_id2 = -2;
    return 0;
}

// Both ids are cleared whatever the core returns, so a repeated finalize passes this step with 0
// instead of deleting the same member twice.
int delete_member(rtp_midi_session* s)
{
    const int result = s->member_id >= 0 ? rtp_DeleteMember(s->rtp_id, s->member_id) : 0;
    s->member_id = -2;
    s->member_id2 = -2;
    return result;
}

int reserve_udp(rtp_midi_session* s, const rtp_midi_midi_msg* msg)
{
    return rtp_midi_rjrs_ReserveBuffer(&s->receiver_journal, msg);
}

int undo_reserve_udp(rtp_midi_session* s, const rtp_midi_midi_msg* msg)
{
    return rtp_midi_rjrs_UndoReserve(&s->receiver_journal, msg);
}

int update_udp(rtp_midi_session* s, const rtp_midi_midi_msg* msg)
{
    return rtp_midi_rjrs_Update(&s->receiver_journal, msg->seqnum, msg);
}

// Each protocol and transport pair listed here must also have a row in sender_rows and
// receiver_rows: CreateSession tests only this lookup for null and uses the other two results
// directly.
constexpr rtp_midi_session_row session_rows[] = {
    {RTP_MIDI_PROTOCOL_VELTRANE, RTP_MIDI_TRANSPORT_UDP, 32000, RTP_MIDI_PAYLOAD_TYPE,
     rtp_midi_RecvUnknownRtpVeltrane, rtp_midi_RecvUnknownRtcpVeltrane, transport_udp_only,
     ssrc_any, create_udp, delete_udp, id_match_udp, rtp_midi_session_RecvDataUdp,
     rtp_midi_session_SendSynchronizationVeltrane},
    {RTP_MIDI_PROTOCOL_APPLEMND, RTP_MIDI_TRANSPORT_UDP, 10000, RTP_MIDI_PAYLOAD_TYPE,
     rtp_midi_RecvUnknownRtpAppleMND, rtp_midi_RecvUnknownRtcpAppleMND, transport_udp_only,
     ssrc_non_zero, create_udp, delete_udp, id_match_udp, rtp_midi_session_RecvDataUdp,
     rtp_midi_session_SendSynchronizationAppleMND},
};

// The 30000 and 15000 are peer timeouts in milliseconds. SendStart adds them to the current tick
// to get the first deadline for a silent peer.
constexpr rtp_midi_sender_row sender_rows[] = {
    {RTP_MIDI_PROTOCOL_VELTRANE, RTP_MIDI_TRANSPORT_UDP, 30000, {1, 1},
     rtp_midi_member_self_CallWhenReduce, rtp_midi_member_self_SendDataUdp,
     rtp_midi_member_self_AfterRecvRtcpVeltrane},
    {RTP_MIDI_PROTOCOL_APPLEMND, RTP_MIDI_TRANSPORT_UDP, 15000, {0, 0},
     rtp_midi_member_self_FinalizeOnReduce, rtp_midi_member_self_SendDataUdp,
     rtp_midi_member_self_AfterRecvRtcpAppleMND},
};

// The two flavours share the member and journal functions and differ in their flags, their
// feedback function and the first delay function.
constexpr rtp_midi_receiver_row receiver_rows[] = {
    {RTP_MIDI_PROTOCOL_VELTRANE, RTP_MIDI_TRANSPORT_UDP, {1, 1}, add_member_udp, delete_member,
     reserve_udp, undo_reserve_udp, update_udp, rtp_midi_member_SendRtcp,
     rtp_midi_member_WriteMidi_CleanUpUdp, rtp_midi_member_ConfigRecvDelayVeltrane_First},
    {RTP_MIDI_PROTOCOL_APPLEMND, RTP_MIDI_TRANSPORT_UDP, {0, 0}, add_member_udp, delete_member,
     reserve_udp, undo_reserve_udp, update_udp, rtp_midi_member_SendReceiverFeedback,
     rtp_midi_member_WriteMidi_CleanUpUdp, rtp_midi_member_ConfigRecvDelayAppleMND_First},
};

// Taking the array by reference gets the length from its type, so one search serves all three
// tables. The result is null when no row has both values, for instance transport 0 with either
// protocol.
template <typename Row, size_t N>
const Row* find_row(const Row (&rows)[N], int32_t protocol, int32_t transport)
{
    for (const Row& row : rows) {
        if (row.protocol == protocol && row.transport == transport) {
            return &row;
        }
    }
    return nullptr;
}

// ---- Module -----------------------------------------------------------------------------------

struct rtp_midi_module_ctx {
    // Set as the last step of InitModule and cleared as the last step of EndModule; api_call
    // refuses work while it is false.
    bool started = false;
    rtp_md_task* task = nullptr;
    rtp_md_mailbox* mailbox = nullptr;
    // Admits one API caller at a time. With two calls outstanding, the single done semaphore could
    // wake the wrong one.
    rtp_md_semaphore* api_lock = nullptr;
    // Signalled by the event task after each API event, and back at zero before the next caller is
    // let in.
    rtp_md_semaphore* done = nullptr;
    // Set once every session is finalized; the event loop returns when it sees this after an
    // EndModule event.
    bool ending = false;
    // Fixed slots, so a session's address, which the write binding carries as its context, does
    // not move when other sessions come and go.
    rtp_midi_session sessions[RTP_MIDI_MAX_SESSIONS];
};

rtp_midi_module_ctx g;

uint32_t tick()
{
    return rtp_md_get_tick();
}

// -1 stands for no RTP session, timer or socket, and -2 for no member. The free flag goes last, so
// the slot is on offer again only after its ids are cleared.
void mark_free(rtp_midi_session* s)
{
    s->rtp_id = -1;
    s->rtp_id2 = -1;
    s->timer_id = -1;
    s->rtp_sock = -1;
    s->rtcp_sock = -1;
    s->member_id = -2;
    s->member_id2 = -2;
    s->send_state = RTP_MIDI_SEND_STOPPED;
    s->recv_state = RTP_MIDI_RECV_STOPPED;
    s->free = true;
}

int stop_send(rtp_midi_session* s)
{
    if (s->send_state.load() == RTP_MIDI_SEND_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    // A failing close leaves the session sending, as it was.
    const int result = s->in_port->close();
    if (result != 0) {
        return result;
    }
    // State, parser, list and journal change under one hold of the lock, so no other holder sees a
    // sending session whose list is already finalized.
    rtp_md_lock(s->send_lock);
    rtp_midi_Transition(rtp_midi_send_transitions, s->send_state, RTP_MIDI_SEND_EV_STOP);
    rtp_midi_midi_parser_Reset(&s->parser);
    rtp_midi_midi_msg_list_Finalize(&s->send_list);
    rtp_midi_rjss_Finalize(&s->sender_journal);
    rtp_md_unlock(s->send_lock);
    return 0;
}

// The port is closed first, because a failing close leaves the session receiving and it then still
// needs its list and journal. No lock is taken here: the callers are event handlers, which run one
// after another.
int stop_recv(rtp_midi_session* s)
{
    if (s->recv_state.load() == RTP_MIDI_RECV_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    const int result = s->out_port->close();
    if (result != 0) {
        return result;
    }
    rtp_midi_rjrs_Finalize(&s->receiver_journal);
    rtp_midi_midi_msg_list_Finalize(&s->recv_list);
    rtp_midi_Transition(rtp_midi_recv_transitions, s->recv_state, RTP_MIDI_RECV_EV_STOP);
    return 0;
}

// Takes the session apart in dependency order: data flow, timer, member, and last the core session
// whose id the earlier steps need. An error from the timer, the member or the core session returns
// early with the slot still in use, so its id still resolves and the deletion can be asked for
// again.
int finalize_session(rtp_midi_session* s)
{
    if (s->send_state.load() != RTP_MIDI_SEND_STOPPED) {
        stop_send(s);
    }
    if (s->recv_state.load() != RTP_MIDI_RECV_STOPPED) {
        stop_recv(s);
    }
    if (s->timer_id >= 0) {
        const int result = rtp_StopPeriodicTimer(s->rtp_id, s->timer_id);
        if (result != 0) {
            return rtp_midi_MapErrorCode(result);
        }
        // Cleared at once so that a repeated call skips a timer that has already been stopped.
        s->timer_id = -1;
    }
    if (s->receiver != nullptr) {
        const int result = s->receiver->delete_member(s);
        if (result != 0) {
            return rtp_midi_MapErrorCode(result);
        }
    }
    if (s->send_state.load() != RTP_MIDI_SEND_STOPPED && s->in_port != nullptr) {
        (void)s->in_port->close();
    }
    const int result = s->row->remove(s);
    if (result != 0) {
        return rtp_midi_MapErrorCode(result);
    }
    mark_free(s);
    return 0;
}

// ---- Event handlers ---------------------------------------------------------------------------

void answer(rtp_event_msg* msg, int value)
{
    // An event with no waiting caller may carry no result slot. For API events the slot is a local
    // variable of api_call, valid until done is signalled.
    if (msg->result != nullptr) {
        *msg->result = value;
    }
}

void rtp_midi_evt_Dummy(rtp_event_msg*) {}

void rtp_midi_evt_RecvData(rtp_event_msg* msg)
{
    // An event may still be queued when its session is deleted, so an id that no longer resolves
    // is dropped silently.
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    if (s != nullptr) {
        s->row->receive(s, msg->id);
    }
}

// Reads every waiting RTCP datagram, for the reason given at the data port's receive function.
void rtp_midi_evt_RecvRtcp(rtp_event_msg* msg)
{
    // The ring size bounds the loop, so a steady stream of datagrams cannot hold the event task
    // for ever.
    for (size_t i = 0; i < NETC_RING_MAX_ENTRIES; ++i) {
        rtp_midi_session* s = rtp_midi_FindSession(msg->id);
        if (s == nullptr) {
            return;
        }
        // A cleared member_id is -2, so this -1 cannot match it, and a datagram that yields no
        // member does not reach after_rtcp.
        int member = -1;
        const int result = rtp_RecvRTCP(s->rtp_id, nullptr, 0, &member);
        // These three results end the reading. After any other error the loop goes on, so one bad
        // datagram does not hold up those queued behind it.
        if (result == RTP_NO_DATA || result == RTP_ERR_ARGUMENT || result == RTP_ERR_NOT_OPEN) {
            return;
        }
        rtp_member info;
        if (result >= 0 && member == s->member_id &&
            rtp_GetMemberInfo(s->rtp_id, s->member_id, &info, 1) == 1 && info.peer_report_valid) {
            s->sender->after_rtcp(s);
        }
    }
}

void rtp_midi_evt_ConnectingTcp(rtp_event_msg*) {}

// Does the periodic work of one session in a fixed order: peer silence, sending, feedback and
// play-out, then clock synchronisation. The last step runs even while both directions are stopped.
void rtp_midi_evt_ClockCount(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    if (s == nullptr) {
        return;
    }
    const uint32_t now = tick();
    if (s->send_state.load() != RTP_MIDI_SEND_STOPPED) {
        if (rtp_md_tick_reached(now, s->peer_deadline)) {
            rtp_midi_Report(s, RTP_MIDI_EV_PEER_SILENT);
            // Moves the deadline on, so that lasting silence is reported every 5000 ms and not on
            // every clock event.
            s->peer_deadline = now + 5000;
        }
        if (rtp_md_tick_reached(now, s->next_send)) {
            rtp_md_lock(s->send_lock);
            const bool queued = rtp_midi_midi_msg_list_Size(&s->send_list) > 0;
            rtp_md_unlock(s->send_lock);
            // With a period of 10 ms started at tick 1000, queued MIDI may go out from tick 1010,
            // while an empty list waits for the keepalive at 1200.
            if (queued || rtp_md_tick_reached(now, s->next_keepalive)) {
                // Both deadlines move only after a successful send, so a failed one is tried again
                // on the next clock event.
                if (s->sender->send(s) == 0) {
                    s->next_send = now + static_cast<uint32_t>(s->send_period);
                    s->next_keepalive = now + s->keepalive_period;
                }
            }
        }
    }
    if (s->recv_state.load() != RTP_MIDI_RECV_STOPPED) {
        s->receiver->feedback(s);
        rtp_midi_member_PlayOut(s);
    }
    s->row->synchronise(s);
}

void rtp_midi_evt_ExecCallback(rtp_event_msg* msg)
{
    // Second half of rtp_midi_ReportDeferred: the code queued there reaches the application from
    // here, on the event task, unless the session has gone in the meantime.
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    if (s != nullptr) {
        rtp_midi_Report(s, msg->code);
    }
}

// Builds a session in the first free slot and answers its RTP id, which is 0 or above. The free
// flag stays set until the end, so FindSession does not return a half-built session.
void rtp_midi_evt_CreateSession(rtp_event_msg* msg)
{
    const auto* params = static_cast<const rtp_midi_session_params*>(msg->args);
    rtp_midi_session* s = nullptr;
    for (rtp_midi_session& candidate : g.sessions) {
        if (candidate.free.load()) {
            s = &candidate;
            break;
        }
    }
    if (s == nullptr) {
        answer(msg, RTP_MIDI_ERR_NO_ROOM);
        return;
    }
    // One port is enough and gives a one-way session. The missing direction is refused later, when
    // SendStart or RecvStart answers -1.
    if (params->callback == nullptr || (params->in_port == nullptr && params->out_port == nullptr)) {
        answer(msg, RTP_MIDI_ERR_ARGUMENT);
        return;
    }
    const rtp_midi_session_row* row = find_row(session_rows, params->protocol, params->transport);
    if (row == nullptr || !row->transport_check(params->transport) ||
        !row->ssrc_check(params->ssrc)) {
        answer(msg, RTP_MIDI_ERR_ARGUMENT);
        return;
    }
    // Copied because the caller's structure need only live as long as the call. The port tables
    // and the user pointer inside it are still the caller's and must outlive the session.
    s->params = *params;
    // AppleMND is held to payload type 97 whatever the caller asked for; Veltrane keeps the
    // caller's value.
    if (params->protocol == RTP_MIDI_PROTOCOL_APPLEMND) {
        s->params.payload_type = RTP_MIDI_PAYLOAD_TYPE;
    }
    // Must be set before create, which reads the clock rate and the unknown-packet handlers
    // through it.
    s->row = row;
    s->clock_rate = row->clock_rate;
    int result = row->create(s, &s->params, g.mailbox);
    if (result != 0) {
        mark_free(s);
        answer(msg, rtp_midi_MapErrorCode(result));
        return;
    }
    // Shared way out once the core session exists. The answer is kept away from 0, because the
    // caller would read 0 as a valid session id.
    auto fail = [&](int code) {
        row->remove(s);
        mark_free(s);
        const int mapped = rtp_midi_MapErrorCode(code);
        answer(msg, mapped == 0 ? -1 : mapped);
    };
    result = rtp_GetSocket(s->rtp_id, &s->rtp_sock, &s->rtcp_sock);
    if (result != 0) {
        fail(result);
        return;
    }
    s->sender = find_row(sender_rows, params->protocol, params->transport);
    s->peer_timeout = s->sender->peer_timeout_ms;
    s->in_port = params->in_port;
    s->send_state = RTP_MIDI_SEND_STOPPED;
    s->receiver = find_row(receiver_rows, params->protocol, params->transport);
    s->delay_fn = s->receiver->first_delay;
    result = s->receiver->add_member(s);
    if (result != 0) {
        fail(result);
        return;
    }
    s->out_port = params->out_port;
    s->recv_state = RTP_MIDI_RECV_STOPPED;
    const int timer = rtp_StartPeriodicTimer(s->rtp_id, 4, 1);
    if (timer < 0) {
        s->receiver->delete_member(s);
        fail(timer);
        return;
    }
    s->timer_id = timer;
    s->sync_interval = 2;
    s->next_sync = tick();
    s->free = false;
    answer(msg, s->rtp_id);
}

void rtp_midi_evt_DeleteSession(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    answer(msg, s == nullptr ? RTP_MIDI_ERR_SESSION : finalize_session(s));
}

// Prepares the sending state and opens the in-port as the last step. All checks come before the
// first change, so a refused start leaves the stopped session as it was.
void rtp_midi_evt_SendStart(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    if (s == nullptr) {
        answer(msg, RTP_MIDI_ERR_SESSION);
        return;
    }
    if (s->send_state.load() != RTP_MIDI_SEND_STOPPED) {
        answer(msg, RTP_MIDI_ERR_STATE);
        return;
    }
    // A negative period would become a huge interval in the unsigned arithmetic below. Zero is
    // accepted and makes the next send due at once.
    if (msg->period < 0) {
        answer(msg, RTP_MIDI_ERR_ARGUMENT);
        return;
    }
    if (s->in_port == nullptr || s->in_port->open == nullptr || s->in_port->close == nullptr) {
        answer(msg, -1);
        return;
    }
    rtp_md_lock(s->send_lock);
    rtp_midi_midi_msg_list_Initialize(&s->send_list, s->send_slots, RTP_MIDI_SEND_SLOTS);
    rtp_midi_midi_parser_Initialize(&s->parser);
    rtp_midi_midi_msg_mempool_Initialize(&s->send_sysex_pool, s->send_sysex_buffer,
                                         RTP_MIDI_SYSEX_POOL);
    rtp_midi_midi_msg_mempool_Initialize(&s->send_mtc_pool, s->send_mtc_buffer,
                                         RTP_MIDI_SMALL_POOL);
    rtp_midi_rjss_Initialize(&s->sender_journal, s->sender->journal_flags[0],
                             s->sender->journal_flags[1]);
    for (rtp_event_msg& ring : s->callback_ring) {
        rtp_event_ReleaseRing(&ring);
    }
    s->callback_cursor = 0;
    rtp_md_unlock(s->send_lock);
    const uint32_t now = tick();
    s->send_period = msg->period;
    s->next_send = now + static_cast<uint32_t>(msg->period);
    // Keepalives are at least 200 ms apart: a period of 10 gives 200, a period of 500 gives 500.
    s->keepalive_period = msg->period <= 200 ? 200 : static_cast<uint32_t>(msg->period);
    s->next_keepalive = now + s->keepalive_period;
    s->peer_deadline = now + s->peer_timeout;
    // The state must read "started" before the in-port can hand the binding to a writer.
    rtp_midi_Transition(rtp_midi_send_transitions, s->send_state, RTP_MIDI_SEND_EV_START);
    // The binding is a local variable, so the in-port has to copy its two pointers before open
    // returns.
    rmidi_write_binding binding{rtp_midi_member_self_ReadMidi, s};
    const int result = s->in_port->open(&binding);
    if (result != 0) {
        // The state goes back to stopped before the list is finalized, so it does not claim to be
        // sending without a list.
        rtp_midi_Transition(rtp_midi_send_transitions, s->send_state, RTP_MIDI_SEND_EV_STOP);
        rtp_md_lock(s->send_lock);
        rtp_midi_midi_msg_list_Finalize(&s->send_list);
        rtp_md_unlock(s->send_lock);
        answer(msg, result);
        return;
    }
    answer(msg, 0);
}

void rtp_midi_evt_SendStop(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    answer(msg, s == nullptr ? RTP_MIDI_ERR_SESSION : stop_send(s));
}

// Opens the out-port, then sets up pools, journal and delay handling. The state switches last,
// once everything that play-out and feedback use is in place.
void rtp_midi_evt_RecvStart(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    if (s == nullptr) {
        answer(msg, RTP_MIDI_ERR_SESSION);
        return;
    }
    if (s->recv_state.load() != RTP_MIDI_RECV_STOPPED) {
        answer(msg, RTP_MIDI_ERR_STATE);
        return;
    }
    if (msg->delay_mode != 0 && msg->delay_mode != 1) {
        answer(msg, RTP_MIDI_ERR_ARGUMENT);
        return;
    }
    rtp_midi_midi_msg_list_Initialize(&s->recv_list, s->recv_slots, RTP_MIDI_RECV_SLOTS);
    const rtp_midi_outport_ops* out = s->out_port;
    if (out == nullptr || out->open == nullptr || out->close == nullptr || out->write == nullptr ||
        out->write_sysex == nullptr) {
        answer(msg, -1);
        return;
    }
    const int result = out->open();
    if (result != 0) {
        rtp_midi_midi_msg_list_Finalize(&s->recv_list);
        answer(msg, result);
        return;
    }
    rtp_midi_midi_msg_mempool_Initialize(&s->recv_sysex_pool, s->recv_sysex_buffer,
                                         RTP_MIDI_SYSEX_POOL);
    rtp_midi_midi_msg_mempool_Initialize(&s->recv_mtc_pool, s->recv_mtc_buffer,
                                         RTP_MIDI_SMALL_POOL);
    rtp_midi_midi_msg_mempool_Initialize(&s->recv_f4f5_pool, s->recv_f4f5_buffer,
                                         RTP_MIDI_SMALL_POOL);
    rtp_midi_rjrs_Initialize(&s->receiver_journal, msg->journal_option,
                             s->receiver->member_flags[0], s->receiver->member_flags[1]);
    // Delays beyond a second make no sense for live MIDI, and bound the arithmetic below.
    const int32_t delay_ms = msg->delay_ms < 0 ? 0 : (msg->delay_ms > 1000 ? 1000 : msg->delay_ms);
    s->delay_mode = msg->delay_mode;
    // Turns milliseconds into RTP clock ticks: 100 ms is 3200 ticks at 32000 Hz and 1000 ticks at
    // 10000 Hz. Both rates divide by 1000 without remainder, and the largest possible result is
    // 32000.
    s->recv_delay = (s->clock_rate / 1000) * static_cast<uint32_t>(delay_ms);
    s->pkt_count = 0;
    s->next_feedback = tick() + 100;
    // Set again on each start, so a restarted session begins with the first delay function as a
    // new one does.
    s->delay_fn = s->receiver->first_delay;
    s->sync_interval = 2;
    s->next_sync = tick();
    rtp_midi_Transition(rtp_midi_recv_transitions, s->recv_state, RTP_MIDI_RECV_EV_START);
    answer(msg, 0);
}

void rtp_midi_evt_RecvStop(rtp_event_msg* msg)
{
    rtp_midi_session* s = rtp_midi_FindSession(msg->id);
    answer(msg, s == nullptr ? RTP_MIDI_ERR_STATE : stop_recv(s));
}

// Stops at the first session that cannot be finalized. Those before it are gone, the rest stay,
// and ending remains false, so the task keeps serving and the call can be repeated.
void rtp_midi_evt_EndModule(rtp_event_msg* msg)
{
    for (rtp_midi_session& s : g.sessions) {
        if (s.free.load()) {
            continue;
        }
        const int result = finalize_session(&s);
        if (result != 0) {
            answer(msg, result);
            return;
        }
    }
    g.ending = true;
    answer(msg, 0);
}

// One table of events: the index is the position, the handler runs on the event task.
#define RTP_MIDI_EVENTS(X) \
    X(Dummy)               \
    X(RecvData)            \
    X(RecvRtcp)            \
    X(ConnectingTcp)       \
    X(ClockCount)          \
    X(ExecCallback)        \
    X(CreateSession)       \
    X(DeleteSession)       \
    X(SendStart)           \
    X(SendStop)            \
    X(RecvStart)           \
    X(RecvStop)            \
    X(EndModule)

// This enum and the handler array expand the same list, so an index and its handler cannot drift
// apart. The order matters too: the loop releases events placed before CreateSession and answers
// those from CreateSession on through done.
enum rtp_midi_event_index : int32_t {
#define RTP_MIDI_EVENT_ENUM(name) RTP_MIDI_EVT_##name,
    RTP_MIDI_EVENTS(RTP_MIDI_EVENT_ENUM)
#undef RTP_MIDI_EVENT_ENUM
    RTP_MIDI_EVT_COUNT
};

constexpr void (*rtp_midi_evt_func[])(rtp_event_msg*) = {
#define RTP_MIDI_EVENT_HANDLER(name) rtp_midi_evt_##name,
    RTP_MIDI_EVENTS(RTP_MIDI_EVENT_HANDLER)
#undef RTP_MIDI_EVENT_HANDLER
};
static_assert(sizeof rtp_midi_evt_func / sizeof rtp_midi_evt_func[0] == RTP_MIDI_EVT_COUNT);
// Pins three positions in the list, so inserting an event ahead of them stops the build.
static_assert(RTP_MIDI_EVT_ClockCount == 4 && RTP_MIDI_EVT_CreateSession == 6 &&
              RTP_MIDI_EVT_EndModule == 12);

void rtp_midi_evt_Main(void*)
{
    for (;;) {
        rtp_md_msg_link* link = nullptr;
        if (rtp_md_recv_mailbox(g.mailbox, &link) != 0 || link == nullptr) {
            continue;
        }
        // The cast back needs link to sit at the very start of rtp_event_msg, since api_call posts
        // the address of that member.
        auto* msg = reinterpret_cast<rtp_event_msg*>(link);
        if (msg->index < 0 || msg->index >= RTP_MIDI_EVT_COUNT) {
            if (msg->release != nullptr) {
                msg->release(msg);
            }
            continue;
        }
        // Copied before the handler runs, so the choice between releasing and signalling does not
        // depend on what the handler does to the message.
        const int32_t index = msg->index;
        rtp_midi_evt_func[index](msg);
        if (index < RTP_MIDI_EVT_CreateSession) {
            if (msg->release != nullptr) {
                msg->release(msg);
            }
            continue;
        }
        // Worked out before the signal: once woken, the caller of EndModule deletes the mailbox
        // and the semaphores, so the loop must not touch them again.
        const bool end = index == RTP_MIDI_EVT_EndModule && g.ending;
        rtp_md_signal_semaphore(g.done);
        if (end) {
            return;
        }
    }
}

// Posts one API event and waits for its answer. It must not run on the event task, for example
// from a callback made by rtp_midi_Report in a handler, because that task is the one that signals
// done.
int api_call(rtp_event_msg& msg)
{
    if (!g.started) {
        return RTP_MIDI_ERR_STATE;
    }
    int result = RTP_MIDI_ERR_OTHER;
    msg.result = &result;
    // The message lives on the caller's stack, so there is nothing to release. Waiting for done
    // keeps it alive while the handler uses it.
    msg.release = nullptr;
    rtp_md_wait_semaphore(g.api_lock);
    const int posted = rtp_md_send_mailbox(g.mailbox, &msg.link);
    // A message that was not posted brings no done signal, so waiting for one would block for ever
    // with the lock held.
    if (posted != 0) {
        rtp_md_signal_semaphore(g.api_lock);
        return rtp_midi_MapErrorCode(posted);
    }
    rtp_md_wait_semaphore(g.done);
    rtp_md_signal_semaphore(g.api_lock);
    return result;
}

int api_simple(int32_t index, int id)
{
    rtp_event_msg msg;
    msg.index = index;
    msg.id = id;
    return api_call(msg);
}

}  // namespace

// Skipping free slots also keeps an id of -1 from matching the cleared rtp_id of an unused
// session.
rtp_midi_session* rtp_midi_FindSession(int id)
{
    for (rtp_midi_session& s : g.sessions) {
        if (!s.free.load() && s.row != nullptr && s.row->id_match(&s, id)) {
            return &s;
        }
    }
    return nullptr;
}

void rtp_midi_Report(rtp_midi_session* s, int code, int32_t value)
{
    if (s->params.callback != nullptr) {
        s->params.callback(s->rtp_id, code, s->params.user, value);
    }
}

// Queues the report as an ExecCallback event instead of calling the application on the spot. The
// messages come from a ring inside the session, so nothing is allocated here.
void rtp_midi_ReportDeferred(rtp_midi_session* s, int code)
{
    rtp_event_PostRing(s->callback_ring, RTP_MIDI_CALLBACK_RING, s->callback_cursor, g.mailbox,
                       RTP_MIDI_EVT_ExecCallback, s->rtp_id, -2, code);
}

uint32_t rtp_midi_Now(const rtp_midi_session* s)
{
    uint32_t now = 0;
    rtp_GetCurrentTimestamp(s->rtp_id, &now);
    return now;
}

// The port inside peer_address is overwritten in the copy, so only the address part of that
// parameter counts.
netc_endpoint rtp_midi_PeerData(const rtp_midi_session* s)
{
    netc_endpoint ep = s->params.peer_address;
    ep.port = s->params.peer_rtp_port;
    return ep;
}

netc_endpoint rtp_midi_PeerControl(const rtp_midi_session* s)
{
    netc_endpoint ep = s->params.peer_address;
    ep.port = s->params.peer_rtcp_port;
    return ep;
}

// Zero stays zero, so callers can map a result without testing for success first. A code that no
// test recognises becomes RTP_MIDI_ERR_OTHER.
int rtp_midi_MapErrorCode(int code)
{
    if (code == 0) return 0;
    if (code == RTP_ERR_ARGUMENT) return RTP_MIDI_ERR_ARGUMENT;
    if (code == RTP_ERR_NOT_OPEN) return RTP_MIDI_ERR_SESSION;
    if (code == RTP_ERR_NO_RESOURCE) return RTP_MIDI_ERR_NO_ROOM;
    if (code == RTP_ERR_ALREADY) return RTP_MIDI_ERR_STATE;
    if (code == RTP_ERR_UNKNOWN_PACKET || code == rtp_code(0xfade0006) ||
        code == RTP_WARN_SEQUENCE || code == RTP_ERR_OWN_SSRC || code == RTP_ERR_NOT_MEMBER ||
        code == -1) {
        return -1;
    }
    // Codes with 0xfaef in the upper half pass through unchanged; 0xfaef0001, for instance, comes
    // back as it is.
    if ((static_cast<uint32_t>(code) & 0xffff0000u) == 0xfaef0000u) {
        return code;
    }
    return RTP_MIDI_ERR_OTHER;
}

// The task is created last because it reads g.mailbox straight away. When a step fails, the
// semaphores and mailbox made before it are deleted again.
int rtp_midi_InitModule()
{
    if (g.started) {
        return RTP_MIDI_ERR_STATE;
    }
    if (rtp_md_create_semaphore(&g.api_lock, 1) != 0) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    if (rtp_md_create_semaphore(&g.done, 1) != 0) {
        rtp_md_delete_semaphore(g.api_lock);
        return RTP_MIDI_ERR_NO_ROOM;
    }
    // Takes the initial count, so that the first api_call really blocks until its event has been
    // handled.
    rtp_md_wait_semaphore(g.done);
    for (rtp_midi_session& s : g.sessions) {
        mark_free(&s);
        s.row = nullptr;
        // EndModule keeps these locks, so a later InitModule finds them and creates no second set.
        if (s.send_lock == nullptr && rtp_md_create_lock(&s.send_lock) != 0) {
            rtp_md_delete_semaphore(g.done);
            rtp_md_delete_semaphore(g.api_lock);
            return RTP_MIDI_ERR_NO_ROOM;
        }
    }
    if (rtp_md_create_mailbox(&g.mailbox) != 0) {
        rtp_md_delete_semaphore(g.done);
        rtp_md_delete_semaphore(g.api_lock);
        return RTP_MIDI_ERR_NO_ROOM;
    }
    // An earlier EndModule leaves this true, and a stale value would end the loop even when a
    // session could not be finalized.
    g.ending = false;
    const int result = rtp_md_create_task(&g.task, rtp_midi_evt_Main, nullptr, 10, 0);
    if (result != 0) {
        rtp_md_delete_mailbox(g.mailbox);
        rtp_md_delete_semaphore(g.done);
        rtp_md_delete_semaphore(g.api_lock);
        return rtp_midi_MapErrorCode(result);
    }
    g.started = true;
    return 0;
}

// Tears down the task, mailbox and semaphores only after a zero answer, when the loop has finished
// with them. On an error the module stays started.
int rtp_midi_EndModule()
{
    rtp_event_msg msg;
    msg.index = RTP_MIDI_EVT_EndModule;
    const int result = api_call(msg);
    if (result != 0) {
        return result;
    }
    rtp_md_delete_task(g.task);
    rtp_md_delete_mailbox(g.mailbox);
    rtp_md_delete_semaphore(g.done);
    rtp_md_delete_semaphore(g.api_lock);
    g.task = nullptr;
    g.mailbox = nullptr;
    g.done = nullptr;
    g.api_lock = nullptr;
    g.started = false;
    return 0;
}

int rtp_midi_CreateSession(const rtp_midi_session_params* params)
{
    // Caught here because the handler reads the fields without a null test.
    if (params == nullptr) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    rtp_event_msg msg;
    msg.index = RTP_MIDI_EVT_CreateSession;
    msg.args = params;
    return api_call(msg);
}

int rtp_midi_DeleteSession(int id)
{
    return api_simple(RTP_MIDI_EVT_DeleteSession, id);
}

int rtp_midi_SendStart(int id, int32_t period_ms)
{
    rtp_event_msg msg;
    msg.index = RTP_MIDI_EVT_SendStart;
    msg.id = id;
    msg.period = period_ms;
    return api_call(msg);
}

int rtp_midi_SendStop(int id)
{
    return api_simple(RTP_MIDI_EVT_SendStop, id);
}

int rtp_midi_RecvStart(int id, int32_t delay_ms, int32_t delay_mode, uint8_t journal_option)
{
    rtp_event_msg msg;
    msg.index = RTP_MIDI_EVT_RecvStart;
    msg.id = id;
    msg.delay_ms = delay_ms;
    msg.delay_mode = delay_mode;
    msg.journal_option = journal_option;
    return api_call(msg);
}

int rtp_midi_RecvStop(int id)
{
    return api_simple(RTP_MIDI_EVT_RecvStop, id);
}

// Answers on the caller's own task without posting a message, so it does not wait for the event
// task. A null out gives the same code as an unknown session.
int rtp_midi_GetSessionStatus(int id, rtp_midi_session_status* out)
{
    rtp_midi_session* s = rtp_midi_FindSession(id);
    if (s == nullptr || out == nullptr) {
        return RTP_MIDI_ERR_SESSION;
    }
    out->send_state = s->send_state.load();
    out->recv_state = s->recv_state.load();
    out->delay_mode = s->delay_mode;
    out->recv_delay = s->recv_delay;
    out->clock_offset = s->clock_offset;
    out->last_seq = s->last_seq;
    out->keepalive_period = s->keepalive_period;
    out->sync_interval = s->sync_interval;
    return 0;
}
