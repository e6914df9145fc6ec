// Loss recovery end to end: a sending endpoint (parser, send list, sender journal) and a
// receiving endpoint (receive list, receiver journal, play-out) joined by an in-memory link
// that drops chosen packets. After every packet that arrives, the MIDI state the receiver
// played out must equal the state the sender sent.
#include "crateloom/rtpmidi/rtp_midi_journal.h"
#include "crateloom/rtpmidi/rtp_midi_midi.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// What an instrument ends up with after a stream of MIDI: the channel state the journal
// protects, and the System Exclusive bytes in order.
struct MidiState {
    std::map<int, int> notes;        // channel * 128 + note -> velocity of a sounding note
    std::map<int, int> controllers;  // channel * 128 + controller -> value
    std::map<int, std::array<int, 3>> programs;  // channel -> program, bank MSB, bank LSB
    std::map<int, int> pitch;                    // channel -> 14-bit value
    std::string sysex;

    // A Bank Select has no effect until a Program Change on the same channel, so it waits here,
    // one entry per channel, and `pending` marks that an MSB has arrived.
    std::array<int, 2> pending_bank[16] = {};
    bool pending[16] = {};

    // Applies one complete message, status byte first. `m` must not be empty, and channel messages
    // must carry all their data bytes, because nothing here checks the length.
    void Apply(const std::vector<uint8_t>& m)
    {
        const int status = m[0] & 0xF0;
        const int ch = m[0] & 0x0F;
        if (m[0] == 0xF0 || m[0] == 0xF7) {
            // Each message is appended as its own hex group with a space after it, so the
            // comparison covers message boundaries and order as well as the bytes.
            sysex += bin_to_hex(m) + " ";
            return;
        }
        switch (status) {
        case 0x80:
        case 0x90:
            // A Note On with velocity 0 counts as a Note Off and falls to the erase, as a real
            // 0x80 status does. Erasing a note that is not sounding does nothing.
            if (status == 0x90 && m[2] != 0) {
                notes[ch * 128 + m[1]] = m[2];
            } else {
                notes.erase(ch * 128 + m[1]);
            }
            break;
        case 0xB0:
            if (m[1] == 0) {
                // A new MSB resets the LSB to 0, so an LSB counts only when it follows its MSB.
                // `B1 00 02 B1 20 03 C1 07` leaves channel 1 with program 7, bank 2/3.
                pending_bank[ch] = {m[2], 0};
                pending[ch] = true;
            } else if (m[1] == 32) {
                pending_bank[ch][1] = m[2];
            } else {
                controllers[ch * 128 + m[1]] = m[2];
                // Controllers 120 and 123 to 127 silence the channel as well as being stored as
                // values. `B0 7B 00` records controller 123 = 0 and removes keys 0 to 127, the
                // notes of channel 0; 121 and 122 leave notes alone.
                if (m[1] == 120 || (m[1] >= 123 && m[1] <= 127)) {
                    for (int note = 0; note < 128; ++note) {
                        notes.erase(ch * 128 + note);
                    }
                }
            }
            break;
        case 0xC0: {
            std::array<int, 3>& p = programs[ch];
            p[0] = m[1];
            // Without a waiting bank the channel keeps the bank it already had, or 0/0 if this is
            // its first program, since the map creates the array zeroed.
            if (pending[ch]) {
                p[1] = pending_bank[ch][0];
                p[2] = pending_bank[ch][1];
                pending[ch] = false;
            }
            break;
        }
        case 0xE0:
            // The first data byte holds the low seven bits: `E0 00 40` gives 0x40 << 7 = 8192, the
            // centre position, and `E1 10 20` gives 16 + 4096 = 4112.
            pitch[ch] = m[1] | m[2] << 7;
            break;
        default:
            break;
        }
    }

    bool operator==(const MidiState& other) const
    {
        // A Bank Select still waiting for its Program Change is left out of the comparison,
        // because it has not changed the sound yet.
        return notes == other.notes && controllers == other.controllers &&
               programs == other.programs && pitch == other.pitch && sysex == other.sysex;
    }
};

// GoogleTest uses this to print both states when a comparison fails. Keys are split back into
// channel and number, so key 176 with velocity 80 prints as `1/48=80`.
std::ostream& operator<<(std::ostream& os, const MidiState& s)
{
    os << "notes:";
    for (const auto& [key, velocity] : s.notes) {
        os << " " << key / 128 << "/" << key % 128 << "=" << velocity;
    }
    os << " controllers:";
    for (const auto& [key, value] : s.controllers) {
        os << " " << key / 128 << "/" << key % 128 << "=" << value;
    }
    os << " programs:";
    for (const auto& [ch, p] : s.programs) {
        os << " " << ch << "=" << p[0] << "/" << p[1] << "/" << p[2];
    }
    os << " pitch:";
    for (const auto& [ch, value] : s.pitch) {
        os << " " << ch << "=" << value;
    }
    return os << " sysex: " << s.sysex;
}

// Flattens a message into a vector of its own, so the bytes stay usable after the message is
// finalized and its slot is reused.
std::vector<uint8_t> bytes_of(const rtp_midi_midi_msg& msg)
{
    std::vector<uint8_t> out(msg.length);
    rtp_midi_midi_msg_WriteOut(&msg, out.data(), out.size());
    return out;
}

struct Packet {
    uint16_t seq = 0;
    std::vector<std::vector<uint8_t>> commands;
    std::vector<uint8_t> journal;  // empty: J = 0
};

// The sending endpoint: what the session's data path does with the application's bytes.
class Sender {
public:
    Sender()
    {
        rtp_midi_midi_msg_mempool_Initialize(&sysex_pool, sysex_buffer.data(), sysex_buffer.size());
        rtp_midi_midi_msg_mempool_Initialize(&mtc_pool, mtc_buffer.data(), mtc_buffer.size());
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        rtp_midi_midi_parser_Initialize(&parser);
        rtp_midi_rjss_Initialize(journal.get(), 1, 1);
    }

    // Parses one packet's MIDI into the list through `Queue`, builds the packet from journal and
    // list, then empties the list for the next call. It returns a value, so checks here are
    // EXPECT: the fatal ASSERT macros need a void function.
    Packet Send(uint16_t seq, const std::string& midi)
    {
        const std::vector<uint8_t> bytes = hex_to_bin(midi);
        rtp_midi_parse_request request;
        request.begin = bytes.data();
        request.end = bytes.data() + bytes.size();
        request.sysex_pool = &sysex_pool;
        request.mtc_pool = &mtc_pool;
        request.deliver = &Sender::Queue;
        // Comes back as the `self` argument of `Queue`, which is static and has no other way to
        // reach this object.
        request.arg1 = this;
        EXPECT_EQ(rtp_midi_midi_parser_Parse(&parser, &request), 0);

        Packet packet;
        packet.seq = seq;
        // The first packet has no history to protect, so it goes out without a journal and only
        // fixes the checkpoint. `Receiver::Receive` relies on this when it starts.
        if (first) {
            rtp_midi_rjss_SetCheckpointSeqnum(journal.get(), seq);
            first = false;
        } else {
            packet.journal.resize(RTP_MIDI_MAX_PAYLOAD);
            // In: the room available. Out: the bytes written, to which the vector is then cut.
            size_t size = packet.journal.size();
            EXPECT_EQ(rtp_midi_rjss_MakeJournal(journal.get(), packet.journal.data(), &size), 0);
            packet.journal.resize(size);
        }
        const uint64_t count = rtp_midi_midi_msg_list_Size(&list);
        // The list is a ring, so the index wraps at `capacity`. The bytes must be copied out and
        // applied before `Reduce` below finalizes the messages.
        for (uint64_t i = list.head; i != list.tail; i = (i + 1) % list.capacity) {
            packet.commands.push_back(bytes_of(list.slots[i].msg));
            state.Apply(packet.commands.back());
        }
        // Must follow `MakeJournal`: a packet's journal covers only the packets before it, and its
        // own commands enter the history for the next one. The receiver counts on this when it
        // recovers up to `packet.seq - 1`.
        EXPECT_EQ(rtp_midi_rjss_Update(journal.get(), seq, &list, count), 0);
        // System Exclusive bytes now belong to the journal, as in the session's send path.
        rtp_midi_midi_msg_list_Reduce(&list, count, &Sender::Reduce, nullptr);
        return packet;
    }

    // Receiver feedback: the peer has everything up to `seq`.
    void Confirm(uint16_t seq) { EXPECT_EQ(rtp_midi_rjss_Trim(journal.get(), seq), 0); }

    MidiState state;

private:
    // Called by the parser for each finished message. Journal space is reserved before the message
    // is queued, and a failed reservation is returned without queuing it.
    static int Queue(rtp_midi_midi_msg* msg, void* self, void*)
    {
        auto* sender = static_cast<Sender*>(self);
        const int reserved = rtp_midi_rjss_ReserveBuffer(sender->journal.get(), msg);
        return reserved != 0 ? reserved : rtp_midi_midi_msg_list_PushBack(&sender->list, msg);
    }

    static void Reduce(rtp_midi_midi_msg* msg, void*)
    {
        if (!rtp_midi_midi_msg_IsSysEx(msg)) {
            rtp_midi_midi_msg_Finalize(msg);
        }
    }

    std::unique_ptr<rtp_midi_rjss> journal = std::make_unique<rtp_midi_rjss>();
    std::vector<uint8_t> sysex_buffer = std::vector<uint8_t>(32768);
    std::vector<uint8_t> mtc_buffer = std::vector<uint8_t>(256);
    rtp_midi_midi_msg_mempool sysex_pool;
    rtp_midi_midi_msg_mempool mtc_pool;
    std::vector<rtp_midi_midi_msg_slot> slots = std::vector<rtp_midi_midi_msg_slot>(513);
    rtp_midi_midi_msg_list list;
    rtp_midi_midi_parser parser;
    bool first = true;
};

// The receiving endpoint: loss detection, recovery, queuing and play-out as the session's
// receive path does them.
class Receiver {
public:
    Receiver()
    {
        rtp_midi_midi_msg_mempool_Initialize(&sysex_pool, sysex_buffer.data(), sysex_buffer.size());
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        rtp_midi_rjrs_Initialize(journal.get(), 0, 1, 1);
    }

    // ASSERT leaves only this function, not the test, so after a failure here the caller still
    // goes on to compare states.
    void Receive(const Packet& packet)
    {
        if (!started) {
            ASSERT_TRUE(packet.journal.empty());
            rtp_midi_rjrs_SetCheckpointSeqnum(journal.get(), packet.seq);
            started = true;
        } else {
            // The signed 16-bit difference survives the wrap: from 65533 to 2 it is 5, meaning
            // four packets were lost. Zero or a negative value would be a duplicate or late
            // packet, which this link never produces.
            const int16_t d = static_cast<int16_t>(packet.seq - last_seq);
            ASSERT_GT(d, 0);
            ASSERT_FALSE(packet.journal.empty());
            // A minimal RTP header followed by a MIDI command section header of 0x40, which sets
            // the J flag with a command length of 0. The frame parser therefore sees only the
            // journal; commands travel separately in `packet.commands`.
            std::vector<uint8_t> rtp = hex_to_bin("80 61 0000 00000000 00000000 40");
            rtp.insert(rtp.end(), packet.journal.begin(), packet.journal.end());
            rtp_midi_payload_frame frame;
            ASSERT_EQ(rtp_midi_member_MakePayloadFrame(rtp.data(), rtp.size(), &frame), 0);
            rtp_midi_rjrs_Trim(journal.get(), frame.checkpoint);
            // The journal reaches back to the packet after the last one received.
            ASSERT_FALSE(rtp_midi_seq_older(static_cast<uint16_t>(last_seq + 1), frame.checkpoint));
            // Recovery is skipped when nothing was lost (`d == 1`), or when exactly one packet was
            // lost and the journal's S flag says that such a loss needs no repair.
            if (!(d == 1 || (d == 2 && frame.js != 0))) {
                rtp_midi_err_list errors;
                rtp_midi_err_list_Initialize(&errors);
                rtp_midi_rjrs_context context;
                context.journal = &frame;
                // Recovery stops at the packet before this one, whose own commands arrive intact
                // and are queued below.
                context.seqnum = static_cast<uint16_t>(packet.seq - 1);
                context.clock_rate = 32000;
                context.pool = &sysex_pool;
                // Repairs go into the same list as ordinary commands, and go in first, so play-out
                // handles them before this packet's commands.
                context.destination = &list;
                context.errors = &errors;
                EXPECT_EQ(rtp_midi_rjrs_RecoverLostMidiMsg(journal.get(), &context), 0);
                EXPECT_EQ(rtp_midi_err_list_Size(&errors), 0u);
                ++recoveries;
            }
        }
        last_seq = packet.seq;
        for (const std::vector<uint8_t>& command : packet.commands) {
            rtp_midi_midi_msg msg;
            // In this script only System Exclusive messages are longer than three bytes; they need
            // pool storage before any byte is pushed.
            if (command.size() > 3) {
                ASSERT_EQ(rtp_midi_midi_msg_UseMempool(&msg, &sysex_pool), 0);
            }
            for (uint8_t b : command) {
                ASSERT_EQ(rtp_midi_midi_msg_PushData(&msg, b), 0);
            }
            // The last byte matters too, because System Exclusive segments can open alike and
            // differ only in how they end.
            msg.kind = rtp_midi_GetMidiMsgType(command.front(), command.back());
            msg.seqnum = packet.seq;
            ASSERT_EQ(rtp_midi_rjrs_ReserveBuffer(journal.get(), &msg), 0);
            ASSERT_EQ(rtp_midi_midi_msg_list_PushBack(&list, &msg), 0);
            ASSERT_EQ(rtp_midi_rjrs_Update(journal.get(), packet.seq, &msg), 0);
        }
        PlayOut();
    }

    uint16_t LastSeq() const { return last_seq; }

    MidiState state;
    int recoveries = 0;

private:
    void PlayOut()
    {
        while (rtp_midi_midi_msg* msg = rtp_midi_midi_msg_list_Front(&list)) {
            state.Apply(bytes_of(*msg));
            // The short circuit offers only System Exclusive messages to the journal. A zero
            // result means the journal keeps the bytes, so the message must not be finalized here;
            // everything else is released. This has to happen before the pop, while `msg` still
            // points at the front slot.
            if (!rtp_midi_midi_msg_IsSysEx(msg) ||
                rtp_midi_rjrs_DelayedUpdate(journal.get(), msg) != 0) {
                rtp_midi_midi_msg_Finalize(msg);
            }
            rtp_midi_midi_msg_list_PopFront(&list);
        }
    }

    std::unique_ptr<rtp_midi_rjrs> journal = std::make_unique<rtp_midi_rjrs>();
    std::vector<uint8_t> sysex_buffer = std::vector<uint8_t>(32768);
    rtp_midi_midi_msg_mempool sysex_pool;
    std::vector<rtp_midi_midi_msg_slot> slots = std::vector<rtp_midi_midi_msg_slot>(1025);
    rtp_midi_midi_msg_list list;
    bool started = false;
    uint16_t last_seq = 0;
};

// One packet's worth of MIDI each; the first sequence number is close to the 16-bit wrap.
const std::vector<std::string> kScript = {
    "90 3C 64",
    "B0 07 50 E0 00 40",
    "90 3E 70 C0 05",
    "B1 00 02 B1 20 03 C1 07",
    "80 3C 00 90 40 60",
    "F0 01 02 03 F7",
    "B0 0A 20 91 30 50",
    "B0 7B 00",
    "90 41 55 E1 10 20",
    "F0 7D 05 06 07 08 F7 B0 07 30",
    "80 41 00 C0 06",
    "90 45 40 B1 40 7F",
    "B1 00 04 C1 08 F0 7D 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F F7",
    "B0 01 10 E1 7F 7F 81 30 00",
    "90 47 30",
};
// Script index 6 gets sequence number 0, so a burst that loses indexes 4 to 7 loses 65534, 65535,
// 0 and 1.
constexpr uint16_t kFirstSeq = 65530;

struct LossCase {
    const char* name;
    std::set<size_t> dropped;  // indexes into the script
    size_t confirm_every;      // receiver feedback after every n-th received packet; 0: none
};

class LossyLink : public testing::TestWithParam<LossCase> {};

TEST_P(LossyLink, ReceiverEndsWithTheSendersState)
{
    auto sender = std::make_unique<Sender>();
    auto receiver = std::make_unique<Receiver>();
    size_t received = 0;
    for (size_t i = 0; i < kScript.size(); ++i) {
        // Sending comes before the drop decision, so a lost packet still changes the sender's
        // state and enters its journal, which is what later packets repair from.
        const Packet packet = sender->Send(static_cast<uint16_t>(kFirstSeq + i), kScript[i]);
        if (GetParam().dropped.count(i) != 0) {
            continue;
        }
        receiver->Receive(packet);
        // Repairs bring the receiver up to date before the packet's own commands play.
        EXPECT_EQ(receiver->state, sender->state) << "after packet " << i;
        ++received;
        // Feedback counts received packets, not sent ones. With `confirm_every` 3 and index 4
        // dropped, the first confirmation follows index 2, so the journal in packet 5 still covers
        // the lost packet.
        if (GetParam().confirm_every != 0 && received % GetParam().confirm_every == 0) {
            sender->Confirm(receiver->LastSeq());
        }
    }
    EXPECT_EQ(receiver->state, sender->state);
    // Guards against a case that passes without testing recovery: any loss must trigger at least
    // one repair, and a lossless run none. A case whose only loss is excused by the S flag would
    // fail here.
    EXPECT_EQ(receiver->recoveries > 0, !GetParam().dropped.empty());
}

// Index 0 must not be dropped, since the receiver expects its first packet to have no journal. The
// last index must arrive too, because only a later packet can repair a loss. Names become test
// name suffixes, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Drops, LossyLink,
    testing::Values(LossCase{"NoLoss", {}, 0},
                    LossCase{"SingleLoss", {2}, 0},
                    LossCase{"ProgramAndBankLost", {3}, 0},
                    LossCase{"NoteOffLost", {4}, 3},
                    LossCase{"SysExLost", {5}, 0},
                    LossCase{"AllNotesOffLost", {7}, 2},
                    LossCase{"BurstAcrossTheWrap", {4, 5, 6, 7}, 0},
                    LossCase{"EveryOtherPacket", {1, 3, 5, 7, 9, 11, 13}, 0},
                    LossCase{"EveryOtherPacketWithFeedback", {1, 3, 5, 7, 9, 11, 13}, 1},
                    LossCase{"LongSysExAndBankLost", {12, 13}, 4}),
    [](const testing::TestParamInfo<LossCase>& info) { return info.param.name; });

}  // namespace
