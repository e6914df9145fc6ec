// The compact local-music navigators inside the local-music page, opened on the home
// tab of MobileScreen: the list pages over a music folder of small tagged files in the test's
// own user folders, the song pages they push inside their tab, and a scripted library for what
// a folder cannot hold (an album without a title, a count the library lacks, a failing query, a
// query that is still running when its page goes).

#include "app/compact/local_music_pages.h"

#include <QStandardPaths>
#include <gmock/gmock.h>
#include <mutex>

#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/services/testing/tagged_music.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using services::MusicAlbum;
using services::MusicArtist;
using services::MusicGenre;
using services::MusicSong;
using services::Task;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The console lines of the test, from any thread.
class ConsoleLines {
public:
    // The installation returns the handler that was active before, which the destructor needs to
    // put back. Lines recorded meanwhile are not passed on to it.
    ConsoleLines() { previous_ = qInstallMessageHandler(&ConsoleLines::record); }
    ~ConsoleLines() {
        // The old handler returns before the lines are cleared, so later messages do not land in
        // the emptied list. The lock covers a thread that is still inside record.
        qInstallMessageHandler(previous_);
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // The lines that start with `prefix`.
    QStringList startingWith(const QString& prefix) const {
        std::lock_guard lock(mutex_);
        // The prefix is escaped to be matched literally and anchored to the start of the line.
        // Matches keep the order in which they were logged.
        return lines_.filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
    }

private:
    // Qt accepts only a plain function here, so the handler is static and its lines and mutex are
    // too. Two recorders alive at once would share them.
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex_);
        lines_.append(text);
    }
    static inline std::mutex mutex_;
    static inline QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

// A library of fixed records, failing every query when it has an error; the filtered song
// query can be held open until the test lets it go.
class ScriptedLibrary : public services::MusicLibrary {
public:
    std::vector<MusicAlbum> albums;
    std::vector<MusicArtist> artists;
    std::vector<MusicGenre> genres;
    std::vector<MusicSong> songs;
    // Read at the moment of each query, so setting it affects the queries made afterwards and not
    // those already under way.
    std::optional<std::string> error;
    // While it holds a completer, the filtered song query returns that unfinished task; the other
    // queries answer as usual.
    std::optional<services::Completer<std::vector<MusicSong>>> heldSongs;

    Task<bool> permissionsStatus() override { return answer(true); }
    Task<bool> permissionsRequest() override { return answer(true); }
    Task<std::vector<MusicSong>> querySongs() override { return answer(songs); }
    Task<std::vector<MusicArtist>> queryArtists() override { return answer(artists); }
    Task<std::vector<MusicAlbum>> queryAlbums() override { return answer(albums); }
    Task<std::vector<MusicGenre>> queryGenres() override { return answer(genres); }
    // The filter and the name are ignored: whichever album, artist or genre is opened, the answer
    // is the scripted songs.
    Task<std::vector<MusicSong>> queryAudiosFrom(services::SongFilter, std::string) override {
        // Checked first, so a held query does not fail even if an error is set.
        if (heldSongs) return heldSongs->task();
        return answer(songs);
    }
    // The ids in the order they were asked for, repeats included, so a test can check both the
    // sequence and that nothing is asked twice.
    std::vector<std::int64_t> artworkAskedFor;
    Task<std::optional<QByteArray>> queryArtwork(services::ArtworkKind, std::int64_t id) override {
        artworkAskedFor.push_back(id);
        // Bytes are present but cannot be decoded, which is a different path from a library that
        // answers with no artwork at all.
        return answer(std::optional<QByteArray>(QByteArray("not a picture")));
    }
    Task<std::optional<services::ResolvedSong>> resolve(std::string, std::string) override {
        return answer(std::optional<services::ResolvedSong>());
    }

private:
    template <class T>
    Task<T> answer(T value) {
        // Value and error are copied into the task, so the worker does not read the library's
        // fields and a test may change them while a query is running.
        return services::runOnWorker([value, error = error]() -> T {
            // Thrown on the worker, so a failure reaches the page through the task it waits for
            // and not as an exception from the query call itself.
            if (error) throw std::runtime_error(*error);
            return value;
        });
    }
};

class CompactLocalMusicTest : public testing::CompactTest {
protected:
    CompactLocalMusicTest() : music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) {}
    ~CompactLocalMusicTest() override {
        // The pages hold the library: they go before it does.
        delete root.data();
        // Gives events left over from the deleted pages their turn while the library is still
        // installed.
        engine::testing::drainEvents();
        // The library is shared by the whole process, so a scripted one left in place would carry
        // over into the next test.
        services::setMusicLibrary(nullptr);
    }

    // The tags give three albums, two artists and three genres. Ana has three songs on two albums,
    // "Jazz" and "jazz" differ only in case, and Lonely has a title alone. A failed assertion here
    // ends this helper but not the test that called it.
    void fillFolder() {
        using services::testing::writeTaggedSong;
        ASSERT_FALSE(writeTaggedSong(music, "a1.wav", {"Morning", "Ana", "First", "Jazz", Qt::red}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "a2.wav", {"Noon", "Ana", "First", "Jazz", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "a3.wav", {"Evening", "Ana", "Second", "jazz", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "b1.wav", {"Bossa", "Bruno", "Rio", "Latin", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "lonely.wav", {"Lonely", "", "", "", {}}).isEmpty());
    }
    // Call it before open, so the pages query this library from the start. The service and the
    // test share one object, so records changed later show up in the next query.
    std::shared_ptr<ScriptedLibrary> script() {
        auto library = std::make_shared<ScriptedLibrary>();
        services::setMusicLibrary(library);
        return library;
    }

    // The local-music page on the home tab's stack.
    LocalMusicPage* open() {
        showCompactRoot();
        homeStack()->push(makeScreen(Screen::localMusicPage, container), RouteKind::slideIn);
        engine::testing::drainEvents();
        // On failure null is returned along with a recorded error, which is why each caller
        // asserts on the host before using it.
        auto* host = dynamic_cast<LocalMusicPage*>(homeStack()->top());
        EXPECT_NE(host, nullptr);
        return host;
    }
    PageStack* homeStack() const { return mobileScreen()->tabStack(0); }

    // Brings a tab to the front by its button and waits for its list, since the library answers
    // from another thread. A failed query settles the list as well, so the error tests can use
    // this too.
    LibraryListPage* shownList(LocalMusicPage* host, LocalMusicTab tab) {
        tap(shown("compact.localMusicPage.tab." + localMusicTabName(tab)));
        EXPECT_EQ(host->navigator(tab)->isVisible(), true);
        LibraryListPage* list = host->navigator(tab)->listPage();
        EXPECT_TRUE(engine::testing::waitUntil([&] { return list->settled(); }));
        return list;
    }
    static std::vector<std::pair<QString, QString>> rowsOf(const LibraryListPage* list) {
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& row : list->rowModel().rows()) rows.emplace_back(row.title, row.secondLine);
        return rows;
    }
    // Compares with case, so "Jazz" does not find "jazz". A missing title is recorded as a failure
    // and row 0 returned, so the caller goes on with a row it did not ask for.
    static int rowNamed(const LibraryListPage* list, const QString& title) {
        const auto& rows = list->rowModel().rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].title == title) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return 0;
    }
    void tapRow(LibraryListPage* list, const QString& title) {
        QListView* view = list->list();
        // Leaves only this helper when it fails, so callers still check the resulting depth or
        // song page themselves.
        ASSERT_TRUE(view->isVisible());
        const QModelIndex index = list->rowModel().index(rowNamed(list, title));
        // A row outside the viewport cannot be clicked, so it is scrolled into view before its
        // rectangle is read.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        engine::testing::drainEvents();
    }
    // The songs the song page handed its song list.
    static QStringList handedTitles(const LibrarySongPage* page) {
        auto* list = dynamic_cast<RecommendedSongList*>(page->songList());
        EXPECT_NE(list, nullptr);
        QStringList titles;
        if (!list) return titles;
        for (const auto& song : list->songs()) titles.append(QString::fromStdString(song.title));
        return titles;
    }
    // Looks the text up through the page, so it follows the locale set at that moment.
    QString texts(l10n::Key key) const { return widgets::textsOf(page.get()).text(key); }

    QString music;
};

TEST_F(CompactLocalMusicTest, EachListPageCountsAndListsItsEntriesAndHandsTheChosenOneOn) {
    fillFolder();
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    struct Case {
        LocalMusicTab tab;
        QString header;
        std::vector<std::pair<QString, QString>> rows;
        QString tapped;  // the title tapped, which is also the name handed on
        QStringList songs;
        const char* screenshot;
    };
    // Jazz and jazz are two genres of one name ignoring case: their order is the library's.
    const std::vector<Case> cases{
        {LocalMusicTab::album, "3 ALBUM", {{"First", "Ana"}, {"Rio", "Bruno"}, {"Second", "Ana"}}, "First",
         {"Morning", "Noon"}, "local_music_albums"},
        {LocalMusicTab::artist, "2 ARTIST", {{"Ana", "3 SONGS 2 ALBUM"}, {"Bruno", "1 SONGS 1 ALBUM"}}, "Bruno",
         {"Bossa"}, "local_music_artists"},
        {LocalMusicTab::genre, "3 GENRE", {}, "Latin", {"Bossa"}, "local_music_genres"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(localMusicTabName(each.tab).toStdString());
        LibraryListPage* list = shownList(host, each.tab);
        EXPECT_EQ(list->header()->text(), each.header);
        // The message has three states: none while there are entries, an empty text for an empty
        // library, and the error's text after a failed query.
        EXPECT_EQ(list->message(), std::nullopt);
        // Genres are compared without order, because nothing fixes which of "Jazz" and "jazz"
        // comes first.
        if (each.tab == LocalMusicTab::genre) {
            EXPECT_THAT(rowsOf(list), UnorderedElementsAre(std::pair<QString, QString>{"Jazz", "2 SONGS"},
                                                           std::pair<QString, QString>{"jazz", "1 SONGS"},
                                                           std::pair<QString, QString>{"Latin", "1 SONGS"}));
        } else {
            EXPECT_EQ(rowsOf(list), each.rows);
        }
        // The red picture of Morning is First's, Ana's and Jazz's artwork; Latin has none.
        const QString pictured = each.tab == LocalMusicTab::album ? "First"
                                 : each.tab == LocalMusicTab::artist ? "Ana"
                                                                     : "Jazz";
        const QString bare = each.tab == LocalMusicTab::album ? "Rio" : each.tab == LocalMusicTab::artist ? "Bruno" : "Latin";
        // Pictures arrive after the rows. Until an answer is there, artworkShown equals neither
        // true nor false, so waiting for both values also proves that the bare row was answered.
        // The screenshot then shows the final state.
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            return list->rowModel().artworkShown(rowNamed(list, pictured)) == true &&
                   list->rowModel().artworkShown(rowNamed(list, bare)) == false;
        }));
        screenshots(each.screenshot);

        auto* navigator = host->navigator(each.tab);
        tapRow(list, each.tapped);
        // The list and the song page on top of it. Asserted, because the lines below use the
        // pushed page.
        ASSERT_EQ(navigator->depth(), 2u);
        LibrarySongPage* songs = navigator->songPage();
        ASSERT_NE(songs, nullptr);
        EXPECT_EQ(songs->name(), each.tapped);
        ASSERT_TRUE(engine::testing::waitUntil([&] { return songs->loaded(); }));
        EXPECT_EQ(handedTitles(songs), each.songs);
        // Every case ends back on its list, so no navigator carries a song page into the German
        // part.
        tap(shown(songs->objectName() + ".bar.back"));
        EXPECT_EQ(navigator->depth(), 1u);
    }

    // In German the counts' words follow.
    scope->setLocale(l10n::Locale("de"));
    // The texts change through events, so these have to run before the header is read.
    engine::testing::drainEvents();
    LibraryListPage* artists = shownList(host, LocalMusicTab::artist);
    // The expected words come from the same text table as the page's, so the test fixes the
    // pattern of number and word and leaves the translation open.
    EXPECT_EQ(artists->header()->text(), "2 " + texts(l10n::Key::artists));
    EXPECT_EQ(artists->rowModel().rows().front().secondLine,
              "3 " + texts(l10n::Key::songs) + " 2 " + texts(l10n::Key::albums));
    screenshots("local_music_artists_de");
}

TEST_F(CompactLocalMusicTest, AnArtistsSongPageOpensInsideItsTabAndBackReturnsToTheList) {
    fillFolder();
    // Installed before the page opens, so the line logged when the song page is pushed is caught.
    ConsoleLines console;
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    LibraryListPage* artists = shownList(host, LocalMusicTab::artist);
    auto* navigator = host->navigator(LocalMusicTab::artist);
    // The kind of route the list itself has within its tab: the artists' list is a slide-in page,
    // the albums' a plain one.
    EXPECT_EQ(navigator->kindOf(artists), RouteKind::slideIn);
    EXPECT_EQ(host->navigator(LocalMusicTab::album)->kindOf(host->navigator(LocalMusicTab::album)->listPage()),
              RouteKind::plain);

    tapRow(artists, "Ana");
    LibrarySongPage* songs = navigator->songPage();
    ASSERT_NE(songs, nullptr);
    // Inside the tab: the page's tab row and the shell stay, the home stack holds the host alone.
    EXPECT_TRUE(songs->isVisible());
    EXPECT_TRUE(shown("compact.localMusicPage.tabs"));
    EXPECT_TRUE(shown("compact.shell.tabBar"));
    // The song page went onto the tab's own navigator. Had it been pushed on the home stack, it
    // would be on top here and cover the tab row.
    EXPECT_EQ(homeStack()->top(), host);
    EXPECT_EQ(console.startingWith("artist ID: "), QStringList{"artist ID: Ana"});
    ASSERT_TRUE(engine::testing::waitUntil([&] { return songs->loaded(); }));
    // An artist's songs are gathered across albums and genres: Evening is on another album and
    // tagged "jazz", yet it belongs to Ana.
    EXPECT_THAT(handedTitles(songs), UnorderedElementsAre("Morning", "Noon", "Evening"));
    screenshots("local_music_artist_songs");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("local_music_artist_songs_de");
    scope->setLocale(l10n::Locale("en"));

    // Another tab and back: the artist tab still shows the song page; the others their lists.
    shownList(host, LocalMusicTab::album);
    EXPECT_EQ(host->navigator(LocalMusicTab::album)->depth(), 1u);
    tap(shown("compact.localMusicPage.tab.artist"));
    // The same pointer as before: switching tabs kept the song page instead of building it again.
    EXPECT_EQ(navigator->songPage(), songs);
    EXPECT_TRUE(songs->isVisible());

    tap(shown("compact.localMusic.artistSongs.bar.back"));
    EXPECT_EQ(navigator->depth(), 1u);
    EXPECT_TRUE(artists->isVisible());
    EXPECT_EQ(host->navigator(LocalMusicTab::album)->depth(), 1u);
    EXPECT_EQ(host->navigator(LocalMusicTab::genre)->depth(), 1u);
    // Still the single line from the first push, so neither the tab change nor going back opened
    // the song page anew.
    EXPECT_EQ(console.startingWith("artist ID: ").size(), 1);
}

TEST_F(CompactLocalMusicTest, AGenresSongsMatchItsNameExactlyAndSongsWithoutAGenreAreInNone) {
    fillFolder();
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    LibraryListPage* genres = shownList(host, LocalMusicTab::genre);
    tapRow(genres, "Jazz");
    LibrarySongPage* songs = host->navigator(LocalMusicTab::genre)->songPage();
    ASSERT_NE(songs, nullptr);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return songs->loaded(); }));
    // Evening is "jazz"; Lonely has no genre.
    EXPECT_THAT(handedTitles(songs), UnorderedElementsAre("Morning", "Noon"));
}

TEST_F(CompactLocalMusicTest, AnEmptyLibraryShowsZeroCountsAndEmptyLists) {
    // The folder exists but holds nothing, so what is tested is an empty library and not a missing
    // folder.
    QDir().mkpath(music);
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    for (const auto& [tab, word] : {std::pair{LocalMusicTab::album, l10n::Key::albums},
                                    std::pair{LocalMusicTab::artist, l10n::Key::artists},
                                    std::pair{LocalMusicTab::genre, l10n::Key::genres}}) {
        SCOPED_TRACE(localMusicTabName(tab).toStdString());
        LibraryListPage* list = shownList(host, tab);
        EXPECT_EQ(list->header()->text(), "0 " + texts(word));
        // An empty text, not the absence of one: the query succeeded and found nothing.
        EXPECT_EQ(list->message(), QString());
        EXPECT_EQ(list->rowModel().rowCount(), 0);
    }
    // A song page of a library without songs: the bar and an empty list.
    auto* navigator = host->navigator(LocalMusicTab::genre);
    // With no row to tap, the page is pushed directly by name.
    navigator->pushSongPage("Jazz");
    // No songs still counts as loaded, unlike a failed query, after which loaded stays false.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return navigator->songPage()->loaded(); }));
    EXPECT_TRUE(handedTitles(navigator->songPage()).isEmpty());
    EXPECT_TRUE(shown("compact.localMusic.genreSongs.bar.back"));
}

TEST_F(CompactLocalMusicTest, RecordsAFolderCannotHoldKeepTheirRules) {
    auto library = script();
    // Two of the three have no title, one of them with an artist and one without, so an artist
    // alone does not get an album listed. That leaves a count of 1.
    library->albums = {{1, "", std::string("Nobody")}, {2, "Untitled Artist", std::nullopt}, {3, "", std::nullopt}};
    library->artists = {{4, "Counted", 23, 4}, {5, "No Tracks", std::nullopt, 4}, {6, "No Albums", 7, std::nullopt}};
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    // Albums without a title are neither listed nor counted; one without an artist has no second line.
    LibraryListPage* albums = shownList(host, LocalMusicTab::album);
    EXPECT_EQ(albums->header()->text(), "1 ALBUM");
    EXPECT_EQ(rowsOf(albums), (std::vector<std::pair<QString, QString>>{{"Untitled Artist", ""}}));
    // Bytes that are no picture show the song icon.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return albums->rowModel().artworkShown(0) == false; }));
    // A count the library lacks goes with its word.
    LibraryListPage* artists = shownList(host, LocalMusicTab::artist);
    // With 23 songs and 4 albums both parts appear. Without a song count only "4 ALBUM" is left,
    // and without an album count "7 SONGS " keeps the blank that follows the first part.
    EXPECT_EQ(rowsOf(artists), (std::vector<std::pair<QString, QString>>{
                                   {"Counted", "23 SONGS 4 ALBUM"}, {"No Tracks", "4 ALBUM"}, {"No Albums", "7 SONGS "}}));

    // Every album without a title: a count of 0 and an empty list.
    library->albums = {{1, "", std::nullopt}};
    // The artist tab was in front until now; coming back to the albums has to query the library
    // again to see the changed records.
    albums = shownList(host, LocalMusicTab::album);
    EXPECT_EQ(albums->header()->text(), "0 ALBUM");
    EXPECT_EQ(albums->message(), QString());
}

TEST_F(CompactLocalMusicTest, EveryRowsArtworkIsAskedForOnceABatchATurnAndANewListEndsTheOldBatches) {
    auto library = script();
    // The row model is driven without a page, so nothing but the calls below asks for artwork.
    LibraryRowModel model(*library, services::ArtworkKind::album);
    // Makes rows with consecutive ids, so the ids asked for tell which list a request came from.
    auto rows = [](std::int64_t first, int count) {
        std::vector<LibraryRow> made;
        for (std::int64_t id = first; id < first + count; ++id) made.push_back({id, QString::number(id), {}, {}});
        return made;
    };
    const auto batch = static_cast<std::size_t>(LibraryRowModel::kArtworkBatch);
    model.setRows(rows(1, 250));
    // The first batch is asked for within the call itself; later ones wait for a turn of the event
    // loop. That is why the size can be checked before any events run.
    model.requestAllArtwork(32);
    EXPECT_EQ(library->artworkAskedFor.size(), batch);
    // Another list before the first one's next batch: only the new rows are asked for from now on.
    model.setRows(rows(1001, 150));
    model.requestAllArtwork(32);
    // 100 of the old rows and 100 of the new ones. The remaining 150 old rows must not be asked
    // for any more.
    EXPECT_EQ(library->artworkAskedFor.size(), 2 * batch);
    // Runs the outstanding turns, which ask for the last 50 new rows.
    engine::testing::drainEvents();
    // Ids 1 to 100 from the first list, then all 150 of the second, 1001 to 1150, in row order.
    // That makes the 250 checked at the end.
    std::vector<std::int64_t> expected;
    for (std::int64_t id = 1; id <= 100; ++id) expected.push_back(id);
    for (std::int64_t id = 1001; id < 1151; ++id) expected.push_back(id);
    EXPECT_EQ(library->artworkAskedFor, expected);
    // Row 149 is the last of the 150, so its answer comes from the final, partly filled batch.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return model.artworkShown(149) == false; }));
    EXPECT_EQ(model.artwork(149, 32).isNull(), true);  // asked once: no second query
    EXPECT_EQ(library->artworkAskedFor.size(), 250u);
}

TEST_F(CompactLocalMusicTest, AFailingLibraryShowsItsErrorAndLeavesTheSongPageEmptyAndUsable) {
    auto library = script();
    // Set before the page opens, so that the very first queries already fail.
    library->error = "the library is not available";
    ConsoleLines console;
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    for (const LocalMusicTab tab : {LocalMusicTab::album, LocalMusicTab::artist, LocalMusicTab::genre}) {
        SCOPED_TRACE(localMusicTabName(tab).toStdString());
        LibraryListPage* list = shownList(host, tab);
        EXPECT_EQ(list->message(), "the library is not available");
        // The count is left out altogether: "0 ALBUM" would claim an empty library where nothing
        // is known.
        EXPECT_EQ(list->header()->text(), "");
        EXPECT_FALSE(list->list()->isVisible());
    }
    screenshots("local_music_error");

    for (const LocalMusicTab tab : {LocalMusicTab::album, LocalMusicTab::genre}) {
        SCOPED_TRACE(localMusicTabName(tab).toStdString());
        // Brings the tab to the front, so the song page's back button can be found and tapped
        // later.
        shownList(host, tab);
        auto* navigator = host->navigator(tab);
        // Lines pile up over both passes, so the wait is for one more than there were before this
        // push.
        const qsizetype logged = console.startingWith("Error loading songs: ").size();
        navigator->pushSongPage("Anything");
        // Waits for the console line, because loaded remains false after a failure and there would
        // be nothing else to wait for.
        ASSERT_TRUE(engine::testing::waitUntil(
            [&] { return console.startingWith("Error loading songs: ").size() == logged + 1; }));
        EXPECT_EQ(console.startingWith("Error loading songs: ").back(),
                  "Error loading songs: the library is not available");
        LibrarySongPage* songs = navigator->songPage();
        EXPECT_FALSE(songs->loaded());
        EXPECT_TRUE(handedTitles(songs).isEmpty());
        // The page without songs must still lead back to its list.
        tap(shown(songs->objectName() + ".bar.back"));
        EXPECT_EQ(navigator->depth(), 1u);
    }
}

TEST_F(CompactLocalMusicTest, ASongPageClosedBeforeItsSongsArriveChangesNothing) {
    auto library = script();
    library->artists = {{1, "Ana", 1, 1}};
    // Keeps the song query open, so the page can be closed while its answer is still pending. The
    // artist list is not held up.
    library->heldSongs.emplace();
    ConsoleLines console;
    LocalMusicPage* host = open();
    ASSERT_TRUE(host);
    LibraryListPage* artists = shownList(host, LocalMusicTab::artist);
    auto* navigator = host->navigator(LocalMusicTab::artist);
    tapRow(artists, "Ana");
    // A QPointer turns null when the page is destroyed, which the check below uses to prove that
    // it is really gone.
    QPointer<LibrarySongPage> songs = navigator->songPage();
    ASSERT_TRUE(songs);
    tap(shown("compact.localMusic.artistSongs.bar.back"));
    EXPECT_EQ(navigator->depth(), 1u);
    // Carries out pending deleteLater calls now. Otherwise the page could still exist when the
    // answer comes, and the test would miss the case it is about.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(songs.isNull());

    MusicSong late;
    late.title = "Late";
    // The answer arrives after its page has been destroyed. Whatever was waiting for it must end
    // without touching the page.
    library->heldSongs->complete({late});
    library->heldSongs.reset();
    engine::testing::drainEvents();
    EXPECT_EQ(navigator->depth(), 1u);
    EXPECT_TRUE(artists->isVisible());
    // The SONG view's list alone: the late answer made none.
    EXPECT_EQ(page->findChildren<RecommendedSongList*>("compact.songList").size(), 1u);
    // A query outlived by its result is not a failure, so nothing may be logged as one.
    EXPECT_TRUE(console.startingWith("Error loading songs: ").isEmpty());
}

}  // namespace
}  // namespace app::compact
