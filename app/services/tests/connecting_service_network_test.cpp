// The network probe through the native side to the keyboard simulator as a separate program,
// whose RTP-MIDI session runs in a network namespace of its own (the stack refuses peers on its
// own addresses). Needs root and network namespaces; skipped otherwise. The keyboard's scripted
// reply delay passes in real time, so here the services' clock follows real time in 100 ms steps.

#include <gtest/gtest.h>

#include <thread>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/testing/services_test.h"
#include "crateloom/host/testing/native_side.h"
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/tests/peer_process.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libonnxruntime.so\n";
}

namespace app::services {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class NoPage : public ConnectingPage {
    void setConnecting(bool) override {}
    void showFirmwareAlert() override {}
};

class ConnectingServiceNetworkTest : public testing::ServicesTest,
                                     protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        if (!link_.Create() || !link_.EnterA()) GTEST_SKIP() << "needs root and network namespaces";
        root_ = crateloom::tools::makeTemporaryFolder("network-keyboard");
        keyboard_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            "ip", "netns", "exec", link_.NameB(), KEYBOARD_SIMULATOR, "--root", root_.string(),
            "--keyboard", "model=ZRD-QT52,serial=N1", "--bind", link_.AddressB(), "--rtp-midi",
            link_.AddressA()});
        ASSERT_TRUE(keyboard_->WaitFor("READY", 10000).has_value());
        start(crateloom::testing::Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.identityLeadPause = milliseconds(10);
        });
        client_ = std::make_shared<ChannelClient>(link.app());
        ChannelClient::bindProcessWide(client_.get());
        client_->bindModelDataStates(container);
        client_->setupModelDataPresenter();
        service_.setupProvidersForBuild(std::make_shared<NoPage>(), container);
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        stop();
        keyboard_.reset();
        fs::remove_all(root_);
    }

    void announceKeyboard() {
        model::NetworkDeviceData data;
        data.type = "_apple-midi._udp";
        data.name = "ZRD-QT52";
        data.host = "keyboard.local";
        data.port = RMIDI_CONTROL_PORT;
        data.address = link_.AddressB();
        model::DeviceData entry;
        entry.networkDeviceData = data;
        entry.type = model::ConnectType::network;
        container.notifier(deviceDataProvider)->add(entry);
    }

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

    NetnsLink link_;
    fs::path root_;
    std::unique_ptr<PeerProcess> keyboard_;
    std::shared_ptr<ChannelClient> client_;
    ConnectingService service_;
    bool started_ = false;
};

TEST_F(ConnectingServiceNetworkTest, AnswerAfterNineSecondsIsListed) {
    keyboard_->Say("script 1 identity delay=9000");
    announceKeyboard();
    const auto probed = run(service_.searchConnectableInstrumentToWIFI());
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].modelName, "ZRD-QT52");
    EXPECT_EQ(probed[0].serialNumber, "N1");
    EXPECT_EQ(probed[0].device.networkDeviceData->address, link_.AddressB());
    EXPECT_EQ(service_.modelName(), "");
}

}  // namespace
}  // namespace app::services
