#pragma once
// Voice documents for the voice type tests: a document of one voice, read through the voice
// factory and written back.

#include <memory>
#include <sstream>
#include <string>

#include "crateloom/vsf/voice/factory.h"

namespace VSF::TEST {

// A voice document of format `version` whose voice common is `common` (the whole element).
inline std::string VoiceDocument(const std::string& voiceType, const std::string& common,
                                 const std::string& version = "1.13")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"" +
           version + "\"><voiceType>" + voiceType + "</voiceType>" + common + "</uvf:voiceData>";
}

inline std::unique_ptr<VSF_VOICE> ReadVoice(const std::string& text, IOSTREAM_FACTORY& files)
{
    std::istringstream stream(text);
    return FACTORY::CreateVoice(stream, files, "", FACTORY::WithoutAdditionalUVFVersionConversion);
}

inline std::string WrittenVoice(VSF_VOICE& voice)
{
    std::ostringstream stream;
    voice.Output(stream);
    return stream.str();
}

} // namespace VSF::TEST
