// The network probe through the native side to the keyboard simulator as a separate program,
// whose RTP-MIDI session runs in a network namespace of its own (the stack refuses peers on its
// own addresses). Needs root and network namespaces; skipped otherwise. The keyboard's scripted
// reply delay passes in real time, so here the services' clock follows real time in 100 ms steps.

#include <gtest/gtest.h>

#include <thread>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/testing/network_keyboard.h"
#include "app/services/testing/services_test.h"
#include "app/services/testing/socket_keyboards.h"
#include "crateloom/host/testing/native_side.h"
#include "crateloom/install/tests/install_fixture.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libonnxruntime.so\n";
}

namespace app::services {
namespace {

using std::chrono::milliseconds;

using testing::NoPage;

class ConnectingServiceNetworkTest : public testing::ServicesTest,
                                     protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        if (!network_.enter()) GTEST_SKIP() << "needs root and network namespaces";
        ASSERT_TRUE(network_.launch(KEYBOARD_SIMULATOR, simulatorArguments_));
        start(crateloom::testing::Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.identityLeadPause = milliseconds(10);
        });
        client_ = std::make_shared<ChannelClient>(link.app());
        ChannelClient::bindProcessWide(client_.get());
        client_->bindModelDataStates(container);
        client_->setupModelDataPresenter();
        // No USB device: a disconnect only lets the network keyboard go.
        setMidiService(std::make_shared<MidiService>(
            std::make_shared<MidiSocketAccess>(QString::fromStdString(midiFolder_.string()))));
        service_.setupProvidersForBuild(std::make_shared<NoPage>(), container);
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        setMidiService(nullptr);
        stop();
        network_.finish();
        std::filesystem::remove_all(midiFolder_);
    }

    void announceKeyboard() { network_.announce(container); }

    // The services' clock in step with real time.
    template <class T>
    T run(const Task<T>& task) {
        for (int step = 0; !task.isDone(); ++step) {
            if (step > 600) throw std::runtime_error("task hangs");
            engine::testing::waitUntil([&] { return task.isDone(); }, milliseconds(100));
            if (!task.isDone()) advance(milliseconds(100));
        }
        return task.result();
    }
    // The same, until `done`.
    void runUntil(const std::function<bool()>& done) {
        for (int step = 0; !done(); ++step) {
            if (step > 600) throw std::runtime_error("never happened");
            if (!engine::testing::waitUntil(done, milliseconds(100))) advance(milliseconds(100));
        }
    }

    std::vector<std::string> simulatorArguments_;
    std::filesystem::path midiFolder_ = crateloom::tools::makeTemporaryFolder("midi-sockets");
    testing::NetworkKeyboard network_;
    std::shared_ptr<ChannelClient> client_;
    ConnectingService service_;
    bool started_ = false;
};

TEST_F(ConnectingServiceNetworkTest, AnswerAfterNineSecondsIsListed) {
    network_.process->Say("script 1 identity delay=9000");
    announceKeyboard();
    const auto probed = run(service_.searchConnectableInstrumentToWIFI());
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].modelName, "ZRD-QT52");
    EXPECT_EQ(probed[0].serialNumber, "N1");
    EXPECT_EQ(probed[0].device.networkDeviceData->address, network_.link.AddressB());
    EXPECT_EQ(service_.modelName(), "");
}

// The keyboard's network link is cut at a chosen byte of an install (each connection after so many
// bytes); once the keyboard is announced again the service connects it by itself, and the
// folder the failed install made is gone.
class NetworkKeyboardLostTest : public ConnectingServiceNetworkTest {
protected:
    void SetUp() override {
        simulatorArguments_ = {"--tcp-link", "lost-after=" + std::to_string(300 * 1024)};
        ConnectingServiceNetworkTest::SetUp();
        // The program's file protocol, on its default port.
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) { settings.filePort = 10501; });
    }
};

TEST_F(NetworkKeyboardLostTest, AKeyboardLostInAnInstallIsConnectedAgainWithoutTheFailedFolder) {
    container.notifier(selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "N1"}, false);
    announceKeyboard();
    ASSERT_TRUE(run(service_.autoConnectInstrument()));
    runUntil([&] { return !service_.connecting(); });

    const auto content = crateloom::tools::makeTemporaryFolder("content");
    Application::Testing::writeText(content / "Song" / "Tune.mid", std::string(1 << 20, 's'));
    const auto install = client_->controller->sendPackInstallData("Gig", content.string(), {}, {}, "ZRD-QT52");
    EXPECT_EQ(run(install), 9);
    const auto folder = network_.root / "EXPANSION" / "SONG" / "Gig";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // As the install road does on 9.
    run(service_.disconnectLostDevice());
    ASSERT_EQ(container.read(connectedInstrumentProvider), std::nullopt);

    container.notifier(deviceDataProvider)->remove(model::ConnectType::network);
    announceKeyboard();
    runUntil([&] {
        return container.read(connectedInstrumentProvider).has_value() && !service_.connecting() &&
               !std::filesystem::exists(folder);
    });
    EXPECT_EQ(container.read(connectedInstrumentProvider)->serialNumber, "N1");
    EXPECT_EQ(container.read(connectedInstrumentProvider)->connectType, model::ConnectType::network);
    std::filesystem::remove_all(content);
}

}  // namespace
}  // namespace app::services
