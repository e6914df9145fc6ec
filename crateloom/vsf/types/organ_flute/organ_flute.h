#pragma once
// The organ flute voice type (voice type 5, "ORGAN_FLUTE"): a drawbar organ. Its oscillator,
// pan, LFO, pitch, amplitude and filter blocks, its composition, bank and element are those of
// EKB normal under the organ flute's names (types/ekb_normal); its own are the trigger block
// (key-on delay, noise and drawbar sound), the organ flute setup of the voice common and the
// 32-byte common record.

#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/common/type_support.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// ---- Trigger (4 bytes) ------------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_ORGAN_FLUTE : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG noiseSound = false;
    UVF_FLAG drawbarSound = false;
    UVF_SELECTION drawbarWaveType = 0;  // its low byte goes out unclamped

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_ORGAN_FLUTE";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_ORGAN_FLUTE;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("noiseSound", &R::noiseSound),
            Field("drawbarSound", &R::drawbarSound), Field("drawbarWaveType", &R::drawbarWaveType));
    }
    bool compare(const UVF_RECORD& other) const override;
};

class TRIGGER_BLOCK_ORGAN_FLUTE final
    : public TYPE_COMMON::CHECKED_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_ORGAN_FLUTE, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- The levels shared with EKB normal --------------------------------------------------------

struct ORGAN_FLUTE_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_ORGAN_FLUTE";
    static constexpr const char* panName = "uvf:PAN_BLOCK_ORGAN_FLUTE";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_ORGAN_FLUTE";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_ORGAN_FLUTE";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_ORGAN_FLUTE";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_ORGAN_FLUTE";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_ORGAN_FLUTE";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_ORGAN_FLUTE";
    static constexpr bool hasInitialHoldTime = true;
    using TRIGGER = TRIGGER_BLOCK_ORGAN_FLUTE;
    using LFO = EKB_LFO<ORGAN_FLUTE_TRAITS>;
};

using UVF_OSCILLATOR_BLOCK_ORGAN_FLUTE = EKB_OSCILLATOR_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_PAN_BLOCK_ORGAN_FLUTE = EKB_PAN_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_LFO_BLOCK_ORGAN_FLUTE = EKB_LFO_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_PITCH_BLOCK_ORGAN_FLUTE = EKB_PITCH_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_AMPLITUDE_BLOCK_ORGAN_FLUTE = EKB_AMPLITUDE_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_FILTER_BLOCK_ORGAN_FLUTE = EKB_FILTER_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_VOICE_ELEMENT_ORGAN_FLUTE = EKB_ELEMENT_RECORD<ORGAN_FLUTE_TRAITS>;
using UVF_ELEMENT_BANK_ORGAN_FLUTE = EKB_BANK_RECORD<ORGAN_FLUTE_TRAITS>;

using OSCILLATOR_BLOCK_ORGAN_FLUTE = EKB_OSCILLATOR<ORGAN_FLUTE_TRAITS>;
using PAN_BLOCK_ORGAN_FLUTE = EKB_PAN<ORGAN_FLUTE_TRAITS>;
using LFO_BLOCK_ORGAN_FLUTE = EKB_LFO<ORGAN_FLUTE_TRAITS>;
using PITCH_BLOCK_ORGAN_FLUTE = EKB_PITCH<ORGAN_FLUTE_TRAITS>;
using AMPLITUDE_BLOCK_ORGAN_FLUTE = EKB_AMPLITUDE<ORGAN_FLUTE_TRAITS>;
using FILTER_BLOCK_ORGAN_FLUTE = EKB_FILTER<ORGAN_FLUTE_TRAITS>;
using BLOCK_COMPOSITION_ORGAN_FLUTE = EKB_COMPOSITION<ORGAN_FLUTE_TRAITS>;
using ELEMENT_BANK_ORGAN_FLUTE = EKB_BANK<ORGAN_FLUTE_TRAITS>;
using VOICE_ELEMENT_ORGAN_FLUTE = EKB_ELEMENT<ORGAN_FLUTE_TRAITS>;

// ---- Common -----------------------------------------------------------------------------------

// The drawbars (named by pipe footage, shortest first), the attack and key-click settings and
// the tone-wheel options of the organ; the element "organFluteSetup" of the voice common.
struct UVF_ORGAN_FLUTE_SETUP : UVF_RECORD {
    UVF_MIDI_VALUE drawbar1 = 0;
    UVF_MIDI_VALUE drawbar1_1_3 = 0;
    UVF_MIDI_VALUE drawbar1_3_5 = 0;
    UVF_MIDI_VALUE drawbar2 = 0;
    UVF_MIDI_VALUE drawbar2_2_3 = 0;
    UVF_MIDI_VALUE drawbar4 = 0;
    UVF_MIDI_VALUE drawbar5_1_3 = 0;
    UVF_MIDI_VALUE drawbar8 = 8;
    UVF_MIDI_VALUE drawbar16 = 0;
    UVF_MIDI_VALUE attack2 = 0;
    UVF_MIDI_VALUE attack2_2_3 = 0;
    UVF_MIDI_VALUE attack4 = 0;
    UVF_MIDI_VALUE attackLength = 0;
    UVF_MIDI_VALUE response = 0;
    UVF_FLAG attackMode = true;
    UVF_SELECTION waveVariation = 0;
    UVF_MIDI_VALUE volume = 8;
    UVF_FLAG fixReleaseRate = false;         // binary 1.2.0 and later
    UVF_SELECTION toneWheelCountType = 0;    // binary 1.2.0 and later
    UVF_DB percussionLevelAdjustment = 0.0;  // 0 .. -6 dB, binary 1.2.0 and later

    static constexpr const char* uvfName = "organFluteSetup";
    static constexpr auto Fields() {
        using R = UVF_ORGAN_FLUTE_SETUP;
        return std::make_tuple(
            Field("drawbar1", &R::drawbar1), Field("drawbar1_1_3", &R::drawbar1_1_3),
            Field("drawbar1_3_5", &R::drawbar1_3_5), Field("drawbar2", &R::drawbar2),
            Field("drawbar2_2_3", &R::drawbar2_2_3), Field("drawbar4", &R::drawbar4),
            Field("drawbar5_1_3", &R::drawbar5_1_3), Field("drawbar8", &R::drawbar8),
            Field("drawbar16", &R::drawbar16), Field("attack2", &R::attack2),
            Field("attack2_2_3", &R::attack2_2_3), Field("attack4", &R::attack4),
            Field("attackLength", &R::attackLength), Field("response", &R::response),
            Field("attackMode", &R::attackMode), Field("waveVariation", &R::waveVariation),
            Field("volume", &R::volume), Field("fixReleaseRate", &R::fixReleaseRate),
            Field("toneWheelCountType", &R::toneWheelCountType),
            Field("percussionLevelAdjustment", &R::percussionLevelAdjustment));
    }
    // The byte of each level (each UVF_MIDI_VALUE, clamped to 0..8) in the common record, in
    // the order of Fields().
    static constexpr std::array<std::uint8_t, 15> levelOffsets = {12, 13, 14, 15, 16, 17, 18, 19,
                                                                  20, 21, 22, 23, 24, 25, 28};

    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_VOICE_COMMON_ORGAN_FLUTE : EKB_COMMON_FIELDS {
    UVF_ORGAN_FLUTE_SETUP setup;

    // The base fields, the four of EKB_COMMON_FIELDS, then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

class VOICE_COMMON_ORGAN_FLUTE final
    : public TYPE_COMMON::GUARDED_READER<
          COMMON_DERIVED<UVF_VOICE_COMMON_ORGAN_FLUTE, VOICE_ELEMENT_ORGAN_FLUTE, 32>,
          MSGCODE::VOICE_COMMON> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        COMMON_DERIVED<UVF_VOICE_COMMON_ORGAN_FLUTE, VOICE_ELEMENT_ORGAN_FLUTE, 32>,
        MSGCODE::VOICE_COMMON>;

public:
    using BASE::BASE;

    // The first byte of the common record: the voice control algorithm.
    static constexpr std::uint8_t voiceControlAlgorithm = 0x64;

    static const std::string& GetUvfBlockName();
    std::unique_ptr<VOICE_COMMON> Clone() const override;

    // Before binary 1.2.0 a fixed release rate, a tone-wheel count type or a percussion level
    // adjustment other than 0 cannot be written; then the checks of every voice common.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
    // The 12 bytes the EKB commons write (first byte 0x64), then the setup. More than 255
    // output elements before binary 1.1.0: the count message, thrown before anything is written.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return commonRecordByteSize;
    }

    // "organFluteSetup" is read child by child, each under its own guard.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
    // The common's own children, then "organFluteSetup".
    void AddTypeElements(DOM_ELEMENT& root) override;
};

// ---- Voice ------------------------------------------------------------------------------------

class VSF_VOICE_ORGAN_FLUTE final : public VSF_VOICE_DERIVED<VOICE_COMMON_ORGAN_FLUTE> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    std::unique_ptr<VSF_VOICE> Clone() const override;
    UVF_VOICE_TYPE VoiceType() const override { return VOICE_TYPE_ORGAN_FLUTE; }
};

// Makes the factory choose VSF_VOICE_ORGAN_FLUTE for "uvf:VOICE_COMMON_ORGAN_FLUTE" (any value
// of "editable"), and registers the format update that changes the sign of its insertion
// volumes (documents before 1.7).
void RegisterOrganFluteVoiceType();

// The type's class instances (voice/instances.h), defined in organ_flute.cpp.
#define VSF_ORGAN_FLUTE_INSTANCES(MODE)                                                         \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_ORGAN_FLUTE, 4,          \
                                TRIGGER_BLOCK_ORGAN_FLUTE);                                     \
    VSF_EKB_LFO_INSTANCES(MODE, ORGAN_FLUTE_TRAITS);                                            \
    VSF_EKB_LEVEL_INSTANCES(MODE, ORGAN_FLUTE_TRAITS);                                          \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_ORGAN_FLUTE, VOICE_ELEMENT_ORGAN_FLUTE, \
                                       32>;                                                     \
    MODE template class TYPE_COMMON::GUARDED_READER<                                            \
        COMMON_DERIVED<UVF_VOICE_COMMON_ORGAN_FLUTE, VOICE_ELEMENT_ORGAN_FLUTE, 32>,            \
        MSGCODE::VOICE_COMMON>;                                                                 \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_ORGAN_FLUTE>
VSF_ORGAN_FLUTE_INSTANCES(extern);

}  // namespace VSF
