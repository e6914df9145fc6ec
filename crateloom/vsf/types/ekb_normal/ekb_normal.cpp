#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"

#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

constexpr std::uint32_t LFO = MSGCODE::LFO_BLOCK;

// Invert, EG enable and scaling enable in bits 7, 6, 5; the wave's chip code in bits 0-3.
std::uint8_t ChannelByte(bool invert, bool egEnable, bool scalingEnable, UVF_LFO_WAVE_TYPE wave) {
    return FlagBit(invert, 7) | FlagBit(egEnable, 6) | FlagBit(scalingEnable, 5) |
           (LFO_BLOCK::MakeBinOfLfoWaveType(wave) & 0x0F);
}

}  // namespace

std::uint32_t LFO_BLOCK_EKB_NORMAL::MakeBin(std::ostream& stream,
                                            const UVF_BINARY_SETTING& setting) {
    const UVF_LFO_BLOCK_EKB_NORMAL& r = record_;
    RECORD_BYTES<28> out(setting);
    // Converted in the order the messages are reported.
    out.U16(4, TimeCode({LFO, "delayTime"}, r.delayTime, 0, 2000));
    out.U16(6, TimeCode({LFO, "fadeInTime"}, r.fadeInTime, 0, 2000));
    out.U16(12, RoundedUnsigned16({LFO, "pmDepth"}, r.pmDepth, 0, 2400));
    out.U8(19, LevelCode({LFO, "amDepth"}, r.amDepth));
    out.U16(24, RoundedUnsigned16({LFO, "fmDepth"}, r.fmDepth, 0, 19200));

    out.U8(0, static_cast<std::uint8_t>(CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(r.frequency, true)));
    out.U8(1, FlagBit(r.keyOnSync, 7) |
                  UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(r.lfoDepthScalingTable.sens));
    out.U16(2, TableReference(r.lfoDepthScalingTable));
    out.U8(10, ChannelByte(r.pmInvert, r.pmEGEnable, r.pmScalingEnable, r.pmWaveType));
    out.U8(11, PhaseStep(r.pmInitialPhase));
    out.U16(14, TableReference(r.pmSampleWave));
    out.U8(16, ChannelByte(r.amInvert, r.amEGEnable, r.amScalingEnable, r.amWaveType));
    out.U8(17, PhaseStep(r.amInitialPhase));
    out.U16(20, TableReference(r.amSampleWave));
    out.U8(22, ChannelByte(r.fmInvert, r.fmEGEnable, r.fmScalingEnable, r.fmWaveType));
    out.U8(23, PhaseStep(r.fmInitialPhase));
    out.U16(26, TableReference(r.fmSampleWave));
    return out.WriteTo(stream);
}

void RegisterEkbNormalVoiceType() {
    // Any value of "editable": the editable variant, where present, comes first in the order.
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::EKB_NORMAL, VOICE_COMMON_EKB_NORMAL::GetUvfBlockName(),
        FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_EKB_NORMAL>(factory); });
    VOICE_UPDATE_STEPS steps;
    steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_EKB_NORMAL>;
    RegisterVoiceUpdateSteps(VOICE_TYPE_EKB_NORMAL, std::move(steps));
}

VSF_BLOCK_INSTANCES(, LFO_BLOCK, UVF_LFO_BLOCK_EKB_NORMAL, 28, LFO_BLOCK_EKB_NORMAL);
VSF_EKB_INSTANCES(, EKB_NORMAL_TRAITS);

}  // namespace VSF
