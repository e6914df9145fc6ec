// A plain UDP socket for scripted peers in tests, bound to an address of its own on loopback
// (127.0.0.2 and up), so that the stack does not take it for one of its own addresses. Without
// SO_REUSEADDR a port already in use fails the test loudly instead of sharing its datagrams.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct Datagram {
    std::vector<uint8_t> bytes;
    std::string from_address;
    uint16_t from_port = 0;
};

class UdpPeer {
public:
    UdpPeer(const std::string& address, uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &sin.sin_addr);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
            throw std::runtime_error("cannot bind test peer to " + address);
        }
    }
    ~UdpPeer() { close(fd_); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    void SendTo(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &sin.sin_addr);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    }

    // Waits up to `timeout_ms` for the next datagram.
    std::optional<Datagram> Receive(int timeout_ms = 2000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) {
            return std::nullopt;
        }
        Datagram d;
        d.bytes.resize(2048);
        sockaddr_in sin{};
        socklen_t length = sizeof sin;
        const ssize_t n = recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                                   reinterpret_cast<sockaddr*>(&sin), &length);
        if (n < 0) {
            return std::nullopt;
        }
        d.bytes.resize(static_cast<size_t>(n));
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text);
        d.from_address = text;
        d.from_port = ntohs(sin.sin_port);
        return d;
    }

    // Waits for the first datagram that `match` accepts, skipping others.
    template <typename Match>
    std::optional<Datagram> ReceiveMatching(Match match, int timeout_ms = 3000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            std::optional<Datagram> d = Receive(static_cast<int>(left.count()));
            if (!d) {
                return std::nullopt;
            }
            if (match(*d)) {
                return d;
            }
        }
    }

private:
    int fd_ = -1;
};

inline bool is_control(const Datagram& d, char a, char b)
{
    return d.bytes.size() >= 4 && d.bytes[0] == 0xFF && d.bytes[1] == 0xFF && d.bytes[2] == a &&
           d.bytes[3] == b;
}

inline bool is_rtp_midi(const Datagram& d)
{
    return d.bytes.size() >= 13 && d.bytes[0] == 0x80 && (d.bytes[1] & 0x7F) == 97;
}

// Polls `done` until it holds or the time runs out; for waiting on other threads, not timing.
template <typename Condition>
bool eventually(Condition done, int timeout_ms = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        usleep(2000);
    }
    return true;
}
