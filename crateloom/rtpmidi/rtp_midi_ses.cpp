/*
 * Accepts, starts and ends peer sessions on a fixed table of slots, each with its own control and
 * data socket. Callbacks from the lower layers only post messages to a mailbox; one task takes
 * them out and acts on them under g.lock, which the public slot calls take too. For a listening
 * slot, rtp_midi_ses_HandleControl turns a control packet into a decision, and the task then
 * starts the session and sends the reply. State changes go through a transition table. InitModule
 * has to succeed before the slot calls work, and TermModule stops the task before it frees the
 * mailbox and lock.
 */
#include "crateloom/rtpmidi/rtp_midi_ses.h"

#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <atomic>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

// One allowed step: in state from, event leads to state to. A pair without a row is refused by
// rtp_midi_ses_NextState.
struct transition {
    int from;
    int event;
    int to;
};

constexpr transition transitions[] = {
#define RTP_MIDI_SES_ROW(from, event, to) \
    {RTP_MIDI_SES_##from, RTP_MIDI_SES_EV_##event, RTP_MIDI_SES_##to},
    RTP_MIDI_SES_TRANSITIONS(RTP_MIDI_SES_ROW)
#undef RTP_MIDI_SES_ROW
};

// rtp_midi_ses_StateName indexes this array by state value, so the macro list must stay in the
// order of the state numbers.
constexpr const char* state_names[] = {
#define RTP_MIDI_SES_STATE_NAME(name) #name,
    RTP_MIDI_SES_STATES(RTP_MIDI_SES_STATE_NAME)
#undef RTP_MIDI_SES_STATE_NAME
};

// The type decides what ses_message::value holds: the socket id for MSG_DATAGRAM, the RTP-MIDI
// session id for MSG_CLOSE and MSG_INVITED, nothing for MSG_END.
enum message_type : int { MSG_DATAGRAM = 0, MSG_CLOSE = 3, MSG_END = 4, MSG_INVITED = 5 };

// The control socket is bound to local_port and the data socket to local_port + 1. Both belong to
// the slot and outlive the sessions that borrow them.
struct rtp_midi_ses_slot {
    rtp_midi_ses_peer_state peer;
    int session_id = -1;
    int ctrl_sock = -1;
    int data_sock = -1;
    uint16_t local_port = 0;
    rtp_midi_inport_ops in_port;
    rtp_midi_outport_ops out_port;
    // Atomic because rtp_midi_ses_StartVeltraneSession polls it without the lock while the task
    // sets it.
    std::atomic<int> start_outcome{0};  // 0 pending, 1 connected, -1 failed
    bool veltrane = false;  // the running session's flavour
    uint32_t started_at = 0;
};

struct ses_message {
    // Must stay the first member: the mailbox hands back a pointer to the link, which is cast
    // straight to the whole message.
    rtp_md_msg_link link;
    int slot;
    int type;
    int32_t value;
};

struct rtp_midi_ses_obj_t {
    bool started = false;
    rtp_md_mailbox* mailbox = nullptr;
    rtp_md_task* task = nullptr;
    rtp_md_mutex* lock = nullptr;  // guards the slot table
    rtp_midi_ses_slot slots[RTP_MIDI_SES_SLOTS];
    // Indexed by socket id. Atomic because callback_udp reads it without taking g.lock.
    std::atomic<int> sock_to_slot[NETC_MAX_SOCKETS];  // -1 = none; read by the receiver thread
};

rtp_midi_ses_obj_t g;

void sleep_ms(unsigned ms)
{
    usleep(ms * 1000);
}

// Moves the slot along the transition table. An event that has no row for the current state leaves
// the state as it is and returns false.
bool apply(rtp_midi_ses_slot& slot, int event)
{
    const int next = rtp_midi_ses_NextState(slot.peer.state, event);
    if (next < 0) {
        return false;
    }
    slot.peer.state = next;
    return true;
}

// Takes no lock, so the callbacks can use it. After a successful send the message belongs to the
// mailbox, and whoever receives it deletes it; on failure it is freed here and the event is
// dropped.
bool post(int slot, int type, int32_t value)
{
    auto* msg = new (std::nothrow) ses_message{};
    if (msg == nullptr) {
        return false;
    }
    msg->slot = slot;
    msg->type = type;
    msg->value = value;
    if (rtp_md_send_mailbox(g.mailbox, &msg->link) != 0) {
        delete msg;
        return false;
    }
    return true;
}

// Reports only that something arrived. The bytes stay in the socket until handle_datagram reads
// them on the task, under the lock.
void callback_udp(int sock_id, const netc_event* event, void*)
{
    if (event->kind != NETC_EVENT_DATAGRAM || sock_id < 0 || sock_id >= NETC_MAX_SOCKETS) {
        return;
    }
    const int slot = g.sock_to_slot[sock_id].load();
    if (slot >= 0 && event->value > 0) {
        post(slot, MSG_DATAGRAM, sock_id);
    }
}

void rtpmidicbfunc(int session, int code, void* user, int32_t)
{
    // start_session stored the slot index in the user pointer, so no lookup is needed here.
    const int slot = static_cast<int>(reinterpret_cast<intptr_t>(user));
    if (code == RTP_MIDI_EV_PEER_INVITES) {
        post(slot, MSG_INVITED, session);
    } else if (code == RTP_MIDI_EV_PEER_SILENT || code == RTP_MIDI_EV_PEER_BYE) {
        // The session is closed later on the task, not inside its own callback. Its id travels
        // along so that the task can tell a message about an earlier session from one about the
        // running session.
        post(slot, MSG_CLOSE, session);
    }
}

netc_callbacks listener()
{
    netc_callbacks callbacks;
    callbacks.callback = callback_udp;
    return callbacks;
}

int open_one(int index, uint16_t port)
{
    netc_sock_request request;
    request.local.family = NETC_FAMILY_IPV4;
    request.local.port = port;
    request.min_length = RTP_MIDI_IN_MIN_BYTES;  // no invitation or answer is shorter
    const netc_callbacks callbacks = listener();
    // Ten tries with 10 ms between them, about 100 ms in all for a port that stays unavailable.
    // The caller holds g.lock meanwhile.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int id = netc_createSock(&request, &callbacks);
        if (id >= 0) {
            // From here on callback_udp can post for this socket, but the task cannot act on it
            // until rtp_midi_ses_InitSession releases g.lock.
            g.sock_to_slot[id] = index;
            return id;
        }
        sleep_ms(10);
    }
    return -1;
}

void close_one(int& sock)
{
    if (sock >= 0) {
        // The mapping goes before the socket does; otherwise a new socket given the same id could
        // be credited to this slot. Setting sock to -1 makes a second call harmless.
        g.sock_to_slot[sock] = -1;
        netc_deleteSock(sock);
        sock = -1;
    }
}

// Opens both sockets or leaves neither open: control port 5004 puts the data socket on 5005.
// InitSession refuses 0xFFFF, so the addition cannot wrap.
int open_sockets(rtp_midi_ses_slot& slot, int index)
{
    slot.ctrl_sock = open_one(index, slot.local_port);
    if (slot.ctrl_sock < 0) {
        return -1;
    }
    slot.data_sock = open_one(index, static_cast<uint16_t>(slot.local_port + 1));
    if (slot.data_sock < 0) {
        close_one(slot.ctrl_sock);
        return -1;
    }
    return 0;
}

void close_sockets(rtp_midi_ses_slot& slot)
{
    close_one(slot.ctrl_sock);
    close_one(slot.data_sock);
}

// Stops and deletes the slot's RTP-MIDI session; the slot listens again on its sockets, which the
// session only borrowed. Lock held.
void close_session(rtp_midi_ses_slot& slot)
{
    if (slot.session_id >= 0) {
        rtp_midi_SendStop(slot.session_id);
        rtp_midi_RecvStop(slot.session_id);
        rtp_midi_DeleteSession(slot.session_id);
        slot.session_id = -1;
    }
    // Forgets invitation halves seen earlier, so the next 'I''N' exchange has to arrive on both
    // sockets again.
    slot.peer.in_flags = 0;
    const netc_callbacks callbacks = listener();
    netc_setReader(slot.ctrl_sock, RTP_MIDI_IN_MIN_BYTES, &callbacks);
    netc_setReader(slot.data_sock, RTP_MIDI_IN_MIN_BYTES, &callbacks);
}

// Runs an RTP-MIDI session on the slot's own sockets, lent to it: they stay bound from the
// invitation on, and the session reads them only once it receives and sends, so a datagram that
// the peer sends right after the answer waits in them instead of being lost. Lock held.
bool start_session(int index, int start, uint32_t delay_ms)
{
    rtp_midi_ses_slot& slot = g.slots[index];
    const bool apple = start == RTP_MIDI_SES_START_APPLE;
    rtp_midi_session_params params;
    params.protocol = apple ? RTP_MIDI_PROTOCOL_APPLEMND : RTP_MIDI_PROTOCOL_VELTRANE;
    params.transport = RTP_MIDI_TRANSPORT_UDP;
    params.payload_type = RTP_MIDI_PAYLOAD_TYPE;
    // The 'O''K' reply announces slot.peer.ssrc to the inviter, so the session has to run with
    // that same value.
    params.ssrc = apple ? slot.peer.ssrc : 0;
    params.callback = rtpmidicbfunc;
    params.user = reinterpret_cast<void*>(static_cast<intptr_t>(index));
    params.in_port = &slot.in_port;
    params.out_port = &slot.out_port;
    params.local_address.family = NETC_FAMILY_IPV4;
    // The data port serves as the RTP port and the control port as the RTCP port, on this side and
    // for the peer below.
    params.local_rtp_port = static_cast<uint16_t>(slot.local_port + 1);
    params.local_rtcp_port = slot.local_port;
    params.lent_rtp_sock = slot.data_sock;
    params.lent_rtcp_sock = slot.ctrl_sock;
    params.peer_address = slot.peer.peer_ctrl;
    params.peer_address.family = NETC_FAMILY_IPV4;
    // The address is passed without a port because the peer's two ports follow in separate fields.
    params.peer_address.port = 0;
    params.peer_rtp_port = slot.peer.peer_data.port;
    params.peer_rtcp_port = slot.peer.peer_ctrl.port;
    int id = -1;
    for (int attempt = 0; attempt < 10 && id < 0; ++attempt) {
        id = rtp_midi_CreateSession(&params);
        if (id < 0) {
            sleep_ms(10);
        }
    }
    bool ok = id >= 0;
    if (ok) {
        slot.session_id = id;
        // An Apple start uses a fixed 10; otherwise it is the delay from the invitation, already
        // limited by clamp_delay.
        const int receive_delay = apple ? 10 : static_cast<int>(delay_ms);
        // The chain stops at the first failure. The lent sockets are read last, once receiving and
        // sending both run, so datagrams already waiting in them meet a working session.
        ok = rtp_midi_RecvStart(id, receive_delay, 0, 0) == 0 && rtp_midi_SendStart(id, 4) == 0 &&
             rtp_ReadLentSockets(id) == 0;
    }
    // Cleared on either outcome: a waiting rtp_midi_ses_StartVeltraneSession stops repeating its
    // invitation, and a late 'Y''O' is ignored.
    slot.peer.inviting = false;
    if (!ok) {
        // A session that cannot run is a failed start: the slot listens again and the
        // inviter hears about it.
        close_session(slot);
        apply(slot, RTP_MIDI_SES_EV_START_FAILED);
        slot.start_outcome = -1;
        return false;
    }
    apply(slot, RTP_MIDI_SES_EV_START_OK);
    slot.veltrane = !apple;
    slot.started_at = rtp_md_get_tick();
    // Set after the state and start time, since the poller reads it without the lock and reports
    // success as soon as it is positive.
    slot.start_outcome = 1;
    return true;
}

// Takes every datagram waiting on the socket, not only the one that the message announced: a
// message that could not be posted must not leave an entry behind that every later read would
// return in place of the newest datagram. The bound keeps a flood from holding the task.
void handle_datagram(int index, int sock)
{
    rtp_midi_ses_slot& slot = g.slots[index];
    for (size_t i = 0; i < NETC_RING_MAX_ENTRIES; ++i) {
        // Checked again on each round. Once a session has started, the datagrams still waiting are
        // for that session, and a message may name a socket the slot no longer owns.
        if (slot.peer.state != RTP_MIDI_SES_LISTENING ||
            (sock != slot.ctrl_sock && sock != slot.data_sock)) {
            return;
        }
        const uint8_t* data = nullptr;
        size_t length = 0;
        netc_endpoint from;
        if (netc_recvUdpWithBuf(sock, &data, &length, &from) < 0) {
            return;
        }
        rtp_midi_ses_decision decision;
        const bool on_data = sock == slot.data_sock;
        rtp_midi_ses_HandleControl(&slot.peer, on_data, data, length, from, rtp_md_get_tick(),
                                   &decision);
        // The session runs before the answer goes out: a peer may send at once after it. A
        // session that could not start gets no answer.
        if (decision.start != RTP_MIDI_SES_START_NONE &&
            !start_session(index, decision.start, decision.delay_ms)) {
            return;
        }
        if (decision.reply_length > 0) {
            // The reply leaves through the socket the decision names: an 'O''K' goes out on the
            // one its 'I''N' came in on, a 'Y''O' on the control socket.
            netc_sendUdp(decision.reply_on_data_socket ? slot.data_sock : slot.ctrl_sock,
                         decision.reply, decision.reply_length, &decision.reply_to, 0);
        }
    }
}

// The answer that started the session may still be on its way when the peer asks again. Lock held.
void answer_repeated_invitation(rtp_midi_ses_slot& slot)
{
    uint8_t packet[RTP_MIDI_YI_BYTES];
    const int n = rtp_midi_ctrl_WriteVeltrane(packet, sizeof packet, RTP_MIDI_CMD_YO, 0);
    if (n > 0) {
        netc_sendUdp(slot.ctrl_sock, packet, static_cast<size_t>(n), &slot.peer.peer_ctrl, 0);
    }
}

// The task body: takes one message at a time, handles it under g.lock and deletes it. MSG_END ends
// the task without taking the lock; anything queued behind it is freed by rtp_midi_ses_TermModule.
void rtp_midi_ses_Main(void*)
{
    for (;;) {
        rtp_md_msg_link* link = nullptr;
        if (rtp_md_recv_mailbox(g.mailbox, &link) != 0 || link == nullptr) {
            continue;
        }
        auto* msg = reinterpret_cast<ses_message*>(link);
        const int type = msg->type;
        if (type == MSG_END) {
            delete msg;
            return;
        }
        rtp_md_lock(g.lock);
        switch (type) {
        case MSG_DATAGRAM:
            handle_datagram(msg->slot, msg->value);
            break;
        case MSG_INVITED:
        case MSG_CLOSE: {
            rtp_midi_ses_slot& slot = g.slots[msg->slot];
            // Drops messages that no longer apply: if session 3 was closed and the slot now runs
            // session 4, a late message with value 3 must not close session 4.
            if (slot.peer.state != RTP_MIDI_SES_CONNECTED || slot.session_id != msg->value) {
                break;
            }
            // Soon after a Veltrane start, another invitation means the peer may have missed the
            // answer, so only the answer is repeated. Later, or for an Apple session, it closes
            // the session and the slot can take a new invitation. The unsigned difference stays
            // right when the tick counter wraps.
            if (type == MSG_INVITED && slot.veltrane &&
                rtp_md_get_tick() - slot.started_at < RTP_MIDI_SES_REPEATED_INVITATION_MS) {
                answer_repeated_invitation(slot);
                break;
            }
            close_session(slot);
            apply(slot, RTP_MIDI_SES_EV_CLOSE);
            break;
        }
        default:
            break;
        }
        rtp_md_unlock(g.lock);
        delete msg;
    }
}

bool valid_slot(int slot)
{
    return slot >= 0 && slot < RTP_MIDI_SES_SLOTS;
}

// Applied to the delay a peer asks for and to the one this side put in its own invitation, so both
// kinds of start obey the same limit.
uint32_t clamp_delay(uint32_t delay_ms)
{
    return delay_ms > RTP_MIDI_SES_MAX_DELAY_MS ? RTP_MIDI_SES_MAX_DELAY_MS : delay_ms;
}

}  // namespace

int rtp_midi_ses_NextState(int state, int event)
{
    for (const transition& t : transitions) {
        if (t.from == state && t.event == event) {
            return t.to;
        }
    }
    // No valid state is negative, so apply can take -1 as a refusal.
    return -1;
}

const char* rtp_midi_ses_StateName(int state)
{
    return state >= 0 && state < static_cast<int>(sizeof state_names / sizeof state_names[0])
               ? state_names[state]
               : "?";
}

// Does no input or output: it changes the peer state in slot and describes the reply and start in
// out. The caller holds the lock, starts the session and sends the reply. A packet that is ignored
// leaves out cleared.
void rtp_midi_ses_HandleControl(rtp_midi_ses_peer_state* slot, bool on_data_socket,
                                const uint8_t* bytes, size_t length, const netc_endpoint& from,
                                uint32_t now_ms, rtp_midi_ses_decision* out)
{
    *out = rtp_midi_ses_decision{};
    if (slot->state != RTP_MIDI_SES_LISTENING) {
        return;
    }
    // A short or unsigned packet gives 0, which matches none of the branches below.
    const uint16_t command = rtp_midi_ctrl_Command(bytes, length);
    // Only the invited or discovered host may start a session on this slot.
    const bool expected_host = slot->has_expected && netc_same_address(slot->expected, from);
    if (command == RTP_MIDI_CMD_IN) {
        rtp_midi_invitation invitation;
        if (!expected_host || rtp_midi_ctrl_ReadInvitation(bytes, length, &invitation) != 0) {
            return;
        }
        // One above the inviter's SSRC, so the two sides differ: 41 gives 42, and 0xFFFFFFFF wraps
        // to 0. Both halves of an invitation lead to the same value as long as they carry the same
        // SSRC.
        slot->ssrc = invitation.ssrc + 1;
        const int n = rtp_midi_ctrl_WriteOk(out->reply, sizeof out->reply, invitation.token,
                                            slot->ssrc, slot->name);
        if (n > 0) {
            out->reply_length = static_cast<size_t>(n);
            out->reply_on_data_socket = on_data_socket;
            out->reply_to = from;
        }
        // An invitation comes once on each socket: control sets bit 0, data sets bit 1, and each
        // is answered on its own. Control first makes the flags 1, data then makes them 3 and the
        // session starts. If the control half is too old by then, its bit is dropped, the flags
        // become 2 and a new control half is awaited.
        const int half = on_data_socket ? 1 : 0;
        const int other = 1 - half;
        if ((slot->in_flags & (1 << other)) != 0 &&
            now_ms - slot->in_at[other] > RTP_MIDI_SES_HALF_INVITATION_MS) {
            slot->in_flags &= ~(1 << other);  // a half of an invitation given up long ago
        }
        (on_data_socket ? slot->peer_data : slot->peer_ctrl) = from;
        slot->in_flags |= 1 << half;
        slot->in_at[half] = now_ms;
        if (slot->in_flags == 3) {
            out->start = RTP_MIDI_SES_START_APPLE;
            out->delay_ms = 10;
        }
        return;
    }
    if (command == RTP_MIDI_CMD_YI) {
        uint32_t delay = 0;
        if (!expected_host || rtp_midi_ctrl_ReadVeltrane(bytes, length, &delay) != 0) {
            return;
        }
        const int n = rtp_midi_ctrl_WriteVeltrane(out->reply, sizeof out->reply, RTP_MIDI_CMD_YO, 0);
        if (n > 0) {
            out->reply_length = static_cast<size_t>(n);
            out->reply_on_data_socket = false;
            out->reply_to = from;
        }
        slot->peer_ctrl = from;
        slot->peer_data = from;
        // One packet is enough for this flavour, so the peer's data port is taken to be the one
        // after its control port: 5004 gives 5005.
        slot->peer_data.port = static_cast<uint16_t>(from.port + 1);
        out->start = RTP_MIDI_SES_START_VELTRANE;
        out->delay_ms = clamp_delay(delay);
        return;
    }
    if (command == RTP_MIDI_CMD_YO) {
        uint32_t ignored = 0;
        // An answer counts only while this side is inviting, and only from the invited address and
        // port. For an incoming invitation the address alone is compared.
        const bool from_invited = slot->inviting && netc_same_address(slot->invited, from) &&
                                  slot->invited.port == from.port;
        if (!from_invited || rtp_midi_ctrl_ReadVeltrane(bytes, length, &ignored) != 0) {
            return;
        }
        slot->peer_ctrl = from;
        slot->peer_data = from;
        slot->peer_data.port = static_cast<uint16_t>(from.port + 1);
        out->start = RTP_MIDI_SES_START_VELTRANE;
        // The delay is the one this side sent in its invitation; the value in the answer is
        // ignored.
        out->delay_ms = clamp_delay(slot->invite_value);
    }
}

// Returns -1 if already started. The lock and mailbox are created before the task, which uses both
// right away, and a failure undoes the earlier steps, so the call can be repeated.
int rtp_midi_ses_InitModule()
{
    if (g.started) {
        return -1;
    }
    for (int i = 0; i < RTP_MIDI_SES_SLOTS; ++i) {
        g.slots[i].peer = rtp_midi_ses_peer_state{};
        g.slots[i].session_id = -1;
        g.slots[i].ctrl_sock = g.slots[i].data_sock = -1;
    }
    for (auto& entry : g.sock_to_slot) {
        entry = -1;
    }
    if (rtp_md_create_lock(&g.lock) != 0) {
        return -1;
    }
    if (rtp_md_create_mailbox(&g.mailbox) != 0) {
        rtp_md_delete_lock(g.lock);
        return -1;
    }
    if (rtp_md_create_task(&g.task, rtp_midi_ses_Main, nullptr, 0, 0) != 0) {
        rtp_md_delete_mailbox(g.mailbox);
        rtp_md_delete_lock(g.lock);
        return -1;
    }
    g.started = true;
    return 0;
}

int rtp_midi_ses_TermModule()
{
    // If the end message cannot be posted, nothing has been torn down yet and the module keeps
    // running.
    if (!g.started || !post(0, MSG_END, 0)) {
        return -1;
    }
    rtp_md_delete_task(g.task);
    g.task = nullptr;
    // The lower layers post to the mailbox until they have ended.
    rtp_midi_EndModule();
    rtp_EndModule();
    netc_endModule();
    rtp_md_msg_link* left = nullptr;
    // With the task and the lower layers ended, nothing posts any more. The messages still queued
    // are owned by the mailbox and have to be freed before it is deleted.
    while (rtp_md_try_recv_mailbox(g.mailbox, &left) == 0) {
        delete reinterpret_cast<ses_message*>(left);
    }
    rtp_md_delete_mailbox(g.mailbox);
    rtp_md_delete_lock(g.lock);
    g.mailbox = nullptr;
    g.lock = nullptr;
    g.started = false;
    return 0;
}

int rtp_midi_ses_InitSession(const rtp_midi_inport_ops* in_port,
                             const rtp_midi_outport_ops* out_port, const char* name,
                             uint16_t control_port)
{
    // The name must fit with its NUL. Port 0xFFFF is refused because the data socket takes the
    // next port, which would wrap to 0.
    if (!g.started || in_port == nullptr || out_port == nullptr || name == nullptr ||
        std::strlen(name) >= RTP_MIDI_SES_NAME_BYTES || control_port == 0 ||
        control_port == 0xFFFF) {
        return -1;
    }
    rtp_md_lock(g.lock);
    int index = -1;
    for (int i = 0; i < RTP_MIDI_SES_SLOTS; ++i) {
        if (g.slots[i].peer.state == RTP_MIDI_SES_FREE) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        rtp_md_unlock(g.lock);
        return -1;
    }
    rtp_midi_ses_slot& slot = g.slots[index];
    // Clears what an earlier use left behind, including the expected peer, so
    // rtp_midi_ses_AcceptPeer has to be called after this function.
    slot.peer = rtp_midi_ses_peer_state{};
    std::memcpy(slot.peer.name, name, std::strlen(name) + 1);
    slot.local_port = control_port;
    slot.in_port = *in_port;
    slot.out_port = *out_port;
    slot.session_id = -1;
    // On failure the INIT event is not applied, so the slot stays free for a later call.
    if (open_sockets(slot, index) != 0) {
        rtp_md_unlock(g.lock);
        return -1;
    }
    apply(slot, RTP_MIDI_SES_EV_INIT);
    rtp_md_unlock(g.lock);
    return index;
}

// Names the host whose invitations the slot will answer, replacing any earlier one. Until this or
// rtp_midi_ses_StartVeltraneSession sets it, incoming invitations are ignored.
int rtp_midi_ses_AcceptPeer(int slot, const netc_endpoint* peer)
{
    if (!g.started || !valid_slot(slot) || peer == nullptr) {
        return -1;
    }
    rtp_md_lock(g.lock);
    g.slots[slot].peer.expected = *peer;
    g.slots[slot].peer.has_expected = true;
    rtp_md_unlock(g.lock);
    return 0;
}

// Sends an invitation and blocks until the task has started the session or about 500 ms (10 waits
// of 50 ms) have passed. It must not be called with g.lock held.
int rtp_midi_ses_StartVeltraneSession(int slot_index, const netc_endpoint* peer_control,
                                      uint32_t receive_delay_ms)
{
    if (!g.started || !valid_slot(slot_index) || peer_control == nullptr) {
        return -1;
    }
    rtp_midi_ses_slot& slot = g.slots[slot_index];
    uint8_t packet[RTP_MIDI_YI_BYTES];
    rtp_md_lock(g.lock);
    if (slot.peer.state != RTP_MIDI_SES_LISTENING) {
        rtp_md_unlock(g.lock);
        return -1;
    }
    slot.peer.invite_value = receive_delay_ms;
    slot.peer.inviting = true;
    slot.peer.invited = *peer_control;
    slot.peer.expected = *peer_control;
    slot.peer.has_expected = true;
    // Reset before the invitation goes out; a 1 left from an earlier session would otherwise be
    // taken for success.
    slot.start_outcome = 0;
    rtp_midi_ctrl_WriteVeltrane(packet, sizeof packet, RTP_MIDI_CMD_YI, receive_delay_ms);
    netc_sendUdp(slot.ctrl_sock, packet, sizeof packet, peer_control, 0);
    // Released before the waits below, because the task needs the lock to handle the answer.
    rtp_md_unlock(g.lock);
    for (int attempt = 0; attempt < 10; ++attempt) {
        sleep_ms(50);
        const int outcome = slot.start_outcome.load();
        if (outcome != 0) {
            return outcome > 0 ? 0 : -1;
        }
        rtp_md_lock(g.lock);
        // Repeats the invitation in case it or its answer was lost, but only while the slot still
        // waits for one.
        if (slot.peer.state == RTP_MIDI_SES_LISTENING && slot.peer.inviting) {
            netc_sendUdp(slot.ctrl_sock, packet, sizeof packet, peer_control, 0);
        }
        rtp_md_unlock(g.lock);
    }
    // An answer that arrived with the last invitation may still be starting the session.
    rtp_md_lock(g.lock);
    // Taking the lock waits for a start in progress, so the outcome read here is settled. Clearing
    // inviting under the same lock keeps a later answer from starting a session the caller was
    // told had failed.
    const bool connected = slot.start_outcome.load() > 0;
    slot.peer.inviting = false;
    rtp_md_unlock(g.lock);
    return connected ? 0 : -1;
}

int rtp_midi_ses_CloseAppleSession(int slot_index)
{
    if (!g.started || !valid_slot(slot_index)) {
        return -1;
    }
    rtp_midi_ses_slot& slot = g.slots[slot_index];
    rtp_md_lock(g.lock);
    // A slot that is not connected is left alone and the call still returns 0, so closing twice is
    // not an error.
    if (slot.peer.state == RTP_MIDI_SES_CONNECTED) {
        close_session(slot);
        apply(slot, RTP_MIDI_SES_EV_CLOSE);
        uint8_t packet[RTP_MIDI_BY_BYTES];
        if (rtp_midi_ctrl_WriteBy(packet, sizeof packet, slot.peer.ssrc) > 0) {
            // The control socket can still send after close_session, because the session had only
            // borrowed it.
            netc_sendUdp(slot.ctrl_sock, packet, sizeof packet, &slot.peer.peer_ctrl, 0);
        }
    }
    rtp_md_unlock(g.lock);
    return 0;
}

int rtp_midi_ses_CloseVeltraneSession(int slot)
{
    // close_session does not depend on the flavour, so both kinds end the same way, 'B''Y' packet
    // included.
    return rtp_midi_ses_CloseAppleSession(slot);
}

int rtp_midi_ses_TermSession(int slot_index)
{
    if (!g.started || !valid_slot(slot_index)) {
        return -1;
    }
    rtp_midi_ses_slot& slot = g.slots[slot_index];
    rtp_md_lock(g.lock);
    // The session has to go before the sockets it borrows are deleted. No 'B''Y' is sent from
    // here; close the session first if the peer should get one.
    if (slot.peer.state == RTP_MIDI_SES_CONNECTED) {
        close_session(slot);
        apply(slot, RTP_MIDI_SES_EV_CLOSE);
    }
    close_sockets(slot);
    apply(slot, RTP_MIDI_SES_EV_TERM);
    rtp_md_unlock(g.lock);
    return 0;
}

int rtp_midi_ses_GetState(int slot)
{
    if (!g.started || !valid_slot(slot)) {
        return -1;
    }
    // The lock is needed because the task may be changing the state. The result is a snapshot and
    // can be out of date once the lock is released.
    rtp_md_lock(g.lock);
    const int state = g.slots[slot].peer.state;
    rtp_md_unlock(g.lock);
    return state;
}
