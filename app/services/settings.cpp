/*
 * Looks a setting up anew on each call, environment first and then the JSON file, and keeps
 * nothing between calls.
 */
#include "app/services/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace app::services {

std::string settingsFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath("settings.json")
        .toStdString();
}

std::string setting(const std::string& name) {
    QString variable = "CRATELOOM_" + QString::fromStdString(name).toUpper();
    // A variable that is set but empty still wins over the file.
    if (qEnvironmentVariableIsSet(variable.toLocal8Bit().constData())) {
        return qEnvironmentVariable(variable.toLocal8Bit().constData()).toStdString();
    }
    QFile file(QString::fromStdString(settingsFilePath()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // With exceptions off, bad JSON gives a discarded value, which the object check below turns
    // away.
    const auto settings = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!settings.is_object()) {
        qWarning("%s is not a JSON object; its settings are ignored", qPrintable(file.fileName()));
        return {};
    }
    const auto it = settings.find(name);
    // A member that is not a string, such as the number 8080, counts as absent.
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace app::services
