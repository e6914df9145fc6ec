// Round-trip latency and sustained MIDI event throughput between two endpoints on this machine:
// this process's stack in one network namespace, a second instance of the stack (the echo peer)
// in another, joined by a veth pair. Needs root; without it the benchmarks report an error.
//
// The session sends its queue every 4 ms and the receiver plays out 10 ms after the sender's
// timestamp, so a round trip is dominated by those designed delays, not by the code.
#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_midi_main.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/peer_process.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::mutex lock;
std::condition_variable arrived;
long echoes = 0;
rmidi_write_binding binding;

int in_open(const rmidi_write_binding* b)
{
    binding = *b;
    return 0;
}
int ok() { return 0; }
int out_write(const uint8_t*, size_t, void*)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ++echoes;
    }
    arrived.notify_all();
    return 0;
}

const rtp_midi_inport_ops in_port{nullptr, in_open, ok};
const rtp_midi_outport_ops out_port{nullptr, ok, ok, out_write, out_write};

// Writes every byte through the session's write function, waiting while its queue is full.
void write_all(const uint8_t* bytes, size_t length)
{
    size_t offset = 0;
    while (offset < length) {
        size_t taken = 0;
        const int status = binding.write(binding.context, bytes + offset, length - offset, &taken);
        offset += taken;
        if (status == RTP_MIDI_ERR_NO_ROOM) {
            usleep(1000);
        } else if (status != 0) {
            return;
        }
    }
}

// The two endpoints, set up once for all benchmarks of one peer mode.
struct Endpoints {
    NetnsLink link;
    std::unique_ptr<PeerProcess> peer;
    int slot = -1;
    bool ready = false;

    explicit Endpoints(bool sink)
    {
        if (!link.Create() || !link.EnterA()) {
            return;
        }
        if (netc_initModule() != 0 || rtp_InitModule() != 0 || rtp_midi_InitModule() != 0 ||
            rtp_midi_ses_InitModule() != 0) {
            return;
        }
        slot = rtp_midi_ses_InitSession(&in_port, &out_port, "bench", 5014);
        std::vector<std::string> argv{"ip", "netns", "exec", link.NameB(), RTPMIDI_ECHO_PEER,
                                      link.AddressA()};
        if (sink) {
            argv.push_back("sink");
        }
        peer = std::make_unique<PeerProcess>(argv);
        netc_endpoint to;
        netc_pton(NETC_FAMILY_IPV4, link.AddressB().c_str(), &to);
        to.port = 5014;
        ready = slot >= 0 && peer->WaitFor("READY") &&
                rtp_midi_ses_StartVeltraneSession(slot, &to, 10) == 0;
    }

    ~Endpoints()
    {
        peer.reset();
        if (slot >= 0) {
            rtp_midi_ses_TermSession(slot);
            rtp_midi_ses_TermModule();
        }
        link.Leave();
    }

    long PeerCount()
    {
        peer->Say("COUNT");
        const auto line = peer->WaitFor("COUNT ");
        return line ? std::stol(line->substr(6)) : -1;
    }
};

void BM_RoundTripLatency(benchmark::State& state)
{
    Endpoints endpoints(false);
    if (!endpoints.ready) {
        state.SkipWithError("needs root and network namespaces");
        return;
    }
    uint8_t note = 0;
    for (auto _ : state) {
        const uint8_t message[] = {0x90, static_cast<uint8_t>(note++ & 0x7F), 0x40};
        std::unique_lock<std::mutex> guard(lock);
        const long before = echoes;
        guard.unlock();
        const auto start = std::chrono::steady_clock::now();
        write_all(message, sizeof message);
        guard.lock();
        const bool got = arrived.wait_for(guard, std::chrono::seconds(2), [&] { return echoes > before; });
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!got) {
            state.SkipWithError("echo lost");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}
BENCHMARK(BM_RoundTripLatency)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Streams note events as fast as the receiving end keeps up: at most `window` events are in
// flight, so the receiver's fixed queues are never the limit being measured.
void BM_SustainedThroughput(benchmark::State& state)
{
    Endpoints endpoints(true);
    if (!endpoints.ready) {
        state.SkipWithError("needs root and network namespaces");
        return;
    }
    const long events = state.range(0);
    constexpr long kBatch = 64;
    constexpr long kWindow = 512;
    long total = 0;
    for (auto _ : state) {
        const long before = endpoints.PeerCount();
        long count = before;
        for (long sent = 0; sent < events;) {
            for (long k = 0; k < kBatch && sent < events; ++k, ++sent) {
                const uint8_t message[] = {static_cast<uint8_t>(0x90 | (sent & 0x0F)),
                                           static_cast<uint8_t>(sent & 0x7F), 0x40};
                write_all(message, sizeof message);
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (sent - (count - before) > kWindow && std::chrono::steady_clock::now() < deadline) {
                count = endpoints.PeerCount();
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (count < before + events && std::chrono::steady_clock::now() < deadline) {
            usleep(1000);
            count = endpoints.PeerCount();
        }
        if (count < before + events) {
            state.counters["lost"] = static_cast<double>(before + events - count);
            state.SkipWithError("events lost");
            return;
        }
        total += events;
    }
    state.SetItemsProcessed(total);
    state.SetBytesProcessed(total * 3);
}
BENCHMARK(BM_SustainedThroughput)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
