/*
 * Turns method calls, event streams and plain values into bytes on a named messenger channel and
 * back. Outgoing calls are encoded and sent, and decodeReply turns the answer into a MethodReply;
 * incoming ones are decoded and passed to the handler with a MethodResult that holds the reply. An
 * event stream uses one name both ways: listen and cancel go out as method calls, events come back
 * as envelopes. Closures left with the messenger hold no pointer to the channel object, so it may
 * go first.
 */
#include "engine/channels.h"

#include <cstdio>

namespace engine {

MethodResult::~MethodResult() {
    // An error rather than an empty answer, so the caller can tell a dropped call from an
    // unhandled one.
    if (claim()) {
        reply_(StandardMethodCodec::encodeErrorEnvelope(
            "no-reply", "the handler dropped the call without answering", Value()));
    }
}

void MethodResult::success(const Value& result) {
    if (claim()) reply_(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const Value& details) {
    if (claim()) reply_(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() {
    // Empty bytes are also what a channel without a handler answers, so the caller sees both cases
    // alike.
    if (claim()) reply_(Bytes());
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // Tested before wrapping: the lambda below is a non-empty handler even around an empty
    // function, whose call throws.
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    messenger_.setMessageHandler(
        name_, [handler = std::move(handler)](Bytes message, BinaryReply reply) {
            auto call = StandardMethodCodec::decodeMethodCall(message);
            auto result = std::make_unique<MethodResult>(std::move(reply));
            if (!call) {
                result->error("decode-error", "malformed method call: " + call.error().message);
                return;
            }
            handler(*call, std::move(result));
        });
}

namespace {

// Folds a decoding failure into an Error reply, so callbacks have one type to handle.
MethodReply decodeReply(const Bytes& answer) {
    auto reply = StandardMethodCodec::decodeEnvelope(answer);
    if (reply) return *reply;
    MethodReply failed;
    failed.kind = MethodReply::Kind::Error;
    failed.errorCode = "decode-error";
    failed.errorMessage = reply.error().message;
    return failed;
}

// A sink is live only while the shared counter equals the number it read when made. The first
// listen raises the counter from 0 to 1 and its sink keeps 1; a cancel makes it 2, so that sink's
// later sends are dropped.
class ChannelEventSink : public EventSink {
public:
    ChannelEventSink(BinaryMessenger& messenger, std::string channel,
                     std::shared_ptr<std::atomic<uint64_t>> generation)
        : messenger_(messenger),
          channel_(std::move(channel)),
          generation_(std::move(generation)),
          myGeneration_(generation_->load()) {}

    void success(const Value& event) override {
        send(StandardMethodCodec::encodeSuccessEnvelope(event));
    }
    void error(const std::string& code, const std::string& message, const Value& details) override {
        send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
    }
    void endOfStream() override {
        // Sent before ended_ is set, since send() drops everything after that.
        send(Bytes());
        ended_ = true;
    }

private:
    void send(Bytes message) {
        if (ended_ || generation_->load() != myGeneration_) return;
        messenger_.send(channel_, std::move(message));
    }

    BinaryMessenger& messenger_;
    std::string channel_;
    std::shared_ptr<std::atomic<uint64_t>> generation_;
    uint64_t myGeneration_;
    bool ended_ = false;
};

}  // namespace

void MethodChannel::invokeMethod(const std::string& method, Value arguments,
                                 MethodReplyCallback onReply) {
    auto message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)});
    ReplyCallback callback;
    if (onReply) {
        callback = [onReply = std::move(onReply)](Bytes answer) { onReply(decodeReply(answer)); };
    }
    messenger_.send(name_, std::move(message), std::move(callback));
}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) {
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    // Each listen or cancel starts a new generation; sinks of earlier ones go quiet.
    auto generation = std::make_shared<std::atomic<uint64_t>>(0);
    // The lambda must not capture this: the EventChannel may be gone when a request arrives.
    BinaryMessenger* messenger = &messenger_;
    messenger_.setMessageHandler(
        name_, [handler, generation, messenger, name = name_](Bytes message, BinaryReply reply) {
            // Answered after onListen or onCancel returns, so an event sent inside onListen is
            // posted ahead of the listen reply.
            MethodResult result(std::move(reply));
            auto call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                result.error("decode-error", "malformed stream request: " + call.error().message);
                return;
            }
            std::optional<StreamError> failure;
            if (call->method == "listen") {
                // Raised before the sink is made, because the sink reads the counter in its
                // constructor.
                ++*generation;
                failure = handler->onListen(
                    call->arguments, std::make_unique<ChannelEventSink>(*messenger, name, generation));
            } else if (call->method == "cancel") {
                // Raised before onCancel, so events the handler sends while stopping are already
                // dropped.
                ++*generation;
                failure = handler->onCancel(call->arguments);
            } else {
                result.notImplemented();
                return;
            }
            if (failure) {
                result.error(failure->code, failure->message, failure->details);
            } else {
                result.success();
            }
        });
}

EventStreamListener::~EventStreamListener() {
    // The flag stays set after the stream ends, so a cancel is sent then too.
    if (listening_) cancel();
}

void EventStreamListener::listen(Callbacks callbacks, Value arguments,
                                 MethodReplyCallback onListenReply) {
    // Bound before the listen request goes out, or early events could find no handler.
    messenger_.setMessageHandler(
        name_, [callbacks = std::move(callbacks)](Bytes message, BinaryReply reply) {
            reply(Bytes());
            // The end marker is not an envelope, so it must be caught before decoding.
            if (message.empty()) {
                if (callbacks.onDone) callbacks.onDone();
                return;
            }
            const MethodReply event = decodeReply(message);
            if (event.isSuccess()) {
                if (callbacks.onEvent) callbacks.onEvent(event.value);
            } else if (callbacks.onError) {
                callbacks.onError(event.errorCode, event.errorMessage, event.value);
            }
        });
    listening_ = true;
    MethodChannel(messenger_, name_).invokeMethod("listen", std::move(arguments),
                                                  std::move(onListenReply));
}

void EventStreamListener::cancel(Value arguments) {
    // Unbound first, so events already posted but not yet delivered are dropped.
    messenger_.setMessageHandler(name_, {});
    listening_ = false;
    MethodChannel(messenger_, name_).invokeMethod("cancel", std::move(arguments));
}

void BasicMessageChannel::send(const Value& message, Reply onReply) {
    ReplyCallback callback;
    if (onReply) {
        callback = [onReply = std::move(onReply)](Bytes answer) {
            auto value = StandardMessageCodec::decode(answer);
            onReply(value ? *value : Value());
        };
    }
    messenger_.send(name_, StandardMessageCodec::encode(message), std::move(callback));
}

void BasicMessageChannel::setMessageHandler(Handler handler) {
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    messenger_.setMessageHandler(
        name_, [handler = std::move(handler)](Bytes message, BinaryReply reply) {
            auto value = StandardMessageCodec::decode(message);
            if (!value) {
                std::fprintf(stderr, "engine: dropped a malformed message: %s\n",
                             value.error().message.c_str());
                reply(Bytes());
                return;
            }
            // Copies of the reply share one state, so the handler may keep this callback and
            // answer later.
            handler(*value, [reply](const Value& answer) {
                reply(StandardMessageCodec::encode(answer));
            });
        });
}

}  // namespace engine
