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

// Several back ends offered as one: the devices of all of them in their order, each device's
// calls going to the back end that listed it, and the notices and packets of all of them.
class CombinedMidiAccess : public MidiDeviceAccess {
public:
    // Parts that are nullptr (a back end that could not be opened) are left out.
    explicit CombinedMidiAccess(std::vector<std::shared_ptr<MidiDeviceAccess>> parts);

    // Nothing only when no part can say.
    Task<std::optional<std::vector<model::MidiDevice>>> devices() override;
    // Fails for a device that no part lists.
    Task<> connect(model::MidiDevice device) override;
    Task<> disconnect(model::MidiDevice device) override;
    void send(const std::string& deviceId, std::vector<uint8_t> bytes) override;
    // nullptr when no part offers the stream.
    std::shared_ptr<MidiStreamSubscription> listenSetupChanges(NoticeListener listener) override;
    std::shared_ptr<MidiStreamSubscription> listenPackets(PacketListener listener) override;

    std::size_t partCount() const { return parts_.size(); }

private:
    // The part that listed the device last, asking them all again when none has.
    Task<std::shared_ptr<MidiDeviceAccess>> ownerOf(std::string deviceId);

    std::vector<std::shared_ptr<MidiDeviceAccess>> parts_;
    std::vector<std::pair<std::string, std::shared_ptr<MidiDeviceAccess>>> owners_;
};

// The back end the program uses: the ALSA sequencer, and beside it the simulator's sockets when
// the setting "midi_sockets" names their folder (a real keyboard still shows in such a run);
// nullptr when nothing can be opened.
std::shared_ptr<MidiDeviceAccess> makePlatformMidiAccess();

}  // namespace app::services
