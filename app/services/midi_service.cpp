/*
 * Connects the platform's MIDI devices with the App's state. Set-up notices arrive from the access
 * object, are mapped to an action and then refresh the device list, set the connection flags or
 * close the current device; received packets go straight to the controller. Connecting sets the
 * current device, which sending needs and disconnecting clears. The notifiers are reached through
 * the bound container, and without one the state updates are skipped. Coroutines that use the
 * service after a wait check a shared flag first, as it may have been destroyed meanwhile.
 */
#include "app/services/midi_service.h"

#include <QDebug>

#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"

namespace app::services {

namespace {

constexpr std::string_view kNumberedPrefix = "MIDINotificationMessageID(rawValue: ";

struct NamedAction {
    std::string_view notice;
    SetupAction action;
};

constexpr NamedAction kNamedActions[] = {
    {kDeviceFound, SetupAction::found},
    {kDeviceConnected, SetupAction::connected},
    {kDeviceLost, SetupAction::lost},
    {kDeviceAppeared, SetupAction::appeared},
    {kDeviceDisappeared, SetupAction::disappeared},
};

std::shared_ptr<MidiService>& processMidiService() {
    static std::shared_ptr<MidiService> service;
    return service;
}

}  // namespace

// Named notices are matched whole; otherwise the numbered form is tried, and anything else gives
// none.
SetupAction setupActionOf(std::string_view notice) {
    for (const auto& named : kNamedActions) {
        if (notice == named.notice) return named.action;
    }
    if (notice.find(kNumberedPrefix) == std::string_view::npos) return SetupAction::none;
    // The prefix has 36 characters, so in "MIDINotificationMessageID(rawValue: 2)" index 36 holds
    // the '2', which gives found. A notice that ends with the prefix has no digit there and gives
    // none.
    const size_t digit = kNumberedPrefix.size();
    if (notice.size() <= digit) return SetupAction::none;
    if (notice[digit] == '2') return SetupAction::found;
    if (notice[digit] == '3') return SetupAction::lost;
    return SetupAction::none;
}

// Without an access object nothing is subscribed, and listing and connecting return at once.
MidiService::MidiService(std::shared_ptr<MidiDeviceAccess> access) : access_(std::move(access)) {
    if (!access_) return;
    setupChanges_ =
        access_->listenSetupChanges([this](std::string notice) { handleSetupChange(notice); });
    packets_ = access_->listenPackets([](std::vector<uint8_t> packet) {
        try {
            detach(controller().receiveMidiMessage(std::move(packet)));
        } catch (const std::logic_error&) {
            // No channel client bound: nobody to hand the packet to.
        }
    });
}

MidiService::~MidiService() {
    *alive_ = false;
}

template <class N>
std::shared_ptr<N> MidiService::notifier(const Provider<N>& provider) const {
    // The expiry check must come before the pointer is used, since the container may be gone
    // before the service. Callers take nullptr as nothing to update.
    if (!container_ || containerAlive_.expired()) return nullptr;
    return container_->notifier(provider);
}

// GCC 12 at -O2 takes the destruction of the empty keyboard value below for a read of
// uninitialised strings (a known false positive of std::optional).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Both found and appeared list the devices again, but only found marks USB as attached. Likewise
// lost and disappeared both close the current device, but only lost clears the USB flag and the
// connected keyboard.
void MidiService::handleSetupChange(const std::string& notice) {
    const auto usbAttached = notifier(usbConnectedProvider);
    switch (setupActionOf(notice)) {
        case SetupAction::found:
            getMidiDevices();
            if (usbAttached) usbAttached->set(true);
            break;
        case SetupAction::connected:
            if (auto connected = notifier(deviceConnectedProvider)) connected->set(true);
            break;
        case SetupAction::lost:
            detach(disconnectDevice(currentDevice_));
            if (usbAttached) usbAttached->set(false);
            if (auto instrument = notifier(connectedInstrumentProvider))
                instrument->setValue(std::nullopt);
            break;
        case SetupAction::appeared:
            getMidiDevices();
            break;
        case SetupAction::disappeared:
            detach(disconnectDevice(currentDevice_));
            break;
        case SetupAction::none:
            break;
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void MidiService::getMidiDevices() { detach(refreshMidiDevices()); }

Task<> MidiService::refreshMidiDevices() {
    if (!access_) co_return;
    // Copied into the coroutine's frame, because after the wait the member itself may no longer
    // exist.
    const auto alive = alive_;
    auto asking = access_->devices();
    const auto devices = co_await asking;
    // An empty or missing answer leaves the old list standing; USB entries are cleared by
    // disconnectDevice instead.
    if (*alive && devices && !devices->empty()) updateDeviceList(*devices);
}

void MidiService::updateDeviceList(const std::vector<model::MidiDevice>& devices) {
    const auto list = notifier(deviceDataProvider);
    if (!list) return;
    // Only USB entries are replaced. With network entry A and USB entry B in the list, devices C
    // and D give A, C, D; an empty vector leaves just A.
    list->remove(model::ConnectType::usb);
    QStringList names;
    for (const auto& device : devices) names << QString::fromStdString(device.name);
    if (!names.isEmpty()) qInfo().noquote() << "MIDI devices:" << names.join(QStringLiteral(", "));
    for (const auto& device : devices) {
        model::DeviceData entry;
        entry.usbDeviceData = device;
        entry.type = model::ConnectType::usb;
        list->add(std::move(entry));
    }
}

Task<> MidiService::connectDevice(model::MidiDevice device) {
    if (!access_) co_return;
    const auto alive = alive_;
    try {
        auto connecting = access_->connect(device);
        co_await connecting;
        // Set only once the connection has succeeded, so a failed attempt is logged and leaves the
        // former current device in place. The connected flag is not touched here: it follows the
        // "deviceConnected" notice.
        if (*alive) currentDevice_ = device;
    } catch (const std::exception& error) {
        qInfo() << "MIDI device" << device.name.c_str() << "not connected:" << error.what();
    }
}

Task<> MidiService::disconnectDevice(std::optional<model::MidiDevice> device) {
    const auto alive = alive_;
    if (device && access_) {
        auto disconnecting = access_->disconnect(*device);
        try {
            // A failure is only logged, so that the state below is cleared even when the platform
            // could not close the device.
            co_await disconnecting;
        } catch (const std::exception& error) {
            qInfo() << "MIDI device" << device->name.c_str() << "not disconnected:" << error.what();
        }
        // Needed only after the wait: everything below uses members of the service.
        if (!*alive) co_return;
    }
    if (device) {
        try {
            detach(controller().midiDeviceClosed());
        } catch (const std::logic_error&) {
            // No channel client bound: no native side waits on the cable.
        }
    }
    // From here on the steps run without a device as well, so a repeated disconnect still leaves
    // the flag false and no USB entries listed.
    if (auto connected = notifier(deviceConnectedProvider)) connected->set(false);
    currentDevice_.reset();
    updateDeviceList({});
}

Task<> MidiService::disconnectCurrentDevice() {
    auto disconnecting = disconnectDevice(currentDevice_);
    co_await disconnecting;
}

int MidiService::sendMidiMessage(std::vector<uint8_t> bytes) {
    // A current device exists only after access_ has connected one, so access_ needs no null check
    // of its own below.
    if (!currentDevice_) return SendMidiController::kNoDevice;
    access_->send(currentDevice_->id, std::move(bytes));
    return SendMidiController::kSent;
}

Task<> MidiService::clean() {
    // The subscription is taken out of the member before the wait, so a second call finds nullptr
    // and does nothing. Only the constructor subscribes, so a cleaned service receives no further
    // notices or packets.
    if (auto subscription = std::exchange(setupChanges_, nullptr)) {
        auto cancelling = subscription->cancel();
        co_await cancelling;
    }
    if (auto subscription = std::exchange(packets_, nullptr)) {
        auto cancelling = subscription->cancel();
        co_await cancelling;
    }
}

std::shared_ptr<MidiService> midiService() {
    auto& service = processMidiService();
    // Built on first use: a service set beforehand keeps the platform's back end from being
    // opened, and after setting nullptr the next call builds a new one.
    if (!service) service = std::make_shared<MidiService>(makePlatformMidiAccess());
    return service;
}

void setMidiService(std::shared_ptr<MidiService> service) {
    processMidiService() = std::move(service);
}

}  // namespace app::services
