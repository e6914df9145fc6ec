// Image building for a pack of 50 voices and 200 waves read from real files, next to the plain
// reading of the same files: the gap between the two is what the build adds to the I/O.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "crateloom/rom/rom_generator.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF {
namespace {

// Together 50 * 4 = 200 files, about 9.6 MB of sample data.
constexpr int VOICES = 50;
constexpr int WAVES_PER_VOICE = 4;
constexpr int SAMPLES = 24000; // 48 KB of 16-bit data a wave

// Files under one folder, opened with the standard file streams.
class FOLDER_FACTORY final : public IOSTREAM_FACTORY {
public:
    explicit FOLDER_FACTORY(std::filesystem::path root) : root_(std::move(root)) {}
    std::istream* CreateIStream(const std::string& path) override
    {
        // A stream that fails to open is deleted here, so the caller gets either an open file or
        // null and has nothing to release for null.
        auto* stream = new std::ifstream(root_ / path, std::ios::binary);
        if (!*stream) {
            delete stream;
            return nullptr;
        }
        return stream;
    }
    void DestroyIStream(std::istream* stream) override { delete stream; }
    std::ostream* CreateOStream() override { return new std::ostringstream(); }
    void DestroyOStream(std::ostream* stream) override { delete stream; }
    std::iostream* CreateIOStream(const std::string&) override { return nullptr; }
    void DestroyIOStream(std::iostream* stream) override { delete stream; }
    XML_STREAM_READER* CreateXMLStreamReader(std::istream& stream) override
    {
        return STANDARD_XML_STREAM_READER::Create(stream);
    }
    void DestroyXMLStreamReader(XML_STREAM_READER* reader) override { STANDARD_XML_STREAM_READER::Destroy(reader); }
    XML_STREAM_WRITER* CreateXMLStreamWriter(std::ostream& stream) override
    {
        return STANDARD_XML_STREAM_WRITER::Create(stream);
    }
    void DestroyXMLStreamWriter(XML_STREAM_WRITER* writer) override { STANDARD_XML_STREAM_WRITER::Destroy(writer); }

private:
    std::filesystem::path root_;
};

// Writes the input files on construction and removes their folder on destruction. root is declared
// before factory, because members are built in that order and factory is built from root.
struct PACK {
    PACK() : root(std::filesystem::temp_directory_path() / "crateloom_rom_bench"), factory(root)
    {
        std::filesystem::create_directories(root);
        for (int w = 0; w < VOICES * WAVES_PER_VOICE; ++w) {
            const std::string name = "w" + std::to_string(w) + ".aif";
            paths.push_back(name);
            std::ofstream(root / name, std::ios::binary) << TEST::LoopedL16(TEST::Ramp(SAMPLES, w), 1000, SAMPLES);
            // The temporary ofstream above closes at the end of its statement, so the size read
            // here is that of the complete file.
            inputBytes += static_cast<std::int64_t>(std::filesystem::file_size(root / name));
        }
    }
    ~PACK() { std::filesystem::remove_all(root); }

    // Fresh voices each time: a build renumbers and addresses them.
    std::vector<std::unique_ptr<TEST::TEST_VOICE>> Voices()
    {
        std::vector<std::unique_ptr<TEST::TEST_VOICE>> voices;
        for (int v = 0; v < VOICES; ++v) {
            auto voice = std::make_unique<TEST::TEST_VOICE>(factory);
            voice->EnsureInformation().voicePcNum = static_cast<std::uint8_t>(v);
            voice->CreateVoiceCommon();
            for (int e = 0; e < WAVES_PER_VOICE; ++e) {
                // The waveform takes the element's number, so the voices all start with waveforms
                // 0 to 3 and rely on the build to give them distinct numbers.
                voice->SetWaveformNumElementOscBlock(e, e);
                UVF_SAMPLE& sample = voice->EnsureSample(e, 0, 0);
                // Voice 3, element 2 takes path 3 * 4 + 2 = 14, w14.aif. No file is shared, so
                // each one has to be placed in the image.
                sample.waveFilePath = paths[static_cast<std::size_t>(v * WAVES_PER_VOICE + e)];
                sample.waveType = WAVE_TYPE_LINEAR16;
                sample.sampleSize = SAMPLES + 4;
                sample.loopStartPoint = 1000;
                sample.loopEndPoint = SAMPLES;
            }
            voices.push_back(std::move(voice));
        }
        return voices;
    }

    std::filesystem::path root;
    FOLDER_FACTORY factory;
    std::vector<std::string> paths;
    std::int64_t inputBytes = 0;
};

// Built on the first call and shared by both benchmarks, so the files are written once and removed
// when the program exits.
PACK& Pack()
{
    static PACK pack;
    return pack;
}

void BM_BuildImages(benchmark::State& state)
{
    PACK& pack = Pack();
    const auto romType = static_cast<ROM_TYPE>(state.range(0));
    std::int64_t written = 0;
    for (auto _ : state) {
        // Creating the voices, adding them to the generator and making the output streams stays
        // out of the measured time.
        state.PauseTiming();
        auto voices = pack.Voices();
        VSF_ROMGENERATOR generator(pack.factory, romType, 0, UVF_BINARY_VERSION::Version1_2_2(), "BENCH");
        for (auto& voice : voices) {
            generator.Add(voice.get());
        }
        std::ostringstream voiceImage;
        std::ostringstream waveImage;
        state.ResumeTiming();
        if (!generator.MakeRom(voiceImage, waveImage, {}, false)) {
            // Leaving the function right after SkipWithError ends this run; without the return the
            // loop body would go on with a failed build.
            state.SkipWithError("build failed");
            return;
        }
        written += static_cast<std::int64_t>(voiceImage.str().size() + waveImage.str().size());
    }
    // The rate is reported in image bytes produced, whereas BM_ReadInputs counts input bytes.
    state.SetBytesProcessed(written);
}
// One run for each of the three wave image writers.
BENCHMARK(BM_BuildImages)->Arg(ROM_TYPE_TGQ2)->Arg(ROM_TYPE_TGX1)->Arg(ROM_TYPE_TGQ3_NAND_LITTLE)->Unit(benchmark::kMillisecond);

// Every input file read once, whole: what the build cannot go below.
void BM_ReadInputs(benchmark::State& state)
{
    // Fetched before the loop so that writing the files is not timed if this benchmark runs first.
    PACK& pack = Pack();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::int64_t total = 0;
        for (const std::string& path : pack.paths) {
            std::istream* stream = pack.factory.CreateIStream(path);
            // The last, short read fails but still delivers bytes, hence the gcount test: 70000
            // bytes come as 65536, then 4464, and the next read of 0 ends the loop.
            while (stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || stream->gcount() > 0) {
                total += stream->gcount();
            }
            pack.factory.DestroyIStream(stream);
        }
        // Keeps the optimizer from dropping the reads' result as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * pack.inputBytes);
}
BENCHMARK(BM_ReadInputs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace VSF
