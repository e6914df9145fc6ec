#pragma once

// Keeps the display awake while the App runs.

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

namespace app::services {

class DisplayWakeLock {
public:
    virtual ~DisplayWakeLock() = default;
    // From now on the display does not sleep while the process runs.
    virtual void enable() = 0;
};

// Asks the desktop's screen saver (org.freedesktop.ScreenSaver on the session bus) not to blank
// the display; the inhibition ends when this object goes or the process ends. Without a session
// bus or without that service nothing happens. The call never waits for the bus.
class ScreenSaverInhibitor : public DisplayWakeLock {
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreenSaverInhibitor() override;

    void enable() override;
    // The screen saver's cookie for this inhibition, once it has answered.
    std::optional<std::uint32_t> cookie() const { return cookie_; }

private:
    QDBusConnection bus_;
    bool requested_ = false;
    std::optional<std::uint32_t> cookie_;
    // Owns the pending call: an answer after this object has gone reaches nobody.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

}  // namespace app::services
