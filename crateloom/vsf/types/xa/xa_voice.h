#pragma once
// The XA voice type (voice type 6, text "PRIME_ARTIC"). Its oscillator (with preset waveforms of
// a product), pan and amplitude blocks, the composition, bank, element and common are the
// family's (types/ha/family.h) under the XA names; its own is the 8-byte trigger block with the
// controller, portamento, legato, wave-cycle and trigger switches.
//
// The LFO, pitch and filter slots hold stand-in blocks, and the common has no XA setup and no
// binary record yet: such a voice makes no binary image.

#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"

namespace VSF {

// ---- Trigger (8 bytes) ------------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_XA : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG controllerSw1 = false;
    UVF_FLAG controllerSw2 = false;
    UVF_FLAG controllerSw3 = false;
    UVF_FLAG portamento = false;
    UVF_FLAG legatoUpper = false;
    UVF_FLAG legatoLower = false;
    UVF_FLAG waveCycle1 = false;
    UVF_FLAG waveCycle2 = false;
    UVF_FLAG waveCycle3 = false;
    UVF_FLAG waveCycle4 = false;
    UVF_FLAG chordTrigger = false;
    UVF_FLAG footSwTrigger = false;
    UVF_FLAG keyOffSound = false;
    UVF_MSEC keyOffSoundKeyOffTime = 0;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_XA";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_XA;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("controllerSw1", &R::controllerSw1),
            Field("controllerSw2", &R::controllerSw2), Field("controllerSw3", &R::controllerSw3),
            Field("portamento", &R::portamento), Field("legatoUpper", &R::legatoUpper),
            Field("legatoLower", &R::legatoLower), Field("waveCycle1", &R::waveCycle1),
            Field("waveCycle2", &R::waveCycle2), Field("waveCycle3", &R::waveCycle3),
            Field("waveCycle4", &R::waveCycle4), Field("chordTrigger", &R::chordTrigger),
            Field("footSwTrigger", &R::footSwTrigger), Field("keyOffSound", &R::keyOffSound),
            Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
            Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TRIGGER_BLOCK_XA final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_XA, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- The type ---------------------------------------------------------------------------------

struct XA_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_XA";
    static constexpr const char* panName = "uvf:PAN_BLOCK_XA";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_XA";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_XA";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_XA";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_XA";
    static constexpr bool hasInitialHoldTime = true;
    static constexpr bool hasPresetWaveform = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_XA;
    using TRIGGER = TRIGGER_BLOCK_XA;
    using LFO = BLOCK_DUMMY<LFO_BLOCK>;
    using PITCH = BLOCK_DUMMY<PITCH_BLOCK>;
    using FILTER = BLOCK_DUMMY<FILTER_BLOCK>;
};

using UVF_OSCILLATOR_BLOCK_XA = FAMILY_OSCILLATOR_RECORD<XA_TRAITS>;
using UVF_PAN_BLOCK_XA = EKB_PAN_RECORD<XA_TRAITS>;
using UVF_AMPLITUDE_BLOCK_XA = EKB_AMPLITUDE_RECORD<XA_TRAITS>;
using UVF_VOICE_ELEMENT_XA = EKB_ELEMENT_RECORD<XA_TRAITS>;
using UVF_ELEMENT_BANK_XA = EKB_BANK_RECORD<XA_TRAITS>;
using UVF_VOICE_COMMON_XA = FAMILY_COMMON_RECORD<XA_TRAITS>;

using OSCILLATOR_BLOCK_XA = FAMILY_OSCILLATOR<XA_TRAITS>;
using PAN_BLOCK_XA = FAMILY_PAN<XA_TRAITS>;
using AMPLITUDE_BLOCK_XA = EKB_AMPLITUDE<XA_TRAITS>;
using BLOCK_COMPOSITION_XA = FAMILY_COMPOSITION<XA_TRAITS>;
using ELEMENT_BANK_XA = FAMILY_BANK<XA_TRAITS>;
using VOICE_ELEMENT_XA = FAMILY_ELEMENT<XA_TRAITS>;
using VOICE_COMMON_XA = FAMILY_COMMON<XA_TRAITS>;
using VSF_VOICE_XA = FAMILY_VOICE<XA_TRAITS, VOICE_COMMON_XA>;

// Makes the factory choose VSF_VOICE_XA for "uvf:VOICE_COMMON_XA" (any value of "editable").
void RegisterXaVoiceType();

#define VSF_XA_INSTANCES(MODE)                                                           \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_XA, 8, TRIGGER_BLOCK_XA); \
    VSF_FAMILY_INSTANCES(MODE, XA_TRAITS)
VSF_XA_INSTANCES(extern);

}  // namespace VSF
