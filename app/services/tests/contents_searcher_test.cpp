/*
 * Drives the searcher against the local content server and checks both what it returns and which
 * requests it sends. A fetch of all pages asks for page 0 first, learns the last page from it and
 * then gathers the rest, a limited number at a time; a search does the same with its filters as
 * path segments and sorts the records by name. The tests script single pages to be held, to fail
 * or to carry odd bodies, then count requests by path pattern. Scripts have to be in place before
 * the call that they should affect. The helpers that build segments and sort names are tested at
 * the end without a server.
 */
#include "app/services/contents_searcher.h"

#include <gtest/gtest.h>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using model::ContentType;
using model::Instruments;
using testing::messageOf;
using tools::PathBehaviour;
using tools::Calls;

using tools::sampleStyles;

// The sample styles get the ids S0, S1 and so on in catalogue order, so these ids show which pages
// arrived and in what order.
std::vector<std::string> styleIdsOf(const std::vector<model::StyleMetaData>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record.productid);
    return ids;
}

std::vector<std::string> productNamesOf(const std::vector<model::ContentsMetaData>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) {
        // Search results are variants over the kinds of content; the visitor reads the name that
        // each alternative carries.
        names.push_back(std::visit([](const auto& r) { return r.productname; }, record));
    }
    return names;
}

class ContentsSearcherTest : public testing::ContentServerTest {
protected:
    ContentsSearcher searcher;
    // The first star stands for the models segment, the second for the page number, so page 0 is
    // counted too.
    const std::string anyPage = "/listall/style/*/*";
};

TEST_F(ContentsSearcherTest, LastPageZeroSendsOneRequest) {
    server.setCatalogue("style", sampleStyles({"A", "B"}));
    const auto records = await(searcher.fetchStyleListAllPages({}));
    EXPECT_EQ(styleIdsOf(records), (std::vector<std::string>{"S0", "S1"}));
    EXPECT_EQ(server.requestCount(anyPage), 1u);
}

// Page 1 is answered last, page 2 fails: the records of pages 0, 1 and 3, in page order.
TEST_F(ContentsSearcherTest, GathersPagesInPageOrderWhateverOrderTheyCome) {
    server.setCatalogue("style", sampleStyles({"A", "B", "C", "D"}));
    server.setPageSize(1);
    server.script("/listall/style/*/1", PathBehaviour::heldUntilReleased());
    server.script("/listall/style/*/2", PathBehaviour::answering(500));

    const auto task = searcher.fetchStyleListAllPages({});
    // Page 1 is released only once page 3 has been answered, which makes it certain that the pages
    // arrive out of order.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return server.answeredCount("/listall/style/*/3") == 1; }));
    server.release("/listall/style/*/1");

    EXPECT_EQ(styleIdsOf(await(task)), (std::vector<std::string>{"S0", "S1", "S3"}));
    // Four pages, four requests: the failed page 2 is not asked for again.
    EXPECT_EQ(server.requestCount(anyPage), 4u);
}

TEST_F(ContentsSearcherTest, PageZeroFailingGivesNothingAndNoFurtherRequest) {
    // With one record per page the catalogue has further pages, so a single request shows that the
    // searcher stopped and not that there was nothing left.
    server.setPageSize(1);
    server.script("/listall/style/*/0", PathBehaviour::answering(503));
    EXPECT_TRUE(await(searcher.fetchStyleListAllPages({})).empty());
    EXPECT_EQ(server.requestCount(anyPage), 1u);
}

TEST_F(ContentsSearcherTest, ANegativeLastPageCountsAsZero) {
    // The body is written by hand to give a last page of -3 along with one valid record, which
    // must still be returned.
    auto page = nlohmann::json{{"item_total", 1}, {"num_per_page", 1}, {"last_page", -3},
                               {"current_page", 0}, {"results", sampleStyles({"A"})}};
    server.script("/listall/style/*/0", PathBehaviour::withBody(page.dump()));
    EXPECT_EQ(styleIdsOf(await(searcher.fetchStyleListAllPages({}))),
              std::vector<std::string>{"S0"});
    EXPECT_EQ(server.requestCount(anyPage), 1u);
}

TEST_F(ContentsSearcherTest, AtMostSixPagesAreInFlight) {
    std::vector<std::string> names(10, "x");
    server.setCatalogue("style", sampleStyles(names));
    server.setPageSize(1);
    // Page 0 gets the default behaviour and is answered at once. If it were held like the others,
    // the number of pages would stay unknown and no further request would follow.
    server.script("/listall/style/*/0", PathBehaviour{}, Calls::Every);
    server.script(anyPage, PathBehaviour::heldUntilReleased(), Calls::Every);

    const auto task = searcher.fetchStyleListAllPages({});
    // Page 0 and then a full set of held pages. Ten pages exist, so more requests would come here
    // if there were no limit.
    ASSERT_TRUE(waitForRequests(anyPage, 1 + kMaxPagesInFlight));
    EXPECT_EQ(server.maxRequestsInFlight(), kMaxPagesInFlight);
    // The scripts go before the release: the pages still waiting for a slot are requested after it
    // and would otherwise be held with nobody to release them.
    server.clearScripts();
    server.release(anyPage);

    EXPECT_EQ(styleIdsOf(await(task)), (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4", "S5",
                                                            "S6", "S7", "S8", "S9"}));
    // The peak is read again at the end, as the remaining pages were sent while slots became free.
    EXPECT_EQ(server.maxRequestsInFlight(), kMaxPagesInFlight);
}

TEST_F(ContentsSearcherTest, APageIsSentForTheKeyboardsAsGiven) {
    await(searcher.fetchMultiPadListPage({Instruments::qt32, Instruments::corvane2}, 4));
    // The bar between the models is percent-encoded as %7C. The QT32 stays itself here, whereas
    // search() asks for the QT52 in its place.
    EXPECT_EQ(server.requests().at(0).path, "/listall/multipad/ZRD-QT32%7CCorvane2/4");
}

TEST_F(ContentsSearcherTest, AFailedRequestGivesNothing) {
    EXPECT_FALSE(await(searcher.fetchVoiceInfo("unknown")).has_value());
    server.script("/notification/titlelist", PathBehaviour::malformed());
    EXPECT_FALSE(await(searcher.fetchArticleTitleList()).has_value());
    // A last request that succeeds shows that the two failures leave the searcher usable.
    EXPECT_TRUE(await(searcher.fetchArticleDetail("12")).has_value());
}

struct SearchPathCase {
    const char* name;
    std::string keyword;
    std::vector<Instruments> models;
    ContentType type;
    SearchFilters filters;
    std::string path;
};

class SearchPathTest : public ContentsSearcherTest,
                       public ::testing::WithParamInterface<SearchPathCase> {};

TEST_P(SearchPathTest, SendsThePreparedSegments) {
    const auto& c = GetParam();
    await(searcher.search(c.keyword, c.models, c.type, c.filters));
    // Stops the test before front() is called on an empty list, which would be undefined
    // behaviour.
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().path, c.path);
}

// The segments are type, models, areas, categories, types, tags, subcategories, tempo, beats,
// keyword and page, with a star for an empty one. The QT32 is searched as the QT52 and the pair
// gives one model only. The slash in the beat "4/4" is sent as %2F, so it does not split the
// segment.
INSTANTIATE_TEST_SUITE_P(
    Searches, SearchPathTest,
    ::testing::Values(
        SearchPathCase{"Nothing", "", {}, ContentType::style, {}, "/v2/search/style/*/*/*/*/*/*/*/*/*/0"},
        SearchPathCase{"Qt32SearchedAsQt52", "", {Instruments::qt32}, ContentType::voice, {},
                       "/v2/search/voice/ZRD-QT52/*/*/*/*/*/*/*/*/0"},
        SearchPathCase{"Qt32AndQt52Once", " ", {Instruments::qt52, Instruments::qt32, Instruments::corvane2},
                       ContentType::song, {}, "/v2/search/song/ZRD-QT52%7CCorvane2/*/*/*/*/*/*/*/*/0"},
        SearchPathCase{"KeywordNormalised", "  big band  swing ", {}, ContentType::multipad, {},
                       "/v2/search/multipad/*/*/*/*/*/*/*/*/big%7Cband%7Cswing/0"},
        SearchPathCase{"EveryFilter", "jazz", {Instruments::corvane2}, ContentType::style,
                       {.areas = {"JP", "US"}, .beats = {"4/4"}, .categories = {"Latin"},
                        .subCategories = {"Sub"}, .tags = {"a", "b"}, .types = {"Pro"}, .tempo = "60-120"},
                       "/v2/search/style/Corvane2/JP%7CUS/Latin/Pro/a%7Cb/Sub/60-120/4%2F4/jazz/0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ContentsSearcherTest, SearchGathersEveryPageAndSortsByName) {
    server.setCatalogue("style", sampleStyles({"apple", "Zebra", "Bass", "Bassoon"}));
    server.setPageSize(1);
    // Each record comes on its own page, so the order can only be right if sorting happens after
    // all pages are gathered. Upper case sorts before lower case, and "Bass" before the longer
    // "Bassoon".
    const auto records = await(searcher.search("", {}, ContentType::style));
    EXPECT_EQ(productNamesOf(records),
              (std::vector<std::string>{"Bass", "Bassoon", "Zebra", "apple"}));
    EXPECT_EQ(server.requestCount("/v2/search/style/*"), 4u);
}

TEST_F(ContentsSearcherTest, TheServerAppliesTheFilters) {
    const auto records =
        await(searcher.search("s", {Instruments::qt32}, ContentType::style,
                              {.areas = {"Brazil", "USA"}, .beats = {}, .categories = {},
                               .subCategories = {}, .tags = {}, .types = {}, .tempo = "90-150"}));
    // Big Band Swing is at 160, Samba Street at 100; Bossa Breeze is for the Corvane2 alone.
    EXPECT_EQ(productNamesOf(records), std::vector<std::string>{"Samba Street"});
}

TEST_F(ContentsSearcherTest, SearchForPacksFailsWithoutARequest) {
    // The failure arrives through the returned task: an exception thrown by the call itself would
    // end the test before awaitError could take it.
    const auto error = awaitError(searcher.search("x", {}, ContentType::pack));
    EXPECT_THROW(std::rethrow_exception(error), std::invalid_argument);
    EXPECT_EQ(messageOf(error), "invalid type");
    EXPECT_EQ(server.requests().size(), 0u);
}

struct KeywordCase {
    std::string text;
    std::string keyword;
};

class NormalizeKeywordTest : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(NormalizeKeywordTest, MakesOneSegmentOfTheSearchText) {
    EXPECT_EQ(normalizeKeyword(GetParam().text), GetParam().keyword);
}

// Runs of separators become one bar, and the no-break and ideographic spaces separate words as
// well. Spaces and bars at the ends vanish, but a tab there leaves a bar: "\tjazz" gives "|jazz".
// Text without any word gives the star, and ".." passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizeKeywordTest,
    ::testing::Values(KeywordCase{"  big band  swing ", "big|band|swing"},
                      KeywordCase{"jazz | latin", "jazz|latin"}, KeywordCase{" | ", "*"},
                      KeywordCase{"", "*"}, KeywordCase{"\tjazz", "|jazz"},
                      KeywordCase{"jazz\t", "jazz|"}, KeywordCase{"a||b", "a|b"},
                      KeywordCase{"|a|", "a"}, KeywordCase{"a\n\t b", "a|b"},
                      KeywordCase{"東京\u3000ジャズ", "東京|ジャズ"}, KeywordCase{"a\u00a0b", "a|b"},
                      KeywordCase{"..", ".."}));

TEST(SortByProductNameTest, ComparesUtf16CodeUnits) {
    auto named = [](std::string name) {
        model::SongMetaData song;
        song.productname = std::move(name);
        return model::ContentsMetaData(song);
    };
    // U+FF21 (FULLWIDTH A) is one unit above every surrogate; U+1F3B5 (a note) is two surrogates.
    std::vector<model::ContentsMetaData> records = {named("\uFF21"), named("\U0001F3B5"),
                                                    named("apple"), named("Zebra"), named("Bass")};
    // Sorts in place. The ASCII names come first; the note begins with the unit 0xD83C and so
    // precedes 0xFF21, although its code point is the higher one.
    sortByProductName(records);
    EXPECT_EQ(productNamesOf(records),
              (std::vector<std::string>{"Bass", "Zebra", "apple", "\U0001F3B5", "\uFF21"}));
}

TEST(QueryStrTest, JoinsValuesOrGivesAStar) {
    EXPECT_EQ(queryStr({}), "*");
    EXPECT_EQ(queryStr({"a"}), "a");
    EXPECT_EQ(queryStr({"a", "b c", "d"}), "a|b c|d");
    EXPECT_EQ(modelSegment({}), "*");
    // The models keep the order given and the QT32 is not replaced; the bar is still plain here
    // and is encoded only in the request path.
    EXPECT_EQ(modelSegment({Instruments::corvane2, Instruments::qt32}), "Corvane2|ZRD-QT32");
}

}  // namespace
}  // namespace app::services
