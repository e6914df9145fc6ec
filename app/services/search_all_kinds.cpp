#include "app/services/search_all_kinds.h"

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
    auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
    auto converting = catalogue->convert(std::move(records));
    auto entries = co_await converting;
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

}  // namespace

Task<> searchAndPublishAllKinds(ProviderContainer& container, KeyboardModels models,
                                std::string keyword, AllKindsFilters filters,
                                IncludeSwitchUse switches) {
    const ContentsSearcher searcher;
    auto styleSearch = searcher.search(keyword, models, ContentType::style, std::move(filters.style));
    auto voiceSearch = searcher.search(keyword, models, ContentType::voice, std::move(filters.voice));
    auto multipadSearch =
        searcher.search(keyword, models, ContentType::multipad, std::move(filters.multipad));
    auto songSearch = searcher.search(keyword, models, ContentType::song, std::move(filters.song));
    auto styles = co_await styleSearch;
    auto voices = co_await voiceSearch;
    auto multipads = co_await multipadSearch;
    auto songs = co_await songSearch;

    auto publishStyles = publish<model::StyleMetaData>(container, std::move(styles), switches);
    co_await publishStyles;
    auto publishVoices = publish<model::VoiceMetaData>(container, std::move(voices), switches);
    co_await publishVoices;
    auto publishMultiPads =
        publish<model::MultiPadMetaData>(container, std::move(multipads), switches);
    co_await publishMultiPads;
    auto publishSongs = publish<model::SongMetaData>(container, std::move(songs), switches);
    co_await publishSongs;
}

}  // namespace app::services
