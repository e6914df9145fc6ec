/*
 * Appends named events as lines of JSON to a local file. start() must succeed first, as it fixes
 * the file's path and whether anything is collected; log() then checks that state on each call,
 * strips the personal parameters and writes one line. The single instance behind analytics() holds
 * this state for the process.
 */
#include "app/services/analytics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <array>
#include <nlohmann/json.hpp>

#include "app/services/settings.h"

namespace app::services {
namespace {

// The parameters some events were given that identify the user's files or music: the analytics
// are anonymous, so these never reach the record.
constexpr std::array<const char*, 6> kPersonalParameters = {
    "audioPath", "databasePath", "modelPath", "srcPath", "songTitle", "songFileName",
};

// Names are compared exactly, so a parameter carrying a path or title under a new name is recorded
// until that name joins the list.
bool isPersonal(const std::string& parameter) {
    for (const char* name : kPersonalParameters) {
        if (parameter == name) return true;
    }
    return false;
}

// Pairs each setting's name with the member it fills, so a further option needs a member and a row
// here.
constexpr std::pair<const char*, std::string AnalyticsOptions::*> kOptionSettings[] = {
    {"analytics_api_key", &AnalyticsOptions::apiKey},
    {"analytics_app_id", &AnalyticsOptions::appId},
    {"analytics_messaging_sender_id", &AnalyticsOptions::messagingSenderId},
    {"analytics_project_id", &AnalyticsOptions::projectId},
    {"analytics_storage_bucket", &AnalyticsOptions::storageBucket},
    {"analytics_ios_bundle_id", &AnalyticsOptions::iosBundleId},
};

}  // namespace

AnalyticsOptions AnalyticsOptions::fromSettings() {
    AnalyticsOptions options;
    for (const auto& [name, member] : kOptionSettings) options.*member = setting(name);
    return options;
}

// Returns false before any member is changed, so a failed start can be tried again. With
// collection disabled it still succeeds: isStarted() is then true and isCollecting() false.
bool Analytics::start(bool collectionDisabled, const AnalyticsOptions& options) {
    if (started_) return true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    eventsFilePath_ = QDir(folder).filePath("analytics_events.jsonl").toStdString();
    options_ = options;
    started_ = true;
    collecting_ = !collectionDisabled;
    return true;
}

void Analytics::log(const std::string& name, const AnalyticsParameters& parameters) {
    if (!isCollecting()) return;
    auto recorded = nlohmann::json::object();
    for (const auto& [parameter, value] : parameters) {
        if (isPersonal(parameter)) continue;
        // Stores the value in its own type, so an integer stays a JSON number and is not turned
        // into text.
        std::visit([&, &key = parameter](const auto& v) { recorded[key] = v; }, value);
    }
    const nlohmann::json event = {
        {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"name", name},
        {"parameters", recorded},
    };
    // Fire and forget: an event that cannot be written is lost, nothing else happens.
    QFile file(QString::fromStdString(eventsFilePath_));
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        // Without indentation the dump stays on one line, as line breaks inside strings are
        // escaped. Invalid UTF-8 is replaced instead of making the dump throw into the caller.
        file.write(QByteArray::fromStdString(
            event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"));
    }
}

Analytics& analytics() {
    static Analytics instance;
    return instance;
}

}  // namespace app::services
