#pragma once

// The App's side of USB MIDI: lists the platform's MIDI devices into the device list, connects
// and disconnects one, sends what the native core asks to send, passes every received packet to
// the native core (Controller::receiveMidiMessage) and turns the platform's set-up change notices
// into the connection flags. One for the process (midiService()); UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/midi_device_access.h"
#include "app/services/send_midi_controller.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// What a set-up change notice asks for.
enum class SetupAction { none, found, connected, lost, appeared, disappeared };

// The notice's action: the five texts by equality, then the numbered form
// "MIDINotificationMessageID(rawValue: N..." whose character at index 36 is "2" (found) or "3"
// (lost); anything else is none.
SetupAction setupActionOf(std::string_view notice);

class MidiService : public MidiSender {
public:
    // Subscribes to the set-up changes first, then to the received packets. `access` may be
    // nullptr (no MIDI on this machine): then nothing is ever listed.
    explicit MidiService(std::shared_ptr<MidiDeviceAccess> access);
    ~MidiService() override;

    // The container whose device list and flags this service writes, until it goes.
    void bind(ProviderContainer& container) {
        container_ = &container;
        containerAlive_ = container.lifetime();
    }

    // Asks for the devices and returns at once; a non-empty answer replaces the USB entries.
    void getMidiDevices();
    // The same, completing once the answer is in the device list.
    Task<> refreshMidiDevices();
    // Removes every USB entry, then appends one per device, in order.
    void updateDeviceList(const std::vector<model::MidiDevice>& devices);
    // A failure is swallowed and leaves the current device as it was.
    Task<> connectDevice(model::MidiDevice device);
    Task<> disconnectDevice(std::optional<model::MidiDevice> device);
    Task<> disconnectCurrentDevice();
    // 1 without a connected device; otherwise hands the bytes over and 0.
    int sendMidiMessage(std::vector<uint8_t> bytes) override;
    // Cancels the set-up change subscription, then the packet subscription.
    Task<> clean();

    void handleSetupChange(const std::string& notice);
    const std::optional<model::MidiDevice>& currentDevice() const { return currentDevice_; }

private:
    template <class N>
    std::shared_ptr<N> notifier(const Provider<N>& provider) const;

    std::shared_ptr<MidiDeviceAccess> access_;
    std::shared_ptr<MidiStreamSubscription> setupChanges_;
    std::shared_ptr<MidiStreamSubscription> packets_;
    std::optional<model::MidiDevice> currentDevice_;
    ProviderContainer* container_ = nullptr;
    std::weak_ptr<const void> containerAlive_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The process's MIDI service: made on first use with the platform's back end unless one was set.
std::shared_ptr<MidiService> midiService();
// Replaces it (tests); nullptr makes the next midiService() make a new one.
void setMidiService(std::shared_ptr<MidiService> service);

}  // namespace app::services
