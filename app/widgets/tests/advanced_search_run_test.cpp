// The advanced search run against the local content server: what each of the four requests
// carries for the filter state, what the run returns, and what it publishes into the search
// lists with the include switches.

#include "app/widgets/advanced_search_run.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/services/advanced_search_filters.h"
#include "app/services/catalogue_services.h"
#include "app/services/root_state.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/services/testing/content_server_test.h"

namespace app::widgets {
namespace {

using model::ContentType;
using model::Instruments;
using services::ItemType;
using services::StringList;
using services::tools::Calls;
using services::tools::PathBehaviour;
using engine::testing::waitUntil;

class AdvancedSearchRunTest : public services::testing::ContentServerTest {
protected:
    // Every vocabulary has arrived (or failed) and every catalogue of both models is loaded.
    void settle() {
        for (const auto& chips : services::chipGroups) {
            container.read(chips.vocabulary);
            EXPECT_TRUE(waitUntil([&] { return !container.read(chips.vocabulary).isLoading(); }));
        }
        for (const auto type : services::kItemTypes) {
            catalogue.fetchContentsList(container, type,
                                        services::RootState::kModelsWithoutKeyboard);
            await(catalogue.lastLoad(type));
        }
    }
    void toggle(const services::SelectionProvider& provider, std::int64_t index) {
        container.notifier(provider)->multipadAreaToggleSelection(index);
    }
    std::optional<model::SearchContentsKeys> run(std::string text = "",
                                                 services::KeyboardModels models =
                                                     services::RootState::kModelsWithoutKeyboard) {
        return await(advancedSearchAll(ContentType::style, container, std::move(models), std::move(text)));
    }
    // The segments of the kind's first search request from the models on: models, areas,
    // categories, types, tags, subcategories, tempo, beats, keyword.
    QStringList sent(const std::string& kind) const {
        const QString prefix = QString::fromStdString("/v2/search/" + kind + "/");
        for (const auto& request : server.requests()) {
            const auto path = QString::fromStdString(request.path);
            if (path.startsWith(prefix)) return path.mid(prefix.size()).split('/').mid(0, 9);
        }
        ADD_FAILURE() << "no search request of " << kind;
        return {};
    }
    template <class Meta>
    StringList shown() {
        StringList ids;
        for (const auto& entry : container.read(services::searchListProviderOf<Meta>()))
            ids.push_back(entry->id());
        return ids;
    }

    services::CatalogueServices catalogue;
};

const QStringList kAllStars = {"*", "*", "*", "*", "*", "*", "*", "*"};

TEST_F(AdvancedSearchRunTest, NothingChosenSendsAStarInEverySegmentOfAllFourAndNamesBothModels) {
    settle();
    const auto keys = run();
    ASSERT_TRUE(keys);
    for (const char* kind : {"style", "voice", "multipad", "song"}) {
        const auto segments = sent(kind);
        ASSERT_EQ(segments.size(), 9) << kind;
        EXPECT_EQ(segments.mid(1), kAllStars) << kind;
        // No keyboard selected: both models, as the searcher spells them.
        EXPECT_TRUE(segments[0].contains("Corvane2") && segments[0].contains("ZRD-QT52")) << kind;
    }
    EXPECT_EQ(keys->contentType, ContentType::style);
    EXPECT_EQ(keys->styleFilters, model::SearchFilters({.tempoLow = 90, .tempoHigh = 120}));
    EXPECT_EQ(keys->voiceFilters, model::SearchFilters{});
    EXPECT_EQ(keys->songFilters, model::SearchFilters{});
}

// Every group's chips chosen, style tempo on with its bounds the wrong way round: each type
// sends only its own groups, voices and songs no tempo or beats, songs only areas.
TEST_F(AdvancedSearchRunTest, EachTypeSendsOnlyItsOwnFilters) {
    settle();
    for (const auto& chips : services::chipGroups) toggle(chips.selection, 0);
    // Two areas chosen the other way round still go in vocabulary order; the beat 4/4 goes as 4-4.
    toggle(services::styleAreaSelectedListProvider, 3);
    toggle(services::styleBeatsSelectedListProvider, 0);
    toggle(services::styleBeatsSelectedListProvider, 2);
    auto tempo = container.notifier(services::styleTempoProvider);
    tempo->setValue(true);
    tempo->setLowValue(150);
    tempo->setHighValue(100);

    const auto keys = run(" Warm  Pad ");
    ASSERT_TRUE(keys);

    EXPECT_EQ(sent("style").mid(1),
              QStringList({"Brazil%7CUK", "Latin", "*", "chill", "*", "150-100", "4-4", "Warm%7CPad"}));
    EXPECT_EQ(sent("voice").mid(1),
              QStringList({"Japan", "Pad", "S.Art", "*", "Synth", "*", "*", "Warm%7CPad"}));
    EXPECT_EQ(sent("multipad").mid(1),
              QStringList({"USA", "Funk", "Loop", "*", "*", "*", "4-4", "Warm%7CPad"}));
    EXPECT_EQ(sent("song").mid(1), QStringList({"France", "*", "*", "*", "*", "*", "*", "Warm%7CPad"}));

    EXPECT_EQ(keys->text, " Warm  Pad ");
    EXPECT_EQ(keys->styleFilters, model::SearchFilters({.areas = {"Brazil", "UK"},
                                                       .categories = {"Latin"},
                                                       .tags = {"chill"},
                                                       .beats = {"4/4"},
                                                       .tempoLow = 150,
                                                       .tempoHigh = 100,
                                                       .tempoOn = true}));
    EXPECT_EQ(keys->voiceFilters, model::SearchFilters({.areas = {"Japan"},
                                                       .categories = {"Pad"},
                                                       .types = {"S.Art"},
                                                       .subcategories = {"Synth"}}));
    EXPECT_EQ(keys->multipadFilters, model::SearchFilters({.areas = {"USA"},
                                                          .categories = {"Funk"},
                                                          .types = {"Loop"},
                                                          .beats = {"4/4"},
                                                          .tempoLow = 90,
                                                          .tempoHigh = 120}));
    EXPECT_EQ(keys->songFilters, model::SearchFilters({.areas = {"France"}}));
}

TEST_F(AdvancedSearchRunTest, TheSelectedKeyboardAloneIsSearched) {
    settle();
    run("", {Instruments::qt52});
    for (const char* kind : {"style", "voice", "multipad", "song"})
        EXPECT_EQ(sent(kind).value(0), "ZRD-QT52") << kind;
}

TEST_F(AdvancedSearchRunTest, IncludeInstalledOffForVoicesDropsInstalledVoicesOnly) {
    settle();
    container.notifier(services::allVoiceListProvider)->getData("V1")->isInstalled = true;
    container.notifier(services::allStyleListProvider)->getData("S100")->isInstalled = true;
    // Both a favourite and installed: dropped by either switch.
    container.notifier(services::allVoiceListProvider)->getData("V3")->isFavorite = true;
    container.notifier(services::allVoiceListProvider)->getData("V3")->isInstalled = true;
    container.notifier(services::voiceInstalledProvider)->set(false);

    run();

    // Sorted by name: Bright Piano, Nylon Guitar, Warm Pad.
    EXPECT_EQ(shown<model::VoiceMetaData>(), StringList{"V2"});
    EXPECT_EQ(shown<model::StyleMetaData>(), (StringList{"S101", "S100", "S104", "S103", "S102"}));
    EXPECT_EQ(shown<model::SongMetaData>(), (StringList{"G1", "G2"}));
}

TEST_F(AdvancedSearchRunTest, AResultMissingFromTheCatalogueIsNotShown) {
    settle();
    // The catalogue of the selected model alone lacks the other model's voices.
    catalogue.fetchContentsList(container, ItemType::voice, {Instruments::qt52});
    await(catalogue.lastLoad(ItemType::voice));
    run();
    EXPECT_EQ(shown<model::VoiceMetaData>(), (StringList{"V3", "V1"}));
}

TEST_F(AdvancedSearchRunTest, AFailedVocabularyCountsAsEmptyAndTheRunGoesOn) {
    server.script("/listtags/multipad", PathBehaviour::answering(500), Calls::Every);
    settle();
    const auto keys = run();
    ASSERT_TRUE(keys);
    EXPECT_EQ(sent("multipad").mid(1), kAllStars);
    EXPECT_TRUE(keys->multipadFilters.beats.empty());
}

// A failure is not an empty result: the lists keep what they showed, the failure is reported
// for the alert and the run gives no keys, so that no result page opens on the old lists.
TEST_F(AdvancedSearchRunTest, AServerThatDoesNotAnswerKeepsTheListsAndReportsTheFailure) {
    settle();
    const auto styles = shown<model::StyleMetaData>();
    const auto songs = shown<model::SongMetaData>();
    ASSERT_FALSE(styles.empty());
    server.script("/v2/search/*", PathBehaviour::answering(500), Calls::Every);
    const auto keys = run();
    EXPECT_EQ(shown<model::StyleMetaData>(), styles);
    EXPECT_EQ(shown<model::SongMetaData>(), songs);
    EXPECT_EQ(container.read(services::networkFailuresProvider), 1);
    EXPECT_FALSE(keys.has_value());
}

// The run's container goes while the run waits for the server (the page or root that started it
// gone): the run ends at its next step, without touching that container.
TEST_F(AdvancedSearchRunTest, ARunWhoseContainerGoesEndsWithoutTouchingIt) {
    auto own = std::make_unique<services::ProviderContainer>();
    for (const auto type : services::kItemTypes) {
        catalogue.fetchContentsList(*own, type, services::RootState::kModelsWithoutKeyboard);
        await(catalogue.lastLoad(type));
    }
    auto running = services::searchAndPublishAllKinds(*own, services::RootState::kModelsWithoutKeyboard,
                                                      "", {}, services::IncludeSwitchUse::ignore);
    ASSERT_FALSE(running.isDone());
    own.reset();
    EXPECT_FALSE(await(running));
}

}  // namespace
}  // namespace app::widgets
