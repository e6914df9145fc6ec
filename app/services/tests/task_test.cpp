/*
 * Checks the coroutine tasks: when they start, which thread they continue on, how values and
 * errors reach their awaiters, and how delays and cancellation end a wait. Most tests launch a
 * coroutine that stops at a Completer or a delay, then let it go on by completing, cancelling or
 * advancing the virtual clock. Continuations run from the event loop, so the tests drain it or
 * wait for isDone before they read a result. Work on real threads needs waitUntil, as the virtual
 * clock has no hold on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/services/cancellation.h"
#include "app/services/clock.h"
#include "app/services/task.h"
#include "app/services/testing/services_test.h"
#include "engine/main_thread.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using engine::testing::drainEvents;
using engine::testing::waitUntil;

class TaskTest : public testing::ServicesTest {};

// The body runs inside launch up to its first wait. Completing the answer only schedules the rest,
// so "completed" is noted before "resumed with 5".
TEST_F(TaskTest, StartsAtOnceAndResumesOnlyFromTheEventLoop) {
    std::vector<std::string> steps;
    Completer<int> answer;
    auto task = launch([&]() -> Task<> {
        steps.push_back("started");
        const int value = co_await answer.task();
        steps.push_back("resumed with " + std::to_string(value));
    });
    steps.push_back("returned");
    answer.complete(5);
    steps.push_back("completed");
    drainEvents();

    EXPECT_EQ(steps,
              (std::vector<std::string>{"started", "returned", "completed", "resumed with 5"}));
    EXPECT_TRUE(task.isDone());
}

TEST_F(TaskTest, WorkOnAWorkerContinuesOnTheUiThread) {
    std::thread::id workerThread;
    bool continuedOnUiThread = false;
    auto task = launch([&]() -> Task<int> {
        // The lambda runs on the worker and its 42 comes back through the await; the 1 added
        // afterwards makes the 43 checked below.
        const int value = co_await runOnWorker([&] {
            workerThread = std::this_thread::get_id();
            return 42;
        });
        continuedOnUiThread = engine::isMainThread();
        co_return value + 1;
    });

    ASSERT_TRUE(waitUntil([&] { return task.isDone(); }));
    EXPECT_EQ(task.result(), 43);
    // The thread id is written on the worker and read here only after the task is done, so the two
    // accesses cannot overlap.
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_TRUE(continuedOnUiThread);
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheUiThread) {
    Completer<std::string> reply;
    bool continuedOnUiThread = false;
    auto task = launch([&]() -> Task<std::string> {
        auto text = co_await reply.task();
        continuedOnUiThread = engine::isMainThread();
        co_return text;
    });
    // The thread is joined first, so the reply is already given when the wait starts; the
    // continuation must still run on the UI thread and not on the one that completed it.
    std::thread([reply] { reply.complete("from a worker"); }).join();

    ASSERT_TRUE(waitUntil([&] { return task.isDone(); }));
    EXPECT_EQ(task.result(), "from a worker");
    EXPECT_TRUE(continuedOnUiThread);
}

TEST_F(TaskTest, AnErrorReachesEveryAwaiter) {
    Completer<> go;
    auto failing = launch([&]() -> Task<int> {
        co_await go.task();
        throw std::runtime_error("no reply");
    });
    // Captures its own handle to the one failing task, so both coroutines launched from it wait on
    // the same result.
    auto awaitFailing = [failing]() -> Task<std::string> {
        try {
            co_await failing;
            co_return "no error";
        } catch (const std::runtime_error& e) {
            co_return e.what();
        }
    };
    auto first = launch(awaitFailing);
    auto second = launch(awaitFailing);
    // Released only after both awaiters are waiting, so the error has to reach each of them as
    // well as the direct result() call below.
    go.complete();

    ASSERT_TRUE(waitUntil([&] { return first.isDone() && second.isDone(); }));
    EXPECT_EQ(first.result(), "no reply");
    EXPECT_EQ(second.result(), "no reply");
    EXPECT_THROW(failing.result(), std::runtime_error);
}

TEST_F(TaskTest, ACompleterDroppedUnansweredFailsItsTask) {
    Task<int> task;
    {
        Completer<int> forgotten;
        // The task outlives the completer. When the block ends nobody can answer any more, and the
        // task must end with an error instead of leaving its awaiters waiting.
        task = forgotten.task();
    }
    ASSERT_TRUE(task.isDone());
    EXPECT_THROW(task.result(), TaskAbandoned);
}

// Shares one count of the copies made of it.
struct Counted {
    std::shared_ptr<int> copies = std::make_shared<int>(0);

    Counted() = default;
    // Only copying raises the shared count. Moving leaves it alone and empties the source's
    // pointer, so a value that was moved away can be recognised by its null copies.
    Counted(const Counted& other) : copies(other.copies) { ++*copies; }
    Counted(Counted&&) = default;
    // With copy assignment deleted, a copy can be made only through the counting constructor.
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) = default;
};

// The value may be moved out only if nobody else can ask for it: 0 copies for an rvalue await of
// the last handle, 1 if another handle is kept or the await is on an lvalue.
TEST_F(TaskTest, OnlyAnRvalueAwaitOfTheLastHandleTakesTheValueUncopied) {
    struct Case {
        const char* name;
        bool rvalue;
        bool anotherHandle;
        int copies;
    };
    for (const auto& c : {Case{"rvalue, last handle", true, false, 0},
                          Case{"rvalue, another handle kept", true, true, 1},
                          Case{"lvalue", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        // Holds the producer back until the awaiter is in place, so the value is handed over to a
        // waiting coroutine.
        Completer<> go;
        auto producing = launch([&go]() -> Task<Counted> {
            co_await go.task();
            co_return Counted{};
        });
        std::optional<Task<Counted>> another;
        if (c.anotherHandle) another = producing;
        auto awaiting = launch([&]() -> Task<int> {
            if (c.rvalue) {
                const Counted value = co_await std::move(producing);
                co_return *value.copies;
            }
            const Counted value = co_await producing;
            co_return *value.copies;
        });
        go.complete();

        ASSERT_TRUE(waitUntil([&] { return awaiting.isDone(); }));
        EXPECT_EQ(awaiting.result(), c.copies);
        if (another) {
            // Had the await moved the value out although this handle was kept, the pointer would
            // be null here.
            EXPECT_NE(another->result().copies, nullptr) << "the kept handle's value";
        }
    }
}

TEST_F(TaskTest, DelayEndsWhenTheVirtualClockReachesIt) {
    auto waited = delay(1200ms);
    // One millisecond short of the 1200, so the delay must still be pending; the next step lands
    // exactly on its end, which already counts.
    advance(1199ms);
    EXPECT_FALSE(waited.isDone());
    advance(1ms);
    EXPECT_TRUE(waited.isDone());
}

TEST_F(TaskTest, PollingLoopRunsInVirtualTime) {
    // The keyboard-waiting pattern: look at a mirrored state every 100 ms, up to a limit.
    bool ready = false;
    // Taken before the launch, so the limit and the result are measured from the same moment as
    // the first look.
    const auto start = now();
    auto poll = launch([&]() -> Task<engine::SteadyClock::duration> {
        while (!ready && now() - start < 10100ms) co_await delay(100ms);
        co_return now() - start;
    });
    // By 350 ms the loop has looked at 0, 100, 200 and 300 ms. The flag set now is seen at the
    // next look, at 400 ms, which is the result however far the clock then moves.
    advance(350ms);
    ready = true;
    advance(10s);

    ASSERT_TRUE(poll.isDone());
    EXPECT_EQ(poll.result(), 400ms);
}

TEST_F(TaskTest, CancellingADelayEndsItAtOnce) {
    CancellationToken token;
    auto waited = delay(3s, token);
    token.cancel();
    // The clock is not advanced: the cancellation alone must end the three-second wait.
    drainEvents();

    ASSERT_TRUE(waited.isDone());
    EXPECT_THROW(waited.result(), Cancelled);
    EXPECT_THROW(delay(1s, token).result(), Cancelled)
        << "an already cancelled token does not wait";
}

// The token outlives the wait and is never cancelled: its registration must not keep the wait.
TEST_F(TaskTest, ADelayWhoseTimerIsDroppedUnfiredEndsAsAbandoned) {
    auto droppedClock = std::make_shared<engine::testing::ManualScheduler>();
    setScheduler(droppedClock);
    const CancellationToken token;
    auto waited = delay(1s, token);
    // Takes the dropped scheduler out of use before the reset below, so that the reset lets go of
    // the last handle and the pending timer goes with it.
    setScheduler(clock);
    droppedClock.reset();
    drainEvents();

    ASSERT_TRUE(waited.isDone());
    EXPECT_THROW(waited.result(), TaskAbandoned);
}

TEST(CancellationTokenTest, CallbacksRunOnceAndOnlyWhileRegistered) {
    CancellationToken token;
    // Copies share one cancellation: the callback registered through this copy runs when the other
    // token is cancelled.
    const CancellationToken sharedCopy = token;
    int kept = 0, ended = 0;
    auto keptRegistration = sharedCopy.onCancel([&] { ++kept; });
    token.onCancel([&] { ++ended; });  // the registration ends at once

    token.cancel();
    // A second cancel must not run the callback again, so kept stays at 1.
    token.cancel();
    int late = 0;
    auto lateRegistration = token.onCancel([&] { ++late; });

    EXPECT_TRUE(sharedCopy.isCancelled());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(late, 1) << "registered after the cancel: runs at once";
    EXPECT_THROW(sharedCopy.throwIfCancelled(), Cancelled);
}

}  // namespace
}  // namespace app::services
