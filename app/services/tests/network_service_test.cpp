// The network service's discovery listener on services announced by the test, and the Avahi
// adapter where no daemon runs.

#include <gtest/gtest.h>

#include "app/services/keyboard_selection.h"
#include "app/services/network_service.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

// Type and host are fixed, so two services made here differ only in name, port and addresses. The
// lost-service test depends on this to vary the port alone.
DiscoveredService keyboardService(std::string name, int64_t port,
                                  std::vector<ResolvedAddress> addresses) {
    DiscoveredService service;
    service.type = kNetworkMidiServiceType;
    service.name = std::move(name);
    service.host = "keyboard.local";
    service.port = port;
    service.addresses = std::move(addresses);
    return service;
}

// The service under test gets a starter that hands out `network`, so a test announces and
// withdraws services directly and then reads the device list in the container.
class NetworkServiceTest : public testing::ServicesTest {
protected:
    // The container is bound before the start, since found services end up in its device list. The
    // starter does not suspend, so the start must be done on return without pumping events.
    void start() {
        service.bind(container);
        const auto started = service.start();
        ASSERT_TRUE(started.isDone());
        ASSERT_TRUE(service.started());
    }
    // Leaves out the USB entries and keeps the list order, so the tests can count and index
    // network entries alone.
    std::vector<model::NetworkDeviceData> networkEntries() {
        std::vector<model::NetworkDeviceData> entries;
        for (const auto& entry : container.read(deviceDataProvider)) {
            if (entry.type == model::ConnectType::network)
                entries.push_back(*entry.networkDeviceData);
        }
        return entries;
    }

    // Declared before the service, whose starter reads it, and therefore destroyed after it. The
    // test keeps its own reference and can still question the discovery once the service has
    // released it.
    std::shared_ptr<AnnouncedServices> network = std::make_shared<AnnouncedServices>();
    std::string startedType;
    // Runs when start() is called, not at construction. It records the service type asked for, so
    // that a test can check what would be browsed.
    NetWorkService service{[this](std::string type) -> Task<std::shared_ptr<ServiceDiscovery>> {
        startedType = type;
        co_return network;
    }};
};

TEST_F(NetworkServiceTest, FoundTwiceAddsOneEntryAfterTheUsbEntries) {
    start();
    EXPECT_EQ(startedType, "_apple-midi._udp");
    model::DeviceData usb;
    usb.usbDeviceData = model::MidiDevice{};
    usb.type = model::ConnectType::usb;
    // Added before the first announcement, so the last check can show that the network entry went
    // in behind it.
    container.notifier(deviceDataProvider)->add(usb);

    const auto keyboard = keyboardService("ZRD-QT52", 5004, {{"192.168.1.20", false}});
    int published = 0;
    // Registered after the USB entry went in, so that the count covers the announcements.
    const auto listening = container.listen(deviceDataProvider, [&](const auto&) { ++published; });
    network->announce(keyboard);
    network->announce(keyboard);
    ASSERT_EQ(networkEntries().size(), 1u);
    EXPECT_GT(published, 2);  // rebuilt on the second notice too
    const auto entry = networkEntries()[0];
    EXPECT_EQ(entry.type, "_apple-midi._udp");
    EXPECT_EQ(entry.name, "ZRD-QT52");
    EXPECT_EQ(entry.host, "keyboard.local");
    EXPECT_EQ(entry.port, 5004);
    EXPECT_EQ(entry.address, "192.168.1.20");
    EXPECT_EQ(container.read(deviceDataProvider)[0].type, model::ConnectType::usb);
}

TEST_F(NetworkServiceTest, AddressIsTheLastNonLoopbackOne) {
    struct Case {
        std::vector<ResolvedAddress> addresses;
        std::string address;
    };
    const Case cases[] = {
        {{{"127.0.0.1", true}}, ""},
        {{}, ""},
        {{{"10.0.0.1", false}, {"127.0.0.1", true}, {"10.0.0.2", false}, {"127.0.1.1", true}},
         "10.0.0.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressOf(keyboardService("k", 1, c.addresses)), c.address);
    // A service with nothing resolved still gives a complete entry, with empty texts and port 0 in
    // place of the unset fields.
    DiscoveredService bare;
    const auto data = networkDeviceDataOf(bare);
    EXPECT_EQ(data, (model::NetworkDeviceData{"", "", "", 0, ""}));
}

TEST_F(NetworkServiceTest, LostRemovesOnlyTheEqualEntry) {
    start();
    const auto first = keyboardService("ZRD-QT52", 5004, {{"192.168.1.20", false}});
    // Same name and address, other port. If entries were matched by name alone, withdrawing the
    // first would remove this one too. What remains must be port 5006.
    const auto otherPort = keyboardService("ZRD-QT52", 5006, {{"192.168.1.20", false}});
    network->announce(first);
    network->announce(otherPort);
    ASSERT_EQ(networkEntries().size(), 2u);
    network->withdraw(first);
    ASSERT_EQ(networkEntries().size(), 1u);
    EXPECT_EQ(networkEntries()[0].port, 5006);
    // Removed from the discovery's own list as well.
    EXPECT_EQ(network->services(), std::vector<DiscoveredService>{otherPort});
}

TEST_F(NetworkServiceTest, StopReleasesTheDiscovery) {
    start();
    const auto stopping = service.stop();
    ASSERT_TRUE(stopping.isDone());
    // The service has let go of the discovery by now, so this asks through the test's own
    // reference. Being stopped and having no listener are separate conditions, and both must hold.
    EXPECT_TRUE(network->stopped());
    EXPECT_FALSE(network->hasListener());
    EXPECT_FALSE(service.started());
    EXPECT_TRUE(service.stop().isDone());  // a second stop does nothing
}

TEST_F(NetworkServiceTest, FailedStartLeavesNoDiscovery) {
    // The co_return after the throw makes this lambda a coroutine. The exception is then stored in
    // the returned task, as with a real starter that fails, instead of leaving the call itself.
    NetWorkService failing{[](std::string) -> Task<std::shared_ptr<ServiceDiscovery>> {
        throw std::runtime_error("no daemon");
        co_return nullptr;
    }};
    const auto started = failing.start();
    engine::testing::drainEvents();
    EXPECT_TRUE(started.isDone());
    // The failure does not reach the caller: the task ends without an error, and started() is what
    // tells that no discovery runs. A stop afterwards finds nothing to do and is done at once.
    EXPECT_FALSE(started.hasError());
    EXPECT_FALSE(failing.started());
    EXPECT_TRUE(failing.stop().isDone());
}

TEST_F(NetworkServiceTest, AvahiWithoutDaemonFailsToStartOrBrowses) {
    // CI has no Avahi daemon: the start fails and is ignored; where one runs it browses.
    NetWorkService avahi{platformDiscoveryStarter()};
    avahi.bind(container);
    const auto started = avahi.start();
    // The platform starter may need the event loop to finish, unlike the fake one, so the task is
    // waited for instead of being expected done on return.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return started.isDone(); }));
    // Holds with and without a daemon. started() is not checked, because its value depends on the
    // machine.
    EXPECT_FALSE(started.hasError());
    const auto stopping = avahi.stop();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return stopping.isDone(); }));
}

}  // namespace
}  // namespace app::services
