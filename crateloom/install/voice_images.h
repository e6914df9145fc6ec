#pragma once

// The step of an install that turns loaded voices into the keyboard's voice-ROM and wave-ROM
// images: the ROM generator's work, configured from the connected model. The pipeline hands it
// the voices of every pack (new and kept) and the keyboard's wave cache, and checks what comes
// back before anything is sent. The images go into files, never into memory: a wave image is as
// large as the waves of the install.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "crateloom/install/pack_file.h"
#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/xml_stream.h"

namespace Application {

struct LoadedVoice {
    std::string name;  // the item name on the keyboard (the UVF file's stem)
    std::unique_ptr<VSF::VSF_VOICE> voice;
};

struct LoadedPack {
    std::string packName;
    // The streams the voices were read with; they must outlive the voices.
    std::shared_ptr<VSF::IOSTREAM_FACTORY> streams;
    std::vector<LoadedVoice> voices;
};

struct VoiceImageRequest {
    std::string modelName;
    std::vector<LoadedPack>* packs = nullptr;
    // The keyboard's WaveRomCache.xml as it is now ("" when it has none, or for a rebuild).
    std::string waveCache;
    bool rebuild = false;  // defragmentation: the wave memory is laid out afresh
    // Where the builder writes the two images (each file made anew).
    std::filesystem::path voiceRomFile;
    std::filesystem::path waveRomFile;
};

struct VoiceImages {
    uint64_t downloadBase = 0;  // where the wave image's areas begin in wave memory
    uint64_t streamBase = 0;
    std::string waveCache;
    std::vector<PackFile::Pack> packs;  // every voice's place in the voice-ROM image
    PackFile::Bytes waveOffsets;        // VoiceWaveOffsetAddress.bin
    // Voices the generator could not build; any entry fails the install.
    std::vector<std::string> failedVoices;
};

using VoiceImageBuilder =
    std::function<tl::expected<VoiceImages, std::string>(const VoiceImageRequest& request)>;

// The ROM generator configured from the connected model.
VoiceImageBuilder romGeneratorBuilder();

// The wave cache of an emptied wave memory, as the ROM generator writes it: what an install or a
// defragmentation with no pack to keep sends.
std::string emptyWaveCache();

// The document CLEAN UP sent before it was written by the ROM generator: the totals of the later
// versions under no version, which the cache's reader takes as 1.0 and refuses. It stood for an
// emptied wave memory, and keyboards keep it until their next install.
bool isUnversionedEmptyWaveCache(const std::string& document);

// The process's builder: the ROM generator unless another one was set.
VoiceImageBuilder voiceImageBuilder();
void setVoiceImageBuilder(VoiceImageBuilder builder);

}  // namespace Application
