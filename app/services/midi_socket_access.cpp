/*
 * Turns the sockets in a folder into MIDI devices and carries packets between them and the
 * listeners. Incoming bytes go from a socket's readyRead through its own MidiFrameReader to
 * deliver(), outgoing ones through encodeMidiFrames() to the socket. Notices have two sources:
 * folderChanged() compares the folder with the snapshot in present_, and connect() arranges those
 * for a socket that opened or closed, with toldLost_ keeping one loss from being told twice. open_
 * owns the sockets, and closeOpen() takes them out while the access lives. Work posted for a later
 * turn tests alive_ before it touches the object.
 */
#include "app/services/midi_socket_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "engine/main_thread.h"

namespace app::services {

namespace {

constexpr size_t kHeader = 2;
constexpr size_t kMaxPacket = 0xFFFF;

// The lists hold weak pointers, so a subscription ends when its owner drops it, and the dead entry
// is swept at the next delivery. A listener added during a delivery misses that one.
template <class Slot, class... Args>
void deliver(std::vector<std::weak_ptr<Slot>>& listeners, const Args&... args) {
    std::erase_if(listeners, [](const auto& slot) { return slot.expired(); });
    const auto copy = listeners;  // a listener may subscribe or cancel meanwhile
    for (const auto& weak : copy) {
        // lock() keeps the slot alive for the length of its call, even if the listener drops its
        // own subscription; one dropped earlier in the same round is skipped.
        if (auto slot = weak.lock()) (*slot)(args...);
    }
}

}  // namespace

std::vector<std::vector<uint8_t>> MidiFrameReader::feed(std::span<const uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<std::vector<uint8_t>> packets;
    size_t at = 0;
    // `at` never passes the end, so the unsigned subtraction cannot wrap. For 00 03 90 3C 64 00
    // the length is 3, one packet is cut and `at` becomes 5; the lone 00 is too short for a header
    // and waits in pending_ for the next feed().
    while (pending_.size() - at >= kHeader) {
        const size_t length = (size_t(pending_[at]) << 8) | pending_[at + 1];
        if (pending_.size() - at - kHeader < length) break;
        if (length > 0) {
            const auto begin = pending_.begin() + std::ptrdiff_t(at + kHeader);
            packets.emplace_back(begin, begin + std::ptrdiff_t(length));
        }
        at += kHeader + length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
    return packets;
}

std::vector<uint8_t> encodeMidiFrames(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> frames;
    // 70000 bytes become two frames with the headers FF FF and 11 71 (65535 and 4465), 70004 bytes
    // in all, which a reader gets as two packets.
    for (size_t at = 0; at < bytes.size(); at += kMaxPacket) {
        const size_t length = std::min(kMaxPacket, bytes.size() - at);
        frames.push_back(uint8_t(length >> 8));
        frames.push_back(uint8_t(length & 0xFF));
        frames.insert(frames.end(), bytes.begin() + std::ptrdiff_t(at),
                      bytes.begin() + std::ptrdiff_t(at + length));
    }
    return frames;
}

struct MidiSocketAccess::Open {
    model::MidiDevice device;
    QLocalSocket socket;
    MidiFrameReader reader;
};

// The snapshot taken here means that sockets already present raise no found notice; they are seen
// through devices().
MidiSocketAccess::MidiSocketAccess(QString folder) : folder_(std::move(folder)) {
    present_ = socketsNow();
    if (QFileInfo(folder_).isDir()) watcher_.addPath(folder_);
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { folderChanged(); });
}

// Connections are dropped before abort(), whose disconnected signal would otherwise run a handler
// on an object being destroyed. Posted lambdas and a waiting connect() see the false in their copy
// of alive_.
MidiSocketAccess::~MidiSocketAccess() {
    *alive_ = false;
    QObject::disconnect(&watcher_, nullptr, nullptr, nullptr);
    for (auto& [id, open] : open_) {
        QObject::disconnect(&open->socket, nullptr, nullptr, nullptr);
        open->socket.abort();
    }
}

std::vector<model::MidiDevice> MidiSocketAccess::namedSockets() const {
    std::vector<model::MidiDevice> devices;
    const QDir dir(folder_);
    // QDir::System is what makes Qt list sockets; QDir::Files alone leaves them out.
    const auto sockets = dir.entryInfoList({"*.midi"}, QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& socket : sockets) {
        QFile nameFile(dir.filePath(socket.completeBaseName() + ".name"));
        if (!nameFile.open(QIODevice::ReadOnly)) continue;
        model::MidiDevice device;
        device.id = socket.completeBaseName().toStdString();
        device.name = QString::fromUtf8(nameFile.readAll()).toStdString();
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<model::MidiDevice> MidiSocketAccess::listFolder() {
    std::vector<model::MidiDevice> devices;
    for (auto& device : namedSockets()) {
        const auto file = fileOf(device.id);
        if (!file) continue;  // gone meanwhile
        auto& arrival = arrivals_[device.id];
        // A name listed for the first time starts from an empty SocketFile and number 0, so it
        // gets arrival 1. Listing the same file again keeps 1, and a new file under that name
        // makes it 2.
        if (arrival.file != *file) arrival = {*file, arrival.number + 1};
        device.arrival = arrival.number;
        devices.push_back(std::move(device));
    }
    return devices;
}

// The modification time is compared along with the inode because a file system may give a freed
// inode number to the next file. Nothing is returned when the file cannot be examined, for example
// because it has just gone.
std::optional<MidiSocketAccess::SocketFile> MidiSocketAccess::fileOf(const std::string& id) const {
    struct stat info {};
    const QByteArray path =
        QFile::encodeName(QDir(folder_).filePath(QString::fromStdString(id) + ".midi"));
    if (::stat(path.constData(), &info) != 0) return std::nullopt;
    const int64_t modified = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return SocketFile{uint64_t(info.st_ino), modified};
}

std::map<std::string, MidiSocketAccess::SocketFile> MidiSocketAccess::socketsNow() const {
    std::map<std::string, SocketFile> sockets;
    for (const auto& device : namedSockets()) {
        if (const auto file = fileOf(device.id)) sockets[device.id] = *file;
    }
    return sockets;
}

// An entry is the same only if id and file both match. A socket replaced under one id therefore
// passes through both loops: its old connection is closed and told lost, then the new file is told
// found.
void MidiSocketAccess::folderChanged() {
    const auto now = socketsNow();
    const auto before = std::exchange(present_, now);
    const auto same = [](const auto& sockets, const auto& entry) {
        const auto found = sockets.find(entry.first);
        return found != sockets.end() && found->second == entry.second;
    };
    for (const auto& entry : before) {
        if (same(now, entry)) continue;
        closeOpen(entry.first);
        // erase() gives 1 when the closed connection already told this loss; the mark is used up
        // and no second notice goes out.
        if (toldLost_.erase(entry.first) == 0) notify(kDeviceLost);
    }
    for (const auto& entry : now) {
        if (same(before, entry)) continue;
        toldLost_.erase(entry.first);
        notify(kDeviceFound);
    }
}

void MidiSocketAccess::notify(const std::string& notice) {
    deliver(noticeListeners_, notice);
}

void MidiSocketAccess::closeOpen(const std::string& id) {
    const auto found = open_.find(id);
    if (found == open_.end()) return;
    std::shared_ptr<Open> open = std::move(found->second);
    open_.erase(found);
    // Must come before abort(), or the disconnected handler would treat a deliberate close as a
    // lost keyboard. Dropping the handlers also releases the completer, so a connect() still
    // waiting on this socket fails instead of hanging.
    QObject::disconnect(&open->socket, nullptr, nullptr, nullptr);
    open->socket.abort();
    // Not inside one of its own signals: the socket goes at the next turn of the event loop.
    engine::postToMainThread([open] {});
}

Task<std::optional<std::vector<model::MidiDevice>>> MidiSocketAccess::devices() {
    co_return listFolder();
}

Task<> MidiSocketAccess::connect(model::MidiDevice device) {
    if (open_.contains(device.id)) co_return;
    const auto listed = namedSockets();
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const auto& d) { return d.id == device.id; })) {
        throw std::runtime_error("no MIDI socket " + device.id);
    }
    // The access may go while the socket connects: after the wait only this copy is read.
    const auto alive = alive_;
    auto open = std::make_unique<Open>();
    open->device = device;
    Open* raw = open.get();
    // Only the socket's connections hold the completer: a socket that goes before it answers
    // fails the connect.
    Completer<> opened;
    auto wait = opened.task();
    QObject::connect(&raw->socket, &QLocalSocket::connected, [opened] { opened.complete(); });
    QObject::connect(&raw->socket, &QLocalSocket::errorOccurred,
                     [opened = std::move(opened), raw](QLocalSocket::LocalSocketError) {
                         opened.fail(std::runtime_error("cannot open the MIDI socket: " +
                                                        raw->socket.errorString().toStdString()));
                     });
    // The reader belongs to the socket, so half a frame from one keyboard never mixes with bytes
    // of another.
    QObject::connect(&raw->socket, &QLocalSocket::readyRead, [this, raw] {
        const QByteArray bytes = raw->socket.readAll();
        const auto packets = raw->reader.feed(
            std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        for (const auto& packet : packets) deliver(packetListeners_, packet);
    });
    const std::string id = device.id;
    QObject::connect(&raw->socket, &QLocalSocket::disconnected, [this, id, alive] {
        // The keyboard's end closed: it is gone now, whether or not its socket file goes too (a
        // keyboard that died leaves it). Told once: the folder's change is not told again.
        if (!*alive) return;
        // Posted so that the socket is not closed from within its own signal. By then it may have
        // been closed another way, in which case open_ no longer has the id and nothing is told.
        engine::postToMainThread([this, id, alive] {
            if (!*alive || !open_.contains(id)) return;
            closeOpen(id);
            // Its file stays listed as it is: a dead keyboard's file is no news when the folder
            // changes for another reason (its name written again), only a new file is.
            toldLost_.insert(id);
            notify(kDeviceLost);
        });
    });
    // Registered before connecting, because closeOpen() finds a socket only through open_. Moving
    // the pointer leaves the Open where it is, so `raw` stays valid.
    open_[id] = std::move(open);
    raw->socket.connectToServer(QDir(folder_).filePath(QString::fromStdString(id) + ".midi"));
    try {
        co_await wait;
    } catch (...) {
        // Without this the failed entry would stay in open_, and the next connect() for the id
        // would return at once as if it were open.
        if (*alive) closeOpen(id);
        throw;
    }
    // As a platform's notice would, on a later turn than the connect's own completion, so
    // whoever awaited the connect has taken the device before the notice is heard.
    engine::postToMainThread([this, id, alive] {
        engine::postToMainThread([this, id, alive] {
            if (*alive && open_.contains(id)) notify(kDeviceConnected);
        });
    });
}

// Raises no lost notice, and the device stays listed while its files are in the folder. An id that
// is not open is ignored.
Task<> MidiSocketAccess::disconnect(model::MidiDevice device) {
    closeOpen(device.id);
    co_return;
}

void MidiSocketAccess::send(const std::string& deviceId, std::vector<uint8_t> bytes) {
    const auto found = open_.find(deviceId);
    if (found == open_.end() || bytes.empty()) return;
    const auto frames = encodeMidiFrames(bytes);
    found->second->socket.write(reinterpret_cast<const char*>(frames.data()),
                                qint64(frames.size()));
    // Out now rather than at the event loop's next turn: MIDI is sent as it is made.
    found->second->socket.flush();
}

// The caller holds the only lasting reference to the slot: letting go of the result ends the
// subscription.
std::shared_ptr<MidiStreamSubscription> MidiSocketAccess::listenSetupChanges(
    NoticeListener listener) {
    auto slot = std::make_shared<ListenerSlot<NoticeListener>>(std::move(listener));
    noticeListeners_.push_back(slot);
    return slot;
}

std::shared_ptr<MidiStreamSubscription> MidiSocketAccess::listenPackets(PacketListener listener) {
    auto slot = std::make_shared<ListenerSlot<PacketListener>>(std::move(listener));
    packetListeners_.push_back(slot);
    return slot;
}

}  // namespace app::services
