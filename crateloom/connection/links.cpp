/*
 * Carries file-protocol messages over two roads behind the same FileLink interface. On the cable,
 * replies are pushed in by the MIDI thread, decoded there and queued in an inbox that receive()
 * waits on. On TCP, receive() itself reads the socket, collects bytes in a buffer and cuts whole
 * frames from it. Both return nothing when the deadline passes, and dropped() tells a lost link
 * from a mere time-out.
 */
#include "crateloom/connection/links.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace crateloom::connection {

// The closure count is noted before the receiver is registered; from then on, any further closing
// of the cable makes dropped() true for the rest of this link's life.
SysExLink::SysExLink(MyMidiPort& port)
    : port_(port), closuresAtOpen_(port.cableClosures()), inbox_(std::make_shared<Inbox>()) {
    // The receiver holds the inbox, not the link: a reply that is being delivered while the link
    // goes away lands in an inbox nobody reads.
    receiverId_ = port_.addReceiver([inbox = inbox_](std::span<const uint8_t> bytes) {
        if (!sysex::isFileProtocol(bytes)) return;
        auto message = sysex::decode(bytes);
        if (!message) return;  // damaged on the way: the request is sent again
        std::lock_guard lock(inbox->mutex);
        inbox->messages.push_back(std::move(*message));
        inbox->arrived.notify_all();
    });
}

// Removal does not wait for a delivery already under way, which is why the receiver shares
// ownership of the inbox.
SysExLink::~SysExLink() { port_.removeReceiver(receiverId_); }

bool SysExLink::send(const Message& message) {
    if (message.body.size() > maxBody() || dropped()) return false;
    port_.send(sysex::encode(message));
    return true;
}

std::optional<Message> SysExLink::receive(Clock::time_point deadline) {
    std::unique_lock lock(inbox_->mutex);
    // The condition is tested before any waiting, so a reply already queued is returned even when
    // the deadline has passed, and a spurious wake-up goes back to waiting.
    if (!inbox_->arrived.wait_until(lock, deadline, [&] { return !inbox_->messages.empty(); })) {
        return std::nullopt;
    }
    Message message = std::move(inbox_->messages.front());
    inbox_->messages.pop_front();
    return message;
}

namespace {

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

}  // namespace

ZfpLink::ZfpLink(const std::string& address, uint16_t port,
                 std::chrono::milliseconds connectTimeout) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // Only a numeric IPv4 address is accepted. This and every other early return leave fd_ at -1,
    // which is how connected() reports failure.
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("crateloom: socket");
        return;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // A non-blocking connect normally reports EINPROGRESS and finishes in the background;
        // other errors are final.
        if (errno != EINPROGRESS) {
            ::close(fd);
            return;
        }
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // The socket also becomes writable when the connection attempt fails, so SO_ERROR has to
        // be read to know how it ended.
        if (::poll(&waiting, 1, int(connectTimeout.count())) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return;
        }
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
}

ZfpLink::~ZfpLink() {
    if (fd_ >= 0) ::close(fd_);
}

// Resetting fd_ after closing keeps the destructor from closing the descriptor a second time, and
// makes later calls to send() and receive() fail at once.
void ZfpLink::drop() {
    dropped_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ZfpLink::send(const Message& message) {
    if (fd_ < 0 || message.body.size() > maxBody()) return false;
    const auto header =
        zfp::encodeHeader({message.op, message.seq, uint32_t(message.body.size())});
    // Header and body go out together without being joined in memory first.
    iovec pieces[2] = {{const_cast<uint8_t*>(header.data()), header.size()},
                       {const_cast<uint8_t*>(message.body.data()), message.body.size()}};
    size_t left = header.size() + message.body.size();
    while (left > 0) {
        msghdr out{};
        out.msg_iov = pieces;
        out.msg_iovlen = 2;
        // MSG_NOSIGNAL turns a connection closed by the other side into an error return; otherwise
        // SIGPIPE would end the process.
        const ssize_t n = ::sendmsg(fd_, &out, MSG_NOSIGNAL);
        if (n > 0) {
            left -= size_t(n);
            size_t taken = size_t(n);
            // Moves past what the kernel accepted, which may stop inside either piece. With pieces
            // of 10 and 100 bytes and 30 sent, the first shrinks to 0 and the second to 80,
            // starting 20 bytes further on.
            for (iovec& piece : pieces) {
                const size_t step = std::min(taken, piece.iov_len);
                piece.iov_base = static_cast<uint8_t*>(piece.iov_base) + step;
                piece.iov_len -= step;
                taken -= step;
            }
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd waiting{fd_, POLLOUT, 0};
            // A keyboard that takes nothing for this long is gone.
            if (::poll(&waiting, 1, 5000) <= 0) {
                drop();
                return false;
            }
        } else {
            drop();
            return false;
        }
    }
    return true;
}

std::optional<Message> ZfpLink::receive(Clock::time_point deadline) {
    constexpr size_t kReadSize = 256 * 1024;
    while (fd_ >= 0) {
        const std::span<const uint8_t> unread(pending_.data() + taken_, pending_.size() - taken_);
        if (unread.size() >= zfp::kHeaderSize) {
            const auto header = zfp::decodeHeader(unread.first<zfp::kHeaderSize>());
            if (!header) {
                // Not our protocol, or a length we will not hold: the link cannot recover.
                drop();
                return std::nullopt;
            }
            const size_t frameSize = zfp::kHeaderSize + header->bodyLength;
            // An incomplete frame stays in pending_, even across a time-out, so the next call
            // continues where this one stopped.
            if (unread.size() >= frameSize) {
                Message message{header->op, header->seq,
                                Bytes(unread.begin() + zfp::kHeaderSize, unread.begin() + std::ptrdiff_t(frameSize))};
                // Only the offset moves, so several frames that arrived in one read are handed out
                // by successive calls without touching the socket.
                taken_ += frameSize;
                return message;
            }
        }
        // What is taken goes before more is read, so the buffer holds about one frame and one read.
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(taken_));
        taken_ = 0;
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, remainingMs(deadline));
        if (ready == 0) return std::nullopt;
        if (ready < 0) {
            if (errno == EINTR) continue;
            drop();
            return std::nullopt;
        }
        readBuffer_.resize(kReadSize);
        const ssize_t n = ::recv(fd_, readBuffer_.data(), readBuffer_.size(), 0);
        if (n > 0) pending_.insert(pending_.end(), readBuffer_.begin(), readBuffer_.begin() + n);
        // Zero bytes means the keyboard closed the connection. EAGAIN and EINTR are no failure and
        // lead back to the wait, under the same deadline.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            drop();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace crateloom::connection
