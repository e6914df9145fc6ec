#pragma once
// The natural piano voice type (voice type 4, "NATURAL_PIANO"): a modelled acoustic piano. Its
// oscillator, pan, LFO, pitch, amplitude and filter blocks, its composition, bank and element
// are those of EKB normal under the natural piano's names (types/ekb_normal), as for the organ
// flute; its own are the trigger block (the switches of the piano's sounds and the key-off
// level table), the piano setup of the voice common and the 40-byte common record.

#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/common/type_support.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// ---- Trigger (8 bytes from binary 0.100.0, 4 before) ------------------------------------------

struct UVF_TRIGGER_BLOCK_NATURAL_PIANO : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_TABLE_SENS keyOffTimeToLevelTable;  // in the common record before binary 0.100.0
    UVF_FLAG mainSound = false;
    UVF_FLAG damperSound = false;  // before binary 1.2.0 only
    UVF_FLAG totalDamperSound = false;
    UVF_FLAG stringResonanceSound = false;
    UVF_FLAG pianoKeyOffSound = false;  // marks the trigger whose key-off table the common takes
    UVF_FLAG staccatoKeyOffSound = false;
    UVF_FLAG softPedalSound = false;  // binary 1.2.4 and later

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_NATURAL_PIANO";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_NATURAL_PIANO;
        return std::make_tuple(Field("keyOnDelayTime", &R::keyOnDelayTime),
                               Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable),
                               Field("mainSound", &R::mainSound),
                               Field("damperSound", &R::damperSound),
                               Field("totalDamperSound", &R::totalDamperSound),
                               Field("stringResonanceSound", &R::stringResonanceSound),
                               Field("pianoKeyOffSound", &R::pianoKeyOffSound),
                               Field("staccatoKeyOffSound", &R::staccatoKeyOffSound),
                               Field("softPedalSound", &R::softPedalSound));
    }
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{
        {{"stacatoKeyOffSound", "staccatoKeyOffSound"}}};

    // Whether the block uses, other than by default, a switch that UVF 1.9 deprecated
    // (`damperSound`) or that UVF 1.12 added (`softPedalSound`). Asked about another version,
    // each logs the mistake and answers false.
    bool HasModifiedDeprecatedParameters(const UVF_VERSION& version) const;
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;

    bool compare(const UVF_RECORD& other) const override;
};

class TRIGGER_BLOCK_NATURAL_PIANO final
    : public TYPE_COMMON::CHECKED_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_NATURAL_PIANO, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const override;
    // The key-off table from binary 0.100.0 on; before it the common record carries it.
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    using CHECKED_BLOCK::AddTablesTo;
    // Each binary version's sound byte holds its own set of switches.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
};

// ---- The levels shared with EKB normal --------------------------------------------------------

struct NATURAL_PIANO_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_NATURAL_PIANO";
    static constexpr const char* panName = "uvf:PAN_BLOCK_NATURAL_PIANO";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_NATURAL_PIANO";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_NATURAL_PIANO";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_NATURAL_PIANO";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_NATURAL_PIANO";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_NATURAL_PIANO";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_NATURAL_PIANO";
    static constexpr bool hasInitialHoldTime = true;
    using TRIGGER = TRIGGER_BLOCK_NATURAL_PIANO;
    using LFO = EKB_LFO<NATURAL_PIANO_TRAITS>;
};

using UVF_OSCILLATOR_BLOCK_NATURAL_PIANO = EKB_OSCILLATOR_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_PAN_BLOCK_NATURAL_PIANO = EKB_PAN_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_LFO_BLOCK_NATURAL_PIANO = EKB_LFO_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_PITCH_BLOCK_NATURAL_PIANO = EKB_PITCH_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_AMPLITUDE_BLOCK_NATURAL_PIANO = EKB_AMPLITUDE_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_FILTER_BLOCK_NATURAL_PIANO = EKB_FILTER_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_VOICE_ELEMENT_NATURAL_PIANO = EKB_ELEMENT_RECORD<NATURAL_PIANO_TRAITS>;
using UVF_ELEMENT_BANK_NATURAL_PIANO = EKB_BANK_RECORD<NATURAL_PIANO_TRAITS>;

using OSCILLATOR_BLOCK_NATURAL_PIANO = EKB_OSCILLATOR<NATURAL_PIANO_TRAITS>;
using PAN_BLOCK_NATURAL_PIANO = EKB_PAN<NATURAL_PIANO_TRAITS>;
using LFO_BLOCK_NATURAL_PIANO = EKB_LFO<NATURAL_PIANO_TRAITS>;
using PITCH_BLOCK_NATURAL_PIANO = EKB_PITCH<NATURAL_PIANO_TRAITS>;
using AMPLITUDE_BLOCK_NATURAL_PIANO = EKB_AMPLITUDE<NATURAL_PIANO_TRAITS>;
using FILTER_BLOCK_NATURAL_PIANO = EKB_FILTER<NATURAL_PIANO_TRAITS>;
using BLOCK_COMPOSITION_NATURAL_PIANO = EKB_COMPOSITION<NATURAL_PIANO_TRAITS>;
using ELEMENT_BANK_NATURAL_PIANO = EKB_BANK<NATURAL_PIANO_TRAITS>;
using VOICE_ELEMENT_NATURAL_PIANO = EKB_ELEMENT<NATURAL_PIANO_TRAITS>;

// ---- Common -----------------------------------------------------------------------------------

// The piano model's tables and switches: string resonance, damper, felt, key assignment,
// direct tuning, staccato release and the added sounds; the element "naturalPianoSetup" of
// the voice common.
struct UVF_NATURAL_PIANO_SETUP : UVF_RECORD {
    UVF_TABLE stringResonanceNoteDifferenceTable;
    UVF_TABLE stringResonanceNoteDifferenceToVelocityTable;
    UVF_TABLE stringResonanceVelocityToOffsetVelocityTable;
    UVF_TABLE stringResonanceNoteToOffsetVelocityTable;
    UVF_TABLE damperReverbPedalToLevelTable;  // deprecated by UVF 1.9, as the next two
    UVF_TABLE damperReverbTimeToLevelTable;
    // Read from documents before 1.4, whose update copies it into the key-off triggers; kept,
    // compared and copied, never written.
    UVF_TABLE keyOnTimeToKeyOffLevelTable;
    UVF_TABLE feltPositionToKeyOffLevelTable;
    UVF_TABLE assignerVelocityAdjustTable;
    UVF_TABLE assignerNoteAdjustTable;
    UVF_DB damperSoundOffLevel = 0.0;  // deprecated by UVF 1.9, as the two rates
    std::int32_t damperSoundOnRate = 2;
    std::int32_t damperSoundOffRate = 2;
    UVF_MSEC staccatoKeyOffSoundMaxKeyOnTime = 0;
    std::int32_t releaseRateOffsetForStaccato = 1;  // added by UVF 1.12, as the next one
    std::int32_t velocitySensitivityOfReleaseRateForStaccato = 3;
    UVF_FLAG smoothRelease = true;
    UVF_TABLE directTuningTable;
    UVF_FLAG vqmOn = false;
    UVF_FLAG myaSoundOn = false;            // added by UVF 1.7
    UVF_DB myaSoundVolumeAdjustment = 0.0;  // added by UVF 1.9, as the next three
    UVF_SHIFT myaSoundAttackRateAdjustment = 0;
    UVF_SENS myaSoundTimeToLevelSensitivity = 100;
    UVF_FLAG keyOffSoundByDamperOff = false;
    UVF_FLAG useRepeatedSameNotesEq = false;  // added by UVF 1.12, as the next two
    UVF_FLAG useElementForSoftPedalSound = false;
    UVF_FLAG usePerNoteEqTable = false;

    static constexpr const char* uvfName = "naturalPianoSetup";
    // The children written, in order.
    static constexpr auto Fields() {
        using R = UVF_NATURAL_PIANO_SETUP;
        return std::make_tuple(
            Field("stringResonanceNoteDifferenceTable", &R::stringResonanceNoteDifferenceTable),
            Field("stringResonanceNoteDifferenceToVelocityTable",
                  &R::stringResonanceNoteDifferenceToVelocityTable),
            Field("stringResonanceVelocityToOffsetVelocityTable",
                  &R::stringResonanceVelocityToOffsetVelocityTable),
            Field("stringResonanceNoteToOffsetVelocityTable",
                  &R::stringResonanceNoteToOffsetVelocityTable),
            Field("damperReverbPedalToLevelTable", &R::damperReverbPedalToLevelTable),
            Field("damperReverbTimeToLevelTable", &R::damperReverbTimeToLevelTable),
            Field("feltPositionToKeyOffLevelTable", &R::feltPositionToKeyOffLevelTable),
            Field("assignerVelocityAdjustTable", &R::assignerVelocityAdjustTable),
            Field("assignerNoteAdjustTable", &R::assignerNoteAdjustTable),
            Field("damperSoundOffLevel", &R::damperSoundOffLevel),
            Field("damperSoundOnRate", &R::damperSoundOnRate),
            Field("damperSoundOffRate", &R::damperSoundOffRate),
            Field("staccatoKeyOffSoundMaxKeyOnTime", &R::staccatoKeyOffSoundMaxKeyOnTime),
            Field("releaseRateOffsetForStaccato", &R::releaseRateOffsetForStaccato),
            Field("velocitySensitivityOfReleaseRateForStaccato",
                  &R::velocitySensitivityOfReleaseRateForStaccato),
            Field("smoothRelease", &R::smoothRelease),
            Field("directTuningTable", &R::directTuningTable), Field("vqmOn", &R::vqmOn),
            Field("myaSoundOn", &R::myaSoundOn),
            Field("myaSoundVolumeAdjustment", &R::myaSoundVolumeAdjustment),
            Field("myaSoundAttackRateAdjustment", &R::myaSoundAttackRateAdjustment),
            Field("myaSoundTimeToLevelSensitivity", &R::myaSoundTimeToLevelSensitivity),
            Field("keyOffSoundByDamperOff", &R::keyOffSoundByDamperOff),
            Field("useRepeatedSameNotesEq", &R::useRepeatedSameNotesEq),
            Field("useElementForSoftPedalSound", &R::useElementForSoftPedalSound),
            Field("usePerNoteEqTable", &R::usePerNoteEqTable));
    }
    static constexpr auto ReadOnlyFields() {
        return std::make_tuple(Field("keyOnTimeToKeyOffLevelTable",
                                     &UVF_NATURAL_PIANO_SETUP::keyOnTimeToKeyOffLevelTable));
    }
    // "harpsichord" said the opposite of smoothRelease.
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 2> oldNames{
        {{"stacatoKeyOffSoundMaxKeyOnTime", "staccatoKeyOffSoundMaxKeyOnTime"},
         {"harpsichord", "smoothRelease", true}}};

    // Whether the setup uses, other than by default, a parameter that UVF 1.9 deprecated; and
    // one that UVF 1.7, 1.9 or 1.12 added. Asked about another version, each logs the mistake
    // and answers false.
    bool HasModifiedDeprecatedParameters(const UVF_VERSION& version) const;
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;

    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_VOICE_COMMON_NATURAL_PIANO : EKB_COMMON_FIELDS {
    UVF_NATURAL_PIANO_SETUP naturalPianoSetup;

    // The base fields, the four of EKB_COMMON_FIELDS, then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

class VOICE_COMMON_NATURAL_PIANO final
    : public TYPE_COMMON::GUARDED_READER<
          COMMON_DERIVED<UVF_VOICE_COMMON_NATURAL_PIANO, VOICE_ELEMENT_NATURAL_PIANO, 40>,
          MSGCODE::VOICE_COMMON> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        COMMON_DERIVED<UVF_VOICE_COMMON_NATURAL_PIANO, VOICE_ELEMENT_NATURAL_PIANO, 40>,
        MSGCODE::VOICE_COMMON>;

public:
    using BASE::BASE;

    static constexpr const char* keyOffTableNotFoundMessage = "KeyOffTimeToLevelTable not found";

    static const std::string& GetUvfBlockName();
    std::unique_ptr<VOICE_COMMON> Clone() const override;

    // The trigger record of a bank: "Not exist." and 4097 without one, "Bad cast." and 4099
    // for another type's.
    const UVF_TRIGGER_BLOCK_NATURAL_PIANO& BankTrgBlock(int element, int bank) const {
        return BASE::BankTrgBlock<UVF_TRIGGER_BLOCK_NATURAL_PIANO>(element, bank);
    }

    // Refuses the setup's parameters that the version's record cannot hold (by the UVF
    // version that deprecated or added them) and, before binary 0.100.0, key-off triggers
    // with different tables (the common record holds one); then the checks of every common.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
    // The 40-byte record; more than 255 output elements before binary 1.1.0: the count
    // message, thrown before anything is written.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return commonRecordByteSize;
    }
    // In the order that numbers them: the velocity table, the string resonance tables, before
    // binary 1.2.0 the damper and felt tables, before 0.100.0 the triggers' key-off table,
    // then the assigner and direct tuning tables.
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    using BASE::AddTablesTo;

    // The key-off table of the first trigger that plays the key-off sound (a bank's inside
    // the element's note range when the element's trigger lies in its banks); a default table
    // with a notice when there is none.
    const UVF_TABLE_SENS& GetKeyOffTimeToLevelTable() const;

    // "naturalPianoSetup" is read child by child, each under its own guard.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
    // The common's own children, then "naturalPianoSetup".
    void AddTypeElements(DOM_ELEMENT& root) override;
};

// ---- Voice ------------------------------------------------------------------------------------

class VSF_VOICE_NATURAL_PIANO final : public VSF_VOICE_DERIVED<VOICE_COMMON_NATURAL_PIANO> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    std::unique_ptr<VSF_VOICE> Clone() const override;
    UVF_VOICE_TYPE VoiceType() const override { return VOICE_TYPE_NATURAL_PIANO; }
};

// Makes the factory choose VSF_VOICE_NATURAL_PIANO for "uvf:VOICE_COMMON_NATURAL_PIANO" (any
// value of "editable"), and registers the format updates of the type: the key-off table moves
// into the key-off triggers (documents before 1.4), the insertion volumes change sign (before
// 1.7).
void RegisterNaturalPianoVoiceType();

// The type's class instances (voice/instances.h), defined in natural_piano.cpp.
#define VSF_NATURAL_PIANO_INSTANCES(MODE)                                                \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_NATURAL_PIANO, 8, \
                                TRIGGER_BLOCK_NATURAL_PIANO);                            \
    VSF_EKB_LFO_INSTANCES(MODE, NATURAL_PIANO_TRAITS);                                   \
    VSF_EKB_LEVEL_INSTANCES(MODE, NATURAL_PIANO_TRAITS);                                 \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_NATURAL_PIANO,                   \
                                       VOICE_ELEMENT_NATURAL_PIANO, 40>;                 \
    MODE template class TYPE_COMMON::GUARDED_READER<                                     \
        COMMON_DERIVED<UVF_VOICE_COMMON_NATURAL_PIANO, VOICE_ELEMENT_NATURAL_PIANO, 40>, \
        MSGCODE::VOICE_COMMON>;                                                          \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_NATURAL_PIANO>
VSF_NATURAL_PIANO_INSTANCES(extern);

}  // namespace VSF
