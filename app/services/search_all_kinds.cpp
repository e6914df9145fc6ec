#include "app/services/search_all_kinds.h"

#include <memory>

#include "app/services/advanced_search_filters.h"
#include "app/services/contents_lists.h"
#include "app/services/search_lists.h"

namespace app::services {

namespace {

using model::ContentType;

// Expires when the container goes. A run that waits on the server may outlive what started it
// (a page, a test) and its container: at its next step it then ends, touching nothing.
const StateProvider<bool> containerLifetime(true);

std::weak_ptr<const void> lifetimeOf(ProviderContainer& container) {
    return container.notifier(containerLifetime);
}

// Converts one type's results with its catalogue and publishes them into its search list.
template <class Meta>
Task<> publish(ProviderContainer& container, std::vector<model::ContentsMetaData> found,
               IncludeSwitchUse use) {
    std::vector<Meta> records;
    records.reserve(found.size());
    for (auto& record : found) {
        if (auto* typed = std::get_if<Meta>(&record)) records.push_back(std::move(*typed));
    }
    const auto alive = lifetimeOf(container);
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

// The kind's catalogue loaded again when its last load did not answer whole; true when it is
// whole (or was never loaded). A catalogue that comes whole is shown in its search list.
template <class Meta>
Task<bool> reloadIncomplete(ProviderContainer& container) {
    const auto alive = lifetimeOf(container);
    const auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
    if (catalogue->loadedCompletely()) co_return true;
    auto loading = catalogue->loadAgainIfIncomplete();
    const bool whole = co_await loading;
    if (alive.expired()) co_return false;
    if (catalogue->loadedCompletely()) container.notifier(searchListProviderOf<Meta>())->setUp();
    co_return whole;
}

}  // namespace

Task<bool> searchAndPublishAllKinds(ProviderContainer& container, KeyboardModels models,
                                    std::string keyword, AllKindsFilters filters,
                                    IncludeSwitchUse switches) {
    const auto alive = lifetimeOf(container);
    const ContentsSearcher searcher;
    auto styleCatalogue = reloadIncomplete<model::StyleMetaData>(container);
    auto voiceCatalogue = reloadIncomplete<model::VoiceMetaData>(container);
    auto multipadCatalogue = reloadIncomplete<model::MultiPadMetaData>(container);
    auto songCatalogue = reloadIncomplete<model::SongMetaData>(container);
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

bool catalogueUnanswered(ProviderContainer& container, ItemType type) {
    return withItemType(type, [&]<class Meta>() {
        return container.notifier(ContentsKind<Meta>::listProvider())->loadUnanswered();
    });
}

void refreshCatalogue(ProviderContainer& container, ItemType type) {
    withItemType(type, [&]<class Meta>() {
        if (container.notifier(ContentsKind<Meta>::listProvider())->loadedCompletely()) return;
        detach(launch([&container, alive = lifetimeOf(container)]() -> Task<> {
            auto loading = reloadIncomplete<Meta>(container);
            if (!co_await loading && !alive.expired())
                container.notifier(networkFailuresProvider)->report();
        }));
    });
}

}  // namespace app::services
