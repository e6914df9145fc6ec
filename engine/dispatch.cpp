#include "engine/dispatch.h"

#include <atomic>
#include <deque>

namespace engine {
namespace {

std::atomic<int> waitingWork{0};
std::atomic<int> runningWork{0};

class GlobalQueue {
public:
    static GlobalQueue& instance() {
        // Never destroyed: workers may still be running when static destructors run.
        static auto* queue = new GlobalQueue;
        return *queue;
    }

    void async(Task task) {
        ++waitingWork;
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > static_cast<size_t>(idle_)) {
            ++workers_;
            std::thread([this] { work(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool woken =
                wake_.wait_for(lock, std::chrono::seconds(30), [this] { return !tasks_.empty(); });
            --idle_;
            if (!woken) {
                // Idle for a while: let the pool shrink back.
                --workers_;
                return;
            }
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            // Running before it stops waiting, so a look from outside never sees it in neither.
            ++runningWork;
            --waitingWork;
            lock.unlock();
            task();
            task = nullptr;
            --runningWork;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    int idle_ = 0;
    int workers_ = 0;
};

}  // namespace

PendingWork pendingWork() {
    // Waiting is read first: work moves from waiting to running, never back, so work that moves
    // between the two reads is counted twice rather than missed.
    const int waiting = waitingWork;
    return {waiting, runningWork};
}

namespace detail {
WaitingMark::WaitingMark() { ++waitingWork; }
WaitingMark::~WaitingMark() { --waitingWork; }
}  // namespace detail

void dispatchAsync(Task task) { GlobalQueue::instance().async(std::move(task)); }

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::scheduleAt(SteadyClock::time_point due, Task task) {
    {
        std::lock_guard lock(mutex_);
        // Counted from here until it has run (or the queue goes with it).
        entries_.push(Entry{due, nextOrder_++, [mark = std::make_shared<detail::WaitingMark>(),
                                                task = std::move(task)] { task(); }});
    }
    wake_.notify_all();
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (entries_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = entries_.top().due;
        if (SteadyClock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        Task task = std::move(const_cast<Entry&>(entries_.top()).task);
        entries_.pop();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

}  // namespace engine
