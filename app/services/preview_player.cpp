#include "app/services/preview_player.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <stdexcept>

namespace app::services {

std::string toString(AudioState state) {
    static constexpr const char* names[] = {"AudioState.loading", "AudioState.ready",
                                            "AudioState.playing", "AudioState.paused"};
    return names[static_cast<int>(state)];
}

AudioState audioStateOf(const PlayerState& state) {
    const auto processing = state.processing;
    if (processing == ProcessingState::loading || processing == ProcessingState::buffering) {
        return AudioState::loading;
    }
    if (processing == ProcessingState::ready && !state.playing) return AudioState::ready;
    if (state.playing && processing != ProcessingState::completed) return AudioState::playing;
    return AudioState::paused;
}

namespace {

// QMediaPlayer behind the AudioPlayer interface; a list of sources is played by moving to the
// next one at each end of media.
class QtAudioPlayer final : public AudioPlayer {
public:
    explicit QtAudioPlayer(bool withOutput) {
        // Without a sound device Qt's FFmpeg back end would render into an output it failed to
        // open and crash; the preview then plays silently.
        if (withOutput && !QMediaDevices::audioOutputs().isEmpty()) player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) { onStatus(status); });
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                         [this] { publish(); });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this] {
            fail(player_.errorString().toStdString());
        });
    }

    void setStateListener(std::function<void(const PlayerState&)> listener) override {
        listener_ = std::move(listener);
    }
    Task<> load(std::string url) override {
        std::vector<std::string> urls{std::move(url)};
        return setSources(std::move(urls), 0, PlayDuration::zero());
    }
    Task<> setSources(std::vector<std::string> urls, std::size_t index,
                      PlayDuration position) override {
        failLoad(std::runtime_error("replaced by another source"));
        urls_ = std::move(urls);
        index_ = index;
        stopped_ = false;
        failed_ = false;
        Completer<void> loaded;
        loading_ = loaded;
        if (index_ >= urls_.size()) {
            failLoad(std::invalid_argument("no source at that index"));
        } else {
            player_.setSource(QUrl(QString::fromStdString(urls_[index_])));
            if (position > PlayDuration::zero()) player_.setPosition(position.count());
        }
        return loaded.task();
    }
    void play() override {
        stopped_ = false;
        player_.play();
    }
    void pause() override { player_.pause(); }
    // A stopped player is idle, as before anything was loaded, not ready.
    void stop() override {
        stopped_ = true;
        player_.stop();
        publish();
    }
    std::optional<PlayDuration> duration() const override {
        const qint64 length = player_.duration();
        if (length <= 0) return std::nullopt;
        return PlayDuration(length);
    }

private:
    void onStatus(QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            if (loading_) {
                auto loaded = std::move(*loading_);
                loading_.reset();
                loaded.complete();
            }
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail("the media cannot be played");
            return;
        } else if (status == QMediaPlayer::EndOfMedia && index_ + 1 < urls_.size()) {
            // The next item of the list follows on.
            ++index_;
            player_.setSource(QUrl(QString::fromStdString(urls_[index_])));
            player_.play();
            return;
        }
        publish();
    }
    // A source that cannot be played ends its preview until another source is set: Qt's player
    // may still start "playing" it, with nothing to play, and never end.
    void fail(const std::string& reason) {
        failLoad(std::runtime_error(reason));
        failed_ = true;
        publish();
    }
    void failLoad(const std::exception& error) {
        if (!loading_) return;
        auto loading = std::move(*loading_);
        loading_.reset();
        loading.fail(std::runtime_error(error.what()));
    }
    void publish() {
        if (!listener_) return;
        PlayerState state;
        state.playing = player_.playbackState() == QMediaPlayer::PlayingState;
        switch (player_.mediaStatus()) {
            case QMediaPlayer::LoadingMedia:
                state.processing = ProcessingState::loading;
                break;
            case QMediaPlayer::StalledMedia:
            case QMediaPlayer::BufferingMedia:
                state.processing = ProcessingState::buffering;
                break;
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferedMedia:
                state.processing = ProcessingState::ready;
                break;
            case QMediaPlayer::EndOfMedia:
                state.processing = ProcessingState::completed;
                break;
            case QMediaPlayer::NoMedia:
            case QMediaPlayer::InvalidMedia:
                state.processing = ProcessingState::idle;
                break;
        }
        if (stopped_) state.processing = ProcessingState::idle;
        if (failed_) {
            if (player_.playbackState() != QMediaPlayer::StoppedState) player_.stop();
            state = PlayerState{};
        }
        listener_(state);
    }

    QAudioOutput output_;
    QMediaPlayer player_;
    std::function<void(const PlayerState&)> listener_;
    std::vector<std::string> urls_;
    std::size_t index_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    std::optional<Completer<void>> loading_;
};

}  // namespace

std::unique_ptr<AudioPlayer> makeQtAudioPlayer(bool withOutput) {
    return std::make_unique<QtAudioPlayer>(withOutput);
}

JustAudioState::JustAudioState(AudioPlayerFactory factory,
                               std::shared_ptr<PlayTimeStateNotifier> playTime)
    : Notifier(AudioState::paused),
      factory_(std::move(factory)),
      playTime_(std::move(playTime)),
      player_(factory_()) {
    player_->setStateListener([this](const PlayerState& state) { setState(audioStateOf(state)); });
}

namespace {

// Loads the url on a player of its own and publishes its length when known; a url that cannot
// be loaded leaves the published length as it was.
Task<> probeDuration(std::unique_ptr<AudioPlayer> player, std::string url,
                     std::shared_ptr<PlayTimeStateNotifier> playTime) {
    try {
        auto loading = player->load(url);
        co_await loading;
    } catch (const std::exception&) {
        co_return;
    }
    if (const auto length = player->duration()) playTime->set(*length);
}

// The main player's load, which a newer source may replace: nobody waits for it.
Task<> quietly(Task<> task) {
    try {
        co_await task;
    } catch (const std::exception&) {
    }
}

}  // namespace

void JustAudioState::play(std::string contentId, std::string url) {
    playContents_ = std::move(contentId);
    if (url.empty()) return;
    detach(probeDuration(factory_(), url, playTime_));
    detach(quietly(player_->load(url)));
    playUrl_ = url;
    player_->play();
}

Task<> JustAudioState::playAll(std::string contentId, std::vector<std::string> urls) {
    playContents_ = std::move(contentId);
    if (urls.empty()) co_return;
    auto setting = player_->setSources(urls, 0, PlayDuration::zero());
    co_await setting;
    auto measuring = getTotalPlaylistDuration(urls);
    const PlayDuration total = co_await measuring;
    playTime_->set(total);
    player_->play();
}

Task<PlayDuration> JustAudioState::getTotalPlaylistDuration(std::vector<std::string> urls) const {
    PlayDuration total = PlayDuration::zero();
    for (const auto& url : urls) {
        auto player = factory_();
        try {
            auto loading = player->load(url);
            co_await loading;
        } catch (const std::exception&) {
            continue;  // an unknown length counts as zero
        }
        total += player->duration().value_or(PlayDuration::zero());
    }
    co_return total;
}

const Provider<PlayTimeStateNotifier> playTimeNotifierProvider([](Ref) {
    return std::make_shared<PlayTimeStateNotifier>();
});
const Provider<JustAudioState> justAudioStateProvider([](Ref ref) {
    return std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(); },
                                            ref.notifier(playTimeNotifierProvider));
});

void PreviewPlayerServices::stop() {
    if (container_ && container_->contains(justAudioStateProvider)) {
        container_->notifier(justAudioStateProvider)->stop();
    }
}

}  // namespace app::services
