#pragma once

// The native MIDI port: every MIDI message the program sends to the keyboard leaves here, and
// every one it receives comes in here, on either road (the UI app's cable device or the network
// session).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "crateloom/connection/wire.h"

namespace crateloom::connection {

// Joins the pieces of System Exclusive messages as they arrive packet by packet. Bytes in,
// complete messages out.
class SysExAssembler {
public:
    static constexpr size_t kCapacity = sysex::kMaxMessage;

    // The messages this packet completes: an assembled message, or the packet itself when it is
    // not part of one. Active sensing gives nothing. A message that would outgrow the buffer is
    // dropped whole, up to and including its end byte; one whose end never came is dropped when
    // the next message starts.
    std::vector<Bytes> feed(std::span<const uint8_t> packet);

    // How many messages were dropped for their length.
    size_t droppedCount() const { return dropped_; }

private:
    enum class State { Idle, Assembling, Discarding };
    State state_ = State::Idle;
    Bytes buffer_;
    size_t dropped_ = 0;
};

class MyMidiPort {
public:
    using OutFunction = std::function<void(const uint8_t* bytes, uint16_t length)>;
    using Receiver = std::function<void(std::span<const uint8_t> message)>;
    using NetworkOutput = std::function<void(const uint8_t* bytes, size_t length)>;

    static MyMidiPort& getInstance();

    // Replaces the function that carries outgoing MIDI to a cable-attached keyboard.
    void init(OutFunction out);
    // Sends through the network session when it has a destination, else through the out
    // function. An empty message is ignored.
    void send(std::span<const uint8_t> message);
    // One packet as it was received; returns true.
    bool receiveSysEx(const uint8_t* bytes, uint16_t length);

    // The connection layer's receivers of complete messages; called on the delivering thread.
    int addReceiver(Receiver receiver);
    void removeReceiver(int id);

    // The network session's sender while it has a destination; empty when it has none.
    void setNetworkOutput(NetworkOutput output);
    bool hasNetworkDestination() const;

    // The cable-attached keyboard's MIDI device has closed (unplugged, or its end gone): a file
    // operation waiting on the cable learns it at once instead of waiting out its time-out.
    void cableClosed();
    // How many times the cable has closed; a link opened before a change has lost its cable.
    uint64_t cableClosures() const { return cableClosures_.load(); }

    size_t droppedMessages() const;
    // When active sensing last arrived; the epoch when it never did.
    std::chrono::steady_clock::time_point lastActiveSensing() const;

private:
    MyMidiPort() = default;

    mutable std::mutex mutex_;
    OutFunction out_;
    NetworkOutput network_;
    mutable std::mutex assemblyMutex_;
    SysExAssembler assembler_;
    std::map<int, Receiver> receivers_;
    int nextReceiverId_ = 1;
    std::atomic<std::chrono::steady_clock::rep> lastActiveSensing_{0};
    std::atomic<uint64_t> cableClosures_{0};
};

}  // namespace crateloom::connection
