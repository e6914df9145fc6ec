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
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <set>

#include "app/compact/menu_page.h"
#include "app/compact/mobile_screen.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/desktop/analysis_dialog.h"
#include "app/desktop/content_list.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/main_page.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/menu_settings_pages.h"
#include "app/widgets/popups.h"
#include "app/widgets/drive_view.h"
#include "app/services/network_service.h"
#include "app/compact/connection_sheet.h"
#include "app/compact/home_page.h"
#include "app/desktop/installing_dialog.h"
#include "app/desktop/drive_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/recommend_style_page.h"
#include "app/desktop/selected_menu.h"
#include "app/l10n/l10n.h"
#include "app/root_view.h"
#include "app/services/contents_lists.h"
#include "app/services/controller.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/native_presenters.h"
#include "app/services/preferences.h"
#include "app/services/preview_player.h"
#include "app/services/recommend_style.h"
#include "app/services/search_lists.h"
#include "app/services/testing/painted_texts.h"
#include "app/services/testing/screenshot.h"
#include "app/services/testing/tagged_music.h"
#include "app/services/testing/wav_fixture.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/content_card.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"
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

// Writes down the messages the process logs while it lives, and passes them on.
class LoggedMessages {
public:
    explicit LoggedMessages(QStringList& messages) : messages_(messages) {
        current() = this;
        previous_ = qInstallMessageHandler(&record);
    }
    ~LoggedMessages() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

private:
    static LoggedMessages*& current() {
        static LoggedMessages* logging = nullptr;
        return logging;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        current()->messages_ << message;
        current()->previous_(type, context, message);
    }
    QStringList& messages_;
    QtMessageHandler previous_ = nullptr;
};

class AppStartTest : public ::testing::Test {
protected:
    // The server serves its hand-written fixtures, or the folder `catalogue`; the simulator
    // takes `simulatorOptions` too.
    explicit AppStartTest(const QString& catalogue = {}, const QStringList& simulatorOptions = {})
        : peers(catalogue, simulatorOptions) {}

    void SetUp() override {
        engine::testing::application();
        ASSERT_TRUE(peers.ok());
        // The settings scripts/run gives the program.
        for (const auto& [name, value] : peers.settings()) qputenv(name.toUtf8(), value.toUtf8());
        // The media back end is the program's own choice.
        qunsetenv("QT_MEDIA_BACKEND");
    }

    void TearDown() override {
        // A keyboard call still on its way holds the controller's lock: let it end before the
        // App goes, or its answer would reach freed state.
        waitUntil([] { return !services::controller().lock().isLocked(); }, std::chrono::seconds(20));
        window.reset();
        drainEvents();
        // The MIDI service is the process's, made at the first App's start over that test's
        // socket folder; the next test's keyboard is in a folder of its own.
        services::setMidiService(nullptr);
    }

    static QString preferencesPath() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("preferences.json");
    }

    // What an earlier run left: the introduction seen, the simulated keyboard selected, `language`.
    // `appearance`: the stored colour mode, 0 dark (also what nothing stored gives), 1 light.
    static void storePreferences(const std::string& language, bool firstLaunch = false,
                                 int appearance = 0) {
        // Work of an earlier test's App that ended after its window (a catalogue's marks) may
        // have opened the store again: it would keep that test's values over this file.
        services::PreferenceStore::closeInstance();
        const QString path = preferencesPath();
        ASSERT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(
            R"({"first_launch": )" + std::string(firstLaunch ? "true" : "false") +
            R"(, "selectedAppearance": )" + std::to_string(appearance) +
            R"(, "languageCode": ")" + language + R"(",
            "selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}",
            "my_keyboards": ["{\"instrument\": {\"modelName\": \"ZRD-QT52\"}, )"
            R"(\"user_defined_name\": \"\", \"serial_number\": \"A100\"}"]})"));
    }

    // The program's start: the window at its default bounds, the App in it, the main page shown
    // and the simulated keyboard connected.
    void start() {
        open("desktopMainPage");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] { return root->container().read(services::connectedInstrumentProvider).has_value(); },
            std::chrono::seconds(20)));
        drainEvents();
    }

    // The window, the App in it and its first page, `firstPage`, shown.
    void open(const QString& firstPage) {
        window = std::make_unique<MainWindow>(
            engine::ViewController::Settings{QString(CRATELOOM_APP_LIBRARY_PATH)});
        window->awakeFromNib();
        window->show();
        ASSERT_TRUE(window->viewController()->appStarted())
            << window->viewController()->appLoadError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shown(firstPage) != nullptr; }, std::chrono::seconds(20)))
            << firstPage.toStdString();
        root = dynamic_cast<app::RootView*>(window->findChild<QWidget*>("rootView"));
        ASSERT_NE(root, nullptr);
    }

    // The App under the layout override (test equipment), its first page `firstPage` shown.
    void openCompact(const QString& firstPage) {
        qputenv("CRATELOOM_LAYOUT", "compact");
        open(firstPage);
        qunsetenv("CRATELOOM_LAYOUT");
    }
    // The compact shell as the program starts it after an earlier run: its start-up has connected
    // the stored keyboard again and the connecting dialog has gone.
    void openCompactShell(const std::string& language = "en", int appearance = 0) {
        storePreferences(language, false, appearance);
        openCompact("compact.mobileScreen");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil(
            [&] { return root->container().read(services::connectedInstrumentProvider).has_value(); },
            std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    }

    // Either layout after an earlier run in `language` and the colour mode `appearance`, the
    // keyboard connected, the catalogue loaded and the connecting dialog gone.
    void startWithCatalogue(bool compact, const std::string& language, int appearance = 0) {
        if (compact) {
            openCompactShell(language, appearance);
        } else {
            storePreferences(language, false, appearance);
            start();
        }
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil([&] { return !root->container().read(services::allStyleListProvider).empty(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    }

    template <class W = QWidget>
    W* shown(const QString& name) const {
        for (auto* widget : window->findChildren<W*>(name)) {
            if (widget->isVisible()) return widget;
        }
        return nullptr;
    }
    // The shown widgets of a class of ours, which findChildren cannot tell apart (no meta-object).
    template <class W>
    std::vector<W*> shownOf() const {
        std::vector<W*> found;
        for (auto* widget : window->findChildren<QWidget*>()) {
            if (auto* of = dynamic_cast<W*>(widget); of && widget->isVisible()) found.push_back(of);
        }
        return found;
    }
    void click(const QString& name) {
        QWidget* widget = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (widget = shown(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }

    // On the home page the interests panel closes and the first style shows its detail panel.
    void openFirstStyleDetail() {
        if (root->container().read(services::myKeyboardInterestsProvider)) click("home.interests");
        auto* list = shown<QListView>("home.tab.0.list");
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return shown("detail.body") != nullptr; }));
        drainEvents();
    }

    // The compact shell's first style made a favourite, and its detail opened from the
    // favourites' contents bar.
    void openCompactFavouriteDetail() {
        root->container().notifier(services::allStyleListProvider)->setFavorite("S101", true);
        drainEvents();
        click("compact.shell.tab.favorites");
        auto* list = shown<QListView>("compact.favorites.list.style");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 40, row.center().y()));
        drainEvents();
        click("compact.contentsBar.name");
        ASSERT_TRUE(waitUntil([&] { return shown("contentCard.queue") != nullptr; }));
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

    // Waits for the result page's reason `messageName` after an analysis the native side failed
    // (the song too short), noting meanwhile each animation the analysis dialog shows: the start,
    // but never the end's success mark.
    void expectAFailedAnalysis(const QString& messageName) {
        std::set<std::string> animations;
        QWidget* message = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (auto* dialog : shownOf<app::desktop::RecommendedStyleAnalyze>()) {
                    if (dialog->animation()) animations.insert(dialog->animation()->asset());
                }
                return (message = shown(messageName)) != nullptr;
            },
            std::chrono::seconds(60)));
        EXPECT_EQ(dynamic_cast<app::widgets::ParagraphText*>(message)->text(),
                  "THIS SONG IS TOO SHORT TO ANALYSE. SONGS OF AT LEAST ONE SECOND CAN BE USED.");
        EXPECT_EQ(root->container().read(services::recommendFailureProvider), RECOMMEND_STYLE_AUDIO_TOO_SHORT);
        EXPECT_TRUE(animations.contains("assets/analyzing_start.json"));
        EXPECT_FALSE(animations.contains("assets/analyzing_end.json"));
        EXPECT_EQ(shown("dialog.recommendedStyleAnalyze"), nullptr);
        // Nothing over the result page.
        EXPECT_TRUE(waitUntil([&] {
            const auto widgets = window->findChildren<QWidget*>();
            return std::none_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
                return widget->isVisible() && widget->objectName().startsWith("dialog.");
            });
        }));
        drainEvents();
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

// The local catalogue scripts/run serves, which a new user meets first: the catalogue lists and
// the network check at start read the same pages.
class AppStartOnLocalCatalogueTest : public AppStartTest {
protected:
    AppStartOnLocalCatalogueTest() : AppStartTest(LOCAL_CATALOGUE_PATH) {}
};

TEST_F(AppStartOnLocalCatalogueTest, TheHomePageListsTheCatalogueWithoutANetworkAlert) {
    storePreferences("en");
    start();
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The check runs a while after the start; its alert would follow its answer at once.
    ASSERT_TRUE(peers.answered({"/listall/style/ZRD-QT52/0"}));
    EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(3)));
    EXPECT_EQ(container.read(services::allStyleListProvider).size(), 5u);

    // The first style opens its detail, as a person would look at it.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; },
                          std::chrono::seconds(20)));
    openFirstStyleDetail();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_local_catalogue_home"));
}

// A preview pressed in a result list under the program's own start (its own media back end, on
// a machine without a sound device): one that plays goes to its end and into the PREVIEWED
// history; one the server refuses ends at once, stopped, and is not written there.
struct PreviewCase {
    const char* name;
    bool refused;
};
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class AppStartPreviewTest : public AppStartOnLocalCatalogueTest,
                            public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(AppStartPreviewTest, ASongsPreviewFromItsListEndsAndOnlyAPlayedOneEntersTheHistory) {
    storePreferences("en");
    start();
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::songSearchListProvider).empty(); },
                          std::chrono::seconds(20)));
    const auto song = container.read(services::songSearchListProvider).front();
    if (GetParam().refused) {
        const QString path = QUrl(QString::fromStdString(song->metadata.previewDownloadfile)).path();
        EXPECT_EQ(peers.serverCommand("script " + path.toStdString() + " status=404 every").rfind("OK", 0), 0u);
    }
    if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
    auto* tabs = shown("home.tabs");
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 7 / 8, tabs->height() / 2));
    drainEvents();
    auto* list = shown<app::desktop::ContentListView>("home.tab.3.list");
    ASSERT_NE(list, nullptr);
    auto player = container.notifier(services::justAudioStateProvider);
    std::vector<services::AudioState> seen;
    const auto subscription = container.listen(services::justAudioStateProvider, [&](services::AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(waitUntil([&] { return seen.size() > 1 && seen.back() == services::AudioState::paused; },
                          std::chrono::seconds(20)))
        << services::toString(seen.back());
    const bool played = std::find(seen.begin(), seen.end(), services::AudioState::playing) != seen.end();
    EXPECT_EQ(played, !GetParam().refused);
    drainEvents();
    const auto& history = container.read(services::songPreviewHistoryListProvider);
    if (GetParam().refused) {
        EXPECT_TRUE(history.empty());
    } else {
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history.front().productId, song->id());
    }
}

INSTANTIATE_TEST_SUITE_P(Previews, AppStartPreviewTest,
                         ::testing::Values(PreviewCase{"Played", false}, PreviewCase{"Refused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the settings scripts/run gives, MANUAL and END USER LICENSE AGREEMENT open the local
// server's pages in the browser (a recorder here).
TEST_F(AppStartTest, TheMenusManualAndLicenceOpenTheServersPages) {
    std::vector<QUrl> opened;
    app::desktop::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    storePreferences("en");
    start();
    click("topBar.menu.menu");
    click("menuRow.manual");
    click("menuRow.userLicense");
    app::desktop::setUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(peers.origin + "/media/manual.html"),
                                         QUrl(peers.origin + "/media/licence.html")}));
    EXPECT_EQ(shown("popup.alert"), nullptr);
}

// The content server away: a failure is told as such, and the catalogue comes once the server
// is back, at the next search or tab change.
class AppStartServerAwayTest : public AppStartOnLocalCatalogueTest {
protected:
    // The home page's search field submitted with `text`, and the search run to its end (its
    // spinner gone).
    void search(const QString& text) {
        auto* field = shown<QLineEdit>("home.search");
        if (!field) field = shown<QLineEdit>("compact.home.search");
        ASSERT_NE(field, nullptr);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(30)));
        drainEvents();
    }
    // The shown alert's message, after it has come; "" when none came.
    QString alertMessage() {
        if (!waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(20))) return {};
        const auto* message = dynamic_cast<const app::widgets::ParagraphText*>(shown("popup.message"));
        return message ? message->text() : QString();
    }
    void closeAlert() {
        click("popup.close");
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") == nullptr; }));
    }
    const app::l10n::L10nEn english;
};

struct BackCase {
    const char* name;
    bool bySearch;  // else by the voice tab
};
void PrintTo(const BackCase& c, std::ostream* out) { *out << c.name; }

class AppStartServerBackTest : public AppStartServerAwayTest,
                               public ::testing::WithParamInterface<BackCase> {};

TEST_P(AppStartServerBackTest, StartedWithoutTheServerTheCatalogueComesOnceItIsBack) {
    peers.stopServer();
    storePreferences("en");
    start();
    auto& container = root->container();
    EXPECT_EQ(alertMessage(), english.notConnectInternet());
    closeAlert();
    EXPECT_TRUE(container.read(services::allVoiceListProvider).empty());

    ASSERT_TRUE(peers.restartServer());
    if (GetParam().bySearch) {
        search("");
    } else {
        if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
        auto* tabs = shown("home.tabs");
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 8, tabs->height() / 2));
    }
    EXPECT_TRUE(waitUntil([&] { return container.read(services::voiceSearchListProvider).size() == 6u; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(container.read(services::allVoiceListProvider).size(), 6u);
    EXPECT_EQ(shown("popup.alert"), nullptr);
    if (!GetParam().bySearch) {
        EXPECT_EQ(paletteText("home.tab.1.count"), "6 VOICES");
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_server_back_voices"));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, AppStartServerBackTest,
                         ::testing::Values(BackCase{"BySearch", true}, BackCase{"ByTab", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStartServerAwayTest, ASearchTheServerCannotAnswerShowsTheAlertAndOneThatFindsNothingSaysSo) {
    storePreferences("en");
    start();
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return container.read(services::styleSearchListProvider).size() == 5u; },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(peers.answered({"/listall/style/ZRD-QT52/0"}));
    ASSERT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(2)));

    // The server gone: the alert, and the lists keep what they showed.
    peers.stopServer();
    search("");
    EXPECT_EQ(alertMessage(), english.notConnectInternet());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_search_server_away"));
    EXPECT_EQ(container.read(services::styleSearchListProvider).size(), 5u);
    EXPECT_EQ(shown("home.tab.0.noResult"), nullptr);
    closeAlert();

    // Back, a search that finds nothing: the tabs say so, no alert.
    ASSERT_TRUE(peers.restartServer());
    search("nosuchstyle");
    EXPECT_TRUE(waitUntil([&] { return shown("home.tab.0.noResult") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(1)));
}

// The content server stopped before the start or during the run, in either layout: a search it
// cannot answer opens nothing and leaves its alert on top, the home lists do not read as an empty
// answer, and once the server is back the search opens its own answer and the bell its articles.
struct AwayCase {
    const char* name;
    bool compact;
    bool beforeStart;  // else once the catalogue has loaded
};
void PrintTo(const AwayCase& c, std::ostream* out) { *out << c.name; }

class AppStartServerAwayLayoutTest : public AppStartServerAwayTest,
                                     public ::testing::WithParamInterface<AwayCase> {
protected:
    void shot(const char* moment) {
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_server_away_%1_%2").arg(GetParam().name, moment)));
    }
    bool bellDot() {
        if (GetParam().compact) {
            auto* home = window->findChild<app::compact::HomePage*>("compact.home");
            return home && home->unreadDot();
        }
        auto* page = window->findChild<app::desktop::DesktopMainPage*>("desktopMainPage");
        return page && page->topBar()->unread();
    }
};

TEST_P(AppStartServerAwayLayoutTest, AFailedSearchOpensNothingUnderItsAlertAndTheServerBackBringsAnswersAndArticles) {
    const AwayCase& c = GetParam();
    if (c.beforeStart) peers.stopServer();
    if (c.compact) {
        openCompactShell();
    } else {
        storePreferences("en");
        start();
    }
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    const auto styleIds = [&] {
        std::vector<std::string> ids;
        for (const auto& entry : container.read(services::styleSearchListProvider)) ids.push_back(entry->id());
        return ids;
    };
    if (c.beforeStart) {
        // The start's check: the alert, then lists that are no answer.
        EXPECT_EQ(alertMessage(), english.notConnectInternet());
        closeAlert();
        if (!c.compact) {
            if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
            ASSERT_NE(shown("home.tab.0.unanswered"), nullptr);
            EXPECT_EQ(shown("home.tab.0.noResult"), nullptr);
            EXPECT_EQ(paletteText("home.tab.0.count"), "");
        }
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
        const QStringList words = app::services::testing::paintedTexts(window.get());
        EXPECT_FALSE(words.contains(english.tryAnotherSearch())) << words.join(" | ").toStdString();
        shot("home");
    } else {
        ASSERT_TRUE(waitUntil([&] { return styleIds().size() == 5u; }, std::chrono::seconds(20)));
        ASSERT_TRUE(peers.answered({"/listall/style/ZRD-QT52/0"}));
        ASSERT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(2)));
        // An earlier answer, which must not pass for the failed search's.
        search("samba");
        ASSERT_TRUE(waitUntil([&] { return styleIds().size() == 1u; }, std::chrono::seconds(20)));
        if (c.compact) click("compact.searchResult.back");
        peers.stopServer();
    }
    const auto before = styleIds();

    search("waltz");
    EXPECT_EQ(alertMessage(), english.notConnectInternet());
    shot("search");
    EXPECT_EQ(shown("compact.searchResult"), nullptr) << "a page of the earlier answer opened";
    EXPECT_EQ(styleIds(), before);
    if (c.compact) {
        EXPECT_EQ(shown<QLineEdit>("compact.home.search")->text(), "waltz");
    }
    closeAlert();

    // The server back: the same search opens its own answer, and the bell gets its dot and lists
    // the articles at its first opening.
    ASSERT_TRUE(peers.restartServer());
    search("waltz");
    EXPECT_EQ(styleIds(), std::vector<std::string>{"S102"});
    EXPECT_EQ(shown("popup.alert"), nullptr);
    if (c.compact) {
        EXPECT_NE(shown("compact.searchResult"), nullptr);
        shot("answer");
        click("compact.searchResult.back");
    } else {
        EXPECT_EQ(paletteText("home.tab.0.count"), "1 STYLE");
    }
    EXPECT_TRUE(waitUntil([&] { return bellDot(); }, std::chrono::seconds(20)));
    click(c.compact ? "compact.home.bell" : "topBar.bell");
    QListView* articles = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (articles = shown<QListView>("articles.list")) != nullptr; }));
    EXPECT_GT(articles->model()->rowCount(), 0);
    // The first article's detail loads under the spinner.
    EXPECT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
    shot("articles");
}

INSTANTIATE_TEST_SUITE_P(Moments, AppStartServerAwayLayoutTest,
                         ::testing::Values(AwayCase{"desktop_before_start", false, true},
                                           AwayCase{"desktop_during_run", false, false},
                                           AwayCase{"compact_before_start", true, true},
                                           AwayCase{"compact_during_run", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout override (test equipment), as `CRATELOOM_LAYOUT=compact scripts/run` starts the
// program: empty, the desktop program with nothing of the compact layout; "compact", the compact
// root in a window of its frame.
struct LayoutCase {
    const char* name;
    const char* layout;
    const char* size;
    bool firstLaunch;
    const char* firstPage;
    QSize window;  // empty: the desktop's own bounds
};

class AppStartLayoutTest : public AppStartTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        AppStartTest::SetUp();
        qputenv("CRATELOOM_LAYOUT", GetParam().layout);
        qputenv("CRATELOOM_LAYOUT_SIZE", GetParam().size);
    }
    void TearDown() override {
        AppStartTest::TearDown();
        qunsetenv("CRATELOOM_LAYOUT");
        qunsetenv("CRATELOOM_LAYOUT_SIZE");
    }
};

TEST_P(AppStartLayoutTest, TheOverrideChoosesTheRootAndTheWindowsSize) {
    const LayoutCase& c = GetParam();
    storePreferences("en", c.firstLaunch);
    open(c.firstPage);
    if (HasFatalFailure()) return;
    drainEvents();
    QStringList compactObjects;
    for (const QObject* object : window->findChildren<QObject*>()) {
        if (object->objectName().startsWith("compact.")) compactObjects << object->objectName();
    }
    if (QString(c.layout).isEmpty()) {
        EXPECT_TRUE(compactObjects.isEmpty()) << compactObjects.join(", ").toStdString();
        return;
    }
    EXPECT_EQ(window->size(), c.window);
    EXPECT_EQ(shown("desktopMainPage"), nullptr);
    EXPECT_EQ(shown("wizardNavigator"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AppStartLayoutTest,
    ::testing::Values(LayoutCase{"desktop", "", "", false, "desktopMainPage", {}},
                      LayoutCase{"desktop_first_launch", "", "", true, "wizardNavigator", {}},
                      LayoutCase{"compact", "compact", "", false, "compact.mobileScreen", {390, 844}},
                      LayoutCase{"compact_first_launch", "compact", "", true, "compact.consent",
                                 {390, 844}},
                      LayoutCase{"compact_780x1688", "compact", "780x1688", false, "compact.mobileScreen",
                                 {780, 1688}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The sort selector's label on the compact page `page` (390 wide, a unit a pixel): inset 16 in its
// box, which stands 16 in from the page's edge, as the desktop pages inset theirs.
void expectSortInset(QWidget* window, const QString& page) {
    QWidget* shownPage = nullptr;
    for (auto* candidate : window->findChildren<QWidget*>(page)) {
        if (candidate->isVisible()) shownPage = candidate;
    }
    ASSERT_NE(shownPage, nullptr) << page.toStdString();
    QWidget* sort = nullptr;
    for (auto* candidate : shownPage->findChildren<QWidget*>(page + ".sort")) {
        if (candidate->isVisible()) sort = candidate;
    }
    ASSERT_NE(sort, nullptr) << page.toStdString();
    EXPECT_EQ(sort->mapTo(shownPage, QPoint()).x(), 16 + 16) << page.toStdString();
}

// The compact shell's favourites and install queue tabs as the program starts them under the
// override: the catalogue the start loads, a favourite and a queued style marked as the bars
// mark them, each listed on its page; a row tap brings the style's contents bar.
TEST_F(AppStartTest, TheCompactFavouritesAndQueuePagesListTheMarkedStyles) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The home page's search field shows the bar through it under the window's style sheet.
    QWidget* field = shown("compact.home.search");
    ASSERT_NE(field, nullptr);
    const QImage bar = field->parentWidget()->grab().toImage();
    const QPoint inField = field->geometry().topRight() + QPoint(-4, field->height() / 2);
    const QPoint aboveField = field->geometry().topRight() + QPoint(-4, -2);
    EXPECT_LT(std::abs(qGray(bar.pixel(inField * bar.devicePixelRatio())) -
                       qGray(bar.pixel(aboveField * bar.devicePixelRatio()))),
              40);
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setFavorite("S101", true);
    styles->setInstallQueue("S103", true);
    drainEvents();
    struct Case {
        const char* tab;
        const char* page;
        const char* listed;
    };
    for (const Case& c : {Case{"compact.shell.tab.favorites", "compact.favorites", "Big Band Swing"},
                          Case{"compact.shell.tab.installQueue", "compact.installQueue", "Samba Street"}}) {
        SCOPED_TRACE(c.page);
        click(c.tab);
        ASSERT_NE(shown(c.page), nullptr);
        auto* list = shown<QListView>(QString(c.page) + ".list.style");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), c.listed);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 40, row.center().y()));
        drainEvents();
        QWidget* bar = shown(QString(c.page) + ".bar.style");
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->findChild<QWidget*>("compact.contentsBar"), nullptr);
        expectSortInset(window.get(), c.page);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(),
                                                           QString("app_start_") + c.page));
    }
    // And on the search result page.
    click("compact.shell.tab.home");
    auto* search = shown<QLineEdit>("compact.home.search");
    ASSERT_NE(search, nullptr);
    search->setText("samba");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown("compact.searchResult") != nullptr; }, std::chrono::seconds(20)));
    drainEvents();
    expectSortInset(window.get(), "compact.searchResult");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact.searchResult"));
}

// The compact shell as the program starts it under the override after an earlier run: its
// start-up binds the connecting service and reconnects the stored keyboard, the simulator, which
// the keyboard button then shows connected.
TEST_F(AppStartTest, UnderTheCompactLayoutTheStoredKeyboardConnects) {
    storePreferences("en");
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(20)));
    const auto connected = *container.read(services::connectedInstrumentProvider);
    EXPECT_EQ(connected.instrument, app::model::Instruments::qt52);
    EXPECT_EQ(connected.serialNumber, "A100");
    // The connecting dialog shows over the shell while the lists load, then goes.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(shown("popup.alert"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_connected"));
}

// Scrolls `bar` the least that shows [low, high] in a page of `page`, if a person could: the bar
// is shown.
void scrollToShow(QScrollBar* bar, int low, int high, int page) {
    if (!bar->isVisible()) return;
    if (low < bar->value()) {
        bar->setValue(low);
    } else if (high > bar->value() + page) {
        bar->setValue(high - page);
    }
}

// The part of `widget` the window shows once every scroll area around it has been scrolled to
// it with its bars, in the widget's own coordinates.
QRect reachedPart(QWidget* widget) {
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(outer);
        if (!area || !area->widget()) continue;
        const QRect box(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
        const QSize page = area->viewport()->size();
        scrollToShow(area->horizontalScrollBar(), box.left(), box.right() + 1, page.width());
        scrollToShow(area->verticalScrollBar(), box.top(), box.bottom() + 1, page.height());
    }
    QRect shown = widget->rect();
    for (QWidget* inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        shown = shown.translated(inner->pos()) & inner->parentWidget()->rect();
    }
    return shown.translated(-widget->mapTo(widget->window(), QPoint(0, 0)));
}

std::string box(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Whether a widget lies in a list's rows, which the list scrolls itself.
bool inItemView(const QWidget* widget) {
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(outer)) return true;
    }
    return false;
}

int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return count;
}

// The heading bar's title stands level with the link beside it, in both layouts.
TEST_F(AppStartTest, TheHeadingBarsTitleStandsLevelWithItsLink) {
    struct Case {
        const char* name;
        bool compact;
        const char* link;
    };
    for (const Case& c : {Case{"desktop", false, "interests.keyboardList"}, Case{"compact", true, "compact.home.keyboardList"}}) {
        SCOPED_TRACE(c.name);
        if (window) TearDown();  // the first program ends
        if (c.compact) {
            openCompactShell();
        } else {
            storePreferences("en");
            open("desktopMainPage");
        }
        if (HasFatalFailure()) return;
        QWidget* link = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (link = shown(c.link)) != nullptr; }, std::chrono::seconds(10)));
        drainEvents();
        QWidget* bar = link->parentWidget();
        QWidget* title = bar->findChild<QWidget*>("headline.title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->mapTo(bar, title->rect().center()).y(), link->mapTo(bar, link->rect().center()).y());
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_headline_") + c.name));
    }
}

// The home page's panels: their section titles stand 16 in from their bar's left edge and in its
// middle, as the page's other headings; in edit mode each keyboard's round delete button shows
// whole; the recommendation result's card has the style's name over it, as the home page's has.
TEST_F(AppStartTest, PanelHeadingsDeleteButtonsAndTheResultCardsTitleShowWhole) {
    storePreferences("en");
    start();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    const auto titlesIn = [&](const QString& panelName) {
        QStringList titles;
        QWidget* panel = shown(panelName);
        if (!panel) return titles;
        for (auto* title : panel->findChildren<app::widgets::PaletteText*>("headline.title")) {
            if (!title->isVisible()) continue;
            QWidget* bar = title->parentWidget();
            while (bar && bar->objectName() != "headline") bar = bar->parentWidget();
            if (!bar) continue;
            titles << title->text();
            const QRect box(title->mapTo(bar, QPoint()), title->size());
            EXPECT_EQ(box.left(), 16) << title->text().toStdString();
            EXPECT_NEAR(QRectF(box).center().y(), bar->height() / 2.0, 1.0) << title->text().toStdString();
        }
        return titles;
    };
    ASSERT_TRUE(container.read(services::myKeyboardInterestsProvider));
    EXPECT_EQ(titlesIn("interests"), (QStringList{"MY KEYBOARD", "CATEGORIES OF INTEREST", "AREAS OF INTEREST"}));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_interests_headings"));
    click("home.advanced");
    const QStringList advanced = titlesIn("advanced.typePanel");
    for (const char* title : {"AREAS", "CATEGORIES", "TAGS"}) EXPECT_TRUE(advanced.contains(title)) << title;
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_advanced_headings"));

    // A recommended style tapped on the result page shows its card under its name.
    container.notifier(services::harmletedListProvider)->update(container.read(services::allStyleListProvider));
    container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::recommendedStyleResult);
    drainEvents();
    auto* results = shown<QListView>("recommendedStyleResult.list");
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(1, 0)).center());
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return shown("recommendedStyleResult.card") != nullptr; }));
    const QString name = QString::fromStdString(container.read(services::selectedStyleProvider)->name());
    EXPECT_EQ(name, QString::fromStdString(container.read(services::allStyleListProvider).at(1)->name()));
    auto* info = shown<app::desktop::DesktopDetailWidget>("recommendedStyleResult.info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->panelTitle(), std::optional(name));
    EXPECT_TRUE(app::services::testing::paintedTexts(info).contains(name));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_recommend_result_card"));

    for (const QSize size : {QSize(1060, 780), QSize(600, 600)}) {
        window->resize(size);
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
        drainEvents();
        if (shown("myKeyboards.edit")) click("myKeyboards.edit");
        QWidget* trash = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (trash = shown("trashButton")) != nullptr; }));
        drainEvents();
        EXPECT_EQ(trash->visibleRegion().boundingRect(), trash->rect()) << size.width() << "x" << size.height();
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QStringLiteral("app_start_keyboards_edit_%1").arg(size.width())));
    }
}

// The window where the user left it, frame and content alike, start after start.
TEST_F(AppStartTest, AfterEachRestartTheWindowComesBackWhereItWasLeft) {
    storePreferences("en");
    const QRect left(160, 90, 900, 700);  // the frame's corner, the content's size
    QRect frame, content;
    for (int run = 1; run <= 3; ++run) {
        // The program ends: what it stored reaches the file as the window goes.
        if (run > 1) TearDown();
        open("desktopMainPage");
        if (HasFatalFailure()) return;
        drainEvents();
        if (run == 1) {
            window->move(left.topLeft());
            window->resize(left.size());
            drainEvents();
        } else {
            EXPECT_EQ(window->frameGeometry(), frame) << run;
            EXPECT_EQ(window->geometry(), content) << run;
        }
        EXPECT_EQ(QRect(window->pos(), window->size()), left) << run;
        frame = window->frameGeometry();
        content = window->geometry();
    }
}

// Settings that cannot be kept are said at the start, and the stored keyboard's reconnection
// that follows puts its connecting veil beneath that alert: it can still be read and closed.
TEST_F(AppStartTest, TheSettingsAlertStaysAboveTheConnectingVeil) {
    storePreferences("en");
    const QString path = preferencesPath();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    struct Writable {
        QString path;
        ~Writable() { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }
    } writableAgain{path};
    open("desktopMainPage");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") != nullptr; }, std::chrono::seconds(20)));
    const auto layers = app::widgets::openDialogLayers(window.get());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers.front()->objectName(), "dialog.connecting");
    EXPECT_EQ(layers.back()->objectName(), "dialog.alert");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_settings_alert_over_veil"));
    click("popup.close");
    EXPECT_EQ(shown("dialog.alert"), nullptr);
    EXPECT_NE(shown("dialog.connecting"), nullptr) << "the veil holds the page until the keyboard is connected";
    EXPECT_TRUE(waitUntil(
        [&] { return root->container().read(services::connectedInstrumentProvider) && !shown("dialog.connecting"); },
        std::chrono::seconds(20)));
}

TEST_F(AppStartTest, AtTheMinimumWindowEveryControlOfEachPageCanBeReached) {
    storePreferences("en");
    start();
    window->resize(600, 600);
    drainEvents();
    ASSERT_EQ(window->size(), QSize(600, 600));
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The keyboard's check at start shows its dialog over the page for a while, and reads the
    // size of its waves.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; },
                          std::chrono::seconds(20)));
    // A keyboard nearly full gives the longest memory texts.
    container.notifier(services::installedWaveSizeProvider)->set(std::int64_t{2000} * 1024 * 1024);

    const auto openDetail = [this] { openFirstStyleDetail(); };
    const auto menuPane = [this](QString row) { return [this, row] { click("menuRow." + row); }; };
    // Each page, or pane of the menu, with what it must show beyond its buttons and fields.
    struct Case {
        QString picture;
        DrovikAppMenu page;
        std::vector<QString> named;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"home", DrovikAppMenu::home, {"home.tabs", "home.sort", "home.tab.0.list", "detail"},
         openDetail},
        {"home_advanced", DrovikAppMenu::home, {"home.tabs", "detail"},
         [&] {
             openDetail();
             click("home.advanced");
         }},
        {"favorite", DrovikAppMenu::favorite, {}, {}},
        {"installQueue", DrovikAppMenu::installQueue, {}, {}},
        {"history", DrovikAppMenu::history, {}, {}},
        {"menu", DrovikAppMenu::menu,
         {"menuRow.introduction", "menuRow.manual", "menuRow.categoriesOfInterest",
          "menuRow.areaOfInterest", "menuRow.country", "menuRow.language", "menuRow.colorMode",
          "menuRow.enterDemoMode", "menuRow.userLicense", "menuRow.privacy",
          "menuRow.openSourceLicense", "menuRow.appVersion", "menuRow.firmVersion"},
         {}},
        {"menu_introduction", DrovikAppMenu::menu, {}, menuPane("introduction")},
        {"menu_categoriesOfInterest", DrovikAppMenu::menu, {}, menuPane("categoriesOfInterest")},
        {"menu_areaOfInterest", DrovikAppMenu::menu, {}, menuPane("areaOfInterest")},
        {"menu_country", DrovikAppMenu::menu, {}, menuPane("country")},
        {"menu_language", DrovikAppMenu::menu, {}, menuPane("language")},
        {"menu_colorMode", DrovikAppMenu::menu, {}, menuPane("colorMode")},
        {"menu_privacy", DrovikAppMenu::menu, {}, menuPane("privacy")},
        {"menu_openSourceLicense", DrovikAppMenu::menu, {}, menuPane("openSourceLicense")},
        {"myKeyboard", DrovikAppMenu::myKeyboard, {}, {}},
        {"recommendedStyle", DrovikAppMenu::recommendedStyle, {}, {}},
        {"recommendedStyleLocalMusic", DrovikAppMenu::recommendedStyleLocalMusic, {}, {}},
        {"recommendedStyleResult", DrovikAppMenu::recommendedStyleResult, {}, {}},
        {"expansionDrive", DrovikAppMenu::expansionDrive, {}, {}},
    };
    for (const Case& c : cases) {
        const QString pageName = app::desktop::pageObjectName(c.page);
        SCOPED_TRACE(c.picture.toStdString());
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(c.page);
        drainEvents();
        if (c.prepare) c.prepare();
        QWidget* page = shown(pageName);
        ASSERT_NE(page, nullptr);
        std::vector<QWidget*> controls;
        for (QWidget* bar : {shown("desktopTopBar"), page}) {
            for (QWidget* child : bar->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(child) ||
                                     qobject_cast<QLineEdit*>(child);
                if (control && child->isVisible() && !inItemView(child)) controls.push_back(child);
            }
        }
        for (const QString& name : c.named) {
            QWidget* named = shown(name);
            EXPECT_NE(named, nullptr) << name.toStdString();
            if (named) controls.push_back(named);
        }
        for (QWidget* control : controls) {
            EXPECT_EQ(box(reachedPart(control)), box(control->rect()))
                << control->objectName().toStdString() << " " << control->metaObject()->className();
        }
        // The drive's texts are whole in their lines.
        for (const char* name : {"topBar.drive.name", "topBar.drive.model", "topBar.drive.size"}) {
            auto* label = shown<QLabel>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << name << " " << label->text().toStdString();
            EXPECT_EQ(box(reachedPart(label)), box(label->rect())) << name;
        }
        // No area of the page is left in the widget palette's light grey, which is none of the
        // colour mode's colours (the program starts in the dark mode); a few edge pixels may
        // blend to it.
        // What the window shows of it: a page's own grab fills what it leaves to its parents.
        const QRect seen = page->visibleRegion().boundingRect();
        const QImage picture =
            window->grab(QRect(page->mapTo(window.get(), seen.topLeft()), seen.size())).toImage();
        EXPECT_LT(pixelsOf(picture, page->palette().color(QPalette::Window)),
                  picture.width() * picture.height() / 100);
        // The picture shows the page as it opens, once what it loads has come, each area back
        // at its start.
        waitUntil([&] {
            const auto widgets = window->findChildren<QWidget*>();
            return std::none_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
                return dynamic_cast<const app::widgets::Spinner*>(widget) && widget->isVisible();
            });
        }, std::chrono::seconds(3));
        for (auto* area : window->findChildren<QScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), "app_start_minimum_window_" + c.picture));
    }
}

// Compact menu tab: the menu page, its demo switch, the language and licences pages.
TEST_F(AppStartTest, TheCompactMenuTabShowsTheMenuPageWhoseDemoSwitchDisablesTheKeyboardTabs) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.shell.tab.menu");
    ASSERT_NE(shown("compact.menu"), nullptr);
    for (const char* row : {"compact.menu.row.introduction", "compact.menu.row.language",
                            "compact.menu.row.openSourceLicense", "compact.menu.row.appVersion"}) {
        EXPECT_NE(shown(row), nullptr) << row;
    }
    auto* demoSwitch = shown<QAbstractButton>("compact.menu.demoSwitch");
    ASSERT_NE(demoSwitch, nullptr);
    EXPECT_FALSE(demoSwitch->isChecked());

    click("compact.menu.demoSwitch");
    EXPECT_TRUE(demoSwitch->isChecked());
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(20)));
    // The keyboard's tabs do nothing in demo mode: the menu stays.
    for (const char* tab : {"compact.shell.tab.favorites", "compact.shell.tab.installQueue",
                            "compact.shell.tab.history"}) {
        click(tab);
        EXPECT_NE(shown("compact.menu"), nullptr) << tab;
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_menu_demo"));

    click("compact.menu.demoSwitch");
    EXPECT_FALSE(demoSwitch->isChecked());
    EXPECT_TRUE(container.read(services::selectedInstrumentProvider).has_value());
    click("compact.shell.tab.favorites");
    EXPECT_NE(shown("compact.favorites"), nullptr);
}

// FIRMWARE VERSION of the compact menu shows what the keyboard reports after the automatic
// connection at start and again after a second connection from my keyboards, by each road: a
// tap on the keyboard's tile (switch, the automatic connection again) and ADD KEYBOARD's sheet.
class AppStartFirmwareTest : public AppStartTest, public ::testing::WithParamInterface<bool> {
protected:
    QStringList firmwareRow() {
        click("compact.shell.tab.menu");
        QWidget* row = shown("compact.menu.row.firmVersion");
        return row ? app::services::testing::paintedTexts(row) : QStringList{"no row"};
    }
};

TEST_P(AppStartFirmwareTest, TheCompactMenuShowsTheFirmwareAfterEachConnection) {
    const bool bySheet = GetParam();
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return firmwareRow().contains("1.10"); })) << firmwareRow().join("|").toStdString();

    click("compact.shell.tab.home");
    auto* home = shown<app::compact::PageStack>("compact.shell.tabStack.home");
    ASSERT_NE(home, nullptr);
    home->push(app::compact::makeScreen(app::compact::Screen::myKeyboards, container),
               app::compact::RouteKind::slideIn);
    drainEvents();
    // Each road disconnects the keyboard first (its probe) and connects it again.
    bool dropped = false;
    const auto drops = container.listen(services::connectedInstrumentProvider,
                                        [&](const auto& connected) { dropped = dropped || !connected; });
    if (bySheet) {
        click("compact.myKeyboards.addKeyboard");
        click("compact.connection.byUsb");
        click("compact.connection.next");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20)));
        click("compact.connection.row.0");
        click("compact.connection.connect");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.done") != nullptr; }, std::chrono::seconds(20)));
        click("compact.connection.done");
    } else {
        QWidget* tile = shown("compact.myKeyboards.tile.0");
        QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
    }
    ASSERT_TRUE(waitUntil(
        [&] { return dropped && container.read(services::connectedInstrumentProvider) && !shown("dialog.connecting"); },
        std::chrono::seconds(30)));
    home->popToFirst();
    EXPECT_TRUE(waitUntil([&] { return firmwareRow().contains("1.10"); })) << firmwareRow().join("|").toStdString();
    EXPECT_EQ(container.read(services::deviceModelVersionProvider), "1.10");
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartFirmwareTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "addKeyboardSheet" : "tileSwitch");
                         });

// The compact shell, from its recommendation start page on to the songs of the local-music
// page, the music folder holding one song "tune".
class CompactSongsTest : public AppStartTest {
protected:
    QListView* openSongs(int milliseconds) {
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        EXPECT_TRUE(QDir().mkpath(music));
        QFile song(music + "/tune.wav");
        EXPECT_TRUE(song.open(QIODevice::WriteOnly));
        const std::string wav = app::services::testing::wavOf(milliseconds);
        song.write(wav.data(), static_cast<qint64>(wav.size()));
        song.close();
        openCompactShell();
        if (HasFatalFailure()) return nullptr;
        click("compact.home.recommendedStyle");
        EXPECT_NE(shown("compact.recommendationStart"), nullptr);
        click("compact.recommendationStart.music");
        EXPECT_NE(shown("compact.localMusicPage"), nullptr);
        click("compact.localMusicPage.tab.song");
        auto* songs = shown<QListView>("compact.songList");
        EXPECT_NE(songs, nullptr);
        if (songs == nullptr) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return songs->model()->rowCount() == 1; }, std::chrono::seconds(10)));
        return songs;
    }
};

// Compact recommendation start page and local-music page.
TEST_F(CompactSongsTest, TheCompactRecommendationStartPageOpensTheLocalMusicSongs) {
    auto* songs = openSongs(300);
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->model()->index(0, 0).data().toString(), "tune");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_local_music_songs"));
}

// A song too short for one example is analysed against the content server's model and database
// and gives no styles: the analysis dialog ends without its success mark and the result page
// says why, in both layouts (the desktop's song is a picked file).
TEST_F(CompactSongsTest, ASongTooShortToAnalyseIsSaidSoOnTheResultPage) {
    auto* songs = openSongs(500);
    ASSERT_NE(songs, nullptr);
    QTest::mouseClick(songs->viewport(), Qt::LeftButton, {}, songs->visualRect(songs->model()->index(0, 0)).center());
    expectAFailedAnalysis("compact.recommendationResult.message");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_recommendation_too_short"));
}

TEST_F(AppStartTest, ASongTooShortToAnalyseEndsTheDesktopAnalysisWithoutTheSuccessMark) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("short.wav").toStdString();
    QFile song(QString::fromStdString(path));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(QByteArray::fromStdString(services::testing::wavOf(500)));
    song.close();
    app::desktop::setAudioFilePicker(
        [path](QWidget*) -> services::Task<std::optional<std::string>> { co_return path; });
    const auto restore = qScopeGuard([] { app::desktop::setAudioFilePicker(nullptr); });
    storePreferences("en");
    start();
    click("home.recommendedStyle");
    click("recommendedStyle.audioFiles");
    expectAFailedAnalysis("recommendedStyleResult.message");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_recommendation_too_short"));
}

// PRIVACY POLICY, in both layouts and on the compact consent page: under the settings
// scripts/run gives it opens the local server's stand-in page; with no address set it says so,
// as MANUAL does, and logs no "Could not launch ".
struct PrivacyCase {
    const char* name;
    bool compact;
    bool firstLaunch;  // the consent page, else the shell's menu
    std::vector<QString> taps;
    bool addressSet;
};
void PrintTo(const PrivacyCase& c, std::ostream* out) { *out << c.name; }

class AppStartPrivacyTest : public AppStartTest, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(AppStartPrivacyTest, ThePrivacyLinkOpensTheServersPageOrSaysThatNoAddressIsSet) {
    const PrivacyCase& c = GetParam();
    if (!c.addressSet) qunsetenv("CRATELOOM_PRIVACY_POLICY_URL");
    std::vector<QUrl> opened;
    app::desktop::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const auto restore = qScopeGuard([] { app::desktop::setUrlOpener(nullptr); });
    if (c.firstLaunch) {
        storePreferences("en", true);
        openCompact("compact.consent");
    } else if (c.compact) {
        openCompactShell();
    } else {
        storePreferences("en");
        start();
    }
    if (HasFatalFailure()) return;
    QStringList logged;
    const LoggedMessages logging(logged);
    for (const QString& tap : c.taps) click(tap);
    if (c.addressSet) {
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(peers.origin + "/media/privacy.html")});
        EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(1)));
    } else {
        EXPECT_TRUE(opened.empty());
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }));
        EXPECT_EQ(dynamic_cast<const app::widgets::ParagraphText*>(shown("popup.message"))->text(),
                  "NO WEB ADDRESS IS SET FOR THIS PAGE.");
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_privacy_not_set_") + c.name));
    }
    EXPECT_TRUE(logged.filter("Could not launch").isEmpty()) << logged.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AppStartPrivacyTest,
    ::testing::ValuesIn(std::vector<PrivacyCase>{
        {"DesktopMenu", false, false, {"topBar.menu.menu", "menuRow.privacy", "privacyPolicyButton"}, true},
        {"DesktopMenuNoAddress", false, false, {"topBar.menu.menu", "menuRow.privacy", "privacyPolicyButton"}, false},
        {"CompactMenu", true, false, {"compact.shell.tab.menu", "compact.menu.row.privacy", "compact.privacy.link"}, true},
        {"CompactMenuNoAddress", true, false, {"compact.shell.tab.menu", "compact.menu.row.privacy", "compact.privacy.link"}, false},
        {"ConsentPage", true, true, {"compact.consent.privacyLink"}, true},
        {"ConsentPageNoAddress", true, true, {"compact.consent.privacyLink"}, false},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A highlighted row and the detail card beside it show the same item. The style picked on HOME
// is lit beside its card; after each of these roads its card has gone and so has the highlight,
// and a tap on a row lights it and shows its card again.
enum class HighlightRoad { tabChange, failedSearch, installQueue, recommendation };
struct HighlightCase {
    const char* name;
    HighlightRoad road;
};
void PrintTo(const HighlightCase& c, std::ostream* out) { *out << c.name; }

class AppStartHighlightTest : public AppStartServerAwayTest, public ::testing::WithParamInterface<HighlightCase> {
protected:
    // The product ids of the highlighted rows of the lists shown.
    std::vector<std::string> litRows() const {
        std::vector<std::string> ids;
        for (auto* list : shownOf<app::desktop::ContentListView>()) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data(app::widgets::ListCellDelegate::SelectedRole).toBool()) {
                    ids.push_back(index.data(app::desktop::ContentListModel::ContentIdRole).toString().toStdString());
                }
            }
        }
        return ids;
    }
    bool cardShown() const { return !shownOf<app::widgets::ContentCard>().empty(); }
    app::desktop::ContentListView* shownList() const {
        for (auto* list : shownOf<app::desktop::ContentListView>()) {
            if (list->model()->rowCount() > 0) return list;
        }
        return nullptr;
    }
    void clickTab(int tab) {
        auto* tabs = shown("home.tabs");
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * tab + 1) / 8, tabs->height() / 2));
        drainEvents();
    }
    // The style's preview, which the server's recommendation ranks first for it, as a picked file.
    std::string previewFile(const std::string& styleId) {
        const auto style = root->container().notifier(services::allStyleListProvider)->getData(styleId);
        EXPECT_NE(style, nullptr);
        if (!style) return {};
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(style->metadata.previewC))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QString path = songs.filePath("preview.wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
        reply->deleteLater();
        return path.toStdString();
    }
    QTemporaryDir songs;
};

TEST_P(AppStartHighlightTest, AHighlightedRowStandsBesideItsOwnCardOrNoneIsLit) {
    startWithCatalogue(false, "en");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::styleSearchListProvider).empty(); }));
    openFirstStyleDetail();
    const std::string picked = container.read(services::selectedStyleProvider)->id();
    ASSERT_EQ(litRows(), std::vector<std::string>{picked});
    ASSERT_TRUE(cardShown());

    switch (GetParam().road) {
        case HighlightRoad::tabChange:
            clickTab(1);
            clickTab(0);
            break;
        case HighlightRoad::failedSearch:
            peers.stopServer();
            search("waltz");
            EXPECT_EQ(alertMessage(), english.notConnectInternet());
            closeAlert();
            break;
        case HighlightRoad::installQueue:
            click("contentCard.queue");
            ASSERT_TRUE(container.notifier(services::allStyleListProvider)->getData(picked)->inInstallQueue);
            click("topBar.menu.installQueue");
            break;
        case HighlightRoad::recommendation: {
            const std::string song = previewFile(picked);
            app::desktop::setAudioFilePicker(
                [song](QWidget*) -> services::Task<std::optional<std::string>> { co_return song; });
            click("home.recommendedStyle");
            click("recommendedStyle.audioFiles");
            app::desktop::setAudioFilePicker(nullptr);
            ASSERT_TRUE(waitUntil([&] { return shown("recommendedStyleResult.list") != nullptr; },
                                  std::chrono::seconds(60)));
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.recommendedStyleAnalyze") == nullptr; }));
            ASSERT_FALSE(container.read(services::harmletedListProvider).empty());
            EXPECT_EQ(container.read(services::harmletedListProvider).front()->id(), picked);
            break;
        }
    }
    drainEvents();
    auto* list = shownList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(litRows().empty()) << litRows().front();
    EXPECT_FALSE(cardShown());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_highlight_") + GetParam().name));

    // A tap on the first row lights it beside its card.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    const std::string tapped =
        list->model()->index(0, 0).data(app::desktop::ContentListModel::ContentIdRole).toString().toStdString();
    EXPECT_EQ(litRows(), std::vector<std::string>{tapped});
    EXPECT_TRUE(waitUntil([&] { return cardShown(); }));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_highlight_") + GetParam().name + "_tapped"));
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartHighlightTest,
                         ::testing::Values(HighlightCase{"TabChange", HighlightRoad::tabChange},
                                           HighlightCase{"FailedSearch", HighlightRoad::failedSearch},
                                           HighlightCase{"InstallQueue", HighlightRoad::installQueue},
                                           HighlightCase{"Recommendation", HighlightRoad::recommendation}),
                         [](const auto& info) { return std::string(info.param.name); });

// The four-tab rows at the frame's width: a tab the row's edge cuts fades out towards it, so the
// row shows that it scrolls on.
TEST_F(AppStartTest, TheCompactFourTabRowsFadeTheTabTheirEdgeCuts) {
    openCompactShell();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* row;
        const char* lastTab;
    };
    const Case cases[] = {
        {"favorites", [&] { click("compact.shell.tab.favorites"); }, "compact.favorites.tabs", "compact.favorites.tab.song"},
        {"localMusic",
         [&] {
             click("compact.shell.tab.home");
             click("compact.home.recommendedStyle");
             click("compact.recommendationStart.music");
         },
         "compact.localMusicPage.tabs", "compact.localMusicPage.tab.genre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        auto* row = shown<QScrollArea>(c.row);
        ASSERT_NE(row, nullptr);
        QWidget* last = shown(c.lastTab);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_compact_tabs_") + c.name));
        const QRect inView(last->mapTo(row->viewport(), QPoint()), last->size());
        ASSERT_GT(inView.right(), row->viewport()->width()) << "the row cuts its last tab";
        ASSERT_LT(inView.left(), row->viewport()->width() - 24);
        // On the bar as it shows: the tab's ink fades into the bar at the edge and shows before it.
        const QImage image = window->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QPoint origin = row->viewport()->mapTo(window.get(), QPoint());
        const QRgb bar = image.pixel(qRound(origin.x() * ratio), qRound((origin.y() + 1) * ratio));
        const auto strongestInk = [&](int fromX, int toX) {
            int strongest = 0;
            for (int x = qRound((origin.x() + fromX) * ratio); x < qRound((origin.x() + toX) * ratio); ++x) {
                for (int y = qRound(origin.y() * ratio); y < qRound((origin.y() + row->height()) * ratio); ++y) {
                    const QRgb at = image.pixel(x, y);
                    strongest = std::max({strongest, std::abs(qRed(at) - qRed(bar)), std::abs(qGreen(at) - qGreen(bar)),
                                          std::abs(qBlue(at) - qBlue(bar))});
                }
            }
            return strongest;
        };
        const int edge = row->viewport()->width();
        EXPECT_LT(strongestInk(edge - 3, edge), 12);
        EXPECT_GT(strongestInk(inView.left(), edge - 32), 60);
    }
}

// The notifications list, at its first opening from the home page's bell, as wide as the window.
TEST_F(AppStartTest, TheCompactNotificationsListFitsTheWindowAtItsFirstOpening) {
    openCompactShell();
    if (HasFatalFailure()) return;
    click("compact.home.bell");
    QListView* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = shown<QListView>("articles.list");
        return list && list->model()->rowCount() > 0;
    }, std::chrono::seconds(10)));
    drainEvents();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_notifications"));
    EXPECT_EQ(list->mapTo(window.get(), QPoint()).x(), 0);
    EXPECT_EQ(list->width(), window->width());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).width(), list->viewport()->width()) << row;
    }
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// A tap near the left edge of a slide-in page reaches its back chevron: only a drag from there
// is the back swipe.
TEST_F(AppStartTest, ATapAtTheLeftEdgeOfTheMusicSongPageReachesItsBackChevron) {
    ASSERT_FALSE(app::services::testing::writeTaggedSong(
                     QStandardPaths::writableLocation(QStandardPaths::MusicLocation), "tune.wav",
                     {"Tune", "The Band", "First", "Jazz", std::nullopt})
                     .isEmpty());
    openCompactShell();
    if (HasFatalFailure()) return;
    click("compact.home.recommendedStyle");
    click("compact.recommendationStart.music");
    click("compact.localMusicPage.tab.artist");
    QListView* artists = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        artists = shown<QListView>("compact.localMusic.artistList.list");
        return artists && artists->model()->rowCount() == 1;
    }, std::chrono::seconds(10)));
    QTest::mouseClick(artists->viewport(), Qt::LeftButton, {},
                      artists->visualRect(artists->model()->index(0, 0)).center());
    drainEvents();
    QWidget* back = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (back = shown("compact.localMusic.artistSongs.bar.back")) != nullptr; }));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_artist_songs"));
    // Tapped on the window, where the press meets whatever lies at that point.
    const QPoint at(10, back->mapTo(window.get(), back->rect().center()).y());
    ASSERT_LT(back->mapTo(window.get(), QPoint()).x(), at.x());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(waitUntil([&] { return shown("compact.localMusic.artistSongs") == nullptr; }));
    EXPECT_NE(shown("compact.localMusicPage"), nullptr);
}

// The compact settings pages: the colour mode page on the menu tab's stack of the shell.
TEST_F(AppStartTest, TheCompactColourModePageStoresTheModeAndRepaintsTheShell) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.shell.tab.menu");
    auto* stack = shown<app::compact::PageStack>("compact.shell.tabStack.menu");
    ASSERT_NE(stack, nullptr);
    stack->push(app::compact::makeScreen(app::compact::Screen::colourMode, container),
                app::compact::RouteKind::slideIn);
    // Nothing stored: dark, once read.
    ASSERT_TRUE(waitUntil([&] {
        auto* dark = shown<app::widgets::CustomRadioButton>("radioButton.1");
        return dark && dark->groupValue() == 1;
    }));
    QWidget* page = shown("compact.colourMode");
    ASSERT_NE(page, nullptr);
    const auto pageColour = [&] { return page->grab().toImage().pixelColor(5, page->height() - 5); };
    const QColor dark = pageColour();
    EXPECT_EQ(dark, app::widgets::drovikColors().mainBackgroundColor());

    click("radioButton.2");
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::int64_t>(
                  services::preference_keys::selectedAppearance),
              1);
    EXPECT_EQ(app::widgets::drovikColors().brightness(), services::Brightness::light);
    EXPECT_NE(pageColour(), dark);
    EXPECT_EQ(pageColour(), app::widgets::drovikColors().mainBackgroundColor());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_colour_mode_light"));

    click("radioButton.1");
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::int64_t>(
                  services::preference_keys::selectedAppearance),
              0);
    EXPECT_EQ(pageColour(), dark);
    // The chevron closes the page; the menu tab shows its first page again.
    QTest::mouseClick(page->findChild<QWidget*>("compact.appBar.back"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(shown("compact.colourMode"), nullptr);
    EXPECT_EQ(stack->depth(), 1u);
}

// The pixels of `widget`, as the window shows it, whose colour is far from `ground` in one of
// its channels at least: what is drawn on it that a person can tell apart from it.
int inkPixels(QWidget* widget, QColor ground) {
    const QImage image = widget->window()->grab(QRect(widget->mapTo(widget->window(), QPoint(0, 0)),
                                                      widget->size()))
                             .toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += std::max({std::abs(qRed(pixel) - ground.red()), std::abs(qGreen(pixel) - ground.green()),
                               std::abs(qBlue(pixel) - ground.blue())}) > 80;
        }
    }
    return count;
}
// The colour the window shows at `at` of `widget`.
QColor shownColour(QWidget* widget, QPoint at) {
    return widget->window()->grab(QRect(widget->mapTo(widget->window(), at), QSize(1, 1))).toImage().pixelColor(0, 0);
}

// The two name fields, the install name of INSTALL ALL and a keyboard's name in EDIT, in both
// layouts and colour modes: a typed name shows on the field's box.
struct NameFieldCase {
    const char* name;
    bool compact;
    int appearance;
};

class AppStartNameFieldTest : public AppStartTest, public ::testing::WithParamInterface<NameFieldCase> {};

TEST_P(AppStartNameFieldTest, ATypedNameShowsOnTheFieldsBox) {
    const NameFieldCase& c = GetParam();
    startWithCatalogue(c.compact, "en", c.appearance);
    if (HasFatalFailure()) return;
    auto& container = root->container();
    EXPECT_EQ(app::widgets::drovikColors().brightness(),
              c.appearance ? services::Brightness::light : services::Brightness::dark);
    container.notifier(services::allStyleListProvider)->setInstallQueue("S103", true);
    drainEvents();
    const auto checkField = [&](const QString& name, const QString& picture) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        field->selectAll();
        QTest::keyClicks(field, "Gig");
        drainEvents();
        EXPECT_EQ(field->text(), "Gig");
        const QColor box = shownColour(field, QPoint(8, field->height() / 2));
        EXPECT_GT(inkPixels(field, box), 20) << name.toStdString();
        // The box itself stands out from the page around it no more than the mode's box does.
        EXPECT_LT(std::abs(qGray(box.rgb()) -
                           qGray(shownColour(field->parentWidget(), field->geometry().topLeft() +
                                                                          QPoint(-2, field->height() / 2))
                                     .rgb())),
                  40);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_" + picture + "_" + c.name));
    };
    if (c.compact) {
        click("compact.shell.tab.installQueue");
        click("compact.queue.installAll");
    } else {
        click("topBar.menu.installQueue");
        click("installArea.installAll");
    }
    ASSERT_TRUE(waitUntil([&] { return shown("installName.field") != nullptr; }));
    checkField("installName.field", "install_name");
    click("popup.cancel");
    if (c.compact) {
        click("compact.shell.tab.home");
        click("compact.home.keyboardList");
        click("compact.myKeyboards.edit");
    } else {
        click("topBar.menu.home");
        if (!container.read(services::myKeyboardInterestsProvider)) click("home.interests");
        click("interests.keyboardList");
        click("myKeyboards.edit");
    }
    ASSERT_TRUE(waitUntil([&] { return shown("keyboardView.nameField") != nullptr; }));
    checkField("keyboardView.nameField", "keyboard_name");
    // The name is kept with Enter, which ends the edit mode.
    QTest::keyClick(shown("keyboardView.nameField"), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(shown("keyboardView.nameField"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, AppStartNameFieldTest,
                         ::testing::Values(NameFieldCase{"desktop_dark", false, 0},
                                           NameFieldCase{"desktop_light", false, 1},
                                           NameFieldCase{"compact_dark", true, 0},
                                           NameFieldCase{"compact_light", true, 1}),
                         [](const ::testing::TestParamInfo<NameFieldCase>& info) {
                             return std::string(info.param.name);
                         });

// Light mode chosen on the menu: the top bar's keyboard name, model and memory figures show on
// the bar at once, in both modes.
TEST_F(AppStartTest, TheTopBarsDriveFiguresShowOnTheBarAfterAColourModeSwitch) {
    startWithCatalogue(false, "en");
    if (HasFatalFailure()) return;
    click("topBar.menu.menu");
    click("menuRow.colorMode");
    for (const int radio : {2, 1}) {
        click(QStringLiteral("radioButton.%1").arg(radio));
        SCOPED_TRACE(radio);
        const QColor band = app::widgets::drovikColors().appBarBackgroundColor();
        for (const char* name : {"topBar.drive.name", "topBar.drive.model", "topBar.drive.size"}) {
            QWidget* label = shown(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GT(inkPixels(label, band), 20) << name;
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QStringLiteral("app_start_top_bar_mode_%1").arg(radio)));
    }
}

// The compact app bars' keyboard button, with the keyboard connected, shows on the bar in both
// colour modes.
class AppStartKeyboardButtonTest : public AppStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(AppStartKeyboardButtonTest, TheConnectedKeyboardButtonShowsOnTheCompactAppBar) {
    openCompactShell("en", GetParam());
    if (HasFatalFailure()) return;
    click("compact.shell.tab.menu");
    auto* button = shown("compact.keyboardButton");
    ASSERT_NE(button, nullptr);
    const QColor bar = shownColour(button, QPoint(-8, button->height() / 2));
    EXPECT_GT(inkPixels(button, bar), 40);
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QStringLiteral("app_start_compact_keyboard_button_%1").arg(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Looks, AppStartKeyboardButtonTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "light" : "dark");
                         });

// Long translations, in every language and both layouts: the menu rows, the compact tab bar and
// keyboards tools and the detail's queue button are drawn whole, the detail's labels break only
// between words, and the LANGUAGE row names the language in itself.
struct TextsCase {
    const char* language;
    bool compact;
    const char* languageName;
};

class AppStartTextsTest : public AppStartTest, public ::testing::WithParamInterface<TextsCase> {
protected:
    // `text` drawn whole on the shown widget `name`.
    void expectWhole(const QString& name, const QString& text) {
        QWidget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        // Painted also where a scroll area holds it out of view.
        widget->grab();
        EXPECT_EQ(app::widgets::drawnWhole(widget, text), true) << name.toStdString() << " " << text.toStdString();
    }
    // The detail's labels, each line within the label and broken only between words.
    void expectWholeWords() {
        const auto labels = window->findChildren<app::widgets::ParagraphText*>("contentCard.label");
        EXPECT_FALSE(labels.isEmpty());
        for (auto* label : labels) {
            if (!label->isVisible()) continue;
            EXPECT_EQ(label->shownLines().join(' '), label->text());
            for (const QString& line : label->shownLines()) {
                EXPECT_LE(QFontMetricsF(label->shownFont()).horizontalAdvance(line), label->width())
                    << line.toStdString();
            }
        }
    }
};

TEST_P(AppStartTextsTest, EveryTextIsWholeInItsWidget) {
    const TextsCase& c = GetParam();
    using app::l10n::Key;
    startWithCatalogue(c.compact, c.language);
    if (HasFatalFailure()) return;
    const app::l10n::L10n texts = app::widgets::textsOf(root);
    const QString picture = QStringLiteral("app_start_texts_%1_%2").arg(c.compact ? "compact" : "desktop", c.language);
    if (c.compact) {
        const std::pair<const char*, DrovikAppMenu> tabs[] = {
            {"home", DrovikAppMenu::home}, {"favorites", DrovikAppMenu::favorite},
            {"installQueue", DrovikAppMenu::installQueue}, {"history", DrovikAppMenu::history},
            {"menu", DrovikAppMenu::menu}};
        for (const auto& [tab, page] : tabs) {
            expectWhole(QStringLiteral("compact.shell.tab.") + tab, app::widgets::getTitle(page, texts));
        }
        click("compact.shell.tab.menu");
        expectWhole("compact.menu.row.userLicense", texts.userLicense());
        auto* menu = dynamic_cast<app::compact::MenuPage*>(shown("compact.menu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->subtitle(Key::language), QString::fromUtf8(c.languageName));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_menu"));
        click("compact.shell.tab.home");
        click("compact.home.keyboardList");
        expectWhole("compact.myKeyboards.addKeyboard", texts.addKeyboard());
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_keyboards"));
        openCompactFavouriteDetail();
        if (HasFatalFailure()) return;
    } else {
        click("topBar.menu.menu");
        expectWhole("menuRow.userLicense", texts.userLicense());
        auto* side = dynamic_cast<app::desktop::DesktopMenuSideMenu*>(shown("menuSideMenu"));
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->subtitle(Key::language), QString::fromUtf8(c.languageName));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_menu"));
        click("topBar.menu.home");
        openFirstStyleDetail();
        if (HasFatalFailure()) return;
    }
    expectWhole("contentCard.queue", texts.addInstallQueue());
    expectWholeWords();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_detail"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartTextsTest,
    ::testing::ValuesIn([] {
        std::vector<TextsCase> cases;
        const std::pair<const char*, const char*> languages[] = {
            {"en", "ENGLISH"},  {"de", "DEUTSCH"},          {"fr", "FRANÇAIS"},  {"es", "ESPAÑOL"},
            {"zh", "简体中文"}, {"id", "BAHASA INDONESIA"}, {"pt", "PORTUGUÊS"}, {"vi", "TIẾNG VIỆT"}};
        for (const bool compact : {false, true}) {
            for (const auto& [code, name] : languages) cases.push_back({code, compact, name});
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<TextsCase>& info) {
        return std::string(info.param.compact ? "compact_" : "desktop_") + info.param.language;
    });

// Fitted texts in every language at the window sizes a user meets: a text shrinks to no less
// than three quarters of its neighbours' size and is drawn whole (on a second line where it
// needs one), and a shrunk label of the detail card stays on its value's line.
enum class FittedWindow { desktopDefault, desktopMinimum, compact };
struct FittedTextsCase {
    const char* language;
    FittedWindow window;
};

class AppStartFittedTextsTest : public AppStartTest, public ::testing::WithParamInterface<FittedTextsCase> {
protected:
    using Painted = std::vector<app::services::testing::PaintedText>;

    static int largestSize(const Painted& items) {
        int size = 0;
        for (const auto& item : items) size = std::max(size, item.pixelSize);
        return size;
    }
    // `text` painted whole by `widget` (a line broken at a soft hyphen shows a hyphen), and no
    // item of it smaller than three quarters of `neighbourSize`.
    static void expectReadable(QWidget* widget, const QString& text, int neighbourSize) {
        ASSERT_NE(widget, nullptr) << text.toStdString();
        const Painted items = app::services::testing::paintedTextItems(widget);
        const auto bare = [](QString line) {
            return line.remove(QChar::SoftHyphen).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        };
        QString shown;
        int smallest = neighbourSize;
        for (const auto& item : items) {
            shown += item.text;
            smallest = std::min(smallest, item.pixelSize);
        }
        EXPECT_EQ(bare(shown).toStdString(), bare(text).toStdString()) << widget->objectName().toStdString();
        EXPECT_GE(smallest * 4, neighbourSize * 3) << widget->objectName().toStdString() << " "
                                                   << text.toStdString() << ": " << smallest << " px beside "
                                                   << neighbourSize << " px";
    }
    // The detail card's labels beside their values: readable, and a text row's label on its
    // value's baseline.
    void expectCardLabels() {
        const auto labels = window->findChildren<app::widgets::ParagraphText*>("contentCard.label");
        ASSERT_FALSE(labels.isEmpty());
        for (auto* label : labels) {
            if (!label->isVisible()) continue;
            expectReadable(label, label->text(), label->font().pixelSize());
            // The value's first text: a line of text, or the text of the first box.
            QWidget* row = label->parentWidget();
            QWidget* value = row->findChild<QWidget*>("contentCard.value", Qt::FindDirectChildrenOnly);
            ASSERT_NE(value, nullptr) << label->text().toStdString();
            if (QWidget* box = value->findChild<QWidget*>("contentCard.box")) value = box;
            const Painted labelItems = app::services::testing::paintedTextItems(label);
            const Painted valueItems = app::services::testing::paintedTextItems(value);
            if (labelItems.empty() || valueItems.empty()) continue;
            // Their middles level (a box's text may be larger than the label's).
            const auto middle = [row](QWidget* widget, const app::services::testing::PaintedText& item) {
                return widget->mapTo(row, item.baseline.toPoint()).y() - item.pixelSize * 0.35;
            };
            EXPECT_NEAR(middle(label, labelItems.front()), middle(value, valueItems.front()), 1.5)
                << label->text().toStdString();
        }
    }
};

TEST_P(AppStartFittedTextsTest, FittedTextsStayNearTheirNeighboursSizeAndWhole) {
    const FittedTextsCase& c = GetParam();
    const bool compact = c.window == FittedWindow::compact;
    startWithCatalogue(compact, c.language);
    if (HasFatalFailure()) return;
    const app::l10n::L10n texts = app::widgets::textsOf(root);
    if (c.window == FittedWindow::desktopMinimum) {
        window->resize(600, 600);
        drainEvents();
        ASSERT_EQ(window->size(), QSize(600, 600));
    }
    const QString picture = QStringLiteral("app_start_fitted_%1_%2")
                                .arg(compact ? "compact" : c.window == FittedWindow::desktopMinimum ? "desktop600" : "desktop",
                                     c.language);
    if (compact) {
        click("compact.home.keyboardList");
        QWidget* edit = shown("compact.myKeyboards.edit");
        ASSERT_NE(edit, nullptr);
        expectReadable(shown("compact.myKeyboards.addKeyboard"), texts.addKeyboard(),
                       largestSize(app::services::testing::paintedTextItems(edit)));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_keyboards"));
        click("compact.myKeyboards.back");
        openCompactFavouriteDetail();
        if (HasFatalFailure()) return;
    } else {
        int neighbours = 0;
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            neighbours = std::max(neighbours, largestSize(app::services::testing::paintedTextItems(shown(
                                                  QStringLiteral("topBar.menu.") + app::widgets::entry(page).name.data()))));
        }
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            QWidget* button = shown(QStringLiteral("topBar.menu.") + app::widgets::entry(page).name.data());
            ASSERT_NE(button, nullptr);
            expectReadable(button, app::widgets::getTitle(page, texts), neighbours);
        }
        openFirstStyleDetail();
        if (HasFatalFailure()) return;
    }
    expectCardLabels();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_detail"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartFittedTextsTest,
    ::testing::ValuesIn([] {
        std::vector<FittedTextsCase> cases;
        for (const FittedWindow size : {FittedWindow::desktopDefault, FittedWindow::desktopMinimum, FittedWindow::compact}) {
            for (const char* code : {"en", "de", "fr", "es", "zh", "id", "pt", "vi"}) cases.push_back({code, size});
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<FittedTextsCase>& info) {
        const char* window = info.param.window == FittedWindow::compact          ? "compact_"
                             : info.param.window == FittedWindow::desktopMinimum ? "desktop600_"
                                                                                 : "desktop_";
        return std::string(window) + info.param.language;
    });

// The compact consent page, country step, interest steps and setup completed, as a first launch
// under the override starts them: the consent page first, NEXT only with both boxes ticked; the
// steps the introduction and the keyboard step lead to, taken as they push them, through to GO TO
// HOME and the shell alone.
TEST_F(AppStartTest, AFirstCompactLaunchShowsTheConsentPageAndItsStepsLeadToTheShell) {
    namespace compact = app::compact;
    storePreferences("en", true);
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    auto* stack = window->findChild<compact::PageStack*>("compact.rootStack");
    ASSERT_NE(stack, nullptr);
    const auto nameOf = [&](compact::Screen screen) {
        std::unique_ptr<QWidget> made(compact::makeScreen(screen, container));
        return made->objectName();
    };
    const auto onTop = [&](compact::Screen screen) {
        return waitUntil([&] { return stack->top() && stack->top()->objectName() == nameOf(screen); });
    };
    click("compact.consent.licenceBox");
    click("compact.consent.next");
    EXPECT_EQ(stack->depth(), 1u);
    click("compact.consent.privacyBox");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_consent"));
    click("compact.consent.next");
    ASSERT_TRUE(onTop(compact::Screen::introduction));

    // The introduction's button pushes the country step.
    stack->push(compact::makeScreen(compact::Screen::country, container), compact::RouteKind::slideIn);
    drainEvents();
    auto* search = shown<QLineEdit>("compact.country.search");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "ger");
    auto* list = shown<QListView>("compact.country.list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    click("compact.country.next");
    ASSERT_TRUE(onTop(compact::Screen::keyboardStep));
    EXPECT_TRUE(waitUntil([] {
        return services::PreferenceStore::instance()->get<std::string>("selectedCountry") == "GERMANY";
    }));

    // The keyboard step's NEXT pushes the categories step.
    stack->push(compact::makeScreen(compact::Screen::categories, container), compact::RouteKind::slideIn);
    click("compact.categories.chip.Jazz");
    click("compact.categories.chip.Latin");
    EXPECT_EQ(services::PreferenceStore::instance()->get<services::StringList>("selectedCategories"),
              (services::StringList{"Jazz", "Latin"}));
    click("compact.categories.next");
    ASSERT_TRUE(onTop(compact::Screen::regions));
    click("compact.regions.chip.Brazil");
    click("compact.regions.chooseLater");
    ASSERT_TRUE(onTop(compact::Screen::setupCompleted));
    ASSERT_TRUE(waitUntil([&] {
        auto* areas = shown<QLabel>("compact.setupCompleted.areas");
        return areas && areas->text() == "BRAZIL";
    }));
    EXPECT_EQ(shown<QLabel>("compact.setupCompleted.categories")->text(), "JAZZ, LATIN");
    // The stored keyboard of the earlier run decodes: its picture shows.
    EXPECT_NE(shown("compact.setupCompleted.picture"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_setup_completed"));
    click("compact.setupCompleted.goToHome");
    ASSERT_TRUE(waitUntil([&] { return shown("compact.mobileScreen") != nullptr; }));
    EXPECT_EQ(stack->depth(), 1u);
    EXPECT_EQ(stack->top()->objectName(), "compact.mobileScreen");
}

// The compact first launch, part 1: the tutorial, the keyboard step, its first-launch connection
// sheet and the demo-mode notice, walked on the root stack from the step before them.
TEST_F(AppStartTest, TheCompactFirstLaunchLeadsThroughTheTutorialAndTheKeyboardStepIntoDemoMode) {
    using app::compact::makeScreen;
    using app::compact::Screen;
    storePreferences("en", true);
    openCompact("compact.rootStack");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    const auto nameOf = [&](Screen screen) {
        std::unique_ptr<QWidget> made(makeScreen(screen, container));
        return made->objectName();
    };
    auto* stack = dynamic_cast<app::compact::PageStack*>(shown("compact.rootStack"));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->top()->objectName(), nameOf(Screen::consent));
    // The consent step's NEXT leads to the tutorial, whose SKIP leads to the country step.
    stack->push(makeScreen(Screen::introduction, container), app::compact::RouteKind::slideIn);
    drainEvents();
    click("compact.introduction.skip");
    EXPECT_EQ(stack->top()->objectName(), nameOf(Screen::country));
    // The country step leads to the keyboard step, which opens the first-launch sheet.
    stack->push(makeScreen(Screen::keyboardStep, container), app::compact::RouteKind::slideIn);
    ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.skipSetup") != nullptr; }));
    EXPECT_NE(shown("compact.keyboardStep.tile"), nullptr);
    click("compact.connection.skipSetup");
    click("compact.connection.ok");
    EXPECT_EQ(stack->top()->objectName(), nameOf(Screen::categories));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_first_launch"));
}

// The whole compact wizard as a new user meets it under the override, from the consent page to
// the shell, on its two roads: the simulated USB keyboard connected through the keyboard step's
// sheet, or SKIP SETUP into demo mode. Only the shell ends the first launch; the keyboard's tabs
// follow the road.
class AppStartCompactWizardTest : public AppStartTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppStartCompactWizardTest, TheWizardLeadsFromTheConsentPageIntoTheShell) {
    const bool byUsb = GetParam();
    namespace compact = app::compact;
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                             .filePath("preferences.json");
    services::PreferenceStore::closeInstance();
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"first_launch": true, "languageCode": "en"})");
    }
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.consent.licenceBox");
    click("compact.consent.privacyBox");
    click("compact.consent.next");
    click("compact.introduction.skip");
    QLineEdit* search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = shown<QLineEdit>("compact.country.search")) != nullptr; }));
    QTest::keyClicks(search, "japan");
    auto* list = shown<QListView>("compact.country.list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    click("compact.country.next");

    // The keyboard step opens its sheet by itself.
    if (byUsb) {
        click("compact.connection.byUsb");
        click("compact.connection.next");
        // The probe asks each keyboard in real time.
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; },
                              std::chrono::seconds(20)));
        click("compact.connection.row.0");
        click("compact.connection.connect");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.done") != nullptr; },
                              std::chrono::seconds(20)));
        click("compact.connection.done");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.keyboardStep.tile") != nullptr; },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
        click("compact.keyboardStep.next");
    } else {
        click("compact.connection.skipSetup");
        click("compact.connection.ok");
    }
    click("compact.categories.chip.Jazz");
    click("compact.categories.next");
    click("compact.regions.next");
    ASSERT_TRUE(waitUntil([&] { return shown("compact.setupCompleted.goToHome") != nullptr; }));
    EXPECT_EQ(shown("compact.setupCompleted.picture") != nullptr, byUsb);
    click("compact.setupCompleted.goToHome");

    auto* shell = dynamic_cast<compact::MobileScreen*>(shown("compact.mobileScreen"));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(window->findChild<compact::PageStack*>("compact.rootStack")->depth(), 1u);
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    for (int tab = 1; tab <= 3; ++tab) EXPECT_EQ(shell->isTabEnabled(tab), byUsb) << tab;
    EXPECT_EQ(container.read(services::selectedInstrumentProvider).has_value(), byUsb);
    EXPECT_TRUE(waitUntil([] { return services::PreferenceStore::instance()->get<bool>("first_launch") == false; }));
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::string>("selectedCountry"), "JAPAN");
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_compact_wizard_") + (byUsb ? "usb" : "demo")));
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartCompactWizardTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "byUsb" : "demoMode");
                         });

// A change of language reaches every page: those open at the switch and those opened after it,
// in both layouts. Each page's painted texts are held against the English and the chosen
// language's texts: none may be the English text of a key the language has its own text for.
class AppStartLanguageTest : public AppStartTest, public ::testing::WithParamInterface<app::l10n::Language> {
protected:
    void expectNoEnglish(const std::string& where, QWidget* part = nullptr) {
        drainEvents();
        const QStringList left = app::services::testing::englishLeft(
            app::services::testing::paintedTexts(part ? part : window.get()), GetParam());
        EXPECT_TRUE(left.isEmpty()) << where << ": " << left.join(" | ").toStdString();
    }
    QString code() const { return QString::fromUtf8(app::l10n::languageCode(GetParam()).data()); }
    void tapRow(const QString& list, int row) {
        auto* view = shown<QListView>(list);
        ASSERT_NE(view, nullptr) << list.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        drainEvents();
    }
};

// A compact page as an opener pushes it; a tap on it first, and the part of it held against the
// texts (empty: the page as it opens, the whole page).
struct CompactPageCase {
    app::compact::Screen screen;
    QVariantMap args;
    QString tap;
    QString part;
};

const std::vector<CompactPageCase>& compactPageCases() {
    using app::compact::Screen;
    static const std::vector<CompactPageCase> cases = {
        {Screen::menuIntroduction, {}, {}, {}},
        {Screen::language, {}, {}, {}},
        {Screen::recommendationStart, {}, {}, {}},
        {Screen::localMusicPage, {}, {}, {}},
        {Screen::recommendationResult, {{"title", "tune"}, {"displayName", "tune"}}, {}, {}},
        {Screen::advancedSearch, {}, {}, {}},
        {Screen::advancedSearch, {}, "compact.filterPanel.style.settings",
         "compact.filterPanel.style.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 1}}, "compact.filterPanel.voice.settings",
         "compact.filterPanel.voice.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 2}}, "compact.filterPanel.multipad.settings",
         "compact.filterPanel.multipad.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 3}}, "compact.filterPanel.song.settings",
         "compact.filterPanel.song.column"},
        {Screen::myKeyboards, {}, {}, {}},
        {Screen::countrySetting, {}, {}, {}},
        {Screen::colourMode, {}, {}, {}},
        {Screen::categoriesSetting, {}, {}, {}},
        {Screen::regionsSetting, {}, {}, {}},
        {Screen::privacy, {}, {}, {}},
        {Screen::licences, {}, {}, {}},
        {Screen::localMusicNavigator, {}, {}, {}},
    };
    return cases;
}

TEST_P(AppStartLanguageTest, CompactPagesOpenAtTheSwitchAndOpenedAfterItShowTheLanguage) {
    namespace compact = app::compact;
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    const auto name = [](const CompactPageCase& page) {
        return std::string(compact::screenName(page.screen)) + (page.tap.isEmpty() ? "" : " " + page.tap.toStdString());
    };
    // The whole page, scrolled parts included, after its tap.
    const auto check = [&](const CompactPageCase& page, QWidget* shownPage) {
        if (!page.tap.isEmpty()) click(page.tap);
        QWidget* part = page.part.isEmpty() ? shownPage : shownPage->findChild<QWidget*>(page.part);
        ASSERT_NE(part, nullptr) << name(page);
        expectNoEnglish(name(page), part);
    };
    // Opened before the switch: one over the other on the home tab's stack.
    auto* home = shown<compact::PageStack>("compact.shell.tabStack.home");
    ASSERT_NE(home, nullptr);
    std::vector<QPointer<QWidget>> before;
    for (const auto& page : compactPageCases()) {
        before.emplace_back(compact::makeScreen(page.screen, container, page.args));
        home->push(before.back(), compact::RouteKind::slideIn);
        drainEvents();
    }
    click("compact.shell.tab.menu");
    click("compact.menu.row.language");
    tapRow("compact.language.list", app::desktop::languageRow(app::l10n::languageCode(GetParam())));
    click("compact.language.switch");
    ASSERT_EQ(shown("compact.language"), nullptr);
    expectNoEnglish("menu");
    for (const char* tab : {"favorites", "installQueue", "history", "home"}) {
        click(QString("compact.shell.tab.") + tab);
        if (std::string(tab) != "home") expectNoEnglish(tab);
    }
    for (std::size_t i = compactPageCases().size(); i-- > 0;) {
        ASSERT_FALSE(before[i].isNull());
        ASSERT_EQ(home->top(), before[i].data());
        check(compactPageCases()[i], before[i]);
        if (i == 6) {
            EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_switched_" + code() + "_filters"));
        }
        home->pop();
        drainEvents();
    }
    expectNoEnglish("home");
    // Opened after the switch, each on the menu tab's stack.
    click("compact.shell.tab.menu");
    auto* menu = shown<compact::PageStack>("compact.shell.tabStack.menu");
    ASSERT_NE(menu, nullptr);
    for (const auto& page : compactPageCases()) {
        QWidget* made = compact::makeScreen(page.screen, container, page.args);
        menu->push(made, compact::RouteKind::slideIn);
        drainEvents();
        check(page, made);
        if (page.screen == compact::Screen::recommendationStart || page.screen == compact::Screen::menuIntroduction) {
            EXPECT_TRUE(app::services::testing::saveScreenshot(
                window.get(), QString("app_start_compact_opened_") + code() + "_" + made->objectName()));
        }
        menu->pop();
        drainEvents();
    }
}

// The desktop builds its pages at the start and its panels when they open.
TEST_P(AppStartLanguageTest, DesktopPagesAndPanelsOpenedAfterTheSwitchShowTheLanguage) {
    storePreferences("en");
    start();
    if (HasFatalFailure()) return;
    click("topBar.menu.menu");
    click("menuRow.language");
    tapRow("languageList", app::desktop::languageRow(app::l10n::languageCode(GetParam())));
    expectNoEnglish("menu");
    for (const DrovikAppMenu page : app::widgets::allAppMenus) {
        root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(page);
        expectNoEnglish(std::string(app::widgets::entry(page).name));
    }
    root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::home);
    drainEvents();
    openFirstStyleDetail();
    if (HasFatalFailure()) return;
    expectNoEnglish("style detail");
    click("home.advanced");
    expectNoEnglish("advanced search");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_desktop_switched_" + code() + "_advanced"));
}

INSTANTIATE_TEST_SUITE_P(Languages, AppStartLanguageTest,
                         ::testing::Values(app::l10n::Language::de, app::l10n::Language::es,
                                           app::l10n::Language::fr, app::l10n::Language::id,
                                           app::l10n::Language::pt, app::l10n::Language::vi,
                                           app::l10n::Language::zh),
                         [](const ::testing::TestParamInfo<app::l10n::Language>& info) {
                             return std::string(app::l10n::languageCode(info.param));
                         });

// --- the keyboard's roads when something fails ----------------------------------------------

// The program on the local catalogue, its keyboard on a cable of `rate` bytes a second.
class AppStartKeyboardTest : public AppStartTest {
protected:
    explicit AppStartKeyboardTest(const char* rate = "0")
        : AppStartTest(LOCAL_CATALOGUE_PATH, {"--midi-link", QStringLiteral("rate=%1").arg(rate)}) {}

    // The home page's item of that name on the tab (0 style, 1 voice, 2 multi pad, 3 song) opens
    // its detail; its INSTALL NOW is pressed.
    void installNow(const QString& item, int tab = 0) {
        auto& container = root->container();
        ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
        if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
        if (tab != 0) {
            auto* tabs = shown("home.tabs");
            ASSERT_NE(tabs, nullptr);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * tab + 1) / 8, tabs->height() / 2));
        }
        QListView* list = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (list = shown<QListView>(QString("home.tab.%1.list").arg(tab))) != nullptr; }));
        const auto rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, item, 1,
                                               Qt::MatchContains);
        ASSERT_FALSE(rows.isEmpty()) << item.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.first()).center());
        click("contentCard.install");
    }
    // The install that installNow started has ended well; its dialogs are closed.
    void installed() {
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.installed") != nullptr || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(60)));
        ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
        while (QWidget* popup = shown("dialog.installed")) {
            QTest::keyClick(popup, Qt::Key_Escape);
            drainEvents();
        }
        if (shown("instruction.close")) click("instruction.close");
    }
    // USER DRIVE on the kind's tab, its first load done.
    app::widgets::ExpansionDrive* openDrive(app::widgets::ExpansionDriveEnum kind) {
        root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::expansionDrive);
        auto* drive = shown<app::desktop::DesktopExpansionDrivePage>(app::desktop::pageObjectName(DrovikAppMenu::expansionDrive));
        if (!drive) return nullptr;
        QTest::mouseClick(drive->tabBar()->button(static_cast<int>(kind)), Qt::LeftButton);
        if (!waitUntil([&] { return drive->driveView() != nullptr; })) return nullptr;
        auto* view = drive->driveView();
        // Its first load starts on the next turn of the loop.
        drainEvents();
        return waitUntil([&] { return view->lastAction().isDone(); }, std::chrono::seconds(20)) ? view : nullptr;
    }
    static QStringList driveRows(app::widgets::ExpansionDrive* view) {
        QStringList rows;
        auto* list = view->list()->model();
        for (int row = 0; row < list->rowCount(); ++row) rows << list->index(row, 0).data().toString();
        return rows;
    }
    // A tap on the drive row of that name opens its pack; its contents come.
    void openDrivePack(app::widgets::ExpansionDrive* view, const QString& pack, const QStringList& contents) {
        const auto rows = driveRows(view);
        ASSERT_TRUE(rows.contains(pack)) << rows.join(", ").toStdString();
        auto* list = view->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(int(rows.indexOf(pack)), 0)).center());
        ASSERT_TRUE(waitUntil([&] { return view->lastAction().isDone() && driveRows(view) == contents; },
                              std::chrono::seconds(20)))
            << driveRows(view).join(", ").toStdString();
        drainEvents();
    }
    // The open pack's first row deleted through its button and OK.
    void deleteFirstDriveRow(app::widgets::ExpansionDrive* view) {
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->deleteButtonRect(0).center());
        ASSERT_TRUE(waitUntil([&] { return shown("popup.ok") != nullptr; }));
        click("popup.ok");
        ASSERT_TRUE(waitUntil([&] { return view->viewModel().openPackName().empty() && view->lastAction().isDone(); },
                              std::chrono::seconds(20)));
    }
    // The shown alert's message and sub-message, joined by " / ".
    QString shownAlert() const {
        QStringList texts;
        for (const char* part : {"popup.message", "popup.subMessage"}) {
            if (auto* text = shown<app::widgets::ParagraphText>(part)) texts << text->text();
        }
        return texts.join(" / ");
    }

    // KEYBOARD LIST, the page of the user's keyboards.
    void openKeyboardList() {
        root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
        drainEvents();
    }

    bool onDrive(const QString& path) const { return QFileInfo::exists(peers.expansionDrive() + "/" + path); }
};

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

// KEYBOARD LIST > ADD KEYBOARD > BY USB > NEXT probes for keyboards, which lets go of the one
// connected; it is connected again when the probe ends, and stays so when the dialog closes.
TEST_F(AppStartKeyboardTest, ProbingForAnotherKeyboardLeavesTheConnectedOneConnected) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    openKeyboardList();
    click("myKeyboards.addKeyboard");
    click("connection.byUsb");
    click("connection.next");
    ASSERT_TRUE(waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(10)));
    click("connection.close");
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    EXPECT_FALSE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider).has_value(); },
                           std::chrono::seconds(2)));
    const auto connected = container.read(services::connectedInstrumentProvider);
    ASSERT_TRUE(connected.has_value());
    EXPECT_EQ(connected->serialNumber, "A100");
    EXPECT_EQ(connected->connectType, app::model::ConnectType::usb);
}

// The connecting veil holds the window while the probe and the connection run; the found rows,
// the check mark and DONE come once it has gone, never under its spinner.
TEST_F(AppStartKeyboardTest, TheConnectionDialogShowsItsRowsAndCheckMarkOnlyOnceTheVeilHasGone) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    openKeyboardList();
    click("myKeyboards.addKeyboard");
    click("connection.byUsb");
    click("connection.next");
    bool veilSeen = false, underVeil = false, bothSpinnersSeen = false;
    std::vector<QRect> spinnersApart;
    const auto shownAlone = [&](const QString& name) {
        const bool veiled = shown("dialog.connecting") != nullptr;
        const bool isShown = shown(name) != nullptr;
        veilSeen = veilSeen || veiled;
        underVeil = underVeil || (isShown && veiled);
        // The page's own spinner and the veil's stand as one.
        QWidget* own = shown("connection.waiting");
        QWidget* veils = shown("popup.connecting.spinner");
        if (own && veils) {
            if (!bothSpinnersSeen) app::services::testing::saveScreenshot(window.get(), "app_start_connection_one_spinner");
            bothSpinnersSeen = true;
            const QRect ownBox(own->mapTo(window.get(), QPoint()), own->size());
            const QRect veilBox(veils->mapTo(window.get(), QPoint()), veils->size());
            if (ownBox != veilBox) spinnersApart = {ownBox, veilBox};
        }
        return isShown;
    };
    ASSERT_TRUE(waitUntil([&] { return shownAlone("connection.row.0"); }, std::chrono::seconds(30)));
    EXPECT_TRUE(veilSeen);
    EXPECT_FALSE(underVeil) << "a row under the probe's veil";
    click("connection.row.0");
    click("connection.connect");
    veilSeen = false;
    ASSERT_TRUE(waitUntil([&] { return shownAlone("connection.complete"); }, std::chrono::seconds(30)));
    EXPECT_TRUE(veilSeen);
    EXPECT_FALSE(underVeil) << "the check mark under the connection's veil";
    EXPECT_TRUE(bothSpinnersSeen);
    EXPECT_TRUE(spinnersApart.empty()) << "the page's spinner at " << spinnersApart.front().x() << ","
                                       << spinnersApart.front().y() << ", the veil's at " << spinnersApart.back().x()
                                       << "," << spinnersApart.back().y();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_connection_connected"));
    click("connection.done");
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    EXPECT_TRUE(root->container().read(services::connectedInstrumentProvider).has_value());
}

// Compact KEYBOARD LIST > ADD KEYBOARD > BY USB > NEXT: the probe's veil turns its one spinner
// above the sheet, over nothing the user must read.
TEST_F(AppStartTest, OverTheCompactConnectionSheetTheVeilsSpinnerStandsAboveTheSheet) {
    openCompactShell();
    if (HasFatalFailure()) return;
    click("compact.shell.tab.home");
    auto* home = shown<app::compact::PageStack>("compact.shell.tabStack.home");
    ASSERT_NE(home, nullptr);
    home->push(app::compact::makeScreen(app::compact::Screen::myKeyboards, root->container()),
               app::compact::RouteKind::slideIn);
    drainEvents();
    click("compact.myKeyboards.addKeyboard");
    click("compact.connection.byUsb");
    click("compact.connection.next");
    QWidget* spinner = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (spinner = shown("popup.connecting.spinner")) != nullptr; },
                          std::chrono::seconds(20)));
    drainEvents();
    const auto sheet = app::widgets::newestDialogBox(window.get());
    ASSERT_TRUE(sheet.has_value());
    const QRect box(spinner->mapTo(window.get(), QPoint()), spinner->size());
    EXPECT_LT(box.bottom(), sheet->top());
    EXPECT_NEAR(box.center().x(), window->width() / 2, 1);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_sheet_veil"));
    ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20)));
}

// BY Wi-Fi on a computer whose discovery service is not running (as on the test machines, which
// run no Avahi daemon): the page says why no keyboard is listed.
TEST_F(AppStartKeyboardTest, WithoutTheDiscoveryServiceTheWiFiPageSaysWhyItListsNothing) {
    if (!services::netWorkService()->started() && !services::netWorkService()->unavailable()) {
        // Not decided yet: the start's discovery is still starting.
        waitUntil([] { return services::netWorkService()->started() || services::netWorkService()->unavailable(); });
    }
    if (services::netWorkService()->started()) GTEST_SKIP() << "a discovery service runs here";
    for (const bool compact : {false, true}) {
        if (compact) {
            window.reset();
            drainEvents();
            services::setMidiService(nullptr);
            openCompactShell();
        } else {
            storePreferences("en");
            start();
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(services::netWorkService()->unavailable());
        const QString text = app::l10n::L10nEn().networkDiscoveryUnavailable();
        if (!compact) {
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
            openKeyboardList();
            click("myKeyboards.addKeyboard");
            click("connection.byWiFi");
            click("connection.next");
            // The probe's veil turns its spinner off the dialog, never over the message.
            bool covered = false, veiled = false;
            const auto noticeShown = [&] {
                QWidget* notice = shown("connection.discoveryUnavailable");
                QWidget* spinner = shown("popup.connecting.spinner");
                veiled = veiled || (notice && spinner);
                if (notice && spinner) {
                    const QRect spinnerBox(spinner->mapTo(window.get(), QPoint()), spinner->size());
                    const QRect noticeBox(notice->mapTo(window.get(), QPoint()), notice->size());
                    const QRect dialogBox = *app::widgets::newestDialogBox(window.get());
                    covered = covered || spinnerBox.intersects(noticeBox) || spinnerBox.intersects(dialogBox);
                    if (!covered) app::services::testing::saveScreenshot(window.get(), "app_start_wifi_probe_veil");
                }
                return notice != nullptr;
            };
            ASSERT_TRUE(waitUntil(noticeShown, std::chrono::seconds(20)));
            // The page builds its rows again when the probe ends: the notice is read once the veil has gone.
            ASSERT_TRUE(waitUntil([&] { return noticeShown() && shown("dialog.connecting") == nullptr; },
                                  std::chrono::seconds(20)));
            EXPECT_TRUE(veiled);
            EXPECT_FALSE(covered) << "the veil's spinner over the dialog";
            EXPECT_EQ(dynamic_cast<app::widgets::ParagraphText*>(shown("connection.discoveryUnavailable"))->text(), text);
            auto* list = shown<QScrollArea>("connection.list");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "a scroll bar over a list that does not scroll";
        } else {
            auto* shell = dynamic_cast<app::compact::MobileScreen*>(shown("compact.mobileScreen"));
            ASSERT_NE(shell, nullptr);
            auto* page = new app::compact::ConnectionSelectPage(root->container(), app::compact::ConnectionLook::menu,
                                                           app::desktop::ConnectionRoad::wifi);
            page->setParent(shell);
            page->setGeometry(shell->rect());
            page->show();
            ASSERT_TRUE(waitUntil([&] { return !page->notice().isEmpty(); }, std::chrono::seconds(20)));
            EXPECT_EQ(page->notice(), text);
            auto* list = page->findChild<QScrollArea*>("compact.connection.list");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "a scroll bar over a list that does not scroll";
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_wifi_without_discovery_") + (compact ? "compact" : "desktop")));
    }
}

// How many rounds each keyboard road below runs: its faults are races that show in some rounds
// only, so scripts/stress-connection runs many (CRATELOOM_ROAD_ROUNDS); the quick run a few.
int roadRounds() {
    bool set = false;
    const int rounds = qEnvironmentVariableIntValue("CRATELOOM_ROAD_ROUNDS", &set);
    return set && rounds > 0 ? rounds : 2;
}

// The keyboard is lost (its simulator killed, its socket files left behind) and comes back (the
// simulator started again on the same sockets and serial), after each way of connecting it: the
// start's own connection, then a reconnection, or the connection dialog, or the probe for
// another keyboard. Each time it is connected again by itself.
enum class ConnectedBy { start, dialog, probe };

struct LossCase {
    const char* name;
    ConnectedBy way;
};

class AppStartKeyboardLossTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<LossCase> {
protected:
    bool connectedAndSettled() const {
        return root->container().read(services::connectedInstrumentProvider).has_value() &&
               shown("dialog.connecting") == nullptr;
    }
    void connectBy(ConnectedBy way) {
        if (way == ConnectedBy::start) return;
        openKeyboardList();
        click("myKeyboards.addKeyboard");
        click("connection.byUsb");
        click("connection.next");
        ASSERT_TRUE(waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(30)));
        if (way == ConnectedBy::probe) {
            click("connection.close");
        } else {
            click("connection.row.0");
            click("connection.connect");
            ASSERT_TRUE(waitUntil([&] { return shown("connection.complete") != nullptr; }, std::chrono::seconds(30)))
                << shownAlert().toStdString();
            click("connection.done");
        }
        ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
    }
};

TEST_P(AppStartKeyboardLossTest, AKeyboardThatComesBackIsConnectedAgain) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        connectBy(GetParam().way);
        ASSERT_FALSE(HasFatalFailure());
        peers.killSimulator();
        ASSERT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider); },
                              std::chrono::seconds(3)));
        // Away for a while, as a keyboard switched off and on again.
        waitUntil([] { return false; }, std::chrono::milliseconds(1500));
        ASSERT_TRUE(peers.startSimulator());
        ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
        EXPECT_EQ(container.read(services::connectedInstrumentProvider)->serialNumber, "A100");
        EXPECT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_keyboard_back_") +
                                                                         GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Ways, AppStartKeyboardLossTest,
                         ::testing::Values(LossCase{"afterTheStart", ConnectedBy::start},
                                           LossCase{"afterTheDialog", ConnectedBy::dialog},
                                           LossCase{"afterTheProbe", ConnectedBy::probe}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two keyboards on one simulator whose USB ports have the same name, a ZRD-QT52 (A100, stored and
// connected at the start) and a ZRD-QT32 (B200); each road ends connected to the keyboard chosen,
// at the first try, turn by turn the other one.
class AppStartTwoKeyboardsTest : public AppStartTest, public ::testing::WithParamInterface<bool> {
protected:
    AppStartTwoKeyboardsTest() : AppStartTest({}, {"--keyboard", "model=ZRD-QT32,serial=B200"}) {}

    struct Keyboard {
        const char* model;
        const char* serial;
    };
    static constexpr Keyboard kKeyboards[] = {{"ZRD-QT32", "B200"}, {"ZRD-QT52", "A100"}};

    bool compact() const { return GetParam(); }
    QString named(const char* control) const {
        return (compact() ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }
    // The shell started with both keyboards in my keyboards, the QT52 selected and connected,
    // and the page of my keyboards open.
    void startOnMyKeyboards() {
        storePreferences("en");
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray stored = file.readAll();
        file.close();
        stored.replace(R"(\"serial_number\": \"A100\"}"]})",
                       R"(\"serial_number\": \"A100\"}", "{\"instrument\": {\"modelName\": \"ZRD-QT32\"}, )"
                       R"(\"user_defined_name\": \"\", \"serial_number\": \"B200\"}"]})");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(stored);
        file.close();
        if (compact()) {
            openCompact("compact.mobileScreen");
            ASSERT_FALSE(HasFatalFailure());
            auto* home = shown<app::compact::PageStack>("compact.shell.tabStack.home");
            ASSERT_NE(home, nullptr);
            home->push(app::compact::makeScreen(app::compact::Screen::myKeyboards, root->container()),
                       app::compact::RouteKind::slideIn);
            drainEvents();
        } else {
            start();
            ASSERT_FALSE(HasFatalFailure());
            root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
            drainEvents();
        }
        ASSERT_EQ(root->container().read(services::myKeyboardsListProvider).size(), 2u);
        ASSERT_TRUE(waitUntil([&] { return settledOn("A100"); }, std::chrono::seconds(20)));
    }
    bool settledOn(const std::string& serial) const {
        const auto connected = root->container().read(services::connectedInstrumentProvider);
        return connected && connected->serialNumber == serial && shown("dialog.connecting") == nullptr;
    }
    // The first shown widget named `prefix` + N that paints `text`.
    QWidget* shownWith(const QString& prefix, const QString& text) const {
        for (int index = 0; index < 8; ++index) {
            QWidget* widget = shown(prefix + QString::number(index));
            if (!widget) continue;
            // A tile's name is a text of its own, drawn through its dimming effect.
            QStringList texts = app::services::testing::paintedTexts(widget);
            for (auto* name : widget->findChildren<QWidget*>("keyboardView.name")) {
                if (const auto* line = dynamic_cast<app::widgets::PaletteText*>(name)) texts << line->text();
            }
            if (texts.join(" ").contains(text)) return widget;
        }
        return nullptr;
    }
    QString shownAlert() const {
        auto* text = shown<app::widgets::ParagraphText>("popup.message");
        return text ? text->text() : QString();
    }
    // ADD KEYBOARD > BY USB > NEXT lists both keyboards; `chosen` is picked and CONNECT connects
    // it at once, its check mark and DONE shown.
    void connectThroughTheDialog(const Keyboard& chosen) {
        click(named("myKeyboards.addKeyboard"));
        click(named("connection.byUsb"));
        click(named("connection.next"));
        ASSERT_TRUE(waitUntil([&] { return shown(named("connection.row.1")) != nullptr; }, std::chrono::seconds(30)))
            << "both keyboards listed";
        QWidget* row = shownWith(named("connection.row."), chosen.model);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        drainEvents();
        click(named("connection.connect"));
        const QString done = named(compact() ? "connection.done" : "connection.complete");
        ASSERT_TRUE(waitUntil([&] { return shown(done) != nullptr || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
        EXPECT_TRUE(settledOn(chosen.serial));
        click(named("connection.done"));
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.serial); }, std::chrono::seconds(20)));
    }
};

TEST_P(AppStartTwoKeyboardsTest, ConnectingTheOtherKeyboardAfterTheProbeConnectsItAtTheFirstTry) {
    startOnMyKeyboards();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        connectThroughTheDialog(kKeyboards[round % 2]);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// As a user who connected the QT32 through the dialog, then switches by the tiles.
TEST_P(AppStartTwoKeyboardsTest, EachSwitchEndsConnectedToTheChosenKeyboard) {
    startOnMyKeyboards();
    ASSERT_FALSE(HasFatalFailure());
    connectThroughTheDialog(kKeyboards[0]);
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Keyboard& chosen = kKeyboards[(round + 1) % 2];
        QWidget* tile = shownWith(named("myKeyboards.tile."), chosen.model);
        QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.serial) || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_switched_keyboards_") + (compact() ? "compact" : "desktop")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AppStartTwoKeyboardsTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "compact" : "desktop"); });

}  // namespace
}  // namespace crateloom
