// The compact favourites and install queue pages as the shell shows them under the layout
// override, over catalogues of the local content server: count lines, one order per tab kept
// across tabs, names in code-unit order, the header with and without the DEMO strip, removal by
// REMOVE and by a long drag (selected row or not, a preview playing), a drag short of removal,
// panes closed by the player, the bar of a selection made elsewhere, the tab tap that stops the
// preview and the swipe between tabs that does not.

#include "app/compact/content_tabs_page.h"

#include <QAbstractButton>
#include <QScrollBar>

#include "app/compact/contents_bar.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/preview_rows.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/swipe_row.h"
#include "app/desktop/tests/swipe_gestures.h"
#include "app/services/preferences.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::compact {
namespace {

using namespace std::chrono_literals;
using desktop::SwipeToRemove;
using model::ContentType;
using services::AudioState;
using services::SortOrder;

// A page under test: which list it shows, the index that selectTab takes for it, and the object
// name it is found by.
struct PageCase {
    ContentTabsKind kind;
    int shellTab;
    const char* name;
};
constexpr PageCase kPages[] = {
    {ContentTabsKind::favorites, 1, "compact.favorites"},
    {ContentTabsKind::installQueue, 2, "compact.installQueue"},
};

// Sets marks through the list notifiers and reads the result back from the page's rows and count
// lines. The helpers that touch the page go through pageShown, so showTabsPage must have run
// before them.
class CompactContentTabsTest : public testing::CompactTest {
protected:
    CompactContentTabsTest() {
        // Animations take their time from clockTime, which stands still until passTime moves it. A
        // slide can therefore be stopped at an exact moment, however slow the machine is.
        widgets::setAnimationClock([this] { return clockTime; });
    }

    // Tests with styles of their own call serveStyles first, so that this load fetches those.
    void loadAll() {
        for (const services::ItemType type : services::kItemTypes) loadCatalogue(type);
    }
    // Marks an item as the page lists it: a favourite, or queued.
    void mark(ContentTabsKind kind, ContentType type, const std::string& id, bool value = true) {
        // withContentType turns the runtime type into the template argument Meta, so one lambda
        // reaches the right list notifier for whichever type is passed.
        desktop::withContentType(type, [&]<class Meta>() {
            auto list = container.notifier(services::ContentsKind<Meta>::listProvider());
            if (kind == ContentTabsKind::favorites) {
                list->setFavorite(id, value);
            } else {
                list->setInstallQueue(id, value);
            }
        });
        // Drained so that the page has taken in the new mark before the caller reads rows or
        // counts.
        engine::testing::drainEvents();
    }
    // The ids as the notifier holds them in memory; stored() reads the saved ones.
    services::StringList marked(ContentTabsKind kind, ContentType type) {
        return desktop::withContentType(type, [&]<class Meta>() {
            auto list = container.notifier(services::ContentsKind<Meta>::listProvider());
            return kind == ContentTabsKind::favorites ? list->favoriteIds()
                                                      : list->installQueueIds();
        });
    }
    // Reads the saved ids of the styles' list from the preferences, so a test can tell that a
    // removal was written and not just shown. It covers styles alone, whichever page is asked for.
    services::StringList stored(ContentTabsKind kind) {
        using Kind = services::ContentsKind<model::StyleMetaData>;
        return await(services::getSharedStringListData(std::string(
            kind == ContentTabsKind::favorites ? Kind::favoriteStem : Kind::queueStem)));
    }

    // The page on its shell tab.
    ContentTabsPage* showTabsPage(const PageCase& which) {
        // The root is built once per test. Later calls just change the shell tab, so both pages
        // live in one window and keep their state between visits.
        if (!root) showCompactRoot();
        mobileScreen()->selectTab(which.shellTab);
        engine::testing::drainEvents();
        // pageShown moves to the page asked for last, and the helpers below act on that one. A
        // pointer taken from the earlier page has to be kept by the test itself.
        pageShown = shown<ContentTabsPage>(which.name);
        EXPECT_TRUE(pageShown) << which.name;
        return pageShown;
    }
    // Ids in the order of the model's rows, so after sorting, whichever tab is in view.
    std::vector<std::string> rowIds(ContentType type) {
        const auto& rows = pageShown->list(type)->contentModel().rows();
        std::vector<std::string> ids;
        for (int row = 0; row < rows.size(); ++row) ids.push_back(rows.at(row).id());
        return ids;
    }
    QString countText(ContentType type) { return pageShown->countStrip(type)->text(); }
    // The enum's value is the button's index: style is 0, voice 1, song 3. Reordering either side
    // without the other would make the tests tap the wrong tab.
    void tapTab(ContentType type) { tap(pageShown->tabRow()->button(static_cast<int>(type))); }
    void pickOrder(SortOrder order) {
        tap(pageShown->sortPopup());
        // The overlay is asked for after the tap that opens it. If it did not open, the assertion
        // leaves this helper and the order stays as it was.
        QWidget* overlay = pageShown->sortPopup()->overlay();
        ASSERT_TRUE(overlay);
        tap(overlay->findChild<QWidget*>(order == SortOrder::az ? "sortPopup.az" : "sortPopup.za"));
    }
    // A sideways drag of `distance` pixels (negative: towards the next tab) over the count strip.
    void swipePages(int distance) {
        // The strip of the tab in view is used, since the others are not there to be dragged.
        // After a swipe that changes the tab, the next call picks up the new tab's strip.
        QWidget* strip = pageShown->countStrip(pageShown->state().type());
        const QPoint start(strip->width() / 2, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, {}, start);
        // One move to the halfway point makes this a drag and not a click; the release then gives
        // the full distance. For -200 the pointer goes to -100 and is let go at -200, with no
        // vertical movement.
        QTest::mouseMove(strip, start + QPoint(distance / 2, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, start + QPoint(distance, 0));
        engine::testing::drainEvents();
    }
    void dragRow(ContentType type, int row, int distance) {
        desktop::testing::dragRowTowardsStart(pageShown->list(type), row, distance);
    }
    void passTime(std::chrono::milliseconds by, SwipeToRemove* swipe) {
        // The clock moves before the tick, so that the tick works from the new time; the other way
        // round the slide would lag one step behind.
        clockTime += by;
        swipe->tick();
        engine::testing::drainEvents();
    }
    void tapRow(ContentType type, int row) {
        PreviewListView* view = pageShown->list(type);
        // visualRect is in viewport coordinates, so the tap has to go to the viewport and not to
        // the view around it.
        tap(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    }
    void pressPreview(ContentType type, int row) {
        PreviewListView* view = pageShown->list(type);
        tap(view->viewport(), view->buttonRect(row).center());
    }

    std::shared_ptr<services::ContentsData> selectedStyle() {
        return container.read(services::selectedStyleProvider);
    }

    std::chrono::steady_clock::duration clockTime = 10s;
    ContentTabsPage* pageShown = nullptr;
};

// Goes through both pages in one window. Marks from the first round are still set in the second,
// which does no harm, as the two kinds are separate lists and marking S103 again leaves one row.
TEST_F(CompactContentTabsTest, BothPagesCountInThePluralAndKeepAnOrderPerTab) {
    loadAll();
    selectKeyboard(true);
    for (const PageCase& which : kPages) {
        SCOPED_TRACE(which.name);
        for (const auto& [type, id] :
             std::vector<std::pair<ContentType, std::string>>{{ContentType::style, "S101"},
                                                              {ContentType::style, "S103"},
                                                              {ContentType::voice, "V1"},
                                                              {ContentType::voice, "V3"},
                                                              {ContentType::song, "G1"}}) {
            mark(which.kind, type, id);
        }
        // The other page's mark shows on the row (queued on the favourites page, favourite on
        // the queue page).
        mark(which.kind == ContentTabsKind::favorites ? ContentTabsKind::installQueue
                                                      : ContentTabsKind::favorites,
             ContentType::style, "S103");
        showTabsPage(which);
        // Counts use the plural whatever the number, hence "1 SONGS" below.
        EXPECT_EQ(countText(ContentType::style), "2 STYLES");
        EXPECT_EQ(countText(ContentType::multipad), "0 MULTI PADS");
        EXPECT_EQ(countText(ContentType::song), "1 SONGS");
        EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S101", "S103"}));
        EXPECT_EQ(pageShown->tabRow()->button(3)->label(),
                  which.kind == ContentTabsKind::favorites ? "SONGS" : "SONG");

        tapTab(ContentType::voice);
        // Z-A is chosen on the voice tab alone. The steps after it go to styles and back to show
        // that styles stay on A-Z and voices are still on Z-A.
        pickOrder(SortOrder::za);
        EXPECT_EQ(rowIds(ContentType::voice),
                  (std::vector<std::string>{"V1", "V3"}));  // Warm, Nylon
        tapTab(ContentType::style);
        EXPECT_EQ(pageShown->sortPopup()->labelText(), "A-Z");
        EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S101", "S103"}));
        tapTab(ContentType::voice);
        EXPECT_EQ(pageShown->sortPopup()->labelText(), "Z-A");
        EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3"}));

        // A mark set anywhere shows at once, with the count.
        mark(which.kind, ContentType::voice, "V2");
        // Voices are in view with Z-A in force, so the new row is placed by its name: V2 comes
        // last because its name sorts before Nylon.
        EXPECT_EQ(countText(ContentType::voice), "3 VOICES");
        EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3", "V2"}));
        tapTab(ContentType::style);
        screenshots(QString(which.name).section('.', 1) + "_styles");
    }
    // The page state keeps no order for packs and throws instead of ignoring the call.
    EXPECT_THROW(pageShown->state().setOrder(ContentType::pack, SortOrder::az),
                 std::invalid_argument);

    // German, and a window twice the design frame: the texts and lengths follow.
    scope->setLocale(l10n::Locale("de"));
    // The loop ended on the queue page, so pageShown is that page here. Its tab labels are
    // singular, which is why the label is compared with voice() and the count line with voices().
    engine::testing::drainEvents();
    const auto& texts = widgets::textsOf(pageShown);
    EXPECT_EQ(pageShown->tabRow()->button(1)->label(), texts.voice());
    EXPECT_EQ(countText(ContentType::voice), "3 " + texts.voices());
    screenshots("installQueue_styles_de");
    showTabsPage(kPages[0]);
    screenshots("favorites_styles_de");
    page->resize(780, 1688);
    engine::testing::drainEvents();
    // At 780 by 1688 a design length doubles, so 156 comes to about 312 pixels. The margin of 3
    // leaves room for rounding of the header's parts.
    EXPECT_NEAR(pageShown->header()->height(), Units(QSize(780, 1688)).length(156), 3);
    // 80 pixels is twice the strip's 40 in the design frame.
    EXPECT_EQ(pageShown->countStrip(ContentType::style)->height(), 80);
    screenshots("favorites_styles_780");
}

TEST_F(CompactContentTabsTest, NamesSortByCodeUnitAndTheDemoStripGrowsTheHeader) {
    // Ids follow the order given: beta is S1, Zulu S2, alpha S3, Bravo S4. By code unit B and Z
    // come before a and b, which gives S4, S2, S3, S1; a sort that ignored case would give S3, S1,
    // S4, S2.
    serveStyles({"beta", "Zulu", "alpha", "Bravo"});
    loadAll();
    for (const char* id : {"S1", "S2", "S3", "S4"})
        mark(ContentTabsKind::favorites, ContentType::style, id);
    // With false the DEMO strip is on view; the switch to true further down takes it away while
    // the page stays open.
    selectKeyboard(false);
    showTabsPage(kPages[0]);
    // Upper case before lower case.
    EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S4", "S2", "S3", "S1"}));
    const Units units = Units::of(pageShown);
    EXPECT_TRUE(shown("compact.demoArea"));
    // The strip accounts for the 48 units between 204 here and 156 without it.
    EXPECT_NEAR(pageShown->header()->height(), units.length(204), 3);
    screenshots("favorites_demo");
    selectKeyboard(true);
    // The strip is hidden, not deleted, so it is still found as a child of the header and can be
    // asked for its visibility.
    EXPECT_FALSE(pageShown->header()->findChild<QWidget*>("compact.demoArea")->isVisible());
    EXPECT_NEAR(pageShown->header()->height(), units.length(156), 3);
    // The list begins right below the count strip, so its top equals the strip's height in pixels.
    EXPECT_EQ(pageShown->list(ContentType::style)->geometry().top(),
              Units::of(pageShown).px(ContentTabsPage::kCountStripHeight));
}

// REMOVE and the long drag on the selected row and on another, each while a preview plays.
TEST_F(CompactContentTabsTest, RemovingClearsTheSelectionOnlyForTheSelectedRowAndStopsThePreview) {
    // The four cases are half of the possible combinations, picked so that each page meets both
    // gestures and both choices of row, and each gesture meets both choices of row.
    struct Case {
        ContentTabsKind kind;
        bool longDrag;
        bool selectedRow;
    };
    const Case cases[] = {
        {ContentTabsKind::favorites, false, true},
        {ContentTabsKind::favorites, true, false},
        {ContentTabsKind::installQueue, true, true},
        {ContentTabsKind::installQueue, false, false},
    };
    serveStyles({"Alpha", "Bravo", "Charlie"});
    loadAll();
    selectKeyboard(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << c.longDrag << c.selectedRow);
        const PageCase& which = kPages[c.kind == ContentTabsKind::favorites ? 0 : 1];
        for (const char* id : {"S1", "S2", "S3"}) mark(c.kind, ContentType::style, id);
        showTabsPage(which);
        ASSERT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S1", "S2", "S3"}));
        // The preview of the first row plays; the second row is tapped (selected, its bar up).
        pressPreview(ContentType::style, 0);
        // Playback must have begun, or the check after the removal that nothing plays would pass
        // without proving anything.
        ASSERT_TRUE(waitFor(AudioState::playing));
        tapRow(ContentType::style, 1);
        ASSERT_EQ(selectedStyle()->id(), "S2");
        EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 1);
        ASSERT_TRUE(pageShown->barSwitcher(ContentType::style)->bar());
        EXPECT_EQ(player()->state(), AudioState::playing);  // a row tap leaves it playing

        // The row removed is 1 or 2, while the preview playing belongs to row 0. The stop seen
        // later thus comes from the removal as such and not from the playing item leaving the
        // list.
        const int row = c.selectedRow ? 1 : 2;
        SwipeToRemove* swipe = pageShown->swipe(ContentType::style);
        const int width = pageShown->list(ContentType::style)->viewport()->width();
        if (c.longDrag) {
            // The limit for removal is three quarters of the width. In a viewport 390 wide that is
            // 292.5; the drag goes 292 + 2 = 294 pixels, just past it. The next test stops at 290
            // and the item stays.
            dragRow(ContentType::style, row, width * 3 / 4 + 2);
            ASSERT_EQ(swipe->phase(), SwipeToRemove::Phase::slidingOut);
            // The first 300 ms cover the slide out, with the row still in the model; the second
            // 300 ms cover the closing of its space. Reading the rows between the two steps pins
            // down that order.
            passTime(300ms, swipe);
            EXPECT_EQ(rowIds(ContentType::style).size(), 3u);  // gone only once its space closed
            passTime(300ms, swipe);
        } else {
            // A quarter of the width opens the pane, which then rests at 0.33 of the width,
            // further than the drag went: at 390 wide, 97 pixels dragged give an offset of about
            // 129.
            dragRow(ContentType::style, row, width / 4);
            ASSERT_EQ(swipe->phase(), SwipeToRemove::Phase::open);
            EXPECT_NEAR(swipe->offset(), 0.33 * width, 1);
            if (c.kind == ContentTabsKind::favorites) screenshots("favorites_remove_open");
            // The pane is drawn by the list and is no widget of its own, so its button is hit by a
            // tap on the viewport at actionRect.
            tap(pageShown->list(ContentType::style)->viewport(), swipe->actionRect().center());
        }
        const std::string removed = c.selectedRow ? "S2" : "S3";
        // The same remaining ids are expected from the notifier, the preferences and the rows.
        // That works because the order of marking, S1 to S3, is also the A-Z order of Alpha, Bravo
        // and Charlie.
        services::StringList left{"S1", "S2", "S3"};
        std::erase(left, removed);
        EXPECT_EQ(marked(c.kind, ContentType::style), left);
        EXPECT_EQ(stored(c.kind), left);
        EXPECT_EQ(rowIds(ContentType::style), std::vector<std::string>(left.begin(), left.end()));
        EXPECT_EQ(countText(ContentType::style), "2 STYLES");
        EXPECT_NE(player()->state(), AudioState::playing);
        EXPECT_EQ(selectedStyle()->id(), c.selectedRow ? "" : "S2");
        EXPECT_EQ(container.read(services::isStyleBarOpenedProvider), !c.selectedRow);
        // The index stays at 1 even where S2 has gone and the selection is cleared, so it says
        // nothing about whether a style is selected.
        EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 1);  // kept
        EXPECT_EQ(pageShown->barSwitcher(ContentType::style)->bar() != nullptr, !c.selectedRow);
        // Empties the list for the next case with the same kind. Marks left over, say S1 and S3,
        // could put S2 behind them when it is marked again and upset the comparisons of id order
        // above.
        for (const char* id : {"S1", "S2", "S3"}) mark(c.kind, ContentType::style, id, false);
    }
}

TEST_F(CompactContentTabsTest, AShortDragKeepsTheItemAndThePlayerClosesAnOpenPane) {
    serveStyles({"Alpha", "Bravo"});
    loadAll();
    selectKeyboard(true);
    for (const char* id : {"S1", "S2"}) mark(ContentTabsKind::installQueue, ContentType::style, id);
    showTabsPage(kPages[1]);
    SwipeToRemove* swipe = pageShown->swipe(ContentType::style);
    const int width = pageShown->list(ContentType::style)->viewport()->width();
    // Two pixels short of the three-quarter limit: the pane opens and the item is kept.
    dragRow(ContentType::style, 0, width * 3 / 4 - 2);
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::open);
    EXPECT_EQ(rowIds(ContentType::style).size(), 2u);
    screenshots("installQueue_remove_open");

    // The player's change draws the list anew: the pane closes.
    player()->play("S2", container.read(services::allStyleListProvider).at(1)->metadata.previewC);
    ASSERT_TRUE(waitFor(AudioState::playing));
    EXPECT_EQ(swipe->phase(), SwipeToRemove::Phase::idle);
    // Closing the pane is no removal: both ids are still queued.
    EXPECT_EQ(marked(ContentTabsKind::installQueue, ContentType::style),
              (services::StringList{"S1", "S2"}));
}

TEST_F(CompactContentTabsTest, ASelectionMadeElsewhereShowsItsBarOnlyWhileThePageListsIt) {
    loadAll();
    selectKeyboard(true);
    mark(ContentTabsKind::favorites, ContentType::song, "G1");
    mark(ContentTabsKind::installQueue, ContentType::song, "G2");
    // A song chosen on another page, its bar flag set there.
    const auto select = [&](const std::string& id) {
        // getData looks the song up in the full song list, so loadAll must have run before a song
        // can be selected this way.
        container.notifier(services::selectedSongProvider)
            ->set(container.notifier(services::allSongListProvider)->getData(id));
        container.notifier(services::isSongBarOpenedProvider)->set(true);
        engine::testing::drainEvents();
    };
    showTabsPage(kPages[0]);
    ContentsBarSwitcher* favourites = pageShown->barSwitcher(ContentType::song);
    // The queue page is not in front, so it is searched for by name from the window, which finds
    // hidden children too. It exists although its shell tab has not been opened yet.
    ContentsBarSwitcher* queue = shown<ContentTabsPage>("compact.favorites")
                                     ->window()
                                     ->findChild<ContentTabsPage*>("compact.installQueue")
                                     ->barSwitcher(ContentType::song);
    // One selection and one flag serve both pages. G2 is queued and not a favourite, so the bar
    // appears on the queue page alone; G1 turns that round.
    select("G2");
    EXPECT_FALSE(favourites->bar());
    EXPECT_TRUE(queue->bar());
    select("G1");
    EXPECT_TRUE(favourites->bar());
    EXPECT_FALSE(queue->bar());
    // The bars above were there before the song tab was chosen; the tap just brings one into view
    // for the picture.
    tapTab(ContentType::song);
    screenshots("favorites_song_bar");

    // The bar's queue toggle on the queue page takes the song out of the queue: the bar goes, the
    // flag stays.
    showTabsPage(kPages[1]);
    // G1 was selected last and is not queued, so G2 has to be selected again before the queue page
    // has a bar to tap.
    select("G2");
    tapTab(ContentType::song);
    ASSERT_TRUE(queue->bar());
    tap(queue->bar()->findChild<QWidget*>("compact.contentsBar.queue"));
    EXPECT_TRUE(rowIds(ContentType::song).empty());
    EXPECT_FALSE(queue->bar());
    // The flag can be true with no bar on view, because the bar also needs the page to list the
    // selected song.
    EXPECT_TRUE(container.read(services::isSongBarOpenedProvider));
}

TEST_F(CompactContentTabsTest, ATabTapStopsThePreviewAndASwipeChoosesTheTabAndLetsItPlay) {
    serveStyles({"Alpha", "Bravo"});
    loadAll();
    selectKeyboard(true);
    for (const char* id : {"S1", "S2"}) mark(ContentTabsKind::favorites, ContentType::style, id);
    // Three voices, unlike the two styles, so that a list ordered or read for the wrong tab shows
    // up at once.
    for (const char* id : {"V1", "V2", "V3"})
        mark(ContentTabsKind::favorites, ContentType::voice, id);
    showTabsPage(kPages[0]);

    pressPreview(ContentType::style, 0);
    ASSERT_TRUE(waitFor(AudioState::playing));
    // A swipe towards the next tab chooses VOICE and leaves the preview playing.
    swipePages(-pageShown->width() / 2);
    EXPECT_EQ(pageShown->state().tab(), 1);
    EXPECT_EQ(pageShown->tabRow()->current(), 1);
    EXPECT_EQ(pageShown->sortPopup()->contentType(), ContentType::voice);
    EXPECT_EQ(player()->state(), AudioState::playing);
    // Z-A then orders the list in view.
    pickOrder(SortOrder::za);
    EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3", "V2"}));
    EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S1", "S2"}));
    // Z-A was picked after the swipe and went to the voice tab, which shows that a swipe moves the
    // sort pop-up to the new tab as a tap does.
    EXPECT_EQ(pageShown->state().order(ContentType::style), SortOrder::az);
    // A short or mostly upright drag is no swipe; none goes past the last tab.
    swipePages(-pageShown->width() / 8);
    EXPECT_EQ(pageShown->state().tab(), 1);
    swipePages(pageShown->width() / 2);
    EXPECT_EQ(pageShown->state().tab(), 0);
    // This swipe starts on the first tab and goes further towards the start, so the tab stays at 0
    // and does not wrap round.
    swipePages(pageShown->width() / 2);
    EXPECT_EQ(pageShown->state().tab(), 0);
    EXPECT_EQ(player()->state(), AudioState::playing);

    // A tap on the tab already chosen stops it.
    tapTab(ContentType::style);
    // Waits for paused, but accepts another state that is not playing as well; the next line holds
    // the actual demand.
    EXPECT_TRUE(waitFor(AudioState::paused) || player()->state() != AudioState::playing);
    EXPECT_NE(player()->state(), AudioState::playing);
    EXPECT_EQ(pageShown->tabRow()->current(), 0);
    // Tapping the chosen tab does not uncheck its button.
    EXPECT_TRUE(pageShown->tabRow()->button(0)->isChecked());
}

// The queue page's header with the memory block while a keyboard is connected, the install
// block in the sort row, and the keyboard button opening the drive pop-up.
TEST_F(CompactContentTabsTest, TheQueueHeaderGrowsByTheMemoryBlockWhileAKeyboardIsConnected) {
    loadAll();
    selectKeyboard(true);
    mark(ContentTabsKind::installQueue, ContentType::style, "S101");
    showTabsPage(kPages[1]);
    const Units units = Units::of(pageShown);
    QWidget* header = pageShown->header();
    // Taken before a keyboard is connected, as the base for the growth measured below.
    const int unconnected = header->height();
    auto* memory = header->findChild<QWidget*>("compact.queue.memory");
    auto* install = header->findChild<QWidget*>("compact.queue.installBlock");
    ASSERT_TRUE(memory && install);
    // Without a keyboard the memory block exists with no height, so the pointer found here still
    // serves after the connection.
    EXPECT_EQ(memory->height(), 0);
    EXPECT_TRUE(shown("compact.queue.connect"));
    const QRect sortBox = pageShown->sortPopup()->geometry();
    EXPECT_GT(install->geometry().left(), sortBox.right());
    // QRect::right() is left + width - 1, so this means that the block ends flush with the
    // header's edge.
    EXPECT_EQ(install->geometry().right(), header->width() - 1);
    // With no keyboard connected the button opens no drive pop-up; the same tap at the end of the
    // test does.
    tap(shown<QAbstractButton>("compact.keyboardButton"));
    EXPECT_FALSE(shown("compact.driveInfo"));
    screenshots("installQueue_unconnected");

    // The provider is set directly, so no connecting takes place; the header follows the
    // provider's value.
    container.notifier(services::connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "A100",
                                              model::ConnectType::network});
    engine::testing::drainEvents();
    EXPECT_EQ(memory->height(), units.px(44));
    // The header grows by exactly the block's 44 units, so nothing else in it moves or changes
    // size with the connection.
    EXPECT_EQ(header->height(), unconnected + units.px(44));
    // The pages shift down with the header, leaving neither a gap nor an overlap.
    EXPECT_EQ(pageShown->findChild<QWidget*>("compact.installQueue.pages")->geometry().top(),
              header->height());
    EXPECT_TRUE(shown("compact.queue.installAll"));
    screenshots("installQueue_connected");
    tap(shown<QAbstractButton>("compact.keyboardButton"));
    EXPECT_TRUE(shown("compact.driveInfo"));
}

}  // namespace
}  // namespace app::compact
