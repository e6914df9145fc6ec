/*
 * Exercises the path from host code to the app: values put into a throttled store, the presenter
 * stream read from it, the bridge that forwards that stream to an event sink, and the blocking
 * MIDI send. Store timing is tested on a hand-driven scheduler, so time moves only through
 * advance(); the bridge and channel tests wait on real events with waitUntil and drainEvents. The
 * AppDelegate holders are shared by the whole process, so tests that fill one set it back to null
 * before they end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "crateloom/host/data_stores.h"
#include "crateloom/host/native_to_host.h"
#include "engine/testing/manual_scheduler.h"
#include "engine/testing/qt_test_support.h"

namespace crateloom {
namespace {

using namespace std::chrono_literals;
using engine::testing::drainEvents;
using engine::testing::ManualScheduler;
using engine::testing::waitUntil;

// The cast keeps only the low 8 bits, so bytesOf(300) would equal bytesOf(44). The values used
// here stay at 99 or below and remain distinct.
Bytes bytesOf(int n) { return Bytes{static_cast<uint8_t>(n)}; }

// Member order matters: the store needs the scheduler, and the subscription's callback writes to
// received, so both must be built before what uses them.
class StoreTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ProgressInfoDataStore store{ProgressInfoData{}, kStoreThrottleTime, scheduler};
    std::vector<Bytes> received;
    // The no-op deleter lets the presenter take a shared_ptr to a store that the fixture owns as a
    // plain member. That pointer does not prolong the store's life.
    reactive::DisposableRef subscription =
        ProgressInfoDataPresenter(std::shared_ptr<ProgressInfoDataStore>(&store, [](auto*) {}))
            .data()
            .subscribe([this](const Bytes& b) { received.push_back(b); });

    void publish(int n) {
        store.update([n](ProgressInfoData& d) { d.progressInfoData = bytesOf(n); });
    }
};

TEST_F(StoreTest, NewSubscriberGetsTheCurrentValueAtOnce) {
    // Moves no time, but lets work that is already due run, so the store's initial empty value
    // arrives.
    scheduler->advance(0ms);
    EXPECT_EQ(received, std::vector<Bytes>{Bytes{}});
}

TEST_F(StoreTest, BurstGivesFirstAtOnceAndLatestAfterTheWindow) {
    scheduler->advance(500ms);  // the initial value's window has long closed
    received.clear();

    // Ten updates 2 ms apart use up 20 ms. Value 1 goes out at 0 ms and opens the window; 2 to 10
    // fall inside it, each replacing the one before.
    for (int i = 1; i <= 10; ++i) {
        publish(i);
        scheduler->advance(2ms);
        if (i == 1) {
            EXPECT_EQ(received, std::vector<Bytes>{bytesOf(1)});
        }
    }
    EXPECT_EQ(received.size(), 1u);

    // Brings the clock to 20 + 79 = 99 ms after value 1, one short of the window's end. The next 1
    // ms step reaches 100 and releases value 10.
    scheduler->advance(100ms - 20ms - 1ms);
    EXPECT_EQ(received.size(), 1u) << "nothing before the window ends";
    scheduler->advance(1ms);
    EXPECT_EQ(received, (std::vector<Bytes>{bytesOf(1), bytesOf(10)}));

    scheduler->advance(1s);
    EXPECT_EQ(received.size(), 2u) << "values 2 to 9 are never delivered";
}

TEST_F(StoreTest, SteadyUpdatesGiveAtMostOnePerWindow) {
    scheduler->advance(500ms);
    received.clear();
    for (int i = 1; i <= 50; ++i) {  // one update every 10 ms for 500 ms
        publish(i);
        scheduler->advance(10ms);
    }
    scheduler->advance(1s);
    // Value 1 goes out at 0 ms and later ones at the window ends 100, 200, 300, 400 and 500 ms,
    // which makes six at most. Value 50 is published at 490 ms, so the extra second is needed to
    // let the last window close.
    EXPECT_LE(received.size(), 6u);
    EXPECT_EQ(received.back(), bytesOf(50));
}

TEST_F(StoreTest, FailedChangeIsNotPublished) {
    scheduler->advance(500ms);
    publish(1);
    scheduler->advance(500ms);
    received.clear();

    // The lambda writes 99 before it throws, so this also proves that a half-done change never
    // becomes the current value: update returns false and the store still holds 1.
    EXPECT_FALSE(store.update([](ProgressInfoData& d) {
        d.progressInfoData = bytesOf(99);
        throw std::runtime_error("change failed");
    }));
    scheduler->advance(1s);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(store.current().progressInfoData, bytesOf(1));
}

TEST_F(StoreTest, FastStreamSeesEveryValueInOrderFromManyThreads) {
    std::mutex mutex;
    std::vector<int> seen;
    auto fast = store.fastSteam().subscribe([&](const ProgressInfoData& d) {
        std::lock_guard lock(mutex);
        // Skips the initial empty value, which has no element 0 to read. Published 0 still counts,
        // since it is a one-byte array.
        if (!d.progressInfoData.empty()) seen.push_back(d.progressInfoData[0]);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) publish(t * 25 + i);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(seen.size(), 100u);
    // Thread interleaving decides which value is last, so the final delivery is compared with the
    // store itself and not with a fixed number.
    EXPECT_EQ(seen.back(), store.current().progressInfoData[0]);
}

// A sink that records what reaches it, as the engine's would deliver it.
class RecordingSink : public engine::EventSink {
public:
    // Holds a reference, so the vector has to stay alive for as long as events can arrive.
    explicit RecordingSink(std::vector<Bytes>& out) : out_(out) {}
    void success(const engine::Value& event) override { out_.push_back(event.get<Bytes>()); }
    void error(const std::string&, const std::string&, const engine::Value&) override {}
    void endOfStream() override {}

private:
    std::vector<Bytes>& out_;
};

class PresenterBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        bridge->channelName = "ProgressInfoData";
        // Runs on listen, not here, so it reads the store member at that moment and builds a new
        // presenter on every call.
        bridge->stateFactory = [this] { return ProgressInfoDataPresenter(store).data(); };
    }

    std::shared_ptr<ProgressInfoDataStore> store = makeStore<ProgressInfoData>();
    std::shared_ptr<DataPresenterBridge> bridge = std::make_shared<DataPresenterBridge>();
};

TEST_F(PresenterBridgeTest, ListenTwiceKeepsOneSubscription) {
    std::vector<Bytes> first, second;
    bridge->onListen(engine::Value(), std::make_unique<RecordingSink>(first));
    bridge->onListen(engine::Value(), std::make_unique<RecordingSink>(second));
    // Waiting for the initial value before updating keeps the throttle from merging the two, so
    // the sequence is exactly empty, then 7.
    ASSERT_TRUE(waitUntil([&] { return !second.empty(); }));

    store->update([](ProgressInfoData& d) { d.progressInfoData = bytesOf(7); });
    ASSERT_TRUE(waitUntil([&] { return second.size() == 2; }));
    drainEvents();
    EXPECT_EQ(second, (std::vector<Bytes>{Bytes{}, bytesOf(7)}));
    // The first sink may have received the initial value before it was replaced, but it must never
    // see 7.
    EXPECT_TRUE(first.empty() || first == std::vector<Bytes>{Bytes{}});
}

TEST_F(PresenterBridgeTest, WithoutFactoryListenPublishesNothing) {
    bridge->stateFactory = nullptr;
    std::vector<Bytes> events;
    EXPECT_FALSE(bridge->onListen(engine::Value(), std::make_unique<RecordingSink>(events)));
    store->update([](ProgressInfoData& d) { d.progressInfoData = bytesOf(1); });
    drainEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(PresenterBridgeTest, OverTheChannelCancelThenListenReplaysTheLatest) {
    engine::MessengerLink link;
    engine::EventChannel(link.host(), "ProgressInfoData").setStreamHandler(bridge);
    engine::EventStreamListener listener(link.app(), "ProgressInfoData");
    std::vector<Bytes> events;
    bool onMain = true;
    auto onEvent = [&](const engine::Value& v) {
        // Accumulates with &&, so a single event off the main thread leaves the flag false to the
        // end.
        onMain = onMain && engine::isMainThread();
        events.push_back(v.get<Bytes>());
    };

    listener.listen({onEvent, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0], Bytes{});

    store->update([](ProgressInfoData& d) { d.progressInfoData = bytesOf(3); });
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));

    listener.cancel();
    // Lets the cancel reach the host side before the next update; otherwise value 4 could still be
    // sent to the old listener.
    drainEvents();
    store->update([](ProgressInfoData& d) { d.progressInfoData = bytesOf(4); });
    drainEvents();
    EXPECT_EQ(events.size(), 2u) << "nothing while nobody listens";

    listener.listen({onEvent, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2], bytesOf(4));
    EXPECT_TRUE(onMain);
}

// Passes by getting to the end: both calls must return normally when their holder is null.
TEST(NativeToHost, ValuesWithEmptyHoldersAreDropped) {
    AppDelegate::progressInfoDataStore.set(nullptr);
    AppDelegate::sendMidiMessageController.set(nullptr);
    HostBridge::renewProgressFncToHost(bytesOf(1));
    const uint8_t midi[] = {0xF0, 0xF7};
    HostBridge::sendMidiMessageToHost(midi, 2);  // returns at once: nobody to send to
    SUCCEED();
}

TEST(NativeToHost, ProgressReachesItsStore) {
    auto store = makeStore<ProgressInfoData>();
    AppDelegate::progressInfoDataStore.set(store);
    HostBridge::renewProgressFncToHost(bytesOf(5));
    // Read without waiting, so the call has to update the store before it returns.
    EXPECT_EQ(store->current().progressInfoData, bytesOf(5));
    AppDelegate::progressInfoDataStore.set(nullptr);
}

class SendMidiTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::application(); }

    engine::MessengerLink link;
    engine::BasicMessageChannel appSide{link.app(), "SendMidiMessage"};
};

TEST_F(SendMidiTest, SendReturnsAfterTheAppAnswers) {
    engine::Value received;
    appSide.setMessageHandler([&](const engine::Value& message, auto reply) {
        received = message;
        reply(engine::Value(int32_t{1}));  // "no device": the value does not matter
    });
    AppDelegate::sendMidiMessageController.set(std::make_shared<SendMidiMessageController>(
        std::make_unique<engine::BasicMessageChannel>(link.host(), "SendMidiMessage")));

    std::atomic<bool> returned{false};
    // The send blocks until the reply comes, so it runs on a worker while this thread stays in
    // waitUntil.
    std::thread worker([&] {
        const uint8_t identityRequest[] = {0xF0, 0x7E, 0xF7};
        HostBridge::sendMidiMessageToHost(identityRequest, 3);
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    using engine::Value;
    // Each byte travels as its own int32 in a list, here 240, 126, 247, and not as a byte array.
    EXPECT_EQ(received, Value(engine::ValueList{Value(int32_t{0xF0}), Value(int32_t{0x7E}),
                                                Value(int32_t{0xF7})}));
    AppDelegate::sendMidiMessageController.set(nullptr);
}

TEST_F(SendMidiTest, ZeroLengthSendsNothing) {
    bool called = false;
    appSide.setMessageHandler([&](const engine::Value&, auto reply) {
        called = true;
        reply(engine::Value());
    });
    AppDelegate::sendMidiMessageController.set(std::make_shared<SendMidiMessageController>(
        std::make_unique<engine::BasicMessageChannel>(link.host(), "SendMidiMessage")));
    const uint8_t byte = 0x90;
    HostBridge::sendMidiMessageToHost(&byte, 0);
    // Gives a wrongly sent message the chance to arrive; without it the check could pass too
    // early.
    drainEvents();
    EXPECT_FALSE(called);
    AppDelegate::sendMidiMessageController.set(nullptr);
}

TEST_F(SendMidiTest, UnansweredSendGivesUpAfterItsBound) {
    // The app keeps the reply and never answers.
    std::vector<engine::BasicMessageChannel::Reply> kept;
    appSide.setMessageHandler([&](const engine::Value&, auto reply) { kept.push_back(reply); });
    SendMidiMessageController controller(
        std::make_unique<engine::BasicMessageChannel>(link.host(), "SendMidiMessage"), 50ms);
    // -1 means still running, 0 that send returned false, 1 that it returned true. This separates
    // giving up after the 50 ms bound from not having finished.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = controller.send({0xF0, 0xF7}) ? 1 : 0; });
    ASSERT_TRUE(waitUntil([&] { return result >= 0; }));
    worker.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace crateloom
