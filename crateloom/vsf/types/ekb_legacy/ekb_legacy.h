/*
 * Builds a voice type by handing one traits struct to the shared EKB templates, so the aliases
 * below add no code of their own. The traits supply type names, switches for optional fields, the
 * voice type and the LFO block to use. The LFO is the part defined here: a record with its named
 * fields and version rule, a block that writes it, and the limits within which edits may move its
 * values. Text is read into the record field by field, with a hook after each field, and the block
 * later turns that record into bytes.
 */
#pragma once
// The EKB legacy voice type (type 1, "EKB_LEGACY"): the EKB normal classes and binary layouts
// with the legacy type names, a common with the "gs" flag, an amplitude block without the
// initial hold time, and its own single LFO of one wave and one phase (16 bytes).

#include <array>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/ekb_normal/ekb_editable.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// ---- LFO --------------------------------------------------------------------------------------

struct UVF_LFO_BLOCK_EKB_LEGACY : UVF_LFO_BLOCK {
    UVF_LFO_WAVE_TYPE waveType = LFO_WAVE_TRI;
    UVF_HZ frequency = 0.0;
    UVF_FLAG keyOnSync = true;
    UVF_CENT pitchModulationDepth = 0.0;
    // Zero or negative, an attenuation in dB. A positive value is not refused here, but MakeBin
    // clamps it to code 0 with a message.
    UVF_DB ampModulationDepth = 0.0;
    UVF_CENT filterModulationDepth = 0.0;
    UVF_MSEC delayTime = 0;
    UVF_MSEC fadeInTime = 0;
    // Degrees, and values outside one turn are allowed: MakeBin wraps them, so -10 is written like
    // 350.
    UVF_PHASE initialPhase = 0;
    // The three EG flags have no byte of their own; MakeBin packs them into the top bits of the
    // delay word.
    UVF_FLAG pitchEGEnable = true;
    UVF_FLAG ampEGEnable = true;
    UVF_FLAG filterEGEnable = true;
    UVF_TABLE_SENS modulationDepthScalingTable;
    UVF_FLAG pitchScalingEnable = true;
    UVF_FLAG ampScalingEnable = true;
    UVF_FLAG filterScalingEnable = true;
    UVF_FLAG pitchInvert = false;
    UVF_FLAG ampInvert = false;
    UVF_FLAG filterInvert = false;

    static constexpr const char* uvfTypeName = "uvf:LFO_BLOCK_EKB_LEGACY";
    // Pairs the name of each child element with its member. AfterRead recognises a field by the
    // name spelled here, so the two spellings have to change together.
    static constexpr auto Fields() {
        using F = UVF_LFO_BLOCK_EKB_LEGACY;
        return std::make_tuple(
            Field("waveType", &F::waveType), Field("frequency", &F::frequency),
            Field("keyOnSync", &F::keyOnSync),
            Field("pitchModulationDepth", &F::pitchModulationDepth),
            Field("ampModulationDepth", &F::ampModulationDepth),
            Field("filterModulationDepth", &F::filterModulationDepth),
            Field("delayTime", &F::delayTime), Field("fadeInTime", &F::fadeInTime),
            Field("initialPhase", &F::initialPhase), Field("pitchEGEnable", &F::pitchEGEnable),
            Field("ampEGEnable", &F::ampEGEnable), Field("filterEGEnable", &F::filterEGEnable),
            Field("modulationDepthScalingTable", &F::modulationDepthScalingTable),
            Field("pitchScalingEnable", &F::pitchScalingEnable),
            Field("ampScalingEnable", &F::ampScalingEnable),
            Field("filterScalingEnable", &F::filterScalingEnable),
            Field("pitchInvert", &F::pitchInvert), Field("ampInvert", &F::ampInvert),
            Field("filterInvert", &F::filterInvert));
    }

    // Documents of format 1.1 and older wrote the amplitude depth as a positive attenuation.
    void AfterRead(const std::string& field, const UVF_VERSION& version) {
        // Acts just after the depth itself was read, so no other child can flip the sign again.
        // Values that are already negative stay as they are. A depth of 6 in a 1.1 document
        // becomes -6, while in 1.13, a later version, it stays 6.
        if (field == "ampModulationDepth" && ampModulationDepth > 0.0 &&
            version <= UVF_VERSION::Version1_1()) {
            ampModulationDepth = -ampModulationDepth;
        }
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// Ties the record to the shared block code and replaces just the binary writer. The size 16 is
// repeated in MakeBin's buffer and in both VSF_BLOCK_INSTANCES lines; they have to agree, since
// another number there would name a different LFO_DERIVED class.
class LFO_BLOCK_EKB_LEGACY final
    : public TYPE_COMMON::TYPE_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_EKB_LEGACY, 16>> {
public:
    // On a TGX1 target a wave other than SAW or TRI is reported (and written all the same).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

namespace PRESETEDIT {

// The parameters an edit spreads over the banks' LFO blocks.
template <>
struct SCALED_FIELDS<UVF_LFO_BLOCK_EKB_LEGACY> {
    // Each entry gives a member with its lowest and highest value; the wave, the flags and the
    // scaling table are left out and so are not scaled. The upper limit of 0 keeps the amplitude
    // depth an attenuation. The specialization has to be declared before anything instantiates
    // SCALED_FIELDS for this record.
    static constexpr auto Fields() {
        using R = UVF_LFO_BLOCK_EKB_LEGACY;
        return std::make_tuple(Scaled("frequency", &R::frequency, 0.0, 1357.0),
                               Scaled("pitchModulationDepth", &R::pitchModulationDepth, 0.0, 2400.0),
                               Scaled("ampModulationDepth", &R::ampModulationDepth, -96.0, 0.0),
                               Scaled("filterModulationDepth", &R::filterModulationDepth, 0.0, 19200.0),
                               Scaled("delayTime", &R::delayTime, 0, 20000),
                               Scaled("fadeInTime", &R::fadeInTime, 0, 20000),
                               Scaled("initialPhase", &R::initialPhase, 0, 360));
    }
};

}  // namespace PRESETEDIT

// ---- The type ---------------------------------------------------------------------------------

struct EKB_LEGACY_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_EKB_LEGACY";
    static constexpr const char* triggerName = "uvf:TRIGGER_BLOCK_EKB_LEGACY";
    static constexpr const char* panName = "uvf:PAN_BLOCK_EKB_LEGACY";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_EKB_LEGACY";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_EKB_LEGACY";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_EKB_LEGACY";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_EKB_LEGACY";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_EKB_LEGACY";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_EKB_LEGACY";
    static constexpr bool hasGs = true;
    // The shared amplitude record still has the member, which stays 0: the child is neither
    // written nor read, and one found in a document is skipped without failing the load.
    static constexpr bool hasInitialHoldTime = false;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_EKB_LEGACY;
    using TRIGGER = EKB_TRIGGER<EKB_LEGACY_TRAITS>;
    using LFO = LFO_BLOCK_EKB_LEGACY;
    // Gives the first byte of the common's binary record, 0x09 with "gs" on and 0x08 with it off.
    // The body may use the record's members although the traits are still being defined here,
    // because member bodies are compiled once the struct is complete.
    static std::uint8_t CommonKind(const EKB_COMMON_RECORD<EKB_LEGACY_TRAITS>& record) {
        return record.gs ? 0x09 : 0x08;
    }
};

using UVF_OSCILLATOR_BLOCK_EKB_LEGACY = EKB_OSCILLATOR_RECORD<EKB_LEGACY_TRAITS>;
using UVF_TRIGGER_BLOCK_EKB_LEGACY = EKB_TRIGGER_RECORD<EKB_LEGACY_TRAITS>;
using UVF_PAN_BLOCK_EKB_LEGACY = EKB_PAN_RECORD<EKB_LEGACY_TRAITS>;
using UVF_PITCH_BLOCK_EKB_LEGACY = EKB_PITCH_RECORD<EKB_LEGACY_TRAITS>;
using UVF_AMPLITUDE_BLOCK_EKB_LEGACY = EKB_AMPLITUDE_RECORD<EKB_LEGACY_TRAITS>;
using UVF_FILTER_BLOCK_EKB_LEGACY = EKB_FILTER_RECORD<EKB_LEGACY_TRAITS>;
using UVF_VOICE_ELEMENT_EKB_LEGACY = EKB_ELEMENT_RECORD<EKB_LEGACY_TRAITS>;
using UVF_ELEMENT_BANK_EKB_LEGACY = EKB_BANK_RECORD<EKB_LEGACY_TRAITS>;
using UVF_VOICE_COMMON_EKB_LEGACY = EKB_COMMON_RECORD<EKB_LEGACY_TRAITS>;

using OSCILLATOR_BLOCK_EKB_LEGACY = EKB_OSCILLATOR<EKB_LEGACY_TRAITS>;
using TRIGGER_BLOCK_EKB_LEGACY = EKB_TRIGGER<EKB_LEGACY_TRAITS>;
using PAN_BLOCK_EKB_LEGACY = EKB_PAN<EKB_LEGACY_TRAITS>;
using PITCH_BLOCK_EKB_LEGACY = EKB_PITCH<EKB_LEGACY_TRAITS>;
using AMPLITUDE_BLOCK_EKB_LEGACY = EKB_AMPLITUDE<EKB_LEGACY_TRAITS>;
using FILTER_BLOCK_EKB_LEGACY = EKB_FILTER<EKB_LEGACY_TRAITS>;
using BLOCK_COMPOSITION_EKB_LEGACY = EKB_COMPOSITION<EKB_LEGACY_TRAITS>;
using ELEMENT_BANK_EKB_LEGACY = EKB_BANK<EKB_LEGACY_TRAITS>;
using VOICE_ELEMENT_EKB_LEGACY = EKB_ELEMENT<EKB_LEGACY_TRAITS>;
using VOICE_COMMON_EKB_LEGACY = EKB_COMMON<EKB_LEGACY_TRAITS>;
using VSF_VOICE_EKB_LEGACY = EKB_VOICE<EKB_LEGACY_TRAITS>;

// The editable variant (types/ekb_normal/ekb_editable.h).
using VOICE_ELEMENT_EKB_LEGACY_EDITABLE = EKB_ELEMENT_EDITABLE<EKB_LEGACY_TRAITS>;
using VOICE_COMMON_EKB_LEGACY_EDITABLE = EKB_COMMON_EDITABLE<EKB_LEGACY_TRAITS>;
using VSF_VOICE_EKB_LEGACY_EDITABLE = EKB_VOICE_EDITABLE<EKB_LEGACY_TRAITS>;

// Makes the factory load "uvf:VOICE_COMMON_EKB_LEGACY" documents (the editable variant when their
// editable attribute is "ON") and registers the type's format-update step (insertion volumes of
// documents before 1.7 change sign).
void RegisterEkbLegacyVoiceType();

// Keeps each file that includes this header from instantiating the templates again; the one set of
// definitions is in ekb_legacy.cpp. A change to the arguments here has to be made there too.
VSF_BLOCK_INSTANCES(extern, LFO_BLOCK, UVF_LFO_BLOCK_EKB_LEGACY, 16, LFO_BLOCK_EKB_LEGACY);
VSF_EKB_INSTANCES(extern, EKB_LEGACY_TRAITS);

}  // namespace VSF
