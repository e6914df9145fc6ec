// Gathering a 50-page style catalogue from the local content server on loopback: the time of
// fetchStyleListAllPages, the requests it sends and the most the server saw in flight at once.
// The argument is the server's delay per answer in milliseconds (0: as fast as loopback goes).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "app/services/contents_searcher.h"
#include "tools/content_server/content_server.h"

namespace {

using crateloom::tools::PathBehaviour;
using crateloom::tools::Calls;
using crateloom::tools::LocalContentServer;
using crateloom::tools::sampleStyles;

constexpr int kPages = 50;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "contents-searcher-bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

void BM_GatherFiftyPages(benchmark::State& state) {
    application();
    QStandardPaths::setTestModeEnabled(true);  // no settings.json of the user's
    LocalContentServer server;
    if (!server.start()) {
        state.SkipWithError("the content server did not start");
        return;
    }
    server.setCatalogue("style", sampleStyles(std::vector<std::string>(kPages, "x")));
    server.setPageSize(1);
    if (state.range(0) > 0) {
        const std::chrono::milliseconds delay(state.range(0));
        server.script("/listall/style/*", PathBehaviour::delayedBy(delay), Calls::Every);
    }
    qputenv("CRATELOOM_CONTENT_API_BASE_URL", QByteArray::fromStdString(server.origin()));
    qputenv("CRATELOOM_CONTENT_API_KEY", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6");
    const app::services::ContentsSearcher searcher;

    for (auto _ : state) {
        const auto task = searcher.fetchStyleListAllPages({});
        while (!task.isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (task.result().size() != static_cast<std::size_t>(kPages)) {
            state.SkipWithError("records are missing");
            break;
        }
    }
    state.counters["requests_per_gather"] = benchmark::Counter(
        static_cast<double>(server.requests().size()) / static_cast<double>(state.iterations()));
    state.counters["max_in_flight"] = static_cast<double>(server.maxRequestsInFlight());
    qunsetenv("CRATELOOM_CONTENT_API_BASE_URL");
    qunsetenv("CRATELOOM_CONTENT_API_KEY");
}
BENCHMARK(BM_GatherFiftyPages)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
