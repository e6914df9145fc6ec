// Recovery journal interface of an RTP-MIDI session: what the send and receive paths ask of the
// sender and receiver journals. This build keeps the checkpoint bookkeeping only; it writes no
// journal (packets go out with J = 0) and recovers no chapters, so a loss that a peer's journal
// would cover is reported as unrecovered.
#pragma once

#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_midi_util.h"

#include <cstddef>
#include <cstdint>

struct rtp_midi_rjss {
    uint8_t flags[2] = {};
    uint16_t checkpoint = 0;
    bool has_checkpoint = false;
};

int rtp_midi_rjss_Initialize(rtp_midi_rjss* journal, uint8_t flag0, uint8_t flag1);
void rtp_midi_rjss_Finalize(rtp_midi_rjss* journal);
int rtp_midi_rjss_Reserve(rtp_midi_rjss* journal, const rtp_midi_midi_msg* msg);
int rtp_midi_rjss_UndoReserve(rtp_midi_rjss* journal, const rtp_midi_midi_msg* msg);
int rtp_midi_rjss_SetCheckpoint(rtp_midi_rjss* journal, uint16_t seq);
// Records the first `count` messages of the send list as sent in packet `seq`.
int rtp_midi_rjss_RecordSent(rtp_midi_rjss* journal, uint16_t seq,
                             rtp_midi_midi_msg_list* list, uint64_t count);
// Builds the journal into `out`; a length of 0 means that no journal goes with the packet.
int rtp_midi_rjss_Build(rtp_midi_rjss* journal, uint8_t* out, size_t size, size_t* length);
// Drops the oldest packet from the journal; RTP_MIDI_ERR_STATE when nothing is left to drop.
int rtp_midi_rjss_TrimOldest(rtp_midi_rjss* journal);
// The peer has everything up to `seq`: drop what the journal holds about it.
int rtp_midi_rjss_Trim(rtp_midi_rjss* journal, uint16_t seq);
// True while the journal still refers to the message's pool bytes.
bool rtp_midi_rjss_Keeps(const rtp_midi_rjss* journal, const rtp_midi_midi_msg* msg);

struct rtp_midi_rjrs {
    uint8_t option = 0;
    uint8_t flags[2] = {};
    uint16_t checkpoint = 0;
    bool has_checkpoint = false;
};

struct rtp_midi_recovery {
    const rtp_midi_payload_frame* frame = nullptr;
    uint16_t previous_seq = 0;
    uint32_t playout_time = 0;
    uint32_t clock_rate = 0;
    rtp_midi_midi_msg_mempool* sysex_pool = nullptr;
    rtp_midi_midi_msg_mempool* f4f5_pool = nullptr;
    rtp_midi_midi_msg_list* list = nullptr;
    rtp_midi_err_list* errors = nullptr;
};

int rtp_midi_rjrs_Initialize(rtp_midi_rjrs* journal, uint8_t option, uint8_t flag0, uint8_t flag1);
void rtp_midi_rjrs_Finalize(rtp_midi_rjrs* journal);
int rtp_midi_rjrs_SetCheckpoint(rtp_midi_rjrs* journal, uint16_t seq);
int rtp_midi_rjrs_Trim(rtp_midi_rjrs* journal, uint16_t checkpoint);
int rtp_midi_rjrs_Reserve(rtp_midi_rjrs* journal, const rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_UndoReserve(rtp_midi_rjrs* journal, const rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_Update(rtp_midi_rjrs* journal, const rtp_midi_midi_msg* msg);
// Updates the journal after play-out of a System Exclusive or undefined common message; on
// success the journal owns the message's bytes.
int rtp_midi_rjrs_UpdateLate(rtp_midi_rjrs* journal, rtp_midi_midi_msg* msg);
int rtp_midi_rjrs_RecoverLostMidiMsg(rtp_midi_rjrs* journal, const rtp_midi_recovery* request);
