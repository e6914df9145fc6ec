// The network probe through the native side to the keyboard simulator as a separate program,
// whose RTP-MIDI session runs in a network namespace of its own (the stack refuses peers on its
// own addresses). Needs root and network namespaces; skipped otherwise. The keyboard's scripted
// reply delay passes in real time, so here the services' clock follows real time in 100 ms steps.

#include <gtest/gtest.h>

#include <thread>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/testing/network_keyboard.h"
#include "app/services/testing/services_test.h"
#include "app/services/testing/socket_keyboards.h"
#include "crateloom/host/testing/native_side.h"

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
        ASSERT_TRUE(network_.launch(KEYBOARD_SIMULATOR));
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
        network_.finish();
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

}  // namespace
}  // namespace app::services
