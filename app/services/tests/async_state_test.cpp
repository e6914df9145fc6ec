#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/services/async_state.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using engine::testing::drainEvents;

TEST(AsyncValueTest, AccessorsInEachState) {
    const auto loading = AsyncValue<int>::loading();
    const auto data = AsyncValue<int>::data(3);
    const auto failed =
        AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("offline")));

    EXPECT_TRUE(loading.isLoading());
    EXPECT_EQ(loading.value(), nullptr);
    EXPECT_THROW(loading.requireValue(), std::logic_error);
    EXPECT_EQ(*data.value(), 3);
    EXPECT_EQ(data.errorMessage(), "");
    EXPECT_EQ(failed.valueOrNull(), nullptr) << "the lenient accessor hides the error";
    EXPECT_THROW(failed.value(), std::runtime_error) << "the strict one raises it";
    EXPECT_EQ(failed.errorMessage(), "offline");
}

class AsyncProviderTest : public testing::ServicesTest {};

TEST_F(AsyncProviderTest, LoadingUntilTheTaskEndsThenDataOrError) {
    Completer<int> size;
    Completer<int> broken;
    const AsyncProvider<int> sizeProvider{[&](Ref) { return size.task(); }};
    const AsyncProvider<int> brokenProvider{[&](Ref) { return broken.task(); }};
    std::vector<std::string> heard;
    auto watching = container.watch(sizeProvider, [&](const AsyncValue<int>& v) {
        heard.push_back(v.isLoading() ? "loading" : std::to_string(*v.value()));
    });
    EXPECT_TRUE(container.read(brokenProvider).isLoading());

    size.complete(288);
    broken.fail(std::runtime_error("Data could not be retrieved."));
    drainEvents();

    EXPECT_EQ(heard, (std::vector<std::string>{"loading", "288"}));
    EXPECT_EQ(container.read(brokenProvider).errorMessage(), "Data could not be retrieved.");
}

// A lookup family: each key's computation waits for a reply the test gives, and keeps itself
// alive when asked to.
class FamilyTest : public testing::ServicesTest {
protected:
    using Key = std::pair<int, std::string>;

    AsyncProviderFamily<std::string, Key> family{
        [this](FamilyRef ref, Key key) -> Task<std::string> {
            ++computations[key];
            refs.insert_or_assign(key, ref);
            Completer<std::string> reply;
            replies.insert_or_assign(key, reply);
            co_return co_await reply.task();
        }};

    Subscription watch(const Key& key, std::vector<std::string>* heard = nullptr) {
        return family.watch(key, [heard](const AsyncValue<std::string>& v) {
            if (heard) heard->push_back(v.isLoading() ? "loading" : *v.valueOrNull());
        });
    }
    void reply(const Key& key, const std::string& text) {
        replies.at(key).complete(text);
        drainEvents();
    }

    std::map<Key, int> computations;
    std::map<Key, FamilyRef> refs;
    std::map<Key, Completer<std::string>> replies;
    const Key style{0, "style-1"};
    const Key voice{1, "voice-1"};
};

TEST_F(FamilyTest, ValueIsComputedOnceWhileWatched) {
    std::vector<std::string> first, second;
    auto a = watch(style, &first);
    auto b = watch(style, &second);
    reply(style, "packs of style-1");
    // A view rebuilding: it stops and starts watching within one turn of the event loop.
    a.cancel();
    a = watch(style, &first);
    drainEvents();

    EXPECT_EQ(computations[style], 1);
    EXPECT_EQ(first, (std::vector<std::string>{"loading", "packs of style-1", "packs of style-1"}));
    EXPECT_EQ(second, (std::vector<std::string>{"loading", "packs of style-1"}));

    auto other = watch(voice);
    EXPECT_EQ(computations[voice], 1) << "each key has its own member";
    reply(voice, "packs of voice-1");
}

TEST_F(FamilyTest, MemberIsDiscardedWhenNobodyWatchesIt) {
    auto watching = watch(style);
    reply(style, "packs");
    watching.cancel();
    ASSERT_NE(family.peek(style), nullptr) << "discarded at the next turn, not at once";
    drainEvents();

    EXPECT_EQ(family.peek(style), nullptr);
    EXPECT_TRUE(refs.at(style).disposed().isCancelled());
    watching = watch(style);
    EXPECT_EQ(computations[style], 2) << "watched again: computed again";
    reply(style, "packs");
}

TEST_F(FamilyTest, MemberKeptAliveSurvivesItsWatchers) {
    auto watching = watch(style);
    refs.at(style).keepAlive();
    reply(style, "packs");
    watching.cancel();
    drainEvents();

    ASSERT_NE(family.peek(style), nullptr);
    EXPECT_EQ(*family.peek(style)->valueOrNull(), "packs");
    std::vector<std::string> heard;
    watching = watch(style, &heard);
    EXPECT_EQ(heard, std::vector<std::string>{"packs"});
    EXPECT_EQ(computations[style], 1);
}

}  // namespace
}  // namespace app::services
