#pragma once
// The HA voice type (voice type 11, "HA"). Its oscillator, pan and amplitude blocks, the
// composition, bank, element and common are the family's (family.h) under the HA names; its
// own is the 20-byte trigger block with the legato, wave-cycle and trigger switches and the two
// element volume control tables. The oscillator keeps no preset waveform in UVF.
//
// The LFO, pitch and filter slots hold stand-in blocks, and the common has no HA setup and no
// binary record yet: such a voice makes no binary image.

#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"

namespace VSF {

// ---- Trigger (20 bytes) -----------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_HA : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG legato1Upper = false;
    UVF_FLAG legato1Lower = false;
    UVF_FLAG legato2Upper = false;
    UVF_FLAG legato2Lower = false;
    UVF_FLAG waveCyclePool1 = false;
    UVF_FLAG waveCyclePool2 = false;
    UVF_FLAG waveCyclePool3 = false;
    UVF_FLAG waveCyclePool4 = false;
    UVF_FLAG waveCyclePool5 = false;
    UVF_FLAG waveCyclePool6 = false;
    UVF_FLAG waveCyclePool7 = false;
    UVF_FLAG waveCyclePool8 = false;
    UVF_FLAG waveCycleSlot1 = false;
    UVF_FLAG waveCycleSlot2 = false;
    UVF_FLAG waveCycleSlot3 = false;
    UVF_FLAG waveCycleSlot4 = false;
    UVF_FLAG waveCycleSlot5 = false;
    UVF_FLAG waveCycleSlot6 = false;
    UVF_FLAG waveCycleSlot7 = false;
    UVF_FLAG waveCycleSlot8 = false;
    UVF_FLAG chordTrigger = false;
    UVF_FLAG ccTrigger1 = false;
    UVF_FLAG ccTrigger2 = false;
    UVF_FLAG continuousSoundTrigger = false;
    UVF_FLAG noteTrigger = false;
    UVF_TABLE elementVolumeControl1Table;
    UVF_TABLE elementVolumeControl2Table;
    UVF_FLAG keyOffSound = false;
    UVF_MSEC keyOffSoundKeyOffTime = 10;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_HA";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_HA;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("legato1Upper", &R::legato1Upper),
            Field("legato1Lower", &R::legato1Lower), Field("legato2Upper", &R::legato2Upper),
            Field("legato2Lower", &R::legato2Lower), Field("waveCyclePool1", &R::waveCyclePool1),
            Field("waveCyclePool2", &R::waveCyclePool2),
            Field("waveCyclePool3", &R::waveCyclePool3),
            Field("waveCyclePool4", &R::waveCyclePool4),
            Field("waveCyclePool5", &R::waveCyclePool5),
            Field("waveCyclePool6", &R::waveCyclePool6),
            Field("waveCyclePool7", &R::waveCyclePool7),
            Field("waveCyclePool8", &R::waveCyclePool8),
            Field("waveCycleSlot1", &R::waveCycleSlot1),
            Field("waveCycleSlot2", &R::waveCycleSlot2),
            Field("waveCycleSlot3", &R::waveCycleSlot3),
            Field("waveCycleSlot4", &R::waveCycleSlot4),
            Field("waveCycleSlot5", &R::waveCycleSlot5),
            Field("waveCycleSlot6", &R::waveCycleSlot6),
            Field("waveCycleSlot7", &R::waveCycleSlot7),
            Field("waveCycleSlot8", &R::waveCycleSlot8), Field("chordTrigger", &R::chordTrigger),
            Field("ccTrigger1", &R::ccTrigger1), Field("ccTrigger2", &R::ccTrigger2),
            Field("continuousSoundTrigger", &R::continuousSoundTrigger),
            Field("noteTrigger", &R::noteTrigger),
            Field("elementVolumeControl1Table", &R::elementVolumeControl1Table),
            Field("elementVolumeControl2Table", &R::elementVolumeControl2Table),
            Field("keyOffSound", &R::keyOffSound),
            Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
            Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TRIGGER_BLOCK_HA final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_HA, 20>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- The type ---------------------------------------------------------------------------------

struct HA_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_HA";
    static constexpr const char* panName = "uvf:PAN_BLOCK_HA";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_HA";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_HA";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_HA";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_HA";
    static constexpr bool hasInitialHoldTime = true;
    static constexpr bool hasPresetWaveform = false;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_HA;
    using TRIGGER = TRIGGER_BLOCK_HA;
    using LFO = BLOCK_DUMMY<LFO_BLOCK>;
    using PITCH = BLOCK_DUMMY<PITCH_BLOCK>;
    using FILTER = BLOCK_DUMMY<FILTER_BLOCK>;
};

using UVF_OSCILLATOR_BLOCK_HA = FAMILY_OSCILLATOR_RECORD<HA_TRAITS>;
using UVF_PAN_BLOCK_HA = EKB_PAN_RECORD<HA_TRAITS>;
using UVF_AMPLITUDE_BLOCK_HA = EKB_AMPLITUDE_RECORD<HA_TRAITS>;
using UVF_VOICE_ELEMENT_HA = EKB_ELEMENT_RECORD<HA_TRAITS>;
using UVF_ELEMENT_BANK_HA = EKB_BANK_RECORD<HA_TRAITS>;
using UVF_VOICE_COMMON_HA = FAMILY_COMMON_RECORD<HA_TRAITS>;

using OSCILLATOR_BLOCK_HA = FAMILY_OSCILLATOR<HA_TRAITS>;
using PAN_BLOCK_HA = FAMILY_PAN<HA_TRAITS>;
using AMPLITUDE_BLOCK_HA = EKB_AMPLITUDE<HA_TRAITS>;
using BLOCK_COMPOSITION_HA = FAMILY_COMPOSITION<HA_TRAITS>;
using ELEMENT_BANK_HA = FAMILY_BANK<HA_TRAITS>;
using VOICE_ELEMENT_HA = FAMILY_ELEMENT<HA_TRAITS>;
using VOICE_COMMON_HA = FAMILY_COMMON<HA_TRAITS>;
using VSF_VOICE_HA = FAMILY_VOICE<HA_TRAITS, VOICE_COMMON_HA>;

// Makes the factory choose VSF_VOICE_HA for "uvf:VOICE_COMMON_HA" (any value of "editable").
void RegisterHaVoiceType();

#define VSF_HA_INSTANCES(MODE)                                                            \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_HA, 20, TRIGGER_BLOCK_HA); \
    VSF_FAMILY_INSTANCES(MODE, HA_TRAITS)
VSF_HA_INSTANCES(extern);

}  // namespace VSF
