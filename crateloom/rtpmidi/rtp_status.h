// Status codes of the RTP-MIDI stack. Every layer answers 0 or a code of its own family, so a
// value seen in a log tells which layer produced it.
#pragma once

#include <cstdint>

constexpr int rtp_code(uint32_t value) { return static_cast<int>(value); }

// UDP socket layer (netc_).
inline constexpr int NETC_ERR_FAMILY = rtp_code(0xface0000);     // unsupported address family
inline constexpr int NETC_ERR_ARGUMENT = rtp_code(0xface0001);   // invalid argument, port 0
inline constexpr int NETC_ERR_NOT_FOUND = rtp_code(0xface0002);  // no such socket or interface
inline constexpr int NETC_ERR_STATE = rtp_code(0xface0003);      // not running, slot not ready
inline constexpr int NETC_ERR_NO_RESOURCE = rtp_code(0xface0004);// no slot, no memory, ring full
inline constexpr int NETC_ERR_TRUNCATED = rtp_code(0xface0005);  // datagram larger than an entry
inline constexpr int NETC_ERR_EMPTY = rtp_code(0xface0008);      // nothing queued

// RTP and RTCP core (rtp_), and the operating-system layer (rtp_md_).
inline constexpr int RTP_ERR_BUILD = rtp_code(0xfade0000);
inline constexpr int RTP_ERR_ARGUMENT = rtp_code(0xfade0001);
inline constexpr int RTP_ERR_NOT_OPEN = rtp_code(0xfade0002);
inline constexpr int RTP_ERR_ALREADY = rtp_code(0xfade0003);
inline constexpr int RTP_ERR_NO_RESOURCE = rtp_code(0xfade0004);
inline constexpr int RTP_ERR_UNKNOWN_PACKET = rtp_code(0xfade0005);
inline constexpr int RTP_WARN_SEQUENCE = rtp_code(0xfade0007);
inline constexpr int RTP_ERR_OWN_SSRC = rtp_code(0xfade0008);
inline constexpr int RTP_ERR_NOT_MEMBER = rtp_code(0xfade0009);
inline constexpr int RTP_NO_DATA = -1;

// RTP-MIDI module (rtp_midi_, and the utilities and parser it uses).
inline constexpr int RTP_MIDI_ERR_ARGUMENT = rtp_code(0xfaef0000);
inline constexpr int RTP_MIDI_ERR_SESSION = rtp_code(0xfaef0001);
inline constexpr int RTP_MIDI_ERR_NO_ROOM = rtp_code(0xfaef0002);
inline constexpr int RTP_MIDI_ERR_STATE = rtp_code(0xfaef0003);
inline constexpr int RTP_MIDI_ERR_SHORT = rtp_code(0xfaef0004);
inline constexpr int RTP_MIDI_ERR_NOT_DUE = rtp_code(0xfaef0005);
inline constexpr int RTP_MIDI_ERR_DISCARDED = rtp_code(0xfaef0006);
inline constexpr int RTP_MIDI_ERR_JOURNAL_1 = rtp_code(0xfaef0007);
inline constexpr int RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE = rtp_code(0xfaef0008);
inline constexpr int RTP_MIDI_ERR_JOURNAL_QUEUE = rtp_code(0xfaef0009);
inline constexpr int RTP_MIDI_ERR_OTHER = rtp_code(0xfaef000a);

// Event codes handed to a session's event callback.
enum rtp_midi_event_code : int {
    RTP_MIDI_EV_SEND_FAILED = 0,
    RTP_MIDI_EV_WRITE_STOPPED = 1,
    RTP_MIDI_EV_NO_PAYLOAD_FITS = 2,
    RTP_MIDI_EV_SEND_QUEUE_FULL = 3,
    RTP_MIDI_EV_PEER_SILENT = 4,
    RTP_MIDI_EV_JOURNAL_TRIMMED = 5,
    RTP_MIDI_EV_PEER_REPORTS_LOSS = 6,
    RTP_MIDI_EV_OFFSET_EXCEEDS_DELAY = 7,
    RTP_MIDI_EV_RECOVERY_NO_ROOM = 8,
    RTP_MIDI_EV_OUTPORT_REFUSED = 9,
    RTP_MIDI_EV_RECEIVE_ERROR = 10,
    RTP_MIDI_EV_SEQUENCE_JUMP = 11,
    RTP_MIDI_EV_LOSS_RECOVERED = 12,
    RTP_MIDI_EV_LOSS_UNRECOVERED = 13,
    RTP_MIDI_EV_RECEIVE_QUEUE_FULL = 14,
    RTP_MIDI_EV_OWN_LOSS = 15,
    RTP_MIDI_EV_PEER_BYE = 16,
    RTP_MIDI_EV_PEER_INVITES = 17,
};
