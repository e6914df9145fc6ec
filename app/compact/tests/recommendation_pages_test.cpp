// The compact style recommendation as the user meets it in the shell: the home page's
// RECOMMENDED STYLE, the start page, the local-music page with its SONG view and its tabs, the
// run on the desktop's road against the real native side (the conversion plug-in and the
// recommendation on the generated test model, the database and model from the local content
// server) and the result page, over a music folder of generated, tagged files in the test's own
// user folders. Virtual time for the hand-over.

#include <functional>

#include <QStandardPaths>

#include "app/compact/local_music_pages.h"
#include "app/compact/recommendation_pages.h"
#include "app/compact/result_lists.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/tests/recommendation_fixture.h"
#include "app/services/recommend_style.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using engine::testing::waitUntil;
using services::AnalyzeState;
using services::testing::writeTaggedSong;

// The folder's library, but its song query fails.
class FailingSongsLibrary : public services::TagLibMusicLibrary {
public:
    // The throw happens inside the worker's job and not in the call, so the failure reaches the
    // page through the task it waits on. The text is what the failing row of the song-view table
    // expects from songMessage().
    services::Task<std::vector<services::MusicSong>> querySongs() override {
        return services::runOnWorker([]() -> std::vector<services::MusicSong> {
            throw std::runtime_error("The music library cannot be read.");
        });
    }
};

// Drives the shell by taps and looks at the home tab's stack. The usual order in a test is: write
// the songs and script the server, open the pages, tap a row with tapSongRow, then runToResult.
// The opening helpers build the shell themselves, so what it should find must be in place before
// them.
class CompactRecommendationTest : public desktop::testing::RecommendationTestOn<testing::CompactTest> {
protected:
    // Only the path is taken here; a test that writes a file by hand makes the folder first.
    CompactRecommendationTest() : music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) {}
    ~CompactRecommendationTest() override {
        // The pages hold the library and the road: they go before the native side does.
        delete root.data();
        // Events still queued by the deleted pages run while the library they used is still set.
        engine::testing::drainEvents();
        // The library is set through a free function and not held by the fixture, so one put in by
        // a test would otherwise outlast it.
        services::setMusicLibrary(nullptr);
    }

    // The start page, the local-music page and a song-view result are all pushed on this one
    // stack, so its top tells which page the user is on. An album's result goes on the tab's own
    // navigator instead.
    PageStack* homeStack() const { return mobileScreen()->tabStack(0); }

    // The shell, its home page's RECOMMENDED STYLE tapped: the start page.
    QWidget* openStart() {
        showCompactRoot();
        tap(shown("compact.home.recommendedStyle"));
        // Callers keep this pointer to check later that a back leads to the very same page and not
        // to a new one.
        return homeStack()->top();
    }
    // MUSIC on the start page: the local-music page.
    LocalMusicPage* openLocalMusic() {
        openStart();
        tap(shown("compact.recommendationStart.music"));
        auto* local = dynamic_cast<LocalMusicPage*>(homeStack()->top());
        // An ASSERT cannot be used in a function that returns a value, so a wrong page is recorded
        // here, null is returned and each caller asserts on it.
        EXPECT_NE(local, nullptr);
        return local;
    }
    // A tagged WAV in the music folder, long enough for the model's frames; the path.
    std::string songInFolder(const QString& name, const services::testing::SongTags& tags) {
        const QString path = writeTaggedSong(music, name, tags, 2000);
        EXPECT_FALSE(path.isEmpty());
        return path.toStdString();
    }
    void tapSongRow(RecommendedSongList* list, const QString& title) {
        ASSERT_NE(list, nullptr);
        // The rows arrive after the page does; a scan made at once could go over an empty list and
        // report the song as missing.
        ASSERT_TRUE(waitUntil([&] { return list->rowModel().rowCount() > 0; }));
        const auto& rows = list->rowModel().rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (rows[static_cast<std::size_t>(i)].title != title) continue;
            // visualRect gives viewport coordinates, so the click goes to the viewport and not to
            // the list. Nothing scrolls here: the row must already be in view. With equal titles
            // the first row is taken.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rowModel().index(i)).center());
            engine::testing::drainEvents();
            return;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
    // The run to its end and the hand-over after it.
    void runToResult() {
        // The dialog comes only after the song has been converted, so this wait covers the
        // conversion and the next one the analysis. An ASSERT that fails here leaves this helper
        // only; the calling test goes on to its own checks.
        ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") != nullptr; }));
        ASSERT_TRUE(waitUntil([&] {
            // Both are needed: the end state alone does not say that the temporary WAV has been
            // removed, and a missing WAV alone does not say that the run is over.
            return container.read(services::analyzeProvider) == AnalyzeState::end && !tmpWavExists();
        }));
        // The hand-over waits on virtual time, which moves only when told to, so the clock is
        // advanced once the run has ended; without this the dialog would stay.
        advance(services::kHandOverDelay);
        ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") == nullptr; }));
    }
    std::vector<std::string> eventNames() {
        // The order of recording is kept, since a test checks which event came first.
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event["name"]);
        return names;
    }
    // The flag is shared by the shell's pages: a result page clears it while on show, and its back
    // sets it again.
    bool barShown() { return container.read(services::appBarVisibleProvider); }

    QString music;
};

TEST_F(CompactRecommendationTest, ASongOfTheSongViewRunsToTheResultPageWhoseBackLeadsToTheStartPage) {
    catalogueOf(4);
    const std::string path = songInFolder("tune.wav", {"Tune", "Ana", "", "", {}});
    // Kept to compare after the run, which must leave the user's own file byte for byte as it was.
    const std::string before = desktop::testing::readBytes(path);
    // The ids are out of order on purpose of the check below: a result sorted by id would give S1,
    // S3, S4 and fail.
    serveRecommendation(path, {"S3", "S1", "S4"});

    QWidget* start = openStart();
    ASSERT_NE(start, nullptr);
    // Built only to learn the object name the screen factory gives; it is never shown and goes
    // with the test.
    const std::unique_ptr<QWidget> fresh(makeScreen(Screen::recommendationStart, container));
    EXPECT_EQ(start->objectName(), fresh->objectName());
    screenshots("recommendation_start");

    tap(shown("compact.recommendationStart.music"));
    auto* local = dynamic_cast<LocalMusicPage*>(homeStack()->top());
    ASSERT_NE(local, nullptr);
    // The page opens on the artists, so the song view has to be tapped before its list can be
    // used.
    EXPECT_EQ(local->currentTab(), LocalMusicPage::Tab::artist);
    tap(shown("compact.localMusicPage.tab.song"));
    EXPECT_EQ(local->currentTab(), LocalMusicPage::Tab::song);
    // Header and rows are read right after this, so the query must have come back, with songs or
    // with a failure.
    ASSERT_TRUE(waitUntil([&] { return local->songsSettled(); }));
    EXPECT_EQ(local->songHeader()->text(), "1 SONGS");
    EXPECT_EQ(local->songList()->rowModel().rows().at(0).secondLine, "Ana");
    screenshots("recommendation_local_music_songs");

    tapSongRow(local->songList(), "Tune");
    runToResult();
    EXPECT_FALSE(barShown());
    auto* result = dynamic_cast<RecommendationResultPage*>(homeStack()->top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S3", "S1", "S4"}));
    EXPECT_EQ(result->countText(), "3 STYLES");
    EXPECT_EQ(result->songText(), "Tune - Ana");
    auto* list = dynamic_cast<ResultList*>(result->styleList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), "compact.styleResultList");
    EXPECT_FALSE(tmpWavExists());
    EXPECT_EQ(desktop::testing::readBytes(path), before);
    // The run's events, in order, leave the song's path and title out.
    const auto names = eventNames();
    // The second search starts at the first one's hit and not at the beginning, so it proves the
    // order: a runRecommendStyle recorded only before the SP event would not be found.
    const auto sp = std::find(names.begin(), names.end(), "runRecommendStyleSongListSP");
    ASSERT_NE(sp, names.end());
    EXPECT_NE(std::find(sp, names.end(), "runRecommendStyle"), names.end());
    for (const auto& event : recordedEvents()) {
        if (event["name"] != "runRecommendStyleSongListSP") continue;
        EXPECT_FALSE(event["parameters"].contains("srcPath")) << event.dump();
        EXPECT_FALSE(event["parameters"].contains("songTitle")) << event.dump();
    }
    screenshots("recommendation_result");

    tap(shown("compact.appBar.back"));
    // One back skips the local-music page: the result's back ends on the start page itself.
    EXPECT_EQ(homeStack()->top(), start);
    EXPECT_TRUE(barShown());
}

TEST_F(CompactRecommendationTest, AnAlbumsSongShowsItsResultInTheTabWithoutTheBarUntilBack) {
    catalogueOf(2);
    const std::string path = songInFolder("a1.wav", {"Morning", "Ana", "First", "Jazz", {}});
    serveRecommendation(path, {"S2", "S1"});
    LocalMusicPage* local = openLocalMusic();
    ASSERT_NE(local, nullptr);
    tap(shown("compact.localMusicPage.tab.album"));
    LocalMusicNavigator* albums = local->navigator(LocalMusicTab::album);
    LibraryListPage* list = albums->listPage();
    // The one tagged song makes one album, so row 0 is the album "First".
    ASSERT_TRUE(waitUntil([&] { return list->settled() && list->rowModel().rowCount() == 1; }));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                      list->list()->visualRect(list->rowModel().index(0)).center());
    engine::testing::drainEvents();
    ASSERT_NE(albums->songPage(), nullptr);
    // The page makes its list again once its songs have come.
    ASSERT_TRUE(waitUntil([&] { return albums->songPage()->loaded(); }));
    // Fetched only after loaded(), because a list taken earlier would be the one the page has
    // since replaced.
    auto* songs = dynamic_cast<RecommendedSongList*>(albums->songPage()->songList());
    tapSongRow(songs, "Morning");
    runToResult();

    // The result lies on the album tab's navigator, while the home stack still has the local-music
    // page on top; in the song view it is the home stack that gets it.
    auto* result = dynamic_cast<RecommendationResultPage*>(albums->top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(homeStack()->top(), local);
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(local->appBar()->isVisible());
    EXPECT_EQ(result->countText(), "2 STYLES");
    // No swiping while the bar is hidden.
    QWidget* views = local->findChild<QWidget*>("compact.localMusicPage.views");
    // A drag of 260 pixels to the left with only 5 down, plainly sideways, which must leave the
    // album tab current.
    QTest::mousePress(views, Qt::LeftButton, {}, QPoint(300, 400));
    QTest::mouseMove(views, QPoint(40, 405));
    QTest::mouseRelease(views, Qt::LeftButton, {}, QPoint(40, 405));
    engine::testing::drainEvents();
    EXPECT_EQ(local->currentTab(), LocalMusicPage::Tab::album);
    screenshots("recommendation_result_in_tab");

    tap(shown("compact.appBar.back"));
    // The back passes over the album's song page too and ends on the list of albums.
    EXPECT_EQ(albums->top(), list);
    EXPECT_TRUE(barShown());
    EXPECT_TRUE(local->appBar()->isVisible());
}

TEST_F(CompactRecommendationTest, AnUnreadableSongShowsTheDecodeAlertAndRunsNothing) {
    // Opening a QFile for writing does not create missing folders.
    QDir().mkpath(music);
    {
        QFile file(music + "/notes.m4a");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Four bytes of text under a music file's ending: the library still lists it, by its file
        // name "notes", and the failure shows only when the tapped song is to be decoded.
        file.write("text");
    }
    LocalMusicPage* local = openLocalMusic();
    ASSERT_NE(local, nullptr);
    tap(shown("compact.localMusicPage.tab.song"));
    ASSERT_TRUE(waitUntil([&] { return local->songsSettled(); }));
    tapSongRow(local->songList(), "notes");
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.alert") != nullptr; }))
        << layerNames().join(",").toStdString();
    EXPECT_EQ(layer("dialog.recommendedStyleAnalyze"), nullptr);
    const auto names = eventNames();
    // The refusal must come before the first event of a run, so neither of the two names may be
    // recorded.
    EXPECT_EQ(std::find(names.begin(), names.end(), "runRecommendStyleSongListSP"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "runRecommendStyle"), names.end());
    EXPECT_EQ(homeStack()->top(), local);
}

TEST_F(CompactRecommendationTest, ASongListClosedUnderTheSpinnerShowsNeitherAlertNorDialog) {
    catalogueOf(2);
    const std::string path = songInFolder("tune.wav", {"Tune", "", "", "", {}});
    serveRecommendation(path, {"S1"});
    LocalMusicPage* local = openLocalMusic();
    ASSERT_NE(local, nullptr);
    tap(shown("compact.localMusicPage.tab.song"));
    ASSERT_TRUE(waitUntil([&] { return local->songsSettled(); }));
    RecommendedSongList* list = local->songList();
    ASSERT_TRUE(waitUntil([&] { return list->rowModel().rowCount() == 1; }));
    // The tap and the page's going in one turn: the conversion is still under way.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rowModel().index(0)).center());
    // Clicked directly and not through tapSongRow, which drains the events and could let the
    // conversion finish. The spinner is up as soon as the click returns.
    EXPECT_NE(layer("dialog.progress"), nullptr);
    QPointer<LocalMusicPage> gone(local);
    homeStack()->pop();
    // Runs the pending deleteLater calls and no other posted events, so the page is destroyed
    // before the conversion's answer can be delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.progress") == nullptr; }));
    engine::testing::drainEvents();
    EXPECT_EQ(layer("dialog.alert"), nullptr);
    EXPECT_EQ(layer("dialog.recommendedStyleAnalyze"), nullptr);
    // The conversion goes on without its page, so the temporary file may disappear a little later
    // than the spinner.
    EXPECT_TRUE(waitUntil([&] { return !tmpWavExists(); }));
    const auto names = eventNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "runRecommendStyleSongListSP"), names.end());
}

TEST_F(CompactRecommendationTest, WithTheServerDownAndNothingCachedTheResultShowsNoStyles) {
    catalogueOf(2);
    songInFolder("tune.wav", {"Tune", "", "", "", {}});
    LocalMusicPage* local = openLocalMusic();
    ASSERT_NE(local, nullptr);
    tap(shown("compact.localMusicPage.tab.song"));
    ASSERT_TRUE(waitUntil([&] { return local->songsSettled(); }));
    // Stopped only after the song list has settled. No database or model was fetched before, so
    // the run has nothing cached to fall back on, yet it must still reach its end and hand over.
    server.stop();
    tapSongRow(local->songList(), "Tune");
    runToResult();
    auto* result = dynamic_cast<RecommendationResultPage*>(homeStack()->top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->countText(), "0 STYLES");
    // The song was tagged with an empty artist, which the label replaces.
    EXPECT_EQ(result->songText(), "Tune - Unknown Artist");
}

TEST_F(CompactRecommendationTest, TheSongViewCountsTheFolderOrShowsTheQueryFailure) {
    struct Case {
        const char* name;
        std::vector<QString> files;
        bool failing;
        QString header;
        std::optional<QString> message;
        int rows;
    };
    // The order of the rows matters. Files stay in the folder from row to row, so "empty" comes
    // first, and "failing" has a song on disk that must not show. The failing library stays set
    // until the fixture's end, so that row is the last.
    const std::vector<Case> cases{
        {"empty", {}, false, "0 SONGS", std::nullopt, 0},
        {"one", {"one.wav"}, false, "1 SONGS", std::nullopt, 1},
        {"failing", {"one.wav"}, true, "", "The music library cannot be read.", 0},
    };
    QDir().mkpath(music);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (const QString& file : each.files) writeTaggedSong(music, file, {"One", "", "", "", {}});
        // Set before the page is opened, so that the page's query goes to the failing library.
        if (each.failing) services::setMusicLibrary(std::make_shared<FailingSongsLibrary>());
        LocalMusicPage* local = openLocalMusic();
        ASSERT_NE(local, nullptr);
        tap(shown("compact.localMusicPage.tab.song"));
        ASSERT_TRUE(waitUntil([&] { return local->songsSettled(); }));
        EXPECT_EQ(local->songHeader()->text(), each.header);
        EXPECT_EQ(local->songMessage(), each.message);
        // A hidden list counts as no rows, whatever its model holds.
        EXPECT_EQ(local->songList()->isVisible() ? local->songList()->rowModel().rowCount() : 0, each.rows);
        if (each.failing) screenshots("recommendation_local_music_failed");
        // Each row opens a shell of its own, so the old one goes with its pages before the next is
        // built.
        delete root.data();
        engine::testing::drainEvents();
    }
}

TEST_F(CompactRecommendationTest, EachPagesBarShowsTheDemoStripUntilAKeyboardIsSelectedAndFollowsTheSelection) {
    selectKeyboard(false);
    auto* start = dynamic_cast<RecommendationStartPage*>(openStart());
    ASSERT_NE(start, nullptr);
    LocalMusicPage* local = nullptr;
    RecommendationResultPage* result = nullptr;
    // Each step opens its page from where the one before left the stack, so they run in this order
    // only: the second taps a button of the start page, the third pushes on top of the local-music
    // page.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> pages{
        {"start page", [&]() -> QWidget* { return start->appBar(); }},
        {"local-music page", [&]() -> QWidget* {
             tap(shown("compact.recommendationStart.music"));
             local = dynamic_cast<LocalMusicPage*>(homeStack()->top());
             return local ? local->appBar() : nullptr;
         }},
        {"result page", [&]() -> QWidget* {
             // Pushed directly with the song's arguments, since the bar can be checked without a
             // run.
             homeStack()->push(makeScreen(Screen::recommendationResult, container,
                                          {{"title", "Morning"}, {"artist", "Ana"}, {"displayName", "a1.wav"}}),
                               RouteKind::slideIn);
             engine::testing::drainEvents();
             result = dynamic_cast<RecommendationResultPage*>(homeStack()->top());
             return result ? result->appBar() : nullptr;
         }},
    };
    const auto demoShown = [](QWidget* bar) { return bar->findChild<QWidget*>("compact.demoArea")->isVisible(); };
    const auto buttonShown = [](QWidget* bar) {
        return bar->findChild<QWidget*>("compact.keyboardButton")->isVisible();
    };
    for (const auto& [name, openPage] : pages) {
        SCOPED_TRACE(name);
        QWidget* bar = openPage();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(demoShown(bar));
        EXPECT_FALSE(buttonShown(bar));
        selectKeyboard(true);
        EXPECT_FALSE(demoShown(bar));
        EXPECT_TRUE(buttonShown(bar));
        // Leaves the selection as the next page expects to find it: its first checks want the demo
        // strip before any keyboard is selected.
        selectKeyboard(false);
        EXPECT_TRUE(demoShown(bar));
        EXPECT_FALSE(buttonShown(bar));
    }
    screenshots("recommendation_result_demo");
}

TEST_F(CompactRecommendationTest, TheResultPageLabelsTheSong) {
    showPage();
    // A missing artist gives "Unknown Artist", but an empty title drops the artist as well: ""
    // with "Ana" and "a1.wav" is labelled just "a1.wav".
    const std::vector<std::pair<ScreenArgs, QString>> cases{
        {{{"title", "Morning"}, {"artist", "Ana"}, {"displayName", "a1.wav"}}, "Morning - Ana"},
        {{{"title", "Morning"}, {"displayName", "a1.wav"}}, "Morning - Unknown Artist"},
        {{{"title", ""}, {"artist", "Ana"}, {"displayName", "a1.wav"}}, "a1.wav"},
    };
    for (const auto& [args, text] : cases) {
        // The page is made on its own, outside the shell's stacks, and destroyed at the end of
        // each turn; its label can be read without showing it.
        std::unique_ptr<QWidget> made(makeScreen(Screen::recommendationResult, container, args));
        auto* result = dynamic_cast<RecommendationResultPage*>(made.get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->songText(), text);
    }
}

}  // namespace
}  // namespace app::compact
