// Data path of an RTP-MIDI session: taking MIDI from the application, framing the send list into
// RTP-MIDI payloads, parsing received payloads, and playing messages out on time.
#include "crateloom/rtpmidi/rtp_midi_clock.h"
#include "crateloom/rtpmidi/rtp_midi_internal.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <cstring>

namespace {

constexpr size_t kListRoom = RTP_MIDI_MAX_PAYLOAD - 2;  // room for the list behind a long header

// Delivery callback of the MIDI parser, run under the send lock that rtp_midi_member_self_ReadMidi
// holds. Journal space is reserved before the message is queued and handed back if queueing fails,
// so the list holds no message without a reservation.
int push_back(rtp_midi_midi_msg* msg, void* arg1, void*)
{
    auto* s = static_cast<rtp_midi_session*>(arg1);
    int result = rtp_midi_rjss_ReserveBuffer(&s->sender_journal, msg);
    if (result != 0) {
        rtp_midi_ReportDeferred(s, RTP_MIDI_EV_SEND_QUEUE_FULL);
        return result;
    }
    result = rtp_midi_midi_msg_list_PushBack(&s->send_list, msg);
    if (result != 0) {
        rtp_midi_ReportDeferred(s, RTP_MIDI_EV_SEND_QUEUE_FULL);
        rtp_midi_rjss_UndoReserve(&s->sender_journal, msg);
        return result;
    }
    return 0;
}

// Writes the MIDI command section of up to `limit` queued messages behind the RTP header.
// Returns the section size, or a status; `count` tells how many messages it holds.
int make_midi_cmd_section(rtp_midi_session* s, bool journal, uint64_t limit, uint64_t* count)
{
    // The list is written where it belongs behind a two-byte header, because its size, and with it
    // the header form, is known only at the end.
    uint8_t* list = s->packet + RTP_HEADER_BYTES + 2;
    size_t used = 0;
    bool p_flag = false;
    bool p_set = false;
    uint64_t n = 0;
    uint32_t previous_time = 0;
    rtp_midi_midi_msg_list& q = s->send_list;
    // Walks the ring without removing anything: send_locked may have to frame the same messages
    // again with a smaller limit, and it takes them off only after the packet has been handed
    // over.
    for (uint64_t i = q.head; i != q.tail && n < limit; i = (i + 1) % q.capacity, ++n) {
        const rtp_midi_midi_msg& msg = q.slots[i].msg;
        int32_t delta = n == 0 ? 0 : static_cast<int32_t>(msg.time - previous_time);
        // Delta times cannot be negative, so a message stamped earlier than its predecessor is
        // sent with it. Times 100, 90, 120 give deltas 0, 0, 20: `previous_time` follows the sum
        // of the deltas already written, staying at 100 for the second message, so the third still
        // lands on 120.
        delta = delta < 0 ? 0 : delta;
        previous_time = n == 0 ? msg.time : previous_time + static_cast<uint32_t>(delta);
        const int dt = rtp_midi_EncodeToDtFormat(static_cast<uint32_t>(delta), list + used,
                                                 kListRoom - used);
        // `count` is set on failure too: it tells how many messages did fit, which is where
        // send_locked starts its search for a smaller payload.
        if (dt < 0) {
            *count = n;
            return dt;
        }
        used += static_cast<size_t>(dt);
        if (rtp_midi_midi_msg_WriteOut(&msg, list + used, kListRoom - used) != 0) {
            *count = n;
            return RTP_MIDI_ERR_NO_ROOM;
        }
        used += msg.length;
        // The flag comes from the first channel message in the list; messages of other kinds
        // before it are passed over.
        if (!p_set && msg.kind == RTP_MIDI_KIND_CHANNEL) {
            p_flag = msg.running_status != 0;
            p_set = true;
        }
    }
    *count = n;
    uint8_t* header = s->packet + RTP_HEADER_BYTES;
    const bool long_header = used > RTP_MIDI_SHORT_LEN_MAX;
    uint8_t header_bytes[2];
    const size_t header_size = rtp_midi_WritePayloadHeader(header_bytes, long_header, journal,
                                                           true, p_flag,
                                                           static_cast<uint16_t>(used));
    if (!long_header) {
        std::memmove(header + 1, list, used);  // a short header leaves one byte unused
    }
    std::memcpy(header, header_bytes, header_size);
    return static_cast<int>(header_size + used);
}

int send_packet(rtp_midi_session* s, size_t length, uint64_t count, uint16_t* seq)
{
    rtp_send_record record;
    record.packet = s->packet;
    record.length = length;
    const rtp_midi_midi_msg* first = rtp_midi_midi_msg_list_Front(&s->send_list);
    // The packet carries the time of its first message, from which the delta times in the list
    // count. A packet without messages, which can still carry a journal, is stamped with the
    // current time.
    record.timestamp = count > 0 && first != nullptr ? first->time : rtp_midi_Now(s);
    const int result = rtp_SendData(s->rtp_id, &record);
    if (result != 0) {
        rtp_midi_Report(s, RTP_MIDI_EV_SEND_FAILED);
    }
    *seq = record.seq_used;
    return result;
}

// Builds a payload of fewer than `n` messages that fits with the journal of `journal_length`.
int make_mini_payload(rtp_midi_session* s, uint64_t n, size_t journal_length, uint64_t* count)
{
    // Tries n - 1 messages, then fewer, down to 1; with n = 5 that is 4, 3, 2, 1. For n of 0 or 1
    // the loop does not run at all. Each try overwrites the section in the packet buffer, so the
    // one that fits is left in place.
    for (uint64_t k = n; k-- > 1;) {
        const int section = make_midi_cmd_section(s, journal_length > 0, k, count);
        if (section > 0 && RTP_HEADER_BYTES + static_cast<size_t>(section) + journal_length <=
                               RTP_MIDI_MAX_PACKET) {
            return section;
        }
    }
    if (journal_length == 0) {
        rtp_midi_Report(s, RTP_MIDI_EV_NO_PAYLOAD_FITS);
        return -1;
    }
    return RTP_MIDI_ERR_NO_ROOM;  // the caller reduces the journal
}

// One message with the journal trimmed until it fits behind it.
int reduce_journal_and_make_payload(rtp_midi_session* s, uint64_t* count, size_t* journal_length)
{
    // The section is built once and stays put; only the journal behind it is rebuilt in the loop,
    // directly in the packet, so the caller has nothing left to copy.
    const int section = make_midi_cmd_section(s, true, 1, count);
    if (section < 0) {
        rtp_midi_Report(s, RTP_MIDI_EV_SEND_FAILED);
        return section;
    }
    bool trimmed = false;
    for (;;) {
        const size_t room = RTP_MIDI_MAX_PAYLOAD - static_cast<size_t>(section);
        *journal_length = room;
        const int built = rtp_midi_rjss_MakeJournal(&s->sender_journal,
                                                    s->packet + RTP_HEADER_BYTES + section,
                                                    journal_length);
        if (built == 0) {
            break;
        }
        if (built != RTP_MIDI_ERR_NO_ROOM) {
            rtp_midi_Report(s, RTP_MIDI_EV_SEND_FAILED);
            return built;
        }
        // Each round gives up the oldest sequence number the journal still covers and builds
        // again. Once nothing is left to trim the packet cannot be made, which ends the loop.
        const int32_t oldest = rtp_midi_rjss_OldestSeqnum(&s->sender_journal);
        if (oldest < 0 ||
            rtp_midi_rjss_Trim(&s->sender_journal, static_cast<uint16_t>(oldest)) != 0) {
            rtp_midi_Report(s, RTP_MIDI_EV_NO_PAYLOAD_FITS);
            return RTP_MIDI_ERR_NO_ROOM;
        }
        trimmed = true;
    }
    if (trimmed) {
        rtp_midi_Report(s, RTP_MIDI_EV_JOURNAL_TRIMMED);
    }
    return section;
}

// Sends all messages queued on entry, in as many packets as needed; the caller holds the send
// lock. The body runs once even for an empty list, so a call without new MIDI still sends a packet
// with an empty list and, once a first packet has gone out, the journal.
int send_locked(rtp_midi_session* s)
{
    const uint64_t total = rtp_midi_midi_msg_list_Size(&s->send_list);
    uint64_t sent = 0;
    do {
        size_t journal_length = 0;
        bool journal_in_place = false;
        bool journal_too_long = false;
        // Until the first packet has been sent there is no history to describe, so that packet
        // goes without a journal.
        if (s->send_state.load() != RTP_MIDI_SEND_STARTED) {
            journal_length = sizeof s->journal_scratch;
            const int built = rtp_midi_rjss_MakeJournal(&s->sender_journal, s->journal_scratch,
                                                        &journal_length);
            if (built != 0 && built != RTP_MIDI_ERR_NO_ROOM) {
                rtp_midi_Report(s, RTP_MIDI_EV_SEND_FAILED);
                return built;
            }
            journal_too_long = built == RTP_MIDI_ERR_NO_ROOM;
        }
        uint64_t count = 0;
        // A journal that fits no packet (chapter X after a long System Exclusive message says
        // more than its LENGTH can) is trimmed however small the commands are: beside a short
        // command section it used to go out cut to one byte, and the peer dropped the packet.
        int section = RTP_MIDI_ERR_NO_ROOM;
        if (!journal_too_long) {
            section = make_midi_cmd_section(s, journal_length > 0, total - sent, &count);
            if (section == RTP_MIDI_ERR_NO_ROOM ||
                (section > 0 && RTP_HEADER_BYTES + static_cast<size_t>(section) + journal_length >
                                    RTP_MIDI_MAX_PACKET)) {
                // A section that was built but is too long together with its journal has already
                // failed with `count` messages, so the search starts one lower. If building ran
                // out of room instead, `count` messages did fit and are tried first, hence the
                // extra 1.
                section = make_mini_payload(s, section > 0 ? count : count + 1, journal_length,
                                            &count);
            }
        }
        if (section == RTP_MIDI_ERR_NO_ROOM) {
            section = reduce_journal_and_make_payload(s, &count, &journal_length);
            journal_in_place = true;
        }
        if (section < 0) {
            // The helpers have already reported -1 and RTP_MIDI_ERR_NO_ROOM, so neither is
            // reported again here.
            if (section != -1 && section != RTP_MIDI_ERR_NO_ROOM) {
                rtp_midi_Report(s, RTP_MIDI_EV_SEND_FAILED);
            }
            return section;
        }
        size_t length = RTP_HEADER_BYTES + static_cast<size_t>(section);
        if (journal_length > 0) {
            if (!journal_in_place) {
                std::memcpy(s->packet + length, s->journal_scratch, journal_length);
            }
            length += journal_length;
        }
        uint16_t seq = 0;
        send_packet(s, length, count, &seq);  // a failed send still counts as sent
        if (rtp_midi_Transition(rtp_midi_send_transitions, s->send_state,
                                RTP_MIDI_SEND_EV_FIRST_PACKET)) {
            // The first packet's own sequence number becomes the checkpoint from which later
            // journals count.
            rtp_midi_rjss_SetCheckpointSeqnum(&s->sender_journal, seq);
        }
        // The journal reads the sent messages out of the send list, so this has to precede the
        // Reduce call that removes them.
        if (rtp_midi_rjss_Update(&s->sender_journal, seq, &s->send_list, count) != 0) {
            rtp_midi_Report(s, RTP_MIDI_EV_JOURNAL_TRIMMED);
        }
        rtp_midi_midi_msg_list_Reduce(&s->send_list, count, s->sender->on_reduce, s);
        sent += count;
        // A round that takes no message while some are pending would repeat forever.
        if (count == 0 && total > sent) {
            return -1;
        }
    } while (sent < total);
    return 0;
}

// The receive-delay function leaves its first form once it has taken a clock sample.
uint32_t playout_time(const rtp_midi_session* s, uint32_t sender_time, uint32_t now)
{
    const bool offset_known = s->delay_fn != s->receiver->first_delay;
    return rtp_midi_clock_PlayoutTime(sender_time, s->clock_offset, s->recv_delay, s->clock_rate,
                                      now, offset_known);
}

// Turns a status into the matching session event and hands it back unchanged; a status not singled
// out here becomes RTP_MIDI_EV_RECEIVE_ERROR.
int report_status(rtp_midi_session* s, int status)
{
    if (status == RTP_MIDI_ERR_NO_ROOM || status == RTP_MIDI_ERR_JOURNAL_1) {
        rtp_midi_Report(s, RTP_MIDI_EV_RECOVERY_NO_ROOM);
    } else if (status == RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE) {
        rtp_midi_Report(s, RTP_MIDI_EV_LOSS_UNRECOVERED);
    } else if (status == RTP_MIDI_ERR_JOURNAL_QUEUE) {
        rtp_midi_Report(s, RTP_MIDI_EV_RECEIVE_QUEUE_FULL);
    } else {
        rtp_midi_Report(s, RTP_MIDI_EV_RECEIVE_ERROR);
    }
    return status;
}

// Chooses the buffer pool for a variable-length command by its first bytes. With separate pools, a
// run of System Exclusive data cannot use up the buffers of 0xF4/0xF5 commands or MTC full frames.
// `bytes` must hold at least one byte.
rtp_midi_midi_msg_mempool* pool_for(rtp_midi_session* s, const uint8_t* bytes, size_t length)
{
    if (bytes[0] == 0xF4 || bytes[0] == 0xF5) {
        return &s->recv_f4f5_pool;
    }
    if (rtp_midi_IsMtcFullFrame(bytes, length)) {
        return &s->recv_mtc_pool;
    }
    return &s->recv_sysex_pool;
}

// Drops a message that was just built and not queued.
void drop_new(rtp_midi_midi_msg* msg)
{
    if (msg->in_pool != 0) {
        rtp_midi_midi_msg_UndoMempool(msg);
    }
    rtp_midi_midi_msg_Reset(msg);
}

// Decodes the command list and queues each message with its play-out time. For the bytes 90 3C 40
// 10 3E 40 with `z` clear, the first command has no delta and is a note-on at the packet's
// timestamp; 10 is a delta of 16, and 3E 40 reuses status 90 sixteen units later. A malformed
// command ends parsing with RTP_MIDI_ERR_DISCARDED, while the messages queued before it stay
// queued.
int parse_midi_list(rtp_midi_session* s, const rtp_midi_payload_frame& frame,
                    const rtp_recv_record& rec, uint32_t now)
{
    const uint8_t* list = frame.list;
    const size_t length = frame.len;
    size_t pos = 0;
    uint32_t time = 0;
    uint8_t running = 0;
    bool first = true;
    bool reported = false;
    auto report_once = [&]() {
        if (!reported) {
            rtp_midi_Report(s, RTP_MIDI_EV_RECEIVE_QUEUE_FULL);
            reported = true;
        }
    };
    while (pos < length) {
        if (!(first && frame.z == 0)) {
            uint32_t delta = 0;
            const int n = rtp_midi_DecodeFromDtFormat(list + pos, length - pos, &delta);
            if (n < 0) {
                return RTP_MIDI_ERR_DISCARDED;
            }
            time += delta;
            pos += static_cast<size_t>(n);
            // A list may end with a delta time that no command follows; that is not an error.
            if (pos >= length) {
                break;
            }
        }
        first = false;
        const bool has_status = (list[pos] & 0x80) != 0;
        const uint8_t status = has_status ? list[pos] : running;
        // A data byte with no running status in force leaves `status` at 0 and is treated as
        // malformed. A positive size is a fixed length including the status byte, and 0 means the
        // command runs up to a terminating byte.
        const int size = status != 0 ? rtp_midi_InferMidiMsgSize(status) : -1;
        if (size < 0) {
            return RTP_MIDI_ERR_DISCARDED;
        }
        rtp_midi_midi_msg msg;
        if (size > 0) {
            // The status is stored even when the list left it out, so queued messages are complete
            // in themselves.
            rtp_midi_midi_msg_PushData(&msg, status);
            msg.running_status = has_status ? 0 : 1;
            pos += has_status ? 1 : 0;
            if (length - pos < static_cast<size_t>(size - 1)) {
                return RTP_MIDI_ERR_DISCARDED;
            }
            for (int k = 1; k < size; ++k) {
                if ((list[pos] & 0x80) != 0) {
                    return RTP_MIDI_ERR_DISCARDED;
                }
                rtp_midi_midi_msg_PushData(&msg, list[pos++]);
            }
            msg.kind = rtp_midi_GetMidiMsgType(status, status);
            // Channel messages set the running status, real-time messages leave it alone and the
            // others cancel it. This happens before queueing, so a message dropped for lack of
            // space does not disturb the decoding of those behind it.
            if (msg.kind == RTP_MIDI_KIND_CHANNEL) {
                running = status;
            } else if (msg.kind != RTP_MIDI_KIND_REALTIME) {
                running = 0;
            }
        } else {
            if (!has_status) {
                return RTP_MIDI_ERR_DISCARDED;
            }
            const uint8_t head = list[pos];
            int result = rtp_midi_midi_msg_UseMempool(&msg, pool_for(s, list + pos, length - pos));
            if (result != 0) {
                return result;
            }
            rtp_midi_midi_msg_PushData(&msg, head);
            ++pos;
            uint8_t last = 0;
            for (;;) {
                if (pos >= length) {
                    drop_new(&msg);
                    return RTP_MIDI_ERR_DISCARDED;
                }
                const uint8_t byte = list[pos++];
                // Within a variable-length command the high bit may appear only on a byte that can
                // end this kind of command; anything else makes the list malformed, and the buffer
                // just taken goes back to its pool.
                if ((byte & 0x80) != 0 && !rtp_midi_IsVLMidiLastByte(head, byte)) {
                    drop_new(&msg);
                    return RTP_MIDI_ERR_DISCARDED;
                }
                result = rtp_midi_midi_msg_PushData(&msg, byte);
                if (result != 0) {
                    drop_new(&msg);
                    return result;
                }
                if ((byte & 0x80) != 0) {
                    last = byte;
                    break;
                }
            }
            msg.kind = rtp_midi_GetMidiMsgType(head, last);
            running = 0;
        }
        // `time` is the sum of the deltas so far, so adding the packet's timestamp gives the
        // sender's time of this command. Both are 32-bit and the sum wraps as timestamps do.
        msg.time = playout_time(s, time + rec.timestamp, now);
        msg.seqnum = rec.seq;
        // Receiver bookkeeping goes in three steps: reserve, queue, then update. A failed
        // reservation costs only this message and the loop moves on, whereas a failed push undoes
        // the reservation and ends the parse.
        if (s->receiver->reserve(s, &msg) != 0) {
            report_once();
            drop_new(&msg);
            continue;
        }
        const int pushed = rtp_midi_midi_msg_list_PushBack(&s->recv_list, &msg);
        if (pushed != 0) {
            s->receiver->undo_reserve(s, &msg);
            drop_new(&msg);
            return pushed;
        }
        if (s->receiver->update(s, &msg) != 0) {
            report_once();
        }
    }
    return 0;
}

// Rebuilds lost messages from the packet's journal and puts them into the receive list. It runs
// before the packet's own commands are parsed, so the recovered messages play ahead of them.
// `accept` turns false only for RTP_MIDI_ERR_DISCARDED; after other errors the packet's own
// commands are still used.
int recover(rtp_midi_session* s, const rtp_midi_payload_frame& frame, const rtp_recv_record& rec,
            uint32_t now, bool* accept)
{
    rtp_midi_err_list errors;
    rtp_midi_err_list_Initialize(&errors);
    rtp_midi_rjrs_context request;
    request.journal = &frame;
    // The journal describes the stream up to the packet before this one. The cast keeps the wrap:
    // for sequence number 0 this is 65535.
    request.seqnum = static_cast<uint16_t>(rec.seq - 1);
    request.time = playout_time(s, rec.timestamp, now);
    request.clock_rate = s->clock_rate;
    request.pool = &s->recv_sysex_pool;
    request.destination = &s->recv_list;
    request.errors = &errors;
    const int result = rtp_midi_rjrs_RecoverLostMidiMsg(&s->receiver_journal, &request);
    *accept = true;
    // A result of 0 can still come with errors for single items, so the loss counts as recovered
    // only when the error list is empty.
    if (result == 0) {
        if (rtp_midi_err_list_Size(&errors) == 0) {
            rtp_midi_Report(s, RTP_MIDI_EV_LOSS_RECOVERED);
            return 0;
        }
        for (uint64_t i = 0; i < rtp_midi_err_list_Size(&errors); ++i) {
            int32_t code = 0;
            rtp_midi_err_list_At(&errors, i, &code);
            if (code == RTP_MIDI_ERR_DISCARDED) {
                *accept = false;
            } else {
                report_status(s, code);
            }
        }
        return 0;
    }
    if (result == RTP_MIDI_ERR_DISCARDED) {
        *accept = false;
        return result;
    }
    report_status(s, result);
    return result;
}

}  // namespace

// Parses bytes from the application into the send list; nothing goes out until
// rtp_midi_member_self_SendDataUdp is called. The messages of one call share a single timestamp
// taken at its start. `written` is zeroed before the other checks, so it is valid on every return
// where the pointer itself is not null.
int rtp_midi_member_self_ReadMidi(void* context, const uint8_t* bytes, size_t length,
                                  size_t* written)
{
    if (written == nullptr) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    *written = 0;
    auto* s = static_cast<rtp_midi_session*>(context);
    if (s == nullptr || bytes == nullptr || length == 0) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    rtp_md_lock(s->send_lock);
    if (s->send_state.load() == RTP_MIDI_SEND_STOPPED) {
        rtp_md_unlock(s->send_lock);
        return RTP_MIDI_ERR_STATE;
    }
    uint32_t now = 0;
    if (rtp_GetCurrentTimestamp(s->rtp_id, &now) != 0) {
        rtp_md_unlock(s->send_lock);
        return -1;
    }
    rtp_midi_parse_request request;
    request.begin = bytes;
    request.end = bytes + length;
    request.time = now;
    request.sysex_pool = &s->send_sysex_pool;
    request.mtc_pool = &s->send_mtc_pool;
    request.deliver = push_back;
    request.arg1 = s;
    const int result = rtp_midi_midi_parser_Parse(&s->parser, &request);
    if (result != 0) {
        rtp_midi_ReportDeferred(s, RTP_MIDI_EV_WRITE_STOPPED);
    }
    *written = request.consumed;
    rtp_md_unlock(s->send_lock);
    return result;
}

// The state is checked under the same lock that send_locked needs, so it is read only after a
// write in progress has finished.
int rtp_midi_member_self_SendDataUdp(rtp_midi_session* s)
{
    rtp_md_lock(s->send_lock);
    const int result = s->send_state.load() == RTP_MIDI_SEND_STOPPED ? RTP_MIDI_ERR_STATE
                                                                     : send_locked(s);
    rtp_md_unlock(s->send_lock);
    return result;
}

void rtp_midi_member_self_CallWhenReduce(rtp_midi_midi_msg* msg, void* session)
{
    auto* s = static_cast<rtp_midi_session*>(session);
    // While the sender journal keeps System Exclusive messages, they are not finalized here, since
    // the journal may still need their data for a later packet.
    if (!rtp_midi_midi_msg_IsSysEx(msg) || !rtp_midi_rjss_KeepsSysEx(&s->sender_journal)) {
        rtp_midi_midi_msg_Finalize(msg);
    }
}

void rtp_midi_member_self_FinalizeOnReduce(rtp_midi_midi_msg* msg, void*)
{
    rtp_midi_midi_msg_Finalize(msg);
}

int rtp_midi_session_RecvDataUdp(rtp_midi_session* s, int id)
{
    if (s == nullptr || s->free.load()) {
        return RTP_MIDI_ERR_SESSION;
    }
    if (id != s->rtp_id) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    // Every waiting datagram, not five: one whose event was lost to a full event ring would
    // otherwise wait for a later datagram and be read in its place. The bound keeps a flood
    // from holding the event task for good.
    int last = 0;
    for (size_t i = 0; i < NETC_RING_MAX_ENTRIES; ++i) {
        rtp_recv_record rec;
        const int got = rtp_RecvData(s->rtp_id, &rec);
        if (got == 0 || got == RTP_WARN_SEQUENCE) {
            // A packet from another member is skipped without changing `last`, the status that is
            // finally returned.
            if (rec.member_id != s->member_id) {
                continue;
            }
            // The delay function sees the packet before it is parsed, because play-out times
            // depend on the clock offset. A non-zero result keeps the packet from being parsed.
            last = s->delay_fn(s, &rec);
            if (last == 0) {
                last = rtp_midi_member_ParsePayloadUdp(s, &rec);
            }
            continue;
        }
        // These two would come back on each further call, so the loop ends at once; other errors
        // concern one datagram and reading goes on.
        if (got == RTP_ERR_ARGUMENT || got == RTP_ERR_NOT_OPEN) {
            return rtp_midi_MapErrorCode(got);
        }
        if (got == RTP_NO_DATA) {
            return last;
        }
        last = rtp_midi_MapErrorCode(got);
    }
    return last;
}

// Decides whether a packet is new, repairs any gap before it from the journal, then queues its
// commands. Until a first packet has been accepted there is no `last_seq` to compare with, so that
// case is handled apart.
int rtp_midi_member_ParsePayloadUdp(rtp_midi_session* s, const rtp_recv_record* rec)
{
    if (s->recv_state.load() == RTP_MIDI_RECV_STOPPED) {
        return RTP_MIDI_ERR_STATE;
    }
    if (rec->length > RTP_MIDI_MAX_PACKET) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    rtp_midi_payload_frame frame;
    const int framed = rtp_midi_member_MakePayloadFrame(rec->packet, rec->length, &frame);
    if (framed != 0) {
        return framed;
    }
    const bool chapters = frame.j != 0 && (frame.jy != 0 || frame.ja != 0);
    const uint32_t now = rtp_midi_Now(s);
    bool accept = true;
    if (s->recv_state.load() == RTP_MIDI_RECV_STARTED) {
        // A first packet with journal chapters means the stream was already under way, so its
        // state is recovered from them. Otherwise the checkpoint starts at this packet.
        if (chapters) {
            rtp_midi_rjrs_SetCheckpointSeqnum(&s->receiver_journal, frame.checkpoint);
            recover(s, frame, *rec, now, &accept);
        } else {
            rtp_midi_rjrs_SetCheckpointSeqnum(&s->receiver_journal, rec->seq);
        }
    } else {
        // Sequence numbers compare as serial numbers across the 16-bit wrap.
        const int16_t d = static_cast<int16_t>(rec->seq - s->last_seq);
        // With last_seq 65530, sequence number 4 gives d = 10 and counts as newer. With last_seq
        // 10, number 65530 gives -16 and is dropped as late or repeated; only at -100 or below is
        // the jump also reported.
        if (d <= 0) {
            if (d <= -100) {
                rtp_midi_Report(s, RTP_MIDI_EV_SEQUENCE_JUMP, d);
            }
            return RTP_MIDI_ERR_DISCARDED;
        }
        // A large jump forward is reported, yet the packet is still processed as a gap.
        if (d > 100) {
            rtp_midi_Report(s, RTP_MIDI_EV_SEQUENCE_JUMP, d);
        }
        if (frame.j != 0) {
            // A checkpoint cannot lie after the packet that carries it, nor move back behind the
            // one already known; packets that break either rule are dropped before the journal
            // state is trimmed.
            if (rtp_midi_seq_older(rec->seq, frame.checkpoint) ||
                rtp_midi_seq_older(frame.checkpoint,
                                   rtp_midi_rjrs_CheckpointSeqnum(&s->receiver_journal))) {
                return RTP_MIDI_ERR_DISCARDED;
            }
            rtp_midi_rjrs_Trim(&s->receiver_journal, frame.checkpoint);
            // Nothing was lost, or exactly one packet was and the journal header flags that a
            // single loss needs no repair.
            if (d == 1 || (d == 2 && frame.js != 0)) {
                accept = true;
            } else if (static_cast<int16_t>(frame.checkpoint - s->last_seq) >= 2) {
                rtp_midi_Report(s, RTP_MIDI_EV_LOSS_UNRECOVERED);
            } else {
                recover(s, frame, *rec, now, &accept);
            }
        } else {
            if (d != 1) {
                rtp_midi_Report(s, RTP_MIDI_EV_LOSS_UNRECOVERED);
            }
            // A peer that sends no journal never moves the checkpoint that releases the
            // System Exclusive logs.
            rtp_midi_rjrs_ForgetSysEx(&s->receiver_journal);
        }
    }
    if (!accept) {
        return RTP_MIDI_ERR_DISCARDED;
    }
    // Only an accepted packet leaves the first-packet state, so after a rejected one the next
    // packet is again treated as the first.
    rtp_midi_Transition(rtp_midi_recv_transitions, s->recv_state, RTP_MIDI_RECV_EV_FIRST_ACCEPTED);
    // Stored before the list is parsed, so a packet with an empty or malformed list still counts
    // as received and does not look like a loss later.
    s->last_seq = rec->seq;
    if (frame.len == 0) {
        return 0;
    }
    const int parsed = parse_midi_list(s, frame, *rec, now);
    if (parsed != 0 && parsed != RTP_MIDI_ERR_DISCARDED) {
        report_status(s, parsed);
    }
    return parsed;
}

// Releases a message after play-out. System Exclusive and undefined common messages are offered to
// the receiver journal and finalized here only if it does not take them; RTP_MIDI_ERR_ARGUMENT
// from it is not passed on as a failure.
int rtp_midi_member_WriteMidi_CleanUpUdp(rtp_midi_session* s, rtp_midi_midi_msg* msg)
{
    if (!rtp_midi_midi_msg_IsSysEx(msg) && !rtp_midi_midi_msg_IsUndefCommonMsg(msg)) {
        return rtp_midi_midi_msg_Finalize(msg);
    }
    const int result = rtp_midi_rjrs_DelayedUpdate(&s->receiver_journal, msg);
    if (result != 0) {
        rtp_midi_midi_msg_Finalize(msg);
        return result == RTP_MIDI_ERR_ARGUMENT ? 0 : result;
    }
    return 0;
}

// Plays messages from the head of the receive list until one is not yet due. Messages behind it
// wait as well, even if their own time has come, which keeps the list order.
void rtp_midi_member_PlayOut(rtp_midi_session* s)
{
    const uint32_t now = rtp_midi_Now(s);
    bool cleanup_reported = false;
    for (;;) {
        rtp_midi_midi_msg* msg = rtp_midi_midi_msg_list_Front(&s->recv_list);
        if (msg == nullptr || !rtp_midi_ts_not_after(msg->time, now)) {
            return;
        }
        uint8_t* out = s->playout_buffer;
        if (rtp_midi_midi_msg_WriteOut(msg, out, sizeof s->playout_buffer) != 0) {
            rtp_midi_Report(s, RTP_MIDI_EV_OUTPORT_REFUSED);
        } else {
            const size_t n = msg->length;
            const uint8_t* bytes = out;
            size_t count = n;
            // Segments of a split System Exclusive message carry framing bytes that the port must
            // not see. F0 7E 01 F0, then F7 02 03 F0, then F7 04 F7 are written as F0 7E 01, then
            // 02 03, then 04 F7, which join into one message. Kinds ending in F5 get a real 0xF7
            // in that place, and F7_F4 writes only its first byte.
            switch (msg->kind) {
            case RTP_MIDI_KIND_SYSEX_F0_F5:
                out[n - 1] = 0xF7;
                break;
            case RTP_MIDI_KIND_SYSEX_F0_F0:
                count = n - 1;
                break;
            case RTP_MIDI_KIND_SYSEX_F7_F0:
                bytes = out + 1;
                count = n - 2;
                break;
            case RTP_MIDI_KIND_SYSEX_F7_F7:
                bytes = out + 1;
                count = n - 1;
                break;
            case RTP_MIDI_KIND_SYSEX_F7_F5:
                bytes = out + 1;
                count = n - 1;
                out[n - 1] = 0xF7;
                break;
            case RTP_MIDI_KIND_SYSEX_F7_F4:
                count = 1;
                break;
            case RTP_MIDI_KIND_UNDEF_COMMON:
                // The last byte only marks the end of the command within the list, so it is not
                // written.
                count = n - 1;
                break;
            default:
                break;
            }
            const bool sysex_like = rtp_midi_midi_msg_IsSysEx(msg) ||
                                    rtp_midi_midi_msg_IsMtcFullFrame(msg);
            const rtp_midi_outport_ops* port = s->out_port;
            // A middle segment with no data between its two framing bytes leaves count 0; the port
            // is not called and this is not a refusal.
            const int written = count == 0 ? 0
                                : sysex_like ? port->write_sysex(bytes, count, port->user)
                                             : port->write(bytes, count, port->user);
            if (written != 0) {
                rtp_midi_Report(s, RTP_MIDI_EV_OUTPORT_REFUSED);
            }
        }
        // Runs even when the port refused the message, so its buffer is still released or passed
        // on. It has to come before PopFront because `msg` points at the front entry of the list.
        if (s->receiver->clean_up(s, msg) != 0 && !cleanup_reported) {
            rtp_midi_Report(s, RTP_MIDI_EV_RECEIVE_QUEUE_FULL);
            cleanup_reported = true;
        }
        rtp_midi_midi_msg_list_PopFront(&s->recv_list);
    }
}
