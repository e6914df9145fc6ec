/*
 * Model data, file info and progress each replace the whole value in a data store, whereas MIDI
 * goes out over a message channel and holds the calling worker until a reply or the time limit.
 * HostBridge's raw-byte entries funnel into the NativeToHostBridge overloads, which look up their
 * target in AppDelegate's holders on every call. Start-up must therefore fill those holders first.
 */
#include "crateloom/host/native_to_host.h"

#include <csignal>
#include <semaphore>

#include "crateloom/connection/midi_port.h"
#include "engine/main_thread.h"

namespace crateloom {

Holder<VQZContentsPlatformDataStore> AppDelegate::vqzContentsPlatformDataStore;
Holder<DeviceFileInfoDataStore> AppDelegate::deviceFileInfoDataStore;
Holder<ProgressInfoDataStore> AppDelegate::progressInfoDataStore;
Holder<SendMidiMessageController> AppDelegate::sendMidiMessageController;

void AppDelegate::applicationDidBecomeActive() { std::signal(SIGPIPE, SIG_IGN); }

bool SendMidiMessageController::send(const std::vector<uint8_t>& message) {
    engine::ValueList values;
    values.reserve(message.size());
    for (uint8_t byte : message) values.emplace_back(static_cast<int32_t>(byte));

    // Shared with the reply handler, which may run after a timed-out wait has returned.
    auto answered = std::make_shared<std::binary_semaphore>(0);
    messageChannel_->send(engine::Value(std::move(values)), [answered](const engine::Value& reply) {
        int64_t storage = 0;
        const int64_t* code = reply.intValue(storage);
        // Closing the cable comes before the release, so a sender woken by this reply already
        // finds the port told. A reply without an integer skips this step but still counts as an
        // answer.
        if (code && *code == kNoDevice) connection::MyMidiPort::getInstance().cableClosed();
        answered->release();
    });
    // The message has already gone out here, so false on the UI thread means only that no answer
    // was awaited.
    if (engine::isMainThread()) return false;
    return answered->try_acquire_for(replyWait_);
}

namespace {

template <class V>
void updateStore(const Holder<DataStore<V>>& holder, const V& value) {
    if (auto store = holder.get()) {
        store->update([&value](V& current) { current = value; });
    }
}

}  // namespace

void NativeToHostBridge::nativeSend(const VQZContentsPlatformData& modelData) {
    updateStore(AppDelegate::vqzContentsPlatformDataStore, modelData);
}

void NativeToHostBridge::nativeSend(const DeviceFileInfoData& deviceFileInfoData) {
    updateStore(AppDelegate::deviceFileInfoDataStore, deviceFileInfoData);
}

void NativeToHostBridge::nativeSend(const ProgressInfoData& progressInfoData) {
    updateStore(AppDelegate::progressInfoDataStore, progressInfoData);
}

void NativeToHostBridge::nativeSend(const std::vector<int>& midiMessage) {
    // This shared copy keeps the controller alive through the wait, even if the holder is emptied
    // meanwhile.
    auto controller = AppDelegate::sendMidiMessageController.get();
    if (!controller) return;
    std::vector<uint8_t> bytes;
    bytes.reserve(midiMessage.size());
    // Narrowing restores the original byte: 0xF0 arrives as 240 and leaves as 0xF0.
    for (int value : midiMessage) bytes.push_back(static_cast<uint8_t>(value));
    controller->send(bytes);
}

void HostBridge::sendModelDataToHost(const Bytes& modelData) {
    NativeToHostBridge::nativeSend(VQZContentsPlatformData{modelData});
}

void HostBridge::renewProgressFncToHost(const Bytes& progressInfo) {
    NativeToHostBridge::nativeSend(ProgressInfoData{progressInfo});
}

void HostBridge::sendMidiMessageToHost(const uint8_t* bytes, uint16_t length) {
    if (length == 0 || bytes == nullptr) return;
    NativeToHostBridge::nativeSend(std::vector<int>(bytes, bytes + length));
}

}  // namespace crateloom
