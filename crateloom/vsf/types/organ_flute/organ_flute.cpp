#include "crateloom/vsf/types/organ_flute/organ_flute.h"

#include <type_traits>

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {

using namespace TYPE_COMMON;

// ---- Trigger ----------------------------------------------------------------------------------

bool UVF_TRIGGER_BLOCK_ORGAN_FLUTE::compare(const UVF_RECORD& other) const {
    return CompareFields(*this, other);
}

std::uint32_t TRIGGER_BLOCK_ORGAN_FLUTE::MakeBin(std::ostream& stream,
                                                 const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_ORGAN_FLUTE& r = record_;
    RECORD_BYTES<4> out(setting);
    out.U16(0, TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOnDelayTime"}, r.keyOnDelayTime, 0, 2000));
    out.U8(2, FlagBit(r.noiseSound, 7) | FlagBit(r.drawbarSound, 6));
    out.U8(3, static_cast<std::uint8_t>(r.drawbarWaveType & 0xFF));
    return out.WriteTo(stream);
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_ORGAN_FLUTE_SETUP::compare(const UVF_RECORD& other) const {
    return CompareFields(*this, other);
}

bool UVF_VOICE_COMMON_ORGAN_FLUTE::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           setup == static_cast<const UVF_VOICE_COMMON_ORGAN_FLUTE&>(other).setup;
}

const std::string& VOICE_COMMON_ORGAN_FLUTE::GetUvfBlockName() {
    static const std::string name = "uvf:VOICE_COMMON_ORGAN_FLUTE";
    return name;
}

std::unique_ptr<VOICE_COMMON> VOICE_COMMON_ORGAN_FLUTE::Clone() const {
    return std::make_unique<VOICE_COMMON_ORGAN_FLUTE>(*this);
}

bool VOICE_COMMON_ORGAN_FLUTE::IsConvertible(const UVF_BINARY_VERSION& version) const {
    const UVF_ORGAN_FLUTE_SETUP& setup = GetData().setup;
    if (version < UVF_BINARY_VERSION::Version1_2_0() &&
        (setup.fixReleaseRate || setup.toneWheelCountType != 0 ||
         !LIB::CompareNearlyEqual(setup.percussionLevelAdjustment, 0.0, 1e-6))) {
        return false;
    }
    return VOICE_COMMON::IsConvertible(version);
}

std::uint32_t VOICE_COMMON_ORGAN_FLUTE::MakeBinOfVoiceCommon(std::ostream& stream,
                                                             const UVF_BINARY_SETTING& setting) {
    constexpr std::uint32_t code = MSGCODE::VOICE_COMMON;
    const UVF_VOICE_COMMON_ORGAN_FLUTE& r = GetData();
    const UVF_ORGAN_FLUTE_SETUP& setup = r.setup;
    RECORD_BYTES<commonRecordByteSize> out(setting);
    out.Place(0, EKB::CommonRecord(r, voiceControlAlgorithm, *this, setting));
    std::size_t level = 0;
    ForEachField(UVF_ORGAN_FLUTE_SETUP::Fields(), [&](const auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(setup.*(field.member))>,
                                     UVF_MIDI_VALUE>) {
            out.U8(UVF_ORGAN_FLUTE_SETUP::levelOffsets.at(level++),
                   RoundedUnsigned8({code, field.name}, setup.*(field.member), 0, 8));
        }
    });
    out.U8(26, FlagBit(setup.attackMode, 0));
    out.U8(27, static_cast<std::uint8_t>(setup.waveVariation & 3));
    if (setting.version >= UVF_BINARY_VERSION::Version1_2_0()) {
        out.U8(29,
               FlagBit(setup.fixReleaseRate, 1) | FlagBit((setup.toneWheelCountType & 1) != 0, 0));
        out.U8(30, RoundedUnsigned8({code, "percussionLevelAdjustment"},
                                    setup.percussionLevelAdjustment / -0.375, 0, 16));
    }
    return out.WriteTo(stream);
}

bool VOICE_COMMON_ORGAN_FLUTE::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    if (reader->Name() == UVF_ORGAN_FLUTE_SETUP::uvfName) {
        return LoadNestedRecord(*this, version, reader, MSGCODE::VOICE_COMMON, GetData().setup);
    }
    return BASE::SetPrm(version, reader);
}

void VOICE_COMMON_ORGAN_FLUTE::AddTypeElements(DOM_ELEMENT& root) {
    BASE::AddTypeElements(root);
    AppendNestedRecord(*this, document, root, UVF_ORGAN_FLUTE_SETUP::uvfName, GetData().setup);
}

// ---- Voice ------------------------------------------------------------------------------------

std::unique_ptr<VSF_VOICE> VSF_VOICE_ORGAN_FLUTE::Clone() const {
    return std::make_unique<VSF_VOICE_ORGAN_FLUTE>(*this);
}

void RegisterOrganFluteVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::ORGAN_FLUTE, VOICE_COMMON_ORGAN_FLUTE::GetUvfBlockName(),
        FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_ORGAN_FLUTE>(factory); });
    VOICE_UPDATE_STEPS steps;
    steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_ORGAN_FLUTE>;
    RegisterVoiceUpdateSteps(VOICE_TYPE_ORGAN_FLUTE, std::move(steps));
}

VSF_ORGAN_FLUTE_INSTANCES();

}  // namespace VSF
