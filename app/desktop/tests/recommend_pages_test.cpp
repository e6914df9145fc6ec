// The recommendation pages as the user meets them, on the offscreen platform with a real event
// loop: the recommended style page picking a file through the file-dialog hook, the analysis
// dialog's phases, the result page, and the local music pages over a temporary music folder of
// generated, tagged files. Each saves screenshots in both colour modes.

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QStackedWidget>
#include <QStandardPaths>

#include "app/desktop/analysis_dialog.h"
#include "app/desktop/content_list.h"
#include "app/desktop/local_music_page.h"
#include "app/desktop/main_page.h"
#include "app/desktop/recommend_result_page.h"
#include "app/desktop/recommend_style_page.h"
#include "app/desktop/tests/recommendation_fixture.h"
#include "app/services/search_lists.h"
#include "app/services/testing/wav_fixture.h"
#include "app/widgets/popups.h"

namespace app::desktop {
namespace {

using engine::testing::waitUntil;
using services::AnalyzeState;
using services::testing::SongTags;
using std::chrono::milliseconds;
using widgets::DrovikAppMenu;

// Fixture shared by the page, file dialog, analysis dialog and local music tests. Pages are made
// as children of the window's page and driven by clicks, and the tests then read the open dialog
// layers, the list rows and the providers. Time that the services wait for passes only through
// advance(), while work on the event loop is awaited with waitUntil().
class RecommendPagesTest : public testing::RecommendationTest {
protected:
    // Clears the picker hook, so a path set by one test does not answer for the next.
    ~RecommendPagesTest() override { setAudioFilePicker(nullptr); }

    // Finds a descendant of the page by object name. A missing one is reported but null is still
    // returned, since a method with a result cannot use an ASSERT.
    template <class T = QWidget>
    T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Gives null when no open layer has the name, which is how the tests tell that a dialog has
    // closed or never came up.
    QWidget* dialog(const QString& name) const {
        for (QWidget* layer : widgets::openDialogLayers(page.get())) {
            if (layer->objectName() == name) return layer;
        }
        return nullptr;
    }
    void click(QWidget* widget) {
        // Stops this helper alone on a missing widget; the test itself goes on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        engine::testing::drainEvents();
    }
    // The picker answers `path` without a dialog.
    void pickNext(std::string path) {
        // The path is captured by value, because the hook is called later, after this method has
        // returned. It stays in place for each following pick until it is replaced.
        setAudioFilePicker([path](QWidget*) -> services::Task<std::optional<std::string>> { co_return path; });
    }
    // The ids as the list shows them from top to bottom, so comparisons also test the order.
    static std::vector<std::string> rowIds(ContentListView* list) {
        std::vector<std::string> ids;
        for (int row = 0; row < list->contentModel().rowCount(); ++row) ids.push_back(list->contentModel().rows().at(row).id());
        return ids;
    }
    static QStringList titles(MusicListView* list) {
        QStringList shown;
        for (const auto& row : list->rowModel().rows()) shown << row.title;
        return shown;
    }
    static QStringList subtitles(MusicListView* list) {
        QStringList shown;
        for (const auto& row : list->rowModel().rows()) shown << row.subtitle;
        return shown;
    }
    // Clicks the row of the list whose title is `title`.
    void tapRow(MusicListView* list, const QString& title) {
        // The first row with the title is taken, so a title should be unique in the list it is
        // looked up in.
        const auto& rows = list->rowModel().rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (rows[static_cast<std::size_t>(i)].title == title) {
                // The row's rectangle is in viewport coordinates, and so the viewport is what gets
                // the click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->rowModel().index(i)).center());
                engine::testing::drainEvents();
                return;
            }
        }
        // A missing title fails the test but does not stop it.
        ADD_FAILURE() << "no row " << title.toStdString();
    }

    // The main page, shown, on `shown`.
    DesktopMainPage* openMainPage(DrovikAppMenu shown) {
        // The page owns the main page. There is no layout here, so the size is given by hand.
        auto* mainPage = new DesktopMainPage(container, page.get());
        mainPage->setGeometry(page->rect());
        showPage();
        // The menu is chosen after the page is on screen, so the change goes through the same
        // notifier as a user's choice.
        container.notifier(selectedMenuProvider)->selectedMenu(shown);
        engine::testing::drainEvents();
        return mainPage;
    }
};

TEST_F(RecommendPagesTest, APickedFileRunsUnderTheDialogAndLandsOnTheResultPage) {
    catalogueOf(5);
    const std::string path = song("Song One.wav", {"Morning", "Ana", "", "", {}});
    // The ids are out of numerical order on purpose of the check further down: the result page has
    // to show this very order.
    serveRecommendation(path, {"S3", "S1", "S5", "S2"});
    auto* mainPage = openMainPage(DrovikAppMenu::recommendedStyle);
    EXPECT_FALSE(find("recommendedStyle.musicBlock")->isVisible());
    EXPECT_TRUE(find("recommendedStyle.audioFilesBlock")->isVisible());
    screenshots("recommended_style");
    // The languages whose AUDIO FILES is longest: the label shrinks into its button.
    for (const char* language : {"es", "pt", "fr"}) {
        scope->setLocale(l10n::Locale(language));
        engine::testing::drainEvents();
        screenshot(page.get(), QStringLiteral("desktop_recommended_style_") + language, services::Brightness::dark);
    }
    // Back to English, for the texts compared from here on are the English ones.
    scope->setLocale(l10n::Locale("en"));

    pickNext(path);
    click(find("recommendedStyle.audioFiles"));
    // The dialog covers the window from the conversion's end; the run ends under it.
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") != nullptr; }));
    // The run is over when the state is end and its temporary WAV is gone. The dialog is still up
    // then, because the hand-over delay has not passed on the test's clock.
    ASSERT_TRUE(waitUntil([&] {
        return container.read(services::analyzeProvider) == AnalyzeState::end && !testing::RecommendationTest::tmpWavExists();
    }));
    auto* analyze = dialog("dialog.recommendedStyleAnalyze")->findChild<QWidget*>("recommendedStyleAnalyze");
    ASSERT_NE(analyze, nullptr);
    // The animation's view carries its asset's path in its object name, so finding it by name
    // proves which animation is shown.
    EXPECT_NE(analyze->findChild<QWidget*>("lottie:assets/analyzing_end.json"), nullptr);
    screenshots("recommended_style_analyze_end");

    // Only now may the dialog close and the menu move on to the result page.
    advance(services::kHandOverDelay);
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") == nullptr; }));
    EXPECT_EQ(mainPage->shownPage()->objectName(), "desktopPage.recommendedStyleResult");
    auto* result = find<DesktopRecommendedStyleResultPage>("desktopPage.recommendedStyleResult");
    EXPECT_EQ(rowIds(result->list()), (std::vector<std::string>{"S3", "S1", "S5", "S2"}));
    EXPECT_EQ(result->countText(), "4 STYLES");
    EXPECT_FALSE(result->message()->isVisible());
    // The label is built from the file's tags, title first and then artist.
    EXPECT_EQ(result->songLabelText(), "Morning - Ana");
    screenshots("recommended_style_result");

    // BACK leads to the recommended style page.
    click(find("recommendedStyleResult.back"));
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::recommendedStyle);
}

// How the download host serves a recommendation file.
enum class Served { good, missing, broken, empty };

// One way for a run to fail and the words the user gets for it. Each row spoils one thing only,
// the length, the model or the database, so the message can be traced to its cause.
struct FailureShown {
    const char* name;
    int milliseconds;  // the picked song's length
    Served model;
    Served database;
    const char* message;
};

// Adds a server that can spoil either download. The base gives the pages and helpers, the
// parameter gives the row.
class RecommendFailureShownTest : public RecommendPagesTest, public ::testing::WithParamInterface<FailureShown> {
protected:
    void serve(const std::string& file, Served served, const std::string& good, const std::string& broken) {
        using services::tools::PathBehaviour;
        const std::string path = "/harmlet/" + file;
        // A missing file is a 404. The other three are successful answers that differ only in
        // their body, so that the failure has to be found by reading the content.
        switch (served) {
        case Served::missing:
            server.script(path, PathBehaviour::answering(404), services::tools::Calls::Every);
            return;
        case Served::good:
        case Served::broken:
        case Served::empty:
            // An empty file is a single newline, not a body of no bytes. The script holds for
            // every call, so a repeated request gets the same answer.
            server.script(path, PathBehaviour::withBody(served == Served::good ? good : served == Served::broken ? broken : "\n"),
                          services::tools::Calls::Every);
            return;
        }
    }
};

// The run fails and the result page, with no styles, says why in words.
TEST_P(RecommendFailureShownTest, TheResultPageSaysWhyThereAreNoStyles) {
    catalogueOf(3);
    QDir().mkpath(songs);
    const std::string path = QDir(songs).filePath("song.wav").toStdString();
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before it is picked.
    std::ofstream(path, std::ios::binary) << services::testing::wavOf(GetParam().milliseconds);
    // One database line written by hand. The first value is already in the opening text, so the
    // loop starts at 1 and the line ends up with exactly kEmbeddingSize values.
    std::string style = "{\"data\":[0.5";
    for (std::size_t k = 1; k < harmlet::kEmbeddingSize; ++k) style += ",0.5";
    serve("20240508_vggish.onnx", GetParam().model, testing::readBytes(testing::kTestModel), "not a model");
    // The good database closes its line with the id S1, which catalogueOf() has made known; the
    // broken one is JSON cut off in the middle of its array.
    serve("style_embeddings_corvane2.jsonl", GetParam().database, style + "],\"unique_id\":\"S1\"}\n", "{\"data\":[1,2\n");
    auto* mainPage = openMainPage(DrovikAppMenu::recommendedStyle);

    pickNext(path);
    click(find("recommendedStyle.audioFiles"));
    // The dialog comes up for a run that will fail too, since the failure is found only while it
    // runs.
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        return container.read(services::analyzeProvider) == AnalyzeState::end && !testing::RecommendationTest::tmpWavExists();
    }));
    advance(services::kHandOverDelay);
    // A failed run takes the same way out as a good one: the delay, the closing of the dialog and
    // the result page.
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") == nullptr; }));
    ASSERT_EQ(mainPage->shownPage()->objectName(), "desktopPage.recommendedStyleResult");
    auto* result = find<DesktopRecommendedStyleResultPage>("desktopPage.recommendedStyleResult");
    EXPECT_EQ(result->countText(), "0 STYLES");
    ASSERT_TRUE(result->message()->isVisible());
    EXPECT_EQ(result->message()->text(), GetParam().message);
    // Holds for the row of 500 ms alone, so one picture is taken for all the failures.
    if (GetParam().milliseconds < 1000) screenshots("recommended_style_result_too_short");
}

// The first song, at 500 ms, is below the one second its message names. The others last 2000 ms
// and get past that check, so that the model or the database is what stops them.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RecommendFailureShownTest,
    ::testing::Values(
        FailureShown{"SongTooShort", 500, Served::good, Served::good,
                     "THIS SONG IS TOO SHORT TO ANALYSE. SONGS OF AT LEAST ONE SECOND CAN BE USED."},
        FailureShown{"ModelNotDownloaded", 2000, Served::missing, Served::good,
                     "THE ANALYSIS MODEL COULD NOT BE DOWNLOADED. PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN."},
        FailureShown{"DatabaseNotDownloaded", 2000, Served::good, Served::missing,
                     "THE STYLE DATA COULD NOT BE DOWNLOADED. PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN."},
        FailureShown{"BrokenModel", 2000, Served::broken, Served::good,
                     "THE ANALYSIS MODEL CANNOT BE USED. PLEASE TRY AGAIN LATER."},
        FailureShown{"UnreadableDatabase", 2000, Served::good, Served::broken,
                     "THE STYLE DATA CANNOT BE READ. PLEASE TRY AGAIN LATER."},
        // A database of one blank line loads, with nothing in it.
        FailureShown{"EmptyDatabase", 2000, Served::good, Served::empty, "THE STYLE DATA HOLDS NO STYLES TO RECOMMEND."}),
    [](const auto& info) { return std::string(info.param.name); });

// The file dialog in each language, its standard texts in it (Qt's own where Qt has them).
class FileDialogTest : public RecommendPagesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FileDialogTest, OpensInTheMusicFolderWithEachColumnReadable) {
    // The language is set before the dialog is opened, so the dialog is built with its texts.
    scope->setLocale(l10n::Locale(GetParam()));
    engine::testing::drainEvents();
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    ASSERT_TRUE(QDir().mkpath(music));
    // A song of 10 MiB, whose size the dialog's size column shows whole, and one of a long name.
    const QString longName = "Live at the Riverside Ballroom - Remastered Extended Version with the Full Horn Section.wav";
    QFile song(QDir(music).filePath("song.wav"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    // Sets the length without writing any sound, 10 MiB and one byte, because only the name and
    // size are looked at here.
    ASSERT_TRUE(song.resize(10 * 1024 * 1024 + 1));
    // Closed before the dialog lists the folder, so the size it reads is final.
    song.close();
    QFile longSong(QDir(music).filePath(longName));
    ASSERT_TRUE(longSong.open(QIODevice::WriteOnly));
    longSong.close();
    // With no hook set, the click below opens the real file dialog, which is what this test is
    // about.
    setAudioFilePicker(nullptr);
    openMainPage(DrovikAppMenu::recommendedStyle);
    click(find("recommendedStyle.audioFiles"));
    QFileDialog* picker = nullptr;
    // The dialog belongs to the window and not to the page, and appears over the event loop, so it
    // is looked up anew until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        picker = page->window()->findChild<QFileDialog*>("recommendedStyle.fileDialog");
        return picker != nullptr && picker->isVisible();
    }));
    EXPECT_EQ(picker->directory().absolutePath(), QDir(music).absolutePath());
    // Qt's own widget dialog gives its detail list this object name and its places list the name
    // used further down. A native dialog would have neither.
    auto* files = picker->findChild<QTreeView*>("treeView");
    ASSERT_NE(files, nullptr);
    files->show();
    // Qt's file system model reads a folder in the background, so a row may not be there yet. The
    // search asks for one exact match below the folder's root index, and an invalid index comes
    // back if the wait runs out.
    const auto rowOf = [&](const QString& name) {
        QModelIndex row;
        EXPECT_TRUE(waitUntil([&] {
            const auto found = files->model()->match(files->model()->index(0, 0, files->rootIndex()), Qt::DisplayRole,
                                                     name, 1, Qt::MatchExactly);
            if (!found.isEmpty()) row = found.front();
            return row.isValid();
        })) << name.toStdString();
        return row;
    };
    const QModelIndex row = rowOf("song.wav");
    // The long name has to be in the list before the columns are measured, as it is the one that
    // could crowd out the others.
    const QModelIndex longRow = rowOf(longName);
    ASSERT_TRUE(row.isValid() && longRow.isValid());
    engine::testing::drainEvents();
    // Column 1 is the size, shown for this file in MiB.
    EXPECT_TRUE(row.siblingAtColumn(1).data().toString().contains("MiB"));
    // The size, type and date columns show their texts whole; the name takes the rest.
    QStyleOptionViewItem option;
    // Takes font, style and state from the viewport, so the delegate measures the text as it would
    // be drawn there.
    option.initFrom(files->viewport());
    // Starts at 1 to leave out the name column, which may cut its text and has its own check
    // below.
    for (int column = 1; column < files->header()->count(); ++column) {
        const QModelIndex cell = row.siblingAtColumn(column);
        // The delegate's size hint is the width that the text needs; a narrower section would cut
        // it.
        EXPECT_GE(files->header()->sectionSize(column), files->itemDelegateForIndex(cell)->sizeHint(option, cell).width())
            << cell.data().toString().toStdString();
    }
    // The name column takes the larger part of the list, and the places list shows its entries whole.
    EXPECT_GE(files->header()->sectionSize(0), files->viewport()->width() / 2);
    auto* places = picker->findChild<QListView*>("sidebar");
    ASSERT_NE(places, nullptr);
    // sizeHintForColumn() gives the width of the widest entry, so this fails if any of the
    // measured places would be cut.
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
    screenshot(picker, QStringLiteral("recommended_style_file_dialog_%1").arg(GetParam()), services::Brightness::dark);
    // The dialog is closed and the songs are taken away, since the music folder is a standard
    // location that other tests read as well.
    picker->reject();
    QFile::remove(song.fileName());
    QFile::remove(longSong.fileName());
    engine::testing::drainEvents();
}

// One run for each language code, which also serves as the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, FileDialogTest, ::testing::Values("en", "de", "fr", "es", "zh", "id", "pt", "vi"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(RecommendPagesTest, AnUnreadableFileShowsTheDecodeAlert) {
    QDir().mkpath(songs);
    const std::string path = QDir(songs).filePath("notes.m4a").toStdString();
    // The name passes the picker's patterns but the content is plain text, so the failure can only
    // come from decoding.
    std::ofstream(path) << "text";
    openMainPage(DrovikAppMenu::recommendedStyle);
    pickNext(path);
    click(find("recommendedStyle.audioFiles"));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>("popup.alert") != nullptr; }));
    EXPECT_EQ(page->findChild<widgets::ParagraphText*>("popup.message")->text(),
              "This data cannot be used. Audio data in WAV/MP3/AAC format can be used.");
    // Decoding fails before the analysis begins: no analysis dialog stands beside the alert, and
    // no temporary WAV is left behind.
    EXPECT_EQ(dialog("dialog.recommendedStyleAnalyze"), nullptr);
    EXPECT_FALSE(tmpWavExists());
    screenshots("recommended_style_decode_alert");
}

// The patterns and the dialog's filter text are compared together, so a format added to one must
// be added to the other. A bare .aac file is refused.
TEST(AudioFilePatterns, WavMp3AndM4aInEitherCaseOnly) {
    const QStringList patterns = audioFilePatterns();
    for (const char* name : {"a.wav", "a.WAV", "a.mp3", "a.MP3", "a.m4a", "a.M4A"}) {
        EXPECT_TRUE(QDir::match(patterns, name)) << name;
    }
    for (const char* name : {"a.aac", "a.flac", "a.ogg"}) {
        EXPECT_FALSE(QDir::match(patterns, name)) << name;
    }
    EXPECT_EQ(audioFileNameFilter(), "Audio (*.wav *.WAV *.mp3 *.MP3 *.m4a *.M4A)");
}

// Drives the analysis dialog by setting the state provider by hand, with no run behind it, so each
// phase and its timing can be tested alone.
class AnalysisDialogTest : public RecommendPagesTest {
protected:
    // The asset of the animation now on show. It is empty when there is no dialog, when its
    // content is missing and when the content shows no animation, so a test that expects empty
    // should know that the dialog is open.
    QString shownAsset() const {
        auto* layer = dialog("dialog.recommendedStyleAnalyze");
        if (!layer) return {};
        auto* view = layer->findChild<RecommendedStyleAnalyze*>("recommendedStyleAnalyze");
        return view && view->animation() ? QString::fromStdString(view->animation()->asset()) : QString();
    }
    // The drained events let the dialog answer the change before the caller looks at it.
    void setState(AnalyzeState state) {
        container.notifier(services::analyzeProvider)->set(state);
        engine::testing::drainEvents();
    }
};

// The test sets start and end but never analyzing: that step is the dialog's own, taken on the
// test's clock and written to the provider.
TEST_F(AnalysisDialogTest, MovesOnToAnalyzing970MsAfterTheStartAnimationLoaded) {
    showPage();
    // A second analysis opens on the end of the last one: no mark until its run sets start.
    const auto handle = showRecommendedStyleAnalyze(page.get(), container);
    engine::testing::drainEvents();
    EXPECT_EQ(shownAsset(), QString());
    setState(AnalyzeState::start);
    EXPECT_EQ(shownAsset(), "assets/analyzing_start.json");
    screenshots("analyze_start");
    // 969 ms must change nothing and one more must be enough, so the limit is pinned to the
    // millisecond.
    advance(milliseconds(969));
    engine::testing::drainEvents();
    EXPECT_EQ(container.read(services::analyzeProvider), AnalyzeState::start);
    advance(milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return container.read(services::analyzeProvider) == AnalyzeState::analyzing; }));
    EXPECT_EQ(shownAsset(), "assets/analyzing_loop.json");
    screenshots("analyze_loop");

    // Neither a click on the barrier nor Escape closes it.
    QTest::mouseClick(handle.layer(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(handle.layer(), Qt::Key_Escape);
    engine::testing::drainEvents();
    EXPECT_TRUE(handle.isOpen());
    setState(AnalyzeState::end);
    EXPECT_EQ(shownAsset(), "assets/analyzing_end.json");
    // The dialog does not close itself at the end state; whoever opened it closes it through the
    // handle.
    handle.close();
}

// A step to analyzing that was still waiting when the run ended would bring the loop back after
// the end. Passing 500 ms and then 2000 goes well beyond 970, so such a leftover would show as a
// third state.
TEST_F(AnalysisDialogTest, ARunEndingWithin970MsNeverShowsTheLoop) {
    showPage();
    // Recording begins before the dialog opens, so no change of state can be missed.
    const auto recording = recordStates();
    const auto handle = showRecommendedStyleAnalyze(page.get(), container);
    setState(AnalyzeState::start);
    advance(milliseconds(500));
    setState(AnalyzeState::end);
    advance(milliseconds(2000));
    engine::testing::drainEvents();
    EXPECT_EQ(states, (std::vector<AnalyzeState>{AnalyzeState::start, AnalyzeState::end}));
    EXPECT_EQ(shownAsset(), "assets/analyzing_end.json");
    handle.close();
}

// The end's mark tells success: a run the native side failed ends on the barrier alone.
TEST_F(AnalysisDialogTest, ARunThatFailedEndsWithoutTheMark) {
    showPage();
    const auto handle = showRecommendedStyleAnalyze(page.get(), container);
    setState(AnalyzeState::start);
    EXPECT_EQ(shownAsset(), "assets/analyzing_start.json");
    // The failure is in its provider before the state turns to end, so it is there to be read when
    // the dialog changes its picture.
    container.notifier(services::recommendFailureProvider)->set(RECOMMEND_STYLE_AUDIO_TOO_SHORT);
    setState(AnalyzeState::end);
    EXPECT_EQ(shownAsset(), QString());
    screenshots("analyze_failed");
    handle.close();
}

// Loads each phase's animation and renders one frame, so an asset that is missing or draws nothing
// is found without running an analysis.
TEST_F(AnalysisDialogTest, EveryPhaseDrawsItsAnimation) {
    for (const AnalyzeState state : {AnalyzeState::start, AnalyzeState::analyzing, AnalyzeState::end}) {
        LottieView view(analyzeAnimation(state), QSize(200, 200));
        ASSERT_TRUE(view.isLoaded()) << services::toString(state);
        int drawn = 0;
        const QImage image = view.renderFrame(15);
        // Every fourth pixel each way is looked at, 50 by 50 or 2500 samples for an image of 200
        // by 200. More than 20 must not be fully transparent.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) drawn += qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_GT(drawn, 20) << services::toString(state);
    }
    // An asset that does not exist leaves the view unloaded, which also shows that the check above
    // can fail.
    EXPECT_FALSE(LottieView("assets/none.json", QSize(10, 10)).isLoaded());
}

// Feeds the page through its providers, without an analysis. The catalogue knows S1 to S7; the
// three X ids are unknown to it and must drop out without disturbing the order of the rest.
TEST_F(RecommendPagesTest, TheResultPageListsTheKnownStylesInTheReturnedOrder) {
    catalogueOf(7);
    auto* result = new DesktopRecommendedStyleResultPage(container, page.get());
    result->setGeometry(page->rect());
    showPage();
    EXPECT_EQ(result->countText(), "0 STYLES");
    EXPECT_EQ(result->songLabelText(), "");

    std::vector<::RecommendStyle> returned;
    for (const char* id : {"S7", "X1", "S2", "S5", "X2", "S1", "S6", "X3", "S3", "S4"}) {
        ::RecommendStyle style;
        style.set_styleid(id);
        // All scores are equal, so the expected order can come only from the order of the returned
        // list.
        style.set_score(0.5);
        returned.push_back(style);
    }
    container.notifier(services::harmletedListProvider)->setRecommendedStyleList(returned);
    // The artist is absent, which the label has to replace by words. With so long a title, the
    // check on the label's end shows that the artist part is kept.
    container.notifier(services::desktopRecommendedSongInfoProvider)
        ->set({"A title long enough to be cut at the end of the song box of the header, it goes on and on",
               std::nullopt, "x.wav"});
    engine::testing::drainEvents();
    EXPECT_EQ(result->countText(), "7 STYLES");
    EXPECT_EQ(rowIds(result->list()), (std::vector<std::string>{"S7", "S2", "S5", "S1", "S6", "S3", "S4"}));
    EXPECT_TRUE(result->songLabelText().endsWith(" - Unknown Artist"));

    // A tap on a row opens the card of that style.
    EXPECT_EQ(result->card(), nullptr);
    // Row 1 counts the rows shown, so it is S2, although X1 stood second in the returned list.
    result->list()->tapRow(1);
    engine::testing::drainEvents();
    ASSERT_NE(result->card(), nullptr);
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S2");
    screenshots("recommended_style_result_card");
    // Without a keyboard the card asks for one, and its button opens the connection dialog.
    ASSERT_FALSE(container.read(services::selectedInstrumentProvider));
    click(result->card()->findChild<QWidget*>("contentCard.install"));
    EXPECT_NE(dialog("dialog.connection"), nullptr);
    // The card hangs on this provider, so hiding the details there takes the card away.
    container.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    engine::testing::drainEvents();
    EXPECT_EQ(result->card(), nullptr);
}

// Fixture for the local music pages, over songs written into the standard music folder and read by
// a real tag library. A test fills the folder first and then opens the page, and waits for each
// list, because the library's answers come over the event loop.
class LocalMusicTest : public RecommendPagesTest {
protected:
    LocalMusicTest() : music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) {}
    // The local music pages read the library, which goes before the base fixture's page: they
    // go first.
    ~LocalMusicTest() override {
        qDeleteAll(page->findChildren<RecommendedStyleLocalMusicPage*>(Qt::FindDirectChildrenOnly));
    }

    // Five songs chosen so that each tab counts differently: Ana has three tracks on two albums,
    // Bruno one track, and Lonely has a title only. That makes 2 artists, 3 albums, 5 songs and 3
    // genres, since Jazz and jazz are kept apart.
    void fillFolder() {
        using services::testing::writeTaggedSong;
        // An empty path means that the file could not be written, and then the counts expected
        // later could not hold.
        ASSERT_FALSE(writeTaggedSong(music, "a1.wav", {"Morning", "Ana", "First", "Jazz", Qt::red}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "a2.wav", {"Noon", "Ana", "First", "Jazz", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "a3.wav", {"Evening", "Ana", "Second", "jazz", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "b1.wav", {"Bossa", "Bruno", "Rio", "Latin", Qt::green}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "lonely.wav", {"Lonely", "", "", "", {}}).isEmpty());
    }
    RecommendedStyleLocalMusicPage* open() {
        // The page borrows the fixture's library through a pointer and does not own it.
        auto* local = new RecommendedStyleLocalMusicPage(container, &library, page.get());
        local->setGeometry(page->rect());
        showPage();
        return local;
    }
    void chooseTab(const char* name) { click(find(QStringLiteral("localMusic.tab.") + name)); }
    // Waits for the list page's rows and count.
    bool listed(LocalMusicListPage* list, std::size_t rows) {
        // Rows and count text are both awaited, since one may be there before the other and the
        // tests read the two together.
        return waitUntil([&] {
            return list->list()->rowModel().rows().size() == rows && !list->information()->text().isEmpty();
        });
    }

    QString music;
    services::TagLibMusicLibrary library;
};

TEST_F(LocalMusicTest, TheFourTabsListTheFolderWithTheirCountsAndDetailPages) {
    fillFolder();
    auto* local = open();
    auto* artists = local->navigator(MusicCategory::artists);
    ASSERT_TRUE(listed(artists->listPage(), 2));
    EXPECT_EQ(artists->listPage()->information()->text(), "2 ARTIST");
    EXPECT_EQ(titles(artists->listPage()->list()), (QStringList{"Ana", "Bruno"}));
    // Tracks and albums side by side: 3 tracks on 2 albums.
    EXPECT_EQ(subtitles(artists->listPage()->list()), (QStringList{"32", "11"}));
    ASSERT_TRUE(waitUntil([&] { return local->permitted(); }));
    screenshots("local_music_artists");

    tapRow(artists->listPage()->list(), "Ana");
    ASSERT_NE(artists->detailPage(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return artists->detailPage()->songList() != nullptr; }));
    // Sorted by title and not by file name: Evening is the third file, a3.wav, but comes first.
    EXPECT_EQ(titles(artists->detailPage()->songList()), (QStringList{"Evening", "Morning", "Noon"}));
    screenshots("local_music_artist_detail");
    click(find("localMusic.detail.back"));
    // Going back takes the detail page away, and its absence is what tells that the list is in
    // front again.
    ASSERT_TRUE(waitUntil([&] { return artists->detailPage() == nullptr; }));

    chooseTab("song");
    auto* songs = local->songView();
    ASSERT_TRUE(waitUntil([&] { return songs->songList() && songs->information()->text() == "5 SONGS"; }));
    EXPECT_EQ(titles(songs->songList()), (QStringList{"Bossa", "Evening", "Lonely", "Morning", "Noon"}));
    // Index 2 is Lonely, whose file has no artist. It appears among the songs under this stand-by
    // text but adds no row to the artists.
    EXPECT_EQ(subtitles(songs->songList())[2], "Unknown Artist");
    screenshots("local_music_songs");

    chooseTab("album");
    auto* albums = local->navigator(MusicCategory::albums);
    ASSERT_TRUE(listed(albums->listPage(), 3));
    EXPECT_EQ(albums->listPage()->information()->text(), "3 " + widgets::textsOf(page.get()).text(l10n::Key::albums));
    // The albums stand in the order First, Rio, Second, each with its artist below.
    EXPECT_EQ(subtitles(albums->listPage()->list()), (QStringList{"Ana", "Bruno", "Ana"}));
    tapRow(albums->listPage()->list(), "First");
    ASSERT_TRUE(waitUntil([&] { return albums->detailPage() && albums->detailPage()->songList(); }));
    EXPECT_EQ(titles(albums->detailPage()->songList()), (QStringList{"Morning", "Noon"}));

    chooseTab("genre");
    auto* genres = local->navigator(MusicCategory::genres);
    ASSERT_TRUE(listed(genres->listPage(), 3));
    EXPECT_EQ(genres->listPage()->information()->text(), "3 GENRE");
    screenshots("local_music_genres");
    // The genre's songs match its name exactly: "jazz" is another genre.
    tapRow(genres->listPage()->list(), "Jazz");
    // Waits for loading to end and not merely for the page, as the detail page is there before its
    // songs are.
    ASSERT_TRUE(waitUntil([&] { return genres->detailPage() && !genres->detailPage()->loading(); }));
    EXPECT_EQ(titles(genres->detailPage()->songList()), (QStringList{"Morning", "Noon"}));
}

TEST_F(LocalMusicTest, AnEmptyFolderShowsEmptyLists) {
    // The folder is made and left empty, so this is the case of no songs and not of a missing
    // folder.
    QDir().mkpath(music);
    auto* local = open();
    auto* artists = local->navigator(MusicCategory::artists);
    ASSERT_TRUE(waitUntil([&] { return artists->listPage()->information()->text() == "0 ARTIST"; }));
    EXPECT_TRUE(artists->listPage()->list()->rowModel().rows().empty());
    // Having no music is not an error, so the page shows the zero count and no message.
    EXPECT_EQ(artists->listPage()->message(), "");
    chooseTab("song");
    ASSERT_TRUE(waitUntil([&] { return local->songView()->information()->text() == "0 SONGS"; }));
    // The two kinds of page differ here: the artists keep a list without rows, while the songs
    // have no list at all, so callers must allow for null.
    EXPECT_EQ(local->songView()->songList(), nullptr);
    chooseTab("album");
    auto* albums = local->navigator(MusicCategory::albums);
    ASSERT_TRUE(waitUntil([&] { return albums->listPage()->information()->text() == "0 " + widgets::textsOf(page.get()).text(l10n::Key::albums); }));
    screenshots("local_music_empty");
}

// Runs the recommendation from a tap in the song list, with no main page and no picker.
TEST_F(LocalMusicTest, TappingASongRunsTheRecommendationOnIt) {
    catalogueOf(3);
    QDir().mkpath(music);
    const std::string source = song("tune.wav");
    // The copy has the same bytes as the source for which the recommendation is served.
    // QFile::copy() does not overwrite, so a tune.wav left in the folder would fail here.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(source), music + "/tune.wav"));
    serveRecommendation(source, {"S2", "S3"});
    auto* local = open();
    local->chooseTab(RecommendedStyleLocalMusicPage::song);
    ASSERT_TRUE(waitUntil([&] { return local->songView()->songList() != nullptr; }));
    // The file has no tags, so its title is the file name without the ending.
    tapRow(local->songView()->songList(), "tune");
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return container.read(services::analyzeProvider) == AnalyzeState::end && !tmpWavExists(); }));
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S2", "S3"}));
    advance(services::kHandOverDelay);
    ASSERT_TRUE(waitUntil([&] { return dialog("dialog.recommendedStyleAnalyze") == nullptr; }));
    // The run itself moves the menu on, since no main page is here to do it.
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::recommendedStyleResult);
    EXPECT_EQ(container.read(services::desktopRecommendedSongInfoProvider),
              (services::RecommendedSongInfo{"tune", std::nullopt, "tune.wav"}));
    // Only the temporary WAV of the run is removed; the user's own file has to stay.
    EXPECT_TRUE(QFileInfo::exists(music + "/tune.wav"));
}

}  // namespace
}  // namespace app::desktop
