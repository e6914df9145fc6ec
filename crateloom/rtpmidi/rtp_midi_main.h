// RTP-MIDI module: turns an RTP session of the core into an RTP-MIDI session of either flavour
// (Veltrane, or AppleMND, the standard network MIDI session protocol). One event task does all
// the work; API callers post a message and block until the task has handled it.
#pragma once

#include "crateloom/rtpmidi/rtp_netc.h"

#include <cstddef>
#include <cstdint>

inline constexpr int RTP_MIDI_MAX_SESSIONS = 4;
inline constexpr int32_t RTP_MIDI_PROTOCOL_VELTRANE = 0;
inline constexpr int32_t RTP_MIDI_PROTOCOL_APPLEMND = 1;
inline constexpr int32_t RTP_MIDI_TRANSPORT_UDP = 1;
inline constexpr uint8_t RTP_MIDI_PAYLOAD_TYPE = 97;

// The write function that takes the application's MIDI bytes into a sending session, and the
// context it needs. `written` tells how many bytes were taken.
struct rmidi_write_binding {
    int (*write)(void* context, const uint8_t* bytes, size_t length, size_t* written) = nullptr;
    void* context = nullptr;
};

// Where a session takes MIDI from: its open receives the write binding.
struct rtp_midi_inport_ops {
    void* user = nullptr;
    int (*open)(const rmidi_write_binding* binding) = nullptr;
    int (*close)() = nullptr;
};

// Where a session hands received MIDI: one complete message or System Exclusive piece per call.
struct rtp_midi_outport_ops {
    void* user = nullptr;
    int (*open)() = nullptr;
    int (*close)() = nullptr;
    int (*write)(const uint8_t* bytes, size_t length, void* user) = nullptr;
    int (*write_sysex)(const uint8_t* bytes, size_t length, void* user) = nullptr;
};

// (session id, event code, user data, value: the sequence difference for code 11)
using rtp_midi_event_fn = void (*)(int session, int code, void* user, int32_t value);

struct rtp_midi_session_params {
    int32_t protocol = RTP_MIDI_PROTOCOL_VELTRANE;
    int32_t transport = RTP_MIDI_TRANSPORT_UDP;
    uint8_t payload_type = RTP_MIDI_PAYLOAD_TYPE;
    uint32_t ssrc = 0;  // 0 = let the core draw one
    rtp_midi_event_fn callback = nullptr;
    void* user = nullptr;
    const rtp_midi_inport_ops* in_port = nullptr;
    const rtp_midi_outport_ops* out_port = nullptr;
    netc_endpoint local_address;
    uint16_t local_rtp_port = 0;
    uint16_t local_rtcp_port = 0;
    // Open sockets on the two local ports, lent instead of binding them (-1: bind); the
    // session reads them once rtp_ReadLentSockets is called (rtp_core.h).
    int lent_rtp_sock = -1;
    int lent_rtcp_sock = -1;
    netc_endpoint peer_address;
    uint16_t peer_rtp_port = 0;
    uint16_t peer_rtcp_port = 0;
};

int rtp_midi_InitModule();
int rtp_midi_EndModule();
int rtp_midi_CreateSession(const rtp_midi_session_params* params);
int rtp_midi_DeleteSession(int id);
int rtp_midi_SendStart(int id, int32_t period_ms);
int rtp_midi_SendStop(int id);
int rtp_midi_RecvStart(int id, int32_t delay_ms, int32_t delay_mode, uint8_t journal_option);
int rtp_midi_RecvStop(int id);

// Maps a core status onto the module's family.
int rtp_midi_MapErrorCode(int core_code);

// The session's state as the event task last left it; for tests and diagnostics.
struct rtp_midi_session_status {
    int send_state;
    int recv_state;
    int delay_mode;
    uint32_t recv_delay;
    uint32_t clock_offset;
    uint16_t last_seq;
    uint32_t keepalive_period;
    uint32_t sync_interval;
};
int rtp_midi_GetSessionStatus(int id, rtp_midi_session_status* out);
