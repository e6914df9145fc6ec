#include "app/services/cancellation.h"

namespace app::services {

void CancellationToken::cancel() const {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->cancelled) return;
        shared_->cancelled = true;
    }
    shared_->cancellation.onNext(true);
}

reactive::Subscription CancellationToken::onCancel(std::function<void()> callback) const {
    std::unique_lock lock(shared_->mutex);
    if (shared_->cancelled) {
        lock.unlock();
        callback();
        return {};
    }
    // Registered under the lock: cancel() either sees this callback or has already set the flag.
    return reactive::Subscription(shared_->cancellation.asObservable().subscribe(
        [callback = std::move(callback)](bool) { callback(); }));
}

}  // namespace app::services
