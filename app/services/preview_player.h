#pragma once

// The one app-wide preview player: plays one preview url, or the four of a multi pad one after
// the other, publishes a simple playing state for the play and pause buttons, remembers which
// item it was started for, and publishes the total length of what it plays. Playback is an
// AudioPlayer's (Qt Multimedia in the App). UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/cancellation.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QObject;

namespace app::services {

class PreviewOwnerWatch;

using PlayDuration = std::chrono::milliseconds;

enum class AudioState { loading, ready, playing, paused };
// "AudioState.loading" and so on.
std::string toString(AudioState state);

enum class ProcessingState { idle, loading, buffering, ready, completed };
struct PlayerState {
    bool playing = false;
    ProcessingState processing = ProcessingState::idle;
};
// The first rule that fits: loading or buffering; ready and not playing; playing and not
// completed; otherwise paused.
AudioState audioStateOf(const PlayerState& state);

// What the preview player asks of an audio player platform. Released by destruction.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Each change of the playing flag or processing state.
    virtual void setStateListener(std::function<void(const PlayerState&)> listener) = 0;
    // Loads the url; completes when it is loaded, fails when it cannot be.
    virtual Task<> load(std::string url) = 0;
    // One source of the urls played in order, starting at item `index`, `position` into it.
    virtual Task<> setSources(std::vector<std::string> urls, std::size_t index,
                              PlayDuration position) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // The length of what is loaded (the current item); none when unknown.
    virtual std::optional<PlayDuration> duration() const = 0;
    // Whether the back end still holds a source (and, with a sound device, its stream open).
    virtual bool holdsMedia() const = 0;
};
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// A QMediaPlayer without audio output of its own unless `withOutput`. Remote sources are
// fetched by the App's HTTP layer into temporary files that the player opens, so that no wait on
// the network falls on the UI thread; a fetch that fails or times out fails the load.
std::unique_ptr<AudioPlayer> makeQtAudioPlayer(bool withOutput = true);

// The total length of the preview last started; only ever set.
class PlayTimeStateNotifier : public Notifier<PlayDuration> {
public:
    PlayTimeStateNotifier() : Notifier(PlayDuration::zero()) {}
    void set(PlayDuration duration) { setState(duration); }
};

// Called once a preview has loaded and starts; never for one that cannot be played.
using PreviewStarted = std::function<void()>;

// A preview starts only while the widget that asked for it (its owner) shows: once the owner hides
// or goes before the sound has come, the preview is stopped, never plays and lets go of its media.
// One already heard plays on until the pages stop it (a sheet closed by a tap outside it keeps
// it). Without an owner it plays until stopped or replaced.

class JustAudioState : public Notifier<AudioState>,
                       public std::enable_shared_from_this<JustAudioState> {
public:
    JustAudioState(AudioPlayerFactory factory, std::shared_ptr<PlayTimeStateNotifier> playTime);
    ~JustAudioState() override;

    // Remembers the item; with a url, plays it for `owner` and learns its length on a second
    // player.
    void play(std::string contentId, std::string url, PreviewStarted started = {},
              QObject* owner = nullptr);
    // Remembers the item; with urls, plays them in order for `owner` once their total length is
    // known.
    Task<> playAll(std::string contentId, std::vector<std::string> urls,
                   PreviewStarted started = {}, QObject* owner = nullptr);
    void pause() { player_->pause(); }
    // Also ends a preview still on its way: it never starts.
    void stop();
    // Whether the playing back end still holds a preview's media (its sound stream open).
    bool holdsMedia() const { return player_->holdsMedia(); }

    bool isPlayContents(const std::string& contentId) const { return playContents_ == contentId; }
    const std::string& playUrl() const { return playUrl_; }

    // The lengths of the urls, measured one after the other on temporary players; an unknown
    // length counts as zero. Ends with the last request: once a stop or another preview has come,
    // or the state has gone, the url being measured is dropped and no other is fetched.
    Task<PlayDuration> getTotalPlaylistDuration(std::vector<std::string> urls) const;

private:
    // A new request: what an earlier one still awaits is no longer wanted.
    std::uint64_t request(QObject* owner);

    AudioPlayerFactory factory_;
    std::shared_ptr<PlayTimeStateNotifier> playTime_;
    std::unique_ptr<AudioPlayer> player_;
    // Cancelled at the next request and with the state: the players still learning the length of
    // the last request's previews stop and go at once, so a stopped, replaced or left preview is
    // not fetched on and its length never shown.
    CancellationToken measurement_;
    std::unique_ptr<PreviewOwnerWatch> ownerWatch_;
    std::uint64_t request_ = 0;  // of the last play, playAll or stop
    bool heard_ = false;         // the last request has played
    std::string playContents_;
    std::string playUrl_;
};

extern const Provider<PlayTimeStateNotifier> playTimeNotifierProvider;
extern const Provider<JustAudioState> justAudioStateProvider;

// The root state's preview part: stops the container's preview player, when one was made.
class PreviewPlayerServices : public PreviewPlayerPart {
public:
    void bindPlayer(ProviderContainer& container) override { container_ = &container; }
    void stop() override;

private:
    ProviderContainer* container_ = nullptr;  // the root's, which outlives its state
};

}  // namespace app::services
