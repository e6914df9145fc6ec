#pragma once
// The parameter blocks of a drum kit voice: oscillator, trigger, pan, LFO, pitch, amplitude and
// filter. Each record lists its fields once (Fields(), in UVF order); each block adds its
// binary layout and the reading rules that differ from the plain field list.

#include <string>
#include <tuple>

#include "crateloom/vsf/types/drum_kit/type_support.h"
#include "crateloom/vsf/voice/parameter_blocks.h"

namespace VSF {

// ---- Oscillator (4 bytes) ---------------------------------------------------------------------

struct UVF_OSCILLATOR_BLOCK_DRUM_KIT : UVF_OSCILLATOR_BLOCK {
    std::string waveformFilePath;
    std::int32_t waveformNum = -1;              // assigned by the ROM generator
    UVF_TEXT_AND_NUMBER presetWaveformProduct;  // written last, and only when given
    UVF_FLAG releaseOnlyAEG = false;

    static constexpr const char* uvfTypeName = "uvf:OSCILLATOR_BLOCK_DRUM_KIT";
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{
        {{"waveformFile", "waveformFilePath"}}};
    static constexpr auto Fields() {
        using R = UVF_OSCILLATOR_BLOCK_DRUM_KIT;
        return std::make_tuple(Field("waveformFilePath", &R::waveformFilePath),
                               Field("waveformNum", &R::waveformNum),
                               Field("releaseOnlyAEG", &R::releaseOnlyAEG),
                               Field("presetWaveformProduct", &R::presetWaveformProduct));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class OSCILLATOR_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<OSC_DERIVED<UVF_OSCILLATOR_BLOCK_DRUM_KIT, 4>> {
public:
    static constexpr const char* unknownProductMessage = "presetWaveformProduct: Unknown product.";

    // The record for a target whose preset waveforms are those of `product` (the model name;
    // an empty one matches any product). The two-argument form takes the setting's model.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                          const std::string& product);
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return MakeBin(stream, setting, setting.modelName);
    }
    // 0 a user waveform, 1 a preset waveform of `product` (an empty product matches any),
    // 2 a preset waveform of another product.
    int GetWaveformType(const std::string& product) const override;
    int GetPresetWaveformNum(const std::string& product) const override;
};

// ---- Trigger (8 bytes before binary 1.1.0, 12 from it) ----------------------------------------

struct UVF_TRIGGER_BLOCK_DRUM_KIT : UVF_TRIGGER_BLOCK {
    UVF_MSEC keyOnDelayTime = 0;
    UVF_FLAG waveCycle1 = false;
    UVF_FLAG waveCycle2 = false;
    UVF_FLAG waveCycle3 = false;
    UVF_FLAG waveCycle4 = false;
    UVF_TABLE elementVolumeControlTable;
    UVF_FLAG keyOffSound = false;
    UVF_MSEC keyOffSoundKeyOffTime = 0;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    // 4, 3, 2 or 1 by the highest wave-cycle flag that is on; 0 for none.
    int WaveCycleCount() const;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_DRUM_KIT";
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("waveCycle1", &R::waveCycle1),
            Field("waveCycle2", &R::waveCycle2), Field("waveCycle3", &R::waveCycle3),
            Field("waveCycle4", &R::waveCycle4),
            Field("elementVolumeControlTable", &R::elementVolumeControlTable),
            Field("keyOffSound", &R::keyOffSound),
            Field("keyOffSoundKeyOffTime", &R::keyOffSoundKeyOffTime),
            Field("keyOffTimeToLevelTable", &R::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TRIGGER_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_DRUM_KIT, 12>> {
public:
    static constexpr const char* keyOffSoundMessage =
        "VSF::TRIGGER_BLOCK_DRUM_KIT::keyOffSound is not supported.";

    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const override;
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
};

// ---- Pan (4 bytes) ----------------------------------------------------------------------------

struct UVF_PAN_BLOCK_DRUM_KIT : UVF_PAN_BLOCK {
    UVF_PAN pan = 0.0;

    static constexpr const char* uvfTypeName = "uvf:PAN_BLOCK_DRUM_KIT";
    static constexpr auto Fields() {
        return std::make_tuple(Field("pan", &UVF_PAN_BLOCK_DRUM_KIT::pan));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class PAN_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<PAN_DERIVED<UVF_PAN_BLOCK_DRUM_KIT, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- LFO (28 bytes) ---------------------------------------------------------------------------

struct UVF_LFO_BLOCK_DRUM_KIT : UVF_LFO_BLOCK {
    UVF_HZ frequency = 0.0;
    UVF_FLAG keyOnSync = true;
    UVF_MSEC delayTime = 0;
    UVF_MSEC fadeInTime = 0;
    UVF_LFO_WAVE_TYPE pmWaveType = LFO_WAVE_TRI;
    UVF_CENT pmDepth = 0.0;
    UVF_PHASE pmInitialPhase = 0;
    UVF_FLAG pmInvert = false;
    UVF_FLAG pmEGEnable = true;
    UVF_CNTN_DATA pmSampleWave;
    UVF_LFO_WAVE_TYPE amWaveType = LFO_WAVE_TRI;
    UVF_DB amDepth = 0.0;
    UVF_PHASE amInitialPhase = 0;
    UVF_FLAG amInvert = false;
    UVF_FLAG amEGEnable = true;
    UVF_CNTN_DATA amSampleWave;
    UVF_LFO_WAVE_TYPE fmWaveType = LFO_WAVE_TRI;
    UVF_CENT fmDepth = 0.0;
    UVF_PHASE fmInitialPhase = 0;
    UVF_FLAG fmInvert = false;
    UVF_FLAG fmEGEnable = true;
    UVF_CNTN_DATA fmSampleWave;

    // Documents of version 1.1 and older wrote the AM depth as a positive attenuation.
    void AfterRead(const std::string& field, const UVF_VERSION& version) {
        if (field == "amDepth" && version <= UVF_VERSION::Version1_1() && amDepth > 0.0) {
            amDepth = -amDepth;
        }
    }

    static constexpr const char* uvfTypeName = "uvf:LFO_BLOCK_DRUM_KIT";
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{{{"amEGEnalbe", "amEGEnable"}}};
    static constexpr auto Fields() {
        using R = UVF_LFO_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Field("frequency", &R::frequency), Field("keyOnSync", &R::keyOnSync),
            Field("delayTime", &R::delayTime), Field("fadeInTime", &R::fadeInTime),
            Field("pmWaveType", &R::pmWaveType), Field("pmDepth", &R::pmDepth),
            Field("pmInitialPhase", &R::pmInitialPhase), Field("pmInvert", &R::pmInvert),
            Field("pmEGEnable", &R::pmEGEnable), Field("pmSampleWave", &R::pmSampleWave),
            Field("amWaveType", &R::amWaveType), Field("amDepth", &R::amDepth),
            Field("amInitialPhase", &R::amInitialPhase), Field("amInvert", &R::amInvert),
            Field("amEGEnable", &R::amEGEnable), Field("amSampleWave", &R::amSampleWave),
            Field("fmWaveType", &R::fmWaveType), Field("fmDepth", &R::fmDepth),
            Field("fmInitialPhase", &R::fmInitialPhase), Field("fmInvert", &R::fmInvert),
            Field("fmEGEnable", &R::fmEGEnable), Field("fmSampleWave", &R::fmSampleWave));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class LFO_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_DRUM_KIT, 28>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Pitch (32 bytes) -------------------------------------------------------------------------

struct UVF_PITCH_BLOCK_DRUM_KIT : UVF_PITCH_BLOCK {
    UVF_CENT tuneFine = 0.0;
    UVF_SHIFT tuneCoarse = 0;
    UVF_NOTE EGRateScalingCenterNote = 60;
    UVF_SENS EGDepth = 0;
    UVF_MSEC holdTime = 0;
    UVF_RATE_CENT peg1stRate = 1.0;
    UVF_RATE_CENT peg2ndRate = 1.0;
    UVF_RATE_CENT peg3rdRate = 1.0;
    UVF_RATE_CENT pegReleaseRate = 1.0;
    UVF_CENT pegInitialLevel = 0.0;
    UVF_CENT peg1stLevel = 0.0;
    UVF_CENT peg2ndLevel = 0.0;
    UVF_CENT peg3rdLevel = 0.0;
    UVF_CENT pegReleaseLevel = 0.0;
    UVF_TABLE_SENS velToLevelTable;
    UVF_SENS rateScalingSens = 0;
    UVF_SENS velToRateSens = 0;

    static constexpr const char* uvfTypeName = "uvf:PITCH_BLOCK_DRUM_KIT";
    static constexpr auto Fields() {
        using R = UVF_PITCH_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Field("tuneFine", &R::tuneFine), Field("tuneCoarse", &R::tuneCoarse),
            Field("EGRateScalingCenterNote", &R::EGRateScalingCenterNote),
            Field("EGDepth", &R::EGDepth), Field("holdTime", &R::holdTime),
            Field("peg1stRate", &R::peg1stRate), Field("peg2ndRate", &R::peg2ndRate),
            Field("peg3rdRate", &R::peg3rdRate), Field("pegReleaseRate", &R::pegReleaseRate),
            Field("pegInitialLevel", &R::pegInitialLevel), Field("peg1stLevel", &R::peg1stLevel),
            Field("peg2ndLevel", &R::peg2ndLevel), Field("peg3rdLevel", &R::peg3rdLevel),
            Field("pegReleaseLevel", &R::pegReleaseLevel),
            Field("velToLevelTable", &R::velToLevelTable),
            Field("rateScalingSens", &R::rateScalingSens),
            Field("velToRateSens", &R::velToRateSens));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class PITCH_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<PIT_DERIVED<UVF_PITCH_BLOCK_DRUM_KIT, 32>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Amplitude (32 bytes) ---------------------------------------------------------------------

struct UVF_AMPLITUDE_BLOCK_DRUM_KIT : UVF_AMPLITUDE_BLOCK {
    UVF_DB volume = 0.0;
    UVF_MSEC initialHoldTime = 0;  // UVF only
    UVF_RATE_DB attackRate = 1.0;
    UVF_RATE_DB decay1Rate = 1.0;
    UVF_RATE_DB decay2Rate = 1.0;
    UVF_RATE_DB decay3Rate = 1.0;
    UVF_RATE_DB releaseRate = 1.0;
    UVF_DB initialLevel = 0.0;
    UVF_DB attackLevel = 0.0;
    UVF_DB decay1Level = 0.0;
    UVF_DB decay2Level = 0.0;
    UVF_TABLE_SENS touchCurveTable;
    UVF_TABLE_SENS levelScalingTable;
    UVF_TABLE_SENS rateScalingTable;
    UVF_TABLE_SENS velToAttackRateTable;
    UVF_TABLE_SENS velToDecay1RateTable;
    UVF_TABLE_SENS velToOtherRateTable;

    static constexpr const char* uvfTypeName = "uvf:AMPLITUDE_BLOCK_DRUM_KIT";
    static constexpr auto Fields() {
        using R = UVF_AMPLITUDE_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Field("volume", &R::volume), Field("initialHoldTime", &R::initialHoldTime),
            Field("attackRate", &R::attackRate), Field("decay1Rate", &R::decay1Rate),
            Field("decay2Rate", &R::decay2Rate), Field("decay3Rate", &R::decay3Rate),
            Field("releaseRate", &R::releaseRate), Field("initialLevel", &R::initialLevel),
            Field("attackLevel", &R::attackLevel), Field("decay1Level", &R::decay1Level),
            Field("decay2Level", &R::decay2Level), Field("touchCurveTable", &R::touchCurveTable),
            Field("levelScalingTable", &R::levelScalingTable),
            Field("rateScalingTable", &R::rateScalingTable),
            Field("velToAttackRateTable", &R::velToAttackRateTable),
            Field("velToDecay1RateTable", &R::velToDecay1RateTable),
            Field("velToOtherRateTable", &R::velToOtherRateTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class AMPLITUDE_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<AMP_DERIVED<UVF_AMPLITUDE_BLOCK_DRUM_KIT, 32>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // In the order of their references in the binary record.
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
};

// ---- Filter (80 bytes) ------------------------------------------------------------------------

struct UVF_FILTER_BLOCK_DRUM_KIT : UVF_FILTER_BLOCK {
    UVF_FILTER_TYPE dcfFilterType = FILTER_TYPE_THRU;
    UVF_DB dcfResonance = 0.0;
    UVF_HZ dcfCutoff = 120000.0;
    UVF_SENS EGDepth = 0;
    UVF_MSEC cegHoldTime = 0;
    UVF_RATE_CENT ceg1stRate = 1.0;
    UVF_RATE_CENT ceg2ndRate = 1.0;
    UVF_RATE_CENT ceg3rdRate = 1.0;
    UVF_RATE_CENT cegReleaseRate = 1.0;
    UVF_CENT cegInitialLevel = 0.0;
    UVF_CENT ceg1stLevel = 0.0;
    UVF_CENT ceg2ndLevel = 0.0;
    UVF_CENT ceg3rdLevel = 0.0;
    UVF_CENT cegReleaseLevel = 0.0;
    UVF_TABLE_SENS velToLevelTable;
    UVF_TABLE_SENS velToHoldTimeTable;
    UVF_TABLE_SENS velTo1stRateTable;
    UVF_TABLE_SENS velToOtherRateTable;
    UVF_FLAG dcfConnectionParallel = false;
    UVF_FLAG dcfCutoffModulationEnable = false;
    UVF_FLAG dcfCegEnable = false;
    UVF_DB dcfGain = 0.0;
    UVF_DB dcfInputLevel = 0.0;
    UVF_DB dcfOutputLevel = 0.0;
    UVF_TABLE_SENS dcfCutoffScalingTable;
    UVF_TABLE_SENS dcfVelToCutoffTable;
    UVF_TABLE_SENS dcfVelToResonanceTable;
    UVF_FILTER_TYPE dcf2FilterType = FILTER_TYPE_THRU;
    UVF_DB dcf2Resonance = 0.0;
    UVF_HZ dcf2Cutoff = 120000.0;
    UVF_FLAG dcf2CutoffModulationEnable = false;
    UVF_FLAG dcf2CegEnable = false;
    UVF_DB dcf2Gain = 0.0;
    UVF_DB dcf2InputLevel = 0.0;
    UVF_DB dcf2OutputLevel = -77.625;  // below -77.25 dB: the second filter is silent
    UVF_TABLE_SENS dcf2VelToCutoffTable;
    UVF_TABLE_SENS dcf2VelToResonanceTable;

    static constexpr const char* uvfTypeName = "uvf:FILTER_BLOCK_DRUM_KIT";
    static constexpr auto Fields() {
        using R = UVF_FILTER_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Field("dcfFilterType", &R::dcfFilterType), Field("dcfResonance", &R::dcfResonance),
            Field("dcfCutoff", &R::dcfCutoff), Field("EGDepth", &R::EGDepth),
            Field("cegHoldTime", &R::cegHoldTime), Field("ceg1stRate", &R::ceg1stRate),
            Field("ceg2ndRate", &R::ceg2ndRate), Field("ceg3rdRate", &R::ceg3rdRate),
            Field("cegReleaseRate", &R::cegReleaseRate),
            Field("cegInitialLevel", &R::cegInitialLevel), Field("ceg1stLevel", &R::ceg1stLevel),
            Field("ceg2ndLevel", &R::ceg2ndLevel), Field("ceg3rdLevel", &R::ceg3rdLevel),
            Field("cegReleaseLevel", &R::cegReleaseLevel),
            Field("velToLevelTable", &R::velToLevelTable),
            Field("velToHoldTimeTable", &R::velToHoldTimeTable),
            Field("velTo1stRateTable", &R::velTo1stRateTable),
            Field("velToOtherRateTable", &R::velToOtherRateTable),
            Field("dcfConnectionParallel", &R::dcfConnectionParallel),
            Field("dcfCutoffModulationEnable", &R::dcfCutoffModulationEnable),
            Field("dcfCegEnable", &R::dcfCegEnable), Field("dcfGain", &R::dcfGain),
            Field("dcfInputLevel", &R::dcfInputLevel), Field("dcfOutputLevel", &R::dcfOutputLevel),
            Field("dcfCutoffScalingTable", &R::dcfCutoffScalingTable),
            Field("dcfVelToCutoffTable", &R::dcfVelToCutoffTable),
            Field("dcfVelToResonanceTable", &R::dcfVelToResonanceTable),
            Field("dcf2FilterType", &R::dcf2FilterType), Field("dcf2Resonance", &R::dcf2Resonance),
            Field("dcf2Cutoff", &R::dcf2Cutoff),
            Field("dcf2CutoffModulationEnable", &R::dcf2CutoffModulationEnable),
            Field("dcf2CegEnable", &R::dcf2CegEnable), Field("dcf2Gain", &R::dcf2Gain),
            Field("dcf2InputLevel", &R::dcf2InputLevel),
            Field("dcf2OutputLevel", &R::dcf2OutputLevel),
            Field("dcf2VelToCutoffTable", &R::dcf2VelToCutoffTable),
            Field("dcf2VelToResonanceTable", &R::dcf2VelToResonanceTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class FILTER_BLOCK_DRUM_KIT final
    : public TYPES::CHECKED_BLOCK<FLT_DERIVED<UVF_FILTER_BLOCK_DRUM_KIT, 80>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // Both filter types must exist in that binary version.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
};

// The blocks' class instances (voice/instances.h), defined in drum_kit_blocks.cpp.
#define VSF_DRUM_KIT_BLOCK_INSTANCES(MODE)                                                        \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, UVF_OSCILLATOR_BLOCK_DRUM_KIT, 4,         \
                                OSCILLATOR_BLOCK_DRUM_KIT);                                       \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_DRUM_KIT, 12,              \
                                TRIGGER_BLOCK_DRUM_KIT);                                          \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PAN_BLOCK, UVF_PAN_BLOCK_DRUM_KIT, 4, PAN_BLOCK_DRUM_KIT);  \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, LFO_BLOCK, UVF_LFO_BLOCK_DRUM_KIT, 28, LFO_BLOCK_DRUM_KIT); \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PITCH_BLOCK, UVF_PITCH_BLOCK_DRUM_KIT, 32,                  \
                                PITCH_BLOCK_DRUM_KIT);                                            \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, AMPLITUDE_BLOCK, UVF_AMPLITUDE_BLOCK_DRUM_KIT, 32,          \
                                AMPLITUDE_BLOCK_DRUM_KIT);                                        \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, FILTER_BLOCK, UVF_FILTER_BLOCK_DRUM_KIT, 80,                \
                                FILTER_BLOCK_DRUM_KIT)
VSF_DRUM_KIT_BLOCK_INSTANCES(extern);

}  // namespace VSF
