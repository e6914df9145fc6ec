// The install queue page's two app bar blocks on a small page of the install queue tab, over the
// local content server's catalogues: the install block's states as a table of exact byte counts
// and following the keyboard and the queue, the memory figures, the connection sheet that a tap
// outside keeps, and, against the real native side with the keyboard simulator, INSTALL ALL with
// the real install-name pop-up and the compact installing dialog, and USER DRIVE with its one
// MSD mode off. The services' clock runs in virtual time.

#include "app/compact/queue_blocks.h"

#include <QVBoxLayout>

#include "app/compact/tests/compact_keyboard_test.h"
#include "app/compact/units.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/install_name_popup.h"
#include "app/widgets/memory_bar.h"

namespace app::compact {
namespace {

using crateloom::tools::Operation;
using desktop::InstallAreaState;
using engine::testing::drainEvents;
using engine::testing::waitUntil;
using model::Instruments;
using std::chrono::milliseconds;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kQt52 = 2116026368;

struct Blocks {
    QueueMemoryBlock* memory = nullptr;
    QueueInstallBlock* install = nullptr;
};

// Both blocks at the top of a page pushed on the install queue tab, as the page's header stacks
// them.
Blocks showBlocks(MobileScreen* shell, services::ProviderContainer& container) {
    auto* host = new QWidget;
    host->setObjectName("compact.queueBlocksHost");
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Blocks blocks{new QueueMemoryBlock(container), new QueueInstallBlock(container)};
    column->addWidget(blocks.memory);
    column->addWidget(blocks.install);
    column->addStretch();
    shell->selectTab(2);
    shell->tabStack(2)->push(host);
    drainEvents();
    return blocks;
}

// The open dialog layer of that name over `window`, or nullptr.
QWidget* openLayer(QWidget* window, const QString& name) {
    for (QWidget* open : widgets::openDialogLayers(window)) {
        if (open->objectName() == name) return open;
    }
    return nullptr;
}

// Presses INSTALL ALL and answers the install-name pop-up: a name for OK, none for CANCEL; the
// default name is the date of the block's clock.
void answerInstallAll(QueueInstallBlock* block, QWidget* window, std::optional<QString> name) {
    block->setClock([] { return QDateTime(QDate(2024, 5, 8), QTime(12, 0)); });
    QTest::mouseClick(block->control(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return openLayer(window, "dialog.installName") != nullptr; }));
    QWidget* popup = openLayer(window, "dialog.installName");
    if (name) {
        auto* field = popup->findChild<widgets::InstallNameField*>("installName.field");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), "2024-05-08");
        field->selectAll();
        field->del();
        QTest::keyClicks(field, *name);
    }
    auto* button = popup->findChild<QWidget*>(name ? "popup.ok" : "popup.cancel");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    drainEvents();
}

// Whether the card of a pop-up stands wholly inside the window.
bool cardInside(QWidget* window, widgets::ModalCard* card) {
    return card &&
           window->rect().contains(card->cardRect().translated(card->mapTo(window, QPoint())));
}

class CompactQueueBlocksTest : public testing::CompactTest {
protected:
    CompactQueueBlocksTest() {
        for (const auto type : services::kItemTypes) loadCatalogue(type);
    }

    void connect(std::optional<Instruments> instrument) {
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(instrument ? std::optional(model::ConnectedInstrument{
                                        *instrument, "1.10", "A100", model::ConnectType::network})
                                  : std::nullopt);
        drainEvents();
    }
    void setInstalled(std::int64_t bytes) {
        container.notifier(services::installedWaveSizeProvider)->set(bytes);
        drainEvents();
    }
    template <class Meta>
    void queue(const services::Provider<services::ContentsListNotifier<Meta>>& list,
               std::initializer_list<const char*> ids, bool value = true) {
        for (const char* id : ids) container.notifier(list)->markInstallQueue(id, value);
        drainEvents();
    }
    void clearQueue() {
        for (const auto type : services::kItemTypes) {
            services::withItemType(type, [&]<class Meta>() {
                auto list = container.notifier(services::ContentsKind<Meta>::listProvider());
                for (const auto& id : list->installQueueIds()) list->markInstallQueue(id, false);
            });
        }
        drainEvents();
    }
    // The names of the install block's controls that show.
    QStringList shownControls() const {
        QStringList names;
        for (const char* name :
             {"compact.queue.connect", "compact.queue.installAll", "compact.queue.dataLimit"}) {
            if (shown(name)) names << name;
        }
        return names;
    }
    QString text(const QString& name) const {
        auto* label = shown<widgets::PaletteText>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QWidget* layer(const QString& name) const { return openLayer(page.get(), name); }

    // Both colour modes in English, then dark in German, back in English.
    void blockScreenshots(const QString& name) {
        screenshots("queue_blocks_" + name);
        scope->setLocale(l10n::Locale("de"));
        drainEvents();
        screenshot(page.get(), "compact_queue_blocks_" + name + "_de", services::Brightness::dark);
        scope->setLocale(l10n::Locale("en"));
        drainEvents();
    }
};

// --- the install block ---------------------------------------------------------------------

TEST_F(CompactQueueBlocksTest, TheInstallBlockIsDecidedByTheExactBytesOfQueueAndDrive) {
    struct Case {
        const char* what;
        std::optional<Instruments> connected;
        bool queued;  // V1 (2048 bytes) and S101 (123456 bytes)
        std::int64_t installed;
        InstallAreaState state;
        const char* control;
    };
    constexpr std::int64_t kQueue = 2048 + 123456;
    const Case cases[] = {
        {"no keyboard", std::nullopt, true, 0, InstallAreaState::connectKeyboard,
         "compact.queue.connect"},
        {"one byte under", Instruments::qt52, true, kQt52 - kQueue - 1,
         InstallAreaState::installAll, "compact.queue.installAll"},
        // INSTALL ALL needs strictly less than the capacity.
        {"equal", Instruments::qt52, true, kQt52 - kQueue, InstallAreaState::dataLimitExceeded,
         "compact.queue.dataLimit"},
        {"one byte over", Instruments::qt52, true, kQt52 - kQueue + 1,
         InstallAreaState::dataLimitExceeded, "compact.queue.dataLimit"},
        {"empty queue with room", Instruments::qt52, false, kQt52 - 1, InstallAreaState::installAll,
         "compact.queue.installAll"},
        {"empty queue, drive full", Instruments::qt52, false, kQt52,
         InstallAreaState::dataLimitExceeded, "compact.queue.dataLimit"},
        {"another model's capacity", Instruments::qt32, true, 1052770304 - kQueue,
         InstallAreaState::dataLimitExceeded, "compact.queue.dataLimit"},
    };
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearQueue();
        if (c.queued) {
            queue(services::allVoiceListProvider, {"V1"});
            queue(services::allStyleListProvider, {"S101"});
        }
        setInstalled(c.installed);
        connect(c.connected);
        EXPECT_EQ(blocks.install->state(), c.state);
        EXPECT_EQ(shownControls(), QStringList{c.control});
        EXPECT_EQ(blocks.install->control()->objectName(), c.control);
        // Nothing queued, nothing to install: INSTALL ALL stands disabled.
        EXPECT_EQ(blocks.install->control()->isEnabled(), c.queued || c.state != InstallAreaState::installAll);
        // The control stands at the block's right end, inset by 16 units.
        const QRect control = blocks.install->control()->geometry();
        EXPECT_EQ(control.right() + 1, blocks.install->width() - 16);
        EXPECT_EQ(control.height(), 34);
        EXPECT_EQ(blocks.install->height(), QueueInstallBlock::kHeight);
    }
}

TEST_F(CompactQueueBlocksTest, TheBlocksFollowTheKeyboardAndTheQueueByThemselves) {
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    EXPECT_EQ(shownControls(), QStringList{"compact.queue.connect"});
    EXPECT_EQ(blocks.memory->height(), 0);
    EXPECT_EQ(blocks.install->control()->accessibleName(), "CONNECT YOUR KEYBOARD");
    blockScreenshots("connect");

    connect(Instruments::qt52);
    setInstalled(kQt52 - 123456);
    EXPECT_EQ(shownControls(), QStringList{"compact.queue.installAll"});
    EXPECT_EQ(blocks.memory->height(), QueueMemoryBlock::kHeight);
    EXPECT_EQ(blocks.install->control()->accessibleName(), "INSTALL ALL");

    // A style queued elsewhere fills the drive exactly; taking it out frees it again.
    queue(services::allStyleListProvider, {"S101"});
    EXPECT_EQ(shownControls(), QStringList{"compact.queue.dataLimit"});
    EXPECT_EQ(blocks.memory->figures()->afterInstall, blocks.memory->figures()->used);
    queue(services::allStyleListProvider, {"S101"}, false);
    EXPECT_EQ(shownControls(), QStringList{"compact.queue.installAll"});

    connect(std::nullopt);
    EXPECT_EQ(shownControls(), QStringList{"compact.queue.connect"});
    EXPECT_EQ(blocks.memory->height(), 0);
    EXPECT_FALSE(blocks.memory->figures());
}

TEST_F(CompactQueueBlocksTest, TheDataLimitLabelIsInertAndKeepsItsColoursInBothModes) {
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    connect(Instruments::qt52);
    queue(services::allStyleListProvider, {"S101", "S103"});
    setInstalled(kQt52);
    QWidget* label = shown("compact.queue.dataLimit");
    ASSERT_TRUE(label);
    for (const services::Brightness mode :
         {services::Brightness::light, services::Brightness::dark}) {
        SCOPED_TRACE(int(mode));
        setMode(mode);
        drainEvents();
        const QImage image = label->grab().toImage();
        const int middle = image.height() / 2;
        // The fill left of the text, the border at the edge.
        EXPECT_EQ(image.pixel(Units::of(label).px(6), middle), 0xFFE3E65Du);
        EXPECT_EQ(image.pixel(1, middle), 0xFF00A3FFu);
        EXPECT_EQ(blocks.install->control()->accessibleName(), "DATA LIMIT EXCEEDED");
    }
    tap(label);
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    blockScreenshots("data_limit");
}

TEST_F(CompactQueueBlocksTest, ConnectOpensTheConnectionSheetWhichATapOutsideKeeps) {
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    queue(services::allSongListProvider, {"G1"});
    tap(shown("compact.queue.connect"));
    QWidget* sheet = layer("dialog.connection");
    ASSERT_NE(sheet, nullptr);
    QWidget* frame = sheet->findChild<QWidget*>("dialog.connection.sheet");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->height(), Units::of(page.get()).px(QueueInstallBlock::kConnectionSheetHeight));
    EXPECT_EQ(frame->height(), 515);
    EXPECT_TRUE(sheet->findChild<QWidget*>("compact.connectionSheet")->isVisible());
    screenshots("queue_blocks_connection_sheet");
    tap(sheet, {100, 20});
    EXPECT_EQ(layer("dialog.connection"), sheet);

    // A connection made meanwhile (the keyboard back by itself): the sheet, which offers the ways
    // to connect, makes way, and the block offers INSTALL ALL.
    connect(Instruments::qt52);
    EXPECT_EQ(blocks.install->state(), InstallAreaState::installAll);
    EXPECT_TRUE(engine::testing::waitUntil([&] {
        drainEvents();
        return layer("dialog.connection") == nullptr;
    }));
}

TEST_F(CompactQueueBlocksTest, CancelOrAnEmptyNameStartsNothing) {
    ASSERT_TRUE(services::analytics().start(false, {}));
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    connect(Instruments::qt52);
    queue(services::allVoiceListProvider, {"V1"});
    for (const std::optional<QString>& name :
         {std::optional<QString>(), std::optional(QString())}) {
        answerInstallAll(blocks.install, page.get(), name);
        ASSERT_TRUE(blocks.install->lastInstallAll());
        await(*blocks.install->lastInstallAll());
        drainEvents();
        EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    }
    EXPECT_TRUE(recordedEvents().empty());
    EXPECT_EQ(container.notifier(services::allVoiceListProvider)->installQueueIds(),
              (services::StringList{"V1"}));
}

TEST_F(CompactQueueBlocksTest, TheNamePopUpStandsInsideTheCompactFrame) {
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    connect(Instruments::qt52);
    queue(services::allVoiceListProvider, {"V1"});
    blocks.install->setClock([] { return QDateTime(QDate(2024, 5, 8), QTime(12, 0)); });
    tap(blocks.install->control());
    QWidget* popup = layer("dialog.installName");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(cardInside(page.get(), popup->findChild<widgets::ModalCard*>()));
    screenshots("queue_blocks_install_name");
    scope->setLocale(l10n::Locale("de"));
    drainEvents();
    screenshot(page.get(), "compact_queue_blocks_install_name_de", services::Brightness::dark);
    scope->setLocale(l10n::Locale("en"));
    QTest::mouseClick(popup->findChild<QWidget*>("popup.cancel"), Qt::LeftButton);
    drainEvents();
}

// --- the memory block ----------------------------------------------------------------------

TEST_F(CompactQueueBlocksTest, TheFiguresRoundEachPartDownOnItsOwn) {
    // One style of 0.9 MiB, rounded down to whole bytes.
    auto styles = services::tools::sampleStyles({"Point Nine", "Another Point Nine", "Large"});
    styles[0]["filesize"] = std::to_string(9 * kMiB / 10);
    styles[1]["filesize"] = std::to_string(9 * kMiB / 10);
    styles[2]["filesize"] = std::to_string(400 * kMiB);
    server.setCatalogue("style", styles);
    loadCatalogue(services::ItemType::style);
    struct Case {
        Instruments model;
        std::int64_t installed;
        std::initializer_list<const char*> queued;
        QString used;
        QString after;
    };
    const Case cases[] = {
        // 1.9 + 0.9: 1 and 1, not the rounded sum 2.
        {Instruments::qt52, 19 * kMiB / 10, {"S0"}, "1", " 1 / 2018MB"},
        // 0.9 + 0.9 queued: 1 whole MB after the install.
        {Instruments::qt52, 19 * kMiB / 10, {"S0", "S1"}, "1", " 2 / 2018MB"},
        {Instruments::corvane2, 768 * kMiB, {}, "768", " 768 / 3072MB"},
        {Instruments::qt32, 0, {"S1"}, "0", " 0 / 1004MB"},
    };
    showCompactRoot();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        clearQueue();
        queue(services::allStyleListProvider, c.queued);
        setInstalled(c.installed);
        connect(c.model);
        EXPECT_EQ(text("compact.queue.usedMB"), c.used);
        EXPECT_EQ(text("compact.queue.totalMB"), c.after);
        // Used, the arrow, then the rest, at the right; USER DRIVE at the left.
        QWidget* used = shown("compact.queue.usedMB");
        QWidget* arrow = shown("compact.queue.arrow");
        QWidget* total = shown("compact.queue.totalMB");
        QWidget* drive = shown("compact.queue.userDrive");
        ASSERT_TRUE(used && arrow && total && drive);
        EXPECT_LE(drive->geometry().right(), used->x());
        EXPECT_LE(used->geometry().right(), arrow->x());
        EXPECT_LE(arrow->geometry().right(), total->x());
        EXPECT_EQ(total->geometry().right() + 1, blocks.memory->width() - 16);
        EXPECT_EQ(drive->x(), 16);
        // The bar adds the queue to the used part.
        auto* bar = shown<widgets::DriveInfoMemoryBar>("compact.queue.memoryBar");
        ASSERT_TRUE(bar);
        const double capacity = double(model::info(c.model).waveMemorySize);
        EXPECT_NEAR(bar->painter().used, c.installed / capacity, 1e-12);
        EXPECT_NEAR(bar->painter().queued,
                    double(widgets::getQueueInstallSize(container)) / capacity, 1e-12);
    }
    // A queue large enough to see on the bar.
    clearQueue();
    queue(services::allStyleListProvider, {"S2"});
    setInstalled(900 * kMiB);
    connect(Instruments::qt52);
    EXPECT_EQ(text("compact.queue.totalMB"), " 1300 / 2018MB");
    blockScreenshots("memory_with_queue");
    page->resize(780, 1688);
    drainEvents();
    EXPECT_EQ(blocks.memory->height(), 88);
    EXPECT_EQ(blocks.install->control()->height(), 68);
    screenshots("queue_blocks_memory_with_queue_780x1688");
}

// --- against the keyboard ------------------------------------------------------------------

// The local catalogue, in which every item installs, serves the catalogues and the archives.
class CompactQueueBlocksKeyboardTest : public testing::CompactKeyboardTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalogueServer.start()) << catalogueServer.errorString();
        settings["content_api_base_url"] = catalogueServer.origin();
        writeSettings();
        ASSERT_TRUE(services::analytics().start(false, {}));
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        showCompactRoot();
        connectKeyboard();
    }
    QWidget* layer(const QString& name) const { return openLayer(page.get(), name); }
    // Lets an MSD mode off that was sent reach the keyboard (it waits 300 ms after the lock).
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(milliseconds(400));
            drainEvents();
        }
    }
    // Queues the entries of those ids, last first, and gives them back in catalogue order.
    template <class Meta>
    services::StringList queueBackwards(std::initializer_list<std::string> ids) {
        auto list = container.notifier(services::ContentsKind<Meta>::listProvider());
        for (auto id = std::rbegin(ids); id != std::rend(ids); ++id)
            list->markInstallQueue(*id, true);
        services::StringList inCatalogueOrder;
        for (const auto& entry : container.read(services::ContentsKind<Meta>::listProvider())) {
            if (entry->inInstallQueue) inCatalogueOrder.push_back(entry->id());
        }
        EXPECT_EQ(inCatalogueOrder.size(), ids.size());
        return inCatalogueOrder;
    }

    services::tools::LocalContentServer catalogueServer{
        services::tools::LocalContentServer::Options{.fixtures =
                                                         services::tools::localCatalogue()}};
};

TEST_F(CompactQueueBlocksKeyboardTest, InstallAllInstallsTheQueueInCatalogueOrder) {
    // The expansion memory holds the App's own voices: the run asks nothing before installing.
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    const auto songs = queueBackwards<model::SongMetaData>({"G4", "G1"});
    const auto voices = queueBackwards<model::VoiceMetaData>({"V9", "V1"});
    const auto styles = queueBackwards<model::StyleMetaData>({"S102"});
    const auto pads = queueBackwards<model::MultiPadMetaData>({"M10"});
    drainEvents();
    const Blocks blocks = showBlocks(mobileScreen(), container);
    ASSERT_EQ(blocks.install->state(), InstallAreaState::installAll);

    // The keyboard holds its answer to the install while the installing dialog is looked at.
    simulated->keyboard().script(Operation::Install,
                                 crateloom::tools::Behaviour::delayedBy(std::chrono::minutes(1)));
    answerInstallAll(blocks.install, page.get(), QStringLiteral("Gig"));
    runUntil([&] { return layer("dialog.installing") != nullptr; });
    ASSERT_TRUE(layer("dialog.installing"));
    EXPECT_TRUE(layer("dialog.installing")->findChild<QWidget*>("compact.installing"));
    runUntil([&] { return count(Operation::Install) >= 1; });
    screenshots("queue_blocks_installing");
    simulated->keyboard().interruptWaits();

    runUntil([&] { return layer("dialog.installed") != nullptr; });
    ASSERT_TRUE(layer("dialog.installed")) << widgets::openDialogLayers(page.get()).size();
    // The job's end closed the installing dialog and its spinner.
    EXPECT_EQ(layer("dialog.installing"), nullptr);
    EXPECT_EQ(layer("dialog.installingSpinner"), nullptr);
    EXPECT_TRUE(
        cardInside(page.get(), layer("dialog.installed")->findChild<widgets::ModalCard*>()));
    screenshots("queue_blocks_installed");
    QTest::keyClick(layer("dialog.installed"), Qt::Key_Escape);
    runUntil([&] { return layer("dialog.instruction") != nullptr; });
    ASSERT_TRUE(layer("dialog.instruction"));
    screenshots("queue_blocks_instruction");
    tap(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    runUntil([&] { return !container.read(services::installedHistoryListProvider).empty(); });

    // The history names the install and holds the lists in catalogue order.
    const auto& history = container.read(services::installedHistoryListProvider);
    ASSERT_EQ(history.size(), 1u);
    const auto& entry = std::get<model::InstallQueueParams>(history[0].params());
    EXPECT_EQ(entry.dirName, "Gig");
    EXPECT_EQ(entry.songIdList, songs);
    EXPECT_EQ(entry.voiceIdList, voices);
    EXPECT_EQ(entry.styleIdList, styles);
    EXPECT_EQ(entry.multipadIdList, pads);
    std::vector<std::string> packs;
    for (const auto& pack : container.read(services::instVoiceNameListProvider)) {
        packs.push_back(pack.packname());
    }
    EXPECT_NE(std::find(packs.begin(), packs.end(), "VOICE_Gig"), packs.end())
        << ::testing::PrintToString(packs);
    // The queue left with the install; the block follows the new wave size.
    EXPECT_EQ(widgets::getQueueInstallSize(container), 0);
    EXPECT_GT(container.read(services::installedWaveSizeProvider), 0);
    EXPECT_EQ(blocks.install->state(), InstallAreaState::installAll);
}

TEST_F(CompactQueueBlocksKeyboardTest, UserDriveStopsThePreviewAndSendsMsdModeOffOnceAfterThePage) {
    settle();
    const int before = count(Operation::MsdModeOff);
    showBlocks(mobileScreen(), container);
    auto player = container.notifier(services::justAudioStateProvider);
    player->play("V1", servedWav("V1", 3000));
    ASSERT_TRUE(waitUntil([&] { return player->state() == services::AudioState::playing; },
                          std::chrono::seconds(20)));

    tap(shown("compact.queue.userDrive"));
    EXPECT_TRUE(waitUntil([&] { return player->state() == services::AudioState::paused; }));
    ASSERT_EQ(rootStack()->depth(), 2u);
    EXPECT_TRUE(shown("compact.userDrive"));
    EXPECT_FALSE(shown("compact.queue.memory"));
    settle();
    EXPECT_EQ(count(Operation::MsdModeOff), before);

    ASSERT_TRUE(rootStack()->pop());
    drainEvents();
    EXPECT_TRUE(shown("compact.queue.memory"));
    runUntil([&] { return count(Operation::MsdModeOff) == before + 1; });
    settle();
    EXPECT_EQ(count(Operation::MsdModeOff), before + 1);
}

}  // namespace
}  // namespace app::compact
