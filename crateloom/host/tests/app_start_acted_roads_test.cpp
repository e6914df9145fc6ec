// The App-start tests of a long road while the user acts on the window: a resize during an
// install in either layout, and a back from the compact drive page during its CLEAN UP. The
// road's dialog goes when the road ends, its end is told where the user now is, and nothing is
// left over the window.

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// The keyboard on a slowed cable, as a user's: a transfer takes a while.
class AppStartActedRoadTest : public AppStartKeyboardTest {
protected:
    AppStartActedRoadTest() : AppStartKeyboardTest("20000") {}

    // The next archive the App asks for waits until released.
    void holdNextArchive() { ASSERT_EQ(peers.serverCommand("script /archives/* hold"), "OK"); }
    void releaseArchives() { ASSERT_EQ(peers.serverCommand("release /archives/*"), "OK"); }
    void waitForHeldArchive() {
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const auto& request : peers.serverRequests()) {
                    if (request.find("/archives/") != std::string::npos && request.find(" open") != std::string::npos)
                        return true;
                }
                return false;
            },
            std::chrono::seconds(30)));
    }
    void resizeWindow() {
        window->resize(window->width() + 200, window->height() + 80);
        drainEvents();
    }
    // The dialogs, veils and spinners shown over the window.
    QStringList shownOver() const {
        QStringList names;
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->objectName().startsWith("dialog.")) names << widget->objectName();
        }
        return names;
    }
    // No dialog, veil or spinner left over the window.
    bool nothingOver() const {
        const auto widgets = window->findChildren<QWidget*>();
        return std::none_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
            return widget->isVisible() && widget->objectName().startsWith("dialog.");
        });
    }
};

// Row 1: the home page's INSTALL NOW of a song, the window resized while it downloads: the page
// stays on the songs' tab with its detail, the dialog goes and INSTALLED shows.
TEST_F(AppStartActedRoadTest, AResizeDuringADesktopInstallEndsInInstalled) {
    startWithCatalogue(false, "en");
    ASSERT_FALSE(HasFatalFailure());
    holdNextArchive();
    installNow("Mountain Air", 3);
    ASSERT_FALSE(HasFatalFailure());
    waitForHeldArchive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown("dialog.installing"), nullptr);
    auto* detail = shown("detail");
    resizeWindow();
    EXPECT_NE(shown("dialog.installing"), nullptr);
    EXPECT_EQ(shown("detail"), detail);
    releaseArchives();
    // Once more while the song goes to the keyboard, if its transfer is still under way.
    waitUntil([&] {
        auto* title = shown<app::widgets::ParagraphText>("installing.title");
        return (title && title->text().startsWith("(2/2)")) || shown("dialog.installed");
    }, std::chrono::seconds(30));
    if (shown("dialog.installing")) resizeWindow();
    installed();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return nothingOver(); }));
    EXPECT_EQ(root->container().read(services::desktopTabProvider), 3);
    EXPECT_EQ(shown("detail"), detail);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_acted_resize_desktop"));
}

// The compact layout's INSTALL NOW from a contents bar, the window resized while it downloads.
TEST_F(AppStartActedRoadTest, AResizeDuringACompactInstallEndsInInstalled) {
    startWithCatalogue(true, "en");
    ASSERT_FALSE(HasFatalFailure());
    holdNextArchive();
    compactInstallNow(app::model::ContentType::style, "S101");
    ASSERT_FALSE(HasFatalFailure());
    waitForHeldArchive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown("dialog.installing"), nullptr);
    resizeWindow();
    EXPECT_NE(shown("dialog.installing"), nullptr);
    releaseArchives();
    installed();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return nothingOver(); }));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_acted_resize_compact"));
}

// Row 2: back from the compact USER DRIVE while its CLEAN UP runs: the page goes, the clean-up
// goes on, its dialog goes and COMPLETE shows where the user now is.
TEST_F(AppStartActedRoadTest, ABackDuringACompactCleanUpEndsInComplete) {
    startWithCatalogue(true, "en");
    ASSERT_FALSE(HasFatalFailure());
    // A voice of the catalogue on the drive, which the clean-up brings anew.
    compactInstallNow(app::model::ContentType::voice, "V9");
    ASSERT_FALSE(HasFatalFailure());
    installed();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return nothingOver(); }, std::chrono::seconds(20)));

    click("compact.keyboardButton");
    click("compact.driveInfo.userDrive");
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
    holdNextArchive();
    click("compact.userDrive.cleanUp");
    click("popup.ok");
    waitForHeldArchive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown("dialog.installing"), nullptr);
    click("compact.userDrive.back");
    // The popped page goes as the program's own event loop deletes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waitUntil([&] { return shown("compact.userDrive") == nullptr; }));
    EXPECT_NE(shown("dialog.installing"), nullptr);
    releaseArchives();

    ASSERT_TRUE(waitUntil([&] { return shown("dialog.installed") != nullptr || shown("popup.alert") != nullptr; },
                          std::chrono::seconds(60)));
    ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
    EXPECT_EQ(shownAlert(), app::l10n::L10nEn().complete());
    EXPECT_EQ(shown("dialog.installing"), nullptr);
    EXPECT_EQ(shown("dialog.installingSpinner"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_acted_back_clean_up"));
    QTest::keyClick(shown("dialog.installed"), Qt::Key_Escape);
    drainEvents();
    // Back where the user came from: the keyboard's pop-up that opened USER DRIVE, and nothing over it.
    EXPECT_TRUE(waitUntil([&] { return shownOver() == QStringList{"dialog.driveInfo"}; }))
        << shownOver().join(", ").toStdString();
}

}  // namespace
}  // namespace crateloom
