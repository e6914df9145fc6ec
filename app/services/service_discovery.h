#pragma once

// DNS service discovery as the network service uses it: start a discovery of one service type
// with automatic resolution and IPv4 addresses, hear each service found or lost with its type,
// name, host, port and resolved addresses, remove a lost service from the discovery's own list,
// stop. The program's adapter is Avahi (avahi_discovery.h); AnnouncedServices is one through
// which a test announces and withdraws services. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/task.h"

namespace app::services {

struct ResolvedAddress {
    std::string text;  // "192.168.1.20"
    bool loopback = false;
    bool operator==(const ResolvedAddress&) const = default;
};

// A service as the discovery reports it; what it did not learn is absent.
struct DiscoveredService {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> host;
    std::optional<int64_t> port;
    std::vector<ResolvedAddress> addresses;
    bool operator==(const DiscoveredService&) const = default;
};

enum class DiscoveryStatus { found, lost };

class ServiceDiscovery {
public:
    using Listener = std::function<void(const DiscoveredService& service, DiscoveryStatus status)>;

    virtual ~ServiceDiscovery() = default;
    // The one service listener; nullptr removes it.
    virtual void setListener(Listener listener) = 0;
    // The services found and not lost, as the discovery keeps them.
    virtual std::vector<DiscoveredService> services() const = 0;
    // Takes a lost service out of that list.
    virtual void removeService(const DiscoveredService& service) = 0;
    virtual Task<> stop() = 0;
};

// Starts a discovery of `serviceType`; fails when it cannot be started.
using DiscoveryStarter =
    std::function<Task<std::shared_ptr<ServiceDiscovery>>(std::string serviceType)>;

// A discovery driven by its owner: announce() and withdraw() report services as the network
// would, on the UI thread, to the listener set now.
class AnnouncedServices : public ServiceDiscovery {
public:
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    std::vector<DiscoveredService> services() const override { return services_; }
    void removeService(const DiscoveredService& service) override;
    Task<> stop() override {
        stopped_ = true;
        co_return;
    }

    void announce(const DiscoveredService& service);
    void withdraw(const DiscoveredService& service);
    bool stopped() const { return stopped_; }
    bool hasListener() const { return listener_ != nullptr; }

private:
    Listener listener_;
    std::vector<DiscoveredService> services_;
    bool stopped_ = false;
};

}  // namespace app::services
