// Writing the waveform area of a voice ROM with many waveforms, key banks and samples.

#include <benchmark/benchmark.h>

#include <sstream>

#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/waveform/waveform_set.h"

namespace {

using namespace VSF;

void BM_WaveformAreaMakeBin(benchmark::State& state)
{
    TEST::MEMORY_STREAM_FACTORY factory;
    VSF_WAVEFORM set(factory);
    const int waveforms = static_cast<int>(state.range(0));
    for (int w = 0; w < waveforms; w += 2) { // every other number is a hole in the offset table
        set.Waveform(w).maxSampleCount = 2;
        for (int k = 0; k < 32; ++k) {
            UVF_SAMPLE& left = set.Sample(w, k, 0);
            left.position = POSITION_LEFT;
            left.loopEndPoint = 1000 + k;
            set.Sample(w, k, 1).position = POSITION_RIGHT;
        }
    }
    const UVF_BINARY_SETTING setting{BIN_TYPE_TGQ3, ENDIAN_LITTLE, {}};
    for (auto _ : state) {
        std::ostringstream stream;
        benchmark::DoNotOptimize(set.MakeBin(stream, setting, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * waveforms / 2 * 32 * 2);
}
BENCHMARK(BM_WaveformAreaMakeBin)->Arg(16)->Arg(512);

} // namespace
