/*
 * Cuts a stream of MIDI bytes into messages and hands each one to the deliver function of the
 * request. For every byte, choose_action looks up an action from the parser state and the byte,
 * and run_action carries it out on the message being collected. The state lives in the parser, so
 * a message may be spread over several Parse calls. Long System Exclusive commands are delivered
 * in pieces, and a refused delivery takes the last byte back so that the caller can offer it
 * again.
 */
#include "crateloom/rtpmidi/rtp_midi_midi.h"

#include "crateloom/rtpmidi/rtp_status.h"

namespace {

// Action numbers, chosen by the three tables below from the parser state and the byte.
enum action : uint8_t {
    // The tables below hold these values as plain numbers, so renumbering an action means changing
    // the tables as well.
    DROP_NEW_TIME = 0, START_CHANNEL3 = 1, APPEND_CHANNEL3 = 2, LAST_CHANNEL3 = 3,
    START_CHANNEL2 = 4, LAST_CHANNEL2 = 5, START_SONG_POSITION = 6, APPEND_SONG_POSITION = 7,
    LAST_SONG_POSITION = 8, START_COMMON2 = 9, LAST_COMMON2 = 10, DELIVER_TUNE_REQUEST = 11,
    DELIVER_REALTIME = 12, IGNORE = 13, START_SYSEX = 14, SYSEX_DATA = 15,
    SPLIT_BEFORE_REALTIME = 16, END_SYSEX = 17, CANCEL_SYSEX = 18, DROP_KEEP_TIME = 19,
};

// Rows: 0 outside System Exclusive, 1 inside it, 2 while a real-time byte is re-processed.
constexpr uint8_t status_byte_map[3][7] = {
    {1, 1, 1, 1, 4, 4, 1},
    {18, 18, 18, 18, 18, 18, 18},
    {19, 19, 19, 19, 19, 19, 19},
};
// The column is the low half of the status byte. In row 0, F0 gives 14 and starts a System
// Exclusive command, while F9 and FD give 13 and are ignored; in row 1, F7 gives 17 and ends the
// command.
constexpr uint8_t system_msg_map[3][16] = {
    {14, 9, 6, 9, 0, 0, 11, 0, 12, 13, 12, 12, 12, 13, 12, 12},
    {18, 18, 18, 18, 18, 18, 18, 17, 16, 13, 16, 16, 16, 13, 16, 16},
    {19, 19, 19, 19, 19, 19, 19, 19, 12, 19, 12, 12, 12, 19, 12, 12},
};
// Indexed by the parser state itself, so the order must follow the state constants and a new state
// needs an entry here.
constexpr uint8_t data_byte_map[9] = {0, 2, 3, 5, 7, 8, 10, 15, 19};

// Leaves room for the closing byte. Data is appended up to a length of 62; the next byte makes 63
// and the F0 mark 64, so a full piece holds 62 data bytes between its two marks.
constexpr uint64_t kSegmentLimit = 63;      // data appended while length + 2 <= this
constexpr uint64_t kRealtimeSplitAt = 16;  // bytes held before a real-time byte splits

// Overwrites the storage fields without giving anything back, so the message must not hold pool
// storage at this point. The tables ensure this by ending a System Exclusive command before
// another message starts.
void start_message(rtp_midi_midi_msg& msg, uint32_t time, uint32_t kind, uint8_t byte)
{
    msg.time = time;
    msg.kind = kind;
    msg.running_status = 0;
    msg.length = 0;
    msg.in_pool = 0;
    msg.storage = {};
    rtp_midi_midi_msg_PushData(&msg, byte);
}

// Uses a message of its own, so the one being collected keeps its bytes: in 90 3C F8 40 the clock
// byte goes out first and the note is still completed.
int deliver_single(rtp_midi_parse_request* request, uint8_t byte, uint32_t kind)
{
    rtp_midi_midi_msg temp;
    start_message(temp, request->time, kind, byte);
    return request->deliver(&temp, request->arg1, request->arg2);
}

// Supports running status by keeping the status byte for the next message. In 90 3C 40 3E 40 the
// second note is built on the 90 that stays here.
void keep_status_only(rtp_midi_midi_msg& msg)
{
    msg.length = 1;
    msg.running_status = 1;
}

// Opens the following piece with F7, which marks a continuation. The kind assumes yet another
// piece after it, until finish_sysex puts in the real ending.
int start_next_segment(rtp_midi_midi_msg& msg, uint32_t time)
{
    const int result = rtp_midi_midi_msg_UseMempool(&msg, nullptr);
    if (result != 0) {
        return result;
    }
    msg.time = time;
    msg.kind = RTP_MIDI_KIND_SYSEX_F7_F0;
    msg.running_status = 0;
    return rtp_midi_midi_msg_PushData(&msg, 0xF7);
}

// Ends a System Exclusive command with `end` (F7, or F5 when another status cuts it off).
int finish_sysex(rtp_midi_midi_parser* parser, rtp_midi_parse_request* request, uint8_t end)
{
    // The ending decides the final kind, and the old kind is kept so that a failure can restore
    // it. A refused delivery takes the end byte off again and leaves the state alone, so the same
    // byte can be offered once more.
    rtp_midi_midi_msg& msg = parser->message;
    int result = rtp_midi_midi_msg_PushData(&msg, end);
    if (result != 0) {
        return result;
    }
    const uint32_t old_kind = msg.kind;
    const bool first = old_kind == RTP_MIDI_KIND_SYSEX_F0_F0;
    if (end == 0xF7) {
        msg.kind = first ? RTP_MIDI_KIND_SYSEX_F0_F7 : RTP_MIDI_KIND_SYSEX_F7_F7;
    } else {
        msg.kind = first ? RTP_MIDI_KIND_SYSEX_F0_F5 : RTP_MIDI_KIND_SYSEX_F7_F5;
    }
    if (rtp_midi_midi_msg_IsMtcFullFrame(&msg)) {
        result = rtp_midi_midi_msg_ReplaceMempool(&msg, request->mtc_pool);
        if (result != 0) {
            rtp_midi_midi_msg_UndoPush(&msg);
            msg.kind = old_kind;
            return result;
        }
    }
    result = request->deliver(&msg, request->arg1, request->arg2);
    if (result != 0) {
        rtp_midi_midi_msg_UndoPush(&msg);
        msg.kind = old_kind;
        return result;
    }
    rtp_midi_midi_msg_UseInternalBuf(&msg);
    parser->state = RTP_MIDI_PARSER_IDLE;
    return 0;
}

// Picks the table by the value of the byte: below 80 it is data, from 80 to EF a channel status,
// from F0 a system message.
int choose_action(const rtp_midi_midi_parser* parser, uint8_t byte)
{
    const int row = parser->state == RTP_MIDI_PARSER_SYSEX            ? 1
                    : parser->state == RTP_MIDI_PARSER_SYSEX_REALTIME ? 2
                                                                      : 0;
    if (byte < 0x80) {
        return data_byte_map[parser->state];
    }
    if (byte < 0xF0) {
        // The high half of the byte gives columns 0 to 6. C5 gives 12 - 8 = 4, which starts a
        // message with one data byte in row 0 and cancels the running command in row 1.
        return status_byte_map[row][(byte >> 4) - 8];
    }
    int chosen = system_msg_map[row][byte & 0x0F];
    // With fewer than 16 bytes held, a split is not worth a piece of its own. The real-time byte
    // is delivered ahead of the collected data, and the command goes on undivided.
    if (chosen == SPLIT_BEFORE_REALTIME && parser->message.length < kRealtimeSplitAt) {
        chosen = system_msg_map[0][byte & 0x0F];
    }
    return chosen;
}

int run_action(rtp_midi_midi_parser* parser, rtp_midi_parse_request* request, uint8_t byte,
               bool* again)
{
    rtp_midi_midi_msg& msg = parser->message;
    switch (choose_action(parser, byte)) {
    case DROP_NEW_TIME:
        parser->state = RTP_MIDI_PARSER_IDLE;
        rtp_midi_midi_msg_Reset(&msg);
        msg.time = request->time;
        return 0;
    case START_CHANNEL3:
        start_message(msg, request->time, RTP_MIDI_KIND_CHANNEL, byte);
        parser->state = RTP_MIDI_PARSER_CHANNEL3_STATUS;
        return 0;
    case APPEND_CHANNEL3:
        rtp_midi_midi_msg_PushData(&msg, byte);
        parser->state = RTP_MIDI_PARSER_CHANNEL3_DATA1;
        return 0;
    case LAST_CHANNEL3: {
        const int result = rtp_midi_midi_parser_ActAtLastByte(parser, request, byte,
                                                              RTP_MIDI_PARSER_CHANNEL3_STATUS);
        // Done only after a successful delivery; after a refusal the earlier data bytes must stay
        // for the next attempt.
        if (result == 0) {
            keep_status_only(msg);
        }
        return result;
    }
    case START_CHANNEL2:
        start_message(msg, request->time, RTP_MIDI_KIND_CHANNEL, byte);
        parser->state = RTP_MIDI_PARSER_CHANNEL2_STATUS;
        return 0;
    case LAST_CHANNEL2: {
        const int result = rtp_midi_midi_parser_ActAtLastByte(parser, request, byte,
                                                              RTP_MIDI_PARSER_CHANNEL2_STATUS);
        if (result == 0) {
            keep_status_only(msg);
        }
        return result;
    }
    case START_SONG_POSITION:
        start_message(msg, request->time, RTP_MIDI_KIND_COMMON, byte);
        parser->state = RTP_MIDI_PARSER_SONG_POSITION;
        return 0;
    case APPEND_SONG_POSITION:
        rtp_midi_midi_msg_PushData(&msg, byte);
        parser->state = RTP_MIDI_PARSER_SONG_POSITION_DATA1;
        return 0;
    case LAST_SONG_POSITION:
    case LAST_COMMON2:
        return rtp_midi_midi_parser_ActAtLastByte(parser, request, byte, RTP_MIDI_PARSER_IDLE);
    case START_COMMON2:
        start_message(msg, request->time, RTP_MIDI_KIND_COMMON, byte);
        parser->state = RTP_MIDI_PARSER_COMMON2;
        return 0;
    case DELIVER_TUNE_REQUEST: {
        const int result = deliver_single(request, byte, RTP_MIDI_KIND_COMMON);
        if (result == 0) {
            msg.time = request->time;
            parser->state = RTP_MIDI_PARSER_IDLE;
        }
        return result;
    }
    case DELIVER_REALTIME: {
        const int result = deliver_single(request, byte, RTP_MIDI_KIND_REALTIME);
        if (result == 0) {
            msg.time = request->time;
            // Reached after a split: the real-time byte is out, so the following data bytes belong
            // to the new piece again.
            if (parser->state == RTP_MIDI_PARSER_SYSEX_REALTIME) {
                parser->state = RTP_MIDI_PARSER_SYSEX;
            }
        }
        return result;
    }
    case IGNORE:
        return 0;
    case START_SYSEX: {
        rtp_midi_midi_msg_Reset(&msg);
        int result = rtp_midi_midi_msg_UseMempool(&msg, request->sysex_pool);
        if (result != 0) {
            return result;
        }
        result = rtp_midi_midi_msg_PushData(&msg, byte);
        if (result != 0) {
            rtp_midi_midi_msg_UseInternalBuf(&msg);
            return result;
        }
        msg.time = request->time;
        // Provisional kind: the command counts as unfinished until finish_sysex sees how it ends.
        msg.kind = RTP_MIDI_KIND_SYSEX_F0_F0;
        msg.running_status = 0;
        parser->state = RTP_MIDI_PARSER_SYSEX;
        return 0;
    }
    case SYSEX_DATA: {
        if (msg.length + 2 <= kSegmentLimit) {
            return rtp_midi_midi_msg_PushData(&msg, byte);
        }
        // Room is checked before anything is pushed, so this refusal leaves the message as it was.
        if (rtp_midi_midi_msg_CalcBufEmptySize(&msg) < 3) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        rtp_midi_midi_msg_PushData(&msg, byte);
        rtp_midi_midi_msg_PushData(&msg, 0xF0);
        const int result = request->deliver(&msg, request->arg1, request->arg2);
        if (result != 0) {
            // Two bytes were pushed, the data byte and the F0 mark, so two are taken back.
            rtp_midi_midi_msg_UndoPush(&msg);
            rtp_midi_midi_msg_UndoPush(&msg);
            return result;
        }
        return start_next_segment(msg, request->time);
    }
    case SPLIT_BEFORE_REALTIME: {
        if (rtp_midi_midi_msg_CalcBufEmptySize(&msg) < 2) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        rtp_midi_midi_msg_PushData(&msg, 0xF0);
        int result = request->deliver(&msg, request->arg1, request->arg2);
        if (result != 0) {
            rtp_midi_midi_msg_UndoPush(&msg);
            return result;
        }
        result = start_next_segment(msg, request->time);
        if (result != 0) {
            return result;
        }
        // The same byte goes round again in this state, where row 2 delivers it as a real-time
        // message. If that delivery is refused, the state stays, and offering the byte again does
        // not split a second time.
        parser->state = RTP_MIDI_PARSER_SYSEX_REALTIME;
        *again = true;
        return 0;
    }
    case END_SYSEX:
        return finish_sysex(parser, request, 0xF7);
    // A status byte other than F7 cuts the command off. F0 43 90 delivers F0 43 F5, and then 90 is
    // handled again from the idle state and starts a channel message.
    case CANCEL_SYSEX: {
        const int result = finish_sysex(parser, request, 0xF5);
        if (result == 0) {
            *again = true;
        }
        return result;
    }
    case DROP_KEEP_TIME:
    default: {
        const uint32_t time = msg.time;
        parser->state = RTP_MIDI_PARSER_IDLE;
        rtp_midi_midi_msg_Reset(&msg);
        msg.time = time;
        return 0;
    }
    }
}

}  // namespace

void rtp_midi_midi_parser_Initialize(rtp_midi_midi_parser* parser)
{
    const uint32_t time = parser->message.time;
    parser->state = RTP_MIDI_PARSER_IDLE;
    rtp_midi_midi_msg_Reset(&parser->message);
    parser->message.time = time;
}

// Finalizes the message before setting it up again, which Initialize alone does not do. The time
// is carried across both steps.
void rtp_midi_midi_parser_Reset(rtp_midi_midi_parser* parser)
{
    const uint32_t time = parser->message.time;
    rtp_midi_midi_msg_Finalize(&parser->message);
    parser->message.time = time;
    rtp_midi_midi_parser_Initialize(parser);
}

int rtp_midi_midi_parser_ActAtLastByte(rtp_midi_midi_parser* parser,
                                       rtp_midi_parse_request* request, uint8_t byte,
                                       int32_t next_state)
{
    // Neither the time nor the state changes until the delivery has succeeded. After a refusal
    // only the pushed byte has to be taken back for a retry to find the same situation.
    rtp_midi_midi_msg& msg = parser->message;
    int result = rtp_midi_midi_msg_PushData(&msg, byte);
    if (result != 0) {
        return result;
    }
    result = request->deliver(&msg, request->arg1, request->arg2);
    if (result != 0) {
        rtp_midi_midi_msg_UndoPush(&msg);
        return result;
    }
    msg.time = request->time;
    parser->state = next_state;
    return 0;
}

int rtp_midi_midi_parser_Parse(rtp_midi_midi_parser* parser, rtp_midi_parse_request* request)
{
    // Two null pointers pass as empty input and return 0 with nothing consumed.
    if (parser == nullptr || request == nullptr || request->deliver == nullptr ||
        (request->begin == nullptr && request->end != nullptr) || request->end < request->begin) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    request->consumed = 0;
    rtp_midi_midi_msg& msg = parser->message;
    // In both cases the message holds only a byte carried over from earlier input, a kept status
    // or a continuation mark. Its time is therefore that of the new request; a message with data
    // of its own keeps its time.
    const bool status_only = (parser->state == RTP_MIDI_PARSER_CHANNEL3_STATUS ||
                              parser->state == RTP_MIDI_PARSER_CHANNEL2_STATUS) &&
                             msg.running_status != 0;
    const bool fresh_segment = parser->state == RTP_MIDI_PARSER_SYSEX &&
                               msg.kind == RTP_MIDI_KIND_SYSEX_F7_F0 && msg.length == 1;
    if (status_only || fresh_segment) {
        msg.time = request->time;
    }
    for (const uint8_t* p = request->begin; p != request->end; ++p) {
        bool again = true;
        // Runs at most twice per byte: a split or a cancel asks for another pass, and the state
        // each leaves behind selects a row that asks for none.
        while (again) {
            again = false;
            const int result = run_action(parser, request, *p, &again);
            if (result != 0) {
                return result;
            }
        }
        // Counts a byte only when it is fully handled. If delivery is refused at the 40 of 90 3C
        // 40, consumed is 2 and the caller can go on from that byte.
        ++request->consumed;
    }
    return 0;
}
