// The recovery journal of a received RTP-MIDI packet: the payload framing, then the receiver's
// repair of what was lost, against a history of channel messages the receiver had seen. Every
// repair command it queues is a whole MIDI message.

#include <array>
#include <memory>

#include "crateloom/rtpmidi/rtp_midi_journal.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "fuzz/fuzz_input.h"

using crateloom::fuzz::FUZZ_INPUT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZ_INPUT input(data, size);
    std::array<std::uint8_t, 4096> poolBuffer{};
    rtp_midi_midi_msg_mempool pool;
    rtp_midi_midi_msg_mempool_Initialize(&pool, poolBuffer.data(), poolBuffer.size());
    static std::array<rtp_midi_midi_msg_slot, 1025> slots;
    rtp_midi_midi_msg_list list;
    rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
    rtp_midi_err_list errors;
    rtp_midi_err_list_Initialize(&errors);
    const auto state = std::make_unique<rtp_midi_rjrs>();
    rtp_midi_rjrs_Initialize(state.get(), input.Byte() & 1, 1, 1);
    struct FINALIZE {
        rtp_midi_rjrs* state;
        ~FINALIZE() { rtp_midi_rjrs_Finalize(state); }
    } finalize{state.get()};
    const std::uint16_t checkpoint = input.U16();
    rtp_midi_rjrs_SetCheckpointSeqnum(state.get(), checkpoint);

    // What the receiver had seen: channel messages, each whole.
    for (std::uint8_t count = input.Byte() % 16; count > 0; --count) {
        const auto status = static_cast<std::uint8_t>(0x80 | (input.Byte() % 0x70));
        rtp_midi_midi_msg msg;
        rtp_midi_midi_msg_PushData(&msg, status);
        for (int k = 1; k < rtp_midi_InferMidiMsgSize(status); ++k) {
            rtp_midi_midi_msg_PushData(&msg, input.Byte() & 0x7F);
        }
        msg.kind = rtp_midi_GetMidiMsgType(status, status);
        rtp_midi_rjrs_Update(state.get(), checkpoint, &msg);
        rtp_midi_midi_msg_Finalize(&msg);
    }

    // The packet whose journal repairs the loss: an RTP header, then the payload.
    const std::span<const std::uint8_t> packet = input.Rest();
    rtp_midi_payload_frame frame;
    if (rtp_midi_member_MakePayloadFrame(packet.data(), packet.size(), &frame) != 0) {
        return 0;
    }
    FUZZ_CHECK(frame.list == nullptr || frame.list + frame.len <= packet.data() + packet.size());
    FUZZ_CHECK(frame.journal == nullptr || frame.journal + frame.journal_length <= packet.data() + packet.size());
    if (frame.j == 0) {
        return 0;
    }
    rtp_midi_rjrs_context context;
    context.journal = &frame;
    context.seqnum = static_cast<std::uint16_t>(checkpoint + 2);
    context.time = 1000;
    context.clock_rate = 32000;
    context.pool = &pool;
    context.destination = &list;
    context.errors = &errors;
    rtp_midi_rjrs_RecoverLostMidiMsg(state.get(), &context);
    for (std::uint64_t i = list.head; i != list.tail; i = (i + 1) % list.capacity) {
        const rtp_midi_midi_msg& repair = list.slots[i].msg;
        FUZZ_CHECK(repair.length >= 1);
        FUZZ_CHECK((rtp_midi_midi_msg_At(&repair, 0) & 0x80) != 0);
    }
    // Queued records own pool space; the list goes with this input.
    for (std::uint64_t i = list.head; i != list.tail; i = (i + 1) % list.capacity) {
        rtp_midi_midi_msg_Finalize(&list.slots[i].msg);
    }
    return 0;
}
