#pragma once

// The fixture of the connection pages' Wi-Fi road: the native side on the network road and the
// keyboard simulator as a separate program whose RTP-MIDI session runs in a network namespace of
// its own, its keyboard listed as found. Needs root and network namespaces; skipped otherwise. The
// keyboard answers in real time, so the services' clock follows real time in 100 ms steps.
//
// The test moves into a namespace of its own, and threads started there stay there: each such
// test program holds these tests only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/native_presenters.h"
#include "app/services/testing/network_keyboard.h"
#include "app/services/testing/socket_keyboards.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop::testing {

template <class Base>
class ConnectionWifiTestOn : public Base, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        Base::SetUp();
        if (!network_.enter()) GTEST_SKIP() << "needs root and network namespaces";
        ASSERT_TRUE(network_.launch(KEYBOARD_SIMULATOR));
        start(crateloom::testing::Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.identityLeadPause = std::chrono::milliseconds(10);
        });
        client_ = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client_.get());
        client_->bindModelDataStates(this->container);
        client_->setupModelDataPresenter();
        service().setupProvidersForBuild(std::make_shared<services::testing::NoPage>(), this->container);
        started_ = true;
        announceKeyboard();
    }
    void TearDown() override {
        if (started_) {
            this->scope.reset();
            this->page.reset();
            // The reaction to the connected keyboard (its lists) ends before the sides go.
            for (int step = 0; step < 60 && (service().connecting() || this->clock->pendingTasks() > 0); ++step)
                this->step();
            services::ChannelClient::bindProcessWide(nullptr);
            client_.reset();
            stop();
            network_.finish();
        }
        Base::TearDown();
    }

    // The connecting service the pages under test use.
    virtual services::ConnectingService& service() { return ownService_; }

    void announceKeyboard(std::string address = {}) { network_.announce(this->container, std::move(address)); }

    // 100 ms of the services' clock after up to 100 ms of real time.
    void step(const std::function<bool()>& done = [] { return false; }) {
        engine::testing::waitUntil(done, std::chrono::milliseconds(100));
        this->advance(std::chrono::milliseconds(100));
        engine::testing::drainEvents();
    }
    void stepUntil(const std::function<bool()>& done, int limit = 300) {
        for (int steps = 0; !done(); ++steps) {
            if (steps > limit) throw std::runtime_error("never happened");
            step(done);
        }
    }
    // The services' clock moved on with real time, for waits that race the native side's own
    // deadlines, which run in real time: a loaded machine then delays both alike.
    void followRealTimeUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        using std::chrono::milliseconds;
        auto last = std::chrono::steady_clock::now();
        const auto end = last + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) throw std::runtime_error("never happened");
            engine::testing::waitUntil(done, milliseconds(50));
            const auto now = std::chrono::steady_clock::now();
            this->advance(std::chrono::duration_cast<milliseconds>(now - last));
            last = now;
            engine::testing::drainEvents();
        }
    }
    std::optional<model::ConnectedInstrument> connected() {
        return this->container.read(services::connectedInstrumentProvider);
    }

    services::testing::NetworkKeyboard network_;
    std::shared_ptr<services::ChannelClient> client_;

private:
    services::ConnectingService ownService_;
    bool started_ = false;
};

}  // namespace app::desktop::testing
