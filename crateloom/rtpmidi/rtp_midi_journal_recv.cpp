// Receiver journal: the MIDI state seen since the checkpoint, and the repair that a packet's
// journal asks for after a loss. Repair commands go into the receive list ahead of the packet's
// own commands and are recorded as if they had been received.
#include "crateloom/rtpmidi/rtp_midi_journal.h"

#include "crateloom/rtpmidi/rtp_status.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Size limit of a rebuilt segment, counting its first and last byte, so at most 1210 data bytes
// fit between them.
constexpr size_t kMaxSegment = 1212;
// Closing byte of a segment, indexed by the two-bit STA field of its log: 0 gives F0, 1 gives F4,
// 2 gives F5 and 3 gives F7. Masking STA with 3 keeps the index in range.
constexpr uint8_t sta_to_lastbyte[4] = {0xF0, 0xF4, 0xF5, 0xF7};

// Messages that take no chapter X place: anything but System Exclusive, or every message when
// the session does not journal System Exclusive.
bool outside_chapter_x(const rtp_midi_rjrs* state, const rtp_midi_midi_msg* msg)
{
    return !state->enable_x || !rtp_midi_midi_msg_IsSysEx(msg);
}

// ---------------------------------------------------------------------------------------------
// Reading a journal: a cursor over the bytes that belong to the part being read.

struct reader {
    // First unread byte. It moves together with left, so the two describe the same remaining
    // range.
    const uint8_t* at;
    size_t left;

    // Takes all n bytes or none: when too few remain, neither the cursor nor *bytes changes. A
    // request for 0 bytes succeeds even at the end, which lets optional parts of zero length go
    // through the same call.
    bool take(size_t n, const uint8_t** bytes = nullptr)
    {
        if (left < n) {
            return false;
        }
        if (bytes != nullptr) {
            *bytes = at;
        }
        at += n;
        left -= n;
        return true;
    }
};

// Returns 0 so that a caller can record the error and stop a chapter in one statement without
// making the whole recovery fail.
int note_error(rtp_midi_rjrs_context* context, int code)
{
    rtp_midi_err_list_PushBack(context->errors, code);
    return 0;
}

// Needs at least one byte, with the status byte first, because the message kind is worked out from
// the first and last byte. A repair that succeeds has also updated the receiver state, so
// comparisons made afterwards see its effect.
int queue_repair(rtp_midi_rjrs_context* context, std::initializer_list<uint8_t> bytes)
{
    const uint8_t* data = bytes.begin();
    const uint32_t kind = rtp_midi_GetMidiMsgType(data[0], data[bytes.size() - 1]);
    return rtp_midi_rjrs_RecoverLostMidiMsg_Doit(context, data, bytes.size(), kind);
}

// Relies on recover_channel_journal having stored the channel, 0 to 15, in the context; 0xB0 on
// channel 3 gives 0xB3.
uint8_t channel_status(const rtp_midi_rjrs_context* context, uint8_t high)
{
    return static_cast<uint8_t>(high | context->channel);
}

// Chapter P: "b17b17b17" S, PROGRAM, B, BANK-MSB, X, BANK-LSB.
int recover_chapter_p(rtp_midi_rjrs_context* context, reader* in)
{
    const uint8_t* bytes = nullptr;
    if (!in->take(3, &bytes)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const uint8_t program = bytes[0] & 0x7F;
    const uint8_t b = bytes[1] >> 7;
    const uint8_t bank_msb = bytes[1] & 0x7F;
    const uint8_t bank_lsb = bytes[2] & 0x7F;
    const rtp_midi_chapter_p& have = context->state->channels[context->channel].p;
    const uint8_t cn = channel_status(context, 0xB0);
    bool bank_sent = false;
    // B = 0 means the bank fields carry nothing to compare, so only the program is checked. A
    // changed MSB resends both halves, while a changed LSB alone sends just controller 32.
    if (b != 0) {
        int result = 0;
        if (!have.bank_msb_seen || have.bank_msb != bank_msb) {
            result = queue_repair(context, {cn, 0x00, bank_msb});
            if (result == 0) {
                result = queue_repair(context, {cn, 0x20, bank_lsb});
            }
            bank_sent = true;
        } else if (have.bank_lsb != bank_lsb) {
            result = queue_repair(context, {cn, 0x20, bank_lsb});
            bank_sent = true;
        }
        if (result != 0) {
            return result;
        }
    }
    // A bank select takes effect only with the next program change, so the program is sent again
    // after a bank repair even if it is the same. With program 5 held and only the MSB changed
    // from 0 to 1, the repairs are B0 00 01, B0 20 LSB, C0 05.
    const rtp_midi_chapter_p& now = context->state->channels[context->channel].p;
    if (now.empty || now.program != program || bank_sent) {
        return queue_repair(context, {channel_status(context, 0xC0), program});
    }
    return 0;
}

// Chapter C: "b17" S, LEN; then LEN + 1 logs "b17b17" S, NUMBER, A, VALUE.
int recover_chapter_c(rtp_midi_rjrs_context* context, reader* in)
{
    const uint8_t* header = nullptr;
    if (!in->take(1, &header)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    // LEN is one less than the number of logs: 0 means one log of 2 bytes and 127 means 128 logs
    // of 256 bytes. They are taken in one go, so nothing is queued from a chapter that is cut
    // short.
    const size_t logs = (header[0] & 0x7Fu) + 1;
    const uint8_t* bytes = nullptr;
    if (!in->take(2 * logs, &bytes)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    // Once one log has been resent, the logs after it are resent too, even where their values
    // match. If the journal lists controllers 1, 7 and 10 and only 7 differs, then 7 and 10 are
    // sent.
    bool previous_resent = false;
    for (size_t i = 0; i < logs; ++i) {
        const uint8_t number = bytes[2 * i] & 0x7F;
        const uint8_t a = bytes[2 * i + 1] >> 7;
        const uint8_t value = bytes[2 * i + 1] & 0x7F;
        // With A set in the log or H set in the channel header, VALUE is not treated as a plain
        // controller value. The log is reported and passed over, and the remaining logs are still
        // examined.
        if (a != 0 || context->h != 0) {
            note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
            continue;  // a skipped log does not count as the previous one
        }
        const rtp_midi_rjrs_ctrl& have = context->state->channels[context->channel].c[number];
        if (have.unset || have.value != value || previous_resent) {
            const int result = queue_repair(context, {channel_status(context, 0xB0), number, value});
            if (result != 0) {
                return result;
            }
            previous_resent = true;
        } else {
            previous_resent = false;
        }
    }
    return 0;
}

// Chapter W: "b17b17" S, FIRST, R, SECOND.
int recover_chapter_w(rtp_midi_rjrs_context* context, reader* in)
{
    const uint8_t* bytes = nullptr;
    if (!in->take(2, &bytes)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const uint8_t first = bytes[0] & 0x7F;
    const uint8_t second = bytes[1] & 0x7F;
    const rtp_midi_rjrs_chapter_w& have = context->state->channels[context->channel].w;
    // Both data bytes are compared and sent as they stand, so no 14-bit pitch value has to be put
    // together. A difference in either one resends the whole message.
    if (have.empty || have.first != first || have.second != second) {
        return queue_repair(context, {channel_status(context, 0xE0), first, second});
    }
    return 0;
}

// Chapter N: "b17b44" S, LEN, LOW, HIGH; note logs "b17b17" S, NOTENUM, Y, VELOCITY; OFFBITS.
int recover_chapter_n(rtp_midi_rjrs_context* context, reader* in)
{
    const uint8_t* header = nullptr;
    if (!in->take(2, &header)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    size_t logs = header[0] & 0x7Fu;
    const int low = header[1] >> 4;
    const int high = header[1] & 0x0F;
    size_t offbytes = 0;
    // LOW 15 with HIGH 0 or 1 means that there are no OFFBITS bytes. Seven bits of LEN cannot
    // express 128 logs, so LEN 127 with HIGH 0 stands for 128, while with HIGH 1 it stays 127. Any
    // other pair with HIGH below LOW is malformed.
    if (low == 15 && high == 0) {
        logs = logs == 127 ? 128 : logs;
    } else if (!(low == 15 && high == 1)) {
        if (high < low) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        offbytes = static_cast<size_t>(high - low + 1);
    }
    const uint8_t* log_bytes = nullptr;
    const uint8_t* offbits = nullptr;
    // One check covers both parts before anything is queued, which is why the results of the two
    // takes below can be ignored.
    if (in->left < 2 * logs + offbytes) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    in->take(2 * logs, &log_bytes);
    in->take(offbytes, &offbits);
    rtp_midi_rjrs_note* notes = context->state->channels[context->channel].n;
    const uint8_t note_off = channel_status(context, 0x80);
    const uint8_t note_on = channel_status(context, 0x90);
    for (size_t i = 0; i < offbytes; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each OFFBITS byte covers eight notes, with the top bit for the lowest one. With LOW
            // 7, bit value 0x20 in the first byte is note 8 * 7 + 2 = 58. LOW plus the index does
            // not pass HIGH, so the highest note is 127.
            const uint8_t note = static_cast<uint8_t>(8 * (low + static_cast<int>(i)) + bit);
            // Only a note still held with a velocity gets a note-off; a bit for a note that is
            // already silent costs nothing.
            if ((offbits[i] & (0x80 >> bit)) != 0 && notes[note].velocity != 0) {
                const int result = queue_repair(context, {note_off, note, 0x00});
                if (result != 0) {
                    return result;
                }
            }
        }
    }
    // The lower bound of 1 avoids dividing by zero further down when the clock rate is below 1000.
    // At 44100 the integer division gives 44 units per millisecond.
    const uint32_t units_per_ms = std::max<uint32_t>(context->clock_rate / 1000, 1);
    bool previous_resent = false;
    for (size_t i = 0; i < logs; ++i) {
        const uint8_t note = log_bytes[2 * i] & 0x7F;
        const uint8_t y = log_bytes[2 * i + 1] >> 7;
        const uint8_t velocity = log_bytes[2 * i + 1] & 0x7F;
        // Copied rather than referenced, because queueing the note-off below changes the stored
        // note.
        const rtp_midi_rjrs_note have = notes[note];
        const bool on = !have.no_info && have.velocity != 0;
        bool off_first = false;
        bool resend = true;
        // After one resent log, the following ones are resent as well, so that the notes keep the
        // journal's order. A note that is already sounding is first turned off, to avoid starting
        // it twice.
        if (previous_resent) {
            off_first = on;
        } else if (!on) {
            off_first = false;
        } else if (have.velocity != velocity) {
            off_first = true;
        } else {
            // The same velocity can mean the same note or a lost off and on pair, and the age
            // tells them apart. With Y set and the held note at least 100 ms old, it is restarted.
            // At 44 units per millisecond, an age of 4399 gives 99 and is left alone, while 4400
            // gives 100 and is resent.
            const int32_t age = rtp_midi_time_diff(context->time, have.time);
            resend = y != 0 && age > 0 && static_cast<uint32_t>(age) / units_per_ms >= 100;
            off_first = resend;
        }
        if (resend) {
            int result = off_first ? queue_repair(context, {note_off, note, 0x00}) : 0;
            if (result == 0) {
                result = queue_repair(context, {note_on, note, velocity});
            }
            if (result != 0) {
                return result;
            }
        }
        previous_resent = resend;
    }
    return 0;
}

// Chapter Q: "b111113" S, N, D, C, T, TOP; CLOCK (C = 1); TIMETOOLS (T = 1).
int recover_chapter_q(rtp_midi_rjrs_context* context, reader* in)
{
    const uint8_t* header = nullptr;
    if (!in->take(1, &header)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    rtp_midi_q_target j;
    j.n = (header[0] >> 6) & 1;
    j.d = (header[0] >> 5) & 1;
    j.c = (header[0] >> 4) & 1;
    const uint8_t t = (header[0] >> 3) & 1;
    if (j.c != 0) {
        const uint8_t* clock = nullptr;
        if (!in->take(2, &clock)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        // TOP supplies the three bits above the 16-bit CLOCK field: TOP 1 with bytes 00 10 gives
        // 65536 + 16 = 65552.
        j.clock = (header[0] & 0x07u) << 16 | clock[0] << 8 | clock[1];
    }
    // The three bytes have to be consumed even though they are not used, because the next system
    // chapter is read from the same cursor. The rest of Chapter Q is still repaired.
    if (t != 0) {
        if (!in->take(3)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
    }
    rtp_midi_chapter_q& r = context->state->q;
    // Equal state means nothing was lost here, so no command is queued.
    if (r.n == j.n && r.d == j.d && r.c == j.c && r.clock == j.clock) {
        return 0;
    }
    return rjrs_chapter_q_RecoverLostMidiMsg_NoSpp(&r, context, j);
}

// One chapter X log read back from the journal, with its segment rebuilt.
struct journal_x_log {
    uint8_t t = 0, c = 0, f = 0, d = 0, l = 0, sta = 0;
    uint8_t tcount = 0, count = 0;
    uint32_t first = 0;
    bool too_long = false;
    size_t length = 0;
    uint8_t segment[kMaxSegment];
};

// rjrs_chapter_x_UnpackChapterXLog: 1 for a log read, 0 at the end of the chapter, or a status.
int unpack_chapter_x_log(reader* in, journal_x_log* log)
{
    const uint8_t* header = nullptr;
    if (!in->take(1, &header)) {
        return 0;
    }
    log->t = (header[0] >> 6) & 1;
    log->c = (header[0] >> 5) & 1;
    log->f = (header[0] >> 4) & 1;
    log->d = (header[0] >> 3) & 1;
    log->l = (header[0] >> 2) & 1;
    log->sta = header[0] & 3;
    const uint8_t* byte = nullptr;
    if (log->t != 0) {
        if (!in->take(1, &byte)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        log->tcount = *byte;
    }
    if (log->c != 0) {
        if (!in->take(1, &byte)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        log->count = *byte;
    }
    if (log->f != 0) {
        const int n = rtp_midi_DecodeFromDtFormat(in->at, in->left, &log->first);
        if (n < 0) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        in->take(static_cast<size_t>(n));
    }
    log->length = 0;
    log->too_long = false;
    // F marks a segment that does not start at the beginning of its command, hence F7 instead of
    // F0 as its first byte.
    log->segment[log->length++] = log->f != 0 ? 0xF7 : 0xF0;
    if (log->d != 0) {
        for (;;) {
            if (!in->take(1, &byte)) {
                return RTP_MIDI_ERR_DISCARDED;
            }
            // One place is kept free for the closing byte. When the segment is full the loop still
            // reads on to the byte with its top bit set, so the cursor ends at the next log and
            // the caller can skip just this one.
            if (log->length < kMaxSegment - 1) {
                log->segment[log->length++] = *byte & 0x7F;
            } else {
                log->too_long = true;
            }
            if ((*byte & 0x80) != 0) {
                break;
            }
        }
    }
    log->segment[log->length++] = sta_to_lastbyte[log->sta];
    return 1;
}

// Recovery handles only logs with T clear and both C and L set; other forms cannot be matched or
// rebuilt here.
bool unsupported(const journal_x_log& log)
{
    return log.t != 0 || log.c == 0 || log.l == 0;
}

bool same_bytes(const journal_x_log& log, const rtp_midi_midi_msg& msg)
{
    if (msg.length != log.length) {
        return false;
    }
    for (size_t i = 0; i < log.length; ++i) {
        if (rtp_midi_midi_msg_At(&msg, i) != log.segment[i]) {
            return false;
        }
    }
    return true;
}

// Optional fields count only when their flag is set, since otherwise the unpacked log may hold
// leftovers from the one before. The flags themselves are compared first, so both sides agree on
// which fields exist.
bool same_log(const journal_x_log& log, const rtp_midi_x_log& have)
{
    return log.t == have.t && log.c == have.c && log.f == have.f && log.d == have.d &&
           log.l == have.l && log.sta == have.sta && (log.t == 0 || log.tcount == have.tcount) &&
           (log.c == 0 || log.count == have.count) && (log.f == 0 || log.first == have.first) &&
           same_bytes(log, have.msg);
}

// Reads journal logs until one matches; 1 when found, 0 when the step must stop, or a status.
template <typename Match>
int skip_to_match(reader* in, journal_x_log* log, rtp_midi_rjrs_context* context, Match match)
{
    for (;;) {
        const int got = unpack_chapter_x_log(in, log);
        if (got <= 0) {
            if (got == 0) {
                note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
            }
            return got;
        }
        if (log->too_long) {
            note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
            continue;
        }
        if (unsupported(*log)) {
            note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
            return 0;
        }
        if (match(*log)) {
            return 1;
        }
    }
}

// Walks the journal once beside what the receiver already has: first the logged segments, then the
// queued ones, and whatever follows the last match is queued as a repair. The passes share one
// cursor, so their order cannot be changed.
int recover_chapter_x(rtp_midi_rjrs_context* context, reader* in)
{
    if (in->left < 1) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    rtp_midi_rjrs* state = context->state;
    journal_x_log log;
    // Pass 1: segments already played out and logged.
    for (int i = state->x.head; i != state->x.tail; i = (i + 1) % RTP_MIDI_X_PLACES) {
        const rtp_midi_x_log& have = state->x.logs[i];
        const int found =
            skip_to_match(in, &log, context, [&](const journal_x_log& l) { return same_log(l, have); });
        if (found <= 0) {
            return found;
        }
    }
    // Pass 2: segments received and still waiting for play-out.
    rtp_midi_midi_msg_list* list = context->destination;
    for (uint64_t i = list->head; i != list->tail; i = (i + 1) % list->capacity) {
        const rtp_midi_midi_msg& queued = list->slots[i].msg;
        // The list also holds other commands, and segments from before the checkpoint that the
        // journal no longer covers. Searching for one of those would use up the journal without a
        // match.
        if (!rtp_midi_midi_msg_IsSysEx(&queued) ||
            rtp_midi_seq_older(queued.seqnum, state->checkpoint_seqnum)) {
            continue;
        }
        const int found = skip_to_match(in, &log, context,
                                        [&](const journal_x_log& l) { return same_bytes(l, queued); });
        if (found <= 0) {
            return found;
        }
    }
    // Pass 3: the rest was lost; it is logged after its play-out like any received segment.
    for (;;) {
        const int got = unpack_chapter_x_log(in, &log);
        if (got <= 0) {
            return got;
        }
        if (log.too_long) {
            note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
            continue;
        }
        if (unsupported(log)) {
            return note_error(context, RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE);
        }
        rtp_midi_midi_msg msg;
        const uint32_t kind = rtp_midi_GetMidiMsgType(log.segment[0], log.segment[log.length - 1]);
        // Not sent through queue_repair, because a System Exclusive segment also needs a place in
        // Chapter X. That place is reserved before the message enters the list, so that logging
        // after play-out has room for it.
        int result = rtp_midi_rjrs_MakeMidiMsg(context, log.segment, log.length, kind, &msg);
        if (result == 0) {
            result = rtp_midi_chapter_x_Reserve(&state->x);
            // Short segments are kept inside the message and use no pool bytes, so in_pool decides
            // whether there is anything to give back.
            if (result != 0 && msg.in_pool != 0) {
                rtp_midi_midi_msg_UndoMempool(&msg);
            }
        }
        bool list_full = false;
        if (result == 0) {
            result = rtp_midi_midi_msg_list_PushBack(list, &msg);
            if (result != 0) {
                list_full = true;
                // The segment did not get into the list and will not be played out, so both its
                // reserved place and its pool bytes are returned.
                rtp_midi_chapter_x_UndoReserve(&state->x);
                if (msg.in_pool != 0) {
                    rtp_midi_midi_msg_UndoMempool(&msg);
                }
            }
        }
        if (result != 0) {
            note_error(context, RTP_MIDI_ERR_JOURNAL_1);
            note_error(context, RTP_MIDI_ERR_JOURNAL_QUEUE);
            // A failed list insertion ends the whole recovery with an error. A lack of pool bytes
            // or Chapter X places ends only this chapter, so channel journals can still be
            // repaired.
            return list_full ? RTP_MIDI_ERR_NO_ROOM : 0;
        }
    }
}

// Chapters that are only stepped over.
int skip_chapter_d(reader* in)
{
    const uint8_t* header = nullptr;
    if (!in->take(1, &header)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const uint8_t flags = header[0];
    // B, G, H: one byte each.
    for (int bit : {6, 5, 4}) {
        if ((flags >> bit & 1) != 0 && !in->take(1)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
    }
    // J, K: "b111122c" S, D, V, L, DSZ, LENGTH (10 bits, counting the log).
    for (int bit : {3, 2}) {
        if ((flags >> bit & 1) == 0) {
            continue;
        }
        if (in->left < 2) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        const uint8_t d = in->at[0] >> 6 & 1;
        const size_t length = static_cast<size_t>(in->at[0] & 3) << 8 | in->at[1];
        // LENGTH includes the two bytes that hold it, so anything below 2 is malformed, and with D
        // set there must be at least one byte more. First bytes 41 05 give D = 1 and a length of
        // 256 + 5 = 261.
        if (length < 2 || (d != 0 && length == 2) || !in->take(length)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
    }
    // Y, Z: "b1115" S, C, L, LENGTH (5 bits, counting the log).
    for (int bit : {1, 0}) {
        if ((flags >> bit & 1) == 0) {
            continue;
        }
        if (in->left < 1) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        const uint8_t c = in->at[0] >> 6 & 1;
        const size_t length = in->at[0] & 0x1Fu;
        // The length counts its own byte, so 0 is malformed, as is 1 when C promises a further
        // field.
        if (length == 0 || (c != 0 && length == 1) || !in->take(length)) {
            return RTP_MIDI_ERR_DISCARDED;
        }
    }
    return 0;
}

int skip_bytes(reader* in, size_t n)
{
    return in->take(n) ? 0 : RTP_MIDI_ERR_DISCARDED;
}

int skip_chapter_f(reader* in)
{
    if (in->left < 1) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const uint8_t header = in->at[0];
    // The header has only been looked at, not taken, so it is counted here: 1 byte alone, 5 with
    // one optional field, 9 with both.
    return skip_bytes(in, 1 + ((header >> 6 & 1) != 0 ? 4 : 0) + ((header >> 5 & 1) != 0 ? 4 : 0));
}

// Chapter M: "b1111112c" S, P, E, U, W, Z, LENGTH (10 bits, counting the header).
int skip_chapter_m(reader* in)
{
    if (in->left < 2) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const uint8_t p = in->at[0] >> 6 & 1;
    const size_t length = static_cast<size_t>(in->at[0] & 3) << 8 | in->at[1];
    // P announces an extra byte after the two-byte header, so a total of 2 contradicts it.
    if (length < 2 || (p != 0 && length <= 2)) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    return skip_bytes(in, length);
}

// Chapters E and A: "b17" S, LEN; then LEN + 1 logs of 2 bytes.
int skip_chapter_e_or_a(reader* in)
{
    if (in->left < 1) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    // One header byte plus 2 * (LEN + 1) log bytes makes 2 * LEN + 3: LEN 0 skips 3 bytes and LEN
    // 127 skips 257.
    return skip_bytes(in, 2 * (in->at[0] & 0x7Fu) + 3);
}

// The tests follow the order of the chapters in the journal, D, V, Q, F, X, because they all read
// from one cursor. The first failure stops the remaining ones.
int recover_system_journal(rtp_midi_rjrs_context* context, reader* in)
{
    const rtp_midi_payload_frame& j = *context->journal;
    rtp_midi_rjrs* state = context->state;
    int result = 0;
    if (result == 0 && j.sys_d != 0) {
        result = skip_chapter_d(in);
    }
    if (result == 0 && j.sys_v != 0) {
        result = skip_bytes(in, 1);
    }
    if (result == 0 && j.sys_q != 0) {
        result = state->enable_q ? recover_chapter_q(context, in) : skip_bytes(in, 1);
    }
    if (result == 0 && j.sys_f != 0 && state->enable_q) {
        result = skip_chapter_f(in);
    }
    if (result == 0 && j.sys_x != 0) {
        if (state->enable_x) {
            result = recover_chapter_x(context, in);
        } else {
            // Chapter X comes last and has no length field of its own, so skipping it means
            // dropping everything left.
            in->take(in->left);
        }
    }
    return result;
}

// One channel journal; the next one starts LENGTH bytes after this one's start.
int recover_channel_journal(rtp_midi_rjrs_context* context, reader* in)
{
    uint8_t s = 0, chan = 0, h = 0, length_high = 0, length_low = 0;
    uint8_t flags[8] = {};
    if (rtp_midi_Unpack(in->at, in->left, "b1412cb11111111", &s, &chan, &h, &length_high,
                        &length_low, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4],
                        &flags[5], &flags[6], &flags[7]) != 3) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    const size_t length = static_cast<size_t>(length_high) << 8 | length_low;
    // LENGTH is a 10-bit value that counts the three header bytes just unpacked, so less than 3 is
    // malformed.
    if (length < 3 || length > in->left) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    // The chapters get their own reader, limited to this channel, so a bad chapter length cannot
    // reach into the next channel. It must be set up before the take below, which moves the shared
    // cursor past the whole channel journal.
    reader chapters{in->at + 3, length - 3};
    in->take(length);
    context->channel = chan;
    context->h = h;
    using step = int (*)(rtp_midi_rjrs_context*, reader*);
    // Indexed like flags, in the order P, C, M, W, N, E, T, A, which is also the order of the
    // chapters in the bytes. Reordering the table would read chapters at the wrong place.
    static constexpr step steps[8] = {
        recover_chapter_p,
        recover_chapter_c,
        [](rtp_midi_rjrs_context*, reader* r) { return skip_chapter_m(r); },
        recover_chapter_w,
        recover_chapter_n,
        [](rtp_midi_rjrs_context*, reader* r) { return skip_chapter_e_or_a(r); },
        [](rtp_midi_rjrs_context*, reader* r) { return skip_bytes(r, 1); },
        [](rtp_midi_rjrs_context*, reader* r) { return skip_chapter_e_or_a(r); },
    };
    for (int i = 0; i < 8; ++i) {
        if (flags[i] != 0) {
            const int result = steps[i](context, &chapters);
            if (result != 0) {
                return result;
            }
        }
    }
    return 0;
}

void reset_channel(rtp_midi_rjrs_channel* ch)
{
    ch->p = rtp_midi_chapter_p{};
    ch->w = rtp_midi_rjrs_chapter_w{};
    for (rtp_midi_rjrs_ctrl& c : ch->c) {
        c = rtp_midi_rjrs_ctrl{};
    }
    for (rtp_midi_rjrs_note& n : ch->n) {
        n = rtp_midi_rjrs_note{};
    }
}

}  // namespace

int rtp_midi_rjrs_Initialize(rtp_midi_rjrs* state, uint8_t position_option, uint8_t enable_q,
                             uint8_t enable_x)
{
    state->current_seqnum = 0;
    state->checkpoint_seqnum = 0;
    state->position_option = position_option;
    state->enable_q = enable_q != 0;
    state->enable_x = enable_x != 0;
    for (rtp_midi_rjrs_channel& ch : state->channels) {
        reset_channel(&ch);
    }
    state->q = rtp_midi_chapter_q{};
    // Logs still held belong to pools that the session initialises afresh with this state.
    state->x.head = state->x.tail = state->x.reserve = 0;
    state->x.count = 0;
    state->x.data_count = 0;
    return 0;
}

int rtp_midi_rjrs_Finalize(rtp_midi_rjrs*)
{
    return RTP_MIDI_ERR_OTHER;
}

// Records a received or repaired command as the state that later journals are compared with.
// current_seqnum advances even if the message is then rejected for being empty or for not starting
// with a status byte.
int rtp_midi_rjrs_Update(rtp_midi_rjrs* state, uint16_t seqnum, const rtp_midi_midi_msg* msg)
{
    state->current_seqnum = seqnum;
    if (msg->length == 0 || (rtp_midi_midi_msg_At(msg, 0) & 0x80) == 0) {
        return RTP_MIDI_ERR_OTHER;
    }
    if (msg->in_pool != 0) {
        return 0;  // System Exclusive is logged after play-out
    }
    const uint8_t* bytes = rtp_midi_midi_msg_Data(msg);
    const uint8_t status = bytes[0];
    if (status >= 0xF0) {
        if (state->enable_q) {
            rtp_midi_chapter_q_Update(&state->q, bytes, seqnum);
        }
        return 0;
    }
    rtp_midi_rjrs_channel& ch = state->channels[status & 0x0F];
    // The two clearing steps come before the switch, so a control change that triggers them is
    // still recorded below as a controller.
    if (rtp_midi_midi_msg_IsNActiveCmd(msg)) {
        for (rtp_midi_rjrs_note& note : ch.n) {
            note.no_info = true;
            note.velocity = 0;
        }
    }
    if (rtp_midi_midi_msg_IsCActiveCmd(msg)) {
        ch.w = rtp_midi_rjrs_chapter_w{};
        ch.w.seqnum = seqnum;
    }
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        if (msg->length == 3) {
            // A note-on with velocity 0 is stored just like a note-off, so a stored velocity other
            // than 0 means that the note is sounding.
            ch.n[bytes[1]] = rtp_midi_rjrs_note{false, seqnum,
                                                (status & 0xF0) == 0x80 ? uint8_t{0} : bytes[2],
                                                msg->time};
        }
        break;
    case 0xB0: {
        if (msg->length != 3) {
            break;
        }
        const uint8_t controller = bytes[1];
        // Bank select belongs to the program state and not to the controller table. The data entry
        // and parameter number controllers are left out of both, and 121 goes into both because it
        // resets controllers and also affects Chapter P.
        if (controller == 0 || controller == 32) {
            rtp_midi_chapter_p_Update(&ch.p, bytes, seqnum);
        } else if (controller == 6 || controller == 38 || (controller >= 96 && controller <= 101)) {
            break;
        } else {
            if (controller == 121) {
                rtp_midi_chapter_p_Update(&ch.p, bytes, seqnum);
            }
            ch.c[controller] = rtp_midi_rjrs_ctrl{false, seqnum, bytes[2]};
        }
        break;
    }
    case 0xC0:
        if (msg->length == 2) {
            rtp_midi_chapter_p_Update(&ch.p, bytes, seqnum);
        }
        break;
    case 0xE0:
        if (msg->length == 3) {
            ch.w = rtp_midi_rjrs_chapter_w{false, seqnum, bytes[1], bytes[2]};
        }
        break;
    default:
        break;
    }
    return 0;
}

// First half of a pair: a place is set aside when a System Exclusive message is taken in, and
// DelayedUpdate fills it after play-out or gives it back. UndoReserve is for a message that will
// not get that far. Other messages need no place and succeed at once.
int rtp_midi_rjrs_ReserveBuffer(rtp_midi_rjrs* state, const rtp_midi_midi_msg* msg)
{
    return outside_chapter_x(state, msg) ? 0 : rtp_midi_chapter_x_Reserve(&state->x);
}

int rtp_midi_rjrs_UndoReserve(rtp_midi_rjrs* state, const rtp_midi_midi_msg* msg)
{
    return outside_chapter_x(state, msg) ? 0 : rtp_midi_chapter_x_UndoReserve(&state->x);
}

int rtp_midi_rjrs_DelayedUpdate(rtp_midi_rjrs* state, rtp_midi_midi_msg* msg)
{
    if (!state->enable_x) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    if (!rtp_midi_midi_msg_IsSysEx(msg)) {
        const bool undefined = rtp_midi_midi_msg_IsUndefCommonMsg(msg) ||
                               rtp_midi_midi_msg_IsMtcFullFrame(msg) ||
                               msg->kind == RTP_MIDI_KIND_CHANNEL;
        return undefined ? RTP_MIDI_ERR_ARGUMENT : 0;
    }
    const bool before_checkpoint = rtp_midi_seq_older(msg->seqnum, state->checkpoint_seqnum);
    rtp_midi_x_log log;
    rtp_midi_chapter_x_Describe(&state->x, msg, &log);
    log.seqnum = msg->seqnum;
    // A segment older than the checkpoint will not appear in the journals to come, so it is not
    // logged, and its reserved place is freed rather than filled.
    if (before_checkpoint) {
        rtp_midi_chapter_x_UndoReserve(&state->x);
        return RTP_MIDI_ERR_ARGUMENT;
    }
    return rtp_midi_chapter_x_Append(&state->x, log);
}

// Expects the caller to have filled in the rest of the context, including the journal, destination
// list, pool, error list, time and sequence number. Repairs queued before a failure stay in the
// list and in the state.
int rtp_midi_rjrs_RecoverLostMidiMsg(rtp_midi_rjrs* state, rtp_midi_rjrs_context* context)
{
    const rtp_midi_payload_frame& j = *context->journal;
    context->state = state;
    if (j.journal == nullptr || j.journal_length < 3) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    size_t channel_start = 3;
    if (j.jy != 0) {
        if (j.sys_length < 2 || 3 + static_cast<size_t>(j.sys_length) > j.journal_length) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        // The chapters start after the 3-byte journal header and the 2-byte system header, both of
        // which precede offset 5, and sys_length includes the latter. With a sys_length of 10
        // there are 8 chapter bytes, and the channels start at 13.
        reader system{j.journal + 5, static_cast<size_t>(j.sys_length) - 2};
        const int result = recover_system_journal(context, &system);
        if (result != 0) {
            return result;
        }
        channel_start += j.sys_length;
    }
    if (j.ja != 0) {
        reader channels{j.journal + channel_start, j.journal_length - channel_start};
        // totchan is one less than the number of channel journals, so 0 still reads one.
        for (int i = 0; i <= j.totchan; ++i) {
            const int result = recover_channel_journal(context, &channels);
            if (result != 0) {
                return result;
            }
        }
    }
    return 0;
}

// Moves the checkpoint forward without forgetting channel or Chapter Q state, which is still
// needed for comparison. Returns 0 while anything is held and -1 when there is nothing.
int rtp_midi_rjrs_Trim(rtp_midi_rjrs* state, uint16_t seqnum)
{
    state->checkpoint_seqnum = seqnum;
    bool held = false;
    auto raise = [seqnum, &held](uint16_t& seq) {
        held = true;
        // Only older entries are moved: with a checkpoint of 100, an entry at 95 becomes 100 and
        // one at 103 stays.
        if (rtp_midi_seq_older(seq, seqnum)) {
            seq = seqnum;
        }
    };
    for (rtp_midi_rjrs_channel& ch : state->channels) {
        if (!ch.p.empty) {
            raise(ch.p.seqnum);
        }
        if (!ch.w.empty) {
            raise(ch.w.seqnum);
        }
        for (rtp_midi_rjrs_ctrl& c : ch.c) {
            if (!c.unset) {
                raise(c.seqnum);
            }
        }
        for (rtp_midi_rjrs_note& n : ch.n) {
            if (!n.no_info) {
                raise(n.seqnum);
            }
        }
    }
    if (!state->q.empty) {
        raise(state->q.seqnum);
    }
    rtp_midi_chapter_x_DropUpTo(&state->x, seqnum, false);
    // Tested after the drop, so that System Exclusive logs just removed do not count as held.
    held = held || state->x.head != state->x.tail;
    return held ? 0 : -1;
}

void rtp_midi_rjrs_ForgetSysEx(rtp_midi_rjrs* state)
{
    rtp_midi_chapter_x& x = state->x;
    // Finalizes each held message before stepping past it. Head ends up equal to tail, so a second
    // call does nothing; reserved places and counters are not touched.
    for (; x.head != x.tail; x.head = (x.head + 1) % RTP_MIDI_X_PLACES) {
        rtp_midi_midi_msg_Finalize(&x.logs[x.head].msg);
    }
}

// Sets the starting point only. Unlike Trim, it leaves the sequence numbers of held entries as
// they are and drops no logs.
int rtp_midi_rjrs_SetCheckpointSeqnum(rtp_midi_rjrs* state, uint16_t seqnum)
{
    state->current_seqnum = seqnum;
    state->checkpoint_seqnum = seqnum;
    return 0;
}

uint16_t rtp_midi_rjrs_CheckpointSeqnum(const rtp_midi_rjrs* state)
{
    return state->checkpoint_seqnum;
}

int rtp_midi_rjrs_MakeMidiMsg(const rtp_midi_rjrs_context* context, const uint8_t* bytes,
                              size_t count, uint32_t kind, rtp_midi_midi_msg* out)
{
    rtp_midi_midi_msg_Reset(out);
    // Up to three bytes fit in the message itself, so a repair of 4 bytes or more is the first to
    // need the pool.
    if (count > 3) {
        const int result = rtp_midi_midi_msg_UseMempool(out, context->pool);
        if (result != 0) {
            return result;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const int result = rtp_midi_midi_msg_PushData(out, bytes[i]);
        if (result != 0) {
            if (out->in_pool != 0) {
                // The pool bytes are given back before the reset clears the message. On failure
                // the caller therefore receives an empty message with nothing to undo.
                rtp_midi_midi_msg_UndoMempool(out);
            }
            rtp_midi_midi_msg_Reset(out);
            return result;
        }
    }
    out->kind = kind;
    // A repair takes the time and sequence number of the packet whose journal asked for it, not
    // those of the lost packet.
    out->time = context->time;
    out->seqnum = context->seqnum;
    return 0;
}

int rtp_midi_rjrs_RecoverLostMidiMsg_Doit(rtp_midi_rjrs_context* context, const uint8_t* bytes,
                                          size_t count, uint32_t kind)
{
    rtp_midi_midi_msg msg;
    int result = rtp_midi_rjrs_MakeMidiMsg(context, bytes, count, kind, &msg);
    if (result != 0) {
        // Lack of room in the pool or in the list is reported as a journal error, so it can be
        // told apart from the same shortage met by the packet's own commands.
        return result == RTP_MIDI_ERR_NO_ROOM ? RTP_MIDI_ERR_JOURNAL_1 : result;
    }
    result = rtp_midi_midi_msg_list_PushBack(context->destination, &msg);
    if (result != 0) {
        if (msg.in_pool != 0) {
            rtp_midi_midi_msg_UndoMempool(&msg);
        }
        return result == RTP_MIDI_ERR_NO_ROOM ? RTP_MIDI_ERR_JOURNAL_1 : result;
    }
    // Recorded only once the message is in the list, so the state does not claim a command that
    // will not be played. Later chapters and logs of the same journal then compare against the
    // repaired state.
    rtp_midi_rjrs_Update(context->state, context->seqnum, &msg);
    return 0;
}
