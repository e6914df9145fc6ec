/*
 * Pins down when a notifier publishes and how a provider container builds, shares, rebuilds and
 * refuses notifiers. The parameterised part puts one value into a fresh notifier through
 * publicationsOfOneStore and compares the number of publications with the rule's. The container
 * tests collect what their listeners hear in local vectors and compare them whole, so a missing,
 * extra or reordered call fails them. Listening lasts as long as the subscription object, which is
 * why the tests keep the returned subscriptions in named variables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/async_state.h"
#include "app/services/state.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using engine::testing::drainEvents;

// Counts what a notifier publishes.
template <class N>
struct Published {
    // The listener captures this, so the object must stay where it was built: a copy or a moved
    // one would leave the count going to the old address.
    explicit Published(N& notifier)
        : subscription(notifier.listen([this](const typename N::State&) { ++count; })) {}
    // Declared before the subscription, so it is already zero when listening starts.
    int count = 0;
    Subscription subscription;
};

// Replaces the comparison of old and new state, so that even storing the same object publishes.
// The AlwaysNotifySameObject case expects 1 where the plain controller gives 0.
template <class T>
class AlwaysNotifying : public StateController<T> {
public:
    using StateController<T>::StateController;

protected:
    bool updateShouldNotify(const T&, const T&) const override { return true; }
};

// Has no equality operator, so a controller cannot tell an unchanged copy from a changed one by
// value.
struct TempoBounds {
    int low = 90;
    int high = 120;
    bool enabled = false;
};

using List = std::shared_ptr<const std::vector<int>>;

// One row of the rule table. The notifier type differs from row to row, so it is hidden behind a
// function that returns just the count.
struct PublishingCase {
    const char* name;
    std::function<int()> publicationsOfOneStore;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const PublishingCase& rule, std::ostream* out) {
    *out << rule.name;
}

// Stores next(initial) into a fresh notifier N and counts what that publishes.
template <class N>
int publicationsOfOneStore(typename N::State initial,
                           std::function<typename N::State(const typename N::State&)> next) {
    // Declared before the counter, so the subscription ends before the notifier is destroyed.
    N notifier(initial);
    Published published(notifier);
    // The new value is worked out from the notifier's own state, not from initial, so sameList
    // hands back the very pointer that is stored.
    notifier.set(next(notifier.state()));
    return published.count;
}

const auto kList = std::make_shared<const std::vector<int>>(std::vector<int>{1, 2});
List sameList(const List& list) {
    return list;
}
// Equal contents at a new address: lists are compared by pointer, so this counts as a change and
// publishes once.
List equalNewList(const List& list) {
    return std::make_shared<const std::vector<int>>(*list);
}
TempoBounds sameTempo(const TempoBounds& tempo) {
    return tempo;
}
bool sameFlag(bool flag) {
    return flag;
}
bool otherFlag(bool flag) {
    return !flag;
}
std::optional<std::string> sameSelection(const std::optional<std::string>& s) {
    return s;
}

class PublishingRuleTest : public ::testing::TestWithParam<PublishingCase> {};

TEST_P(PublishingRuleTest, OneStorePublishesAsTheRuleSays) {
    EXPECT_EQ(GetParam().publicationsOfOneStore(), GetParam().expected);
}

// Lists go by identity, booleans and optionals by value, and a record without equality publishes
// on each store. For example, true stored over true gives 0 publications, and false stored over
// true gives 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, PublishingRuleTest,
    ::testing::Values(
        PublishingCase{
            "SameObject",
            [] { return publicationsOfOneStore<StateController<List>>(kList, sameList); }, 0},
        PublishingCase{
            "EqualNewObject",
            [] { return publicationsOfOneStore<StateController<List>>(kList, equalNewList); }, 1},
        PublishingCase{
            "EqualRecordStoredAgain",
            [] {
                // The stored copy holds the same 90, 120 and false, yet one publication is
                // expected, because nothing compares the two records.
                return publicationsOfOneStore<StateController<TempoBounds>>(TempoBounds{},
                                                                            sameTempo);
            },
            1},
        PublishingCase{
            "AlwaysNotifySameObject",
            [] { return publicationsOfOneStore<AlwaysNotifying<List>>(kList, sameList); }, 1},
        PublishingCase{"UnchangedBoolean",
                       [] { return publicationsOfOneStore<StateController<bool>>(true, sameFlag); },
                       0},
        PublishingCase{
            "ChangedBoolean",
            [] { return publicationsOfOneStore<StateController<bool>>(true, otherFlag); }, 1},
        PublishingCase{
            "NoneStaysNone",
            [] {
                // Two empty optionals compare equal, so storing nothing over nothing stays silent.
                return publicationsOfOneStore<StateController<std::optional<std::string>>>(
                    std::nullopt, sameSelection);
            },
            0}),
    [](const auto& info) { return std::string(info.param.name); });

class StateContainerTest : public testing::ServicesTest {};

TEST_F(StateContainerTest, ListenersRunAfterTheStateChangedInTheOrderTheyListened) {
    const StateProvider<int> counter{0};
    std::vector<std::string> heard;
    // Reads the container from inside the callback: "first 7 state 7" can only come out if the new
    // state is in place before the listeners run.
    auto first = container.listen(counter, [&](const int& v) {
        heard.push_back("first " + std::to_string(v) + " state " +
                        std::to_string(container.read(counter)));
    });
    auto second = container.listen(
        counter, [&](const int& v) { heard.push_back("second " + std::to_string(v)); });

    container.notifier(counter)->set(7);
    // From here on only the first listener is left, so the 8 is heard once.
    second.cancel();
    container.notifier(counter)->set(8);

    EXPECT_EQ(heard, (std::vector<std::string>{"first 7 state 7", "second 7", "first 8 state 8"}));
}

TEST_F(StateContainerTest, NotifierIsMadeOnFirstReadAndKept) {
    int made = 0;
    // Counts its own calls, so the test can tell a kept notifier from one made again.
    const Provider<StateController<std::string>> name{[&](Ref) {
        ++made;
        return std::make_shared<StateController<std::string>>("initial");
    }};
    // Declaring the provider and asking whether it is held must not run the factory.
    EXPECT_FALSE(container.contains(name));
    EXPECT_EQ(made, 0);

    container.notifier(name)->set("changed");
    EXPECT_EQ(container.read(name), "changed");
    // Compares the notifiers themselves: both calls must give the same object, or the "changed"
    // state would be lost between reads.
    EXPECT_EQ(container.notifier(name), container.notifier(name));
    EXPECT_EQ(made, 1);

    ProviderContainer another;
    EXPECT_EQ(another.read(name), "initial") << "each container has its own notifiers";
}

TEST_F(StateContainerTest, WatchCallsAtOnceAndOnEveryChangeWhileSubscribed) {
    const StateProvider<bool> connected{false};
    std::vector<bool> seen;
    {
        // The first call, with false, comes from watch itself; the second, with true, from the
        // store. The subscription ends with this block, so the later false is not heard.
        auto watching = container.watch(connected, [&](const bool& v) { seen.push_back(v); });
        container.notifier(connected)->set(true);
    }
    container.notifier(connected)->set(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// A chip selection sized by a vocabulary that arrives later: made anew each time the vocabulary's
// state changes.
class Selection : public Notifier<std::vector<bool>> {
public:
    explicit Selection(size_t length) : Notifier(std::vector<bool>(length, false)) {}
    void toggle(size_t index) {
        // An index past the end is ignored without publishing, which covers the empty selection
        // made before the vocabulary is there.
        if (index >= state().size()) return;
        // Changes a copy and hands it to setState, which is what lets the listeners hear of it.
        auto next = state();
        next[index] = !next[index];
        setState(std::move(next));
    }
};

// The listener hears three states: the empty list at once, three false flags after the rebuild,
// and the second flag set by toggle(1). The toggle(0) on the empty selection adds nothing.
TEST_F(StateContainerTest, WatchingProviderIsRebuiltWhenTheWatchedOnePublishes) {
    Completer<std::vector<std::string>> vocabularyReply;
    const AsyncProvider<std::vector<std::string>> vocabulary{
        [&](Ref) { return vocabularyReply.task(); }};
    int disposed = 0;
    const Provider<Selection> selection{[&](Ref ref) {
        // Watching, rather than reading, ties this provider to the vocabulary. While the reply is
        // pending there is no value and the length is 0; with three words it is 3.
        const auto& words = ref.watch(vocabulary);
        ref.onDispose([&] { ++disposed; });
        return std::make_shared<Selection>(words.hasValue() ? words.valueOrNull()->size() : 0);
    }};
    std::vector<std::vector<bool>> heard;
    auto watching =
        container.watch(selection, [&](const std::vector<bool>& s) { heard.push_back(s); });
    container.notifier(selection)->toggle(0);  // nothing to toggle yet

    vocabularyReply.complete({"Pop", "Rock", "Latin"});
    // The rebuild needs the event loop to run. Without this the next toggle(1) would meet the old,
    // empty selection and do nothing.
    drainEvents();
    // The notifier is fetched afresh, since the one used above was replaced by the rebuild.
    container.notifier(selection)->toggle(1);

    EXPECT_EQ(heard,
              (std::vector<std::vector<bool>>{{}, {false, false, false}, {false, true, false}}));
    EXPECT_EQ(disposed, 1) << "the first selection went when the vocabulary arrived";
}

TEST_F(StateContainerTest, ProviderThatDependsOnItselfIsRefused) {
    // Filled in after the provider exists. The factory captures the pointer by reference and
    // follows it only when the provider is read, by which time it is set.
    const Provider<StateController<int>>* self = nullptr;
    const Provider<StateController<int>> looping{
        [&](Ref ref) { return std::make_shared<StateController<int>>(ref.read(*self) + 1); }};
    self = &looping;
    EXPECT_THROW(container.read(looping), std::logic_error);
    // The failed build must leave nothing behind that a later read could take for a finished
    // notifier.
    EXPECT_FALSE(container.contains(looping));
}

// An entry of a catalogue list: shared by every list that shows it, its marks changed in place.
struct Entry {
    std::string id;
    bool isFavorite = false;
};
using Entries = std::vector<std::shared_ptr<Entry>>;

TEST_F(StateContainerTest, SharedEntriesChangedInPlaceAreSeenByEveryHolder) {
    const StateProvider<Entries> catalogue{
        Entries{std::make_shared<Entry>(Entry{"a"}), std::make_shared<Entry>(Entry{"b"})}};
    const StateProvider<Entries> searchResults{Entries{}};
    // Copies the pointer to entry "b", not the entry, so both lists now hold one object.
    container.notifier(searchResults)->set({container.read(catalogue)[1]});
    int republished = 0;
    auto listening = container.listen(catalogue, [&](const Entries&) { ++republished; });

    // A copy of the vector with the same entry pointers: the mark set through it shows in the
    // search results too, though that provider is never stored to again.
    auto list = container.read(catalogue);
    list[1]->isFavorite = true;
    container.notifier(catalogue)->set(list);  // a new list holding the same entries

    // Changing the mark publishes nothing by itself; the one publication comes from storing the
    // list.
    EXPECT_EQ(republished, 1);
    EXPECT_TRUE(container.read(searchResults)[0]->isFavorite);
    EXPECT_EQ(container.read(searchResults)[0], container.read(catalogue)[1]);
}

}  // namespace
}  // namespace app::services
