// Costs of the look-ups that run once per pack or per voice during an install: finding a model
// by name, parsing an identity reply, the ZRD-QK16 effect-table walks, an icon look-up and a
// Maristel5 preset voice look-up.

#include <benchmark/benchmark.h>

#include "crateloom/instrument/effect_zrd_qk16.h"
#include "crateloom/instrument/registry.h"

namespace {

using namespace Instrument::ModelSpec;

void BM_ReferFirstModel(benchmark::State& state)
{
    const std::string name = "corvane2";
    for (auto _ : state) {
        benchmark::DoNotOptimize(&refer(name));
    }
}
BENCHMARK(BM_ReferFirstModel);

void BM_ReferUnknownModel(benchmark::State& state)
{
    // Walks the whole registry before falling back.
    const std::string name = "ZRD-QX99";
    for (auto _ : state) {
        benchmark::DoNotOptimize(&refer(name));
    }
}
BENCHMARK(BM_ReferUnknownModel);

void BM_ParseIdentityReply(benchmark::State& state)
{
    const std::vector<std::uint8_t> reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x44,
                                             0x0B, 0x1A, 0x01, 0x00, 0x00, 0x00, 0xF7};
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseIdentityReply(reply));
    }
}
BENCHMARK(BM_ParseIdentityReply);

void BM_NormalizeDspUnknownLsb(benchmark::State& state)
{
    // A type without a row: both table walks and the sort of the MSB's candidates run.
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZRD_QK16::normalizeDSP({98, 99}));
    }
}
BENCHMARK(BM_NormalizeDspUnknownLsb);

void BM_DspVariationFast(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZRD_QK16::dspVariationFast({22, 17}));
    }
}
BENCHMARK(BM_DspVariationFast);

void BM_IconLookUpByExtension(benchmark::State& state)
{
    const std::string fileName = "Pop Ballad.X99.sty";
    for (auto _ : state) {
        benchmark::DoNotOptimize(getIconImagePathFrom("ZRD-QT21", fileName));
    }
}
BENCHMARK(BM_IconLookUpByExtension);

void BM_PresetVoiceLookUp(benchmark::State& state)
{
    // One search of the 1624-key address table, a key that is there and one that is not.
    for (auto _ : state) {
        benchmark::DoNotOptimize(MARISTEL5_76::spec().getPresetVoiceInfo(104, 20, 87));
        benchmark::DoNotOptimize(MARISTEL5_76::spec().getPresetVoiceInfo(0, 2, 0));
    }
}
BENCHMARK(BM_PresetVoiceLookUp);

} // namespace
