#include "app/services/async_lock.h"

#include <algorithm>

#include "engine/main_thread.h"

namespace app::services {

AsyncLock::~AsyncLock() {
    *self_ = nullptr;
    // Nobody is left to hand the lock on: each wait ends instead of waiting for ever.
    for (auto& waiter : std::exchange(queue_, {})) {
        waiter->abandoned = true;
        detail::resumeOnMainThread(waiter->handle);
    }
}

AsyncLock::Acquire AsyncLock::acquire(CancellationToken token) {
    return Acquire(this, std::move(token));
}

void AsyncLock::release() {
    if (queue_.empty()) {
        locked_ = false;
        return;
    }
    // Handed straight to the first waiter: nobody who asks meanwhile can overtake it.
    auto next = std::move(queue_.front());
    queue_.pop_front();
    next->granted = true;
    detail::resumeOnMainThread(next->handle);
}

void AsyncLock::withdraw(const std::shared_ptr<Waiter>& waiter) {
    if (waiter->resumed || waiter->cancelled) return;
    if (waiter->granted) {
        // Handed the lock, but not yet resumed: its wait has not ended, so it ends as cancelled
        // like any other, and the lock goes straight on. Its resumption is already on its way.
        waiter->cancelled = true;
        release();
        return;
    }
    const auto it = std::find(queue_.begin(), queue_.end(), waiter);
    if (it == queue_.end()) return;
    queue_.erase(it);
    waiter->cancelled = true;
    detail::resumeOnMainThread(waiter->handle);
}

bool AsyncLock::Acquire::await_ready() {
    if (token_.isCancelled()) {
        cancelledBeforeAsking_ = true;
        return true;
    }
    if (lock_->locked_) return false;
    lock_->locked_ = true;
    return true;
}

void AsyncLock::Acquire::await_suspend(std::coroutine_handle<> handle) {
    waiter_ = std::make_shared<Waiter>();
    waiter_->handle = handle;
    lock_->queue_.push_back(waiter_);
    std::weak_ptr<Waiter> weak = waiter_;
    cancelRegistration_ = token_.onCancel([lock = lock_->self_, weak] {
        auto withdraw = [lock, weak] {
            auto waiter = weak.lock();
            if (waiter && *lock) (*lock)->withdraw(waiter);
        };
        if (engine::isMainThread()) {
            withdraw();
        } else {
            engine::postToMainThread(withdraw);
        }
    });
}

AsyncLock::Guard AsyncLock::Acquire::await_resume() {
    cancelRegistration_.cancel();
    if (waiter_) waiter_->resumed = true;
    if (cancelledBeforeAsking_ || (waiter_ && waiter_->cancelled)) throw Cancelled();
    // Abandoned in the queue, or granted and then the lock went before this resumption ran: the
    // lock is not read again, and there is nothing left to hold.
    if ((waiter_ && waiter_->abandoned) || !*self_) throw TaskAbandoned();
    return Guard(self_);
}

}  // namespace app::services
