// Recovery journal of an RTP-MIDI session (RFC 6295). The sender journal (rtp_midi_rjss_) keeps
// what changed since the checkpoint packet and writes it behind every packet; the receiver
// journal (rtp_midi_rjrs_) keeps what was received, and after a loss turns the difference
// between a packet's journal and that view into repair commands. Both work on bytes and message
// records only; the session's data path drives them.
//
// Chapters written: P, C, W, N on every channel, Q and X when the session enables them. D, V, F,
// M, E, T and A are only stepped over when read. Chapter M state is kept by the sender because
// it decides which controller changes go to chapter C.
#pragma once

#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_midi_util.h"

#include <cstddef>
#include <cstdint>

// Serial arithmetic: sequence numbers and timestamps wrap, so "older" is the sign of the
// difference taken in the field's own width.
constexpr bool rtp_midi_seq_older(uint16_t a, uint16_t b)
{
    return static_cast<int16_t>(static_cast<uint16_t>(a - b)) < 0;
}
constexpr int32_t rtp_midi_time_diff(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b);
}

inline constexpr int RTP_MIDI_JOURNAL_CHANNELS = 16;
inline constexpr int RTP_MIDI_X_PLACES = 1025;  // the ring holds 1024 logs
inline constexpr uint32_t RTP_MIDI_Q_CLOCK_WRAP = 1u << 19;

// Logs kept in order of last update, one place per note or controller number, so that moving a
// log to the end and dropping the oldest are constant-time.
struct rtp_midi_log_order {
    int16_t prev[128];
    int16_t next[128];
    bool linked[128];
    int16_t oldest = -1;
    int16_t newest = -1;
    int count = 0;
};
void rtp_midi_log_order_Clear(rtp_midi_log_order* order);
void rtp_midi_log_order_MoveToEnd(rtp_midi_log_order* order, int number);
void rtp_midi_log_order_Remove(rtp_midi_log_order* order, int number);

// Program and bank state, the same on both sides (the receiver ignores S).
struct rtp_midi_chapter_p {
    bool empty = true;
    bool bank_msb_seen = false;
    uint16_t seqnum = 0;
    uint8_t s = 0;
    uint8_t program = 0, b = 0, bank_msb = 0, x = 0, bank_lsb = 0;
    uint8_t pending_b = 0, pending_bank_msb = 0, pending_x = 0, pending_bank_lsb = 0;
};
// Records Bn 0, Bn 32, Bn 121 or Cn; answers false when the message changes nothing here.
bool rtp_midi_chapter_p_Update(rtp_midi_chapter_p* p, const uint8_t* bytes, uint16_t seqnum);

// Sequencer state, the same on both sides.
struct rtp_midi_chapter_q {
    bool empty = true;
    bool position_known = false;
    uint8_t last_start = 0;
    uint16_t seqnum = 0;
    uint8_t s = 0;
    uint8_t n = 0, d = 0, c = 0;
    uint32_t clock = 0;  // MIDI clocks since the song start, modulo 2^19
};
// Records F2, F8, FA, FB or FC; answers false for any other message.
bool rtp_midi_chapter_q_Update(rtp_midi_chapter_q* q, const uint8_t* bytes, uint16_t seqnum);

//  Chapter X log (no chapter header; logs follow each other):
//  0 1 2 3 4 5 6 7
// +-+-+-+-+-+-+-+-+
// |S|T|C|F|D|L|STA|  then TCOUNT (T = 1), COUNT (C = 1), FIRST as a delta time (F = 1),
// +-+-+-+-+-+-+-+-+  then the data bytes (D = 1), bit 7 set on the last one
struct rtp_midi_x_log {
    uint16_t seqnum = 0;
    uint8_t s = 0, t = 0, c = 1, f = 0, d = 0, l = 1, sta = 0;
    uint8_t tcount = 0, count = 0;
    uint32_t first = 0;
    rtp_midi_midi_msg msg;  // owns the segment's pool bytes until the log is dropped
};

// System Exclusive segments with head (oldest), tail (next) and reserve (end of the places
// promised to messages not yet recorded); reserve never falls behind tail.
struct rtp_midi_chapter_x {
    uint8_t count = 0;
    uint32_t data_count = 0;
    int head = 0, tail = 0, reserve = 0;
    rtp_midi_x_log logs[RTP_MIDI_X_PLACES];
};
// Fills a log from a segment and advances COUNT and the data count.
void rtp_midi_chapter_x_Describe(rtp_midi_chapter_x* x, const rtp_midi_midi_msg* msg,
                                 rtp_midi_x_log* log);
int rtp_midi_chapter_x_Append(rtp_midi_chapter_x* x, const rtp_midi_x_log& log);
int rtp_midi_chapter_x_Reserve(rtp_midi_chapter_x* x);
int rtp_midi_chapter_x_UndoReserve(rtp_midi_chapter_x* x);
// Drops logs from head while their seqnum is not after `last` (sender) or is older than
// `last` (receiver), releasing their bytes.
void rtp_midi_chapter_x_DropUpTo(rtp_midi_chapter_x* x, uint16_t last, bool inclusive);
void rtp_midi_chapter_x_Release(rtp_midi_chapter_x* x);

// ---------------------------------------------------------------------------------------------
// Sender journal.

struct rtp_midi_rjss_note_log {
    uint16_t seqnum = 0;
    uint8_t s = 0;
    uint8_t velocity = 0;  // 0: the note is off
};
struct rtp_midi_rjss_ctrl_log {
    uint16_t seqnum = 0;
    uint8_t s = 0;
    uint8_t value = 0;
};
struct rtp_midi_rjss_param {
    uint8_t selection = 0;  // 0 nothing, 1 MSB seen, 2 LSB seen, 3 both
    uint8_t msb = 0, lsb = 0;
};
enum rtp_midi_param_kind : uint8_t { RTP_MIDI_PARAM_NONE, RTP_MIDI_PARAM_RPN, RTP_MIDI_PARAM_NRPN };
struct rtp_midi_rjss_chapter_m {
    rtp_midi_param_kind current = RTP_MIDI_PARAM_NONE;
    rtp_midi_rjss_param rpn, nrpn;
    uint64_t rpn_entered = 0;          // 6 parameters
    uint64_t nrpn_entered[16384 / 64] = {};
};
struct rtp_midi_rjss_chapter_w {
    bool empty = true;
    uint16_t seqnum = 0;
    uint8_t s = 0, first = 0, second = 0;
};
struct rtp_midi_rjss_channel {
    rtp_midi_chapter_p p;
    rtp_midi_rjss_ctrl_log c[128];
    rtp_midi_log_order c_order;
    rtp_midi_rjss_chapter_m m;
    rtp_midi_rjss_chapter_w w;
    rtp_midi_rjss_note_log n[128];
    rtp_midi_log_order n_order;
};

struct rtp_midi_rjss {
    uint16_t current_seqnum = 0;
    uint16_t checkpoint_seqnum = 0;
    bool enable_q = false;
    bool enable_x = false;
    rtp_midi_rjss_channel channels[RTP_MIDI_JOURNAL_CHANNELS];
    rtp_midi_chapter_q q;
    rtp_midi_chapter_x x;
};

int rtp_midi_rjss_Initialize(rtp_midi_rjss* state, uint8_t enable_q, uint8_t enable_x);
int rtp_midi_rjss_Finalize(rtp_midi_rjss* state);
int rtp_midi_rjss_ReserveBuffer(rtp_midi_rjss* state, const rtp_midi_midi_msg* msg);
int rtp_midi_rjss_UndoReserve(rtp_midi_rjss* state, const rtp_midi_midi_msg* msg);
// Records the first `count` messages of the send list as sent in packet `seqnum`.
int rtp_midi_rjss_Update(rtp_midi_rjss* state, uint16_t seqnum, rtp_midi_midi_msg_list* list,
                         uint64_t count);
// `size` is the room on entry and the journal length on success.
int rtp_midi_rjss_MakeJournal(rtp_midi_rjss* state, uint8_t* buffer, size_t* size);
// 0 when something was held, -1 when every chapter was empty.
int rtp_midi_rjss_Trim(rtp_midi_rjss* state, uint16_t seqnum);
int rtp_midi_rjss_SetCheckpointSeqnum(rtp_midi_rjss* state, uint16_t seqnum);
// The oldest seqnum held by any chapter, or -1 when every chapter is empty.
int32_t rtp_midi_rjss_OldestSeqnum(const rtp_midi_rjss* state);
// True while chapter X keeps the bytes of the System Exclusive segments it records, so the send
// list must not release them.
bool rtp_midi_rjss_KeepsSysEx(const rtp_midi_rjss* state);

// ---------------------------------------------------------------------------------------------
// Receiver journal.

struct rtp_midi_rjrs_note {
    bool no_info = true;
    uint16_t seqnum = 0;
    uint8_t velocity = 0;
    uint32_t time = 0;  // play-out time of the last Note On or Note Off
};
struct rtp_midi_rjrs_ctrl {
    bool unset = true;
    uint16_t seqnum = 0;
    uint8_t value = 0;
};
struct rtp_midi_rjrs_chapter_w {
    bool empty = true;
    uint16_t seqnum = 0;
    uint8_t first = 0, second = 0;
};
struct rtp_midi_rjrs_channel {
    rtp_midi_chapter_p p;
    rtp_midi_rjrs_ctrl c[128];
    rtp_midi_rjrs_chapter_w w;
    rtp_midi_rjrs_note n[128];
};

struct rtp_midi_rjrs {
    uint16_t current_seqnum = 0;
    uint16_t checkpoint_seqnum = 0;
    uint8_t position_option = 0;
    bool enable_q = false;
    bool enable_x = false;
    rtp_midi_rjrs_channel channels[RTP_MIDI_JOURNAL_CHANNELS];
    rtp_midi_chapter_q q;
    rtp_midi_chapter_x x;
};

// One recovery call: the journal of the packet that showed the loss, and where repair commands
// go. state, channel and h are working fields of the reader.
struct rtp_midi_rjrs_context {
    const rtp_midi_payload_frame* journal = nullptr;
    uint16_t seqnum = 0;  // given to repair commands: the packet's seqnum - 1
    uint32_t time = 0;    // play-out time of repair commands
    uint32_t clock_rate = 0;
    rtp_midi_midi_msg_mempool* pool = nullptr;
    rtp_midi_midi_msg_list* destination = nullptr;
    rtp_midi_err_list* errors = nullptr;
    rtp_midi_rjrs* state = nullptr;
    int channel = 0;
    uint8_t h = 0;
};

int rtp_midi_rjrs_Initialize(rtp_midi_rjrs* state, uint8_t position_option, uint8_t enable_q,
                             uint8_t enable_x);
int rtp_midi_rjrs_Finalize(rtp_midi_rjrs* state);
int rtp_midi_rjrs_Update(rtp_midi_rjrs* state, uint16_t seqnum, const rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_ReserveBuffer(rtp_midi_rjrs* state, const rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_UndoReserve(rtp_midi_rjrs* state, const rtp_midi_midi_msg* msg);
// Logs a System Exclusive segment after its play-out; on 0 the journal owns its bytes, on any
// other answer the caller frees the message.
int rtp_midi_rjrs_DelayedUpdate(rtp_midi_rjrs* state, rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_RecoverLostMidiMsg(rtp_midi_rjrs* state, rtp_midi_rjrs_context* context);
int rtp_midi_rjrs_Trim(rtp_midi_rjrs* state, uint16_t seqnum);
// Drops every chapter X log, keeping COUNT and the places promised to queued segments. For a
// peer that sends packets without a journal: no checkpoint would ever release those logs, and
// they would fill the ring and the System Exclusive pool.
void rtp_midi_rjrs_ForgetSysEx(rtp_midi_rjrs* state);
int rtp_midi_rjrs_SetCheckpointSeqnum(rtp_midi_rjrs* state, uint16_t seqnum);
uint16_t rtp_midi_rjrs_CheckpointSeqnum(const rtp_midi_rjrs* state);
int rtp_midi_rjrs_MakeMidiMsg(const rtp_midi_rjrs_context* context, const uint8_t* bytes,
                              size_t count, uint32_t kind, rtp_midi_midi_msg* out);
// One repair command: queued for play-out and recorded as received.
int rtp_midi_rjrs_RecoverLostMidiMsg_Doit(rtp_midi_rjrs_context* context, const uint8_t* bytes,
                                          size_t count, uint32_t kind);

// ---------------------------------------------------------------------------------------------
// Chapter Q repair: moves the receiver's sequencer (R) towards the journal's (J) with Start,
// Continue, Stop, Clock and Song Position Pointer. J's clock is TOP * 65536 + CLOCK.
struct rtp_midi_q_target {
    uint8_t n = 0, d = 0, c = 0;
    uint32_t clock = 0;
};
int rjrs_chapter_q_RecoverLostMidiMsg_NoSpp(rtp_midi_chapter_q* r, rtp_midi_rjrs_context* context,
                                            const rtp_midi_q_target& j);
// Signed clock difference R - J modulo 2^19.
int32_t rjrs_chapter_q_CompareMidiClock(const rtp_midi_chapter_q& r, const rtp_midi_q_target& j);
