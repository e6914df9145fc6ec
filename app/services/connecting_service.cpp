#include "app/services/connecting_service.h"

#include <QDebug>
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "app/services/clock.h"
#include "app/services/controller.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/native_presenters.h"

namespace app::services {

namespace {

constexpr std::string_view kProbedName = "Digital Keyboard";
constexpr std::string_view kNotInstrument = "Not Instrument";
constexpr double kMinimumFirmware = 1.1;

bool isOf(const model::ConnectableDevice& device, const model::SelectedInstrument& keyboard) {
    return device.modelName == model::info(keyboard.instrument).modelName &&
           device.serialNumber == keyboard.serialNumber;
}

// Counts a piece of work while it lasts, however it ends.
class Counted {
public:
    explicit Counted(int& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int& count_;
};

}  // namespace

std::optional<model::SelectedInstrument> ConnectingService::demoKeptInstrument;

bool checkFirmwareVersion(std::string_view version) {
    double value = 0;
    const char* end = version.data() + version.size();
    const auto [parsed, error] =
        std::from_chars(version.data(), end, value, std::chars_format::fixed);
    return !version.empty() && error == std::errc() && parsed == end && value >= kMinimumFirmware;
}

ConnectingService& connectingService() {
    static ConnectingService service;
    return service;
}

void ConnectingService::setupProvidersForBuild(std::shared_ptr<ConnectingPage> page,
                                               ProviderContainer& container) {
    page_ = std::move(page);
    if (container_ != &container) ++binding_;
    container_ = &container;
    subscriptions_.clear();
    subscriptions_.push_back(
        container.watch(deviceDataProvider, [this](const std::vector<model::DeviceData>& list) {
            deviceListChanged(list);
        }));
    subscriptions_.push_back(container.listen(
        modelNameResponseProvider, [this](const std::string& text) { modelName_ = text; }));
    subscriptions_.push_back(container.listen(
        deviceModelVersionProvider, [this](const std::string& text) { version_ = text; }));
    subscriptions_.push_back(
        container.listen(deviceModelSerialNumberProvider,
                         [this](const std::string& text) { serialNumber_ = text; }));
    setInstalledWaveSizeNotifier(container.notifier(installedWaveSizeProvider));
    subscriptions_.push_back(container.listen(
        deviceConnectedProvider, [this](const bool& connected) { updateConnected(connected); }));
    subscriptions_.push_back(container.listen(usbConnectedProvider, [this](const bool& attached) {
        if (!attached) return;
        detach(automatically(kUsbAttachedWait, &ConnectingService::connectSelectedUSB));
    }));
    subscriptions_.push_back(
        container.listen(connectedInstrumentProvider,
                         [this](const std::optional<model::ConnectedInstrument>& instrument) {
                             if (!instrument) return;
                             lostOnNetwork_ = false;
                             detach(onConnected(*instrument));
                         }));
}

void ConnectingService::releaseContainer(const ProviderContainer& container) {
    if (container_ != &container) return;
    subscriptions_.clear();
    container_ = nullptr;
    ++binding_;
    page_.reset();
    setInstalledWaveSizeNotifier(nullptr);
}

void ConnectingService::setConnecting(bool connecting) {
    if (connecting == connecting_) return;
    connecting_ = connecting;
    if (connecting) ++connectingTurns_;
    // The close goes to the page whose dialog the opening showed, also after a rebinding.
    if (connecting) dialogPage_ = unveiled_ ? nullptr : page_;
    if (dialogPage_) dialogPage_->setConnecting(connecting);
    if (connecting) return;
    dialogPage_ = nullptr;
    for (const auto& waiter : std::exchange(idleWaiters_, {})) waiter.complete();
}

Task<> ConnectingService::whenIdle() {
    if (!connecting_) co_return;
    // Only the list of waiters holds the completer.
    auto waiting = idleWaiters_.emplace_back().task();
    co_await waiting;
}

void ConnectingService::clearModelData() {
    modelName_.clear();
    version_.clear();
    serialNumber_.clear();
    if (!container_) return;
    container_->notifier(modelNameResponseProvider)->set("");
    container_->notifier(deviceModelVersionProvider)->set("");
    container_->notifier(deviceModelSerialNumberProvider)->set("");
}

void ConnectingService::updateConnected(bool connected) {
    if (!connected) {
        knownIdentity_.reset();
        clearModelData();
        return;
    }
    const auto device = midiService()->currentDevice();
    if (const auto known = std::exchange(knownIdentity_, std::nullopt); known && device == known->device) {
        // Asked moments ago: what it answered stands, and the cable is the road again.
        publishIdentity(known->modelName, known->version, known->serialNumber);
        detach(controller().useCable());
        return;
    }
    detach(controller().sendIdentityRequest());
}

void ConnectingService::publishIdentity(const std::string& modelName, const std::string& version,
                                        const std::string& serialNumber) {
    modelName_ = modelName;
    version_ = version;
    serialNumber_ = serialNumber;
    if (!container_) return;
    container_->notifier(modelNameResponseProvider)->set(modelName);
    container_->notifier(deviceModelVersionProvider)->set(version);
    container_->notifier(deviceModelSerialNumberProvider)->set(serialNumber);
}

bool ConnectingService::accepted() const {
    return !modelName_.empty() && modelName_.find(kNotInstrument) == std::string::npos &&
           !version_.empty() && model::checkCompatibleInstrument(modelName_);
}

Task<> ConnectingService::waitForIdentity(int polls, bool versionCounts, bool cable, CancellationToken stop) {
    for (int waits = 0; waits < polls; ++waits) {
        // Only a network session that could not be opened says "Not Instrument": on the cable it
        // is the word of an earlier invitation, arriving late, not this keyboard's answer.
        if (cable && modelName_.find(kNotInstrument) != std::string::npos) clearModelData();
        if (!modelName_.empty() || (versionCounts && !version_.empty())) co_return;
        auto wait = delay(kPoll, stop);
        co_await wait;
    }
}

Task<> ConnectingService::connectToDeviceUSB(model::MidiDevice device) {
    auto connecting = midiService()->connectDevice(std::move(device));
    co_await connecting;
}

Task<> ConnectingService::disconnectToDevice() {
    const auto midi = midiService();
    if (midi->currentDevice()) {
        auto disconnecting = midi->disconnectCurrentDevice();
        co_await disconnecting;
    }
    if (!container_) co_return;
    container_->notifier(usbConnectedProvider)->set(false);
    setConnectedInstrument(std::nullopt);
}

Task<std::optional<model::ConnectableDevice>> ConnectingService::connectProbedUSB(
    model::ConnectableDevice device) {
    if (!device.device.usbDeviceData) co_return std::nullopt;
    const model::MidiDevice probed = *device.device.usbDeviceData;
    if (midiService()->currentDevice()) {
        // One keyboard on the cable at a time.
        auto releasing = disconnectToDevice();
        co_await releasing;
    }
    // What is at the probed port now.
    auto listing = midiService()->refreshMidiDevices();
    co_await listing;
    const auto now = std::find_if(devices_.begin(), devices_.end(), [&](const model::DeviceData& entry) {
        return entry.type == model::ConnectType::usb && entry.usbDeviceData &&
               entry.usbDeviceData->id == probed.id;
    });
    if (now == devices_.end()) co_return std::nullopt;
    const model::DeviceData entry = *now;
    const model::MidiDevice port = *entry.usbDeviceData;
    // The device the probe asked, or one that came anew at the port and that the automatic work
    // has asked since: what it answered stands.
    const auto known = port == probed
                           ? std::optional(KnownIdentity{port, device.modelName, device.version, device.serialNumber})
                           : learnedOf(port);
    if (known) {
        knownIdentity_ = known;
    } else {
        // Its connection notice asks it who it is.
        clearModelData();
    }
    auto connecting = connectToDeviceUSB(port);
    co_await connecting;
    const auto open = midiService()->currentDevice();
    if (open != port) {
        knownIdentity_.reset();
        co_return std::nullopt;
    }
    if (known) {
        publishIdentity(known->modelName, known->version, known->serialNumber);
        co_return model::ConnectableDevice{known->modelName, known->version, known->serialNumber, entry};
    }
    auto answer = waitForIdentity(kUsbPolls, true, true, turnStop_);
    co_await answer;
    if (!accepted() || midiService()->currentDevice() != port) {
        auto releasing = disconnectToDevice();
        co_await releasing;
        co_return std::nullopt;
    }
    learn(port);
    co_return model::ConnectableDevice{modelName_, version_, serialNumber_, entry};
}

void ConnectingService::learn(const model::MidiDevice& device) {
    if (const auto midi = midiService(); learnedIn_.lock() != midi) {
        learned_.clear();
        learnedIn_ = midi;
    }
    std::erase_if(learned_, [&](const KnownIdentity& known) { return known.device.id == device.id; });
    learned_.push_back({device, modelName_, version_, serialNumber_});
}

std::optional<ConnectingService::KnownIdentity> ConnectingService::learnedOf(const model::MidiDevice& device) const {
    if (learnedIn_.lock() != midiService()) return std::nullopt;
    for (const auto& known : learned_) {
        if (known.device == device) return known;
    }
    return std::nullopt;
}

Task<> ConnectingService::disconnectAsked() {
    stopAutomaticWork();
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    turnStop_ = CancellationToken();
    auto disconnecting = disconnectToDevice();
    co_await disconnecting;
}

Task<> ConnectingService::disconnectLostDevice() {
    const auto keyboard = getConnectedInstruments();
    lostOnNetwork_ = keyboard && keyboard->connectType == model::ConnectType::network;
    auto disconnecting = disconnectToDevice();
    co_await disconnecting;
}

void ConnectingService::deviceListChanged(const std::vector<model::DeviceData>& list) {
    const auto before = std::exchange(devices_, list);
    const bool announced = std::any_of(list.begin(), list.end(), [&](const auto& entry) {
        return entry.type == model::ConnectType::network &&
               std::find(before.begin(), before.end(), entry) == before.end();
    });
    if (!lostOnNetwork_ || !announced || connecting_ || getConnectedInstruments()) return;
    // A keyboard that comes back over USB is attached again, which connects it (above).
    detach(automatically(std::chrono::milliseconds(0), &ConnectingService::connectSelectedWIFI));
}

Task<> ConnectingService::scanDevices() {
    midiService()->getMidiDevices();
    co_return;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::searchConnectableInstrumentToUSB() {
    return askedTurn([this] { return probeAndReconnect(true); });
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::searchConnectableInstrumentToWIFI() {
    return askedTurn([this] { return probeAndReconnect(false); });
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::probeAndReconnect(bool usb) {
    covered_ = usb ? Covers::usb : Covers::network;
    foundSelected_.reset();
    const auto before = getConnectedInstruments();
    // The connecting flag stays on until the keyboard connected before is back: it is never
    // shown as neither connected nor connecting.
    auto probing = usb ? probeUSB({}, true) : probeWIFI({}, true);
    auto found = co_await probing;
    // Looking for another keyboard must not lose the one that was connected.
    if (before && !getConnectedInstruments()) {
        auto reconnecting = reconnect(*before, found);
        co_await reconnecting;
    } else if (before && getConnectedInstruments() == before) {
        keepConnected(*before, found, !usb);
    }
    if (const auto selection = selected(); usb && selection && !getConnectedInstruments()) {
        for (const auto& device : found) {
            if (isOf(device, *selection)) foundSelected_ = device;
        }
    }
    setConnecting(false);
    co_return found;
}

void ConnectingService::keepConnected(const model::ConnectedInstrument& keyboard,
                                      const std::vector<model::ConnectableDevice>& found, bool networkProbed) {
    const std::string modelName(model::info(keyboard.instrument).modelName);
    if (keyboard.connectType == model::ConnectType::usb) {
        // A network probe opened sessions with the keyboards it asked: files go over the cable.
        if (networkProbed) detach(controller().useCable());
        publishIdentity(modelName, keyboard.version, keyboard.serialNumber);
        return;
    }
    if (!networkProbed) {
        publishIdentity(modelName, keyboard.version, keyboard.serialNumber);
        return;
    }
    // The session stands with the keyboard asked last: when that is another, the connected one's
    // is opened again, which asks it who it is.
    const model::SelectedInstrument wanted{keyboard.instrument, keyboard.serialNumber};
    std::optional<model::NetworkDeviceData> last;
    for (const auto& entry : devices_) {
        if (entry.type == model::ConnectType::network && entry.networkDeviceData) last = entry.networkDeviceData;
    }
    for (const auto& device : found) {
        if (!isOf(device, wanted) || !device.device.networkDeviceData) continue;
        const auto& network = *device.device.networkDeviceData;
        if (last && last->address == network.address && last->port == network.port) {
            publishIdentity(modelName, keyboard.version, keyboard.serialNumber);
        } else {
            detach(controller().connectionAndSendIdentityRequestWithNetwork(network.address, int32_t(network.port)));
        }
        return;
    }
}

Task<> ConnectingService::reconnect(model::ConnectedInstrument keyboard,
                                    std::vector<model::ConnectableDevice> found) {
    if (keyboard.connectType != model::ConnectType::usb) {
        // Found again on the network, the way the program's start finds it.
        auto connecting = connectSelected();
        co_await connecting;
        co_return;
    }
    const model::SelectedInstrument wanted{keyboard.instrument, keyboard.serialNumber};
    for (const auto& device : found) {
        if (!isOf(device, wanted) || !device.device.usbDeviceData) continue;
        // Listed from its connection: what it reported then stands, it is not asked again.
        knownIdentity_ = KnownIdentity{*device.device.usbDeviceData, device.modelName, device.version,
                                       device.serialNumber};
        auto connecting = connectToDeviceUSB(*device.device.usbDeviceData);
        co_await connecting;
        const auto open = midiService()->currentDevice();
        if (open != device.device.usbDeviceData) {
            knownIdentity_.reset();
            co_return;
        }
        publishIdentity(device.modelName, device.version, device.serialNumber);
        // The same keyboard, back after a moment: what it holds has not changed. The connected
        // keyboard's listener takes the mark at once.
        listsKept_ = keyboard;
        setConnectedInstrument(keyboard);
        listsKept_.reset();
        co_return;
    }
}

void ConnectingService::giveBack(std::optional<model::ConnectedInstrument> keyboard,
                                 std::optional<model::MidiDevice> device) {
    const auto selection = selected();
    if (!keyboard || !selection || keyboard->instrument != selection->instrument ||
        keyboard->serialNumber != selection->serialNumber) {
        resumeAutomaticWork(Covers::nothing);
        return;
    }
    if (keyboard->connectType != model::ConnectType::usb || !device) {
        detach(askedTurn([this] { return connectSelected(); }, Covers::all));
        return;
    }
    detach(askedTurn([this, keyboard = *keyboard, device = *device] { return openAgain(keyboard, device); },
                     Covers::all));
}

Task<bool> ConnectingService::openAgain(model::ConnectedInstrument keyboard, model::MidiDevice device) {
    if (selectedIsConnected()) co_return true;
    if (midiService()->currentDevice()) {
        auto releasing = disconnectToDevice();
        co_await releasing;
    }
    auto listing = midiService()->refreshMidiDevices();
    co_await listing;
    // Still the device it was open at: the same arrival, so what it reported stands.
    const auto there = std::find_if(devices_.begin(), devices_.end(), [&](const model::DeviceData& entry) {
        return entry.type == model::ConnectType::usb && entry.usbDeviceData == device;
    });
    if (there != devices_.end()) {
        const std::string modelName(model::info(keyboard.instrument).modelName);
        auto reopening = reconnect(keyboard, {{modelName, keyboard.version, keyboard.serialNumber, *there}});
        co_await reopening;
        if (selectedIsConnected()) co_return true;
    }
    auto looking = connectSelected();
    co_return co_await looking;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::probeUSB(
    std::optional<model::SelectedInstrument> keep, bool staysConnecting) {
    std::vector<model::ConnectableDevice> result;
    const uint64_t binding = binding_;
    const CancellationToken stop = turnStop_;
    // The keyboard connected now was asked when it was connected: a probe lists it from that,
    // one looking for another keyboard passes it over.
    std::optional<std::pair<model::MidiDevice, model::ConnectedInstrument>> known;
    if (const auto connected = getConnectedInstruments();
        connected && connected->connectType == model::ConnectType::usb &&
        !(keep && connected->instrument == keep->instrument && connected->serialNumber == keep->serialNumber)) {
        if (const auto device = midiService()->currentDevice()) known.emplace(*device, *connected);
    }
    const auto probed = [](const model::DeviceData& entry) {
        return entry.type == model::ConnectType::usb && entry.usbDeviceData &&
               entry.usbDeviceData->name.find(kProbedName) != std::string::npos;
    };
    setConnecting(true);
    if (!known) {
        auto disconnecting = disconnectToDevice();
        co_await disconnecting;
    }
    // After a disconnect the list holds no USB entry until the devices' next answer.
    auto scanning = midiService()->refreshMidiDevices();
    co_await scanning;
    // The list as it stands now: the disconnects below replace it.
    const auto candidates = devices_;
    if (known && (keep || std::any_of(candidates.begin(), candidates.end(), [&](const model::DeviceData& entry) {
            return probed(entry) && *entry.usbDeviceData != known->first;
        }))) {
        // Another keyboard to ask: the cable is free for it, and the connected one is opened
        // again afterwards.
        auto disconnecting = disconnectToDevice();
        co_await disconnecting;
    }
    for (const auto& entry : candidates) {
        if (binding != binding_) break;
        if (!probed(entry)) continue;
        if (known && *entry.usbDeviceData == known->first) {
            const auto& keyboard = known->second;
            if (!keep)
                result.push_back({std::string(model::info(keyboard.instrument).modelName), keyboard.version,
                                  keyboard.serialNumber, entry});
            continue;
        }
        // Work that has been told to make way asks no further keyboard.
        stop.throwIfCancelled();
        clearModelData();
        auto connecting = connectToDeviceUSB(*entry.usbDeviceData);
        co_await connecting;
        auto answer = waitForIdentity(kUsbPolls, true, true, stop);
        co_await answer;
        if (accepted()) {
            learn(*entry.usbDeviceData);
            result.push_back({modelName_, version_, serialNumber_, entry});
            if (keep && isOf(result.back(), *keep)) co_return result;
        }
        // Awaited: a disconnect still on its way when the chosen device is connected again ends
        // after that connection's notice, which then changes no flag and asks for no identity,
        // and the keyboard stays connected without its version.
        auto disconnecting = disconnectToDevice();
        co_await disconnecting;
    }
    clearModelData();
    if (!staysConnecting) setConnecting(false);
    co_return result;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::probeWIFI(
    std::optional<model::SelectedInstrument> keep, bool staysConnecting) {
    std::vector<model::ConnectableDevice> result;
    const uint64_t binding = binding_;
    const CancellationToken stop = turnStop_;
    setConnecting(true);
    const auto candidates = devices_;
    for (const auto& entry : candidates) {
        if (binding != binding_) break;
        if (entry.type != model::ConnectType::network || !entry.networkDeviceData) continue;
        // An invitation is not cut short: work told to make way starts none.
        stop.throwIfCancelled();
        clearModelData();
        const auto& network = *entry.networkDeviceData;
        auto connecting = controller().connectionAndSendIdentityRequestWithNetwork(
            network.address, int32_t(network.port));
        co_await connecting;
        auto answer = waitForIdentity(kNetworkPolls, true, false, stop);
        co_await answer;
        if (accepted()) {
            result.push_back({modelName_, version_, serialNumber_, entry});
            if (keep && isOf(result.back(), *keep)) co_return result;
        }
    }
    clearModelData();
    if (!staysConnecting) setConnecting(false);
    co_return result;
}

std::optional<model::SelectedInstrument> ConnectingService::selected() const {
    if (!container_) return std::nullopt;
    return container_->read(selectedInstrumentProvider);
}

void ConnectingService::setConnectedInstrument(
    std::optional<model::ConnectedInstrument> instrument) {
    if (container_)
        container_->notifier(connectedInstrumentProvider)->setValue(std::move(instrument));
}

void ConnectingService::resetDemoInstrument() {
    if (!demoKeptInstrument || !container_) return;
    container_->notifier(selectedInstrumentProvider)
        ->setValue(std::exchange(demoKeptInstrument, std::nullopt));
}

std::optional<model::ConnectedInstrument> ConnectingService::getConnectedInstruments() const {
    if (!container_) return std::nullopt;
    return container_->read(connectedInstrumentProvider);
}

bool ConnectingService::selectedIsConnected() const {
    const auto keyboard = getConnectedInstruments();
    const auto selection = selected();
    if (!keyboard || !selection || keyboard->instrument != selection->instrument ||
        keyboard->serialNumber != selection->serialNumber) {
        return false;
    }
    // A keyboard on the cable is connected while its MIDI device is open.
    if (keyboard->connectType != model::ConnectType::usb) return true;
    const auto midi = midiService();
    return midi && midi->currentDevice().has_value();
}

bool ConnectingService::stopAutomaticWork() {
    if (automaticWork_ == 0) return false;
    automatic_.cancel();
    automatic_ = CancellationToken();
    return true;
}

void ConnectingService::resumeAutomaticWork(Covers covered) {
    if (covered == Covers::all) return;
    if (holds_ > 0) {
        // Two turns that did different parts leave the whole to do.
        heldResume_ = !heldResume_ || *heldResume_ == covered ? covered : Covers::nothing;
        return;
    }
    if (!selected() || selectedIsConnected()) return;
    const auto rest = covered == Covers::usb       ? &ConnectingService::connectFoundElseWIFI
                      : covered == Covers::network ? &ConnectingService::connectSelectedUSB
                                                   : &ConnectingService::connectSelected;
    detach(automatically(std::chrono::milliseconds(0), rest));
}

std::shared_ptr<void> ConnectingService::holdAutomaticWork() {
    ++holds_;
    return std::shared_ptr<void>(nullptr, [weak = std::weak_ptr<ConnectingService*>(self_)](void*) {
        const auto self = weak.lock();
        if (!self) return;
        ConnectingService& service = **self;
        if (--service.holds_ > 0) return;
        if (const auto resume = std::exchange(service.heldResume_, std::nullopt)) service.resumeAutomaticWork(*resume);
    });
}

Task<bool> ConnectingService::connectFoundElseWIFI() {
    const auto selection = selected();
    const auto found = std::exchange(foundSelected_, std::nullopt);
    if (selection && found && isOf(*found, *selection)) {
        setConnecting(true);
        auto opening = connectProbedUSB(*found);
        const auto open = co_await opening;
        // Another keyboard at its port now is not the selected one.
        if (open && !isOf(*open, *selection)) {
            auto releasing = disconnectToDevice();
            co_await releasing;
        }
        setConnecting(false);
        if (open && isOf(*open, *selection)) {
            setConnectedInstrument(model::ConnectedInstrument{selection->instrument, open->version,
                                                              open->serialNumber, model::ConnectType::usb});
            co_return true;
        }
    }
    auto network = connectSelectedWIFI();
    co_return co_await network;
}

Task<bool> ConnectingService::automatically(std::chrono::milliseconds lead,
                                            Task<bool> (ConnectingService::*connect)()) {
    const uint64_t binding = binding_;
    const CancellationToken stop = automatic_;
    const Counted asked(automaticWork_);
    bool underWay = false;
    try {
        if (lead.count() > 0) {
            auto wait = delay(lead, stop);
            co_await wait;
        }
        auto turn = turns_.acquire(stop);
        auto guard = co_await turn;
        if (binding != binding_) co_return false;
        // Asked again (attached twice, the start's own meanwhile): the keyboard stays as it is.
        if (selectedIsConnected()) co_return true;
        underWay = true;
        turnStop_ = stop;
        // While the user chooses a keyboard on a list page, no dialog stands over its CONNECT:
        // a press there goes first (this work ends at its next wait).
        unveiled_ = holds_ > 0;
        auto connecting = (this->*connect)();
        const bool done = co_await connecting;
        unveiled_ = false;
        co_return done;
    } catch (const Cancelled&) {
        // A turn the user asked for goes first; it asks for this again when it is done.
    } catch (...) {
        // A failed connection (the native side gone, a call without an answer) is over too: the
        // connecting dialog must not stay.
        if (underWay) {
            clearModelData();
            setConnecting(false);
            unveiled_ = false;
        }
        throw;
    }
    if (underWay) {
        clearModelData();
        setConnecting(false);
        unveiled_ = false;
    }
    co_return false;
}

Task<bool> ConnectingService::autoConnectInstrument() {
    return automatically(kAutoConnectLead, &ConnectingService::connectSelected);
}

Task<bool> ConnectingService::connectSelectedInstrument() {
    return askedTurn(
        [this] {
            // The user's own choice of a keyboard ends demo mode; automatic work never does.
            resetDemoInstrument();
            return connectSelected();
        },
        Covers::all);
}

Task<bool> ConnectingService::connectSelected() {
    auto usb = connectSelectedUSB();
    if (co_await usb) co_return true;
    auto network = connectSelectedWIFI();
    co_return co_await network;
}

Task<bool> ConnectingService::connectSelectedUSB() {
    const auto selection = selected();
    if (!selection) co_return false;
    setConnecting(true);
    // The probe ends at the selected keyboard and leaves it connected, asked who it is once.
    auto probing = probeUSB(*selection);
    const auto probed = co_await probing;
    const bool found = !probed.empty() && isOf(probed.back(), *selection) &&
                       midiService()->currentDevice().has_value();
    setConnecting(false);
    if (!found) {
        setConnectedInstrument(std::nullopt);
        co_return false;
    }
    setConnectedInstrument(model::ConnectedInstrument{selection->instrument, probed.back().version,
                                                      probed.back().serialNumber, model::ConnectType::usb});
    co_return true;
}

Task<bool> ConnectingService::connectSelectedWIFI() {
    const auto selection = selected();
    if (!selection) co_return false;
    setConnecting(true);
    auto probing = probeWIFI(*selection);
    const auto probed = co_await probing;
    const bool found = !probed.empty() && isOf(probed.back(), *selection);
    setConnecting(false);
    if (!found) {
        setConnectedInstrument(std::nullopt);
        co_return false;
    }
    setConnectedInstrument(model::ConnectedInstrument{selection->instrument, probed.back().version,
                                                      probed.back().serialNumber,
                                                      model::ConnectType::network});
    co_return true;
}

Task<> ConnectingService::onConnected(model::ConnectedInstrument instrument) {
    if (std::exchange(listsKept_, std::nullopt) == instrument) co_return;
    // Loaded into the view bound now; once that has gone the rest is dropped.
    const uint64_t binding = binding_;
    // A turn of its own, after the one that connected the keyboard: a probe asked meanwhile
    // would let go of the keyboard while its lists load.
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    if (binding != binding_) co_return;
    setConnecting(true);
    const std::string modelName(model::info(instrument.instrument).modelName);
    // The version the keyboard reported when it was probed: the live identity texts are
    // cleared by the probe before the keyboard is connected.
    if (!checkFirmwareVersion(instrument.version)) {
        guard.release();
        setConnecting(false);
        auto wait = delay(kFirmwareAlertWait);
        co_await wait;
        if (page_) page_->showFirmwareAlert();
        co_return;
    }
    const auto bound = [this, binding]() -> ProviderContainer& {
        if (!container_ || binding_ != binding) throw std::runtime_error("its view has gone");
        return *container_;
    };
    try {
        // Each notifier is held through its own load: the container may go meanwhile.
        const auto voiceList = bound().notifier(instVoiceNameListProvider);
        auto voices = voiceList->getInstrumentVoiceNameList(modelName);
        co_await voices;
        const auto styleList = bound().notifier(instStyleNameListProvider);
        auto styles = styleList->getInstrumentStyleNameList(modelName);
        co_await styles;
        const auto padList = bound().notifier(instMultiPadNameListProvider);
        auto pads = padList->getInstrumentMultiPadNameList(modelName);
        co_await pads;
        const auto songList = bound().notifier(instSongNameListProvider);
        auto songs = songList->getInstrumentSongNameList(modelName);
        co_await songs;
        auto waveSize = controller().getTotalWaveSizeWithMsdModeOff();
        co_await waveSize;
        const auto mine = bound().notifier(myKeyboardsListProvider);
        auto adding = mine->addValue(instrument.instrument, instrument.serialNumber);
        co_await adding;
    } catch (const std::exception& error) {
        // The dialog must not stay: the keyboard stays connected without its lists.
        qWarning() << "the connected keyboard's lists were not loaded:" << error.what();
    }
    setConnecting(false);
}

}  // namespace app::services
