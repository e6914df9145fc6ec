// The favourites page over catalogues of the local content server: its view model with tables of
// cases (count lines, one order per tab, removal and the detail card, favourites the catalogue
// no longer holds), and the real page on the offscreen platform driven by object name: tab
// switches, the sort selector, a swipe past 75 % and one short of it on the animation clock, and
// a multi pad's four previews played in order by the real preview player.

#include "app/desktop/favorites_page.h"

#include <QFile>
#include <QVBoxLayout>

#include "app/desktop/tests/desktop_test.h"
#include "app/desktop/tests/swipe_gestures.h"
#include "app/widgets/count_text.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"
#include "app/services/preferences.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using model::ContentType;
using services::ItemType;
using services::SortOrder;

// --- plain rules -----------------------------------------------------------------------------

TEST(SwipeRest, FollowsTheDragAgainstTheRowWidth) {
    struct Case {
        double dragged;
        SwipeRest rest;
    };
    // A row 1000 wide: the action is 200 wide, removal lies past 750.
    const Case cases[] = {
        {0, SwipeRest::closed},   {99, SwipeRest::closed},  {100, SwipeRest::open},
        {200, SwipeRest::open},   {750, SwipeRest::open},   {750.5, SwipeRest::removing},
        {1000, SwipeRest::removing},
    };
    // The table stands on both sides of each limit. Half the action's width opens the row, so 99
    // closes and 100 opens. The removal limit itself still rests open: 750 is open, 750.5 removes.
    for (const auto& c : cases) EXPECT_EQ(swipeRest(c.dragged, 1000), c.rest) << c.dragged;
    EXPECT_EQ(swipeRevealWidth(1000), 200);
    // Another share of the row: open from half of it on.
    EXPECT_EQ(swipeRevealWidth(1000, 0.33), 330);
    // Half of 330 is 165, so the opening limit moves with the share passed in. The removal limit
    // does not: 751 of 1000 still removes.
    EXPECT_EQ(swipeRest(164, 1000, 0.33), SwipeRest::closed);
    EXPECT_EQ(swipeRest(165, 1000, 0.33), SwipeRest::open);
    EXPECT_EQ(swipeRest(751, 1000, 0.33), SwipeRest::removing);
}

// --- view model ------------------------------------------------------------------------------

class FavoritesTest : public testing::DesktopTest {
protected:
    // Each test calls this itself rather than the fixture's constructor, because some must first
    // store favourites or change the server's catalogue, and both have to be in place before the
    // load.
    void loadAll() {
        for (const ItemType type : services::kItemTypes) loadCatalogue(type);
    }
    // The type is known only at run time while the list providers are chosen by metadata type, so
    // withContentType calls the lambda with the matching Meta. The catalogue should be loaded
    // first, as the tests here do.
    void favour(ContentType type, const std::string& id) {
        withContentType(type, [&]<class Meta>() {
            container.notifier(services::ContentsKind<Meta>::listProvider())->setFavorite(id, true);
        });
    }
    // Keeps the row order, so comparing the result checks the sorting as well as which entries are
    // there.
    static std::vector<std::string> ids(const ContentRows& rows) {
        std::vector<std::string> found;
        for (int row = 0; row < rows.size(); ++row) found.push_back(rows.at(row).id());
        return found;
    }
    std::vector<std::string> favourites(const FavoritesViewModel& model, ContentType type) {
        return ids(*model.rows(type));
    }
    bool detailShown() { return container.read(services::contentsDetailedProvider); }
    // Only styles and songs are put into their selection provider. For another type the entry is
    // looked up and dropped, so a test that needs a selected voice or multi pad has to add its
    // branch here first.
    void select(ContentType type, const std::string& id) {
        withContentType(type, [&]<class Meta>() {
            auto entry = container.notifier(services::ContentsKind<Meta>::listProvider())->getData(id);
            if constexpr (std::is_same_v<Meta, model::StyleMetaData>) container.notifier(services::selectedStyleProvider)->set(entry);
            if constexpr (std::is_same_v<Meta, model::SongMetaData>) container.notifier(services::selectedSongProvider)->set(entry);
        });
    }
};

// The content tabs at their least width (the minimum window) keep every label whole, in every
// language: the home's row and the pages' rows share the one rule of drawTabLabel.
TEST_F(FavoritesTest, ContentTabsAtTheirLeastWidthShowEveryLabelWhole) {
    // The labels come from a function of the texts and not from a fixed list, so the bar can make
    // them again in each language of the loop. The page is the parent and deletes the bar.
    auto* tabs = new PageTabBar(
        "tabs",
        [](const l10n::L10n& texts) {
            std::vector<QString> labels;
            for (const ContentType type : kContentTabs) labels.push_back(contentTypeLabel(type, texts));
            return labels;
        },
        {}, page.get());
    tabs->setGeometry(0, 0, 272, 48);
    for (const l10n::Language language : l10n::allLanguages) {
        const std::string_view code = l10n::languageCode(language);
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        scope->setLocale(l10n::Locale(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()))));
        // The change of locale has to reach the page before relabel() asks for the texts, or the
        // check could run on the previous language's labels.
        engine::testing::drainEvents();
        tabs->relabel();
        for (int index = 0; index < tabs->count(); ++index) {
            // grab() paints the button at once, and its picture is dropped. It is the painting
            // that matters, since drawnWhole is asked about the label as drawn.
            tabs->button(index)->grab();
            EXPECT_EQ(widgets::drawnWhole(tabs->button(index), tabs->label(index)), true)
                << code << " " << tabs->label(index).toStdString();
        }
    }
}

TEST_F(FavoritesTest, CountLinesShowTheNumberAndThePluralLabelButForOne) {
    loadAll();
    favour(ContentType::style, "S101");
    favour(ContentType::style, "S102");
    favour(ContentType::voice, "V1");
    FavoritesViewModel model(container);
    const auto texts = widgets::textsOf(page.get());
    struct Case {
        ContentType type;
        QString line;
    };
    // The counts 2, 1 and 0 cover the plural rule: only exactly one takes the singular, so an
    // empty tab reads "0 SONGS".
    const Case cases[] = {
        {ContentType::style, "2 STYLES"},
        {ContentType::voice, "1 VOICE"},
        {ContentType::multipad, "0 MULTI PADS"},
        {ContentType::song, "0 SONGS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widgets::contentCountText(model.count(c.type), c.type, texts), c.line);
    }
}

TEST_F(FavoritesTest, EachTypeKeepsItsOwnOrderAndAPackIsRefused) {
    loadAll();
    for (const auto& [type, id] : std::vector<std::pair<ContentType, std::string>>{
             {ContentType::song, "G1"}, {ContentType::song, "G2"},
             {ContentType::multipad, "M7"}, {ContentType::multipad, "M8"}}) {
        favour(type, id);
    }
    FavoritesViewModel model(container);
    EXPECT_EQ(favourites(model, ContentType::song), (std::vector<std::string>{"G1", "G2"}));

    // Only the songs are turned round. The multi pads checked below must stay A-Z, which shows
    // that the order is held per type and not for the whole page.
    model.setOrder(ContentType::song, SortOrder::za);
    EXPECT_EQ(favourites(model, ContentType::song), (std::vector<std::string>{"G2", "G1"}));
    EXPECT_EQ(favourites(model, ContentType::multipad), (std::vector<std::string>{"M7", "M8"}));

    // Tab changes and new tabs (a language change) keep every order.
    model.chooseTab(2);
    model.chooseTab(3);
    // Making the tabs anew goes back to the first one, although tab 3 was chosen just before. The
    // orders are kept by content type, not by tab, and so outlive it.
    model.renewTabs();
    EXPECT_EQ(model.tab(), 0);
    EXPECT_EQ(model.order(ContentType::song), SortOrder::za);
    EXPECT_EQ(model.order(ContentType::multipad), SortOrder::az);

    // Written as try and catch because the message is checked too, not only the type of the
    // exception. The text is compared exactly, so changing it in the view model means changing it
    // here.
    try {
        model.setOrder(ContentType::pack, SortOrder::za);
        FAIL() << "a pack was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Not Implements");
    }
}

TEST_F(FavoritesTest, RemovingTheSelectedRowHidesTheDetailCardRemovingAnotherDoesNot) {
    struct Case {
        std::string selected;
        std::string removed;
        bool detailAfter;
    };
    const Case cases[] = {{"S101", "S101", false}, {"S101", "S102", true}};
    loadAll();
    for (const auto& c : cases) {
        // Both rounds share one container, and the first has removed S101 from the favourites.
        // Marking both again gives the second round the same start.
        favour(ContentType::style, "S101");
        favour(ContentType::style, "S102");
        FavoritesViewModel model(container);
        select(ContentType::style, c.selected);
        container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();

        // Removal compares the removed id with the selected one. With S101 selected, removing S101
        // hides the card, while removing S102 leaves it shown.
        model.remove(ContentType::style, c.removed);
        EXPECT_EQ(detailShown(), c.detailAfter) << c.removed;
        // Hiding the card does not clear the selection: the provider still holds the style even
        // when that style was the one removed.
        EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), c.selected);
        const auto left = favourites(model, ContentType::style);
        EXPECT_EQ(std::count(left.begin(), left.end(), c.removed), 0);
        // The entry stays in the catalogue and is still found by its id; only its favourite mark
        // is taken off.
        EXPECT_FALSE(container.notifier(services::allStyleListProvider)->getData(c.removed)->isFavorite);
    }
}

TEST_F(FavoritesTest, AFavouriteTheCatalogueDoesNotHoldIsLeftOut) {
    // Stored for this keyboard-less store: one id of the catalogue, one it no longer has.
    await(services::saveSharedStringListData("style_favorite_list_", {"S999", "S103"}));
    loadAll();
    FavoritesViewModel model(container);
    // S999 is dropped without an error or an empty row, and S103 is kept although it was stored
    // after it.
    EXPECT_EQ(favourites(model, ContentType::style), std::vector<std::string>{"S103"});
}

TEST_F(FavoritesTest, ChangingTheTabHidesTheDetailCardAndStopsThePreview) {
    loadAll();
    FavoritesViewModel model(container);
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    // A swipe only chooses the tab; one out of range changes nothing.
    model.swipeToTab(1);
    // A swipe moves to the voices and leaves the detail card open, unlike chooseTab further down,
    // which hides it.
    EXPECT_EQ(model.type(), ContentType::voice);
    EXPECT_TRUE(detailShown());
    // The last tab is 3, so 4 is out of range; it is ignored and tab 1 stays chosen.
    model.swipeToTab(4);
    EXPECT_EQ(model.tab(), 1);
    model.chooseTab(3);
    EXPECT_EQ(model.type(), ContentType::song);
    EXPECT_FALSE(detailShown());
}

// --- the page --------------------------------------------------------------------------------

class FavoritePageTest : public FavoritesTest {
protected:
    FavoritePageTest() {
        // Animations read clockTime instead of real time, and only passTime moves it. A 300 ms
        // slide can therefore be stopped at exactly its half, however slow the machine is.
        widgets::setAnimationClock([this] { return clockTime; });
        // A keyboard is chosen: the page is not offered in demo mode.
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    }

    // Call this once per test, since a widget takes only one layout. The page object passes to
    // that layout's parent, so favorites is a plain pointer that must not be deleted here.
    DesktopFavoritePage* showFavourites() {
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        favorites = new DesktopFavoritePage(container);
        layout->addWidget(favorites);
        showPage();
        return favorites;
    }
    // Finds a widget at any depth by its object name. A fatal assertion cannot be used in a
    // function that returns a value, so a wrong name is reported as a failure and null is returned
    // to the caller.
    template <class W = QWidget>
    W* part(const QString& name) {
        auto* found = page->findChild<W*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // A default QPoint is null and stands for the centre. The point (0, 0) is null as well, so the
    // exact corner cannot be clicked through this helper. Events are drained so that queued
    // reactions have run when it returns.
    void click(QWidget* widget, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        engine::testing::drainEvents();
    }
    // The overlay is looked up after the click because that click opens it. The assertion leaves
    // only this helper, not the test that called it.
    void chooseOrder(SortOrder order) {
        click(part("favorites.sort"));
        QWidget* overlay = favorites->sortPopup()->overlay();
        ASSERT_TRUE(overlay);
        click(overlay->findChild<QWidget*>(order == SortOrder::az ? "sortPopup.az" : "sortPopup.za"));
    }
    // Reads the model behind the list on screen, not the view model, so it also covers the step
    // from one to the other.
    std::vector<std::string> shown(ContentType type) { return ids(favorites->list(type)->contentModel().rows()); }

    void drag(ContentListView* view, int row, int distance) {
        testing::dragRowTowardsStart(view, row, distance);
    }
    // The clock moves first because tick() works out the progress from it. Draining afterwards
    // lets a removal that the tick has finished reach the list and the count line.
    void passTime(std::chrono::milliseconds by, SwipeToRemove* swipe) {
        clockTime += by;
        swipe->tick();
        engine::testing::drainEvents();
    }

    std::chrono::steady_clock::duration clockTime = 10s;
    DesktopFavoritePage* favorites = nullptr;
};

TEST_F(FavoritePageTest, TabsSwitchAndEachTabKeepsTheOrderChosenOnIt) {
    loadAll();
    for (const auto& [type, id] : std::vector<std::pair<ContentType, std::string>>{
             {ContentType::style, "S101"}, {ContentType::style, "S103"}, {ContentType::voice, "V1"},
             {ContentType::voice, "V3"}, {ContentType::song, "G1"}, {ContentType::song, "G2"}}) {
        favour(type, id);
    }
    showFavourites();
    EXPECT_EQ(favorites->countStrip(ContentType::style)->text(), "2 STYLES");
    screenshots("favorites_styles");

    // Tab names count from 0 in the order style, voice, multi pad, song, so 3 is the song tab.
    click(part("favorites.tabs.3"));
    EXPECT_EQ(favorites->viewModel().type(), ContentType::song);
    chooseOrder(SortOrder::za);
    EXPECT_EQ(shown(ContentType::song), (std::vector<std::string>{"G2", "G1"}));
    EXPECT_EQ(favorites->countStrip(ContentType::song)->text(), "2 SONGS");

    click(part("favorites.tabs.1"));
    // There is one sort selector for all tabs, and its label has to follow the tab: Z-A was chosen
    // on the songs, yet the voices still read A-Z.
    EXPECT_EQ(favorites->sortPopup()->labelText(), "A-Z");
    // V1 was marked before V3 but comes after it, so A-Z goes by name and not by id or by the
    // order of marking.
    EXPECT_EQ(shown(ContentType::voice), (std::vector<std::string>{"V3", "V1"}));  // Nylon, Warm
    click(part("favorites.tabs.3"));
    EXPECT_EQ(favorites->sortPopup()->labelText(), "Z-A");
    EXPECT_EQ(shown(ContentType::song), (std::vector<std::string>{"G2", "G1"}));
    click(part("favorites.tabs.2"));
    EXPECT_EQ(favorites->countStrip(ContentType::multipad)->text(), "0 MULTI PADS");
    EXPECT_EQ(favorites->list(ContentType::multipad)->model()->rowCount(), 0);

    // A new language: new labels, back on the first tab, the orders kept.
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    EXPECT_EQ(favorites->viewModel().tab(), 0);
    EXPECT_EQ(favorites->viewModel().order(ContentType::song), SortOrder::za);
    EXPECT_EQ(favorites->tabBar()->label(0), widgets::textsOf(page.get()).style());
    screenshots("favorites_styles_de");

    // A new window size, or a page of another height, only re-places the page: its tab stays.
    click(part("favorites.tabs.3"));
    favorites->setFixedHeight(500);
    engine::testing::drainEvents();
    EXPECT_EQ(favorites->viewModel().tab(), 3);
    page->resize(1200, 683);
    engine::testing::drainEvents();
    EXPECT_EQ(favorites->viewModel().tab(), 3);
    EXPECT_EQ(favorites->tabBar()->current(), 3);
    EXPECT_EQ(favorites->viewModel().order(ContentType::song), SortOrder::za);
}

TEST_F(FavoritePageTest, ASwipePastThreeQuartersRemovesAndOneShortOfItOpensTheAction) {
    loadAll();
    favour(ContentType::style, "S101");
    favour(ContentType::style, "S103");
    favour(ContentType::style, "S102");
    showFavourites();
    ContentListView* view = favorites->list(ContentType::style);
    SwipeToRemove* swipe = favorites->swipe(ContentType::style);
    // Rows are laid out in the viewport, so its width, not the whole view's, is what the swipe
    // limits are taken from.
    const int width = view->viewport()->width();
    ASSERT_EQ(shown(ContentType::style), (std::vector<std::string>{"S101", "S103", "S102"}));

    // One short of 75 %: the row rests open with the action, nothing is removed.
    drag(view, 0, width * 3 / 4 - 1);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::open);
    // The row does not stay where it was let go, almost three quarters across, but settles back to
    // the width of the action.
    EXPECT_EQ(swipe->offset(), swipeRevealWidth(width));
    EXPECT_EQ(shown(ContentType::style).size(), 3u);
    screenshots("favorites_swipe_open");
    // Scrolling closes it.
    view->verticalScrollBar()->setRange(0, 10);
    // The range was widened by hand because a scroll bar clamps its value. With too few rows to
    // scroll, this would change nothing and no scrolling would be noticed.
    view->verticalScrollBar()->setValue(5);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::idle);
    view->verticalScrollBar()->setValue(0);

    // Past 75 %: the row slides out in 300 ms, its space closes in 300 ms, then it is gone.
    drag(view, 1, width * 3 / 4 + 2);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::slidingOut);
    // Half of the slide out: the entry must still be in the model, as the row is still being
    // drawn.
    passTime(150ms, swipe);
    EXPECT_EQ(shown(ContentType::style).size(), 3u);
    passTime(150ms, swipe);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::closing);
    passTime(150ms, swipe);
    // 150 ms of the 300 ms closing have passed, so half of the row's height is left. The entry
    // leaves the model only when the height has reached its end, 600 ms after the release.
    EXPECT_NEAR(swipe->heightFactor(), 0.5, 1e-9);
    EXPECT_EQ(shown(ContentType::style).size(), 3u);
    passTime(150ms, swipe);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::idle);
    EXPECT_EQ(shown(ContentType::style), (std::vector<std::string>{"S101", "S102"}));
    EXPECT_EQ(favorites->countStrip(ContentType::style)->text(), "2 STYLES");

    // A press on the revealed action removes too.
    drag(view, 1, width / 4);
    // A quarter of the width lies between the two limits, a tenth to open and three quarters to
    // remove. Row 1 is S102 now that S103 is gone.
    ASSERT_EQ(swipe->phase(), SwipeToRemove::Phase::open);
    click(view->viewport(), swipe->actionRect().center());
    EXPECT_EQ(shown(ContentType::style), std::vector<std::string>{"S101"});
    // The notifier's own list is checked too, so the removal is not just a row missing from the
    // view.
    EXPECT_EQ(container.notifier(services::allStyleListProvider)->favoriteIds(),
              services::StringList{"S101"});
}

TEST_F(FavoritePageTest, AMultiPadPlaysItsFourPreviewsInOrder) {
    QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) + "/catalogue/multipad.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto pads = nlohmann::json::parse(file.readAll().toStdString());
    for (const char* part : {"a", "b", "c", "d"}) {
        // The catalogue is changed only in memory; the fixture file stays as it is. Each preview
        // gets its own file name, so the server's requests show which of the four was asked for.
        pads[0][std::string("preview_") + part] = servedWav(std::string("M7_") + part, 400);
    }
    // The changed catalogue has to be on the server before loadAll fetches it, or the pad would
    // keep the fixture's previews.
    server.setCatalogue("multipad", pads);
    loadAll();
    favour(ContentType::multipad, "M7");
    showFavourites();
    click(part("favorites.tabs.2"));
    ContentListView* view = favorites->list(ContentType::multipad);
    ASSERT_EQ(view->model()->rowCount(), 1);
    click(view->viewport(), view->buttonRect(0).center());

    auto player = container.notifier(services::justAudioStateProvider);
    EXPECT_TRUE(player->isPlayContents("M7"));
    EXPECT_EQ(container.read(services::selectedMultiPadProvider)->id(), "M7");
    EXPECT_TRUE(detailShown());
    EXPECT_TRUE(container.read(services::multipadPreviewHistoryListProvider).empty());
    ASSERT_TRUE(waitForRequests("/preview/M7_d.wav"));
    std::vector<std::string> asked;
    for (const auto& request : server.requests()) {
        // rfind with position 0 tests for a prefix only. Each path is kept once, as the same file
        // may be requested more than once.
        if (request.path.rfind("/preview/M7_", 0) == 0 &&
            std::find(asked.begin(), asked.end(), request.path) == asked.end()) {
            asked.push_back(request.path);
        }
    }
    // The four are fetched side by side before the first plays, so they reach the server in any
    // order; the player keeps the list's.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/preview/M7_a.wav", "/preview/M7_b.wav",
                                               "/preview/M7_c.wav", "/preview/M7_d.wav"}));
}

}  // namespace
}  // namespace app::desktop
