#pragma once

// What a test set off and has not ended: the coroutines begun since the test began, the work
// queued for the UI thread and the native side, the native calls running and the HTTP requests
// in flight. A fixture takes the mark as it begins and, at its end, once everything it owned has
// gone, waits for all of it to end: what still runs then fails the test that left it, by name,
// instead of waking in a later test at random.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/services/http_client.h"
#include "app/services/task.h"
#include "engine/dispatch.h"
#include "engine/testing/qt_test_support.h"

namespace app::services::testing {

class LeftoverWork {
public:
    LeftoverWork() : mark_(taskMark()), requestsBefore_(requestsUnderWay()) {}

    // What still runs, in words; empty when nothing does.
    std::string stillRunning() const {
        std::string words;
        const auto add = [&](const std::string& what, const std::vector<std::string>& names) {
            if (names.empty()) return;
            words += "\n  " + what + ":";
            for (const auto& name : names) words += "\n    " + name;
        };
        add("coroutines", tasksBegunSince(mark_));
        add("HTTP requests", requestsBegunSince());
        const auto work = engine::pendingWork();
        if (work.waiting > 0) words += "\n  queued tasks: " + std::to_string(work.waiting);
        if (work.running > 0) words += "\n  native calls running: " + std::to_string(work.running);
        return words;
    }

    // Waits in real time, the event loop turning, with a generous limit; fails the test, naming
    // what still runs. `eachTurn` runs at each turn that finds work still running.
    void expectEnded(std::chrono::milliseconds limit = std::chrono::seconds(30),
                     const std::function<void()>& eachTurn = {}) const {
        // What the product let go with deleteLater() goes only when an event loop returns to it,
        // which a test's turning of events never does: it goes now, ending what it still waits on.
        const auto ended = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (stillRunning().empty()) return true;
            if (eachTurn) eachTurn();
            return false;
        };
        if (engine::testing::waitUntil(ended, limit)) return;
        ADD_FAILURE() << "the test ended with its work still running after "
                      << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                      << " s:" << stillRunning();
    }

private:
    // A request that an earlier test left has failed that test already; it is not this one's.
    std::vector<std::string> requestsBegunSince() const {
        std::multiset<std::string> earlier(requestsBefore_.begin(), requestsBefore_.end());
        std::vector<std::string> begun;
        for (auto& url : requestsUnderWay()) {
            if (const auto found = earlier.find(url); found != earlier.end()) {
                earlier.erase(found);
            } else {
                begun.push_back(std::move(url));
            }
        }
        return begun;
    }

    std::uint64_t mark_;
    std::vector<std::string> requestsBefore_;
};

}  // namespace app::services::testing
