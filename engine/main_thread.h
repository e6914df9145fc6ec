#pragma once

#include <functional>

#include "engine/dispatch.h"

namespace engine {

// The UI thread is Qt's main thread: channel handlers, replies and events run there.
bool isMainThread();

// Runs the work on the UI thread's event loop, later, from any thread. Work posted when no
// application object exists is dropped.
void postToMainThread(std::function<void()> work);

// Runs tasks on the UI thread's event loop, the delayed ones on its timers. Safe to schedule
// from any thread.
class MainThreadScheduler : public Scheduler {
public:
    SteadyClock::time_point now() const override { return SteadyClock::now(); }
    void schedule(Task task) override;
    void scheduleAfter(SteadyClock::duration delay, Task task) override;
};

}  // namespace engine
