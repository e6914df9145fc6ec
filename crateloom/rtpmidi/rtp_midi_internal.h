// Records shared by the RTP-MIDI module's files: the session record, the configuration rows
// and the functions the event task dispatches to. Only the event task touches a record, except
// for the sender part that the application's write call fills under the record's send lock.
#pragma once

#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_event.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_journal.h"
#include "crateloom/rtpmidi/rtp_midi_main.h"
#include "crateloom/rtpmidi/rtp_midi_midi.h"
#include "crateloom/rtpmidi/rtp_midi_util.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The rows below take pointers to the record, and the record in turn holds pointers to the rows;
// this declaration breaks that circle.
struct rtp_midi_session;

inline constexpr int RTP_MIDI_CALLBACK_RING = 20;
// The ring that rtp_midi_rjss_Update walks counts as empty when head equals tail, so one slot has
// to stay unused: 513 slots hold 512 messages, and the receiver's 1025 hold 1024.
inline constexpr uint64_t RTP_MIDI_SEND_SLOTS = 513;
inline constexpr uint64_t RTP_MIDI_RECV_SLOTS = 1025;
inline constexpr uint64_t RTP_MIDI_SYSEX_POOL = 32768;
inline constexpr uint64_t RTP_MIDI_SMALL_POOL = 256;

// The sender and receiver state machines of a session, each declared once; the enums and the
// transition tables are generated from these lists.
//
//   sender:   stopped --start--> started --first_packet--> sending;  started/sending --stop--> stopped
//   receiver: stopped --start--> started --first_accepted--> receiving;  started/receiving --stop--> stopped
#define RTP_MIDI_SEND_STATES(X) X(STOPPED) X(STARTED) X(SENDING)
// An event added here gets an enumerator but no effect: until a transition row names it,
// rtp_midi_Transition refuses it in each state.
#define RTP_MIDI_SEND_EVENTS(X) X(START) X(FIRST_PACKET) X(STOP)
// A pair without a row is refused. STOPPED with STOP has none, so a second stop reports false;
// SENDING with FIRST_PACKET has none, so the first packet is accepted once per start.
#define RTP_MIDI_SEND_TRANSITIONS(X)   \
    X(STOPPED, START, STARTED)         \
    X(STARTED, FIRST_PACKET, SENDING)  \
    X(STARTED, STOP, STOPPED)          \
    X(SENDING, STOP, STOPPED)

#define RTP_MIDI_RECV_STATES(X) X(STOPPED) X(STARTED) X(RECEIVING)
#define RTP_MIDI_RECV_EVENTS(X) X(START) X(FIRST_ACCEPTED) X(STOP)
// Row names are pasted behind a prefix, so they must come from the two lists above; a misspelt one
// does not compile.
#define RTP_MIDI_RECV_TRANSITIONS(X)       \
    X(STOPPED, START, STARTED)             \
    X(STARTED, FIRST_ACCEPTED, RECEIVING)  \
    X(STARTED, STOP, STOPPED)              \
    X(RECEIVING, STOP, STOPPED)

// List order fixes the values: RTP_MIDI_SEND_STOPPED is 0, RTP_MIDI_SEND_STARTED 1 and
// RTP_MIDI_SEND_SENDING 2.
#define RTP_MIDI_SEND_STATE_ENUM(name) RTP_MIDI_SEND_##name,
// Without the EV_ part the START event would become RTP_MIDI_SEND_START, one slip away from the
// state RTP_MIDI_SEND_STARTED.
#define RTP_MIDI_SEND_EVENT_ENUM(name) RTP_MIDI_SEND_EV_##name,
#define RTP_MIDI_RECV_STATE_ENUM(name) RTP_MIDI_RECV_##name,
#define RTP_MIDI_RECV_EVENT_ENUM(name) RTP_MIDI_RECV_EV_##name,
enum rtp_midi_send_state : int { RTP_MIDI_SEND_STATES(RTP_MIDI_SEND_STATE_ENUM) };
enum rtp_midi_send_event : int { RTP_MIDI_SEND_EVENTS(RTP_MIDI_SEND_EVENT_ENUM) };
enum rtp_midi_recv_state : int { RTP_MIDI_RECV_STATES(RTP_MIDI_RECV_STATE_ENUM) };
enum rtp_midi_recv_event : int { RTP_MIDI_RECV_EVENTS(RTP_MIDI_RECV_EVENT_ENUM) };
#undef RTP_MIDI_SEND_STATE_ENUM
#undef RTP_MIDI_SEND_EVENT_ENUM
#undef RTP_MIDI_RECV_STATE_ENUM
#undef RTP_MIDI_RECV_EVENT_ENUM

// Plain ints let one template serve both machines, but the compiler then cannot tell a state from
// an event: RTP_MIDI_SEND_SENDING and RTP_MIDI_SEND_EV_STOP are both 2, so the column order
// matters.
struct rtp_midi_transition {
    int from;
    int event;
    int to;
};

// Expands to {0,0,1}, {1,1,2}, {1,2,0}, {2,2,0}. The array takes its size from the list, so a new
// transition needs no change here.
inline constexpr rtp_midi_transition rtp_midi_send_transitions[] = {
#define RTP_MIDI_SEND_ROW(from, event, to) \
    {RTP_MIDI_SEND_##from, RTP_MIDI_SEND_EV_##event, RTP_MIDI_SEND_##to},
    RTP_MIDI_SEND_TRANSITIONS(RTP_MIDI_SEND_ROW)
#undef RTP_MIDI_SEND_ROW
};

// These rows hold the same numbers as the sender's, so handing rtp_midi_Transition the wrong table
// would go unnoticed.
inline constexpr rtp_midi_transition rtp_midi_recv_transitions[] = {
#define RTP_MIDI_RECV_ROW(from, event, to) \
    {RTP_MIDI_RECV_##from, RTP_MIDI_RECV_EV_##event, RTP_MIDI_RECV_##to},
    RTP_MIDI_RECV_TRANSITIONS(RTP_MIDI_RECV_ROW)
#undef RTP_MIDI_RECV_ROW
};

// Applies `event` to `state` when the table allows it; returns whether it did.
template <size_t N>
bool rtp_midi_Transition(const rtp_midi_transition (&table)[N], std::atomic<int>& state, int event)
{
    // The state is read once, so that each row is compared with the same value. The load here and
    // the store below are separate steps, so a state needs one writer at a time; other threads may
    // read it.
    const int current = state.load();
    for (const rtp_midi_transition& t : table) {
        if (t.from == current && t.event == event) {
            state.store(t.to);
            return true;
        }
    }
    // The state is left as it was, so a caller can use the result to run work tied to a transition
    // exactly when the transition happens.
    return false;
}

using rtp_midi_session_fn = int (*)(rtp_midi_session* s);
using rtp_midi_delay_fn = int (*)(rtp_midi_session* s, const rtp_recv_record* rec);

// Session table row: behaviour chosen by (protocol, transport).
struct rtp_midi_session_row {
    // This and transport form the key of the row; the columns after them are the behaviour, so
    // code that works through a row needs no test of the protocol.
    int32_t protocol;
    int32_t transport;
    uint32_t clock_rate;
    uint8_t payload_type;
    rtp_unknown_fn unknown_rtp;
    rtp_unknown_fn unknown_rtcp;
    bool (*transport_check)(int32_t transport);
    bool (*ssrc_check)(uint32_t ssrc);
    int (*create)(rtp_midi_session* s, const rtp_midi_session_params* params,
                  rtp_md_mailbox* mailbox);
    int (*remove)(rtp_midi_session* s);
    bool (*id_match)(const rtp_midi_session* s, int id);
    int (*receive)(rtp_midi_session* s, int id);
    rtp_midi_session_fn synchronise;
};

// Sender table row.
struct rtp_midi_sender_row {
    int32_t protocol;
    int32_t transport;
    uint32_t peer_timeout_ms;
    uint8_t journal_flags[2];
    // The session arrives untyped here, so the function has to cast it back to the record; what is
    // passed must therefore be a rtp_midi_session.
    void (*on_reduce)(rtp_midi_midi_msg* msg, void* session);
    int (*send)(rtp_midi_session* s);
    rtp_midi_session_fn after_rtcp;
};

// Receiver table row.
struct rtp_midi_receiver_row {
    int32_t protocol;
    int32_t transport;
    uint8_t member_flags[2];
    int (*add_member)(rtp_midi_session* s);
    int (*delete_member)(rtp_midi_session* s);
    int (*reserve)(rtp_midi_session* s, const rtp_midi_midi_msg* msg);
    // Takes the same message as reserve, so that what was claimed for it can be given back if the
    // message is not kept after all.
    int (*undo_reserve)(rtp_midi_session* s, const rtp_midi_midi_msg* msg);
    int (*update)(rtp_midi_session* s, const rtp_midi_midi_msg* msg);
    rtp_midi_session_fn feedback;
    int (*clean_up)(rtp_midi_session* s, rtp_midi_midi_msg* msg);
    // Has the same type as the session's delay_fn, which can thus begin with this function and
    // later be replaced without touching the constant row.
    rtp_midi_delay_fn first_delay;
};

// Pools and packet buffers lie inside the record, about 70 kB before the message slots are counted
// (two of 32768, three of 256, two of 1212 and one of 1200 bytes), so it is too large for an
// ordinary task stack. Its atomics also make it impossible to copy.
struct rtp_midi_session {
    // Common part.
    std::atomic<bool> free{true};
    int rtp_id = -1;
    int rtp_id2 = -1;
    int timer_id = -1;
    rtp_midi_session_params params;
    // The three row pointers are null until a row is chosen. Rows are constant and can be shared
    // by sessions, so anything that varies per session belongs in this record.
    const rtp_midi_session_row* row = nullptr;

    // Sender part. The application's write call and the event task share it under send_lock.
    rtp_md_mutex* send_lock = nullptr;
    // Held as an int because rtp_midi_Transition takes std::atomic<int>&. From the initial STOPPED
    // only START is accepted.
    std::atomic<int> send_state{RTP_MIDI_SEND_STOPPED};
    int32_t send_period = 0;
    uint32_t next_send = 0;
    std::atomic<uint32_t> keepalive_period{0};
    uint32_t next_keepalive = 0;
    uint32_t peer_timeout = 0;
    uint32_t peer_deadline = 0;
    const rtp_midi_inport_ops* in_port = nullptr;
    rtp_midi_midi_parser parser;
    rtp_event_msg callback_ring[RTP_MIDI_CALLBACK_RING];
    std::atomic<unsigned> callback_cursor{0};
    uint8_t send_sysex_buffer[RTP_MIDI_SYSEX_POOL];
    uint8_t send_mtc_buffer[RTP_MIDI_SMALL_POOL];
    rtp_midi_midi_msg_mempool send_sysex_pool;
    rtp_midi_midi_msg_mempool send_mtc_pool;
    rtp_midi_midi_msg_slot send_slots[RTP_MIDI_SEND_SLOTS];
    rtp_midi_midi_msg_list send_list;
    rtp_midi_rjss sender_journal;
    uint8_t packet[12 + 1200];
    uint8_t journal_scratch[1200];
    const rtp_midi_sender_row* sender = nullptr;

    // Receiver part.
    int member_id = -2;
    int member_id2 = -2;
    std::atomic<int> recv_state{RTP_MIDI_RECV_STOPPED};
    // Read by rtp_midi_GetSessionStatus from other threads, hence atomic.
    std::atomic<int> delay_mode{0};
    std::atomic<uint32_t> recv_delay{0};
    std::atomic<uint32_t> clock_offset{0};
    int pkt_count = 0;
    uint32_t next_feedback = 0;
    std::atomic<uint16_t> last_seq{0};
    const rtp_midi_outport_ops* out_port = nullptr;
    uint8_t recv_sysex_buffer[RTP_MIDI_SYSEX_POOL];
    uint8_t recv_mtc_buffer[RTP_MIDI_SMALL_POOL];
    uint8_t recv_f4f5_buffer[RTP_MIDI_SMALL_POOL];
    rtp_midi_midi_msg_mempool recv_sysex_pool;
    rtp_midi_midi_msg_mempool recv_mtc_pool;
    rtp_midi_midi_msg_mempool recv_f4f5_pool;
    rtp_midi_midi_msg_slot recv_slots[RTP_MIDI_RECV_SLOTS];
    rtp_midi_midi_msg_list recv_list;
    rtp_midi_rjrs receiver_journal;
    const rtp_midi_receiver_row* receiver = nullptr;
    // Kept per session, since the _First, _Local and _Total functions below share this signature
    // and can take each other's place while the session runs.
    rtp_midi_delay_fn delay_fn = nullptr;
    uint32_t clock_rate = 0;
    int rtp_sock = -1;
    int rtcp_sock = -1;
    std::atomic<uint32_t> sync_interval{2};
    uint32_t next_sync = 0;
    uint8_t playout_buffer[12 + 1200];
};

// Reports an event code to the session's callback on the current (event task) thread.
void rtp_midi_Report(rtp_midi_session* s, int code, int32_t value = 0);
// Posts an event code through the ring, so that the callback runs on the event task.
void rtp_midi_ReportDeferred(rtp_midi_session* s, int code);
rtp_midi_session* rtp_midi_FindSession(int id);
// The value is 32 bits wide and wraps, so times must be compared by their difference: from
// 0xFFFFFFF0 to 0x10 is 32 units, although the second number is smaller.
uint32_t rtp_midi_Now(const rtp_midi_session* s);  // current RTP timestamp
netc_endpoint rtp_midi_PeerData(const rtp_midi_session* s);
netc_endpoint rtp_midi_PeerControl(const rtp_midi_session* s);

// Data path.
int rtp_midi_member_self_ReadMidi(void* context, const uint8_t* bytes, size_t length,
                                  size_t* written);
int rtp_midi_member_self_SendDataUdp(rtp_midi_session* s);
// This and the next function both match the on_reduce column of the sender row.
void rtp_midi_member_self_CallWhenReduce(rtp_midi_midi_msg* msg, void* session);
void rtp_midi_member_self_FinalizeOnReduce(rtp_midi_midi_msg* msg, void* session);
int rtp_midi_session_RecvDataUdp(rtp_midi_session* s, int id);
int rtp_midi_member_ParsePayloadUdp(rtp_midi_session* s, const rtp_recv_record* rec);
void rtp_midi_member_PlayOut(rtp_midi_session* s);
int rtp_midi_member_WriteMidi_CleanUpUdp(rtp_midi_session* s, rtp_midi_midi_msg* msg);

// Clock synchronisation, receive delay and peer control.
void rtp_midi_RecvUnknownRtpVeltrane(int session, const uint8_t* bytes, size_t length,
                                     const netc_endpoint* from);
// Like the other unknown-packet handlers, this gets the session as a number and not as a record,
// so it must find the record before it can use any session state.
void rtp_midi_RecvUnknownRtpAppleMND(int session, const uint8_t* bytes, size_t length,
                                     const netc_endpoint* from);
void rtp_midi_RecvUnknownRtcpVeltrane(int session, const uint8_t* bytes, size_t length,
                                      const netc_endpoint* from);
void rtp_midi_RecvUnknownRtcpAppleMND(int session, const uint8_t* bytes, size_t length,
                                      const netc_endpoint* from);
int rtp_midi_session_SendSynchronizationVeltrane(rtp_midi_session* s);
int rtp_midi_session_SendSynchronizationAppleMND(rtp_midi_session* s);
int rtp_midi_member_SendRtcp(rtp_midi_session* s);
int rtp_midi_member_SendReceiverFeedback(rtp_midi_session* s);
int rtp_midi_member_self_AfterRecvRtcpVeltrane(rtp_midi_session* s);
int rtp_midi_member_self_AfterRecvRtcpAppleMND(rtp_midi_session* s);
int rtp_midi_member_ConfigRecvDelayVeltrane_First(rtp_midi_session* s, const rtp_recv_record* rec);
int rtp_midi_member_ConfigRecvDelayVeltrane_Local(rtp_midi_session* s, const rtp_recv_record* rec);
int rtp_midi_member_ConfigRecvDelayVeltrane_Total(rtp_midi_session* s, const rtp_recv_record* rec);
int rtp_midi_member_ConfigRecvDelayAppleMND_First(rtp_midi_session* s, const rtp_recv_record* rec);
int rtp_midi_member_ConfigRecvDelayAppleMND_Dummy(rtp_midi_session* s, const rtp_recv_record* rec);
void rtp_midi_member_UpdateRecvDelayOffset(rtp_midi_session* s, uint32_t sample);
bool rtp_midi_session_EndPointEqual(const netc_endpoint& a, const netc_endpoint& b);
