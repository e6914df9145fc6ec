// Throughput of a 50 MB file sent with the file protocol.
//   Without a link model, next to the raw rate of the same transport (ratio_to_raw, best_to_best):
//     Zfp on TCP loopback           vs  a plain socket copy of the same bytes;
//     System Exclusive in process   vs  the same bytes as raw System Exclusive frames through
//                                       the MIDI port, assembled on the keyboard's side.
//   Over the simulator's link model, as a fraction of the link's byte rate (link_fraction):
//     Zfp at 100 Mbit/s with a one-way delay of 1, 5 and 20 ms;
//     System Exclusive at 1 MB/s with 1 ms, where frame_fraction is the share of the rate the
//     file's bytes can have at most inside full data messages (7-bit packing and framing).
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

// The payload files live in a temporary folder that goes when the program ends.
const fs::path& scratch() {
    struct Folder {
        fs::path path = crateloom::tools::makeTemporaryFolder("transfer-bench");
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The same bytes through a plain TCP connection on loopback, read and dropped by a thread.
class RawTcpCopy {
public:
    RawTcpCopy() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~RawTcpCopy() { ::close(listener_); }

    void run(const std::vector<uint8_t>& payload) {
        const size_t size = payload.size();
        std::thread reader([&] {
            const int fd = ::accept(listener_, nullptr, nullptr);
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
        ::connect(fd, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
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

private:
    int listener_ = -1;
    sockaddr_in address_{};
};

// The same bytes as System Exclusive frames of the size the protocol's data messages have,
// through the MIDI port to a receiving thread that assembles them; no protocol, no replies.
class RawSysExFrames {
public:
    RawSysExFrames() : keyboard_([this] { receive(); }) {
        MyMidiPort::getInstance().init([this](const uint8_t* bytes, uint16_t length) {
            std::lock_guard lock(mutex_);
            inbox_.emplace_back(bytes, bytes + length);
            wake_.notify_all();
        });
    }
    ~RawSysExFrames() {
        MyMidiPort::getInstance().init({});
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        keyboard_.join();
    }

    void run(size_t size) {
        const size_t frames = (size + sysex::kDataChunk - 1) / sysex::kDataChunk;
        {
            std::lock_guard lock(mutex_);
            assembled_ = 0;
        }
        for (size_t i = 0; i < frames; ++i) MyMidiPort::getInstance().send(frame_);
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return assembled_ == frames; });
    }

private:
    void receive() {
        SysExAssembler assembler;
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stopping_ || !inbox_.empty(); });
            if (stopping_) return;
            Bytes packet = std::move(inbox_.front());
            inbox_.pop_front();
            lock.unlock();
            const size_t complete = assembler.feed(packet).size();
            lock.lock();
            assembled_ += complete;
            wake_.notify_all();
        }
    }

    // One data message's worth: a piece of the file and its offset.
    const Bytes frame_ = sysex::encode({uint8_t(Op::SendData), 1, Bytes(sysex::kMaxBody, 0x5A)});
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Bytes> inbox_;
    size_t assembled_ = 0;
    bool stopping_ = false;
    std::thread keyboard_;
};

template <class F>
double secondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct SendTimes {
    double total = 0;    // seconds, all the sends together
    double best = 1e9;   // seconds, the quickest send
};

// Sends the file over the link that `makeLink` opens, with the simulator's link as `model`
// says.
template <class MakeLink>
SendTimes sendFile(benchmark::State& state, MakeLink makeLink, const crateloom::tools::LinkModel& model = {}) {
    const size_t size = size_t(state.range(0));
    const fs::path file = makeFile(scratch(), size);
    crateloom::tools::SimulatedKeyboard simulated;
    simulated.setLinkModel(model);
    SendTimes times;
    for (auto _ : state) {
        auto link = makeLink(simulated);
        FileClient client(*link, Timing{});
        int32_t code = result::kFailure;
        const double seconds = secondsOf([&] { code = client.sendFile(file, "USER:/bench.bin"); });
        times.total += seconds;
        times.best = std::min(times.best, seconds);
        if (code != result::kSuccess) {
            state.SkipWithError("send failed");
            return times;
        }
        state.PauseTiming();
        fs::remove(simulated.root() / "USER" / "bench.bin");  // the drive holds one copy
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    return times;
}

// The protocol's rate as a fraction of the raw transport's for the same bytes, timed after the
// transfers so that they do not count towards the protocol's time. ratio_to_raw sets the
// protocol's mean against the raw path's best of three; best_to_best sets the quickest of each
// side against each other (as many raw runs as sends), which load from other work on the
// machine disturbs far less.
template <class MakeLink, class RawRun>
void sendFileAgainstRaw(benchmark::State& state, MakeLink makeLink, RawRun rawRun) {
    const SendTimes protocol = sendFile(state, makeLink);
    const int rawRuns = std::max(3, int(state.iterations()));
    double rawBestOfThree = 1e9;
    double rawBest = 1e9;
    for (int i = 0; i < rawRuns; ++i) {
        const double seconds = secondsOf([&] { rawRun(size_t(state.range(0))); });
        if (i < 3) rawBestOfThree = std::min(rawBestOfThree, seconds);
        rawBest = std::min(rawBest, seconds);
    }
    state.counters["ratio_to_raw"] = (rawBestOfThree * double(state.iterations())) / protocol.total;
    state.counters["best_to_best"] = rawBest / protocol.best;
}

// The protocol's rate as a fraction of the modelled link's byte rate.
template <class MakeLink>
void sendFileOverLink(benchmark::State& state, MakeLink makeLink, const crateloom::tools::LinkModel& model) {
    const double seconds = sendFile(state, makeLink, model).total;
    const double rate = double(state.range(0)) * double(state.iterations()) / seconds;
    state.counters["link_fraction"] = rate / double(model.bytesPerSecond);
}

std::unique_ptr<FileLink> zfpLink(crateloom::tools::SimulatedKeyboard& simulated) {
    return std::make_unique<ZfpLink>("127.0.0.1", simulated.tcpPort(), std::chrono::seconds(2));
}

std::unique_ptr<FileLink> sysExLink(crateloom::tools::SimulatedKeyboard&) {
    return std::make_unique<SysExLink>(MyMidiPort::getInstance());
}

void BM_ZfpSendFile(benchmark::State& state) {
    RawTcpCopy raw;
    const std::vector<uint8_t> payload(size_t(state.range(0)), 0x5A);
    sendFileAgainstRaw(state, zfpLink, [&](size_t) { raw.run(payload); });
}

// Argument 1: the one-way delay in milliseconds.
void BM_ZfpSendFileAt100Mbit(benchmark::State& state) {
    sendFileOverLink(state, zfpLink, {std::chrono::milliseconds(state.range(1)), 100'000'000 / 8, {}});
}

void BM_RawTcpCopy(benchmark::State& state) {
    RawTcpCopy raw;
    const std::vector<uint8_t> payload(size_t(state.range(0)), 0x5A);
    for (auto _ : state) raw.run(payload);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SysExSendFile(benchmark::State& state) {
    sendFileAgainstRaw(state, sysExLink,
                       // Timed after the transfers: the raw path takes the MIDI port's out function over.
                       [](size_t size) {
                           RawSysExFrames raw;
                           raw.run(size);
                       });
}

void BM_SysExSendFileAt1MBps(benchmark::State& state) {
    sendFileOverLink(state, sysExLink, {std::chrono::milliseconds(1), 1'000'000, {}});
    const double dataMessage = double(sysex::encode({uint8_t(Op::SendData), 0, Bytes(sysex::kMaxBody, 0)}).size());
    state.counters["frame_fraction"] = double(sysex::kDataChunk) / dataMessage;
}

void BM_RawSysExFrames(benchmark::State& state) {
    RawSysExFrames raw;
    for (auto _ : state) raw.run(size_t(state.range(0)));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

constexpr int64_t kFileSize = 50 * 1000 * 1000;

BENCHMARK(BM_ZfpSendFile)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTcpCopy)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
// The modelled links take seconds (TCP) to about a minute (System Exclusive) per file.
BENCHMARK(BM_ZfpSendFileAt100Mbit)
    ->ArgsProduct({{kFileSize}, {1, 5, 20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SysExSendFile)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSysExFrames)->Arg(kFileSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SysExSendFileAt1MBps)->Arg(kFileSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
