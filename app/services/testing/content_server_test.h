#pragma once

// The fixture of tests of the content server's clients: a local content server on 127.0.0.1
// and this test's settings pointing the App at it, on top of ServicesTest (virtual clock, own
// user folders).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <nlohmann/json.hpp>
#include <string>

#include "app/services/http_client.h"
#include "app/services/settings.h"
#include "app/services/task.h"
#include "app/services/testing/services_test.h"
#include "tools/content_server/content_server.h"

namespace app::services {
namespace tools = crateloom::tools;
}

namespace app::services::testing {

class ContentServerTest : public ServicesTest {
protected:
    // 24 letters and digits, as the real key.
    static constexpr const char* kApiKey = "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6";

    ContentServerTest() {
        if (!server.start()) ADD_FAILURE() << "the content server did not start: " << server.errorString();
        settings = {{"content_api_base_url", server.origin()}, {"content_api_key", kApiKey}};
        writeSettings();
    }

    // Writes `settings` to this test's settings.json.
    void writeSettings() const {
        const QString path = QString::fromStdString(settingsFilePath());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return;
        }
        file.write(QByteArray::fromStdString(settings.dump()));
    }
    void setSetting(const std::string& name, const std::string& value) {
        settings[name] = value;
        writeSettings();
    }

    // The task's outcome once it has ended on the event loop (its error rethrown).
    template <class T>
    static T await(const Task<T>& task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }))
            << "the task did not end";
        return task.result();
    }
    // The task's error once it has ended; nullptr when it succeeded.
    template <class T>
    static std::exception_ptr awaitError(const Task<T>& task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }))
            << "the task did not end";
        try {
            task.result();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // Moves virtual time on, 5 seconds at a time, until the task ends (at most a minute).
    template <class T>
    void advanceUntilDone(const Task<T>& task) {
        for (int i = 0; i < 12 && !task.isDone(); ++i) {
            advance(std::chrono::seconds(5));
            engine::testing::waitUntil([&] { return task.isDone(); }, std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(task.isDone()) << "the task did not end within a minute of virtual time";
    }
    // Waits until the server has seen `count` requests of `path`.
    bool waitForRequests(const std::string& path, std::size_t count = 1) const {
        return engine::testing::waitUntil([&] { return server.requestCount(path) >= count; });
    }

    tools::LocalContentServer server;
    nlohmann::json settings;
};

// The kind and status of an HttpError; fails the test for any other error.
inline std::pair<HttpError::Kind, std::optional<int>> httpErrorOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        return {e.kind(), e.status()};
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an HttpError: " << e.what();
    }
    return {HttpError::Kind::refused, std::nullopt};
}

// The error's message.
inline std::string messageOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace app::services::testing
