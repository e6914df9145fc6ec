#pragma once
// The TQRM setup ("tqrmSetup") of the voice common: basic parameters, articulation sub-IDs by
// note distance, dynamics, LFO and pitch patterns, element selection, special parameters,
// release extension and hold times. Each record lists its fields once (Fields(): UVF name and
// member, in record order); a record whose UVF order differs also lists WriteOrder(). The
// 24-field note-distance groups are arrays named by NoteDistanceNames.
//
// Switch selections, automatic selections and release extensions are indexed entries: `number`
// is the file's "number" attribute, -1 when the file did not provide the entry. The binary
// record places an entry by its number, not by its position; equality ignores the number.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "crateloom/vsf/serializer.h"
#include "crateloom/vsf/voice/described.h"
#include "crateloom/vsf/voice/uvf_record.h"

namespace VSF {

// "Plus12" ... "Plus1", "Minus1" ... "Minus12": the suffixes of a 24-field note-distance group
// in record order.
const std::array<std::string, 24>& NoteDistanceSuffixes();

struct UVF_TQRM_BASIC : UVF_RECORD {
    UVF_MSEC alternateJudgeTime = 0;
    UVF_MSEC polyDetectionTime = 0;
    UVF_FLAG noDynamics = false;
    UVF_FLAG noTQ = false;
    UVF_FLAG noArtic = false;
    UVF_SELECTION amLfoWaveType = 0;
    UVF_SELECTION pmLfoWaveType = 0;
    UVF_FLAG useDynamicsForLegato = false;     // from UVF 1.13
    UVF_FLAG useMezzoForteTqElement = false;   // from UVF 1.13
    UVF_FLAG useMezzoPianoTqElement = false;   // from UVF 1.13
    UVF_FLAG useBreathNoiseTqElement = false;  // from UVF 1.13

    static constexpr const char* uvfName = "basicParameter";
    static constexpr auto Fields() {
        using R = UVF_TQRM_BASIC;
        return std::make_tuple(
            Field("alternateJudgeTime", &R::alternateJudgeTime),
            Field("polyDetectionTime", &R::polyDetectionTime), Field("noDynamics", &R::noDynamics),
            Field("noTQ", &R::noTQ), Field("noArtic", &R::noArtic),
            Field("amLfoWaveType", &R::amLfoWaveType), Field("pmLfoWaveType", &R::pmLfoWaveType),
            Field("useDynamicsForLegato", &R::useDynamicsForLegato),
            Field("useMezzoForteTqElement", &R::useMezzoForteTqElement),
            Field("useMezzoPianoTqElement", &R::useMezzoPianoTqElement),
            Field("useBreathNoiseTqElement", &R::useBreathNoiseTqElement));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
    // Whether a parameter added in UVF 1.13 is used; defined for that version only (else false,
    // logged).
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;
};

// Articulation sub-IDs by the distance in semitones between consecutive notes.
struct UVF_TQRM_NOTE_DIFF : UVF_RECORD {
    std::array<UVF_UINT8, 24> legatoHead{};      // "legatoHead<suffix>SubID"
    std::array<UVF_UINT8, 24> legatoHeadLong{};  // "legatoHeadLong<suffix>SubID"
    UVF_MSEC legatoHeadLongThreshold = 0;
    std::array<UVF_UINT8, 17> alternateHead{};   // "alternateHeadPlus8SubID" ... "Minus8"

    static constexpr const char* uvfName = "noteDifference";
    // The 17 names of `alternateHead`, in record order.
    static const std::array<std::string, 17>& AlternateHeadNames();
    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_ARTIC_DYNAMIC_PRM : UVF_RECORD {
    UVF_TABLE dynVelocityInitTable;
    UVF_TABLE dynVelocityTargetTable;
    UVF_TABLE dynAfterTouchTargetTable;
    UVF_TABLE dynMwTable;
    UVF_TABLE dynDecayRateTable;
    std::int32_t dynAfterTouchRate = 0;
    UVF_MSEC dynDelayTime = 0;
    UVF_FLAG expressionDisable = false;
    UVF_FLAG legatoRetrigger = false;
    UVF_FLAG patternLinkDelay = false;
    UVF_SELECTION dynPatternModeSelect = 0;
    std::array<UVF_CNTN_DATA, 8> dynPattern;     // "dynPatternA" ... "H"
    std::array<std::int32_t, 8> dynPatternPrm{};  // "dynPatternPrmA" ... "H"
    std::int32_t xfadeDynValueMax = 0;
    std::int32_t xfadeDynValueMin = 0;
    std::int32_t xfadeDynValueMezzoForteThreshold = 0;      // from UVF 1.13
    std::int32_t xfadeDynValueMezzoPianoThreshold = 0;      // from UVF 1.13
    std::int32_t xfadeDynValueBreathNoiseThreshold = 0;     // from UVF 1.13
    std::int32_t xfadeDynValueBreathNoiseTopThreshold = 0;  // from UVF 1.13
    UVF_TABLE dynToVolumeTable;

    static constexpr const char* uvfName = "articDynamicParameter";
    bool compare(const UVF_RECORD& other) const override;
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;
};

struct UVF_ARTIC_LFO_PRM : UVF_RECORD {
    std::array<UVF_CNTN_DATA, 8> lfoBasicPattern;     // "lfoBasicPatternA" ... "H"
    std::array<std::int32_t, 8> lfoBasicPatternPrm{};  // "lfoBasicPatternPrmA" ... "H"
    UVF_SELECTION lfoBasicPatternModeSelect = 0;
    UVF_SELECTION lfoSpecialPatternModeSelect = 0;
    std::array<UVF_CNTN_DATA, 4> lfoSpecialPattern;     // "lfoSpecialPatternA" ... "D"
    std::array<std::int32_t, 4> lfoSpecialPatternPrm{};  // "lfoSpecialPatternPrmA" ... "D"
    std::int32_t catEffectSens = 0;
    UVF_MSEC lfoKeyOnDelayTime = 0;
    UVF_TABLE lfoControllerDepthSensTable;
    UVF_TABLE lfoControllerSpeedSensTable;
    UVF_FLAG initPhase = false;
    UVF_MIDI_VALUE mwInitValue = 0;

    static constexpr const char* uvfName = "articLfoParameter";
    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_ARTIC_PIT_PRM : UVF_RECORD {
    std::array<UVF_CNTN_DATA, 8> pitchPattern;     // "pitchPatternA" ... "H"
    std::array<std::int32_t, 8> pitchPatternPrm{};  // "pitchPatternPrmA" ... "H"
    UVF_SELECTION pitchPatternModeSelect = 0;
    UVF_FLAG pitchLegatoRetrigger = false;
    UVF_TABLE dynToPitchTable;
    std::int32_t dynToPitchPrmA = 0;
    std::int32_t dynToPitchPrmB = 0;

    static constexpr const char* uvfName = "articPitchParameter";
    bool compare(const UVF_RECORD& other) const override;
};

// ---- Indexed entries --------------------------------------------------------------------------

struct UVF_SW_ELEMENT_SELECT : UVF_RECORD {
    int number = 0;
    UVF_UINT8 firstKeyOnRsvSubID = 0;
    UVF_UINT8 legatoKeyOnRsvSubID = 0;
    UVF_UINT8 keyOffRsvSubID = 0;
    UVF_NOTE noteTrigger = 0;

    static constexpr const char* uvfName = "swSel";
    static constexpr auto Fields() {
        using R = UVF_SW_ELEMENT_SELECT;
        return std::make_tuple(Field("firstKeyOnRsvSubID", &R::firstKeyOnRsvSubID),
                               Field("legatoKeyOnRsvSubID", &R::legatoKeyOnRsvSubID),
                               Field("keyOffRsvSubID", &R::keyOffRsvSubID),
                               Field("noteTrigger", &R::noteTrigger));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_AUTO_ELEMENT_SELECT : UVF_RECORD {
    int number = 0;
    UVF_SELECTION type = 0;
    UVF_UINT8 subID = 0;
    UVF_MSEC minTime = 0;
    UVF_MSEC maxTime = 0;
    UVF_SHIFT lastNoteDiffLo = 0;
    UVF_SHIFT lastNoteDiffHi = 0;
    UVF_FLAG velocityBelowAbove = true;
    UVF_VELOCITY velocity = 1;

    static constexpr const char* uvfName = "autoSel";
    static constexpr auto Fields() {
        using R = UVF_AUTO_ELEMENT_SELECT;
        return std::make_tuple(Field("type", &R::type), Field("subID", &R::subID),
                               Field("minTime", &R::minTime), Field("maxTime", &R::maxTime),
                               Field("lastNoteDiffLo", &R::lastNoteDiffLo),
                               Field("lastNoteDiffHi", &R::lastNoteDiffHi),
                               Field("velocityBelowAbove", &R::velocityBelowAbove),
                               Field("velocity", &R::velocity));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_EXT_RELEASE_EXTEND : UVF_RECORD {
    int number = 0;
    UVF_UINT8 subID = 0;
    UVF_MIDI_VALUE maxDynamics = 0;
    UVF_MIDI_VALUE minDynamics = 0;
    UVF_MSEC extendTime = 0;

    static constexpr const char* uvfName = "extReleaseExtend";
    // In UVF order.
    static constexpr auto Fields() {
        using R = UVF_EXT_RELEASE_EXTEND;
        return std::make_tuple(Field("maxDynamics", &R::maxDynamics),
                               Field("minDynamics", &R::minDynamics), Field("subID", &R::subID),
                               Field("extendTime", &R::extendTime));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_ARTIC_ELM_SELECT : UVF_RECORD {
    std::array<UVF_SW_ELEMENT_SELECT, 3> swSel;
    std::array<UVF_AUTO_ELEMENT_SELECT, 8> autoSel;

    static constexpr const char* uvfName = "articElementSelect";
    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_SPECIAL_PRM : UVF_RECORD {
    UVF_CENT manualVibratoPitchRange = 0.0;
    UVF_SHIFT stringsNoteDifference = 0;
    UVF_PERCENT bendRatioUpper = 100.0;
    UVF_PERCENT bendRatioLower = 100.0;
    UVF_SHIFT lfoExtTqPitchOffset = 0;
    UVF_TABLE upperDepthToVolumeTable;
    UVF_TABLE lowerDepthToVolumeTable;
    UVF_TABLE extDepthToVolumeTable;
    UVF_TABLE noteSourceTable;
    UVF_TABLE noteOffsetTable;

    static constexpr const char* uvfName = "specialParameter";
    static constexpr const char* oldUvfName = "specialPamameter";
    // In UVF order.
    static constexpr auto Fields() {
        using R = UVF_SPECIAL_PRM;
        return std::make_tuple(
            Field("manualVibratoPitchRange", &R::manualVibratoPitchRange),
            Field("upperDepthToVolumeTable", &R::upperDepthToVolumeTable),
            Field("noteOffsetTable", &R::noteOffsetTable),
            Field("noteSourceTable", &R::noteSourceTable),
            Field("extDepthToVolumeTable", &R::extDepthToVolumeTable),
            Field("lowerDepthToVolumeTable", &R::lowerDepthToVolumeTable),
            Field("lfoExtTqPitchOffset", &R::lfoExtTqPitchOffset),
            Field("stringsNoteDifference", &R::stringsNoteDifference),
            Field("bendRatioUpper", &R::bendRatioUpper),
            Field("bendRatioLower", &R::bendRatioLower));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
    // True when a bend ratio is not 100 % (within 1e-6); defined for UVF 1.13 only.
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;
};

// The 96 hold times: four groups of 24 by note distance.
struct UVF_NJ_HOLD : UVF_RECORD {
    // "nrmLgtPegHoldTime", "nrmLgtPeg1stTime", "longLgtPegHoldTime", "longLgtPeg1stTime"
    static const std::array<const char*, 4>& GroupNames();
    std::array<std::array<UVF_MSEC, 24>, 4> groups{};

    static constexpr const char* uvfName = "njHold";
    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_TQRM_SETUP : UVF_RECORD {
    UVF_SELECTION tqrmType = 0;
    UVF_TQRM_BASIC basicParameter;
    UVF_TQRM_NOTE_DIFF noteDifference;
    UVF_ARTIC_DYNAMIC_PRM articDynamicParameter;
    UVF_ARTIC_LFO_PRM articLfoParameter;
    UVF_ARTIC_PIT_PRM articPitchParameter;
    UVF_ARTIC_ELM_SELECT articElementSelect;
    UVF_SPECIAL_PRM specialParameter;
    std::array<UVF_EXT_RELEASE_EXTEND, 4> extReleaseExtend;
    UVF_NJ_HOLD njHold;

    static constexpr const char* uvfName = "tqrmSetup";
    bool compare(const UVF_RECORD& other) const override;
};

namespace TQRM {

// Appends "tqrmSetup" to `parent`. Indexed entries are written with their own number; entries
// the file did not provide (-1) are not written, so that a reload marks them unused again.
void WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& parent,
                const UVF_TQRM_SETUP& setup);
// Reads the "tqrmSetup" element the reader stands on; false when the read must stop.
bool ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
               XML_STREAM_READER* reader, UVF_TQRM_SETUP& setup);
// The setup's tables and continuous data for the binary image, in image order.
void AddSetupTables(const UVF_TQRM_SETUP& setup, TABLE_LIST& tables);
void AddSetupContinuousData(const UVF_TQRM_SETUP& setup, CNTN_DATA_LIST& data);

}  // namespace TQRM

}  // namespace VSF
