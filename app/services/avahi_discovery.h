#pragma once

// DNS service discovery through the Avahi daemon: a service browser of one type on IPv4, each
// new service resolved at once (host, port, IPv4 address). Avahi calls back on a thread of its
// own; every report is handed to the UI thread.

#include "app/services/service_discovery.h"

namespace app::services {

// Fails when the Avahi daemon cannot be reached.
Task<std::shared_ptr<ServiceDiscovery>> startAvahiDiscovery(std::string serviceType);

}  // namespace app::services
