#pragma once

// The asynchronous lock: one holder at a time, the others wait in the order in which they asked.
// It is not re-entrant: a holder that asks again waits behind itself for ever. Used on the UI
// thread only. A lock that goes while some wait ends their waits with TaskAbandoned, and a guard
// or a cancellation that comes after it touches nothing.

#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/services/cancellation.h"
#include "app/services/task.h"

namespace app::services {

class AsyncLock {
public:
    // Holding the lock. Releasing it (or destroying the guard, also while an exception or a
    // cancellation unwinds the holder) hands it to the next waiter.
    class Guard {
    public:
        Guard(Guard&& other) noexcept : lock_(std::move(other.lock_)) {}
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard() { release(); }
        void release() {
            if (auto lock = std::exchange(lock_, nullptr); lock && *lock) (*lock)->release();
        }

    private:
        friend class AsyncLock;
        explicit Guard(std::shared_ptr<AsyncLock*> lock) : lock_(std::move(lock)) {}
        std::shared_ptr<AsyncLock*> lock_;
    };

    class Acquire;

    AsyncLock() = default;
    ~AsyncLock();
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    // co_await lock.acquire(token) gives a Guard once it is the caller's turn. A token cancelled
    // while waiting takes the caller out of the queue and the wait ends with Cancelled.
    Acquire acquire(CancellationToken token = {});

    // Runs `work` (a callable returning a Task) while holding the lock, and releases the lock
    // however the work ends. `work` is kept alive until it has ended.
    template <class F>
    auto synchronized(F work, CancellationToken token = {}) -> std::invoke_result_t<F&> {
        auto guard = co_await acquire(std::move(token));
        if constexpr (std::is_void_v<typename std::invoke_result_t<F&>::Value>) {
            co_await work();
        } else {
            co_return co_await work();
        }
    }

    bool isLocked() const { return locked_; }
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool granted = false;    // the lock was handed to it; its resumption is on its way
        bool cancelled = false;
        bool abandoned = false;
        bool resumed = false;    // its wait has ended: a later cancellation touches nothing
    };

    void release();
    void withdraw(const std::shared_ptr<Waiter>& waiter);

    bool locked_ = false;
    std::deque<std::shared_ptr<Waiter>> queue_;
    // What guards and cancellations reach the lock through; null once the lock has gone.
    std::shared_ptr<AsyncLock*> self_ = std::make_shared<AsyncLock*>(this);
};

class AsyncLock::Acquire {
public:
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    Guard await_resume();

private:
    friend class AsyncLock;
    Acquire(AsyncLock* lock, CancellationToken token)
        : lock_(lock), self_(lock->self_), token_(std::move(token)) {}

    AsyncLock* lock_;
    // The lock as the resumption finds it: null once the lock has gone, also when it went after
    // handing itself to this waiter.
    std::shared_ptr<AsyncLock*> self_;
    CancellationToken token_;
    bool cancelledBeforeAsking_ = false;
    std::shared_ptr<Waiter> waiter_;  // set when the caller had to queue
    reactive::Subscription cancelRegistration_;
};

}  // namespace app::services
