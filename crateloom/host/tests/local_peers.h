#pragma once

// The local content server and the keyboard simulator (a ZRD-QT52, serial A100, on local MIDI
// sockets) run as programs beside a test, as scripts/run starts them, with the settings that
// point the App at them.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace crateloom::testing {

// One line of a peer program, trimmed; "" when none comes within 10 seconds.
inline std::string peerLine(QProcess& peer) {
    while (!peer.canReadLine()) {
        if (!peer.waitForReadyRead(10000)) return {};
    }
    return peer.readLine().trimmed().toStdString();
}

class LocalPeers {
public:
    // Starts both peers, the server on its hand-written fixtures or on the folder `catalogue`
    // (the local catalogue scripts/run serves), the simulator with `simulatorOptions` too (a
    // link model); check ok() afterwards.
    explicit LocalPeers(const QString& catalogue = {}, const QStringList& simulatorOptions = {})
        : serverArguments_(catalogue.isEmpty() ? QStringList() : QStringList{"--fixtures", catalogue}) {
        if (!folder.isValid() || !startServer(serverArguments_)) return;
        simulatorArguments_ = QStringList{"--root", folder.filePath("keyboard"), "--midi-sockets", midiSockets(),
                                          "--keyboard", "model=ZRD-QT52,serial=A100",
                                          // Tests run side by side: not the file protocol's fixed port.
                                          "--port", "0"} +
                              simulatorOptions;
        ok_ = startSimulator();
    }

    ~LocalPeers() {
        simulator.closeWriteChannel();
        simulator.waitForFinished();
        server.closeWriteChannel();
        server.waitForFinished();
    }

    bool ok() const { return ok_; }

    // The server goes away, as a server the computer cannot reach; restartServer() brings it
    // back at the same address.
    void stopServer() {
        server.closeWriteChannel();
        server.waitForFinished();
    }
    bool restartServer() {
        const QString port = origin.section(':', -1);
        return startServer(serverArguments_ + QStringList{"--port", port});
    }
    // The keyboard dies as a pulled cable leaves it: killed, its socket files left behind.
    void killSimulator() {
        simulator.kill();
        simulator.waitForFinished();
    }
    // The same keyboards, with their drives, sockets and serials, as after a killSimulator().
    bool startSimulator() {
        simulator.start(KEYBOARD_SIMULATOR_PATH, simulatorArguments_);
        if (!simulator.waitForStarted()) return false;
        std::string line;
        do {
            line = peerLine(simulator);
        } while (!line.empty() && line.rfind("READY", 0) != 0);
        if (line.empty()) {
            ADD_FAILURE() << "keyboard simulator: " << simulator.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    // As startSimulator(), with the first keyboard given as `keyboard` ("model=...,serial=...")
    // instead: another keyboard on the same drives and sockets.
    bool startSimulatorAs(const QString& keyboard) {
        const QStringList usual = simulatorArguments_;
        simulatorArguments_[simulatorArguments_.indexOf("--keyboard") + 1] = keyboard;
        const bool started = startSimulator();
        simulatorArguments_ = usual;
        return started;
    }
    QString midiSockets() const { return folder.filePath("midi"); }
    // The simulated keyboard's expansion drive.
    QString expansionDrive() const { return folder.filePath("keyboard/EXPANSION"); }

    // The settings of scripts/run, as environment variables.
    std::vector<std::pair<QString, QString>> settings() const {
        return {{"CRATELOOM_CONTENT_API_BASE_URL", origin},
                {"CRATELOOM_DOWNLOAD_HOST", origin},
                {"CRATELOOM_CONTENT_API_KEY", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6"},
                {"CRATELOOM_MANUAL_URL", origin + "/media/manual.html"},
                {"CRATELOOM_USER_LICENSE_URL", origin + "/media/licence.html"},
                {"CRATELOOM_PRIVACY_POLICY_URL", origin + "/media/privacy.html"},
                {"CRATELOOM_MIDI_SOCKETS", midiSockets()}};
    }

    // The requests the content server has had, one "REQUEST <method> <path> answered|open" each.
    std::vector<std::string> serverRequests() {
        std::vector<std::string> requests;
        server.write("requests\n");
        for (std::string line = peerLine(server); !line.empty() && line.rfind("END", 0) != 0;
             line = peerLine(server)) {
            requests.push_back(line);
        }
        return requests;
    }
    // Whether an answered request's line holds every one of `parts`, asking for up to 20 s. The
    // wait holds the test's thread: for a request already under way, not for one the App has yet
    // to make (answeredCount()).
    bool answered(std::initializer_list<std::string_view> parts) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (answeredCount(parts) > 0) return true;
            QThread::msleep(200);
        }
        return false;
    }
    // How many answered requests' lines hold every one of `parts`, now.
    long answeredCount(std::initializer_list<std::string_view> parts) {
        const auto requests = serverRequests();
        return std::count_if(requests.begin(), requests.end(), [&](const std::string& request) {
            return request.find(" answered") != std::string::npos &&
                   std::all_of(parts.begin(), parts.end(),
                               [&](std::string_view part) { return request.find(part) != std::string::npos; });
        });
    }
    // A command to the content server (as `content-server --help` lists them) and its answer.
    std::string serverCommand(const std::string& command) {
        server.write(QByteArray::fromStdString(command + "\n"));
        return peerLine(server);
    }
    std::string simulatorCommand(const std::string& command) {
        simulator.write(QByteArray::fromStdString(command + "\n"));
        return peerLine(simulator);
    }

    QTemporaryDir folder;
    QProcess server;
    QProcess simulator;
    QString origin;

private:
    bool startServer(const QStringList& arguments) {
        server.start(CONTENT_SERVER_PATH, arguments);
        if (!server.waitForStarted()) return false;
        const std::string ready = peerLine(server);
        if (ready.rfind("READY ", 0) != 0) {
            ADD_FAILURE() << "content server: " << ready << server.readAllStandardError().toStdString();
            return false;
        }
        origin = QString::fromStdString(ready.substr(ready.rfind(' ') + 1));
        return true;
    }

    QStringList serverArguments_;
    QStringList simulatorArguments_;
    bool ok_ = false;
};

}  // namespace crateloom::testing
