// The App-start tests of the style recommendation: a song picked or from the music folder,
// analysed against the server's model and database.

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// The compact shell, from its recommendation start page on to the songs of the local-music
// page, the music folder holding one song "tune".
class CompactSongsTest : public AppStartTest {
protected:
    QListView* openSongs(int milliseconds) {
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        EXPECT_TRUE(QDir().mkpath(music));
        QFile song(music + "/tune.wav");
        EXPECT_TRUE(song.open(QIODevice::WriteOnly));
        const std::string wav = app::services::testing::wavOf(milliseconds);
        song.write(wav.data(), static_cast<qint64>(wav.size()));
        song.close();
        openCompactShell();
        if (HasFatalFailure()) return nullptr;
        click("compact.home.recommendedStyle");
        EXPECT_NE(shown("compact.recommendationStart"), nullptr);
        click("compact.recommendationStart.music");
        EXPECT_NE(shown("compact.localMusicPage"), nullptr);
        click("compact.localMusicPage.tab.song");
        auto* songs = shown<QListView>("compact.songList");
        EXPECT_NE(songs, nullptr);
        if (songs == nullptr) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return songs->model()->rowCount() == 1; }, std::chrono::seconds(10)));
        return songs;
    }
};

// Compact recommendation start page and local-music page.
TEST_F(CompactSongsTest, TheCompactRecommendationStartPageOpensTheLocalMusicSongs) {
    auto* songs = openSongs(300);
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->model()->index(0, 0).data().toString(), "tune");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_local_music_songs"));
}

// A song too short for one example is analysed against the content server's model and database
// and gives no styles: the analysis dialog ends without its success mark and the result page
// says why, in both layouts (the desktop's song is a picked file).
TEST_F(CompactSongsTest, ASongTooShortToAnalyseIsSaidSoOnTheResultPage) {
    auto* songs = openSongs(500);
    ASSERT_NE(songs, nullptr);
    expectAFailedAnalysis("compact.recommendationResult.message", [&] {
        QTest::mouseClick(songs->viewport(), Qt::LeftButton, {}, songs->visualRect(songs->model()->index(0, 0)).center());
    });
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_recommendation_too_short"));
}

TEST_F(AppStartTest, ASongTooShortToAnalyseEndsTheDesktopAnalysisWithoutTheSuccessMark) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("short.wav").toStdString();
    QFile song(QString::fromStdString(path));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(QByteArray::fromStdString(services::testing::wavOf(500)));
    song.close();
    app::desktop::setAudioFilePicker(
        [path](QWidget*) -> services::Task<std::optional<std::string>> { co_return path; });
    const auto restore = qScopeGuard([] { app::desktop::setAudioFilePicker(nullptr); });
    storePreferences("en");
    start();
    click("home.recommendedStyle");
    expectAFailedAnalysis("recommendedStyleResult.message", [&] { click("recommendedStyle.audioFiles"); });
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_recommendation_too_short"));
}

}  // namespace
}  // namespace crateloom
