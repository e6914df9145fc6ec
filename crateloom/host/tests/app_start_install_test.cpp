// The App-start tests of the install roads: INSTALL NOW, the drive page's deletes, INSTALL ALL, and
// a keyboard lost mid-install.

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// The keyboard goes: the cable's end closes (the simulator is killed) during the transfer, or
// while the question whether to replace the memory is open. The App tells the user in words at
// once, not after the silent link's time-out, and shows the keyboard disconnected.
struct LinkCutCase {
    const char* name;
    bool atQuestion;  // else during the transfer
};

class AppStartLinkCutTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<LinkCutCase> {
protected:
    AppStartLinkCutTest() : AppStartKeyboardTest("40000") {}
};

TEST_P(AppStartLinkCutTest, TheUserIsToldAtOnceThatTheKeyboardWasDisconnected) {
    const LinkCutCase& c = GetParam();
    // A pack of something else in the memory: the App's install would replace it, so it asks.
    if (c.atQuestion) {
        ASSERT_TRUE(QDir().mkpath(peers.expansionDrive() + "/Expansion/Factory Extras"));
    }
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    installNow("Big Band Swing");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    if (c.atQuestion) {
        ASSERT_TRUE(waitUntil([&] { return shown("popup.ok") != nullptr; }, std::chrono::seconds(20)));
    } else {
        ASSERT_TRUE(waitUntil(
            [&] {
                auto* bar = dynamic_cast<app::desktop::InstallingBar*>(shown("installing.bar"));
                return bar && bar->value() > 0.1;
            },
            std::chrono::seconds(60)));
    }
    peers.simulator.kill();
    peers.simulator.waitForFinished();
    // The closed cable is known at once: well within the silent link's 10 s.
    EXPECT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider); },
                          std::chrono::seconds(3)));
    if (c.atQuestion) click("popup.ok");
    ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(4)));
    const app::l10n::L10nEn english;
    EXPECT_EQ(shownAlert(), english.notConnected() + " / " + english.connectYourKeyboard());
    EXPECT_EQ(shown("popup.installing"), nullptr);
    EXPECT_FALSE(container.read(services::connectedInstrumentProvider).has_value());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_link_cut_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(Moments, AppStartLinkCutTest,
                         ::testing::Values(LinkCutCase{"duringTheTransfer", false},
                                           LinkCutCase{"atTheQuestion", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// INSTALL NOW onto an empty drive: nothing to delete, so no question; the folders of the kinds it
// brought, and none of the others; the pack a delete empties goes from the drive.
TEST_F(AppStartKeyboardTest, InstallNowMakesOnlyTheFoldersItFillsAndAnEmptiedPackGoes) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    installNow("Bossa Breeze");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("popup.installing") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(shown("popup.ok"), nullptr) << "asked to delete what an empty drive does not hold";
    installed();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(onDrive("STYLE/INSTALL_NOW"));
    EXPECT_TRUE(onDrive("STYLE/STYLE_INSTALL_NOW"));
    EXPECT_TRUE(onDrive("Expansion/INCLUDED_VOICES"));
    EXPECT_TRUE(onDrive("Expansion/VOICE_INSTALL_NOW"));
    EXPECT_FALSE(onDrive("SONG/SONG_INSTALL_NOW"));
    EXPECT_FALSE(onDrive("MULTI PAD/MULTI PAD_INSTALL_NOW"));

    // The drive page's voices: the style's one voice, deleted, takes its pack along.
    auto* view = openDrive(app::widgets::ExpansionDriveEnum::voice);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(driveRows(view), QStringList{"INCLUDED_VOICES"}) << "the empty marker is no pack to show";
    openDrivePack(view, "INCLUDED_VOICES", {"Nylon Guitar"});
    ASSERT_FALSE(HasFatalFailure());
    deleteFirstDriveRow(view);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(onDrive("Expansion/INCLUDED_VOICES"));
    EXPECT_TRUE(waitUntil([&] { return driveRows(view).isEmpty(); }, std::chrono::seconds(20)))
        << driveRows(view).join(", ").toStdString();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_drive_pack_emptied"));
}

// The last item of an install folder deleted on the drive page: an install folder the App named
// (INSTALL_NOW) goes as an emptied pack does, the kind's marker folder stays, and the page goes
// back to the packs, where an empty marker is not shown.
struct InstallFolderCase {
    const char* name;
    const char* item;
    int homeTab;
    app::widgets::ExpansionDriveEnum kind;
    const char* pack;
    const char* goneFolder;  // none: the pack is the kind's marker
    const char* marker;
};
void PrintTo(const InstallFolderCase& c, std::ostream* out) { *out << c.name; }

class AppStartInstallFolderTest : public AppStartKeyboardTest,
                                  public ::testing::WithParamInterface<InstallFolderCase> {};

TEST_P(AppStartInstallFolderTest, DeletingItsLastItemTakesTheFolderAndShowsThePacksAgain) {
    const InstallFolderCase& c = GetParam();
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    installNow(c.item, c.homeTab);
    ASSERT_FALSE(HasFatalFailure());
    installed();
    ASSERT_FALSE(HasFatalFailure());
    auto* view = openDrive(c.kind);
    ASSERT_NE(view, nullptr);
    openDrivePack(view, c.pack, {c.item});
    ASSERT_FALSE(HasFatalFailure());
    deleteFirstDriveRow(view);
    ASSERT_FALSE(HasFatalFailure());
    if (*c.goneFolder) {
        EXPECT_FALSE(onDrive(c.goneFolder));
    }
    EXPECT_TRUE(onDrive(c.marker));
    EXPECT_TRUE(view->viewModel().openPackName().empty());
    EXPECT_TRUE(waitUntil([&] { return driveRows(view).isEmpty(); }, std::chrono::seconds(20)))
        << driveRows(view).join(", ").toStdString();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_drive_install_folder_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AppStartInstallFolderTest,
    ::testing::Values(InstallFolderCase{"song", "Evening Song", 3, app::widgets::ExpansionDriveEnum::song,
                                        "INSTALL_NOW", "SONG/INSTALL_NOW", "SONG/SONG_INSTALL_NOW"},
                      InstallFolderCase{"voice", "Warm Pad", 1, app::widgets::ExpansionDriveEnum::voice,
                                        "VOICE_INSTALL_NOW", "", "Expansion/VOICE_INSTALL_NOW"}),
    [](const auto& info) { return std::string(info.param.name); });

// INSTALL ALL on an empty queue has nothing to install: it stands disabled and asks for no name,
// in either layout; a queued item enables it.
class AppStartEmptyQueueTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppStartEmptyQueueTest, InstallAllIsDisabledWhileTheQueueIsEmpty) {
    const bool compact = GetParam();
    startWithCatalogue(compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    if (compact) {
        click("compact.shell.tab.installQueue");
    } else {
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::installQueue);
        drainEvents();
    }
    const QString name = compact ? "compact.queue.installAll" : "installArea.installAll";
    QWidget* installAll = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (installAll = shown(name)) != nullptr; }, std::chrono::seconds(20)));
    EXPECT_FALSE(installAll->isEnabled());
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_%1_empty_queue").arg(compact ? "compact" : "desktop")));
    click(name);
    EXPECT_FALSE(waitUntil([&] { return shown("popup.installName") != nullptr; }, std::chrono::seconds(1)));

    container.notifier(services::allStyleListProvider)->setInstallQueue("S100", true);
    drainEvents();
    EXPECT_TRUE(installAll->isEnabled());
    click(name);
    ASSERT_TRUE(waitUntil([&] { return shown("popup.installName") != nullptr; }));
    click("popup.cancel");
    EXPECT_EQ(shown("popup.installName"), nullptr);
    container.notifier(services::allStyleListProvider)->setInstallQueue("S100", false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AppStartEmptyQueueTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "compact" : "desktop"); });

}  // namespace
}  // namespace crateloom
