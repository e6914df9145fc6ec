/*
 * Runs keyword fetches against a scripted content server and checks both the request that arrives
 * and the record that comes back. A test scripts the reply for a path, awaits the fetch task, then
 * compares the parsed fields or the requests the server recorded. A typed suite repeats the
 * request check for each record type, while a parameterised suite feeds bad replies to the style
 * list. The last test holds a reply back and moves the clock by hand.
 */
#include "app/services/keywords_client.h"

#include <gtest/gtest.h>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using tools::PathBehaviour;

template <class Vocabulary>
class VocabularyTest : public testing::ContentServerTest {};

using Vocabularies = ::testing::Types<model::Keywords, model::VoiceKeywords,
                                      model::MultiPadKeywords, model::SongKeywords>;
TYPED_TEST_SUITE(VocabularyTest, Vocabularies);

// One GET with the key and no header of the client's own; the reply read as the record.
TYPED_TEST(VocabularyTest, FetchesTheKindsVocabulary) {
    // `this->` is needed here because the fixture is a template, so its inherited members are
    // found only through the dependent base.
    const auto vocabulary = this->await(KeywordsClient::forContentApi().fetch<TypeParam>());

    EXPECT_FALSE(vocabulary.regions.empty());
    // Fatal on a mismatch, since `front()` on an empty list would be undefined behaviour.
    ASSERT_EQ(this->server.requests().size(), 1u);
    const auto request = this->server.requests().front();
    EXPECT_EQ(request.path, vocabularyPath<TypeParam>);
    EXPECT_EQ(request.header("x-api-key"), this->kApiKey);
    EXPECT_EQ(request.header("content-type"), std::nullopt);
}

class KeywordsClientTest : public testing::ContentServerTest {
protected:
    Task<model::Keywords> styles() const { return KeywordsClient::forContentApi().getCurrentKeywords(); }
};

TEST_F(KeywordsClientTest, ValuesStayAsSent) {
    // Repeats, letter case, slashes, double and trailing spaces and order must all survive. The
    // empty "beat" list is valid, whereas the failure cases below show that a missing or null one
    // is not.
    server.script("/listtags/style", PathBehaviour::withBody(R"({"country": ["Jp", "jp", "Jp"],
        "tag": ["rock/pop", "big  band "], "beat": [], "category": ["b", "a"], "extra": 1})"));
    const auto keywords = await(styles());
    EXPECT_EQ(keywords.regions, (std::vector<std::string>{"Jp", "jp", "Jp"}));
    EXPECT_EQ(keywords.tags, (std::vector<std::string>{"rock/pop", "big  band "}));
    EXPECT_TRUE(keywords.beat.empty());
    EXPECT_EQ(keywords.category, (std::vector<std::string>{"b", "a"}));
}

TEST_F(KeywordsClientTest, KeysOfOtherKindsAreIgnored) {
    server.script("/listtags/voice", PathBehaviour::withBody(R"({"country": [], "category": [],
        "subcategory": [], "type": ["x"], "tag": ["ignored"]})"));
    const auto keywords = await(KeywordsClient::forContentApi().getCurrentVoiceKeywords());
    EXPECT_EQ(keywords.types, std::vector<std::string>{"x"});
}

TEST_F(KeywordsClientTest, AnyTwoHundredStatusIsAccepted) {
    server.script("/listtags/style", PathBehaviour::answering(203));
    EXPECT_EQ(await(styles()).category.size(), 4u);
}

struct KeywordFailureCase {
    const char* name;
    PathBehaviour behaviour;
};

// Takes the parameter interface alone, because the base fixture already brings in the test class.
class KeywordFailureTest : public KeywordsClientTest,
                           public ::testing::WithParamInterface<KeywordFailureCase> {};

TEST_P(KeywordFailureTest, FailsTheFetch) {
    server.script("/listtags/style", GetParam().behaviour);
    EXPECT_NE(awaitError(styles()), nullptr);
}

// 204 fails although it lies in the accepted range, as it brings no body to parse. The names
// become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Failures, KeywordFailureTest,
    ::testing::Values(
        KeywordFailureCase{"ServerError", PathBehaviour::answering(500)},
        KeywordFailureCase{"NotFound", PathBehaviour::answering(404)},
        KeywordFailureCase{"EmptyBody", PathBehaviour::answering(204)},
        KeywordFailureCase{"Null", PathBehaviour::withBody("null")},
        KeywordFailureCase{"Array", PathBehaviour::withBody("[]")},
        KeywordFailureCase{"MissingBeat",
                    PathBehaviour::withBody(R"({"country": [], "tag": [], "category": []})")},
        KeywordFailureCase{"NullBeat",
                    PathBehaviour::withBody(R"({"country": [], "tag": [], "beat": null, "category": []})")},
        KeywordFailureCase{"NumberInAList",
                    PathBehaviour::withBody(R"({"country": [1], "tag": [], "beat": [], "category": []})")},
        KeywordFailureCase{"NullInAList",
                    PathBehaviour::withBody(R"({"country": [], "tag": [null], "beat": [], "category": []})")}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeywordsClientTest, NoTimeOutLimitsTheWait) {
    server.script("/listtags/song", PathBehaviour::heldUntilReleased());
    const auto task = KeywordsClient::forContentApi().getCurrentSongKeywords();
    // The request must be pending before the clock moves, or the hour would pass with nothing
    // waiting.
    ASSERT_TRUE(waitForRequests("/listtags/song"));

    advance(1h);
    EXPECT_FALSE(task.isDone());
    server.release("/listtags/song");
    EXPECT_EQ(await(task).regions, (std::vector<std::string>{"France", "Spain"}));
}

}  // namespace
}  // namespace app::services
