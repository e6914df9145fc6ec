// The install queue page and its install area over catalogues of the local content server: the
// area's states as one table, then the real page on the offscreen platform driven by object
// name (tabs, sort, removal, the detail card, previews from the server through the real player,
// INSTALL ALL with the real install-name pop-up), with screenshots of the three area states in
// both colour modes and in German.

#include "app/desktop/install_queue_page.h"

#include <QVBoxLayout>
#include <stdexcept>

#include "app/desktop/selected_menu.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/desktop/tests/swipe_gestures.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/install_name_popup.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {
namespace {

using model::ContentType;
using model::Instruments;
using services::AudioState;
using services::ItemType;
using services::SortOrder;

// Byte count at which the sum of installed and queued data stops fitting a qt52. It is exactly
// 2018 MiB (2018 * 1048576), and the limit itself already counts as exceeded, so the largest total
// the area accepts is 2116026367.
constexpr std::int64_t kQt52 = 2116026368;

// --- the area as one table -------------------------------------------------------------------

struct AreaCase {
    // Becomes the last part of the test's name through the generator at the end of the table, so
    // it must be unique in the table and hold nothing but letters, digits and underscores.
    const char* name;
    // An empty optional stands for no connected keyboard; the byte counts then have no say, as the
    // case with a queue of 5'000'000'000 bytes shows.
    std::optional<Instruments> connected;
    // Bytes in 64 bits: the table goes up to 5'000'000'000, which a 32-bit integer cannot hold.
    std::int64_t installed;
    std::int64_t queued;
    InstallAreaState expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AreaCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

// Needs no page, container or server: the state comes from a free function of three values, so the
// limits can be checked without building a widget.
class InstallAreaStateTable : public ::testing::TestWithParam<AreaCase> {};

TEST_P(InstallAreaStateTable, FollowsTheKeyboardAndTheExactByteCounts) {
    const AreaCase& c = GetParam();
    EXPECT_EQ(installAreaState(c.connected, c.installed, c.queued), c.expected);
}

// The cases stand in pairs on both sides of a limit. For a qt52, 2116024320 installed and 2048
// queued make 2116026368, the limit, and are refused; with one installed byte less the sum is
// 2116026367 and INSTALL ALL is offered. A new model needs such a pair of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallAreaStateTable,
    ::testing::Values(
        AreaCase{"noKeyboard", std::nullopt, 0, 0, InstallAreaState::connectKeyboard},
        AreaCase{"noKeyboardWithAFullQueue", std::nullopt, 0, 5'000'000'000,
                 InstallAreaState::connectKeyboard},
        AreaCase{"emptyQueueWithRoom", Instruments::qt52, 0, 0, InstallAreaState::installAll},
        AreaCase{"sumEqualToTheCapacity", Instruments::qt52, kQt52 - 2048, 2048,
                 InstallAreaState::dataLimitExceeded},
        AreaCase{"oneByteLess", Instruments::qt52, kQt52 - 2049, 2048,
                 InstallAreaState::installAll},
        AreaCase{"installedAloneFillsIt", Instruments::qt52, kQt52, 0,
                 InstallAreaState::dataLimitExceeded},
        AreaCase{"qt32Boundary", Instruments::qt32, 1052770304 - 999, 999,
                 InstallAreaState::dataLimitExceeded},
        AreaCase{"corvane2OneByteLess", Instruments::corvane2, 0, 3221225471,
                 InstallAreaState::installAll},
        // Whole MiB would round both to 2018 and call this a fit; the bytes decide.
        AreaCase{"fitsInMiBButNotInBytes", Instruments::qt52, kQt52 - 1000, 1000,
                 InstallAreaState::dataLimitExceeded}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the page ------------------------------------------------------------------------------

class InstallQueuePageTest : public testing::DesktopTest {
protected:
    InstallQueuePageTest() {
        // Replaces real time for the animations before a page exists. The lambda reads clockTime
        // at every call, so raising that field moves a running animation on at its next tick.
        widgets::setAnimationClock([this] { return clockTime; });
        // Events are recorded from here on, which the checks through eventNames() need. An EXPECT
        // is used because GoogleTest's ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(services::analytics().start(false, {}));
        // The catalogues are loaded before a test queues anything, since the tests name their
        // items by catalogue ids such as "S101" or "V1". A test that replaces a catalogue has to
        // load that kind again.
        for (const auto type : services::kItemTypes) loadCatalogue(type);
    }

    // The page filling the window, shown.
    DesktopInstallQueuePage* showQueuePage() {
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window's page is the parent and destroys the queue page; the field is a borrowed
        // pointer. Helpers that click, drag or read rows go through it and need this call first,
        // while queue() and connectKeyboard() work before it too.
        queuePage = new DesktopInstallQueuePage(container, {}, page.get());
        layout->addWidget(queuePage);
        showPage();
        return queuePage;
    }

    void connectKeyboard(Instruments model = Instruments::qt52) {
        // Connected and selected keyboard get the same model and serial, so that the two agree.
        // disconnect() takes back the connected one and leaves the selection as it is.
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model, "1.10", "A100", model::ConnectType::network});
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model, "A100"}, false);
    }
    void disconnect() { container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt); }
    void setInstalled(std::int64_t bytes) { container.notifier(services::installedWaveSizeProvider)->set(bytes); }

    // The kind is deduced from the provider, so one helper serves styles, voices, multi pads and
    // songs. Passing false for value takes the ids out of the queue again.
    template <class Meta>
    void queue(const services::Provider<services::ContentsListNotifier<Meta>>& list,
               std::initializer_list<const char*> ids, bool value = true) {
        for (const char* id : ids) container.notifier(list)->markInstallQueue(id, value);
        // Pending events run before the caller looks, so rows, counts and the install area have
        // caught up with the new queue.
        engine::testing::drainEvents();
    }

    // The product ids of a tab's rows, top to bottom.
    std::vector<std::string> rowIds(ContentType type) const {
        std::vector<std::string> ids;
        // Reads the list's own model, so the result shows the tab's sort order and not the order
        // of the catalogue or of the queue() call.
        const ContentRows& rows = queuePage->list(type)->contentModel().rows();
        for (int i = 0; i < rows.size(); ++i) ids.push_back(rows.at(i).id());
        return ids;
    }

    void clickTab(int index) {
        // The index counts as kContentTabs does: 0 for styles, 1 for voices, 2 for multi pads, 3
        // for songs.
        QTest::mouseClick(queuePage->tabButton(index), Qt::LeftButton);
        engine::testing::drainEvents();
    }
    void clickRow(ContentType type, int row) {
        auto* view = queuePage->list(type);
        // visualRect answers in the coordinates of the viewport, and an item view takes its mouse
        // events there, so the click goes to the viewport and not to the view itself.
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        engine::testing::drainEvents();
    }
    void clickPreview(ContentType type, int row) {
        auto* view = queuePage->list(type);
        // Aims at the preview button inside the row. The button starts the player and also selects
        // the row, whereas clickRow() presses the middle of the row and starts no preview.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->buttonRect(row).center());
        engine::testing::drainEvents();
    }
    void dragRow(ContentType type, int row, int distance) {
        testing::dragRowTowardsStart(queuePage->list(type), row, distance);
    }
    // REMOVE: the row dragged open, then its action pressed.
    void clickRemove(ContentType type, int row) {
        auto* view = queuePage->list(type);
        // A quarter of the width is enough to leave the row open with its action showing, and well
        // short of the three quarters at which dragOut() sends it away.
        dragRow(type, row, view->viewport()->width() / 4);
        // The action's rectangle is worth clicking while the row stands open. A failed ASSERT
        // leaves this helper alone; the calling test runs on.
        ASSERT_EQ(queuePage->swipe(type)->phase(), SwipeToRemove::Phase::open);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, queuePage->swipe(type)->actionRect().center());
        engine::testing::drainEvents();
    }
    // The long drag, past three quarters of the row, and the slide-out and close that follow.
    void dragOut(ContentType type, int row) {
        auto* view = queuePage->list(type);
        // The two extra pixels make up for the integer division: a viewport of 401 pixels gives
        // 1203 / 4 = 300, just under the true 300.75, and 302 is past it.
        dragRow(type, row, view->viewport()->width() * 3 / 4 + 2);
        ASSERT_EQ(queuePage->swipe(type)->phase(), SwipeToRemove::Phase::slidingOut);
        // Sliding out and closing are two animations, one per round. Time has to move before
        // tick(), which reads the clock, and the events of the first round are handled before the
        // second begins.
        for (int i = 0; i < 2; ++i) {
            clockTime += std::chrono::milliseconds(300);
            queuePage->swipe(type)->tick();
            engine::testing::drainEvents();
        }
        ASSERT_EQ(queuePage->swipe(type)->phase(), SwipeToRemove::Phase::idle);
    }
    // Chooses an order in the page's sort selector, as the user does.
    void chooseOrder(SortOrder order) {
        QTest::mouseClick(queuePage->sortPopup(), Qt::LeftButton);
        engine::testing::drainEvents();
        // The overlay is looked up after the click because the selector's entries are reached
        // through it once it is open; the entry is then found by object name, which does not
        // depend on the language.
        QWidget* overlay = queuePage->sortPopup()->overlay();
        ASSERT_TRUE(overlay);
        auto* entry = overlay->findChild<QWidget*>(order == SortOrder::az ? "sortPopup.az" : "sortPopup.za");
        ASSERT_TRUE(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        engine::testing::drainEvents();
    }

    bool detailShown() { return container.read(services::contentsDetailedProvider); }
    std::shared_ptr<services::JustAudioState> player() { return container.notifier(services::justAudioStateProvider); }

    QWidget* layer(const QString& name) const {
        // Goes through the layers now open over the page and returns null when none has the name,
        // so the same call serves to wait for a dialog to open and for it to go.
        for (QWidget* open : widgets::openDialogLayers(page.get())) {
            if (open->objectName() == name) return open;
        }
        return nullptr;
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }

    // Presses INSTALL ALL and answers the install-name pop-up: a name for OK, none for CANCEL.
    void installAllNamed(std::optional<QString> name) {
        auto* area = queuePage->installArea();
        // Fixes the day before the button is pressed, because the pop-up offers the date as the
        // install's name: 8 May 2024 becomes "2024-05-08".
        area->setClock([] { return QDateTime(QDate(2024, 5, 8), QTime(12, 0)); });
        QTest::mouseClick(area->installAllButton(), Qt::LeftButton);
        ASSERT_TRUE(engine::testing::waitUntil([&] { return layer("dialog.installName") != nullptr; }));
        QWidget* popup = layer("dialog.installName");
        // An absent name and an empty one are different answers: std::nullopt leaves the field
        // alone and presses CANCEL, while an empty QString clears the field and presses OK.
        if (name) {
            auto* field = popup->findChild<widgets::InstallNameField*>("installName.field");
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), "2024-05-08");
            // The field already holds the date, so it is emptied first; otherwise the typed
            // characters would join the date instead of replacing it.
            field->selectAll();
            field->del();
            QTest::keyClicks(field, *name);
        }
        auto* button = popup->findChild<QWidget*>(name ? "popup.ok" : "popup.cancel");
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The area keeps the task of the last press. Waiting for it here means that an install
        // which should not have started would have shown itself by the time the caller checks the
        // events.
        ASSERT_TRUE(area->lastInstallAll());
        await(*area->lastInstallAll());
        engine::testing::drainEvents();
    }

    // Screenshots of the page in both modes, then in German (dark), back in English.
    void pageScreenshots(const QString& name) {
        screenshots("install_queue_" + name);
        scope->setLocale(l10n::Locale("de"));
        engine::testing::drainEvents();
        screenshot(page.get(), "desktop_install_queue_" + name + "_de", services::Brightness::dark);
        // The tests compare English texts after the screenshots, so the language has to come back.
        // A change of language also returns the page to its first tab.
        scope->setLocale(l10n::Locale("en"));
        engine::testing::drainEvents();
    }

    // Moved by dragOut() alone, so animations stand still in the tests that do not call it.
    // PackSlide's test sets clocks of its own.
    std::chrono::steady_clock::duration clockTime = std::chrono::seconds(10);
    // Null until showQueuePage() has run.
    DesktopInstallQueuePage* queuePage = nullptr;
};

TEST_F(InstallQueuePageTest, TheAreaShowsItsThreeStatesAndFollowsTheQueueAndTheKeyboard) {
    showQueuePage();
    InstallArea* area = queuePage->installArea();
    EXPECT_EQ(area->state(), InstallAreaState::connectKeyboard);
    EXPECT_TRUE(area->connectButton()->isVisible());
    EXPECT_EQ(area->connectButton()->accessibleName(), "CONNECT YOUR KEYBOARD");
    pageScreenshots("connect");
    // It opens the connection dialog, which a click outside closes.
    QTest::mouseClick(area->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return layer("dialog.connection") != nullptr; }));
    // A point in the corner of the layer, which covers the window, and so outside the dialog's own
    // box.
    QTest::mouseClick(layer("dialog.connection"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(engine::testing::waitUntil([&] { return layer("dialog.connection") == nullptr; }));

    connectKeyboard();
    queue(services::allVoiceListProvider, {"V1"});  // 2048 bytes
    // Each of the two styles counts 123456 bytes, so the queue now holds 2048 + 246912 = 248960
    // bytes.
    queue(services::allStyleListProvider, {"S101", "S103"});
    EXPECT_EQ(area->state(), InstallAreaState::installAll);
    EXPECT_TRUE(area->installAllButton()->isVisible());
    EXPECT_FALSE(area->connectButton()->isVisible());
    // Selects the first style, so that the screenshots also show a selected row with its detail
    // card.
    clickRow(ContentType::style, 0);
    // The second row dragged open shows its REMOVE.
    dragRow(ContentType::style, 1, queuePage->list(ContentType::style)->viewport()->width() / 4);
    pageScreenshots("install_all");
    // The dragged row is closed again so that the later removal starts from rows at rest.
    queuePage->swipe(ContentType::style)->close();

    // Queue + installed equal to the capacity: exceeded; one byte less: it fits.
    setInstalled(kQt52 - 2048 - 2 * 123456);
    EXPECT_EQ(area->state(), InstallAreaState::dataLimitExceeded);
    EXPECT_TRUE(area->dataLimitLabel()->isVisible());
    EXPECT_FALSE(area->installAllButton()->isVisible());
    pageScreenshots("data_limit");
    // The total is now one byte under the limit, so whatever has a size will tip it. For the steps
    // below to hold, G1 must count from 1 to 123456 bytes: enough to exceed the limit, and no more
    // than the removed style gives back.
    setInstalled(kQt52 - 2048 - 2 * 123456 - 1);
    EXPECT_EQ(area->state(), InstallAreaState::installAll);

    // Adding an item elsewhere exceeds it again, removing one on the page frees it at once.
    queue(services::allSongListProvider, {"G1"});
    EXPECT_EQ(area->state(), InstallAreaState::dataLimitExceeded);
    clickRemove(ContentType::style, 0);
    EXPECT_EQ(area->state(), InstallAreaState::installAll);
    EXPECT_TRUE(area->installAllButton()->isVisible());

    disconnect();
    // The missing keyboard wins over the queue, which still holds a voice, a style and a song.
    EXPECT_EQ(area->state(), InstallAreaState::connectKeyboard);
    EXPECT_TRUE(area->connectButton()->isVisible());
}

TEST_F(InstallQueuePageTest, AFileSizeThatIsNoWholeNumberCountsAsNothingAndIsLoggedOnce) {
    auto styles = services::tools::sampleStyles({"Plain", "Unreadable"});
    // One size that can be read and one that is a number but not a whole one. The second adds 0 to
    // the sum, so the queue of both counts 1000 bytes.
    styles[0]["filesize"] = "1000";
    styles[1]["filesize"] = "12.5e3";
    server.setCatalogue("style", styles);
    // The fixture loaded the former catalogue in its constructor; without a second load S0 and S1
    // would not stand for these two entries.
    loadCatalogue(ItemType::style);
    // Qt takes a plain function as its message handler, so the lambda may capture nothing and
    // reaches the list because it is static. It is cleared for the case that the test runs more
    // than once in a process.
    static QStringList warnings;
    warnings.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.contains("file size")) warnings << text;
    });
    showQueuePage();
    connectKeyboard();
    // With 1000 bytes queued the sum is one byte under the limit; the later call installs one byte
    // more, reaches the limit and turns the state. Were the unreadable size counted at all, the
    // first check would fail already.
    setInstalled(kQt52 - 1001);
    queue(services::allStyleListProvider, {"S0", "S1"});
    EXPECT_EQ(widgets::getQueueInstallSize(container), 1000);
    EXPECT_EQ(queuePage->installArea()->state(), InstallAreaState::installAll);
    setInstalled(kQt52 - 1000);
    EXPECT_EQ(queuePage->installArea()->state(), InstallAreaState::dataLimitExceeded);
    // Put back before the ASSERT below, which would leave the test at once and keep the handler in
    // place for the tests after it.
    qInstallMessageHandler(previous);
    // The size has been worked out several times by now, for the page and for the direct call
    // above, yet one warning is expected for the one bad value.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("12.5e3"));
}

TEST_F(InstallQueuePageTest, ATabWithoutItemsShowsCountZeroAndNoRows) {
    // Queued before the page is built, so this also covers a page that finds a filled queue when
    // it opens.
    queue(services::allStyleListProvider, {"S101"});
    showQueuePage();
    // One item takes the singular; zero takes the plural, as the multi pads' text shows.
    EXPECT_EQ(queuePage->countText(ContentType::style), "1 STYLE");
    for (const auto type : {ContentType::voice, ContentType::multipad, ContentType::song}) {
        EXPECT_EQ(queuePage->list(type)->model()->rowCount(), 0);
    }
    EXPECT_EQ(queuePage->countText(ContentType::multipad), "0 MULTI PADS");
    clickTab(2);
    EXPECT_EQ(queuePage->viewModel().type(), ContentType::multipad);
    EXPECT_TRUE(queuePage->list(ContentType::multipad)->isVisible());
    EXPECT_EQ(queuePage->countText(ContentType::multipad), "0 MULTI PADS");
}

TEST_F(InstallQueuePageTest, EachTabKeepsItsOwnOrderAndAFreshPageSortsAToZ) {
    queue(services::allStyleListProvider, {"S102", "S100", "S101"});
    queue(services::allVoiceListProvider, {"V1", "V3"});
    showQueuePage();
    for (const auto type : kContentTabs) EXPECT_EQ(queuePage->viewModel().order(type), SortOrder::az);
    // The rows follow the items' names and not their ids or the order of the call: S101 comes
    // before S100, and in the voices' tab V3 comes before V1.
    EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S101", "S100", "S102"}));

    // Changes the order of the tab in front and no other: the voices stay A to Z until their own
    // tab is opened and set. The selector's label follows the tab.
    chooseOrder(SortOrder::za);
    EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S102", "S100", "S101"}));
    EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V3", "V1"}));
    clickTab(1);
    EXPECT_EQ(queuePage->sortPopup()->labelText(), "A-Z");
    chooseOrder(SortOrder::za);
    EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3"}));
    clickTab(0);
    EXPECT_EQ(queuePage->sortPopup()->labelText(), "Z-A");
    chooseOrder(SortOrder::az);
    EXPECT_EQ(rowIds(ContentType::style), (std::vector<std::string>{"S101", "S100", "S102"}));
    EXPECT_EQ(queuePage->viewModel().order(ContentType::voice), SortOrder::za);
    EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3"}));
    // The catalogue itself keeps its order.
    EXPECT_EQ(queuedLists(container).voices.front()->id(), "V3");

    // A pack has no tab on this page, so it has no order to set. The inner try checks the message,
    // and the rethrow hands the exception on to EXPECT_THROW, which checks the type.
    EXPECT_THROW(
        {
            try {
                queuePage->viewModel().setOrder(ContentType::pack, SortOrder::za);
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "Not Implements");
                throw;
            }
        },
        std::invalid_argument);
}

TEST_F(InstallQueuePageTest, RemovingTheRowShownInTheDetailPanelHidesTheCardInEveryTab) {
    queue(services::allStyleListProvider, {"S101", "S103"});
    queue(services::allVoiceListProvider, {"V1", "V3"});
    queue(services::allMultiPadListProvider, {"M7", "M8"});
    queue(services::allSongListProvider, {"G1", "G2"});
    showQueuePage();
    for (int tab = 0; tab < 4; ++tab) {
        const ContentType type = kContentTabs[std::size_t(tab)];
        SCOPED_TRACE(model::toString(type));
        clickTab(tab);
        clickRow(type, 1);
        ASSERT_TRUE(detailShown());
        // Kept as an id because the index will not last: once row 0 has been removed, the shown
        // item moves from row 1 to row 0.
        const std::string shown = rowIds(type)[1];
        ASSERT_EQ(queuePage->detail()->panelTitle(), QString::fromStdString(queuePage->list(type)->contentModel().rows().at(1).name()));

        // Another row leaves: the card stays.
        clickRemove(type, 0);
        EXPECT_TRUE(detailShown());
        EXPECT_EQ(rowIds(type), std::vector<std::string>{shown});
        // The shown row leaves, by REMOVE or by the long drag: the card hides, the item stays
        // selected.
        if (tab % 2 == 0) {
            clickRemove(type, 0);
        } else {
            dragOut(type, 0);
        }
        EXPECT_FALSE(detailShown());
        EXPECT_TRUE(rowIds(type).empty());
        EXPECT_EQ(queuePage->countText(type).left(2), "0 ");
        // No title and an empty title are both accepted as a hidden card.
        EXPECT_FALSE(queuePage->detail()->panelTitle().value_or("").size());
        EXPECT_EQ(queuePage->list(type)->contentModel().rows().selectedId(container), shown);
    }
    // The queue is stored without them.
    EXPECT_TRUE(container.notifier(services::allSongListProvider)->installQueueIds().empty());
}

TEST_F(InstallQueuePageTest, RemovingAnyRowStopsThePreviewAndPreviewsWriteNoHistory) {
    auto styles = services::tools::sampleStyles({"Alpha", "Beta"});
    // The sample styles bring no sound the test could rely on, so each is given a preview served
    // by the local server, and the real player has something to play.
    for (auto& style : styles) style["preview_c"] = servedWav(style["productid"], 3000);
    server.setCatalogue("style", styles);
    loadCatalogue(ItemType::style);
    queue(services::allStyleListProvider, {"S0", "S1"});
    showQueuePage();

    clickPreview(ContentType::style, 0);
    // The player loads and starts on its own time, so its state is waited for and not read once.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }));
    EXPECT_TRUE(player()->isPlayContents("S0"));
    EXPECT_TRUE(detailShown());
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S0");
    // Tapping the playing (selected) row leaves it playing.
    clickRow(ContentType::style, 0);
    EXPECT_EQ(player()->state(), AudioState::playing);

    // The row that leaves is not the one playing, and the preview must stop all the same while S0
    // keeps its place in the list.
    dragOut(ContentType::style, 1);
    EXPECT_TRUE(engine::testing::waitUntil([&] { return player()->state() != AudioState::playing; }));
    EXPECT_EQ(rowIds(ContentType::style), std::vector<std::string>{"S0"});
    EXPECT_TRUE(container.read(services::stylePreviewHistoryListProvider).empty());
}

TEST_F(InstallQueuePageTest, ATabChangeHidesTheCardAndStopsThePreview) {
    auto styles = services::tools::sampleStyles({"Alpha"});
    styles[0]["preview_c"] = servedWav("S0", 3000);
    server.setCatalogue("style", styles);
    loadCatalogue(ItemType::style);
    queue(services::allStyleListProvider, {"S0"});
    queue(services::allVoiceListProvider, {"V1"});
    showQueuePage();
    clickPreview(ContentType::style, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }));
    ASSERT_TRUE(detailShown());

    clickTab(1);
    EXPECT_FALSE(detailShown());
    // The card is gone as soon as the tab has changed, while the player may need a moment to stop,
    // so the one is checked at once and the other waited for.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return player()->state() != AudioState::playing; }));
    EXPECT_EQ(queuePage->viewModel().type(), ContentType::voice);
    EXPECT_EQ(queuePage->tabBar()->current(), 1);
    // The detail panel now follows the voices' selection.
    clickRow(ContentType::voice, 0);
    EXPECT_EQ(queuePage->detail()->panelTitle(), "Warm Pad");
}

TEST_F(InstallQueuePageTest, ALanguageChangeReturnsToTheFirstTabAndKeepsTheOrders) {
    queue(services::allVoiceListProvider, {"V1", "V3"});
    showQueuePage();
    clickTab(1);
    chooseOrder(SortOrder::za);
    // The language is changed while the second tab is in front with an order of its own, so a
    // reset of the tab and a reset of the orders can be told apart.
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    EXPECT_EQ(queuePage->viewModel().tab(), 0);
    EXPECT_EQ(queuePage->tabBar()->current(), 0);
    EXPECT_EQ(queuePage->viewModel().order(ContentType::voice), SortOrder::za);
    EXPECT_EQ(rowIds(ContentType::voice), (std::vector<std::string>{"V1", "V3"}));
    // This text is expected unchanged under the German locale.
    EXPECT_EQ(queuePage->installArea()->dataLimitLabel()->accessibleName(), "DATA LIMIT EXCEEDED");
}

TEST_F(InstallQueuePageTest, APackOpenedFromTheCardSlidesInAndLeavingThePageSlidesItOut) {
    // Takes the place of the fixture's clock. The test then sets 0, 500 and 1000 ms by hand, and
    // each tick() works out the position from the time it finds.
    widgets::setAnimationClock([] { return std::chrono::milliseconds(0); });
    queue(services::allStyleListProvider, {"S100"});
    showQueuePage();
    clickRow(ContentType::style, 0);
    // The card's entry for the pack is not there at once after the click, so it is waited for
    // before it is pressed.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return queuePage->detail()->findChild<QWidget*>("packInfoView.entry0"); }));
    QTest::mouseClick(queuePage->detail()->findChild<QWidget*>("packInfoView.entry0"), Qt::LeftButton);
    PackSlide* slide = queuePage->packSlide();
    ASSERT_TRUE(slide->hasPack());
    EXPECT_EQ(slide->status(), PackSlide::Status::forward);
    widgets::setAnimationClock([] { return std::chrono::milliseconds(500); });
    slide->tick();
    EXPECT_EQ(slide->panel()->x(), 0);

    // Choosing another menu entry is what starts the way out. The pack is still held while the
    // panel slides back and is let go when the slide has ended.
    container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::home);
    EXPECT_EQ(slide->status(), PackSlide::Status::reverse);
    widgets::setAnimationClock([] { return std::chrono::milliseconds(1000); });
    slide->tick();
    EXPECT_FALSE(slide->hasPack());
    // Coming back finds the tab, the orders and the selection as they were.
    container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::installQueue);
    EXPECT_EQ(queuePage->viewModel().tab(), 0);
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S100");
}

TEST_F(InstallQueuePageTest, CancelOrAnEmptyNameStartsNothing) {
    connectKeyboard();
    queue(services::allVoiceListProvider, {"V1"});
    showQueuePage();
    installAllNamed(std::nullopt);
    // The second round gives OK with an emptied field. Both answers must end the task without an
    // install, so the queue still holds V1 and no event was logged; a road that starts logs one
    // before anything else.
    installAllNamed(QString());
    EXPECT_TRUE(layer("dialog.installName") == nullptr);
    EXPECT_TRUE(eventNames().empty());
    EXPECT_EQ(container.notifier(services::allVoiceListProvider)->installQueueIds(), (services::StringList{"V1"}));
}

// Nothing queued, nothing to install: INSTALL ALL stands disabled and asks for no name.
TEST_F(InstallQueuePageTest, AnEmptyQueuesInstallAllIsDisabledAndAsksNothing) {
    connectKeyboard();
    showQueuePage();
    auto* button = queuePage->installArea()->installAllButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    // The click goes to a disabled button, so it must neither open the name pop-up nor log an
    // event. The same button is enabled as soon as an item is queued, without the page being
    // rebuilt.
    QTest::mouseClick(button, Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    EXPECT_TRUE(eventNames().empty());
    queue(services::allVoiceListProvider, {"V1"});
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace
}  // namespace app::desktop
