// The compact local-music list pages over a library of 5,000 generated songs (1,000 artists,
// 1,250 albums, 40 genres; every third record with artwork): the time from showing a page to
// its first rows painted, and a full scroll of the artist list a screen at a time, each step
// painted. Counters: the artwork queries made (the artist and genre pages ask only for the rows
// that came into view), the longest time the UI thread spent on one event, and the peak RSS.
// The library answers from memory on the worker pool, so what is measured is the pages.
//
// Run from a release build on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen taskset -c 4-7 build/release/bench/app_compact_local_music_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardPaths>
#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "app/desktop/bench/bench_application.h"
#include "app/compact/local_music_pages.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace {

using namespace app;
using services::MusicAlbum;
using services::MusicArtist;
using services::MusicGenre;
using services::MusicSong;
using services::Task;

// The application, timing every event it delivers from the event loop.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        longest_ = std::max(longest_, timer.nsecsElapsed());
        --depth_;
        return handled;
    }
    void resetLongest() { longest_ = 0; }
    double longestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    int depth_ = 0;
    qint64 longest_ = 0;
};

TimedApplication& application() { return desktop::bench::benchApplication<TimedApplication>(); }

QByteArray jpeg(QColor color) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 50);
    return bytes;
}

// 5,000 songs grouped as the TagLib library groups a folder, answered from memory.
class GeneratedLibrary : public services::MusicLibrary {
public:
    GeneratedLibrary() {
        for (int i = 0; i < 5000; ++i) {
            MusicSong song;
            song.id = i;
            song.title = "Song " + std::to_string(i);
            song.artist = "Artist " + std::to_string(i % 1000);
            song.album = "Album " + std::to_string(i % 1250);
            song.genre = "Genre " + std::to_string(i % 40);
            songs_.push_back(song);
        }
        std::map<std::string, std::pair<int, std::set<std::string>>> byArtist;
        std::map<std::string, std::string> byAlbum;
        std::map<std::string, int> byGenre;
        for (const auto& song : songs_) {
            auto& [tracks, albums] = byArtist[*song.artist];
            ++tracks;
            albums.insert(*song.album);
            byAlbum.emplace(*song.album, *song.artist);
            ++byGenre[*song.genre];
        }
        std::int64_t id = 0;
        for (const auto& [name, counts] : byArtist) {
            artists_.push_back({++id, name, counts.first, static_cast<int>(counts.second.size())});
        }
        for (const auto& [title, artist] : byAlbum) albums_.push_back({++id, title, artist});
        for (const auto& [name, count] : byGenre) genres_.push_back({++id, name, count});
        picture_ = jpeg(QColor(200, 60, 40));
    }

    int artworkQueries() const { return artworkQueries_; }
    void resetArtworkQueries() { artworkQueries_ = 0; }

    Task<bool> permissionsStatus() override { return give(true); }
    Task<bool> permissionsRequest() override { return give(true); }
    Task<std::vector<MusicSong>> querySongs() override { return give(songs_); }
    Task<std::vector<MusicArtist>> queryArtists() override { return give(artists_); }
    Task<std::vector<MusicAlbum>> queryAlbums() override { return give(albums_); }
    Task<std::vector<MusicGenre>> queryGenres() override { return give(genres_); }
    Task<std::vector<MusicSong>> queryAudiosFrom(services::SongFilter, std::string) override { return give(songs_); }
    Task<std::optional<QByteArray>> queryArtwork(services::ArtworkKind, std::int64_t id) override {
        ++artworkQueries_;
        return give(id % 3 == 0 ? std::optional(picture_) : std::nullopt);
    }
    Task<std::optional<services::ResolvedSong>> resolve(std::string, std::string) override {
        return give(std::optional<services::ResolvedSong>());
    }

private:
    template <class T>
    static Task<T> give(T value) {
        return services::runOnWorker([value] { return value; });
    }

    std::vector<MusicSong> songs_;
    std::vector<MusicArtist> artists_;
    std::vector<MusicAlbum> albums_;
    std::vector<MusicGenre> genres_;
    QByteArray picture_;
    int artworkQueries_ = 0;
};

GeneratedLibrary& library() {
    static auto* made = [] {
        auto shared = std::make_shared<GeneratedLibrary>();
        services::setMusicLibrary(shared);
        return shared.get();
    }();
    return *made;
}

long statusKiB(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Runs the event loop until the page has its rows, then paints it.
void untilRowsPainted(compact::LibraryListPage& page) {
    while (!page.settled() || page.rowModel().rowCount() == 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QPixmap painted = page.grab();
    benchmark::DoNotOptimize(painted);
}

// Lets every artwork query that was started answer.
void settleArtwork() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_FirstRows(benchmark::State& state) {
    auto& app = application();
    auto& generated = library();
    const auto tab = static_cast<compact::LocalMusicTab>(state.range(0));
    state.SetLabel(compact::localMusicTabName(tab).toStdString());
    int artwork = 0;
    app.resetLongest();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<compact::LibraryListPage>(tab, [](const QString&) {});
        page->resize(390, 844);
        generated.resetArtworkQueries();
        state.ResumeTiming();
        page->show();
        untilRowsPainted(*page);
        state.PauseTiming();
        settleArtwork();
        artwork = generated.artworkQueries();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["artwork_queries"] = artwork;
    state.counters["longest_event_ms"] = app.longestMs();
    state.counters["peak_rss_MiB"] = static_cast<double>(statusKiB("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_FirstRows)
    ->Arg(static_cast<int>(compact::LocalMusicTab::album))
    ->Arg(static_cast<int>(compact::LocalMusicTab::artist))
    ->Arg(static_cast<int>(compact::LocalMusicTab::genre))
    ->Unit(benchmark::kMillisecond);

void BM_ArtistFullScroll(benchmark::State& state) {
    auto& app = application();
    auto& generated = library();
    auto page = std::make_unique<compact::LibraryListPage>(compact::LocalMusicTab::artist, [](const QString&) {});
    page->resize(390, 844);
    generated.resetArtworkQueries();
    page->show();
    untilRowsPainted(*page);
    settleArtwork();
    QScrollBar* bar = page->list()->verticalScrollBar();
    int steps = 0;
    int artwork = 0;
    app.resetLongest();
    for (auto _ : state) {
        bar->setValue(0);
        steps = 0;
        for (int value = 0; value <= bar->maximum() + bar->pageStep() - 1; value += bar->pageStep()) {
            bar->setValue(value);
            QApplication::processEvents();
            QPixmap painted = page->list()->viewport()->grab();
            benchmark::DoNotOptimize(painted);
            ++steps;
        }
        state.PauseTiming();
        settleArtwork();
        state.ResumeTiming();
    }
    // Every row asks once, on its first paint: a full scroll has asked for them all.
    artwork = generated.artworkQueries();
    state.counters["screens"] = steps;
    state.counters["rows"] = page->rowModel().rowCount();
    state.counters["artwork_queries"] = artwork;
    state.counters["longest_event_ms"] = app.longestMs();
    state.counters["peak_rss_MiB"] = static_cast<double>(statusKiB("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_ArtistFullScroll)->Unit(benchmark::kMillisecond);

}  // namespace
