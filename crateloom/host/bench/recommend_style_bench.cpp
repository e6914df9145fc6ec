// The program's style recommendation of a 3-minute 44.1 kHz stereo song as the
// "runRecommendStyle" call makes it: end to end with databases of 10,000 and 100,000 entries
// (and for songs refused from their header), each stage on its own as the call runs it, and
// the model's time per example when the runtime may use 1, 2, 4 or all cores.
//
// The inputs come from harmlet/bench/bench_inputs.h; the model is a STAND-IN with the real
// shapes and about the real size and random weights. Peak resident memory is the process's so
// far: for the figure of one benchmark alone, run it alone (--benchmark_filter).

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "crateloom/host/harmleter_bridge.h"
#include "crateloom/host/song_resampling.h"
#include "harmlet/bench/bench_inputs.h"
#include "harmlet/core/vggish.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/ort/onnx_model.h"
#include "tonvec/samplerate/resampler.h"

namespace crateloom {
namespace {

using Clock = std::chrono::steady_clock;
using harmlet::bench::PeakResidentMiB;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const std::string& standInModel(benchmark::State& state) {
    const std::string& model = harmlet::bench::StandInModelPath();
    if (model.empty()) state.SkipWithError("cannot generate the stand-in model");
    // scripts/run starts the program with malloc asking for huge pages; runs compare only
    // with the same setting.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const bool hugePages =
        tunables != nullptr && std::string(tunables).find("glibc.malloc.hugetlb=1") != std::string::npos;
    state.SetLabel(hugePages ? "stand-in model, malloc huge pages" : "stand-in model");
    return model;
}

void BM_RecommendStyle(benchmark::State& state) {
    const std::string& model = standInModel(state);
    if (model.empty()) return;
    const std::string& song = harmlet::bench::SongPath();
    const std::string database = harmlet::bench::DatabasePath(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::vector<StyleScore> styles = Harmleter().runRecommendStyle(song, model, database);
        if (styles.size() != Harmleter::kStyleCount) {
            state.SkipWithError("no recommendation");
            return;
        }
    }
    state.counters["cores"] = static_cast<double>(availableCores());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_RecommendStyle)->ArgName("styles")->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Songs refused from their file's header, and why.
struct RefusedSong {
    const char* name;
    RecommendStyleResult reason;
    void (*write)(const std::filesystem::path&);
};
const RefusedSong kRefusedSongs[] = {
    {"random-bytes", RECOMMEND_STYLE_AUDIO_UNREADABLE,
     [](const std::filesystem::path& path) {
         std::mt19937 random(5);
         std::string bytes(1 << 20, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random());
         std::ofstream(path, std::ios::binary) << bytes;
     }},
    {"half-a-second", RECOMMEND_STYLE_AUDIO_TOO_SHORT,
     [](const std::filesystem::path& path) { tonvec::bench::WriteSilence(path, 44100, 2, 0.5); }},
    {"31-minutes", RECOMMEND_STYLE_AUDIO_TOO_LONG,
     [](const std::filesystem::path& path) { tonvec::bench::WriteSilence(path, 8000, 1, 31 * 60.0); }},
    // A rate the converter cannot take, and 15,599 samples at 16 kHz, one short of an example.
    {"62-hertz", RECOMMEND_STYLE_AUDIO_UNREADABLE,
     [](const std::filesystem::path& path) { tonvec::bench::WriteSilence(path, 62, 1, 2.0); }},
    {"one-sample-short", RECOMMEND_STYLE_AUDIO_TOO_SHORT,
     [](const std::filesystem::path& path) { tonvec::bench::WriteSilence(path, 16000, 1, 15599.5 / 16000); }},
};

// The call for a refused song, beside BM_RecommendStyle's good one: it answers from the song's
// header, loading neither the model nor the database, whatever the database's size.
void BM_RecommendRefusedSong(benchmark::State& state) {
    const std::string& model = standInModel(state);
    if (model.empty()) return;
    const RefusedSong& refused = kRefusedSongs[state.range(0)];
    const std::filesystem::path song =
        std::filesystem::path(harmlet::bench::SongPath()).parent_path() / (std::string("refused-") + refused.name);
    if (!std::filesystem::exists(song)) refused.write(song);
    const std::string database = harmlet::bench::DatabasePath(static_cast<std::size_t>(state.range(1)));
    // Each call logs its failure: thousands of lines.
    const QtMessageHandler logging = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (auto _ : state) {
        if (Harmleter().recommend(song.string(), model, database).result != refused.reason) {
            state.SkipWithError("not refused for its reason");
            break;
        }
    }
    qInstallMessageHandler(logging);
    state.SetLabel(refused.name);
}
BENCHMARK(BM_RecommendRefusedSong)
    ->ArgNames({"song", "styles"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The stages one after the other, each as the call runs it (the song converted on every
// core). In the call the first four overlap: it takes about the longest of read and resample,
// model and database, then encoding and ranking.
void BM_RecommendStyleStages(benchmark::State& state) {
    const std::string& model = standInModel(state);
    if (model.empty()) return;
    const std::string& song = harmlet::bench::SongPath();
    const std::string database = harmlet::bench::DatabasePath(static_cast<std::size_t>(state.range(0)));
    const std::atomic<bool> stop{false};
    double read = 0, resample = 0, loadModel = 0, loadModelFaults = 0, loadDatabase = 0, encode = 0, rank = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto file = tonvec::io::AudioFile::Open(song);
        const std::vector<float> samples = file->ReadFrames(file->GetInfo().num_frames);
        read += secondsSince(start);

        start = Clock::now();
        const tonvec::samplerate::ResamplerConfig config{harmlet::bench::kSongRate, Harmleter::kEncoderSampleRate,
                                                         Harmleter::kMediumQualitySinc};
        const auto resampled = resampleInPieces(*tonvec::samplerate::Resampler::Create(config), config, samples,
                                                availableCores(), stop);
        resample += secondsSince(start);

        start = Clock::now();
        const double faults = harmlet::bench::MinorPageFaults();
        auto encoder = harmlet::Encoder::Init(model);
        loadModel += secondsSince(start);
        loadModelFaults += harmlet::bench::MinorPageFaults() - faults;

        start = Clock::now();
        const auto styles = harmlet::EmbeddingDatabase::Load(database);
        loadDatabase += secondsSince(start);

        start = Clock::now();
        const auto embedding = encoder->Encode(*resampled);
        encode += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(styles->Recommend(*embedding, Harmleter::kStyleCount).data());
        rank += secondsSince(start);
    }
    const auto perRun = [&](double seconds) { return seconds / static_cast<double>(state.iterations()); };
    state.counters["1_read_mix_s"] = perRun(read);
    state.counters["2_resample_s"] = perRun(resample);
    state.counters["3_load_model_s"] = perRun(loadModel);
    state.counters["3_load_model_page_faults"] = perRun(loadModelFaults);
    state.counters["4_load_database_s"] = perRun(loadDatabase);
    state.counters["5_log_mel_and_inference_s"] = perRun(encode);
    state.counters["6_rank_s"] = perRun(rank);
    state.counters["overlapped_estimate_s"] =
        perRun(std::max({read + resample, loadModel, loadDatabase}) + encode + rank);
    state.counters["cores"] = static_cast<double>(availableCores());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_RecommendStyleStages)
    ->ArgName("styles")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

// One model run on one example (the batch of 1 the encoder uses), with the runtime's thread
// pools set to the argument; 0, which the encoder passes, is one thread per core among the CPUs
// the process may run on.
void BM_InferencePerExample(benchmark::State& state) {
    const std::string& path = standInModel(state);
    if (path.empty()) return;
    auto model = tonvec::ort::ONNXModel::FromPath(path, static_cast<int32_t>(state.range(0)));
    if (!model) {
        state.SkipWithError("cannot load the stand-in model");
        return;
    }
    using harmlet::core::VGGishModel;
    std::vector<float> example(harmlet::core::VGGishPreProcessor::kFramesPerExample *
                               harmlet::core::VGGishPreProcessor::kBands);
    for (std::size_t i = 0; i < example.size(); ++i) example[i] = static_cast<float>(std::sin(0.01 * i)) - 2.0f;
    const std::vector<int64_t> shape(std::begin(VGGishModel::kInputShape), std::end(VGGishModel::kInputShape));
    for (auto _ : state) {
        std::vector<tonvec::ort::Tensor> inputs;
        inputs.emplace_back(example, shape);
        if (!model->Run(inputs)) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "count 0: the affinity mask's cores" : "threads set");
}
BENCHMARK(BM_InferencePerExample)
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
        for (const std::size_t threads : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
            benchmark->Arg(static_cast<int64_t>(threads));
        }
        if (availableCores() != 4) benchmark->Arg(static_cast<int64_t>(availableCores()));
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60);

}  // namespace
}  // namespace crateloom
