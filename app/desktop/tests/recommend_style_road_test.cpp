// The recommendation road as view-model code in virtual time: a picked file or a library song,
// converted by the real plug-in, analysed by the real native glue on the small test model against
// a database the local content server serves, and handed over to the result page 1800 ms after
// the run. The dialogs are scripted hooks here; the pages' own tests drive the widgets.

#include "app/desktop/tests/recommendation_fixture.h"

#include <unistd.h>

#include "app/services/contents_downloader.h"
#include "app/services/keyboard_selection.h"
#include "app/services/music_library.h"

namespace app::desktop {
namespace {

using services::AnalyzeState;
using services::Task;
using std::chrono::milliseconds;
using widgets::DrovikAppMenu;

// The road's hooks, recording what it shows.
struct ScriptedUi {
    std::optional<std::string> nextPick;
    bool alive = true;
    int pickerOpened = 0;
    int progressRuns = 0;
    int decodeAlerts = 0;
    int dialogsOpened = 0;
    int dialogsClosed = 0;

    RecommendationUi ui() {
        RecommendationUi ui;
        ui.alive = [this] { return alive; };
        ui.pickFile = [this]() -> Task<std::optional<std::string>> {
            ++pickerOpened;
            co_return nextPick;
        };
        ui.underProgress = [this](std::function<Task<ConvertedSong>()> work) -> Task<ConvertedSong> {
            ++progressRuns;
            auto running = work();
            co_return co_await running;
        };
        ui.showDecodeError = [this] { ++decodeAlerts; };
        ui.openAnalysisDialog = [this]() -> std::function<void()> {
            ++dialogsOpened;
            return [this] { ++dialogsClosed; };
        };
        return ui;
    }
};

class RecommendStyleRoadTest : public testing::RecommendationTest {
protected:
    std::shared_ptr<RecommendationRoad> makeRoad(services::MusicLibrary* library = nullptr) {
        return RecommendationRoad::make(container, scripted.ui(), library);
    }
    // Runs the pick to its end (the downloads and the native call run in real time). A cached
    // model has the real model's length, whose load alone can take many seconds on a loaded
    // machine: the wait only guards against a hang.
    void pick(RecommendationRoad& road, const std::string& path) {
        scripted.nextPick = path;
        const auto picking = road.tapAudioFiles();
        EXPECT_TRUE(engine::testing::waitUntil([&] { return picking.isDone(); }, std::chrono::seconds(90)))
            << "the pick did not end";
        picking.result();
    }
    std::vector<nlohmann::json> eventsNamed(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : recordedEvents()) {
            if (event["name"] == name) found.push_back(event);
        }
        return found;
    }

    ScriptedUi scripted;
};

TEST_F(RecommendStyleRoadTest, APickedFileIsConvertedAnalysedAndHandedOverInRankOrder) {
    catalogueOf(5);
    ASSERT_EQ(container.read(services::allStyleListProvider).size(), 5u);
    const std::string path = song("Song One.wav", {"Morning", "Ana", "", "", {}});
    serveRecommendation(path, {"S3", "S1", "S5", "S2"});
    const auto road = makeRoad();
    const auto recording = recordStates();

    pick(*road, path);

    // The run has ended: the list in rank order, "tmp.wav" gone, the dialog still open.
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S3", "S1", "S5", "S2"}));
    EXPECT_FALSE(tmpWavExists());
    EXPECT_EQ(states, (std::vector<AnalyzeState>{AnalyzeState::start, AnalyzeState::end}));
    EXPECT_EQ(scripted.progressRuns, 1);
    EXPECT_EQ(scripted.dialogsOpened, 1);
    EXPECT_EQ(scripted.dialogsClosed, 0);
    EXPECT_FALSE(road->busy());
    EXPECT_EQ(server.requestCount("/harmlet/style_embeddings_corvane2.jsonl"), 1u);

    // The hand-over waits 1800 ms after the run.
    advance(milliseconds(1799));
    engine::testing::drainEvents();
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::home);
    advance(milliseconds(1));
    await(*road->handOver());
    EXPECT_EQ(scripted.dialogsClosed, 1);
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::recommendedStyleResult);
    EXPECT_EQ(container.read(services::desktopRecommendedSongInfoProvider),
              (services::RecommendedSongInfo{"Morning", "Ana", "Song One.wav"}));

    // The event keeps its name but none of the user's paths, titles or file names.
    const auto events = eventsNamed("runRecommendStylePC");
    ASSERT_EQ(events.size(), 1u);
    for (const char* personal : {"srcPath", "songTitle", "songFileName", "databasePath", "modelPath"}) {
        EXPECT_FALSE(events[0]["parameters"].contains(personal)) << personal;
    }
}

TEST_F(RecommendStyleRoadTest, AFileTheConverterCannotReadShowsTheDecodeAlertAndRunsNothing) {
    QDir().mkpath(songs);
    const std::string path = QDir(songs).filePath("broken.MP3").toStdString();
    std::ofstream(path) << "not audio";
    const auto road = makeRoad();
    const auto recording = recordStates();

    pick(*road, path);

    EXPECT_EQ(scripted.decodeAlerts, 1);
    EXPECT_EQ(scripted.dialogsOpened, 0);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(eventsNamed("runRecommendStylePC").empty());
    EXPECT_TRUE(eventsNamed("runRecommendStyle").empty());
    EXPECT_EQ(server.requestCount("/harmlet/*"), 0u);
    EXPECT_FALSE(tmpWavExists());
    EXPECT_FALSE(road->handOver());
}

TEST_F(RecommendStyleRoadTest, ACancelledPickOrAGonePageDoesNothing) {
    const auto road = makeRoad();
    scripted.nextPick.reset();
    await(road->tapAudioFiles());
    pick(*road, "");
    scripted.alive = false;
    pick(*road, song("a.wav"));
    EXPECT_EQ(scripted.pickerOpened, 3);
    EXPECT_EQ(scripted.progressRuns, 0);
    EXPECT_EQ(scripted.decodeAlerts + scripted.dialogsOpened, 0);
    EXPECT_FALSE(road->busy());
}

TEST_F(RecommendStyleRoadTest, TwoQuickTapsStartOnePick) {
    catalogueOf(2);
    const std::string path = song("b.wav");
    serveRecommendation(path, {"S1"});
    const auto road = makeRoad();
    scripted.nextPick = path;
    const auto first = road->tapAudioFiles();
    const auto second = road->tapAudioFiles();
    EXPECT_TRUE(road->busy());
    await(first);
    await(second);
    EXPECT_EQ(scripted.pickerOpened, 1);
    EXPECT_EQ(scripted.dialogsOpened, 1);
}

// A song without a track name is analysed with an empty title; its label is the file's name.
TEST_F(RecommendStyleRoadTest, ASongWithoutTagsHandsOverItsFileName) {
    catalogueOf(2);
    const std::string path = song("untitled take.wav");
    serveRecommendation(path, {"S2"});
    const auto road = makeRoad();
    pick(*road, path);
    advance(services::kHandOverDelay);
    await(*road->handOver());
    const auto info = container.read(services::desktopRecommendedSongInfoProvider);
    EXPECT_EQ(info, (services::RecommendedSongInfo{std::nullopt, std::nullopt, "untitled take.wav"}));
    EXPECT_EQ(services::songLabel(info), "untitled take.wav");
}

TEST_F(RecommendStyleRoadTest, TheSelectedKeyboardsDatabaseIsFetched) {
    catalogueOf(3);
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "SN1"}, false);
    const std::string path = song("c.wav");
    serveRecommendation(path, {"S2", "S3"}, "style_embeddings_zrd-qt52.jsonl");
    const auto road = makeRoad();
    pick(*road, path);
    EXPECT_EQ(server.requestCount("/harmlet/style_embeddings_zrd-qt52.jsonl"), 1u);
    EXPECT_EQ(server.requestCount("/harmlet/style_embeddings_corvane2.jsonl"), 0u);
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S2", "S3"}));
}

TEST_F(RecommendStyleRoadTest, ServerDownOnTheFirstRunGivesAnEmptyResult) {
    catalogueOf(3);
    container.notifier(services::harmletedListProvider)->update(container.read(services::allStyleListProvider));
    const std::string path = song("d.wav");
    server.stop();
    const auto road = makeRoad();
    const auto recording = recordStates();
    pick(*road, path);
    // Both paths were empty: the glue was not asked, the list is empty, the run still ends.
    EXPECT_TRUE(recommendedIds().empty());
    EXPECT_EQ(states, (std::vector<AnalyzeState>{AnalyzeState::start, AnalyzeState::end}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(*services::FileDownloader::getCachePath() +
                                                          "/style_embeddings_corvane2.jsonl")));
    EXPECT_FALSE(tmpWavExists());
    advance(services::kHandOverDelay);
    await(*road->handOver());
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::recommendedStyleResult);
}

// The cached model is used only at its exact length: the test model, padded with a field the
// runtime skips, stands in for it.
TEST_F(RecommendStyleRoadTest, ServerDownWithACachedModelAndDatabaseGivesANormalResult) {
    catalogueOf(4);
    const std::string path = song("e.wav");
    const std::string cache = *services::FileDownloader::getCachePath();
    QDir().mkpath(QString::fromStdString(cache));
    {
        std::string model = testing::readBytes(testing::kTestModel);
        const std::uint64_t rest = services::RecommendStyleDownloader::kModelLength - model.size() - 2 - 5;
        model += "\xC2\x3E";  // field 1000, length-delimited
        for (std::uint64_t value = rest, i = 0; i < 5; ++i, value >>= 7) {
            model.push_back(static_cast<char>((value & 0x7F) | (i < 4 ? 0x80 : 0)));
        }
        std::ofstream(cache + "/20240508_vggish.onnx", std::ios::binary) << model;
        ASSERT_EQ(::truncate((cache + "/20240508_vggish.onnx").c_str(), services::RecommendStyleDownloader::kModelLength), 0);
    }
    std::ofstream(cache + "/style_embeddings_corvane2.jsonl", std::ios::binary) << databaseFor(path, {"S4", "S2"});
    server.stop();
    const auto road = makeRoad();
    pick(*road, path);
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S4", "S2"}));
}

TEST_F(RecommendStyleRoadTest, ALibrarySongIsConvertedAndHandedOverWithItsLibraryLabel) {
    catalogueOf(3);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const std::string path = song("f.wav");
    QDir().mkpath(music);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), music + "/Lonely.wav"));
    serveRecommendation(path, {"S3", "S2"});
    services::TagLibMusicLibrary library;
    const auto songs = await(library.querySongs());
    ASSERT_EQ(songs.size(), 1u);
    const auto road = makeRoad(&library);

    await(road->tapSong(songs[0]));
    EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S3", "S2"}));
    EXPECT_FALSE(tmpWavExists());
    // The library's own file is the source: it stays where it is.
    EXPECT_TRUE(QFileInfo::exists(music + "/Lonely.wav"));
    EXPECT_EQ(eventsNamed("runRecommendStyleSongListTablet").size(), 1u);
    advance(services::kHandOverDelay);
    await(*road->handOver());
    const auto info = container.read(services::desktopRecommendedSongInfoProvider);
    EXPECT_EQ(info, (services::RecommendedSongInfo{"Lonely", std::nullopt, "Lonely.wav"}));
    EXPECT_EQ(services::songLabel(info), "Lonely - Unknown Artist");

    // A song the resolver cannot find shows the decode alert; one without an address ends quietly.
    services::MusicSong gone = songs[0];
    gone.uri = QUrl::fromLocalFile(music + "/gone.wav").toString().toStdString();
    await(road->tapSong(gone));
    EXPECT_EQ(scripted.decodeAlerts, 1);
    services::MusicSong nowhere = songs[0];
    nowhere.uri.reset();
    await(road->tapSong(nowhere));
    EXPECT_EQ(scripted.decodeAlerts, 1);
    EXPECT_EQ(scripted.dialogsOpened, 1);
}

// An error after the dialog opened (here: no native side to ask) closes that dialog, ends the
// pick and still deletes "tmp.wav".
TEST_F(RecommendStyleRoadTest, AnErrorDuringTheRunClosesTheDialogAndDeletesTheWav) {
    catalogueOf(2);
    const std::string path = song("g.wav");
    serveRecommendation(path, {"S1"});
    services::setController(nullptr);
    const auto road = makeRoad();
    pick(*road, path);
    EXPECT_EQ(scripted.dialogsOpened, 1);
    EXPECT_EQ(scripted.dialogsClosed, 1);
    EXPECT_FALSE(road->busy());
    EXPECT_FALSE(road->handOver());
    EXPECT_FALSE(tmpWavExists());
}

TEST(SongLabel, TitleAndArtistOrTheFileName) {
    struct Case {
        services::RecommendedSongInfo info;
        const char* label;
    };
    const Case cases[] = {
        {{"Morning", "Ana", "a.mp3"}, "Morning - Ana"},
        {{"Morning", std::nullopt, "a.mp3"}, "Morning - Unknown Artist"},
        {{std::nullopt, "Ana", "a.mp3"}, "a.mp3"},
        {{"", "Ana", "take 1.M4A"}, "take 1.M4A"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(services::songLabel(c.info), c.label);
    EXPECT_EQ(services::toString(AnalyzeState::analyzing), "AnalyzeState.analyzing");
}

}  // namespace
}  // namespace app::desktop
