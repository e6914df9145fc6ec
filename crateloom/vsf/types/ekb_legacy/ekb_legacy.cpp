/*
 * Turns the legacy LFO record into its 16-byte binary form and plugs the voice type into the
 * factory. MakeBin fills a fixed buffer from the record, clamping values on their way into the
 * bytes and leaving the record as it was, then writes the buffer to the stream in the byte order
 * of the setting. The registration has to run before the factory can load documents of this type,
 * and the last lines emit the template code that the header declares extern.
 */
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"

#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

constexpr std::uint32_t LFO = MSGCODE::LFO_BLOCK;

}  // namespace

std::uint32_t LFO_BLOCK_EKB_LEGACY::MakeBin(std::ostream& stream,
                                            const UVF_BINARY_SETTING& setting) {
    const UVF_LFO_BLOCK_EKB_LEGACY& r = record_;
    ReportTgx1LfoWave(LFO, setting, r.waveType);
    RECORD_BYTES<16> out(setting);
    out.U8(0, FlagBit(r.keyOnSync, 6) | (LFO_BLOCK::MakeBinOfLfoWaveType(r.waveType) & 0x3F));
    out.U8(1, static_cast<std::uint8_t>(CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(r.frequency, true)));
    out.U8(2, PhaseStep(r.initialPhase));
    out.U8(3, LevelCode({LFO, "ampModulationDepth"}, r.ampModulationDepth));
    out.U16(4, RoundedUnsigned16({LFO, "pitchModulationDepth"}, r.pitchModulationDepth, 0, 2400));
    out.U16(6,
            RoundedUnsigned16({LFO, "filterModulationDepth"}, r.filterModulationDepth, 0, 19200));
    // The three flags take bits 15 to 13 of the word whose low bits hold the delay. The delay is
    // clamped to 2000 (0x7D0), so it cannot reach them: 2000 with the amp flag off gives 0x07D0 |
    // 0xA000 = 0xA7D0.
    const std::uint16_t egEnables =
        static_cast<std::uint16_t>((r.pitchEGEnable ? 0x8000 : 0) | (r.ampEGEnable ? 0x4000 : 0) |
                                   (r.filterEGEnable ? 0x2000 : 0));
    out.U16(8, TimeCode({LFO, "delayTime"}, r.delayTime, 0, 2000) | egEnables);
    out.U16(10, TimeCode({LFO, "fadeInTime"}, r.fadeInTime, 0, 2000));
    out.U16(12, TableReference(r.modulationDepthScalingTable));
    out.U8(14, SensitivityHigh(r.modulationDepthScalingTable) | FlagBit(r.pitchScalingEnable, 2) |
                   FlagBit(r.ampScalingEnable, 1) | FlagBit(r.filterScalingEnable, 0));
    out.U8(15, FlagBit(r.pitchInvert, 7) | FlagBit(r.ampInvert, 6) | FlagBit(r.filterInvert, 5));
    return out.WriteTo(stream);
}

void RegisterEkbLegacyVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::EKB_LEGACY, VOICE_COMMON_EKB_LEGACY::GetUvfBlockName(),
        FACTORY::EDITABLE::ANY_VALUE_BUT_ON,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_EKB_LEGACY>(factory); });
    RegisterEditableVoiceClass<VSF_VOICE_EKB_LEGACY_EDITABLE>(VOICE_CLASS_ORDER::EKB_LEGACY_EDITABLE);
    VOICE_UPDATE_STEPS steps;
    steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_EKB_LEGACY>;
    RegisterVoiceUpdateSteps(VOICE_TYPE_EKB_LEGACY, std::move(steps));
}

// The empty first argument makes these the definitions that match the header's extern lines;
// without them code that uses the header would fail to link.
VSF_BLOCK_INSTANCES(, LFO_BLOCK, UVF_LFO_BLOCK_EKB_LEGACY, 16, LFO_BLOCK_EKB_LEGACY);
VSF_EKB_INSTANCES(, EKB_LEGACY_TRAITS);

}  // namespace VSF
