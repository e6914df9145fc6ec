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
        detach(launch([this, binding = binding_]() -> Task<> {
            auto wait = delay(kUsbAttachedWait);
            co_await wait;
            auto connecting = inTurn(binding, &ConnectingService::connectSelectedUSB);
            co_await connecting;
        }));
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
    // The close goes to the page whose dialog the opening showed, also after a rebinding.
    if (connecting) dialogPage_ = page_;
    if (dialogPage_) dialogPage_->setConnecting(connecting);
    if (connecting) return;
    dialogPage_ = nullptr;
    for (const auto& waiter : std::exchange(idleWaiters_, {})) waiter.complete();
}

Task<> ConnectingService::whenIdle() {
    if (!connecting_) co_return;
    Completer<void> idle;
    idleWaiters_.push_back(idle);
    auto waiting = idle.task();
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
    if (connected) {
        detach(controller().sendIdentityRequest());
    } else {
        clearModelData();
    }
}

bool ConnectingService::accepted() const {
    return !modelName_.empty() && modelName_.find(kNotInstrument) == std::string::npos &&
           !version_.empty() && model::checkCompatibleInstrument(modelName_);
}

Task<> ConnectingService::waitForIdentity(int polls, bool versionCounts) {
    for (int waits = 0; waits < polls; ++waits) {
        if (!modelName_.empty() || (versionCounts && !version_.empty())) co_return;
        auto wait = delay(kPoll);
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
    detach(inTurn(binding_, &ConnectingService::connectSelectedWIFI));
}

Task<> ConnectingService::scanDevices() {
    midiService()->getMidiDevices();
    co_return;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::searchConnectableInstrumentToUSB() {
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    auto probing = probeUSB();
    co_return co_await probing;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::searchConnectableInstrumentToWIFI() {
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    auto probing = probeWIFI();
    co_return co_await probing;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::probeUSB() {
    std::vector<model::ConnectableDevice> result;
    const uint64_t binding = binding_;
    setConnecting(true);
    auto disconnecting = disconnectToDevice();
    co_await disconnecting;
    auto scanning = scanDevices();
    co_await scanning;
    auto scanWait = delay(kScanWait);
    co_await scanWait;
    // The list as it stands now: the disconnects below replace it.
    const auto candidates = devices_;
    for (const auto& entry : candidates) {
        if (binding != binding_) break;
        if (entry.type != model::ConnectType::usb || !entry.usbDeviceData) continue;
        if (entry.usbDeviceData->name.find(kProbedName) == std::string::npos) continue;
        clearModelData();
        auto connecting = connectToDeviceUSB(*entry.usbDeviceData);
        co_await connecting;
        auto answer = waitForIdentity(kUsbPolls, true);
        co_await answer;
        if (accepted()) result.push_back({modelName_, version_, serialNumber_, entry});
        // Awaited: a disconnect still on its way when the chosen device is connected again ends
        // after that connection's notice, which then changes no flag and asks for no identity,
        // and the keyboard stays connected without its version.
        auto disconnecting = disconnectToDevice();
        co_await disconnecting;
    }
    clearModelData();
    setConnecting(false);
    co_return result;
}

Task<std::vector<model::ConnectableDevice>> ConnectingService::probeWIFI() {
    std::vector<model::ConnectableDevice> result;
    const uint64_t binding = binding_;
    setConnecting(true);
    const auto candidates = devices_;
    for (const auto& entry : candidates) {
        if (binding != binding_) break;
        if (entry.type != model::ConnectType::network || !entry.networkDeviceData) continue;
        clearModelData();
        const auto& network = *entry.networkDeviceData;
        auto connecting = controller().connectionAndSendIdentityRequestWithNetwork(
            network.address, int32_t(network.port));
        co_await connecting;
        auto answer = waitForIdentity(kNetworkPolls, true);
        co_await answer;
        if (accepted()) result.push_back({modelName_, version_, serialNumber_, entry});
    }
    clearModelData();
    setConnecting(false);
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

Task<bool> ConnectingService::inTurn(uint64_t binding, Task<bool> (ConnectingService::*connect)()) {
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    if (binding != binding_) co_return false;
    auto connecting = (this->*connect)();
    co_return co_await connecting;
}

Task<bool> ConnectingService::autoConnectInstrument() {
    const uint64_t binding = binding_;
    auto lead = delay(kAutoConnectLead);
    co_await lead;
    auto connecting = inTurn(binding, &ConnectingService::connectSelected);
    co_return co_await connecting;
}

Task<bool> ConnectingService::connectSelected() {
    auto usb = connectSelectedUSB();
    if (co_await usb) co_return true;
    auto network = connectSelectedWIFI();
    co_return co_await network;
}

Task<bool> ConnectingService::connectSelectedUSB() {
    resetDemoInstrument();
    const auto selection = selected();
    if (!selection) co_return false;
    setConnecting(true);
    auto probing = probeUSB();
    const auto probed = co_await probing;
    const std::string_view wanted = model::info(selection->instrument).modelName;
    for (const auto& device : probed) {
        if (device.modelName != wanted || device.serialNumber != selection->serialNumber) continue;
        auto connecting = connectToDeviceUSB(*device.device.usbDeviceData);
        co_await connecting;
        setConnecting(false);
        setConnectedInstrument(model::ConnectedInstrument{
            selection->instrument, device.version, device.serialNumber, model::ConnectType::usb});
        co_return true;
    }
    setConnecting(false);
    setConnectedInstrument(std::nullopt);
    co_return false;
}

Task<bool> ConnectingService::connectSelectedWIFI() {
    resetDemoInstrument();
    const auto selection = selected();
    if (!selection) co_return false;
    setConnecting(true);
    auto probing = probeWIFI();
    const auto probed = co_await probing;
    const std::string_view wanted = model::info(selection->instrument).modelName;
    for (const auto& device : probed) {
        if (device.modelName != wanted || device.serialNumber != selection->serialNumber) continue;
        const auto& network = *device.device.networkDeviceData;
        auto connecting = controller().connectionAndSendIdentityRequestWithNetwork(
            network.address, int32_t(network.port));
        co_await connecting;
        auto answer = waitForIdentity(kNetworkPolls, false);
        co_await answer;
        if (modelName_.empty()) continue;
        setConnecting(false);
        setConnectedInstrument(model::ConnectedInstrument{selection->instrument, device.version,
                                                          device.serialNumber,
                                                          model::ConnectType::network});
        co_return true;
    }
    setConnecting(false);
    setConnectedInstrument(std::nullopt);
    co_return false;
}

Task<> ConnectingService::onConnected(model::ConnectedInstrument instrument) {
    // A turn of its own, after the one that connected the keyboard: a probe asked meanwhile
    // would let go of the keyboard while its lists load.
    auto turn = turns_.acquire();
    auto guard = co_await turn;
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
    auto wait = delay(kListsWait);
    co_await wait;
    // Each step loads into the container bound when the lists began; once it has gone the rest
    // is dropped.
    auto* const container = container_;
    const auto bound = [this, container]() -> ProviderContainer& {
        if (!container || container_ != container) throw std::runtime_error("its view has gone");
        return *container;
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
