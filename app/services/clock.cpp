#include "app/services/clock.h"

#include <mutex>

#include "engine/main_thread.h"

namespace app::services {
namespace {

std::mutex schedulerMutex;

std::shared_ptr<engine::Scheduler>& current() {
    static std::shared_ptr<engine::Scheduler> instance;
    return instance;
}

}  // namespace

std::shared_ptr<engine::Scheduler> scheduler() {
    std::lock_guard lock(schedulerMutex);
    auto& instance = current();
    if (!instance) instance = std::make_shared<engine::MainThreadScheduler>();
    return instance;
}

void setScheduler(std::shared_ptr<engine::Scheduler> replacement) {
    std::lock_guard lock(schedulerMutex);
    current() = std::move(replacement);
}

engine::SteadyClock::time_point now() {
    return scheduler()->now();
}

Task<> delay(engine::SteadyClock::duration duration, CancellationToken token) {
    token.throwIfCancelled();
    // Only the timer holds the completer, and the cancellation with it: a timer that is dropped
    // unfired (its scheduler gone) fails the wait instead of leaving it for ever.
    Completer<> elapsed;
    auto waiting = elapsed.task();
    auto cancellation = std::make_shared<reactive::Subscription>(
        token.onCancel([elapsed] { elapsed.fail(Cancelled()); }));
    scheduler()->scheduleAfter(duration, [elapsed = std::move(elapsed), cancellation] { elapsed.complete(); });
    co_await waiting;
}

}  // namespace app::services
