// The preview player: its state mapping and steps through a scripted back end, and one short
// WAV played from the local content server by the real Qt Multimedia player.

#include "app/services/preview_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <QtEndian>
#include <algorithm>
#include <map>
#include <set>

#include "app/services/http_client.h"
#include "app/services/testing/wav_fixture.h"
#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using testing::wavOf;

using namespace std::chrono_literals;

// A back end that does what it is told at once and writes down what it was asked.
struct Script {
    std::vector<std::string> calls;
    std::map<std::string, PlayDuration> durations;
    std::set<std::string> unloadable;
    int alive = 0;
    std::function<void(const PlayerState&)> mainListener;
};

class ScriptedPlayer final : public AudioPlayer {
public:
    explicit ScriptedPlayer(std::shared_ptr<Script> script, int number)
        : script_(std::move(script)), name_("p" + std::to_string(number)) {
        ++script_->alive;
    }
    ~ScriptedPlayer() override {
        --script_->alive;
        script_->calls.push_back(name_ + " released");
    }
    void setStateListener(std::function<void(const PlayerState&)> listener) override {
        script_->mainListener = std::move(listener);
    }
    Task<> load(std::string url) override {
        script_->calls.push_back(name_ + " load " + url);
        return loaded(url);
    }
    Task<> setSources(std::vector<std::string> urls, std::size_t index,
                      PlayDuration position) override {
        std::string call = name_ + " sources";
        for (const auto& url : urls) call += " " + url;
        script_->calls.push_back(call + " @" + std::to_string(index) + "/" +
                                 std::to_string(position.count()));
        return loaded(urls.at(index));
    }
    void play() override { script_->calls.push_back(name_ + " play"); }
    void pause() override { script_->calls.push_back(name_ + " pause"); }
    void stop() override { script_->calls.push_back(name_ + " stop"); }
    std::optional<PlayDuration> duration() const override { return duration_; }
    bool holdsMedia() const override { return false; }

private:
    Task<> loaded(const std::string& url) {
        Completer<void> done;
        if (script_->unloadable.contains(url)) {
            done.fail(std::runtime_error("cannot load"));
        } else {
            const auto it = script_->durations.find(url);
            duration_ = it == script_->durations.end() ? std::nullopt : std::optional(it->second);
            done.complete();
        }
        return done.task();
    }

    std::shared_ptr<Script> script_;
    std::string name_;
    std::optional<PlayDuration> duration_;
};

class PreviewPlayerTest : public testing::ContentServerTest {
protected:
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<PlayTimeStateNotifier> playTime = std::make_shared<PlayTimeStateNotifier>();
    std::shared_ptr<JustAudioState> player = std::make_shared<JustAudioState>(
        [script = script, n = std::make_shared<int>(0)] {
            return std::make_unique<ScriptedPlayer>(script, (*n)++);
        },
        playTime);
};

TEST_F(PreviewPlayerTest, MapsPlayerStatesByTheFirstRuleThatFits) {
    using P = ProcessingState;
    struct Case {
        bool playing;
        ProcessingState processing;
        AudioState expected;
    };
    const Case cases[] = {
        {false, P::idle, AudioState::paused},       {true, P::idle, AudioState::playing},
        {false, P::loading, AudioState::loading},   {true, P::loading, AudioState::loading},
        {false, P::buffering, AudioState::loading}, {true, P::buffering, AudioState::loading},
        {false, P::ready, AudioState::ready},       {true, P::ready, AudioState::playing},
        {false, P::completed, AudioState::paused},  {true, P::completed, AudioState::paused},
    };
    EXPECT_EQ(player->state(), AudioState::paused);
    for (const Case& c : cases) {
        script->mainListener({c.playing, c.processing});
        EXPECT_EQ(player->state(), c.expected)
            << c.playing << " " << static_cast<int>(c.processing);
    }
    EXPECT_EQ(toString(AudioState::loading), "AudioState.loading");
    EXPECT_EQ(toString(AudioState::paused), "AudioState.paused");
}

TEST_F(PreviewPlayerTest, PlayWithAnEmptyUrlChangesOnlyTheContentId) {
    script->durations["u1"] = 3s;
    player->play("S1", "u1");
    script->calls.clear();
    player->play("S2", "");
    EXPECT_TRUE(player->isPlayContents("S2"));
    EXPECT_FALSE(player->isPlayContents("S1"));
    EXPECT_EQ(player->playUrl(), "u1");
    EXPECT_TRUE(script->calls.empty());
    EXPECT_EQ(playTime->state(), 3s);
}

TEST_F(PreviewPlayerTest, PlayLoadsStartsAndLearnsTheLengthOnASecondPlayer) {
    script->durations["u1"] = 1500ms;
    player->play("V1", "u1");
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"p1 load u1", "p1 released", "p0 load u1", "p0 play"}));
    EXPECT_EQ(player->playUrl(), "u1");
    EXPECT_EQ(playTime->state(), 1500ms);
    EXPECT_EQ(script->alive, 1);
    // An unloadable url's length player goes at once, and the length stays as it was; stop does
    // not reset it.
    script->unloadable.insert("bad");
    script->calls.clear();
    player->play("V2", "bad");
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"p2 load bad", "p2 released", "p0 load bad", "p0 play"}));
    EXPECT_EQ(script->alive, 1);
    player->stop();
    EXPECT_EQ(playTime->state(), 1500ms);
    EXPECT_EQ(script->alive, 1);
}

TEST_F(PreviewPlayerTest, PlayAllMeasuresEachInTurnThenPlays) {
    script->durations = {{"a", 1s}, {"b", 2s}, {"d", 4s}};  // "c" has no known length
    auto task = player->playAll("M1", {"a", "b", "c", "d"});
    await(task);
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"p0 sources a b c d @0/0", "p1 load a", "p1 released",
                                        "p2 load b", "p2 released", "p3 load c", "p3 released",
                                        "p4 load d", "p4 released", "p0 play"}));
    EXPECT_EQ(playTime->state(), 7s);
    EXPECT_TRUE(player->isPlayContents("M1"));
    EXPECT_EQ(player->playUrl(), "");

    script->calls.clear();
    auto empty = player->playAll("M2", {});
    await(empty);
    EXPECT_TRUE(player->isPlayContents("M2"));
    EXPECT_TRUE(script->calls.empty());
}

// The widget a preview was asked for hides or goes: a preview still on its way is stopped on the
// next turn (not within the owner's own event), one already heard plays on, and one replaced by a
// later preview is no longer the owner's.
struct OwnerCase {
    const char* name;
    bool gone;      // else hidden
    bool heard;     // the preview has played
    bool replaced;  // another preview asked for since, by another owner
    bool stops;
};
void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class PreviewOwnerTest : public PreviewPlayerTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(PreviewOwnerTest, APreviewOnItsWayStopsWhenItsOwnerHidesOrGoes) {
    const OwnerCase& c = GetParam();
    auto owner = std::make_unique<QObject>();
    QObject other;
    player->play("S1", "u1", {}, owner.get());
    if (c.heard) script->mainListener({true, ProcessingState::ready});
    if (c.replaced) player->play("S2", "u2", {}, &other);
    script->calls.clear();
    if (c.gone) {
        owner.reset();
    } else {
        QEvent hide(QEvent::Hide);
        QCoreApplication::sendEvent(owner.get(), &hide);
    }
    EXPECT_TRUE(script->calls.empty());
    engine::testing::drainEvents();
    EXPECT_EQ(script->calls, c.stops ? std::vector<std::string>{"p0 stop"} : std::vector<std::string>{});
    // The owner is watched once: a second hide does nothing.
    if (owner) {
        script->calls.clear();
        QEvent hide(QEvent::Hide);
        QCoreApplication::sendEvent(owner.get(), &hide);
        engine::testing::drainEvents();
        EXPECT_TRUE(script->calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, PreviewOwnerTest,
    ::testing::Values(OwnerCase{"HiddenOnItsWay", false, false, false, true},
                      OwnerCase{"GoneOnItsWay", true, false, false, true},
                      OwnerCase{"HiddenOnceHeard", false, true, false, false},
                      OwnerCase{"HiddenAfterAnotherPreview", false, false, true, false},
                      OwnerCase{"GoneAfterAnotherPreview", true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewPlayerTest, PlaysAWavFromTheContentServerWithQtMultimedia) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    server.script("/preview/p.wav", tools::PathBehaviour::withBody(wavOf(400)),
                  tools::Calls::Every);
    const std::string url = server.origin() + "/preview/p.wav";
    auto real = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); }, playTime);
    std::vector<AudioState> seen;
    const auto subscription = real->listen([&](AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });
    int started = 0;
    real->play("S9", url, [&] { ++started; });
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return real->state() == AudioState::playing; }, 20s))
        << (seen.empty() ? "" : toString(seen.back()));
    EXPECT_TRUE(engine::testing::waitUntil([&] { return playTime->state() > 0ms; }, 10s));
    EXPECT_NEAR(static_cast<double>(playTime->state().count()), 400.0, 50.0);
    // Without an audio output it plays silently for its length and ends by itself.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return real->state() == AudioState::paused; }, 10s));
    EXPECT_EQ(seen.front(), AudioState::loading);
    EXPECT_EQ(seen.back(), AudioState::paused);
    EXPECT_NE(playTime->state(), 0ms);  // the end leaves the length
    EXPECT_EQ(real->playUrl(), url);
    EXPECT_EQ(started, 1);
}

// The preview and its length come from the network while the UI thread goes on: a server that
// holds its answer holds neither the call nor the event loop, and the preview plays once it
// answers.
TEST_F(PreviewPlayerTest, WhileTheServerHoldsThePreviewTheEventLoopTurns) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    auto held = tools::PathBehaviour::withBody(wavOf(3000));
    held.held = true;
    server.script("/preview/held.wav", held, tools::Calls::Every);
    auto real = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); }, playTime);
    real->play("S9", server.origin() + "/preview/held.wav");
    EXPECT_EQ(real->state(), AudioState::loading);
    // Both players' requests are held; timers and posted events are served meanwhile.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return server.requestCount("/preview/held.wav") == 2; }, 10s));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(engine::testing::waitUntil([&] { return turned; }, 10s));
    EXPECT_EQ(server.answeredCount("/preview/held.wav"), 0u);
    EXPECT_EQ(real->state(), AudioState::loading);

    server.release("/preview/held.wav");
    EXPECT_TRUE(
        engine::testing::waitUntil([&] { return real->state() == AudioState::playing; }, 20s))
        << toString(real->state());
    EXPECT_TRUE(engine::testing::waitUntil([&] { return playTime->state() > 0ms; }, 10s));
    real->stop();
}

// A multi pad's previews whose lengths are still being measured when the state's container goes
// (its window closed): the measurement's fetch is dropped with the state, and the measurement
// ends without the server's answer, touching nothing of the state that went.
TEST_F(PreviewPlayerTest, APlaylistMeasuredWhileItsContainerGoesEndsWithoutIt) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const std::string first = "/preview/a.wav", second = "/preview/b.wav";
    server.script(first, tools::PathBehaviour::withBody(wavOf(300)));  // the playing player's
    auto held = tools::PathBehaviour::withBody(wavOf(300));
    held.held = true;
    server.script(first, held);  // the measurement's
    server.script(second, tools::PathBehaviour::withBody(wavOf(300)), tools::Calls::Every);
    auto owner = std::make_unique<ProviderContainer>();
    int started = 0;
    const auto playing = owner->notifier(justAudioStateProvider)
                             ->playAll("M1", {server.origin() + first, server.origin() + second},
                                       [&] { ++started; });
    ASSERT_TRUE(engine::testing::waitUntil([&] { return server.requestCount(first) == 2; }, 20s));
    EXPECT_EQ(started, 1);

    owner.reset();
    EXPECT_TRUE(engine::testing::waitUntil([&] { return playing.isDone(); }, 10s))
        << "the measurement waits for the server";
    EXPECT_FALSE(playing.hasError());
    EXPECT_TRUE(engine::testing::waitUntil([&] { return server.droppedCount(first) == 1; }, 10s))
        << "the measurement's fetch is still open";
    server.release(first);
    EXPECT_TRUE(engine::testing::waitUntil([] { return requestsUnderWay().empty(); }, 10s));
    engine::testing::drainEvents();
    EXPECT_EQ(server.answeredCount(first), 1u);  // the playing player's only
    EXPECT_EQ(server.requestCount(second), 1u);
}

// A preview whose length is still being measured (its second player's fetch held by the server)
// is stopped, loses its owner, or gives way to another preview: the measuring player is stopped
// with it, so nothing of it is fetched any more, and the length shown is always the playing
// preview's.
enum class WhileMeasured { stopped, ownerGone, secondPreview };
struct MeasuredCase {
    const char* name;
    WhileMeasured what;
};

class PreviewMeasuredTest : public PreviewPlayerTest, public ::testing::WithParamInterface<MeasuredCase> {};

TEST_P(PreviewMeasuredTest, NothingOfAPreviewGoneIsFetchedOrShown) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const std::string first = "/preview/a.wav", second = "/preview/b.wav";
    auto held = tools::PathBehaviour::withBody(wavOf(3000));
    held.held = true;
    server.script(first, held, tools::Calls::Every);
    server.script(second, tools::PathBehaviour::withBody(wavOf(500)), tools::Calls::Every);
    auto real = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); }, playTime);
    auto owner = std::make_unique<QObject>();
    real->play("S1", server.origin() + first, {}, owner.get());
    ASSERT_TRUE(engine::testing::waitUntil([&] { return server.requestCount(first) == 2; }, 10s));

    switch (GetParam().what) {
        case WhileMeasured::stopped:
            real->stop();
            break;
        case WhileMeasured::ownerGone:
            owner.reset();
            // The watch stops the preview on the next turn: the server answers only once it has.
            ASSERT_TRUE(engine::testing::waitUntil([&] { return real->state() == AudioState::paused; }, 10s));
            break;
        case WhileMeasured::secondPreview:
            real->play("S2", server.origin() + second);
            break;
    }
    const auto fetching = [&](const std::string& path) {
        const auto urls = requestsUnderWay();
        return std::count(urls.begin(), urls.end(), server.origin() + path) > 0;
    };
    EXPECT_TRUE(engine::testing::waitUntil([&] { return !fetching(first); }, 10s))
        << "the preview that went is still being fetched";
    // Both players' fetches, closed as the server sees it: a release can no longer reach them.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return server.droppedCount(first) == 2; }, 10s));
    server.release(first);
    if (GetParam().what == WhileMeasured::secondPreview) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return real->state() == AudioState::playing; }, 20s));
        EXPECT_TRUE(engine::testing::waitUntil([&] { return playTime->state() > 0ms; }, 10s));
        EXPECT_NEAR(static_cast<double>(playTime->state().count()), 500.0, 50.0);
        real->stop();
    }
    EXPECT_TRUE(engine::testing::waitUntil([] { return requestsUnderWay().empty(); }, 10s));
    engine::testing::drainEvents();
    EXPECT_EQ(server.requestCount(first), 2u);
    EXPECT_EQ(server.answeredCount(first), 0u);
    if (GetParam().what != WhileMeasured::secondPreview) {
        EXPECT_EQ(playTime->state(), 0ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Measured, PreviewMeasuredTest,
                         ::testing::Values(MeasuredCase{"Stopped", WhileMeasured::stopped},
                                           MeasuredCase{"OwnerGone", WhileMeasured::ownerGone},
                                           MeasuredCase{"SecondPreviewStarted", WhileMeasured::secondPreview}),
                         [](const auto& info) { return std::string(info.param.name); });

// A multi pad's four previews whose lengths are being measured one after the other, when the
// second is measured (its measuring fetch held by the server): the preview is stopped, loses its
// owner, or gives way to another multi pad or a single preview. The measuring fetch is dropped at
// once, the third and fourth are not fetched again, and the length shown is the playing one's.
enum class WhileSummed { stopped, ownerGone, anotherPad, singlePreview };
struct SummedCase {
    const char* name;
    WhileSummed what;
    PlayDuration shown;  // the length shown at the end
};
void PrintTo(const SummedCase& c, std::ostream* out) { *out << c.name; }

class PlayAllMeasuredTest : public PreviewPlayerTest, public ::testing::WithParamInterface<SummedCase> {};

TEST_P(PlayAllMeasuredTest, NothingMoreOfAPlaylistGoneIsFetched) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const SummedCase& c = GetParam();
    const std::vector<std::string> pad = {"/preview/a.wav", "/preview/b.wav", "/preview/c.wav",
                                          "/preview/d.wav"};
    std::vector<std::string> urls;
    for (const auto& path : pad) {
        server.script(path, tools::PathBehaviour::withBody(wavOf(300)), tools::Calls::Every);
        urls.push_back(server.origin() + path);
    }
    // The second: the playing player's fetch answered, the measurement's held.
    server.script(pad[1], tools::PathBehaviour::withBody(wavOf(300)));
    server.script(pad[1], tools::PathBehaviour::heldUntilReleased());
    const std::string other = "/preview/other*";
    server.script(other, tools::PathBehaviour::withBody(wavOf(200)), tools::Calls::Every);
    auto real = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); }, playTime);
    auto owner = std::make_unique<QObject>();
    const auto playing = real->playAll("M1", urls, {}, owner.get());
    ASSERT_TRUE(engine::testing::waitUntil([&] { return server.requestCount(pad[1]) == 2; }, 20s));
    EXPECT_EQ(server.requestCount(pad[0]), 2u);
    EXPECT_EQ(server.requestCount(pad[2]), 1u);  // the playing player's
    EXPECT_EQ(server.requestCount(pad[3]), 1u);

    Task<> replacing;
    switch (c.what) {
        case WhileSummed::stopped:
            real->stop();
            break;
        case WhileSummed::ownerGone:
            owner.reset();
            break;
        case WhileSummed::anotherPad:
            replacing = real->playAll("M2", {server.origin() + "/preview/other1.wav",
                                             server.origin() + "/preview/other2.wav"});
            break;
        case WhileSummed::singlePreview:
            real->play("S2", server.origin() + "/preview/other1.wav");
            break;
    }
    EXPECT_TRUE(engine::testing::waitUntil([&] { return server.droppedCount(pad[1]) == 1; }, 10s))
        << "the second preview's measurement is still being fetched";
    EXPECT_TRUE(engine::testing::waitUntil([&] { return playing.isDone(); }, 10s))
        << "the measurement waits for the server";
    server.release(pad[1]);
    if (c.shown > 0ms) {
        // The preview that came instead goes on and shows its own length.
        EXPECT_TRUE(engine::testing::waitUntil([&] { return playTime->state() > 0ms; }, 20s));
        real->stop();
    }
    EXPECT_TRUE(engine::testing::waitUntil([] { return requestsUnderWay().empty(); }, 10s));
    if (replacing.valid()) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return replacing.isDone(); }, 10s));
    }
    engine::testing::drainEvents();
    EXPECT_EQ(server.requestCount(pad[1]), 2u);
    EXPECT_EQ(server.answeredCount(pad[1]), 1u);  // the held measurement never went out
    EXPECT_EQ(server.requestCount(pad[2]), 1u) << "the third preview was fetched after the end";
    EXPECT_EQ(server.requestCount(pad[3]), 1u) << "the fourth preview was fetched after the end";
    EXPECT_NEAR(static_cast<double>(playTime->state().count()), static_cast<double>(c.shown.count()), 50.0);
}

INSTANTIATE_TEST_SUITE_P(
    Summed, PlayAllMeasuredTest,
    ::testing::Values(SummedCase{"Stopped", WhileSummed::stopped, 0ms},
                      SummedCase{"OwnerGone", WhileSummed::ownerGone, 0ms},
                      SummedCase{"AnotherMultiPad", WhileSummed::anotherPad, 400ms},
                      SummedCase{"ASinglePreview", WhileSummed::singlePreview, 200ms}),
    [](const auto& info) { return std::string(info.param.name); });

// A preview that has ended or been stopped lets go of its media, so that the back end keeps no
// stream open on the sound server; played again, it plays.
struct ReleaseCase {
    const char* name;
    bool stopped;  // else played to its end
};
void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class PreviewReleaseTest : public PreviewPlayerTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(PreviewReleaseTest, AnEndedOrStoppedPreviewHoldsNoMedia) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    server.script("/preview/p.wav", tools::PathBehaviour::withBody(wavOf(GetParam().stopped ? 5000 : 400)),
                  tools::Calls::Every);
    const std::string url = server.origin() + "/preview/p.wav";
    AudioPlayer* main = nullptr;  // the first player made is the one that plays
    auto real = std::make_shared<JustAudioState>(
        [&main] {
            auto made = makeQtAudioPlayer();
            if (!main) main = made.get();
            return made;
        },
        playTime);
    for (int round = 0; round < 2; ++round) {
        real->play("S9", url);
        ASSERT_TRUE(engine::testing::waitUntil([&] { return real->state() == AudioState::playing; }, 20s))
            << round;
        EXPECT_TRUE(main->holdsMedia());
        if (GetParam().stopped) real->stop();
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return real->state() == AudioState::paused && !main->holdsMedia(); }, 10s))
            << round << " " << toString(real->state());
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PreviewReleaseTest,
                         ::testing::Values(ReleaseCase{"Ended", false}, ReleaseCase{"Stopped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnplayableCase {
    const char* name;
    tools::PathBehaviour answer;
};
void PrintTo(const UnplayableCase& unplayable, std::ostream* out) { *out << unplayable.name; }

class UnplayablePreviewTest : public PreviewPlayerTest,
                              public ::testing::WithParamInterface<UnplayableCase> {};

// A preview that cannot be played ends: the buttons show it stopped, not playing for ever.
TEST_P(UnplayablePreviewTest, EndsAsPaused) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    server.script("/preview/p.wav", GetParam().answer, tools::Calls::Every);
    auto real = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); }, playTime);
    std::vector<AudioState> seen;
    const auto subscription = real->listen([&](AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });
    bool started = false;
    real->play("S9", server.origin() + "/preview/p.wav", [&] { started = true; });
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !seen.empty(); }, 10s)) << "it starts";
    EXPECT_TRUE(engine::testing::waitUntil(
        [&] { return real->state() == AudioState::paused; }, 10s))
        << toString(real->state());
    EXPECT_FALSE(engine::testing::waitUntil(
        [&] { return real->state() != AudioState::paused; }, 500ms))
        << "and stays stopped: " << toString(real->state());
    EXPECT_FALSE(started) << "a preview that never played is not one that started";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnplayablePreviewTest,
    ::testing::Values(UnplayableCase{"NotFound", tools::PathBehaviour::answering(404)},
                      UnplayableCase{"NotAudio", tools::PathBehaviour::withBody("not a sound")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::services
