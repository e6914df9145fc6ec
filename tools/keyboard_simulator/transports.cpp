/*
 * Carries bytes between programs and a simulated keyboard on two roads: MIDI packets, handed over
 * directly or through a Unix socket, and Zfp requests over TCP. A MidiEndpoint puts incoming
 * packets on a modelled link; one thread takes them off, has the keyboard answer and puts the
 * replies on the way back, and a second thread delivers those. Both servers let a Listener accept
 * connections on its own thread and then serve each connection on further threads. To stop, they
 * set a flag under their mutex, shut the sockets down to wake blocked readers, end the Listener
 * and only then join. On the MIDI road, counts of bytes put and bytes done tell whether anything
 * is still under way.
 */
#include "tools/keyboard_simulator/transports.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tools/keyboard_simulator/midi_socket.h"

namespace crateloom::tools {

using namespace connection;

// Both threads start inside the initialiser list and use the other members at once, so whatever
// they touch has to be declared before thread_ and writer_ in the class.
MidiEndpoint::MidiEndpoint(KeyboardSimulator& keyboard, Output toProgram, size_t maxPacket, LinkModel link)
    : keyboard_(keyboard), toProgram_(std::move(toProgram)), maxPacket_(maxPacket), link_(link),
      session_(std::make_unique<KeyboardSimulator::Session>(keyboard)), thread_([this] { run(); }),
      writer_([this] { deliver(); }) {}

// The flag is set before the link is lost: a thread that wakes from take then finds it set and
// leaves instead of waiting for the link to come back. The notification is for a thread that is
// already waiting there.
MidiEndpoint::~MidiEndpoint() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    link_.lose();
    thread_.join();
    writer_.join();
}

// Counted as put before the link has the bytes, so atRest cannot miss them on the way. A six-byte
// request raises inPut_ by 6 at once and inDone_ by 6 only when run() has dealt with it, or right
// here if the link refuses it.
void MidiEndpoint::fromProgram(const uint8_t* bytes, size_t length) {
    if (length == 0) return;
    inPut_ += length;
    if (!link_.put(ModelledLink::ToKeyboard, Bytes(bytes, bytes + length))) inDone_ += length;
}

bool MidiEndpoint::atRest(bool holding) const {
    // Each way's done count first: a byte counted done has been counted on the next stage.
    const uint64_t inDone = inDone_;
    // With holding, the inward way passes whatever its counts say, and only the replies already
    // put on the link have to be delivered.
    const bool inward = holding || inDone >= inPut_;
    const uint64_t outDone = outDone_;
    return inward && outDone >= outPut_;
}

// What was on a lost link is never taken off it, so its bytes are written off as done. With 300
// put and 200 done, atRest would otherwise stay false for good.
void MidiEndpoint::forgetLinkContents() {
    inDone_ = inPut_.load();
    outDone_ = outPut_.load();
}

void MidiEndpoint::setActiveSensing(bool on) {
    std::lock_guard lock(mutex_);
    activeSensing_ = on;
}

// The threads may be waiting for the link to return, and the reset alone does not wake them.
void MidiEndpoint::setLinkModel(LinkModel model) {
    link_.reset(model);
    wake_.notify_all();
}

// True when the link is back, false when the endpoint is being destroyed and the calling thread
// has to end.
bool MidiEndpoint::waitWhileLost() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || !link_.lost(); });
    return !stopping_;
}

void MidiEndpoint::run() {
    constexpr auto kSensingInterval = std::chrono::milliseconds(100);
    auto nextSensing = std::chrono::steady_clock::now();
    while (true) {
        if (link_.lost()) {
            // An unplugged cable: the keyboard drops the transfer it was in and hears nothing
            // until the link is back.
            session_ = std::make_unique<KeyboardSimulator::Session>(keyboard_);
            // Half a message from before the unplugging must not be joined to the first bytes
            // after it.
            assembler_ = {};
            forgetLinkContents();
            if (!waitWhileLost()) return;
        }
        bool sensing = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            sensing = activeSensing_;
        }
        const auto toProgram = [this](Bytes bytes) {
            const size_t length = bytes.size();
            // Counted here, before inDone_ is raised at the end of the round, so a request turns
            // into replies without a moment in which atRest sees neither.
            outPut_ += length;
            if (!link_.put(ModelledLink::ToProgram, std::move(bytes))) outDone_ += length;
        };
        if (std::chrono::steady_clock::now() >= nextSensing) {
            // Reckoned from now and not from the time that was due, so a reply held for seconds is
            // not followed by a burst of overdue sensing bytes.
            nextSensing = std::chrono::steady_clock::now() + kSensingInterval;
            if (sensing) toProgram(Bytes{0xFE});
        }
        const auto packet = link_.take(ModelledLink::ToKeyboard, nextSensing);
        // Either the time for sensing came or the link was lost; the top of the loop finds out
        // which.
        if (!packet) continue;
        // One packet may complete no message, one or several; the assembler keeps an unfinished
        // one for the next packet.
        for (const Bytes& message : assembler_.feed(*packet)) {
            bool drop = false;
            const auto replies = keyboard_.handleMidi(*session_, message, drop);
            // On this road a dropped link is an unplugged cable: silence, like a stall.
            if (drop) continue;
            for (const Bytes& reply : replies) {
                // A maxPacket_ of 0 sends each reply whole. With 20, a reply of 45 bytes goes as
                // 20, 20 and 5. An empty reply gives a step of 0 but never enters the loop.
                const size_t step = maxPacket_ == 0 ? reply.size() : maxPacket_;
                for (size_t offset = 0; offset < reply.size(); offset += step) {
                    const auto first = reply.begin() + std::ptrdiff_t(offset);
                    toProgram(Bytes(first, first + std::ptrdiff_t(std::min(step, reply.size() - offset))));
                }
            }
        }
        inDone_ += packet->size();
    }
}

// Runs on its own thread, so a slow receiver does not keep the keyboard from taking requests.
// Bytes count as done only after toProgram_ has returned.
void MidiEndpoint::deliver() {
    while (true) {
        const auto packet = link_.take(ModelledLink::ToProgram);
        if (packet) {
            toProgram_(packet->data(), packet->size());
            outDone_ += packet->size();
        } else {
            forgetLinkContents();
            if (!waitWhileLost()) return;
        }
    }
}

// Takes over listenFd whatever the outcome: on failure it is closed here, and the caller must not
// close it again.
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

// Does nothing when not listening, so a second call is harmless. It must not be called from
// onAccept, which runs on the very thread that is joined here.
void Listener::stop() {
    if (listenFd_ < 0) return;
    const char byte = 0;
    // The poll in loop() has no time limit, so this byte is what ends it. The descriptors are
    // closed only after the join, when the loop no longer uses them.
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
        // Looked at before the listening socket, so stopping wins over a connection that arrives
        // at the same moment.
        if (fds[1].revents) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) onAccept_(fd);
    }
}

// Failure throws nothing: the constructor returns without starting the listener, and stop() then
// has nothing to do.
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
    // The address has to be numeric IPv4, as inet_pton looks up no host names. The address is read
    // back after binding because port 0 lets the system choose, and port_ has to hold the port
    // really in use.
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
        // Wakes the workers blocked in recv. The descriptors listed are still open, since serve()
        // takes its own off the list under this mutex before closing it.
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    // Done without the mutex, because the listener's thread may be in accept(), which needs it.
    // Once that thread has ended, workers_ can no longer grow and is joined without the lock.
    listener_.stop();
    for (auto& worker : workers_) worker.join();
}

void ZfpServer::accept(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    // A connection accepted after stop() went through the list would never be shut down, and its
    // worker would hold up the join.
    if (stopped_) {
        ::close(fd);
        return;
    }
    connections_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
}

namespace {

// Repeats because send may take only part: of 10000 bytes it might take 6000, then the other 4000.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a signal that would end the
// process.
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

// The reader thread and the endpoint's output both keep a reference to this, so it has to stay at
// one address from accept() until both are gone.
struct MidiSocketServer::Connection {
    int fd = -1;
    std::mutex writeMutex;
    std::unique_ptr<MidiEndpoint> endpoint;
    std::thread reader;
    std::atomic<bool> finished{false};
    // From the socket's readiness until what was read is on the keyboard's link.
    std::atomic<bool> reading{false};
};

MidiSocketServer::MidiSocketServer(KeyboardSimulator& keyboard, std::filesystem::path folder, std::string id,
                                   std::string deviceName, LinkModel link)
    : keyboard_(keyboard),
      link_(link),
      socketPath_(midisocket::socketPath(folder, id)),
      namePath_(midisocket::namePath(folder, id)) {
    namespace fs = std::filesystem;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath_.string();
    std::error_code error;
    fs::create_directories(folder, error);
    // The path needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107
    // characters fit and 108 do not.
    if (path.size() >= sizeof address.sun_path || error) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The name is in place before the socket appears, so a listing never sees one without it.
    const fs::path nameDraft = namePath_.string() + ".draft";
    // Written under another name and then renamed, so a reader finds the whole name or none. The
    // stream is a temporary and is closed at the end of this statement, before the rename.
    std::ofstream(nameDraft, std::ios::binary | std::ios::trunc) << deviceName;
    fs::rename(nameDraft, namePath_, error);
    if (error) return;
    if (fs::is_socket(socketPath_, error)) fs::remove(socketPath_, error);  // left by a run that died
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only a failed bind or listen closes the descriptor here; when the listener fails to start,
    // it has closed it already.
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
    // A reply held by a scripted delay would otherwise keep the endpoint's thread, and the joins
    // below, waiting until the delay is over.
    keyboard_.interruptWaits();
    listener_.stop();
    for (Connection& connection : connections_) {
        // The reader calls into the endpoint, and the endpoint writes to the descriptor, so they
        // end in this order.
        connection.reader.join();
        connection.endpoint.reset();
        ::close(connection.fd);
    }
    // Removed after the socket, so here too a listing meets no socket without its name.
    std::filesystem::remove(namePath_, ignored);
}

void MidiSocketServer::accept(int fd) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        ::close(fd);
        return;
    }
    // Cables pulled by the other side are put away, once their keyboard has finished with what
    // it was answering (a scripted delay may hold it for a while yet).
    connections_.remove_if([](Connection& done) {
        if (!done.finished || !done.endpoint->atRest(false)) return false;
        done.reader.join();
        done.endpoint.reset();
        ::close(done.fd);
        return true;
    });
    // Filled in under the mutex, so atRest never meets a connection that has no endpoint yet.
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.endpoint =
        std::make_unique<MidiEndpoint>(keyboard_, [&connection](const uint8_t* bytes, size_t length) {
            // A packet that no frame can carry, an empty one or one above the largest size, is
            // dropped.
            const auto frame = midisocket::encodeFrame({bytes, length});
            if (!frame) return;
            std::lock_guard write(connection.writeMutex);
            writeAll(connection.fd, *frame);
        }, 0, link_);
    // Started last, since serve() uses the descriptor and the endpoint straight away.
    connection.reader = std::thread([this, &connection] { serve(connection); });
}

void MidiSocketServer::serve(Connection& connection) {
    midisocket::FrameReader frames;
    uint8_t bytes[4096];
    while (true) {
        // Waiting here and not in recv leaves the mark unset while the socket is idle; a reader
        // blocked in recv with the mark set would never look at rest.
        pollfd ready{connection.fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Marked before the bytes leave the socket, so they are always counted somewhere.
        connection.reading = true;
        const ssize_t n = ::recv(connection.fd, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) {
            connection.reading = false;
            continue;
        }
        // Zero means the other side closed or the destructor shut the socket down; an error ends
        // the reading in the same way.
        if (n <= 0) {
            connection.reading = false;
            break;
        }
        for (const auto& packet : frames.feed({bytes, size_t(n)})) {
            connection.endpoint->fromProgram(packet.data(), packet.size());
        }
        // Cleared only after fromProgram has counted the bytes, so they pass from one count to the
        // next without a gap.
        connection.reading = false;
    }
    connection.finished = true;
}

// The stages are checked in the order the bytes travel, so bytes that move on during the check are
// met again at a later stage. An ioctl that fails counts as not at rest, and no connections at all
// counts as at rest.
bool MidiSocketServer::atRest(bool holding) {
    std::lock_guard lock(mutex_);
    for (Connection& connection : connections_) {
        if (connection.finished) continue;
        // Along the way the bytes go: the socket's queue in, the reader, the keyboard, the
        // socket's queue out (what the program's end has not read yet).
        int unread = 0;
        if (::ioctl(connection.fd, FIONREAD, &unread) != 0 || unread > 0) return false;
        if (connection.reading) return false;
        if (!connection.endpoint->atRest(holding)) return false;
        int unsent = 0;
        if (::ioctl(connection.fd, SIOCOUTQ, &unsent) != 0 || unsent > 0) return false;
    }
    return true;
}

void ZfpServer::setLinkModel(LinkModel model) {
    std::lock_guard lock(mutex_);
    // Each connection copies the model when its serving begins, so one already being served keeps
    // the model it started with.
    linkModel_ = model;
}

namespace {

// Frames of the Zfp protocol out of bytes that come in pieces however they are cut. The source
// fills a chunk and says how many of its bytes are new (0: the bytes have ended).
class FrameAssembler {
public:
    using Source = std::function<size_t(Bytes& chunk)>;
    explicit FrameAssembler(Source source) : source_(std::move(source)) {}

    // The next request; nothing when the bytes end or are not the protocol.
    std::optional<Message> next() {
        Bytes header;
        if (!append(header, zfp::kHeaderSize)) return std::nullopt;
        const auto decoded = zfp::decodeHeader(std::span<const uint8_t, zfp::kHeaderSize>(header.data(), zfp::kHeaderSize));
        if (!decoded) return std::nullopt;
        Message request{decoded->op, decoded->seq, {}};
        request.body.reserve(decoded->bodyLength);
        if (!append(request.body, decoded->bodyLength)) return std::nullopt;
        return request;
    }

private:
    // Moves exactly count bytes to out, asking the source for more as often as needed. With 10
    // bytes left and 16 wanted, it takes the 10, fetches a chunk of, say, 30, takes 6 and leaves
    // 24 for the next call. A count of 0 succeeds without asking the source, so a request with no
    // body does not wait for further bytes.
    bool append(Bytes& out, size_t count) {
        while (count > 0) {
            if (taken_ == valid_) {
                taken_ = 0;
                valid_ = source_(chunk_);
                if (valid_ == 0) return false;
            }
            const size_t step = std::min(count, valid_ - taken_);
            const auto first = chunk_.begin() + std::ptrdiff_t(taken_);
            out.insert(out.end(), first, first + std::ptrdiff_t(step));
            taken_ += step;
            count -= step;
        }
        return true;
    }

    Source source_;
    Bytes chunk_;
    // The bytes of chunk_ from taken_ up to valid_ are still to be used; the chunk itself may be
    // longer than valid_.
    size_t valid_ = 0;
    size_t taken_ = 0;
};

// One connection's conversation: requests in, replies out, until the bytes end, the keyboard
// drops the link or a reply cannot go.
void converse(KeyboardSimulator& keyboard, const FrameAssembler::Source& requests,
              const std::function<bool(Bytes)>& replies, const std::function<void()>& drop) {
    KeyboardSimulator::Session session(keyboard);
    FrameAssembler frames(requests);
    while (auto request = frames.next()) {
        auto outcome = session.handle(*request, zfp::kMaxBody);
        if (outcome.drop) {
            drop();
            return;
        }
        // A request without a reply does not end the conversation; the next one is read.
        if (outcome.reply && !replies(zfp::encode(*outcome.reply))) return;
    }
}

// Gives 0 both for a closed connection and for an error, which callers take as the end. The chunk
// keeps its full size, so only the returned number of bytes counts.
size_t receiveInto(int fd, Bytes& chunk) {
    chunk.resize(256 * 1024);
    while (true) {
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        return size_t(std::max<ssize_t>(0, n));
    }
}

}  // namespace

void ZfpServer::serve(int fd) {
    LinkModel model;
    {
        std::lock_guard lock(mutex_);
        model = linkModel_;
    }
    // The default model needs no link in between, so this one thread reads each request and writes
    // its reply before it reads the next.
    if (model == LinkModel{}) {
        // The ideal link is the socket itself.
        converse(
            keyboard_, [fd](Bytes& chunk) { return receiveInto(fd, chunk); },
            [fd](const Bytes& reply) { return writeAll(fd, reply); }, [] {});
    } else {
        // The socket is read and written on threads of their own, so requests are taken while
        // replies are still on the way.
        ModelledLink link(model);
        std::thread reader([&] {
            Bytes buffer;
            while (size_t n = receiveInto(fd, buffer)) {
                if (!link.put(ModelledLink::ToKeyboard, Bytes(buffer.begin(), buffer.begin() + std::ptrdiff_t(n)))) {
                    break;
                }
            }
            // Tells the conversation that no more requests will come; it would otherwise go on
            // waiting in take after the socket has closed.
            link.end(ModelledLink::ToKeyboard);
        });
        std::thread writer([&] {
            while (auto bytes = link.take(ModelledLink::ToProgram)) {
                if (!writeAll(fd, *bytes)) break;
            }
        });
        converse(
            keyboard_,
            [&link](Bytes& chunk) {
                auto bytes = link.take(ModelledLink::ToKeyboard);
                // A link with nothing more to give yields an empty chunk, whose size of 0 is the
                // frame assembler's sign for the end.
                chunk = bytes ? std::move(*bytes) : Bytes();
                return chunk.size();
            },
            [&link](Bytes reply) { return link.put(ModelledLink::ToProgram, std::move(reply)); },
            [&link] { link.lose(); });
        // The replies still on the way are delivered before the connection closes.
        link.end(ModelledLink::ToProgram);
        // The writer is awaited before the socket is shut down, so the last replies still get out.
        // The shutdown then frees a reader blocked in recv, and the lost link refuses whatever it
        // had just read, so it can be joined.
        writer.join();
        ::shutdown(fd, SHUT_RDWR);
        link.lose();
        reader.join();
    }
    // Off the list before the descriptor is closed, both under the mutex: the system may reuse the
    // number at once, and stop() would then shut down a stranger's connection.
    std::lock_guard lock(mutex_);
    connections_.remove(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace crateloom::tools
