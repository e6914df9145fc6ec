/*
 * Builds and parses control packets and the RTP-MIDI payload header directly in caller-owned byte
 * buffers, keeping no state between calls. Writers hand a format string to rtp_midi_Pack and
 * return the byte count or a negative error; readers check the length first, unpack with the
 * matching format and return 0 or a negative error. In these formats s stands for 16 bits, c for 8
 * and l for 32, so a format's sum has to equal the packet size constant in the header. Payload
 * framing checks each length against the bytes left before reading further.
 */
#include "crateloom/rtpmidi/rtp_midi_packet.h"

#include "crateloom/rtpmidi/rtp_midi_util.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <cstring>

namespace {

constexpr uint32_t kProtocolVersion = 2;

// Index 0 gives the high byte, which goes on the wire first: command 0x494E yields 0x49 'I', then
// 0x4E 'N'.
uint8_t letter(uint16_t command, int which)
{
    return static_cast<uint8_t>(which == 0 ? command >> 8 : command & 0xFF);
}

// Together with low_half this splits a 64-bit timestamp into two l fields, high word first:
// 0x0000000100000002 is written as 1, then 2. ReadCk joins them again.
uint32_t high_half(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

uint32_t low_half(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

}  // namespace

uint16_t rtp_midi_ctrl_Command(const uint8_t* bytes, size_t length)
{
    // The length test comes before the byte reads, so a null or short buffer gives 0. No
    // RTP_MIDI_CMD_ value is 0, so callers can compare the result without a separate validity
    // check.
    if (bytes == nullptr || length < 4 || bytes[0] != 0xFF || bytes[1] != 0xFF) {
        return 0;
    }
    return static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
}

int rtp_midi_ctrl_WriteVeltrane(uint8_t* out, size_t size, uint16_t command, uint32_t delay_ms)
{
    // The format adds up to 2 + 1 + 1 + 4 * 4 = 20 bytes, RTP_MIDI_YI_BYTES; the three zero words
    // fill the space before the delay.
    return rtp_midi_Pack(out, size, "sccllll", RTP_MIDI_CTRL_SIGNATURE, letter(command, 0),
                         letter(command, 1), 0u, 0u, 0u, delay_ms);
}

int rtp_midi_ctrl_ReadVeltrane(const uint8_t* bytes, size_t length, uint32_t* delay_ms)
{
    // The length must match exactly, while the signature and letters are unpacked but not
    // compared. The caller has to have chosen this reader through rtp_midi_ctrl_Command.
    if (length != RTP_MIDI_YI_BYTES) {
        return RTP_MIDI_ERR_SHORT;
    }
    uint16_t signature;
    uint8_t a, b;
    uint32_t zero1, zero2, zero3;
    const int n = rtp_midi_Unpack(bytes, length, "sccllll", &signature, &a, &b, &zero1, &zero2,
                                  &zero3, delay_ms);
    return n < 0 ? n : 0;
}

int rtp_midi_ctrl_ReadInvitation(const uint8_t* bytes, size_t length, rtp_midi_invitation* out)
{
    // This is a minimum, not an exact size, because a name of varying length may follow the 16
    // fixed bytes. The name is not read.
    if (length < RTP_MIDI_IN_MIN_BYTES) {
        return RTP_MIDI_ERR_SHORT;
    }
    uint16_t signature;
    uint8_t a, b;
    const int n = rtp_midi_Unpack(bytes, length, "scclll", &signature, &a, &b, &out->version,
                                  &out->token, &out->ssrc);
    return n < 0 ? n : 0;
}

int rtp_midi_ctrl_WriteOk(uint8_t* out, size_t size, uint32_t token, uint32_t ssrc,
                          const char* name)
{
    const int n = rtp_midi_Pack(out, size, "scclll", RTP_MIDI_CTRL_SIGNATURE, 'O', 'K',
                                kProtocolVersion, token, ssrc);
    if (n < 0) {
        return n;
    }
    // The count includes the terminating NUL, which is part of the packet: the name "abc" makes 16
    // + 4 = 20 bytes. With too little room the fixed part is already in out, so the buffer is
    // usable only when the result is positive.
    const size_t name_length = std::strlen(name) + 1;
    if (size - static_cast<size_t>(n) < name_length) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    std::memcpy(out + n, name, name_length);
    return n + static_cast<int>(name_length);
}

int rtp_midi_ctrl_WriteBy(uint8_t* out, size_t size, uint32_t ssrc)
{
    return rtp_midi_Pack(out, size, "scclll", RTP_MIDI_CTRL_SIGNATURE, 'B', 'Y', kProtocolVersion,
                         0u, ssrc);
}

int rtp_midi_ctrl_WriteCk(uint8_t* out, size_t size, const rtp_midi_clock& clock)
{
    return rtp_midi_Pack(out, size, "scclccccllllll", RTP_MIDI_CTRL_SIGNATURE, 'C', 'K',
                         clock.ssrc, clock.count, 0u, 0u, 0u, high_half(clock.timestamps[0]),
                         low_half(clock.timestamps[0]), high_half(clock.timestamps[1]),
                         low_half(clock.timestamps[1]), high_half(clock.timestamps[2]),
                         low_half(clock.timestamps[2]));
}

int rtp_midi_ctrl_ReadCk(const uint8_t* bytes, size_t length, rtp_midi_clock* out)
{
    // Unlike the Veltrane reader, this one checks the command letters itself; a wrong size or
    // command is reported as discarded.
    if (length != RTP_MIDI_CK_BYTES || rtp_midi_ctrl_Command(bytes, length) != RTP_MIDI_CMD_CK) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    uint16_t signature;
    uint8_t a, b, pad1, pad2, pad3;
    uint32_t high[3];
    uint32_t low[3];
    const int n = rtp_midi_Unpack(bytes, length, "scclccccllllll", &signature, &a, &b, &out->ssrc,
                                  &out->count, &pad1, &pad2, &pad3, &high[0], &low[0], &high[1],
                                  &low[1], &high[2], &low[2]);
    if (n < 0) {
        return n;
    }
    for (int i = 0; i < 3; ++i) {
        // The cast has to come before the shift: shifting a 32-bit value by 32 is undefined.
        out->timestamps[i] = static_cast<uint64_t>(high[i]) << 32 | low[i];
    }
    return 0;
}

bool rtp_midi_clock_Step(const rtp_midi_clock& received, uint32_t own_ssrc, uint32_t now,
                         rtp_midi_clock_step* out)
{
    *out = rtp_midi_clock_step{};
    // This check also bounds the indexes below: count 2 reads the last of the three timestamps,
    // and the answer, built for counts 0 and 1, writes index count + 1, at most 2.
    if (received.count > 2) {
        return false;
    }
    // Unsigned subtraction keeps the sample right across a wrap: now = 5 and a low half of
    // 0xFFFFFFFB give 10. For count 0, timestamps[0] = 1000 and now = 1500, the sample is 500 and
    // the answer carries count 1 and timestamps[1] = 1500.
    out->sample = now - low_half(received.timestamps[received.count]);
    if (received.count < 2) {
        out->answer_due = true;
        out->answer = received;
        out->answer.ssrc = own_ssrc;
        out->answer.count = static_cast<uint8_t>(received.count + 1);
        out->answer.timestamps[received.count + 1] = now;
    }
    return true;
}

int rtp_midi_ctrl_WriteRs(uint8_t* out, size_t size, uint32_t ssrc, uint16_t seq)
{
    return rtp_midi_Pack(out, size, "scclss", RTP_MIDI_CTRL_SIGNATURE, 'R', 'S', ssrc,
                         static_cast<uint32_t>(seq), 0u);
}

int rtp_midi_ctrl_ReadRs(const uint8_t* bytes, size_t length, uint32_t* ssrc, uint16_t* seq)
{
    if (length != RTP_MIDI_RS_BYTES || rtp_midi_ctrl_Command(bytes, length) != RTP_MIDI_CMD_RS) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    uint8_t s1, s2, r, s;
    uint16_t zero;
    // The signature is taken here as two single bytes, so the format still covers 12 bytes;
    // rtp_midi_ctrl_Command has already checked it.
    const int n = rtp_midi_Unpack(bytes, length, "cccclss", &s1, &s2, &r, &s, ssrc, seq, &zero);
    return n < 0 ? n : 0;
}

// The list and journal pointers refer into packet, so the frame is valid only as long as those
// bytes are. On an error out may be partly filled and must not be used.
int rtp_midi_member_MakePayloadFrame(const uint8_t* packet, size_t length,
                                     rtp_midi_payload_frame* out)
{
    if (packet == nullptr || out == nullptr || length < 12) {
        return RTP_MIDI_ERR_SHORT;
    }
    // A bare RTP header has no payload byte to read, so it is discarded before p[0] is touched.
    if (length == 12) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    *out = rtp_midi_payload_frame{};
    const uint8_t* p = packet + 12;
    size_t left = length - 12;
    out->b = p[0] >> 7;
    out->j = (p[0] >> 6) & 1;
    out->z = (p[0] >> 5) & 1;
    out->p = (p[0] >> 4) & 1;
    size_t header = 1;
    out->len = p[0] & 0x0F;
    if (out->b != 0) {
        if (left < 2) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        // The long form has 12 length bits, the upper four in the first byte: 0x83 0x10 means B =
        // 1 and LEN = 0x310 = 784.
        out->len = static_cast<uint16_t>((p[0] & 0x0F) << 8 | p[1]);
        header = 2;
    }
    left -= header;
    if (out->len > left) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    out->list = p + header;
    left -= out->len;
    if (out->j == 0) {
        return 0;
    }
    const uint8_t* j = out->list + out->len;
    // The journal header takes three bytes: one of flags and channel count, two of checkpoint.
    if (left < 3) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    out->journal = j;
    out->journal_length = left;
    out->js = j[0] >> 7;
    out->jy = (j[0] >> 6) & 1;
    out->ja = (j[0] >> 5) & 1;
    out->jh = (j[0] >> 4) & 1;
    out->totchan = j[0] & 0x0F;
    out->checkpoint = static_cast<uint16_t>(j[1] << 8 | j[2]);
    size_t rest = left - 3;
    if (out->jy != 0) {
        if (rest < 2) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        const uint8_t* s = j + 3;
        out->sys_s = s[0] >> 7;
        out->sys_d = (s[0] >> 6) & 1;
        out->sys_v = (s[0] >> 5) & 1;
        out->sys_q = (s[0] >> 4) & 1;
        out->sys_f = (s[0] >> 3) & 1;
        out->sys_x = (s[0] >> 2) & 1;
        out->sys_length = static_cast<uint16_t>((s[0] & 0x03) << 8 | s[1]);
        const bool any = (out->sys_d | out->sys_v | out->sys_q | out->sys_f | out->sys_x) != 0;
        // LENGTH counts its own two header bytes, so it is compared with rest before they are
        // subtracted. A length of exactly 2 has to go with no chapter flag, and a larger one with
        // at least one: length 2 with D set is discarded, and so is length 5 with no flag.
        if (out->sys_length > rest || out->sys_length < 2 || (out->sys_length == 2) == any) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        rest -= out->sys_length;
    }
    // With A set, at least three bytes must remain after the system journal. The channel journals
    // themselves are not parsed here.
    if (out->ja != 0 && rest < 3) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    return 0;
}

size_t rtp_midi_WritePayloadHeader(uint8_t* out, bool long_header, bool j, bool z, bool p,
                                   uint16_t len)
{
    // The short form holds four length bits, so the caller must pick the long one above
    // RTP_MIDI_SHORT_LEN_MAX and provide two bytes in out. A length of 300 (0x12C) becomes a low
    // nibble of 1, then 0x2C.
    const uint8_t flags = static_cast<uint8_t>((j ? 0x40 : 0) | (z ? 0x20 : 0) | (p ? 0x10 : 0));
    if (!long_header) {
        out[0] = static_cast<uint8_t>(flags | (len & 0x0F));
        return 1;
    }
    out[0] = static_cast<uint8_t>(0x80 | flags | ((len >> 8) & 0x0F));
    out[1] = static_cast<uint8_t>(len);
    return 2;
}
