// Wire views of the session stack: the session control packets of both flavours and the
// RTP-MIDI payload header (RFC 6295). Pure functions over bytes; no sockets.
#pragma once

#include <cstddef>
#include <cstdint>

// Every control packet starts with the signature 0xFFFF and two command letters. Integers are
// big-endian.
inline constexpr uint16_t RTP_MIDI_CTRL_SIGNATURE = 0xFFFF;

constexpr uint16_t rtp_midi_cmd(char a, char b)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(a) << 8 | static_cast<uint8_t>(b));
}
inline constexpr uint16_t RTP_MIDI_CMD_YI = rtp_midi_cmd('Y', 'I');
inline constexpr uint16_t RTP_MIDI_CMD_YO = rtp_midi_cmd('Y', 'O');
inline constexpr uint16_t RTP_MIDI_CMD_IN = rtp_midi_cmd('I', 'N');
inline constexpr uint16_t RTP_MIDI_CMD_OK = rtp_midi_cmd('O', 'K');
inline constexpr uint16_t RTP_MIDI_CMD_BY = rtp_midi_cmd('B', 'Y');
inline constexpr uint16_t RTP_MIDI_CMD_CK = rtp_midi_cmd('C', 'K');
inline constexpr uint16_t RTP_MIDI_CMD_RS = rtp_midi_cmd('R', 'S');

inline constexpr size_t RTP_MIDI_YI_BYTES = 20;
inline constexpr size_t RTP_MIDI_IN_MIN_BYTES = 16;
inline constexpr size_t RTP_MIDI_BY_BYTES = 16;
inline constexpr size_t RTP_MIDI_CK_BYTES = 36;
inline constexpr size_t RTP_MIDI_RS_BYTES = 12;

// The two command letters of a control packet, or 0 when the packet is shorter than 4 bytes or
// lacks the signature.
uint16_t rtp_midi_ctrl_Command(const uint8_t* bytes, size_t length);

//  0                   1                   2                   3
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |           0xFFFF              |      'Y'      |   'I' / 'O'   |
// +-------------------------------+---------------+---------------+
// |                               0                               |
// |                               0                               |
// |                               0                               |
// +---------------------------------------------------------------+
// |        receive delay in ms ('Y''I'), 0 ('Y''O')               |
// +---------------------------------------------------------------+
int rtp_midi_ctrl_WriteVeltrane(uint8_t* out, size_t size, uint16_t command, uint32_t delay_ms);
int rtp_midi_ctrl_ReadVeltrane(const uint8_t* bytes, size_t length, uint32_t* delay_ms);

// 'I''N' invitation (received) and 'O''K' accept (sent):
// +-------------------------------+---------------+---------------+
// |           0xFFFF              |   'I' / 'O'   |   'N' / 'K'   |
// +-------------------------------+---------------+---------------+
// |                       protocol version (2)                    |
// |                        initiator token                        |
// |                          sender SSRC                          |
// +---------------------------------------------------------------+
// |                 name ...  (NUL-terminated)                    |
// +---------------------------------------------------------------+
struct rtp_midi_invitation {
    uint32_t version = 0;
    uint32_t token = 0;
    uint32_t ssrc = 0;
};
int rtp_midi_ctrl_ReadInvitation(const uint8_t* bytes, size_t length, rtp_midi_invitation* out);
int rtp_midi_ctrl_WriteOk(uint8_t* out, size_t size, uint32_t token, uint32_t ssrc,
                          const char* name);

// 'B''Y' end of session:
// +-------------------------------+---------------+---------------+
// |           0xFFFF              |      'B'      |      'Y'      |
// |                       protocol version (2)                    |
// |                               0                               |
// |                              SSRC                             |
// +---------------------------------------------------------------+
int rtp_midi_ctrl_WriteBy(uint8_t* out, size_t size, uint32_t ssrc);

// 'C''K' clock exchange:
// +-------------------------------+---------------+---------------+
// |           0xFFFF              |      'C'      |      'K'      |
// |                              SSRC                             |
// |  count (0,1,2)|                  0 (3 bytes)                  |
// |                  timestamp 1 (64 bits)                        |
// |                  timestamp 2 (64 bits)                        |
// |                  timestamp 3 (64 bits)                        |
// +---------------------------------------------------------------+
// This side's timestamps are its 32-bit RTP timestamps in the low half, the high half 0. A peer
// may count in all 64 bits (many count from an epoch): its fields are kept whole.
struct rtp_midi_clock {
    uint32_t ssrc = 0;
    uint8_t count = 0;
    uint64_t timestamps[3] = {};
};
int rtp_midi_ctrl_WriteCk(uint8_t* out, size_t size, const rtp_midi_clock& clock);
int rtp_midi_ctrl_ReadCk(const uint8_t* bytes, size_t length, rtp_midi_clock* out);

// What this side does with a received 'C''K'. Counts 0 and 1 are answered with a copy of the
// packet in which the SSRC is ours, the count one higher and the next timestamp `now`; the peer's
// own timestamps go back exactly as they came. The sample is `now` minus the peer's latest
// timestamp, modulo 2^32, the width of the RTP timestamps it is later added to.
struct rtp_midi_clock_step {
    bool answer_due = false;
    rtp_midi_clock answer;
    uint32_t sample = 0;
};
// False for a count other than 0, 1 or 2: the packet is ignored.
bool rtp_midi_clock_Step(const rtp_midi_clock& received, uint32_t own_ssrc, uint32_t now,
                         rtp_midi_clock_step* out);

// 'R''S' receiver feedback:
// +-------------------------------+---------------+---------------+
// |           0xFFFF              |      'R'      |      'S'      |
// |                              SSRC                             |
// |        sequence number        |               0               |
// +---------------------------------------------------------------+
int rtp_midi_ctrl_WriteRs(uint8_t* out, size_t size, uint32_t ssrc, uint16_t seq);
int rtp_midi_ctrl_ReadRs(const uint8_t* bytes, size_t length, uint32_t* ssrc, uint16_t* seq);

// RTP-MIDI payload, after the 12-byte RTP header:
//
//  short header:          long header:
//  0 1 2 3 4 5 6 7        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5
// +-+-+-+-+-+-+-+-+      +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |B|J|Z|P|  LEN  |      |B|J|Z|P|          LEN          |
// +-+-+-+-+-+-+-+-+      +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//  B = 0                  B = 1
// then the MIDI list (LEN bytes: delta time, command, ...) and, when J = 1, the journal:
//
//  0                   1                   2
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|Y|A|H|TOTCHAN|   checkpoint packet seqnum    |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// system journal header (Y = 1):
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|D|V|Q|F|X|      LENGTH       |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
inline constexpr size_t RTP_MIDI_MAX_PAYLOAD = 1200;
inline constexpr size_t RTP_MIDI_MAX_PACKET = 12 + RTP_MIDI_MAX_PAYLOAD;
inline constexpr size_t RTP_MIDI_SHORT_LEN_MAX = 15;

struct rtp_midi_payload_frame {
    uint8_t b = 0, j = 0, z = 0, p = 0;
    uint16_t len = 0;
    const uint8_t* list = nullptr;  // LEN bytes
    const uint8_t* journal = nullptr;
    size_t journal_length = 0;
    // Journal header (J = 1).
    uint8_t js = 0, jy = 0, ja = 0, jh = 0, totchan = 0;
    uint16_t checkpoint = 0;
    // System journal header (Y = 1).
    uint8_t sys_s = 0, sys_d = 0, sys_v = 0, sys_q = 0, sys_f = 0, sys_x = 0;
    uint16_t sys_length = 0;
};

// Frames a whole RTP packet (header included); RTP_MIDI_ERR_SHORT or RTP_MIDI_ERR_DISCARDED.
int rtp_midi_member_MakePayloadFrame(const uint8_t* packet, size_t length,
                                     rtp_midi_payload_frame* out);
// Writes the one- or two-byte header; returns its size.
size_t rtp_midi_WritePayloadHeader(uint8_t* out, bool long_header, bool j, bool z, bool p,
                                   uint16_t len);
