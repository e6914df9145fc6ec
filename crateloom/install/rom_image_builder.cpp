// The default image builder: the ROM generator configured from the connected model.

#include <sstream>

#include "crateloom/install/voice_images.h"
#include "crateloom/install/vsf_facade.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/rom/byte_stream.h"
#include "crateloom/rom/rom_generator.h"
#include "crateloom/vsf/xml_stream.h"

namespace Application {
namespace {

uint32_t readU32(const std::string& image, size_t at, VSF::ENDIAN_TYPE endian) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = uint8_t(image[at + (endian == VSF::ENDIAN_LITTLE ? 3 - i : i)]);
        value = value << 8 | byte;
    }
    return value;
}

// Each voice's record in the voice image: the voice area holds one offset per voice with a
// common, in the order the voices were added, and the records end where the waveform area
// begins.
tl::expected<std::vector<std::pair<uint32_t, uint32_t>>, std::string> voiceRecords(const std::string& image,
                                                                                   size_t count,
                                                                                   VSF::ENDIAN_TYPE endian) {
    if (image.size() < 48) return tl::unexpected(std::string("voice image without a header"));
    const uint32_t waveformArea = readU32(image, 32, endian);
    const uint32_t voiceArea = readU32(image, 44, endian);
    if (voiceArea > image.size() || waveformArea > image.size() || (image.size() - voiceArea) / 4 < count) {
        return tl::unexpected(std::string("voice image areas out of range"));
    }
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < count; ++i) starts.push_back(readU32(image, voiceArea + 4 * i, endian));
    starts.push_back(waveformArea);
    std::vector<std::pair<uint32_t, uint32_t>> records;
    for (size_t i = 0; i < count; ++i) {
        if (starts[i + 1] < starts[i]) return tl::unexpected(std::string("voice records out of order"));
        records.emplace_back(starts[i], starts[i + 1] - starts[i]);
    }
    return records;
}

tl::expected<VoiceImages, std::string> buildWithRomGenerator(const VoiceImageRequest& request) {
    namespace spec = Instrument::ModelSpec;
    const std::string& model = request.modelName;
    if (!spec::available(model)) return tl::unexpected("no keyboard model \"" + model + "\"");
    // The generator's own streams serve only its cache documents; waves open through the streams
    // each voice was read with, inside the install's wave folder.
    FolderStreamFactory streams(std::filesystem::temp_directory_path());
    try {
        VSF::VSF_ROMGENERATOR generator(streams, spec::binType(model), uint8_t(spec::tgWaveChipNumber(model)),
                                        spec::uvfVersion(model), spec::vsfModelName(model));
        VoiceImages images;
        std::vector<const LoadedVoice*> withCommon;
        for (LoadedPack& pack : *request.packs) {
            for (LoadedVoice& loaded : pack.voices) {
                if (!generator.Add(loaded.voice.get())) images.failedVoices.push_back(loaded.name);
                if (loaded.voice->HasVoiceCommon()) withCommon.push_back(&loaded);
            }
        }
        if (!images.failedVoices.empty()) return images;
        if (!request.rebuild && !request.waveCache.empty()) {
            std::istringstream in(request.waveCache);
            VSF::STANDARD_XML_STREAM_READER reader(in);
            if (!generator.LoadInstalledWaveInfo(reader)) {
                return tl::unexpected(std::string("the keyboard's wave cache cannot be read"));
            }
        }
        const VSF::WAVEROM_OFFSET_SET offsets = generator.InstalledWaveCache().getTotalWaveByteSize();
        std::ostringstream voiceOut;
        // The wave image can be large: it is written straight into its place.
        VSF::BYTE_VECTOR_OSTREAM waveOut(images.waveRom);
        const auto built = generator.MakeRom(voiceOut, waveOut, offsets, false);
        for (const VSF::VSF_VOICE* failed : built.failedVoices) {
            for (const LoadedPack& pack : *request.packs) {
                for (const LoadedVoice& loaded : pack.voices) {
                    if (loaded.voice.get() == failed) images.failedVoices.push_back(loaded.name);
                }
            }
        }
        if (!built || !images.failedVoices.empty()) {
            if (images.failedVoices.empty()) images.failedVoices.push_back("(build)");
            return images;
        }
        const std::string voiceImage = voiceOut.str();
        const auto records = voiceRecords(voiceImage, withCommon.size(), generator.BinarySetting().endian);
        if (!records) return tl::unexpected(records.error());

        images.voiceRom.assign(voiceImage.begin(), voiceImage.end());
        images.downloadBase = offsets.download;
        images.streamBase = offsets.stream;
        std::vector<PackFile::WaveSpan> spans;
        size_t next = 0;
        for (const LoadedPack& pack : *request.packs) {
            PackFile::Pack entry{pack.packName, {}};
            for (const LoadedVoice& loaded : pack.voices) {
                if (next < withCommon.size() && withCommon[next] == &loaded) {
                    const auto [offset, size] = (*records)[next++];
                    entry.items.push_back({loaded.name, offset, size});
                } else {
                    entry.items.push_back({loaded.name, 0, 0});
                }
            }
            images.packs.push_back(std::move(entry));
        }
        // The pack-by-pack split of wave memory is not known to the generator: one span holds
        // this install's waves.
        spans.push_back({offsets.download, images.waveRom.size()});
        images.waveOffsets = PackFile::writeWaveOffsets(spans);

        std::ostringstream cache;
        {
            VSF::STANDARD_XML_STREAM_WRITER writer(cache);
            if (!generator.SaveInstalledWaveInfo(writer)) {
                return tl::unexpected(std::string("the wave cache cannot be written"));
            }
        }
        images.waveCache = cache.str();
        return images;
    } catch (const std::exception& error) {
        return tl::unexpected(std::string("voice images: ") + error.what());
    } catch (...) {
        return tl::unexpected(std::string("voice images cannot be built"));
    }
}

}  // namespace

VoiceImageBuilder romGeneratorBuilder() { return &buildWithRomGenerator; }

}  // namespace Application
