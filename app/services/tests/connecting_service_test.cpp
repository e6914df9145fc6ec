// The connection service against the real native side: the host's channels on a messenger link,
// the App's channel client and MIDI service on the app end, and simulated keyboards behind the
// simulator's local MIDI sockets, opened as USB MIDI devices. Every MIDI byte of the identity
// exchange and the file operations passes the socket back end. The service's waits run in
// virtual time, which moves only while no keyboard answer is on its way; a keyboard's scripted
// reply delay is held until virtual time has passed it.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/native_presenters.h"
#include "app/services/testing/services_test.h"
#include "app/services/testing/socket_keyboards.h"
#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/host/testing/native_side.h"
#include "tools/keyboard_simulator/transports.h"

namespace app::services {
namespace {

namespace fs = std::filesystem;
using crateloom::tools::Behaviour;
using crateloom::tools::KeyboardSimulator;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using std::chrono::milliseconds;
using testing::RecordingPage;
using testing::SocketKeyboard;

class ConnectingServiceTest : public testing::ServicesTest,
                              protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        client_ = testing::startCableSide(*this, container);
    }

    // The MIDI service on the sockets plugged in so far (a socket plugged later is hot-plug),
    // and the connection service bound.
    void attach() {
        access_ = std::make_shared<MidiSocketAccess>(QString::fromStdString(sockets_.folder.string()));
        midi_ = std::make_shared<MidiService>(access_);
        midi_->bind(container);
        setMidiService(midi_);
        client_->sendMidiController.setMidiSender(midi_);
        service.setupProvidersForBuild(page, container);
    }

    void TearDown() override {
        // Waits still pending (an alert, a list load) end before the sides go.
        runUntil([&] { return !service.connecting() && clock->pendingTasks() == 0; });
        // Held replies go now; the native side's last answers on the channel come in.
        sockets_.unplugAll();
        engine::testing::drainEvents();
        if (client_) client_->sendMidiController.setMidiSender(nullptr);
        setMidiService(nullptr);
        midi_.reset();
        access_.reset();
        setInstalledWaveSizeNotifier(nullptr);
        ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        stop();
        sockets_.removeAll();
        ConnectingService::demoKeptInstrument.reset();
    }

    KeyboardSimulator& plug(const std::string& id, const SocketKeyboard& spec) {
        return sockets_.plug(id, spec);
    }

    // Moves virtual time on in polling steps until the task ends; each step waits for the
    // keyboards' answers on their way (the clock's rest gate).
    template <class T>
    T run(const Task<T>& task, milliseconds limit = milliseconds(60000)) {
        return testing::runInPolls(task, [&](milliseconds by) { advance(by); }, limit);
    }
    // Moves virtual time on in polling steps until `done`.
    void runUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(60000)) {
        testing::runInPollsUntil(done, [&](milliseconds by) { advance(by); }, limit);
    }

    static std::vector<std::string> serials(const std::vector<model::ConnectableDevice>& devices) {
        std::vector<std::string> result;
        for (const auto& device : devices) result.push_back(device.serialNumber);
        return result;
    }

    void select(model::Instruments instrument, std::string serial) {
        container.notifier(selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{instrument, serial}, false);
    }

    testing::SocketKeyboards sockets_{clock};
    std::shared_ptr<ChannelClient> client_;
    std::shared_ptr<MidiSocketAccess> access_;
    std::shared_ptr<MidiService> midi_;
    std::shared_ptr<RecordingPage> page = std::make_shared<RecordingPage>();
    ConnectingService service;
};

TEST(FirmwareVersionTest, AcceptsDecimalNumbersFromOnePointOne) {
    const std::pair<const char*, bool> cases[] = {
        {"1.1", true},  {"1.10", true}, {"2.0", true},    {"10", true},    {"1.09", false},
        {"1.0", false}, {"", false},    {"1.1.0", false}, {"v1.2", false}, {"1,2", false},
    };
    for (const auto& [text, passes] : cases) EXPECT_EQ(checkFirmwareVersion(text), passes) << text;
}

TEST_F(ConnectingServiceTest, UsbProbeListsOnlyKeyboardsThatAnswerInTime) {
    plug("keyboard-1", {.name = "USB Digital Keyboard MIDI 1", .serialNumber = "A1"});
    plug("keyboard-2", {.name = "Some Synth", .serialNumber = "A2"});
    plug("keyboard-3", {.model = "Not Instrument", .serialNumber = "A3"});
    plug("keyboard-4", {.model = "ZRD-QT31", .serialNumber = "A4"});
    plug("keyboard-5", {.version = "", .serialNumber = "A5"});
    plug("keyboard-6", {.serialNumber = "A6"});
    plug("keyboard-7", {.serialNumber = "A7", .identityDelay = milliseconds(4100)});
    attach();

    const auto probed = run(service.searchConnectableInstrumentToUSB());
    EXPECT_EQ(serials(probed), (std::vector<std::string>{"A1", "A6"}));
    ASSERT_FALSE(probed.empty());
    EXPECT_EQ(probed[0].modelName, "ZRD-QT52");
    EXPECT_EQ(probed[0].version, "1.10");
    EXPECT_EQ(probed[0].device.usbDeviceData->name, "USB Digital Keyboard MIDI 1");
    // The device without the name was never opened.
    EXPECT_EQ(sockets_.keyboards["keyboard-2"]->requestCount(), 0);
    EXPECT_EQ(sockets_.keyboards["keyboard-7"]->requestCount(Operation::Identity), 1);
    // The probe leaves no connection and empty identity texts behind, and its dialog closed.
    EXPECT_FALSE(midi_->currentDevice());
    EXPECT_EQ(service.modelName(), "");
    EXPECT_EQ(page->turns, (std::vector<bool>{true, false}));
}

TEST_F(ConnectingServiceTest, AutomaticConnectionPicksTheSerialNumberMatch) {
    plug("keyboard-1", {.serialNumber = "A1"});
    plug("keyboard-2", {.serialNumber = "B2"});
    plug("keyboard-3", {.serialNumber = "A3"});
    attach();
    select(model::Instruments::qt52, "B2");

    EXPECT_TRUE(run(service.autoConnectInstrument()));
    ASSERT_TRUE(midi_->currentDevice());
    EXPECT_EQ(midi_->currentDevice()->id, "keyboard-2");
    EXPECT_EQ(container.read(connectedInstrumentProvider),
              (model::ConnectedInstrument{model::Instruments::qt52, "1.10", "B2",
                                          model::ConnectType::usb}));
    // Only the match was connected after the probe: its lists load, then it is one of mine.
    runUntil([&] { return !container.read(myKeyboardsListProvider).empty(); });
    EXPECT_EQ(container.read(myKeyboardsListProvider)[0]->serialNumber, "B2");
    EXPECT_EQ(sockets_.keyboards["keyboard-1"]->requestCount(Operation::Listing), 0);
}

TEST_F(ConnectingServiceTest, AutomaticConnectionWithoutSelectionDoesNothing) {
    plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    EXPECT_FALSE(run(service.autoConnectInstrument()));
    EXPECT_TRUE(page->turns.empty());
    EXPECT_EQ(sockets_.keyboards["keyboard-1"]->requestCount(), 0);
}

TEST_F(ConnectingServiceTest, AutomaticConnectionWithoutMatchClearsTheKeyboard) {
    plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    select(model::Instruments::qt52, "Z9");
    container.notifier(connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.0", "Z9",
                                              model::ConnectType::usb});
    EXPECT_FALSE(run(service.autoConnectInstrument()));
    EXPECT_EQ(container.read(connectedInstrumentProvider), std::nullopt);
    EXPECT_FALSE(service.connecting());
}

TEST_F(ConnectingServiceTest, OldFirmwareLoadsNothingAndAlertsLater) {
    auto& keyboard = plug("keyboard-1", {.version = "1.0", .serialNumber = "A1"});
    attach();
    run(midi_->connectDevice(*access_->listFolder().begin()));
    ASSERT_TRUE(waitUntil([&] { return service.serialNumber() == "A1"; }));
    container.notifier(connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.0", "A1",
                                              model::ConnectType::usb});
    EXPECT_EQ(page->turns, (std::vector<bool>{true, false}));
    advance(milliseconds(1100));
    EXPECT_EQ(page->alerts, 0);
    advance(milliseconds(100));
    EXPECT_EQ(page->alerts, 1);
    advance(std::chrono::seconds(5));
    EXPECT_EQ(keyboard.requestCount(Operation::Listing), 0);
    EXPECT_TRUE(container.read(myKeyboardsListProvider).empty());
}

TEST_F(ConnectingServiceTest, SupportedFirmwareLoadsTheLists) {
    auto& keyboard = plug("keyboard-1", {.version = "1.1", .serialNumber = "A1"});
    attach();
    run(midi_->connectDevice(*access_->listFolder().begin()));
    ASSERT_TRUE(waitUntil([&] { return service.serialNumber() == "A1"; }));
    const int msdModeOffs = keyboard.requestCount(Operation::MsdModeOff);
    container.notifier(connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.1", "A1",
                                              model::ConnectType::usb});
    runUntil([&] { return !service.connecting(); });
    EXPECT_GT(keyboard.requestCount(Operation::Listing), 0);
    EXPECT_GE(keyboard.requestCount(Operation::DriveList), 1);
    // The wave size step, the last before the keyboard joins my keyboards, ends in MSD mode off;
    // the simulator counts it on its own thread, maybe after the service has moved on.
    EXPECT_TRUE(waitUntil([&] { return keyboard.requestCount(Operation::MsdModeOff) == msdModeOffs + 1; }))
        << keyboard.requestCount(Operation::MsdModeOff);
    const auto& mine = container.read(myKeyboardsListProvider);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]->serialNumber, "A1");
    EXPECT_EQ(page->turns, (std::vector<bool>{true, false}));
    EXPECT_EQ(page->alerts, 0);
}

TEST_F(ConnectingServiceTest, DeviceConnectedSendsTheIdentityRequest) {
    plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    run(midi_->connectDevice(*access_->listFolder().begin()));
    ASSERT_TRUE(waitUntil([&] { return service.serialNumber() == "A1"; }));
    EXPECT_EQ(service.modelName(), "ZRD-QT52");
    run(service.disconnectToDevice());
    EXPECT_EQ(service.serialNumber(), "");
    EXPECT_FALSE(container.read(usbConnectedProvider));
}

// A keyboard lost in the middle of an install (its cable silent from a chosen byte on), then back
// behind a new socket of its name: the service finds it again by itself, and the next listing
// takes away the folder the failed install made.
TEST_F(ConnectingServiceTest, AKeyboardLostInAnInstallIsConnectedAgainWithoutTheFailedFolder) {
    const SocketKeyboard cut{.serialNumber = "A1", .link = {{}, 0, 64 * 1024}};
    auto& keyboard = plug("keyboard-1", cut);
    attach();
    select(model::Instruments::qt52, "A1");
    ASSERT_TRUE(run(service.autoConnectInstrument()));
    runUntil([&] { return !container.read(myKeyboardsListProvider).empty() && !service.connecting(); });
    adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
        settings.file.replyTimeout = milliseconds(300);
    });

    const fs::path content = crateloom::tools::makeTemporaryFolder("content");
    Application::Testing::writeText(content / "Song" / "Tune.mid", std::string(200 * 1024, 's'));
    const auto install = client_->controller->sendPackInstallData("Gig", content.string(), {}, {}, "ZRD-QT52");
    runUntil([&] { return install.isDone(); });
    EXPECT_EQ(install.result(), 9);
    EXPECT_TRUE(fs::is_directory(*keyboard.localPath("I:/SONG/Gig")));
    // As the install road does on 9.
    run(service.disconnectToDevice());
    ASSERT_EQ(container.read(connectedInstrumentProvider), std::nullopt);
    adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
        settings.file.replyTimeout = std::chrono::seconds(60);
    });

    auto gone = sockets_.replaceSocket("keyboard-1", {.serialNumber = "A1"});
    runUntil([&] {
        return container.read(connectedInstrumentProvider).has_value() && !service.connecting() &&
               !fs::exists(*keyboard.localPath("I:/SONG/Gig"));
    });
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "A1");
    EXPECT_FALSE(fs::exists(*keyboard.localPath("I:/SONG/Gig")));
    for (const auto& pack : container.read(instSongNameListProvider)) EXPECT_NE(pack.packname(), "Gig");
    sockets_.unplugAll();
    gone.reset();
    fs::remove_all(content);
}

// The view that bound the service goes (the App's root closing, a test's window) while the
// reconnection waits its lead or the lists wait their turn: neither reads the container it had.
TEST_F(ConnectingServiceTest, AReleasedContainerEndsTheReconnectionAndTheListsHarmlessly) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    auto other = std::make_unique<ProviderContainer>();
    other->notifier(selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A1"}, false);
    service.setupProvidersForBuild(page, *other);
    const auto reconnecting = service.autoConnectInstrument();
    service.releaseContainer(*other);
    other.reset();
    EXPECT_FALSE(run(reconnecting));
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 0);

    // Bound again, a keyboard connects; its view goes while the lists wait their turn.
    service.setupProvidersForBuild(page, container);
    run(midi_->connectDevice(*access_->listFolder().begin()));
    ASSERT_TRUE(waitUntil([&] { return service.serialNumber() == "A1"; }));
    Completer<void> held;
    const auto turn = service.askedTurn([&]() -> Task<> {
        auto waiting = held.task();
        co_await waiting;
    });
    container.notifier(connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A1",
                                              model::ConnectType::usb});
    service.releaseContainer(container);
    held.complete();
    run(turn);
    runUntil([&] { return !service.connecting() && clock->pendingTasks() == 0; });
    EXPECT_EQ(keyboard.requestCount(Operation::Listing), 0);
    EXPECT_TRUE(container.read(myKeyboardsListProvider).empty());
    // Another container's release leaves a binding alone.
    service.setupProvidersForBuild(page, container);
    const ProviderContainer unrelated;
    service.releaseContainer(unrelated);
    select(model::Instruments::qt52, "A1");
    EXPECT_TRUE(run(service.autoConnectInstrument()));
}

// A reconnection still waiting its lead when its view goes (a root closed and another started,
// as a test's next App) does nothing for the view bound after it, whose own reconnection runs.
TEST_F(ConnectingServiceTest, AReconnectionOfAViewThatWentDoesNothingForTheNextView) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    select(model::Instruments::qt52, "A1");
    const auto stale = service.autoConnectInstrument();
    service.releaseContainer(container);
    service.setupProvidersForBuild(page, container);
    EXPECT_FALSE(run(stale));
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 0);
    EXPECT_TRUE(run(service.autoConnectInstrument()));
}

// Auto-connections asked together (the keyboard attached twice in a row, the start's own
// meanwhile) take turns: the second finds the keyboard connected and leaves it as it is. The
// keyboard is asked who it is once, never let go, and its lists load once.
TEST_F(ConnectingServiceTest, AutoConnectionsAskedTogetherTakeTurnsAndLeaveTheKeyboardConnected) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    select(model::Instruments::qt52, "A1");
    std::vector<std::string> connected;
    const auto watching = container.listen(connectedInstrumentProvider, [&](const auto& instrument) {
        connected.push_back(instrument ? instrument->serialNumber : "none");
    });
    const auto first = service.autoConnectInstrument();
    const auto second = service.autoConnectInstrument();
    EXPECT_TRUE(run(first));
    EXPECT_TRUE(run(second));
    runUntil([&] { return !service.connecting() && !container.read(myKeyboardsListProvider).empty(); });
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 1);
    EXPECT_EQ(connected, (std::vector<std::string>{"A1"}));
    // The connection's dialog, then the lists' one.
    EXPECT_EQ(page->turns, (std::vector<bool>{true, false, true, false}));
    ASSERT_TRUE(midi_->currentDevice().has_value());
    EXPECT_EQ(midi_->currentDevice()->id, "keyboard-1");
    EXPECT_TRUE(container.read(deviceConnectedProvider));
}

// A switch to the other of two keyboards on ports of the same name: the keyboard connected now is
// let go without being asked again, and the other is asked once and stays connected.
TEST_F(ConnectingServiceTest, ASwitchAsksOnlyTheOtherKeyboardOnce) {
    auto& first = plug("keyboard-1", {.serialNumber = "A1"});
    auto& second = plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "B2"});
    attach();
    select(model::Instruments::qt52, "A1");
    ASSERT_TRUE(run(service.autoConnectInstrument()));
    runUntil([&] { return !service.connecting(); });
    EXPECT_EQ(first.requestCount(Operation::Identity), 1);

    select(model::Instruments::qt32, "B2");
    EXPECT_TRUE(run(service.connectSelectedInstrument()));
    runUntil([&] { return !service.connecting(); });
    EXPECT_EQ(first.requestCount(Operation::Identity), 1);
    EXPECT_EQ(second.requestCount(Operation::Identity), 1);
    ASSERT_TRUE(midi_->currentDevice().has_value());
    EXPECT_EQ(midi_->currentDevice()->id, "keyboard-2");
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "B2");
}

// The probe with a keyboard connected lists it from what it reported when it was connected and
// asks only the other one; the connected keyboard is connected again with its lists as they were.
TEST_F(ConnectingServiceTest, AProbeListsTheConnectedKeyboardWithoutAskingItAndConnectsItAgain) {
    auto& first = plug("keyboard-1", {.serialNumber = "A1"});
    auto& second = plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "B2"});
    attach();
    select(model::Instruments::qt52, "A1");
    ASSERT_TRUE(run(service.autoConnectInstrument()));
    runUntil([&] { return !service.connecting() && !container.read(myKeyboardsListProvider).empty(); });
    const int listings = first.requestCount(Operation::Listing);

    const auto probed = run(service.searchConnectableInstrumentToUSB());
    EXPECT_EQ(serials(probed), (std::vector<std::string>{"A1", "B2"}));
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].version, "1.10");
    runUntil([&] { return !service.connecting() && service.serialNumber() == "A1"; });
    // Its connection's question only: opened again, it is not asked again. The other keyboard's
    // probe.
    EXPECT_EQ(first.requestCount(Operation::Identity), 1);
    EXPECT_EQ(service.version(), "1.10");
    EXPECT_EQ(second.requestCount(Operation::Identity), 1);
    EXPECT_EQ(first.requestCount(Operation::Listing), listings);
    ASSERT_TRUE(midi_->currentDevice().has_value());
    EXPECT_EQ(midi_->currentDevice()->id, "keyboard-1");
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "A1");
}

// CONNECT after the probe takes the probe's answer only for the device the probe asked: the
// keyboard swapped for another of its model at its port meanwhile is asked who it is, the one
// beside it that stayed is not.
TEST_F(ConnectingServiceTest, AfterTheProbeOnlyAKeyboardSwappedInAtItsPortIsAskedAgain) {
    auto& first = plug("keyboard-1", {.serialNumber = "A1"});
    auto& second = plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "B2"});
    attach();
    const auto probed = run(service.searchConnectableInstrumentToUSB());
    ASSERT_EQ(serials(probed), (std::vector<std::string>{"A1", "B2"}));

    second.setIdentity("B3", "1.20");
    auto gone = sockets_.replaceSocket("keyboard-2", {});
    // The port's new device is told, and heard, before CONNECT.
    runUntil([&] { return container.read(usbConnectedProvider); });
    const auto connect = [&](const model::ConnectableDevice& device) {
        return run(service.askedTurn([&] { return service.connectProbedUSB(device); }));
    };
    const auto swapped = connect(probed[1]);
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ(swapped->modelName, "ZRD-QT32");
    EXPECT_EQ(swapped->serialNumber, "B3");
    EXPECT_EQ(swapped->version, "1.20");
    EXPECT_EQ(second.requestCount(Operation::Identity), 2);
    EXPECT_EQ(service.serialNumber(), "B3");

    const auto stayed = connect(probed[0]);
    ASSERT_TRUE(stayed.has_value());
    EXPECT_EQ(stayed->serialNumber, "A1");
    runUntil([&] { return midi_->currentDevice() && midi_->currentDevice()->id == "keyboard-1"; });
    EXPECT_EQ(first.requestCount(Operation::Identity), 1);
    EXPECT_EQ(service.serialNumber(), "A1");
    sockets_.unplugAll();
    gone.reset();
}

// A swapped-in keyboard the automatic work has just asked (the selected keyboard is absent, so
// it asked the keyboard that came and let it go) is not asked again at CONNECT: its answer, kept
// for that arrival, stands.
TEST_F(ConnectingServiceTest, AKeyboardTheAutomaticWorkHasAskedIsTakenAsItAnsweredAtConnect) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    select(model::Instruments::qt52, "Z9");
    const auto probed = run(service.searchConnectableInstrumentToUSB());
    ASSERT_EQ(serials(probed), std::vector<std::string>{"A1"});
    ASSERT_EQ(keyboard.requestCount(Operation::Identity), 1);

    keyboard.setIdentity("A7", "1.20");
    container.notifier(usbConnectedProvider)->set(false);
    auto gone = sockets_.replaceSocket("keyboard-1", {});
    runUntil([&] { return keyboard.requestCount(Operation::SerialNumber) == 2 && !service.connecting(); });
    runUntil([&] { return !midi_->currentDevice(); });
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 2);
    EXPECT_FALSE(container.read(connectedInstrumentProvider));

    const auto opened = run(service.askedTurn([&] { return service.connectProbedUSB(probed[0]); }));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->serialNumber, "A7");
    EXPECT_EQ(opened->version, "1.20");
    EXPECT_EQ(service.serialNumber(), "A7");
    advance(milliseconds(2500));
    runUntil([&] { return clock->pendingTasks() == 0; });
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 2);
    sockets_.unplugAll();
    gone.reset();
}

// Arrivals count from 1 in each MIDI access: the device at a port in a later access, with the socket,
// name and arrival that a device of an earlier access answered at, is asked who it is, not taken
// for that one. CONNECT here comes from the earlier access's probe list.
TEST_F(ConnectingServiceTest, AKeyboardOfALaterMidiAccessIsNotTakenForOneAnEarlierAccessAsked) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    const auto probed = run(service.searchConnectableInstrumentToUSB());
    ASSERT_EQ(serials(probed), std::vector<std::string>{"A1"});
    // The earlier access's second arrival at the port answers too.
    keyboard.setIdentity("A2", "1.20");
    container.notifier(usbConnectedProvider)->set(false);
    auto gone = sockets_.replaceSocket("keyboard-1", {});
    // The port's new device is told, and heard, before the probe.
    runUntil([&] { return container.read(usbConnectedProvider) && !service.connecting(); });
    const auto again = run(service.searchConnectableInstrumentToUSB());
    ASSERT_EQ(serials(again), std::vector<std::string>{"A2"});
    ASSERT_EQ(again[0].device.usbDeviceData->arrival, 2);

    // A later access, whose second arrival at the port is another keyboard.
    keyboard.setIdentity("B1", "1.30");
    attach();
    run(midi_->refreshMidiDevices());
    container.notifier(usbConnectedProvider)->set(false);
    auto goneAgain = sockets_.replaceSocket("keyboard-1", {});
    runUntil([&] { return container.read(usbConnectedProvider) && !service.connecting(); });
    const int asked = keyboard.requestCount(Operation::Identity);
    const auto opened = run(service.askedTurn([&] { return service.connectProbedUSB(probed[0]); }));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->serialNumber, "B1");
    EXPECT_EQ(opened->version, "1.30");
    EXPECT_EQ(opened->device.usbDeviceData->arrival, 2);
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), asked + 1);
    EXPECT_EQ(service.serialNumber(), "B1");
    sockets_.unplugAll();
    gone.reset();
    goneAgain.reset();
}

// A turn of the user's that fails, by throwing or by answering that it connected nothing, has done
// nothing of the automatic connection it stopped: that is asked again, and the selected keyboard,
// there all along, is connected.
TEST_F(ConnectingServiceTest, AFailedTurnOfTheUserAsksTheAutomaticWorkItStoppedAgain) {
    plug("keyboard-1", {.serialNumber = "S1"});
    attach();
    select(model::Instruments::qt52, "S1");
    struct Case {
        const char* what;
        std::function<Task<bool>()> turn;
    };
    const Case cases[] = {
        {"threw", [&] { return service.askedTurn([]() -> Task<bool> { throw std::runtime_error("no answer"); }); }},
        {"connected nothing",
         [&] { return service.askedTurn([]() -> Task<bool> { co_return false; }, ConnectingService::Covers::all); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (container.read(connectedInstrumentProvider)) run(service.disconnectAsked());
        // The start's connection, waiting its lead, makes way for the user's turn.
        const auto automatic = service.autoConnectInstrument();
        const auto failed = c.turn();
        runUntil([&] { return failed.isDone(); });
        EXPECT_FALSE(run(automatic));
        const auto from = clock->now();
        runUntil([&] { return container.read(connectedInstrumentProvider).has_value() && !service.connecting(); },
                 milliseconds(10000));
        ASSERT_TRUE(container.read(connectedInstrumentProvider).has_value());
        EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "S1");
        EXPECT_LE(std::chrono::duration_cast<milliseconds>(clock->now() - from).count(), 3000);
        runUntil([&] { return clock->pendingTasks() == 0; });
    }
}

// A turn the user asked for (CONNECT, a probe) holds the others off: a USB-attached notice meanwhile
// waits, then finds the keyboard connected and leaves it.
TEST_F(ConnectingServiceTest, AnAttachedNoticeDuringATurnTheUserAskedForLeavesTheKeyboardConnected) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    select(model::Instruments::qt52, "A1");
    Completer<void> identified;
    const auto turn = service.askedTurn([&]() -> Task<bool> {
        auto connecting = midi_->connectDevice(*access_->listFolder().begin());
        co_await connecting;
        auto answer = identified.task();
        co_await answer;
        container.notifier(connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A1", model::ConnectType::usb});
        co_return true;
    });
    container.notifier(usbConnectedProvider)->set(false);
    container.notifier(usbConnectedProvider)->set(true);
    runUntil([&] { return service.serialNumber() == "A1"; });
    advance(milliseconds(500));
    identified.complete();
    EXPECT_TRUE(run(turn));
    runUntil([&] { return !service.connecting() && !container.read(myKeyboardsListProvider).empty(); });
    advance(milliseconds(500));
    runUntil([&] { return clock->pendingTasks() == 0; });
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 1);
    ASSERT_TRUE(midi_->currentDevice().has_value());
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "A1");
}

// The user's probe does not wait behind an automatic connection under way: that one ends at its
// next wait and is asked again after the probe, which then connects the selected keyboard.
TEST_F(ConnectingServiceTest, AProbeTheUserAsksForGoesBeforeAutomaticWork) {
    auto& slow = plug("keyboard-1", {.serialNumber = "S1"});
    // Slow at every question, the probe's too: it finds only the other keyboard.
    slow.script(Operation::Identity, Behaviour::delayedBy(milliseconds(20000)), crateloom::tools::Calls::Every);
    auto& keyboard = plug("keyboard-2", {.serialNumber = "A2"});
    attach();
    select(model::Instruments::qt52, "A2");
    const auto automatic = service.autoConnectInstrument();
    // Under way, waiting on the silent keyboard.
    runUntil([&] { return slow.requestCount(Operation::Identity) == 1; });
    advance(milliseconds(500));
    const auto probe = service.searchConnectableInstrumentToUSB();
    runUntil([&] { return automatic.isDone(); }, milliseconds(1000));
    EXPECT_FALSE(automatic.result());
    EXPECT_FALSE(probe.isDone());
    EXPECT_EQ(serials(run(probe)), (std::vector<std::string>{"A2"}));
    runUntil([&] { return container.read(connectedInstrumentProvider).has_value() && !service.connecting(); });
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "A2");
    // The probe's question only: the rest of the automatic connection takes the keyboard as the
    // probe found it.
    EXPECT_EQ(keyboard.requestCount(Operation::Identity), 1);
}

// The lists wait their turn while the view that asked for them goes and a new one binds the same
// container object: they belong to the view that went and are not loaded.
TEST_F(ConnectingServiceTest, ListsAskedForAViewThatWentAreNotLoadedIntoTheNextView) {
    auto& keyboard = plug("keyboard-1", {.serialNumber = "A1"});
    attach();
    run(midi_->connectDevice(*access_->listFolder().begin()));
    ASSERT_TRUE(waitUntil([&] { return service.serialNumber() == "A1"; }));
    Completer<void> held;
    const auto turn = service.askedTurn([&]() -> Task<> {
        auto waiting = held.task();
        co_await waiting;
    });
    container.notifier(connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A1", model::ConnectType::usb});
    service.releaseContainer(container);
    service.setupProvidersForBuild(page, container);
    held.complete();
    run(turn);
    runUntil([&] { return clock->pendingTasks() == 0 && !service.connecting(); });
    advance(milliseconds(5000));
    EXPECT_EQ(keyboard.requestCount(Operation::Listing), 0);
    EXPECT_TRUE(container.read(myKeyboardsListProvider).empty());
}

TEST_F(ConnectingServiceTest, DemoKeptInstrumentComesBack) {
    attach();
    ConnectingService::demoKeptInstrument =
        model::SelectedInstrument{model::Instruments::corvane2, "C1"};
    service.resetDemoInstrument();
    EXPECT_EQ(container.read(selectedInstrumentProvider),
              (model::SelectedInstrument{model::Instruments::corvane2, "C1"}));
    EXPECT_FALSE(ConnectingService::demoKeptInstrument);
}

}  // namespace
}  // namespace app::services
