#pragma once

// The fixture of the connection pages' tests: a test's window (`Base`, the desktop's pop-up
// fixture or the compact frame) over the real native side, with the App's channel client, MIDI
// service and connecting service, and simulated keyboards behind the simulator's local MIDI
// sockets, opened as USB MIDI devices. The services' waits run in virtual time, which moves only
// while no keyboard answer is on its way (app/services/testing/socket_keyboards.h); a keyboard's
// scripted reply delay is held until virtual time has passed it.

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/controller.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/native_presenters.h"
#include "app/services/testing/socket_keyboards.h"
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

using services::testing::RecordingPage;
using services::testing::SocketKeyboard;

template <class Base>
class ConnectionTestOn : public Base, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        Base::SetUp();
        client_ = services::testing::startCableSide(*this, this->container);
    }

    // The connecting service the pages under test use.
    virtual services::ConnectingService& service() { return ownService_; }
    // Whatever is open goes first: its pages hold the services' tasks.
    virtual void closePages() {
        this->scope.reset();
        this->page.reset();
    }

    // The MIDI service on the sockets plugged in so far, and the connecting service bound.
    void attach() {
        access_ = std::make_shared<services::MidiSocketAccess>(
            QString::fromStdString(sockets_.folder.string()));
        midi_ = std::make_shared<services::MidiService>(access_);
        midi_->bind(this->container);
        services::setMidiService(midi_);
        client_->sendMidiController.setMidiSender(midi_);
        service().setupProvidersForBuild(recording, this->container);
    }

    void TearDown() override {
        closePages();
        engine::testing::drainEvents();
        // Waits still pending (an alert, a list load) end before the sides go.
        runUntil([&] { return !service().connecting() && this->clock->pendingTasks() == 0; });
        sockets_.unplugAll();
        engine::testing::drainEvents();
        if (client_) client_->sendMidiController.setMidiSender(nullptr);
        services::setMidiService(nullptr);
        midi_.reset();
        access_.reset();
        services::setInstalledWaveSizeNotifier(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        stop();
        sockets_.removeAll();
        services::ConnectingService::demoKeptInstrument.reset();
        Base::TearDown();
    }

    KeyboardSimulator& plug(const std::string& id, const SocketKeyboard& spec) {
        return sockets_.plug(id, spec);
    }
    KeyboardSimulator& keyboard(const std::string& id) { return sockets_.keyboard(id); }

    // Moves virtual time on in polling steps until the task ends; each step waits for the
    // keyboards' answers on their way (the clock's rest gate).
    template <class T>
    T run(const services::Task<T>& task, milliseconds limit = milliseconds(60000)) {
        return services::testing::runInPolls(task, [&](milliseconds by) { this->advance(by); }, limit);
    }
    // Moves virtual time on in polling steps until `done`.
    void runUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(60000)) {
        services::testing::runInPollsUntil(done, [&](milliseconds by) { this->advance(by); }, limit);
    }

    std::optional<model::ConnectedInstrument> connected() {
        return this->container.read(services::connectedInstrumentProvider);
    }
    std::vector<std::string> myKeyboardSerials() {
        std::vector<std::string> serials;
        for (const auto& entry : this->container.read(services::myKeyboardsListProvider))
            serials.push_back(entry->serialNumber);
        return serials;
    }

    services::testing::SocketKeyboards sockets_{this->clock};
    std::shared_ptr<services::ChannelClient> client_;
    std::shared_ptr<services::MidiSocketAccess> access_;
    std::shared_ptr<services::MidiService> midi_;
    std::shared_ptr<RecordingPage> recording = std::make_shared<RecordingPage>();

private:
    services::ConnectingService ownService_;
};

using ConnectionTest = ConnectionTestOn<widgets::testing::PopupTestOn<services::testing::ServicesTest>>;

}  // namespace app::desktop::testing
