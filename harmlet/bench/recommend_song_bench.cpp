// A style recommendation of a 3-minute song through the libraries, stage by stage and one
// stage after the other: read a stereo 44.1 kHz WAV file, resample it to 16 kHz in one call,
// compute the log-mel examples, load the model, run it once per example, load a
// 10,000-entry embedding database and rank it. Loading databases of 10,000 and 100,000
// entries is measured on its own as well. (The program's glue, which overlaps the stages, is
// measured by crateloom/host/bench.)
//
// The model is a STAND-IN (bench_inputs.h): the real model's shapes and about its size, random
// weights. Its embeddings mean nothing; its speed and memory are what is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "harmlet/bench/bench_inputs.h"
#include "harmlet/core/vggish.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"

namespace {

using Clock = std::chrono::steady_clock;
using harmlet::bench::PeakResidentMiB;

constexpr int kRate = harmlet::bench::kSongRate;
constexpr int kSeconds = harmlet::bench::kSongSeconds;
constexpr int kStyles = 10000;
constexpr int kMediumSinc = 1;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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
  static const Inputs inputs{harmlet::bench::SongPath(), harmlet::bench::StandInModelPath(),
                             harmlet::bench::DatabasePath(kStyles), !harmlet::bench::StandInModelPath().empty()};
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

// Loading alone, in bytes of the file per second.
void BM_LoadDatabase(benchmark::State& state) {
  const std::string path = harmlet::bench::DatabasePath(static_cast<std::size_t>(state.range(0)));
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    const auto database = harmlet::EmbeddingDatabase::Load(path);
    if (!database) {
      state.SkipWithError("cannot load the database");
      return;
    }
    benchmark::DoNotOptimize(&database);
  }
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_LoadDatabase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
