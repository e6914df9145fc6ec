#include "app/services/avahi_discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "app/services/network_service.h"
#include "engine/main_thread.h"

namespace app::services {

namespace {

class AvahiDiscovery : public ServiceDiscovery,
                       public std::enable_shared_from_this<AvahiDiscovery> {
public:
    ~AvahiDiscovery() override { shutDown(); }

    void open(const std::string& serviceType) {
        poll_ = avahi_threaded_poll_new();
        if (!poll_) throw std::runtime_error("Avahi: no poll");
        int error = 0;
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), nullptr,
                                   nullptr, &error);
        if (!client_) throw std::runtime_error(std::string("Avahi: ") + avahi_strerror(error));
        browser_ = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                             serviceType.c_str(), nullptr, AvahiLookupFlags(0),
                                             &AvahiDiscovery::onBrowse, this);
        if (!browser_)
            throw std::runtime_error(std::string("Avahi: ") +
                                     avahi_strerror(avahi_client_errno(client_)));
        if (avahi_threaded_poll_start(poll_) < 0)
            throw std::runtime_error("Avahi: poll thread not started");
        running_ = true;
    }

    void setListener(Listener listener) override { listener_ = std::move(listener); }
    std::vector<DiscoveredService> services() const override { return services_; }
    void removeService(const DiscoveredService& service) override {
        const auto found = std::find(services_.begin(), services_.end(), service);
        if (found != services_.end()) services_.erase(found);
    }
    Task<> stop() override {
        shutDown();
        co_return;
    }

private:
    using Key = std::tuple<AvahiIfIndex, std::string, std::string, std::string>;

    void shutDown() {
        *alive_ = false;
        if (running_) avahi_threaded_poll_stop(poll_);
        running_ = false;
        if (browser_) avahi_service_browser_free(browser_);
        browser_ = nullptr;
        if (client_) avahi_client_free(client_);
        client_ = nullptr;
        if (poll_) avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
    }

    // On Avahi's thread.
    void report(DiscoveredService service, DiscoveryStatus status) {
        auto self = weak_from_this();
        engine::postToMainThread([self, alive = alive_, service = std::move(service), status] {
            if (!*alive) return;
            auto discovery = self.lock();
            if (!discovery) return;
            if (status == DiscoveryStatus::found) discovery->services_.push_back(service);
            if (discovery->listener_) discovery->listener_(service, status);
        });
    }

    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type,
                         const char* domain, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<AvahiDiscovery*>(data);
        if (event == AVAHI_BROWSER_NEW) {
            avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain,
                                       AVAHI_PROTO_INET, AvahiLookupFlags(0),
                                       &AvahiDiscovery::onResolve, self);
        } else if (event == AVAHI_BROWSER_REMOVE) {
            DiscoveredService lost;
            {
                std::lock_guard lock(self->mutex_);
                const Key key{interface, name, type, domain};
                const auto found = self->resolved_.find(key);
                if (found == self->resolved_.end()) return;
                lost = found->second;
                self->resolved_.erase(found);
            }
            self->report(std::move(lost), DiscoveryStatus::lost);
        }
    }

    static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                          AvahiResolverEvent event, const char* name, const char* type,
                          const char* domain, const char* host, const AvahiAddress* address,
                          uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<AvahiDiscovery*>(data);
        if (event == AVAHI_RESOLVER_FOUND) {
            DiscoveredService service;
            service.type = type;
            service.name = name;
            if (host) service.host = host;
            service.port = port;
            if (address && address->proto == AVAHI_PROTO_INET) {
                char text[AVAHI_ADDRESS_STR_MAX];
                avahi_address_snprint(text, sizeof text, address);
                const auto* bytes = reinterpret_cast<const uint8_t*>(&address->data.ipv4.address);
                service.addresses.push_back({text, bytes[0] == 127});
            }
            {
                std::lock_guard lock(self->mutex_);
                self->resolved_[Key{interface, name, type, domain}] = service;
            }
            self->report(std::move(service), DiscoveryStatus::found);
        }
        avahi_service_resolver_free(resolver);
    }

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiServiceBrowser* browser_ = nullptr;
    bool running_ = false;
    std::mutex mutex_;
    std::map<Key, DiscoveredService> resolved_;  // Avahi's thread
    Listener listener_;                          // UI thread, as below
    std::vector<DiscoveredService> services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

Task<std::shared_ptr<ServiceDiscovery>> startAvahiDiscovery(std::string serviceType) {
    auto discovery = std::make_shared<AvahiDiscovery>();
    discovery->open(serviceType);
    co_return discovery;
}

DiscoveryStarter platformDiscoveryStarter() {
    return [](std::string serviceType) { return startAvahiDiscovery(std::move(serviceType)); };
}

}  // namespace app::services
