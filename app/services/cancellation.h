#pragma once

// A cancellation token shared by a job, the downloads it starts and the dialog that can stop it.
// Cancelling is a request: the work looks at the token where it can stop cleanly, and waits that
// take a token (delays, the lock) end with Cancelled.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine/reactive.h"

namespace app::services {

// The error with which a cancelled wait or operation ends.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

// Copies share one state: cancelling any copy cancels them all. Safe from any thread.
class CancellationToken {
public:
    CancellationToken() : shared_(std::make_shared<Shared>()) {}

    // Only the first call has an effect; the callbacks run inside it, on the calling thread.
    void cancel() const;
    bool isCancelled() const { return shared_->cancelled; }
    void throwIfCancelled() const {
        if (isCancelled()) throw Cancelled();
    }

    // Runs `callback` once when the token is cancelled, at once when it already is. The
    // registration ends with the returned subscription.
    reactive::Subscription onCancel(std::function<void()> callback) const;

private:
    struct Shared {
        std::mutex mutex;
        std::atomic<bool> cancelled{false};
        reactive::Subject<bool> cancellation;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace app::services
