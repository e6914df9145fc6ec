#include "app/services/search_all_kinds.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>

#include "app/services/advanced_search_filters.h"
#include "app/services/contents_lists.h"
#include "app/services/search_lists.h"

namespace app::services {

namespace {

using model::ContentType;

// Converts one type's results with its catalogue and publishes them into its search list.
template <class Meta>
Task<> publish(ProviderContainer& container, std::vector<model::ContentsMetaData> found,
               IncludeSwitchUse use) {
    std::vector<Meta> records;
    records.reserve(found.size());
    for (auto& record : found) {
        if (auto* typed = std::get_if<Meta>(&record)) records.push_back(std::move(*typed));
    }
    const auto alive = container.lifetime();
    auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
    auto converting = catalogue->convert(std::move(records));
    auto entries = co_await converting;
    if (alive.expired()) co_return;
    bool includeFavorite = true;
    bool includeInstalled = true;
    if (use == IncludeSwitchUse::apply) {
        const auto switches = includeSwitchesOf(ContentsKind<Meta>::type);
        includeFavorite = container.read(switches.favorite);
        includeInstalled = container.read(switches.installed);
    }
    container.notifier(searchListProviderOf<Meta>())
        ->update(std::move(entries), includeFavorite, includeInstalled);
}

// Shows the kind's whole catalogue in its search list, unless the list shows a search's answer:
// a load that lands after a search leaves the answer (and the search field over it) as it is.
template <class Meta>
void showWholeCatalogue(ProviderContainer& container) {
    const auto search = container.notifier(searchListProviderOf<Meta>());
    if (container.notifier(ContentsKind<Meta>::listProvider())->loadedCompletely() && !search->answersSearch())
        search->setUp();
}

// Whether each kind's catalogue, in the order of kItemTypes, is whole.
std::array<bool, 4> wholeCatalogues(ProviderContainer& container) {
    std::array<bool, 4> whole{};
    for (std::size_t i = 0; i < whole.size(); ++i) {
        whole[i] = withItemType(kItemTypes[i], [&]<class Meta>() {
            return container.notifier(ContentsKind<Meta>::listProvider())->loadedCompletely();
        });
    }
    return whole;
}

// Shows each catalogue that has come whole since `before`.
void showCataloguesWholeSince(ProviderContainer& container, const std::array<bool, 4>& before) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!before[i]) withItemType(kItemTypes[i], [&]<class Meta>() { showWholeCatalogue<Meta>(container); });
    }
}

enum class Shown : bool { no, inItsSearchList };

// While it lives, the four search lists wait for a running search's answer.
class AnswersComing {
public:
    explicit AnswersComing(ProviderContainer& container) : container_(container), alive_(container.lifetime()) {
        set(true);
    }
    ~AnswersComing() {
        if (!alive_.expired()) set(false);
    }
    AnswersComing(const AnswersComing&) = delete;
    AnswersComing& operator=(const AnswersComing&) = delete;

private:
    void set(bool coming) {
        for (const ItemType type : kItemTypes) {
            withItemType(type, [&]<class Meta>() { container_.notifier(searchListProviderOf<Meta>())->setAnswerComing(coming); });
        }
    }
    ProviderContainer& container_;
    std::weak_ptr<const void> alive_;
};

// The kind's catalogue loaded again when its last load did not answer whole; true when it is
// whole (or was never loaded). A catalogue that comes whole is shown in its search list when
// `shown` says so.
template <class Meta>
Task<bool> reloadIncomplete(ProviderContainer& container, Shown shown) {
    const auto alive = container.lifetime();
    const auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
    if (catalogue->loadedCompletely()) co_return true;
    auto loading = catalogue->loadAgainIfIncomplete();
    const bool whole = co_await loading;
    if (alive.expired()) co_return false;
    if (shown == Shown::inItsSearchList) showWholeCatalogue<Meta>(container);
    co_return whole;
}

}  // namespace

Task<bool> searchAndPublishAllKinds(ProviderContainer& container, KeyboardModels models,
                                    std::string keyword, AllKindsFilters filters,
                                    IncludeSwitchUse switches) {
    const auto alive = container.lifetime();
    const ContentsSearcher searcher;
    // The search publishes its answer into the lists: a catalogue it loads again is shown only
    // when there is no answer to show.
    const auto wholeBefore = wholeCatalogues(container);
    std::optional<AnswersComing> coming(std::in_place, container);
    auto styleCatalogue = reloadIncomplete<model::StyleMetaData>(container, Shown::no);
    auto voiceCatalogue = reloadIncomplete<model::VoiceMetaData>(container, Shown::no);
    auto multipadCatalogue = reloadIncomplete<model::MultiPadMetaData>(container, Shown::no);
    auto songCatalogue = reloadIncomplete<model::SongMetaData>(container, Shown::no);
    auto styleSearch =
        searcher.searchReporting(keyword, models, ContentType::style, std::move(filters.style));
    auto voiceSearch =
        searcher.searchReporting(keyword, models, ContentType::voice, std::move(filters.voice));
    auto multipadSearch = searcher.searchReporting(keyword, models, ContentType::multipad,
                                                   std::move(filters.multipad));
    auto songSearch =
        searcher.searchReporting(keyword, models, ContentType::song, std::move(filters.song));
    auto styles = co_await styleSearch;
    auto voices = co_await voiceSearch;
    auto multipads = co_await multipadSearch;
    auto songs = co_await songSearch;
    const bool stylesWhole = co_await styleCatalogue;
    const bool voicesWhole = co_await voiceCatalogue;
    const bool multipadsWhole = co_await multipadCatalogue;
    const bool songsWhole = co_await songCatalogue;
    if (alive.expired()) co_return false;
    if (!(styles.answered && voices.answered && multipads.answered && songs.answered &&
          stylesWhole && voicesWhole && multipadsWhole && songsWhole)) {
        coming.reset();
        showCataloguesWholeSince(container, wholeBefore);
        container.notifier(networkFailuresProvider)->report();
        co_return false;
    }

    auto publishStyles =
        publish<model::StyleMetaData>(container, std::move(styles.records), switches);
    co_await publishStyles;
    if (alive.expired()) co_return false;
    auto publishVoices =
        publish<model::VoiceMetaData>(container, std::move(voices.records), switches);
    co_await publishVoices;
    if (alive.expired()) co_return false;
    auto publishMultiPads =
        publish<model::MultiPadMetaData>(container, std::move(multipads.records), switches);
    co_await publishMultiPads;
    if (alive.expired()) co_return false;
    auto publishSongs = publish<model::SongMetaData>(container, std::move(songs.records), switches);
    co_await publishSongs;
    co_return !alive.expired();
}

Task<bool> loadEveryCatalogueWhole(ProviderContainer& container) {
    const auto alive = container.lifetime();
    auto styles = reloadIncomplete<model::StyleMetaData>(container, Shown::inItsSearchList);
    auto voices = reloadIncomplete<model::VoiceMetaData>(container, Shown::inItsSearchList);
    auto multipads = reloadIncomplete<model::MultiPadMetaData>(container, Shown::inItsSearchList);
    auto songs = reloadIncomplete<model::SongMetaData>(container, Shown::inItsSearchList);
    const bool stylesWhole = co_await styles;
    const bool voicesWhole = co_await voices;
    const bool multipadsWhole = co_await multipads;
    const bool songsWhole = co_await songs;
    if (alive.expired()) co_return false;
    if (stylesWhole && voicesWhole && multipadsWhole && songsWhole) co_return true;
    container.notifier(networkFailuresProvider)->report();
    co_return false;
}

bool everyCatalogueWhole(ProviderContainer& container) {
    return std::all_of(std::begin(kItemTypes), std::end(kItemTypes), [&](ItemType type) {
        return withItemType(type, [&]<class Meta>() {
            return container.notifier(ContentsKind<Meta>::listProvider())->loadedCompletely();
        });
    });
}

bool someCatalogueUnanswered(ProviderContainer& container) {
    return std::any_of(std::begin(kItemTypes), std::end(kItemTypes),
                       [&](ItemType type) { return catalogueUnanswered(container, type); });
}

bool catalogueUnanswered(ProviderContainer& container, ItemType type) {
    return withItemType(type, [&]<class Meta>() {
        return container.notifier(ContentsKind<Meta>::listProvider())->loadUnanswered();
    });
}

void refreshCatalogue(ProviderContainer& container, ItemType type) {
    withItemType(type, [&]<class Meta>() {
        if (container.notifier(ContentsKind<Meta>::listProvider())->loadedCompletely()) return;
        detach(launch([&container, alive = container.lifetime()]() -> Task<> {
            auto loading = reloadIncomplete<Meta>(container, Shown::inItsSearchList);
            if (!co_await loading && !alive.expired())
                container.notifier(networkFailuresProvider)->report();
        }));
    });
}

}  // namespace app::services
