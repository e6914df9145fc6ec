#pragma once

#include <functional>

namespace engine {

// The UI thread is Qt's main thread: channel handlers, replies and events run there.
bool isMainThread();

// Runs the work on the UI thread's event loop, later, from any thread. Work posted when no
// application object exists is dropped.
void postToMainThread(std::function<void()> work);

}  // namespace engine
