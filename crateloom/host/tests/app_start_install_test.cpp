// The App-start tests of the install roads: INSTALL NOW, the drive page's deletes, INSTALL ALL, and
// a keyboard lost mid-install.

#include <QDirIterator>
#include <iostream>
#include <sstream>

#include "app/compact/installing_dialog.h"
#include "crateloom/host/tests/app_start_fixture.h"
#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/vsf/xml_stream.h"

namespace crateloom {
namespace {

// The keyboard goes: the cable's end closes (the simulator is killed) during the transfer, or
// while the question whether to replace the memory, or the drive page's whether to clean up, is
// open, in either layout. The App tells the user in words at once, not after the silent link's
// time-out, and shows the keyboard disconnected; once the keyboard is back and connected again,
// the alert about it closes by itself.
struct LinkCutCase {
    const char* name;
    bool compact;
    bool atQuestion;  // else during the transfer
    bool cleanUp = false;  // the drive page's CLEAN UP, else INSTALL NOW
};
void PrintTo(const LinkCutCase& c, std::ostream* out) { *out << c.name; }

class AppStartLinkCutTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<LinkCutCase> {
protected:
    AppStartLinkCutTest() : AppStartKeyboardTest("40000") {}
    double installed() const {
        if (GetParam().compact) {
            auto* bar = dynamic_cast<app::compact::CompactInstallingBar*>(shown("compact.installing.bar"));
            return bar ? bar->value() : 0;
        }
        auto* bar = dynamic_cast<app::desktop::InstallingBar*>(shown("installing.bar"));
        return bar ? bar->value() : 0;
    }
};

TEST_P(AppStartLinkCutTest, TheUserIsToldAtOnceThatTheKeyboardWasDisconnectedUntilItIsBack) {
    const LinkCutCase& c = GetParam();
    // A pack of something else in the memory: the App's install would replace it, so it asks.
    if (c.atQuestion) {
        ASSERT_TRUE(QDir().mkpath(peers.expansionDrive() + "/Expansion/Factory Extras"));
    }
    startWithCatalogue(c.compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    if (c.cleanUp && c.compact) {
        click("compact.keyboardButton");
        click("compact.driveInfo.userDrive");
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
        click("compact.userDrive.cleanUp");
    } else if (c.cleanUp) {
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::expansionDrive);
        drainEvents();
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
        click("drive.cleanUp");
    } else if (c.compact) {
        compactInstallNow(app::model::ContentType::style, "S101");
    } else {
        installNow("Big Band Swing");
    }
    ASSERT_FALSE(HasFatalFailure());
    if (c.atQuestion) {
        ASSERT_TRUE(waitUntil([&] { return shown("popup.ok") != nullptr; }, std::chrono::seconds(20)));
    } else {
        ASSERT_TRUE(waitUntil([&] { return installed() > 0.1; }, std::chrono::seconds(60)));
    }
    peers.simulator.kill();
    peers.simulator.waitForFinished();
    // The closed cable is known at once: well within the silent link's 10 s.
    EXPECT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider); },
                          std::chrono::seconds(3)));
    if (c.atQuestion) click("popup.ok");
    ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(4)));
    const app::l10n::L10nEn english;
    // The clean-up finds no keyboard when it starts; the install loses the one it had.
    EXPECT_EQ(shownAlert(), c.cleanUp ? english.notConnected()
                                      : english.notConnected() + " / " + english.connectYourKeyboard());
    EXPECT_EQ(shown("popup.installing"), nullptr);
    EXPECT_FALSE(container.read(services::connectedInstrumentProvider).has_value());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_link_cut_") + c.name));

    // The keyboard back: connected again, and the alert about its loss has gone by itself.
    ASSERT_TRUE(peers.startSimulator());
    ASSERT_TRUE(waitUntil([&] { return container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil([&] { return shown("popup.alert") == nullptr; }, std::chrono::seconds(3)))
        << shownAlert().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_link_back_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(Moments, AppStartLinkCutTest,
                         ::testing::Values(LinkCutCase{"desktop_duringTheTransfer", false, false},
                                           LinkCutCase{"desktop_atTheQuestion", false, true},
                                           LinkCutCase{"compact_duringTheTransfer", true, false},
                                           LinkCutCase{"desktop_atTheCleanUpQuestion", false, true, true},
                                           LinkCutCase{"compact_atTheCleanUpQuestion", true, true, true}),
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

// The last item an INSTALL NOW put in its install folder, deleted by each road that deletes (the
// desktop's detail panel and drive page, the compact contents bar): the install folder the App
// named (INSTALL_NOW) goes with it, the kind's marker folder stays; the drive page goes back to
// the packs, where an empty marker is not shown.
enum class DeleteRoad { detailPanel, drivePage, compactBar };
struct InstallFolderCase {
    const char* name;
    DeleteRoad road;
    app::model::ContentType type;
    const char* id;
    const char* item;
    const char* pack;
    const char* goneFolder;  // none: the pack is the kind's marker
    const char* marker;
};
void PrintTo(const InstallFolderCase& c, std::ostream* out) { *out << c.name; }

class AppStartInstallFolderTest : public AppStartKeyboardTest,
                                  public ::testing::WithParamInterface<InstallFolderCase> {};

TEST_P(AppStartInstallFolderTest, DeletingItsLastItemTakesTheFolderWhicheverRoadDeletes) {
    const InstallFolderCase& c = GetParam();
    const bool compact = c.road == DeleteRoad::compactBar;
    startWithCatalogue(compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    if (compact) {
        compactInstallNow(c.type, c.id);
    } else {
        installNow(c.item, static_cast<int>(c.type));
    }
    ASSERT_FALSE(HasFatalFailure());
    installed();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(onDrive(*c.goneFolder ? c.goneFolder : c.marker));
    switch (c.road) {
        case DeleteRoad::drivePage: {
            auto* view = openDrive(static_cast<app::widgets::ExpansionDriveEnum>(c.type));
            ASSERT_NE(view, nullptr);
            openDrivePack(view, c.pack, {c.item});
            ASSERT_FALSE(HasFatalFailure());
            deleteFirstDriveRow(view);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(view->viewModel().openPackName().empty());
            EXPECT_TRUE(waitUntil([&] { return driveRows(view).isEmpty(); }, std::chrono::seconds(20)))
                << driveRows(view).join(", ").toStdString();
            break;
        }
        case DeleteRoad::detailPanel:
        case DeleteRoad::compactBar:
            // The installed item's DELETE, where INSTALL NOW was, and the question's DELETE.
            click(compact ? "compact.contentsBar.install" : "contentCard.install");
            click("popup.ok");
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
            break;
    }
    if (*c.goneFolder) {
        EXPECT_TRUE(waitUntil([&] { return !onDrive(c.goneFolder); }, std::chrono::seconds(10))) << c.goneFolder;
    }
    EXPECT_TRUE(onDrive(c.marker));
    EXPECT_EQ(shown("popup.alert"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_install_folder_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AppStartInstallFolderTest,
    ::testing::Values(
        InstallFolderCase{"drivePage_song", DeleteRoad::drivePage, app::model::ContentType::song, "G1", "Evening Song",
                          "INSTALL_NOW", "SONG/INSTALL_NOW", "SONG/SONG_INSTALL_NOW"},
        InstallFolderCase{"drivePage_multipad", DeleteRoad::drivePage, app::model::ContentType::multipad, "M10",
                          "Arpeggio Lines", "INSTALL_NOW", "MULTI PAD/INSTALL_NOW", "MULTI PAD/MULTI PAD_INSTALL_NOW"},
        InstallFolderCase{"drivePage_voice", DeleteRoad::drivePage, app::model::ContentType::voice, "V1", "Warm Pad",
                          "VOICE_INSTALL_NOW", "", "Expansion/VOICE_INSTALL_NOW"},
        InstallFolderCase{"detailPanel_song", DeleteRoad::detailPanel, app::model::ContentType::song, "G4",
                          "Mountain Air", "INSTALL_NOW", "SONG/INSTALL_NOW", "SONG/SONG_INSTALL_NOW"},
        InstallFolderCase{"detailPanel_multipad", DeleteRoad::detailPanel, app::model::ContentType::multipad, "M10",
                          "Arpeggio Lines", "INSTALL_NOW", "MULTI PAD/INSTALL_NOW", "MULTI PAD/MULTI PAD_INSTALL_NOW"},
        InstallFolderCase{"compactBar_song", DeleteRoad::compactBar, app::model::ContentType::song, "G4",
                          "Mountain Air", "INSTALL_NOW", "SONG/INSTALL_NOW", "SONG/SONG_INSTALL_NOW"},
        InstallFolderCase{"compactBar_multipad", DeleteRoad::compactBar, app::model::ContentType::multipad, "M10",
                          "Arpeggio Lines", "INSTALL_NOW", "MULTI PAD/INSTALL_NOW", "MULTI PAD/MULTI PAD_INSTALL_NOW"}),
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

// CLEAN UP of an empty drive, then INSTALL NOW of a voice, of a style that carries voices and of
// a multi pad, in either layout: each lands on the drive, and the wave cache the drive holds after
// each reads. A drive that an earlier CLEAN UP left with its unversioned empty cache (which the
// cache's reader refuses) takes the same installs without a CLEAN UP first.
struct CleanUpThenInstallCase {
    const char* name;
    bool compact;
    bool leftByAnEarlierCleanUp;
};
void PrintTo(const CleanUpThenInstallCase& c, std::ostream* out) { *out << c.name; }

class AppStartCleanUpThenInstallTest : public AppStartKeyboardTest,
                                       public ::testing::WithParamInterface<CleanUpThenInstallCase> {
protected:
    QString infoFile(const QString& name) const { return peers.expansionDrive() + "/SYSTEM/DO_NOT_DELETE/" + name; }

    // What the CLEAN UP of a drive with nothing to keep left before its cache was written by the
    // ROM generator: that cache, empty images and side files, and the voice marker.
    void leaveAnEarlierCleanUp() {
        ASSERT_TRUE(QDir().mkpath(peers.expansionDrive() + "/SYSTEM/DO_NOT_DELETE"));
        ASSERT_TRUE(QDir().mkpath(peers.expansionDrive() + "/Expansion/VOICE_INSTALL_NOW"));
        const std::pair<const char*, QByteArray> files[] = {
            {"WaveRomCache.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<waves><totalwavesize><download>0</download><stream>0</stream></totalwavesize></waves>\n"},
            {"VoiceROM.bin", {}},
            {"WaveROM.bin", {}},
            {"XPID.bin", QByteArray(4, '\0')},
            {"VoiceWaveOffsetAddress.bin", QByteArray(4, '\0')}};
        for (const auto& [name, bytes] : files) {
            QFile file(infoFile(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
    }

    // The drive's files, each with its size, by path below the drive.
    std::map<std::string, qint64> driveFiles() const {
        std::map<std::string, qint64> files;
        const QDir drive(peers.expansionDrive());
        QDirIterator it(drive.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.nextFileInfo());
            files[drive.relativeFilePath(info.filePath()).toStdString() + (info.isDir() ? "/" : "")] =
                info.isDir() ? 0 : info.size();
        }
        return files;
    }
    // The drive's listing, for the run's record.
    void printDrive(const std::string& moment) const {
        std::ostringstream listing;
        listing << "drive " << moment << ":\n";
        for (const auto& [path, size] : driveFiles()) listing << "  " << size << "\t" << path << "\n";
        std::cout << listing.str();
    }
    // The non-empty files of that folder of the drive.
    int filesIn(const QString& folder) const {
        int count = 0;
        for (const QFileInfo& info : QDir(peers.expansionDrive() + "/" + folder).entryInfoList(QDir::Files)) {
            count += info.size() > 0;
        }
        return count;
    }
    // The drive's wave cache, read by the program's reader: how many waves it lists, or -1.
    int cachedWaves() const {
        QFile file(infoFile("WaveRomCache.xml"));
        if (!file.open(QIODevice::ReadOnly)) return -1;
        std::istringstream in(file.readAll().toStdString());
        VSF::STANDARD_XML_STREAM_READER reader(in);
        VSF::WaveRomCache cache;
        return cache.load(reader) ? int(cache.entries().size()) : -1;
    }

    void cleanUp() {
        if (GetParam().compact) {
            click("compact.keyboardButton");
            click("compact.driveInfo.userDrive");
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
            click("compact.userDrive.cleanUp");
        } else {
            root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::expansionDrive);
            drainEvents();
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
            click("drive.cleanUp");
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return shown("popup.ok") != nullptr; }, std::chrono::seconds(20)));
        click("popup.ok");
        installed();
        ASSERT_FALSE(HasFatalFailure());
        if (GetParam().compact) {
            // Back from the user drive to the shell, whose tabs the installs start from.
            click("compact.userDrive.back");
            ASSERT_TRUE(waitUntil([&] { return shown("compact.userDrive") == nullptr; }, std::chrono::seconds(10)));
        }
    }
    // INSTALL NOW of a catalogue item, run to its end.
    void install(app::model::ContentType type, const std::string& id, const QString& name, int tab) {
        if (GetParam().compact) {
            compactInstallNow(type, id);
        } else {
            root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::home);
            drainEvents();
            // The home page keeps the tab of the last install; installNow picks only the others.
            if (auto* tabs = shown("home.tabs"); tabs && tab == 0) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() / 8, tabs->height() / 2));
                drainEvents();
            }
            installNow(name, tab);
        }
        ASSERT_FALSE(HasFatalFailure());
        installed();
    }
};

TEST_P(AppStartCleanUpThenInstallTest, EveryInstallLandsOnTheDrive) {
    const CleanUpThenInstallCase& c = GetParam();
    if (c.leftByAnEarlierCleanUp) leaveAnEarlierCleanUp();
    ASSERT_FALSE(HasFatalFailure());
    startWithCatalogue(c.compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    printDrive(std::string(c.name) + ", at the start");
    if (!c.leftByAnEarlierCleanUp) {
        cleanUp();
        ASSERT_FALSE(HasFatalFailure());
        printDrive(std::string(c.name) + ", after CLEAN UP");
        EXPECT_EQ(cachedWaves(), 0);
        EXPECT_TRUE(onDrive("Expansion/VOICE_INSTALL_NOW"));
    }

    install(app::model::ContentType::voice, "V6", "Brass Section", 1);
    ASSERT_FALSE(HasFatalFailure());
    printDrive(std::string(c.name) + ", after the voice");
    EXPECT_GE(filesIn("Expansion/VOICE_INSTALL_NOW"), 1);
    const int afterVoice = cachedWaves();
    EXPECT_GT(afterVoice, 0);
    EXPECT_GT(QFileInfo(infoFile("WaveROM.bin")).size(), 0);

    // The style carries Brass Section and Studio Kit.
    install(app::model::ContentType::style, "S101", "Big Band Swing", 0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(onDrive("STYLE/INSTALL_NOW"));
    EXPECT_EQ(filesIn("STYLE/INSTALL_NOW"), 1);
    EXPECT_EQ(filesIn("Expansion/INCLUDED_VOICES"), 2);
    EXPECT_GE(filesIn("Expansion/VOICE_INSTALL_NOW"), 1);
    EXPECT_GT(cachedWaves(), afterVoice);

    install(app::model::ContentType::multipad, "M9", "Brass Stabs", 2);
    ASSERT_FALSE(HasFatalFailure());
    printDrive(std::string(c.name) + ", after the style and the multi pad");
    EXPECT_EQ(filesIn("MULTI PAD/INSTALL_NOW"), 1);
    EXPECT_EQ(filesIn("Expansion/INCLUDED_VOICES"), 2);
    EXPECT_GT(cachedWaves(), afterVoice);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_clean_up_then_install_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Drives, AppStartCleanUpThenInstallTest,
    ::testing::Values(CleanUpThenInstallCase{"desktop_cleanUpOfAnEmptyDrive", false, false},
                      CleanUpThenInstallCase{"compact_cleanUpOfAnEmptyDrive", true, false},
                      CleanUpThenInstallCase{"desktop_driveLeftByAnEarlierCleanUp", false, true},
                      CleanUpThenInstallCase{"compact_driveLeftByAnEarlierCleanUp", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
