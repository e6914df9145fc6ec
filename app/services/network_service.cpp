/*
 * Turns the found and lost reports of a service discovery into the network entries of the app's
 * device list. NetWorkService::start obtains a discovery and attaches discoveryListener, which
 * updates the service's own list and then rewrites the network part of the bound container's list.
 * AnnouncedServices is the reporting side: it records services and calls its listener. Without a
 * live bound container the service still tracks what it hears but publishes nothing.
 */
#include "app/services/network_service.h"

#include <QDebug>
#include <algorithm>

#include "app/services/keyboard_selection.h"

namespace app::services {

namespace {

std::shared_ptr<NetWorkService>& processNetworkService() {
    static std::shared_ptr<NetWorkService> service;
    return service;
}

}  // namespace

// Erases the first equal entry only, so a service announced twice stays listed once; an unknown
// service changes nothing.
void AnnouncedServices::removeService(const DiscoveredService& service) {
    const auto found = std::find(services_.begin(), services_.end(), service);
    if (found != services_.end()) services_.erase(found);
}

void AnnouncedServices::announce(const DiscoveredService& service) {
    services_.push_back(service);
    if (listener_) listener_(service, DiscoveryStatus::found);
}

// Only tells the listener. The entry itself leaves services_ through removeService, which is a
// separate call.
void AnnouncedServices::withdraw(const DiscoveredService& service) {
    if (listener_) listener_(service, DiscoveryStatus::lost);
}

std::string addressOf(const DiscoveredService& service) {
    std::string address;
    for (const auto& resolved : service.addresses) {
        if (!resolved.loopback) address = resolved.text;
    }
    return address;
}

model::NetworkDeviceData networkDeviceDataOf(const DiscoveredService& service) {
    model::NetworkDeviceData data;
    data.type = service.type.value_or("");
    data.name = service.name.value_or("");
    data.host = service.host.value_or("");
    data.port = service.port.value_or(0);
    data.address = addressOf(service);
    return data;
}

// The flag is shared with any start() still waiting, which then knows not to touch the members;
// the listener is cleared because it captures this.
NetWorkService::~NetWorkService() {
    *alive_ = false;
    if (discovery_) discovery_->setListener(nullptr);
}

Task<> NetWorkService::start() {
    // The service may be replaced while the discovery starts: then the discovery goes unused.
    const auto alive = alive_;
    std::shared_ptr<ServiceDiscovery> discovery;
    try {
        auto starting = starter_(kNetworkMidiServiceType);
        discovery = co_await starting;
    } catch (const std::exception& error) {
        qInfo() << "network MIDI discovery not started:" << error.what();
        if (*alive) unavailable_ = true;
        co_return;
    }
    // This test must come before any member is used, since this may be destroyed by the time the
    // await resumes.
    if (!*alive) co_return;
    // A starter that ends normally but yields no discovery counts as unavailable, just like one
    // that throws.
    unavailable_ = !discovery;
    if (!discovery) co_return;
    discovery_ = discovery;
    discovery_->setListener([this](const DiscoveredService& service, DiscoveryStatus status) {
        discoveryListener(service, status);
    });
}

void NetWorkService::discoveryListener(const DiscoveredService& service, DiscoveryStatus status) {
    // Entries are compared in this converted form, so services that differ only in details it
    // leaves out share one entry.
    const auto data = networkDeviceDataOf(service);
    if (status == DiscoveryStatus::found) {
        if (std::find(services_.begin(), services_.end(), data) == services_.end())
            services_.push_back(data);
    } else {
        if (discovery_) discovery_->removeService(service);
        std::erase(services_, data);
    }
    if (!container_ || containerAlive_.expired()) return;
    const auto list = container_->notifier(deviceDataProvider);
    // The network part is rebuilt after each event instead of patched, so it follows the content
    // and order of services_.
    list->remove(model::ConnectType::network);
    for (const auto& entry : services_) {
        model::DeviceData device;
        device.networkDeviceData = entry;
        device.type = model::ConnectType::network;
        list->add(std::move(device));
    }
}

Task<> NetWorkService::stop() {
    // Emptied before the await, so started() is false at once and a second stop() returns
    // immediately, while the local pointer keeps the discovery alive until it has stopped.
    auto discovery = std::exchange(discovery_, nullptr);
    if (!discovery) co_return;
    auto stopping = discovery->stop();
    co_await stopping;
    discovery->setListener(nullptr);
}

std::shared_ptr<NetWorkService> netWorkService() {
    auto& service = processNetworkService();
    // Created on first use; after setNetWorkService(nullptr) the next call makes a new one.
    if (!service) service = std::make_shared<NetWorkService>(platformDiscoveryStarter());
    return service;
}

void setNetWorkService(std::shared_ptr<NetWorkService> service) {
    processNetworkService() = std::move(service);
}

}  // namespace app::services
