#pragma once

// The road from a chosen song to the result page, shared by the recommended style page (a
// picked file) and the local music song lists (a library song): the conversion into "tmp.wav"
// of the cache under the progress overlay, the decode alert, the analysis dialog, the run, the
// deletion of "tmp.wav" however the pick ends, and the hand-over 1800 ms after the run (at once
// after a run that failed). What it
// shows goes through RecommendationUi, so the road runs in tests without widgets.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/services/cancellation.h"
#include "app/services/music_library.h"
#include "app/services/recommend_style_run.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::desktop {

// The outcome of a conversion: the song's readable path and the WAV, both none when it failed.
struct ConvertedSong {
    std::optional<std::string> sourcePath;
    std::optional<std::string> wavPath;
};

struct RecommendationUi {
    // The page or list that runs the road still exists.
    std::function<bool()> alive;
    // The file the user picked, or none when the picker was cancelled.
    std::function<services::Task<std::optional<std::string>>()> pickFile;
    // Runs the conversion under the modal progress overlay.
    std::function<services::Task<ConvertedSong>(std::function<services::Task<ConvertedSong>()>)> underProgress;
    // The decode alert; not awaited.
    std::function<void()> showDecodeError;
    // Opens the analysis dialog; what it returns closes exactly that dialog.
    std::function<std::function<void()>()> openAnalysisDialog;
    // After the dialog has closed and the song's label is stored, 1800 ms after the run (at once
    // after a failed one); none
    // switches the desktop shell to its result page.
    std::function<void()> handOver;
    // The event a run from a library song logs before the run's own.
    std::string songEvent = "runRecommendStyleSongListTablet";
};

// "<cache>/tmp.wav", or none when the platform gives no cache folder.
std::optional<std::string> recommendationWavPath();

class RecommendationRoad : public std::enable_shared_from_this<RecommendationRoad> {
public:
    static std::shared_ptr<RecommendationRoad> make(services::ProviderContainer& container, RecommendationUi ui,
                                                    services::MusicLibrary* library = nullptr);

    // A hand-over still waiting is dropped with the road (its page has gone).
    ~RecommendationRoad() { gone_.cancel(); }

    // A pick is running (AUDIO FILES does nothing meanwhile).
    bool busy() const { return busy_; }

    // AUDIO FILES: one pick at a time; an error after the dialog opened closes the dialog and
    // ends the pick with a warning in the log.
    services::Task<> tapAudioFiles();
    // A song of a local music list.
    services::Task<> tapSong(services::MusicSong song);

    // The last scheduled hand-over, for whoever waits for it.
    const std::optional<services::Task<>>& handOver() const { return handOver_; }

private:
    RecommendationRoad(services::ProviderContainer& container, RecommendationUi ui, services::MusicLibrary* library)
        : container_(container), ui_(std::move(ui)), library_(library) {}

    // What the hand-over stores and what the run logs, read once the dialog is open.
    struct Described {
        services::RecommendedSongInfo info;
        services::RecommendationEvent event;
    };
    using Describe = std::function<services::Task<Described>()>;

    services::Task<> pickFile();
    services::Task<> runFromSong(services::MusicSong song);
    // After a conversion: "tmp.wav" deleted whatever happens; the alert when there is no WAV;
    // else the dialog, the description, the run and the hand-over scheduled.
    services::Task<> afterConversion(services::Task<ConvertedSong> conversion, Describe describe);

    services::ProviderContainer& container_;
    RecommendationUi ui_;
    services::MusicLibrary* library_;
    bool busy_ = false;
    std::optional<services::Task<>> handOver_;
    services::CancellationToken gone_;
};

}  // namespace app::desktop
