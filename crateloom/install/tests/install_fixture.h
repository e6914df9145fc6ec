#pragma once

// What the install tests and the benchmark share: a simulated keyboard on either road, content
// folder trees laid out the way the UI app prepares them, UVF voice files of the voice library's
// test voice type (and of the real types, voice_documents.h), and a stand-in for the ROM generator.

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/settings.h"
#include "crateloom/install/install_target.h"
#include "crateloom/install/keyboard_layout.h"
#include "crateloom/install/vsf_facade.h"
#include "crateloom/install/tests/voice_documents.h"
#include "crateloom/install/voice_images.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"
#include "crateloom/vsf/waveform/waveform.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace Application::Testing {

namespace fs = std::filesystem;
namespace connection = crateloom::connection;

enum class Road { Cable, Network };

// The voice library's test type stands in for the real voice types.
inline const bool testVoiceRegistered = [] {
    VSF::FACTORY::RegisterVoiceClass(VSF::VOICE_CLASS_ORDER::UNIVERSAL, VSF::TEST::TEST_COMMON::GetUvfBlockName(),
                                     VSF::FACTORY::EDITABLE::ANY, [](VSF::IOSTREAM_FACTORY& files) {
                                         return std::make_unique<VSF::TEST::TEST_VOICE>(files);
                                     });
    return true;
}();

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The UVF text of a voice with one element whose sample plays `wavePath`, marked as `version`.
inline std::string voiceDocument(const std::string& wavePath, const std::string& version = "1.13") {
    FolderStreamFactory files(fs::temp_directory_path());
    VSF::TEST::TEST_VOICE voice(files);
    VSF::FACTORY::CreateUVFBlock(&voice, 1, "test");
    voice.EnsureVoiceSet().monoPoly = 0;
    voice.EnsureVoiceSet().inputVelocityLimiterLo = 10;
    voice.EnsureVoiceSet().inputVelocityLimiterHi = 100;
    voice.EnsureSample(0, 0, 0).waveFilePath = wavePath;
    std::ostringstream out;
    voice.Output(out);
    std::string text = out.str();
    const std::string latest = "version=\"1.13\"";
    if (const size_t at = text.find(latest); at != std::string::npos) {
        text.replace(at, latest.size(), "version=\"" + version + "\"");
    }
    return text;
}

// A new voice pack as the UI app stages it: `voices` UVF files in `packFolder`, the i-th playing
// the wave "<waveStem><i>.wav" of `waveBytes` bytes, written into `waveFolder` (the contents
// root's UVF-Waves).
inline void writeVoicePack(const fs::path& packFolder, const fs::path& waveFolder, const std::string& waveStem,
                           int voices, size_t waveBytes = 256) {
    for (int i = 0; i < voices; ++i) {
        const std::string wave = waveStem + std::to_string(i) + ".wav";
        writeText(waveFolder / wave, std::string(waveBytes, char('a' + i % 26)));
        writeText(packFolder / ("Voice" + std::to_string(i) + ".uvf"), voiceDocument(wave));
    }
}

// An installed pack as the UI app downloads it again to keep it: one folder per voice id with
// its UVF file only; the waves it names ("<waveStem><i>.wav") are on the keyboard already.
inline InstalledVoicePack writeKeptPack(const fs::path& folder, const std::string& name, const std::string& waveStem,
                                        int voices) {
    InstalledVoicePack pack{name, folder.string(), {}};
    for (int i = 0; i < voices; ++i) {
        const std::string id = "Voice" + std::to_string(i);
        const std::string wave = waveStem + std::to_string(i) + ".wav";
        writeText(folder / id / KeyboardLayout::kCarriedVoiceFolder / (id + ".uvf"), voiceDocument(wave));
        pack.voices.push_back(id);
    }
    return pack;
}

inline uint64_t downloadSizeOf(const std::string& cache) {
    const std::string open = "<download>";
    const size_t at = cache.find(open);
    uint64_t value = 0;
    if (at != std::string::npos) {
        const char* first = cache.data() + at + open.size();
        std::from_chars(first, cache.data() + cache.size(), value, 16);
    }
    return value;
}

// The wave names a stand-in cache lists.
inline std::set<std::string> cachedWaves(const std::string& cache) {
    std::set<std::string> names;
    const std::string open = "<wave>";
    for (size_t at = cache.find(open); at != std::string::npos; at = cache.find(open, at + 1)) {
        const size_t first = at + open.size();
        names.insert(cache.substr(first, cache.find('<', first) - first));
    }
    return names;
}

// A stand-in for the ROM generator: each voice's image is its name and its wave count, and the
// waves are the wave files' bytes read through the voice's streams, added after the waves the
// keyboard's cache counts. Waves are known by their path: one the cache lists, or one added
// already, is not read again (a rebuild reads every wave). Voices named in `failing` are reported
// as failed.
inline VoiceImageBuilder standInBuilder(std::vector<std::string> failing = {}) {
    return [failing](const VoiceImageRequest& request) -> tl::expected<VoiceImages, std::string> {
        VoiceImages images;
        images.downloadBase = request.rebuild ? 0 : downloadSizeOf(request.waveCache);
        std::set<std::string> waves = request.rebuild ? std::set<std::string>() : cachedWaves(request.waveCache);
        std::ofstream voiceRom(request.voiceRomFile, std::ios::binary | std::ios::trunc);
        std::ofstream waveRom(request.waveRomFile, std::ios::binary | std::ios::trunc);
        uint64_t voiceRomSize = 0;
        uint64_t waveRomSize = 0;
        std::vector<PackFile::WaveSpan> spans;
        for (LoadedPack& pack : *request.packs) {
            PackFile::Pack entry{pack.packName, {}};
            const uint64_t waveStart = images.downloadBase + waveRomSize;
            for (LoadedVoice& loaded : pack.voices) {
                if (std::find(failing.begin(), failing.end(), loaded.name) != failing.end()) {
                    images.failedVoices.push_back(loaded.name);
                }
                const std::string image = loaded.name + ":" + std::to_string(loaded.voice->Waveforms().size());
                entry.items.push_back({loaded.name, uint32_t(voiceRomSize), uint32_t(image.size())});
                voiceRom << image;
                voiceRomSize += image.size();
                for (const auto& [number, waveform] : loaded.voice->Waveforms()) {
                    for (const auto& [k, keybank] : waveform->Keybanks()) {
                        const VSF::SAMPLE* sample = keybank->FindSample(0);
                        if (!sample || !waves.insert(sample->GetData().waveFilePath).second) continue;
                        std::unique_ptr<std::istream, std::function<void(std::istream*)>> in(
                            pack.streams->CreateIStream(sample->GetData().waveFilePath),
                            [&](std::istream* stream) { pack.streams->DestroyIStream(stream); });
                        if (!in || !*in) return tl::unexpected(std::string("wave missing"));
                        const std::string wave((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
                        waveRom << wave;
                        waveRomSize += wave.size();
                    }
                }
            }
            spans.push_back({waveStart, images.downloadBase + waveRomSize - waveStart});
            images.packs.push_back(std::move(entry));
        }
        if (!voiceRom || !waveRom) return tl::unexpected(std::string("images not written"));
        std::ostringstream cache;
        cache << std::hex << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<waves><totalwavesize><download>"
              << images.downloadBase + waveRomSize << "</download><stream>0</stream></totalwavesize>";
        for (const std::string& wave : waves) cache << "<wave>" << wave << "</wave>";
        cache << "</waves>\n";
        images.waveCache = cache.str();
        images.waveOffsets = PackFile::writeWaveOffsets(spans);
        return images;
    };
}

// A simulated keyboard on one road, and a local folder for content trees. The native side's
// channels and the cable through the UI app build on it (crateloom/host/testing/native_side.h).
class KeyboardFixture {
public:
    // On the cable, the keyboard's MIDI goes straight into the program's MIDI port, or to
    // `cableToProgram` when one is given (the caller then wires the MIDI port itself).
    void connect(Road road, crateloom::tools::MidiEndpoint::Output cableToProgram = {}) {
        simulated = std::make_unique<crateloom::tools::SimulatedKeyboard>(
            *crateloom::tools::findModel(keyboardModel), 0, driveCapacity, std::move(cableToProgram), drives);
        connection::ConnectionSettings settings;
        // Generous, so a loaded machine never turns a slow reply into a failure.
        settings.file.replyTimeout = std::chrono::milliseconds(2000);
        settings.connectTimeout = std::chrono::milliseconds(1000);
        settings.filePort = simulated->tcpPort();
        connection::setConnectionSettings(settings);
        connection::InstFileCtrLib::setRoute(road == Road::Network ? connection::FileRoute{true, "127.0.0.1"}
                                                                   : connection::FileRoute{});
        local = crateloom::tools::makeTemporaryFolder("install-local");
    }
    void disconnect() {
        if (!simulated) return;
        connection::InstFileCtrLib::setRoute({});
        simulated.reset();
        fs::remove_all(local);
    }

    // The model the keyboard answers as, one the simulator knows.
    std::string keyboardModel = "ZRD-QT52";
    // The keyboard's drives, as connect() finds them, each of this capacity.
    std::vector<crateloom::tools::SimulatedDrive> drives = crateloom::tools::KeyboardSimulator::defaultDrives();
    uint64_t driveCapacity = 64u << 20;
    std::unique_ptr<crateloom::tools::SimulatedKeyboard> simulated;
    fs::path local;
};

}  // namespace Application::Testing
