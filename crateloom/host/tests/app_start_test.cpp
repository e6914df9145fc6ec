// The App as the program starts it: the main window loads the UI library through its real entry,
// which makes the real root (its services, its text scope, its theme) over the native side, with
// the local content server and the keyboard simulator as peers. Nothing of a test fixture stands
// in for what the program's own start does; the test links the library the window loads only to
// read the root's state.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "app/desktop/main_page.h"
#include "app/l10n/l10n.h"
#include "app/root_view.h"
#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/testing/screenshot.h"
#include "app/services/testing/wav_fixture.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/common_widgets.h"
#include "crateloom/host/main_window.h"
#include "crateloom/host/tests/local_peers.h"
#include "engine/testing/qt_test_support.h"

// Leaks that are not ours to free: Fontconfig's cache, which Qt's font database fills, and
// what FFmpeg's decoders keep for the process once the preview has played. Also the calls to the
// native side still under way when a test's window closes: the link drops their answers and
// their coroutines would resume on an event loop that no longer turns.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libavcodec.so\n"
           "leak:libavformat.so\n"
           "leak:app::services::Controller::invoke\n";
}

namespace crateloom {
namespace {

using engine::testing::drainEvents;
using engine::testing::waitUntil;
namespace services = app::services;
using app::widgets::DrovikAppMenu;

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        ASSERT_TRUE(peers.ok());
        // The settings scripts/run gives the program.
        for (const auto& [name, value] : peers.settings()) qputenv(name.toUtf8(), value.toUtf8());
        // The real preview player decodes through FFmpeg, without a sound device.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void TearDown() override {
        // A keyboard call still on its way holds the controller's lock: let it end before the
        // App goes, or its answer would reach freed state.
        waitUntil([] { return !services::controller().lock().isLocked(); }, std::chrono::seconds(20));
        window.reset();
        drainEvents();
    }

    // What an earlier run left: the introduction seen, the simulated keyboard selected, `language`.
    static void storePreferences(const std::string& language) {
        const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                 .filePath("preferences.json");
        ASSERT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(
            R"({"first_launch": false, "languageCode": ")" + language + R"(",
            "selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}",
            "my_keyboards": ["{\"instrument\": {\"modelName\": \"ZRD-QT52\"}, )"
            R"(\"user_defined_name\": \"\", \"serial_number\": \"A100\"}"]})"));
    }

    // The program's start: the window at its default bounds, the App in it, the main page shown
    // and the simulated keyboard connected.
    void start() {
        window = std::make_unique<MainWindow>(
            engine::ViewController::Settings{QString(CRATELOOM_APP_LIBRARY_PATH)});
        window->awakeFromNib();
        window->show();
        ASSERT_TRUE(window->viewController()->appStarted())
            << window->viewController()->appLoadError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shown("desktopMainPage") != nullptr; },
                              std::chrono::seconds(20)));
        root = dynamic_cast<app::RootView*>(window->findChild<QWidget*>("rootView"));
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] { return root->container().read(services::connectedInstrumentProvider).has_value(); },
            std::chrono::seconds(20)));
        drainEvents();
    }

    template <class W = QWidget>
    W* shown(const QString& name) const {
        for (auto* widget : window->findChildren<W*>(name)) {
            if (widget->isVisible()) return widget;
        }
        return nullptr;
    }
    void click(const QString& name) {
        QWidget* widget = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (widget = shown(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }

    // The text a shown line of text paints; "-" when there is none.
    QString paletteText(const QString& name) const {
        const auto* text = dynamic_cast<const app::widgets::PaletteText*>(shown(name));
        return text ? text->text() : QStringLiteral("-");
    }

    // The title each top-bar page button paints, in the order of the bar.
    std::vector<QString> topBarTitles() const {
        std::vector<QString> titles;
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            const auto* button = shown(QStringLiteral("topBar.menu.") +
                                       QString::fromUtf8(app::widgets::entry(page).name.data()));
            titles.push_back(button ? app::widgets::getTitle(page, button) : QString());
        }
        return titles;
    }
    static std::vector<QString> titlesIn(const app::l10n::L10n& texts) {
        std::vector<QString> titles;
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            titles.push_back(app::widgets::getTitle(page, texts));
        }
        return titles;
    }

    testing::LocalPeers peers;
    std::unique_ptr<MainWindow> window;
    app::RootView* root = nullptr;
};

TEST_F(AppStartTest, TheStoredLanguageShowsAtStartAndAnotherFromTheMenuAtOnce) {
    storePreferences("de");
    start();
    EXPECT_EQ(window->size(), QSize(1060, 780));
    const app::l10n::L10nDe german;
    const app::l10n::L10nEn english;
    EXPECT_EQ(topBarTitles(), titlesIn(german));
    EXPECT_NE(titlesIn(german), titlesIn(english));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_german_home"));

    click("topBar.menu.menu");
    click("menuRow.colorMode");
    EXPECT_EQ(paletteText("appearance.dark.label"), german.dark());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_german_menu"));

    click("menuRow.language");
    auto* languages = shown<QListView>("languageList");
    ASSERT_NE(languages, nullptr);
    QTest::mouseClick(languages->viewport(), Qt::LeftButton, {},
                      languages->visualRect(languages->model()->index(0, 0)).center());
    drainEvents();
    EXPECT_EQ(topBarTitles(), titlesIn(english));
    click("menuRow.colorMode");
    EXPECT_EQ(paletteText("appearance.dark.label"), english.dark());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_english_menu"));
}

TEST_F(AppStartTest, AStoredLanguageNoTableServesShowsEnglish) {
    storePreferences("ja");
    start();
    EXPECT_EQ(topBarTitles(), titlesIn(app::l10n::L10nEn()));
}

TEST_F(AppStartTest, ThePreviewStopsWhenTheApplicationBecomesInactive) {
    storePreferences("en");
    start();
    QTemporaryDir folder;
    const QString wav = folder.filePath("preview.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(services::testing::wavOf(20000)));
    file.close();

    auto player = root->container().notifier(services::justAudioStateProvider);
    player->play("style-1", QUrl::fromLocalFile(wav).toString().toStdString());
    ASSERT_TRUE(waitUntil([&] { return player->state() == services::AudioState::playing; }));
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Hidden alone leaves it playing; inactive stops it.
    emit application->applicationStateChanged(Qt::ApplicationHidden);
    drainEvents();
    EXPECT_EQ(player->state(), services::AudioState::playing);
    emit application->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(waitUntil([&] { return player->state() != services::AudioState::playing; }));
}

}  // namespace
}  // namespace crateloom
