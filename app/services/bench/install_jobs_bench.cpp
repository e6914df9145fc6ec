// A queue install of about 1 GB (100 voices, each with one wave) from the local content server
// (its own program) into the keyboard simulator over TCP, through the real native side. Reported
// per phase: the downloads with their unpacking, the staging moves, and the transfer (the pack
// install file built and streamed, the keyboard's install); the peak RSS of each phase (this
// process: App, native core and, in process, the simulated keyboard), the content server's peak
// RSS, and the longest stall of the UI thread (a 5 ms timer's largest gap).
//
// CRATELOOM_BENCH_INSTALL_MB (default 1024) and CRATELOOM_BENCH_INSTALL_ITEMS (100) change the
// size; it runs once.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/services/channel_client.h"
#include "app/services/install_jobs.h"
#include "app/services/install_progress.h"
#include "app/services/settings.h"
#include "app/services/testing/install_content.h"
#include "crateloom/host/testing/native_side.h"
#include "engine/testing/temporary_user_folders.h"

namespace {

namespace fs = std::filesystem;
using namespace app::services;
using engine::testing::waitUntil;

std::size_t fromEnvironment(const char* name, std::size_t fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const auto parsed = value.toULongLong(&ok);
    return ok && parsed > 0 ? std::size_t(parsed) : fallback;
}

// VmHWM of a process in MiB; the peak is reset by writing "5" to its clear_refs.
double peakRssMiB(const QString& pid = QStringLiteral("self")) {
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}
void resetPeakRss() {
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// The longest gap between two ticks of a 5 ms timer on the UI thread while it runs.
class StallMeter {
public:
    StallMeter() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        timer_.start(5);
    }
    // The longest gap since the last call, and a fresh start.
    qint64 takeLongestMs() {
        const qint64 longest = std::max(longest_, clock_.elapsed() - last_);
        longest_ = 0;
        last_ = clock_.elapsed();
        return longest;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

template <class T>
T await(const Task<T>& task) {
    if (!waitUntil([&] { return task.isDone(); }, std::chrono::hours(1))) throw std::runtime_error("task hangs");
    if constexpr (!std::is_void_v<T>) return task.result();
    else task.result();
}

class Keyboard : public crateloom::testing::NativeSide {
public:
    Keyboard() {
        // An expansion drive large enough for the whole install.
        driveCapacity = std::uint64_t{8} << 30;
        start(crateloom::testing::Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(120);
        });
    }
    ~Keyboard() { stop(); }
};

void BM_QueueInstall(benchmark::State& state) {
    const std::size_t items = fromEnvironment("CRATELOOM_BENCH_INSTALL_ITEMS", 100);
    const std::size_t totalBytes = fromEnvironment("CRATELOOM_BENCH_INSTALL_MB", 1024) << 20;
    engine::testing::application();
    engine::testing::TemporaryUserFolders folders;

    // The fixtures: a random 4 KiB block repeated, so the server's zipping keeps pace.
    testing::InstallContent content(fs::path(folders.root().toStdString()) / "content",
                                    [](const std::string& wave) { return Application::Testing::voiceDocument(wave); });
    std::mt19937 random(7);
    std::string block(4096, '\0');
    InstallQueue queue{"Bench", {}, {}, {}, {}};
    for (std::size_t i = 0; i < items; ++i) {
        for (auto& byte : block) byte = char(random());
        std::string wave;
        wave.reserve(totalBytes / items);
        while (wave.size() + block.size() <= totalBytes / items) wave += block;
        const auto id = "B" + std::to_string(i);
        queue.voices.push_back(std::make_shared<VoiceData>(content.voice(id, "Voice " + std::to_string(i), id + ".wav", wave)));
    }
    content.writeCatalogues();

    QProcess server;
    server.start(QStringLiteral(CONTENT_SERVER), {"--fixtures", QString::fromStdString(content.folder().string())});
    server.waitForStarted(10000);
    while (!server.canReadLine() && server.waitForReadyRead(10000)) {
    }
    const auto ready = server.readLine().trimmed().split(' ');
    if (ready.size() != 3) {
        state.SkipWithError("the content server did not start");
        return;
    }
    {
        QDir().mkpath(QFileInfo(QString::fromStdString(settingsFilePath())).absolutePath());
        QFile file(QString::fromStdString(settingsFilePath()));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray::fromStdString(
            nlohmann::json({{"content_api_base_url", ready[2].toStdString()}, {"content_api_key", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6"}})
                .dump()));
    }

    Keyboard keyboard;
    auto client = std::make_shared<ChannelClient>(keyboard.link.app());
    ChannelClient::bindProcessWide(client.get());
    ProviderContainer container;
    client->progressInfoDataPresenter.setup(container);
    InstallJobs jobs(container);
    const InstallJobInputs inputs{{}, false, CancellationToken(),
                                  app::model::ConnectedInstrument{app::model::Instruments::qt52, "1.10", "123",
                                                                  app::model::ConnectType::network}};
    using Seconds = std::chrono::duration<double>;
    const auto since = [](auto start) { return Seconds(std::chrono::steady_clock::now() - start).count(); };

    for (auto _ : state) {
        StallMeter stalls;
        // Downloads with their unpacking alone.
        resetPeakRss();
        auto start = std::chrono::steady_clock::now();
        ContentsDownloader downloader;
        const std::string scratch = folders.root().toStdString() + "/fetch-only";
        for (const auto& voice : queue.voices) {
            auto fetching = downloader.fetchVoice(voice->id(), scratch, inputs.token);
            if (!await(fetching)) state.SkipWithError("a download failed");
        }
        const double fetchSeconds = since(start);
        const double fetchRss = peakRssMiB();
        const qint64 fetchStall = stalls.takeLongestMs();
        fs::remove_all(scratch);  // the benchmark's own clean-up, not measured
        stalls.takeLongestMs();

        // The same downloads staged by the job, then the transfer.
        resetPeakRss();
        start = std::chrono::steady_clock::now();
        auto staging = jobs.stageQueue(inputs, queue);
        const StageOutcome outcome = await(staging);
        const double stageSeconds = since(start);
        const double stageRss = peakRssMiB();
        const qint64 stageStall = stalls.takeLongestMs();
        if (!std::holds_alternative<StagedInstall>(outcome)) {
            state.SkipWithError("the staging ended early");
            break;
        }
        const auto& staged = std::get<StagedInstall>(outcome);
        resetPeakRss();
        start = std::chrono::steady_clock::now();
        auto sending = client->controller->sendPackInstallData(staged.folderName, staged.rootPath, staged.newPacks,
                                                               staged.carriedPacks, staged.modelName);
        const ResultCode result = await(sending);
        const double transferSeconds = since(start);
        const double transferRss = peakRssMiB();
        const qint64 transferStall = stalls.takeLongestMs();
        await(jobs.removeStagingFolder());
        const qint64 cleanUpStall = stalls.takeLongestMs();
        if (result != 0) state.SkipWithError(("the install failed: " + std::to_string(result)).c_str());

        state.counters["items"] = double(items);
        state.counters["MiB"] = double(totalBytes >> 20);
        state.counters["download_unpack_s"] = fetchSeconds;
        // The job's staging downloads again; its moves are renames, so the difference to the
        // downloads alone is within noise and is not reported as a figure of its own.
        state.counters["staging_s"] = stageSeconds;
        state.counters["transfer_s"] = transferSeconds;
        state.counters["peak_rss_download_MiB"] = fetchRss;
        state.counters["peak_rss_staging_MiB"] = stageRss;
        state.counters["peak_rss_transfer_MiB"] = transferRss;
        state.counters["server_peak_rss_MiB"] = peakRssMiB(QString::number(server.processId()));
        state.counters["ui_stall_download_ms"] = double(fetchStall);
        state.counters["ui_stall_staging_ms"] = double(stageStall);
        state.counters["ui_stall_transfer_ms"] = double(transferStall);
        state.counters["ui_stall_cleanup_ms"] = double(cleanUpStall);
    }
    ChannelClient::bindProcessWide(nullptr);
    server.closeWriteChannel();
    server.waitForFinished(10000);
}
BENCHMARK(BM_QueueInstall)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
