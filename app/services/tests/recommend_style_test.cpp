// The recommendation's downloads against the local content server, and the recommended list.

#include "app/services/recommend_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/services/catalogue_services.h"
#include "app/services/contents_downloader.h"
#include "app/services/root_state.h"
#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using model::Instruments;
using tools::PathBehaviour;

// Fixture for the recommendation tests. Its constructor points the download host setting at the
// local content server before a test body runs, so the downloaders that model() and database()
// make later send their requests there.
class RecommendStyleTest : public testing::ContentServerTest {
protected:
    RecommendStyleTest() { setSetting("download_host", server.origin()); }

    static std::string cached(const std::string& name) {
        return *FileDownloader::getCachePath() + "/" + name;
    }
    // Writes text, then sets the file to exactly length bytes; the default of -1 keeps the text's
    // own size. A failed ASSERT_TRUE leaves only this helper, not the test that called it, and
    // compiles only because the helper returns void.
    static void writeFile(const std::string& path, const std::string& text,
                          std::int64_t length = -1) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        if (length >= 0) {
            ASSERT_TRUE(file.resize(length));  // sparse: no disk used
        }
    }
    static std::string contents(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<none>";
    }
    // The downloader is a local, so the task is awaited here, before it goes out of scope. The
    // result is the path of the model file, or an empty string when there is none to give.
    std::string model() {
        RecommendStyleDownloader downloader;
        auto task = downloader.downloadModel();
        return await(task);
    }
    std::string database(std::optional<Instruments> instrument) {
        RecommendStyleDownloader downloader;
        auto task = downloader.downloadDatabase(instrument);
        return await(task);
    }
    // Every entry gets the same score, 0.5, so the order the list tests expect can't come from the
    // scores.
    static RecommendStyle recommended(const std::string& id) {
        RecommendStyle style;
        style.set_styleid(id);
        style.set_score(0.5);
        return style;
    }
};

TEST_F(RecommendStyleTest, ACachedModelOfTheExactLengthIsUsedWithoutARequest) {
    const std::string path = cached(RecommendStyleDownloader::kModelFileName);
    // One "x" stretched to kModelLength is no real model: the length alone makes the cached file
    // count as complete.
    writeFile(path, "x", RecommendStyleDownloader::kModelLength);
    EXPECT_EQ(model(), path);
    EXPECT_EQ(server.requestCount("/harmlet/*"), 0u);
}

TEST_F(RecommendStyleTest, AModelOneByteShortIsFetchedAgain) {
    const std::string path = cached(RecommendStyleDownloader::kModelFileName);
    writeFile(path, "x", RecommendStyleDownloader::kModelLength - 1);
    EXPECT_EQ(model(), path);
    EXPECT_NE(contents(path).size(), 1u);
    EXPECT_EQ(server.requestCount("/harmlet/20240508_vggish.onnx"), 1u);
    // The key goes to the download host.
    EXPECT_EQ(server.requests().back().header("x-api-key"), std::optional<std::string>(kApiKey));
}

TEST_F(RecommendStyleTest, AModelOneByteShortWithTheServerDownGivesNothing) {
    const std::string path = cached(RecommendStyleDownloader::kModelFileName);
    writeFile(path, "x", RecommendStyleDownloader::kModelLength - 1);
    // Stopped before the download is asked for, so the request can't be answered and the short
    // file is all there is. It is not handed out in place of a model: the result is empty.
    server.stop();
    EXPECT_EQ(model(), "");
    // The short file is left as it was.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(),
              RecommendStyleDownloader::kModelLength - 1);
}

TEST_F(RecommendStyleTest, TheDatabaseOfTheKeyboardOrCorvane2) {
    struct Case {
        std::optional<Instruments> instrument;
        const char* file;
    };
    // No instrument selects the corvane2 database; qt32 and qt52 each select their own. Each file
    // has its own path on the server, so its count is 1 in its own round whatever came before.
    for (const Case& c : {Case{std::nullopt, "style_embeddings_corvane2.jsonl"},
                          Case{Instruments::qt32, "style_embeddings_zrd-qt32.jsonl"},
                          Case{Instruments::qt52, "style_embeddings_zrd-qt52.jsonl"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(database(c.instrument), cached(c.file));
        EXPECT_EQ(server.requestCount(std::string("/harmlet/") + c.file), 1u);
        EXPECT_FALSE(contents(cached(c.file)).empty());
    }
}

TEST_F(RecommendStyleTest, AFailedDatabaseDownloadKeepsAndGivesTheEarlierCopy) {
    const std::string path = cached("style_embeddings_corvane2.jsonl");
    const std::string target = "/harmlet/style_embeddings_corvane2.jsonl";
    // A 203 is in the success range and still counts as a failed download. The answer broken off
    // after 10 bytes shows that a partial body doesn't replace the earlier copy.
    for (const PathBehaviour& failure :
         {PathBehaviour::answering(404), PathBehaviour::answering(203),
          PathBehaviour::brokenOffAfter(10)}) {
        // Written anew in each round, so each failure meets the same intact copy.
        writeFile(path, "earlier\n");
        server.script(target, failure);
        EXPECT_EQ(database(std::nullopt), path);
        EXPECT_EQ(contents(path), "earlier\n");
    }
    // Without an earlier copy there is nothing.
    QFile::remove(QString::fromStdString(path));
    server.script(target, PathBehaviour::answering(404));
    EXPECT_EQ(database(std::nullopt), "");
}

TEST_F(RecommendStyleTest, RecommendedStylesFollowTheRecommendationAndTheCatalogue) {
    CatalogueServices catalogue;
    const auto subscriptions = catalogue.listenCatalogueLists(container);
    const auto list = container.notifier(harmletedListProvider);
    // Made while the catalogue was not there (the server away at the start): nothing to show yet,
    // and the styles once the catalogue comes.
    list->setRecommendedStyleList({recommended("S103"), recommended("NOPE"), recommended("S100")});
    EXPECT_TRUE(list->state().empty());
    // The recommendation isn't set again after this fetch: the list has to rebuild itself from the
    // one it was given earlier.
    await(container.notifier(allStyleListProvider)
              ->fetchContentsList(RootState::kModelsWithoutKeyboard));
    std::vector<std::string> ids;
    for (const auto& entry : list->state()) ids.push_back(entry->id());
    // "NOPE" is not in the catalogue and drops out; the other two keep the recommendation's order,
    // S103 before S100.
    EXPECT_EQ(ids, (std::vector<std::string>{"S103", "S100"}));

    // The same recommendation again, now with the catalogue already there: the result is equal,
    // and the entries replace the earlier ones instead of adding to them.
    list->setRecommendedStyleList({recommended("S103"), recommended("NOPE"), recommended("S100")});
    ids.clear();
    for (const auto& entry : list->state()) ids.push_back(entry->id());
    EXPECT_EQ(ids, (std::vector<std::string>{"S103", "S100"}));

    // A change of the catalogue's marks reaches the recommended entries.
    container.notifier(allStyleListProvider)->markFavorite("S100", true);
    // Must hold before the next line indexes the list: S100 is the second entry, at index 1.
    ASSERT_EQ(list->state().size(), 2u);
    EXPECT_TRUE(list->state()[1]->isFavorite);

    // An empty recommendation empties the list although the catalogue is still loaded.
    list->setRecommendedStyleList({});
    EXPECT_TRUE(list->state().empty());
}

TEST_F(RecommendStyleTest, TheAppBarIsShownAtFirstAndFollowsTheCalls) {
    const auto bar = container.notifier(appBarVisibleProvider);
    EXPECT_TRUE(bar->state());
    bar->hideAppBar();
    // Read through the container rather than the notifier, so the check covers the value that the
    // provider's readers get.
    EXPECT_FALSE(container.read(appBarVisibleProvider));
    bar->showAppBar();
    EXPECT_TRUE(container.read(appBarVisibleProvider));
}

}  // namespace
}  // namespace app::services
