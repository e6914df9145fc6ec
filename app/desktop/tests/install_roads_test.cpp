// The installer roads and the clean-up of the expansion memory on a desktop page, end to end: the
// real native side with the keyboard simulator (per-operation scripting for the result codes),
// the local content server for the catalogue and the archives, and the real pop-ups on the
// offscreen platform. The services' clock runs in virtual time.

// The native side's recommendation runs ONNX Runtime, which keeps a small allocation of its own
// after its environment is released.
#define CRATELOOM_MORE_LSAN_SUPPRESSIONS "leak:libonnxruntime.so\n"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

#include "app/desktop/road_page.h"
#include "app/widgets/popups.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/content_installer.h"
#include "app/services/contents_lists.h"
#include "app/services/defrag_executor.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/settings.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using services::ResultCode;
using services::Task;
using std::chrono::milliseconds;

const std::string kModel = "ZRD-QT52";
const std::string kSerial = "A100";
const std::string kVoiceRoot = "I:/Expansion";

class InstallRoadsTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        startContentServer();
        ASSERT_TRUE(analytics().start(false, {}));
        start(Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        // No USB device: a disconnect only clears the connected keyboard.
        midiFolder = crateloom::tools::makeTemporaryFolder("midi-sockets");
        services::setMidiService(std::make_shared<services::MidiService>(
            std::make_shared<services::MidiSocketAccess>(QString::fromStdString(midiFolder.string()))));
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", kSerial, model::ConnectType::network});
        select(kSerial);
        services::connectingService().setupProvidersForBuild(std::make_shared<NoDialogs>(), container);
        roadPage = std::make_shared<WidgetRoadPage>(page.get());
        const auto loading = voices()->fetchContentsList({model::Instruments::qt52});
        finished(loading);
    }

    void TearDown() override {
        if (simulated) simulated->keyboard().clearScripts();
        engine::testing::drainEvents();
        services::setInstalledWaveSizeNotifier(nullptr);
        services::setMidiService(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        fs::remove_all(midiFolder);
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
        fs::remove_all(fixtures);
    }

    // The content server program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        writeFixtures();
        contentServer.start(QStringLiteral(CONTENT_SERVER),
                            {"--fixtures", QString::fromStdString(fixtures.string())});
        ASSERT_TRUE(contentServer.waitForStarted(10000));
        while (!contentServer.canReadLine() && contentServer.waitForReadyRead(10000)) {
        }
        const auto ready = contentServer.readLine().trimmed().split(' ');
        ASSERT_EQ(ready.size(), 3) << ready.join(' ').toStdString();
        origin = ready[2].toStdString();
        const nlohmann::json settings = {{"content_api_base_url", origin},
                                         {"content_api_key", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6"}};
        QDir().mkpath(QFileInfo(QString::fromStdString(services::settingsFilePath())).absolutePath());
        QFile file(QString::fromStdString(services::settingsFilePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(settings.dump()));
    }

    // The server's fixtures with voices the native side can install: each voice archive holds a
    // real voice document, each wave archive the wave it names. V2 keeps its absent wave URL;
    // V3 ("Nylon Guitar") gets archives of its own.
    void writeFixtures() {
        using Application::Testing::voiceDocument;
        using Application::Testing::writeText;
        fixtures = crateloom::tools::makeTemporaryFolder("content-fixtures");
        fs::copy(CONTENT_FIXTURES, fixtures, fs::copy_options::recursive);
        const auto voice = [&](const std::string& id, const std::string& name, const std::string& wave) {
            fs::remove_all(fixtures / "archives" / (id + "_uvf"));
            fs::remove_all(fixtures / "archives" / (id + "_wave"));
            writeText(fixtures / "archives" / (id + "_uvf") / "PACK" / "UVF-Voice" / (name + ".uvf"), voiceDocument(wave));
            writeText(fixtures / "archives" / (id + "_wave") / "PACK" / "UVF-Waves" / wave, std::string(256, 'w'));
        };
        voice("V1", "Warm Pad", "warm_pad.wav");
        voice("V2", "Bright Piano", "bright_piano.wav");
        voice("V3", "Nylon Guitar", "nylon_guitar.wav");
        writeText(fixtures / "download" / "V3.json",
                  R"({"productid": "V3", "uvf_downloadurl": "{origin}/archives/V3_uvf.zip",)"
                  R"( "wave_downloadurl": "{origin}/archives/V3_wave.zip"})");
    }

    // A command to the content server ("script /download/V3 body=..."), taken before the next.
    void serverCommand(const std::string& command) {
        contentServer.write(QByteArray::fromStdString(command + "\n"));
        contentServer.waitForBytesWritten(10000);
        contentServer.write("requests\n");
        ASSERT_TRUE(contentServer.waitForBytesWritten(10000));
        // The answer to "requests" ends with a line of its own once the script is in place.
        QByteArray answer;
        while (!answer.contains("END") && contentServer.waitForReadyRead(10000)) answer += contentServer.readAll();
    }

    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool) override {}
        void showFirmwareAlert() override {}
    };

    static services::Analytics& analytics() { return services::analytics(); }

    void select(const std::string& serial) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, serial}, false);
    }

    std::shared_ptr<services::VoiceContentsList> voices() { return container.notifier(services::allVoiceListProvider); }

    // Puts one voice into a pack folder of the keyboard's expansion memory.
    void putVoice(const std::string& pack, const std::string& name) {
        simulated->put(kVoiceRoot + "/" + pack + "/" + name, "voice data");
    }

    // The voice packs the keyboard lists now, read over the channel.
    std::vector<std::string> keyboardPacks() {
        const auto listing = client->controller->getInstalledVoiceList(kModel);
        const auto reply = finished(listing);
        std::vector<std::string> names;
        for (const auto& pack : reply.contentsinfolist()) names.push_back(pack.packname());
        return names;
    }

    std::vector<std::string> listedPacks() {
        std::vector<std::string> names;
        for (const auto& pack : container.read(services::instVoiceNameListProvider)) names.push_back(pack.packname());
        return names;
    }

    // Moves virtual time on while waiting, so the roads' waits (MSD mode off) pass.
    void runUntil(const std::function<bool()>& done) {
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 600) << "never happened; open: " << layerNames().join(", ").toStdString() << " "
                                 << alertTexts().first.toStdString() << " " << alertTexts().second.toStdString();
            if (waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }

    // The texts of the open alert: its main message and its sub message.
    std::pair<QString, QString> alertTexts() const {
        QString main, sub;
        for (auto* text : widgets::testing::childrenOfType<widgets::ParagraphText>(layer("dialog.alert"))) {
            if (text->objectName() == "popup.message") main = text->text();
            if (text->objectName() == "popup.subMessage") sub = text->text();
        }
        return {main, sub};
    }

    // Waits for the alert, checks it and closes it.
    void expectAlert(const QString& main, const QString& sub = {}) {
        runUntil([&] { return layer("dialog.alert") != nullptr; });
        EXPECT_EQ(alertTexts(), std::make_pair(main, sub));
        click(part(layer("dialog.alert"), "popup.close"));
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }
    nlohmann::json event(const std::string& name) const {
        for (const auto& event : recordedEvents()) {
            if (event.at("name") == name) return event.value("parameters", nlohmann::json::object());
        }
        return nullptr;
    }

    static bool connected() { return services::connectingService().getConnectedInstruments().has_value(); }

    Task<> defragment() {
        auto executor = std::make_shared<services::DefragExecutor>(std::make_shared<services::ContentsDownloader>());
        return services::launch([executor, page = roadPage, this]() -> Task<> {
            auto running = executor->runDefrag(page, container);
            co_await running;
        });
    }

    QProcess contentServer;
    std::string origin;
    fs::path fixtures;
    fs::path midiFolder;
    std::shared_ptr<services::ChannelClient> client;
    std::shared_ptr<WidgetRoadPage> roadPage;
};

TEST_F(InstallRoadsTest, CleanUpReinstallsOnlyThePacksWhoseVoicesTheCatalogueHolds) {
    putVoice("A", "Warm Pad");
    putVoice("B", "Unknown Voice");
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    ASSERT_EQ(keyboardPacks(), (std::vector<std::string>{"A", "B", "VOICE_INSTALL_NOW"}));

    const auto run = defragment();
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    screenshots("desktop_clean_up_complete");
    pressEscape();
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(keyboardPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    EXPECT_EQ(listedPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

}  // namespace
}  // namespace app::desktop
