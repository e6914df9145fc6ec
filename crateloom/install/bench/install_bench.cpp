// Install of a 50-voice pack (drum kit voices, one 64 KiB wave each) into the keyboard simulator
// over TCP, by stage: reading and converting the UVF files, building the images with the ROM
// generator, and the transfer with the keyboard's install. And a 500 MB pack (125 voices, one
// 4 MB wave each) installed into the simulator program in a process of its own: the time of each
// stage and the peak resident memory of either side.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "crateloom/install/pack_file.h"
#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/rtpmidi/tests/peer_process.h"

namespace Application {
namespace {

using namespace Testing;
using crateloom::connection::Clock;

constexpr int kVoices = 50;
constexpr size_t kWaveBytes = 64 * 1024;
constexpr int kModelLimit = 128;  // programs per bank

// A contents root as the UI app stages it: the pack's UVF files in their folder, the waves in
// the root's UVF-Waves.
struct PackOnDisk {
    PackOnDisk(int voices = kVoices, size_t waveBytes = kWaveBytes)
        : root(crateloom::tools::makeTemporaryFolder("bench-pack")), folder(root / "Bench") {
        const int samples = int(waveBytes / 2);
        for (int i = 0; i < voices; ++i) {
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
        auto images = builder({"ZRD-QT52", &packs, "", false, disk.root / "voice.rom", disk.root / "wave.rom"});
        if (!images || !images->failedVoices.empty()) {
            state.SkipWithError("the images could not be built");
            break;
        }
        bytes = fs::file_size(disk.root / "wave.rom");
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

// The peak resident memory of this process since the last reset, in bytes.
uint64_t peakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The largest peak resident memory of the child processes that have ended, in bytes.
uint64_t childrenPeakResident() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

void BM_LargePackInstallOverTcp(benchmark::State& state) {
    constexpr int kLargeVoices = 125;
    constexpr size_t kLargeWaveBytes = 4'000'000;
    PackOnDisk disk(kLargeVoices, kLargeWaveBytes);
    const fs::path keyboardRoot = crateloom::tools::makeTemporaryFolder("bench-keyboard");
    const fs::path temp = crateloom::tools::makeTemporaryFolder("bench-temp");
    using Seconds = std::chrono::duration<double>;
    double prepare = 0;
    double transfer = 0;
    double install = 0;
    uint64_t packFile = 0;
    uint64_t programPeak = 0;
    {
        PeerProcess keyboard({KEYBOARD_SIMULATOR, "--root", keyboardRoot.string(), "--port", "0", "--capacity", "4096"});
        const auto ready = keyboard.WaitFor("READY", 10000);
        if (!ready) {
            state.SkipWithError("the simulator program did not start");
            return;
        }
        connection::ConnectionSettings settings;
        settings.filePort = uint16_t(std::stoi(ready->substr(6)));
        connection::setConnectionSettings(settings);
        connection::InstFileCtrLib::setRoute({true, "127.0.0.1"});
        for (auto _ : state) {
            resetPeakResident();
            InstallTarget target;
            const auto start = Clock::now();
            Clock::time_point sendStart;
            Clock::time_point sendEnd;
            target.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double) {
                if (sent == 0) sendStart = Clock::now();
                if (sent == total) sendEnd = Clock::now();
                packFile = total;
            });
            const auto code = target.sendPackInstallData("Bench", disk.root.string(), {{"Bench", disk.folder.string()}},
                                                         {}, "", temp.string(), "", "ZRD-QT52");
            const auto end = Clock::now();
            programPeak = peakResident();
            if (code != 0) {
                state.SkipWithError(("install failed: " + std::to_string(code) + " " + target.failureReason()).c_str());
                break;
            }
            prepare += Seconds(sendStart - start).count();
            transfer += Seconds(sendEnd - sendStart).count();
            install += Seconds(end - sendEnd).count();
        }
        connection::InstFileCtrLib::setRoute({});
    }  // the simulator ends with its stdin
    const double rounds = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["pack_MB"] = double(packFile) / 1e6;
    state.counters["read_and_build_s"] = prepare / rounds;
    state.counters["transfer_s"] = transfer / rounds;
    state.counters["keyboard_install_s"] = install / rounds;
    state.counters["program_peak_MB"] = double(programPeak) / 1e6;
    state.counters["keyboard_peak_MB"] = double(childrenPeakResident()) / 1e6;
    fs::remove_all(keyboardRoot);
    fs::remove_all(temp);
}
BENCHMARK(BM_LargePackInstallOverTcp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Application
