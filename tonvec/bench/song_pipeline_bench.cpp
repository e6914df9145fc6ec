// The recommendation front end on a whole song: read a 3-minute stereo 44.1 kHz WAV file,
// resample it to 16 kHz and compute the embedding spectrogram. Reports the real-time factor
// (processing time / song duration) and the process's peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "tonvec/fft/spectrogram.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;
constexpr int kMediumSinc = 1;

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// A 16-bit stereo "song" (chords, a beat and a little noise), written in blocks so that
// making it costs no memory worth measuring.
std::filesystem::path WriteSong() {
  const auto path = std::filesystem::temp_directory_path() / "tonvec-bench-song.wav";
  const uint32_t frames = kRate * kSeconds;
  const uint32_t data_bytes = frames * 4;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  PutLE(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, 2, 2);
  PutLE(out, kRate, 4);
  PutLE(out, kRate * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, data_bytes, 4);

  uint32_t noise = 1;
  std::vector<char> block;
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double chord = 0.2 * std::sin(2 * std::numbers::pi * 220.0 * t) + 0.15 * std::sin(2 * std::numbers::pi * 277.2 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 329.6 * t);
    const double beat = 0.3 * std::exp(-20.0 * std::fmod(t, 0.5)) * std::sin(2 * std::numbers::pi * 60.0 * t);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = 0.02 * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5);
    for (const double sample : {chord + beat + hiss, chord - 0.5 * beat + hiss}) {
      const auto value = static_cast<int16_t>(std::lround(sample * 32767.0));
      block.push_back(static_cast<char>(value & 0xFF));
      block.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    if (block.size() >= 1 << 16) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return path;
}

const std::filesystem::path& Song() {
  static const std::filesystem::path path = WriteSong();
  return path;
}

void BM_SongReadResampleSpectrogram(benchmark::State& state) {
  const std::string path = Song().string();
  const double baseline_mib = PeakResidentMiB();
  const tonvec::fft::Spectrogram<float> spectrogram(tonvec::fft::STFTParameters{512, 160, 400, false, 0, 1.0});
  double seconds = 0.0;
  Eigen::Index frames = 0;

  for (auto _ : state) {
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
    auto file = tonvec::io::AudioFile::Open(path);
    benchmark::DoNotOptimize(file->ReadFrames(file->GetInfo().num_frames).data());
  }
}
BENCHMARK(BM_ReadSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampleSong(benchmark::State& state) {
  auto file = tonvec::io::AudioFile::Open(Song().string());
  const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
  auto resampler = tonvec::samplerate::Resampler::Create({kRate, 16000, kMediumSinc});
  for (auto _ : state) {
    benchmark::DoNotOptimize(resampler->Resample(samples)->data());
  }
}
BENCHMARK(BM_ResampleSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrogramOfSong(benchmark::State& state) {
  const std::vector<float> samples(16000 * kSeconds, 0.25f);
  const tonvec::fft::Spectrogram<float> spectrogram(tonvec::fft::STFTParameters{512, 160, 400, false, 0, 1.0});
  for (auto _ : state) {
    benchmark::DoNotOptimize(spectrogram.Forward(samples.data(), samples.size()).data());
  }
}
BENCHMARK(BM_SpectrogramOfSong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
