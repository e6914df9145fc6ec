// MIDI byte-stream parser: turns the application's raw MIDI bytes into whole message records,
// with running status, System Exclusive cut into RTP-MIDI segments of at most 64 bytes, and
// real-time bytes delivered at once. Resumable: a failing delivery stops at that byte.
#pragma once

#include "crateloom/rtpmidi/rtp_midi_util.h"

#include <cstddef>
#include <cstdint>

enum rtp_midi_parser_state : int32_t {
    RTP_MIDI_PARSER_IDLE = 0,
    RTP_MIDI_PARSER_CHANNEL3_STATUS = 1,
    RTP_MIDI_PARSER_CHANNEL3_DATA1 = 2,
    RTP_MIDI_PARSER_CHANNEL2_STATUS = 3,
    RTP_MIDI_PARSER_SONG_POSITION = 4,
    RTP_MIDI_PARSER_SONG_POSITION_DATA1 = 5,
    RTP_MIDI_PARSER_COMMON2 = 6,
    RTP_MIDI_PARSER_SYSEX = 7,
    RTP_MIDI_PARSER_SYSEX_REALTIME = 8,
};

struct rtp_midi_midi_parser {
    int32_t state = RTP_MIDI_PARSER_IDLE;
    rtp_midi_midi_msg message;
};

// The delivery function must copy what it keeps; a delivered System Exclusive segment's pool
// bytes then belong to that copy.
using rtp_midi_deliver_fn = int (*)(rtp_midi_midi_msg* msg, void* arg1, void* arg2);

struct rtp_midi_parse_request {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    uint32_t time = 0;
    rtp_midi_midi_msg_mempool* sysex_pool = nullptr;
    rtp_midi_midi_msg_mempool* mtc_pool = nullptr;
    rtp_midi_deliver_fn deliver = nullptr;
    void* arg1 = nullptr;
    void* arg2 = nullptr;
    size_t consumed = 0;
};

void rtp_midi_midi_parser_Initialize(rtp_midi_midi_parser* parser);
void rtp_midi_midi_parser_Reset(rtp_midi_midi_parser* parser);
int rtp_midi_midi_parser_Parse(rtp_midi_midi_parser* parser, rtp_midi_parse_request* request);
int rtp_midi_midi_parser_ActAtLastByte(rtp_midi_midi_parser* parser,
                                       rtp_midi_parse_request* request, uint8_t byte,
                                       int32_t next_state);
