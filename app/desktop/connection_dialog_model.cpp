#include "app/desktop/connection_dialog_model.h"

#include <QDebug>
#include <algorithm>

#include "app/services/clock.h"
#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/network_service.h"
#include "app/services/native_presenters.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace std::chrono_literals;
using services::Task;

std::chrono::milliseconds identityLimit(ConnectionRoad road) {
    const auto polls = road == ConnectionRoad::usb ? services::ConnectingService::kUsbPolls
                                                   : services::ConnectingService::kNetworkPolls;
    return polls * services::ConnectingService::kPoll;
}

// Not a coroutine: the answer's completer is held only by what can still give the answer (the
// two listeners while they last, and the time-out), so once none of them can, the wait fails
// with TaskAbandoned instead of lasting for ever.
Task<bool> waitForIdentity(services::ProviderContainer& container, std::string modelName,
                           std::string serialNumber, std::chrono::milliseconds limit) {
    services::Completer<bool> answered;
    const services::CancellationToken stop;
    auto check = [&container, modelName, serialNumber, answered, stop](const std::string&) {
        if (container.read(services::modelNameResponseProvider) == modelName &&
            container.read(services::deviceModelSerialNumberProvider) == serialNumber) {
            answered.complete(true);
            stop.cancel();
        }
    };
    auto listening = std::make_shared<std::pair<services::Subscription, services::Subscription>>(
        container.listen(services::modelNameResponseProvider, check),
        container.listen(services::deviceModelSerialNumberProvider, check));
    services::detach(services::launch([answered, limit, stop, listening]() -> Task<> {
        try {
            auto wait = services::delay(limit, stop);
            co_await wait;
            answered.complete(false);
        } catch (const services::Cancelled&) {  // answered
        } catch (const services::TaskAbandoned&) {  // the clock went: the answer fails with it
        }
    }));
    return answered.task();
}

namespace {

// Until the connecting dialog has gone from the window: the flag off, the dialog's closing
// second passed, and no new connecting turn begun meanwhile.
Task<> connectingDialogGone(services::ConnectingService& service) {
    uint64_t turns = 0;
    do {
        auto idle = service.whenIdle();
        co_await idle;
        // A turn that began and ended within the closing second has a close of its own to come.
        turns = service.connectingTurns();
        auto closing = services::delay(widgets::ConnectingDialogOwner::kCloseDelay);
        co_await closing;
    } while (service.connecting() || service.connectingTurns() != turns);
}

// CONNECT's work inside its turn: the keyboard it set as the connected one, or none.
Task<std::optional<model::ConnectedInstrument>> connectChosen(services::ProviderContainer& container,
                                                              services::ConnectingService& service,
                                                              ConnectionRoad road, model::ConnectableDevice device,
                                                              model::Instruments instrument) {
    const auto alive = container.lifetime();
    const auto type = road == ConnectionRoad::usb ? model::ConnectType::usb : model::ConnectType::network;
    const auto select = [&](model::Instruments keyboard, const std::string& serialNumber) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{keyboard, serialNumber});
        services::detach(
            container.notifier(services::myKeyboardsListProvider)->addValue(keyboard, serialNumber));
    };
    if (road == ConnectionRoad::usb) {
        const auto current = services::midiService()->currentDevice();
        const auto connected = container.read(services::connectedInstrumentProvider);
        if (current && current == device.device.usbDeviceData && connected &&
            connected->instrument == instrument && connected->serialNumber == device.serialNumber &&
            connected->connectType == type) {
            // Connected already: nothing to open, and its lists stand.
            select(instrument, device.serialNumber);
            co_return connected;
        }
        // The keyboard the probe asked keeps its answer; one swapped in at its port since says
        // who it is.
        auto opening = service.connectProbedUSB(device);
        const auto opened = co_await opening;
        if (alive.expired()) co_return std::nullopt;
        const auto own = opened ? model::getInstrument(opened->modelName) : std::nullopt;
        // Gone since it opened (its departure has been heard): nothing to connect.
        const bool open = opened && services::midiService()->currentDevice() == opened->device.usbDeviceData;
        if (!own || !open) {
            // Nothing answered as the chosen keyboard: the selection stays as it was.
            qInfo() << "the chosen keyboard's MIDI device did not open, or what answered is no "
                       "keyboard of ours; not connected";
            co_return std::nullopt;
        }
        select(*own, opened->serialNumber);
        const model::ConnectedInstrument keyboard{*own, opened->version, opened->serialNumber, type};
        container.notifier(services::connectedInstrumentProvider)->setValue(keyboard);
        co_return keyboard;
    }

    // Only what the keyboard reports from now on counts as its answer.
    container.notifier(services::modelNameResponseProvider)->set("");
    container.notifier(services::deviceModelVersionProvider)->set("");
    container.notifier(services::deviceModelSerialNumberProvider)->set("");
    auto identity = waitForIdentity(container, device.modelName, device.serialNumber, identityLimit(road));
    const auto& network = *device.device.networkDeviceData;
    services::detach(services::controller().connectionAndSendIdentityRequestWithNetwork(
        network.address, static_cast<int32_t>(network.port)));
    select(instrument, device.serialNumber);

    const bool identified = co_await identity;
    if (!identified) {
        qInfo() << "the chosen keyboard did not report itself in time; not connected";
        co_return std::nullopt;
    }
    if (alive.expired()) co_return std::nullopt;
    const model::ConnectedInstrument keyboard{instrument, device.version, device.serialNumber, type};
    container.notifier(services::connectedInstrumentProvider)->setValue(keyboard);
    co_return keyboard;
}

}  // namespace

std::shared_ptr<ConnectionSelectModel> ConnectionSelectModel::create(
    ConnectionRoad road, services::ProviderContainer& container, services::ConnectingService& service,
    std::function<void()> changed) {
    return std::shared_ptr<ConnectionSelectModel>(
        new ConnectionSelectModel(road, container, service, std::move(changed)));
}

Task<> ConnectionSelectModel::probe() {
    const std::weak_ptr<ConnectionSelectModel> alive = weak_from_this();
    auto& service = service_;
    const bool usb = road_ == ConnectionRoad::usb;
    probing_ = true;
    connectedAtProbe_ = container_.read(services::connectedInstrumentProvider);
    const auto midi = services::midiService();
    deviceAtProbe_ = midi ? midi->currentDevice() : std::nullopt;
    // The user chooses a keyboard on this page: the automatic connection the probe stops waits.
    if (!hold_) hold_ = service.holdAutomaticWork();
    // The keyboard connected before is connected again by the probe's own turn.
    auto probing = usb ? service.searchConnectableInstrumentToUSB()
                       : service.searchConnectableInstrumentToWIFI();
    auto found = co_await probing;
    // The rows show once the connecting dialog has gone, not under its spinner.
    auto gone = connectingDialogGone(service);
    co_await gone;
    const auto self = alive.lock();
    if (!self) co_return;
    found_ = std::move(found);
    chosen_.reset();
    probing_ = false;
    if (changed_) changed_();
}

bool ConnectionSelectModel::discoveryUnavailable() const {
    return road_ == ConnectionRoad::wifi && !probing_ && found_.empty() &&
           services::netWorkService()->unavailable();
}

void ConnectionSelectModel::choose(std::size_t row) {
    if (row >= found_.size()) return;
    chosen_ = row;
    if (changed_) changed_();
}

Task<bool> ConnectionSelectModel::connect() {
    if (!chosen_) co_return false;
    const model::ConnectableDevice device = found_[*chosen_];
    // The probe lists supported model names only.
    const auto instrument = model::getInstrument(device.modelName);
    if (!instrument) co_return false;
    auto& service = service_;
    auto& container = container_;
    const auto alive = container.lifetime();
    // What the user had before: a CONNECT that fails gives it back.
    Had had = Had::now(container);
    if (!had.connected) {
        had.connected = connectedAtProbe_;
        had.device = deviceAtProbe_;
    }
    // A turn of its own: an attached notice meanwhile must not probe the keyboard away.
    // It ends the automatic connection: the user has chosen the keyboard.
    auto connecting = service.askedTurn(
        [&container, &service, road = road_, device, instrument = *instrument] {
            return connectChosen(container, service, road, device, instrument);
        },
        services::ConnectingService::Covers::all);
    const auto keyboard = co_await connecting;
    if (alive.expired()) co_return false;
    if (!keyboard) {
        had.giveBack(container, service);
        co_return false;
    }
    // The connection brings up the connecting dialog while the keyboard's lists load: the answer
    // comes once it has gone, so the check mark and DONE are not left under its spinner.
    auto gone = connectingDialogGone(service);
    co_await gone;
    if (alive.expired()) co_return false;
    // Connected is what the state says now: a keyboard that went meanwhile (during its lists,
    // say) is not reported as connected.
    const bool connected = container.read(services::connectedInstrumentProvider) == keyboard &&
                           (keyboard->connectType != model::ConnectType::usb ||
                            services::midiService()->currentDevice().has_value());
    if (!connected) had.giveBack(container, service);
    co_return connected;
}

ConnectionSelectModel::Had ConnectionSelectModel::Had::now(services::ProviderContainer& container) {
    Had had;
    had.selection = container.read(services::selectedInstrumentProvider);
    had.stored = had.selection ? had.selection : services::ConnectingService::demoKeptInstrument;
    for (const auto& entry : container.read(services::myKeyboardsListProvider))
        had.mine.push_back({entry->instrument, entry->serialNumber});
    had.connected = container.read(services::connectedInstrumentProvider);
    const auto midi = services::midiService();
    had.device = midi ? midi->currentDevice() : std::nullopt;
    return had;
}

void ConnectionSelectModel::Had::giveBack(services::ProviderContainer& container,
                                          services::ConnectingService& service) const {
    // A failed attempt at another keyboard must not cost the user the one they had.
    if (container.read(services::selectedInstrumentProvider) != selection)
        container.notifier(services::selectedInstrumentProvider)->putBack(selection, stored);
    const auto mineNow = container.read(services::myKeyboardsListProvider);
    for (const auto& entry : mineNow) {
        const model::SelectedInstrument keyboard{entry->instrument, entry->serialNumber};
        if (std::find(mine.begin(), mine.end(), keyboard) == mine.end())
            services::detach(container.notifier(services::myKeyboardsListProvider)
                                 ->removeValue(keyboard.instrument, keyboard.serialNumber));
    }
    service.giveBack(connected, device);
}

std::shared_ptr<WifiConnectingPhases> WifiConnectingPhases::create(std::function<void()> changed) {
    return std::shared_ptr<WifiConnectingPhases>(new WifiConnectingPhases(std::move(changed)));
}

WifiConnectingPhases::~WifiConnectingPhases() { token_.cancel(); }

std::chrono::milliseconds WifiConnectingPhases::length(Phase phase) {
    switch (phase) {
        case Phase::start:
            return 980ms;
        case Phase::loop:
            return 3000ms;
        case Phase::end:
            return 1800ms;
        case Phase::complete:
            break;
    }
    return 0ms;
}

void WifiConnectingPhases::animationLoaded(Phase phase) {
    if (phase != phase_ || phase == Phase::complete || timed_ == phase || token_.isCancelled())
        return;
    timed_ = phase;
    const std::weak_ptr<WifiConnectingPhases> alive = weak_from_this();
    services::detach(services::launch([alive, phase, token = token_]() -> Task<> {
        try {
            auto wait = services::delay(length(phase), token);
            co_await wait;
        } catch (const services::Cancelled&) {
            co_return;
        }
        const auto self = alive.lock();
        if (!self || self->phase_ != phase) co_return;
        self->phase_ = static_cast<Phase>(static_cast<int>(phase) + 1);
        if (self->changed_) self->changed_();
    }));
}

void WifiConnectingPhases::close() { token_.cancel(); }

WifiDoneState wifiDoneState(WifiConnectingPhases::Phase phase, std::optional<bool> connected) {
    if (phase != WifiConnectingPhases::Phase::complete || !connected) return WifiDoneState::waiting;
    return *connected ? WifiDoneState::done : WifiDoneState::failed;
}

}  // namespace app::desktop
