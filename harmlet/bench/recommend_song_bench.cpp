// A style recommendation of a 3-minute song, stage by stage, as the program runs it: read a
// stereo 44.1 kHz WAV file, resample it to 16 kHz, compute the log-mel examples, load the
// model, run it once per example, load a 10,000-entry embedding database and rank it.
//
// The model is a STAND-IN made at run time by make_standin_model.py: the real model's input
// and output shapes and about its size (288 MB), a VGG-like stack with random weights. Its
// embeddings mean nothing; its speed and memory are what is measured. The song, the model and
// the database are written once into the benchmark's working folder under the build tree.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "harmlet/core/vggish.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 180;
constexpr int kStyles = 10000;
constexpr int kMediumSinc = 1;

const fs::path kFolder = HARMLET_BENCH_DIR;

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// A 16-bit stereo song (a chord, a beat, a little noise), written block by block.
void WriteSong(const fs::path& path) {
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
  std::string block;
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
}

// kStyles entries of random values, in the file form the program downloads.
void WriteDatabase(const fs::path& path) {
  std::mt19937 random(7);
  std::normal_distribution<float> value(0.0f, 1.0f);
  harmlet::EmbeddingDatabase database;
  for (int style = 0; style < kStyles; ++style) {
    std::vector<float> values(harmlet::kEmbeddingSize);
    for (float& v : values) {
      v = value(random);
    }
    database.Push(harmlet::Embedding(std::move(values), "style-" + std::to_string(style)));
  }
  if (database.Dump(path.string()) != harmlet::ErrorCode::Succeeded) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

struct Inputs {
  std::string song;
  std::string model;
  std::string database;
  bool ready = false;
};

// Shown in the header of every report.
const bool kContextAdded = [] {
  benchmark::AddCustomContext("model", "STAND-IN: real shapes and size, random weights; not the downloaded model");
  return true;
}();

const Inputs& MakeInputs() {
  static const Inputs inputs = [] {
    Inputs made{(kFolder / "song-3min-44k1-stereo.wav").string(), (kFolder / "standin-embedding-model.onnx").string(),
                (kFolder / "styles-10000.jsonl").string()};
    fs::create_directories(kFolder);
    if (!fs::exists(made.song)) WriteSong(made.song);
    if (!fs::exists(made.database)) WriteDatabase(made.database);
    if (!fs::exists(made.model)) {
      std::printf("Generating the STAND-IN embedding model (random weights, real shapes, ~288 MB) in %s\n",
                  kFolder.c_str());
      const std::string command = std::string("'") + HARMLET_BENCH_PYTHON + "' '" + HARMLET_BENCH_MODEL_SCRIPT + "' '" +
                                  made.model + "'";
      if (std::system(command.c_str()) != 0) {
        fs::remove(made.model);
        return made;
      }
    }
    made.ready = true;
    std::printf("Model: STAND-IN with random weights, %ju bytes, not the downloaded model: %s\n",
                static_cast<uintmax_t>(fs::file_size(made.model)), made.model.c_str());
    return made;
  }();
  return inputs;
}

// The program's steps one by one, each timed; counters are seconds per run.
void BM_RecommendSongByStage(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  if (!inputs.ready) {
    state.SkipWithError("cannot generate the stand-in model");
    return;
  }
  state.SetLabel("stand-in model");
  const double baseline_mib = PeakResidentMiB();
  double read = 0, resample = 0, mel = 0, load_model = 0, inference = 0, load_database = 0, rank = 0;
  std::size_t examples = 0;

  for (auto _ : state) {
    auto start = Clock::now();
    auto file = tonvec::io::AudioFile::Open(inputs.song);
    const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
    read += Seconds(start);

    start = Clock::now();
    const auto resampled = tonvec::samplerate::Resampler::Create({kRate, 16000, kMediumSinc})->Resample(samples);
    resample += Seconds(start);

    start = Clock::now();
    const harmlet::core::VGGishPreProcessor preprocessor;
    const std::vector<harmlet::core::Matrix> log_mel = preprocessor.Forward(*resampled);
    mel += Seconds(start);
    examples = log_mel.size();

    start = Clock::now();
    auto model = harmlet::core::VGGishModel::FromPath(inputs.model);
    load_model += Seconds(start);
    if (!model) {
      state.SkipWithError("cannot load the stand-in model");
      return;
    }

    start = Clock::now();
    auto vectors = model->Forward(log_mel);
    std::vector<harmlet::Embedding> embeddings;
    for (std::vector<float>& vector : *vectors) {
      embeddings.emplace_back(std::move(vector), std::nullopt);
    }
    const harmlet::Embedding song = harmlet::ComputeMeanEmbedding(embeddings);
    inference += Seconds(start);

    start = Clock::now();
    const auto database = harmlet::EmbeddingDatabase::Load(inputs.database);
    load_database += Seconds(start);

    start = Clock::now();
    const auto styles = database->Recommend(song, 10);
    rank += Seconds(start);
    benchmark::DoNotOptimize(styles.data());
  }

  const auto per_run = [&](double seconds) { return seconds / static_cast<double>(state.iterations()); };
  state.counters["1_read_s"] = per_run(read);
  state.counters["2_resample_s"] = per_run(resample);
  state.counters["3_log_mel_s"] = per_run(mel);
  state.counters["4_load_model_s"] = per_run(load_model);
  state.counters["5_inference_s"] = per_run(inference);
  state.counters["6_load_database_s"] = per_run(load_database);
  state.counters["7_rank_s"] = per_run(rank);
  state.counters["examples"] = static_cast<double>(examples);
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.counters["baseline_rss_MiB"] = baseline_mib;
}
BENCHMARK(BM_RecommendSongByStage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

// The same through the library's public calls, as the recommendation glue makes them.
void BM_RecommendSongEndToEnd(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  if (!inputs.ready) {
    state.SkipWithError("cannot generate the stand-in model");
    return;
  }
  state.SetLabel("stand-in model");
  for (auto _ : state) {
    auto file = tonvec::io::AudioFile::Open(inputs.song);
    const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
    const auto resampled = tonvec::samplerate::Resampler::Create({kRate, 16000, kMediumSinc})->Resample(samples);
    auto encoder = harmlet::Encoder::Init(inputs.model);
    const auto song = encoder->Encode(*resampled);
    if (!song) {
      state.SkipWithError("encoding failed");
      return;
    }
    const auto styles = harmlet::EmbeddingDatabase::Load(inputs.database)->Recommend(*song, 10);
    benchmark::DoNotOptimize(styles.data());
  }
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.counters["real_time_factor"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecommendSongEndToEnd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

// Ranking alone, to see the database's share without the file.
void BM_RankTenThousandStyles(benchmark::State& state) {
  const auto database = harmlet::EmbeddingDatabase::Load(MakeInputs().database);
  const harmlet::Embedding query(std::vector<float>(harmlet::kEmbeddingSize, 0.5f), std::nullopt);
  for (auto _ : state) {
    benchmark::DoNotOptimize(database->Recommend(query, 10).data());
  }
}
BENCHMARK(BM_RankTenThousandStyles)->Unit(benchmark::kMillisecond);

}  // namespace
