#pragma once

// The handler of the message channel "SendMidiMessage": the native core hands over MIDI bytes for
// the USB keyboard and waits for the answer, 0 (sent, or nothing to send) or 1 (no MIDI device).
// The bytes go to the MIDI service through MidiSender; until one is set there is no device.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/services/task.h"
#include "engine/channels.h"

namespace app::services {

// Where the handler sends MIDI: the MIDI service of the connected USB keyboard.
class MidiSender {
public:
    virtual ~MidiSender() = default;
    // 1 when no MIDI device is connected; otherwise hands the bytes to the device without
    // waiting for the transfer, and 0.
    virtual int sendMidiMessage(std::vector<uint8_t> bytes) = 0;
};

class SendMidiController {
public:
    static constexpr const char* kChannelName = "SendMidiMessage";
    static constexpr int kSent = 0;
    static constexpr int kNoDevice = 1;

    explicit SendMidiController(engine::BinaryMessenger& messenger) : channel_(messenger, kChannelName) {}
    // Takes its handler off the channel.
    ~SendMidiController();
    SendMidiController(const SendMidiController&) = delete;
    SendMidiController& operator=(const SendMidiController&) = delete;

    void setMidiSender(std::shared_ptr<MidiSender> sender) { sender_ = std::move(sender); }

    // Installs handle() as the channel's message handler.
    void setup();
    // The message as a list of integers, each reduced to its low 8 bits; an empty list answers 0
    // without sending. Fails when the message is not a list of integers (the native side then
    // gets an empty answer).
    Task<int> handle(engine::Value message);

private:
    engine::BasicMessageChannel channel_;
    std::shared_ptr<MidiSender> sender_;
    bool handling_ = false;
};

}  // namespace app::services
