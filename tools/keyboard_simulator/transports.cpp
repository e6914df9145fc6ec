#include "tools/keyboard_simulator/transports.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tools/keyboard_simulator/midi_socket.h"

namespace crateloom::tools {

using namespace connection;

MidiEndpoint::MidiEndpoint(KeyboardSimulator& keyboard, Output toProgram, size_t maxPacket)
    : keyboard_(keyboard), toProgram_(std::move(toProgram)), maxPacket_(maxPacket),
      session_(keyboard), thread_([this] { run(); }) {}

MidiEndpoint::~MidiEndpoint() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MidiEndpoint::fromProgram(const uint8_t* bytes, size_t length) {
    std::lock_guard lock(mutex_);
    for (Bytes& message : assembler_.feed({bytes, length})) inbox_.push_back(std::move(message));
    wake_.notify_all();
}

void MidiEndpoint::setActiveSensing(bool on) {
    std::lock_guard lock(mutex_);
    activeSensing_ = on;
    wake_.notify_all();
}

void MidiEndpoint::run() {
    constexpr auto kSensingInterval = std::chrono::milliseconds(100);
    auto nextSensing = std::chrono::steady_clock::now();
    while (true) {
        Bytes message;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, nextSensing, [&] { return stopping_ || !inbox_.empty(); });
            if (stopping_) return;
            if (std::chrono::steady_clock::now() >= nextSensing) {
                nextSensing = std::chrono::steady_clock::now() + kSensingInterval;
                if (activeSensing_) {
                    lock.unlock();
                    const uint8_t sensing = 0xFE;
                    toProgram_(&sensing, 1);
                    continue;
                }
            }
            if (inbox_.empty()) continue;
            message = std::move(inbox_.front());
            inbox_.pop_front();
        }
        bool drop = false;
        const auto replies = keyboard_.handleMidi(session_, message, drop);
        // On this road a dropped link is an unplugged cable: silence, like a stall.
        if (drop) continue;
        for (const Bytes& reply : replies) {
            const size_t step = maxPacket_ == 0 ? reply.size() : maxPacket_;
            for (size_t offset = 0; offset < reply.size(); offset += step) {
                toProgram_(reply.data() + offset, std::min(step, reply.size() - offset));
            }
        }
    }
}

bool Listener::start(int listenFd, std::function<void(int fd)> onAccept) {
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(listenFd);
        return false;
    }
    listenFd_ = listenFd;
    onAccept_ = std::move(onAccept);
    thread_ = std::thread([this] { loop(); });
    return true;
}

void Listener::stop() {
    if (listenFd_ < 0) return;
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = -1;
}

void Listener::loop() {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) onAccept_(fd);
    }
}

ZfpServer::ZfpServer(KeyboardSimulator& keyboard, uint16_t port, const std::string& bindAddress)
    : keyboard_(keyboard) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(address.sin_port);
    listener_.start(fd, [this](int accepted) { accept(accepted); });
}

ZfpServer::~ZfpServer() { stop(); }

void ZfpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || !listener_.listening()) return;
        stopped_ = true;
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    listener_.stop();
    for (auto& worker : workers_) worker.join();
}

void ZfpServer::accept(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    if (stopped_) {
        ::close(fd);
        return;
    }
    connections_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
}

namespace {

bool readExactly(int fd, uint8_t* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::recv(fd, bytes + done, length - done, 0);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

struct MidiSocketServer::Connection {
    int fd = -1;
    std::mutex writeMutex;
    std::unique_ptr<MidiEndpoint> endpoint;
    std::thread reader;
    std::atomic<bool> finished{false};
};

MidiSocketServer::MidiSocketServer(KeyboardSimulator& keyboard, std::filesystem::path folder, std::string id,
                                   std::string deviceName)
    : keyboard_(keyboard),
      socketPath_(midisocket::socketPath(folder, id)),
      namePath_(midisocket::namePath(folder, id)) {
    namespace fs = std::filesystem;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath_.string();
    std::error_code error;
    fs::create_directories(folder, error);
    if (path.size() >= sizeof address.sun_path || error) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The name is in place before the socket appears, so a listing never sees one without it.
    const fs::path nameDraft = namePath_.string() + ".draft";
    std::ofstream(nameDraft, std::ios::binary | std::ios::trunc) << deviceName;
    fs::rename(nameDraft, namePath_, error);
    if (error) return;
    if (fs::is_socket(socketPath_, error)) fs::remove(socketPath_, error);  // left by a run that died
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)) {
        ::close(fd);
    } else if (fd >= 0 && listener_.start(fd, [this](int accepted) { accept(accepted); })) {
        return;
    }
    fs::remove(socketPath_, error);
    fs::remove(namePath_, error);
}

MidiSocketServer::~MidiSocketServer() {
    std::error_code ignored;
    if (!listener_.listening()) return;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Gone from the folder first, then the cables are pulled.
        std::filesystem::remove(socketPath_, ignored);
        for (Connection& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    }
    keyboard_.interruptWaits();
    listener_.stop();
    for (Connection& connection : connections_) {
        connection.reader.join();
        connection.endpoint.reset();
        ::close(connection.fd);
    }
    std::filesystem::remove(namePath_, ignored);
}

void MidiSocketServer::accept(int fd) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        ::close(fd);
        return;
    }
    // Cables pulled by the other side are put away.
    connections_.remove_if([](Connection& done) {
        if (!done.finished) return false;
        done.reader.join();
        done.endpoint.reset();
        ::close(done.fd);
        return true;
    });
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.endpoint =
        std::make_unique<MidiEndpoint>(keyboard_, [&connection](const uint8_t* bytes, size_t length) {
            const auto frame = midisocket::encodeFrame({bytes, length});
            if (!frame) return;
            std::lock_guard write(connection.writeMutex);
            writeAll(connection.fd, *frame);
        });
    connection.reader = std::thread([this, &connection] { serve(connection); });
}

void MidiSocketServer::serve(Connection& connection) {
    midisocket::FrameReader frames;
    uint8_t bytes[4096];
    while (true) {
        const ssize_t n = ::recv(connection.fd, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (const auto& packet : frames.feed({bytes, size_t(n)})) {
            connection.endpoint->fromProgram(packet.data(), packet.size());
        }
    }
    connection.finished = true;
}

void ZfpServer::serve(int fd) {
    {
        KeyboardSimulator::Session session(keyboard_);
        while (true) {
            std::array<uint8_t, zfp::kHeaderSize> headerBytes;
            if (!readExactly(fd, headerBytes.data(), headerBytes.size())) break;
            const auto header = zfp::decodeHeader(headerBytes);
            if (!header) break;  // not the protocol: the keyboard hangs up
            Message request{header->op, header->seq, Bytes(header->bodyLength)};
            if (!readExactly(fd, request.body.data(), request.body.size())) break;
            auto outcome = session.handle(request, zfp::kMaxBody);
            if (outcome.drop) break;
            if (outcome.reply && !writeAll(fd, zfp::encode(*outcome.reply))) break;
        }
    }
    std::lock_guard lock(mutex_);
    connections_.remove(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace crateloom::tools
