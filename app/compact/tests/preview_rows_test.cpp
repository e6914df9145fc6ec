// The compact rows' preview button in lists shown on a small host page of the first tab: the
// button's faces as the real player goes from loading to playing to paused (its previews served
// by the content server), the members' history entries and ring strokes, a preview
// without a URL while another plays, and the index written for an entry the hosting list does
// not hold itself.

#include "app/compact/preview_rows.h"

#include <QFile>

#include "app/compact/tests/compact_test.h"
#include "app/widgets/preview_ring.h"

namespace app::compact {
namespace {

using namespace std::chrono_literals;
using desktop::ContentListModel;
using services::AudioState;
using services::ItemType;
using widgets::PreviewLook;
using Entry = services::ContentsEntry<model::StyleMetaData>;

// Fixture for the row tests. They act as a user does, by mouse clicks on the painted button, and
// read the outcome from four places: the model's look role, the ring slot, the player's state and
// the providers for selection, bar and history.
class CompactPreviewRowsTest : public testing::CompactTest {
protected:
    // The list on a host page pushed on the first tab.
    PreviewListView* showList(PreviewRows rows) {
        // The root is built on the first call only; a further list in the same test is pushed on
        // the shell that already stands.
        if (!root) showCompactRoot();
        auto* host = new QWidget;
        host->setObjectName("compact.previewRowsHost");
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new PreviewListView(container, std::move(rows));
        layout->addWidget(view);
        mobileScreen()->tabStack(0)->push(host);
        // Pending layout and show events run here, so that the rows have their geometry before a
        // test asks for buttonRect and clicks there.
        engine::testing::drainEvents();
        return view;
    }
    template <class Meta>
    services::ContentsList<Meta> searchList() {
        return container.read(services::searchListProviderOf<Meta>());
    }
    // The rows are read from the provider at the moment of the call, so the catalogue has to be
    // loaded first: tests call serveStyles or loadCatalogue before this.
    PreviewListView* showStyles(HostingPage page = HostingPage::results) {
        return showList(previewRows(page, searchList<model::StyleMetaData>()));
    }

    // The button is painted and has no widget of its own, so the click goes to the viewport at the
    // centre of the row's button rectangle.
    static void pressButton(PreviewListView* view, int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->buttonRect(row).center());
        engine::testing::drainEvents();
    }
    // The face is taken from the model's role rather than from pixels; the enum travels through
    // QVariant as an int and is cast back.
    static PreviewLook look(PreviewListView* view, int row) {
        return static_cast<PreviewLook>(
            view->model()->index(row, 0).data(ContentListModel::PreviewLookRole).toInt());
    }
    // Gives -1 when there is no slot or when it doesn't hold exactly one ring. Zero couldn't serve
    // for that, as 0.0 is a stroke the member table expects.
    static double ringStroke(PreviewListView* view) {
        if (!view->ringSlot()) return -1;
        const auto rings = widgets::testing::childrenOfType<widgets::PreviewRing>(view->ringSlot());
        return rings.size() == 1 ? rings.front()->strokeWidth() : -1;
    }

    std::shared_ptr<services::JustAudioState> player() {
        return container.notifier(services::justAudioStateProvider);
    }
    // Returns false if the state isn't reached within 20 seconds, so callers wrap it in
    // ASSERT_TRUE or EXPECT_TRUE instead of hanging.
    bool waitFor(AudioState state) {
        return engine::testing::waitUntil([&] { return player()->state() == state; }, 20s);
    }
    // The kind's index state and bar flag.
    std::pair<int, bool> barState(ItemType type) {
        using namespace services;
        switch (type) {
            case ItemType::style:
                return {container.read(selectedStyleIndexProvider),
                        container.read(isStyleBarOpenedProvider)};
            case ItemType::voice:
                return {container.read(selectedVoiceIndexProvider),
                        container.read(isVoiceBarOpenedProvider)};
            case ItemType::multipad:
                return {container.read(selectedMultiPadIndexProvider),
                        container.read(isMultiPadBarOpenedProvider)};
            // Song leaves the switch and is answered by the return below it, which also gives the
            // function a value on its last path.
            case ItemType::song:
                break;
        }
        return {container.read(selectedSongIndexProvider), container.read(isSongBarOpenedProvider)};
    }
    std::size_t historyCount(ItemType type) {
        return container.read(services::previewHistoryListProvider(type)).size();
    }

    // Three styles whose previews the server serves, the third without a preview.
    void serveStyles() {
        // The first fixture entry is the template for the three styles; only id, name and preview
        // are replaced, so the other fields stay as the fixture has them.
        QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) +
                   "/catalogue/style.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto fixture = nlohmann::json::parse(file.readAll().toStdString());
        nlohmann::json styles = nlohmann::json::array();
        const char* names[] = {"Alpha Swing", "Beta Rock", "Gamma Silent"};
        for (int i = 0; i < 3; ++i) {
            auto style = fixture.at(0);
            style["productid"] = "S" + std::to_string(i + 1);
            style["productname"] = names[i];
            // For i = 0 and 1 this is a served file for S1 and S2; for i = 2 it is the empty
            // string, which makes S3 the row without a preview.
            style["preview_c"] = i < 2 ? servedWav(style["productid"], 1500) : "";
            styles.push_back(style);
        }
        // The server must hold the three styles before the load, otherwise the lists would be
        // filled from its previous catalogue.
        server.setCatalogue("style", styles);
        loadCatalogue(ItemType::style);
    }
};

TEST_F(CompactPreviewRowsTest, TheButtonFollowsThePlayerFromLoadingToPlayingToTheEnd) {
    serveStyles();
    PreviewListView* view = showStyles();
    ASSERT_EQ(view, shown<PreviewListView>("compact.previewList.style"));
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(look(view, 0), PreviewLook::play);

    // Loading: the inert pause glyph, seen (and pressed) as the player reports it.
    std::vector<std::pair<PreviewLook, PreviewLook>> whileLoading;
    // Only the first loading report is recorded. The pair is stored before the press, so the guard
    // already holds if that press or a later start reports loading again. The press from inside
    // the callback hits the button while it is inert: playing must still be reached afterwards.
    const auto loading = container.listen(services::justAudioStateProvider, [&](AudioState state) {
        if (state != AudioState::loading || !whileLoading.empty()) return;
        whileLoading.emplace_back(look(view, 0), look(view, 1));
        view->pressPreview(0);
    });
    pressButton(view, 0);
    ASSERT_TRUE(waitFor(AudioState::playing));
    EXPECT_EQ(whileLoading, (std::vector<std::pair<PreviewLook, PreviewLook>>{
                                {PreviewLook::pause, PreviewLook::play}}));
    EXPECT_TRUE(engine::testing::waitUntil([&] { return historyCount(ItemType::style) == 1u; }));

    // Playing: the ring under the pause glyph; a press stops it and changes nothing else.
    EXPECT_EQ(look(view, 0), PreviewLook::ringAndPause);
    EXPECT_EQ(look(view, 1), PreviewLook::play);
    EXPECT_NE(view->ringSlot(), nullptr);
    // Closed by hand, so that the pause can be seen to leave the flag alone and the next start can
    // be seen to set it again.
    container.notifier(services::isStyleBarOpenedProvider)->set(false);
    pressButton(view, 0);
    ASSERT_TRUE(waitFor(AudioState::paused));
    EXPECT_EQ(look(view, 0), PreviewLook::play);
    EXPECT_EQ(view->ringSlot(), nullptr);
    EXPECT_FALSE(container.read(services::isStyleBarOpenedProvider));

    // Stopped: a press plays it again from its start, opening the bar, with no history entry.
    pressButton(view, 0);
    // Read straight after the press, before the wait for playing: the bar opens with the press and
    // not with the sound.
    EXPECT_TRUE(container.read(services::isStyleBarOpenedProvider));
    EXPECT_EQ(historyCount(ItemType::style), 1u);
    ASSERT_TRUE(waitFor(AudioState::playing));

    // Ended (without a sound device the player's stop is its end): the play glyph again, and
    // a press plays it again.
    player()->stop();
    ASSERT_TRUE(waitFor(AudioState::paused));
    EXPECT_EQ(look(view, 0), PreviewLook::play);
    EXPECT_EQ(view->ringSlot(), nullptr);
    pressButton(view, 0);
    ASSERT_TRUE(waitFor(AudioState::playing));
    EXPECT_EQ(look(view, 0), PreviewLook::ringAndPause);
    // Counted once more now that the preview plays, because an entry is written only after the
    // start and would have been missed right after the press.
    EXPECT_EQ(historyCount(ItemType::style), 1u);
}

TEST_F(CompactPreviewRowsTest, TheRingOfAPlayingRowSurvivesARebuildOfTheList) {
    serveStyles();
    PreviewListView* view = showStyles();
    pressButton(view, 1);
    ASSERT_TRUE(waitFor(AudioState::playing));
    // A QPointer turns null when its widget is destroyed, so a ring that was deleted and made anew
    // during the rebuild would not compare equal below.
    const QPointer<QWidget> ring = view->ringSlot();
    ASSERT_TRUE(ring);
    view->setPreviewRows(previewRows(HostingPage::results, searchList<model::StyleMetaData>()));
    engine::testing::drainEvents();
    EXPECT_EQ(view->ringSlot(), ring.data());
    EXPECT_EQ(view->ringSlot()->geometry(), view->buttonRect(1));
    // The rows are painted: the ring's box is the only widget over them.
    EXPECT_EQ(view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly),
              QList<QWidget*>{ring.data()});
    screenshots("preview_rows_playing");
    page->resize(780, 1688);
    engine::testing::drainEvents();
    EXPECT_EQ(view->ringSlot()->geometry(), view->buttonRect(1));
    // The fixed height proves that the button itself grew with the page; the comparison before it
    // would also hold if ring and button had both kept their old size.
    EXPECT_EQ(view->buttonRect(1).height(), 96);
    screenshots("preview_rows_playing_large");
}

// What one hosting page is expected to do for one content type when a preview starts there.
struct PreviewMemberCase {
    HostingPage page;
    ItemType type;
    std::size_t history;  // entries after a start
    double stroke;
};

class CompactPreviewRowsMemberTest : public CompactPreviewRowsTest,
                              public ::testing::WithParamInterface<PreviewMemberCase> {};

// The type is known only at run time, so withItemType calls the generic lambda with the matching
// Meta. Row 1 is pressed rather than row 0, so the expected index differs from that of the first
// row.
TEST_P(CompactPreviewRowsMemberTest, AStartSelectsWritesTheIndexOpensTheBarAndTheHistoryAsThePageSays) {
    const PreviewMemberCase param = GetParam();
    servePreviews(param.type);
    loadCatalogue(param.type);
    services::withItemType(param.type, [&]<class Meta>() {
        PreviewListView* view = showList(previewRows(param.page, searchList<Meta>()));
        ASSERT_GE(view->model()->rowCount(), 2);
        const std::string id = view->contentModel().rows().at(1).id();
        pressButton(view, 1);
        EXPECT_TRUE(player()->isPlayContents(id));
        // The history is written once the preview plays (the store's write follows the start).
        EXPECT_TRUE(waitFor(AudioState::playing));
        EXPECT_TRUE(engine::testing::waitUntil([&] { return historyCount(param.type) == param.history; }))
            << historyCount(param.type);
        EXPECT_EQ(view->contentModel().rows().selectedId(container), id);
        const auto [index, opened] = barState(param.type);
        EXPECT_EQ(index, 1);
        EXPECT_TRUE(opened);

        // The ring over the row while its content plays, at the page's stroke.
        player()->play(id, servedWav("ring", 3000));
        ASSERT_TRUE(waitFor(AudioState::playing));
        EXPECT_EQ(ringStroke(view), param.stroke);
    });
}

// Of these members only those on the results page write history. The stroke depends on page and
// type together: a style gets 2.0 on the install queue and 0.0 on the history page, while voice
// and song on those same pages get 1.0.
INSTANTIATE_TEST_SUITE_P(
    Members, CompactPreviewRowsMemberTest,
    ::testing::Values(PreviewMemberCase{HostingPage::results, ItemType::style, 1, 1.0},
                      PreviewMemberCase{HostingPage::results, ItemType::multipad, 1, 1.0},
                      PreviewMemberCase{HostingPage::favorites, ItemType::style, 0, 1.0},
                      PreviewMemberCase{HostingPage::favorites, ItemType::song, 0, 1.0},
                      PreviewMemberCase{HostingPage::favorites, ItemType::multipad, 0, 1.0},
                      PreviewMemberCase{HostingPage::installQueue, ItemType::style, 0, 2.0},
                      PreviewMemberCase{HostingPage::installQueue, ItemType::voice, 0, 1.0},
                      PreviewMemberCase{HostingPage::history, ItemType::style, 0, 0.0},
                      PreviewMemberCase{HostingPage::history, ItemType::song, 0, 1.0}));

// S3 has no preview, so pressing it moves the selection while the sound started from S2 goes on.
// The pause face and the ring follow to row 2, and row 1 shows play again although its sound is
// the one still running.
TEST_F(CompactPreviewRowsTest, ARowWithoutAPreviewWhileAnotherPlaysTakesOverItsPauseButton) {
    serveStyles();
    PreviewListView* view = showStyles();
    pressButton(view, 1);
    ASSERT_TRUE(waitFor(AudioState::playing));
    container.notifier(services::isStyleBarOpenedProvider)->set(false);

    pressButton(view, 2);
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S3");
    EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 2);
    EXPECT_TRUE(container.read(services::isStyleBarOpenedProvider));
    EXPECT_EQ(player()->state(), AudioState::playing);
    EXPECT_EQ(look(view, 1), PreviewLook::play);
    EXPECT_EQ(look(view, 2), PreviewLook::ringAndPause);
    EXPECT_EQ(view->ringSlot()->geometry(), view->buttonRect(2));

    // The second press on S3 pauses the sound that row 1 started, which shows that the button
    // taken over really works and isn't just drawn.
    pressButton(view, 2);
    ASSERT_TRUE(waitFor(AudioState::paused));
    EXPECT_EQ(look(view, 2), PreviewLook::play);
}

// Row 0 is a copy of the hosting list's first entry with the same id, row 1 is the hosting list's
// own third entry. The index is looked up by object and not by id: row 1 gives 2, its place in the
// hosting list rather than on screen, and the copy gives -1.
TEST_F(CompactPreviewRowsTest, AnEqualButDistinctEntryIsNotInTheHostingListAndStillOpensTheBar) {
    loadCatalogue(ItemType::style);
    const auto hosting = searchList<model::StyleMetaData>();
    ASSERT_GE(hosting.size(), 3u);
    const services::ContentsList<model::StyleMetaData> rows = {
        std::make_shared<Entry>(*hosting.at(0)), hosting.at(2)};
    PreviewListView* view = showList(previewRows(HostingPage::favorites, rows, hosting));

    // Row 1 goes first so that the index stands at 2; the -1 checked later must then have been
    // written by the press on row 0.
    pressButton(view, 1);
    EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 2);
    container.notifier(services::isStyleBarOpenedProvider)->set(false);

    pressButton(view, 0);
    EXPECT_EQ(container.read(services::selectedStyleIndexProvider), -1);
    EXPECT_TRUE(container.read(services::isStyleBarOpenedProvider));
    // Compares addresses: the selection holds the very object of the row, not the equal entry of
    // the hosting list.
    EXPECT_EQ(container.read(services::selectedStyleProvider).get(),
              &view->contentModel().rows().at(0));
    // The player goes by id, which the copy shares with the original, so the hosting entry's id
    // matches here.
    EXPECT_TRUE(player()->isPlayContents(hosting.at(0)->id()));
}

}  // namespace
}  // namespace app::compact
