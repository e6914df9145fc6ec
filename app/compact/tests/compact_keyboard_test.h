#pragma once

// The compact fixture with the real native side and a simulated keyboard on the network,
// connected and selected as the App does it, in virtual time.

#include <filesystem>

#include "app/compact/tests/compact_test.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "crateloom/host/testing/native_side.h"

namespace app::compact::testing {

class CompactKeyboardTest : public CompactTest, protected crateloom::testing::NativeSide {
protected:
    void TearDown() override {
        if (!simulated) return;
        simulated->keyboard().clearScripts();
        engine::testing::drainEvents();
        // A keyboard call still on its way holds the controller's lock: let it end before the
        // controller goes.
        runUntil([&] { return !client->controller->lock().isLocked(); });
        services::setInstalledWaveSizeNotifier(nullptr);
        services::setMidiService(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        std::filesystem::remove_all(midiFolder);
    }


    // The simulated ZRD-QT52 A100 on the network, connected and selected.
    void connectKeyboard() {
        start(crateloom::testing::Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        midiFolder = crateloom::tools::makeTemporaryFolder("midi-sockets");
        services::setMidiService(
            std::make_shared<services::MidiService>(std::make_shared<services::MidiSocketAccess>(
                QString::fromStdString(midiFolder.string()))));
        services::setInstalledWaveSizeNotifier(
            container.notifier(services::installedWaveSizeProvider));
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A100",
                                                  model::ConnectType::network});
        selectKeyboard(true);
        services::connectingService().setupProvidersForBuild(dialogs, container);
    }

    // Moves virtual time on while waiting, so the keyboard calls' waits pass.
    void runUntil(const std::function<bool()>& done) {
        using std::chrono::milliseconds;
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 600) << "never happened";
            if (engine::testing::waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }
    int count(crateloom::tools::Operation operation) {
        return simulated->keyboard().requestCount(operation);
    }

    std::shared_ptr<services::ChannelClient> client;
    std::filesystem::path midiFolder;

    // Where the connecting service's dialogs would go: it counts the connecting dialog's openings.
    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool connecting) override { connectingShown += connecting; }
        void showFirmwareAlert() override {}
        int connectingShown = 0;
    };
    std::shared_ptr<NoDialogs> dialogs = std::make_shared<NoDialogs>();
};

}  // namespace app::compact::testing
