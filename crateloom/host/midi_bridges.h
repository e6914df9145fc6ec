#pragma once

// The bridges between the channels and the connection layer: the MIDI port bridge carries MIDI
// between the UI app (which owns a cable-attached keyboard's device) and the native MIDI port;
// the network connector bridge passes identity requests, the network connection and MSD mode off
// to the connection layer, and turns its notifications into model data for the UI app.

#include <cstdint>
#include <memory>
#include <string>

namespace crateloom {

class MyMidiPortBridge {
public:
    // The one bridge; creating it registers its sender as the MIDI port's outgoing function.
    static std::shared_ptr<MyMidiPortBridge> instance();
    MyMidiPortBridge(const MyMidiPortBridge&) = delete;
    MyMidiPortBridge& operator=(const MyMidiPortBridge&) = delete;

    // One packet that the UI app read from the keyboard; returns true.
    bool receiveSysEx(const uint8_t* bytes, uint16_t length);
    // MIDI for the keyboard, out through "SendMidiMessage"; waits for the UI app's answer.
    void sendMessage(const uint8_t* bytes, uint16_t length);

private:
    MyMidiPortBridge() = default;
};

class MidiNetworkConnectorBridge {
public:
    // The line written to the log when an identity request goes unanswered.
    static constexpr const char* kTimeoutLogLine = "タイムアウト発生";

    // The one bridge; creating it registers its notification handler with the connection layer.
    static std::shared_ptr<MidiNetworkConnectorBridge> instance();
    MidiNetworkConnectorBridge(const MidiNetworkConnectorBridge&) = delete;
    MidiNetworkConnectorBridge& operator=(const MidiNetworkConnectorBridge&) = delete;

    void sendIdentityRequest();
    void useCable();
    void connectionAndSendIdentityRequestWithNetwork(const std::string& ipAddress, int32_t port);
    void sendMsdModeOff();

    // What the connection layer's notification texts lead to.
    static void handleNotification(const std::string& text);

private:
    MidiNetworkConnectorBridge() = default;
};

}  // namespace crateloom
