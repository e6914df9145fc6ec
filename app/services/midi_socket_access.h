#pragma once

// The keyboard simulator's local MIDI sockets opened like USB MIDI devices: a folder holds, per
// keyboard, a Unix-domain stream socket "<id>.midi" and a file "<id>.name" with the device name
// the keyboard shows. On an open socket MIDI travels both ways in frames, a big-endian u16
// length (0 carries nothing) followed by that many bytes, one packet each.
//
// A socket that appears in the folder is "deviceFound", one that goes is "deviceLost", and a
// socket opened by connect() is "deviceConnected". A device's arrival counts the socket files
// that have had its name. Test equipment reached through a setting
// ("midi_sockets", empty by default); nothing of the simulator is linked.

#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "app/services/midi_device_access.h"

namespace app::services {

// Cuts a byte stream into the packets of its frames, however it was split.
class MidiFrameReader {
public:
    std::vector<std::vector<uint8_t>> feed(std::span<const uint8_t> bytes);

private:
    std::vector<uint8_t> pending_;
};

// The frames of `bytes`, cut into packets of at most 65535 bytes; nothing for no bytes.
std::vector<uint8_t> encodeMidiFrames(std::span<const uint8_t> bytes);

class MidiSocketAccess : public MidiDeviceAccess {
public:
    explicit MidiSocketAccess(QString folder);
    ~MidiSocketAccess() override;

    Task<std::optional<std::vector<model::MidiDevice>>> devices() override;
    Task<> connect(model::MidiDevice device) override;
    Task<> disconnect(model::MidiDevice device) override;
    void send(const std::string& deviceId, std::vector<uint8_t> bytes) override;
    std::shared_ptr<MidiStreamSubscription> listenSetupChanges(NoticeListener listener) override;
    std::shared_ptr<MidiStreamSubscription> listenPackets(PacketListener listener) override;

    // The devices in the folder now: every "<id>.midi" whose "<id>.name" can be read, by id, with
    // its arrival (what devices() lists).
    std::vector<model::MidiDevice> listFolder();

private:
    struct Open;
    // Which file a socket is: a keyboard that comes back (or a simulator started again after it
    // was killed, leaving its socket) makes a new one under the same name.
    struct SocketFile {
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
        bool operator==(const SocketFile&) const = default;
    };
    struct Arrival {
        SocketFile file;
        int64_t number = 0;
    };
    // The folder's sockets with readable names, without their arrivals.
    std::vector<model::MidiDevice> namedSockets() const;
    std::optional<SocketFile> fileOf(const std::string& id) const;
    std::map<std::string, SocketFile> socketsNow() const;
    void folderChanged();
    void notify(const std::string& notice);
    void closeOpen(const std::string& id);

    QString folder_;
    QFileSystemWatcher watcher_;
    std::map<std::string, SocketFile> present_;
    std::map<std::string, Arrival> arrivals_;  // the last file listed under each name
    // Sockets whose keyboard's end closed while their file stayed: already told lost.
    std::set<std::string> toldLost_;
    std::map<std::string, std::unique_ptr<Open>> open_;
    std::vector<std::weak_ptr<ListenerSlot<NoticeListener>>> noticeListeners_;
    std::vector<std::weak_ptr<ListenerSlot<PacketListener>>> packetListeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app::services
