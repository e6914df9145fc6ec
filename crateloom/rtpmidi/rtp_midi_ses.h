// Session manager: the listening side of the stack. Up to four local sessions, each listening on
// a control port and the data port above it. It answers invitations of both flavours (Veltrane
// 'Y''I'/'Y''O', and AppleMND 'I''N'/'O''K'), invites a keyboard itself, and runs an RTP-MIDI
// session on the same two sockets once an invitation is accepted.
#pragma once

#include "crateloom/rtpmidi/rtp_midi_main.h"
#include "crateloom/rtpmidi/rtp_netc.h"

#include <cstddef>
#include <cstdint>

inline constexpr int RTP_MIDI_SES_SLOTS = 4;
inline constexpr size_t RTP_MIDI_SES_NAME_BYTES = 64;
inline constexpr uint32_t RTP_MIDI_SES_MAX_DELAY_MS = 1000;
// How long one half of an AppleMND invitation ('I''N' on one port) waits for the other. A standard
// initiator re-sends each half once a second, up to 12 times; an older half belongs to an
// invitation that has been given up.
inline constexpr uint32_t RTP_MIDI_SES_HALF_INVITATION_MS = 12000;
// A Veltrane inviter sends 'Y''I' again every 50 ms until an answer reaches it, so a repeat may
// cross the answer that started the session. In this time after the start a 'Y''I' from the peer
// is such a repeat: it is answered again and the session kept.
inline constexpr uint32_t RTP_MIDI_SES_REPEATED_INVITATION_MS = 1000;

// The slot state machine, declared once: states, events and the allowed transitions.
//
//   free --init--> listening --start_ok--> connected --close--> listening --term--> free
//                  listening --start_failed--> listening         connected --term--> free
#define RTP_MIDI_SES_STATES(X) \
    X(FREE)                    \
    X(LISTENING)               \
    X(CONNECTED)

#define RTP_MIDI_SES_EVENTS(X) \
    X(INIT)                    \
    X(START_OK)                \
    X(START_FAILED)            \
    X(CLOSE)                   \
    X(TERM)

#define RTP_MIDI_SES_TRANSITIONS(X)      \
    X(FREE, INIT, LISTENING)             \
    X(LISTENING, START_OK, CONNECTED)    \
    X(LISTENING, START_FAILED, LISTENING)\
    X(CONNECTED, CLOSE, LISTENING)       \
    X(LISTENING, TERM, FREE)             \
    X(CONNECTED, TERM, FREE)

enum rtp_midi_ses_state : int {
#define RTP_MIDI_SES_STATE_ENUM(name) RTP_MIDI_SES_##name,
    RTP_MIDI_SES_STATES(RTP_MIDI_SES_STATE_ENUM)
#undef RTP_MIDI_SES_STATE_ENUM
};

enum rtp_midi_ses_event : int {
#define RTP_MIDI_SES_EVENT_ENUM(name) RTP_MIDI_SES_EV_##name,
    RTP_MIDI_SES_EVENTS(RTP_MIDI_SES_EVENT_ENUM)
#undef RTP_MIDI_SES_EVENT_ENUM
};

// The next state, or -1 when the table allows no such transition.
int rtp_midi_ses_NextState(int state, int event);
const char* rtp_midi_ses_StateName(int state);

// Protocol fields of a slot that the control-packet handling reads and updates.
struct rtp_midi_ses_peer_state {
    int state = RTP_MIDI_SES_FREE;
    int in_flags = 0;  // bit 0: 'I''N' on the control port, bit 1: on the data port
    uint32_t in_at[2] = {};  // tick of the latest 'I''N' on each port
    uint32_t ssrc = 0;
    netc_endpoint peer_ctrl;
    netc_endpoint peer_data;
    uint32_t invite_value = 0;
    bool inviting = false;        // a 'Y''I' of ours is waiting for its answer
    netc_endpoint invited;        // where it went
    bool has_expected = false;    // an invited or discovered peer is known
    netc_endpoint expected;       // only this host may start a session
    char name[RTP_MIDI_SES_NAME_BYTES] = {};
};

enum rtp_midi_ses_start : int { RTP_MIDI_SES_START_NONE = 0, RTP_MIDI_SES_START_APPLE = 1,
                                RTP_MIDI_SES_START_VELTRANE = 2 };

struct rtp_midi_ses_decision {
    uint8_t reply[96] = {};
    size_t reply_length = 0;
    bool reply_on_data_socket = false;
    netc_endpoint reply_to;
    int start = RTP_MIDI_SES_START_NONE;
    uint32_t delay_ms = 0;
};

// Bytes in, decision out: what a listening slot does with one datagram that arrived on its
// control or data socket from `from`, at tick `now_ms`.
void rtp_midi_ses_HandleControl(rtp_midi_ses_peer_state* slot, bool on_data_socket,
                                const uint8_t* bytes, size_t length, const netc_endpoint& from,
                                uint32_t now_ms, rtp_midi_ses_decision* out);

int rtp_midi_ses_InitModule();
int rtp_midi_ses_TermModule();
int rtp_midi_ses_InitSession(const rtp_midi_inport_ops* in_port,
                             const rtp_midi_outport_ops* out_port, const char* name,
                             uint16_t control_port);
// Lets a discovered peer host invite this slot ('I''N' or 'Y''I').
int rtp_midi_ses_AcceptPeer(int slot, const netc_endpoint* peer);
int rtp_midi_ses_StartVeltraneSession(int slot, const netc_endpoint* peer_control,
                                      uint32_t receive_delay_ms);
int rtp_midi_ses_CloseAppleSession(int slot);
int rtp_midi_ses_CloseVeltraneSession(int slot);
int rtp_midi_ses_TermSession(int slot);
int rtp_midi_ses_GetState(int slot);
