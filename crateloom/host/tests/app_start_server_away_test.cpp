// The App-start tests with the content server away: stopped before the start or during the run,
// and back.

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

}  // namespace
}  // namespace crateloom
