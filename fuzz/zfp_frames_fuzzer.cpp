// Bytes from the keyboard on the TCP file protocol, through a real loopback connection into the
// program's link: split into frames, each frame's body read by the file client. A frame encodes
// back to its own header, and no frame is larger than the link takes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "crateloom/connection/links.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/file_replies.h"

using namespace crateloom;

namespace {

struct LISTENER {
    int fd = -1;
    std::uint16_t port = 0;
    LISTENER()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FUZZ_CHECK(fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0);
        FUZZ_CHECK(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        port = ntohs(address.sin_port);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const LISTENER listener;
    connection::ZfpLink link("127.0.0.1", listener.port, std::chrono::milliseconds(1000));
    FUZZ_CHECK(link.connected());
    const int keyboard = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    FUZZ_CHECK(keyboard >= 0);
    // The whole input fits the socket buffers, so it is written before the link reads.
    const int buffer = 1 << 20;
    setsockopt(keyboard, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = send(keyboard, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    close(keyboard);

    std::deque<connection::Bytes> bodies;
    while (auto message = link.receive(connection::Clock::now() + std::chrono::seconds(5))) {
        FUZZ_CHECK(message->body.size() <= connection::zfp::kMaxBody);
        const connection::Bytes frame = connection::zfp::encode(*message);
        const auto header = connection::zfp::decodeHeader(
            std::span<const std::uint8_t, connection::zfp::kHeaderSize>(frame.data(), connection::zfp::kHeaderSize));
        FUZZ_CHECK(header && header->op == message->op && header->seq == message->seq &&
                   header->bodyLength == message->body.size());
        bodies.push_back(std::move(message->body));
    }
    FUZZ_CHECK(link.dropped());
    fuzz::RunFileClient(std::move(bodies));
    return 0;
}
