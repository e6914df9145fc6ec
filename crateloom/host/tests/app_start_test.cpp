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
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "app/compact/mobile_screen.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/desktop/main_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/l10n/l10n.h"
#include "app/root_view.h"
#include "app/services/contents_lists.h"
#include "app/services/controller.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/preferences.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/services/testing/screenshot.h"
#include "app/services/testing/tagged_music.h"
#include "app/services/testing/wav_fixture.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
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
    // The server serves its hand-written fixtures, or the folder `catalogue`.
    explicit AppStartTest(const QString& catalogue = {}) : peers(catalogue) {}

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
        // The MIDI service is the process's, made at the first App's start over that test's
        // socket folder; the next test's keyboard is in a folder of its own.
        services::setMidiService(nullptr);
    }

    // What an earlier run left: the introduction seen, the simulated keyboard selected, `language`.
    static void storePreferences(const std::string& language, bool firstLaunch = false) {
        // Work of an earlier test's App that ended after its window (a catalogue's marks) may
        // have opened the store again: it would keep that test's values over this file.
        services::PreferenceStore::closeInstance();
        const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                 .filePath("preferences.json");
        ASSERT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(
            R"({"first_launch": )" + std::string(firstLaunch ? "true" : "false") +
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
    void openCompactShell() {
        storePreferences("en");
        openCompact("compact.mobileScreen");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil(
            [&] { return root->container().read(services::connectedInstrumentProvider).has_value(); },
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
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(),
                                                           QString("app_start_") + c.page));
    }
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

// Compact recommendation start page and local-music page.
TEST_F(AppStartTest, TheCompactRecommendationStartPageOpensTheLocalMusicSongs) {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    ASSERT_TRUE(QDir().mkpath(music));
    {
        QFile song(music + "/tune.wav");
        ASSERT_TRUE(song.open(QIODevice::WriteOnly));
        const std::string wav = app::services::testing::wavOf(300);
        song.write(wav.data(), static_cast<qint64>(wav.size()));
    }
    openCompactShell();
    if (HasFatalFailure()) return;
    click("compact.home.recommendedStyle");
    ASSERT_NE(shown("compact.recommendationStart"), nullptr);
    click("compact.recommendationStart.music");
    ASSERT_NE(shown("compact.localMusicPage"), nullptr);
    click("compact.localMusicPage.tab.song");
    auto* songs = shown<QListView>("compact.songList");
    ASSERT_NE(songs, nullptr);
    ASSERT_TRUE(waitUntil([&] { return songs->model()->rowCount() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(songs->model()->index(0, 0).data().toString(), "tune");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_local_music_songs"));
}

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

}  // namespace
}  // namespace crateloom
