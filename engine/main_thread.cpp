#include "engine/main_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace engine {

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void postToMainThread(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // Waiting until it has run, or been dropped with the event.
    QMetaObject::invokeMethod(
        app, [mark = std::make_shared<detail::WaitingMark>(), work = std::move(work)] { work(); },
        Qt::QueuedConnection);
}

void MainThreadScheduler::schedule(Task task) {
    postToMainThread(std::move(task));
}

void MainThreadScheduler::scheduleAfter(SteadyClock::duration delay, Task task) {
    // Whole milliseconds, rounded up: a timer never fires before its delay.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(delay, SteadyClock::duration::zero()));
    // A timer belongs to the thread that starts it, so it is started on the UI thread.
    postToMainThread([milliseconds, task = std::move(task)] {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), task);
    });
}

}  // namespace engine
