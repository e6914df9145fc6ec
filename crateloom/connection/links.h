#pragma once

// The adapters that carry file-protocol messages: System Exclusive through the MIDI port, and
// Zfp frames on a TCP connection. They own the waiting and the socket; the formats live in
// wire.h.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "crateloom/connection/file_client.h"
#include "crateloom/connection/midi_port.h"

namespace crateloom::connection {

// Messages of the file protocol in System Exclusive messages. Replies arrive on whatever thread
// delivers MIDI and wait in a queue for the caller.
class SysExLink : public FileLink {
public:
    explicit SysExLink(MyMidiPort& port);
    ~SysExLink() override;
    SysExLink(const SysExLink&) = delete;
    SysExLink& operator=(const SysExLink&) = delete;

    size_t maxBody() const override { return sysex::kMaxBody; }
    size_t dataChunk() const override { return sysex::kDataChunk; }
    size_t defaultWindow() const override { return sysex::kDefaultWindow; }
    uint32_t seqMask() const override { return sysex::kSeqMask; }
    bool send(const Message& message) override;
    std::optional<Message> receive(Clock::time_point deadline) override;
    // The cable closed since the link was opened.
    bool dropped() const override { return port_.cableClosures() != closuresAtOpen_; }

private:
    struct Inbox {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Message> messages;
    };

    MyMidiPort& port_;
    uint64_t closuresAtOpen_;
    std::shared_ptr<Inbox> inbox_;
    int receiverId_;
};

// Zfp frames on one TCP connection, opened when the link is made.
class ZfpLink : public FileLink {
public:
    // Connects within `connectTimeout`; check `connected()`.
    ZfpLink(const std::string& address, uint16_t port, std::chrono::milliseconds connectTimeout);
    ~ZfpLink() override;
    ZfpLink(const ZfpLink&) = delete;
    ZfpLink& operator=(const ZfpLink&) = delete;

    bool connected() const { return fd_ >= 0; }

    size_t maxBody() const override { return zfp::kMaxBody; }
    size_t dataChunk() const override { return zfp::kDataChunk; }
    size_t defaultWindow() const override { return zfp::kDefaultWindow; }
    uint32_t seqMask() const override { return 0xFFFFFFFFu; }
    bool send(const Message& message) override;
    std::optional<Message> receive(Clock::time_point deadline) override;
    bool dropped() const override { return dropped_; }

private:
    void drop();

    int fd_ = -1;
    bool dropped_ = false;
    Bytes pending_;      // bytes read and not yet taken as frames, from `taken_` on
    size_t taken_ = 0;
    Bytes readBuffer_;
};

}  // namespace crateloom::connection
