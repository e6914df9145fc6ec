#pragma once
// The EKB normal voice type (type 2, "EKB_NORMAL"): its LFO block of three modulation channels
// with a wave each, and its classes built from the shared EKB levels.

#include <array>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// ---- LFO --------------------------------------------------------------------------------------

struct UVF_LFO_BLOCK_EKB_NORMAL : UVF_LFO_BLOCK {
    UVF_HZ frequency = 0.0;
    UVF_FLAG keyOnSync = true;
    UVF_MSEC delayTime = 0;
    UVF_MSEC fadeInTime = 0;
    UVF_TABLE_SENS lfoDepthScalingTable;
    UVF_LFO_WAVE_TYPE pmWaveType = LFO_WAVE_TRI;
    UVF_CENT pmDepth = 0.0;
    UVF_PHASE pmInitialPhase = 0;
    UVF_FLAG pmInvert = false;
    UVF_FLAG pmEGEnable = true;
    UVF_FLAG pmScalingEnable = true;
    UVF_CNTN_DATA pmSampleWave;
    UVF_LFO_WAVE_TYPE amWaveType = LFO_WAVE_TRI;
    UVF_DB amDepth = 0.0;
    UVF_PHASE amInitialPhase = 0;
    UVF_FLAG amInvert = false;
    UVF_FLAG amEGEnable = true;
    UVF_FLAG amScalingEnable = true;
    UVF_CNTN_DATA amSampleWave;
    UVF_LFO_WAVE_TYPE fmWaveType = LFO_WAVE_TRI;
    UVF_CENT fmDepth = 0.0;
    UVF_PHASE fmInitialPhase = 0;
    UVF_FLAG fmInvert = false;
    UVF_FLAG fmEGEnable = true;
    UVF_FLAG fmScalingEnable = true;
    UVF_CNTN_DATA fmSampleWave;

    static constexpr const char* uvfTypeName = "uvf:LFO_BLOCK_EKB_NORMAL";
    static constexpr auto Fields() {
        using F = UVF_LFO_BLOCK_EKB_NORMAL;
        return std::make_tuple(
            Field("frequency", &F::frequency), Field("keyOnSync", &F::keyOnSync),
            Field("delayTime", &F::delayTime), Field("fadeInTime", &F::fadeInTime),
            Field("lfoDepthScalingTable", &F::lfoDepthScalingTable),
            Field("pmWaveType", &F::pmWaveType), Field("pmDepth", &F::pmDepth),
            Field("pmInitialPhase", &F::pmInitialPhase), Field("pmInvert", &F::pmInvert),
            Field("pmEGEnable", &F::pmEGEnable), Field("pmScalingEnable", &F::pmScalingEnable),
            Field("pmSampleWave", &F::pmSampleWave), Field("amWaveType", &F::amWaveType),
            Field("amDepth", &F::amDepth), Field("amInitialPhase", &F::amInitialPhase),
            Field("amInvert", &F::amInvert), Field("amEGEnable", &F::amEGEnable),
            Field("amScalingEnable", &F::amScalingEnable), Field("amSampleWave", &F::amSampleWave),
            Field("fmWaveType", &F::fmWaveType), Field("fmDepth", &F::fmDepth),
            Field("fmInitialPhase", &F::fmInitialPhase), Field("fmInvert", &F::fmInvert),
            Field("fmEGEnable", &F::fmEGEnable), Field("fmScalingEnable", &F::fmScalingEnable),
            Field("fmSampleWave", &F::fmSampleWave));
    }
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{{{"amEGEnalbe", "amEGEnable"}}};

    // Documents of format 1.1 and older wrote the amplitude depth as a positive attenuation.
    void AfterRead(const std::string& field, const UVF_VERSION& version) {
        if (field == "amDepth" && amDepth > 0.0 && version <= UVF_VERSION::Version1_1()) {
            amDepth = -amDepth;
        }
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class LFO_BLOCK_EKB_NORMAL final
    : public TYPE_COMMON::TYPE_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_EKB_NORMAL, 28>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- The type ---------------------------------------------------------------------------------

struct EKB_NORMAL_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_EKB_NORMAL";
    static constexpr const char* triggerName = "uvf:TRIGGER_BLOCK_EKB_NORMAL";
    static constexpr const char* panName = "uvf:PAN_BLOCK_EKB_NORMAL";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_EKB_NORMAL";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_EKB_NORMAL";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_EKB_NORMAL";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_EKB_NORMAL";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_EKB_NORMAL";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_EKB_NORMAL";
    static constexpr bool hasGs = false;
    static constexpr bool hasInitialHoldTime = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_EKB_NORMAL;
    using LFO = LFO_BLOCK_EKB_NORMAL;
    static std::uint8_t CommonKind(const EKB_COMMON_FIELDS&) { return 0x10; }
};

using UVF_OSCILLATOR_BLOCK_EKB_NORMAL = EKB_OSCILLATOR_RECORD<EKB_NORMAL_TRAITS>;
using UVF_TRIGGER_BLOCK_EKB_NORMAL = EKB_TRIGGER_RECORD<EKB_NORMAL_TRAITS>;
using UVF_PAN_BLOCK_EKB_NORMAL = EKB_PAN_RECORD<EKB_NORMAL_TRAITS>;
using UVF_PITCH_BLOCK_EKB_NORMAL = EKB_PITCH_RECORD<EKB_NORMAL_TRAITS>;
using UVF_AMPLITUDE_BLOCK_EKB_NORMAL = EKB_AMPLITUDE_RECORD<EKB_NORMAL_TRAITS>;
using UVF_FILTER_BLOCK_EKB_NORMAL = EKB_FILTER_RECORD<EKB_NORMAL_TRAITS>;
using UVF_VOICE_ELEMENT_EKB_NORMAL = EKB_ELEMENT_RECORD<EKB_NORMAL_TRAITS>;
using UVF_ELEMENT_BANK_EKB_NORMAL = EKB_BANK_RECORD<EKB_NORMAL_TRAITS>;
using UVF_VOICE_COMMON_EKB_NORMAL = EKB_COMMON_RECORD<EKB_NORMAL_TRAITS>;

using OSCILLATOR_BLOCK_EKB_NORMAL = EKB_OSCILLATOR<EKB_NORMAL_TRAITS>;
using TRIGGER_BLOCK_EKB_NORMAL = EKB_TRIGGER<EKB_NORMAL_TRAITS>;
using PAN_BLOCK_EKB_NORMAL = EKB_PAN<EKB_NORMAL_TRAITS>;
using PITCH_BLOCK_EKB_NORMAL = EKB_PITCH<EKB_NORMAL_TRAITS>;
using AMPLITUDE_BLOCK_EKB_NORMAL = EKB_AMPLITUDE<EKB_NORMAL_TRAITS>;
using FILTER_BLOCK_EKB_NORMAL = EKB_FILTER<EKB_NORMAL_TRAITS>;
using BLOCK_COMPOSITION_EKB_NORMAL = EKB_COMPOSITION<EKB_NORMAL_TRAITS>;
using ELEMENT_BANK_EKB_NORMAL = EKB_BANK<EKB_NORMAL_TRAITS>;
using VOICE_ELEMENT_EKB_NORMAL = EKB_ELEMENT<EKB_NORMAL_TRAITS>;
using VOICE_COMMON_EKB_NORMAL = EKB_COMMON<EKB_NORMAL_TRAITS>;
using VSF_VOICE_EKB_NORMAL = EKB_VOICE<EKB_NORMAL_TRAITS>;

// Makes the factory load "uvf:VOICE_COMMON_EKB_NORMAL" documents and registers the type's
// format-update step (insertion volumes of documents before 1.7 change sign).
void RegisterEkbNormalVoiceType();

VSF_BLOCK_INSTANCES(extern, LFO_BLOCK, UVF_LFO_BLOCK_EKB_NORMAL, 28, LFO_BLOCK_EKB_NORMAL);
VSF_EKB_INSTANCES(extern, EKB_NORMAL_TRAITS);

}  // namespace VSF
