/*
 * Asks the screen saver over D-Bus with one asynchronous call and keeps the cookie from its
 * answer, which the destructor hands back to end the inhibition. The answer arrives through the Qt
 * event loop, so enable() returns before the cookie is known.
 */
#include "app/services/display_wake_lock.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace app::services {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

QDBusMessage screenSaverCall(const char* method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus) : bus_(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (cookie_ && bus_.isConnected()) {
        auto release = screenSaverCall("UnInhibit");
        release << *cookie_;
        bus_.send(release);
    }
}

void ScreenSaverInhibitor::enable() {
    if (!bus_.isConnected() || requested_) return;
    // Set before the answer comes, so a second enable() cannot start another inhibition whose
    // cookie would overwrite the first. It stays set after an error too: the call is not repeated.
    requested_ = true;
    auto inhibit = screenSaverCall("Inhibit");
    inhibit << QCoreApplication::applicationName() << QStringLiteral("Crateloom is running");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit), context_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(),
                     [this](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         // No screen saver on this bus: nothing to hold.
                         if (!reply.isError()) cookie_ = reply.value();
                     });
}

}  // namespace app::services
