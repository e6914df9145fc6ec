/*
 * Carries a chosen song through conversion, analysis and hand-over as a chain of coroutines. Both
 * entry points, tapAudioFiles and tapSong, prepare a conversion task and a function that describes
 * the song, and meet in afterConversion. Errors travel back up to the entry points, which log
 * them. The hand-over is a separate task that the pick does not wait for; it is tied to the road
 * only through the cancellation token. Since windows can close during any wait, the page and the
 * container are checked again before they are used.
 */
#include "app/desktop/recommend_style_page_model.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

#include "app/desktop/selected_menu.h"
#include "app/services/clock.h"
#include "app/services/contents_downloader.h"
#include "app/services/recommend_style.h"
#include "app/services/wavforge_client.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using services::Task;

void removeWav() {
    if (const auto path = recommendationWavPath()) {
        // With the error code, a missing or locked file raises no exception, which would otherwise
        // replace the error that afterConversion is holding during its clean-up.
        std::error_code ignored;
        fs::remove(*path, ignored);
    }
}

// Converts the file into "tmp.wav": its path, or none when the plug-in answered false.
Task<std::optional<std::string>> createWavAudioPath(std::string path) {
    const auto wav = recommendationWavPath();
    // No cache folder looks the same to the caller as a refused conversion, and ends in the decode
    // alert.
    if (!wav) co_return std::nullopt;
    // The cache folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(QString::fromStdString(*wav)).absolutePath());
    auto converting = services::Wavforge::convert(path, *wav);
    const bool converted = co_await converting;
    if (converted) co_return wav;
    co_return std::nullopt;
}

// The library song resolved and converted; a resolver's temporary copy is deleted afterwards.
Task<ConvertedSong> createWavFromSong(services::MusicLibrary& library, services::MusicSong song) {
    // This ends as a warning in the log with no alert, whereas a song that cannot be resolved
    // returns an empty result below and does bring up the decode alert.
    if (!song.uri) throw std::runtime_error("the song has no address");
    auto resolving = library.resolve(*song.uri, song.fileExtension);
    const auto resolved = co_await resolving;
    if (!resolved) co_return ConvertedSong{};
    std::optional<std::string> wav;
    // Holds the exception back so that the temporary copy is deleted on both outcomes before the
    // error goes on.
    std::exception_ptr error;
    try {
        auto converting = createWavAudioPath(resolved->path);
        wav = co_await converting;
    } catch (...) {
        error = std::current_exception();
    }
    if (resolved->temporary) {
        std::error_code ignored;
        fs::remove(resolved->path, ignored);
    }
    if (error) std::rethrow_exception(error);
    if (!wav) co_return ConvertedSong{};
    // For a temporary copy the source path names a file that has just been deleted. runFromSong
    // only writes it into the event; do not open it later.
    co_return ConvertedSong{resolved->path, wav};
}

// Everything but the container is taken by value and lives in this coroutine's frame, so the wait
// needs nothing from the road, which may be destroyed meanwhile.
Task<> handOverLater(services::ProviderContainer& container, std::chrono::milliseconds after,
                     std::function<bool()> alive, std::function<void()> closeDialog,
                     std::function<void()> handOver, services::RecommendedSongInfo info,
                     services::CancellationToken gone) {
    try {
        auto wait = services::delay(after, gone);
        // Destroying the road cancels the token and ends the wait with Cancelled; the dialog is
        // then left alone.
        co_await wait;
    } catch (const services::Cancelled&) {
        co_return;
    }
    // The page can go while a running pick still holds the road, and then the token is not
    // cancelled; this check covers that case.
    if (!alive()) co_return;
    closeDialog();
    // Stored before the switch, so that the result page finds the song's label already set.
    container.notifier(services::desktopRecommendedSongInfoProvider)->set(std::move(info));
    if (handOver) {
        handOver();
    } else {
        container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::recommendedStyleResult);
    }
}

}  // namespace

std::optional<std::string> recommendationWavPath() {
    const auto cache = services::FileDownloader::getCachePath();
    if (!cache) return std::nullopt;
    return *cache + "/tmp.wav";
}

std::shared_ptr<RecommendationRoad> RecommendationRoad::make(services::ProviderContainer& container,
                                                             RecommendationUi ui,
                                                             services::MusicLibrary* library) {
    // The constructor is private, which rules out make_shared, and shared_from_this works only on
    // an object owned by a shared_ptr.
    return std::shared_ptr<RecommendationRoad>(new RecommendationRoad(container, std::move(ui), library));
}

Task<> RecommendationRoad::tapAudioFiles() {
    if (busy_) co_return;
    // Keeps the road alive through the waits even if its page drops it.
    const auto self = shared_from_this();
    busy_ = true;
    try {
        auto picking = pickFile();
        co_await picking;
    } catch (const std::exception& error) {
        qWarning() << "the recommendation ended with an error:" << error.what();
    }
    // Reached after a normal end and after a logged error. The button works again as soon as the
    // run ends, even while the hand-over is still waiting.
    busy_ = false;
}

Task<> RecommendationRoad::tapSong(services::MusicSong song) {
    const auto self = shared_from_this();
    try {
        auto running = runFromSong(std::move(song));
        co_await running;
    } catch (const std::exception& error) {
        qWarning() << "the recommendation ended with an error:" << error.what();
    }
}

Task<> RecommendationRoad::pickFile() {
    auto picking = ui_.pickFile();
    const std::optional<std::string> picked = co_await picking;
    // Covers a cancelled dialog, an empty path and a page that was closed while the dialog was
    // open.
    if (!picked || picked->empty() || !ui_.alive()) co_return;
    const std::string path = *picked;

    auto conversion = ui_.underProgress([path]() -> Task<ConvertedSong> {
        auto converting = createWavAudioPath(path);
        auto wav = co_await converting;
        // The source path is set even when there is no WAV, so only wavPath tells whether the
        // conversion worked.
        co_return ConvertedSong{path, wav};
    });
    // A coroutine lambda keeps its captures in the lambda object, not in its frame.
    // afterConversion takes this function by value and holds it through the wait, which keeps the
    // path valid.
    auto describe = [path]() -> Task<Described> {
        auto reading = services::readSongMetadataAsync(path);
        const services::SongMetadata metadata = co_await reading;
        const std::string fileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        Described described;
        described.info.title = metadata.trackName;
        if (metadata.trackArtistNames) described.info.artist = metadata.trackArtistNames->front();
        described.info.fileName = fileName;
        // Missing tags become empty text here, while the info keeps them as none: an untagged
        // "/music/a.mp3" logs the title "" and the file name "a.mp3".
        described.event = {"runRecommendStylePC",
                           {{"srcPath", path}, {"songTitle", metadata.trackName.value_or("")}, {"songFileName", fileName}}};
        co_return described;
    };
    auto running = afterConversion(std::move(conversion), describe);
    co_await running;
}

Task<> RecommendationRoad::runFromSong(services::MusicSong song) {
    services::MusicLibrary& library = library_ ? *library_ : services::musicLibrary();
    auto conversion = ui_.underProgress([&library, song] { return createWavFromSong(library, song); });
    auto describe = [song]() -> Task<Described> {
        Described described;
        described.info = {song.title, song.artist, song.displayName};
        co_return described;
    };
    // The event's source path is known once the conversion has ended.
    auto converted = std::make_shared<std::optional<std::string>>();
    // Reads the shared source path only when it runs; afterConversion awaits the conversion first,
    // so the value has been written by then.
    auto withEvent = [describe, converted, name = ui_.songEvent]() -> Task<Described> {
        auto describing = describe();
        Described described = co_await describing;
        described.event = {name,
                           {{"srcPath", converted->value_or("")}, {"songTitle", described.info.title.value_or("")}}};
        co_return described;
    };
    // Called on the spot, so the lambda object is gone after this statement. It captures nothing
    // and takes its inputs as parameters, which move into the coroutine's frame and last.
    auto noted = [](Task<ConvertedSong> conversion, std::shared_ptr<std::optional<std::string>> source) -> Task<ConvertedSong> {
        ConvertedSong result = co_await conversion;
        *source = result.sourcePath;
        co_return result;
    }(std::move(conversion), converted);
    auto running = afterConversion(std::move(noted), withEvent);
    co_await running;
}

Task<> RecommendationRoad::afterConversion(Task<ConvertedSong> conversion, Describe describe) {
    // Stays empty until the dialog opens, which is how the error path knows whether there is one
    // to close.
    std::function<void()> closeDialog;
    std::exception_ptr error;
    // The container goes with its window, which may close during any of the waits.
    const auto alive = container_.lifetime();
    try {
        const ConvertedSong converted = co_await conversion;
        if (!ui_.alive()) {
            // Nothing more to show: the page has gone.
        } else if (!converted.wavPath) {
            ui_.showDecodeError();
        } else {
            closeDialog = ui_.openAnalysisDialog();
            auto describing = describe();
            const Described described = co_await describing;
            // The container is a plain reference, so it is tested after each wait before it is
            // touched: here after reading the description, and again after the run.
            if (!alive.expired()) {
                auto running = services::analyze(container_, *converted.wavPath, described.event);
                co_await running;
            }
            if (!alive.expired()) {
                // The end's mark lingers only after a success; a failure is told on the result page.
                const bool failed = container_.read(services::recommendFailureProvider) != RECOMMEND_STYLE_OK;
                // Scheduled, not awaited: "tmp.wav" is deleted and the pick ends while the dialog
                // stays open for the delay. From here on, closing the dialog is the hand-over's
                // task.
                handOver_ = handOverLater(container_, failed ? std::chrono::milliseconds(0) : services::kHandOverDelay,
                                          ui_.alive, closeDialog, ui_.handOver, described.info, gone_);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Also after a failed conversion: a file the converter left half written goes too.
    removeWav();
    if (error) {
        if (closeDialog) closeDialog();
        std::rethrow_exception(error);
    }
}

}  // namespace app::desktop
