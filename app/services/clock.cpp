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

namespace {

// Not a coroutine: nothing of the wait stays in a frame. Only the timer holds the completer and
// the token's registration (whose callback holds a copy of it), so a timer dropped unfired (its
// scheduler gone) lets the last copy go and the wait fails with TaskAbandoned.
Task<> startTimer(engine::SteadyClock::duration duration, const CancellationToken& token) {
    Completer<> elapsed;
    auto waiting = elapsed.task();
    auto cancellation = std::make_shared<reactive::Subscription>(
        token.onCancel([elapsed] { elapsed.fail(Cancelled()); }));
    scheduler()->scheduleAfter(duration, [elapsed = std::move(elapsed),
                                          cancellation = std::move(cancellation)] {
        elapsed.complete();
    });
    return waiting;
}

}  // namespace

Task<> delay(engine::SteadyClock::duration duration, CancellationToken token) {
    token.throwIfCancelled();
    co_await startTimer(duration, token);
}

}  // namespace app::services
