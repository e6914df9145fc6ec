// Recovery journal: the sender's journal bytes, the receiver's repair commands, the chapter Q
// strategy, and whole sessions of packets over a lossy in-memory link.
#include "crateloom/rtpmidi/rtp_midi_journal.h"
#include "crateloom/rtpmidi/rtp_midi_midi.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds both ends of the recovery journal with hand-written wire bytes and compares the outcome as
// hex text. On the sending side, messages are recorded packet by packet and the journal encoded
// from them is checked. On the receiving side, a journal is framed as in a real packet and set
// against the messages already seen, and the repair commands it causes are read back from the
// message list. The chapter Q cases skip the framing and hand a target position straight to the
// repair function. GoogleTest builds a new fixture object for each test, so no journal state
// carries over.
constexpr uint32_t kClockRate = 32000;

// A message record for a fixture of up to three bytes, or in `pool` for a longer one.
rtp_midi_midi_msg make_msg(const std::vector<uint8_t>& bytes, rtp_midi_midi_msg_mempool* pool)
{
    rtp_midi_midi_msg msg;
    // The pool is attached before the first byte is pushed, because the pushes below are what need
    // its room.
    if (bytes.size() > 3) {
        EXPECT_EQ(rtp_midi_midi_msg_UseMempool(&msg, pool), 0);
    }
    for (uint8_t b : bytes) {
        EXPECT_EQ(rtp_midi_midi_msg_PushData(&msg, b), 0);
    }
    // The last byte counts as well as the first: F0 to F7 is a whole SysEx, F0 to F0 its first
    // segment. A fixture must therefore hold at least one byte.
    msg.kind = rtp_midi_GetMidiMsgType(bytes.front(), bytes.back());
    return msg;
}

// Copies the message into one flat buffer first, so short messages and those stored in the pool
// print alike.
std::string msg_hex(const rtp_midi_midi_msg& msg)
{
    std::vector<uint8_t> bytes(msg.length);
    rtp_midi_midi_msg_WriteOut(&msg, bytes.data(), bytes.size());
    return bin_to_hex(bytes);
}

// Frames a journal the way the payload parser does: an RTP header, an empty MIDI list with
// J = 1, then the journal.
struct FramedJournal {
    // Kept beside the frame so that the bytes live as long as the frame made from them.
    std::vector<uint8_t> packet;
    rtp_midi_payload_frame frame;
    int status = 0;

    explicit FramedJournal(const std::vector<uint8_t>& journal)
    {
        // Twelve bytes of RTP header (version 2, payload type 97, the rest zero), then 40, the
        // MIDI list header with J set and length 0. The journal thus starts at offset 13.
        packet = hex_to_bin("80 61 0000 00000000 00000000 40");
        packet.insert(packet.end(), journal.begin(), journal.end());
        // The status is stored, not checked here, because the test with arbitrary bytes expects
        // some journals to be refused.
        status = rtp_midi_member_MakePayloadFrame(packet.data(), packet.size(), &frame);
    }
};

// ---------------------------------------------------------------------------------------------
// Sender: journal bytes.

class SenderJournal : public testing::Test {
protected:
    void SetUp() override
    {
        rtp_midi_midi_msg_mempool_Initialize(&pool, pool_buffer.data(), pool_buffer.size());
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        // The two ones switch the system chapters on; DisabledSystemChaptersRecordNothing passes
        // zeros and gets no system journal.
        rtp_midi_rjss_Initialize(state.get(), 1, 1);
        // Matches the first packet the tests send, so their journals start with checkpoint 0064.
        rtp_midi_rjss_SetCheckpointSeqnum(state.get(), 100);
    }

    // Records the messages (one fixture per message) as sent in packet `seq`.
    int Send(uint16_t seq, const std::vector<std::string>& messages = {})
    {
        for (const std::string& fixture : messages) {
            rtp_midi_midi_msg msg = make_msg(hex_to_bin(fixture), &pool);
            // Room is reserved before the message is queued and recorded, since the SysEx ring can
            // be full and refuse it.
            EXPECT_EQ(rtp_midi_rjss_ReserveBuffer(state.get(), &msg), 0);
            EXPECT_EQ(rtp_midi_midi_msg_list_PushBack(&list, &msg), 0);
        }
        // Runs even without messages: an empty packet still makes the earlier entries old, which
        // shows in their S bits.
        const int result = rtp_midi_rjss_Update(state.get(), seq, &list, messages.size());
        // Takes out as many messages as were pushed, so the next call starts with an empty list.
        rtp_midi_midi_msg_list_Reduce(&list, messages.size(), nullptr, nullptr);
        return result;
    }

    std::string Journal(size_t room = 1200)
    {
        std::vector<uint8_t> out(room);
        // Goes in as the room available and comes back as the number of bytes written.
        size_t size = room;
        const int result = rtp_midi_rjss_MakeJournal(state.get(), out.data(), &size);
        // A failure becomes text, so a test compares it with the same EXPECT_EQ as a journal.
        if (result != 0) {
            return "status " + std::to_string(result);
        }
        return bin_to_hex(out.data(), size);
    }

    std::unique_ptr<rtp_midi_rjss> state = std::make_unique<rtp_midi_rjss>();
    std::array<uint8_t, 4096> pool_buffer{};
    rtp_midi_midi_msg_mempool pool;
    // One slot stays free, as FullReceiveListEndsTheRepair shows with two slots, so one packet
    // here can carry up to 63 messages.
    std::array<rtp_midi_midi_msg_slot, 64> slots{};
    rtp_midi_midi_msg_list list;
};

// LENGTH 7 is the 3-byte channel header, the 2-byte chapter N header and one 2-byte log. In the
// second journal the top bit is set at every level: 20 becomes A0, 00 becomes 80, 01 becomes 81
// and 3C becomes BC.
TEST_F(SenderJournal, NoteOnOfTheFirstPacket)
{
    Send(100, {"90 3C 64"});
    // Header S 0, A 1, checkpoint 100; channel 0 with chapter N; LEN 1, LOW 15, HIGH 1; the log.
    EXPECT_EQ(Journal(), hex("20 0064  00 07 08  01 F1  3C 64"));
    Send(101);
    EXPECT_EQ(Journal(), hex("A0 0064  80 07 08  81 F1  BC 64"));  // nothing new: S bits set
}

// The bank controllers 0 and 32 get no chapter C of their own; they travel inside chapter P, where
// 82 is bank 2 with the top bit marking the bank as valid. The second program change comes without
// a new bank and keeps the old one. Channel 1 gives the leading 08 (1 << 3).
TEST_F(SenderJournal, ProgramChangeCarriesThePendingBank)
{
    Send(100, {"B1 00 02", "B1 20 03", "C1 05"});
    EXPECT_EQ(Journal(), hex("20 0064  08 06 80  05 82 03"));
    Send(101, {"C1 06"});
    EXPECT_EQ(Journal(), hex("20 0064  08 06 80  06 82 03"));
}

TEST_F(SenderJournal, SelectedParameterKeepsDataEntryOutOfChapterC)
{
    // Controllers 101 and 100 select a registered parameter, so the controller 6 that follows
    // belongs to that parameter. None of the three is logged, which leaves a bare journal header.
    Send(100, {"B0 65 00", "B0 64 00", "B0 06 02"});
    EXPECT_EQ(Journal(), hex("80 0064"));
}

TEST_F(SenderJournal, DataEntryWithoutSelectionGoesToChapterC)
{
    // Without a selection, controller 6 is an ordinary one. LENGTH 6 is 3 for the channel header,
    // 1 for the chapter C header and 2 for the log.
    Send(100, {"B0 06 02"});
    EXPECT_EQ(Journal(), hex("20 0064  00 06 40  00 06 02"));
}

TEST_F(SenderJournal, AllNotesOffEmptiesChapterNAndLogsTheController)
{
    Send(100, {"90 3C 64", "90 3E 64"});
    // Controller 123 ends both notes, so the chapter flags go from 08 (N) to 40 (C) and the
    // controller itself is the one log left.
    Send(101, {"B0 7B 00"});
    EXPECT_EQ(Journal(), hex("20 0064  00 06 40  00 7B 00"));
}

TEST_F(SenderJournal, NoteOffsGoToOffbits)
{
    // Note 3C starts and ends within the packet, so it moves from the logs to the offbits: 60 / 8
    // is 7, remainder 4, and counting from the top bit 80 >> 4 is 08. LENGTH 8 is 3 + 2 + 2 + 1.
    Send(100, {"90 3C 64", "80 3C 40", "90 40 20"});
    // LEN 1, LOW = HIGH = 7 (notes 56 to 63): note 3C is bit 4 of that byte.
    EXPECT_EQ(Journal(), hex("20 0064  00 08 08  01 77 40 20 08"));
}

TEST_F(SenderJournal, PitchWheelAndControllersInOrderOfUpdate)
{
    // Controller 7 is sent twice but has one log, with the later value 11. LENGTH 10 is 3 for the
    // header, 5 for chapter C and 2 for chapter W; the flags 50 are C (40) plus W (10).
    Send(100, {"B2 07 10", "B2 0A 20", "E2 00 40", "B2 07 11"});
    // Chapter C LEN 1: controller 10 then 7 (updated last); chapter W.
    EXPECT_EQ(Journal(), hex("20 0064  10 0A 50  01 0A 20 07 11  00 40"));
}

TEST_F(SenderJournal, SequencerStateInTheSystemJournal)
{
    // The first clock after Start marks position 0, so three clocks give a count of two.
    Send(100, {"FA", "F8", "F8", "F8"});
    // System journal: Q only, LENGTH 5; Q: N 1, D 1, C 1, TOP 0, CLOCK 2.
    EXPECT_EQ(Journal(), hex("40 0064  10 05  70 0002"));
}

TEST_F(SenderJournal, SysExSegmentsInChapterX)
{
    Send(100, {"F0 01 02 F7"});
    // System journal with X only; log: S 0, C 1, D 1, L 1, STA 3; COUNT 1; the data with
    // bit 7 on the last byte.
    EXPECT_EQ(Journal(), hex("40 0064  04 06  2F 01 01 82"));
    // Both segments get a log and a COUNT of their own, 2 and then 3. STA 0 in 2C marks the
    // command as unfinished, STA 3 in 3F as complete. LENGTH 14 is 2 for the header plus three
    // logs of 4 bytes.
    Send(101, {"F0 0A 0B F0", "F7 0C F7"});
    // The first log is old (S 1) but the chapter's S, its first bit, is 0; the last segment
    // has F = 1 and FIRST = the 2 data bytes before it.
    EXPECT_EQ(Journal(), hex("40 0064  04 0E  2F 01 01 82  2C 02 0A 8B  3F 03 02 8C"));
}

TEST_F(SenderJournal, SystemJournalBeyondItsTenBitLengthDoesNotFit)
{
    std::string segment = "F0";
    for (int i = 0; i < 62; ++i) {
        segment += " 22";
    }
    segment += " F7";
    // 16 logs of 64 bytes: 1026 bytes of system journal, within the 1200 bytes of room.
    Send(100, std::vector<std::string>(16, segment));
    // Ten bits reach 1023, so 1026 is refused although the buffer would hold it.
    EXPECT_EQ(Journal(), "status " + std::to_string(RTP_MIDI_ERR_NO_ROOM));
    Send(101, std::vector<std::string>(1, segment));
    // Drops the 16 logs of packet 100. The refused attempt has left the state usable, and the one
    // remaining log gives 2 + 64 = 66.
    ASSERT_EQ(rtp_midi_rjss_Trim(state.get(), 100), 0);
    // Six printed bytes take 6 * 3 - 1 = 17 characters, so the comparison ends after the header
    // byte of the first log.
    EXPECT_EQ(Journal().substr(0, 17), hex("40 0065  04 42  2F"));  // LENGTH 66
}

TEST_F(SenderJournal, RoomOfTheHeaderAlone)
{
    // An empty journal is just its 3-byte header. One note needs 3 + 7 = 10 bytes, and the encoder
    // then reports an error instead of cutting the journal short.
    EXPECT_EQ(Journal(3), hex("80 0064"));
    Send(100, {"90 3C 64"});
    EXPECT_EQ(Journal(3), "status " + std::to_string(RTP_MIDI_ERR_NO_ROOM));
}

TEST_F(SenderJournal, TrimDropsWhatTheReceiverConfirmed)
{
    Send(100, {"90 3C 64"});
    Send(101, {"90 3E 64"});
    EXPECT_EQ(rtp_midi_rjss_OldestSeqnum(state.get()), 100);
    // Removes everything up to and including packet 100 and moves the checkpoint to the packet
    // after it, 101 (0065).
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 100), 0);
    EXPECT_EQ(Journal(), hex("20 0065  00 07 08  01 F1  3E 64"));
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 101), 0);
    EXPECT_EQ(rtp_midi_rjss_OldestSeqnum(state.get()), -1);
    // With the history empty there is nothing to trim, which is answered with -1 and not with an
    // argument error.
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 101), -1);
}

TEST_F(SenderJournal, LateReportKeepsTheNewerCheckpoint)
{
    Send(100, {"90 3C 64"});
    Send(101, {"90 3E 64"});
    Send(102, {"90 40 64"});
    ASSERT_EQ(rtp_midi_rjss_Trim(state.get(), 101), 0);  // the journal had to shrink
    // The checkpoint is already 102, so the old report succeeds without moving it back. A journal
    // that claimed to start at 101 would miss note 3E, whose entry is gone.
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 100), 0);  // then the receiver reports 100
    EXPECT_EQ(Journal(), hex("20 0066  00 07 08  01 F1  40 64"));
}

TEST_F(SenderJournal, TrimAfterTheLastPacketIsRefused)
{
    Send(100, {"90 3C 64"});
    // Packet 101 has not been sent yet, so nobody can have confirmed it; the journal must stay as
    // it was.
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 101), RTP_MIDI_ERR_ARGUMENT);
    EXPECT_EQ(Journal(), hex("20 0064  00 07 08  01 F1  3C 64"));
}

TEST_F(SenderJournal, SequenceNumbersCompareAcrossTheWrap)
{
    rtp_midi_rjss_SetCheckpointSeqnum(state.get(), 65534);
    Send(65535, {"90 3C 64"});
    Send(0, {"90 3E 64"});
    EXPECT_EQ(rtp_midi_rjss_OldestSeqnum(state.get()), 65535);
    EXPECT_EQ(rtp_midi_rjss_Trim(state.get(), 65535), 0);  // 0 is after 65535
    // The new checkpoint is 65535 + 1, which wraps to 0000 in 16 bits.
    EXPECT_EQ(Journal(), hex("20 0000  00 07 08  01 F1  3E 64"));
}

TEST_F(SenderJournal, DisabledSystemChaptersRecordNothing)
{
    rtp_midi_rjss_Initialize(state.get(), 0, 0);
    // Initialising again discards what SetUp did, so the checkpoint has to be set anew.
    rtp_midi_rjss_SetCheckpointSeqnum(state.get(), 100);
    rtp_midi_midi_msg sysex = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    // The reservation succeeds without taking a place, so a caller needs no special case when the
    // chapters are off.
    EXPECT_EQ(rtp_midi_rjss_ReserveBuffer(state.get(), &sysex), 0);
    EXPECT_EQ(state->x.reserve, 0);
    Send(100, {"F8", "FA", "F0 01 02 F7"});
    EXPECT_EQ(Journal(), hex("80 0064"));
}

TEST_F(SenderJournal, FullSysExRingRefusesReservation)
{
    // One place of the ring stays free, so this loop fills it completely.
    for (int i = 0; i < RTP_MIDI_X_PLACES - 1; ++i) {
        ASSERT_EQ(rtp_midi_chapter_x_Reserve(&state->x), 0);
    }
    rtp_midi_midi_msg sysex = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    EXPECT_EQ(rtp_midi_rjss_ReserveBuffer(state.get(), &sysex), RTP_MIDI_ERR_NO_ROOM);
    // The failed call reserved nothing, so this gives back a place taken in the loop, and that is
    // enough for the next attempt.
    EXPECT_EQ(rtp_midi_rjss_UndoReserve(state.get(), &sysex), 0);
    EXPECT_EQ(rtp_midi_rjss_ReserveBuffer(state.get(), &sysex), 0);
}

// ---------------------------------------------------------------------------------------------
// Receiver: repair commands from a journal.

class ReceiverJournal : public testing::Test {
protected:
    void SetUp() override
    {
        rtp_midi_midi_msg_mempool_Initialize(&pool, pool_buffer.data(), pool_buffer.size());
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        rtp_midi_err_list_Initialize(&errors);
        rtp_midi_rjrs_Initialize(state.get(), 0, 1, 1);
        // Matches the checkpoint 000A in the journal fixtures below.
        rtp_midi_rjrs_SetCheckpointSeqnum(state.get(), 10);
    }

    void Receive(const std::vector<std::string>& messages, uint32_t time = 0)
    {
        for (const std::string& fixture : messages) {
            rtp_midi_midi_msg msg = make_msg(hex_to_bin(fixture), &pool);
            msg.time = time;
            ASSERT_EQ(rtp_midi_rjrs_Update(state.get(), 10, &msg), 0);
            rtp_midi_midi_msg_Finalize(&msg);
        }
    }

    int Recover(const std::string& journal, uint32_t time = 1000)
    {
        FramedJournal framed(hex_to_bin(journal));
        EXPECT_EQ(framed.status, 0);
        rtp_midi_rjrs_context context;
        context.journal = &framed.frame;
        // Packet 10 was the last one seen, so packet 11 counts as lost and the journal of packet
        // 12 has to cover it.
        context.seqnum = 12;
        context.time = time;
        context.clock_rate = kClockRate;
        context.pool = &pool;
        context.destination = &list;
        context.errors = &errors;
        return rtp_midi_rjrs_RecoverLostMidiMsg(state.get(), &context);
    }

    std::vector<std::string> Queued()
    {
        std::vector<std::string> out;
        // Walks the ring from head to tail, wrapping at the capacity, and leaves the messages
        // queued.
        for (uint64_t i = list.head; i != list.tail; i = (i + 1) % list.capacity) {
            out.push_back(msg_hex(list.slots[i].msg));
        }
        return out;
    }

    std::vector<int32_t> Errors()
    {
        std::vector<int32_t> out;
        for (uint64_t i = 0; i < rtp_midi_err_list_Size(&errors); ++i) {
            int32_t code = 0;
            rtp_midi_err_list_At(&errors, i, &code);
            out.push_back(code);
        }
        return out;
    }

    std::unique_ptr<rtp_midi_rjrs> state = std::make_unique<rtp_midi_rjrs>();
    std::array<uint8_t, 4096> pool_buffer{};
    rtp_midi_midi_msg_mempool pool;
    std::array<rtp_midi_midi_msg_slot, 1025> slots{};
    rtp_midi_midi_msg_list list;
    rtp_midi_err_list errors;
};

// One row of the table: the messages already seen, the journal that arrives, and the commands
// expected in exactly this order.
struct RepairCase {
    const char* name;
    std::vector<std::string> received;  // what the receiver has seen
    std::string journal;
    std::vector<std::string> repairs;
};

class Repairs : public ReceiverJournal, public testing::WithParamInterface<RepairCase> {};

TEST_P(Repairs, QueuesTheDifference)
{
    Receive(GetParam().received);
    ASSERT_EQ(Recover(GetParam().journal), 0);
    std::vector<std::string> expected;
    for (const std::string& fixture : GetParam().repairs) {
        // Brings the fixture to the spacing that Queued() returns.
        expected.push_back(hex(fixture));
    }
    EXPECT_EQ(Queued(), expected);
    EXPECT_TRUE(Errors().empty());
}

// A note with another velocity is ended before it is struck again. Controller logs run in order of
// update: once 07 differs (10 against 40), the 0A after it is sent again although its value is
// equal, while an equal 0A before the 07 is skipped. In the sequencer case, 60 is N 1 and D 1
// without a clock count, so LENGTH is 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Chapters, Repairs,
    testing::Values(
        RepairCase{"NoteUnknownToTheReceiver", {}, "20 000A  00 07 08  01 F1 3C 64", {"90 3C 64"}},
        RepairCase{"NoteAlreadyOn", {"90 3C 64"}, "20 000A  00 07 08  01 F1 3C 64", {}},
        RepairCase{"NoteOnWithAnotherVelocity", {"90 3C 50"}, "20 000A  00 07 08  01 F1 3C 64",
                   {"80 3C 00", "90 3C 64"}},
        RepairCase{"OffbitsComeFirst", {"90 3C 64"}, "20 000A  00 08 08  01 77 40 10 08",
                   {"80 3C 00", "90 40 10"}},
        RepairCase{"ControllerAfterAResentOneIsResent", {"B0 07 10", "B0 0A 28"},
                   "20 000A  00 08 40  01 07 40 0A 28", {"B0 07 40", "B0 0A 28"}},
        RepairCase{"EqualControllerBeforeADifferentOne", {"B0 0A 28", "B0 07 10"},
                   "20 000A  00 08 40  01 0A 28 07 40", {"B0 07 40"}},
        RepairCase{"SameProgramAndBank", {"B0 00 02", "B0 20 03", "C0 05"},
                   "20 000A  00 06 80  05 82 03", {}},
        RepairCase{"OtherProgramSameBank", {"B0 00 02", "B0 20 03", "C0 04"},
                   "20 000A  00 06 80  05 82 03", {"C0 05"}},
        RepairCase{"BankNeverSeen", {}, "20 000A  00 06 80  05 82 03",
                   {"B0 00 02", "B0 20 03", "C0 05"}},
        RepairCase{"PitchWheel", {"E3 00 40"}, "20 000A  18 05 10  10 20", {"E3 10 20"}},
        RepairCase{"SequencerStarted", {}, "40 000A  10 03 60", {"FC", "FB", "F8"}},
        RepairCase{"LostSysExSegment", {}, "40 000A  04 06  2F 01 01 82", {"F0 01 02 F7"}},
        // The next channel journal is found by LENGTH, whatever the chapters before it read:
        // channel 0 carries one byte more than its chapter P.
        RepairCase{"NextChannelFoundByLength", {},
                   "21 000A  00 07 80 05 02 03 7F  08 05 10 10 20",
                   {"C0 05", "E1 10 20"}}),
    [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

// LEN has seven bits and stops at 127; HIGH 0 beside LOW 15 is what says 128 logs, where HIGH 1
// would mean 127. The channel LENGTH also has to use more than its low eight bits here.
TEST_F(ReceiverJournal, OneHundredAndTwentyEightNoteLogs)
{
    std::string logs;
    for (int note = 0; note < 128; ++note) {
        logs += bin_to_hex(std::vector<uint8_t>{static_cast<uint8_t>(note), 0x40}) + " ";
    }
    // Channel LENGTH 3 + 2 + 256 = 261 (01 05); chapter N LEN 127, LOW 15, HIGH 0.
    ASSERT_EQ(Recover("20 000A  01 05 08  7F F0 " + logs), 0);
    EXPECT_EQ(Queued().size(), 128u);
    EXPECT_EQ(Queued().back(), hex("90 7F 40"));
}

TEST_F(ReceiverJournal, OldNoteWithYIsRestruck)
{
    Receive({"90 3C 64"}, 0);
    // E4 is velocity 64 with the Y bit (80) on top. The velocity equals the one already sounding,
    // so without Y nothing would be queued, as in NoteAlreadyOn. 3200 ticks at kClockRate are 0.1
    // s.
    ASSERT_EQ(Recover("20 000A  00 07 08  01 F1 3C E4", 3200), 0);  // 100 ms later
    EXPECT_EQ(Queued(), (std::vector<std::string>{hex("80 3C 00"), hex("90 3C 64")}));
}

TEST_F(ReceiverJournal, ControllersOfAChannelWithHAreSkipped)
{
    // The 04 in the first channel byte is the H bit. The call still answers 0, because the packet
    // stays usable; the controllers given up are reported through the error list instead.
    ASSERT_EQ(Recover("20 000A  04 08 40  01 07 40 0A 28"), 0);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Errors(), std::vector<int32_t>{RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE});
}

TEST_F(ReceiverJournal, ChannelLengthBeyondThePacketIsMalformed)
{
    // LENGTH claims 32 bytes where 7 are present, so the journal is refused before any chapter is
    // read beyond the packet.
    EXPECT_EQ(Recover("20 000A  00 20 08  01 F1 3C 64"), RTP_MIDI_ERR_DISCARDED);
}

TEST_F(ReceiverJournal, OffbitsRangeBackwardsIsMalformed)
{
    // LOW 5 lies above HIGH 3. LENGTH is right (3 + 2 + 1), so the range itself is what gets the
    // journal refused.
    EXPECT_EQ(Recover("20 000A  00 06 08  00 53 00"), RTP_MIDI_ERR_DISCARDED);
}

TEST_F(ReceiverJournal, FullReceiveListEndsTheRepair)
{
    rtp_midi_midi_msg_list_Initialize(&list, slots.data(), 2);  // room for one message
    // The journal holds two notes. The first is queued and stays queued; the second finds no slot,
    // which ends the repair with an error.
    EXPECT_EQ(Recover("20 000A  00 09 08  02 F1 3C 64 3E 64"), RTP_MIDI_ERR_JOURNAL_1);
    EXPECT_EQ(Queued(), std::vector<std::string>{hex("90 3C 64")});
}

TEST_F(ReceiverJournal, SysExAlreadyPlayedOutIsNotRepeated)
{
    rtp_midi_midi_msg msg = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    msg.seqnum = 11;
    ASSERT_EQ(rtp_midi_rjrs_ReserveBuffer(state.get(), &msg), 0);
    // Records the SysEx as played, using the place reserved on the line before. The journal then
    // offers COUNT 1 and COUNT 2, and the first is recognised as already heard.
    ASSERT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &msg), 0);
    ASSERT_EQ(Recover("40 000A  04 0A  2F 01 01 82  2F 02 05 86"), 0);
    EXPECT_EQ(Queued(), std::vector<std::string>{hex("F0 05 06 F7")});
}

TEST_F(ReceiverJournal, SysExOlderThanTheCheckpointIsCountedNotLogged)
{
    rtp_midi_midi_msg msg = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    msg.seqnum = 9;  // the checkpoint is 10
    ASSERT_EQ(rtp_midi_rjrs_ReserveBuffer(state.get(), &msg), 0);
    EXPECT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &msg), RTP_MIDI_ERR_ARGUMENT);
    // The refused SysEx is still counted, because the sender's COUNT includes it and both sides
    // must keep the same numbering.
    EXPECT_EQ(state->x.count, 1);
    EXPECT_EQ(state->x.head, state->x.tail);
    EXPECT_EQ(state->x.reserve, state->x.tail);  // the reservation is given back
}

TEST_F(ReceiverJournal, OnlySysExIsLoggedLate)
{
    rtp_midi_midi_msg undefined = make_msg(hex_to_bin("F5 01 F7"), &pool);
    rtp_midi_midi_msg channel = make_msg(hex_to_bin("90 3C 64"), &pool);
    rtp_midi_midi_msg realtime = make_msg(hex_to_bin("F8"), &pool);
    EXPECT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &undefined), RTP_MIDI_ERR_ARGUMENT);
    EXPECT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &channel), RTP_MIDI_ERR_ARGUMENT);
    // A realtime message is accepted without a log entry, unlike the undefined and channel
    // messages above.
    EXPECT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &realtime), 0);
    // With the system chapters switched off, even a SysEx is refused.
    rtp_midi_rjrs_Initialize(state.get(), 0, 0, 0);
    rtp_midi_midi_msg sysex = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    EXPECT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &sysex), RTP_MIDI_ERR_ARGUMENT);
}

TEST_F(ReceiverJournal, TrimKeepsValuesAndDropsOldSysEx)
{
    Receive({"90 3C 64"});
    rtp_midi_midi_msg msg = make_msg(hex_to_bin("F0 01 02 F7"), &pool);
    msg.seqnum = 10;
    ASSERT_EQ(rtp_midi_rjrs_ReserveBuffer(state.get(), &msg), 0);
    ASSERT_EQ(rtp_midi_rjrs_DelayedUpdate(state.get(), &msg), 0);
    EXPECT_EQ(rtp_midi_rjrs_Trim(state.get(), 11), 0);
    // The entry moves up to the new checkpoint but keeps its velocity, so a later journal can
    // still be compared with the sounding note.
    EXPECT_EQ(state->channels[0].n[0x3C].seqnum, 11);
    EXPECT_EQ(state->channels[0].n[0x3C].velocity, 0x64);
    EXPECT_EQ(state->x.head, state->x.tail);
    // All bytes of the dropped SysEx are back in the pool; a completely free pool reports one byte
    // less than its buffer.
    EXPECT_EQ(rtp_midi_midi_msg_mempool_CalcEmptySize(&pool), pool_buffer.size() - 1);
}

TEST_F(ReceiverJournal, ArbitraryJournalBytesAreReadSafely)
{
    std::mt19937 random(6295);  // fixed seed: the same bytes on every run
    // Garbage may be refused or half repaired, but the answer has to be one of these codes.
    const std::set<int> answers = {0, RTP_MIDI_ERR_NO_ROOM, RTP_MIDI_ERR_DISCARDED,
                                   RTP_MIDI_ERR_JOURNAL_1, RTP_MIDI_ERR_OTHER};
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> journal(3 + random() % 120);
        for (uint8_t& b : journal) {
            b = static_cast<uint8_t>(random());
        }
        FramedJournal framed(journal);
        if (framed.status != 0) {
            continue;  // the payload framer already refuses it
        }
        // Clears what the last round queued; otherwise list and pool would fill up and later
        // rounds would mostly test the no-room path. The receiver state carries on from round to
        // round.
        rtp_midi_midi_msg_list_Finalize(&list);
        rtp_midi_err_list_Initialize(&errors);
        rtp_midi_rjrs_context context;
        context.journal = &framed.frame;
        context.seqnum = 12;
        context.clock_rate = kClockRate;
        context.pool = &pool;
        context.destination = &list;
        context.errors = &errors;
        const int result = rtp_midi_rjrs_RecoverLostMidiMsg(state.get(), &context);
        EXPECT_EQ(answers.count(result), 1u) << bin_to_hex(journal);
        ++read;
    }
    // Guards against a framer that refuses nearly everything, which would let the loop pass
    // without testing the repair.
    EXPECT_GT(read, 100);
}

// ---------------------------------------------------------------------------------------------
// Chapter Q strategy.

struct SequencerCase {
    const char* name;
    rtp_midi_chapter_q r;
    // Where the sender is, given as N, D, C and the clock, in the same order as the arguments of
    // receiver_q.
    rtp_midi_q_target j;
    int status;
    std::vector<std::string> commands;
};

rtp_midi_chapter_q receiver_q(bool known, uint8_t n, uint8_t d, uint8_t c, uint32_t clock)
{
    rtp_midi_chapter_q q;
    q.empty = false;
    q.position_known = known;
    // A running receiver is given Start as its last start command, a stopped one none.
    q.last_start = n != 0 ? 0xFA : 0;
    q.n = n;
    q.d = d;
    q.c = c;
    q.clock = clock;
    return q;
}

class SequencerRepair : public ReceiverJournal, public testing::WithParamInterface<SequencerCase> {};

TEST_P(SequencerRepair, MovesTowardsTheJournal)
{
    // Sets the position directly, so a case can begin from a state that would take many messages
    // to reach.
    state->q = GetParam().r;
    rtp_midi_payload_frame frame;
    rtp_midi_rjrs_context context;
    context.journal = &frame;
    // Recover passes the state as an argument and leaves this field alone; the inner function is
    // called directly here, so the test must fill it in.
    context.state = state.get();
    context.clock_rate = kClockRate;
    context.pool = &pool;
    context.destination = &list;
    context.errors = &errors;
    EXPECT_EQ(rjrs_chapter_q_RecoverLostMidiMsg_NoSpp(&state->q, &context, GetParam().j),
              GetParam().status);
    std::vector<std::string> expected;
    for (const std::string& fixture : GetParam().commands) {
        expected.push_back(hex(fixture));
    }
    EXPECT_EQ(Queued(), expected);
}

// Builds the expected list as the commands before, n clocks, then the commands after.
std::vector<std::string> clocks(int n, std::vector<std::string> before = {},
                                const std::vector<std::string>& after = {})
{
    before.insert(before.end(), static_cast<size_t>(n), "F8");
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Positions count MIDI clocks, six to a sixteenth: F2 05 00 is clock 30, and 31 has no such form.
// Clocks only bring the phase within a quarter note of 24 clocks into line: from 30 to 66 it goes
// from 6 to 18, so 12 clocks are sent, not 36. After Start the first clock is position 0, so clock
// 12 takes 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequencerRepair,
    testing::Values(
        SequencerCase{"StoppedBehindRunningTarget", receiver_q(true, 0, 1, 1, 30), {1, 1, 1, 66}, 0,
                      clocks(12, {"FB"})},
        SequencerCase{"RunningAheadOfStoppedTarget", receiver_q(true, 1, 1, 1, 30),
                      {0, 1, 1, 12}, 0, clocks(13, {"FC", "FA"}, {"FC"})},
        SequencerCase{"UnknownPositionToRunningTarget", receiver_q(false, 0, 0, 0, 0),
                      {1, 0, 1, 12}, 0, clocks(12, {"FC", "FB"}, {"F2 02 00"})},
        SequencerCase{"BothRunningTargetAhead", receiver_q(true, 1, 1, 1, 30), {1, 1, 1, 66}, 0,
                      clocks(12)},
        SequencerCase{"SameClockDifferentC", receiver_q(true, 1, 1, 1, 0), {1, 1, 0, 0}, 0,
                      {"FC", "FA", "F8"}},
        SequencerCase{"SameClockStoppedOnAPosition", receiver_q(true, 1, 1, 1, 30),
                      {0, 0, 1, 30}, 0, {"FC", "F2 05 00"}},
        SequencerCase{"ClockValidityCannotChangeMidSong", receiver_q(true, 0, 1, 0, 30),
                      {0, 1, 1, 30}, RTP_MIDI_ERR_OTHER, {}},
        SequencerCase{"PositionNotOnASixteenth", receiver_q(true, 0, 1, 1, 30), {0, 0, 1, 31},
                      RTP_MIDI_ERR_OTHER, {}},
        // The phase is already reached with no clock since the position: no clock is sent
        // (the count would be -1), the Song Position Pointer sets the position.
        SequencerCase{"NegativeClockCountIsClampedAtZero", receiver_q(true, 1, 1, 1, 0),
                      {1, 0, 1, 96}, 0, {"F2 10 00"}}),
    [](const testing::TestParamInfo<SequencerCase>& info) { return info.param.name; });

// The result is the receiver's clock minus the journal's, taken the shorter way round the wrap.
// 2^19 - 3 acts as -3, so 5 - (-3) is 8; 2^19 - 2 acts as -2, and -2 - 4 is -6.
TEST(SequencerClock, ComparesAcrossTheNineteenBitWrap)
{
    rtp_midi_chapter_q r = receiver_q(true, 1, 1, 1, 5);
    EXPECT_LT(rjrs_chapter_q_CompareMidiClock(r, {1, 1, 1, 9}), 0);
    EXPECT_GT(rjrs_chapter_q_CompareMidiClock(r, {1, 1, 1, (1u << 19) - 3}), 0);  // 8 ahead
    EXPECT_EQ(rjrs_chapter_q_CompareMidiClock(r, {1, 1, 1, (1u << 19) - 3}), 8);
    r.clock = (1u << 19) - 2;
    EXPECT_EQ(rjrs_chapter_q_CompareMidiClock(r, {1, 1, 1, 4}), -6);  // J ahead by 6
}

}  // namespace
