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
    Completer<> elapsed;
    scheduler()->scheduleAfter(duration, [elapsed] { elapsed.complete(); });
    auto registration = token.onCancel([elapsed] { elapsed.fail(Cancelled()); });
    co_await elapsed.task();
}

}  // namespace app::services
