#include "tools/keyboard_simulator/midi_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace crateloom::midisocket {

namespace fs = std::filesystem;

fs::path socketPath(const fs::path& folder, const std::string& id) { return folder / (id + kSocketExtension); }

fs::path namePath(const fs::path& folder, const std::string& id) { return folder / (id + kNameExtension); }

std::vector<Device> listDevices(const fs::path& folder) {
    std::vector<Device> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != kSocketExtension || !entry.is_socket(error)) continue;
        const std::string id = entry.path().stem().string();
        std::ifstream in(namePath(folder, id), std::ios::binary);
        if (!in) continue;  // appearing or going: its name is written first and removed last
        std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        devices.push_back({id, std::move(name), entry.path()});
    }
    std::sort(devices.begin(), devices.end(), [](const Device& a, const Device& b) { return a.id < b.id; });
    return devices;
}

std::optional<std::vector<uint8_t>> encodeFrame(std::span<const uint8_t> packet) {
    if (packet.empty() || packet.size() > kMaxPacket) return std::nullopt;
    std::vector<uint8_t> frame{uint8_t(packet.size() >> 8), uint8_t(packet.size())};
    frame.insert(frame.end(), packet.begin(), packet.end());
    return frame;
}

std::vector<Packet> FrameReader::feed(std::span<const uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<Packet> packets;
    size_t at = 0;
    while (pending_.size() - at >= kFrameHeaderSize) {
        const size_t length = size_t(pending_[at]) << 8 | pending_[at + 1];
        if (pending_.size() - at - kFrameHeaderSize < length) break;
        const auto first = pending_.begin() + std::ptrdiff_t(at + kFrameHeaderSize);
        // An empty frame carries nothing; it is passed over.
        if (length > 0) packets.emplace_back(first, first + std::ptrdiff_t(length));
        at += kFrameHeaderSize + length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
    return packets;
}

Connection::Connection(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

Connection::~Connection() { close(); }

void Connection::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

bool Connection::send(std::span<const uint8_t> packet) {
    const auto frame = encodeFrame(packet);
    if (!frame || fd_ < 0) return false;
    size_t done = 0;
    while (done < frame->size()) {
        const ssize_t n = ::send(fd_, frame->data() + done, frame->size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            close();
            return false;
        }
    }
    return true;
}

std::vector<Packet> Connection::receive(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{fd_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(std::max<int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        uint8_t bytes[4096];
        const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close();
            return {};
        }
        auto packets = reader_.feed({bytes, size_t(n)});
        if (!packets.empty()) return packets;
    }
    return {};
}

}  // namespace crateloom::midisocket
