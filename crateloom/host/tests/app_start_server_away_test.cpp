// The App-start tests with the content server away: stopped before the start or during the run,
// and back.

#include "app/compact/recommendation_pages.h"
#include "app/desktop/install_area.h"
#include "app/desktop/install_queue_page.h"
#include "app/desktop/recommend_result_page.h"
#include "app/services/contents_downloader.h"
#include "app/services/recommend_style.h"
#include "app/services/search_all_kinds.h"
#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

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
    ASSERT_TRUE(startsCheckAnswered());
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
// Both layouts, the server stopped before the start or once the catalogue has loaded.
constexpr AwayCase kAwayMoments[] = {{"desktop_before_start", false, true},
                                     {"desktop_during_run", false, false},
                                     {"compact_before_start", true, true},
                                     {"compact_during_run", true, false}};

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
    // The bell's articles opened; false when their list did not show.
    bool openArticles() {
        // The bell does nothing before the start's check has ended.
        for (int press = 0; press < 10; ++press) {
            click(GetParam().compact ? "compact.home.bell" : "topBar.bell");
            if (waitUntil([&] { return shown("articles.list") != nullptr; }, std::chrono::milliseconds(500))) return true;
        }
        return false;
    }
    void closeArticles() {
        if (!GetParam().compact) {
            click("topBar.bell");
            return;
        }
        while (shown("compact.article") || shown("compact.notifications")) click("compact.appBar.back");
    }
    // The first article opened from the open list.
    void openFirstArticle() {
        auto* list = shown<QListView>("articles.list");
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->model()->rowCount(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        drainEvents();
        ASSERT_TRUE(waitUntil([&] { return shown("articles.detailScroller") != nullptr; }));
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
        // The bell's articles, which the server could not give: the alert's words, no empty list.
        ASSERT_TRUE(openArticles());
        EXPECT_NE(shown("articles.unanswered"), nullptr);
        shot("bell");
        closeArticles();
    } else {
        ASSERT_TRUE(waitUntil([&] { return styleIds().size() == 5u; }, std::chrono::seconds(20)));
        ASSERT_TRUE(startsCheckAnswered());
        ASSERT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(2)));
        // An earlier answer, which must not pass for the failed search's.
        search("samba");
        ASSERT_TRUE(waitUntil([&] { return styleIds().size() == 1u; }, std::chrono::seconds(20)));
        if (c.compact) click("compact.searchResult.back");
        peers.stopServer();
        // The articles listed before stay; one that cannot be fetched now says the alert's words,
        // not that its answer could not be read.
        ASSERT_TRUE(openArticles());
        openFirstArticle();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return shown("articles.unanswered") != nullptr; }, std::chrono::seconds(20)));
        EXPECT_EQ(shown("articles.message"), nullptr);
        shot("article");
        closeArticles();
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
        // The field says what the list answers, whichever catalogue load landed last, and so it
        // stays after MENU > HOME.
        EXPECT_EQ(paletteText("home.tab.0.count"), "1 STYLE");
        EXPECT_EQ(shown<QLineEdit>("home.search")->text(), "waltz");
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::menu);
        drainEvents();
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::home);
        drainEvents();
        EXPECT_EQ(paletteText("home.tab.0.count"), "1 STYLE");
        EXPECT_EQ(shown<QLineEdit>("home.search")->text(), "waltz");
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
                         ::testing::ValuesIn(kAwayMoments),
                         [](const auto& info) { return std::string(info.param.name); });

// A catalogue load the server answers only after a search (the program built anew by a colour mode
// change asks for the catalogue again, held here at the server): the answer stays, and the HOME
// field over it keeps its words, in either layout, and so after MENU > HOME.
class AppStartLateCatalogueTest : public AppStartServerAwayTest, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr const char* kStylePage = "/listall/style/ZRD-QT52/0";
    bool requested(const char* path, const char* state) {
        const QString line = QStringLiteral(" %1 %2").arg(path, state);
        for (const auto& request : peers.serverRequests()) {
            if (QString::fromStdString(request).contains(line)) return true;
        }
        return false;
    }
    // The words over the answer: the HOME field's, or the compact result page's bar (the compact
    // HOME field empties as that page opens).
    QString field() const {
        if (GetParam()) {
            QWidget* bar = shown("compact.searchResult.searchBar");
            return bar ? app::services::testing::paintedTexts(bar).join(" ") : QString("no result page");
        }
        const auto* edit = shown<QLineEdit>("home.search");
        return edit ? edit->text() : QString("no field");
    }
    // The count over the answer: the home list's, or the compact result page's.
    QString answerCount() const {
        if (!GetParam()) return paletteText("home.tab.0.count");
        const auto* strip =
            dynamic_cast<const app::desktop::InformationStrip*>(shown("compact.searchResult.count.style"));
        return strip ? strip->text() : QString("no result page");
    }
};

TEST_P(AppStartLateCatalogueTest, ASearchsAnswerStaysUnderItsWordsWhenTheCatalogueLandsAfterIt) {
    const bool compact = GetParam();
    startWithCatalogue(compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return container.read(services::styleSearchListProvider).size() == 5u; },
                          std::chrono::seconds(20)));
    ASSERT_EQ(peers.serverCommand(std::string("script ") + kStylePage + " hold"), "OK");

    if (compact) {
        click("compact.shell.tab.menu");
        click("compact.menu.row.colorMode");
        click("radioButton.2");
        click("compact.appBar.back");
        click("compact.shell.tab.home");
    } else {
        click("topBar.menu.menu");
        click("menuRow.colorMode");
        click("radioButton.2");
        click("topBar.menu.home");
        if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
    }
    ASSERT_TRUE(waitUntil([&] { return requested(kStylePage, "open"); }, std::chrono::seconds(20)))
        << "the rebuild asked for no catalogue";

    search("Swing");
    ASSERT_TRUE(waitUntil([&] { return container.read(services::styleSearchListProvider).size() == 1u; },
                          std::chrono::seconds(20)));
    const QString answered = compact ? "1 STYLES" : "1 STYLE";
    EXPECT_EQ(answerCount(), answered);

    // The held catalogue lands: its page converted and published.
    int published = 0;
    const auto landing = container.listen(services::allStyleListProvider, [&](const auto&) { ++published; });
    ASSERT_EQ(peers.serverCommand(std::string("release ") + kStylePage), "OK");
    ASSERT_TRUE(waitUntil([&] { return published > 0; }, std::chrono::seconds(20)));
    ASSERT_FALSE(requested(kStylePage, "open"));
    drainEvents();
    EXPECT_EQ(container.read(services::styleSearchListProvider).size(), 1u);
    EXPECT_EQ(answerCount(), answered);
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_late_catalogue_%1").arg(compact ? "compact" : "desktop")));
    EXPECT_TRUE(field().contains("Swing")) << field().toStdString();
    if (compact) return;

    container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::menu);
    drainEvents();
    container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::home);
    drainEvents();
    EXPECT_EQ(field(), "Swing");
    EXPECT_EQ(container.read(services::styleSearchListProvider).size(), 1u);
    EXPECT_EQ(answerCount(), answered);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AppStartLateCatalogueTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "compact" : "desktop"); });

}  // namespace
}  // namespace crateloom

namespace crateloom {
namespace {

// Every page the server feeds, in either layout, the server stopped before the start (over a
// profile of earlier runs: a favourite, four queued styles, a history folder) or during the run.
// While it is away a page says the network alert's own words where it could not be loaded, and
// keeps what it showed where it could: never an empty answer. With the server back, the page's
// next load (its next opening) fills it.
// The bell's articles, an article's detail and a search's answer are fed by the server too, and
// the counts over the lists are read with them. A style recommendation is made from the server's
// model and database, kept from an earlier run, and lists the catalogue's styles.
enum class FedPage {
    homeTab, advancedFilters, favourites, installQueue, historyFolder, articles, articleDetail, search, recommendation
};
const char* fedPageName(FedPage page) {
    static const char* names[] = {"homeTab", "advancedFilters", "favourites", "installQueue", "historyFolder",
                                  "articles", "articleDetail", "search", "recommendation"};
    return names[static_cast<int>(page)];
}

class AppStartServerFedPagesTest : public AppStartServerAwayTest, public ::testing::WithParamInterface<AwayCase> {
protected:
    static constexpr const char* kQueued[] = {"S100", "S102", "S103", "S105"};

    void startApp() {
        if (GetParam().compact) {
            openCompactShell();
        } else {
            storePreferences("en");
            start();
        }
    }
    // The server goes once the start's network check has had its answer, a while after the
    // start's connection: else that check's alert, which no row here is about, could come later
    // with the server gone. Only where the server has been up since the start.
    void stopServerAfterTheStartsCheck() {
        ASSERT_TRUE(startsCheckAnswered());
        peers.stopServer();
    }
    // What earlier runs left: the marks and a history folder, kept in the preferences.
    void leaveAProfile() {
        auto& container = root->container();
        ASSERT_TRUE(waitUntil([&] { return container.read(services::allStyleListProvider).size() == 5u; },
                              std::chrono::seconds(20)));
        auto styles = container.notifier(services::allStyleListProvider);
        styles->setFavorite("S101", true);
        for (const char* id : kQueued) styles->setInstallQueue(id, true);
        container.notifier(services::installedHistoryListProvider)
            ->addHistoryFromInstallNow(app::model::ContentType::style, "S101");
        drainEvents();
    }
    void startOverAProfile() {
        startApp();
        if (!HasFatalFailure()) leaveAProfile();
    }
    // The program ends and starts again, as a user does the next day.
    void restart() {
        closeApp();
        const bool compact = GetParam().compact;
        if (compact) {
            openCompact("compact.mobileScreen");
        } else {
            open("desktopMainPage");
        }
        ASSERT_TRUE(waitUntil([&] { return root->container().read(services::connectedInstrumentProvider).has_value(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    }
    // Closes the alerts that come, one over another or one after another; how many.
    int closeAlerts() {
        int closed = 0;
        while (waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::milliseconds(600))) {
            const QPointer<QWidget> alert = shown("popup.alert");
            QWidget* close = nullptr;
            for (auto* button : alert->findChildren<QWidget*>("popup.close")) {
                if (button->isVisible()) close = button;
            }
            if (!close) break;
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            drainEvents();
            EXPECT_TRUE(waitUntil([&] { return alert.isNull() || !alert->isVisible(); }));
            ++closed;
        }
        return closed;
    }

    QString prefix() const { return GetParam().compact ? "compact." : ""; }
    // The page shown; its own loads started.
    void openPage(FedPage page) {
        const bool compact = GetParam().compact;
        auto& container = root->container();
        const auto menu = [&](DrovikAppMenu to) {
            container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(to);
            drainEvents();
        };
        switch (page) {
            case FedPage::homeTab:
                menu(DrovikAppMenu::home);
                if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
                break;
            case FedPage::advancedFilters:
                if (compact) {
                    click("compact.shell.tab.home");
                    click("compact.home.advanced");
                    ASSERT_TRUE(waitUntil([&] { return shown("compact.filterPanel.style") != nullptr; }));
                } else {
                    menu(DrovikAppMenu::home);
                    if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
                    if (!container.read(services::detailedProvider)) click("home.advanced");
                    ASSERT_TRUE(waitUntil([&] { return shown("advanced") != nullptr; }));
                }
                break;
            case FedPage::favourites:
                if (compact) click("compact.shell.tab.favorites"); else menu(DrovikAppMenu::favorite);
                break;
            case FedPage::installQueue:
                if (compact) click("compact.shell.tab.installQueue"); else menu(DrovikAppMenu::installQueue);
                break;
            case FedPage::articles:
            case FedPage::articleDetail: {
                if (compact) click("compact.shell.tab.home"); else menu(DrovikAppMenu::home);
                // The bell does nothing before the start's check has ended.
                bool opened = false;
                for (int press = 0; press < 10 && !opened; ++press) {
                    click(compact ? "compact.home.bell" : "topBar.bell");
                    opened = waitUntil([&] { return shown("articles.list") != nullptr; }, std::chrono::milliseconds(500));
                }
                ASSERT_TRUE(opened);
                auto* list = shown<QListView>("articles.list");
                if (page == FedPage::articleDetail && list->model()->rowCount() > 0) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualRect(list->model()->index(0, 0)).center());
                    drainEvents();
                    ASSERT_TRUE(waitUntil([&] { return shown("articles.detailScroller") != nullptr; }));
                }
                break;
            }
            case FedPage::search:
                if (compact) {
                    click("compact.shell.tab.home");
                } else {
                    menu(DrovikAppMenu::home);
                    if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
                }
                // The home page's own load, which the server may not answer, says so first.
                closeAlerts();
                search("waltz");
                break;
            case FedPage::recommendation:
                recommend();
                break;
            case FedPage::historyFolder: {
                if (compact) click("compact.shell.tab.history"); else menu(DrovikAppMenu::history);
                auto* folders = shown<QListView>(compact ? "compact.history.installed.style.folders" : "history.folders");
                if (folders) {
                    ASSERT_GT(folders->model()->rowCount(), 0);
                    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                                      folders->visualRect(folders->model()->index(0, 0)).center());
                    drainEvents();
                }
                break;
            }
        }
    }
    // The page left for another, as a user goes elsewhere and comes back.
    void leavePage(FedPage page) {
        if (GetParam().compact) {
            if (page == FedPage::advancedFilters) click("compact.advancedSearch.cancel");
            while (shown("compact.article") || shown("compact.notifications")) click("compact.appBar.back");
            if (shown("compact.searchResult")) click("compact.searchResult.back");
            for (int back = 0; back < 3 && (shown("compact.recommendationResult") || shown("compact.localMusicPage") ||
                                            shown("compact.recommendationStart"));
                 ++back) {
                click("compact.appBar.back");
            }
            click(page == FedPage::favourites ? "compact.shell.tab.installQueue" : "compact.shell.tab.favorites");
            return;
        }
        if (page == FedPage::advancedFilters) click("home.advanced");
        if (shown("articles.list")) click("topBar.bell");
        root->container().notifier(app::desktop::selectedMenuProvider)
            ->selectedMenu(page == FedPage::favourites ? DrovikAppMenu::installQueue : DrovikAppMenu::favorite);
        drainEvents();
    }
    // The alert's words where the page's list could not be loaded, else the rows it shows.
    QString says(FedPage page) {
        drainEvents();
        const bool compact = GetParam().compact;
        // The count over a list is part of its answer: none while the list says the words.
        const auto of = [&](const QString& words, const QString& list, const QString& count = {}) -> QString {
            QString said;
            if (shown(words)) {
                said = "words";
            } else {
                auto* view = shown<QListView>(list);
                said = view ? QString::number(view->model()->rowCount()) : QString("nothing");
            }
            if (count.isEmpty()) return said;
            const auto* strip = dynamic_cast<const app::desktop::InformationStrip*>(shown(count));
            const QString counted = strip ? strip->text() : paletteText(count);
            return counted.isEmpty() || counted == "-" ? said : said + " / " + counted;
        };
        switch (page) {
            case FedPage::homeTab:
                return of("home.tab.0.unanswered", "home.tab.0.list", "home.tab.0.count");
            case FedPage::articles:
                return of("articles.unanswered", "articles.list");
            case FedPage::articleDetail:
                if (!shown("articles.detailScroller")) return shown("articles.unanswered") ? "words" : "nothing";
                if (shown("articles.loading")) return "loading";
                if (shown("articles.message")) return "message";
                return shown("articles.unanswered") ? "words" : "detail";
            case FedPage::search: {
                // Unanswered, the search says so in the alert and opens nothing.
                if (shown("popup.alert")) {
                    const auto* message = dynamic_cast<const app::widgets::ParagraphText*>(shown("popup.message"));
                    return message && message->text() == english.notConnectInternet() ? "words" : "another alert";
                }
                if (compact) {
                    const auto* strip =
                        dynamic_cast<const app::desktop::InformationStrip*>(shown("compact.searchResult.count.style"));
                    return strip ? strip->text() : QString("nothing");
                }
                const auto* field = shown<QLineEdit>("home.search");
                return of("home.tab.0.unanswered", "home.tab.0.list", "home.tab.0.count") + " / " +
                       (field ? field->text() : QString("no field"));
            }
            case FedPage::advancedFilters: {
                const QString panel = compact ? "compact.filterPanel.style" : "advanced";
                if (shown(panel + ".unanswered")) return "words";
                return shown(panel + ".areas.chip.0") ? "chips" : "nothing";
            }
            case FedPage::favourites:
                return of(prefix() + "favorites.unanswered.style", prefix() + "favorites.list.style",
                          prefix() + "favorites.count.style");
            case FedPage::installQueue:
                return of(prefix() + "installQueue.unanswered.style", prefix() + "installQueue.list.style",
                          prefix() + "installQueue.count.style");
            case FedPage::recommendation: {
                const auto* message = dynamic_cast<const app::widgets::ParagraphText*>(
                    shown(compact ? "compact.recommendationResult.message" : "recommendedStyleResult.message"));
                if (message) return message->text() == english.recommendedStylesModelDownloadError() ? "model words" : message->text();
                const QString said = compact ? of("compact.recommendationResult.unanswered", "compact.previewList.style")
                                             : of("recommendedStyleResult.unanswered", "recommendedStyleResult.list");
                QString counted;
                if (compact) {
                    for (auto* page : shownOf<app::compact::RecommendationResultPage>()) counted = page->countText();
                } else {
                    for (auto* page : shownOf<app::desktop::DesktopRecommendedStyleResultPage>()) counted = page->countText();
                }
                return counted.isEmpty() ? said : said + " / " + counted;
            }
            case FedPage::historyFolder:
                return compact ? of("compact.history.installed.style.unanswered",
                                    "compact.history.installed.style.records.list")
                               : of("history.unanswered", "history.rows");
        }
        return {};
    }
    // What a page shows once it has its answer.
    QString answer(FedPage page) const {
        switch (page) {
            case FedPage::homeTab: return "5 / 5 STYLES";
            case FedPage::advancedFilters: return "chips";
            // The compact count lines keep the plural after one.
            case FedPage::favourites: return GetParam().compact ? "1 / 1 STYLES" : "1 / 1 STYLE";
            case FedPage::installQueue: return "4 / 4 STYLES";
            case FedPage::historyFolder: return "1";
            case FedPage::articles: return "3";
            case FedPage::articleDetail: return "detail";
            case FedPage::search: return GetParam().compact ? "1 STYLES" : "1 / 1 STYLE / waltz";
            case FedPage::recommendation: return "5 / 5 STYLES";
        }
        return {};
    }
    // A style recommended for a song of the music folder (compact) or a picked file (desktop),
    // the analysis run to its end and its result page shown.
    // The App takes a cached model of the published model's length for a whole copy. The server's
    // small model stands in for it here, made as long by a description field of zeros (a sparse
    // file), which the model's reader passes over.
    void keepTheModel() {
        const auto cache = services::FileDownloader::getCachePath();
        ASSERT_TRUE(cache.has_value());
        QFile model(QString::fromStdString(*cache + "/" + services::RecommendStyleDownloader::kModelFileName));
        ASSERT_TRUE(model.open(QIODevice::Append));
        QByteArray field(1, char(6 << 3 | 2));  // doc_string, length-delimited
        const qint64 whole = services::RecommendStyleDownloader::kModelLength;
        // The field's length takes five bytes of varint.
        quint64 length = static_cast<quint64>(whole - model.size() - 1 - 5);
        for (int i = 0; i < 5; ++i, length >>= 7) field.append(char((length & 0x7F) | (i < 4 ? 0x80 : 0)));
        ASSERT_EQ(model.write(field), field.size());
        ASSERT_TRUE(model.resize(whole));
    }
    void recommend() {
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        ASSERT_TRUE(QDir().mkpath(music));
        // Written each time: other tests leave shorter songs of that name in the folder.
        const QString path = music + "/tune.wav";
        QFile song(path);
        ASSERT_TRUE(song.open(QIODevice::WriteOnly | QIODevice::Truncate));
        song.write(QByteArray::fromStdString(services::testing::wavOf(3000)));
        song.close();
        if (GetParam().compact) {
            click("compact.shell.tab.home");
            click("compact.home.recommendedStyle");
            click("compact.recommendationStart.music");
            click("compact.localMusicPage.tab.song");
            auto* songs = shown<QListView>("compact.songList");
            ASSERT_NE(songs, nullptr);
            ASSERT_TRUE(waitUntil([&] { return songs->model()->rowCount() == 1; }, std::chrono::seconds(10)));
            QTest::mouseClick(songs->viewport(), Qt::LeftButton, {},
                              songs->visualRect(songs->model()->index(0, 0)).center());
        } else {
            const std::string song = path.toStdString();
            app::desktop::setAudioFilePicker(
                [song](QWidget*) -> services::Task<std::optional<std::string>> { co_return song; });
            root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::recommendedStyle);
            drainEvents();
            click("recommendedStyle.audioFiles");
            app::desktop::setAudioFilePicker(nullptr);
        }
        const bool ended = waitUntil(
            [&] {
                return GetParam().compact ? !shownOf<app::compact::RecommendationResultPage>().empty()
                                          : !shownOf<app::desktop::DesktopRecommendedStyleResultPage>().empty();
            },
            std::chrono::seconds(60));
        if (!ended) app::services::testing::saveScreenshot(window.get(), "app_start_fed_recommendation_not_ended");
        ASSERT_TRUE(ended);
        ASSERT_TRUE(waitUntil([&] { return shownOf<app::desktop::RecommendedStyleAnalyze>().empty(); },
                              std::chrono::seconds(20)));
    }
};

TEST_P(AppStartServerFedPagesTest, APageTheServerCouldNotFillSaysTheAlertsWordsAndFillsWithItsNextAnswer) {
    const AwayCase& c = GetParam();
    startOverAProfile();
    ASSERT_FALSE(HasFatalFailure());
    // No model kept from another case: the first recommendation downloads it.
    const auto cache = services::FileDownloader::getCachePath();
    ASSERT_TRUE(cache.has_value());
    QFile::remove(QString::fromStdString(*cache + "/" + services::RecommendStyleDownloader::kModelFileName));
    // The database is kept from this recommendation, and the model too where it is whole.
    openPage(FedPage::recommendation);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(says(FedPage::recommendation).toStdString(), answer(FedPage::recommendation).toStdString());
    leavePage(FedPage::recommendation);
    // Started without the server, the analysis runs on a model kept whole from an earlier run;
    // the catalogue is what is not known then.
    if (c.beforeStart) keepTheModel();
    ASSERT_FALSE(HasFatalFailure());
    stopServerAfterTheStartsCheck();
    ASSERT_FALSE(HasFatalFailure());
    if (c.beforeStart) {
        restart();
        ASSERT_FALSE(HasFatalFailure());
    }
    closeAlerts();
    // First, so that no other page has asked for the catalogue before it.
    std::vector<FedPage> pages = {FedPage::recommendation, FedPage::advancedFilters, FedPage::favourites, FedPage::installQueue,
                                  FedPage::historyFolder, FedPage::articles, FedPage::articleDetail,
                                  FedPage::search};
    if (!c.compact) pages.insert(pages.begin() + 1, FedPage::homeTab);
    for (const FedPage page : pages) {
        SCOPED_TRACE(fedPageName(page));
        openPage(page);
        ASSERT_FALSE(HasFatalFailure());
        // A search says it in its alert.
        if (page != FedPage::search) closeAlerts();
        ASSERT_TRUE(waitUntil([&] { return says(page) != "loading"; }, std::chrono::seconds(20)));
        // Loaded before the server went, a list keeps its answer; the filters, an article and a
        // search are asked for now, and what could not be loaded says so. A recommendation needs
        // the model: without a whole copy kept it says that the model could not be downloaded.
        const bool unanswered = c.beforeStart || page == FedPage::advancedFilters ||
                                page == FedPage::articleDetail || page == FedPage::search;
        const QString expected = page == FedPage::recommendation && !c.beforeStart ? QString("model words")
                                 : unanswered                                       ? QString("words")
                                                                                    : answer(page);
        EXPECT_EQ(says(page).toStdString(), expected.toStdString());
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_fed_%1_%2_away").arg(c.name, fedPageName(page))));
        const int alerts = closeAlerts();
        if (page == FedPage::search) {
            EXPECT_EQ(alerts, 1) << "one search, one alert";
        }
        leavePage(page);
        closeAlerts();
    }

    ASSERT_TRUE(peers.restartServer());
    for (const FedPage page : pages) {
        SCOPED_TRACE(fedPageName(page));
        openPage(page);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return says(page) == answer(page); }, std::chrono::seconds(20))) << says(page).toStdString();
        EXPECT_EQ(shown("popup.alert"), nullptr);
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_fed_%1_%2_back").arg(c.name, fedPageName(page))));
        leavePage(page);
    }
}

// INSTALL ALL over a queue of every kind. Started without the server, the queue is known only for
// the kinds whose tab was shown since the server came back: INSTALL ALL then asks for the others
// again; with the server away once more it refuses in the alert's words, asks for no name and
// installs nothing; with the server back it installs every kind and the queue empties.
TEST_P(AppStartServerFedPagesTest, InstallAllOnAQueueOnlyPartlyKnownInstallsEveryKindOrRefusesInWords) {
    const AwayCase& c = GetParam();
    startOverAProfile();
    ASSERT_FALSE(HasFatalFailure());
    {
        auto& earlier = root->container();
        ASSERT_TRUE(waitUntil([&] { return !earlier.read(services::allSongListProvider).empty(); },
                              std::chrono::seconds(20)));
        // One item of each kind in the queue.
        for (const char* id : {"S102", "S103", "S105"}) {
            earlier.notifier(services::allStyleListProvider)->setInstallQueue(id, false);
        }
        earlier.notifier(services::allVoiceListProvider)->setInstallQueue("V6", true);
        earlier.notifier(services::allMultiPadListProvider)->setInstallQueue("M10", true);
        earlier.notifier(services::allSongListProvider)->setInstallQueue("G1", true);
        drainEvents();
    }
    stopServerAfterTheStartsCheck();
    ASSERT_FALSE(HasFatalFailure());
    if (c.beforeStart) {
        restart();
        ASSERT_FALSE(HasFatalFailure());
    }
    auto& container = root->container();
    closeAlerts();
    const QString installAll = c.compact ? "compact.queue.installAll" : "installArea.installAll";
    const auto installed = [&](const auto& provider, const char* id) {
        const auto entry = container.notifier(provider)->find(id);
        return entry && entry->isInstalled;
    };
    if (c.beforeStart) {
        openPage(FedPage::favourites);
        ASSERT_FALSE(HasFatalFailure());
        closeAlerts();
        openPage(FedPage::installQueue);
        ASSERT_FALSE(HasFatalFailure());
        closeAlerts();

        // The server back: the style and the song tab fill, the voice and multi pad ones are not
        // asked for.
        ASSERT_TRUE(peers.restartServer());
        leavePage(FedPage::installQueue);
        openPage(FedPage::installQueue);
        const QString oneStyle = c.compact ? "1 / 1 STYLES" : "1 / 1 STYLE";
        ASSERT_TRUE(waitUntil([&] { return says(FedPage::installQueue) == oneStyle; }, std::chrono::seconds(20)))
            << says(FedPage::installQueue).toStdString();
        if (c.compact) {
            click("compact.installQueue.tab.song");
        } else {
            const auto queue = shownOf<app::desktop::DesktopInstallQueuePage>();
            ASSERT_EQ(queue.size(), 1u);
            QTest::mouseClick(queue.front()->tabButton(3), Qt::LeftButton);
            drainEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return container.notifier(services::allSongListProvider)->loadedCompletely(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(services::catalogueUnanswered(container, services::ItemType::voice));

        // Away again: INSTALL ALL cannot know the whole queue, so it says so and installs nothing.
        peers.stopServer();
        click(installAll);
        EXPECT_EQ(alertMessage(), english.notConnectInternet());
        EXPECT_EQ(shown("popup.installName"), nullptr) << "asked to install a queue it does not know whole";
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_fed_%1_install_all_away").arg(c.name)));
        if (shown("popup.installName")) click("popup.cancel");
        closeAlerts();
        EXPECT_FALSE(installed(services::allStyleListProvider, "S100"));
    } else {
        openPage(FedPage::installQueue);
        ASSERT_FALSE(HasFatalFailure());
        closeAlerts();
    }

    // Back: one INSTALL ALL installs every kind.
    ASSERT_TRUE(peers.restartServer());
    click(installAll);
    ASSERT_TRUE(waitUntil([&] { return shown("popup.installName") != nullptr; }, std::chrono::seconds(20)));
    click("popup.ok");
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.installed") != nullptr || shown("popup.alert") != nullptr; },
                          std::chrono::seconds(120)));
    EXPECT_EQ(shown("popup.alert"), nullptr) << alertMessage().toStdString();
    while (QWidget* popup = shown("dialog.installed")) {
        QTest::keyClick(popup, Qt::Key_Escape);
        drainEvents();
    }
    if (shown("instruction.close")) click("instruction.close");
    EXPECT_TRUE(waitUntil([&] { return app::desktop::queuedLists(container).empty(); }, std::chrono::seconds(20)));
    for (const auto type : services::kItemTypes) EXPECT_FALSE(services::catalogueUnanswered(container, type));
    EXPECT_TRUE(waitUntil(
        [&] {
            return installed(services::allStyleListProvider, "S100") &&
                   installed(services::allVoiceListProvider, "V6") &&
                   installed(services::allMultiPadListProvider, "M10") &&
                   installed(services::allSongListProvider, "G1");
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_fed_%1_install_all_back").arg(c.name)));
}

// DELETE of an installed favourite, from its card on the favourites page: it needs the keyboard
// only. With the server away the page keeps the item it showed and DELETE takes it from the drive
// without an alert; started without the server the page says the alert's words and offers no
// item, and with the server back DELETE works on the list it fills with.
TEST_P(AppStartServerFedPagesTest, DeleteOnAListTheServerFedWorksOnTheKeyboardWhateverTheServer) {
    const AwayCase& c = GetParam();
    startOverAProfile();
    ASSERT_FALSE(HasFatalFailure());
    auto& earlier = root->container();
    const auto isInstalled = [&](services::ProviderContainer& container) {
        const auto entry = container.notifier(services::allStyleListProvider)->find("S101");
        return entry && entry->isInstalled;
    };
    const QString press = c.compact ? "compact.contentsBar.install" : "contentCard.install";
    // The favourite's row tapped: its card, or the compact contents bar.
    const auto openFavourite = [&] {
        openPage(FedPage::favourites);
        // Unanswered, the page asks again at its opening.
        QListView* list = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                list = shown<QListView>(prefix() + "favorites.list.style");
                return list && list->model()->rowCount() == 1;
            },
            std::chrono::seconds(20)))
            << says(FedPage::favourites).toStdString();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          c.compact ? QPoint(row.right() - 40, row.center().y()) : row.center());
        drainEvents();
    };
    openFavourite();
    ASSERT_FALSE(HasFatalFailure());
    click(press);
    installed();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return isInstalled(earlier); }, std::chrono::seconds(20)));
    leavePage(FedPage::favourites);

    stopServerAfterTheStartsCheck();
    ASSERT_FALSE(HasFatalFailure());
    if (c.beforeStart) {
        restart();
        ASSERT_FALSE(HasFatalFailure());
        closeAlerts();
        openPage(FedPage::favourites);
        closeAlerts();
        EXPECT_EQ(says(FedPage::favourites).toStdString(), "words");
        leavePage(FedPage::favourites);
        closeAlerts();
        ASSERT_TRUE(peers.restartServer());
    }
    auto& container = root->container();
    openFavourite();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return isInstalled(container); }, std::chrono::seconds(20)));
    click(press);
    click("popup.ok");
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return !isInstalled(container); }, std::chrono::seconds(20)));
    EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(1)))
        << alertMessage().toStdString();
    EXPECT_EQ(says(FedPage::favourites).toStdString(), answer(FedPage::favourites).toStdString());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_fed_%1_delete").arg(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Moments, AppStartServerFedPagesTest,
                         ::testing::ValuesIn(kAwayMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
