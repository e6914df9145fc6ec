#pragma once

// The install pipeline's one way into the voice library: voices are read through the factory
// with a fixed pack key and the pipeline's own fix-ups for old files, and every file a voice
// names is opened only from inside the install's wave folder.

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/xml_stream.h"

namespace Application {

class VsfFacade {
public:
    // The pack key of every voice the pipeline loads: a wave is known by its path in the wave
    // folder alone, so two packs naming one wave share it in wave memory and in the keyboard's
    // wave cache.
    static constexpr const char* kPackKey = "ExpansionPack";

    // The loaded voice, or null when the stream holds no voice the library can read.
    static std::unique_ptr<VSF::VSF_VOICE> createVoiceData(std::istream& stream,
                                                           VSF::IOSTREAM_FACTORY& factory,
                                                           const std::string& packKey);

    // The fix-ups for files written before the voice set carried portamento and the two pairs
    // of velocity limits; nothing for a file whose version is not known.
    static void upgradeVoice(VSF::VSF_DATA& data, const VSF::UVF_VERSION& version);
};

// `relative` inside `folder`: absolute paths, ".." components and links that lead out of the
// folder are refused with the reason.
tl::expected<std::filesystem::path, std::string> pathInsideFolder(const std::filesystem::path& folder,
                                                                   const std::string& relative);

// The first wave file path of the voice that does not lie inside the folder, with the reason;
// nothing when every path does.
std::optional<std::string> waveOutsideFolder(const VSF::VSF_VOICE& voice,
                                             const std::filesystem::path& waveFolder);

// Streams for the voice library, opened inside one folder only.
class FolderStreamFactory final : public VSF::IOSTREAM_FACTORY {
public:
    explicit FolderStreamFactory(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    std::istream* CreateIStream(const std::string& path) override;
    void DestroyIStream(std::istream* stream) override { delete stream; }
    std::ostream* CreateOStream() override;
    void DestroyOStream(std::ostream* stream) override { delete stream; }
    // The pipeline never writes into the folder.
    std::iostream* CreateIOStream(const std::string&) override { return nullptr; }
    void DestroyIOStream(std::iostream* stream) override { delete stream; }
    VSF::XML_STREAM_READER* CreateXMLStreamReader(std::istream& stream) override;
    void DestroyXMLStreamReader(VSF::XML_STREAM_READER* reader) override { delete reader; }
    VSF::XML_STREAM_WRITER* CreateXMLStreamWriter(std::ostream& stream) override;
    void DestroyXMLStreamWriter(VSF::XML_STREAM_WRITER* writer) override { delete writer; }

private:
    std::filesystem::path folder_;
};

}  // namespace Application
