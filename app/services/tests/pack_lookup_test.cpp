/*
 * Looks up the packs of an item against a scripted content server. The item's answer under
 * /getinfo names its packs, and each pack is then requested by its own id. The fixture watches one
 * entry of the provider family and pumps events until the value is no longer loading, so a test
 * scripts the server first and calls lookUp after that. The tests follow the result from the order
 * and contents of the map, through failures of the item and of single packs, to whether the family
 * keeps the lookup once nobody watches it.
 */
#include "app/services/pack_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using model::ContentType;
using testing::messageOf;
using tools::PathBehaviour;

// Returned by value, so a test can alter its copy and serve it as a scripted answer. A missing
// file makes the parser throw, which fails the test instead of passing on empty JSON.
nlohmann::json fixture(const std::string& name) {
    std::ifstream in(tools::defaultContentFixtures() + "/getinfo/" + name + ".json");
    return nlohmann::json::parse(in);
}

// Each test gets a family of its own, so a lookup kept by one test cannot answer another. The
// watch is declared after the family and is therefore destroyed before it.
class PackLookupTest : public testing::ContentServerTest {
protected:
    // Watches the lookup until it has ended; the watch ends when the test does or on unwatch().
    AsyncValue<PackMap> lookUp(ContentType type, const std::string& id) {
        // Reset first: a result left from an earlier lookup would end the wait below at once and
        // be returned as the new one.
        latest_ = AsyncValue<PackMap>::loading();
        watch_ = family_.watch({type, id}, [this](const AsyncValue<PackMap>& value) { latest_ = value; });
        EXPECT_TRUE(engine::testing::waitUntil([&] { return !latest_.isLoading(); }));
        return latest_;
    }
    // Events are drained after the cancel so that clean-up it has queued is done before a test
    // peeks into the family.
    void unwatch() {
        watch_.cancel();
        engine::testing::drainEvents();
    }
    // The map is a sequence of pairs in a fixed order, so the ids come out in the order the lookup
    // placed them.
    static std::vector<std::string> packIds(const PackMap& map) {
        std::vector<std::string> ids;
        for (const auto& [pack, items] : map) ids.push_back(pack.productid);
        return ids;
    }

    PackLookupFamily family_ = packMapProvider();
    Subscription watch_;
    AsyncValue<PackMap> latest_ = AsyncValue<PackMap>::loading();
};

TEST_F(PackLookupTest, MapsEachPackThatAnswersInTheItemsOrder) {
    // One pack that answers with an error is left out, and the lookup still succeeds. The request
    // count of 3 below shows that P2 was asked and not skipped beforehand.
    server.script("/getinfo/P2", PathBehaviour::answering(500));
    const auto value = lookUp(ContentType::style, "S100");

    const auto& map = value.requireValue();
    EXPECT_EQ(packIds(map), (std::vector<std::string>{"P1", "P3"}));
    EXPECT_EQ(map.at(0).second.size(), 2u);
    EXPECT_EQ(map.at(1).second.at(0).itemId, "S100");
    EXPECT_EQ(server.requestCount("/getinfo/P*"), 3u);
}

TEST_F(PackLookupTest, AnItemWithoutPacksGivesAnEmptyMapWithoutPackRequests) {
    for (const auto& [type, id] : {std::pair{ContentType::multipad, "M7"},  // no "pack_info"
                                   std::pair{ContentType::song, "G1"}}) {  // an empty one
        SCOPED_TRACE(id);
        // Each round starts from a family without kept lookups.
        family_ = packMapProvider();
        EXPECT_TRUE(lookUp(type, id).requireValue().empty());
    }
    EXPECT_EQ(server.requestCount("/getinfo/P*"), 0u);
}

// A lookup that must fail because of the item. Without an itemAnswer the server gives its ordinary
// answer for the id.
struct FailureCase {
    const char* name;
    ContentType type;
    std::string id;
    std::optional<PathBehaviour> itemAnswer;
    std::string message;
};

class PackLookupFailureTest : public PackLookupTest,
                              public ::testing::WithParamInterface<FailureCase> {};

// The item's answer is judged as a whole before any pack is asked for, so none of these failures
// may leave a pack request behind.
TEST_P(PackLookupFailureTest, FailsBeforeAnyPackRequest) {
    if (GetParam().itemAnswer) server.script("/getinfo/" + GetParam().id, *GetParam().itemAnswer);
    const auto value = lookUp(GetParam().type, GetParam().id);
    EXPECT_EQ(value.errorMessage(), GetParam().message);
    EXPECT_EQ(server.requestCount("/getinfo/P*"), 0u);
}

// Only the first pack loses its tags and the others stay complete. One incomplete pack entry is
// enough to fail the whole lookup.
nlohmann::json withoutTagsInTheFirstPack() {
    auto item = fixture("S100");
    item["pack_info"][0].erase("tags");
    return item;
}

// PackKind is the one case with its own message: a pack is not an item that can be looked up, so
// its kind is refused whatever the id.
INSTANTIATE_TEST_SUITE_P(
    Failures, PackLookupFailureTest,
    ::testing::Values(
        FailureCase{"EmptyId", ContentType::style, "", std::nullopt, kDataNotRetrieved},
        FailureCase{"UnknownItem", ContentType::voice, "V404", std::nullopt, kDataNotRetrieved},
        FailureCase{"ItemAnswerFails", ContentType::style, "S100", PathBehaviour::answering(503),
                    kDataNotRetrieved},
        FailureCase{"PackWithoutTags", ContentType::style, "S100",
                    PathBehaviour::withBody(withoutTagsInTheFirstPack().dump()), kDataNotRetrieved},
        FailureCase{"PackKind", ContentType::pack, "P1", std::nullopt, "invalid type"}),
    [](const auto& info) { return info.param.name; });

// Counts every request, not only those for packs: an empty id fails before the item itself is
// asked for.
TEST_F(PackLookupTest, AnEmptyIdSendsNothing) {
    lookUp(ContentType::style, "");
    EXPECT_EQ(server.requests().size(), 0u);
}

// A pack answer that describes a pack already in the map replaces its items in place.
TEST_F(PackLookupTest, EqualPacksKeepTheFirstPlaceAndTheLaterItems) {
    // P2 answers as if it were P1, but with P3's items. P1 enters the map with two items, P2's
    // answer replaces them with one, and P3 follows, so the map has two packs and the first holds
    // one item.
    auto second = fixture("P1");
    second["pack_items"] = fixture("P3")["pack_items"];
    server.script("/getinfo/P2", PathBehaviour::withBody(second.dump()));

    const auto value = lookUp(ContentType::style, "S100");

    const auto& map = value.requireValue();
    EXPECT_EQ(packIds(map), (std::vector<std::string>{"P1", "P3"}));
    EXPECT_EQ(map.at(0).second.size(), 1u);
}

// Unlike an error status, which only drops the pack, an answer that arrives without any result
// fails the whole lookup. The message names the pack, here P1.
TEST_F(PackLookupTest, APackAnswerWithoutThePackFailsTheLookup) {
    auto empty = fixture("P1");
    empty["results"] = nlohmann::json::array();
    server.script("/getinfo/P1", PathBehaviour::withBody(empty.dump()));
    EXPECT_NE(lookUp(ContentType::voice, "V1").errorMessage().find("P1"), std::string::npos);
}

// Kept with its value once a pack has answered, so the panel finds it again without requests.
TEST_F(PackLookupTest, ALookupWithAPackAnswerOutlivesItsWatchers) {
    lookUp(ContentType::voice, "V1");
    unwatch();
    // peek() looks without watching, so it neither starts a lookup nor keeps one alive.
    ASSERT_NE(family_.peek({ContentType::voice, "V1"}), nullptr);

    lookUp(ContentType::voice, "V1");
    // Still one request after two lookups, so the second was served from the kept value.
    EXPECT_EQ(server.requestCount("/getinfo/V1"), 1u);
}

// The counterpart of the test above: M7 names no packs, so no pack has answered, and the finished
// lookup is dropped with its watch although it succeeded.
TEST_F(PackLookupTest, ALookupWithoutPackAnswersGoesWithItsLastWatcher) {
    lookUp(ContentType::multipad, "M7");
    unwatch();
    EXPECT_EQ(family_.peek({ContentType::multipad, "M7"}), nullptr);
}

}  // namespace
}  // namespace app::services
