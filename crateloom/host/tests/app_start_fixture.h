// The fixture of the App-start tests: the App as the program starts it, its main window loading the
// UI library through its real entry over the native side, with the local content server and the
// keyboard simulator as peers, and the helpers the roads' tests share.

#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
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
#include "app/services/connecting_service.h"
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
#include "app/services/testing/leftover_work.h"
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
        closeApp();
        leftover.expectEnded();
    }

    // The program ends, as a user closes it. A keyboard call still on its way (it holds the
    // controller's lock) and the lists a connection loads (between two of their calls the lock
    // is free) end first, or their answers would resume in the freed App.
    void closeApp() {
        waitUntil([] { return !services::controller().lock().isLocked() && !services::connectingService().connecting(); },
                  std::chrono::seconds(20));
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

    // As storePreferences("en"), with the ZRD-QT32 B200 beside the QT52 in my keyboards when
    // `both`, and the QT52 A100 selected unless `selected` is false.
    static void storeKeyboards(bool both, bool selected = true) {
        storePreferences("en");
        if (both) {
            editPreferences(R"(\"serial_number\": \"A100\"}"]})",
                            R"(\"serial_number\": \"A100\"}", "{\"instrument\": {\"modelName\": \"ZRD-QT32\"}, )"
                            R"(\"user_defined_name\": \"\", \"serial_number\": \"B200\"}"]})");
        }
        if (!selected) {
            editPreferences(R"("selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}",)", "");
        }
    }
    // The stored preferences with `from` replaced by `to`.
    static void editPreferences(const QByteArray& from, const QByteArray& to) {
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray stored = file.readAll();
        file.close();
        ASSERT_TRUE(stored.contains(from)) << from.toStdString();
        stored.replace(from, to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(stored);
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

    // My keyboards: in the compact shell pushed on its home tab, on the desktop KEYBOARD LIST.
    void openMyKeyboards(bool compact) {
        if (!compact) {
            root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
            drainEvents();
            return;
        }
        click("compact.shell.tab.home");
        auto* home = shown<app::compact::PageStack>("compact.shell.tabStack.home");
        ASSERT_NE(home, nullptr);
        home->push(app::compact::makeScreen(app::compact::Screen::myKeyboards, root->container()),
                   app::compact::RouteKind::slideIn);
        drainEvents();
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

    // Each animation the analysis dialog makes, noted as it is made. A run that fails at once
    // may make the start's and drop it within one turn of the event loop, unseen by a poll.
    struct AnimationsMade : QObject {
        std::set<std::string> assets;
        AnimationsMade() { qApp->installEventFilter(this); }
        ~AnimationsMade() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::ChildAdded &&
                watched->objectName() == "recommendedStyleAnalyze") {
                // The child is still being made: its name, the asset's, comes at the end of it.
                connect(static_cast<QChildEvent*>(event)->child(), &QObject::objectNameChanged, this,
                        [this](const QString& name) {
                            if (name.startsWith("lottie:")) assets.insert(name.mid(7).toStdString());
                        });
            }
            return false;
        }
    };

    // Does what starts an analysis the native side fails (the song too short) and waits for the
    // result page's reason `messageName`, noting from before the start each animation the
    // analysis dialog makes: the start, but never the end's success mark.
    void expectAFailedAnalysis(const QString& messageName,
                               const std::function<void()>& startAnalysis) {
        AnimationsMade made;
        const auto& animations = made.assets;
        startAnalysis();
        QWidget* message = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (message = shown(messageName)) != nullptr; },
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

    // The install started has ended well; its dialogs are closed.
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
    // The shown alert's message and sub-message, joined by " / ".
    QString shownAlert() const {
        QStringList texts;
        for (const char* part : {"popup.message", "popup.subMessage"}) {
            if (auto* text = shown<app::widgets::ParagraphText>(part)) texts << text->text();
        }
        return texts.join(" / ");
    }

    // From the fixture's start: what the test set off must have ended once the App has closed.
    services::testing::LeftoverWork leftover;
    testing::LocalPeers peers;
    std::unique_ptr<MainWindow> window;
    app::RootView* root = nullptr;
};


// The local catalogue scripts/run serves, which a new user meets first: the catalogue lists and
// the network check at start read the same pages.
class AppStartOnLocalCatalogueTest : public AppStartTest {
protected:
    AppStartOnLocalCatalogueTest() : AppStartTest(LOCAL_CATALOGUE_PATH) {}
    // Whether the start's network check has had its answer, waited for with the App's events
    // running: the check comes a while after the start's connection and asks for the first page
    // that the style catalogue asked for, so its answer is the second. The server is asked every
    // 100 ms.
    bool startsCheckAnswered() {
        QElapsedTimer asked;
        return waitUntil(
            [&] {
                if (asked.isValid() && asked.elapsed() < 100) return false;
                asked.start();
                return peers.answeredCount({"/listall/style/ZRD-QT52/0"}) >= 2;
            },
            std::chrono::seconds(20));
    }
};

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

// The sort selector's label on the compact page `page` (390 wide, a unit a pixel): inset 16 in its
// box, which stands 16 in from the page's edge, as the desktop pages inset theirs.
inline void expectSortInset(QWidget* window, const QString& page) {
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

// Scrolls `bar` the least that shows [low, high] in a page of `page`, if a person could: the bar
// is shown.
inline void scrollToShow(QScrollBar* bar, int low, int high, int page) {
    if (!bar->isVisible()) return;
    if (low < bar->value()) {
        bar->setValue(low);
    } else if (high > bar->value() + page) {
        bar->setValue(high - page);
    }
}

// The part of `widget` the window shows once every scroll area around it has been scrolled to
// it with its bars, in the widget's own coordinates.
inline QRect reachedPart(QWidget* widget) {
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

inline std::string box(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Whether a widget lies in a list's rows, which the list scrolls itself.
inline bool inItemView(const QWidget* widget) {
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(outer)) return true;
    }
    return false;
}

inline int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return count;
}

// The pixels of `widget`, as the window shows it, whose colour is far from `ground` in one of
// its channels at least: what is drawn on it that a person can tell apart from it.
inline int inkPixels(QWidget* widget, QColor ground) {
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
inline QColor shownColour(QWidget* widget, QPoint at) {
    return widget->window()->grab(QRect(widget->mapTo(widget->window(), at), QSize(1, 1))).toImage().pixelColor(0, 0);
}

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
    // In the compact shell, the item of that kind made a favourite, its row on the FAVORITES page
    // tapped and its contents bar's install pressed (INSTALL NOW).
    void compactInstallNow(app::model::ContentType type, const std::string& id) {
        auto& container = root->container();
        ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                              std::chrono::seconds(20)));
        services::withItemType(static_cast<services::ItemType>(type), [&]<class Meta>() {
            container.notifier(services::ContentsKind<Meta>::listProvider())->setFavorite(id, true);
        });
        drainEvents();
        click("compact.shell.tab.favorites");
        const QString kind = QString::fromStdString(app::model::toString(type)).section('.', 1);
        click("compact.favorites.tab." + kind);
        auto* list = shown<QListView>("compact.favorites.list." + kind);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 40, row.center().y()));
        drainEvents();
        click("compact.contentsBar.install");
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
    bool onDrive(const QString& path) const { return QFileInfo::exists(peers.expansionDrive() + "/" + path); }
};

// How many rounds each keyboard road below runs: its faults are races that show in some rounds
// only, so scripts/stress-connection runs many (CRATELOOM_ROAD_ROUNDS); the quick run a few.
inline int roadRounds() {
    bool set = false;
    const int rounds = qEnvironmentVariableIntValue("CRATELOOM_ROAD_ROUNDS", &set);
    return set && rounds > 0 ? rounds : 2;
}

}  // namespace
}  // namespace crateloom
