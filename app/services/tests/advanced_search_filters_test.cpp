/*
 * Checks, against a scripted content server, how the filters of a content search are chosen,
 * published, reset and turned into a request. A vocabulary provider fetches its chip labels when
 * it is first read, and its selection is a list of switches, one per label, that stays empty until
 * the labels arrive. Tests therefore settle the vocabularies before they toggle a chip, and
 * subscribe before the change they want to count. The tempo and include switches need no fetch and
 * are tested for when they publish. The parameterized search cases join all this: toggles and
 * tempo go in, readSearchFilters() gives a request and a kept copy, and the path the server
 * received is compared segment by segment.
 */
#include "app/services/advanced_search_filters.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/contents_searcher.h"
#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using engine::testing::waitUntil;
using model::ContentType;
using tools::PathBehaviour;
using tools::Calls;

// Tests that set off fetches settle them before they end, so that no request is still under way
// when the fixture is torn down.
class FiltersTest : public testing::ContentServerTest {
protected:
    // The provider's state once its fetch has ended.
    template <class T>
    const AsyncValue<T>& settled(const AsyncProvider<T>& provider) {
        // This first read sets the fetch off if nothing has read the provider yet; without it
        // there might be nothing to wait for.
        container.read(provider);
        // A fetch that fails also ends the loading, so callers must check for an error themselves.
        // Running out of time is recorded as a failure, but the test goes on with the state still
        // loading.
        EXPECT_TRUE(waitUntil([&] { return !container.read(provider).isLoading(); }));
        return container.read(provider);
    }
    // Settles the groups one after another; each has a vocabulary provider, and so a fetch, of its
    // own.
    void settleType(ContentType type) {
        for (const auto& chips : chipGroups) {
            if (chips.type == type) settled(chips.vocabulary);
        }
    }
    std::shared_ptr<MultiPadAreaSelectedListNotifier> selection(const SelectionProvider& provider) {
        return container.notifier(provider);
    }
    // Counts the lists a selection publishes and keeps the last.
    struct Heard {
        int count = 0;
        std::vector<bool> last;
        // Declared last and so destroyed first: the subscription goes before the list and the
        // count that its callback writes to.
        Subscription subscription;
    };
    // The result lives on the heap because the callback keeps a plain pointer to it, which must
    // stay valid when the owner is moved, for instance into a vector. Dropping the result ends the
    // listening.
    std::unique_ptr<Heard> listen(const SelectionProvider& provider) {
        auto heard = std::make_unique<Heard>();
        // Listening does not itself call back: the counts in the tests start from zero and cover
        // only later publications.
        heard->subscription = container.listen(provider, [h = heard.get()](const auto& list) {
            ++h->count;
            h->last = list;
        });
        return heard;
    }
};

// ---- selections ----

TEST_F(FiltersTest, TogglingAChipTwicePublishesTwoListsAndLeavesItOff) {
    // The region list must be there first: until then the selection has no entries, and index 1
    // would lie outside it.
    settled(styleRegionsListProvider);
    auto heard = listen(styleAreaSelectedListProvider);

    selection(styleAreaSelectedListProvider)->multipadAreaToggleSelection(1);
    EXPECT_EQ(heard->last, (std::vector<bool>{false, true, false, false}));
    selection(styleAreaSelectedListProvider)->multipadAreaToggleSelection(1);

    EXPECT_EQ(heard->count, 2);
    EXPECT_EQ(container.read(styleAreaSelectedListProvider), std::vector<bool>(4, false));
}

// Takes its parameter through WithParamInterface, since FiltersTest already brings the GoogleTest
// base class; TestWithParam would bring a second one.
class OutsideIndexTest : public FiltersTest, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(OutsideIndexTest, PublishesNothing) {
    settled(styleRegionsListProvider);
    // One chip is switched on beforehand, so that a stray write or a reset would show in the final
    // list. Listening starts after it, which keeps this toggle out of the count.
    selection(styleAreaSelectedListProvider)->multipadAreaToggleSelection(2);
    auto heard = listen(styleAreaSelectedListProvider);

    selection(styleAreaSelectedListProvider)->multipadAreaToggleSelection(GetParam());

    EXPECT_EQ(heard->count, 0);
    EXPECT_EQ(container.read(styleAreaSelectedListProvider),
              (std::vector<bool>{false, false, true, false}));
}

// The list has four entries, 0 to 3: -1 lies just before it, 4 just past its end and 1000 far
// beyond.
INSTANTIATE_TEST_SUITE_P(Indices, OutsideIndexTest, ::testing::Values(-1, 4, 1000));

// The list is all off before and after, so only the count can show that a reset publishes without
// comparing old and new.
TEST_F(FiltersTest, ResettingAnEmptySelectionStillPublishes) {
    settled(voiceCategoriesListProvider);
    auto heard = listen(voiceCategoriesSelectedListProvider);

    selection(voiceCategoriesSelectedListProvider)->multipadAreaResetSelection();

    EXPECT_EQ(heard->count, 1);
    EXPECT_EQ(heard->last, std::vector<bool>(3, false));
}

// The first loop must finish before any wait, because waiting runs the event loop and could let a
// vocabulary arrive. The subscriptions come next, so that each one hears the single rebuild from
// empty to full size.
TEST_F(FiltersTest, AnArrivingVocabularySizesItsSelectionAllOff) {
    for (const auto& chips : chipGroups) {
        // Read while the fetch is under way: nothing to choose from yet.
        EXPECT_TRUE(container.read(chips.selection).empty());
        EXPECT_TRUE(container.read(chips.vocabulary).isLoading());
    }
    std::vector<std::unique_ptr<Heard>> heard;
    // Filled in the order of chipGroups, so heard[i] belongs to chipGroups[i] in the loop below.
    for (const auto& chips : chipGroups) heard.push_back(listen(chips.selection));

    for (std::size_t i = 0; i < chipGroups.size(); ++i) {
        const auto& vocabulary = settled(chipGroups[i].vocabulary).requireValue();
        EXPECT_FALSE(vocabulary.empty());
        EXPECT_EQ(heard[i]->count, 1) << "rebuilt once, when the vocabulary arrived";
        EXPECT_EQ(container.read(chipGroups[i].selection),
                  std::vector<bool>(vocabulary.size(), false));
    }
}

TEST_F(FiltersTest, EachVocabularyProviderFetchesOnceOnItsOwn) {
    settled(styleKeywordListProvider);
    for (const auto& chips : chipGroups) {
        // Reading only the selection is enough to start its vocabulary's fetch, since the
        // selection takes its size from it.
        if (chips.type == ContentType::style) container.read(chips.selection);
    }
    settleType(ContentType::style);
    // One request for the keyword list and one for each of the four style groups: 1 + 4 = 5. The
    // providers share the path but not the reply.
    EXPECT_EQ(server.requestCount("/listtags/style"), 5u);

    // Reading everything again must use the states already held, so the count stays at 5.
    readSearchFilters(container, ContentType::style);
    settled(styleKeywordListProvider);
    EXPECT_EQ(server.requestCount("/listtags/style"), 5u);
    EXPECT_EQ(settled(styleKeywordListProvider).requireValue().regions,
              settled(styleRegionsListProvider).requireValue());
}

TEST_F(FiltersTest, AFailedVocabularyStaysFailedWithNoChips) {
    // Every request is refused, so a silent second try could not succeed but would raise the
    // request count checked at the end.
    server.script("/listtags/song", PathBehaviour::answering(500), Calls::Every);

    EXPECT_TRUE(settled(songRegionsListProvider).hasError());
    EXPECT_TRUE(container.read(songAreaSelectedListProvider).empty());
    readSearchFilters(container, ContentType::song);
    EXPECT_EQ(server.requestCount("/listtags/song"), 1u);
}

struct SelectedAreaCase {
    const char* name;
    std::vector<bool> selection;
    StringList expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const SelectedAreaCase& c, std::ostream* out) {
    *out << c.name;
}

class SelectedAreaTest : public ::testing::TestWithParam<SelectedAreaCase> {};

// Switches and labels are matched by index, and only as far as both reach. With {false, true} the
// last two labels count as off; with five switches the fifth has no label and is passed over,
// which leaves "UK".
TEST_P(SelectedAreaTest, TakesTheSelectedValuesInVocabularyOrder) {
    const StringList vocabulary{"Brazil", "USA", "Austria", "UK"};
    EXPECT_EQ(getMultiPadSelectedArea(GetParam().selection, vocabulary), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectedAreaTest,
    ::testing::Values(
        SelectedAreaCase{"None", {}, {}},
        SelectedAreaCase{"ShorterThanTheVocabulary", {false, true}, {"USA"}},
        SelectedAreaCase{"Several", {true, false, true, true}, {"Brazil", "Austria", "UK"}},
        SelectedAreaCase{"LongerThanTheVocabulary", {false, false, false, true, true}, {"UK"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- tempo and switches ----

struct TempoCase {
    const char* name;
    // Applied to a new notifier that belongs to no container, so each case starts from 90 to 120,
    // switched off.
    std::function<void(TempoNotifier&)> change;
    std::string searchString;
};

void PrintTo(const TempoCase& c, std::ostream* out) {
    *out << c.name;
}

class TempoSearchStringTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoSearchStringTest, GivesTheSegment) {
    TempoNotifier tempo;
    GetParam().change(tempo);
    EXPECT_EQ(tempo.getSearchString(), GetParam().searchString);
}

INSTANTIATE_TEST_SUITE_P(Ranges, TempoSearchStringTest,
                         ::testing::Values(TempoCase{"OffAtFirst", [](TempoNotifier&) {}, "*"},
                                           TempoCase{"OnWithEmptyFields",
                                                     [](TempoNotifier& t) { t.setValue(true); },
                                                     "90-120"},
                                           TempoCase{"OffWhateverTheBounds",
                                                     [](TempoNotifier& t) {
                                                         // The bounds are changed but the switch stays off,
                                                         // and the switch alone decides between "*" and a
                                                         // range.
                                                         t.setLowValue(60);
                                                         t.setHighValue(70);
                                                     },
                                                     "*"},
                                           TempoCase{"LowAboveHighKeptInOrder",
                                                     [](TempoNotifier& t) {
                                                         // The bounds are neither swapped nor limited by each
                                                         // other: low 150 and high 100 give "150-100".
                                                         t.setValue(true);
                                                         t.setLowValue(150);
                                                         t.setHighValue(100);
                                                     },
                                                     "150-100"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel's field: emptying it sets its bound back to the default, as the panel's change
// handling does.
class PanelField : public TempoTextField {
public:
    PanelField(TempoNotifier& tempo, bool low) : tempo_(tempo), low_(low) {}
    // Calls back into the notifier, so during resetTempo() the bounds are also set from here. The
    // notifier must outlive the field, which holds it by reference.
    void clear() override {
        ++clears;
        if (low_) {
            tempo_.setLowValue(90);
        } else {
            tempo_.setHighValue(120);
        }
    }
    int clears = 0;

private:
    TempoNotifier& tempo_;
    bool low_;
};

// The three calls set the values already in force, so the state ends equal to a default Tempo, and
// yet each is published. The include switches differ: they publish only changes.
TEST_F(FiltersTest, EveryTempoCallPublishes) {
    auto tempo = container.notifier(styleTempoProvider);
    int published = 0;
    auto listening = container.listen(styleTempoProvider, [&](const Tempo&) { ++published; });

    tempo->setValue(false);
    tempo->setLowValue(90);
    tempo->setHighValue(120);

    EXPECT_EQ(published, 3);
    EXPECT_EQ(container.read(styleTempoProvider), Tempo{});
}

TEST_F(FiltersTest, ResetTempoRestoresTheRangeAndEmptiesBothFields) {
    auto tempo = container.notifier(multipadTempoProvider);
    auto low = std::make_shared<PanelField>(*tempo, true);
    auto high = std::make_shared<PanelField>(*tempo, false);
    tempo->setTextController(low, high);
    tempo->setValue(true);
    // Both bounds and the switch are moved off their defaults first, so that each part of the
    // reset can be seen.
    tempo->setLowValue(100);
    tempo->setHighValue(140);

    tempo->resetTempo();

    EXPECT_EQ(low->clears, 1);
    EXPECT_EQ(high->clears, 1);
    EXPECT_EQ(container.read(multipadTempoProvider), (Tempo{90, 120, false}));
    EXPECT_EQ(tempo->getSearchString(), "*");

    // A panel that has gone leaves nothing to clear.
    high.reset();
    // The test held the high field and has let it go, so this reset must cope with one field
    // missing and still clear the low one, for the second time.
    tempo->resetTempo();
    EXPECT_EQ(low->clears, 2);
}

// The switch starts on. The first reset changes nothing, set(false) publishes, its repeat does
// not, and the last reset publishes again: two in all.
TEST_F(FiltersTest, IncludeSwitchesPublishOnlyChanges) {
    int published = 0;
    auto listening = container.listen(voiceInstalledProvider, [&](bool) { ++published; });
    auto include = container.notifier(voiceInstalledProvider);
    EXPECT_TRUE(include->state());

    include->reset();
    include->set(false);
    include->set(false);
    include->reset();

    EXPECT_EQ(published, 2);
    EXPECT_TRUE(container.read(voiceInstalledProvider));
}

// Touches one filter of each kind, spread over several content types: a chip selection, a tempo's
// switch, a tempo's bound and an include switch.
TEST_F(FiltersTest, ResetAllClearsEveryFilter) {
    settleType(ContentType::style);
    selection(styleTagsSelectedListProvider)->multipadAreaToggleSelection(2);
    container.notifier(multipadTempoProvider)->setValue(true);
    container.notifier(styleTempoProvider)->setLowValue(40);
    container.notifier(songFavoriteProvider)->set(false);

    resetAllSearchFilters(container);

    EXPECT_EQ(container.read(styleTagsSelectedListProvider), std::vector<bool>(7, false));
    EXPECT_EQ(container.read(multipadTempoProvider), Tempo{});
    EXPECT_EQ(container.read(styleTempoProvider), Tempo{});
    EXPECT_TRUE(container.read(songFavoriteProvider));
    // The reset concerns all content types, so the vocabularies of the other three are settled too
    // before the test ends.
    settleType(ContentType::voice);
    settleType(ContentType::multipad);
    settleType(ContentType::song);
}

// ---- what a search reads ----

// A style vocabulary with a beat of two slashes.
constexpr const char* kStyleVocabulary = R"({"country": ["Brazil", "USA", "Austria", "UK"],
    "tag": ["chill", "big band"], "beat": ["6/8/2", "4/4"], "category": ["Latin", "Jazz"]})";

struct SearchValuesCase {
    const char* name;
    ContentType type;
    // Toggles are applied in this order, each naming a provider by address and the index of a chip
    // in it.
    std::vector<std::pair<const SelectionProvider*, std::int64_t>> toggles;
    // May be null, for a case that leaves the tempo alone.
    std::function<void(ProviderContainer&)> setTempo;
    // The filters as the search keys hold them: plain labels, without the encoding the request
    // path needs.
    model::SearchFilters kept;
    // areas/categories/types/tags/subCategories/tempo/beats as the request carries them
    std::string segments;
};

void PrintTo(const SearchValuesCase& c, std::ostream* out) {
    *out << c.name;
}

class SearchValuesTest : public FiltersTest,
                         public ::testing::WithParamInterface<SearchValuesCase> {
protected:
    // The filter segments of the search request the server received.
    std::string sentSegments() const {
        for (const auto& request : server.requests()) {
            // A match at position 0 means the path starts with this prefix; requests for
            // vocabularies are passed over.
            if (request.path.rfind("/v2/search/", 0) != 0) continue;
            const QStringList segments = QString::fromStdString(request.path).split('/');
            // The leading slash makes part 0 empty, "v2" is 1 and "search" is 2; after two more
            // parts, the seven filters are parts 5 to 11. This holds only if no value brings a
            // slash of its own, which is why a beat of "6/8/2" must travel as "6-8-2".
            return segments.mid(5, 7).join('/').toStdString();
        }
        ADD_FAILURE() << "no search request";
        return {};
    }
};

TEST_P(SearchValuesTest, ReadsTheTypesFiltersForTheRequestAndTheKeys) {
    const auto& c = GetParam();
    // Must come before the first read of a style vocabulary, and must hold for every call, because
    // each style group sends its own request.
    server.script("/listtags/style", PathBehaviour::withBody(kStyleVocabulary), Calls::Every);
    settleType(c.type);
    for (const auto& [provider, index] : c.toggles) {
        selection(*provider)->multipadAreaToggleSelection(index);
    }
    if (c.setTempo) c.setTempo(container);

    // One reading gives both forms: the kept filters for the search keys, and the request's
    // values, which are then followed all the way to the server.
    const auto filters = readSearchFilters(container, c.type);
    EXPECT_EQ(filters.kept, c.kept);
    await(ContentsSearcher().search("", {}, c.type, filters.request));
    EXPECT_EQ(sentSegments(), c.segments);
}

// In the style case chip 3 is toggled before chip 1, yet the areas come out in vocabulary order as
// "USA%7CUK", joined by an encoded bar. Groups that a type lacks, or where nothing is chosen, send
// a star. With the tempo off, a style search still keeps the bounds 90 and 120 while its request
// carries "*".
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, SearchValuesTest,
    ::testing::Values(
        SearchValuesCase{"NothingChosen",
                         ContentType::style,
                         {},
                         nullptr,
                         {.tempoLow = 90, .tempoHigh = 120},
                         "*/*/*/*/*/*/*"},
        SearchValuesCase{"Style",
                         ContentType::style,
                         {{&styleAreaSelectedListProvider, 3},
                          {&styleAreaSelectedListProvider, 1},
                          {&styleCategorySelectedListProvider, 1},
                          {&styleTagsSelectedListProvider, 1},
                          {&styleBeatsSelectedListProvider, 0}},
                         [](ProviderContainer& c) {
                             // Low above high on purpose: the bounds must reach both the kept
                             // filters and the request in the order given.
                             auto tempo = c.notifier(styleTempoProvider);
                             tempo->setValue(true);
                             tempo->setLowValue(150);
                             tempo->setHighValue(100);
                         },
                         {.areas = {"USA", "UK"},
                          .categories = {"Jazz"},
                          .tags = {"big band"},
                          .beats = {"6/8/2"},
                          .tempoLow = 150,
                          .tempoHigh = 100,
                          .tempoOn = true},
                         "USA%7CUK/Jazz/*/big%20band/*/150-100/6-8-2"},
        SearchValuesCase{
            "Voice",
            ContentType::voice,
            {{&voiceAreaSelectedListProvider, 2},
             {&voiceAreaSelectedListProvider, 0},
             {&voiceTypesSelectedListProvider, 0},
             {&voiceSubcategoriesSelectedListProvider, 1}},
            // The style tempo does not reach a voice search.
            [](ProviderContainer& c) { c.notifier(styleTempoProvider)->setValue(true); },
            {.areas = {"Japan", "Spain"}, .types = {"S.Art"}, .subcategories = {"Grand"}},
            "Japan%7CSpain/*/S.Art/*/Grand/*/*"},
        SearchValuesCase{
            "MultiPad",
            ContentType::multipad,
            {{&multipadCategorySelectedListProvider, 1},
             {&multipadTypeSelectedListProvider, 1},
             {&multipadBeatsSelectedListProvider, 0}},
            [](ProviderContainer& c) { c.notifier(multipadTempoProvider)->setValue(true); },
            {.categories = {"Latin"},
             .types = {"One Shot"},
             .beats = {"4/4"},
             .tempoLow = 90,
             .tempoHigh = 120,
             .tempoOn = true},
            "*/Latin/One%20Shot/*/*/90-120/4-4"},
        SearchValuesCase{"Song",
                         ContentType::song,
                         {{&songAreaSelectedListProvider, 1}},
                         nullptr,
                         {.areas = {"Spain"}},
                         "Spain/*/*/*/*/*/*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FiltersTest, AFailedBeatVocabularyFailsTheSearch) {
    server.script("/listtags/multipad", PathBehaviour::answering(500), Calls::Every);
    settleType(ContentType::multipad);

    // The failed fetch comes out as its HttpError, where a failed region list only gives a star.
    // The style filters, read next, are not affected by it.
    EXPECT_THROW(readSearchFilters(container, ContentType::multipad), HttpError);
    EXPECT_NO_THROW(readSearchFilters(container, ContentType::style));
    // The style read above started fetches that nothing has waited for yet.
    settleType(ContentType::style);
}

TEST_F(FiltersTest, AFailedRegionVocabularySendsAStar) {
    server.script("/listtags/voice", PathBehaviour::answering(500));
    // The regions are read first so that they meet the scripted 500. It is not set for every call,
    // so the voice groups settled next get their labels.
    EXPECT_TRUE(settled(voiceRegionsListProvider).hasError());
    settleType(ContentType::voice);
    selection(voiceTypesSelectedListProvider)->multipadAreaToggleSelection(0);

    const auto filters = readSearchFilters(container, ContentType::voice);

    EXPECT_TRUE(filters.request.areas.empty());
    EXPECT_EQ(filters.request.types, StringList{"S.Art"});
    EXPECT_TRUE(filters.kept.areas.empty());
}

TEST_F(FiltersTest, BeforeTheVocabulariesArriveEveryGroupIsAStar) {
    server.script("/listtags/style", PathBehaviour::heldUntilReleased(), Calls::Every);

    // Returns without waiting for the held replies; a group whose labels are still missing counts
    // as nothing chosen, not as an error.
    const auto filters = readSearchFilters(container, ContentType::style);
    for (const auto& chips : chipGroups) {
        if (chips.type == ContentType::style) {
            EXPECT_TRUE(container.read(chips.selection).empty());
        }
    }

    EXPECT_EQ(filters.kept, (model::SearchFilters{.tempoLow = 90, .tempoHigh = 120}));
    EXPECT_EQ(filters.request.tempo, "*");
    // All four style groups must have asked before the replies are let go, so that none is left
    // behind, held at the server.
    ASSERT_TRUE(waitForRequests("/listtags/style", 4));
    server.release("/listtags/style");
    settleType(ContentType::style);
}

TEST(SearchContentsKeys, GivesTheFiltersOfEachSearchableType) {
    // The four filter sets follow in the order style, voice, multipad, song. Each has a different
    // area, so a mix-up would show. The type given first is voice, but the lookup goes by its
    // argument.
    model::SearchContentsKeys keys{ContentType::voice, "big band",       {.areas = {"a"}},
                                   {.areas = {"b"}},   {.areas = {"c"}}, {.areas = {"d"}}};
    EXPECT_EQ(keys.getSearchFiler(ContentType::style).areas, StringList{"a"});
    EXPECT_EQ(keys.getSearchFiler(ContentType::voice).areas, StringList{"b"});
    EXPECT_EQ(keys.getSearchFiler(ContentType::multipad).areas, StringList{"c"});
    EXPECT_EQ(keys.getSearchFiler(ContentType::song).areas, StringList{"d"});
    // Caught by hand because the message is compared too; the failure line is reached only if
    // nothing was thrown.
    try {
        keys.getSearchFiler(ContentType::pack);
        ADD_FAILURE() << "a pack has no filters";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "not implements");
    }
}

}  // namespace
}  // namespace app::services
