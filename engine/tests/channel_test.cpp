/*
 * Tests method, event and basic message channels across the two ends of a MessengerLink, then the
 * plugin registry and the task queues. The channel tests start an exchange, pump Qt events with
 * waitUntil until a callback has set a flag or count, and only then check results. Where something
 * must not arrive, drainEvents first gives posted events a chance to run. Callbacks capture locals
 * of the test by reference, so a test has to see its exchange finished before it returns.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "engine/channels.h"
#include "engine/dispatch.h"
#include "engine/main_thread.h"
#include "engine/plugin_registry.h"
#include "engine/testing/qt_test_support.h"

namespace engine {
namespace {

using engine::testing::drainEvents;
using engine::testing::waitUntil;

// Both channels carry the same name, which is what pairs them across the link. The link is
// declared first because the channels are built from its two ends, and members are destroyed in
// reverse order.
class ChannelTest : public ::testing::Test {
protected:
    // The first call creates the process's one QApplication; later tests get the same object.
    void SetUp() override { engine::testing::application(); }

    MessengerLink link;
    MethodChannel hostChannel{link.host(), "controller"};
    MethodChannel appChannel{link.app(), "controller"};
};

TEST_F(ChannelTest, CallAnsweredFromWorkerArrivesOnUiThreadExactlyOnce) {
    std::atomic<bool> handledOnMain{false};
    hostChannel.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        handledOnMain = isMainThread();
        // Copied because call is only a reference, and the work below may run after the handler
        // has returned.
        const Value argument = call.arguments;
        // A lambda holding a unique_ptr cannot be copied; holding a shared_ptr it can, and the
        // result lives until the work is done with it.
        std::shared_ptr<MethodResult> shared(std::move(result));
        dispatchAsync([shared, argument] {
            shared->success(argument);
            // Only the first answer may count. The two further ones would show up as replies above
            // 1 or as a reply that is not the echoed 42.
            shared->success(Value("second answer is ignored"));
            shared->error("late", "ignored too");
        });
    });

    int replies = 0;
    bool replyOnMain = false;
    MethodReply reply;
    appChannel.invokeMethod("echo", Value(int32_t{42}), [&](const MethodReply& r) {
        ++replies;
        replyOnMain = isMainThread();
        reply = r;
    });
    ASSERT_TRUE(waitUntil([&] { return replies > 0; }));
    // waitUntil stops at the first reply, so events still posted are run before the count is
    // checked.
    drainEvents();
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(handledOnMain);
    EXPECT_TRUE(replyOnMain);
    ASSERT_TRUE(reply.isSuccess());
    EXPECT_EQ(reply.value, Value(int32_t{42}));
}

// Sends three calls to one handler, which answers one with an error, destroys the second's result
// unanswered and declares the third not implemented. The caller must hear back in each case; for
// the unanswered one the reply is an error with the code no-reply.
TEST_F(ChannelTest, ErrorAndNotImplementedReplies) {
    hostChannel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "fail") {
            result->error("bad-arguments", "port is not an integer");
        } else if (call.method == "dropped") {
            // The result goes away unanswered.
        } else {
            result->notImplemented();
        }
    });
    // Sized in advance so that each callback fills its own slot, whatever order the replies come
    // in.
    std::vector<MethodReply> replies(3);
    int count = 0;
    appChannel.invokeMethod("fail", Value(), [&](const MethodReply& r) { replies[0] = r, ++count; });
    appChannel.invokeMethod("foo", Value(), [&](const MethodReply& r) { replies[1] = r, ++count; });
    appChannel.invokeMethod("dropped", Value(), [&](const MethodReply& r) { replies[2] = r, ++count; });
    ASSERT_TRUE(waitUntil([&] { return count == 3; }));
    EXPECT_TRUE(replies[0].isError());
    EXPECT_EQ(replies[0].errorCode, "bad-arguments");
    EXPECT_EQ(replies[0].errorMessage, "port is not an integer");
    EXPECT_TRUE(replies[1].isNotImplemented());
    EXPECT_TRUE(replies[2].isError());
    EXPECT_EQ(replies[2].errorCode, "no-reply");
}

TEST_F(ChannelTest, ChannelWithoutHandlerAnswersNotImplemented) {
    bool done = false;
    MethodReply reply;
    // The channel is a temporary and is gone at the end of this statement, so the reply has to
    // arrive without it.
    MethodChannel(link.app(), "nobody").invokeMethod("x", Value(), [&](const MethodReply& r) {
        reply = r;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(reply.isNotImplemented());
}

TEST_F(ChannelTest, MalformedCallGetsAnErrorReply) {
    // This handler would answer success, so an error reply shows that the bad call was answered
    // without it.
    hostChannel.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success();
    });
    bool done = false;
    Bytes answer;
    // Sends raw bytes past MethodChannel's encoding. 03 announces an int32, but one byte follows
    // where four are needed, so decodeMethodCall fails while reading the name.
    link.app().send("controller", Bytes{0x03, 0x01}, [&](Bytes a) {
        answer = std::move(a);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // A raw send gets the raw envelope back, so the test decodes it itself.
    auto reply = StandardMethodCodec::decodeEnvelope(answer);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isError());
    EXPECT_EQ(reply->errorCode, "decode-error");
}

// A stream handler that keeps its sink, as a producer of events does.
class RecordingHandler : public StreamHandler {
public:
    // Stores the arguments and the sink before looking at refuse, so both are kept even when the
    // listen is refused. Otherwise it sends one event while still inside the call, which gives the
    // tests a sign that the stream is running.
    std::optional<StreamError> onListen(const Value& arguments,
                                        std::unique_ptr<EventSink> sink) override {
        ++listens;
        lastArguments = arguments;
        this->sink = std::move(sink);
        if (refuse) return StreamError{"refused", "no stream", Value()};
        this->sink->success(Value("first"));
        return std::nullopt;
    }
    std::optional<StreamError> onCancel(const Value&) override {
        ++cancels;
        return std::nullopt;
    }

    std::unique_ptr<EventSink> sink;
    int listens = 0;
    int cancels = 0;
    // Has to be set before the listen, as it is read only in onListen.
    bool refuse = false;
    Value lastArguments;
};

// Follows one stream through its life: accepted listen, first event, error, end and cancel.
TEST_F(ChannelTest, EventChannelListenEventsErrorsEndAndCancel) {
    auto handler = std::make_shared<RecordingHandler>();
    EventChannel(link.host(), "events").setStreamHandler(handler);

    std::vector<Value> events;
    std::vector<std::string> errors;
    bool done = false;
    bool listenAccepted = false;
    EventStreamListener listener(link.app(), "events");
    listener.listen({[&](const Value& v) { events.push_back(v); },
                     [&](const std::string& code, const std::string&, const Value&) {
                         errors.push_back(code);
                     },
                     [&] { done = true; }},
                    Value("args"), [&](const MethodReply& r) { listenAccepted = r.isSuccess(); });
    // The first event is sent before onListen returns its acceptance, so the test waits for both
    // and assumes no order between them.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1 && listenAccepted; }));
    EXPECT_EQ(events[0], Value("first"));
    EXPECT_EQ(handler->lastArguments, Value("args"));

    handler->sink->error("oops");
    handler->sink->endOfStream();
    // Sent after the end on the same sink, so it must not reach the listener: events stays at the
    // single "first".
    handler->sink->success(Value("after end is dropped"));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    drainEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"oops"});
    EXPECT_EQ(events.size(), 1u);

    // The handler must be told of the cancel even though its stream has already ended.
    listener.cancel();
    ASSERT_TRUE(waitUntil([&] { return handler->cancels == 1; }));
}

TEST_F(ChannelTest, EventsFromASinkOfAnEarlierListenAreDropped) {
    auto handler = std::make_shared<RecordingHandler>();
    EventChannel(link.host(), "events").setStreamHandler(handler);
    std::vector<Value> events;
    EventStreamListener listener(link.app(), "events");
    listener.listen({[&](const Value& v) { events.push_back(v); }, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    // The second listen overwrites handler->sink, which would destroy the old sink; moving it out
    // keeps it usable for the late event.
    auto oldSink = std::move(handler->sink);

    listener.cancel();
    listener.listen({[&](const Value& v) { events.push_back(v); }, {}, {}});
    // The second listen brings its own "first", which makes two events and shows that the new sink
    // is in place.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    // The stale event goes out before the fresh one. Let through, it would make the count 4 or
    // stand last; expected are "first", "first", "fresh".
    oldSink->success(Value("stale"));
    handler->sink->success(Value("fresh"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    drainEvents();
    EXPECT_EQ(events.back(), Value("fresh"));
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(ChannelTest, RefusedListenAnswersTheError) {
    auto handler = std::make_shared<RecordingHandler>();
    handler->refuse = true;
    EventChannel(link.host(), "events").setStreamHandler(handler);
    MethodReply reply;
    bool answered = false;
    EventStreamListener listener(link.app(), "events");
    // No stream callbacks are given, so the refusal can be seen only through the reply to the
    // listen itself.
    listener.listen({}, Value(), [&](const MethodReply& r) {
        reply = r;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(reply.isError());
    EXPECT_EQ(reply.errorCode, "refused");
}

// Sends from a plain thread and answers from the handler on the other end, checking the payload in
// both directions.
TEST_F(ChannelTest, BasicMessageSentFromWorkerIsAnswered) {
    BasicMessageChannel appSide(link.app(), "SendMidiMessage");
    Value received;
    appSide.setMessageHandler([&](const Value& message, BasicMessageChannel::Reply reply) {
        received = message;
        reply(Value(int32_t{0}));
    });

    std::atomic<bool> answered{false};
    Value answer;
    std::thread worker([&] {
        BasicMessageChannel(link.host(), "SendMidiMessage")
            .send(Value(ValueList{Value(int32_t{0xF0}), Value(int32_t{0xF7})}), [&](const Value& v) {
                answer = v;
                // Set after answer is written, so a thread that sees true may also read answer.
                answered = true;
            });
    });
    // No events are pumped during the join, so send must return without waiting for the answer;
    // otherwise the test would hang here.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return answered.load(); }));
    EXPECT_EQ(received, Value(ValueList{Value(int32_t{0xF0}), Value(int32_t{0xF7})}));
    EXPECT_EQ(answer, Value(int32_t{0}));
}

TEST_F(ChannelTest, NothingIsDeliveredOnceTheLinkIsGone) {
    bool handled = false;
    auto doomed = std::make_unique<MessengerLink>();
    MethodChannel(doomed->host(), "c").setMethodCallHandler(
        [&](const MethodCall&, std::unique_ptr<MethodResult> result) {
            handled = true;
            result->success();
        });
    MethodChannel(doomed->app(), "c").invokeMethod("x");
    // No events run between the call and this line, so the call is still undelivered when the link
    // goes. Draining afterwards would run the handler if the pending delivery outlived the link.
    doomed.reset();
    drainEvents();
    EXPECT_FALSE(handled);
}

// Asking for a registrar creates the entry, and asking again must return the same object, hence
// the comparison of addresses. The registrar also has to hand out the very messenger the registry
// was built with.
TEST(PluginRegistry, SameKeyGivesSameRegistrar) {
    MessengerLink link;
    PluginRegistry registry(link.host());
    EXPECT_FALSE(registry.hasPlugin("WavforgePlugin"));
    PluginRegistrar& first = registry.registrarForPlugin("WavforgePlugin");
    EXPECT_TRUE(registry.hasPlugin("WavforgePlugin"));
    EXPECT_EQ(&registry.registrarForPlugin("WavforgePlugin"), &first);
    EXPECT_EQ(&first.messenger(), &link.host());
    EXPECT_EQ(first.key(), "WavforgePlugin");
}

TEST(SerialQueue, RunsTasksInDueOrderOneAtATime) {
    SerialQueue queue("test.queue");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    // Makes a task that notes its number and detects overlap: if a second task starts before the
    // first has left, ++running gives 2 and overlap rises. The mutex keeps order intact even then,
    // so the fault appears as a count and not as a damaged vector.
    auto record = [&](int n) {
        return [&, n] {
            if (++running > 1) ++overlap;
            {
                std::lock_guard lock(mutex);
                order.push_back(n);
            }
            --running;
        };
    };
    // Scheduled first but due last, so running in order of scheduling would give 3, 1, 2 and fail
    // the test.
    queue.scheduleAfter(std::chrono::milliseconds(30), record(3));
    queue.schedule(record(1));
    queue.schedule(record(2));
    std::atomic<bool> finished{false};
    // Due after task 3, so on a queue that runs one task at a time in due order the others are
    // over once finished is true, and order can be read without the lock.
    queue.scheduleAfter(std::chrono::milliseconds(40), [&] { finished = true; });
    while (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(overlap, 0);
}

// The first work spins until release is set, and the test sets that only after waiting for the
// second. A queue that ran one work at a time would never get to the second in that time.
TEST(GlobalQueue, BlockedWorkDoesNotHoldBackLaterWork) {
    // The work owns its flags, and the test waits for the blocked work to end: nothing of it
    // may run on into a later test.
    struct Flags {
        std::atomic<bool> release{false};
        std::atomic<bool> laterRan{false};
        std::atomic<bool> blockedEnded{false};
    };
    auto flags = std::make_shared<Flags>();
    dispatchAsync([flags] {
        while (!flags->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        flags->blockedEnded = true;
    });
    dispatchAsync([flags] { flags->laterRan = true; });
    // The wait is bounded at 10000 sleeps of at least a millisecond, so blocked later work fails
    // the expectation below instead of hanging the test.
    for (int i = 0; i < 10000 && !flags->laterRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(flags->laterRan);
    // Reached even if the expectation above fails, because EXPECT_TRUE carries on where
    // ASSERT_TRUE would return and leave the first work spinning.
    flags->release = true;
    while (!flags->blockedEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace engine
