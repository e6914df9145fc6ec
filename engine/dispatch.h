#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace engine {

using Task = std::function<void()>;
using SteadyClock = std::chrono::steady_clock;

// Runs work now or after a delay, in the order it was given; the throttles of the data stores
// take their time from here, so tests can substitute a manual clock.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual SteadyClock::time_point now() const = 0;
    virtual void schedule(Task task) = 0;
    virtual void scheduleAfter(SteadyClock::duration delay, Task task) = 0;
};

// Work handed to the UI thread, the concurrent queue or a serial queue that has not finished:
// `waiting` has not started yet (or runs on a serial queue or the UI thread), `running` runs on
// the concurrent queue, where a call may block on the keyboard. Tests wait for `waiting` to come
// to zero before virtual time moves on.
struct PendingWork {
    int waiting = 0;
    int running = 0;
};
PendingWork pendingWork();

namespace detail {
// Counts one piece of `waiting` work from its making to its destruction, run or dropped.
class WaitingMark {
public:
    WaitingMark();
    ~WaitingMark();
    WaitingMark(const WaitingMark&) = delete;
    WaitingMark& operator=(const WaitingMark&) = delete;
};
}  // namespace detail

// The process-wide concurrent queue. Work items never wait for each other: when every worker is
// busy (a channel call may block on the keyboard for seconds) another worker is started.
void dispatchAsync(Task task);

// A named serial queue with its own thread: tasks run one at a time, in due-time order, delayed
// tasks without leeway.
class SerialQueue : public Scheduler {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    SteadyClock::time_point now() const override { return SteadyClock::now(); }
    void schedule(Task task) override { scheduleAt(SteadyClock::now(), std::move(task)); }
    void scheduleAfter(SteadyClock::duration delay, Task task) override {
        scheduleAt(SteadyClock::now() + delay, std::move(task));
    }

private:
    struct Entry {
        SteadyClock::time_point due;
        uint64_t order;
        Task task;
        bool operator>(const Entry& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void scheduleAt(SteadyClock::time_point due, Task task);
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> entries_;
    uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
