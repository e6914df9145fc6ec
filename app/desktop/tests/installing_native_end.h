#pragma once

// The native end of the two channels an installing dialog meets, for the dialogs' tests: it
// sends progress reports on "ProgressInfoData" while the App listens and counts the "cancelSend"
// calls on "controller" (the test installs it on its link's host).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/services/controller.h"
#include "app/services/native_presenters.h"
#include "engine/channels.h"
#include "engine/testing/qt_test_support.h"
#include "vqz_progress_info.pb.h"

namespace app::desktop::testing {

inline BridgeProgressInfo report(std::uint64_t sent, double progress) {
    BridgeProgressInfo info;
    info.set_totalfilesize(1 << 20);
    info.set_totalsendsize(sent);
    info.set_progressper(progress);
    return info;
}

class NativeEnd : public engine::StreamHandler {
public:
    // Serves both channels on `host` (the link's native side) with `self`.
    template <class Host>
    static void attach(const std::shared_ptr<NativeEnd>& self, Host&& host) {
        engine::EventChannel(host, services::ProgressInfoDataPresenter::kChannelName)
            .setStreamHandler(self);
        engine::MethodChannel(host, services::Controller::kChannelName)
            .setMethodCallHandler([self](const engine::MethodCall& call,
                                         std::unique_ptr<engine::MethodResult> result) {
                if (call.method == "cancelSend") ++self->cancelSends;
                result->success();
            });
    }

    std::optional<engine::StreamError> onListen(const engine::Value&,
                                                std::unique_ptr<engine::EventSink> sink) override {
        sink_ = std::move(sink);
        return std::nullopt;
    }
    std::optional<engine::StreamError> onCancel(const engine::Value&) override {
        sink_.reset();
        return std::nullopt;
    }
    void send(const BridgeProgressInfo& info) {
        ASSERT_TRUE(sink_) << "the App does not listen";
        const std::string bytes = info.SerializeAsString();
        sink_->success(engine::Value(engine::Bytes(bytes.begin(), bytes.end())));
        engine::testing::drainEvents();
    }

    std::atomic<int> cancelSends{0};

private:
    std::unique_ptr<engine::EventSink> sink_;
};

}  // namespace app::desktop::testing
