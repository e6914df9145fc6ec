/*
 * Exercises the content API client against a local HTTP server, from the path it requests to the
 * record or error it delivers. A SearchCore operation returns a task; the tests await it, then
 * compare either the request the server noted or the decoded answer. Server scripts replace the
 * answer for one path to bring about bad statuses, bad bodies and stalls. Errors are read from the
 * failed task through awaitError, and a null error means that the task succeeded.
 */
#include "app/services/search_core.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using testing::httpErrorOf;
using testing::messageOf;
using tools::PathBehaviour;
using ErrorKind = HttpError::Kind;

class SearchCoreTest : public testing::ContentServerTest {
protected:
    // Under this rule other success codes count as failures too, which the reply cases for 203 and
    // 204 rely on.
    SearchCore core() const { return SearchCore::forContentApi(StatusRule::exactly200); }
};

struct PathCase {
    const char* name;
    // Starts one operation; its outcome does not matter here.
    std::function<Task<bool>(const SearchCore&)> operation;
    std::string path;  // as the server receives it
};

// Reduces operations with different record types to one result type, so that a single table can
// hold them all. Failures become false, because a path case cares only about the request, not
// about whether the server knows the item. The task is taken by value and so lives in the
// coroutine's frame across the await.
template <class T>
Task<bool> ended(Task<std::optional<T>> operation) {
    try {
        const auto answer = co_await operation;
        co_return answer.has_value();
    } catch (const std::exception&) {
        co_return false;
    }
}

class RequestPathTest : public SearchCoreTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RequestPathTest, SendsTheSegmentsEncoded) {
    // The temporary core lives until the end of this statement, so the operation can refer to it
    // during the whole await.
    await(GetParam().operation(core()));
    // Asserted before front() is used, since an operation refused before sending would leave the
    // list empty.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().path, GetParam().path);
    EXPECT_EQ(server.requests().front().method, "GET");
}

// Each argument must stay one path segment, so characters with a meaning in a URL are
// percent-encoded: a slash becomes %2F, a bar %7C, a space %20, and # and ?, which would otherwise
// begin a fragment or a query, become %23 and %3F. The star passes as it is.
INSTANTIATE_TEST_SUITE_P(
    Operations, RequestPathTest,
    ::testing::Values(
        PathCase{"ListPageOfAnyModel",
                 [](const SearchCore& c) { return ended(c.fetchStyleListPage("*", "0")); },
                 "/listall/style/*/0"},
        PathCase{"ListPageOfTwoModels",
                 [](const SearchCore& c) {
                     return ended(c.fetchVoiceListPage("ZRD-QT52|Corvane2", "3"));
                 },
                 "/listall/voice/ZRD-QT52%7CCorvane2/3"},
        PathCase{"SearchWithoutFiltersOrKeyword",
                 [](const SearchCore& c) {
                     // Eight filter segments come first, then the keyword, then the page. Filters
                     // left unset are sent as a star, so the path keeps its number of segments:
                     // here Corvane2 is followed by seven stars for filters and one for the
                     // keyword.
                     return ended(c.searchStyle("*", {.models = "Corvane2"}, "0"));
                 },
                 "/v2/search/style/Corvane2/*/*/*/*/*/*/*/*/0"},
        PathCase{"SearchWithEverySegment",
                 [](const SearchCore& c) {
                     // The filters are given in the order of the path. The slash in "4/4" and the
                     // one in the keyword must not split their segments.
                     return ended(c.searchMultiPad(
                         "rock/pop|funk",
                         {"ZRD-QT52", "JP|US", "Latin", "Loop", "a tag", "sub", "60-120", "4/4"}, "2"));
                 },
                 "/v2/search/multipad/ZRD-QT52/JP%7CUS/Latin/Loop/a%20tag/sub/60-120/4%2F4/"
                 "rock%2Fpop%7Cfunk/2"},
        PathCase{"SearchOfSongsAndVoices",
                 [](const SearchCore& c) {
                     // The accented letter is encoded as its two UTF-8 bytes, C3 and 89.
                     return ended(c.searchSong("Évening", {}, "1"));
                 },
                 "/v2/search/song/*/*/*/*/*/*/*/*/%C3%89vening/1"},
        PathCase{"ItemInfo",
                 [](const SearchCore& c) { return ended(c.fetchStyleInfo("S 100#?")); },
                 "/getinfo/S%20100%23%3F"},
        PathCase{"PackInfo", [](const SearchCore& c) { return ended(c.fetchPackInfo("P1")); },
                 "/getinfo/P1"},
        PathCase{"ArticleTitles",
                 [](const SearchCore& c) { return ended(c.fetchArticleTitleList()); },
                 "/notification/titlelist"},
        PathCase{"Article",
                 [](const SearchCore& c) { return ended(c.fetchArticleDetail("12")); },
                 "/notification/12"}),
    [](const auto& info) { return info.param.name; });

// Qt would drop a segment of dots from the path even percent-encoded, and ask for another
// resource; such a request is refused before anything is sent.
TEST_F(SearchCoreTest, AKeywordOfDotsAloneIsRefusedNotSentToAnotherPath) {
    const auto error = awaitError(core().searchStyle("..", {}, "0"));
    EXPECT_EQ(httpErrorOf(error).first, ErrorKind::refused);
    // The message quotes the encoded path, with the two dots as %2E%2E, so the refused request can
    // be recognised from the error alone.
    EXPECT_NE(messageOf(error).find("/v2/search/style/*/*/*/*/*/*/*/*/%2E%2E/0"), std::string::npos)
        << messageOf(error);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(SearchCoreTest, SendsTheContentTypeAndTheKey) {
    await(core().fetchSongListPage("*", "0"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), kApiKey);
}

TEST_F(SearchCoreTest, DecodesAPageIntoItsEnvelope) {
    // Pages count from 0. Three styles at two a page fill pages 0 and 1, so page 1 is the last and
    // holds one style, while itemTotal still counts all three.
    server.setPageSize(2);
    const auto page = await(core().fetchStyleListPage("Corvane2", "1"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->itemTotal, 3);
    EXPECT_EQ(page->lastPage, 1);
    EXPECT_EQ(page->currentPage, 1);
    ASSERT_EQ(page->results.size(), 1u);
    EXPECT_EQ(page->results[0].productname, "Rock Drive");
}

TEST_F(SearchCoreTest, DecodesItemPackAndArticleAnswers) {
    const auto style = await(core().fetchStyleInfo("S100"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->packInfo.size(), 3u);
    const auto pack = await(core().fetchPackInfo("P2"));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->packItems.size(), 2u);
    const auto article = await(core().fetchArticleDetail("12"));
    ASSERT_TRUE(article);
    // An article carries its title in several languages, and the code passed here picks one.
    EXPECT_EQ(article->results.at(0).title("ja"), "New Latin styles (ja)");
}

struct ReplyCase {
    const char* name;
    PathBehaviour behaviour;
    // The four ways a reply can end: a task with a record, a task that succeeds without one, an
    // HttpError that carries the status, or a BadReply for a body that cannot be decoded.
    enum { decoded, nothing, statusError, badReply } outcome;
};

class ReplyTest : public SearchCoreTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, CompletesOnlyForStatus200AndAnObjectOrNull) {
    // The script applies to this exact path, so it must match the operation and arguments below;
    // otherwise the ordinary answer would be served.
    server.script("/listall/style/*/0", GetParam().behaviour);
    const auto task = core().fetchStyleListPage("*", "0");
    // Waits for the task to end either way. On success it returns null and the task keeps its
    // result, which the first two cases read.
    const auto error = awaitError(task);

    switch (GetParam().outcome) {
        case ReplyCase::decoded:
            ASSERT_EQ(error, nullptr) << messageOf(error);
            EXPECT_TRUE(task.result().has_value());
            break;
        case ReplyCase::nothing:
            ASSERT_EQ(error, nullptr) << messageOf(error);
            EXPECT_FALSE(task.result().has_value());
            break;
        case ReplyCase::statusError:
            // The code is compared as well as the kind, so the caller can rely on finding the
            // server's own status in the error.
            EXPECT_EQ(httpErrorOf(error),
                      std::pair(ErrorKind::status, GetParam().behaviour.status));
            break;
        case ReplyCase::badReply:
            EXPECT_THROW(std::rethrow_exception(error), BadReply);
            break;
    }
}

// The status is judged first, so 203, 204 and 304 fail as status errors. With status 200, a JSON
// null is a valid answer without a record, while an array, broken text or a missing key is a bad
// reply. In the last case the envelope is complete but one record has a number as its productid,
// and that fails the whole page.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"Page", {}, ReplyCase::decoded},
        ReplyCase{"NoContent", PathBehaviour::answering(204), ReplyCase::statusError},
        ReplyCase{"NotModified", PathBehaviour::answering(304), ReplyCase::statusError},
        ReplyCase{"OtherSuccess", PathBehaviour::answering(203), ReplyCase::statusError},
        ReplyCase{"ServerError", PathBehaviour::answering(500), ReplyCase::statusError},
        ReplyCase{"JsonNull", PathBehaviour::withBody("null"), ReplyCase::nothing},
        ReplyCase{"JsonArray", PathBehaviour::withBody("[]"), ReplyCase::badReply},
        ReplyCase{"Malformed", PathBehaviour::malformed(), ReplyCase::badReply},
        ReplyCase{"MissingKey", PathBehaviour::withBody(R"({"results": []})"), ReplyCase::badReply},
        ReplyCase{"BadRecord",
                  PathBehaviour::withBody(R"({"item_total": 1, "num_per_page": 1, "last_page": 0,
                      "current_page": 0, "results": [{"productid": 5}]})"),
                  ReplyCase::badReply}),
    [](const auto& info) { return info.param.name; });

TEST_F(SearchCoreTest, AStalledServerFailsAfterFiveSeconds) {
    server.script("/listall/style/*/0", PathBehaviour::stalled());
    const auto task = core().fetchStyleListPage("*", "0");
    // The clock is moved only after the server has the request; moving it earlier could use up the
    // time before the exchange has begun.
    ASSERT_TRUE(waitForRequests("/listall/style/*/0"));

    // One millisecond short of the five seconds the task is still open, which shows that the limit
    // is not shorter than stated.
    advance(4999ms);
    EXPECT_FALSE(task.isDone());
    advanceUntilDone(task);
    EXPECT_EQ(httpErrorOf(awaitError(task)).first, ErrorKind::timeout);
}

TEST_F(SearchCoreTest, AJsonBodyAboveTheCapSettingFails) {
    setSetting("http_json_body_limit", "1000");  // a page of five styles is about 3 KB
    const auto error = awaitError(core().fetchStyleListPage("*", "0"));
    EXPECT_EQ(httpErrorOf(error).first, ErrorKind::bodyTooLarge);
}

TEST_F(SearchCoreTest, WithoutABaseUrlNothingIsSent) {
    setSetting("content_api_base_url", "");
    const auto error = awaitError(core().fetchStyleListPage("*", "0"));
    // The same kind of error as for a keyword of dots: refused means that the client itself
    // declined to send.
    EXPECT_EQ(httpErrorOf(error).first, ErrorKind::refused);
    EXPECT_NE(messageOf(error).find("content_api_base_url"), std::string::npos);
}

TEST_F(SearchCoreTest, AGivenBaseUrlReplacesTheSetting) {
    // A second server runs beside the fixture's, and the setting still points to the first. One
    // request here and none there shows which address was used.
    tools::LocalContentServer other;
    ASSERT_TRUE(other.start());
    const SearchCore own(HttpClient(), other.origin());
    await(own.fetchArticleTitleList());
    EXPECT_EQ(other.requestCount("/notification/titlelist"), 1u);
    EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace app::services
