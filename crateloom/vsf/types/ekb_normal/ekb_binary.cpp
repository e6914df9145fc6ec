/*
 * Turns the field records of a voice's blocks, and of its common, into binary records of fixed
 * size. Each writer creates a RECORD_BYTES buffer for the given setting, places converted values
 * at fixed byte offsets and sends the buffer out with a single WriteTo, whose result it returns.
 * CommonRecord stops short of that and hands the filled buffer to its caller. Conversions with
 * limits also take a block code and field name for their messages, so the order of the calls is
 * part of the behaviour and often differs from the order of the bytes. The functions share no
 * changing state; byte order, version and product come from the setting.
 */
#include "crateloom/vsf/types/ekb_normal/ekb_binary.h"

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/voice/parameter_blocks.h"

namespace VSF::EKB {

using namespace TYPE_COMMON;

namespace {

// Short names for the block codes that are paired with a field name in each CLAMP_NAME below.
constexpr std::uint32_t OSC = MSGCODE::OSCILLATOR_BLOCK;
constexpr std::uint32_t PAN = MSGCODE::PAN_BLOCK;
constexpr std::uint32_t LFO = MSGCODE::LFO_BLOCK;
constexpr std::uint32_t PIT = MSGCODE::PITCH_BLOCK;
constexpr std::uint32_t AMP = MSGCODE::AMPLITUDE_BLOCK;
constexpr std::uint32_t FLT = MSGCODE::FILTER_BLOCK;

// Kept as one string because the same text is both logged and thrown.
const std::string unknownProduct = "presetWaveformProduct: Unknown product.";
const std::string elementCountOver = "VSF::VOICE_COMMON::Voice Element Count is greater than 255.";

// A percentage -100..100 scaled to steps of `full` (64 for depths, 16 for rate scalings).
double ScaledPercent(std::int32_t percent, double full) { return percent / 100.0 * full; }

// Invert, EG enable and scaling enable in bits 7, 6, 5; the wave's chip code in bits 0-3.
std::uint8_t LfoChannelByte(bool invert, bool egEnable, bool scalingEnable, UVF_LFO_WAVE_TYPE wave)
{
    // Bit 4 stays clear, and the mask keeps a wave code from spilling into the flags. With invert
    // and scaling enabled and wave code 2 the byte is 0x80 | 0x20 | 0x02 = 0xA2.
    return FlagBit(invert, 7) | FlagBit(egEnable, 6) | FlagBit(scalingEnable, 5) |
           (LFO_BLOCK::MakeBinOfLfoWaveType(wave) & 0x0F);
}

// The output level of a filter unit: below -77.25 dB the unit is off (-207, no message).
std::uint16_t OutputLevelWord(CLAMP_NAME site, double dB)
{
    // One step is 0.375 dB, so the limits -206 and 48 stand for -77.25 dB and 18 dB. The off value
    // is one step below the lowest level, and testing for it first keeps such levels away from the
    // limiting call.
    const std::int16_t value = dB < -77.25 ? std::int16_t{-207} : RoundedSigned16(site, dB / 0.375, -206, 48);
    // Nine bits of two's complement are kept. A level of -6 dB is -16 steps and gives 0x1F0; the
    // off value -207 gives 0x131.
    return static_cast<std::uint16_t>(value) & 0x01FF;
}

// The message names of one filter unit. WriteFilter handles both units in the same loops, and
// these names let a message still say which unit's field it concerns.
struct FILTER_UNIT_NAMES {
    CLAMP_NAME inputLevel, outputLevel, cutoff, resonance, gain;
};

constexpr FILTER_UNIT_NAMES dcfNames{{FLT, "dcfInputLevel"},
                                     {FLT, "dcfOutputLevel"},
                                     {FLT, "dcfCutoff"},
                                     {FLT, "dcfResonance"},
                                     {FLT, "dcfGain"}};
constexpr FILTER_UNIT_NAMES dcf2Names{{FLT, "dcf2InputLevel"},
                                      {FLT, "dcf2OutputLevel"},
                                      {FLT, "dcf2Cutoff"},
                                      {FLT, "dcf2Resonance"},
                                      {FLT, "dcf2Gain"}};

} // namespace

// The tests run from the largest step down, so the first match wins. Values above 100 also give 0,
// and negative ones give 5.
std::uint8_t PitchScalingCode(std::int32_t sens)
{
    if (sens >= 75) {
        return 0;
    }
    if (sens >= 35) {
        return 1;
    }
    if (sens >= 15) {
        return 2;
    }
    // The last two midpoints, 7.5 and 2.5, are not whole numbers, so the value is shifted by 2.5
    // and compared as a double. A sens of 8 becomes 10.5 and gives 3, 7 becomes 9.5 and gives 4,
    // and 2 becomes 4.5 and gives 5.
    const double x = sens + 2.5;
    if (x >= 10.0) {
        return 3;
    }
    return x >= 5.0 ? 4 : 5;
}

int OscillatorWaveformType(const EKB_OSCILLATOR_FIELDS& record, const std::string& product)
{
    // The presence of the preset field decides, not its number, so a preset numbered 0 still
    // counts as a preset.
    if (!record.presetWaveformProduct.present) {
        return 0;
    }
    // The conditional applies to the whole "or" expression: an empty product or an equal name
    // gives 1, anything else 2.
    return product.empty() || product == record.presetWaveformProduct.text ? 1 : 2;
}

std::uint32_t WriteOscillator(const EKB_OSCILLATOR_FIELDS& record, std::ostream& stream,
                              const UVF_BINARY_SETTING& setting)
{
    // Decided before the record is built, so a refused preset leaves the stream untouched. An
    // empty model name can't lead to type 2.
    const int type = OscillatorWaveformType(record, setting.modelName);
    if (type == 2) {
        LIB::Report(VMSG_ERROR, OSC, unknownProduct);
        throw MESSAGE_ERROR(unknownProduct);
    }
    RECORD_BYTES<oscillatorByteSize> out(setting);
    const bool preset = type == 1;
    // The message names the field that the number is really taken from.
    const CLAMP_NAME name{OSC, preset ? "presetWaveformProduct" : "waveformNum"};
    // Both kinds of waveform number share the first two bytes and the limits 0 to 32767. Bit 6 of
    // byte 2 is what tells a reader which kind it is.
    const std::int32_t number = preset ? record.presetWaveformProduct.number : record.waveformNum;
    out.U16(0, LIB::_limitus_log(name.code, name.name, __FILE__, __LINE__, number, std::uint16_t{0},
                                 std::uint16_t{32767}));
    out.U8(2, FlagBit(record.releaseOnlyAEG, 7) | FlagBit(preset, 6));
    return out.WriteTo(stream);
}

std::uint32_t WriteTrigger(const EKB_TRIGGER_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<triggerByteSize> out(setting);
    // Taken ahead of the time conversions although it is stored last, so anything this call
    // reports comes before their messages.
    const std::uint16_t table = TableReference(record.keyOffTimeToLevelTable);
    out.U16(0, TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOnDelayTime"}, record.keyOnDelayTime, 0, 2000));
    out.U8(3, FlagBit(record.keyOffSound, 7));
    // A time of zero or less skips the conversion altogether. Without this test it would meet the
    // lower limit of 1. The upper limit of 255 lets the result fit the single byte.
    if (record.keyOffSoundKeyOffTime > 0) {
        out.U8(4, static_cast<std::uint8_t>(TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOffSoundKeyOffTime"}, record.keyOffSoundKeyOffTime, 1, 255)));
    }
    out.U8(5, SensitivityHigh(record.keyOffTimeToLevelTable));
    out.U16(6, table);
    return out.WriteTo(stream);
}

std::uint32_t WritePan(const EKB_PAN_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<panByteSize> out(setting);
    // As in WriteTrigger, the reference is taken before the value that has a message name.
    const std::uint16_t table = TableReference(record.panScalingTable);
    out.U8(0, PanCode({PAN, "pan"}, record.pan));
    out.U8(1, SensitivityHigh(record.panScalingTable));
    out.U16(2, table);
    return out.WriteTo(stream);
}

std::uint32_t WriteLfo(const EKB_LFO_FIELDS& r, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<lfoByteSize> out(setting);
    // Converted in the order the messages are reported.
    out.U16(4, TimeCode({LFO, "delayTime"}, r.delayTime, 0, 2000));
    out.U16(6, TimeCode({LFO, "fadeInTime"}, r.fadeInTime, 0, 2000));
    out.U16(12, RoundedUnsigned16({LFO, "pmDepth"}, r.pmDepth, 0, 2400));
    // The amplitude depth takes one byte, at 19, where the pitch and filter depths take two; byte
    // 18 is not set here.
    out.U8(19, LevelCode({LFO, "amDepth"}, r.amDepth));
    out.U16(24, RoundedUnsigned16({LFO, "fmDepth"}, r.fmDepth, 0, 19200));

    out.U8(0, static_cast<std::uint8_t>(CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(r.frequency, true)));
    // The sensitivity is four bits wide, so it can share the byte with the key-on sync flag in bit
    // 7.
    out.U8(1, FlagBit(r.keyOnSync, 7) | UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(r.lfoDepthScalingTable.sens));
    out.U16(2, TableReference(r.lfoDepthScalingTable));
    // The three channels follow one pattern of six bytes, starting at 10, 16 and 22: flags and
    // wave, initial phase, depth, and the sample wave's reference. The depths were already placed
    // above.
    out.U8(10, LfoChannelByte(r.pmInvert, r.pmEGEnable, r.pmScalingEnable, r.pmWaveType));
    out.U8(11, PhaseStep(r.pmInitialPhase));
    out.U16(14, TableReference(r.pmSampleWave));
    out.U8(16, LfoChannelByte(r.amInvert, r.amEGEnable, r.amScalingEnable, r.amWaveType));
    out.U8(17, PhaseStep(r.amInitialPhase));
    out.U16(20, TableReference(r.amSampleWave));
    out.U8(22, LfoChannelByte(r.fmInvert, r.fmEGEnable, r.fmScalingEnable, r.fmWaveType));
    out.U8(23, PhaseStep(r.fmInitialPhase));
    out.U16(26, TableReference(r.fmSampleWave));
    return out.WriteTo(stream);
}

std::uint32_t WritePitch(const EKB_PITCH_FIELDS& r, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<pitchByteSize> out(setting);
    // Converted in the order the messages are reported.
    out.S8(7, RoundedSigned8({PIT, "EGDepth"}, ScaledPercent(r.EGDepth, 64.0), -64, 64));
    out.U16(8, TimeCode({PIT, "holdTime"}, r.holdTime, 0, 2000));
    out.S16(14, RoundedSigned16({PIT, "pegInitialLevel"}, r.pegInitialLevel, -2400, 2400));
    out.S16(16, RoundedSigned16({PIT, "peg1stLevel"}, r.peg1stLevel, -2400, 2400));
    out.S16(18, RoundedSigned16({PIT, "peg2ndLevel"}, r.peg2ndLevel, -2400, 2400));
    out.S16(20, RoundedSigned16({PIT, "peg3rdLevel"}, r.peg3rdLevel, -2400, 2400));
    out.S16(22, RoundedSigned16({PIT, "pegReleaseLevel"}, r.pegReleaseLevel, -2400, 2400));
    // The range -16 to 16 needs six bits, because five signed bits would end at 15. A value of -50
    // percent becomes -8 and is stored as 0x38; the mask clears the two upper bits of the sign
    // extension.
    out.U8(27, static_cast<std::uint8_t>(
                   RoundedSigned8({PIT, "rateScalingSens"}, ScaledPercent(r.rateScalingSens, 16.0), -16, 16) & 0x3F));
    out.U8(28, static_cast<std::uint8_t>(
                   RoundedSigned8({PIT, "velToRateSens"}, ScaledPercent(r.velToRateSens, 16.0), -16, 16) & 0x3F));
    out.S8(0, RoundedSigned8({PIT, "tuneCoarse"}, r.tuneCoarse, -64, 63));
    out.S8(1, RoundedSigned8({PIT, "tuneFine"}, r.tuneFine, -100, 100));
    out.U8(4, RoundedUnsigned8({PIT, "pitchScalingCenterNote"}, r.pitchScalingCenterNote, 0, 127));
    out.U8(6, RoundedUnsigned8({PIT, "EGRateScalingCenterNote"}, r.EGRateScalingCenterNote, 0, 127));

    out.U16(2, TableReference(r.tuningCurveTable));
    // Only the index of the step is stored, so different sensitivities can give the same byte: 50
    // and 60 both become 1.
    out.U8(5, PitchScalingCode(r.pitchScalingSens));
    out.U8(10, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg1stRate));
    out.U8(11, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg2ndRate));
    out.U8(12, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg3rdRate));
    out.U8(13, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.pegReleaseRate));
    out.U16(24, TableReference(r.velToLevelTable));
    out.U8(26, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(r.velToLevelTable.sens));
    return out.WriteTo(stream);
}

std::uint32_t WriteAmplitude(const EKB_AMPLITUDE_FIELDS& r, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<amplitudeByteSize> out(setting);
    out.U8(0, LevelCode({AMP, "volume"}, r.volume));
    // The attack rate has a conversion of its own; the other rates of this record go through
    // ConvertNormalRate.
    out.U8(1, AttackRateCode(r.attackRate));
    out.U8(2, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay1Rate));
    out.U8(3, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay2Rate));
    out.U8(4, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay3Rate));
    out.U8(5, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.releaseRate));
    out.U8(6, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.sustainRate));
    out.U8(7, LevelCode({AMP, "initialLevel"}, r.initialLevel));
    out.U8(8, LevelCode({AMP, "attackLevel"}, r.attackLevel));
    out.U8(9, LevelCode({AMP, "decay1Level"}, r.decay1Level));
    out.U8(10, LevelCode({AMP, "decay2Level"}, r.decay2Level));
    // The references put the scaling tables before the touch curve.
    out.U16(12, TableReference(r.levelScalingTable));
    out.U16(14, TableReference(r.rateScalingTable));
    out.U16(16, TableReference(r.touchCurveTable));
    out.U16(18, TableReference(r.velToAttackRateTable));
    out.U16(20, TableReference(r.velToDecay1RateTable));
    out.U16(22, TableReference(r.velToOtherRateTable));
    out.U16(24, TableReference(r.softPedalLevelScalingTable));
    out.U16(26, TableReference(r.softPedalVelToLevelTable));
    // Two tables share each sensitivity byte, so the eight tables need only bytes 28 to 31. The
    // pairs follow the order of the references above, and both must change together.
    out.U8(28, SensitivityPair(r.levelScalingTable, r.rateScalingTable));
    out.U8(29, SensitivityPair(r.touchCurveTable, r.velToAttackRateTable));
    out.U8(30, SensitivityPair(r.velToDecay1RateTable, r.velToOtherRateTable));
    out.U8(31, SensitivityPair(r.softPedalLevelScalingTable, r.softPedalVelToLevelTable));
    return out.WriteTo(stream);
}

std::uint32_t WriteFilter(const EKB_FILTER_FIELDS& r, std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<filterByteSize> out(setting);
    // Each unit takes 20 bytes, 40 to 59 and 60 to 79, with the same layout inside. The loops
    // below therefore use offsets from 0 to 19 relative to the unit's start, and the second unit
    // ends exactly at the record's 80 bytes.
    constexpr std::size_t dcfAt = 40;
    constexpr std::size_t dcf2At = 60;
    // The views give the fields of both units the same member names, with the tables reached
    // through pointers, so one loop body serves either unit.
    const EKB_FILTER_UNIT_VIEW dcf = r.Dcf();
    const EKB_FILTER_UNIT_VIEW dcf2 = r.Dcf2();

    // Converted in the order the messages are reported.
    out.U16(2, TimeCode({FLT, "cegHoldTime"}, r.cegHoldTime, 0, 2000));
    out.S16(10, RoundedSigned16({FLT, "cegInitialLevel"}, r.cegInitialLevel, -9600, 9600));
    out.S16(12, RoundedSigned16({FLT, "ceg1stLevel"}, r.ceg1stLevel, -9600, 9600));
    out.S16(14, RoundedSigned16({FLT, "ceg2ndLevel"}, r.ceg2ndLevel, -9600, 9600));
    out.S16(16, RoundedSigned16({FLT, "ceg3rdLevel"}, r.ceg3rdLevel, -9600, 9600));
    out.S16(18, RoundedSigned16({FLT, "cegReleaseLevel"}, r.cegReleaseLevel, -9600, 9600));
    out.S16(20, RoundedSigned16({FLT, "cegSustainLevel"}, r.cegSustainLevel, -9600, 9600));
    // Each of these loops finishes one field for both units before the next field starts. Merging
    // them would report all of the first unit's messages before the second unit's.
    for (const auto& [unit, names, at] : {std::tuple{dcf, dcfNames, dcfAt}, std::tuple{dcf2, dcf2Names, dcf2At}}) {
        // Steps of 6 from -4 to 3 cover -24 to 18 and fit three bits of two's complement. An input
        // level of -12 becomes -2 and is stored as 6.
        out.U8(at + 5, static_cast<std::uint8_t>(RoundedSigned8(names.inputLevel, unit.inputLevel / 6.0, -4, 3) & 0x07));
    }
    for (const auto& [unit, names, at] : {std::tuple{dcf, dcfNames, dcfAt}, std::tuple{dcf2, dcf2Names, dcf2At}}) {
        out.U16(at + 6, OutputLevelWord(names.outputLevel, unit.outputLevel));
    }
    for (const auto& [unit, names, at] : {std::tuple{dcf, dcfNames, dcfAt}, std::tuple{dcf2, dcf2Names, dcf2At}}) {
        // The limits 0 to 24000 apply to the result of GetCent, not to the cutoff value itself.
        out.U16(at + 2, RoundedUnsigned16(names.cutoff, CONVERT_UVF_TO_TGQ2::GetCent(unit.cutoff), 0, 24000));
    }
    // Stored in byte 0, but converted between the cutoffs and the resonances to keep its place
    // among the messages.
    out.S8(0, RoundedSigned8({FLT, "EGDepth"}, ScaledPercent(r.EGDepth, 64.0), -64, 64));
    for (const auto& [unit, names, at] : {std::tuple{dcf, dcfNames, dcfAt}, std::tuple{dcf2, dcf2Names, dcf2At}}) {
        // Resonance counts up from -6 in steps of 0.1875: -6 gives 0, 0 gives 32, and the limit
        // 255 stands for 41.8125.
        out.U8(at + 1, RoundedUnsigned8(names.resonance, (unit.resonance + 6.0) / 0.1875, 0, 255));
        // Gain counts down from 18 in steps of 0.375, so a larger code means less gain: 18 gives
        // 0, 0 gives 48, and 255 stands for -77.625.
        out.U8(at + 4, RoundedUnsigned8(names.gain, (unit.gain - 18.0) / -0.375, 0, 255));
    }

    // The envelope's rates, references and sensitivities.
    out.U8(4, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg1stRate));
    out.U8(5, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg2ndRate));
    out.U8(6, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg3rdRate));
    out.U8(7, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.cegReleaseRate));
    out.U8(8, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.cegSustainRate));
    out.U16(22, TableReference(r.rateScalingTable));
    out.U16(24, TableReference(r.velToLevelTable));
    out.U16(26, TableReference(r.velToHoldTimeTable));
    out.U16(28, TableReference(r.velTo1stRateTable));
    out.U16(30, TableReference(r.velToOtherRateTable));
    out.U8(32, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(r.rateScalingTable.sens));
    out.U8(33, SensitivityPair(r.velToLevelTable, r.velToHoldTimeTable));
    out.U8(34, SensitivityPair(r.velTo1stRateTable, r.velToOtherRateTable));
    out.U16(36, TableReference(r.softPedalCutoffScalingTable));
    out.U8(38, FlagBit(r.dcfConnectionParallel, 7));
    out.U8(39, SensitivityHigh(r.softPedalCutoffScalingTable));

    // The two filter units: type codes, switches, references and sensitivities.
    const std::uint8_t dcfCode = FILTER_BLOCK::MakeBinOfDcfFilterType(dcf.type, setting.binType, setting.version);
    // The second unit has its own type conversion, so both codes are worked out here and passed to
    // the common loop. They depend on the binary type and version as well as on the filter type.
    const std::uint8_t dcf2Code = FILTER_BLOCK::MakeBinOfDcf2FilterType(dcf2.type, setting.binType, setting.version);
    for (const auto& [unit, code, at] : {std::tuple{dcf, dcfCode, dcfAt}, std::tuple{dcf2, dcf2Code, dcf2At}}) {
        // Bit 5 stays clear between the flags and the five-bit type code. With both switches on
        // and code 3 the byte is 0xC3.
        out.U8(at, FlagBit(unit.cutoffModulationEnable, 7) | FlagBit(unit.cegEnable, 6) | (code & 0x1F));
        out.U16(at + 10, TableReference(*unit.cutoffScalingTable));
        out.U16(at + 12, TableReference(*unit.velToCutoffTable));
        out.U16(at + 14, TableReference(*unit.softPedalVelToCutoffTable));
        out.U16(at + 16, TableReference(*unit.velToResonanceTable));
        out.U8(at + 18, SensitivityPair(*unit.cutoffScalingTable, *unit.velToCutoffTable));
        out.U8(at + 19, SensitivityPair(*unit.softPedalVelToCutoffTable, *unit.velToResonanceTable));
    }
    return out.WriteTo(stream);
}

bool FilterConvertible(const EKB_FILTER_FIELDS& record, const UVF_BINARY_VERSION& version)
{
    // One unit whose type can't be converted is enough to make the whole record inconvertible.
    return FILTER_BLOCK::IsConvertible(record.dcfFilterType, version) &&
           FILTER_BLOCK::IsConvertible(record.dcf2FilterType, version);
}

RECORD_BYTES<commonByteSize> CommonRecord(const EKB_COMMON_FIELDS& record, std::uint8_t kind, const VOICE_COMMON& common,
                                          const UVF_BINARY_SETTING& setting)
{
    RECORD_BYTES<commonByteSize> out(setting);
    out.U8(0, kind);
    out.U8(1, LevelCode({MSGCODE::VOICE_COMMON, "volume"}, record.volume));
    // A mode outside the known range is written as 0, so it can't put stray bits into the upper
    // half of byte 2.
    const bool knownMode = record.sustainMode >= SUS_MODE_SUSTAIN_RATE && record.sustainMode <= SUS_MODE_NOTE_OFF_PENDED;
    // The mode goes into bits 4 to 7. Bit 0 has the opposite sense of the field: it is set when
    // portamento is not fingered.
    out.U8(2, static_cast<std::uint8_t>((knownMode ? record.sustainMode : 0) << 4) |
                  FlagBit(!record.portamentoFingered, 0));
    // Code 0 covers every chip setting other than the two tested here.
    std::uint8_t chip = 0;
    if (record.chipCompatibility == CHIP_TYPE_TGQ2_FAMILY) {
        chip = 1;
    } else if (record.chipCompatibility == CHIP_TYPE_TGX1) {
        chip = 2;
    }
    out.U8(3, chip);
    out.S8(4, SignedLevelCode({MSGCODE::VOICE_COMMON, "insertionInputVolume"}, record.insertionInputVolume));
    out.S8(5, SignedLevelCode({MSGCODE::VOICE_COMMON, "insertionOutputVolume"}, record.insertionOutputVolume));
    out.U16(6, TableReference(record.velocityConvertTable));

    // The count comes from the common object because the field record does not know the elements.
    const std::size_t count = common.OutputElementCount();
    // From 1.1.0 on the count is a word in bytes 10 and 11, in the setting's byte order; before
    // that it is the single byte 11. A count of 300 is stored as 0x012C in the first case and
    // refused in the second.
    if (setting.version >= UVF_BINARY_VERSION::Version1_1_0()) {
        out.U16(10, static_cast<std::uint16_t>(count));
    } else if (count > 255) {
        LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, elementCountOver);
        // Thrown while the record exists only in memory, so none of the common has reached the
        // stream.
        throw MESSAGE_ERROR(elementCountOver);
    } else {
        out.U8(11, static_cast<std::uint8_t>(count));
    }
    return out;
}

} // namespace VSF::EKB
