/*
 * Checks over a real D-Bus connection that the inhibitor asks the screen saver to stay off and
 * takes the request back when it is destroyed. Each fixture test starts its own bus daemon,
 * connects the inhibitor under one connection name and, where needed, the fake screen saver under
 * another. Calls and replies travel asynchronously, so the tests wait for the cookie or the
 * recorded call before they check it. The last test does without a bus.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>

#include "app/services/display_wake_lock.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using engine::testing::waitUntil;

// The desktop's screen saver as a peer on the bus: answers Inhibit with a cookie and records
// every call.
class ScreenSaverPeer : public QDBusVirtualObject {
public:
    struct Call {
        QString method;
        QVariantList arguments;
    };
    std::vector<Call> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back({message.member(), message.arguments()});
        connection.send(message.member() == "Inhibit"
                            ? message.createReply(QVariant::fromValue(kCookie))
                            : message.createReply());
        // True tells Qt that the message was handled; with false it would answer the caller with
        // an error of its own.
        return true;
    }

    // An unsigned int, so that the reply carries the D-Bus type of a cookie and not a signed
    // number.
    static constexpr uint kCookie = 4711;
};

// A session bus of the test's own: a dbus-daemon in the test's temporary folder.
class DisplayWakeLockTest : public testing::ServicesTest {
protected:
    void SetUp() override {
        const QString program = QStandardPaths::findExecutable("dbus-daemon");
        if (program.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        // With --nofork the daemon stays the child process that TearDown can terminate, and
        // --print-address makes it write the address of its socket to standard output.
        daemon.start(program, {"--session", "--nofork", "--nopidfile", "--print-address",
                               "--address=unix:tmpdir=" + folders.root()});
        // The address can be read only once the daemon has printed its line.
        ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_TRUE(appBus().isConnected()) << address.toStdString();
    }
    // GoogleTest calls this after a skipped or failed SetUp too, so it has to cope with a daemon
    // that was not started.
    void TearDown() override {
        QDBusConnection::disconnectFromBus("app");
        QDBusConnection::disconnectFromBus("screensaver");
        daemon.terminate();
        daemon.waitForFinished();
    }

    QDBusConnection appBus() { return QDBusConnection::connectToBus(address, "app"); }

    void startScreenSaver() {
        auto bus = QDBusConnection::connectToBus(address, "screensaver");
        // The object is registered before the service name, so whoever finds the name on the bus
        // also finds an object that answers.
        ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/ScreenSaver", &screenSaver));
        ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    }

    QProcess daemon;
    QString address;
    ScreenSaverPeer screenSaver;
};

TEST_F(DisplayWakeLockTest, InhibitsTheScreenSaverOnceAndReleasesItWhenItGoes) {
    startScreenSaver();
    {
        ScreenSaverInhibitor lock(appBus());
        lock.enable();
        lock.enable();
        // The cookie comes with the reply to Inhibit. Only after it has arrived can the count of
        // calls show that the second enable() sent nothing.
        ASSERT_TRUE(waitUntil([&] { return lock.cookie().has_value(); }));
        EXPECT_EQ(*lock.cookie(), ScreenSaverPeer::kCookie);
        ASSERT_EQ(screenSaver.calls.size(), 1u);
        EXPECT_EQ(screenSaver.calls[0].method, "Inhibit");
        EXPECT_EQ(screenSaver.calls[0].arguments.value(0).toString(),
                  QCoreApplication::applicationName());
    }
    // Leaving the scope destroyed the lock, which sends UnInhibit with the cookie; the peer
    // receives it later, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls[1].method, "UnInhibit");
    EXPECT_EQ(screenSaver.calls[1].arguments, QVariantList({ScreenSaverPeer::kCookie}));
}

TEST_F(DisplayWakeLockTest, WithoutAScreenSaverOnTheBusNothingIsHeld) {
    ScreenSaverInhibitor lock(appBus());
    lock.enable();
    // A round trip on the same connection: the daemon has answered the inhibit call by then.
    ASSERT_TRUE(appBus().interface()->isServiceRegistered("org.freedesktop.DBus").isValid());
    engine::testing::drainEvents();
    EXPECT_FALSE(lock.cookie().has_value());
}

TEST(DisplayWakeLockWithoutBusTest, DoesNothing) {
    engine::testing::application();
    // No connection of this name was opened, so the object is a disconnected one.
    ScreenSaverInhibitor lock(QDBusConnection("no bus"));
    lock.enable();
    engine::testing::drainEvents();
    EXPECT_FALSE(lock.cookie().has_value());
}

}  // namespace
}  // namespace app::services
