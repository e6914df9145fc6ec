#pragma once

// The platform's MIDI devices as the MIDI service uses them: list them, connect and disconnect
// one, send bytes to one by its id, and two streams, the set-up change notices (as texts) and the
// packets received from the connected device. Two back ends implement it on Linux: the ALSA
// sequencer (alsa_midi_access.h) and the keyboard simulator's local MIDI sockets
// (midi_socket_access.h). Everything is called and delivered on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/task.h"

namespace app::services {

// The set-up change notices every back end speaks.
inline constexpr char kDeviceFound[] = "deviceFound";
inline constexpr char kDeviceConnected[] = "deviceConnected";
inline constexpr char kDeviceLost[] = "deviceLost";
inline constexpr char kDeviceAppeared[] = "deviceAppeared";
inline constexpr char kDeviceDisappeared[] = "deviceDisappeared";

// One listener on a platform stream; cancel() ends it (later calls do nothing).
class MidiStreamSubscription {
public:
    virtual ~MidiStreamSubscription() = default;
    virtual Task<> cancel() = 0;
};

class MidiDeviceAccess {
public:
    using NoticeListener = std::function<void(std::string notice)>;
    using PacketListener = std::function<void(std::vector<uint8_t> packet)>;

    virtual ~MidiDeviceAccess() = default;

    // The devices offered now; nothing when the platform cannot say.
    virtual Task<std::optional<std::vector<model::MidiDevice>>> devices() = 0;
    // Opens the device; fails when it cannot be opened. Its "deviceConnected" notice comes on a
    // later turn of the event loop than the completion.
    virtual Task<> connect(model::MidiDevice device) = 0;
    virtual Task<> disconnect(model::MidiDevice device) = 0;
    // Hands the bytes to the open device of that id without waiting; dropped when none is open.
    virtual void send(const std::string& deviceId, std::vector<uint8_t> bytes) = 0;
    // nullptr when the platform offers no such stream.
    virtual std::shared_ptr<MidiStreamSubscription> listenSetupChanges(NoticeListener listener) = 0;
    virtual std::shared_ptr<MidiStreamSubscription> listenPackets(PacketListener listener) = 0;
};

// A subscription that ends by dropping its listener: what back ends with in-process streams use.
template <class Listener>
class ListenerSlot : public MidiStreamSubscription {
public:
    explicit ListenerSlot(Listener listener) : listener_(std::move(listener)) {}
    Task<> cancel() override {
        listener_ = nullptr;
        co_return;
    }
    template <class... Args>
    void operator()(Args&&... args) const {
        if (listener_) listener_(std::forward<Args>(args)...);
    }

private:
    Listener listener_;
};

// The back end the program uses: the simulator's sockets when the setting "midi_sockets" names
// their folder, else the ALSA sequencer; nullptr when neither can be opened.
std::shared_ptr<MidiDeviceAccess> makePlatformMidiAccess();

}  // namespace app::services
