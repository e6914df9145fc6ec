// Converting voices with many elements and tables: the binary image (collecting, numbering
// and sharing the tables, then writing), its size, and reading the UVF document.

#include <benchmark/benchmark.h>

#include <sstream>

#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF::TEST {
namespace {

UVF_BINARY_SETTING Setting()
{
    UVF_BINARY_SETTING setting;
    setting.endian = ENDIAN_LITTLE;
    setting.version = UVF_BINARY_VERSION::LatestVersion();
    return setting;
}

// `elements` elements, each with a velocity table and a cutoff curve; one element in
// `distinctEvery` has curves of its own, the others repeat a few shared ones.
void Fill(TEST_VOICE& voice, int elements, int distinctEvery)
{
    voice.CreateVoiceCommon();
    for (int e = 0; e < elements; ++e) {
        voice.VsfVoiceCommon().CreateVoiceElement();
        // With distinctEvery 16, element 16 keeps curve 16 while element 17 falls back to 17 % 4 =
        // 1. With 1, each element uses its own number.
        const int curve = e % distinctEvery == 0 ? e : e % 4;
        UVF_TABLE& table = voice.EnsureElementAmpBlock(e).velocityToLevelTable;
        table.tableType = UVF_TABLE::DATA_TYPE;
        for (int i = 0; i < 128; ++i) {
            // The mask wraps the ramp within 0 to 127, so the cast never yields a negative value:
            // curve 1 runs from 1 up to 127 and ends at 0.
            table.table[static_cast<std::size_t>(i)] = static_cast<std::int8_t>((i + curve) & 0x7F);
        }
        UVF_CNTN_DATA& data = voice.EnsureElementFltBlock(e).cutoffCurve;
        data.sampleSize = 2;
        data.data.assign(64, curve);
    }
}

void BM_MakeBin(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE voice(files);
    // Filled before the loop, so that building the voice stays out of the measured time.
    Fill(voice, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A fresh stream for each pass keeps output from piling up across iterations.
        std::ostringstream stream;
        benchmark::DoNotOptimize(voice.MakeBin(stream, Setting()));
    }
    // Items are elements, which makes rates comparable between voice sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Each pair is element count, then distinctEvery. The two runs with 2048 differ only in sharing:
// with 16, just 128 elements take their own number as curve.
BENCHMARK(BM_MakeBin)->Args({64, 1})->Args({512, 1})->Args({2048, 1})->Args({2048, 16})->Args({8192, 64});

void BM_GetBinByteSize(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE voice(files);
    Fill(voice, static_cast<int>(state.range(0)), 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(voice.GetBinByteSize(Setting()));
    }
}
BENCHMARK(BM_GetBinByteSize)->Arg(512)->Arg(2048);

void BM_LoadDocument(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE voice(files);
    Fill(voice, static_cast<int>(state.range(0)), 8);
    std::ostringstream text;
    voice.Output(text);
    const std::string document = text.str();
    for (auto _ : state) {
        // Reading uses up the stream and fills the voice, so both are made anew in each pass and
        // their construction is part of the measured time.
        TEST_VOICE loaded(files);
        std::istringstream stream(document);
        benchmark::DoNotOptimize(loaded.Load(stream, {}));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_LoadDocument)->Arg(64)->Arg(512);

void BM_CreateElementsWithGap(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    for (auto _ : state) {
        // Creating elements changes the voice, so each pass needs an empty one. For 256 it makes
        // one call with the argument 256, then 256 calls without an argument.
        TEST_VOICE voice(files);
        voice.CreateVoiceCommon();
        voice.VsfVoiceCommon().CreateVoiceElement(static_cast<int>(state.range(0)));
        for (int i = 0; i < state.range(0); ++i) {
            voice.VsfVoiceCommon().CreateVoiceElement();
        }
    }
}
BENCHMARK(BM_CreateElementsWithGap)->Arg(256)->Arg(2048);

void BM_FilledVoice(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    for (auto _ : state) {
        TEST_VOICE voice(files);
        FACTORY::CreateUVFBlock(&voice, static_cast<int>(state.range(0)), "pack");
        // Handing over the waveform count keeps a result of the filling in use.
        benchmark::DoNotOptimize(voice.Waveforms().size());
    }
}
BENCHMARK(BM_FilledVoice)->Arg(256)->Arg(2048);

} // namespace
} // namespace VSF::TEST
