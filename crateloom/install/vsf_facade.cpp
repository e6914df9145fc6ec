/*
 * Loads voices through the library's factory, brings the voice sets of older files up to date and
 * keeps file access inside one folder. createVoiceData hands upgradeVoice to the factory as a
 * callback that receives the file's version. pathInsideFolder decides about paths for both of its
 * callers: FolderStreamFactory asks it before opening a file, and waveOutsideFolder asks it about
 * the wave paths of a loaded voice.
 */
#include "crateloom/install/vsf_facade.h"

#include <fstream>
#include <sstream>

#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace Application {

namespace fs = std::filesystem;

std::unique_ptr<VSF::VSF_VOICE> VsfFacade::createVoiceData(std::istream& stream,
                                                           VSF::IOSTREAM_FACTORY& factory,
                                                           const std::string& packKey) {
    VSF::RegisterVoiceTypes();
    return VSF::FACTORY::CreateVoice(stream, factory, packKey, &VsfFacade::upgradeVoice);
}

void VsfFacade::upgradeVoice(VSF::VSF_DATA& data, const VSF::UVF_VERSION& version) {
    if (version == VSF::UVF_VERSION::UndefinedVersion()) return;
    auto* voice = dynamic_cast<VSF::VSF_VOICE*>(&data);
    if (!voice) return;
    if (version < VSF::UVF_VERSION(1, 8)) {
        VSF::UVF_VOICE_SET& set = voice->EnsureVoiceSet();
        // Overwrites the switch that was read: monoPoly 0 is mono and turns portamento on, any
        // other value turns it off.
        set.portamentoSw = set.monoPoly == 0;
    }
    VSF::UVF_VOICE_SET& set = voice->EnsureVoiceSet();
    // The direction of the copy turns at 1.11. With main limits 10..100 and dynamics limits
    // 20..90, a 1.11 file ends with 20..90 in both and keeps its portamento-time pair, while a
    // 1.10 file ends with 10..100 in all three.
    if (version >= VSF::UVF_VERSION(1, 11)) {
        set.inputVelocityLimiterLo = set.inputVelocityLimiterForDynamicsLo;
        set.inputVelocityLimiterHi = set.inputVelocityLimiterForDynamicsHi;
    } else {
        set.inputVelocityLimiterForDynamicsLo = set.inputVelocityLimiterLo;
        set.inputVelocityLimiterForDynamicsHi = set.inputVelocityLimiterHi;
        set.inputVelocityLimiterForPortamentoTimeLo = set.inputVelocityLimiterLo;
        set.inputVelocityLimiterForPortamentoTimeHi = set.inputVelocityLimiterHi;
    }
}

tl::expected<fs::path, std::string> pathInsideFolder(const fs::path& folder,
                                                     const std::string& relative) {
    const fs::path given(relative);
    if (folder.empty()) return tl::unexpected("no folder to open \"" + relative + "\" in");
    if (relative.empty()) return tl::unexpected(std::string("empty file path"));
    // Joining a rooted path to the base would drop the base. The two extra tests catch Windows
    // forms such as "C:a.wav", which is_absolute does not count as absolute.
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
        return tl::unexpected("\"" + relative + "\" is an absolute path");
    }
    // Goes by spelling, before links are resolved, so "waves/../a.wav" is refused even where it
    // would end inside.
    for (const fs::path& part : given) {
        if (part == "..") return tl::unexpected("\"" + relative + "\" leads out of " + folder.string());
    }
    // Links are followed as far as they exist, so a link inside the folder that points out of it
    // is caught too.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error) return tl::unexpected("folder \"" + folder.string() + "\" cannot be read");
    const fs::path resolved = fs::weakly_canonical(base / given, error);
    if (error) return tl::unexpected("\"" + relative + "\" cannot be resolved");
    // Compares whole components: as text, /x/pack would also be a prefix of /x/pack2/a.wav. Both
    // sides are canonical, or a folder reached through a link would not match its own files.
    const auto mismatch = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (mismatch.first != base.end()) {
        return tl::unexpected("\"" + relative + "\" leads out of " + folder.string());
    }
    return resolved;
}

std::optional<std::string> waveOutsideFolder(const VSF::VSF_VOICE& voice, const fs::path& waveFolder) {
    for (const auto& [number, waveform] : voice.Waveforms()) {
        if (!waveform) continue;
        for (const auto& [keybankNumber, keybank] : waveform->Keybanks()) {
            if (!keybank) continue;
            for (int slot = 0; slot < VSF::KEYBANK::SLOT_COUNT; ++slot) {
                const VSF::SAMPLE* sample = keybank->FindSample(slot);
                if (!sample) continue;
                auto inside = pathInsideFolder(waveFolder, sample->GetData().waveFilePath);
                if (!inside) return "wave file " + inside.error();
            }
        }
    }
    return std::nullopt;
}

std::istream* FolderStreamFactory::CreateIStream(const std::string& path) {
    auto inside = pathInsideFolder(folder_, path);
    if (!inside) return nullptr;
    // A missing file still gives a non-null stream, in a failed state; null means the path was
    // refused.
    return new std::ifstream(*inside, std::ios::binary);
}

std::ostream* FolderStreamFactory::CreateOStream() { return new std::ostringstream; }

VSF::XML_STREAM_READER* FolderStreamFactory::CreateXMLStreamReader(std::istream& stream) {
    return new VSF::STANDARD_XML_STREAM_READER(stream);
}

VSF::XML_STREAM_WRITER* FolderStreamFactory::CreateXMLStreamWriter(std::ostream& stream) {
    return new VSF::STANDARD_XML_STREAM_WRITER(stream);
}

}  // namespace Application
