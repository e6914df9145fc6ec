#include "app/widgets/advanced_search_run.h"

#include "app/services/advanced_search_filters.h"
#include "app/services/contents_lists.h"
#include "app/services/contents_searcher.h"
#include "app/services/search_lists.h"

namespace app::widgets {

namespace {

using model::ContentType;
using services::ProviderContainer;

// Converts one type's results with its catalogue and publishes them into its search list.
template <class Meta>
services::Task<> publish(ProviderContainer& container, std::vector<model::ContentsMetaData> found) {
    std::vector<Meta> records;
    records.reserve(found.size());
    for (auto& record : found) {
        if (auto* typed = std::get_if<Meta>(&record)) records.push_back(std::move(*typed));
    }
    auto catalogue = container.notifier(services::ContentsKind<Meta>::listProvider());
    auto converting = catalogue->convert(std::move(records));
    auto entries = co_await converting;
    const auto switches = services::includeSwitchesOf(services::ContentsKind<Meta>::type);
    const bool includeFavorite = container.read(switches.favorite);
    const bool includeInstalled = container.read(switches.installed);
    container.notifier(services::searchListProviderOf<Meta>())
        ->update(std::move(entries), includeFavorite, includeInstalled);
}

// The kept tempo of a type, read again when the run ends.
void keepTempo(ProviderContainer& container, const services::Provider<services::TempoNotifier>& provider,
               model::SearchFilters& kept) {
    const auto& tempo = container.read(provider);
    kept.tempoLow = tempo.low;
    kept.tempoHigh = tempo.high;
    kept.tempoOn = tempo.enabled;
}

}  // namespace

services::Task<model::SearchContentsKeys> advancedSearchAll(
    model::ContentType contentType, ProviderContainer& container, services::KeyboardModels models,
    std::string text, std::shared_ptr<services::PreviewPlayerPart> previewPlayer) {
    if (previewPlayer) previewPlayer->stop();

    const auto read = [&](ContentType type) {
        return services::readSearchFilters(container, type, services::FailedBeats::empty);
    };
    auto style = read(ContentType::style);
    auto voice = read(ContentType::voice);
    auto multipad = read(ContentType::multipad);
    auto song = read(ContentType::song);

    const services::ContentsSearcher searcher;
    auto styleSearch = searcher.search(text, models, ContentType::style, style.request);
    auto voiceSearch = searcher.search(text, models, ContentType::voice, voice.request);
    auto multipadSearch = searcher.search(text, models, ContentType::multipad, multipad.request);
    auto songSearch = searcher.search(text, models, ContentType::song, song.request);
    auto styles = co_await styleSearch;
    auto voices = co_await voiceSearch;
    auto multipads = co_await multipadSearch;
    auto songs = co_await songSearch;

    auto publishStyles = publish<model::StyleMetaData>(container, std::move(styles));
    co_await publishStyles;
    auto publishVoices = publish<model::VoiceMetaData>(container, std::move(voices));
    co_await publishVoices;
    auto publishMultiPads = publish<model::MultiPadMetaData>(container, std::move(multipads));
    co_await publishMultiPads;
    auto publishSongs = publish<model::SongMetaData>(container, std::move(songs));
    co_await publishSongs;

    keepTempo(container, services::styleTempoProvider, style.kept);
    keepTempo(container, services::multipadTempoProvider, multipad.kept);
    co_return model::SearchContentsKeys{contentType,   std::move(text),        std::move(style.kept),
                                        std::move(voice.kept), std::move(multipad.kept),
                                        std::move(song.kept)};
}

}  // namespace app::widgets
