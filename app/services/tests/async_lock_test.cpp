#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/async_lock.h"
#include "app/services/clock.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using engine::testing::drainEvents;
using engine::testing::waitUntil;

class AsyncLockTest : public testing::ServicesTest {
protected:
    // A holder that records when it enters and leaves, and takes 100 ms of virtual time inside.
    Task<> visit(const std::string& name) {
        return lock.synchronized([this, name]() -> Task<> {
            log.push_back("enter " + name);
            co_await delay(100ms);
            log.push_back("leave " + name);
        });
    }

    AsyncLock lock;
    std::vector<std::string> log;
};

TEST_F(AsyncLockTest, WaitersRunOneAtATimeInTheOrderTheyAsked) {
    Completer<> firstHolderDone;
    auto first = lock.synchronized([&]() -> Task<> {
        log.push_back("enter first");
        co_await firstHolderDone.task();
        log.push_back("leave first");
    });
    std::vector<Task<>> waiters = {visit("a"), visit("b"), visit("c")};
    EXPECT_EQ(lock.waiting(), 3u);

    firstHolderDone.complete();
    // Asks after the lock was handed on but before "a" has run: still comes last.
    waiters.push_back(visit("late"));
    drainEvents();
    advance(1s);

    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "leave first", "enter a", "leave a",
                                             "enter b", "leave b", "enter c", "leave c",
                                             "enter late", "leave late"}));
    EXPECT_FALSE(lock.isLocked());
}

// How a holder ends without success; the lock goes on to the next waiter in every case.
enum class HolderEnd { ThrowsAtOnce, ThrowsAfterAWait, CancelledWhileWaiting };

class AsyncLockReleaseTest : public AsyncLockTest,
                             public ::testing::WithParamInterface<HolderEnd> {};

TEST_P(AsyncLockReleaseTest, HolderThatFailsReleasesTheLock) {
    CancellationToken token;
    auto holder = lock.synchronized([&]() -> Task<> {
        switch (GetParam()) {
            case HolderEnd::ThrowsAtOnce:
                throw std::runtime_error("channel error");
            case HolderEnd::ThrowsAfterAWait:
                co_await delay(100ms);
                throw std::runtime_error("channel error");
            case HolderEnd::CancelledWhileWaiting:
                co_await delay(10s, token);
        }
    });
    auto next = visit("next");
    token.cancel();
    advance(1s);

    ASSERT_TRUE(holder.isDone());
    EXPECT_TRUE(holder.hasError());
    EXPECT_EQ(log, (std::vector<std::string>{"enter next", "leave next"}));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_THROW(holder.result(), std::exception);
}

INSTANTIATE_TEST_SUITE_P(Ends, AsyncLockReleaseTest,
                         ::testing::Values(HolderEnd::ThrowsAtOnce, HolderEnd::ThrowsAfterAWait,
                                           HolderEnd::CancelledWhileWaiting));

TEST_F(AsyncLockTest, CancelledWaiterLeavesTheQueue) {
    Completer<> holderDone;
    auto holder = lock.synchronized([&]() -> Task<> { co_await holderDone.task(); });
    CancellationToken giveUp;
    auto cancelled = lock.synchronized(
        [&]() -> Task<> {
            log.push_back("cancelled waiter ran");
            co_return;
        },
        giveUp);
    auto after = visit("after");
    ASSERT_EQ(lock.waiting(), 2u);

    giveUp.cancel();
    drainEvents();
    EXPECT_EQ(lock.waiting(), 1u);
    ASSERT_TRUE(cancelled.isDone());
    EXPECT_THROW(cancelled.result(), Cancelled);
    EXPECT_TRUE(lock.isLocked()) << "the holder still holds it";

    holderDone.complete();
    drainEvents();
    advance(100ms);
    EXPECT_EQ(log, (std::vector<std::string>{"enter after", "leave after"}));

    auto alreadyCancelled = lock.synchronized([]() -> Task<> { co_return; }, giveUp);
    EXPECT_THROW(alreadyCancelled.result(), Cancelled);
    EXPECT_FALSE(lock.isLocked());
}

// A lock that goes while some wait on it (its owner went with them queued): each wait ends as
// abandoned, and the holder's later release and a later cancellation touch nothing.
TEST_F(AsyncLockTest, WaitsOnALockThatGoesEndAsAbandoned) {
    auto doomed = std::make_unique<AsyncLock>();
    std::optional<Completer<>> holderDone(std::in_place);
    auto holder = doomed->synchronized([&]() -> Task<> { co_await holderDone->task(); });
    CancellationToken giveUp;
    auto waiter = doomed->synchronized(
        [&]() -> Task<> {
            log.push_back("waiter ran");
            co_return;
        },
        giveUp);
    auto other = doomed->synchronized([&]() -> Task<> { co_return; });
    ASSERT_EQ(doomed->waiting(), 2u);

    doomed.reset();
    drainEvents();
    ASSERT_TRUE(waiter.isDone());
    ASSERT_TRUE(other.isDone());
    EXPECT_THROW(waiter.result(), TaskAbandoned);
    EXPECT_THROW(other.result(), TaskAbandoned);

    giveUp.cancel();
    holderDone.reset();
    drainEvents();
    ASSERT_TRUE(holder.isDone());
    EXPECT_THROW(holder.result(), TaskAbandoned);
    EXPECT_TRUE(log.empty());
}

// The lock is handed to the first waiter, whose resumption is then on its way, and before it runs
// something else happens. Every waiter ends, as granted, cancelled or abandoned, and none reads
// a lock that has gone (AddressSanitizer would stop the program).
enum class AfterTheGrant {
    LockGoes,
    WaiterCancelled,
    WaiterCancelledThenLockGoes,
    LockGoesThenWaiterCancelled,
    LockGoesWhileTheGrantedOneHolds,  // the first waiter has resumed; its release comes after
};

struct GrantCase {
    const char* name;
    AfterTheGrant after;
    const char* first;   // how the first waiter's wait ends
    const char* second;  // and the one queued behind it
};

class AsyncLockGrantTest : public AsyncLockTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(AsyncLockGrantTest, EveryWaiterEndsGrantedCancelledOrAbandoned) {
    const GrantCase& row = GetParam();
    auto doomed = std::make_unique<AsyncLock>();
    auto holding = doomed->acquire();
    ASSERT_TRUE(holding.await_ready());
    std::optional<AsyncLock::Guard> holder(holding.await_resume());

    CancellationToken giveUp;
    Completer<> firstDone;
    auto first = doomed->synchronized(
        [&]() -> Task<> {
            log.push_back("first ran");
            co_await firstDone.task();
        },
        giveUp);
    auto second = doomed->synchronized([&]() -> Task<> {
        log.push_back("second ran");
        co_return;
    });
    ASSERT_EQ(doomed->waiting(), 2u);

    holder->release();  // the grant to the first waiter is posted, not run
    ASSERT_EQ(doomed->waiting(), 1u);
    switch (row.after) {
        case AfterTheGrant::LockGoes:
            doomed.reset();
            break;
        case AfterTheGrant::WaiterCancelled:
            giveUp.cancel();
            break;
        case AfterTheGrant::WaiterCancelledThenLockGoes:
            giveUp.cancel();
            doomed.reset();
            break;
        case AfterTheGrant::LockGoesThenWaiterCancelled:
            doomed.reset();
            giveUp.cancel();
            break;
        case AfterTheGrant::LockGoesWhileTheGrantedOneHolds:
            engine::testing::drainEvents();
            ASSERT_EQ(log, std::vector<std::string>{"first ran"});
            doomed.reset();
            break;
    }
    engine::testing::drainEvents();
    firstDone.complete();  // a holder that ran releases after the lock went: touches nothing
    holder.reset();
    giveUp.cancel();
    engine::testing::drainEvents();

    const auto endOf = [](const Task<>& task) -> std::string {
        if (!task.isDone()) return "waiting";
        try {
            task.result();
            return "granted";
        } catch (const Cancelled&) {
            return "cancelled";
        } catch (const TaskAbandoned&) {
            return "abandoned";
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    EXPECT_EQ(endOf(first), row.first);
    EXPECT_EQ(endOf(second), row.second);
    EXPECT_EQ(std::count(log.begin(), log.end(), "first ran"), std::string(row.first) == "granted");
    EXPECT_EQ(std::count(log.begin(), log.end(), "second ran"), std::string(row.second) == "granted");
    if (doomed) {
        EXPECT_FALSE(doomed->isLocked());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grants, AsyncLockGrantTest,
    ::testing::Values(GrantCase{"LockGoes", AfterTheGrant::LockGoes, "abandoned", "abandoned"},
                      GrantCase{"WaiterCancelled", AfterTheGrant::WaiterCancelled, "cancelled", "granted"},
                      GrantCase{"WaiterCancelledThenLockGoes", AfterTheGrant::WaiterCancelledThenLockGoes,
                                "cancelled", "abandoned"},
                      GrantCase{"LockGoesThenWaiterCancelled", AfterTheGrant::LockGoesThenWaiterCancelled,
                                "abandoned", "abandoned"},
                      GrantCase{"LockGoesWhileTheGrantedOneHolds", AfterTheGrant::LockGoesWhileTheGrantedOneHolds,
                                "granted", "abandoned"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::services
