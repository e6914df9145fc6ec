#pragma once

// Virtual time for tests: scheduled tasks run only when the test advances the clock. A test whose
// peers answer on real threads gives the clock a rest gate: time moves on only once the gate has
// returned, that is once no answer is on its way (see app/services/testing/socket_keyboards.h).

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "engine/dispatch.h"
#include "engine/testing/qt_test_support.h"

namespace engine::testing {

class ManualScheduler : public Scheduler {
public:
    SteadyClock::time_point now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void schedule(Task task) override { scheduleAfter({}, std::move(task)); }
    void scheduleAfter(SteadyClock::duration delay, Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.emplace(
            std::make_pair(now_ + std::max(delay, SteadyClock::duration::zero()), order_++),
            std::move(task));
    }

    // Moves the clock forward, running every task that falls due on the way in due-time order.
    // Before each task, and before the clock moves on, the UI thread's posted events run too: work
    // that a task resumes (a coroutine waiting for a delay) happens at that instant and may
    // schedule the next task inside the same advance.
    void advance(SteadyClock::duration by) {
        SteadyClock::time_point target;
        {
            std::lock_guard lock(mutex_);
            target = now_ + by;
        }
        for (;;) {
            if (QCoreApplication::instance()) drainEvents();
            if (restGate_) restGate_();
            Task task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty() || tasks_.begin()->first.first > target) break;
                now_ = std::max(now_, tasks_.begin()->first.first);
                task = std::move(tasks_.begin()->second);
                tasks_.erase(tasks_.begin());
            }
            task();
        }
        std::lock_guard lock(mutex_);
        now_ = target;
    }

    // Called on the test's thread before each move of time; empty: none.
    void setRestGate(std::function<void()> gate) { restGate_ = std::move(gate); }

    size_t pendingTasks() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    mutable std::mutex mutex_;
    SteadyClock::time_point now_{};
    uint64_t order_ = 0;
    std::map<std::pair<SteadyClock::time_point, uint64_t>, Task> tasks_;
    std::function<void()> restGate_;
};

}  // namespace engine::testing
