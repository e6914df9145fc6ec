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
#include <vector>

#include "app/model/instruments.h"
#include "app/services/async_lock.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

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
    static constexpr std::chrono::seconds kScanWait{1};
    static constexpr std::chrono::seconds kAutoConnectLead{1};
    static constexpr std::chrono::milliseconds kUsbAttachedWait{200};
    static constexpr std::chrono::seconds kListsWait{3};
    static constexpr std::chrono::milliseconds kFirmwareAlertWait{1200};

    // Binds the service to `page` and `container` and installs its listeners (again on every
    // build of the page; the listeners of the last binding make way).
    void setupProvidersForBuild(std::shared_ptr<ConnectingPage> page, ProviderContainer& container);
    // The bound container is going: the binding goes with it, and work still under way (a
    // reconnection waiting its lead, lists loading) finds no selection and loads nothing.
    void releaseContainer(const ProviderContainer& container);

    Task<bool> autoConnectInstrument();
    Task<std::vector<model::ConnectableDevice>> searchConnectableInstrumentToUSB();
    Task<std::vector<model::ConnectableDevice>> searchConnectableInstrumentToWIFI();
    Task<> connectToDeviceUSB(model::MidiDevice device);
    Task<> disconnectToDevice();
    // The keyboard stopped answering: it is let go, and connected again by itself when it comes
    // back (attached again over USB, announced again on the network).
    Task<> disconnectLostDevice();
    Task<> scanDevices();
    void updateConnected(bool connected);
    void resetDemoInstrument();
    std::optional<model::ConnectedInstrument> getConnectedInstruments() const;

    bool connecting() const { return connecting_; }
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
    // `connect` as a turn of its own, unless the binding it was asked under has gone by the time
    // the turn comes.
    Task<bool> inTurn(uint64_t binding, Task<bool> (ConnectingService::*connect)());
    Task<std::vector<model::ConnectableDevice>> probeUSB();
    Task<std::vector<model::ConnectableDevice>> probeWIFI();
    Task<bool> connectSelected();  // over USB, else over the network
    Task<bool> connectSelectedUSB();
    Task<bool> connectSelectedWIFI();
    Task<> waitForIdentity(int polls, bool versionCounts);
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
    // Probes, auto-connections and the lists' loading one at a time: a probe lets go of the
    // keyboard that another turn has connected or is reading.
    AsyncLock turns_;
    std::vector<Subscription> subscriptions_;
    std::vector<model::DeviceData> devices_;
    std::string modelName_, version_, serialNumber_;
    bool connecting_ = false;
    std::vector<Completer<void>> idleWaiters_;
    bool lostOnNetwork_ = false;  // the network keyboard stopped answering and is not back yet
};

ConnectingService& connectingService();

}  // namespace app::services
