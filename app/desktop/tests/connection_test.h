#pragma once

// The fixture of the connection dialog's tests: a shown English window (the pop-up fixture)
// over the real native side, with the App's channel client, MIDI service and connecting service,
// and simulated keyboards behind the simulator's local MIDI sockets, opened as USB MIDI devices.
// The services' waits run in virtual time; a keyboard's scripted reply delay is held until
// virtual time has passed it.

#define CRATELOOM_MORE_LSAN_SUPPRESSIONS "leak:libonnxruntime.so\n"

#include <atomic>
#include <map>
#include <thread>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/native_presenters.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"
#include "tools/keyboard_simulator/transports.h"

namespace app::desktop::testing {

namespace fs = std::filesystem;
namespace services = app::services;
using crateloom::tools::Behaviour;
using crateloom::tools::KeyboardSimulator;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using std::chrono::milliseconds;

// Where the service's dialogs would appear.
class RecordingPage : public services::ConnectingPage {
public:
    void setConnecting(bool connecting) override { turns.push_back(connecting); }
    void showFirmwareAlert() override { ++alerts; }
    std::vector<bool> turns;
    int alerts = 0;
};

struct SocketKeyboard {
    std::string model = "ZRD-QT52";
    std::string serialNumber = "123";
};

// Scripted delays wait until the test's virtual time has passed them.
struct VirtualWaits {
    std::shared_ptr<engine::testing::ManualScheduler> clock;
    std::atomic<int> holding{0};
    std::atomic<bool> stopping{false};

    void wait(milliseconds duration) {
        const auto until = clock->now() + duration;
        ++holding;
        while (!stopping && clock->now() < until) std::this_thread::sleep_for(milliseconds(1));
        --holding;
    }
};

class ConnectionTest : public widgets::testing::PopupTestOn<services::testing::ServicesTest>,
                       protected crateloom::testing::NativeSide {
protected:
    ConnectionTest() : folder_(crateloom::tools::makeTemporaryFolder("midi-sockets")) {
        waits_->clock = clock;
    }

    void SetUp() override {
        // The cable keyboard of the fixture stays silent: the App's MIDI goes to the sockets.
        start(crateloom::testing::Road::Cable, [](engine::Bytes) {});
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.identityLeadPause = milliseconds(0);
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client_ = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client_.get());
        client_->setupSendMidiHandler();
        client_->bindModelDataStates(container);
        client_->setupModelDataPresenter();
    }

    // The MIDI service on the sockets plugged in so far, and the connecting service bound.
    void attach() {
        access_ = std::make_shared<services::MidiSocketAccess>(QString::fromStdString(folder_.string()));
        midi_ = std::make_shared<services::MidiService>(access_);
        midi_->bind(container);
        services::setMidiService(midi_);
        client_->sendMidiController.setMidiSender(midi_);
        service.setupProvidersForBuild(recording, container);
    }

    void TearDown() override {
        // Whatever is open goes first: its pages hold the services' tasks.
        scope.reset();
        page.reset();
        engine::testing::drainEvents();
        // Waits still pending (an alert, a list load) end before the sides go.
        runUntil([&] { return !service.connecting() && clock->pendingTasks() == 0; });
        waits_->stopping = true;
        for (auto& [id, keyboard] : keyboards_) keyboard->interruptWaits();
        waitUntil([] { return false; }, milliseconds(300));
        servers_.clear();
        engine::testing::drainEvents();
        if (client_) client_->sendMidiController.setMidiSender(nullptr);
        services::setMidiService(nullptr);
        midi_.reset();
        access_.reset();
        services::setInstalledWaveSizeNotifier(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        stop();
        keyboards_.clear();
        services::ConnectingService::demoKeptInstrument.reset();
        fs::remove_all(folder_);
    }

    KeyboardSimulator& plug(const std::string& id, const SocketKeyboard& spec) {
        KeyboardSimulator::Options options;
        options.root = crateloom::tools::makeTemporaryFolder("keyboard");
        options.model = *crateloom::tools::findModel("ZRD-QT52");
        options.model.name = spec.model;
        options.serialNumber = spec.serialNumber;
        options.wait = [waits = waits_](milliseconds duration) { waits->wait(duration); };
        auto& keyboard = *(keyboards_[id] = std::make_unique<KeyboardSimulator>(options));
        servers_[id] = std::make_unique<crateloom::tools::MidiSocketServer>(keyboard, folder_, id,
                                                                           "Digital Keyboard");
        return keyboard;
    }
    KeyboardSimulator& keyboard(const std::string& id) { return *keyboards_.at(id); }

    // The identity exchange with the connected keyboard has come as far as it can in real time.
    bool settled() {
        const auto& device = midi_ ? midi_->currentDevice() : std::nullopt;
        if (!device) return true;
        const auto& simulated = *keyboards_.at(device->id);
        if (simulated.requestCount(Operation::Identity) == 0) return false;
        return container.read(services::deviceModelSerialNumberProvider) ==
                   simulated.options().serialNumber ||
               waits_->holding > 0;
    }

    // Moves virtual time on in polling steps until the task ends; before each step the keyboards'
    // answers in real time have arrived.
    template <class T>
    T run(const services::Task<T>& task, milliseconds limit = milliseconds(60000)) {
        for (milliseconds passed{0}; !task.isDone(); passed += services::ConnectingService::kPoll) {
            if (passed > limit) throw std::runtime_error("task hangs");
            waitUntil([&] { return settled() || task.isDone(); }, std::chrono::seconds(10));
            if (!task.isDone()) advance(services::ConnectingService::kPoll);
        }
        if constexpr (!std::is_void_v<T>)
            return task.result();
        else
            task.result();
    }
    // Moves virtual time on until `done`, giving real-time work a moment at each step.
    void runUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(60000)) {
        for (milliseconds passed{0}; !done(); passed += services::ConnectingService::kPoll) {
            if (passed > limit) throw std::runtime_error("never happened");
            if (waitUntil(done, milliseconds(50))) return;
            advance(services::ConnectingService::kPoll);
        }
    }

    std::optional<model::ConnectedInstrument> connected() {
        return container.read(services::connectedInstrumentProvider);
    }
    std::vector<std::string> myKeyboardSerials() {
        std::vector<std::string> serials;
        for (const auto& entry : container.read(services::myKeyboardsListProvider))
            serials.push_back(entry->serialNumber);
        return serials;
    }

    fs::path folder_;
    std::shared_ptr<VirtualWaits> waits_ = std::make_shared<VirtualWaits>();
    std::map<std::string, std::unique_ptr<KeyboardSimulator>> keyboards_;
    std::map<std::string, std::unique_ptr<crateloom::tools::MidiSocketServer>> servers_;
    std::shared_ptr<services::ChannelClient> client_;
    std::shared_ptr<services::MidiSocketAccess> access_;
    std::shared_ptr<services::MidiService> midi_;
    std::shared_ptr<RecordingPage> recording = std::make_shared<RecordingPage>();
    services::ConnectingService service;
};

}  // namespace app::desktop::testing
