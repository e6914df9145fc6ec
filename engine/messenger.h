#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/value.h"

namespace engine {

// Answers one message. Call it once, from any thread; the answer reaches the sender on the UI
// thread. An empty answer means that nobody handled the message. A reply dropped without being
// called answers empty.
class BinaryReply {
public:
    BinaryReply() = default;
    explicit BinaryReply(std::function<void(Bytes)> deliver);

    void operator()(Bytes reply) const;
    explicit operator bool() const { return state_ != nullptr; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

using BinaryMessageHandler = std::function<void(Bytes message, BinaryReply reply)>;
using ReplyCallback = std::function<void(Bytes reply)>;

// One side of the engine's binary messenger. Messages go to the handler that the other side set
// for the channel name, on the UI thread; a message for a channel without handler is answered
// empty.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    // Safe from any thread.
    virtual void send(const std::string& channel, Bytes message, ReplyCallback onReply = {}) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
    virtual bool hasMessageHandler(const std::string& channel) const = 0;
};

// The two ends of the messenger that joins the native host and the UI library.
class MessengerLink {
public:
    MessengerLink();
    ~MessengerLink();
    MessengerLink(const MessengerLink&) = delete;
    MessengerLink& operator=(const MessengerLink&) = delete;

    BinaryMessenger& host();
    BinaryMessenger& app();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine
