// Recovery journal, the parts both sides share, and the sender journal: keeping the MIDI state
// changed since the checkpoint, writing it as an RFC 6295 journal, and trimming it when the
// receiver confirms packets.
#include "crateloom/rtpmidi/rtp_midi_journal.h"

#include "crateloom/rtpmidi/rtp_status.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Shared state.

void rtp_midi_log_order_Clear(rtp_midi_log_order* order)
{
    // The list is threaded through arrays indexed by note or controller number. Since 0 is a valid
    // number, -1 marks "none", so a zeroed record is not an empty list and this has to run before
    // first use.
    for (int i = 0; i < 128; ++i) {
        order->prev[i] = -1;
        order->next[i] = -1;
        order->linked[i] = false;
    }
    order->oldest = -1;
    order->newest = -1;
    order->count = 0;
}

// Works in constant time because the number is itself the index of its links. An unlinked number
// is left alone, which MoveToEnd relies on when a number is logged for the first time. The number
// must lie in 0 to 127.
void rtp_midi_log_order_Remove(rtp_midi_log_order* order, int number)
{
    if (!order->linked[number]) {
        return;
    }
    // Both links are saved first, as they are cleared below. A neighbour of -1 means the number
    // stood at that end, so oldest or newest is changed instead: with 5, 9, 12 linked, removing 5
    // sets oldest to 9 and prev[9] to -1.
    const int16_t prev = order->prev[number];
    const int16_t next = order->next[number];
    (prev >= 0 ? order->next[prev] : order->oldest) = next;
    (next >= 0 ? order->prev[next] : order->newest) = prev;
    order->prev[number] = -1;
    order->next[number] = -1;
    order->linked[number] = false;
    --order->count;
}

// Keeps the list sorted by last change. Trim depends on this to stop at the first log it must
// keep, and OldestSeqnum to look at the front log alone.
void rtp_midi_log_order_MoveToEnd(rtp_midi_log_order* order, int number)
{
    rtp_midi_log_order_Remove(order, number);
    order->prev[number] = order->newest;
    order->next[number] = -1;
    // newest is -1 when the list was empty or when the number just removed was its only member;
    // the number then becomes both ends.
    if (order->newest >= 0) {
        order->next[order->newest] = static_cast<int16_t>(number);
    } else {
        order->oldest = static_cast<int16_t>(number);
    }
    order->newest = static_cast<int16_t>(number);
    order->linked[number] = true;
    ++order->count;
}

// Returns whether the command matters to the chapter. Bank changes are only parked in the pending
// fields, because a bank takes effect with the next Program Change.
bool rtp_midi_chapter_p_Update(rtp_midi_chapter_p* p, const uint8_t* bytes, uint16_t seqnum)
{
    const uint8_t status = bytes[0] & 0xF0;
    if (status == 0xC0) {
        p->empty = false;
        p->s = 0;
        p->program = bytes[1];
        // Example: controller 0 with value 1, controller 32 with value 5, then program 10 gives
        // program 10, B 1, bank 1/5. A later program 11 without a bank change finds nothing
        // pending and keeps that bank, which still applies.
        if (p->pending_b != 0) {
            p->b = p->pending_b;
            p->bank_msb = p->pending_bank_msb;
            p->x = p->pending_x;
            p->bank_lsb = p->pending_bank_lsb;
            p->pending_b = 0;
        }
        p->seqnum = seqnum;
        return true;
    }
    if (status != 0xB0) {
        return false;
    }
    switch (bytes[1]) {
    case 0:
        // empty stays as it was: a bank without a Program Change does not bring the chapter into
        // the journal.
        p->bank_msb_seen = true;
        p->pending_b = 1;
        p->pending_bank_msb = bytes[2];
        // A new MSB discards the LSB and X parked by an earlier bank change that no program has
        // used yet.
        p->pending_x = 0;
        p->pending_bank_lsb = 0;
        break;
    case 32:
        // An LSB or a reset counts only once an MSB has been seen, for without it there is no bank
        // to describe.
        if (!p->bank_msb_seen) {
            return false;
        }
        p->pending_b = 1;
        p->pending_bank_lsb = bytes[2];
        break;
    case 121:
        if (!p->bank_msb_seen) {
            return false;
        }
        p->pending_b = 1;
        // X tells the receiver that a Reset All Controllers came after the bank change and before
        // the program.
        p->pending_x = 1;
        break;
    default:
        return false;
    }
    p->seqnum = seqnum;
    return true;
}

bool rtp_midi_chapter_q_Update(rtp_midi_chapter_q* q, const uint8_t* bytes, uint16_t seqnum)
{
    switch (bytes[0]) {
    case 0xF2: {
        // The position is a 14-bit number, low seven bits first, in units of six clocks: data
        // bytes 16 and 1 give 16 + 128 = 144, so clock becomes 864.
        const uint32_t position = bytes[1] + 128u * bytes[2];
        q->position_known = true;
        q->d = 0;
        q->clock = 6 * position;
        q->c = (position == 0 && !(q->n == 1 && q->last_start == 0xFC)) ? 0 : 1;
        break;
    }
    case 0xF8:
        // Clocks that arrive while the sequencer is stopped at a known position do not move it.
        if (!(q->position_known && q->n == 0)) {
            // The first clock after a start or a new position only sets D; counting begins with
            // the second. Start followed by three clocks therefore ends with D 1 and clock 2.
            if (q->d == 0) {
                q->d = 1;
            } else {
                q->c = 1;
                q->clock = (q->clock + 1) % RTP_MIDI_Q_CLOCK_WRAP;
            }
        }
        break;
    case 0xFA:
        // A Start while already running must not throw the position back to 0.
        if (q->n != 1) {
            q->position_known = true;
            q->last_start = 0xFA;
            q->n = 1;
            q->d = 0;
            q->c = 0;
            q->clock = 0;
        }
        break;
    case 0xFB:
        if (q->n != 1) {
            // Continue without any earlier position counts from 0, as there is nothing to resume.
            if (!q->position_known) {
                q->position_known = true;
                q->d = 0;
                q->clock = 0;
            }
            q->last_start = 0xFC;
            q->n = 1;
            q->c = 1;
        }
        break;
    case 0xFC:
        if (!q->position_known) {
            q->position_known = true;
            q->d = 0;
            q->c = 0;
            q->clock = 0;
        }
        // Only the running flag falls here; the clock stays, so that a Continue resumes from it.
        q->n = 0;
        break;
    default:
        return false;
    }
    // Also reached when no field changed: a repeated Start still renews the seqnum and S bit and
    // so keeps the chapter in the journal longer.
    q->empty = false;
    q->seqnum = seqnum;
    q->s = 0;
    return true;
}

namespace {

int next_place(int index)
{
    return (index + 1) % RTP_MIDI_X_PLACES;
}

int previous_place(int index)
{
    // The ring size is added before subtracting, because the remainder of a negative number is
    // negative in C++: place 0 must lead to the last place, not to -1.
    return (index + RTP_MIDI_X_PLACES - 1) % RTP_MIDI_X_PLACES;
}

uint8_t first_byte(const rtp_midi_midi_msg* msg)
{
    return rtp_midi_midi_msg_At(msg, 0);
}

}  // namespace

void rtp_midi_chapter_x_Describe(rtp_midi_chapter_x* x, const rtp_midi_midi_msg* msg,
                                 rtp_midi_x_log* log)
{
    // COUNT is one byte wide and wraps from 255 to 0.
    x->count = static_cast<uint8_t>(x->count + 1);
    const uint8_t head = first_byte(msg);
    const uint8_t last = rtp_midi_midi_msg_At(msg, msg->length - 1);
    log->s = 0;
    log->t = 0;
    log->c = 1;
    log->l = 1;
    log->tcount = 0;
    log->count = x->count;
    // FIRST is needed only for a segment that continues an earlier one, which begins with 0xF7.
    log->f = head == 0xF7 ? 1 : 0;
    log->d = msg->length > 2 ? 1 : 0;
    // STA follows from the last byte; a segment that ends in none of the three, such as one to be
    // continued, gets 0.
    log->sta = last == 0xF7 ? 3 : last == 0xF5 ? 2 : last == 0xF4 ? 1 : 0;
    // The first and last byte frame the segment and do not count as data.
    const uint32_t data = msg->length >= 2 ? static_cast<uint32_t>(msg->length - 2) : 0;
    // Example: the five bytes F0 01 02 03 F0 hold 3 data bytes and start at 0. The next segment F7
    // 04 05 F7 then gets first 3, and data_count grows to 5.
    if (head == 0xF0) {
        x->data_count = data;
        log->first = 0;
    } else {
        log->first = x->data_count;
        x->data_count += data;
    }
    log->msg = *msg;
}

// Takes the place claimed by Reserve if there is one. One place of the ring stays empty, since
// head equal to tail has to mean "no logs".
int rtp_midi_chapter_x_Append(rtp_midi_chapter_x* x, const rtp_midi_x_log& log)
{
    if (next_place(x->tail) == x->head) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    x->logs[x->tail] = log;
    // Must be tested before tail moves. With tail 2 and reserve 3 a place was claimed, and
    // appending brings tail to 3 and uses it up; with both at 2 nothing was claimed, so reserve
    // has to move along or it would fall behind tail.
    const bool reserve_follows = x->reserve == x->tail;
    x->tail = next_place(x->tail);
    if (reserve_follows) {
        x->reserve = x->tail;
    }
    return 0;
}

// Going round the ring the order is head, tail, reserve; the places from tail up to reserve are
// claimed but hold no log yet.
int rtp_midi_chapter_x_Reserve(rtp_midi_chapter_x* x)
{
    if (next_place(x->reserve) == x->head) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    x->reserve = next_place(x->reserve);
    return 0;
}

int rtp_midi_chapter_x_UndoReserve(rtp_midi_chapter_x* x)
{
    // Nothing is claimed when the two are equal; stepping back would put reserve behind tail.
    if (x->reserve == x->tail) {
        return RTP_MIDI_ERR_STATE;
    }
    x->reserve = previous_place(x->reserve);
    return 0;
}

// Logs stand in sequence order, so the walk ends at the first one to keep. With last 10 and logs
// 9, 10, 11, the inclusive form leaves 11 and the other leaves 10 and 11.
void rtp_midi_chapter_x_DropUpTo(rtp_midi_chapter_x* x, uint16_t last, bool inclusive)
{
    while (x->head != x->tail) {
        rtp_midi_x_log& log = x->logs[x->head];
        const bool drop = inclusive ? !rtp_midi_seq_older(last, log.seqnum)
                                    : rtp_midi_seq_older(log.seqnum, last);
        if (!drop) {
            return;
        }
        // The journal gives up its hold on the message before the place can be written again.
        rtp_midi_midi_msg_Finalize(&log.msg);
        x->head = next_place(x->head);
    }
}

void rtp_midi_chapter_x_Release(rtp_midi_chapter_x* x)
{
    // Stops at tail and not at reserve, because places only claimed have no message to finalise.
    for (int i = x->head; i != x->tail; i = next_place(i)) {
        rtp_midi_midi_msg_Finalize(&x->logs[i].msg);
    }
    x->head = x->tail = x->reserve = 0;
    x->count = 0;
    x->data_count = 0;
}

// ---------------------------------------------------------------------------------------------
// Sender journal.

namespace {

// The c and n arrays keep their old contents; they are reached only through the two lists, so
// clearing the lists is enough.
void reset_channel(rtp_midi_rjss_channel* ch)
{
    ch->p = rtp_midi_chapter_p{};
    ch->m = rtp_midi_rjss_chapter_m{};
    ch->w = rtp_midi_rjss_chapter_w{};
    rtp_midi_log_order_Clear(&ch->c_order);
    rtp_midi_log_order_Clear(&ch->n_order);
}

// Parameter tracking of one channel (chapter M): answers true when a Data Entry, increment or
// decrement belongs to the selected parameter, so that chapter C does not need it.
bool update_chapter_m(rtp_midi_rjss_chapter_m* m, uint8_t controller, uint8_t value)
{
    switch (controller) {
    case 99:
    case 101:
    case 98:
    case 100: {
        const bool rpn = controller >= 100;
        const bool msb = controller == 99 || controller == 101;
        rtp_midi_rjss_param& record = rpn ? m->rpn : m->nrpn;
        (msb ? record.msb : record.lsb) = value;
        // selection is 1 after an MSB, 2 after an LSB and 3 once both are in. Controller 101 with
        // 0, then 100 with 1, goes through 1 to 3 and selects RPN 1. At 3 a single new half
        // changes the parameter at once.
        if (record.selection == 0) {
            record.selection = msb ? 1 : 2;
        } else if (record.selection == (msb ? 2 : 1)) {
            record.selection = 3;
        }
        if (record.selection == 3) {
            // RPN 127/127 is the null parameter: it deselects, and both halves have to be sent
            // again before a parameter counts as selected.
            if (rpn && record.msb == 127 && record.lsb == 127) {
                m->current = RTP_MIDI_PARAM_NONE;
                m->rpn.selection = 0;
                m->nrpn.selection = 0;
            } else {
                m->current = rpn ? RTP_MIDI_PARAM_RPN : RTP_MIDI_PARAM_NRPN;
            }
        }
        return true;
    }
    case 121:
        // The selection is forgotten, but the marks of parameters already entered remain.
        m->current = RTP_MIDI_PARAM_NONE;
        m->rpn.selection = 0;
        m->nrpn.selection = 0;
        return true;
    default:
        break;
    }
    // With nothing selected the caller logs the controller in chapter C instead.
    if (m->current == RTP_MIDI_PARAM_NONE) {
        return false;
    }
    const bool rpn = m->current == RTP_MIDI_PARAM_RPN;
    const rtp_midi_rjss_param& record = rpn ? m->rpn : m->nrpn;
    const unsigned number = record.msb * 128u + record.lsb;
    // The RPN marks fit in one word and cover numbers 0 to 5; a higher RPN is left to chapter C.
    // Two 7-bit halves give at most 16383, so an NRPN passes this test.
    if (number >= (rpn ? 6u : 16384u)) {
        return false;
    }
    // One bit per parameter: NRPN 300 is bit 44 of word 4, as 300 = 4 * 64 + 44.
    uint64_t& word = rpn ? m->rpn_entered : m->nrpn_entered[number / 64];
    const uint64_t bit = uint64_t{1} << (number % 64);
    if (controller == 6) {
        word |= bit;
        return true;
    }
    // Controllers 38, 96 and 97 belong to the parameter only after controller 6 has set a value
    // for it.
    return (word & bit) != 0;
}

// Each controller has one log, so a new value replaces the former one; S is 0 because the change
// is new.
void update_chapter_c(rtp_midi_rjss_channel* ch, uint8_t controller, uint8_t value, uint16_t seq)
{
    ch->c[controller] = rtp_midi_rjss_ctrl_log{seq, 0, value};
    rtp_midi_log_order_MoveToEnd(&ch->c_order, controller);
}

int record_message(rtp_midi_rjss* state, const rtp_midi_midi_msg* msg)
{
    const uint16_t seq = state->current_seqnum;
    // Must come before the first byte is read.
    if (msg->length == 0) {
        return 0;
    }
    const uint8_t status = first_byte(msg);
    if (status >= 0x80 && status < 0xF0 && msg->in_pool == 0) {
        const uint8_t* bytes = rtp_midi_midi_msg_Data(msg);
        rtp_midi_rjss_channel& ch = state->channels[status & 0x0F];
        if (rtp_midi_midi_msg_IsNActiveCmd(msg)) {
            // The front is read again after each removal, because Remove clears the link that a
            // normal walk would follow.
            for (int note = ch.n_order.oldest; note >= 0; note = ch.n_order.oldest) {
                rtp_midi_log_order_Remove(&ch.n_order, note);
            }
        }
        if (rtp_midi_midi_msg_IsCActiveCmd(msg)) {
            ch.m = rtp_midi_rjss_chapter_m{};
            ch.w = rtp_midi_rjss_chapter_w{};
            ch.w.seqnum = seq;
        }
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            // The exact length is checked before the data bytes are used, here and in the cases
            // below.
            if (msg->length == 3) {
                // A Note Off and a Note On with velocity 0 are both stored as velocity 0, by which
                // write_chapter_n tells notes that are off.
                ch.n[bytes[1]] = rtp_midi_rjss_note_log{seq, 0,
                                                        (status & 0xF0) == 0x80 ? uint8_t{0} : bytes[2]};
                rtp_midi_log_order_MoveToEnd(&ch.n_order, bytes[1]);
            }
            break;
        case 0xB0: {
            if (msg->length != 3) {
                break;
            }
            const uint8_t controller = bytes[1];
            if (controller == 0 || controller == 32) {
                rtp_midi_chapter_p_Update(&ch.p, bytes, seq);
            } else if (controller >= 98 && controller <= 101) {
                update_chapter_m(&ch.m, controller, bytes[2]);
            } else if (controller == 6 || controller == 38 || controller == 96 ||
                       controller == 97) {
                // Goes into chapter C only if it does not belong to a selected parameter.
                if (!update_chapter_m(&ch.m, controller, bytes[2])) {
                    update_chapter_c(&ch, controller, bytes[2], seq);
                }
            } else {
                // Reset All Controllers concerns three chapters: it marks the pending bank, drops
                // the parameter selection and is logged as a controller.
                if (controller == 121) {
                    rtp_midi_chapter_p_Update(&ch.p, bytes, seq);
                    update_chapter_m(&ch.m, controller, bytes[2]);
                }
                update_chapter_c(&ch, controller, bytes[2], seq);
            }
            break;
        }
        case 0xC0:
            if (msg->length == 2) {
                rtp_midi_chapter_p_Update(&ch.p, bytes, seq);
            }
            break;
        case 0xE0:
            if (msg->length == 3) {
                ch.w = rtp_midi_rjss_chapter_w{false, seq, 0, bytes[1], bytes[2]};
            }
            break;
        // Aftertouch, 0xA0 and 0xD0, ends here and leaves no trace in the journal.
        default:
            break;
        }
        return 0;
    }
    if (rtp_midi_midi_msg_IsSysEx(msg)) {
        if (!state->enable_x) {
            return 0;
        }
        rtp_midi_x_log log;
        // Describe counts the segment even if Append then finds the ring full, so COUNT and the
        // data offset of later segments still follow the stream.
        rtp_midi_chapter_x_Describe(&state->x, msg, &log);
        log.seqnum = seq;
        return rtp_midi_chapter_x_Append(&state->x, log);
    }
    if (state->enable_q && msg->in_pool == 0) {
        rtp_midi_chapter_q_Update(&state->q, rtp_midi_midi_msg_Data(msg), seq);
    }
    return 0;
}

// The system journal and each channel journal count their length in 10 bits.
constexpr unsigned kMaxJournalLength = 1023;

// The writer of one chapter: writes at most `room` bytes, reports the length and the S bit.
struct chapter_out {
    size_t length = 0;
    // Starts at 1, the neutral value for the ANDs below, so a chapter that is absent does not
    // clear the S bit of the journal around it.
    uint8_t s = 1;
};

//  Chapter P (3 bytes):
//  0                   1                   2
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|   PROGRAM   |B|   BANK-MSB  |X|  BANK-LSB   |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
int write_chapter_p(const rtp_midi_chapter_p& p, uint8_t* out, size_t room, chapter_out* result)
{
    // Success with length 0 is how a writer says that its chapter is absent; MakeJournal derives
    // the chapter's presence bit from that length.
    if (p.empty) {
        return 0;
    }
    // The digits in the format are field widths in bits: 1 and 7 make up each of the three bytes.
    const int n = rtp_midi_Pack(out, room, "b17b17b17", unsigned{p.s}, unsigned{p.program},
                                unsigned{p.b}, unsigned{p.bank_msb}, unsigned{p.x},
                                unsigned{p.bank_lsb});
    if (n < 0) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    *result = chapter_out{static_cast<size_t>(n), p.s};
    return 0;
}

//  Chapter C: header, then one log per controller, oldest first:
//  0 1 2 3 4 5 6 7     0                   1
// +-+-+-+-+-+-+-+-+    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5
// |S|     LEN     |   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// +-+-+-+-+-+-+-+-+   |S|   NUMBER    |A|    VALUE    |
//                     +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
int write_chapter_c(const rtp_midi_rjss_channel& ch, uint8_t* out, size_t room,
                    chapter_out* result)
{
    if (ch.c_order.count == 0) {
        return 0;
    }
    // Checked for all logs at once, so the Pack results in the loop can be added without a test.
    // Three controllers need 1 + 2 * 3 = 7 bytes.
    if (room < 1 + 2 * static_cast<size_t>(ch.c_order.count)) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    uint8_t s = 1;
    size_t used = 1;
    for (int number = ch.c_order.oldest; number >= 0; number = ch.c_order.next[number]) {
        const rtp_midi_rjss_ctrl_log& log = ch.c[number];
        s &= log.s;
        used += static_cast<size_t>(rtp_midi_Pack(out + used, room - used, "b17b17",
                                                  unsigned{log.s}, unsigned(number), 0u,
                                                  unsigned{log.value}));
    }
    // Written last because S is known only after the loop. LEN holds one less than the count, so
    // that 128 logs fit in seven bits.
    rtp_midi_Pack(out, 1, "b17", unsigned{s}, unsigned(ch.c_order.count - 1));
    *result = chapter_out{used, s};
    return 0;
}

//  Chapter W (2 bytes):
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|    FIRST    |R|   SECOND    |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
int write_chapter_w(const rtp_midi_rjss_chapter_w& w, uint8_t* out, size_t room,
                    chapter_out* result)
{
    if (w.empty) {
        return 0;
    }
    const int n = rtp_midi_Pack(out, room, "b17b17", unsigned{w.s}, unsigned{w.first}, 0u,
                                unsigned{w.second});
    if (n < 0) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    *result = chapter_out{static_cast<size_t>(n), w.s};
    return 0;
}

//  Chapter N: header, note logs of the notes that are on, then the OFFBITS bytes LOW to HIGH:
//  0                   1
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|     LEN     |  LOW  | HIGH  |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|   NOTENUM   |Y|  VELOCITY   |  (LEN logs; LEN 127 with LOW 15, HIGH 0 means 128)
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
int write_chapter_n(const rtp_midi_rjss_channel& ch, uint8_t* out, size_t room,
                    chapter_out* result)
{
    if (ch.n_order.count == 0) {
        return 0;
    }
    if (room < 2) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    uint8_t offbits[16] = {};
    uint8_t s = 1;
    size_t used = 2;
    int logs = 0;
    for (int note = ch.n_order.oldest; note >= 0; note = ch.n_order.next[note]) {
        const rtp_midi_rjss_note_log& log = ch.n[note];
        s &= log.s;
        if (log.velocity == 0) {
            // The highest bit stands for the lowest note: note 60 is bit 0x08 of byte 7.
            offbits[note / 8] |= static_cast<uint8_t>(0x80 >> (note % 8));
            continue;
        }
        const int n = rtp_midi_Pack(out + used, room - used, "b17b17", unsigned{log.s},
                                    unsigned(note), 0u, unsigned{log.velocity});
        if (n < 0) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        used += static_cast<size_t>(n);
        ++logs;
    }
    // LOW above HIGH means that no OFFBITS follow. The pair 15 and 0 is kept for 128 logs, so any
    // smaller number of logs uses 15 and 1.
    int low = 15;
    int high = logs == 128 ? 0 : 1;
    bool any_off = false;
    // Finds the first and last byte in use, so only that range is sent: notes 60 and 64 off give
    // LOW 7, HIGH 8 and two bytes.
    for (int i = 0; i < 16; ++i) {
        if (offbits[i] != 0) {
            if (!any_off) {
                low = i;
            }
            high = i;
            any_off = true;
        }
    }
    if (any_off) {
        const size_t bytes = static_cast<size_t>(high - low + 1);
        if (room - used < bytes) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        std::memcpy(out + used, offbits + low, bytes);
        used += bytes;
    }
    rtp_midi_Pack(out, 2, "b17b44", unsigned{s}, unsigned(logs == 128 ? 127 : logs),
                  unsigned(low), unsigned(high));
    *result = chapter_out{used, s};
    return 0;
}

//  Chapter Q:
//  0                   1                   2                   3
//  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
// |S|N|D|C|T| TOP |            CLOCK (C = 1)      |
// +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
int write_chapter_q(const rtp_midi_chapter_q& q, uint8_t* out, size_t room, chapter_out* result)
{
    if (q.empty) {
        return 0;
    }
    // The clock needs more than 16 bits, so its top bits go into TOP: 70000 is sent as TOP 1 and
    // CLOCK 4464. Without C the chapter is a single byte.
    const int n = q.c != 0
                      ? rtp_midi_Pack(out, room, "b111113s", unsigned{q.s}, unsigned{q.n},
                                      unsigned{q.d}, 1u, 0u, unsigned(q.clock >> 16),
                                      unsigned(q.clock & 0xFFFF))
                      : rtp_midi_Pack(out, room, "b111113", unsigned{q.s}, unsigned{q.n},
                                      unsigned{q.d}, 0u, 0u, 0u);
    if (n < 0) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    *result = chapter_out{static_cast<size_t>(n), q.s};
    return 0;
}

int write_chapter_x(const rtp_midi_chapter_x& x, uint8_t* out, size_t room, chapter_out* result)
{
    size_t used = 0;
    uint8_t s = 1;
    for (int i = x.head; i != x.tail; i = next_place(i)) {
        const rtp_midi_x_log& log = x.logs[i];
        s &= log.s;
        // Covers the flag byte and the optional TCOUNT and COUNT; FIRST and the data are checked
        // separately below, as their size depends on the log.
        if (room - used < size_t{1} + (log.t != 0) + (log.c != 0)) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        rtp_midi_Pack(out + used, 1, "b1111112", unsigned{log.s}, unsigned{log.t},
                      unsigned{log.c}, unsigned{log.f}, unsigned{log.d}, unsigned{log.l},
                      unsigned{log.sta});
        ++used;
        if (log.t != 0) {
            out[used++] = log.tcount;
        }
        if (log.c != 0) {
            out[used++] = log.count;
        }
        if (log.f != 0) {
            const int n = rtp_midi_EncodeToDtFormat(log.first, out + used, room - used);
            if (n < 0) {
                return RTP_MIDI_ERR_NO_ROOM;
            }
            used += static_cast<size_t>(n);
        }
        if (log.d != 0) {
            const uint64_t data = log.msg.length - 2;
            if (room - used < data) {
                return RTP_MIDI_ERR_NO_ROOM;
            }
            for (uint64_t k = 0; k < data; ++k) {
                // Starts at byte 1 to leave out the framing byte at the front.
                out[used + k] = rtp_midi_midi_msg_At(&log.msg, k + 1);
            }
            used += data;
            // Data bytes have seven bits, so a set top bit marks the end of the data. D is set
            // only for messages longer than two bytes, so this is a data byte and not a header
            // field.
            out[used - 1] |= 0x80;
        }
    }
    // Chapter X has no header of its own; the first log's S bit speaks for the whole chapter and
    // must be 0 if any log is new.
    if (used > 0 && s == 0) {
        out[0] &= 0x7F;
    }
    *result = chapter_out{used, s};
    return 0;
}

}  // namespace

int rtp_midi_rjss_Initialize(rtp_midi_rjss* state, uint8_t enable_q, uint8_t enable_x)
{
    state->current_seqnum = 0;
    state->checkpoint_seqnum = 0;
    state->enable_q = enable_q != 0;
    state->enable_x = enable_x != 0;
    for (rtp_midi_rjss_channel& ch : state->channels) {
        reset_channel(&ch);
    }
    state->q = rtp_midi_chapter_q{};
    // Logs still held belong to pools that the session initialises afresh with this state.
    state->x.head = state->x.tail = state->x.reserve = 0;
    state->x.count = 0;
    state->x.data_count = 0;
    return 0;
}

int rtp_midi_rjss_Finalize(rtp_midi_rjss*)
{
    return RTP_MIDI_ERR_OTHER;
}

// Only SysEx takes a place in a ring that can fill up; other state has fixed storage, so there is
// nothing to claim for it.
int rtp_midi_rjss_ReserveBuffer(rtp_midi_rjss* state, const rtp_midi_midi_msg* msg)
{
    if (!rtp_midi_midi_msg_IsSysEx(msg) || !state->enable_x) {
        return 0;
    }
    return rtp_midi_chapter_x_Reserve(&state->x);
}

int rtp_midi_rjss_UndoReserve(rtp_midi_rjss* state, const rtp_midi_midi_msg* msg)
{
    if (!rtp_midi_midi_msg_IsSysEx(msg) || !state->enable_x) {
        return 0;
    }
    return rtp_midi_chapter_x_UndoReserve(&state->x);
}

int rtp_midi_rjss_Update(rtp_midi_rjss* state, uint16_t seqnum, rtp_midi_midi_msg_list* list,
                         uint64_t count)
{
    // Everything already held is marked old before new messages are recorded with S 0. In the
    // other order the new changes would be marked old as well.
    for (rtp_midi_rjss_channel& ch : state->channels) {
        if (!ch.p.empty) {
            ch.p.s = 1;
        }
        if (!ch.w.empty) {
            ch.w.s = 1;
        }
        for (int i = ch.c_order.oldest; i >= 0; i = ch.c_order.next[i]) {
            ch.c[i].s = 1;
        }
        for (int i = ch.n_order.oldest; i >= 0; i = ch.n_order.next[i]) {
            ch.n[i].s = 1;
        }
    }
    if (!state->q.empty) {
        state->q.s = 1;
    }
    for (int i = state->x.head; i != state->x.tail; i = next_place(i)) {
        state->x.logs[i].s = 1;
    }
    state->current_seqnum = seqnum;
    bool no_room = false;
    uint64_t index = list->head;
    // Reads the messages without taking them off the list, and stops at tail if fewer than count
    // are there.
    for (uint64_t n = 0; n < count && index != list->tail; ++n) {
        if (record_message(state, &list->slots[index].msg) == RTP_MIDI_ERR_NO_ROOM) {
            // Only a SysEx log can run out of room; the messages after it are still recorded, and
            // the shortage is reported at the end.
            no_room = true;
        }
        index = (index + 1) % list->capacity;
    }
    return no_room ? RTP_MIDI_ERR_NO_ROOM : 0;
}

// On entry size holds the room, on success the length used. On failure it is unchanged while the
// buffer may be partly written, so the buffer must not be sent.
int rtp_midi_rjss_MakeJournal(rtp_midi_rjss* state, uint8_t* buffer, size_t* size)
{
    const size_t room = *size;
    if (room < 3) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    // Leaves space for the journal header, whose S bit and channel total are known only at the
    // end.
    size_t used = 3;
    // System journal: chapters D, V, Q, F, X; only Q and X are ever written.
    uint8_t system_s = 1;
    chapter_out q, x;
    if (room >= 5) {
        // The chapters are written behind a gap of two bytes. If both are absent, used does not
        // move and the channel journals overwrite the gap.
        size_t system_used = used + 2;
        if (state->enable_q) {
            if (write_chapter_q(state->q, buffer + system_used, room - system_used, &q) != 0) {
                return RTP_MIDI_ERR_NO_ROOM;
            }
            system_used += q.length;
        }
        if (state->enable_x) {
            if (write_chapter_x(state->x, buffer + system_used, room - system_used, &x) != 0) {
                return RTP_MIDI_ERR_NO_ROOM;
            }
            system_used += x.length;
        }
        if (q.length + x.length > 0) {
            system_s = static_cast<uint8_t>(q.s & x.s);
            const unsigned length = static_cast<unsigned>(system_used - used);
            if (length > kMaxJournalLength) {
                return RTP_MIDI_ERR_NO_ROOM;  // LENGTH has 10 bits: trim and try again
            }
            // LENGTH counts the header too and is split into two and eight bits: 700 becomes 2 and
            // 188.
            rtp_midi_Pack(buffer + used, 2, "b1111112c", unsigned{system_s}, 0u, 0u,
                          unsigned(q.length > 0), 0u, unsigned(x.length > 0), length >> 8,
                          length & 0xFF);
            used = system_used;
        }
    } else if ((state->enable_q && !state->q.empty) ||
               (state->enable_x && state->x.head != state->x.tail)) {
        // Too little room for a system journal matters only when there is something to put in it.
        return RTP_MIDI_ERR_NO_ROOM;
    }
    const bool system = q.length + x.length > 0;
    uint8_t journal_s = system_s;
    int channels = 0;
    for (int chan = 0; chan < RTP_MIDI_JOURNAL_CHANNELS; ++chan) {
        const rtp_midi_rjss_channel& ch = state->channels[chan];
        if (ch.p.empty && ch.c_order.count == 0 && ch.w.empty && ch.n_order.count == 0) {
            continue;
        }
        if (room - used < 3) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        // The chapters follow the order of their bits in the header, since a receiver finds each
        // one only by the length of those before it.
        size_t at = used + 3;
        chapter_out p, c, w, n;
        if (write_chapter_p(ch.p, buffer + at, room - at, &p) != 0) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        at += p.length;
        if (write_chapter_c(ch, buffer + at, room - at, &c) != 0) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        at += c.length;
        if (write_chapter_w(ch.w, buffer + at, room - at, &w) != 0) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        at += w.length;
        if (write_chapter_n(ch, buffer + at, room - at, &n) != 0) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        at += n.length;
        // One new item in any chapter makes S 0 for the channel and, further down, for the whole
        // journal.
        const uint8_t s = static_cast<uint8_t>(p.s & c.s & w.s & n.s);
        const unsigned length = static_cast<unsigned>(at - used);
        if (length > kMaxJournalLength) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        //  Channel journal header:
        //  0                   1                   2
        //  0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3
        // +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
        // |S| CHAN  |H|      LENGTH       |P|C|M|W|N|E|T|A|
        // +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
        rtp_midi_Pack(buffer + used, 3, "b1412cb11111111", unsigned{s}, unsigned(chan), 0u,
                      length >> 8, length & 0xFF, unsigned(p.length > 0), unsigned(c.length > 0),
                      0u, unsigned(w.length > 0), unsigned(n.length > 0), 0u, 0u, 0u);
        journal_s &= s;
        used = at;
        ++channels;
    }
    // The channel total is stored as one less, so 16 channels fit in four bits; the flag before it
    // tells one channel from none. With nothing to report the journal is just these three bytes.
    rtp_midi_Pack(buffer, 3, "b11114s", unsigned{journal_s}, unsigned(system),
                  unsigned(channels > 0), 0u, unsigned(channels > 0 ? channels - 1 : 0),
                  unsigned{state->checkpoint_seqnum});
    *size = used;
    return 0;
}

// Drops what the receiver has confirmed up to and including seqnum. Returns -1 if the journal was
// already empty, although the checkpoint may have moved even then.
int rtp_midi_rjss_Trim(rtp_midi_rjss* state, uint16_t seqnum)
{
    // A confirmation beyond the last recorded packet cannot be true and changes nothing.
    if (rtp_midi_seq_older(state->current_seqnum, seqnum)) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    // Has to be asked before anything is dropped.
    const bool held = rtp_midi_rjss_OldestSeqnum(state) >= 0;
    // The cast makes 65535 lead to 0.
    const uint16_t next = static_cast<uint16_t>(seqnum + 1);
    // A late receiver report must not move the checkpoint back behind a trim already made: the
    // receiver has adopted the newer checkpoint and would drop packets that carry an older one.
    if (!rtp_midi_seq_older(next, state->checkpoint_seqnum)) {
        state->checkpoint_seqnum = next;
    }
    // True for seqnum itself and for whatever is older, also across the wrap of the 16-bit
    // numbers.
    auto covered = [seqnum](uint16_t seq) { return !rtp_midi_seq_older(seqnum, seq); };
    for (rtp_midi_rjss_channel& ch : state->channels) {
        if (!ch.p.empty && covered(ch.p.seqnum)) {
            ch.p.empty = true;
            ch.p.seqnum = next;
        }
        if (!ch.w.empty && covered(ch.w.seqnum)) {
            ch.w.empty = true;
            ch.w.seqnum = next;
        }
        // The lists run from the oldest change on, so the first log not covered ends the loop; an
        // empty list ends it through -1.
        while (ch.c_order.oldest >= 0 && covered(ch.c[ch.c_order.oldest].seqnum)) {
            rtp_midi_log_order_Remove(&ch.c_order, ch.c_order.oldest);
        }
        while (ch.n_order.oldest >= 0 && covered(ch.n[ch.n_order.oldest].seqnum)) {
            rtp_midi_log_order_Remove(&ch.n_order, ch.n_order.oldest);
        }
    }
    if (!state->q.empty && covered(state->q.seqnum)) {
        state->q.empty = true;
        state->q.seqnum = next;
    }
    rtp_midi_chapter_x_DropUpTo(&state->x, seqnum, true);
    return held ? 0 : -1;
}

// Moves current_seqnum as well, because Trim measures confirmations against it. Logs already held
// are not touched.
int rtp_midi_rjss_SetCheckpointSeqnum(rtp_midi_rjss* state, uint16_t seqnum)
{
    state->current_seqnum = seqnum;
    state->checkpoint_seqnum = seqnum;
    return 0;
}

// Returns 32 bits so that -1 can mean an empty journal while all values from 0 to 65535 stay
// usable.
int32_t rtp_midi_rjss_OldestSeqnum(const rtp_midi_rjss* state)
{
    bool found = false;
    uint16_t oldest = 0;
    auto consider = [&](uint16_t seq) {
        // A plain comparison would fail at the wrap, where 65534 is older than 2.
        if (!found || rtp_midi_seq_older(seq, oldest)) {
            oldest = seq;
            found = true;
        }
    };
    for (const rtp_midi_rjss_channel& ch : state->channels) {
        if (!ch.p.empty) {
            consider(ch.p.seqnum);
        }
        if (!ch.w.empty) {
            consider(ch.w.seqnum);
        }
        // The front log is the oldest of its list, so the others need no look.
        if (ch.c_order.oldest >= 0) {
            consider(ch.c[ch.c_order.oldest].seqnum);
        }
        if (ch.n_order.oldest >= 0) {
            consider(ch.n[ch.n_order.oldest].seqnum);
        }
    }
    if (!state->q.empty) {
        consider(state->q.seqnum);
    }
    if (state->x.head != state->x.tail) {
        consider(state->x.logs[state->x.head].seqnum);
    }
    return found ? oldest : -1;
}

bool rtp_midi_rjss_KeepsSysEx(const rtp_midi_rjss* state)
{
    // When true, a logged SysEx message is still needed after its packet has gone: write_chapter_x
    // reads its bytes for each journal, and DropUpTo finalises it once confirmed. Other code must
    // not finalise it before that.
    return state->enable_x;
}
