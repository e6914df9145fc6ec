#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"

#include "crateloom/vsf/voice/factory.h"

namespace VSF {

// ---- Trigger ----------------------------------------------------------------------------------

std::uint32_t TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE::MakeBin(std::ostream& stream,
                                                       const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE& r = record_;
    TYPE_COMMON::RECORD_BYTES<8> out = FAMILY::KeyOffTriggerRecord(
        setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime, r.keyOffTimeToLevelTable);
    // A byte, not a word: the same in both byte orders.
    out.U8(3, TYPE_COMMON::FlagBit(r.keyOffSound, 7));
    return out.WriteTo(stream);
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterRzAbsoluteVoiceType() {
    FACTORY::RegisterVoiceClass(VOICE_CLASS_ORDER::RZ_ABSOLUTE_VOICE,
                                VOICE_COMMON_RZ_ABSOLUTE_VOICE::GetUvfBlockName(),
                                FACTORY::EDITABLE::ANY, [](IOSTREAM_FACTORY& factory) {
                                    return std::make_unique<VSF_VOICE_RZ_ABSOLUTE_VOICE>(factory);
                                });
}

VSF_RZ_ABSOLUTE_VOICE_INSTANCES();

}  // namespace VSF
