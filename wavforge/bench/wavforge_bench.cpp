// Time to convert a three-minute 48 kHz stereo song into the recommendation's WAV file, per
// input format, with the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "wavforge/tests/test_tones.h"
#include "wavforge/wav_converter.h"

namespace {

namespace fs = std::filesystem;

// At 48 kHz this makes 8,640,000 frames of input per channel, which come to 7,938,000 frames at
// 44.1 kHz.
constexpr double kSongSeconds = 180.0;

// Songs are encoded once per run into a folder that goes away with the process.
class SongFolder {
public:
    SongFolder() {
        std::string pattern = (fs::temp_directory_path() / "wavforge-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~SongFolder() {
        // With an error code remove_all reports a failure there instead of throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    // The container alone names the file: a second capture with the same container but another
    // encoder would be given the first one's song.
    fs::path song(const std::string& container, const std::string& encoder) {
        const fs::path path = path_ / ("song." + container);
        if (!fs::exists(path)) {
            wavforge::testing::writeTone(path, {container, encoder, 48000, 2, kSongSeconds, 440.0});
        }
        return path;
    }
    fs::path output() const { return path_ / "tmp.wav"; }

private:
    fs::path path_;
};

SongFolder& folder() {
    static SongFolder instance;
    return instance;
}

void convertSong(benchmark::State& state, const std::string& container, const std::string& encoder) {
    // Encoding happens here, before the timed loop, so it does not count towards the conversion
    // time.
    const fs::path input = folder().song(container, encoder);
    uint64_t frames = 0;
    for (auto _ : state) {
        auto converted = wavforge::convertToWav(input, folder().output());
        if (!converted) {
            state.SkipWithError(converted.error().message.c_str());
            return;
        }
        frames = *converted;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["song_seconds"] = kSongSeconds;
    state.counters["frames_out"] = static_cast<double>(frames);
    // Linux gives ru_maxrss in KiB. It is the high-water mark of the whole process, so it also
    // covers encoding the songs and the benchmarks that ran earlier.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}

BENCHMARK_CAPTURE(convertSong, wav_pcm16, std::string("wav"), std::string("pcm_s16le"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertSong, flac, std::string("flac"), std::string("flac"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertSong, mp3_192k, std::string("mp3"), std::string("libmp3lame"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
