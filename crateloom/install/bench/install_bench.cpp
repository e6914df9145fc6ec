// Install of a 50-voice pack (drum kit voices, one 64 KiB wave each) into the keyboard simulator
// over TCP, by stage: reading and converting the UVF files, building the images with the ROM
// generator and writing the pack install file, and the transfer with the keyboard's install.

#include <benchmark/benchmark.h>

#include "crateloom/install/pack_file.h"
#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/rom/tests/wave_builder.h"

namespace Application {
namespace {

using namespace Testing;

constexpr int kVoices = 50;
constexpr size_t kWaveBytes = 64 * 1024;
constexpr int kModelLimit = 128;  // programs per bank

// A contents root as the UI app stages it: the pack's UVF files in their folder, the waves in
// the root's UVF-Waves.
struct PackOnDisk {
    PackOnDisk() : root(crateloom::tools::makeTemporaryFolder("bench-pack")), folder(root / "Bench") {
        const int samples = int(kWaveBytes / 2);
        for (int i = 0; i < kVoices; ++i) {
            const std::string wave = "wave" + std::to_string(i) + ".aif";
            writeText(waves() / wave, VSF::TEST::LoopedL16(VSF::TEST::Ramp(samples, i + 1), 0, uint32_t(samples)));
            writeText(folder / ("Voice" + std::to_string(i) + ".uvf"),
                      drumKitVoiceDocument(wave, i % kModelLimit, samples));
        }
    }
    ~PackOnDisk() { fs::remove_all(root); }
    fs::path waves() const { return root / KeyboardLayout::kWaveFolder; }
    fs::path root;
    fs::path folder;
};

LoadedPack load(const PackOnDisk& disk) {
    LoadedPack pack{"Bench", std::make_shared<FolderStreamFactory>(disk.waves()), {}};
    for (int i = 0; i < kVoices; ++i) {
        const std::string name = "Voice" + std::to_string(i);
        std::ifstream in(disk.folder / (name + ".uvf"), std::ios::binary);
        pack.voices.push_back({name, VsfFacade::createVoiceData(in, *pack.streams, VsfFacade::kPackKey)});
    }
    return pack;
}

void BM_Conversion(benchmark::State& state) {
    (void)testVoiceRegistered;
    PackOnDisk pack;
    for (auto _ : state) benchmark::DoNotOptimize(load(pack));
    state.SetItemsProcessed(state.iterations() * kVoices);
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond);

void BM_ImageBuilding(benchmark::State& state) {
    PackOnDisk disk;
    std::vector<LoadedPack> packs;
    packs.push_back(load(disk));
    const auto builder = romGeneratorBuilder();
    size_t bytes = 0;
    for (auto _ : state) {
        auto images = builder({"ZRD-QT52", &packs, "", false});
        if (!images || !images->failedVoices.empty()) {
            state.SkipWithError("the images could not be built");
            break;
        }
        PackFile::PackInstallFile file{"ZRD-QT52", "/VOICE/Expansion", std::move(images->voiceRom), 0, 0,
                                       std::move(images->waveRom), images->waveCache, {}, images->packs};
        const auto written = PackFile::write(file);
        benchmark::DoNotOptimize(PackFile::read(written));
        bytes = written.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_ImageBuilding)->Unit(benchmark::kMillisecond);

// The whole install: the stages above, then the side files and the pack file over TCP and the
// keyboard's install.
void BM_WholeInstallOverTcp(benchmark::State& state) {
    PackOnDisk disk;
    KeyboardFixture keyboard;
    keyboard.connect(Road::Network);
    const auto cache = keyboard.simulated->keyboard().localPath(
        std::string("I:") + KeyboardLayout::kVoiceInfoFolder + "/" + KeyboardLayout::kWaveRomCacheFileName);
    for (auto _ : state) {
        // Each round installs into an empty wave memory, as the first install does.
        state.PauseTiming();
        fs::remove(*cache);
        state.ResumeTiming();
        InstallTarget target;
        const auto code = target.sendPackInstallData("Bench", disk.root.string(), {{"Bench", disk.folder.string()}}, {}, "",
                                                     keyboard.local.string(), "", "ZRD-QT52");
        if (code != 0) state.SkipWithError("install failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVoices * kWaveBytes));
    keyboard.disconnect();
}
BENCHMARK(BM_WholeInstallOverTcp)->Unit(benchmark::kMillisecond);

// The transfer stage alone: a file of the pack file's size sent over TCP.
void BM_TransferOverTcp(benchmark::State& state) {
    KeyboardFixture keyboard;
    keyboard.connect(Road::Network);
    const fs::path file = keyboard.local / "pack.bin";
    writeText(file, std::string(kVoices * kWaveBytes, 'w'));
    for (auto _ : state) {
        if (connection::InstFileCtrLib::sendNormalFile(file.c_str(), "I:/pack.bin") != 0) {
            state.SkipWithError("transfer failed");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVoices * kWaveBytes));
    keyboard.disconnect();
}
BENCHMARK(BM_TransferOverTcp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Application
