#pragma once
// The XA voice type (voice type 6, text "PRIME_ARTIC"). Its oscillator (with preset waveforms of
// a product), pan and amplitude blocks, the composition, bank, element and common are the
// family's (types/ha/family.h) under the XA names; its own is the 8-byte trigger block with the
// controller, portamento, legato, wave-cycle and trigger switches, and the XA setup of the voice
// common ("xaSetup"), whose basic mode selects the one of four mode records that is written,
// with its 40-byte common record.

#include <cstdint>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"

namespace VSF {

// ---- Trigger (8 bytes) ------------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_XA : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG controllerSw1 = false;
    UVF_FLAG controllerSw2 = false;
    UVF_FLAG controllerSw3 = false;
    UVF_FLAG portamento = false;
    UVF_FLAG legatoUpper = false;
    UVF_FLAG legatoLower = false;
    UVF_FLAG waveCycle1 = false;
    UVF_FLAG waveCycle2 = false;
    UVF_FLAG waveCycle3 = false;
    UVF_FLAG waveCycle4 = false;
    UVF_FLAG chordTrigger = false;
    UVF_FLAG footSwTrigger = false;
    UVF_FLAG keyOffSound = false;
    UVF_MSEC keyOffSoundKeyOffTime = 0;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_XA";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_XA;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("controllerSw1", &R::controllerSw1),
            Field("controllerSw2", &R::controllerSw2), Field("controllerSw3", &R::controllerSw3),
            Field("portamento", &R::portamento), Field("legatoUpper", &R::legatoUpper),
            Field("legatoLower", &R::legatoLower), Field("waveCycle1", &R::waveCycle1),
            Field("waveCycle2", &R::waveCycle2), Field("waveCycle3", &R::waveCycle3),
            Field("waveCycle4", &R::waveCycle4), Field("chordTrigger", &R::chordTrigger),
            Field("footSwTrigger", &R::footSwTrigger), Field("keyOffSound", &R::keyOffSound),
            Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
            Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TRIGGER_BLOCK_XA final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_XA, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Common (40 bytes) ------------------------------------------------------------------------

// The four mode records of the XA setup; each stays in the setup whatever the basic mode, and
// the selected one is written.
struct UVF_XA_CONTROLLER : UVF_RECORD {
    UVF_SELECTION controller = 0;
    UVF_SELECTION noteCondition = 0;
    UVF_TABLE controllerSw1Table;
    UVF_TABLE controllerSw2Table;
    UVF_TABLE controllerSw3Table;

    static constexpr const char* uvfName = "controller";
    static constexpr auto Fields() {
        using R = UVF_XA_CONTROLLER;
        return std::make_tuple(Field("controller", &R::controller),
                               Field("noteCondition", &R::noteCondition),
                               Field("controllerSw1Table", &R::controllerSw1Table),
                               Field("controllerSw2Table", &R::controllerSw2Table),
                               Field("controllerSw3Table", &R::controllerSw3Table));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_XA_PORTAMENTO : UVF_RECORD {
    UVF_SELECTION modeType = 0;
    UVF_SELECTION monoType = 0;
    UVF_MIDI_VALUE noteInterval = 1;
    UVF_VELOCITY lessThanVel = 1;
    UVF_FLAG triggerAvailable = false;

    static constexpr const char* uvfName = "portamento";
    static constexpr auto Fields() {
        using R = UVF_XA_PORTAMENTO;
        return std::make_tuple(Field("modeType", &R::modeType), Field("monoType", &R::monoType),
                               Field("noteInterval", &R::noteInterval),
                               Field("lessThanVel", &R::lessThanVel),
                               Field("triggerAvailable", &R::triggerAvailable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_XA_LEGATO : UVF_RECORD {
    UVF_SELECTION modeType = 0;
    UVF_MSEC timeFrame = 100;
    UVF_SELECTION direction = 0;
    UVF_MIDI_VALUE noteInterval = 12;
    UVF_FLAG noteIntervalBelowAbove = false;
    UVF_VELOCITY velocity = 127;
    UVF_FLAG velocityBelowAbove = false;
    UVF_MSEC retriggerTime = 12700;
    UVF_MSEC holdTime = 12700;
    std::int32_t holdRate = 127;
    std::int32_t decayRate = 127;

    static constexpr const char* uvfName = "legato";
    static constexpr auto Fields() {
        using R = UVF_XA_LEGATO;
        return std::make_tuple(
            Field("modeType", &R::modeType), Field("timeFrame", &R::timeFrame),
            Field("direction", &R::direction), Field("noteInterval", &R::noteInterval),
            Field("noteIntervalBelowAbove", &R::noteIntervalBelowAbove),
            Field("velocity", &R::velocity), Field("velocityBelowAbove", &R::velocityBelowAbove),
            Field("retriggerTime", &R::retriggerTime), Field("holdTime", &R::holdTime),
            Field("holdRate", &R::holdRate), Field("decayRate", &R::decayRate));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_XA_WAVE_CYCLE : UVF_RECORD {
    UVF_SELECTION modeType = 0;
    std::int32_t maxNumber = 0;  // written to UVF; the binary record takes the trigger blocks'

    static constexpr const char* uvfName = "waveCycle";
    static constexpr auto Fields() {
        using R = UVF_XA_WAVE_CYCLE;
        return std::make_tuple(Field("modeType", &R::modeType), Field("maxNumber", &R::maxNumber));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// The basic mode (0 none, 1 controller, 2 portamento, 3 legato, 4 wave cycle), the four mode
// records, then key-off sound, chord trigger, pitch bend and foot-switch trigger settings:
// "xaSetup" in the voice common.
struct UVF_XA_SETUP : UVF_RECORD {
    UVF_SELECTION xaBasicMode = 0;
    UVF_XA_CONTROLLER controller;
    UVF_XA_PORTAMENTO portamento;
    UVF_XA_LEGATO legato;
    UVF_XA_WAVE_CYCLE waveCycle;
    UVF_SELECTION keyOffSoundModeType = 0;
    UVF_MIDI_VALUE keyOffSoundLessThanVel = 0;
    UVF_SELECTION chordTriggerModeType = 0;
    UVF_SELECTION pitchBendModeType = 0;
    UVF_SELECTION footSwTriggerModeType = 0;
    UVF_MIDI_VALUE footSwTriggerControllerNum = 0;
    UVF_NOTE footSwTriggerNoteKeyOnNote = 0;
    UVF_FLAG footSwTrigger2Enable = false;

    // The fields after the mode records.
    static constexpr auto TailFields() {
        using R = UVF_XA_SETUP;
        return std::make_tuple(Field("keyOffSoundModeType", &R::keyOffSoundModeType),
                               Field("keyOffSoundLessThanVel", &R::keyOffSoundLessThanVel),
                               Field("chordTriggerModeType", &R::chordTriggerModeType),
                               Field("pitchBendModeType", &R::pitchBendModeType),
                               Field("footSwTriggerModeType", &R::footSwTriggerModeType),
                               Field("footSwTriggerControllerNum", &R::footSwTriggerControllerNum),
                               Field("footSwTriggerNoteKeyOnNote", &R::footSwTriggerNoteKeyOnNote),
                               Field("footSwTrigger2Enable", &R::footSwTrigger2Enable));
    }
    bool compare(const UVF_RECORD& other) const override;
};

struct UVF_VOICE_COMMON_XA : EKB_COMMON_FIELDS {
    UVF_XA_SETUP setup;

    // The fields of every voice common, the four of the EKB commons, then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

// The largest wave cycle (4 when waveCycle4 is on, else 3, 2, 1 by the next flag on, else 0)
// of one trigger block, and over the trigger blocks the output elements of `common` play.
int WaveCycleMaxNumber(const UVF_TRIGGER_BLOCK_XA& trigger);
int WaveCycleMaxNumber(const VOICE_COMMON& common);

// ---- The type ---------------------------------------------------------------------------------

struct XA_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_XA";
    static constexpr const char* panName = "uvf:PAN_BLOCK_XA";
    static constexpr const char* lfoName = "uvf:LFO_BLOCK_XA";
    static constexpr const char* pitchName = "uvf:PITCH_BLOCK_XA";
    static constexpr const char* amplitudeName = "uvf:AMPLITUDE_BLOCK_XA";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_XA";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_XA";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_XA";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_XA";
    static constexpr bool hasInitialHoldTime = true;
    static constexpr bool hasPresetWaveform = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_XA;
    using TRIGGER = TRIGGER_BLOCK_XA;

    using COMMON_RECORD = UVF_VOICE_COMMON_XA;
    using ELEMENT = FAMILY_ELEMENT<XA_TRAITS>;
    static constexpr std::uint32_t commonByteSize = 40;
    static constexpr std::uint8_t voiceControlAlgorithm = 0x66;
    static constexpr const char* setupName = "xaSetup";
    // "xaBasicMode", only the mode record it selects, then the other fields. A basic mode
    // outside 0..4 writes no mode record and logs "xaBasicMode: Out of range. (0-4)" (level 2),
    // as reading it and making the binary record do.
    static void WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& root,
                           const UVF_XA_SETUP& setup);
    // Every mode record that is there, whatever the basic mode.
    static bool ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                          XML_STREAM_READER* reader, UVF_XA_SETUP& setup);
    // Bytes 12-39. A basic mode outside 0..4 writes its low byte in byte 12 and no mode bytes.
    static void FillCommonRecord(TYPE_COMMON::RECORD_BYTES<commonByteSize>& out,
                                 const UVF_VOICE_COMMON_XA& record, const VOICE_COMMON& common,
                                 const UVF_BINARY_SETTING& setting);
    // The controller tables for the image, in mode 1 only.
    static void AddSetupTables(const UVF_XA_SETUP& setup, TABLE_LIST& tables);
};

using UVF_OSCILLATOR_BLOCK_XA = FAMILY_OSCILLATOR_RECORD<XA_TRAITS>;
using UVF_PAN_BLOCK_XA = EKB_PAN_RECORD<XA_TRAITS>;
using UVF_AMPLITUDE_BLOCK_XA = EKB_AMPLITUDE_RECORD<XA_TRAITS>;
using UVF_LFO_BLOCK_XA = EKB_LFO_RECORD<XA_TRAITS>;
using UVF_PITCH_BLOCK_XA = EKB_PITCH_RECORD<XA_TRAITS>;
using UVF_FILTER_BLOCK_XA = EKB_FILTER_RECORD<XA_TRAITS>;
using UVF_VOICE_ELEMENT_XA = EKB_ELEMENT_RECORD<XA_TRAITS>;
using UVF_ELEMENT_BANK_XA = EKB_BANK_RECORD<XA_TRAITS>;

using OSCILLATOR_BLOCK_XA = FAMILY_OSCILLATOR<XA_TRAITS>;
using PAN_BLOCK_XA = FAMILY_PAN<XA_TRAITS>;
using LFO_BLOCK_XA = EKB_LFO<XA_TRAITS>;
using PITCH_BLOCK_XA = EKB_PITCH<XA_TRAITS>;
using AMPLITUDE_BLOCK_XA = EKB_AMPLITUDE<XA_TRAITS>;
using FILTER_BLOCK_XA = FAMILY_FILTER<XA_TRAITS>;
using BLOCK_COMPOSITION_XA = FAMILY_COMPOSITION<XA_TRAITS>;
using ELEMENT_BANK_XA = FAMILY_BANK<XA_TRAITS>;
using VOICE_ELEMENT_XA = FAMILY_ELEMENT<XA_TRAITS>;
using VOICE_COMMON_XA = FAMILY_COMMON<XA_TRAITS>;
using VSF_VOICE_XA = FAMILY_VOICE<XA_TRAITS, VOICE_COMMON_XA>;

// Makes the factory choose VSF_VOICE_XA for "uvf:VOICE_COMMON_XA" (any value of "editable").
void RegisterXaVoiceType();

#define VSF_XA_INSTANCES(MODE)                                                           \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_XA, 8, TRIGGER_BLOCK_XA); \
    VSF_FAMILY_INSTANCES(MODE, XA_TRAITS);                                               \
    VSF_FAMILY_ELEMENT_INSTANCES(MODE, XA_TRAITS);                                       \
    VSF_FAMILY_COMMON_INSTANCES(MODE, XA_TRAITS)
VSF_XA_INSTANCES(extern);

}  // namespace VSF
