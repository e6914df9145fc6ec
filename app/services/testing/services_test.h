#pragma once

// The fixture of App service tests: a Qt application, the user's folders in a fresh temporary
// folder, the services' clock in virtual time, a fresh analytics client, the preference store of
// this test's config folder and a fresh state container. Work that waits on the clock moves on
// only when the test calls advance(), and only once the native side's calls under way have been
// answered: a keyboard answering on a real thread is never outrun by virtual time.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/services/analytics.h"
#include "app/services/clock.h"
#include "app/services/connecting_service.h"
#include "app/services/preferences.h"
#include "app/services/state.h"
#include "app/services/testing/leftover_work.h"
#include "app/services/testing/native_work.h"
#include "engine/testing/manual_scheduler.h"
#include "engine/testing/qt_test_support.h"
#include "engine/testing/temporary_user_folders.h"

namespace app::services::testing {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        engine::testing::application();
        clock->setRestGate(waitForNativeCalls);
        setScheduler(clock);
        analytics() = Analytics();
    }
    ~ServicesTest() override {
        engine::testing::drainEvents();
        // What the test stored reaches its own folder before that goes.
        PreferenceStore::closeInstance();
        setSelectedKeyboardReader(nullptr);
        // The process's connecting service must not keep this test's container (bound by the
        // test or by a page it showed) for the tests after it.
        connectingService().releaseContainer(container);
        setScheduler(nullptr);
        analytics() = Analytics();
    }

    // Waits in real time, longer than any native call waits, until nativeWorkUnderWay() is empty.
    static void waitForNativeCalls() {
        const auto limit = restLimit();
        if (!engine::testing::waitUntil([] { return nativeWorkUnderWay().empty(); }, limit))
            throw std::runtime_error("still under way after " + std::to_string(limit.count()) +
                                     " ms: " + nativeWorkUnderWay());
    }

    // Virtual time passes; see engine::testing::ManualScheduler::advance.
    void advance(engine::SteadyClock::duration by) { clock->advance(by); }

    // The analytics events recorded in this test's data folder, oldest first.
    static std::vector<nlohmann::json> recordedEvents() {
        std::vector<nlohmann::json> events;
        QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                   "/analytics_events.jsonl");
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return events;
        while (!file.atEnd()) {
            const auto line = file.readLine().trimmed();
            if (!line.isEmpty()) events.push_back(nlohmann::json::parse(line.toStdString()));
        }
        return events;
    }

    // The preference file of this test, as it is on disk now.
    static nlohmann::json storedPreferences() {
        QFile file(PreferenceStore::defaultPath());
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString());
    }

    engine::testing::TemporaryUserFolders folders;
    std::shared_ptr<engine::testing::ManualScheduler> clock =
        std::make_shared<engine::testing::ManualScheduler>();

private:
    // Destroyed after the container: once its notifiers have gone, and their tasks been told,
    // everything the test set off must end. Only then do the connections to this test's peers
    // go: a request under way when the connection cache is cleared would never end.
    struct EndCheck {
        explicit EndCheck(std::shared_ptr<engine::testing::ManualScheduler> clock)
            : clock(std::move(clock)) {}
        std::shared_ptr<engine::testing::ManualScheduler> clock;
        LeftoverWork work;
        ~EndCheck() {
            // The program's clock runs on after its pages have gone, so what waits on a time-out
            // ends by it: Qt never answers some of several requests at once to a host whose name
            // does not resolve (the catalogue fixture's content.test). The test has nothing left
            // to rest for.
            clock->setRestGate({});
            work.expectEnded(std::chrono::seconds(30),
                             [this] { clock->advance(std::chrono::seconds(1)); });
            engine::testing::drainEvents();  // the aborts of cancelled replies, queued
            closeIdleConnections();
        }
    } endCheck_{clock};

protected:
    ProviderContainer container;
};

}  // namespace app::services::testing
