#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// The reply to one method call. Exactly one answer goes out: later calls are ignored, and a
// result destroyed unanswered replies with the error "no-reply". Safe to answer from any thread.
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const Value& result = Value());
    void error(const std::string& code, const std::string& message = {},
               const Value& details = Value());
    void notImplemented();

private:
    bool claim() { return !answered_.exchange(true); }

    BinaryReply reply_;
    std::atomic<bool> answered_{false};
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult>)>;
using MethodReplyCallback = std::function<void(const MethodReply& reply)>;

// A named channel of method calls with the standard method codec.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger& messenger, std::string name)
        : messenger_(messenger), name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Handles the calls that the other side sends; an empty handler unbinds the channel.
    void setMethodCallHandler(MethodCallHandler handler);

    // Calls a method on the other side; the reply arrives on the UI thread. A reply that does not
    // decode arrives as the error "decode-error".
    void invokeMethod(const std::string& method, Value arguments = Value(),
                      MethodReplyCallback onReply = {});

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

// Where a stream handler sends events while the other side listens. Events sent after the
// listener has gone, or after endOfStream, are dropped.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const Value& event) = 0;
    virtual void error(const std::string& code, const std::string& message = {},
                       const Value& details = Value()) = 0;
    virtual void endOfStream() = 0;
};

struct StreamError {
    std::string code;
    std::string message;
    Value details;
};

class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    virtual std::optional<StreamError> onListen(const Value& arguments,
                                                std::unique_ptr<EventSink> sink) = 0;
    virtual std::optional<StreamError> onCancel(const Value& arguments) = 0;
};

// The producing side of an event channel: the listener sends the method calls "listen" and
// "cancel"; events go back on the same channel name as success or error envelopes, and an empty
// message ends the stream.
class EventChannel {
public:
    EventChannel(BinaryMessenger& messenger, std::string name)
        : messenger_(messenger), name_(std::move(name)) {}

    void setStreamHandler(std::shared_ptr<StreamHandler> handler);

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

// The listening side of an event channel.
class EventStreamListener {
public:
    struct Callbacks {
        std::function<void(const Value&)> onEvent;
        std::function<void(const std::string& code, const std::string& message, const Value&)>
            onError;
        std::function<void()> onDone;
    };

    EventStreamListener(BinaryMessenger& messenger, std::string name)
        : messenger_(messenger), name_(std::move(name)) {}
    ~EventStreamListener();
    EventStreamListener(const EventStreamListener&) = delete;
    EventStreamListener& operator=(const EventStreamListener&) = delete;

    // onListenReply, when given, learns whether the producer accepted the listen request.
    void listen(Callbacks callbacks, Value arguments = Value(), MethodReplyCallback onListenReply = {});
    void cancel(Value arguments = Value());
    bool listening() const { return listening_; }

private:
    BinaryMessenger& messenger_;
    std::string name_;
    bool listening_ = false;
};

// A named channel of plain messages with the standard message codec and a reply per message.
class BasicMessageChannel {
public:
    using Reply = std::function<void(const Value&)>;
    using Handler = std::function<void(const Value& message, Reply reply)>;

    BasicMessageChannel(BinaryMessenger& messenger, std::string name)
        : messenger_(messenger), name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Safe from any thread; the reply arrives on the UI thread (null when nobody handled it).
    void send(const Value& message, Reply onReply = {});
    void setMessageHandler(Handler handler);

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

}  // namespace engine
