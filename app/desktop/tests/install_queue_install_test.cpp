// INSTALL ALL of the install queue page, end to end: the real native side with the keyboard
// simulator, the local content server (its own program) for the catalogue and the voice
// archives, the real install-name pop-up and the installer's own dialogs on the offscreen
// platform. The keyboard holds its answer to the install while the test queues another item,
// as another page would during the run. The services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <QProcess>
#include <QVBoxLayout>
#include <filesystem>

#include "app/desktop/install_queue_page.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/testing/content_server_program.h"
#include "app/widgets/install_name_popup.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using std::chrono::milliseconds;

class InstallQueueInstallTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        writeFixtures();
        ASSERT_FALSE(services::testing::startContentServerProgram(
                         contentServer, QStringLiteral(CONTENT_SERVER),
                         {"--fixtures", QString::fromStdString(fixtures.string())})
                         .empty());
        ASSERT_TRUE(services::analytics().start(false, {}));
        start(Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        // No USB device: the keyboard is the network one.
        midiFolder = crateloom::tools::makeTemporaryFolder("midi-sockets");
        services::setMidiService(std::make_shared<services::MidiService>(
            std::make_shared<services::MidiSocketAccess>(QString::fromStdString(midiFolder.string()))));
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A100", model::ConnectType::network});
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
        services::connectingService().setupProvidersForBuild(std::make_shared<NoDialogs>(), container);
        const auto voices = container.notifier(services::allVoiceListProvider)->fetchContentsList({model::Instruments::qt52});
        finished(voices);
        const auto styles = container.notifier(services::allStyleListProvider)->fetchContentsList({model::Instruments::qt52});
        finished(styles);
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

    // The server's fixtures with voice archives that hold real voice documents.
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
        voice("V3", "Nylon Guitar", "nylon_guitar.wav");
        writeText(fixtures / "download" / "V3.json",
                  R"({"productid": "V3", "uvf_downloadurl": "{origin}/archives/V3_uvf.zip",)"
                  R"( "wave_downloadurl": "{origin}/archives/V3_wave.zip"})");
    }

    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool) override {}
        void showFirmwareAlert() override {}
    };

    // Moves virtual time on while waiting, so the road's waits pass.
    void runUntil(const std::function<bool()>& done) {
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 600) << "never happened; open: " << layerNames().join(", ").toStdString();
            if (waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }

    std::vector<std::string> rowIds(model::ContentType type) const {
        std::vector<std::string> ids;
        const ContentRows& rows = queuePage->list(type)->contentModel().rows();
        for (int i = 0; i < rows.size(); ++i) ids.push_back(rows.at(i).id());
        return ids;
    }

    QProcess contentServer;
    fs::path fixtures;
    fs::path midiFolder;
    std::shared_ptr<services::ChannelClient> client;
    DesktopInstallQueuePage* queuePage = nullptr;
};

TEST_F(InstallQueueInstallTest, TheQueueInstallsFromThePageAndWhatIsQueuedMeanwhileStaysQueued) {
    // The expansion memory holds the App's own voices: the run asks nothing before installing.
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    auto voices = container.notifier(services::allVoiceListProvider);
    auto styles = container.notifier(services::allStyleListProvider);
    voices->setInstallQueue("V1", true);
    voices->setInstallQueue("V3", true);

    queuePage = new DesktopInstallQueuePage(container, {}, page.get());
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, queuePage, 1);
    engine::testing::drainEvents();
    click(queuePage->tabButton(1));
    queuePage->setOrder(model::ContentType::voice, services::SortOrder::za);
    ASSERT_EQ(rowIds(model::ContentType::voice), (std::vector<std::string>{"V1", "V3"}));
    ASSERT_EQ(queuePage->installArea()->state(), InstallAreaState::installAll);

    // The keyboard holds its answer to the install until the test lets it go.
    simulated->keyboard().script(Operation::Install, Behaviour::delayedBy(std::chrono::minutes(1)));
    click(queuePage->installArea()->installAllButton());
    runUntil([&] { return layer("dialog.installName") != nullptr; });
    auto* field = part<widgets::InstallNameField>(layer("dialog.installName"), "installName.field");
    ASSERT_TRUE(field);
    field->selectAll();
    field->del();
    QTest::keyClicks(field, "Gig");
    click(part(layer("dialog.installName"), "popup.ok"));

    runUntil([&] { return simulated->keyboard().requestCount(Operation::Install) >= 1; });
    // Another page queues a style while the keyboard installs.
    styles->setInstallQueue("S101", true);
    simulated->keyboard().interruptWaits();

    runUntil([&] { return layer("dialog.installed") != nullptr; });
    pressEscape();
    runUntil([&] { return layer("dialog.instruction") != nullptr; });
    click(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    runUntil([&] { return !container.read(services::installedHistoryListProvider).empty(); });

    // The history names the install and holds the lists in catalogue order, whatever the page
    // showed.
    const auto& history = container.read(services::installedHistoryListProvider);
    ASSERT_EQ(history.size(), 1u);
    const auto& entry = std::get<model::InstallQueueParams>(history[0].params());
    EXPECT_EQ(entry.dirName, "Gig");
    EXPECT_EQ(entry.voiceIdList, (services::StringList{"V3", "V1"}));
    EXPECT_TRUE(entry.styleIdList.empty());
    // The voices left the queue and the page; the style queued meanwhile stayed.
    EXPECT_TRUE(voices->installQueueIds().empty());
    EXPECT_TRUE(rowIds(model::ContentType::voice).empty());
    EXPECT_EQ(styles->installQueueIds(), (services::StringList{"S101"}));
    EXPECT_EQ(rowIds(model::ContentType::style), (std::vector<std::string>{"S101"}));
    std::vector<std::string> packs;
    for (const auto& pack : container.read(services::instVoiceNameListProvider)) packs.push_back(pack.packname());
    EXPECT_NE(std::find(packs.begin(), packs.end(), "VOICE_Gig"), packs.end()) << ::testing::PrintToString(packs);
    EXPECT_GT(container.read(services::installedWaveSizeProvider), 0);
}

}  // namespace
}  // namespace app::desktop
