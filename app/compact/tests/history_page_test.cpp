// The compact history page as the shell's HISTORY tab shows it under the layout override, with a
// keyboard selected, over catalogues of the local content server, the time zone set and the
// histories' clock in our hands: folder labels of both sides as one table, opened folders and
// their count lines, a new install closing an open INSTALLED folder, tab taps that stop the
// preview and close both folders against swipes that keep them, the language change, a folder
// that stays with the type it was opened on, and the history lists' rows and marks.

#include "app/compact/history_page.h"

#include <QListView>
#include <QScrollBar>

#include "app/compact/backdrop_blur.h"
#include "app/compact/contents_bar.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/history_list.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/preview_rows.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/tests/history_recorder.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using desktop::testing::HistoryRecorder;
using model::ContentType;
using services::AudioState;
using Side = HistoryPage::Side;

// The tests record instants in UTC, and in May Berlin is two hours ahead, so an entry at 22:00Z or
// later would already belong to the next day's folder.
constexpr const char* kBerlin = "Europe/Berlin";
// Half an hour ahead of UTC.
constexpr const char* kHalfHourEast = "<+0030>-00:30";

using Labels = std::vector<QString>;
using Ids = std::vector<std::string>;

// Drives one history page through taps and drags and reads back what it shows. Most helpers take
// the side and the type from the view model at the moment of the call, so the same helper
// addresses another list after a tab change or a swipe.
class CompactHistoryTest : public testing::CompactTest {
protected:
    // A keyboard is selected before the page exists, so the page comes up without the demo strip.
    // A test of demo mode clears the selection again before it calls showHistory().
    explicit CompactHistoryTest(const char* timeZone = kBerlin) : record(container, timeZone) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    }

    // An opened folder leaves out products its catalogue lacks, so the catalogues are loaded
    // before a folder is opened. A test that serves its own styles calls serveStyles() before
    // this.
    void loadAll() {
        for (const services::ItemType type : services::kItemTypes) loadCatalogue(type);
    }
    // Sets `history`, which the helpers below dereference, so it has to run before them. Entries
    // recorded earlier test what the page reads when it is built, and later ones test how it
    // follows a change.
    HistoryPage* showHistory(QSize size = kDesignFrame) {
        showCompactRoot(false, size);
        mobileScreen()->selectTab(3);
        engine::testing::drainEvents();
        history = shown<HistoryPage>("compact.history");
        EXPECT_TRUE(history);
        return history;
    }

    // The enum value serves as the button's index, so the order of Side has to match the order of
    // the tabs: INSTALLED is button 0 and PREVIEWED button 1. The content tabs rely on ContentType
    // in the same way.
    void tapTypeTab(Side side) { tap(history->typeTabRow()->button(static_cast<int>(side))); }
    void tapContentTab(ContentType type) {
        tap(history->contentTabRow()->button(static_cast<int>(type)));
    }
    // The shown page's parts.
    Side side() { return history->viewModel().side(); }
    ContentType type() { return history->viewModel().type(); }
    // Each pair of side and type has its own folder list, records and headline, so this pointer
    // goes stale in meaning once another tab is shown; call it again instead of keeping it.
    QListView* folders() { return history->folderList(side(), type()); }
    PreviewListView* rowsView() { return history->records(side(), type())->view(); }
    QString headline() { return history->headline(side(), type())->text(); }
    // Reads the model and not the painted rows, so folders scrolled out of view are included, in
    // the order from top to bottom.
    Labels labels() {
        Labels found;
        const auto* model = folders()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            found.push_back(model->index(row, 0).data().toString());
        return found;
    }
    // The product ids in the order of the rows, read from the open folder of the shown side and
    // type.
    Ids rowIds() {
        const auto& rows = rowsView()->contentModel().rows();
        Ids ids;
        for (int row = 0; row < rows.size(); ++row) ids.push_back(rows.at(row).id());
        return ids;
    }
    // Which list the shown page shows.
    bool showsRecords() { return history->records(side(), type())->isVisible(); }
    bool showsFolders() { return folders()->isVisible(); }
    // The row is checked first because an index outside the model has an empty rectangle, whose
    // centre is the viewport's corner, and the tap could then open the first folder instead.
    void tapFolder(int row) {
        QListView* list = folders();
        ASSERT_LT(row, list->model()->rowCount());
        tap(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    }
    void tapBack() { tap(history->headline(side(), type())->backButton()); }
    void tapRow(int row) {
        PreviewListView* view = rowsView();
        tap(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    }
    // The button is found by its rectangle inside the viewport and not as a child widget, so the
    // tap goes to the viewport at that place.
    void pressPreview(int row) {
        PreviewListView* view = rowsView();
        tap(view->viewport(), view->buttonRect(row).center());
    }
    // A sideways drag over the shown headline: negative towards the next page.
    void swipePages(int distance) {
        // The press, a move to half the distance and the release follow one another as in a real
        // drag, and the events are drained so that the page change is done on return. The strip is
        // looked up before the drag, since side() and type() may differ afterwards.
        QWidget* strip = history->headline(side(), type());
        const QPoint start(strip->width() / 2, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, {}, start);
        QTest::mouseMove(strip, start + QPoint(distance / 2, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, start + QPoint(distance, 0));
        engine::testing::drainEvents();
    }
    // Half the page's width is enough to turn one page: 195 pixels to the left when the page is
    // 390 wide.
    void swipeNext() { swipePages(-history->width() / 2); }
    void swipeBack() { swipePages(history->width() / 2); }

    HistoryRecorder record;
    // Null until showHistory() has run; openBothStyleFolders() uses this to build the page on its
    // first call only.
    HistoryPage* history = nullptr;
};

// --- folder lists ------------------------------------------------------------------------------

struct FolderListing {
    // The labels expected under one pair of tabs, from top to bottom; an empty list means that the
    // pair shows no folder.
    Side side;
    ContentType type;
    Labels labels;
};
// `record` fills the history before the page is shown, then the listings are checked in turn on
// the same page. There must be at least one listing, because the test reads the last one again to
// add an entry to it.
struct FolderCase {
    const char* name;
    const char* timeZone;
    std::function<void(HistoryRecorder&)> record;
    std::vector<FolderListing> listings;
};

const FolderCase kFolderCases[] = {
    {"InstallNowThenQueueInstallsOfTheDay",
     kBerlin,
     [](HistoryRecorder& r) {
         // V1 and V2 were installed at 09:00 and 11:00 local time and share the day's folder. That
         // folder stands before the queue install of 12:00, though the queue is later. "Styles
         // Only" holds no voice and so is missing under VOICE.
         r.installNow("2024-05-08T07:00:00Z", ContentType::voice, "V1");
         r.installQueue("2024-05-08T08:00:00Z", "Styles Only", {"S101"}, {});
         r.installNow("2024-05-08T09:00:00Z", ContentType::voice, "V2");
         r.installQueue("2024-05-08T10:00:00Z", "With Voices", {}, {"V3"});
         r.installNow("2024-05-09T10:00:00Z", ContentType::song, "G1");
     },
     {{Side::installed, ContentType::voice, {"2024-05-08 (INSTALL NOW)", "With Voices"}},
      {Side::installed, ContentType::style, {"Styles Only"}},
      {Side::installed, ContentType::song, {"2024-05-09 (INSTALL NOW)"}},
      {Side::installed, ContentType::multipad, {}}}},
    {"AQueueInstallOfStylesAndSongsUnderBothTabs",
     kBerlin,
     [](HistoryRecorder& r) {
         // The lists stand for styles, voices, multi pads and songs in that order. One queue
         // install gives a folder under each type it has products of, so VOICE stays empty here.
         r.installQueue("2024-05-08T08:00:00Z", "Friday Gig", {"S101"}, {}, {}, {"G1", "G2"});
     },
     {{Side::installed, ContentType::style, {"Friday Gig"}},
      {Side::installed, ContentType::song, {"Friday Gig"}},
      {Side::installed, ContentType::voice, {}}}},
    {"TwoQueueInstallsOfOneName",
     kBerlin,
     [](HistoryRecorder& r) {
         // A queue folder stands for one install and not for one name, so two installs named alike
         // must not be merged.
         r.installQueue("2024-05-08T08:00:00Z", "Gig", {"S101"}, {});
         r.installQueue("2024-05-08T09:00:00Z", "Gig", {"S103"}, {});
     },
     {{Side::installed, ContentType::style, {"Gig", "Gig"}}}},
    {"ThreePreviewsOfOneProductInADay",
     kBerlin,
     [](HistoryRecorder& r) {
         // These are 08:00, 11:00 and 17:00 in Berlin, all on 8 May, so the three previews make
         // one folder.
         for (const char* when :
              {"2024-05-08T06:00:00Z", "2024-05-08T09:00:00Z", "2024-05-08T15:00:00Z"})
             r.preview(when, ContentType::multipad, "M7");
     },
     {{Side::previewed, ContentType::multipad, {"2024-05-08"}},
      {Side::previewed, ContentType::style, {}}}},
    {"APreviewAt2330UtcHalfAnHourEast",
     kHalfHourEast,
     [](HistoryRecorder& r) {
         // Thirty minutes ahead, 23:30Z is 00:00 on 9 May, while 23:29Z is 23:59 on 8 May. One
         // minute apart, the two previews fall into two folders, which shows that the day is cut
         // by local time.
         r.preview("2024-05-08T23:30:00Z", ContentType::style, "S101");
         r.preview("2024-05-08T23:29:00Z", ContentType::style, "S103");
     },
     {{Side::previewed, ContentType::style, {"2024-05-09", "2024-05-08"}}}},
    {"NoHistory",
     kBerlin,
     [](HistoryRecorder&) {},
     {{Side::installed, ContentType::style, {}}, {Side::previewed, ContentType::song, {}}}},
};

// GoogleTest finds this by the argument's type and prints the case's name with it; without it, it
// would fall back to dumping the bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class CompactHistoryFolderTest : public CompactHistoryTest,
                                 public ::testing::WithParamInterface<FolderCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the case's time zone can
    // be handed to the base here, before any entry is recorded.
    CompactHistoryFolderTest() : CompactHistoryTest(GetParam().timeZone) {}
};

TEST_P(CompactHistoryFolderTest, EachSideAndTypeListsItsFoldersUnderTheEmptyHeadline) {
    loadAll();
    // The entries are made before the page is shown, so this part checks the folders built from a
    // history that already exists.
    GetParam().record(record);
    showHistory();
    for (const FolderListing& listing : GetParam().listings) {
        SCOPED_TRACE(contentTypeName(listing.type).toStdString());
        // The page opens on INSTALLED and STYLE, so a listing for that pair is checked without a
        // tap.
        if (side() != listing.side) tapTypeTab(listing.side);
        if (type() != listing.type) tapContentTab(listing.type);
        EXPECT_EQ(labels(), listing.labels);
        EXPECT_TRUE(showsFolders());
        EXPECT_EQ(headline(), "");
        EXPECT_FALSE(history->headline(side(), type())->backButton()->isVisible());
    }
    // A new entry shows in the open list at once.
    const FolderListing& last = GetParam().listings.back();
    // The entry of June is later than those of the cases, which are all from May, so its folder
    // has to come first, and the list must grow by exactly that one folder.
    if (last.side == Side::installed) {
        record.installNow("2024-06-01T10:00:00Z", last.type, "any");
        EXPECT_EQ(labels().front(), "2024-06-01 (INSTALL NOW)");
    } else {
        record.preview("2024-06-01T10:00:00Z", last.type, "any");
        EXPECT_EQ(labels().front(), "2024-06-01");
    }
    EXPECT_EQ(labels().size(), last.labels.size() + 1);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores, and no two may be alike.
INSTANTIATE_TEST_SUITE_P(Days, CompactHistoryFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- opened folders ----------------------------------------------------------------------------

class CompactHistoryPageTest : public CompactHistoryTest {};

TEST_F(CompactHistoryPageTest, APreviewedDayListsEachProductOnceLatestFirstUnderItsCount) {
    loadAll();
    record.preview("2024-05-08T07:00:00Z", ContentType::style, "S101");  // 09:00 local
    record.preview("2024-05-08T10:00:00Z", ContentType::style, "S103");  // 12:00
    record.preview("2024-05-08T15:00:00Z", ContentType::style, "S101");  // 17:00
    record.preview("2024-05-07T08:00:00Z", ContentType::style, "S104");  // the day before
    showHistory();
    tapTypeTab(Side::previewed);
    ASSERT_EQ(labels(), (Labels{"2024-05-08", "2024-05-07"}));
    screenshots("history_previewed_folders");

    tapFolder(0);
    ASSERT_TRUE(showsRecords());
    // S101 was previewed at 09:00 and 17:00 and S103 at 12:00. S101 counts once, by its latest
    // preview, and so comes before S103.
    EXPECT_EQ(rowIds(), (Ids{"S101", "S103"}));
    EXPECT_EQ(headline(), "2 STYLES");
    EXPECT_TRUE(history->headline(side(), type())->backButton()->isVisible());
    screenshots("history_previewed_open");
    // The day tapped is what opens, whatever page the shell's desktop menu names.
    tapBack();
    EXPECT_TRUE(showsFolders());
    EXPECT_EQ(headline(), "");
    tapFolder(1);
    EXPECT_EQ(rowIds(), Ids{"S104"});
    // The count line uses the same plural word for a single product.
    EXPECT_EQ(headline(), "1 STYLES");
    // A new preview leaves the open day as it was opened.
    record.preview("2024-05-07T09:00:00Z", ContentType::style, "S100");
    EXPECT_EQ(rowIds(), Ids{"S104"});
}

TEST_F(CompactHistoryPageTest, AQueueFolderLeavesOutWhatTheCatalogueLacksAndAnInstallClosesIt) {
    loadAll();
    record.installQueue("2024-05-08T08:00:00Z", "Gig Set", {"S103", "S999", "S101"}, {"V1"});
    record.installNow("2024-05-08T09:00:00Z", ContentType::style, "S102");
    showHistory();
    ASSERT_EQ(labels(), (Labels{"2024-05-08 (INSTALL NOW)", "Gig Set"}));
    screenshots("history_installed_folders");
    tapFolder(1);
    // S999 is not in the catalogue and is dropped, and the headline counts the rows that remain.
    // The order is that of the queue, S103 before S101, and V1 belongs under VOICE.
    EXPECT_EQ(rowIds(), (Ids{"S103", "S101"}));
    EXPECT_EQ(headline(), "2 STYLES");
    screenshots("history_installed_open");

    // Any install changes the install history: back to the folders.
    record.installNow("2024-05-08T10:00:00Z", ContentType::song, "G1");
    engine::testing::drainEvents();
    EXPECT_FALSE(history->viewModel().openInstalledFolder());
    EXPECT_TRUE(showsFolders());
    EXPECT_EQ(headline(), "");
    // The song made a new folder under SONG only, so STYLE still has its two.
    EXPECT_EQ(labels().size(), 2u);
}

TEST_F(CompactHistoryPageTest, TheAppBarIsTallerByTheDemoStripAndFollowsTheWindow) {
    loadAll();
    record.installNow("2024-05-08T09:00:00Z", ContentType::style, "S101");
    container.notifier(services::selectedInstrumentProvider)->setValue(std::nullopt, false);
    showHistory();
    const Units units = Units::of(history);
    EXPECT_TRUE(history->header()->findChild<QWidget*>("compact.demoArea")->isVisible());
    EXPECT_TRUE(history->header()->findChild<QWidget*>("compact.keyboardButton")->isVisible());
    // The demo strip adds 48 units to the bar. The tolerance of one pixel leaves room for rounding
    // units to whole pixels.
    EXPECT_NEAR(history->header()->height(), units.length(HistoryPage::kAppBarHeight + 48), 1);
    screenshots("history_demo");
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    engine::testing::drainEvents();
    EXPECT_FALSE(history->header()->findChild<QWidget*>("compact.demoArea")->isVisible());
    EXPECT_NEAR(history->header()->height(), units.length(HistoryPage::kAppBarHeight), 1);
    // The headline starts exactly where the header ends, so the pages must have moved up when the
    // strip went away.
    EXPECT_EQ(history->headline(Side::installed, ContentType::style)->mapTo(history, QPoint()).y(),
              history->header()->height());

    // Twice the 390 x 844 frame both ways, so lengths in units double in pixels; the headline of
    // 80 pixels below is 40 units high.
    page->resize(780, 1688);
    engine::testing::drainEvents();
    const Units wide = Units::of(history);
    EXPECT_NEAR(history->header()->height(), wide.length(HistoryPage::kAppBarHeight), 1);
    EXPECT_EQ(history->headline(side(), type())->height(), 80);
    tapFolder(0);
    EXPECT_EQ(rowIds(), Ids{"S101"});
    screenshots("history_installed_open_780");
}

TEST_F(CompactHistoryPageTest, OnlyTheInstalledFoldersAndTheRecordsEndWithSpaceToScrollClear) {
    constexpr int kDays = 16;
    std::vector<std::string> names;
    services::StringList styles;
    for (int i = 1; i <= kDays; ++i) {
        names.push_back("Style " + std::to_string(i));
        styles.push_back("S" + std::to_string(i));
    }
    // The queue folder below names S1 to S16, and ids missing from the catalogue would be left out
    // of its rows, so the styles are served before the catalogues are loaded.
    serveStyles(names);
    loadAll();
    for (int day = 1; day <= kDays; ++day) {
        // The day is padded to two digits, as in "2024-05-01", and 10:00Z is noon in Berlin, so
        // each pass of the loop gives one folder on either side.
        const std::string when = QString::asprintf("2024-05-%02dT10:00:00Z", day).toStdString();
        record.installNow(when.c_str(), ContentType::style, "S1");
        record.preview(when.c_str(), ContentType::style, "S1");
    }
    record.installQueue("2024-05-20T10:00:00Z", "Long Set", styles, {});
    showHistory();
    // The scroll range of a list without space at its end: the height of its rows less that of the
    // viewport, never below 0. Adding the end space to it is right only while the rows overflow
    // the viewport, so the lists need enough rows.
    const auto scrollEnd = [](QAbstractScrollArea* area, int rows, int rowHeight) {
        return std::max(0, rows * rowHeight - area->viewport()->height());
    };
    struct Case {
        Side side;
        std::size_t folders;
        int endSpace;
    };
    // INSTALLED has 16 day folders and the queue folder, 17 x 50 = 850 pixels of rows and 100 of
    // space; PREVIEWED has 16 x 50 = 800 and no space.
    for (const Case& c : {Case{Side::installed, kDays + 1, 100}, Case{Side::previewed, kDays, 0}}) {
        if (side() != c.side) tapTypeTab(c.side);
        ASSERT_EQ(labels().size(), c.folders);
        EXPECT_EQ(folders()->verticalScrollBar()->maximum(),
                  scrollEnd(folders(), int(c.folders), 50) + c.endSpace);
    }
    tapTypeTab(Side::installed);
    // The queue install of 20 May is later than the last day folder, 16 May, so it is row 0.
    tapFolder(0);
    ASSERT_EQ(rowIds().size(), std::size_t(kDays));
    EXPECT_EQ(rowsView()->verticalScrollBar()->maximum(), scrollEnd(rowsView(), kDays, 48) + 100);
}

// --- tabs --------------------------------------------------------------------------------------

class CompactHistoryTabsTest : public CompactHistoryTest {
protected:
    // Two styles with previews that play, installed at once and previewed on one day, and a voice
    // installed the next day.
    void recordPlayable() {
        serveStyles({"Alpha", "Bravo"});
        loadAll();
        record.installNow("2024-05-08T08:00:00Z", ContentType::style, "S1");
        record.installNow("2024-05-08T09:00:00Z", ContentType::style, "S2");
        record.preview("2024-05-08T10:00:00Z", ContentType::style, "S2");
        record.installNow("2024-05-09T09:00:00Z", ContentType::voice, "V1");
    }
    // The PREVIEWED and the INSTALLED style folders open, the swipe from the one to the other,
    // and the first style's preview playing.
    void openBothStyleFolders() {
        // The cases of one test share a page, so it is built once and the taps below bring it back
        // to a known place from wherever the last case left it.
        if (!history) showHistory();
        tapTypeTab(Side::installed);
        tapContentTab(ContentType::style);
        // A tap on another tab closes both folders, so the tabs are tapped before any folder is
        // opened. The way back to INSTALLED is then a swipe; a tap there would close the PREVIEWED
        // folder just opened.
        tapTypeTab(Side::previewed);
        tapFolder(0);
        swipeBack();  // to INSTALLED, STYLE
        ASSERT_EQ(side(), Side::installed);
        ASSERT_TRUE(history->viewModel().openPreviewedFolder());
        tapFolder(0);
        // Both styles were installed on 8 May and share a folder, the latest first, so S1 is row
        // 1, the row whose preview is pressed.
        ASSERT_EQ(rowIds(), (Ids{"S2", "S1"}));
        pressPreview(1);
        ASSERT_TRUE(waitFor(AudioState::playing));
    }
    // Each side keeps its own open folder whatever type is shown, so this stays true on the VOICE
    // page, where a folder list is visible.
    bool bothOpen() {
        return history->viewModel().openInstalledFolder() &&
               history->viewModel().openPreviewedFolder();
    }
};

TEST_F(CompactHistoryTabsTest, ATapOnAnotherTabStopsThePreviewAndClosesBothFolders) {
    recordPlayable();
    struct Case {
        int swipesFirst;  // towards the next page, keeping the folders
        bool typeBar;
        int index;
    };
    // VOICE; MULTI PAD after a swipe to VOICE; PREVIEWED.
    const Case cases[] = {{0, false, 1}, {1, false, 2}, {0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.swipesFirst << c.typeBar << c.index);
        openBothStyleFolders();
        // With a swipe first, the chosen tab is VOICE while the open folders belong to STYLE, so
        // the tap on MULTI PAD must close folders that are not on the shown page.
        for (int i = 0; i < c.swipesFirst; ++i) swipeNext();
        ASSERT_TRUE(bothOpen());
        ASSERT_EQ(player()->state(), AudioState::playing);
        tap((c.typeBar ? history->typeTabRow() : history->contentTabRow())->button(c.index));
        EXPECT_NE(player()->state(), AudioState::playing);
        EXPECT_FALSE(history->viewModel().openInstalledFolder());
        EXPECT_FALSE(history->viewModel().openPreviewedFolder());
        EXPECT_TRUE(showsFolders());
        // The tab controllers and the view model each hold an index, and the two must agree after
        // a tap. The case {0, true, 1} ends on type tab 1 and content tab 0, the case {1, false,
        // 2} on 0 and 2.
        EXPECT_EQ(history->typeTabController().index(), history->viewModel().typeTab());
        EXPECT_EQ(history->contentsTabController().index(), history->viewModel().contentTab());
        EXPECT_EQ(history->viewModel().typeTab(), c.typeBar ? c.index : 0);
        EXPECT_EQ(history->viewModel().contentTab(), c.typeBar ? 0 : c.index);
    }
}

TEST_F(CompactHistoryTabsTest, ASwipeOrATapOnTheChosenTabKeepsTheFoldersAndThePreview) {
    recordPlayable();
    openBothStyleFolders();
    // The chosen tabs tapped again: nothing happens.
    tapContentTab(ContentType::style);
    tapTypeTab(Side::installed);
    EXPECT_EQ(player()->state(), AudioState::playing);
    ASSERT_TRUE(bothOpen());
    EXPECT_EQ(history->contentTabRow()->current(), 0);

    // To VOICE by a swipe: its folder list shows, the style folders wait, the preview plays.
    swipeNext();
    // A swipe has to move the highlighted tab and the controller's index as a tap does, though it
    // leaves the folders and the player alone.
    EXPECT_EQ(history->contentTabRow()->current(), 1);
    EXPECT_EQ(history->contentsTabController().index(), 1);
    EXPECT_EQ(type(), ContentType::voice);
    EXPECT_TRUE(showsFolders());
    EXPECT_EQ(labels(), Labels{"2024-05-09 (INSTALL NOW)"});
    EXPECT_EQ(headline(), "");
    EXPECT_EQ(player()->state(), AudioState::playing);
    EXPECT_TRUE(bothOpen());
    screenshots("history_swiped_voice");

    // Back on STYLE the folder is still open, as on the other side.
    swipeBack();
    EXPECT_TRUE(showsRecords());
    EXPECT_EQ(headline(), "2 STYLES");
    EXPECT_EQ(rowIds(), (Ids{"S2", "S1"}));
    tapTypeTab(Side::previewed);  // a tap: this one closes both
    EXPECT_FALSE(history->viewModel().openPreviewedFolder());
    // A short or mostly upright drag is no swipe, and none goes before INSTALLED, STYLE.
    tapTypeTab(Side::installed);
    // At a width of 390 this drag is 48 pixels against the 195 of swipeNext(), too short to turn
    // the page.
    swipePages(-history->width() / 8);
    EXPECT_EQ(type(), ContentType::style);
    swipeBack();
    EXPECT_EQ(side(), Side::installed);
    EXPECT_EQ(type(), ContentType::style);
}

TEST_F(CompactHistoryTabsTest, ALanguageChangeRelabelsAndGoesBackToTheFirstTabsWithTheFolderKept) {
    recordPlayable();
    showHistory();
    tapContentTab(ContentType::voice);
    // The folder is opened under VOICE so that the return to STYLE can be told from a closed
    // folder: STYLE then shows its folder list while the voice folder waits.
    tapFolder(0);
    ASSERT_EQ(headline(), "1 VOICES");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    // Read after the change of locale, so the labels are compared with the German texts.
    const auto texts = widgets::textsOf(history);
    EXPECT_EQ(history->typeTabRow()->button(0)->label(), texts.installed());
    EXPECT_EQ(history->typeTabRow()->button(1)->label(), texts.previewed());
    EXPECT_EQ(history->contentTabRow()->button(1)->label(), texts.voice());
    EXPECT_EQ(history->typeTabController().index(), 0);
    EXPECT_EQ(history->contentsTabController().index(), 0);
    EXPECT_EQ(history->contentTabRow()->current(), 0);
    EXPECT_EQ(side(), Side::installed);
    EXPECT_EQ(type(), ContentType::style);
    // The folder label holds a translated part, so the list must rebuild its labels and not keep
    // those made in English.
    EXPECT_EQ(labels(), Labels{"2024-05-08 (" + texts.installNow() + ")"});
    screenshots("history_installed_folders_de");
    // The voice folder stayed open under VOICE.
    swipeNext();
    EXPECT_TRUE(showsRecords());
    EXPECT_EQ(headline(), "1 " + texts.voices());
    screenshots("history_installed_open_de");
    tapTypeTab(Side::previewed);
    screenshots("history_previewed_folders_de");
}

// --- history lists -----------------------------------------------------------------------------

TEST_F(CompactHistoryPageTest, ARowTapSelectsItsRecordAndOpensTheBarAndWritesNoHistory) {
    loadAll();
    record.installQueue("2024-05-08T08:00:00Z", "Pads", {}, {}, {"M7", "M8"});
    showHistory();
    tapContentTab(ContentType::multipad);
    tapFolder(0);
    ASSERT_EQ(rowIds(), (Ids{"M7", "M8"}));
    tapRow(1);
    EXPECT_EQ(container.read(services::selectedMultiPadProvider)->id(), "M8");
    EXPECT_EQ(container.read(services::selectedMultiPadIndexProvider), 1);
    EXPECT_TRUE(container.read(services::isMultiPadBarOpenedProvider));
    // The switcher belongs to the list and is there whether or not anything is selected; its bar()
    // is null while it has nothing to show.
    ContentsBarSwitcher* bar = history->records(side(), type())->bar();
    ASSERT_TRUE(bar->bar());
    EXPECT_EQ(bar->record()->id(), "M8");
    EXPECT_EQ(bar->objectName(), "compact.history.installed.multipad.records.bar");
    // The selected row is highlighted by its product id.
    const auto& model = rowsView()->contentModel();
    const auto lit = [&](int row) { return model.index(row, 0).data(widgets::ListCellDelegate::SelectedRole).toBool(); };
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(0));
    screenshots("history_multipad_bar");
    // Chosen on another page at another place, the bar shows nothing here: nor is its row lit.
    container.notifier(services::selectedMultiPadIndexProvider)->set(5);
    // The selection still names M8 but now at index 5, while M8 is row 1 here. Both the product
    // and the index have to match before the bar opens and the row is lit.
    EXPECT_FALSE(bar->bar());
    EXPECT_FALSE(lit(1));
    container.notifier(services::selectedMultiPadIndexProvider)->set(1);
    EXPECT_TRUE(lit(1));
    // The preview button selects too, and writes no preview history.
    pressPreview(0);
    EXPECT_EQ(container.read(services::selectedMultiPadIndexProvider), 0);
    EXPECT_TRUE(
        container.read(services::previewHistoryListProvider(services::ItemType::multipad)).empty());
}

TEST_F(CompactHistoryPageTest, TheMultiPadMarksKeepTheirSizeOnAWiderFrameAndTheOthersScale) {
    struct Case {
        ContentType type;
        int textBlockAt390;  // 0: the two lines' own height
        int markAt390;
        int markAt780;
    };
    const Case cases[] = {
        {ContentType::style, 0, 17, 34},
        {ContentType::voice, 40, 17, 34},
        {ContentType::multipad, 40, 20, 20},
        {ContentType::song, 40, 17, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(contentTypeName(c.type).toStdString());
        // The metrics depend only on the type and the units, so both sizes can be checked without
        // a page.
        const auto narrow = historyListMetrics(c.type, Units(kDesignFrame));
        const auto wide = historyListMetrics(c.type, Units(QSize(780, 1688)));
        EXPECT_EQ(narrow.textBlockHeight, c.textBlockAt390);
        EXPECT_EQ(narrow.markSizes[0], c.markAt390);
        EXPECT_EQ(wide.markSizes[0], c.markAt780);
        EXPECT_EQ(wide.rowHeight, 96);
    }
    // A pack has no history list, so asking for its look throws instead of falling back to another
    // type's.
    EXPECT_THROW(historyListLook(ContentType::pack), std::invalid_argument);

    // On the page the lists paint in the metrics of their window, again when it grows.
    loadAll();
    container.notifier(services::allMultiPadListProvider)->setFavorite("M7", true);
    record.installNow("2024-05-08T08:00:00Z", ContentType::multipad, "M7");
    showHistory();
    tapContentTab(ContentType::multipad);
    tapFolder(0);
    // Reads the metrics anew on each call, because the list gets new ones when its window is
    // resized and a kept copy would show the old size.
    const auto delegateMetrics = [&] {
        return static_cast<widgets::ListCellDelegate*>(rowsView()->itemDelegate())->metrics();
    };
    EXPECT_EQ(delegateMetrics().markSizes[0], 20);
    page->resize(780, 1688);
    engine::testing::drainEvents();
    // The rows have doubled from 48 to 96, but the mark stays at 20 where scaling would have made
    // it 40.
    EXPECT_EQ(delegateMetrics().markSizes[0], 20);
    EXPECT_EQ(delegateMetrics().rowHeight, 96);
    screenshots("history_multipad_780");
}

// --- parts -------------------------------------------------------------------------------------

TEST(CompactHistoryTabControllerTest, OnlyATapOnAnotherTabReachesTheListener) {
    std::vector<int> heard;
    // Four tabs take the indexes 0 to 3, and the controller starts at 0, so the first step taps
    // the chosen tab.
    HistoryTabController controller(4, [&](int index) { heard.push_back(index); });
    struct Step {
        bool tap;
        int index;
        int indexAfter;
    };
    // The steps run on one controller, so each depends on the index left by the one before: the
    // swipe to 3 is what makes the next tap on 3 a tap on the chosen tab.
    const Step steps[] = {
        {true, 0, 0},   // the chosen tab
        {true, 2, 2},   // another: heard
        {false, 3, 3},  // a swipe settles, finished
        {true, 3, 3},   // now the chosen one
        {true, 4, 3},   // out of range
        {false, -1, 3}, {true, 1, 1},
    };
    for (const Step& step : steps) {
        if (step.tap) {
            controller.tap(step.index);
        } else {
            controller.swipe(step.index);
        }
        EXPECT_EQ(controller.index(), step.indexAfter) << step.index;
    }
    // The taps on 2 and 1 are heard. The swipe to 3 changes the index in silence, and the indexes
    // 4 and -1 are ignored and leave it at 3.
    EXPECT_EQ(heard, (std::vector<int>{2, 1}));
}

TEST(CompactBackdropBlurTest, AnEdgeSpreadsByItsSigmaAndTheImageEdgesAreClamped) {
    // Black on the left half, white on the right.
    QImage step(80, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < step.height(); ++y) {
        for (int x = 0; x < step.width(); ++x)
            step.setPixel(x, y, x < 40 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    const QImage blurred = gaussianBlur(step, 5);
    ASSERT_EQ(blurred.size(), step.size());
    // Row 4 stands for the whole image: all rows are alike, so blurring along the columns changes
    // nothing.
    const auto grey = [&](int x) { return qRed(blurred.pixel(x, 4)); };
    // The normal distribution's share: half on either side of the edge.
    EXPECT_NEAR(grey(40) + grey(39), 255, 2);
    // Pixel 45 has its centre at 45.5, which is 5.5 pixels from the edge at 40, or 1.1 sigma of 5.
    // The normal distribution gives 0.864 there, a grey of about 220.
    EXPECT_NEAR(grey(45), 255 * 0.864, 4);  // its centre lies 1.1 sigma past the edge
    EXPECT_EQ(grey(79), 255);               // clamped: nothing dark comes in from outside
    EXPECT_EQ(grey(0), 0);
    // If the surroundings counted as transparent, the corner would lose opacity here.
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 255);
    // A sigma of 0 means no blur and must give the same pixels back.
    EXPECT_EQ(gaussianBlur(step, 0), step);
}

}  // namespace
}  // namespace app::compact
