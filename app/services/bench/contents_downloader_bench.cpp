// Unpacking a 200 MB archive served by the local content server (run as its own program, so
// that its copy of the archive is not in this process): the rate of the download and unpacking
// beside a plain copy of the same bytes, and this process's peak RSS.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <zip.h>
#include "app/services/contents_downloader.h"

namespace {

namespace fs = std::filesystem;
using app::services::CancellationToken;
using app::services::ContentsDownloader;

constexpr std::size_t kFiles = 4;
constexpr std::size_t kFileBytes = 50u << 20;  // 200 MB in all
constexpr std::size_t kBuffer = 256 * 1024;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "contents-downloader-bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A random 4 KiB block over and over. The content server zips the folder on each request, and
// less compressible data keeps it busy past the 5-second receive time-out; so the archive is
// small and the figure is that of inflating and writing the 200 MB.
void writeData(const fs::path& path, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<char> block(4096);
    for (auto& byte : block) byte = static_cast<char>(random());
    std::vector<char> buffer;
    while (buffer.size() < kBuffer) buffer.insert(buffer.end(), block.begin(), block.end());
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < kFileBytes; written += buffer.size()) {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }
}

// The fixtures of one item, BIG, whose style archive holds the files.
struct Fixtures {
    QTemporaryDir folder;
    Fixtures() {
        const fs::path root = folder.path().toStdString();
        fs::create_directories(root / "download");
        fs::create_directories(root / "archives/BIG/PACK/Style");
        std::ofstream(root / "download/BIG.json")
            << R"({"productid": "BIG", "style_downloadurl": "{origin}/archives/BIG.zip"})";
        for (std::size_t i = 0; i < kFiles; ++i) {
            writeData(root / "archives/BIG/PACK/Style" / ("part" + std::to_string(i) + ".bin"),
                      static_cast<std::uint32_t>(i));
        }
    }
    fs::path files() const {
        return fs::path(folder.path().toStdString()) / "archives/BIG/PACK/Style";
    }
};

Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

void BM_DownloadAndUnpack200MB(benchmark::State& state) {
    application();
    QStandardPaths::setTestModeEnabled(true);
    QProcess server;
    server.start(QStringLiteral(CONTENT_SERVER), {"--fixtures", fixtures().folder.path()});
    if (!server.waitForStarted(10000)) {
        state.SkipWithError("the content server did not start");
        return;
    }
    while (!server.canReadLine() && server.waitForReadyRead(10000)) {
    }
    const auto ready = server.readLine().trimmed().split(' ');
    if (ready.size() != 3) {
        state.SkipWithError("the content server did not answer");
        return;
    }
    qputenv("CRATELOOM_CONTENT_API_BASE_URL", ready[2]);
    qputenv("CRATELOOM_CONTENT_API_KEY", "Tk7Qw2Ze9Lm4Xp1Rb8Nc3Vy6");
    const ContentsDownloader downloader;
    const double rssBefore = peakRssMiB();
    for (auto _ : state) {
        QTemporaryDir dest;
        const auto task =
            downloader.fetchStyle("BIG", dest.path().toStdString(), CancellationToken());
        while (!task.isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!task.result()) {
            state.SkipWithError("the archive did not land");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["peak_rss_before_MiB"] = rssBefore;
    server.closeWriteChannel();
    server.waitForFinished(10000);
    qunsetenv("CRATELOOM_CONTENT_API_BASE_URL");
    qunsetenv("CRATELOOM_CONTENT_API_KEY");
}
BENCHMARK(BM_DownloadAndUnpack200MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The unpacking alone, of the same files zipped into a local archive once.
void BM_Unpack200MB(benchmark::State& state) {
    static const std::string archive = [] {
        const std::string path = fixtures().folder.filePath("local.zip").toStdString();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto& entry : fs::directory_iterator(fixtures().files())) {
            zip_source_t* source = zip_source_file(zip, entry.path().c_str(), 0, -1);
            zip_file_add(zip, ("PACK/Style/" + entry.path().filename().string()).c_str(), source,
                         0);
        }
        zip_close(zip);
        return path;
    }();
    const double rssBefore = peakRssMiB();
    for (auto _ : state) {
        QTemporaryDir dest;
        if (!app::services::unpackArchive(archive, dest.path().toStdString(), "BIG", false,
                                          std::int64_t{1} << 32)) {
            state.SkipWithError("the archive was not unpacked");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["peak_rss_before_MiB"] = rssBefore;
}
BENCHMARK(BM_Unpack200MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 200 MB copied file to file with the unpacker's buffer size.
void BM_PlainCopy200MB(benchmark::State& state) {
    std::vector<char> buffer(kBuffer);
    for (auto _ : state) {
        QTemporaryDir dest;
        for (const auto& entry : fs::directory_iterator(fixtures().files())) {
            std::FILE* in = std::fopen(entry.path().c_str(), "rb");
            std::FILE* out = std::fopen(
                (dest.path().toStdString() + "/" + entry.path().filename().string()).c_str(), "wb");
            std::size_t read = 0;
            while ((read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
                std::fwrite(buffer.data(), 1, read, out);
            }
            std::fclose(in);
            std::fclose(out);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
}
BENCHMARK(BM_PlainCopy200MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
