#pragma once

// Points the user's home, config, data, cache, state and runtime folders (HOME and the XDG_*
// variables) at a fresh temporary folder while the object lives, so that a test and the programs
// it starts never read or write the real ones. QStandardPaths reads these variables on every call.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace engine::testing {

class TemporaryUserFolders {
public:
    TemporaryUserFolders() {
        if (!dir_.isValid()) qFatal("cannot make a temporary folder for the user's folders");
        for (const auto& [variable, folder] : kFolders) {
            const QByteArray name(variable);
            saved_.emplace_back(name, qEnvironmentVariableIsSet(variable)
                                          ? std::optional<QByteArray>(qgetenv(variable))
                                          : std::nullopt);
            const QString path = dir_.filePath(folder);
            QDir().mkpath(path);
            qputenv(variable, QFile::encodeName(path));
        }
        // Qt wants the runtime folder private to the user.
        QFile::setPermissions(dir_.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~TemporaryUserFolders() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                qputenv(it->first.constData(), *it->second);
            } else {
                qunsetenv(it->first.constData());
            }
        }
    }
    TemporaryUserFolders(const TemporaryUserFolders&) = delete;
    TemporaryUserFolders& operator=(const TemporaryUserFolders&) = delete;

    QString root() const { return dir_.path(); }
    QString home() const { return dir_.filePath("home"); }
    QString configHome() const { return dir_.filePath("config"); }
    QString dataHome() const { return dir_.filePath("data"); }
    QString cacheHome() const { return dir_.filePath("cache"); }

private:
    static constexpr std::pair<const char*, const char*> kFolders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };

    QTemporaryDir dir_;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace engine::testing
