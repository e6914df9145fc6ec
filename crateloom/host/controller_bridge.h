#pragma once

#include <memory>
#include <string>

#include "engine/channels.h"

namespace crateloom {

class MyMidiPortBridge;
class MidiNetworkConnectorBridge;

// Receives every call of the "controller" method channel, runs its native work and gives
// exactly one reply. Most calls run on a worker of the global queue and are answered from it,
// so calls overlap; the native core never throws across the channel.
class ControllerBridge : public std::enable_shared_from_this<ControllerBridge> {
public:
    static constexpr const char* kChannelName = "controller";

    // Either bridge may be absent; the calls that need it then do nothing.
    ControllerBridge(std::shared_ptr<MyMidiPortBridge> myMidiPortBridge,
                     std::shared_ptr<MidiNetworkConnectorBridge> midiNetworkConnectorBridge)
        : myMidiPortBridge(std::move(myMidiPortBridge)),
          midiNetworkConnectorBridge(std::move(midiNetworkConnectorBridge)) {}

    const std::shared_ptr<MyMidiPortBridge> myMidiPortBridge;
    const std::shared_ptr<MidiNetworkConnectorBridge> midiNetworkConnectorBridge;

    // Binds the "controller" channel on the engine's messenger; the channel's handler owns the
    // bridge from then on.
    static void setup(const std::shared_ptr<ControllerBridge>& bridge,
                      engine::BinaryMessenger& messenger);

    void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

}  // namespace crateloom
