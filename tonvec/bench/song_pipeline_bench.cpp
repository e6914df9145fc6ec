// The recommendation front end on a whole song: read a 3-minute stereo 44.1 kHz WAV file,
// resample it to 16 kHz and compute the embedding spectrogram. Reports the real-time factor
// (processing time / song duration) and the process's peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "tonvec/bench/bench_song.h"
#include "tonvec/fft/spectrogram.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"

namespace {

using tonvec::bench::PeakResidentMiB;

constexpr int kRate = tonvec::bench::kSongRate;
constexpr int kSeconds = tonvec::bench::kSongSeconds;
constexpr int kMediumSinc = 1;

// The static path is initialised on the first call, so the song is written once per process and
// later callers reuse the file. Callers fetch it ahead of their loops, which keeps the writing out
// of the measured time.
const std::filesystem::path& Song() {
  static const std::filesystem::path path = [] {
    const auto song = std::filesystem::temp_directory_path() / "tonvec-bench-song.wav";
    tonvec::bench::WriteSong(song);
    return song;
  }();
  return path;
}

void BM_SongReadResampleSpectrogram(benchmark::State& state) {
  const std::string path = Song().string();
  const double baseline_mib = PeakResidentMiB();
  // Built outside the loop, so computing the window is not timed. Without centring, 180 s at 16
  // kHz is 2,880,000 samples and gives (2880000 - 400) / 160 + 1 = 17998 frames of 257 bins.
  const tonvec::fft::Spectrogram<float> spectrogram(tonvec::fft::STFTParameters{512, 160, 400, false, 0, 1.0});
  double seconds = 0.0;
  Eigen::Index frames = 0;

  for (auto _ : state) {
    // This clock also covers opening the file and creating the resampler, and is read again before
    // the iteration's buffers are released.
    const auto start = std::chrono::steady_clock::now();
    auto file = tonvec::io::AudioFile::Open(path);
    if (!file) {
      state.SkipWithError("cannot open the song");
      return;
    }
    const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
    auto resampler = tonvec::samplerate::Resampler::Create({kRate, 16000, kMediumSinc});
    auto resampled = resampler->Resample(samples);
    if (!resampled) {
      state.SkipWithError("resampling failed");
      return;
    }
    const auto result = spectrogram.Forward(resampled->data(), resampled->size());
    benchmark::DoNotOptimize(result.data());
    frames = result.cols();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The sum spans all iterations, so it is divided by their total audio length: 2.7 s spent on 3
  // passes over 180 s gives 2.7 / 540 = 0.005. Below 1 is faster than real time.
  state.counters["real_time_factor"] = seconds / (static_cast<double>(state.iterations()) * kSeconds);
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.counters["baseline_rss_MiB"] = baseline_mib;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SongReadResampleSpectrogram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The three stages on their own, to see where the time goes.
void BM_ReadSong(benchmark::State& state) {
  const std::string path = Song().string();
  for (auto _ : state) {
    // Reading advances the file to its end, so each pass opens it afresh; a second full read from
    // the same object would return no samples.
    auto file = tonvec::io::AudioFile::Open(path);
    benchmark::DoNotOptimize(file->ReadFrames(file->GetInfo().num_frames).data());
  }
}
BENCHMARK(BM_ReadSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampleSong(benchmark::State& state) {
  auto file = tonvec::io::AudioFile::Open(Song().string());
  const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
  // Created outside the loop, so this stage leaves out the set-up cost that the whole-pipeline
  // benchmark includes.
  auto resampler = tonvec::samplerate::Resampler::Create({kRate, 16000, kMediumSinc});
  for (auto _ : state) {
    benchmark::DoNotOptimize(resampler->Resample(samples)->data());
  }
}
BENCHMARK(BM_ResampleSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrogramOfSong(benchmark::State& state) {
  // A constant signal of the resampled song's nominal length replaces the audio, so this stage
  // needs neither the file nor the resampler.
  const std::vector<float> samples(16000 * kSeconds, 0.25f);
  const tonvec::fft::Spectrogram<float> spectrogram(tonvec::fft::STFTParameters{512, 160, 400, false, 0, 1.0});
  for (auto _ : state) {
    benchmark::DoNotOptimize(spectrogram.Forward(samples.data(), samples.size()).data());
  }
}
BENCHMARK(BM_SpectrogramOfSong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
