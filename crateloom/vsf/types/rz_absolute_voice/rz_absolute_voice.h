#pragma once
// The RZ absolute voice type (voice type 8, "RZ_ABSOLUTE_VOICE"). Its oscillator (with preset
// waveforms of a product), pan and amplitude blocks, the composition, bank, element and common
// are the family's (types/ha/family.h) under the RZ absolute voice names; its own is the 8-byte
// trigger block, which holds only the key-on delay and the key-off sound, and its element with
// the setup "rzAbsoluteVoiceSetup" (velocity and channel aftertouch tables of amplitude and
// cutoff, attack offsets) and a 32-byte header. Its common has no setup and a 12-byte record.

#include <cstdint>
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

// ---- Element (32-byte header) -----------------------------------------------------------------

struct UVF_RZ_ABSOLUTE_VOICE_SETUP : UVF_RECORD {
    UVF_TABLE_SENS velocityToAmpInitialTableSens;
    UVF_DB ampAttackOffset = 0.0;
    UVF_TABLE_SENS velocityToAmpAttackTableSens;
    UVF_TABLE_SENS catToAmpAfterTableSens;
    UVF_TABLE_SENS velocityToCutoffInitialTableSens;
    UVF_CENT cutoffAttackOffset = 0.0;
    UVF_TABLE_SENS velocityToCutoffAttackTableSens;
    UVF_TABLE_SENS catToCutoffAfterTableSens;

    static constexpr const char* uvfName = "rzAbsoluteVoiceSetup";
    static constexpr auto Fields() {
        using R = UVF_RZ_ABSOLUTE_VOICE_SETUP;
        return std::make_tuple(
            Field("velocityToAmpInitialTableSens", &R::velocityToAmpInitialTableSens),
            Field("ampAttackOffset", &R::ampAttackOffset),
            Field("velocityToAmpAttackTableSens", &R::velocityToAmpAttackTableSens),
            Field("catToAmpAfterTableSens", &R::catToAmpAfterTableSens),
            Field("velocityToCutoffInitialTableSens", &R::velocityToCutoffInitialTableSens),
            Field("cutoffAttackOffset", &R::cutoffAttackOffset),
            Field("velocityToCutoffAttackTableSens", &R::velocityToCutoffAttackTableSens),
            Field("catToCutoffAfterTableSens", &R::catToCutoffAfterTableSens));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE : UVF_VOICE_ELEMENT {
    UVF_RZ_ABSOLUTE_VOICE_SETUP setup;

    static constexpr const char* uvfTypeName = "uvf:VOICE_ELEMENT_RZ_ABSOLUTE_VOICE";
    // The fields of every element record, then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

class VOICE_ELEMENT_RZ_ABSOLUTE_VOICE;

// The voice common of RZ absolute voice: no setup.
struct UVF_VOICE_COMMON_RZ_ABSOLUTE_VOICE : EKB_COMMON_FIELDS {
    // The fields of every voice common and the four of the EKB commons.
    bool compare(const UVF_RECORD& other) const override;
};

// ---- The type ---------------------------------------------------------------------------------

struct RZ_ABSOLUTE_VOICE_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* panName = "uvf:PAN_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_RZ_ABSOLUTE_VOICE";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_RZ_ABSOLUTE_VOICE";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_RZ_ABSOLUTE_VOICE";
    static constexpr bool hasInitialHoldTime = true;
    static constexpr bool hasPresetWaveform = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_RZ_ABSOLUTE_VOICE;
    using TRIGGER = TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;

    using COMMON_RECORD = UVF_VOICE_COMMON_RZ_ABSOLUTE_VOICE;
    using ELEMENT = VOICE_ELEMENT_RZ_ABSOLUTE_VOICE;
    static constexpr std::uint32_t commonByteSize = 12;
    static constexpr std::uint8_t voiceControlAlgorithm = 0x0A;
};

// The element with its setup (written after the block composition) and its 32-byte header:
// bytes 0-11 as every element header (bank count in byte 11), then the setup's table
// references, sensitivities and attack offsets.
class VOICE_ELEMENT_RZ_ABSOLUTE_VOICE final
    : public TYPE_COMMON::GUARDED_READER<
          ELEMENT_DERIVED<UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE,
                          FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>,
                          FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>, 32>,
          MSGCODE::VOICE_ELEMENT> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        ELEMENT_DERIVED<UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE, FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>,
                        FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>, 32>,
        MSGCODE::VOICE_ELEMENT>;

public:
    // An absent or empty "number" is only logged ("number: Empty.", level 2) and reading goes
    // on; "rzAbsoluteVoiceSetup" is read child by child, each under its own guard.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    // The setup's tables for the image.
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    using BASE::AddTablesTo;

protected:
    std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    void AddTypeElements(DOM_ELEMENT& root) override;
};

using UVF_OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_OSCILLATOR_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_PAN_BLOCK_RZ_ABSOLUTE_VOICE = EKB_PAN_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE = EKB_AMPLITUDE_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_LFO_BLOCK_RZ_ABSOLUTE_VOICE = EKB_LFO_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_PITCH_BLOCK_RZ_ABSOLUTE_VOICE = EKB_PITCH_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_FILTER_BLOCK_RZ_ABSOLUTE_VOICE = EKB_FILTER_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;
using UVF_ELEMENT_BANK_RZ_ABSOLUTE_VOICE = EKB_BANK_RECORD<RZ_ABSOLUTE_VOICE_TRAITS>;

using OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_OSCILLATOR<RZ_ABSOLUTE_VOICE_TRAITS>;
using PAN_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_PAN<RZ_ABSOLUTE_VOICE_TRAITS>;
using LFO_BLOCK_RZ_ABSOLUTE_VOICE = EKB_LFO<RZ_ABSOLUTE_VOICE_TRAITS>;
using PITCH_BLOCK_RZ_ABSOLUTE_VOICE = EKB_PITCH<RZ_ABSOLUTE_VOICE_TRAITS>;
using AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE = EKB_AMPLITUDE<RZ_ABSOLUTE_VOICE_TRAITS>;
using FILTER_BLOCK_RZ_ABSOLUTE_VOICE = FAMILY_FILTER<RZ_ABSOLUTE_VOICE_TRAITS>;
using BLOCK_COMPOSITION_RZ_ABSOLUTE_VOICE = FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>;
using ELEMENT_BANK_RZ_ABSOLUTE_VOICE = FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>;
using VOICE_COMMON_RZ_ABSOLUTE_VOICE = FAMILY_COMMON<RZ_ABSOLUTE_VOICE_TRAITS>;
using VSF_VOICE_RZ_ABSOLUTE_VOICE =
    FAMILY_VOICE<RZ_ABSOLUTE_VOICE_TRAITS, VOICE_COMMON_RZ_ABSOLUTE_VOICE>;

// Makes the factory choose VSF_VOICE_RZ_ABSOLUTE_VOICE for "uvf:VOICE_COMMON_RZ_ABSOLUTE_VOICE"
// (any value of "editable").
void RegisterRzAbsoluteVoiceType();

#define VSF_RZ_ABSOLUTE_VOICE_INSTANCES(MODE)                                              \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE, 8,       \
                        TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE);                                  \
    VSF_FAMILY_INSTANCES(MODE, RZ_ABSOLUTE_VOICE_TRAITS);                                  \
    MODE template class ELEMENT_DERIVED<UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE,               \
                                        FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>,             \
                                        FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>, 32>; \
    MODE template class TYPE_COMMON::GUARDED_READER<                                       \
        ELEMENT_DERIVED<UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE,                               \
                        FAMILY_BANK<RZ_ABSOLUTE_VOICE_TRAITS>,                             \
                        FAMILY_COMPOSITION<RZ_ABSOLUTE_VOICE_TRAITS>, 32>,                 \
        MSGCODE::VOICE_ELEMENT>;                                                           \
    VSF_FAMILY_COMMON_INSTANCES(MODE, RZ_ABSOLUTE_VOICE_TRAITS)
VSF_RZ_ABSOLUTE_VOICE_INSTANCES(extern);

}  // namespace VSF
