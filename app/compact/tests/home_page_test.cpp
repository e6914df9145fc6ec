// The compact home page as the HOME tab of the shell under the layout override, over the local
// content server: the searches of the field and of the interest tiles with the keys and request
// segments they give, ADVANCED, the bell over the unread checks, and the keyboard area.

#include "app/compact/home_page.h"

#include <QLineEdit>

#include "app/compact/mobile_screen.h"
#include "app/compact/notifications_page.h"
#include "app/compact/tests/search_test.h"
#include "app/desktop/articles.h"
#include "app/services/interests.h"
#include "app/services/preferences.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using model::Instruments;

// The tests that use homeStack or mobileScreen call showHome first, because the tabs are reached
// through the root it shows. The helpers work on the fixture's container, so a test can put a
// provider into a known state and read back what the page did to it.
class CompactHomeTest : public testing::CompactSearchTest {
protected:
    // The home page is the bottom page of the first tab's stack. The check is an EXPECT because
    // the fatal ASSERT form cannot be used in a function that returns a value.
    HomePage* showHome() {
        showCompactRoot();
        auto* home = dynamic_cast<HomePage*>(mobileScreen()->tabStack(0)->pages().front());
        EXPECT_TRUE(home);
        return home;
    }
    PageStack* homeStack() const { return mobileScreen()->tabStack(0); }
    // An empty selection is demo mode. Events are drained before returning, so callers can look at
    // the widgets straight away.
    void select(std::optional<model::SelectedInstrument> selected) {
        container.notifier(services::selectedInstrumentProvider)->setValue(selected, false);
        engine::testing::drainEvents();
    }
    // Every include switch off, as a search made before could leave them.
    void dirtyFilters() {
        // Both switches get the opposite of what filtersReset asks for, so that check can pass
        // only if the action under test turned them on again.
        container.notifier(services::styleFavoriteProvider)->set(false);
        container.notifier(services::songInstalledProvider)->set(false);
    }
    bool filtersReset() {
        return container.read(services::styleFavoriteProvider) &&
               container.read(services::songInstalledProvider);
    }
    // The titles stay empty until a first check has stored its result, so having a value, even an
    // empty list, means a check has finished.
    bool checked(HomePage* home) {
        return engine::testing::waitUntil(
            [&] { return home->viewModel().articleTitles().has_value(); });
    }
};

// One search and what it must give. The keyword, areas and categories build the expected keys of
// the result page, while segments holds the encoded form expected in the requests.
struct SearchCase {
    const char* name;
    bool demo;
    QString typed;     // submitted in the field unless a tile is tapped
    const char* tile;  // the tile tapped, or none
    std::string keyword;
    std::vector<std::string> areas;
    std::vector<std::string> categories;
    // The request's segments: models, areas, categories, keyword.
    QStringList segments;
};

TEST_F(CompactHomeTest, FieldAndTilesSearchAllFourKindsAndOpenTheResultsOnTheHomeTab) {
    loadAll();
    // The interests are saved before the page is shown. A tile's number is the zero-based place in
    // the saved list, so categories.1 is "Jazz" and areas.0 is "Brazil".
    await(services::saveSelectedCategories({"Latin", "Jazz"}));
    await(services::saveSelectedRegions({"Brazil"}));
    // With an instrument selected, the model segment names that model alone. Demo mode sends both
    // models joined by an encoded bar (%7C), and the words of a keyword are joined the same way:
    // "bossa nova" becomes "bossa%7Cnova". An empty part is sent as "*".
    const SearchCase cases[] = {
        {"empty field", false, "", nullptr, "", {}, {}, {"ZRD-QT52", "*", "*", "*"}},
        {"category tile",
         false,
         "",
         "compact.home.categories.1",
         "",
         {},
         {"Jazz"},
         {"ZRD-QT52", "*", "Jazz", "*"}},
        {"region tile",
         false,
         "",
         "compact.home.areas.0",
         "",
         {"Brazil"},
         {},
         {"ZRD-QT52", "*", "*", "*"}},
        {"demo keyword",
         true,
         "bossa nova",
         nullptr,
         "bossa nova",
         {},
         {},
         {"Corvane2%7CZRD-QT52", "*", "*", "bossa%7Cnova"}},
    };
    HomePage* home = showHome();
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.demo ? std::nullopt
                      : std::optional(model::SelectedInstrument{Instruments::qt52, "A100"}));
        dirtyFilters();
        // The count is taken before the search starts, so a later increase proves that this case
        // sent requests and is not judged on those of the case before.
        const auto before = server.requests().size();
        if (c.tile) {
            ASSERT_TRUE(engine::testing::waitUntil([&] { return shown(c.tile) != nullptr; }));
            tap(shown(c.tile));
        } else {
            auto* field = shown<QLineEdit>("compact.home.search");
            ASSERT_TRUE(field);
            field->setText(c.typed);
            QTest::keyClick(field, Qt::Key_Return);
            // Until the result page opens the field keeps its text.
            EXPECT_EQ(field->text(), c.typed);
        }
        // Checked before waiting for the search, so the switches must already be on again when the
        // tap or key press has been handled.
        EXPECT_TRUE(filtersReset());
        waitForSearch();
        // Depth 2 is the home page plus the result page. The result goes on the home tab's own
        // stack and not over the shell, which is why the tab bar is still shown below.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return homeStack()->depth() == 2; }));
        auto* result = dynamic_cast<SearchResultPage*>(homeStack()->top());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->keys(), homeSearchKeys(c.keyword, c.areas, c.categories));
        EXPECT_EQ(result->keys().contentType, model::ContentType::style);
        EXPECT_TRUE(shown("compact.shell.tabBar"));
        EXPECT_EQ(home->findChild<QLineEdit*>("compact.home.search")->text(), "");
        EXPECT_GT(server.requests().size(), before);
        // One search asks for all four kinds. Segment 0 holds the models, 2 the categories and 8
        // the keyword, hence the minimum of nine. The category is not compared for songs.
        for (const char* kind : {"style", "voice", "multipad", "song"}) {
            const QStringList sentNow = sent(kind);
            ASSERT_GE(sentNow.size(), 9);
            EXPECT_EQ(sentNow[0].toStdString(), c.segments[0].toStdString()) << kind;
            if (std::string(kind) != "song") {
                EXPECT_EQ(sentNow[2].toStdString(), c.segments[2].toStdString()) << kind;
            }
            EXPECT_EQ(sentNow[8].toStdString(), c.segments[3].toStdString()) << kind;
        }
        // The area is compared for the style request only and comes from the case's areas: "*"
        // when there are none, "Brazil" for the region tile.
        EXPECT_EQ(sent("style")[1], c.areas.empty() ? "*" : "Brazil");
        // Back to depth 1, otherwise the next case would find depth 2 already reached and look at
        // the old result page.
        homeStack()->popToFirst();
        engine::testing::drainEvents();
    }
}

TEST_F(CompactHomeTest, AFailedSearchKeepsTheTextAndOpensNothing) {
    loadAll();
    showHome();
    select(model::SelectedInstrument{Instruments::qt52, "A100"});
    // The stored marks cannot be read: converting the style results fails the run.
    services::PreferenceStore::instance()->set<std::string>("style_queue_list_", "S101");
    auto* field = shown<QLineEdit>("compact.home.search");
    field->setText("warm");
    QTest::keyClick(field, Qt::Key_Return);
    waitForSearch();
    // These checks mean something only after waitForSearch: before the run has ended, no page
    // would be open either.
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    EXPECT_EQ(field->text(), "warm");
    EXPECT_EQ(homeStack()->depth(), 1u);
}

TEST_F(CompactHomeTest, AdvancedResetsTheFiltersAndOnlyItsKeysOpenAResultPage) {
    loadAll();
    HomePage* home = showHome();
    select(model::SelectedInstrument{Instruments::qt52, "A100"});
    // Cancel comes first because it leaves the home stack at depth 1, which the second round needs
    // for its wait on depth 2.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "keys");
        dirtyFilters();
        tap(shown("compact.home.advanced"));
        // The filters are reset when the advanced page opens, not when it delivers keys, so
        // cancelling does not bring the old switches back.
        EXPECT_TRUE(filtersReset());
        // The advanced page lies on the root stack above the whole shell and so hides the tab bar,
        // whereas its result opens inside the home tab.
        auto* advanced = dynamic_cast<AdvancedSearchPage*>(rootStack()->top());
        ASSERT_TRUE(advanced);
        EXPECT_FALSE(shown("compact.shell.tabBar"));
        if (cancel) {
            tap(shown("compact.advancedSearch.cancel"));
            EXPECT_EQ(homeStack()->depth(), 1u);
            EXPECT_EQ(rootStack()->top(), mobileScreen());
            continue;
        }
        const auto keys = homeSearchKeys("waltz", {"UK"}, {});
        finishAdvancedSearch(advanced, keys);
        ASSERT_TRUE(engine::testing::waitUntil([&] { return homeStack()->depth() == 2; }));
        EXPECT_EQ(rootStack()->top(), mobileScreen());
        EXPECT_EQ(static_cast<SearchResultPage*>(homeStack()->top())->keys(), keys);
        EXPECT_TRUE(shown("compact.shell.tabBar"));
    }
    (void)home;
}

TEST_F(CompactHomeTest, TheBellIsInertUntilACheckHasStoredTheTitlesAndCountsTheModelsArticles) {
    // Stored before the page is built, so that its first check already counts article 12 as read.
    await(services::saveStringList(std::string(services::preference_keys::alreadyReadArticles),
                                   {"12"}));
    // Before any check has finished, the bell opens nothing.
    PageStack stack;
    // The page stands in a stack of its own without the shell, so depth and top speak of this page
    // and what it opens.
    stack.resize(kDesignFrame);
    auto* home = new HomePage(container);
    stack.push(home);
    EXPECT_FALSE(home->viewModel().articleTitles());
    QTest::mouseClick(home->findChild<QAbstractButton*>("compact.home.bell"), Qt::LeftButton);
    EXPECT_EQ(stack.depth(), 1u);
    ASSERT_TRUE(checked(home));

    // The articles field counts the listed titles, read ones included, while dot tells whether one
    // of them is unread.
    struct Case {
        const char* name;
        std::optional<Instruments> model;
        std::size_t articles;
        bool dot;
    };
    // Article 12 is for all (read), 13 for ZRD-QT52 (unread).
    const Case cases[] = {{"demo: only the read article for all", std::nullopt, 1, false},
                          {"qt52 has the unread one", Instruments::qt52, 2, true},
                          {"qt32 counts as qt52", Instruments::qt32, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A higher number shows that the selection started a new check. The wait below could not
        // show it for the last case: qt52 and qt32 both expect two titles and a dot, so the old
        // state would pass at once.
        const auto latest = home->viewModel().unread().latest();
        select(c.model ? std::optional(model::SelectedInstrument{*c.model, "A100"}) : std::nullopt);
        EXPECT_GT(home->viewModel().unread().latest(), latest);
        ASSERT_TRUE(engine::testing::waitUntil([&] {
            return home->viewModel().articleTitles()->size() == c.articles &&
                   home->unreadDot() == c.dot;
        }));
    }
    // Two checks at once: only the latest started (demo mode) stores its titles, whichever
    // finishes last.
    auto selection = container.notifier(services::selectedInstrumentProvider);
    // The values are set directly and not through select, which would drain events between them
    // and could let the first check finish before the second starts.
    selection->setValue(model::SelectedInstrument{Instruments::qt52, "A100"}, false);
    selection->setValue(std::nullopt, false);
    const auto latest = home->viewModel().unread().latest();
    // The last case left two titles, so a single one can come only from the demo check.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return home->viewModel().articleTitles()->size() == 1u; }));
    // Gives the overtaken qt52 check a chance to finish late. The count must stay at 1, and the
    // unchanged number shows that no further check was started.
    engine::testing::drainEvents();
    EXPECT_EQ(home->viewModel().unread().latest(), latest);
    EXPECT_EQ(home->viewModel().articleTitles()->size(), 1u);
    EXPECT_FALSE(home->unreadDot());

    select(model::SelectedInstrument{Instruments::qt52, "A100"});
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return home->viewModel().articleTitles()->size() == 2u; }));
    QTest::mouseClick(home->findChild<QAbstractButton*>("compact.home.bell"), Qt::LeftButton);
    engine::testing::drainEvents();
    auto* notifications = dynamic_cast<NotificationsPage*>(stack.top());
    ASSERT_TRUE(notifications);
    EXPECT_EQ(notifications->list()->model()->rowCount(), 2);
}

TEST_F(CompactHomeTest, TheKeyboardAreaShowsTheSavedSelectedKeyboardElseTheConnectionInvitation) {
    await(
        container.notifier(services::myKeyboardsListProvider)->addValue(Instruments::qt52, "A100"));
    await(container.notifier(services::myKeyboardsListProvider)
              ->changeName(Instruments::qt52, "A100", "Stage"));
    struct Case {
        const char* name;
        std::optional<model::SelectedInstrument> selected;
        bool tile;
    };
    // A keyboard is matched by model and serial number together: A100 is saved, so selecting B200
    // of the same model still gives the invitation.
    const Case cases[] = {
        {"demo", std::nullopt, false},
        {"same model, other serial number", model::SelectedInstrument{Instruments::qt52, "B200"},
         false},
        {"saved", model::SelectedInstrument{Instruments::qt52, "A100"}, true},
    };
    showHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected);
        EXPECT_EQ(shown("compact.home.keyboardTile") != nullptr, c.tile);
        EXPECT_EQ(shown("compact.home.connectKeyboard") != nullptr, !c.tile);
    }
    // The connection frame shows for the saved keyboard itself, not another of its model.
    const auto tileWith = [&](std::optional<std::string> serial) {
        auto connected = container.notifier(services::connectedInstrumentProvider);
        if (serial) {
            connected->setValue(model::ConnectedInstrument{Instruments::qt52, "1.10", *serial,
                                                           model::ConnectType::network});
        } else {
            connected->setValue(std::nullopt);
        }
        engine::testing::drainEvents();
        return shown("compact.home.keyboardTile")->grab().toImage();
    };
    // The picture without a connection is the reference: connecting B200 must leave it pixel for
    // pixel the same, connecting A100 must change it.
    const QImage unframed = tileWith(std::nullopt);
    EXPECT_EQ(tileWith("B200"), unframed);
    EXPECT_NE(tileWith("A100"), unframed);
    screenshots("home_saved_keyboard_connected");
    // Called only to disconnect again before the next screenshots; the picture is not used.
    tileWith(std::nullopt);
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("home_saved_keyboard_de");

    // The tile opens the saved keyboards on the home tab.
    tap(shown("compact.home.keyboardTile")->findChild<QWidget*>("keyboardView.picture"));
    EXPECT_EQ(homeStack()->depth(), 2u);
    EXPECT_TRUE(shown("compact.myKeyboards"));
    // The home page must be on top again before its invitation can be tapped.
    homeStack()->popToFirst();

    // The invitation opens the connection sheet, 515 units high, which an outside tap keeps.
    select(std::nullopt);
    tap(shown("compact.home.connectKeyboard"));
    auto* sheet = shown("dialog.connection");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QWidget*>("dialog.connection.sheet")->height(), 515);
    tap(sheet, {100, 20});
    // Comparing with the earlier pointer asks for the same dialog, not just for one of that name.
    EXPECT_EQ(shown("dialog.connection"), sheet);
}

TEST_F(CompactHomeTest, ScreenshotsOfDemoModeAndInterests) {
    loadAll();
    await(services::saveSelectedCategories({"Latin", "Jazz", "Pop & Rock"}));
    await(services::saveSelectedRegions({"Brazil", "UK", "Japan"}));
    HomePage* home = showHome();
    // Three interests of each sort are saved, so index 2 is the last tile of each row and the
    // screenshots wait for both.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return shown("compact.home.areas.2") && shown("compact.home.categories.2"); }));
    ASSERT_TRUE(checked(home));
    EXPECT_TRUE(shown("compact.demoArea"));
    EXPECT_FALSE(shown("compact.keyboardButton"));
    // Taken in demo mode and compared at the end with an instrument selected: the bar must keep
    // its height when the keyboard button replaces the demo area, so the content below does not
    // jump.
    const int demoHeight = shown("compact.home.appBar")->height();
    screenshots("home_demo");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("home_demo_de");
    // The locale is still German here, so the comparison of heights also spans the change of
    // language.
    select(model::SelectedInstrument{Instruments::qt52, "A100"});
    EXPECT_FALSE(shown("compact.demoArea"));
    EXPECT_TRUE(shown("compact.keyboardButton"));
    EXPECT_EQ(shown("compact.home.appBar")->height(), demoHeight);
    screenshots("home_interests_de");
}

}  // namespace
}  // namespace app::compact
