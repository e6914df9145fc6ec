#pragma once

// The clock of the App's services: every delay, poll interval and time-out waits on one
// engine::Scheduler. The program uses the UI thread's timers; a test installs a
// engine::testing::ManualScheduler and runs the waits in virtual time.

#include <memory>

#include "app/services/cancellation.h"
#include "app/services/task.h"
#include "engine/dispatch.h"

namespace app::services {

std::shared_ptr<engine::Scheduler> scheduler();
// Replaces the scheduler; nullptr restores the UI thread's timers.
void setScheduler(std::shared_ptr<engine::Scheduler> replacement);

engine::SteadyClock::time_point now();

// Completes after `duration` on the scheduler's clock. Cancelling the token ends the wait at
// once with Cancelled.
Task<> delay(engine::SteadyClock::duration duration, CancellationToken token = {});

}  // namespace app::services
