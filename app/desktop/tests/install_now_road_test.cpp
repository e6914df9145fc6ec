// An information card's INSTALL NOW on the content installer's real road, end to end: the real
// native side with the keyboard simulator, the local content server (its own program) for the
// catalogue and the archives, and the real pop-ups on the offscreen platform. The card's own event
// comes before the road's, and the item reaches the keyboard. The services' clock runs in virtual
// time.

#include "app/desktop/install_now_road.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

#include "app/services/testing/content_server_program.h"
#include "app/services/catalogue_services.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/settings.h"
#include "app/widgets/content_card.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using engine::testing::waitUntil;
using std::chrono::milliseconds;

class InstallNowRoadTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        startContentServer();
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
        const auto loading = container.notifier(services::allSongListProvider)->fetchContentsList({model::Instruments::qt52});
        finished(loading);
        installedMarks = catalogue.listenInstalledLists(container);
    }

    void TearDown() override {
        installedMarks.clear();
        engine::testing::drainEvents();
        services::setInstalledWaveSizeNotifier(nullptr);
        services::setMidiService(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        fs::remove_all(midiFolder);
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
    }

    // The content server program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        ASSERT_FALSE(services::testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER)).empty());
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

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }

    static QString installText(widgets::ContentCard* card) {
        auto* button = card->findChild<QWidget*>("contentCard.install");
        return button ? button->accessibleName() : QString();
    }

    QProcess contentServer;
    fs::path midiFolder;
    std::shared_ptr<services::ChannelClient> client;
    services::CatalogueServices catalogue;
    services::Subscriptions installedMarks;
};

TEST_F(InstallNowRoadTest, InstallNowRunsTheInstallersRoadAfterTheCardsEvent) {
    // The expansion memory holds the App's own voices: the road asks nothing before installing.
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    widgets::CardOptions options;
    options.installNow = installNowRoad();
    auto* card = new widgets::ContentCard(container, services::ItemType::song, "G1", options);
    static_cast<QBoxLayout*>(page->layout())->insertWidget(0, card, 1);
    engine::testing::drainEvents();
    ASSERT_EQ(installText(card), "INSTALL NOW");

    click(card->findChild<QWidget*>("contentCard.install"));
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    ASSERT_TRUE(layer("dialog.installed"));
    screenshots("card_install_now_installed");
    pressEscape();
    runUntil([&] { return layer("dialog.instruction") != nullptr; });
    ASSERT_TRUE(layer("dialog.instruction"));
    click(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    // The road ends by reloading the keyboard's installed lists: the song is among them by its
    // catalogue name, so the card offers to delete it.
    const auto listsTheSong = [&] {
        for (const auto& pack : container.read(services::instSongNameListProvider)) {
            for (const auto& content : pack.contentsinfolist()) {
                if (content.contentsname() == "Evening Song") return true;
            }
        }
        return false;
    };
    runUntil(listsTheSong);
    ASSERT_TRUE(listsTheSong());
    runUntil([&] { return installText(card) == "DELETE"; });
    EXPECT_EQ(installText(card), "DELETE");

    // The card's event first, then the road's own.
    const auto names = eventNames();
    const auto detail = std::find(names.begin(), names.end(), "runInstallNowDetail");
    const auto road = std::find(names.begin(), names.end(), "runInstallNow_noParam");
    ASSERT_NE(detail, names.end());
    ASSERT_NE(road, names.end());
    EXPECT_LT(detail, road);
    EXPECT_EQ(recordedEvents().at(static_cast<std::size_t>(detail - names.begin())).at("parameters"),
              (nlohmann::json{{"contentsName", "Evening Song"}}));
    EXPECT_EQ(container.read(services::installedHistoryListProvider).size(), 1u);
}

}  // namespace
}  // namespace app::desktop
