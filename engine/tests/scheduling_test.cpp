/*
 * Checks the order and thread of scheduled tasks, and who hears a subject's values when
 * subscriptions begin and end around and during emissions.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/main_thread.h"
#include "engine/reactive.h"
#include "engine/testing/qt_test_support.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

TEST(MainThreadSchedulerTest, RunsTasksFromAnyThreadOnTheUiThread) {
    testing::application();
    MainThreadScheduler scheduler;
    // Neither variable has a lock: the tasks are expected to run on the thread that also does the
    // waiting, and the worker only schedules.
    std::vector<int> order;
    bool allOnUiThread = true;
    auto record = [&](int n) {
        // n is copied because the parameter is gone by the time the task runs; the rest are locals
        // of the test and outlive it.
        return [&, n] {
            allOnUiThread = allOnUiThread && isMainThread();
            order.push_back(n);
        };
    };
    scheduler.schedule(record(1));
    // The join fixes the order of scheduling: 1 comes before the thread starts, 2 follows on the
    // worker, and 3 is held back by its delay.
    std::thread([&] {
        scheduler.schedule(record(2));
        scheduler.scheduleAfter(2ms, record(3));
    }).join();

    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(allOnUiThread);
}

TEST(SubjectTest, ObserversHearOnlyWhatIsPublishedWhileTheyAreSubscribed) {
    reactive::Subject<int> subject;
    subject.onNext(1);
    std::vector<int> first, second;
    // Declared ahead of the first observer, whose callback refers to it, and filled in only after
    // that.
    reactive::Subscription secondSubscription;
    // The first observer ends the second one in the middle of an emission.
    reactive::Subscription firstSubscription(subject.asObservable().subscribe([&](const int& v) {
        first.push_back(v);
        if (v == 3) secondSubscription.cancel();
    }));
    secondSubscription = reactive::Subscription(
        subject.asObservable().subscribe([&](const int& v) { second.push_back(v); }));

    subject.onNext(2);
    // Observers are called in order of subscription, so the first cancels the second before its
    // turn and 3 never reaches it.
    subject.onNext(3);
    subject.onNext(4);
    firstSubscription.cancel();
    subject.onNext(5);

    EXPECT_EQ(first, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(second, (std::vector<int>{2}));
}

}  // namespace
}  // namespace engine
