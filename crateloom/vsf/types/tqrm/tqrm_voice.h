#pragma once
// The TQRM voice type (voice type 7). A TQRM element has no LFO: its LFO slot holds the
// placeholder block (no fields, no UVF text, no bytes). Its oscillator (with preset waveforms of a
// product) and filter are the XA ones under the TQRM names (types/ha/family.h); its trigger
// (12 bytes, two switch layouts by binary version), pan (4 bytes, no table), pitch (8 bytes) and
// amplitude (16 bytes, no envelope) blocks are its own, as is the bank with its setup
// ("tqrmBankSetup") and 36-byte record.
//
// The voice common reads and writes its setup ("tqrmSetup", tqrm_setup.h) and yields the
// 420-byte common record.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/ha/family.h"
#include "crateloom/vsf/types/tqrm/tqrm_setup.h"

namespace VSF {

// ---- The type's names -------------------------------------------------------------------------

struct TQRM_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_TQRM";
    static constexpr const char* filterName = "uvf:FILTER_BLOCK_TQRM";
    static constexpr const char* elementName = "uvf:VOICE_ELEMENT_TQRM";
    static constexpr const char* bankName = "uvf:ELEMENT_BANK_TQRM";
    static constexpr const char* commonName = "uvf:VOICE_COMMON_TQRM";
    static constexpr bool hasPresetWaveform = true;
    static constexpr bool strictSampleCombination = true;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_TQRM;
};

// ---- Trigger (12 bytes) -----------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_TQRM : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG tqPianoUpperLower = false;
    UVF_FLAG tqPianoExtra = false;
    UVF_FLAG tqMezzoPianoUpperLower = false;
    UVF_FLAG tqMezzoPianoExtra = false;
    UVF_FLAG tqMezzoForteUpperLower = false;
    UVF_FLAG tqMezzoForteExtra = false;
    UVF_FLAG tqForteUpperLower = false;
    UVF_FLAG tqForteExtra = false;
    UVF_FLAG tqBreathNoiseUpperLower = false;
    UVF_FLAG tqBreathNoiseExtra = false;
    UVF_FLAG legatoHead = false;
    UVF_FLAG alternateHead = false;
    UVF_FLAG firstKeyOnHead = false;
    UVF_FLAG keyOffSound = false;
    UVF_UINT8 subID = 0;
    UVF_MSEC keyOffSoundKeyOffTime = 0;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_TQRM";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_TQRM;
        return std::make_tuple(Field("keyOnDelayTime", &R::keyOnDelayTime),
                               Field("tqPianoUpperLower", &R::tqPianoUpperLower),
                               Field("tqPianoExtra", &R::tqPianoExtra),
                               Field("tqMezzoPianoUpperLower", &R::tqMezzoPianoUpperLower),
                               Field("tqMezzoPianoExtra", &R::tqMezzoPianoExtra),
                               Field("tqMezzoForteUpperLower", &R::tqMezzoForteUpperLower),
                               Field("tqMezzoForteExtra", &R::tqMezzoForteExtra),
                               Field("tqForteUpperLower", &R::tqForteUpperLower),
                               Field("tqForteExtra", &R::tqForteExtra),
                               Field("tqBreathNoiseUpperLower", &R::tqBreathNoiseUpperLower),
                               Field("tqBreathNoiseExtra", &R::tqBreathNoiseExtra),
                               Field("legatoHead", &R::legatoHead),
                               Field("alternateHead", &R::alternateHead),
                               Field("firstKeyOnHead", &R::firstKeyOnHead),
                               Field("subID", &R::subID), Field("keyOffSound", &R::keyOffSound),
                               Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
                               Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }

    // Whether a switch that only binary 1.2.5 and later can hold (mezzo piano, mezzo forte,
    // breath noise) is on. Asked for document format 1.13 only.
    bool HasModifiedAddedParameters(const UVF_VERSION& version) const;
};

class TRIGGER_BLOCK_TQRM final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_TQRM, 12>> {
public:
    // Bytes 8-9 in the layout of the setting's binary version: the added switches only from
    // 1.2.5 on.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // Before binary 1.2.5 only while no added switch is on.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
    // The older names "tqPianoUpper", "tqPianoLower", "tqForteUpper" and "tqForteLower" can
    // only turn their switch on; a later element wins.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
};

// ---- Pan (4 bytes: the position only) ---------------------------------------------------------

struct UVF_PAN_BLOCK_TQRM : UVF_PAN_BLOCK {
    UVF_PAN pan = 0.0;

    static constexpr const char* uvfTypeName = "uvf:PAN_BLOCK_TQRM";
    static constexpr auto Fields() {
        return std::make_tuple(Field("pan", &UVF_PAN_BLOCK_TQRM::pan));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// Its reader reports nothing: an unreadable "pan" passes its error on as it is.
class PAN_BLOCK_TQRM final : public DESCRIBED_BLOCK<PAN_DERIVED<UVF_PAN_BLOCK_TQRM, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Pitch (8 bytes) --------------------------------------------------------------------------

struct UVF_PITCH_BLOCK_TQRM : UVF_PITCH_BLOCK {
    UVF_CENT tuneFine = 0.0;
    UVF_SHIFT tuneCoarse = 0;
    UVF_TABLE tuningCurveTable;
    UVF_NOTE pitchScalingCenterNote = 60;
    UVF_SENS pitchScalingSens = 100;

    static constexpr const char* uvfTypeName = "uvf:PITCH_BLOCK_TQRM";
    static constexpr auto Fields() {
        using R = UVF_PITCH_BLOCK_TQRM;
        return std::make_tuple(Field("tuneFine", &R::tuneFine), Field("tuneCoarse", &R::tuneCoarse),
                               Field("tuningCurveTable", &R::tuningCurveTable),
                               Field("pitchScalingCenterNote", &R::pitchScalingCenterNote),
                               Field("pitchScalingSens", &R::pitchScalingSens));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class PITCH_BLOCK_TQRM final
    : public TYPE_COMMON::TYPE_BLOCK<PIT_DERIVED<UVF_PITCH_BLOCK_TQRM, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Amplitude (16 bytes: a volume and four tables) -------------------------------------------

struct UVF_AMPLITUDE_BLOCK_TQRM : UVF_AMPLITUDE_BLOCK {
    UVF_DB volume = 0.0;
    UVF_TABLE_SENS touchCurveTable;
    UVF_TABLE_SENS levelScalingTable;
    UVF_TABLE_SENS softPedalLevelScalingTable;
    UVF_TABLE_SENS softPedalVelToLevelTable;

    static constexpr const char* uvfTypeName = "uvf:AMPLITUDE_BLOCK_TQRM";
    static constexpr auto Fields() {
        using R = UVF_AMPLITUDE_BLOCK_TQRM;
        return std::make_tuple(Field("volume", &R::volume),
                               Field("touchCurveTable", &R::touchCurveTable),
                               Field("levelScalingTable", &R::levelScalingTable),
                               Field("softPedalLevelScalingTable", &R::softPedalLevelScalingTable),
                               Field("softPedalVelToLevelTable", &R::softPedalVelToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class AMPLITUDE_BLOCK_TQRM final
    : public TYPE_COMMON::TYPE_BLOCK<AMP_DERIVED<UVF_AMPLITUDE_BLOCK_TQRM, 16>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Composition ------------------------------------------------------------------------------

using UVF_OSCILLATOR_BLOCK_TQRM = FAMILY_OSCILLATOR_RECORD<TQRM_TRAITS>;
using UVF_FILTER_BLOCK_TQRM = EKB_FILTER_RECORD<TQRM_TRAITS>;
using UVF_LFO_BLOCK_TQRM = UVF_BLOCK_DUMMY<UVF_LFO_BLOCK>;
using OSCILLATOR_BLOCK_TQRM = FAMILY_OSCILLATOR<TQRM_TRAITS>;
using FILTER_BLOCK_TQRM = FAMILY_FILTER<TQRM_TRAITS>;
using LFO_BLOCK_TQRM = BLOCK_DUMMY<LFO_BLOCK>;

using BLOCK_COMPOSITION_TQRM_BASE =
    BLOCK_COMPOSITION_DERIVED<OSCILLATOR_BLOCK_TQRM, TRIGGER_BLOCK_TQRM, PAN_BLOCK_TQRM,
                              LFO_BLOCK_TQRM, PITCH_BLOCK_TQRM, AMPLITUDE_BLOCK_TQRM,
                              FILTER_BLOCK_TQRM>;

// An "lfoBlock" in a TQRM composition is skipped with its content and reported (level 2); the
// slot holds the placeholder.
class BLOCK_COMPOSITION_TQRM final : public BLOCK_COMPOSITION_TQRM_BASE {
public:
    using BLOCK_COMPOSITION_TQRM_BASE::BLOCK_COMPOSITION_TQRM_BASE;

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
};

// ---- Bank (36 bytes) --------------------------------------------------------------------------

// The bank setup ("tqrmBankSetup"): LFO amplitude and pitch slopes and offsets, head
// crossfade, the amplitude envelope's release in a plain, a BT and an NTL set, two BT sub IDs,
// two switches, the external pitch LFO's phase delay and depth rate, the external fade-in.
struct UVF_TQRM_BANK_SETUP : UVF_RECORD {
    UVF_SHIFT lfoTqAmplitudeSlope = 0;
    UVF_SHIFT lfoTqAmplitudeOffset = 0;
    UVF_SHIFT lfoTqPitchSlope = 0;
    UVF_SHIFT lfoTqPitchOffset = 0;
    UVF_MSEC headCrossfadeStartTime = 100;
    UVF_MSEC headCrossfadeTime = 100;
    UVF_NOTE headCrossfadeCenterNote = 60;
    UVF_MIDI_VALUE aeg1stReleaseRate = 127;
    UVF_MSEC aeg2ndReleaseTime = 0;
    UVF_MIDI_VALUE aeg2ndReleaseRate = 127;
    UVF_MSEC aeg3rdReleaseTime = 0;
    UVF_MIDI_VALUE aeg3rdReleaseRate = 127;
    std::int32_t lfoTqAmplitudeSens = 128;
    UVF_CENT lfoTqMaxPitchDepth = 100.0;
    UVF_MIDI_VALUE aeg1stReleaseRateBT = 127;
    UVF_MSEC aeg2ndReleaseTimeBT = 0;
    UVF_MIDI_VALUE aeg2ndReleaseRateBT = 127;
    UVF_MSEC aeg3rdReleaseTimeBT = 0;
    UVF_MIDI_VALUE aeg3rdReleaseRateBT = 127;
    UVF_UINT8 BTAegSubID1 = 255;
    UVF_UINT8 BTAegSubID2 = 255;
    UVF_MIDI_VALUE aeg1stReleaseRateNTL = 127;
    UVF_MSEC aeg2ndReleaseTimeNTL = 0;
    UVF_MIDI_VALUE aeg2ndReleaseRateNTL = 127;
    UVF_MSEC aeg3rdReleaseTimeNTL = 0;
    UVF_MIDI_VALUE aeg3rdReleaseRateNTL = 127;
    UVF_FLAG ignoreCrossfadeStartAtVibratoRestart = false;
    UVF_FLAG ignoreTailAtThisNote = false;
    UVF_PHASE lfoExtTqPitchPhaseDelay = 0;
    double lfoExtTqPitchDepthRate = 0.0;
    UVF_MSEC extFadeInStartTime = 0;
    UVF_MSEC extFadeInTime = 0;

    static constexpr const char* uvfName = "tqrmBankSetup";
    static constexpr auto Fields() {
        using R = UVF_TQRM_BANK_SETUP;
        return std::make_tuple(
            Field("lfoTqAmplitudeSlope", &R::lfoTqAmplitudeSlope),
            Field("lfoTqAmplitudeOffset", &R::lfoTqAmplitudeOffset),
            Field("lfoTqPitchSlope", &R::lfoTqPitchSlope),
            Field("lfoTqPitchOffset", &R::lfoTqPitchOffset),
            Field("headCrossfadeStartTime", &R::headCrossfadeStartTime),
            Field("headCrossfadeTime", &R::headCrossfadeTime),
            Field("headCrossfadeCenterNote", &R::headCrossfadeCenterNote),
            Field("aeg1stReleaseRate", &R::aeg1stReleaseRate),
            Field("aeg2ndReleaseTime", &R::aeg2ndReleaseTime),
            Field("aeg2ndReleaseRate", &R::aeg2ndReleaseRate),
            Field("aeg3rdReleaseTime", &R::aeg3rdReleaseTime),
            Field("aeg3rdReleaseRate", &R::aeg3rdReleaseRate),
            Field("lfoTqAmplitudeSens", &R::lfoTqAmplitudeSens),
            Field("lfoTqMaxPitchDepth", &R::lfoTqMaxPitchDepth),
            Field("aeg1stReleaseRateBT", &R::aeg1stReleaseRateBT),
            Field("aeg2ndReleaseTimeBT", &R::aeg2ndReleaseTimeBT),
            Field("aeg2ndReleaseRateBT", &R::aeg2ndReleaseRateBT),
            Field("aeg3rdReleaseTimeBT", &R::aeg3rdReleaseTimeBT),
            Field("aeg3rdReleaseRateBT", &R::aeg3rdReleaseRateBT),
            Field("BTAegSubID1", &R::BTAegSubID1), Field("BTAegSubID2", &R::BTAegSubID2),
            Field("aeg1stReleaseRateNTL", &R::aeg1stReleaseRateNTL),
            Field("aeg2ndReleaseTimeNTL", &R::aeg2ndReleaseTimeNTL),
            Field("aeg2ndReleaseRateNTL", &R::aeg2ndReleaseRateNTL),
            Field("aeg3rdReleaseTimeNTL", &R::aeg3rdReleaseTimeNTL),
            Field("aeg3rdReleaseRateNTL", &R::aeg3rdReleaseRateNTL),
            Field("ignoreCrossfadeStartAtVibratoRestart", &R::ignoreCrossfadeStartAtVibratoRestart),
            Field("ignoreTailAtThisNote", &R::ignoreTailAtThisNote),
            Field("lfoExtTqPitchPhaseDelay", &R::lfoExtTqPitchPhaseDelay),
            Field("lfoExtTqPitchDepthRate", &R::lfoExtTqPitchDepthRate),
            Field("extFadeInStartTime", &R::extFadeInStartTime),
            Field("extFadeInTime", &R::extFadeInTime));
    }
    // Two switches were once named for the opposite meaning.
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 3> oldNames{{
        {"lfoTqAmplitudeSense", "lfoTqAmplitudeSens"},
        {"vibratoCrossfadeDelayEnable", "ignoreCrossfadeStartAtVibratoRestart", true},
        {"tailEnable", "ignoreTailAtThisNote", true},
    }};
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_ELEMENT_BANK_TQRM : UVF_ELEMENT_BANK {
    UVF_TQRM_BANK_SETUP setup;

    static constexpr const char* uvfTypeName = TQRM_TRAITS::bankName;
    // The limits and bankEnable (not the number), then the setup.
    bool compare(const UVF_RECORD& other) const override;
};

using ELEMENT_BANK_TQRM_BASE =
    TYPE_COMMON::GUARDED_READER<BANK_DERIVED<UVF_ELEMENT_BANK_TQRM, BLOCK_COMPOSITION_TQRM, 36>,
                                MSGCODE::ELEMENT_BANK>;

// The bank with its setup, written before its composition. An absent or empty "number" is only
// reported ("number: Empty.", level 2).
class ELEMENT_BANK_TQRM final : public ELEMENT_BANK_TQRM_BASE {
public:
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    // The 36-byte record: limits, setup; every value clamped into its byte with a message.
    std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    void AddTypeElements(DOM_ELEMENT& root) override;
};

// ---- Element, common, voice -------------------------------------------------------------------

using UVF_VOICE_ELEMENT_TQRM = EKB_ELEMENT_RECORD<TQRM_TRAITS>;

class VOICE_ELEMENT_TQRM final
    : public TYPE_COMMON::GUARDED_READER<
          ELEMENT_DERIVED<UVF_VOICE_ELEMENT_TQRM, ELEMENT_BANK_TQRM, BLOCK_COMPOSITION_TQRM, 12>,
          MSGCODE::VOICE_ELEMENT> {};

// The fields of every voice common, the four of the EKB commons, then the TQRM setup.
struct UVF_VOICE_COMMON_TQRM : EKB_COMMON_FIELDS {
    UVF_TQRM_SETUP tqrmSetup;

    bool compare(const UVF_RECORD& other) const override;
};

using VOICE_COMMON_TQRM_BASE =
    TYPE_COMMON::GUARDED_READER<COMMON_DERIVED<UVF_VOICE_COMMON_TQRM, VOICE_ELEMENT_TQRM, 420>,
                                MSGCODE::VOICE_COMMON>;

// The common with its setup: "tqrmSetup" after the children of every EKB common, and the
// 420-byte record (the EKB head, then the setup; version-dependent bytes by binary version).
class VOICE_COMMON_TQRM final : public VOICE_COMMON_TQRM_BASE {
public:
    using VOICE_COMMON_TQRM_BASE::VOICE_COMMON_TQRM_BASE;

    static std::string GetUvfBlockName() { return TQRM_TRAITS::commonName; }
    std::unique_ptr<VOICE_COMMON> Clone() const override;

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const override;

    static constexpr std::uint32_t byteSize = 420;

    // Before binary 1.2.5 no parameter added in UVF 1.13 may be used; before 0.100.0 the switch
    // entry numbered 2 (wherever it is stored) may select nothing.
    bool IsConvertible(const UVF_BINARY_VERSION& target) const override;
    // The 420-byte record; entries are placed by their number, places without one get the
    // fixed unused entry.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return byteSize;
    }

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
    void AddTypeElements(DOM_ELEMENT& root) override;
};

using VSF_VOICE_TQRM = FAMILY_VOICE<TQRM_TRAITS, VOICE_COMMON_TQRM>;

// Makes the factory choose VSF_VOICE_TQRM for "uvf:VOICE_COMMON_TQRM" (any value of "editable").
void RegisterTqrmVoiceType();

// ---- Instances --------------------------------------------------------------------------------

#define VSF_TQRM_INSTANCES(MODE)                                                                 \
    MODE template struct FAMILY_OSCILLATOR_RECORD<TQRM_TRAITS>;                                  \
    MODE template struct EKB_FILTER_RECORD<TQRM_TRAITS>;                                         \
    MODE template struct EKB_ELEMENT_RECORD<TQRM_TRAITS>;                                        \
    VSF_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, UVF_OSCILLATOR_BLOCK_TQRM, 4,                    \
                        OSCILLATOR_BLOCK_TQRM);                                                  \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_TQRM, 12, TRIGGER_BLOCK_TQRM);    \
    MODE template class BLOCK_DERIVED<PAN_BLOCK, UVF_PAN_BLOCK_TQRM, 4>;                         \
    MODE template class DESCRIBED_BLOCK<BLOCK_DERIVED<PAN_BLOCK, UVF_PAN_BLOCK_TQRM, 4>>;        \
    MODE template class BLOCK_FACTORY_DERIVED<PAN_BLOCK_TQRM>;                                   \
    MODE template struct UVF_BLOCK_DUMMY<UVF_LFO_BLOCK>;                                         \
    MODE template class BLOCK_DERIVED<LFO_BLOCK, UVF_BLOCK_DUMMY<UVF_LFO_BLOCK>, 0>;             \
    MODE template class BLOCK_DUMMY<LFO_BLOCK>;                                                  \
    MODE template class BLOCK_FACTORY_DERIVED<BLOCK_DUMMY<LFO_BLOCK>>;                           \
    VSF_BLOCK_INSTANCES(MODE, PITCH_BLOCK, UVF_PITCH_BLOCK_TQRM, 8, PITCH_BLOCK_TQRM);           \
    VSF_BLOCK_INSTANCES(MODE, AMPLITUDE_BLOCK, UVF_AMPLITUDE_BLOCK_TQRM, 16,                     \
                        AMPLITUDE_BLOCK_TQRM);                                                   \
    VSF_BLOCK_INSTANCES(MODE, FILTER_BLOCK, UVF_FILTER_BLOCK_TQRM, 80, FILTER_BLOCK_TQRM);       \
    MODE template class FAMILY_OSCILLATOR<TQRM_TRAITS>;                                          \
    MODE template class FAMILY_FILTER<TQRM_TRAITS>;                                              \
    VSF_COMPOSITION_INSTANCES(MODE, OSCILLATOR_BLOCK_TQRM, TRIGGER_BLOCK_TQRM, PAN_BLOCK_TQRM,   \
                              LFO_BLOCK_TQRM, PITCH_BLOCK_TQRM, AMPLITUDE_BLOCK_TQRM,            \
                              FILTER_BLOCK_TQRM);                                                \
    MODE template class BLOCK_COMPOSITION_FACTORY_DERIVED<BLOCK_COMPOSITION_TQRM>;               \
    MODE template class BANK_DERIVED<UVF_ELEMENT_BANK_TQRM, BLOCK_COMPOSITION_TQRM, 36>;         \
    MODE template class TYPE_COMMON::GUARDED_READER<                                             \
        BANK_DERIVED<UVF_ELEMENT_BANK_TQRM, BLOCK_COMPOSITION_TQRM, 36>, MSGCODE::ELEMENT_BANK>; \
    MODE template class ELEMENT_DERIVED<UVF_VOICE_ELEMENT_TQRM, ELEMENT_BANK_TQRM,               \
                                        BLOCK_COMPOSITION_TQRM, 12>;                             \
    MODE template class TYPE_COMMON::GUARDED_READER<                                             \
        ELEMENT_DERIVED<UVF_VOICE_ELEMENT_TQRM, ELEMENT_BANK_TQRM, BLOCK_COMPOSITION_TQRM, 12>,  \
        MSGCODE::VOICE_ELEMENT>;                                                                 \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_TQRM>;                       \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_TQRM, VOICE_ELEMENT_TQRM, 420>;            \
    MODE template class TYPE_COMMON::GUARDED_READER<                                             \
        COMMON_DERIVED<UVF_VOICE_COMMON_TQRM, VOICE_ELEMENT_TQRM, 420>, MSGCODE::VOICE_COMMON>;    \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_TQRM>;                                    \
    MODE template class FAMILY_VOICE<TQRM_TRAITS, VOICE_COMMON_TQRM>
VSF_TQRM_INSTANCES(extern);

}  // namespace VSF
