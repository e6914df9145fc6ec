#pragma once

// Browses the local network for network MIDI sessions ("_apple-midi._udp") and keeps the network
// entries of the device list. One for the process (netWorkService()); UI thread only.

#include <memory>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/service_discovery.h"
#include "app/services/state.h"

namespace app::services {

inline constexpr char kNetworkMidiServiceType[] = "_apple-midi._udp";

// The text of the service's last address that is not a loopback address; "" when none.
std::string addressOf(const DiscoveredService& service);
// The device-list form of a service: "" and port 0 where the discovery gave nothing.
model::NetworkDeviceData networkDeviceDataOf(const DiscoveredService& service);

class NetWorkService {
public:
    explicit NetWorkService(DiscoveryStarter starter) : starter_(std::move(starter)) {}
    ~NetWorkService();

    // The container whose device list this service writes, until it goes.
    void bind(ProviderContainer& container) {
        container_ = &container;
        containerAlive_ = container.lifetime();
    }

    // Starts the discovery; a failed start leaves the network part of the list empty.
    Task<> start();
    void discoveryListener(const DiscoveredService& service, DiscoveryStatus status);
    // Stops the discovery when there is one and lets it go.
    Task<> stop();

    const std::vector<model::NetworkDeviceData>& services() const { return services_; }
    bool started() const { return discovery_ != nullptr; }
    // The last start failed (no discovery service on this computer): no network keyboard can
    // be found until a start succeeds.
    bool unavailable() const { return unavailable_; }

private:
    DiscoveryStarter starter_;
    std::shared_ptr<ServiceDiscovery> discovery_;
    std::vector<model::NetworkDeviceData> services_;
    ProviderContainer* container_ = nullptr;
    std::weak_ptr<const void> containerAlive_;
    bool unavailable_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The program's discovery: Avahi.
DiscoveryStarter platformDiscoveryStarter();

std::shared_ptr<NetWorkService> netWorkService();
void setNetWorkService(std::shared_ptr<NetWorkService> service);

}  // namespace app::services
