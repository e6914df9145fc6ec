#include "app/services/preview_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

#include "app/services/cancellation.h"
#include "app/services/http_client.h"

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

// The most bytes of one preview held in memory.
constexpr std::int64_t kPreviewBodyLimit = 64 * 1024 * 1024;

bool isRemote(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The client previews are fetched with: a server that holds its answer fails the preview after
// the time-out instead of leaving it loading for good.
const HttpClient& previewClient() {
    static const HttpClient client([] {
        HttpOptions options;
        options.connectTimeout = std::chrono::seconds(10);
        options.receiveTimeout = std::chrono::seconds(10);
        return options;
    }());
    return client;
}

// QMediaPlayer behind the AudioPlayer interface; a list of sources is played by moving to the
// next one at each end of media. A remote source is fetched first by the App's own HTTP layer
// into a temporary file, which the player opens at once: the player opens a URL on the calling
// thread, which would hold the UI thread for as long as the server takes to answer. (Played
// from a QIODevice instead, Qt's FFmpeg back end leaks its reading buffer at every source.)
class QtAudioPlayer final : public AudioPlayer {
public:
    explicit QtAudioPlayer(bool withOutput) {
        // Without a sound device Qt's FFmpeg back end would render into an output it failed to
        // open and crash; the preview then plays silently.
        if (withOutput && !QMediaDevices::audioOutputs().isEmpty()) player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) { onStatus(status); });
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, [this] {
            followSilently();
            publish();
        });
        QObject::connect(&player_, &QMediaPlayer::durationChanged, &player_,
                         [this] { followSilently(); });
        silentEnd_.setSingleShot(true);
        QObject::connect(&silentEnd_, &QTimer::timeout, &player_, [this] { endSilently(); });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this] {
            fail(player_.errorString().toStdString());
        });
    }
    ~QtAudioPlayer() override { fetch_.cancel(); }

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
        fetch_.cancel();
        fetch_ = CancellationToken();
        urls_ = std::move(urls);
        index_ = index;
        position_ = position;
        playWhenFetched_ = false;
        ended_ = false;
        stopped_ = false;
        failed_ = false;
        Completer<void> loaded;
        loading_ = loaded;
        if (index_ >= urls_.size()) {
            failLoad(std::invalid_argument("no source at that index"));
        } else {
            // What played before goes at once; the new sources come while the UI goes on.
            fetching_ = true;
            player_.setSource(QUrl());
            files_.clear();
            publish();
            detach(fetchSources(this, urls_, fetch_));
        }
        return loaded.task();
    }
    void play() override {
        stopped_ = false;
        ended_ = false;
        playWhenFetched_ = true;
        if (!fetching_) player_.play();
    }
    void pause() override {
        playWhenFetched_ = false;
        player_.pause();
    }
    // A stopped player is idle, as before anything was loaded, not ready. A source still being
    // fetched is dropped: it never reaches the player.
    void stop() override {
        if (fetching_) {
            fetch_.cancel();
            fetching_ = false;
            failLoad(std::runtime_error("stopped before it was loaded"));
        }
        stopped_ = true;
        playWhenFetched_ = false;
        silentEnd_.stop();
        silentLeft_ = kUnknown;
        player_.stop();
        publish();
        release();
    }
    std::optional<PlayDuration> duration() const override {
        const qint64 length = player_.duration();
        if (length <= 0) return std::nullopt;
        return PlayDuration(length);
    }
    bool holdsMedia() const override { return !player_.source().isEmpty(); }

private:
    // The bodies of the remote urls (none for a local one), all requested at once; then the
    // current source is shown to the player. Touches the player only while `token` is live: a
    // cancelled fetch may end after the player has gone.
    static Task<> fetchSources(QtAudioPlayer* self, std::vector<std::string> urls,
                               CancellationToken token) {
        std::vector<Task<HttpResponse>> gets;
        for (const auto& url : urls) {
            gets.push_back(isRemote(url) ? previewClient().get(url, token, kPreviewBodyLimit)
                                         : Task<HttpResponse>());
        }
        std::vector<std::shared_ptr<QTemporaryFile>> files;
        std::string failure;
        for (auto& get : gets) {
            if (!get.valid()) {
                files.emplace_back();
                continue;
            }
            try {
                auto response = co_await get;
                files.push_back(temporaryFileOf(response.body));
            } catch (const std::exception& error) {
                if (failure.empty()) failure = error.what();
                files.emplace_back();
            }
        }
        if (token.isCancelled()) co_return;
        self->fetching_ = false;
        if (!failure.empty()) {
            self->fail(failure);
            co_return;
        }
        self->files_ = std::move(files);
        self->showSource();
        if (self->position_ > PlayDuration::zero()) self->player_.setPosition(self->position_.count());
        if (self->playWhenFetched_) self->player_.play();
    }

    // The body in a temporary file of its own, removed with the object.
    static std::shared_ptr<QTemporaryFile> temporaryFileOf(const QByteArray& body) {
        auto file = std::make_shared<QTemporaryFile>(QDir::temp().filePath("crateloom-preview-XXXXXX"));
        if (!file->open() || file->write(body) != body.size() || !file->flush()) {
            throw std::runtime_error("the preview could not be kept: " +
                                     file->errorString().toStdString());
        }
        file->close();
        return file;
    }

    // Without a sound device Qt's FFmpeg back end decodes without pace and never reaches the
    // end: the preview then plays silently for its length, so that it ends as it would be heard.
    void followSilently() {
        if (player_.audioOutput()) return;
        if (player_.playbackState() == QMediaPlayer::PlayingState) {
            if (silentEnd_.isActive()) return;
            if (silentLeft_ < PlayDuration::zero()) {
                if (player_.duration() <= 0) return;  // until the length is known
                silentLeft_ = PlayDuration(player_.duration() - player_.position());
            }
            silentClock_.start();
            silentEnd_.start(std::max(silentLeft_, PlayDuration::zero()));
        } else if (silentEnd_.isActive()) {
            silentEnd_.stop();
            silentLeft_ -= PlayDuration(silentClock_.elapsed());
        }
    }
    void endSilently() {
        silentLeft_ = kUnknown;
        if (index_ + 1 < urls_.size()) {
            ++index_;
            showSource();
            player_.play();
            return;
        }
        ended_ = true;
        player_.stop();
        release();
    }

    // Gives the player the current source: its fetched file, else its url.
    void showSource() {
        silentEnd_.stop();
        silentLeft_ = kUnknown;
        const auto& file = index_ < files_.size() ? files_[index_] : nullptr;
        player_.setSource(file ? QUrl::fromLocalFile(file->fileName())
                               : QUrl(QString::fromStdString(urls_[index_])));
    }

    void onStatus(QMediaPlayer::MediaStatus status) {
        if (fetching_) return;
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
            showSource();
            player_.play();
            return;
        } else if (status == QMediaPlayer::EndOfMedia) {
            ended_ = true;
            release();
        }
        publish();
    }
    // A source that cannot be played ends its preview until another source is set: Qt's player
    // may still start "playing" it, with nothing to play, and never end.
    void fail(const std::string& reason) {
        failLoad(std::runtime_error(reason));
        failed_ = true;
        publish();
        release();
    }
    // The back end keeps its stream on the sound server open for as long as it holds the media,
    // also after the end: a preview that has ended, stopped or failed lets go of it and of its
    // fetched files. On the next turn, outside the back end's own signal, and only while no new
    // source has come meanwhile.
    void release() {
        QTimer::singleShot(0, &player_, [this] {
            if (!(ended_ || stopped_ || failed_) || fetching_ || !holdsMedia()) return;
            player_.setSource(QUrl());
            files_.clear();
        });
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
        if (ended_) state = PlayerState{false, ProcessingState::completed};
        if (fetching_) state = PlayerState{false, ProcessingState::loading};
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
    std::vector<std::shared_ptr<QTemporaryFile>> files_;  // none for a local url
    std::size_t index_ = 0;
    PlayDuration position_{0};
    CancellationToken fetch_;
    bool fetching_ = false;
    bool playWhenFetched_ = false;
    static constexpr PlayDuration kUnknown{-1};
    QTimer silentEnd_;             // the end of a preview played without a sound device
    QElapsedTimer silentClock_;    // since it last started playing
    PlayDuration silentLeft_ = kUnknown;
    bool ended_ = false;           // played to its end silently
    bool stopped_ = false;
    bool failed_ = false;
    std::optional<Completer<void>> loading_;
};

}  // namespace

std::unique_ptr<AudioPlayer> makeQtAudioPlayer(bool withOutput) {
    return std::make_unique<QtAudioPlayer>(withOutput);
}

// Watches the owner of the preview last asked for: `left` follows with that request, on the next
// turn, once the owner hides or goes. A hide by the window system (the window minimised) is not a
// leave.
class PreviewOwnerWatch final : public QObject {
public:
    explicit PreviewOwnerWatch(std::function<void(std::uint64_t)> left) : left_(std::move(left)) {}

    void watch(QObject* owner, std::uint64_t request) {
        if (owner_) {
            owner_->removeEventFilter(this);
            disconnect(gone_);
        }
        owner_ = owner;
        request_ = request;
        if (!owner) return;
        owner->installEventFilter(this);
        gone_ = connect(owner, &QObject::destroyed, this, [this] { leave(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::Hide && !event->spontaneous()) leave();
        return false;
    }

private:
    // Not within the owner's hide or destruction, where the pages that hear the player's state
    // may be going themselves.
    void leave() {
        const std::uint64_t request = request_;
        watch(nullptr, 0);
        QMetaObject::invokeMethod(
            this, [this, request] { left_(request); }, Qt::QueuedConnection);
    }

    std::function<void(std::uint64_t)> left_;
    QPointer<QObject> owner_;
    std::uint64_t request_ = 0;
    QMetaObject::Connection gone_;
};

JustAudioState::JustAudioState(AudioPlayerFactory factory,
                               std::shared_ptr<PlayTimeStateNotifier> playTime)
    : Notifier(AudioState::paused),
      factory_(std::move(factory)),
      playTime_(std::move(playTime)),
      player_(factory_()),
      // The watch goes with the state, and its queued calls with it.
      ownerWatch_(std::make_unique<PreviewOwnerWatch>([this](std::uint64_t left) {
          if (left == request_ && !heard_) stop();
      })) {
    player_->setStateListener([this](const PlayerState& state) {
        const AudioState audio = audioStateOf(state);
        if (audio == AudioState::playing) heard_ = true;
        setState(audio);
    });
}

JustAudioState::~JustAudioState() { measurement_.cancel(); }

std::uint64_t JustAudioState::request(QObject* owner) {
    measurement_.cancel();
    measurement_ = CancellationToken();
    heard_ = false;
    ownerWatch_->watch(owner, ++request_);
    return request_;
}

void JustAudioState::stop() {
    request(nullptr);
    player_->stop();
}

namespace {

// The length of `url`, learnt on a player of its own that goes as soon as it has answered; none
// when it is unknown or the url cannot be loaded. Once `closing` is cancelled it is none: the
// player is stopped (its fetch dropped) and let go at once, which ends the wait.
Task<std::optional<PlayDuration>> measureLength(AudioPlayerFactory factory, std::string url,
                                                CancellationToken closing) {
    if (closing.isCancelled()) co_return std::nullopt;
    std::unique_ptr<AudioPlayer> player = factory();
    const auto closed = closing.onCancel([&player] {
        if (auto going = std::move(player)) going->stop();
    });
    auto loading = player->load(std::move(url));
    try {
        co_await loading;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!player) co_return std::nullopt;
    co_return player->duration();
}

// A single preview's length, published while its request is still the state's last; a url that
// cannot be loaded leaves the published length as it was.
Task<> publishLength(Task<std::optional<PlayDuration>> measuring, CancellationToken closing,
                     std::shared_ptr<PlayTimeStateNotifier> playTime) {
    const auto length = co_await measuring;
    if (length && !closing.isCancelled()) playTime->set(*length);
}

// The main player's load, which a newer source may replace: nobody waits for it. `started`
// follows a load that succeeded while the state (and the container it reports to) is there.
Task<> whenLoaded(Task<> task, std::weak_ptr<const JustAudioState> alive, PreviewStarted started) {
    try {
        co_await task;
    } catch (const std::exception&) {
        co_return;
    }
    if (alive.expired()) co_return;
    if (started) started();
}

}  // namespace

void JustAudioState::play(std::string contentId, std::string url, PreviewStarted started,
                          QObject* owner) {
    playContents_ = std::move(contentId);
    if (url.empty()) return;
    request(owner);
    detach(publishLength(measureLength(factory_, url, measurement_), measurement_, playTime_));
    detach(whenLoaded(player_->load(url), weak_from_this(), std::move(started)));
    playUrl_ = url;
    player_->play();
}

Task<> JustAudioState::playAll(std::string contentId, std::vector<std::string> urls,
                               PreviewStarted started, QObject* owner) {
    playContents_ = std::move(contentId);
    if (urls.empty()) co_return;
    // The state goes with its container, which may be disposed while the previews load, and a
    // stop or another preview may come meanwhile: each step after a wait goes on only while the
    // state is there and this is still its last request.
    const std::weak_ptr<JustAudioState> alive = weak_from_this();
    const std::uint64_t asked = request(owner);
    const auto current = [&] { return !alive.expired() && request_ == asked; };
    auto setting = player_->setSources(urls, 0, PlayDuration::zero());
    try {
        co_await setting;
    } catch (const std::exception&) {
        co_return;  // nothing to play: the player shows it stopped
    }
    if (!current()) co_return;
    if (started) started();
    auto measuring = getTotalPlaylistDuration(urls);
    const PlayDuration total = co_await measuring;
    if (!current()) co_return;
    playTime_->set(total);
    player_->play();
}

Task<PlayDuration> JustAudioState::getTotalPlaylistDuration(std::vector<std::string> urls) const {
    // Its own copies: the measurement may outlive the state.
    const AudioPlayerFactory factory = factory_;
    const CancellationToken closing = measurement_;
    PlayDuration total = PlayDuration::zero();
    for (const auto& url : urls) {
        if (closing.isCancelled()) break;
        auto measuring = measureLength(factory, url, closing);
        total += (co_await measuring).value_or(PlayDuration::zero());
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
