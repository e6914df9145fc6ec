#pragma once

// Test support: one Qt application per test process and an event pump that waits for a
// condition (the limit only guards against a hang; no test measures time with it).

#include <QApplication>
#include <QThread>
#include <chrono>
#include <functional>

namespace engine::testing {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "crateloom-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    application();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Lets every event that is already posted run.
inline void drainEvents() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace engine::testing
