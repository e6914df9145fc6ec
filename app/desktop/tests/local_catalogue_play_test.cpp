// The local catalogue plays and recommends: a song that sounds like one of the ZRD-QT52's
// styles (that style's own preview), converted by the real plug-in and analysed by the real
// native glue with the catalogue's small embedding model against the keyboard's database, ranks
// that style first among the catalogue's; and a preview plays to its end in the App's player.
// The content server serves the generated catalogue in this process.

#include "app/desktop/tests/recommendation_fixture.h"

#include <QAudioDevice>

#include "app/services/contents_downloader.h"
#include "app/services/keyboard_selection.h"
#include "app/services/recommend_style_run.h"

namespace app::desktop {
namespace {

using model::Instruments;
using services::AudioState;

class LocalCataloguePlayTest : public testing::RecommendationTest {
protected:
    LocalCataloguePlayTest() {
        if (!catalogueServer.start()) ADD_FAILURE() << catalogueServer.errorString();
        setSetting("content_api_base_url", catalogueServer.origin());
        setSetting("download_host", catalogueServer.origin());
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{Instruments::qt52, "A100"}, false);
    }

    template <class Meta>
    std::shared_ptr<services::ContentsEntry<Meta>> catalogueEntry(const std::string& id) {
        auto list = container.notifier(services::ContentsKind<Meta>::listProvider());
        if (list->state().empty()) {
            const auto loading = list->fetchContentsList({Instruments::qt52});
            await(loading);
        }
        return list->getData(id);
    }

    services::tools::LocalContentServer catalogueServer{{.fixtures = services::tools::localCatalogue()}};
};

TEST_F(LocalCataloguePlayTest, ASongLikeAStylesPreviewRecommendsThatStyleFirst) {
    const auto gospel = catalogueEntry<model::StyleMetaData>("S105");
    ASSERT_TRUE(gospel);
    QDir().mkpath(songs);
    const std::string song = QDir(songs).filePath("gospel.wav").toStdString();
    const auto downloading = services::FileDownloader().downloadFile(gospel->metadata.previewC, song);
    ASSERT_TRUE(await(downloading));
    const std::string converted = QDir(folders.root()).filePath("converted.wav").toStdString();
    const auto converting = services::Wavforge::convert(song, converted);
    ASSERT_TRUE(await(converting));

    const auto running = services::analyze(container, converted, {"runRecommendStylePC", {}});
    await(running);

    const auto ids = recommendedIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "S105");
    // Every style of the keyboard's catalogue is ranked.
    std::vector<std::string> catalogue;
    for (const auto& style : container.read(services::allStyleListProvider)) catalogue.push_back(style->id());
    std::vector<std::string> ranked = ids;
    std::sort(ranked.begin(), ranked.end());
    std::sort(catalogue.begin(), catalogue.end());
    EXPECT_EQ(ranked, catalogue);
}

// Qt Multimedia's FFmpeg player paces its decoding by the sound device: with one the preview
// ends by itself; where there is none (these machines) the App's player plays it silently for
// its whole length and ends it then. (The recommendation above decodes a whole preview through
// FFmpeg.)
TEST_F(LocalCataloguePlayTest, ASongsPreviewPlaysToItsEnd) {
    const auto song = catalogueEntry<model::SongMetaData>("G3");
    ASSERT_TRUE(song);
    const std::string url = song->metadata.previewDownloadfile;
    auto player = container.notifier(services::justAudioStateProvider);
    std::vector<AudioState> seen;
    const auto subscription = container.listen(services::justAudioStateProvider, [&](AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });

    player->play(song->id(), url);

    ASSERT_TRUE(engine::testing::waitUntil([&] { return !seen.empty() && seen.back() == AudioState::playing; },
                                           std::chrono::seconds(20)));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return container.read(services::playTimeNotifierProvider).count() > 0; },
                                           std::chrono::seconds(10)));
    EXPECT_NEAR(double(container.read(services::playTimeNotifierProvider).count()), 1500.0, 50.0);
    EXPECT_TRUE(engine::testing::waitUntil([&] { return seen.back() == AudioState::paused; }, std::chrono::seconds(20)))
        << services::toString(seen.back());
    EXPECT_EQ(seen.front(), AudioState::loading);
}

}  // namespace
}  // namespace app::desktop
