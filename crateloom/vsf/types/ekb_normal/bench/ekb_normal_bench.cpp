// EKB normal voices with many elements: writing the binary image, writing the UVF document,
// and reading it back through the factory.

#include <benchmark/benchmark.h>

#include <sstream>

#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF::TEST {
namespace {

// The latest version matters for the larger runs: 256 and 2048 elements exceed the 255 that the
// common record accepts before version 1.1.0, where writing would throw.
UVF_BINARY_SETTING Setting()
{
    UVF_BINARY_SETTING setting;
    setting.endian = ENDIAN_LITTLE;
    setting.version = UVF_BINARY_VERSION::LatestVersion();
    return setting;
}

// `elements` elements with all blocks and a touch curve table of their own each.
void Fill(VSF_VOICE_EKB_NORMAL& voice, int elements)
{
    // The common comes first because the loop adds its elements through VsfVoiceCommon().
    voice.CreateVoiceCommon();
    for (int e = 0; e < elements; ++e) {
        voice.VsfVoiceCommon().CreateVoiceElement(e);
        voice.SetWaveformNumElementOscBlock(e, e);
        auto& amplitude = voice.EnsureElementAmpBlock(e);
        amplitude.touchCurveTable.tableType = UVF_TABLE::DATA_TYPE;
        // The mask keeps the value within 0 to 127, so it fits a signed byte. The contents repeat
        // every 128 elements: element 130 is filled with 2.
        amplitude.touchCurveTable.table.fill(static_cast<std::int8_t>(e & 0x7F));
        voice.EnsureElementFltBlock(e).dcfCutoff = 1000.0 + e;
        voice.EnsureElementFltBlock(e).dcf2Cutoff = 1000.0;
    }
}

void BinaryImage(benchmark::State& state)
{
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_EKB_NORMAL voice(files);
    Fill(voice, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new stream for each pass keeps the image from growing over the run.
        std::ostringstream stream;
        benchmark::DoNotOptimize(voice.MakeBin(stream, Setting()));
    }
    // Items are elements, so the rates of the different sizes can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BinaryImage)->Arg(16)->Arg(256)->Arg(2048);

void UvfWriteAndRead(benchmark::State& state)
{
    // Registration stays outside the timed loop and comes before the factory call.
    RegisterVoiceTypes();
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_EKB_NORMAL voice(files);
    Fill(voice, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // One stream is written and then read back, so the time covers both directions.
        std::stringstream stream;
        voice.Output(stream);
        auto read = FACTORY::CreateVoice(stream, files, "", FACTORY::WithoutAdditionalUVFVersionConversion);
        benchmark::DoNotOptimize(read.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UvfWriteAndRead)->Arg(16)->Arg(256);

} // namespace
} // namespace VSF::TEST
