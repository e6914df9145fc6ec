#pragma once

// How far the native side's work has come, for the rest gates of tests in virtual time.

#include <string>

#include "engine/dispatch.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"

namespace app::services::testing {

// What of the native side's work is under way, in words; empty when nothing is queued on the UI
// thread or the native side's queues and no native call (each blocks on the keyboard it asks)
// runs, unless a keyboard holds its answer for a scripted delay on purpose.
inline std::string nativeWorkUnderWay() {
    const auto work = engine::pendingWork();
    if (work.waiting > 0) return std::to_string(work.waiting) + " queued tasks";
    if (work.running > 0 && !crateloom::tools::KeyboardSimulator::anyPausing())
        return std::to_string(work.running) + " native calls";
    return {};
}

}  // namespace app::services::testing
