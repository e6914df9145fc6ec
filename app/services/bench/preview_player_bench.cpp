// A preview started while the content server takes its time to answer (the argument: its delay
// in milliseconds): how long play() holds the UI thread, and the longest the UI thread's event
// loop stalls until the preview plays, seen as the lateness of a 10 ms timer. The App's budget
// for a stall is 50 ms, whatever the server's delay. For comparison, the time a plain
// QMediaPlayer::setSource of the same URL holds its thread, which is why the App fetches first.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "app/services/preview_player.h"
#include "app/services/testing/wav_fixture.h"
#include "tools/content_server/content_server.h"

namespace {

using namespace app::services;
using crateloom::tools::Calls;
using crateloom::tools::LocalContentServer;
using crateloom::tools::PathBehaviour;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "preview-player-bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// The server, serving a 300 ms preview the benchmark's argument in milliseconds late; its
// address, or "" (and the benchmark skipped) when it did not start.
std::string delayedPreview(benchmark::State& state, LocalContentServer& server) {
    application();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    if (!server.start()) {
        state.SkipWithError("the content server did not start");
        return {};
    }
    auto answer = PathBehaviour::withBody(testing::wavOf(300));
    answer.delay = std::chrono::milliseconds(state.range(0));
    server.script("/preview/p.wav", answer, Calls::Every);
    return server.origin() + "/preview/p.wav";
}

void BM_PlayWhileTheServerDelaysItsAnswer(benchmark::State& state) {
    LocalContentServer server;
    const std::string url = delayedPreview(state, server);
    if (url.empty()) return;
    auto player = std::make_shared<JustAudioState>([] { return makeQtAudioPlayer(false); },
                                                   std::make_shared<PlayTimeStateNotifier>());
    double longestCallMs = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer call;
        call.start();
        player->play("S1", url);
        const double callMs = call.nsecsElapsed() / 1e6;

        QElapsedTimer tick;
        tick.start();
        double stallMs = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            stallMs = std::max(stallMs, tick.nsecsElapsed() / 1e6 - 10.0);
            tick.restart();
        });
        timer.start(10);
        while (player->state() != AudioState::playing) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        timer.stop();
        player->stop();
        QCoreApplication::processEvents();
        state.SetIterationTime(callMs / 1e3);
        longestCallMs = std::max(longestCallMs, callMs);
        longestStallMs = std::max(longestStallMs, stallMs);
    }
    state.counters["longest_play_call_ms"] = longestCallMs;
    state.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_PlayWhileTheServerDelaysItsAnswer)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_QtSetSourceOfTheUrl(benchmark::State& state) {
    LocalContentServer server;
    const std::string address = delayedPreview(state, server);
    if (address.empty()) return;
    const QUrl url(QString::fromStdString(address));
    for (auto _ : state) {
        QMediaPlayer player;
        QElapsedTimer call;
        call.start();
        player.setSource(url);
        state.SetIterationTime(call.nsecsElapsed() / 1e9);
        player.setSource(QUrl());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_QtSetSourceOfTheUrl)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
