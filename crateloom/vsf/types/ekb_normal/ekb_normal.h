/*
 * Turns the shared EKB templates into one concrete voice type. The traits struct carries what can
 * differ between types: XML type names, two feature switches, the type number and the kind byte of
 * the common. Each alias below passes it as the template argument; aliases starting with UVF_ are
 * the data records, the others the classes that work with them. The traits name EKB_TRIGGER and
 * EKB_LFO while still incomplete themselves, which works because an alias instantiates nothing.
 */
#pragma once
// The EKB normal voice type (type 2, "EKB_NORMAL"): its classes built from the shared EKB
// levels, with the LFO block of three modulation channels with a wave each.

#include "crateloom/vsf/types/ekb_normal/ekb_editable.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// ---- The type ---------------------------------------------------------------------------------

struct EKB_NORMAL_TRAITS {
    // These texts become uvfTypeName of the records and appear in the XML as xsi:type, so a
    // changed text would no longer match existing documents.
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_EKB_NORMAL";
    static constexpr const char* triggerName = "uvf:TRIGGER_BLOCK_EKB_NORMAL";
    static constexpr const char* panName = "uvf:PAN_BLOCK_EKB_NORMAL";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_EKB_NORMAL";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_EKB_NORMAL";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_EKB_NORMAL";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_EKB_NORMAL";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_EKB_NORMAL";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_EKB_NORMAL";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_EKB_NORMAL";
    // False leaves gs out of the common record's Fields(): the member exists but is neither read,
    // written nor compared.
    static constexpr bool hasGs = false;
    // True puts initialHoldTime between volume and attackRate in the amplitude's XML.
    static constexpr bool hasInitialHoldTime = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_EKB_NORMAL;
    using TRIGGER = EKB_TRIGGER<EKB_NORMAL_TRAITS>;
    using LFO = EKB_LFO<EKB_NORMAL_TRAITS>;
    // The parameter has no name because no field changes the kind: this type gives the same byte
    // for any common record.
    static std::uint8_t CommonKind(const EKB_COMMON_FIELDS&) { return 0x10; }
};

using UVF_OSCILLATOR_BLOCK_EKB_NORMAL = EKB_OSCILLATOR_RECORD<EKB_NORMAL_TRAITS>;
using UVF_TRIGGER_BLOCK_EKB_NORMAL = EKB_TRIGGER_RECORD<EKB_NORMAL_TRAITS>;
using UVF_PAN_BLOCK_EKB_NORMAL = EKB_PAN_RECORD<EKB_NORMAL_TRAITS>;
using UVF_LFO_BLOCK_EKB_NORMAL = EKB_LFO_RECORD<EKB_NORMAL_TRAITS>;
using UVF_PITCH_BLOCK_EKB_NORMAL = EKB_PITCH_RECORD<EKB_NORMAL_TRAITS>;
using UVF_AMPLITUDE_BLOCK_EKB_NORMAL = EKB_AMPLITUDE_RECORD<EKB_NORMAL_TRAITS>;
using UVF_FILTER_BLOCK_EKB_NORMAL = EKB_FILTER_RECORD<EKB_NORMAL_TRAITS>;
using UVF_VOICE_ELEMENT_EKB_NORMAL = EKB_ELEMENT_RECORD<EKB_NORMAL_TRAITS>;
using UVF_ELEMENT_BANK_EKB_NORMAL = EKB_BANK_RECORD<EKB_NORMAL_TRAITS>;
using UVF_VOICE_COMMON_EKB_NORMAL = EKB_COMMON_RECORD<EKB_NORMAL_TRAITS>;

using OSCILLATOR_BLOCK_EKB_NORMAL = EKB_OSCILLATOR<EKB_NORMAL_TRAITS>;
using TRIGGER_BLOCK_EKB_NORMAL = EKB_TRIGGER<EKB_NORMAL_TRAITS>;
using PAN_BLOCK_EKB_NORMAL = EKB_PAN<EKB_NORMAL_TRAITS>;
using LFO_BLOCK_EKB_NORMAL = EKB_LFO<EKB_NORMAL_TRAITS>;
using PITCH_BLOCK_EKB_NORMAL = EKB_PITCH<EKB_NORMAL_TRAITS>;
using AMPLITUDE_BLOCK_EKB_NORMAL = EKB_AMPLITUDE<EKB_NORMAL_TRAITS>;
using FILTER_BLOCK_EKB_NORMAL = EKB_FILTER<EKB_NORMAL_TRAITS>;
using BLOCK_COMPOSITION_EKB_NORMAL = EKB_COMPOSITION<EKB_NORMAL_TRAITS>;
using ELEMENT_BANK_EKB_NORMAL = EKB_BANK<EKB_NORMAL_TRAITS>;
using VOICE_ELEMENT_EKB_NORMAL = EKB_ELEMENT<EKB_NORMAL_TRAITS>;
using VOICE_COMMON_EKB_NORMAL = EKB_COMMON<EKB_NORMAL_TRAITS>;
using VSF_VOICE_EKB_NORMAL = EKB_VOICE<EKB_NORMAL_TRAITS>;

// The editable variant (ekb_editable.h).
using VOICE_ELEMENT_EKB_NORMAL_EDITABLE = EKB_ELEMENT_EDITABLE<EKB_NORMAL_TRAITS>;
using VOICE_COMMON_EKB_NORMAL_EDITABLE = EKB_COMMON_EDITABLE<EKB_NORMAL_TRAITS>;
using VSF_VOICE_EKB_NORMAL_EDITABLE = EKB_VOICE_EDITABLE<EKB_NORMAL_TRAITS>;

// Makes the factory load "uvf:VOICE_COMMON_EKB_NORMAL" documents (the editable variant when their
// editable attribute is "ON") and registers the type's format-update step (insertion volumes of
// documents before 1.7 change sign).
void RegisterEkbNormalVoiceType();

// Keeps files that include this header from instantiating the templates themselves. The uses
// without extern in ekb_normal.cpp must name the same macros.
VSF_EKB_LFO_INSTANCES(extern, EKB_NORMAL_TRAITS);
VSF_EKB_INSTANCES(extern, EKB_NORMAL_TRAITS);

}  // namespace VSF
