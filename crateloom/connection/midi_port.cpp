/*
 * Moves MIDI both ways between the program and whichever road is in use. Incoming packets pass
 * through the assembler, and each completed message goes to every registered receiver on the
 * delivering thread. Outgoing messages go to the network function when one is set, otherwise to
 * the cable function. One lock guards the functions and receivers, another the assembler, and
 * neither is held while a callback runs.
 */
#include "crateloom/connection/midi_port.h"

#include <cstdio>
#include <utility>

namespace crateloom::connection {

namespace {
constexpr uint8_t kActiveSensing = 0xFE;
}

// State carries over between calls, so packets must be fed in the order they arrived. Each call
// gives at most one message.
std::vector<Bytes> SysExAssembler::feed(std::span<const uint8_t> packet) {
    if (packet.empty() || packet[0] == kActiveSensing) return {};
    const bool ends = packet.back() == sysex::kEnd;
    if (packet[0] == sysex::kStart && state_ != State::Idle) {
        // The open message lost its end on the way; glued to this one it would spoil both.
        buffer_.clear();
        state_ = State::Idle;
    }
    switch (state_) {
        case State::Discarding:
            if (ends) state_ = State::Idle;
            return {};
        case State::Assembling:
            // Tested before appending, so the buffer never grows past kCapacity; a message of
            // exactly that size still passes.
            if (buffer_.size() + packet.size() > kCapacity) {
                ++dropped_;
                std::fprintf(stderr, "crateloom: System Exclusive message over %zu bytes dropped\n",
                             kCapacity);
                buffer_.clear();
                // If this packet already holds the end byte, the oversized message is over.
                // Otherwise its remaining packets must be swallowed too, or they would come out as
                // messages of their own.
                state_ = ends ? State::Idle : State::Discarding;
                return {};
            }
            buffer_.insert(buffer_.end(), packet.begin(), packet.end());
            if (!ends) return {};
            state_ = State::Idle;
            // The exchange hands over the bytes and leaves the buffer empty for the next message.
            return {std::exchange(buffer_, {})};
        case State::Idle:
            break;
    }
    if (packet[0] == sysex::kStart && !ends) {
        if (packet.size() > kCapacity) {
            ++dropped_;
            std::fprintf(stderr, "crateloom: System Exclusive message over %zu bytes dropped\n",
                         kCapacity);
            state_ = State::Discarding;
            return {};
        }
        buffer_.assign(packet.begin(), packet.end());
        state_ = State::Assembling;
        return {};
    }
    return {Bytes(packet.begin(), packet.end())};
}

MyMidiPort& MyMidiPort::getInstance() {
    // Never destroyed: threads that deliver MIDI may still use it while the process ends.
    static auto* port = new MyMidiPort();
    return *port;
}

void MyMidiPort::init(OutFunction out) {
    std::lock_guard lock(mutex_);
    out_ = std::move(out);
}

void MyMidiPort::send(std::span<const uint8_t> message) {
    // The cable function takes a 16-bit length, so anything above 65535 bytes is ignored on both
    // roads instead of being cut short.
    if (message.empty() || message.size() > 0xFFFF) return;
    NetworkOutput network;
    OutFunction out;
    {
        std::lock_guard lock(mutex_);
        network = network_;
        out = out_;
    }
    // The functions may block (the cable road waits for the UI app), so no lock is held.
    if (network) {
        network(message.data(), message.size());
    } else if (out) {
        out(message.data(), uint16_t(message.size()));
    }
}

bool MyMidiPort::receiveSysEx(const uint8_t* bytes, uint16_t length) {
    if (bytes == nullptr || length == 0) return true;
    // Active sensing is only timed; it takes no lock and never reaches the receivers.
    if (bytes[0] == kActiveSensing) {
        lastActiveSensing_ = std::chrono::steady_clock::now().time_since_epoch().count();
        return true;
    }
    std::vector<Bytes> messages;
    {
        std::lock_guard lock(assemblyMutex_);
        messages = assembler_.feed({bytes, length});
    }
    if (messages.empty()) return true;
    std::vector<Receiver> receivers;
    {
        std::lock_guard lock(mutex_);
        // Receivers are copied so that they run without the lock and may add or remove receivers
        // themselves. One removed after the copy can still be called for this packet.
        for (const auto& [id, receiver] : receivers_) receivers.push_back(receiver);
    }
    for (const Bytes& message : messages) {
        for (const Receiver& receiver : receivers) receiver(message);
    }
    return true;
}

int MyMidiPort::addReceiver(Receiver receiver) {
    std::lock_guard lock(mutex_);
    // Ids count upwards and are not reused, so a late removal cannot hit a newer receiver.
    const int id = nextReceiverId_++;
    receivers_.emplace(id, std::move(receiver));
    return id;
}

void MyMidiPort::removeReceiver(int id) {
    std::lock_guard lock(mutex_);
    receivers_.erase(id);
}

void MyMidiPort::setNetworkOutput(NetworkOutput output) {
    std::lock_guard lock(mutex_);
    network_ = std::move(output);
}

bool MyMidiPort::hasNetworkDestination() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(network_);
}

std::chrono::steady_clock::time_point MyMidiPort::lastActiveSensing() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(lastActiveSensing_.load()));
}

// A count rather than a flag: each link compares it with the value from its own opening, so
// nothing needs resetting when the cable returns.
void MyMidiPort::cableClosed() { ++cableClosures_; }

size_t MyMidiPort::droppedMessages() const {
    std::lock_guard lock(assemblyMutex_);
    return assembler_.droppedCount();
}

}  // namespace crateloom::connection
