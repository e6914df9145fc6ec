// Cost of the recovery journal on the data path: recording a sent packet, writing the journal
// of a busy session, and repairing a receiver that lost everything that journal holds.
#include "crateloom/rtpmidi/rtp_midi_journal.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

rtp_midi_midi_msg channel_msg(uint8_t status, uint8_t a, uint8_t b)
{
    rtp_midi_midi_msg msg;
    rtp_midi_midi_msg_PushData(&msg, status);
    rtp_midi_midi_msg_PushData(&msg, a);
    rtp_midi_midi_msg_PushData(&msg, b);
    msg.kind = RTP_MIDI_KIND_CHANNEL;
    return msg;
}

// A sender journal holding `notes` sounding notes and 8 controllers on each of `channels`.
struct BusySender {
    std::unique_ptr<rtp_midi_rjss> state = std::make_unique<rtp_midi_rjss>();
    std::vector<rtp_midi_midi_msg_slot> slots = std::vector<rtp_midi_midi_msg_slot>(2049);
    rtp_midi_midi_msg_list list;

    BusySender(int channels, int notes)
    {
        rtp_midi_rjss_Initialize(state.get(), 1, 1);
        rtp_midi_rjss_SetCheckpointSeqnum(state.get(), 1);
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        for (int ch = 0; ch < channels; ++ch) {
            for (int n = 0; n < notes; ++n) {
                const rtp_midi_midi_msg msg = channel_msg(static_cast<uint8_t>(0x90 | ch),
                                                          static_cast<uint8_t>(36 + n), 100);
                rtp_midi_midi_msg_list_PushBack(&list, &msg);
            }
            for (int c = 0; c < 8; ++c) {
                const rtp_midi_midi_msg msg = channel_msg(static_cast<uint8_t>(0xB0 | ch),
                                                          static_cast<uint8_t>(70 + c), 64);
                rtp_midi_midi_msg_list_PushBack(&list, &msg);
            }
        }
        rtp_midi_rjss_Update(state.get(), 1, &list, rtp_midi_midi_msg_list_Size(&list));
    }
};

void BM_RecordPacket(benchmark::State& bench)
{
    BusySender sender(1, 0);
    std::vector<rtp_midi_midi_msg_slot> slots(17);
    rtp_midi_midi_msg_list list;
    rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
    for (int i = 0; i < 16; ++i) {
        const rtp_midi_midi_msg msg = channel_msg(0x90, static_cast<uint8_t>(40 + i), 90);
        rtp_midi_midi_msg_list_PushBack(&list, &msg);
    }
    uint16_t seq = 2;
    for (auto _ : bench) {
        rtp_midi_rjss_Update(sender.state.get(), seq++, &list, 16);
    }
    bench.SetItemsProcessed(bench.iterations() * 16);
}
BENCHMARK(BM_RecordPacket);

void BM_MakeJournal(benchmark::State& bench)
{
    BusySender sender(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
    uint8_t out[RTP_MIDI_MAX_PAYLOAD];
    size_t size = 0;
    for (auto _ : bench) {
        size = sizeof out;
        benchmark::DoNotOptimize(rtp_midi_rjss_MakeJournal(sender.state.get(), out, &size));
    }
    bench.counters["journal_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MakeJournal)->Args({1, 4})->Args({4, 16})->Args({8, 24});

void BM_RecoverFromJournal(benchmark::State& bench)
{
    BusySender sender(8, 24);
    std::vector<uint8_t> packet(13);
    packet[0] = 0x80;
    packet[12] = 0x40;  // empty MIDI list, J = 1
    packet.resize(13 + RTP_MIDI_MAX_PAYLOAD - 1);
    size_t size = RTP_MIDI_MAX_PAYLOAD - 1;
    rtp_midi_rjss_MakeJournal(sender.state.get(), packet.data() + 13, &size);
    packet.resize(13 + size);
    rtp_midi_payload_frame frame;
    rtp_midi_member_MakePayloadFrame(packet.data(), packet.size(), &frame);

    auto receiver = std::make_unique<rtp_midi_rjrs>();
    std::vector<uint8_t> pool_buffer(32768);
    rtp_midi_midi_msg_mempool pool;
    rtp_midi_midi_msg_mempool_Initialize(&pool, pool_buffer.data(), pool_buffer.size());
    std::vector<rtp_midi_midi_msg_slot> slots(1025);
    rtp_midi_midi_msg_list list;
    for (auto _ : bench) {
        bench.PauseTiming();
        rtp_midi_rjrs_Initialize(receiver.get(), 0, 1, 1);
        rtp_midi_midi_msg_list_Initialize(&list, slots.data(), slots.size());
        rtp_midi_err_list errors;
        rtp_midi_err_list_Initialize(&errors);
        rtp_midi_rjrs_context context;
        context.journal = &frame;
        context.seqnum = 2;
        context.clock_rate = 32000;
        context.pool = &pool;
        context.destination = &list;
        context.errors = &errors;
        bench.ResumeTiming();
        benchmark::DoNotOptimize(rtp_midi_rjrs_RecoverLostMidiMsg(receiver.get(), &context));
    }
    bench.counters["repairs"] = static_cast<double>(rtp_midi_midi_msg_list_Size(&list));
}
BENCHMARK(BM_RecoverFromJournal);

}  // namespace
