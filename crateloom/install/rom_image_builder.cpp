// The default image builder: the ROM generator configured from the connected model.

#include <fstream>
#include <sstream>

#include "crateloom/install/install_target.h"
#include "crateloom/install/keyboard_layout.h"
#include "crateloom/install/voice_images.h"
#include "crateloom/install/vsf_facade.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/rom/rom_generator.h"
#include "crateloom/vsf/xml_stream.h"

namespace Application {
namespace {

// Reads 32-bit fields of an image file in place.
class ImageFields {
public:
    // A size that cannot be read becomes 0, which voiceRecords() then rejects as an image without
    // a header, so a missing file needs no check of its own.
    ImageFields(const std::filesystem::path& file, VSF::ENDIAN_TYPE endian) : in_(file, std::ios::binary), endian_(endian) {
        std::error_code error;
        size_ = std::filesystem::file_size(file, error);
        if (error) size_ = 0;
    }
    uint64_t size() const { return size_; }
    // The caller checks the range. A read past the end is not reported here: the bytes it did not
    // get stay zero.
    uint32_t u32(uint64_t at) {
        uint8_t bytes[4] = {};
        // An earlier read that hit the end leaves the stream failed, and a failed stream neither
        // seeks nor reads, so the state is cleared each time.
        in_.clear();
        in_.seekg(std::streamoff(at));
        in_.read(reinterpret_cast<char*>(bytes), 4);
        uint32_t value = 0;
        // Bytes are taken from the most significant down: 10 20 00 00 gives 0x2010 in a
        // little-endian image and 0x10200000 in a big-endian one.
        for (int i = 0; i < 4; ++i) value = value << 8 | bytes[endian_ == VSF::ENDIAN_LITTLE ? 3 - i : i];
        return value;
    }

private:
    std::ifstream in_;
    VSF::ENDIAN_TYPE endian_;
    uint64_t size_ = 0;
};

// Each voice's record in the voice image: the voice area holds one offset per voice with a
// common, in the order the voices were added, and the records end where the waveform area
// begins.
tl::expected<std::vector<std::pair<uint32_t, uint32_t>>, std::string> voiceRecords(ImageFields image, size_t count) {
    // The last header field read here starts at 44 and is 4 bytes long, hence 48.
    if (image.size() < 48) return tl::unexpected(std::string("voice image without a header"));
    const uint32_t waveformArea = image.u32(32);
    const uint32_t voiceArea = image.u32(44);
    // The test of voiceArea comes first so that the subtraction cannot wrap. With 100 bytes and a
    // voice area at 60 there is room for 40 / 4 = 10 offsets.
    if (voiceArea > image.size() || waveformArea > image.size() || (image.size() - voiceArea) / 4 < count) {
        return tl::unexpected(std::string("voice image areas out of range"));
    }
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < count; ++i) starts.push_back(image.u32(voiceArea + 4 * i));
    // The waveform area closes the last record. Offsets 100 and 160 with a waveform area at 200
    // give the records (100, 60) and (160, 40).
    starts.push_back(waveformArea);
    std::vector<std::pair<uint32_t, uint32_t>> records;
    for (size_t i = 0; i < count; ++i) {
        // A smaller follower would make the unsigned size wrap. Equal offsets pass as a record of
        // size 0. As the last bound lies within the file, so do the records.
        if (starts[i + 1] < starts[i]) return tl::unexpected(std::string("voice records out of order"));
        records.emplace_back(starts[i], starts[i + 1] - starts[i]);
    }
    return records;
}

// Answers in three ways: an error text when no build is possible, images with only failedVoices
// filled when voices are refused or the build fails, or complete images. Callers must look at
// failedVoices even when there is a value.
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
        // Kept in the order of Add(), which is the order of the offsets in the voice area. The
        // pointers lead into the packs' voice lists, which must not change size until the records
        // are handed out below.
        std::vector<const LoadedVoice*> withCommon;
        for (LoadedPack& pack : *request.packs) {
            for (LoadedVoice& loaded : pack.voices) {
                // The loop goes on after a refusal, so that one attempt names each refused voice.
                if (!generator.Add(loaded.voice.get())) images.failedVoices.push_back(loaded.name);
                if (loaded.voice->HasVoiceCommon()) withCommon.push_back(&loaded);
            }
        }
        if (!images.failedVoices.empty()) return images;
        // A rebuild ignores the keyboard's cache, so waves installed earlier are not counted as
        // present.
        if (!request.rebuild && !request.waveCache.empty()) {
            std::istringstream in(request.waveCache);
            VSF::STANDARD_XML_STREAM_READER reader(in);
            if (!generator.LoadInstalledWaveInfo(reader)) {
                const std::string document = std::string(KeyboardLayout::kVoiceInfoFolder) + "/" +
                                             KeyboardLayout::kWaveRomCacheFileName;
                if (!isUnversionedEmptyWaveCache(request.waveCache)) {
                    return tl::unexpected("the keyboard's wave cache " + document + " cannot be read: " +
                                          generator.InstalledWaveCache().loadError());
                }
                // Its wave memory is empty, as that CLEAN UP left it; this install writes a
                // cache that reads.
                generator.ClearInstalledWaveInfo();
                logInstall("the keyboard's wave cache " + document +
                           " is the empty one an earlier CLEAN UP wrote without a version; taken as an empty wave "
                           "memory");
            }
        }
        // Copied before MakeRom() runs: the totals of the waves already installed are where this
        // install's waves begin, and they are reported below as the bases.
        const VSF::WAVEROM_OFFSET_SET offsets = generator.InstalledWaveCache().getTotalWaveByteSize();
        VSF::VSF_ROMGENERATOR::BUILD_RESULT built;
        {
            std::ofstream voiceOut(request.voiceRomFile, std::ios::binary | std::ios::trunc);
            std::ofstream waveOut(request.waveRomFile, std::ios::binary | std::ios::trunc);
            if (!voiceOut || !waveOut) return tl::unexpected(std::string("the images cannot be written"));
            built = generator.MakeRom(voiceOut, waveOut, offsets, false);
            // Closing flushes what is still buffered, so a full disk may show only now. The files
            // must also be complete before they are read back below.
            voiceOut.close();
            waveOut.close();
            if (!voiceOut || !waveOut) return tl::unexpected(std::string("the images cannot be written"));
        }
        // The generator reports voices by pointer; they are the pointers given to Add(), so
        // comparing them finds the names.
        for (const VSF::VSF_VOICE* failed : built.failedVoices) {
            for (const LoadedPack& pack : *request.packs) {
                for (const LoadedVoice& loaded : pack.voices) {
                    if (loaded.voice.get() == failed) images.failedVoices.push_back(loaded.name);
                }
            }
        }
        if (!built || !images.failedVoices.empty()) {
            // A build that fails without naming a voice still needs an entry, or the caller would
            // take the unfilled images for a success.
            if (images.failedVoices.empty()) images.failedVoices.push_back("(build)");
            return images;
        }
        const auto records =
            voiceRecords(ImageFields(request.voiceRomFile, generator.BinarySetting().endian), withCommon.size());
        if (!records) return tl::unexpected(records.error());

        images.downloadBase = offsets.download;
        images.streamBase = offsets.stream;
        std::error_code error;
        const uint64_t waveImageSize = std::filesystem::file_size(request.waveRomFile, error);
        if (error) return tl::unexpected(std::string("the wave image cannot be read"));
        std::vector<PackFile::WaveSpan> spans;
        size_t next = 0;
        for (const LoadedPack& pack : *request.packs) {
            PackFile::Pack entry{pack.packName, {}};
            for (const LoadedVoice& loaded : pack.voices) {
                // Walks withCommon in step with the packs. If A and C have a common and B has
                // none, A takes record 0, B gets offset and size 0, and C takes record 1.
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
        spans.push_back({offsets.download, waveImageSize});
        images.waveOffsets = PackFile::writeWaveOffsets(spans);

        std::ostringstream cache;
        {
            // The inner scope ends the writer before the text is taken from the stream.
            VSF::STANDARD_XML_STREAM_WRITER writer(cache);
            if (!generator.SaveInstalledWaveInfo(writer)) {
                return tl::unexpected(std::string("the wave cache cannot be written"));
            }
        }
        images.waveCache = cache.str();
        return images;
    } catch (const std::exception& error) {
        // Exceptions end here as error texts. Image files already begun are left where they are.
        return tl::unexpected(std::string("voice images: ") + error.what());
    } catch (...) {
        return tl::unexpected(std::string("voice images cannot be built"));
    }
}

}  // namespace

VoiceImageBuilder romGeneratorBuilder() { return &buildWithRomGenerator; }

// Saves a default cache through the same code as a filled one, so the empty document keeps the
// form that the cache's own save() gives.
std::string emptyWaveCache() {
    std::ostringstream cache;
    {
        VSF::STANDARD_XML_STREAM_WRITER writer(cache);
        VSF::WaveRomCache().save(writer);
    }
    return cache.str();
}

// Accepts only the exact empty form, because the caller then treats the wave memory as empty and
// places new waves from its start. A version, a further element or a total other than the text "0"
// refuses it.
bool isUnversionedEmptyWaveCache(const std::string& document) {
    std::istringstream in(document);
    VSF::STANDARD_XML_STREAM_READER reader(in);
    std::vector<std::string> elements;
    while (!reader.AtEnd()) {
        reader.ReadNext();
        if (reader.TokenType() != VSF::XML_STREAM_READER::START_ELEMENT) continue;
        elements.push_back(reader.Name());
        if (elements.back() == "waves" && !reader.AttributeValue("version").empty()) return false;
        if ((elements.back() == "download" || elements.back() == "stream") && reader.ReadElementText() != "0") {
            return false;
        }
    }
    // The elements alone are not enough: a document cut off after the stream total has all four,
    // but leaves a reader error. Comparing the whole list also refuses repeated or reordered
    // elements.
    return reader.ErrorString().empty() &&
           elements == std::vector<std::string>{"waves", "totalwavesize", "download", "stream"};
}

}  // namespace Application
