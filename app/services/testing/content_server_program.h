#pragma once

// The local content server run as its own program by a test (or a benchmark), with this test's
// settings pointing the App at it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <nlohmann/json.hpp>
#include <string>

#include "app/services/settings.h"

namespace app::services::testing {

// The next line the program prints, trimmed; "" when none comes within 10 seconds.
inline QString readProgramLine(QProcess& program) {
    while (!program.canReadLine() && program.waitForReadyRead(10000)) {
    }
    return QString::fromUtf8(program.readLine().trimmed());
}

// Starts the program at `path`, which prints "READY <port> <origin>" once it listens, and writes
// this test's settings: the content API at that origin, with a key of the real key's shape.
// Returns the origin; "" after a reported failure.
inline std::string startContentServerProgram(QProcess& program, const QString& path,
                                             const QStringList& arguments = {}) {
    program.start(path, arguments);
    if (!program.waitForStarted(10000)) {
        ADD_FAILURE() << "the content server program did not start: " << program.errorString().toStdString();
        return {};
    }
    const QStringList ready = readProgramLine(program).split(' ');
    if (ready.size() != 3 || ready[0] != "READY") {
        ADD_FAILURE() << "the content server program said: " << ready.join(' ').toStdString();
        return {};
    }
    const std::string origin = ready[2].toStdString();
    const nlohmann::json settings = {{"content_api_base_url", origin}, {"content_api_key", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6"}};
    const QString settingsPath = QString::fromStdString(settingsFilePath());
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QFile file(settingsPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << settingsPath.toStdString();
        return {};
    }
    file.write(QByteArray::fromStdString(settings.dump()));
    return origin;
}

}  // namespace app::services::testing
