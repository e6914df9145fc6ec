#pragma once

// One style recommendation as the pages run it: the analysis dialog's phase (AnalyzeState), the
// analysed song's label (RecommendedSongInfo) and the run itself, which fetches the keyboard's
// embedding database and the embedding model, logs the caller's event, asks the native core and
// stores the recommended styles.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/analytics.h"
#include "app/services/cancellation.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// The phase the analysis dialog shows, in its order.
enum class AnalyzeState { start, analyzing, end };

// "AnalyzeState.start", ...
std::string_view toString(AnalyzeState state);

// The dialog's phase: `end` at first and between runs.
class AnalyzeNotifier : public Notifier<AnalyzeState> {
public:
    AnalyzeNotifier() : Notifier(AnalyzeState::end) {}
    void set(AnalyzeState state) { setState(state); }
};
extern const Provider<AnalyzeNotifier> analyzeProvider;

// How long after its start animation has loaded the dialog moves on to `analyzing`.
inline constexpr std::chrono::milliseconds kAnalyzingDelay{970};
// How long after the run's end the dialog closes and the result page shows.
inline constexpr std::chrono::milliseconds kHandOverDelay{1800};

// 970 ms after the start animation has loaded: `analyzing`, but only while it is still `start`.
// A cancelled token (the dialog went) ends the wait quietly.
Task<> moveOnToAnalyzing(ProviderContainer& container, CancellationToken token = {});

// The analysed song as the result page labels it.
struct RecommendedSongInfo {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::string fileName;
    bool operator==(const RecommendedSongInfo&) const = default;
};

// "Title - Artist" ("Unknown Artist" without one) when the title is there and not empty, else
// the file name.
std::string songLabel(const RecommendedSongInfo& info);

class RecommendedSongInfoNotifier : public Notifier<RecommendedSongInfo> {
public:
    RecommendedSongInfoNotifier() : Notifier(RecommendedSongInfo{}) {}
    void set(RecommendedSongInfo info) { setState(std::move(info)); }
};
extern const Provider<RecommendedSongInfoNotifier> desktopRecommendedSongInfoProvider;

// The caller's analytics event; the run adds "databasePath" and "modelPath".
struct RecommendationEvent {
    std::string name;
    AnalyticsParameters parameters;
};

// The run: `start`; the database of the selected keyboard's model (corvane2 without one); the
// model; the event; the native recommendation on the WAV; the recommended list; `end`. A failed
// download leaves its path empty, and the list then comes out empty. Errors pass to the caller.
Task<> analyze(ProviderContainer& container, std::string wavPath, RecommendationEvent event);

}  // namespace app::services
