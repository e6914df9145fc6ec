/*
 * Describes the HA voice to the shared family templates through plain records, a traits struct and
 * a set of aliases. A record keeps its values in public members with defaults and lists them in a
 * static Fields() tuple, which generic code uses to match names with members. HA_TRAITS supplies
 * the type names, sizes, switches and hooks that the templates ask for, and the aliases give the
 * resulting classes their HA names. The binary side starts from these records: trigger blocks
 * write themselves, and their pool and slot switches also flow into the common record through
 * HA_WAVE_CYCLE_MAXIMA.
 */
#pragma once
// The HA voice type (voice type 11, "HA"). Its oscillator, pan and amplitude blocks, the
// composition, bank, element and common are the family's (family.h) under the HA names; its
// own is the 20-byte trigger block with the legato, wave-cycle and trigger switches and the two
// element volume control tables, and the HA setup of the voice common ("haSetup") with its
// 76-byte common record, part of which is gathered from the trigger blocks of the output
// elements (wave-cycle pool and slot maxima). The oscillator keeps no preset waveform in UVF.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"

namespace VSF {

// ---- Trigger (20 bytes) -----------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_HA : UVF_TRIGGER_BLOCK {
    // In milliseconds here; it is turned into a 16-bit code when the block is written.
    UVF_MSEC keyOnDelayTime = 0;
    // The four legato switches become bits 11 to 8 of the switch word at bytes 2-3.
    UVF_FLAG legato1Upper = false;
    UVF_FLAG legato1Lower = false;
    UVF_FLAG legato2Upper = false;
    UVF_FLAG legato2Lower = false;
    // Several pools may be on at once. For a normal trigger the highest one raises the voice's
    // pool maximum, and each one that is on receives this block's slot maximum.
    UVF_FLAG waveCyclePool1 = false;
    UVF_FLAG waveCyclePool2 = false;
    UVF_FLAG waveCyclePool3 = false;
    UVF_FLAG waveCyclePool4 = false;
    UVF_FLAG waveCyclePool5 = false;
    UVF_FLAG waveCyclePool6 = false;
    UVF_FLAG waveCyclePool7 = false;
    UVF_FLAG waveCyclePool8 = false;
    // Slots count for the pools switched on in the same block; on a block with no pool on they add
    // nothing to the maxima.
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
    // Both control tables are written as two-byte references, at bytes 8 and 10.
    UVF_TABLE elementVolumeControl1Table;
    UVF_TABLE elementVolumeControl2Table;
    // Decides which group the block belongs to: when on, its pools raise the key-off maximum and
    // its slots are ignored.
    UVF_FLAG keyOffSound = false;
    // Written to the binary record just when keyOffSound is on; otherwise byte 12 is 0, though the
    // value stays in this record.
    UVF_MSEC keyOffSoundKeyOffTime = 10;
    // Unlike the two tables above, this one also has a sensitivity, which takes a byte of its own
    // in the record.
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    // The name that marks this record's class in a UVF document; changing it changes the document
    // format.
    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_HA";
    // Pairs document names with members. Nothing ties this list to the declarations at compile
    // time, so a new member must be added here too, or code that walks the list will miss it.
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

// The 20 here, the buffer size in MakeBin and the 20 in VSF_HA_INSTANCES describe the same record
// and must change together.
class TRIGGER_BLOCK_HA final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_HA, 20>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Common (76 bytes) ------------------------------------------------------------------------

// Element volume control, the two legato switches, wave cycle, key-off sound, chord trigger,
// pitch bend and the controller triggers: "haSetup" in the voice common. Values are kept as
// read; their ranges apply when the binary record is made.
struct UVF_HA_SETUP : UVF_RECORD {
    // Written as 0 to 4 in byte 12; larger values are kept here and clamped on the way out.
    UVF_SELECTION elementVolumeControl1ControllerType = 0;
    // Limited to 0 to 119 when written, and packed into byte 14 below the real-time flag.
    UVF_MIDI_VALUE elementVolumeControl1CcNumber = 0;
    UVF_SELECTION elementVolumeControl1NoteCondition = 0;
    UVF_FLAG elementVolumeControl1RealTimeChangeEnable = false;
    // The second control has the same members as the first and is written four bytes further on,
    // at 16 to 18.
    UVF_SELECTION elementVolumeControl2ControllerType = 0;
    UVF_MIDI_VALUE elementVolumeControl2CcNumber = 0;
    UVF_SELECTION elementVolumeControl2NoteCondition = 0;
    UVF_FLAG elementVolumeControl2RealTimeChangeEnable = false;
    UVF_SELECTION legato1ElementSwitchingType = 0;
    // Written in 10-ms units in one byte, so times above 2550 ms are clamped.
    UVF_MSEC legato1TimeThreshold = 0;
    UVF_MIDI_VALUE legato1NoteDifference = 0;
    // Treated as a two-way choice when written: 1 sets bit 7 of the difference byte, anything else
    // clears it.
    UVF_SELECTION legato1NoteDifferenceBelowAbove = 0;
    // Starts at 1 because that is the low limit when written; a default of 0 would log a clamp for
    // an untouched setup.
    UVF_VELOCITY legato1VelocityThreshold = 1;
    UVF_SELECTION legato1VelocityThresholdBelowAbove = 0;
    // Same members and limits as legato 1, held separately so the two can differ.
    UVF_SELECTION legato2ElementSwitchingType = 0;
    UVF_MSEC legato2TimeThreshold = 0;
    UVF_MIDI_VALUE legato2NoteDifference = 0;
    UVF_SELECTION legato2NoteDifferenceBelowAbove = 0;
    UVF_VELOCITY legato2VelocityThreshold = 1;
    UVF_SELECTION legato2VelocityThresholdBelowAbove = 0;
    // Shares byte 44 with waveCycleSlotSelectionType: this one is limited to 0 to 4 in the high
    // half, the other to 0 to 3 in the low half.
    UVF_SELECTION waveCyclePoolCycleType = 0;
    // Limited to 127 units of 10 ms, that is 1270 ms.
    UVF_MSEC waveCycleAutoResetTime = 0;
    // Limited to 63 units of 10 ms, since the flag for legato and mono portamento uses bit 6 of
    // the same byte.
    UVF_MSEC waveCycleChordDetectionTime = 0;
    UVF_SELECTION waveCycleSlotSelectionType = 0;
    UVF_FLAG waveCycleUpdateCycleCounterForLegatoAndMonoPortamento = false;
    // Limited to 0 to 2 and packed with the wave selection type, 0 to 3, into byte 56.
    UVF_SELECTION keyOffSoundType = 0;
    UVF_SELECTION keyOffSoundWaveSelectionType = 0;
    UVF_VELOCITY keyOffSoundVelocityThreshold = 1;
    UVF_SELECTION chordTriggerType = 0;
    // The default is written as 3. The low limit is one unit, so a time of 0 is reported and
    // written as 1.
    UVF_MSEC chordTriggerChordDetectionTime = 30;
    UVF_SELECTION pitchBendType = 0;
    // The two controller trigger types allow 0 to 2, a shorter range than the 0 to 4 of the chord
    // trigger and pitch bend types.
    UVF_SELECTION ccTriggerControl1Type = 0;
    UVF_MIDI_VALUE ccTriggerControl1ControllerNumber = 0;
    UVF_SELECTION ccTriggerControl2Type = 0;
    UVF_MIDI_VALUE ccTriggerControl2ControllerNumber = 0;
    // The three enable flags share byte 72: this one is bit 0, note trigger 1 is bit 7 and note
    // trigger 2 is bit 6.
    UVF_FLAG continuousSoundTriggerEnable = false;
    UVF_FLAG noteTrigger1Enable = false;
    UVF_FLAG noteTrigger2Enable = false;

    // This order is not the binary order: the controller number comes before the note condition
    // here but after it in the common record. Offsets are set in FillCommonRecord alone, so
    // reordering this list does not move bytes.
    static constexpr auto Fields() {
        using R = UVF_HA_SETUP;
        return std::make_tuple(
            Field("elementVolumeControl1ControllerType", &R::elementVolumeControl1ControllerType),
            Field("elementVolumeControl1CcNumber", &R::elementVolumeControl1CcNumber),
            Field("elementVolumeControl1NoteCondition", &R::elementVolumeControl1NoteCondition),
            Field("elementVolumeControl1RealTimeChangeEnable",
                  &R::elementVolumeControl1RealTimeChangeEnable),
            Field("elementVolumeControl2ControllerType", &R::elementVolumeControl2ControllerType),
            Field("elementVolumeControl2CcNumber", &R::elementVolumeControl2CcNumber),
            Field("elementVolumeControl2NoteCondition", &R::elementVolumeControl2NoteCondition),
            Field("elementVolumeControl2RealTimeChangeEnable",
                  &R::elementVolumeControl2RealTimeChangeEnable),
            Field("legato1ElementSwitchingType", &R::legato1ElementSwitchingType),
            Field("legato1TimeThreshold", &R::legato1TimeThreshold),
            Field("legato1NoteDifference", &R::legato1NoteDifference),
            Field("legato1NoteDifferenceBelowAbove", &R::legato1NoteDifferenceBelowAbove),
            Field("legato1VelocityThreshold", &R::legato1VelocityThreshold),
            Field("legato1VelocityThresholdBelowAbove", &R::legato1VelocityThresholdBelowAbove),
            Field("legato2ElementSwitchingType", &R::legato2ElementSwitchingType),
            Field("legato2TimeThreshold", &R::legato2TimeThreshold),
            Field("legato2NoteDifference", &R::legato2NoteDifference),
            Field("legato2NoteDifferenceBelowAbove", &R::legato2NoteDifferenceBelowAbove),
            Field("legato2VelocityThreshold", &R::legato2VelocityThreshold),
            Field("legato2VelocityThresholdBelowAbove", &R::legato2VelocityThresholdBelowAbove),
            Field("waveCyclePoolCycleType", &R::waveCyclePoolCycleType),
            Field("waveCycleAutoResetTime", &R::waveCycleAutoResetTime),
            Field("waveCycleChordDetectionTime", &R::waveCycleChordDetectionTime),
            Field("waveCycleSlotSelectionType", &R::waveCycleSlotSelectionType),
            Field("waveCycleUpdateCycleCounterForLegatoAndMonoPortamento",
                  &R::waveCycleUpdateCycleCounterForLegatoAndMonoPortamento),
            Field("keyOffSoundType", &R::keyOffSoundType),
            Field("keyOffSoundWaveSelectionType", &R::keyOffSoundWaveSelectionType),
            Field("keyOffSoundVelocityThreshold", &R::keyOffSoundVelocityThreshold),
            Field("chordTriggerType", &R::chordTriggerType),
            Field("chordTriggerChordDetectionTime", &R::chordTriggerChordDetectionTime),
            Field("pitchBendType", &R::pitchBendType),
            Field("ccTriggerControl1Type", &R::ccTriggerControl1Type),
            Field("ccTriggerControl1ControllerNumber", &R::ccTriggerControl1ControllerNumber),
            Field("ccTriggerControl2Type", &R::ccTriggerControl2Type),
            Field("ccTriggerControl2ControllerNumber", &R::ccTriggerControl2ControllerNumber),
            Field("continuousSoundTriggerEnable", &R::continuousSoundTriggerEnable),
            Field("noteTrigger1Enable", &R::noteTrigger1Enable),
            Field("noteTrigger2Enable", &R::noteTrigger2Enable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// Holds the setup by value next to the inherited fields. It declares no Fields() of its own, which
// is why compare has to treat the setup as a separate step.
struct UVF_VOICE_COMMON_HA : EKB_COMMON_FIELDS {
    UVF_HA_SETUP setup;

    // The fields of every voice common, the four of the EKB commons, then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

// The largest pool and slot numbers the output elements' trigger blocks switch on: the pool
// maximum of normal triggers, of key-off triggers, and the slot maximum of each pool 1..8.
struct HA_WAVE_CYCLE_MAXIMA {
    // The maxima start at 0 and are only raised. Their largest value is 8, so each fits the four
    // bits it gets in the common record.
    std::uint8_t normalPools = 0;
    std::uint8_t keyOffPools = 0;
    // Index 0 is pool 1. An entry stays 0 when no normal trigger combines that pool with a slot.
    std::array<std::uint8_t, 8> slotsOfPool{};
};

// The highest n (8 down to 1) whose waveCyclePool<n> (waveCycleSlot<n>) is on, 0 for none.
int WaveCycleMaxPoolCount(const UVF_TRIGGER_BLOCK_HA& trigger);
// Looks at the slot flags alone; whether a pool is on in the block is tested by the caller.
int WaveCycleMaxSlotCount(const UVF_TRIGGER_BLOCK_HA& trigger);
// Raises `maxima` by one trigger block.
void RaiseWaveCycleMaxima(HA_WAVE_CYCLE_MAXIMA& maxima, const UVF_TRIGGER_BLOCK_HA& trigger);
// Over the trigger blocks the output elements of `common` play.
HA_WAVE_CYCLE_MAXIMA WaveCycleMaxima(const VOICE_COMMON& common);

// ---- The type ---------------------------------------------------------------------------------

struct HA_TRAITS {
    // These names appear as xsi:type values in UVF documents, so they are part of the format and
    // not just labels.
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_HA";
    static constexpr const char* panName = "uvf:PAN_BLOCK_HA";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_HA";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_HA";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_HA";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_HA";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_HA";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_HA";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_HA";
    // The initial hold time belongs to the UVF form of the amplitude block; the binary amplitude
    // record has no place for it.
    static constexpr bool hasInitialHoldTime = true;
    // With false, the preset waveform is neither read from nor written to UVF, and the preset mark
    // 0x40 stays clear in the binary oscillator. The member still exists in memory, where it is
    // compared and can supply the waveform number.
    static constexpr bool hasPresetWaveform = false;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_HA;
    using TRIGGER = TRIGGER_BLOCK_HA;

    using COMMON_RECORD = UVF_VOICE_COMMON_HA;
    using ELEMENT = FAMILY_ELEMENT<HA_TRAITS>;
    // Sizes the buffer passed to FillCommonRecord, so the offsets used there must stay below it.
    static constexpr std::uint32_t commonByteSize = 76;
    // Becomes the first byte of the binary voice image.
    static constexpr std::uint8_t voiceControlAlgorithm = 0x6B;
    // The element name under which WriteSetup nests the setup in the voice common.
    static constexpr const char* setupName = "haSetup";
    // A hook the shared common calls through the traits type; it is static because HA_TRAITS is
    // used as a type, without an object.
    static void WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& root,
                           const UVF_HA_SETUP& setup);
    // Loads into the given setup and returns the nested loader's result; the loader gets the voice
    // common's message code.
    static bool ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                          XML_STREAM_READER* reader, UVF_HA_SETUP& setup);
    // Bytes 12-75 (clamps logged in byte order).
    static void FillCommonRecord(TYPE_COMMON::RECORD_BYTES<commonByteSize>& out,
                                 const UVF_VOICE_COMMON_HA& record, const VOICE_COMMON& common,
                                 const UVF_BINARY_SETTING& setting);
};

using UVF_OSCILLATOR_BLOCK_HA = FAMILY_OSCILLATOR_RECORD<HA_TRAITS>;
using UVF_PAN_BLOCK_HA = EKB_PAN_RECORD<HA_TRAITS>;
using UVF_AMPLITUDE_BLOCK_HA = EKB_AMPLITUDE_RECORD<HA_TRAITS>;
using UVF_LFO_BLOCK_HA = EKB_LFO_RECORD<HA_TRAITS>;
using UVF_PITCH_BLOCK_HA = EKB_PITCH_RECORD<HA_TRAITS>;
using UVF_FILTER_BLOCK_HA = EKB_FILTER_RECORD<HA_TRAITS>;
using UVF_VOICE_ELEMENT_HA = EKB_ELEMENT_RECORD<HA_TRAITS>;
using UVF_ELEMENT_BANK_HA = EKB_BANK_RECORD<HA_TRAITS>;

using OSCILLATOR_BLOCK_HA = FAMILY_OSCILLATOR<HA_TRAITS>;
using PAN_BLOCK_HA = FAMILY_PAN<HA_TRAITS>;
using LFO_BLOCK_HA = EKB_LFO<HA_TRAITS>;
using PITCH_BLOCK_HA = EKB_PITCH<HA_TRAITS>;
using AMPLITUDE_BLOCK_HA = EKB_AMPLITUDE<HA_TRAITS>;
using FILTER_BLOCK_HA = FAMILY_FILTER<HA_TRAITS>;
using BLOCK_COMPOSITION_HA = FAMILY_COMPOSITION<HA_TRAITS>;
using ELEMENT_BANK_HA = FAMILY_BANK<HA_TRAITS>;
using VOICE_ELEMENT_HA = FAMILY_ELEMENT<HA_TRAITS>;
using VOICE_COMMON_HA = FAMILY_COMMON<HA_TRAITS>;
using VSF_VOICE_HA = FAMILY_VOICE<HA_TRAITS, VOICE_COMMON_HA>;

// Makes the factory choose VSF_VOICE_HA for "uvf:VOICE_COMMON_HA" (any value of "editable").
void RegisterHaVoiceType();

// MODE is put in front of each explicit instantiation: extern declares it, an empty argument
// defines it. The last entry has no semicolon, so the user of the macro supplies it.
#define VSF_HA_INSTANCES(MODE)                                                            \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_HA, 20, TRIGGER_BLOCK_HA); \
    VSF_FAMILY_INSTANCES(MODE, HA_TRAITS);                                                \
    VSF_FAMILY_ELEMENT_INSTANCES(MODE, HA_TRAITS);                                        \
    VSF_FAMILY_COMMON_INSTANCES(MODE, HA_TRAITS)
// Tells including sources not to instantiate these templates themselves. The definitions in
// ha_voice.cpp must come from the same macro, or the linker will miss symbols.
VSF_HA_INSTANCES(extern);

}  // namespace VSF
