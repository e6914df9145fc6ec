#pragma once

// Finds the user's keyboard and connects it: probes each USB and network candidate with the
// identity exchange the native core runs, keeps what the keyboard reports (model name, firmware
// version, serial number), reconnects the selected keyboard on its own, checks the firmware, and
// loads what is installed once a keyboard is connected. It is bound to the page built last, where
// its connecting dialog and firmware alert appear. One for the process; UI thread only. Every
// wait is on the services' clock.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/async_lock.h"
#include "app/services/cancellation.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

class MidiService;

// Where the service's dialogs appear: the page that bound it.
class ConnectingPage {
public:
    virtual ~ConnectingPage() = default;
    // Turning on shows the connecting dialog at the next turn of the event loop; turning off
    // closes the dialog that turn opened, one second later. Called only with a change.
    virtual void setConnecting(bool connecting) = 0;
    // The alert that the keyboard's firmware does not support the App.
    virtual void showFirmwareAlert() = 0;
};

// True when the whole text is a decimal number of at least 1.1 ("1.10" is 1.1); read without the
// process locale.
bool checkFirmwareVersion(std::string_view version);

class ConnectingService {
public:
    static constexpr std::chrono::milliseconds kPoll{100};
    static constexpr int kUsbPolls = 40;
    static constexpr int kNetworkPolls = 101;
    static constexpr std::chrono::seconds kAutoConnectLead{1};
    static constexpr std::chrono::milliseconds kUsbAttachedWait{200};
    static constexpr std::chrono::milliseconds kFirmwareAlertWait{1200};

    // Binds the service to `page` and `container` and installs its listeners (again on every
    // build of the page; the listeners of the last binding make way).
    void setupProvidersForBuild(std::shared_ptr<ConnectingPage> page, ProviderContainer& container);
    // The bound container is going: the binding goes with it, and work still under way (a
    // reconnection waiting its lead, lists loading) finds no selection and loads nothing.
    void releaseContainer(const ProviderContainer& container);

    // The selected keyboard, after the start's lead, as automatic work: a turn asked by the user
    // meanwhile goes first.
    Task<bool> autoConnectInstrument();
    // The selected keyboard now, as a turn the user asked for (a switch to another keyboard).
    Task<bool> connectSelectedInstrument();
    // The probes the user asks for. Each goes before automatic work still waiting or under way
    // (which ends at its next wait or before it asks its next keyboard, and is asked again
    // afterwards), and connects the keyboard that
    // was connected before again, in the same turn, when the probe found it.
    Task<std::vector<model::ConnectableDevice>> searchConnectableInstrumentToUSB();
    Task<std::vector<model::ConnectableDevice>> searchConnectableInstrumentToWIFI();
    // `work` (a callable returning a Task) as a turn the user asked for: no probe, reconnection
    // or list loading runs meanwhile, and automatic work makes way as for a probe.
    // What a turn the user asked for does of the automatic connection it stops: what it has
    // done is not done again after it.
    enum class Covers { nothing, usb, network, all };
    template <class F>
    auto askedTurn(F work, Covers covers = Covers::nothing) -> std::invoke_result_t<F&>;
    // While a hold lives (a connection dialog's list page), automatic work a turn of the user
    // stopped is not asked again: the user is choosing a keyboard. It is once the last goes.
    std::shared_ptr<void> holdAutomaticWork();
    Task<> connectToDeviceUSB(model::MidiDevice device);
    // CONNECT of a keyboard the USB probe has identified: the device now at its port is opened
    // (the one open now let go first). While that is the device the probe asked (it has not left
    // the list since), the identity the probe took stands and the keyboard is not asked again; a
    // device that has come anew at the port (the keyboard unplugged and back, another plugged in)
    // is asked who it is. The identity it stands with once open; nothing when no device opened or
    // what answered is no keyboard of ours. To be run inside a turn (askedTurn).
    Task<std::optional<model::ConnectableDevice>> connectProbedUSB(model::ConnectableDevice device);
    // After a CONNECT that failed, its selection put back: the keyboard connected before it
    // (`keyboard`, open at `device`) is opened again at once, as a turn the user asked for, when
    // it is still the selection; it is not asked again and its lists stand while the same device
    // is still at its port, and it is looked for as the automatic connection does otherwise.
    // Without one, the automatic connection is asked again for the selection.
    void giveBack(std::optional<model::ConnectedInstrument> keyboard, std::optional<model::MidiDevice> device);
    Task<> disconnectToDevice();
    // DISCONNECT (demo mode on) as a turn the user asked for: automatic work still waiting or
    // under way stops and is not asked again, then the keyboard is let go.
    Task<> disconnectAsked();
    // The keyboard stopped answering: it is let go, and connected again by itself when it comes
    // back (attached again over USB, announced again on the network).
    Task<> disconnectLostDevice();
    Task<> scanDevices();
    void updateConnected(bool connected);
    void resetDemoInstrument();
    std::optional<model::ConnectedInstrument> getConnectedInstruments() const;

    bool connecting() const { return connecting_; }
    // How many times the connecting flag has turned on.
    uint64_t connectingTurns() const { return connectingTurns_; }
    void setConnecting(bool connecting);
    // Completes when the connecting flag turns off; at once when it is off.
    Task<> whenIdle();

    const std::vector<model::DeviceData>& devices() const { return devices_; }
    const std::string& modelName() const { return modelName_; }
    const std::string& version() const { return version_; }
    const std::string& serialNumber() const { return serialNumber_; }

    // The selection put aside while demo mode is on.
    static std::optional<model::SelectedInstrument> demoKeptInstrument;

private:
    // `connect` as a turn of automatic work after `lead`, unless the binding it was asked under
    // has gone by the time the turn comes, or the selected keyboard is connected then (true). A
    // turn the user asks for meanwhile ends it at its next wait (false).
    Task<bool> automatically(std::chrono::milliseconds lead, Task<bool> (ConnectingService::*connect)());
    // Stops the automatic work asked so far; true when there was any.
    bool stopAutomaticWork();
    // After a turn the user asked for that stopped automatic work: what the turn has not done of
    // it is asked again, unless the selected keyboard is connected by then.
    void resumeAutomaticWork(Covers covered);
    // The rest of the automatic connection after the user's USB probe: the selected keyboard as
    // the probe found it, without asking it again, else over the network.
    Task<bool> connectFoundElseWIFI();
    bool selectedIsConnected() const;
    // The identity texts of `keyboard` as it reported them when it was connected, published
    // again without asking it.
    void publishIdentity(const std::string& modelName, const std::string& version, const std::string& serialNumber);
    // After a probe that left the keyboard connected before it as it was: what it reported
    // stands again, and over the cable the network session a probe opened is closed.
    void keepConnected(const model::ConnectedInstrument& keyboard, const std::vector<model::ConnectableDevice>& found,
                       bool networkProbed);
    // Every candidate in turn. With `keep`, the first accepted device of that keyboard stays
    // connected with its identity texts, and the probe ends there with its dialog still up.
    // With `staysConnecting`, the connecting flag is left on at the end (the caller turns it off).
    Task<std::vector<model::ConnectableDevice>> probeUSB(std::optional<model::SelectedInstrument> keep = {},
                                                         bool staysConnecting = false);
    Task<std::vector<model::ConnectableDevice>> probeWIFI(std::optional<model::SelectedInstrument> keep = {},
                                                          bool staysConnecting = false);
    Task<std::vector<model::ConnectableDevice>> probeAndReconnect(bool usb);
    // The keyboard connected before a probe, connected again as it was when the probe found it.
    Task<> reconnect(model::ConnectedInstrument keyboard, std::vector<model::ConnectableDevice> found);
    Task<bool> openAgain(model::ConnectedInstrument keyboard, model::MidiDevice device);
    Task<bool> connectSelected();  // over USB, else over the network
    Task<bool> connectSelectedUSB();
    Task<bool> connectSelectedWIFI();
    Task<> waitForIdentity(int polls, bool versionCounts, bool cable, CancellationToken stop);
    Task<> onConnected(model::ConnectedInstrument instrument);
    void clearModelData();
    bool accepted() const;
    std::optional<model::SelectedInstrument> selected() const;
    void setConnectedInstrument(std::optional<model::ConnectedInstrument> instrument);
    void deviceListChanged(const std::vector<model::DeviceData>& list);

    std::shared_ptr<ConnectingPage> page_;
    std::shared_ptr<ConnectingPage> dialogPage_;  // the page whose dialog the flag holds
    ProviderContainer* container_ = nullptr;
    // Changes whenever the bound container does: work begun for a view that has gone stops.
    uint64_t binding_ = 0;
    // Probes, auto-connections, CONNECT and the lists' loading one at a time: a probe lets go of
    // the keyboard that another turn has connected or is reading.
    AsyncLock turns_;
    // Cancelled when the user asks for a turn: automatic work asked before it stops.
    CancellationToken automatic_;
    int automaticWork_ = 0;  // automatic turns asked and not yet ended
    // What the waits of the turn under way stop on: `automatic_` of its asking, or none.
    CancellationToken turnStop_;
    // The keyboard a probe let go of and connected again: its lists stand, nothing is loaded.
    std::optional<model::ConnectedInstrument> listsKept_;
    // The USB device being opened whose identity is known (from the probe, or from its own
    // connection before a probe let go of it): its connection notice publishes that identity
    // instead of asking the keyboard again.
    struct KnownIdentity {
        model::MidiDevice device;
        std::string modelName, version, serialNumber;
    };
    std::optional<KnownIdentity> knownIdentity_;
    // What each USB device asked on its present arrival answered, whoever asked it (a probe, the
    // automatic work): one per port. A device that comes anew at a port has another arrival, so
    // an answer of the one before never passes for its own. Arrivals count afresh in each MIDI
    // service, so the answers hold only in the one they were learned in (`learnedIn_`).
    std::vector<KnownIdentity> learned_;
    std::weak_ptr<MidiService> learnedIn_;
    void learn(const model::MidiDevice& device);  // the identity texts it stands with now
    std::optional<KnownIdentity> learnedOf(const model::MidiDevice& device) const;
    // The automatic turn under way works without the connecting dialog: it began while a
    // connection dialog's list page was open, whose rows and CONNECT stay the user's to press.
    bool unveiled_ = false;
    Covers covered_ = Covers::nothing;  // what the turn under way has done of automatic work
    // The user's USB probe found the selected keyboard, not connected: the rest of the automatic
    // connection connects it from this.
    std::optional<model::ConnectableDevice> foundSelected_;
    int holds_ = 0;
    std::optional<Covers> heldResume_;  // what to resume once the holds have gone
    // Reached by the holds, which may outlive the service.
    std::shared_ptr<ConnectingService*> self_ = std::make_shared<ConnectingService*>(this);
    std::vector<Subscription> subscriptions_;
    std::vector<model::DeviceData> devices_;
    std::string modelName_, version_, serialNumber_;
    bool connecting_ = false;
    uint64_t connectingTurns_ = 0;
    std::vector<Completer<void>> idleWaiters_;
    bool lostOnNetwork_ = false;  // the network keyboard stopped answering and is not back yet
};

template <class F>
auto ConnectingService::askedTurn(F work, Covers covers) -> std::invoke_result_t<F&> {
    using Value = typename std::invoke_result_t<F&>::Value;
    const bool stopped = stopAutomaticWork();
    auto turn = turns_.acquire();
    auto guard = co_await turn;
    turnStop_ = CancellationToken();
    covered_ = covers;
    // The turn is over: the automatic work it stopped is asked again for what the turn has not
    // done of it. A turn that failed (it threw, or answered false or nothing) has done none of it.
    const auto end = [&](bool done) {
        const Covers covered = std::exchange(covered_, Covers::nothing);
        guard.release();
        if (stopped) resumeAutomaticWork(done ? covered : Covers::nothing);
    };
    if constexpr (std::is_void_v<Value>) {
        try {
            co_await work();
        } catch (...) {
            // Work that failed (the native side gone, a call without an answer) is over too: the
            // connecting dialog must not stay.
            setConnecting(false);
            end(false);
            throw;
        }
        end(true);
    } else {
        std::optional<Value> result;
        try {
            result.emplace(co_await work());
        } catch (...) {
            setConnecting(false);
            end(false);
            throw;
        }
        if constexpr (std::is_constructible_v<bool, const Value&>) {
            end(static_cast<bool>(*result));
        } else {
            end(true);
        }
        co_return std::move(*result);
    }
}

ConnectingService& connectingService();

}  // namespace app::services
