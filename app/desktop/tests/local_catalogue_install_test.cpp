// The local catalogue installs, end to end, as a new user meets it: the content server program
// serving the generated catalogue, the real native side with the ROM generator (the program's
// image builder), a fresh simulated keyboard, and the App's roads with their real pop-ups on the
// offscreen platform. One item of each kind from its card's INSTALL NOW, found on the drive
// page; and, for each keyboard model, the whole catalogue in one install queue. The services'
// clock runs in virtual time.

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QProcess>
#include <filesystem>

#include "app/desktop/drive_page.h"
#include "app/desktop/install_now_road.h"
#include "app/desktop/road_page.h"
#include "app/desktop/selected_menu.h"
#include "app/services/catalogue_services.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/content_installer.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/testing/content_server_program.h"
#include "app/widgets/content_card.h"
#include "app/widgets/drive_view.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"
#include "tools/content_server/content_fixtures.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using engine::testing::waitUntil;
using model::Instruments;
using services::ItemType;
using std::chrono::milliseconds;

using Names = std::vector<std::string>;

// Every item name of an installed list.
template <class Provider>
Names installedNames(services::ProviderContainer& container, const Provider& provider) {
    Names names;
    for (const auto& pack : container.read(provider)) {
        for (const auto& content : pack.contentsinfolist()) names.push_back(content.contentsname());
    }
    return names;
}

Names installedNames(services::ProviderContainer& container, ItemType type) {
    switch (type) {
        case ItemType::style: return installedNames(container, services::instStyleNameListProvider);
        case ItemType::voice: return installedNames(container, services::instVoiceNameListProvider);
        case ItemType::multipad: return installedNames(container, services::instMultiPadNameListProvider);
        case ItemType::song: return installedNames(container, services::instSongNameListProvider);
    }
    return {};
}

bool holdsAll(const Names& names, const Names& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); });
}

class LocalCatalogueInstallTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    // The keyboard the simulator is and the App has connected and selected.
    virtual Instruments instrument() const { return Instruments::qt52; }

    void SetUp() override {
        ASSERT_FALSE(services::testing::startContentServerProgram(
                         contentServer, QStringLiteral(CONTENT_SERVER),
                         {"--fixtures", QString::fromStdString(crateloom::tools::localCatalogue())})
                         .empty());
        ASSERT_TRUE(services::analytics().start(false, {}));
        keyboardModel = std::string(model::info(instrument()).modelName);
        start(Road::Network);
        // The program's image builder, not the tests' stand-in: the voices are real.
        Application::setVoiceImageBuilder({});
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
            ->setValue(model::ConnectedInstrument{instrument(), "1.10", "A100", model::ConnectType::network});
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{instrument(), "A100"}, false);
        services::connectingService().setupProvidersForBuild(std::make_shared<NoDialogs>(), container);
        // As the root loads them: the ZRD-QT32 shares the ZRD-QT52's catalogue.
        for (const auto type : services::kItemTypes) {
            catalogue.fetchContentsList(container, type, model::replaceInstruments({instrument()}));
            ASSERT_TRUE(waitUntil([&] { return catalogue.lastLoad(type).isDone(); }, std::chrono::seconds(30)));
        }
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

    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool) override {}
        void showFirmwareAlert() override {}
    };

    // Moves virtual time on while waiting, so the roads' waits pass.
    void runUntil(const std::function<bool()>& done) {
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 900) << "never happened; open: " << layerNames().join(", ").toStdString();
            if (waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }

    // The pop-ups of an install on a fresh keyboard: no question whether to replace its memory,
    // which holds nothing to delete; "INSTALLED" and the instructions. An alert instead fails.
    void answerTheInstallsPopups() {
        runUntil([&] { return layer("dialog.installed") || layer("dialog.alert") || layer("dialog.information"); });
        ASSERT_EQ(layer("dialog.information"), nullptr) << "asked to delete what an empty drive does not hold";
        ASSERT_EQ(layer("dialog.alert"), nullptr) << alertText().toStdString();
        pressEscape();
        clickOnceThere("dialog.instruction", "instruction.close");
    }

    // A pop-up builds its buttons after it opens.
    void clickOnceThere(const char* popup, const char* button) {
        runUntil([&] { return part(layer(popup), button) != nullptr; });
        click(part(layer(popup), button));
    }

    QString alertText() const {
        QStringList texts;
        for (auto* text : widgets::testing::childrenOfType<widgets::ParagraphText>(layer("dialog.alert"))) {
            texts << text->text();
        }
        return texts.join(" / ");
    }

    template <class Meta>
    Names catalogueNames() {
        Names names;
        for (const auto& entry : container.read(services::ContentsKind<Meta>::listProvider())) {
            names.push_back(entry->metadata.productname);
        }
        return names;
    }

    QProcess contentServer;
    fs::path midiFolder;
    std::shared_ptr<services::ChannelClient> client;
    services::CatalogueServices catalogue;
    services::Subscriptions installedMarks;
};

struct KindCase {
    const char* name;
    ItemType type;
    const char* id;
    const char* product;
    Names includedVoices;  // installed with it, in the voice list
    const char* drivePack;  // where the drive page shows it

    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
};

class LocalCatalogueKindTest : public LocalCatalogueInstallTest, public ::testing::WithParamInterface<KindCase> {
protected:
    static QString installText(widgets::ContentCard* card) {
        auto* button = card->findChild<QWidget*>("contentCard.install");
        return button ? button->accessibleName() : QString();
    }

    // The drive page's tab of the kind, its pack opened; the rows it lists.
    QStringList driveRows(ItemType type, const std::string& pack) {
        auto* drive = new DesktopExpansionDrivePage(container);
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, drive, 1);
        container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::expansionDrive);
        click(drive->tabBar()->button(static_cast<int>(type)));
        runUntil([&] { return drive->driveView() && drive->driveView()->lastAction().isDone(); });
        auto* view = drive->driveView();
        const auto opening = view->viewModel().openPack(pack);
        runUntil([&] { return opening.isDone() && view->lastAction().isDone(); });
        engine::testing::drainEvents();
        QStringList rows;
        auto* list = view->list()->model();
        for (int row = 0; row < list->rowCount(); ++row) rows << list->index(row, 0).data().toString();
        return rows;
    }
};

TEST_P(LocalCatalogueKindTest, InstallNowFromTheCardPutsTheItemOnTheDrivePage) {
    const KindCase& c = GetParam();
    widgets::CardOptions options;
    options.installNow = installNowRoad();
    auto* card = new widgets::ContentCard(container, c.type, c.id, options);
    static_cast<QBoxLayout*>(page->layout())->insertWidget(0, card, 1);
    engine::testing::drainEvents();
    ASSERT_EQ(installText(card), "INSTALL NOW");

    click(card->findChild<QWidget*>("contentCard.install"));
    answerTheInstallsPopups();
    ASSERT_FALSE(HasFatalFailure());
    runUntil([&] { return holdsAll(installedNames(container, c.type), {c.product}); });
    EXPECT_TRUE(holdsAll(installedNames(container, ItemType::voice), c.includedVoices))
        << ::testing::PrintToString(installedNames(container, ItemType::voice));
    runUntil([&] { return installText(card) == "DELETE"; });
    screenshots(QStringLiteral("local_catalogue_installed_%1").arg(c.name));

    EXPECT_TRUE(driveRows(c.type, c.drivePack).contains(QString::fromUtf8(c.product)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LocalCatalogueKindTest,
    ::testing::Values(KindCase{"Style", ItemType::style, "S101", "Big Band Swing", {"Brass Section", "Studio Kit"}, "INSTALL_NOW"},
                      KindCase{"Voice", ItemType::voice, "V9", "Choir Aahs", {"Choir Aahs"}, "VOICE_INSTALL_NOW"},
                      KindCase{"MultiPad", ItemType::multipad, "M8", "Latin Percussion", {"Studio Kit"}, "INSTALL_NOW"},
                      KindCase{"Song", ItemType::song, "G4", "Mountain Air", {}, "INSTALL_NOW"}),
    [](const auto& info) { return std::string(info.param.name); });

class LocalCatalogueModelTest : public LocalCatalogueInstallTest, public ::testing::WithParamInterface<Instruments> {
protected:
    Instruments instrument() const override { return GetParam(); }
};

// Every item the keyboard's catalogue lists installs: styles and multi pads with their voices,
// voices of several voice types with their waves, songs.
TEST_P(LocalCatalogueModelTest, TheWholeCatalogueInstallsInOneQueue) {
    const auto styles = container.read(services::allStyleListProvider);
    const auto voices = container.read(services::allVoiceListProvider);
    const auto multiPads = container.read(services::allMultiPadListProvider);
    const auto songs = container.read(services::allSongListProvider);
    ASSERT_FALSE(styles.empty() || voices.empty() || multiPads.empty() || songs.empty());
    auto installer = std::make_shared<services::ContentsInstaller>();
    const auto run = installer->runInstallAll(std::make_shared<WidgetRoadPage>(page.get()), container, "Everything",
                                              styles, voices, multiPads, songs);
    answerTheInstallsPopups();
    ASSERT_FALSE(HasFatalFailure());
    runUntil([&] { return run.isDone(); });

    runUntil([&] { return holdsAll(installedNames(container, ItemType::song), catalogueNames<model::SongMetaData>()); });
    EXPECT_TRUE(holdsAll(installedNames(container, ItemType::style), catalogueNames<model::StyleMetaData>()));
    EXPECT_TRUE(holdsAll(installedNames(container, ItemType::voice), catalogueNames<model::VoiceMetaData>()));
    EXPECT_TRUE(holdsAll(installedNames(container, ItemType::multipad), catalogueNames<model::MultiPadMetaData>()));
    EXPECT_GT(container.read(services::installedWaveSizeProvider), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LocalCatalogueModelTest,
                         ::testing::Values(Instruments::qt52, Instruments::qt32, Instruments::corvane2),
                         [](const auto& info) { return std::string(model::info(info.param).enumText); });

}  // namespace
}  // namespace app::desktop
