// The user drive page: the memory panel's figures as a table of cases, and the real page on the
// offscreen platform against the real native side with the keyboard simulator (its per-operation
// counts): no keyboard, the figures of a connected one, CLEAN UP declined and accepted, the
// estimate read on entering, and BACK to the install queue page turning MSD mode off once. The
// services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <filesystem>

#include "app/desktop/drive_page.h"
#include "app/desktop/selected_menu.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/defrag_estimate.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/search_lists.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using std::chrono::milliseconds;
using widgets::DrovikAppMenu;

constexpr std::int64_t kMiB = 1024 * 1024;

TEST(DriveMemory, FiguresBarAndTextFollowUsedEstimateAndCapacity) {
    struct Case {
        std::int64_t used;
        double after;
        std::int64_t total;
        QString text;
        double kept;   // the blue part of the bar
        double freed;  // the yellow part after it
    };
    const Case cases[] = {
        // No keyboard: nothing is counted, whatever the keyboard reported last.
        {600 * kMiB, 400.0 * kMiB, 0, "0 \u2192 0 / 0 MB", 0, 0},
        {600 * kMiB, 400.0 * kMiB, 1024 * kMiB, "600 \u2192 400 / 1024 MB", 400.0 / 1024, 200.0 / 1024},
        // An estimate above the used size frees nothing and shows the used size twice.
        {600 * kMiB, 700.0 * kMiB, 1024 * kMiB, "600 \u2192 600 / 1024 MB", 600.0 / 1024, 0},
        // Before the first estimate the whole used part is yellow.
        {600 * kMiB, 0, 1024 * kMiB, "600 \u2192 0 / 1024 MB", 0, 600.0 / 1024},
        // Each figure is rounded down on its own.
        {600 * kMiB - 1, 399.5 * kMiB, 1024 * kMiB + kMiB / 2, "599 \u2192 399 / 1024 MB",
         (600.0 - 1.0 / kMiB - (600.0 - 1.0 / kMiB - 399.5)) / 1024.5, (600.0 - 1.0 / kMiB - 399.5) / 1024.5},
    };
    for (const auto& c : cases) {
        const DriveMemory memory = driveMemory(c.used, c.total, c.after);
        EXPECT_EQ(driveMemoryText(memory), c.text);
        const auto bar = widgets::expansionMemoryFractions(memory.totalMB, memory.usedMB, memory.freedMB);
        EXPECT_NEAR(bar.first, c.kept, 1e-9) << c.text.toStdString();
        EXPECT_NEAR(bar.second, c.freed, 1e-9) << c.text.toStdString();
    }
}

class DrivePageTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        page->resize(1280, 683);
        engine::testing::drainEvents();
        drive = new DesktopExpansionDrivePage(container);
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, drive, 1);
        engine::testing::drainEvents();
    }
    void TearDown() override {
        if (simulated) {
            simulated->keyboard().clearScripts();
            engine::testing::drainEvents();
            // A keyboard call still on its way holds the controller's lock: let it end before
            // the controller goes.
            runUntil([&] { return !client->controller->lock().isLocked(); });
            services::setInstalledWaveSizeNotifier(nullptr);
            services::setMidiService(nullptr);
            services::ChannelClient::bindProcessWide(nullptr);
            client.reset();
            stop();
            fs::remove_all(midiFolder);
        }
    }

    // The simulated keyboard on the network, connected and selected as the App does it.
    void connectKeyboard() {
        start(Road::Network);
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        midiFolder = crateloom::tools::makeTemporaryFolder("midi-sockets");
        services::setMidiService(std::make_shared<services::MidiService>(
            std::make_shared<services::MidiSocketAccess>(QString::fromStdString(midiFolder.string()))));
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A100", model::ConnectType::network});
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
        services::connectingService().setupProvidersForBuild(std::make_shared<NoDialogs>(), container);
    }
    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool) override {}
        void showFirmwareAlert() override {}
    };

    int count(Operation operation) { return simulated->keyboard().requestCount(operation); }
    std::shared_ptr<SelectedMenuNotifier> menu() { return container.notifier(selectedMenuProvider); }
    // Moves virtual time on while waiting, so the waits of the keyboard calls pass.
    void runUntil(const std::function<bool()>& done) {
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 300) << "never happened; open: " << layerNames().join(", ").toStdString();
            if (waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(milliseconds(400));
            engine::testing::drainEvents();
        }
    }

    DesktopExpansionDrivePage* drive = nullptr;
    std::shared_ptr<services::ChannelClient> client;
    fs::path midiFolder;
};

TEST_F(DrivePageTest, WithoutAKeyboardTheBarIsEmptyAndTheButtonIsTheConnectPicture) {
    container.notifier(services::installedWaveSizeProvider)->set(600 * kMiB);
    engine::testing::drainEvents();
    EXPECT_EQ(drive->memoryText(), "0 \u2192 0 / 0 MB");
    EXPECT_EQ(drive->memoryBar()->painter().first, 0);
    EXPECT_EQ(drive->memoryBar()->painter().second, 0);
    EXPECT_TRUE(drive->connectButton()->isVisible());
    EXPECT_FALSE(drive->cleanUpButton()->isVisible());
    int asked = 0;
    drive->setConnectKeyboard([&](QWidget*) { ++asked; });
    click(drive->connectButton());
    EXPECT_EQ(asked, 1);
    screenshots("desktop_drive_no_keyboard");
}

TEST_F(DrivePageTest, CleanUpDeclinedStartsNothingAndAcceptedStartsTheCleanUpOnTheKeyboard) {
    connectKeyboard();
    simulated->put("I:/Expansion/Gig/Warm Pad", "voice data");
    container.notifier(services::installedWaveSizeProvider)->set(600 * kMiB);

    // Entering the page reads the installed voices for the estimate, under the overlay.
    const int listings = count(Operation::Listing);
    menu()->selectedMenu(DrovikAppMenu::expansionDrive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    EXPECT_GT(count(Operation::Listing), listings);
    ASSERT_TRUE(drive->driveView());
    container.notifier(services::defragAfterSizeProvider)->set(400.0 * kMiB);
    engine::testing::drainEvents();
    EXPECT_EQ(drive->memoryText(), "600 \u2192 400 / 2018 MB");
    EXPECT_TRUE(drive->cleanUpButton()->isVisible());
    EXPECT_NEAR(drive->memoryBar()->painter().first, 400.0 * kMiB / 2116026368, 1e-9);
    EXPECT_NEAR(drive->memoryBar()->painter().second, 200.0 * kMiB / 2116026368, 1e-9);
    screenshots("desktop_drive_keyboard");

    // CANCEL: no clean-up, nothing asked of the keyboard.
    const int before = count(Operation::Listing);
    click(drive->cleanUpButton());
    runUntil([&] { return layer("dialog.information") != nullptr; });
    screenshots("desktop_drive_clean_up_question");
    click(part(layer("dialog.information"), "popup.cancel"));
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    settle();
    EXPECT_EQ(count(Operation::Listing), before);
    EXPECT_EQ(layer("dialog.information"), nullptr);

    // CLEAN UP: the clean-up road reads the keyboard's voice packs and, as the App never filled
    // this memory, asks again; declined there, the keyboard is left as it was.
    click(drive->cleanUpButton());
    runUntil([&] { return layer("dialog.information") != nullptr; });
    click(part(layer("dialog.information"), "popup.ok"));
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    runUntil([&] { return count(Operation::Listing) > before && layer("dialog.information") != nullptr; });
    click(part(layer("dialog.information"), "popup.cancel"));
    runUntil([&] { return drive->viewModel().cleanUpRun().isDone(); });
    EXPECT_EQ(count(Operation::Install), 0);
}

// The question stays on the window when the page goes; answered afterwards, it starts nothing.
TEST_F(DrivePageTest, CleanUpConfirmedAfterThePageWentStartsNothing) {
    connectKeyboard();
    menu()->selectedMenu(DrovikAppMenu::expansionDrive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    ASSERT_TRUE(drive->driveView());
    runUntil([&] { return drive->driveView()->lastAction().isDone(); });
    settle();
    const int listings = count(Operation::Listing);

    click(drive->cleanUpButton());
    runUntil([&] { return layer("dialog.information") != nullptr; });
    const auto asking = drive->lastCleanUp();
    delete drive;
    drive = nullptr;
    engine::testing::drainEvents();
    click(part(layer("dialog.information"), "popup.ok"));
    runUntil([&] { return asking.isDone(); });
    settle();

    asking.result();
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
    EXPECT_EQ(count(Operation::Listing), listings);
}

TEST_F(DrivePageTest, BackReturnsToTheInstallQueuePageAndTurnsMsdModeOffOnce) {
    connectKeyboard();
    menu()->selectedMenu(DrovikAppMenu::installQueue);
    menu()->selectedMenu(DrovikAppMenu::expansionDrive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    ASSERT_TRUE(drive->driveView());
    runUntil([&] { return drive->driveView()->lastAction().isDone(); });
    settle();
    const int before = count(Operation::MsdModeOff);

    click(drive->backButton());
    EXPECT_EQ(menu()->state(), DrovikAppMenu::installQueue);
    runUntil([&] { return count(Operation::MsdModeOff) == before + 1; });
    settle();
    EXPECT_EQ(count(Operation::MsdModeOff), before + 1);
}

TEST_F(DrivePageTest, TheTabsChangeOnlyTheShownTabAndALanguageChangeReturnsToTheFirst) {
    menu()->selectedMenu(DrovikAppMenu::expansionDrive);
    engine::testing::drainEvents();
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    click(drive->tabBar()->button(2));
    EXPECT_EQ(drive->viewModel().tab(), 2);
    ASSERT_TRUE(drive->driveView());
    EXPECT_EQ(drive->driveView()->viewModel().type(), widgets::ExpansionDriveEnum::multipad);
    EXPECT_TRUE(container.read(services::contentsDetailedProvider));

    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    EXPECT_EQ(drive->viewModel().tab(), 0);
    EXPECT_EQ(drive->driveView()->viewModel().type(), widgets::ExpansionDriveEnum::style);
    screenshots("desktop_drive_de");
}

}  // namespace
}  // namespace app::desktop
