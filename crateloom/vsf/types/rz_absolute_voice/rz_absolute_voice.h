#pragma once
// The RZ absolute voice type (voice type 8, "RZ_ABSOLUTE_VOICE"). Its oscillator (with preset
// waveforms of a product), pan and amplitude blocks, the composition, bank, element and common
// are the family's (types/ha/family.h) under the RZ absolute voice names; its own is the 8-byte
// trigger block, which holds only the key-on delay and the key-off sound.
//
// The LFO, pitch and filter slots hold stand-in blocks, the element has no setup and writes the
// 12-byte header of the other types, and the common has no binary record yet: such a voice
// makes no binary image.

#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"

namespace VSF {

// ---- Trigger (8 bytes) ------------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG keyOffSound = false;
    UVF_MSEC keyOffSoundKeyOffTime = 10;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;
        return std::make_tuple(Field("keyOnDelayTime", &R::keyOnDelayTime),
                               Field("keyOffSound", &R::keyOffSound),
                               Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
                               Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- The type ---------------------------------------------------------------------------------

struct RZ_ABSOLUTE_VOICE_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* panName = "uvf:PAN_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_RZ_ABSOLUTE_VOICE";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_RZ_ABSOLUTE_VOICE";
    static constexpr bool hasInitialHoldTime = true;
    static constexpr bool hasPresetWaveform = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_RZ_ABSOLUTE_VOICE;
    using TRIGGER = TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;
    using LFO = BLOCK_DUMMY<LFO_BLOCK>;
    using PITCH = BLOCK_DUMMY<PITCH_BLOCK>;
    using FILTER = BLOCK_DUMMY<FILTER_BLOCK>;
};

using UVF_OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_OSCILLATOR_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_PAN_BLOCK_RZ_ABSOLUTE_VOICE = EKB_PAN_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE = EKB_AMPLITUDE_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE = EKB_ELEMENT_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_ELEMENT_BANK_RZ_ABSOLUTE_VOICE = EKB_BANK_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_VOICE_COMMON_RZ_ABSOLUTE_VOICE = FAMILY_COMMON_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;

using OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_OSCILLATOR<RZ_ABSOLUTE_VOICE_TRAITS>;
using PAN_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_PAN<RZ_ABSOLUTE_VOICE_TRAITS>;
using AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE = EKB_AMPLITUDE<RZ_ABSOLUTE_VOICE_TRAITS>;
using BLOCK_COMPOSITION_RZ_ABSOLUTE_VOICE = FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>;
using ELEMENT_BANK_RZ_ABSOLUTE_VOICE = FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>;
using VOICE_ELEMENT_RZ_ABSOLUTE_VOICE = FAMILY_ELEMENT<RZ_ABSOLUTE_VOICE_TRAITS>;
using VOICE_COMMON_RZ_ABSOLUTE_VOICE = FAMILY_COMMON<RZ_ABSOLUTE_VOICE_TRAITS>;
using VSF_VOICE_RZ_ABSOLUTE_VOICE =
    FAMILY_VOICE<RZ_ABSOLUTE_VOICE_TRAITS, VOICE_COMMON_RZ_ABSOLUTE_VOICE>;

// Makes the factory choose VSF_VOICE_RZ_ABSOLUTE_VOICE for "uvf:VOICE_COMMON_RZ_ABSOLUTE_VOICE"
// (any value of "editable").
void RegisterRzAbsoluteVoiceType();

#define VSF_RZ_ABSOLUTE_VOICE_INSTANCES(MODE)                                        \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE, 8, \
                        TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE);                            \
    VSF_FAMILY_INSTANCES(MODE, RZ_ABSOLUTE_VOICE_TRAITS)
VSF_RZ_ABSOLUTE_VOICE_INSTANCES(extern);

}  // namespace VSF
