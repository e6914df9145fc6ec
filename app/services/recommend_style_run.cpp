/*
 * Drives one recommendation from the start phase to the end phase, publishing its progress and
 * results through the container's notifiers. analyze() does the downloads and the native call,
 * while moveOnToAnalyzing() runs beside it on a timer; they share only the phase. Each takes the
 * container's lifetime before waiting and checks it before touching the container again.
 */
#include "app/services/recommend_style_run.h"

#include "app/services/clock.h"
#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"
#include "app/services/recommend_style.h"

namespace app::services {

std::string_view toString(AnalyzeState state) {
    switch (state) {
    case AnalyzeState::start:
        return "AnalyzeState.start";
    case AnalyzeState::analyzing:
        return "AnalyzeState.analyzing";
    case AnalyzeState::end:
        return "AnalyzeState.end";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

const Provider<AnalyzeNotifier> analyzeProvider([](Ref) { return std::make_shared<AnalyzeNotifier>(); });

Task<> moveOnToAnalyzing(ProviderContainer& container, CancellationToken token) {
    const auto alive = container.lifetime();
    try {
        auto wait = delay(kAnalyzingDelay, token);
        co_await wait;
    } catch (const Cancelled&) {
        co_return;
    }
    if (alive.expired()) co_return;
    auto notifier = container.notifier(analyzeProvider);
    // A run may end within the 970 ms; without this test the late timer would turn `end` back into
    // `analyzing`.
    if (notifier->state() == AnalyzeState::start) notifier->set(AnalyzeState::analyzing);
}

std::string songLabel(const RecommendedSongInfo& info) {
    if (info.title && !info.title->empty()) {
        return *info.title + " - " + info.artist.value_or("Unknown Artist");
    }
    return info.fileName;
}

const Provider<RecommendedSongInfoNotifier> desktopRecommendedSongInfoProvider(
    [](Ref) { return std::make_shared<RecommendedSongInfoNotifier>(); });

Task<> analyze(ProviderContainer& container, std::string wavPath, RecommendationEvent event) {
    container.notifier(analyzeProvider)->set(AnalyzeState::start);
    const auto& selected = container.read(selectedInstrumentProvider);
    // Read before the first wait, so a keyboard selected during the downloads does not change this
    // run's database.
    const std::optional<model::Instruments> instrument =
        selected ? std::optional(selected->instrument) : std::nullopt;

    // The container goes with its window, which may close during any of the waits.
    const auto alive = container.lifetime();
    const RecommendStyleDownloader downloader;
    auto fetchDatabase = downloader.downloadDatabase(instrument);
    const std::string databasePath = co_await fetchDatabase;
    auto fetchModel = downloader.downloadModel();
    const std::string modelPath = co_await fetchModel;
    // One check serves both downloads, since the downloader works from its own settings and never
    // uses the container.
    if (alive.expired()) co_return;

    // The event was passed by value, so these additions stay within this run.
    event.parameters["databasePath"] = databasePath;
    event.parameters["modelPath"] = modelPath;
    analytics().log(event.name, event.parameters);

    auto recommending = controller().runRecommendStyle(wavPath, databasePath, modelPath);
    const RecommendStyleList reply = co_await recommending;
    if (alive.expired()) co_return;
    // The reason first: the result pages read it when the list publishes.
    container.notifier(recommendFailureProvider)->set(reply.result());
    container.notifier(harmletedListProvider)
        ->setRecommendedStyleList({reply.recommendstylelist().begin(), reply.recommendstylelist().end()});
    container.notifier(analyzeProvider)->set(AnalyzeState::end);
}

}  // namespace app::services
