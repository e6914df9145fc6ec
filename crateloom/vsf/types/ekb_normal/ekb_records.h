/*
 * Holds the parameters of a voice's blocks as plain members with their defaults, in the units of
 * the XML text. Each fields struct lists its members in a constexpr Fields() tuple of names and
 * member pointers, and that list decides what is read, written and compared, and in which order. A
 * record template per block then adds the type's XML name and a compare() that accepts only its
 * own class. A member added to a struct but not to Fields() would keep its default after a read,
 * and compare() would not notice it.
 */
#pragma once
// The records that EKB normal and EKB legacy voices share, and that the organ flute type shares
// with them: the fields of each level once, and one record class per voice type over them (the
// type names its XML types in its TRAITS).
//
// TRAITS gives the "uvf:" texts of the records it uses (oscillator, trigger, pan, LFO, pitch,
// amplitude, filter, element, bank, common), hasGs (the common's "gs" flag) and
// hasInitialHoldTime (the amplitude's).

#include <array>
#include <string>
#include <tuple>
#include <typeinfo>

#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/voice/described.h"
#include "crateloom/vsf/voice/element.h"
#include "crateloom/vsf/voice/voice_common.h"

namespace VSF {

// ---- Oscillator, trigger, pan -----------------------------------------------------------------

struct EKB_OSCILLATOR_FIELDS : UVF_OSCILLATOR_BLOCK {
    std::string waveformFilePath;
    // -1 stands for no waveform number. If there is no preset either, it is clamped to 0 on
    // writing, with a notice that names the range 0..32767.
    std::int32_t waveformNum = -1;
    // A preset is written only if its product fits the model asked for: number 300 becomes 01 2C
    // with 40 in the third byte, while another product makes the write fail. Equality ignores its
    // present flag.
    UVF_TEXT_AND_NUMBER presetWaveformProduct; // product text and preset number
    // Sets 80 in the third byte of the record: waveform 5 with this flag is 00 05 80 00 in
    // big-endian order.
    UVF_FLAG releaseOnlyAEG = false;

    // XML order: the preset comes last.
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("waveformFilePath", &EKB_OSCILLATOR_FIELDS::waveformFilePath),
                               Field("waveformNum", &EKB_OSCILLATOR_FIELDS::waveformNum),
                               Field("releaseOnlyAEG", &EKB_OSCILLATOR_FIELDS::releaseOnlyAEG),
                               Field("presetWaveformProduct", &EKB_OSCILLATOR_FIELDS::presetWaveformProduct));
    }
    // Each pair is the old child name, then the current one. The old name is understood on
    // reading; writing uses the name from Fields().
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{{{"waveformFile", "waveformFilePath"}}};
};

struct EKB_TRIGGER_FIELDS : UVF_TRIGGER_BLOCK {
    // Written in steps of 10 ms, halves rounded up: 25 becomes 3. The limit is 2000 steps, so
    // 30000 is clamped to it with a notice.
    UVF_MSEC keyOnDelayTime = 0;
    // Sets the top bit (80) of byte 3 in the binary record.
    UVF_FLAG keyOffSound = false;
    // Steps of 10 ms in one byte. 0 and negative times are written as 0 without a notice, but a
    // positive time gives at least 1: 3 ms rounds to 0, is raised to 1 and reported.
    UVF_MSEC keyOffSoundKeyOffTime = 10;
    UVF_TABLE_SENS keyOffTimeToLevelTable;

    static constexpr auto Fields()
    {
        return std::make_tuple(Field("keyOnDelayTime", &EKB_TRIGGER_FIELDS::keyOnDelayTime),
                               Field("keyOffSound", &EKB_TRIGGER_FIELDS::keyOffSound),
                               Field("keyOffSoundKeyOffTime", &EKB_TRIGGER_FIELDS::keyOffSoundKeyOffTime),
                               Field("keyOffTimeToLevelTable", &EKB_TRIGGER_FIELDS::keyOffTimeToLevelTable));
    }
};

struct EKB_PAN_FIELDS : UVF_PAN_BLOCK {
    // Written as 64 + 63 * pan: -1.0 gives 1, 0.0 gives 64 and 1.0 gives 127. 2.0 would give 190
    // and is clamped to 127 with a notice.
    UVF_PAN pan = 0.0;
    UVF_TABLE_SENS panScalingTable;

    static constexpr auto Fields()
    {
        return std::make_tuple(Field("pan", &EKB_PAN_FIELDS::pan),
                               Field("panScalingTable", &EKB_PAN_FIELDS::panScalingTable));
    }
};

// ---- LFO (EKB normal's; EKB legacy has its own) ------------------------------------------------

// One low-frequency oscillator with a wave, depth and phase for each of pitch, amplitude and
// filter.
struct EKB_LFO_FIELDS : UVF_LFO_BLOCK {
    // Written as the code of the nearest entry in a frequency table: 1.5 and 1.485 both give 48,
    // 2.0 gives 64. Negative values give code 0; values above the table and NaN give its last
    // code, 93.
    UVF_HZ frequency = 0.0;
    UVF_FLAG keyOnSync = true;
    // Steps of 10 ms up to 2000, checked after rounding: 20004 rounds to 2000 and passes silently,
    // 20005 rounds to 2001 and is clamped with a notice.
    UVF_MSEC delayTime = 0;
    UVF_MSEC fadeInTime = 0;
    // A preset table is written as 80 and its number, so preset 5 gives 80 05; the untouched table
    // gives FF FF.
    UVF_TABLE_SENS lfoDepthScalingTable;
    // This default holds only when the child is absent. A name the reader doesn't know gives
    // LFO_WAVE_SAW, and SAW(TGQ1) gives LFO_WAVE_SAW_QS7 in a 1.1 document but LFO_WAVE_SAW in a
    // 1.13 one.
    UVF_LFO_WAVE_TYPE pmWaveType = LFO_WAVE_TRI;
    UVF_CENT pmDepth = 0.0;
    // Degrees in steps of 10, wrapped round the circle: -10 is 350 and written as 35, and 355
    // rounds to 36, which is 0 again.
    UVF_PHASE pmInitialPhase = 0;
    UVF_FLAG pmInvert = false;
    UVF_FLAG pmEGEnable = true;
    UVF_FLAG pmScalingEnable = true;
    // Raw wave data of this channel. An empty wave is left out when the block's data is collected
    // for output.
    UVF_CNTN_DATA pmSampleWave;
    // The amplitude channel repeats the six-byte layout of the pitch channel, which starts at byte
    // 10 of the record; this one starts at byte 16.
    UVF_LFO_WAVE_TYPE amWaveType = LFO_WAVE_TRI;
    // Zero or negative, in dB, and written as the amount of attenuation in steps of 0.375: -6.0
    // becomes 16. A positive value ends at 0 with a notice.
    UVF_DB amDepth = 0.0;
    UVF_PHASE amInitialPhase = 0;
    UVF_FLAG amInvert = false;
    UVF_FLAG amEGEnable = true;
    UVF_FLAG amScalingEnable = true;
    UVF_CNTN_DATA amSampleWave;
    UVF_LFO_WAVE_TYPE fmWaveType = LFO_WAVE_TRI;
    UVF_CENT fmDepth = 0.0;
    UVF_PHASE fmInitialPhase = 0;
    UVF_FLAG fmInvert = false;
    UVF_FLAG fmEGEnable = true;
    UVF_FLAG fmScalingEnable = true;
    UVF_CNTN_DATA fmSampleWave;

    static constexpr auto Fields()
    {
        using F = EKB_LFO_FIELDS;
        return std::make_tuple(
            Field("frequency", &F::frequency), Field("keyOnSync", &F::keyOnSync), Field("delayTime", &F::delayTime),
            Field("fadeInTime", &F::fadeInTime), Field("lfoDepthScalingTable", &F::lfoDepthScalingTable),
            Field("pmWaveType", &F::pmWaveType), Field("pmDepth", &F::pmDepth),
            Field("pmInitialPhase", &F::pmInitialPhase), Field("pmInvert", &F::pmInvert),
            Field("pmEGEnable", &F::pmEGEnable), Field("pmScalingEnable", &F::pmScalingEnable),
            Field("pmSampleWave", &F::pmSampleWave), Field("amWaveType", &F::amWaveType), Field("amDepth", &F::amDepth),
            Field("amInitialPhase", &F::amInitialPhase), Field("amInvert", &F::amInvert),
            Field("amEGEnable", &F::amEGEnable), Field("amScalingEnable", &F::amScalingEnable),
            Field("amSampleWave", &F::amSampleWave), Field("fmWaveType", &F::fmWaveType), Field("fmDepth", &F::fmDepth),
            Field("fmInitialPhase", &F::fmInitialPhase), Field("fmInvert", &F::fmInvert),
            Field("fmEGEnable", &F::fmEGEnable), Field("fmScalingEnable", &F::fmScalingEnable),
            Field("fmSampleWave", &F::fmSampleWave));
    }
    // The misspelt child still sets amEGEnable. Without this entry it would count as an unknown
    // child, and the flag would silently keep its default of true.
    static constexpr std::array<TYPE_COMMON::OLD_NAME, 1> oldNames{{{"amEGEnalbe", "amEGEnable"}}};

    // Documents of format 1.1 and older wrote the amplitude depth as a positive attenuation.
    void AfterRead(const std::string& field, const UVF_VERSION& version)
    {
        // The version test limits the flip to old documents and the sign test spares depths that
        // are already negative: in a 1.1 document 6 becomes -6 and -3 stays, in a 1.2 document 6
        // stays 6. A second call would not flip the value back.
        if (field == "amDepth" && amDepth > 0.0 && version <= UVF_VERSION::Version1_1()) {
            amDepth = -amDepth;
        }
    }
};

// ---- Pitch ------------------------------------------------------------------------------------

struct EKB_PITCH_FIELDS : UVF_PITCH_BLOCK {
    // Whole cents, halves rounded away from zero: -99.5 becomes -100 without a notice, while 100.5
    // becomes 101 and is clamped to 100 with one.
    UVF_CENT tuneFine = 0.0;
    // Range -64..63 in one signed byte: -64 is C0, and 64 is clamped to 63 with a notice.
    UVF_SHIFT tuneCoarse = 0;
    // A plain UVF_TABLE; velToLevelTable below is a UVF_TABLE_SENS, which carries sens as well.
    UVF_TABLE tuningCurveTable;
    UVF_NOTE pitchScalingCenterNote = 60;
    // The binary knows only the steps 100, 50, 20, 10, 5 and 0, as codes 0 to 5. The nearest is
    // taken, and a tie goes to the larger: 75 counts as 100, 74 as 50.
    UVF_SENS pitchScalingSens = 100;
    UVF_NOTE EGRateScalingCenterNote = 60;
    // Percent scaled to 64 steps either way: 1 gives 0.64, rounded to 1, and -100 gives -64 (C0).
    UVF_SENS EGDepth = 0;
    // Steps of 10 ms with a limit of 2000, like the trigger's delay: 25000 ms is 2500 steps,
    // clamped and reported.
    UVF_MSEC holdTime = 0;
    // Rates run from 0.0 to 1.0 and are written as 0 to 128, so this default is the byte 80.
    UVF_RATE_CENT peg1stRate = 1.0;
    UVF_RATE_CENT peg2ndRate = 1.0;
    UVF_RATE_CENT peg3rdRate = 1.0;
    UVF_RATE_CENT pegReleaseRate = 1.0;
    // Signed 16-bit cents: -2.0 is FF FE in big-endian order.
    UVF_CENT pegInitialLevel = 0.0;
    // The limits are -2400..2400. NaN ends at the lower one, F6 A0, and is reported.
    UVF_CENT peg1stLevel = 0.0;
    UVF_CENT peg2ndLevel = 0.0;
    UVF_CENT peg3rdLevel = 0.0;
    UVF_CENT pegReleaseLevel = 0.0;
    UVF_TABLE_SENS velToLevelTable;
    UVF_SENS rateScalingSens = 0;
    UVF_SENS velToRateSens = 0;

    static constexpr auto Fields()
    {
        using F = EKB_PITCH_FIELDS;
        return std::make_tuple(
            Field("tuneFine", &F::tuneFine), Field("tuneCoarse", &F::tuneCoarse),
            Field("tuningCurveTable", &F::tuningCurveTable), Field("pitchScalingCenterNote", &F::pitchScalingCenterNote),
            Field("pitchScalingSens", &F::pitchScalingSens),
            Field("EGRateScalingCenterNote", &F::EGRateScalingCenterNote), Field("EGDepth", &F::EGDepth),
            Field("holdTime", &F::holdTime), Field("peg1stRate", &F::peg1stRate), Field("peg2ndRate", &F::peg2ndRate),
            Field("peg3rdRate", &F::peg3rdRate), Field("pegReleaseRate", &F::pegReleaseRate),
            Field("pegInitialLevel", &F::pegInitialLevel), Field("peg1stLevel", &F::peg1stLevel),
            Field("peg2ndLevel", &F::peg2ndLevel), Field("peg3rdLevel", &F::peg3rdLevel),
            Field("pegReleaseLevel", &F::pegReleaseLevel), Field("velToLevelTable", &F::velToLevelTable),
            Field("rateScalingSens", &F::rateScalingSens), Field("velToRateSens", &F::velToRateSens));
    }
};

// ---- Amplitude --------------------------------------------------------------------------------

// initialHoldTime belongs to EKB normal only (TRAITS::hasInitialHoldTime); it never reaches
// the binary record.
struct EKB_AMPLITUDE_FIELDS : UVF_AMPLITUDE_BLOCK {
    // Written as attenuation in steps of 0.375 dB: 0.0 is 0 and -12.0 is 32. A gain such as 1.0
    // has no code and is clamped to 0 with a notice.
    UVF_DB volume = 0.0;
    UVF_MSEC initialHoldTime = 0;
    // A rate just under 1.0 stays below 80, the byte for 1.0 itself: 0.9995 is written as 7F.
    // Values above 1.0 and NaN become 80, negative ones 0, without a notice.
    UVF_RATE_DB attackRate = 1.0;
    UVF_RATE_DB decay1Rate = 1.0;
    UVF_RATE_DB decay2Rate = 1.0;
    UVF_RATE_DB decay3Rate = 1.0;
    UVF_RATE_DB releaseRate = 1.0;
    UVF_RATE_DB sustainRate = 1.0;
    UVF_DB initialLevel = 0.0;
    UVF_DB attackLevel = 0.0;
    UVF_DB decay1Level = 0.0;
    // Half a step of 0.375 dB counts as a full one: -0.1875 is written as 1.
    UVF_DB decay2Level = 0.0;
    // Tables with data of their own are collected for output in record order, starting with this
    // one; a table that only names a preset is left out.
    UVF_TABLE_SENS touchCurveTable;
    // Its sensitivity shares byte 28 with that of rateScalingTable, four bits each, this one in
    // the high half: 6 and 50 percent give 0 and 7, so the byte is 07. 150 counts as 100, which is
    // F.
    UVF_TABLE_SENS levelScalingTable;
    UVF_TABLE_SENS rateScalingTable;
    UVF_TABLE_SENS velToAttackRateTable;
    UVF_TABLE_SENS velToDecay1RateTable;
    UVF_TABLE_SENS velToOtherRateTable;
    UVF_TABLE_SENS softPedalLevelScalingTable;
    UVF_TABLE_SENS softPedalVelToLevelTable;

    // withHoldTime decides whether initialHoldTime is in the list. Its place is between volume and
    // the rates, so the tuple is joined from three pieces; appending it would change the order of
    // the XML.
    template <bool withHoldTime>
    static constexpr auto Fields()
    {
        using F = EKB_AMPLITUDE_FIELDS;
        auto head = std::make_tuple(Field("volume", &F::volume));
        // The two branches return different tuple types, which compiles only because if constexpr
        // drops the one not taken.
        auto holdTime = [] {
            if constexpr (withHoldTime) {
                return std::make_tuple(Field("initialHoldTime", &F::initialHoldTime));
            } else {
                // An empty tuple adds nothing in tuple_cat, so without the child attackRate
                // directly follows volume.
                return std::tuple<>();
            }
        }();
        auto rest = std::make_tuple(
            Field("attackRate", &F::attackRate), Field("decay1Rate", &F::decay1Rate),
            Field("decay2Rate", &F::decay2Rate), Field("decay3Rate", &F::decay3Rate),
            Field("releaseRate", &F::releaseRate), Field("sustainRate", &F::sustainRate),
            Field("initialLevel", &F::initialLevel), Field("attackLevel", &F::attackLevel),
            Field("decay1Level", &F::decay1Level), Field("decay2Level", &F::decay2Level),
            Field("touchCurveTable", &F::touchCurveTable), Field("levelScalingTable", &F::levelScalingTable),
            Field("rateScalingTable", &F::rateScalingTable), Field("velToAttackRateTable", &F::velToAttackRateTable),
            Field("velToDecay1RateTable", &F::velToDecay1RateTable),
            Field("velToOtherRateTable", &F::velToOtherRateTable),
            Field("softPedalLevelScalingTable", &F::softPedalLevelScalingTable),
            Field("softPedalVelToLevelTable", &F::softPedalVelToLevelTable));
        return std::tuple_cat(head, holdTime, rest);
    }
};

// ---- Filter -----------------------------------------------------------------------------------

// One of the two filters (dcf, dcf2) as the binary writer sees it.
struct EKB_FILTER_UNIT_VIEW {
    UVF_FILTER_TYPE type;
    double resonance, cutoff, gain, inputLevel, outputLevel;
    bool cutoffModulationEnable, cegEnable;
    // The tables are not copied: these point into the EKB_FILTER_FIELDS object that made the view,
    // so the view must not outlive it.
    const UVF_TABLE_SENS *cutoffScalingTable, *velToCutoffTable, *softPedalVelToCutoffTable, *velToResonanceTable;
};

struct EKB_FILTER_FIELDS : UVF_FILTER_BLOCK {
    // Some types need binary version 1.2.3 or newer: FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2
    // written for 1.2.2 comes out as THRU, code 16.
    UVF_FILTER_TYPE dcfFilterType = FILTER_TYPE_THRU;
    // Has an offset of 32 in the binary, so 0.0 dB is the byte 20. 42.0 dB goes beyond 255 and is
    // clamped with a notice.
    UVF_DB dcfResonance = 0.0;
    // The default lies above what the binary can hold, so a block left at its defaults reports a
    // clamp for this cutoff and another for dcf2Cutoff.
    UVF_HZ dcfCutoff = 120000.0;
    // This depth and the ceg members exist once for both filters, each of which has its own
    // CegEnable flag.
    UVF_SENS EGDepth = 0;
    UVF_MSEC cegHoldTime = 0;
    UVF_RATE_CENT ceg1stRate = 1.0;
    UVF_RATE_CENT ceg2ndRate = 1.0;
    UVF_RATE_CENT ceg3rdRate = 1.0;
    UVF_RATE_CENT cegReleaseRate = 1.0;
    UVF_RATE_CENT cegSustainRate = 1.0;
    UVF_CENT cegInitialLevel = 0.0;
    UVF_CENT ceg1stLevel = 0.0;
    UVF_CENT ceg2ndLevel = 0.0;
    UVF_CENT ceg3rdLevel = 0.0;
    UVF_CENT cegReleaseLevel = 0.0;
    UVF_CENT cegSustainLevel = 0.0;
    UVF_TABLE_SENS rateScalingTable;
    UVF_TABLE_SENS velToLevelTable;
    UVF_TABLE_SENS velToHoldTimeTable;
    UVF_TABLE_SENS velTo1stRateTable;
    UVF_TABLE_SENS velToOtherRateTable;
    UVF_TABLE_SENS softPedalCutoffScalingTable;
    UVF_FLAG dcfConnectionParallel = false;
    UVF_FLAG dcfCutoffModulationEnable = false;
    UVF_FLAG dcfCegEnable = false;
    UVF_DB dcfGain = 0.0;
    // Steps of 6 dB in three bits, range -4..3: -24.0 is -4, stored as 04, and 21.0 gives 3.5,
    // rounded to 4 and clamped to 3 with a notice.
    UVF_DB dcfInputLevel = 0.0;
    // Steps of 0.375 dB in nine bits, two's complement: -77.25 is -206, stored as 01 32, and 18.0
    // is 48, stored as 00 30. -77.26 becomes -207 without a notice, while 20.0 is clamped to 48
    // with one.
    UVF_DB dcfOutputLevel = 0.0;
    UVF_TABLE_SENS dcfCutoffScalingTable;
    UVF_TABLE_SENS dcfVelToCutoffTable;
    UVF_TABLE_SENS dcfSoftPedalVelToCutoffTable;
    UVF_TABLE_SENS dcfVelToResonanceTable;
    // The second filter knows fewer types than the first: FILTER_TYPE_LPF24D_QS4 is written as
    // THRU here, while dcf gets its own code.
    UVF_FILTER_TYPE dcf2FilterType = FILTER_TYPE_THRU;
    UVF_DB dcf2Resonance = 0.0;
    UVF_HZ dcf2Cutoff = 120000.0;
    UVF_FLAG dcf2CutoffModulationEnable = false;
    UVF_FLAG dcf2CegEnable = false;
    UVF_DB dcf2Gain = 0.0;
    UVF_DB dcf2InputLevel = 0.0;
    UVF_DB dcf2OutputLevel = -77.625; // below -77.25: "off", written as -207
    UVF_TABLE_SENS dcf2CutoffScalingTable;
    UVF_TABLE_SENS dcf2VelToCutoffTable;
    UVF_TABLE_SENS dcf2SoftPedalVelToCutoffTable;
    UVF_TABLE_SENS dcf2VelToResonanceTable;

    // Lets the writer treat both filters alike. The values must follow the member order of
    // EKB_FILTER_UNIT_VIEW: five doubles stand side by side there, so two swapped levels would
    // still compile.
    EKB_FILTER_UNIT_VIEW Dcf() const
    {
        return {dcfFilterType, dcfResonance, dcfCutoff, dcfGain, dcfInputLevel, dcfOutputLevel,
                dcfCutoffModulationEnable, dcfCegEnable, &dcfCutoffScalingTable, &dcfVelToCutoffTable,
                &dcfSoftPedalVelToCutoffTable, &dcfVelToResonanceTable};
    }
    // Same order, taken from the dcf2 members; a dcf member left in by mistake would compile as
    // well.
    EKB_FILTER_UNIT_VIEW Dcf2() const
    {
        return {dcf2FilterType, dcf2Resonance, dcf2Cutoff, dcf2Gain, dcf2InputLevel, dcf2OutputLevel,
                dcf2CutoffModulationEnable, dcf2CegEnable, &dcf2CutoffScalingTable, &dcf2VelToCutoffTable,
                &dcf2SoftPedalVelToCutoffTable, &dcf2VelToResonanceTable};
    }

    static constexpr auto Fields()
    {
        using F = EKB_FILTER_FIELDS;
        return std::make_tuple(
            Field("dcfFilterType", &F::dcfFilterType), Field("dcfResonance", &F::dcfResonance),
            Field("dcfCutoff", &F::dcfCutoff), Field("EGDepth", &F::EGDepth), Field("cegHoldTime", &F::cegHoldTime),
            Field("ceg1stRate", &F::ceg1stRate), Field("ceg2ndRate", &F::ceg2ndRate),
            Field("ceg3rdRate", &F::ceg3rdRate), Field("cegReleaseRate", &F::cegReleaseRate),
            Field("cegSustainRate", &F::cegSustainRate), Field("cegInitialLevel", &F::cegInitialLevel),
            Field("ceg1stLevel", &F::ceg1stLevel), Field("ceg2ndLevel", &F::ceg2ndLevel),
            Field("ceg3rdLevel", &F::ceg3rdLevel), Field("cegReleaseLevel", &F::cegReleaseLevel),
            Field("cegSustainLevel", &F::cegSustainLevel), Field("rateScalingTable", &F::rateScalingTable),
            Field("velToLevelTable", &F::velToLevelTable), Field("velToHoldTimeTable", &F::velToHoldTimeTable),
            Field("velTo1stRateTable", &F::velTo1stRateTable), Field("velToOtherRateTable", &F::velToOtherRateTable),
            Field("softPedalCutoffScalingTable", &F::softPedalCutoffScalingTable),
            Field("dcfConnectionParallel", &F::dcfConnectionParallel),
            Field("dcfCutoffModulationEnable", &F::dcfCutoffModulationEnable), Field("dcfCegEnable", &F::dcfCegEnable),
            Field("dcfGain", &F::dcfGain), Field("dcfInputLevel", &F::dcfInputLevel),
            Field("dcfOutputLevel", &F::dcfOutputLevel), Field("dcfCutoffScalingTable", &F::dcfCutoffScalingTable),
            Field("dcfVelToCutoffTable", &F::dcfVelToCutoffTable),
            Field("dcfSoftPedalVelToCutoffTable", &F::dcfSoftPedalVelToCutoffTable),
            Field("dcfVelToResonanceTable", &F::dcfVelToResonanceTable), Field("dcf2FilterType", &F::dcf2FilterType),
            Field("dcf2Resonance", &F::dcf2Resonance), Field("dcf2Cutoff", &F::dcf2Cutoff),
            Field("dcf2CutoffModulationEnable", &F::dcf2CutoffModulationEnable),
            Field("dcf2CegEnable", &F::dcf2CegEnable), Field("dcf2Gain", &F::dcf2Gain),
            Field("dcf2InputLevel", &F::dcf2InputLevel), Field("dcf2OutputLevel", &F::dcf2OutputLevel),
            Field("dcf2CutoffScalingTable", &F::dcf2CutoffScalingTable),
            Field("dcf2VelToCutoffTable", &F::dcf2VelToCutoffTable),
            Field("dcf2SoftPedalVelToCutoffTable", &F::dcf2SoftPedalVelToCutoffTable),
            Field("dcf2VelToResonanceTable", &F::dcf2VelToResonanceTable));
    }
};

// ---- Common -----------------------------------------------------------------------------------

struct EKB_COMMON_FIELDS : UVF_VOICE_COMMON {
    UVF_SUS_MODE sustainMode = SUS_MODE_SUSTAIN_RATE;
    UVF_FLAG portamentoFingered = true;
    UVF_DB insertionInputVolume = 0.0;
    UVF_DB insertionOutputVolume = 0.0;

    // Lists only the members added here. Those of UVF_VOICE_COMMON are left to its own compare(),
    // which EKB_COMMON_RECORD calls.
    static constexpr auto Fields()
    {
        using F = EKB_COMMON_FIELDS;
        return std::make_tuple(Field("sustainMode", &F::sustainMode),
                               Field("portamentoFingered", &F::portamentoFingered),
                               Field("insertionInputVolume", &F::insertionInputVolume),
                               Field("insertionOutputVolume", &F::insertionOutputVolume));
    }
};

// ---- One record class per voice type ----------------------------------------------------------

template <class TRAITS>
struct EKB_OSCILLATOR_RECORD : EKB_OSCILLATOR_FIELDS {
    // The template argument makes a separate class for each voice type out of the same fields, so
    // records of two types are different classes even when all their values match.
    static constexpr const char* uvfTypeName = TRAITS::oscillatorName;
    // Passes the derived record, because that is the class whose Fields() fits the type. A record
    // of another class compares as false.
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_TRIGGER_RECORD : EKB_TRIGGER_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::triggerName;
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_PAN_RECORD : EKB_PAN_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::panName;
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_LFO_RECORD : EKB_LFO_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::lfoName;
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_PITCH_RECORD : EKB_PITCH_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::pitchName;
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_AMPLITUDE_RECORD : EKB_AMPLITUDE_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::amplitudeName;
    // Hides the base's template with a plain Fields(), so code that calls it without a template
    // argument gets the list that fits the type.
    static constexpr auto Fields() { return EKB_AMPLITUDE_FIELDS::Fields<TRAITS::hasInitialHoldTime>(); }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_FILTER_RECORD : EKB_FILTER_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::filterName;
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

template <class TRAITS>
struct EKB_COMMON_RECORD : EKB_COMMON_FIELDS {
    UVF_FLAG gs = false; // written, read and compared by EKB legacy only (TRAITS::hasGs)

    static constexpr auto Fields()
    {
        // The tuple with gs is another type than the one without, so the choice has to be made at
        // compile time.
        if constexpr (TRAITS::hasGs) {
            // gs is appended, so it follows the shared children in the XML.
            return std::tuple_cat(EKB_COMMON_FIELDS::Fields(), std::make_tuple(Field("gs", &EKB_COMMON_RECORD::gs)));
        } else {
            return EKB_COMMON_FIELDS::Fields();
        }
    }
    bool compare(const UVF_RECORD& other) const override
    {
        // The class is checked first, so the two comparisons after it see a record of the same
        // class. The base call covers the inherited members, which Fields() doesn't list.
        return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) && CompareFields(*this, other);
    }
};

// Element and bank records add no field: the base fields, the type's XML type name.
template <class TRAITS>
struct EKB_ELEMENT_RECORD : UVF_VOICE_ELEMENT {
    static constexpr const char* uvfTypeName = TRAITS::elementName;
    bool compare(const UVF_RECORD& other) const override
    {
        // With no fields of its own, an element record differs from that of another voice type by
        // its class alone, hence the typeid test before the base comparison.
        return typeid(*this) == typeid(other) && UVF_VOICE_ELEMENT::compare(other);
    }
};

template <class TRAITS>
struct EKB_BANK_RECORD : UVF_ELEMENT_BANK {
    static constexpr const char* uvfTypeName = TRAITS::bankName;
    bool compare(const UVF_RECORD& other) const override
    {
        // As for the element: equal base fields are not enough, the class has to match too.
        return typeid(*this) == typeid(other) && UVF_ELEMENT_BANK::compare(other);
    }
};

} // namespace VSF
