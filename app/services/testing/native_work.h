#pragma once

// How far the native side's work has come, for the rest gates of tests in virtual time.

#include <algorithm>
#include <chrono>
#include <string>

#include "crateloom/connection/file_client.h"
#include "crateloom/connection/settings.h"
#include "engine/dispatch.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"

namespace app::services::testing {

// What of the native side's work is under way, in words; empty when nothing is queued on the UI
// thread or the native side's queues and no native call runs. A call that waits for a reply
// which a simulated keyboard holds back for a scripted delay is at rest: that reply waits for
// virtual time. Every other call, a call waiting on another keyboard among them, is under way.
inline std::string nativeWorkUnderWay() {
    const auto work = engine::pendingWork();
    if (work.waiting > 0) return std::to_string(work.waiting) + " queued tasks";
    if (work.running == 0) return {};
    // While a gate waits virtual time stands still, so a reply held now stays held.
    const auto held = crateloom::tools::KeyboardSimulator::heldReplies();
    int resting = 0;
    for (const auto& seqs : crateloom::connection::repliesAwaited()) {
        if (std::any_of(seqs.begin(), seqs.end(), [&](uint32_t seq) { return held.contains(seq); }))
            ++resting;
    }
    if (work.running > resting) return std::to_string(work.running - resting) + " native calls";
    return {};
}

// How long a rest gate waits before it calls the work a hang: longer than the longest wait of a
// native call, a file reply's time-out at each of its attempts.
inline std::chrono::milliseconds restLimit() {
    const auto file = crateloom::connection::connectionSettings().file;
    return file.replyTimeout * std::max(1, file.attempts) + std::chrono::seconds(10);
}

}  // namespace app::services::testing
