#pragma once

// Test support for the connecting service's tests: simulated keyboards behind the simulator's
// local MIDI sockets in a temporary folder (opened as USB MIDI devices by the App's MIDI
// service), their scripted reply delays held until the test's virtual time has passed them, a
// connecting page that records what the service shows, the native side's start for them, and
// the stepping of virtual time in the service's polling steps.
//
// The keyboards answer on real threads while the services wait in virtual time. So that a
// verdict never depends on how fast those threads run, virtual time moves only while no answer
// is on its way: before each move the clock's rest gate waits, in real time, until every byte
// the App sent has been answered and every answer has been read, and until the work that
// follows from it on the UI thread and the native side's queues is done. A keyboard that holds
// its answer back for a scripted delay is at rest: its answer waits for virtual time.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/task.h"
#include "app/services/testing/native_work.h"
#include "engine/testing/qt_test_support.h"
#include "crateloom/host/testing/native_side.h"
#include "engine/dispatch.h"
#include "engine/testing/manual_scheduler.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"
#include "tools/keyboard_simulator/transports.h"

namespace app::services::testing {

// Where the service's dialogs would appear.
class RecordingPage : public ConnectingPage {
public:
    void setConnecting(bool connecting) override { turns.push_back(connecting); }
    void showFirmwareAlert() override { ++alerts; }
    std::vector<bool> turns;
    int alerts = 0;
};

// A page that shows nothing.
class NoPage : public ConnectingPage {
    void setConnecting(bool) override {}
    void showFirmwareAlert() override {}
};

// One simulated keyboard behind a socket: its port name, model, firmware version and serial
// number, and how long it holds its identity reply.
struct SocketKeyboard {
    std::string name = "Digital Keyboard";
    std::string model = "ZRD-QT52";
    std::string version = "1.10";
    std::string serialNumber = "123";
    std::chrono::milliseconds identityDelay{0};
    // Each connection's link, by default the ideal one.
    crateloom::tools::LinkModel link{};
};

// Scripted delays wait until the test's virtual time has passed them.
struct VirtualWaits {
    std::shared_ptr<engine::testing::ManualScheduler> clock;
    std::atomic<int> holding{0};
    std::atomic<bool> stopping{false};

    void wait(std::chrono::milliseconds duration) {
        const auto until = clock->now() + duration;
        ++holding;
        while (!stopping && clock->now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        --holding;
    }
};

// The keyboards plugged in, each behind its socket in one temporary folder.
class SocketKeyboards {
public:
    explicit SocketKeyboards(std::shared_ptr<engine::testing::ManualScheduler> clock)
        : folder(crateloom::tools::makeTemporaryFolder("midi-sockets")) {
        waits->clock = std::move(clock);
        waits->clock->setRestGate([this] { waitForRest(); });
    }
    ~SocketKeyboards() { waits->clock->setRestGate({}); }
    SocketKeyboards(const SocketKeyboards&) = delete;
    SocketKeyboards& operator=(const SocketKeyboards&) = delete;

    // What is still on its way (see the top of this file); empty when nothing is. The native
    // side's calls count as under way unless a keyboard holds back the answer they wait for.
    std::string onTheWay() {
        for (const auto& [id, server] : servers) {
            if (!server->atRest(keyboards.at(id)->pausing())) return "the MIDI of " + id;
        }
        return nativeWorkUnderWay();
    }
    bool atRest() { return onTheWay().empty(); }
    // Waits in real time, with a generous limit, until atRest() has held across a turn of the
    // event loop. A keyboard that never comes to rest is a fault of the test: it throws.
    void waitForRest() {
        const auto rested = [this] {
            if (!atRest()) return false;
            engine::testing::drainEvents();
            return atRest();
        };
        const auto limit = restLimit();
        if (!engine::testing::waitUntil(rested, limit))
            throw std::runtime_error("still on its way after " + std::to_string(limit.count()) +
                                     " ms: " + onTheWay());
    }

    crateloom::tools::KeyboardSimulator& plug(const std::string& id, const SocketKeyboard& spec) {
        crateloom::tools::KeyboardSimulator::Options options;
        options.root = crateloom::tools::makeTemporaryFolder("keyboard");
        options.model = *crateloom::tools::findModel("ZRD-QT52");
        options.model.name = spec.model;
        options.version = spec.version;
        options.serialNumber = spec.serialNumber;
        options.wait = [waits = waits](std::chrono::milliseconds duration) { waits->wait(duration); };
        auto& keyboard =
            *(keyboards[id] = std::make_unique<crateloom::tools::KeyboardSimulator>(options));
        if (spec.identityDelay.count() > 0) {
            keyboard.script(crateloom::tools::Operation::Identity,
                            crateloom::tools::Behaviour::delayedBy(spec.identityDelay));
        }
        servers[id] =
            std::make_unique<crateloom::tools::MidiSocketServer>(keyboard, folder, id, spec.name, spec.link);
        return keyboard;
    }
    // The keyboard answers behind a new socket of the same name at once, as a simulator started
    // again after it was killed; the old server is returned, its file already taken over.
    std::unique_ptr<crateloom::tools::MidiSocketServer> replaceSocket(const std::string& id,
                                                                      const SocketKeyboard& spec) {
        auto old = std::move(servers[id]);
        servers[id] = std::make_unique<crateloom::tools::MidiSocketServer>(*keyboards.at(id), folder, id,
                                                                           spec.name, spec.link);
        return old;
    }
    crateloom::tools::KeyboardSimulator& keyboard(const std::string& id) { return *keyboards.at(id); }

    // Held replies go now and the native side's last answers come in, then the sockets close.
    void unplugAll() {
        waits->stopping = true;
        for (auto& [id, keyboard] : keyboards) keyboard->interruptWaits();
        waitForRest();
        servers.clear();
    }
    // The keyboards go and the socket folder with them (after unplugAll()).
    void removeAll() {
        keyboards.clear();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::shared_ptr<VirtualWaits> waits = std::make_shared<VirtualWaits>();
    std::map<std::string, std::unique_ptr<crateloom::tools::KeyboardSimulator>> keyboards;
    std::map<std::string, std::unique_ptr<crateloom::tools::MidiSocketServer>> servers;
};

// Starts the native side on the cable road with its own keyboard silent (the App's MIDI goes to
// the sockets), identities asked at once and file replies waited for up to 60 s; then the App's
// channel client on it, bound process-wide with its MIDI handler and model data states.
inline std::shared_ptr<ChannelClient> startCableSide(crateloom::testing::NativeSide& side,
                                                     ProviderContainer& container) {
    side.start(crateloom::testing::Road::Cable, [](engine::Bytes) {});
    crateloom::testing::NativeSide::adjustSettings(
        [](crateloom::connection::ConnectionSettings& settings) {
            settings.identityLeadPause = std::chrono::milliseconds(0);
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
    auto client = std::make_shared<ChannelClient>(side.link.app());
    ChannelClient::bindProcessWide(client.get());
    client->setupSendMidiHandler();
    client->bindModelDataStates(container);
    client->setupModelDataPresenter();
    return client;
}

// Moves virtual time on in the service's polling steps until the task ends; each step waits at
// the clock's rest gate for the keyboards' answers on their way.
template <class T>
T runInPolls(const Task<T>& task, const std::function<void(std::chrono::milliseconds)>& advance,
             std::chrono::milliseconds limit) {
    for (std::chrono::milliseconds passed{0}; !task.isDone(); passed += ConnectingService::kPoll) {
        if (passed > limit) throw std::runtime_error("task hangs");
        engine::testing::drainEvents();
        if (!task.isDone()) advance(ConnectingService::kPoll);
    }
    if constexpr (!std::is_void_v<T>)
        return task.result();
    else
        task.result();
}

// Moves virtual time on in polling steps until `done`, each step as above.
inline void runInPollsUntil(const std::function<bool()>& done,
                            const std::function<void(std::chrono::milliseconds)>& advance,
                            std::chrono::milliseconds limit) {
    for (std::chrono::milliseconds passed{0};; passed += ConnectingService::kPoll) {
        engine::testing::drainEvents();
        if (done()) return;
        if (passed > limit) throw std::runtime_error("never happened");
        advance(ConnectingService::kPoll);
    }
}

}  // namespace app::services::testing
