#pragma once

// The native side as the UI app meets it, for tests: the host's channels bound on the native end
// of a messenger link exactly as the start-up binds them, and a simulated keyboard attached on
// one road. On the network road the keyboard's file protocol runs on TCP and its MIDI (identity,
// MSD mode off) goes straight into the MIDI port. On the cable road every MIDI byte passes the
// UI app's end: out through "SendMidiMessage" (whoever handles it on the app end hands the bytes
// to toKeyboard) and back in through "receiveMidiMessage".

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/settings.h"
#include "crateloom/host/main_window.h"
#include "crateloom/host/midi_bridges.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/install/tests/install_fixture.h"
#include "engine/channels.h"
#include "engine/messenger.h"
#include "engine/plugin_registry.h"
#include "engine/testing/qt_test_support.h"

namespace crateloom::testing {

enum class Road { Network, Cable };

class NativeSide : public Application::Testing::KeyboardFixture {
public:
    using FromKeyboard = std::function<void(engine::Bytes bytes)>;

    // Binds the channels, then attaches the keyboard. On the cable, `fromKeyboard` takes the
    // keyboard's MIDI (on a thread of the simulator's); by default it calls "receiveMidiMessage"
    // on the app end, as the UI app's MIDI service does. Installs use the voice library's
    // stand-in ROM generator.
    void start(Road road, FromKeyboard fromKeyboard = {}) {
        engine::testing::application();
        plugins_ = std::make_unique<engine::PluginRegistry>(link.host());
        // Before the keyboard: the first MIDI bridge made in a process takes the MIDI port.
        bindNativeChannels(link.host(), *plugins_);
        if (road == Road::Network) {
            connect(Application::Testing::Road::Network);
        } else {
            if (!fromKeyboard) {
                fromKeyboard = [this](engine::Bytes bytes) {
                    engine::MethodChannel(link.app(), "controller")
                        .invokeMethod("receiveMidiMessage", engine::Value(std::move(bytes)));
                };
            }
            connect(Application::Testing::Road::Cable,
                    [fromKeyboard](const uint8_t* bytes, size_t length) {
                        fromKeyboard(engine::Bytes(bytes, bytes + length));
                    });
            connection::MyMidiPort::getInstance().init([](const uint8_t* bytes, uint16_t length) {
                MyMidiPortBridge::instance()->sendMessage(bytes, length);
            });
        }
        Application::setVoiceImageBuilder(Application::Testing::standInBuilder());
    }

    void stop() {
        Application::setVoiceImageBuilder({});
        if (simulated) simulated->keyboard().interruptWaits();
        AppDelegate::sendMidiMessageController.set(nullptr);
        AppDelegate::vqzContentsPlatformDataStore.set(nullptr);
        AppDelegate::deviceFileInfoDataStore.set(nullptr);
        AppDelegate::progressInfoDataStore.set(nullptr);
        engine::testing::drainEvents();
        disconnect();
        connection::MyMidiPort::getInstance().init({});
    }

    // MIDI that the UI app sends to the cable keyboard.
    void toKeyboard(const engine::Bytes& bytes) { simulated->midi().fromProgram(bytes.data(), bytes.size()); }

    // The connection layer's settings from now on, changed by `change`.
    static void adjustSettings(const std::function<void(connection::ConnectionSettings&)>& change) {
        auto settings = connection::connectionSettings();
        change(settings);
        connection::setConnectionSettings(settings);
    }

    // Calls a method of "controller" from the app end and waits for its reply.
    engine::MethodReply call(const std::string& method, engine::Value arguments = engine::Value()) {
        engine::MethodReply reply;
        bool done = false;
        engine::MethodChannel(link.app(), "controller")
            .invokeMethod(method, std::move(arguments), [&](const engine::MethodReply& r) {
                reply = r;
                done = true;
            });
        if (!engine::testing::waitUntil([&] { return done; }, std::chrono::seconds(30))) {
            throw std::runtime_error("no reply to " + method);
        }
        return reply;
    }

    static std::shared_ptr<ProgressInfoDataStore> progressStore() { return AppDelegate::progressInfoDataStore.get(); }
    static std::shared_ptr<DeviceFileInfoDataStore> fileStore() { return AppDelegate::deviceFileInfoDataStore.get(); }
    static std::shared_ptr<VQZContentsPlatformDataStore> modelStore() {
        return AppDelegate::vqzContentsPlatformDataStore.get();
    }

    engine::MessengerLink link;

private:
    std::unique_ptr<engine::PluginRegistry> plugins_;
};

}  // namespace crateloom::testing
