#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/services/analytics.h"
#include "app/services/settings.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

class AnalyticsTest : public testing::ServicesTest {
protected:
    static std::vector<std::string> recordedNames() {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }
};

TEST_F(AnalyticsTest, NothingIsRecordedBeforeStart) {
    analytics().log("main_build", {{"OS", "macos"}});
    EXPECT_FALSE(analytics().isStarted());
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(AnalyticsTest, StartedDisabledRecordsNothingForTheWholeProcess) {
    ASSERT_TRUE(analytics().start(/*collectionDisabled=*/true, {}));
    analytics().log("main_build", {{"OS", "macos"}});
    // The user switches data sending on: that waits for the next start.
    analytics().start(false, {});
    analytics().log("main_build", {{"OS", "macos"}});
    EXPECT_FALSE(analytics().isCollecting());
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(AnalyticsTest, EventsLandInTheDataFolderOfTheTest) {
    ASSERT_TRUE(analytics().start(false, {}));
    analytics().log("main_build", {{"OS", "macos"}});
    analytics().log("runInstallNow_failed_sendPack",
                    {{"ConnectType", "ConnectType.usb"}, {"ResultCode", std::int64_t{9}}});

    const auto events = recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("name"), "main_build");
    EXPECT_EQ(events[0].at("parameters"), nlohmann::json({{"OS", "macos"}}));
    EXPECT_EQ(events[1].at("parameters"),
              nlohmann::json({{"ConnectType", "ConnectType.usb"}, {"ResultCode", 9}}));
    EXPECT_TRUE(events[1].at("time").is_string());
    EXPECT_TRUE(QString::fromStdString(analytics().eventsFilePath()).startsWith(folders.dataHome()))
        << analytics().eventsFilePath();
}

TEST_F(AnalyticsTest, SwitchingOffStopsCollectionAtOnce) {
    ASSERT_TRUE(analytics().start(false, {}));
    analytics().log("before");
    analytics().stopCollection();
    analytics().log("after");
    EXPECT_EQ(recordedNames(), std::vector<std::string>{"before"});
}

TEST_F(AnalyticsTest, PathsTitlesAndFileNamesNeverReachTheRecord) {
    ASSERT_TRUE(analytics().start(false, {}));
    analytics().log("runRecommendStyle", {{"audioPath", "/home/ana/Music/secret.wav"},
                                          {"databasePath", "/home/ana/.cache/db.bin"},
                                          {"modelPath", "/home/ana/.cache/model.onnx"}});
    analytics().log("recommend_song", {{"srcPath", "/home/ana/Music/secret.mp3"},
                                       {"songTitle", "Secret Song"},
                                       {"songFileName", "secret.mp3"},
                                       {"duration", 12.5}});

    const auto events = recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("name"), "runRecommendStyle");
    EXPECT_EQ(events[0].at("parameters"), nlohmann::json::object());
    EXPECT_EQ(events[1].at("parameters"), nlohmann::json({{"duration", 12.5}}));
    QFile file(QString::fromStdString(analytics().eventsFilePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("ana")) << text.toStdString();
    EXPECT_FALSE(text.toLower().contains("secret")) << text.toStdString();
}

TEST_F(AnalyticsTest, OptionsComeFromTheSettingsWithEmptyDefaults) {
    EXPECT_EQ(AnalyticsOptions::fromSettings().projectId, "");

    QDir().mkpath(QFileInfo(QString::fromStdString(settingsFilePath())).path());
    QFile file(QString::fromStdString(settingsFilePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"analytics_project_id": "from-file", "analytics_app_id": "file-app"})");
    file.close();
    qputenv("CRATELOOM_ANALYTICS_APP_ID", "from-environment");

    const auto options = AnalyticsOptions::fromSettings();
    qunsetenv("CRATELOOM_ANALYTICS_APP_ID");
    EXPECT_EQ(options.projectId, "from-file");
    EXPECT_EQ(options.appId, "from-environment") << "the environment wins over the file";
    EXPECT_EQ(options.apiKey, "");
    EXPECT_TRUE(QString::fromStdString(settingsFilePath()).startsWith(folders.configHome()));
}

TEST_F(AnalyticsTest, SettingsFileThatIsNotAnObjectGivesTheDefaults) {
    QDir().mkpath(QFileInfo(QString::fromStdString(settingsFilePath())).path());
    QFile file(QString::fromStdString(settingsFilePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[\"analytics_project_id\"");
    file.close();
    EXPECT_EQ(setting("analytics_project_id"), "");
}

}  // namespace
}  // namespace app::services
