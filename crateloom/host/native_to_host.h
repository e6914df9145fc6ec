#pragma once

// The road from the native core to the UI app: encoded bridge messages into the data stores,
// and MIDI bytes out through the "SendMidiMessage" channel.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "crateloom/host/data_stores.h"
#include "engine/channels.h"

namespace crateloom {

// A process-wide slot, empty until start-up fills it; readable from any thread. Its state is
// never freed: a worker may still read the slot while the process exits.
template <class T>
class Holder {
public:
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    std::shared_ptr<T> get() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    void set(std::shared_ptr<T> value) {
        std::lock_guard lock(state_->mutex);
        state_->value = std::move(value);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<T> value;
    };
    State* state_ = new State;
};

// Sends MIDI bytes to the UI app, which owns a cable-attached keyboard's MIDI device, and waits
// for its answer. The wait is bounded so that a lost answer cannot hold a worker forever.
class SendMidiMessageController {
public:
    static constexpr std::chrono::milliseconds kDefaultReplyWait{5000};

    explicit SendMidiMessageController(std::unique_ptr<engine::BasicMessageChannel> messageChannel,
                                       std::chrono::milliseconds replyWait = kDefaultReplyWait)
        : messageChannel_(std::move(messageChannel)), replyWait_(replyWait) {}

    // The UI app's answer when it has no MIDI device open: the cable is gone.
    static constexpr int32_t kNoDevice = 1;

    // Returns whether the UI app answered in time; an answer of kNoDevice tells the MIDI port
    // that its cable has closed. Called
    // from worker threads: on the UI thread the answer could never arrive while it waited, so
    // there it sends without waiting.
    bool send(const std::vector<uint8_t>& message);

private:
    std::unique_ptr<engine::BasicMessageChannel> messageChannel_;
    std::chrono::milliseconds replyWait_;
};

// The application delegate's process-wide holders, filled once by the start-up sequence.
struct AppDelegate {
    static Holder<VQZContentsPlatformDataStore> vqzContentsPlatformDataStore;
    static Holder<DeviceFileInfoDataStore> deviceFileInfoDataStore;
    static Holder<ProgressInfoDataStore> progressInfoDataStore;
    static Holder<SendMidiMessageController> sendMidiMessageController;

    // The program ends when its last window closes.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    // A write to a socket whose peer has gone then fails instead of ending the process.
    static void applicationDidBecomeActive();
};

// Puts values into the stores and MIDI onto the channel; with an empty holder the value is
// dropped.
struct NativeToHostBridge {
    static void nativeSend(const VQZContentsPlatformData& modelData);
    static void nativeSend(const DeviceFileInfoData& deviceFileInfoData);
    static void nativeSend(const ProgressInfoData& progressInfoData);
    static void nativeSend(const std::vector<int>& midiMessage);
};

// The entry for native code.
struct HostBridge {
    static void sendModelDataToHost(const Bytes& modelData);
    static void renewProgressFncToHost(const Bytes& progressInfo);
    static void sendMidiMessageToHost(const uint8_t* bytes, uint16_t length);
};

}  // namespace crateloom
