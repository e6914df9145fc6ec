#pragma once

// The ALSA sequencer as the MIDI service's device access: devices are the ports of other
// sequencer clients that can be read and written; connecting subscribes this program's port to
// the device both ways. Hot-plug comes from the sequencer's announce port and becomes the
// set-up notices through sequencerNotices(), a pure function of the event. The sequencer gives a
// port's address again to the next device at that port: a device's arrival counts the starts of
// its port the announce port has told, read up to the moment of each listing.

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/midi_device_access.h"

namespace app::services {

// An announce event of the sequencer, as the translation reads it.
struct SequencerEvent {
    enum class Kind {
        clientStart,
        clientExit,
        portStart,
        portExit,
        portSubscribed,
        portUnsubscribed,
        other
    };
    Kind kind = Kind::other;
    int client = 0;  // the client (and port) the event is about; for a subscription the sender
    int port = 0;
    int destClient = 0;  // a subscription's receiver
    int destPort = 0;
};

// The notices of one announce event, for this program's client `ownClient` with the device
// `connected` ("client:port") open or none:
// - another client starts: "deviceFound"; the open device's client ends: "deviceLost";
// - another client's port starts: "deviceAppeared"; the open device's port ends:
//   "deviceDisappeared";
// - a subscription between this program and the open device: "deviceConnected";
// - anything else (this program's own client and ports, the system client, other clients'
//   ends, unsubscriptions): nothing.
std::vector<std::string> sequencerNotices(const SequencerEvent& event, int ownClient,
                                          const std::optional<std::string>& connected);

class AlsaMidiAccess : public MidiDeviceAccess {
public:
    // Opens the sequencer; nullptr when there is none (no /dev/snd/seq).
    static std::shared_ptr<AlsaMidiAccess> open();
    ~AlsaMidiAccess() override;

    Task<std::optional<std::vector<model::MidiDevice>>> devices() override;
    Task<> connect(model::MidiDevice device) override;
    Task<> disconnect(model::MidiDevice device) override;
    void send(const std::string& deviceId, std::vector<uint8_t> bytes) override;
    std::shared_ptr<MidiStreamSubscription> listenSetupChanges(NoticeListener listener) override;
    std::shared_ptr<MidiStreamSubscription> listenPackets(PacketListener listener) override;

    int clientId() const;

    struct Sequencer;

private:
    explicit AlsaMidiAccess(std::unique_ptr<Sequencer> sequencer);
    void readEvents();

    std::unique_ptr<Sequencer> seq_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
    std::optional<std::string> connected_;
    std::map<std::string, int64_t> portStarts_;  // by address, since the sequencer was opened
    bool reading_ = false;  // readEvents() is handing on what it read
    std::vector<std::weak_ptr<ListenerSlot<NoticeListener>>> noticeListeners_;
    std::vector<std::weak_ptr<ListenerSlot<PacketListener>>> packetListeners_;
};

}  // namespace app::services
