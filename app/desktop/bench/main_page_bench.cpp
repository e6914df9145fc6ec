// The main page's two start-up figures against the local content server:
// - from the program's process start to the first paint of its main page, on a later start (the
//   introduction seen before) as scripts/run starts it; goal: at most 1.5 s;
// - a 10,000-style catalogue loaded while the main page, with every page of its stack, is shown:
//   the load's time and the longest time the UI thread went without turning its event loop (the
//   longest gap of a 1 ms timer), and the most CPU time the thread spent within one such gap (on
//   a loaded machine a gap can also be time the thread was not scheduled); goal: no stall over
//   50 ms. Run with the server's page sizes 20 and 100.
//
// Run from a release build on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen taskset -c 4-7 build/release/bench/app_desktop_main_page_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "app/desktop/bench/bench_application.h"
#include "app/desktop/main_page.h"
#include "app/services/catalogue_services.h"
#include "app/services/contents_lists.h"
#include "app/services/preview_player.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "tools/content_server/content_server.h"

namespace {

using namespace app;
using crateloom::tools::LocalContentServer;

constexpr char kApiKey[] = "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6";
constexpr int kCatalogue = 10000;

// The CPU time of the calling thread in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QApplication& application() { return desktop::bench::benchApplication(); }

// The settings that point a run at the server, as the environment gives them.
std::vector<std::pair<QString, QString>> serverSettings(const LocalContentServer& server) {
    const QString origin = QString::fromStdString(server.origin());
    return {{"CRATELOOM_CONTENT_API_BASE_URL", origin},
            {"CRATELOOM_DOWNLOAD_HOST", origin},
            {"CRATELOOM_CONTENT_API_KEY", kApiKey}};
}

void BM_StartToFirstPaintedMainPage(benchmark::State& state) {
    application();
    LocalContentServer server;
    if (!server.start()) return state.SkipWithError("the content server did not start");
    QTemporaryDir folder;
    // An earlier run's preferences in the program's own config folder: the main page shows.
    QDir().mkpath(folder.filePath("config/Crateloom"));
    QFile preferences(folder.filePath("config/Crateloom/preferences.json"));
    if (!preferences.open(QIODevice::WriteOnly)) return state.SkipWithError("no preferences");
    preferences.write(R"({"first_launch": false})");
    preferences.close();

    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"home", "config", "data", "cache", "midi"}) {
        QDir().mkpath(folder.filePath(name));
    }
    environment.insert("HOME", folder.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_DATA_HOME", folder.filePath("data"));
    environment.insert("XDG_CACHE_HOME", folder.filePath("cache"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CRATELOOM_MIDI_SOCKETS", folder.filePath("midi"));
    for (const auto& [name, value] : serverSettings(server)) environment.insert(name, value);

    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(CRATELOOM_PROGRAM_PATH, QStringList());
        std::string output;
        bool painted = false;
        while (!painted && clock.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(5);
            output += program.readAll().toStdString();
            painted = output.find("main page painted") != std::string::npos;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        program.terminate();
        program.waitForFinished();
        if (!painted) return state.SkipWithError(("no main page: " + output).c_str());
    }
}
BENCHMARK(BM_StartToFirstPaintedMainPage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Argument: the server's page size.
void BM_CatalogueLoadLongestStall(benchmark::State& state) {
    application();
    LocalContentServer::Options options;
    options.pageSize = static_cast<int>(state.range(0));
    LocalContentServer server(options);
    if (!server.start()) return state.SkipWithError("the content server did not start");
    std::vector<std::string> names;
    for (int i = 0; i < kCatalogue; ++i) names.push_back("Style number " + std::to_string(i));
    server.setCatalogue("style", crateloom::tools::sampleStyles(names));
    for (const auto& [name, value] : serverSettings(server)) qputenv(qPrintable(name), value.toUtf8());

    services::ProviderContainer container;
    widgets::colorModeStateNotifier = container.notifier(widgets::colorModeNotifierProvider);
    services::CatalogueServices catalogue;
    const auto lists = catalogue.listenCatalogueLists(container);
    desktop::DesktopMainPage page(container);
    page.resize(1280, 683);
    page.show();
    QApplication::processEvents();

    qint64 longest = 0;
    double busiest = 0;
    double slowestLoad = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer gap;
        qint64 worst = 0;
        double cpuAt = threadCpuMs();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.restart());
            const double cpu = threadCpuMs();
            busiest = std::max(busiest, cpu - cpuAt);
            cpuAt = cpu;
        });
        gap.start();
        ticker.start();
        catalogue.fetchContentsList(container, services::ItemType::style,
                                    services::KeyboardModels{model::Instruments::qt52});
        const auto& load = catalogue.lastLoad(services::ItemType::style);
        while (!load.isDone()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        worst = std::max(worst, gap.elapsed());
        busiest = std::max(busiest, threadCpuMs() - cpuAt);
        longest = std::max(longest, worst);
        slowestLoad = std::max(slowestLoad, static_cast<double>(whole.elapsed()) / 1e3);
        loaded = container.read(services::allStyleListProvider).size();
    }
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longest);
    state.counters["busiest_ui_gap_cpu_ms"] = busiest;
    state.counters["slowest_load_s"] = slowestLoad;
    state.counters["items"] = static_cast<double>(loaded);
    if (loaded != static_cast<std::size_t>(kCatalogue)) state.SkipWithError("the catalogue is short");
    container.notifier(services::justAudioStateProvider)->stop();
    widgets::colorModeStateNotifier.reset();
}
BENCHMARK(BM_CatalogueLoadLongestStall)->Arg(20)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
