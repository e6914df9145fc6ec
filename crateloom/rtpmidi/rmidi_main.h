// Library interface of the RTP-MIDI session stack: start every layer with one local session
// "session" on UDP ports 5014/5015, invite one keyboard with the Veltrane invitation, send MIDI
// bytes with a throttle, receive MIDI through the callback given at start, and end.
#pragma once

#include "crateloom/rtpmidi/rtp_midi_main.h"

#include <cstdint>

inline constexpr uint16_t RMIDI_CONTROL_PORT = 5014;
inline constexpr uint32_t RMIDI_RECEIVE_DELAY_MS = 10;

using rmidi_receive_fn = uint8_t (*)(const uint8_t* bytes, int length);

struct rmidi_peer_addr {
    uint8_t address[4];     // IPv4, first dotted number first
    uint16_t data_port;     // not read
    uint16_t control_port;
};

// The local session's handle (slot index), or -1.
int rmidi_InitModule(rmidi_receive_fn receive);
int rmidi_CreateSession(int handle, const rmidi_peer_addr* peer);
int rmidi_DeleteSession(int handle);
// 0 when every byte was taken, -1 when not, -2 for a null pointer.
int rmidi_PutMidiEvent(int handle, const uint8_t* bytes, int length);
void rmidi_EndModule(int handle);

// The port-operation records the local session is opened with.
extern const rtp_midi_inport_ops rtp_iphone_midi_inport;
const rtp_midi_outport_ops* rmidi_outport();
