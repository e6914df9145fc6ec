// Throughput of a file sent with the file protocol, next to the raw rate of the same transport:
//   Zfp on TCP loopback           vs  a plain socket copy of the same bytes;
//   System Exclusive in process   vs  the same bytes as raw System Exclusive frames through
//                                     the MIDI port, assembled on the keyboard's side.
// The keyboard side is the simulator, which writes the file to its drive folder.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "crateloom/connection/links.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace crateloom::connection;

fs::path makeFile(const fs::path& folder, size_t size) {
    const fs::path path = folder / ("payload-" + std::to_string(size));
    if (fs::exists(path) && fs::file_size(path) == size) return path;
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7 + i / 256);
    for (size_t done = 0; done < size; done += block.size()) {
        out.write(block.data(), std::streamsize(std::min(block.size(), size - done)));
    }
    return path;
}

const fs::path& scratch() {
    static const fs::path folder = crateloom::tools::makeTemporaryFolder("transfer-bench");
    return folder;
}

void BM_ZfpSendFile(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const fs::path file = makeFile(scratch(), size);
    crateloom::tools::SimulatedKeyboard simulated;
    for (auto _ : state) {
        ZfpLink link("127.0.0.1", simulated.tcpPort(), std::chrono::seconds(2));
        FileClient client(link, Timing{});
        if (client.sendFile(file, "USER:/bench.bin") != result::kSuccess) {
            state.SkipWithError("send failed");
            break;
        }
        state.PauseTiming();
        fs::remove(simulated.root() / "USER" / "bench.bin");  // the drive holds one copy
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The same bytes through a plain TCP connection on loopback, read and dropped by a thread.
void BM_RawTcpCopy(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<uint8_t> payload(size, 0x5A);
    for (auto _ : state) {
        std::thread reader([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            std::vector<uint8_t> buffer(64 * 1024);
            size_t received = 0;
            while (received < size) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                received += size_t(n);
            }
            const uint8_t done = 1;
            [[maybe_unused]] auto sent = ::send(fd, &done, 1, MSG_NOSIGNAL);
            ::close(fd);
        });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        size_t sent = 0;
        while (sent < size) {
            const size_t piece = std::min<size_t>(zfp::kDataChunk, size - sent);
            const ssize_t n = ::send(fd, payload.data() + sent, piece, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        uint8_t done = 0;
        [[maybe_unused]] auto got = ::recv(fd, &done, 1, 0);
        ::close(fd);
        reader.join();
    }
    ::close(listener);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_SysExSendFile(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const fs::path file = makeFile(scratch(), size);
    crateloom::tools::SimulatedKeyboard simulated;
    for (auto _ : state) {
        SysExLink link(MyMidiPort::getInstance());
        FileClient client(link, Timing{});
        if (client.sendFile(file, "USER:/bench.bin") != result::kSuccess) {
            state.SkipWithError("send failed");
            break;
        }
        state.PauseTiming();
        fs::remove(simulated.root() / "USER" / "bench.bin");  // the drive holds one copy
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The same bytes as System Exclusive frames of the size the protocol's data messages have,
// through the MIDI port to a receiving thread that assembles them, with no protocol and no
// replies.
void BM_RawSysExFrames(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    constexpr size_t kFramePayload = 512 + 8;  // data and offset of one data message
    const Bytes frame = sysex::encode({uint8_t(Op::SendData), 1, Bytes(kFramePayload, 0x5A)});
    const size_t frames = (size + 511) / 512;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Bytes> inbox;
    size_t assembled = 0;
    bool stopping = false;
    std::thread keyboard([&] {
        SysExAssembler assembler;
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || !inbox.empty(); });
            if (stopping) return;
            Bytes packet = std::move(inbox.front());
            inbox.pop_front();
            lock.unlock();
            const size_t complete = assembler.feed(packet).size();
            lock.lock();
            assembled += complete;
            wake.notify_all();
        }
    });
    MyMidiPort::getInstance().init([&](const uint8_t* bytes, uint16_t length) {
        std::lock_guard lock(mutex);
        inbox.emplace_back(bytes, bytes + length);
        wake.notify_all();
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            assembled = 0;
        }
        for (size_t i = 0; i < frames; ++i) MyMidiPort::getInstance().send(frame);
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return assembled == frames; });
    }
    MyMidiPort::getInstance().init({});
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    keyboard.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

constexpr int64_t kFileSize = 50 * 1000 * 1000;

BENCHMARK(BM_ZfpSendFile)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTcpCopy)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SysExSendFile)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSysExFrames)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
