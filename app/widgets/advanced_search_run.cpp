/*
 * Runs one search over the four content types and hands back the filters it used. The filters are
 * read before the first suspension, so the search works on the selections as they stood at the
 * call. After the wait the container is touched again just for the tempo values, and each of those
 * reads depends on the lifetime check before it.
 */
#include "app/widgets/advanced_search_run.h"

#include "app/services/advanced_search_filters.h"
#include "app/services/search_all_kinds.h"

namespace app::widgets {

namespace {

using model::ContentType;
using services::ProviderContainer;

// The kept tempo of a type, read again when the run ends.
void keepTempo(ProviderContainer& container, const services::Provider<services::TempoNotifier>& provider,
               model::SearchFilters& kept) {
    const auto& tempo = container.read(provider);
    kept.tempoLow = tempo.low;
    kept.tempoHigh = tempo.high;
    kept.tempoOn = tempo.enabled;
}

}  // namespace

services::Task<std::optional<model::SearchContentsKeys>> advancedSearchAll(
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

    // The container may be destroyed while the coroutine is suspended. This handle does not keep
    // it alive, it just tells afterwards whether `container` may still be used.
    const auto alive = container.lifetime();
    auto searching = services::searchAndPublishAllKinds(
        container, std::move(models), text,
        {style.request, voice.request, multipad.request, song.request},
        services::IncludeSwitchUse::apply);
    // The wait comes first in the condition, so the lifetime is tested after resumption. An
    // expired container gives none even when the search succeeded.
    if (!co_await searching || alive.expired()) co_return std::nullopt;

    keepTempo(container, services::styleTempoProvider, style.kept);
    keepTempo(container, services::multipadTempoProvider, multipad.kept);
    co_return model::SearchContentsKeys{contentType,   std::move(text),        std::move(style.kept),
                                        std::move(voice.kept), std::move(multipad.kept),
                                        std::move(song.kept)};
}

}  // namespace app::widgets
