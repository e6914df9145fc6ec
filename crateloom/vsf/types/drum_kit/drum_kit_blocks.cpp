/*
 * Turns the records of the drum kit's parameter blocks into fixed-size binary records. Each
 * MakeBin fills a zeroed buffer by byte offset, turning decibels, percentages, times and
 * frequencies into codes through the helpers at the top, then writes it in the setting's byte
 * order and returns a size. Curves are stored as references; AddTablesTo collects the tables
 * themselves, under the same version conditions as the references. IsConvertible tells beforehand
 * whether a binary version can hold a record, and MakeBin throws for a few contents it cannot
 * express, before anything reaches the stream.
 */
#include "crateloom/vsf/types/drum_kit/drum_kit_blocks.h"

#include "crateloom/vsf/chip_convert.h"

namespace VSF {
namespace {

using namespace TYPES;
using namespace TYPE_COMMON;

// The bound is inclusive: a setting of exactly 1.1.0 already gets the fields that came with 1.1.0.
bool From(const UVF_BINARY_SETTING& setting, const UVF_BINARY_VERSION& version) {
    return setting.version >= version;
}

// For a byte that holds a single table's sensitivity in its lower four bits. SensitivityHigh puts
// it in the upper four, so the two are not interchangeable.
std::uint8_t LowSensitivity(const UVF_TABLE_SENS& table) {
    return UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(table.sens);
}

// Bit 7 is the inversion, bit 6 the envelope switch and bits 0-4 the wave code. The mask keeps a
// large wave code out of the flags: an inverted wave with code 2 and no envelope gives 0x82.
std::uint8_t ModulationByte(bool invert, bool egEnable, UVF_LFO_WAVE_TYPE wave) {
    return static_cast<std::uint8_t>(FlagBit(invert, 7) | FlagBit(egEnable, 6) |
                                     (LFO_BLOCK::MakeBinOfLfoWaveType(wave) & 0x1F));
}

// Same layout as ModulationByte: the chip's type code sits in the lower five bits, bit 5 stays
// clear, and both flags with code 3 give 0xC3.
std::uint8_t FilterTypeByte(bool cutoffModulation, bool cegEnable, std::uint8_t chipCode) {
    return static_cast<std::uint8_t>(FlagBit(cutoffModulation, 7) | FlagBit(cegEnable, 6) |
                                     (chipCode & 0x1F));
}

// -207 (silent) below -77.25 dB, else 0.375-dB steps clamped to -206..48; a 9-bit field.
std::uint16_t OutputLevelCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current()) {
    // -77.25 / 0.375 is exactly -206, the lowest graded step. Anything quieter is set to -207
    // without going through the clamp, so silence is a regular value and not an out-of-range one.
    // The top, 48, is +18 dB.
    const std::int16_t level =
        dB < -77.25 ? std::int16_t{-207} : RoundedSigned16(site, dB / 0.375, -206, 48, where);
    // Masking the two's complement keeps the sign in bit 8: -207 is 0xFF31 and becomes 0x131,
    // while 48 stays 0x030.
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(level) & 0x1FF);
}

// 6-dB steps -4..3 as 3-bit two's complement.
std::uint8_t InputLevelCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current()) {
    // The mask drops the sign extension: -24 dB gives -4, stored as 4, -6 dB gives -1, stored as
    // 7, and +18 dB gives 3.
    return static_cast<std::uint8_t>(RoundedSigned8(site, dB / 6.0, -4, 3, where) & 0x07);
}

// Steps of 0.1875 dB counted up from -6 dB: -6 dB gives 0, 0 dB gives 32 and 41.8125 dB reaches
// the top code, 255.
std::uint8_t ResonanceCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current()) {
    return RoundedUnsigned8(site, (dB + 6.0) / 0.1875, 0, 255, where);
}

// The frequency becomes cents before it is rounded, so equal code steps are equal musical
// intervals; the range of 24000 cents spans 20 octaves.
std::uint16_t CutoffCents(CLAMP_NAME site, UVF_HZ hz, WHERE where = WHERE::current()) {
    return RoundedUnsigned16(site, CONVERT_UVF_TO_TGQ2::GetCent(hz), 0, 24000, where);
}

// The scale runs downwards from +18 dB in 0.375-dB steps, so a larger code is a smaller gain: +18
// dB gives 0, 0 dB gives 48 and -77.625 dB gives 255.
std::uint8_t GainCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current()) {
    return RoundedUnsigned8(site, (dB - 18.0) / -0.375, 0, 255, where);
}

// An envelope depth in percent as -64..64.
std::int8_t EgDepthCode(CLAMP_NAME site, std::int32_t percent, WHERE where = WHERE::current()) {
    // Dividing by 100.0 keeps the fraction that an integer division would lose: 50 percent gives
    // 32, and 1 percent is 0.64 and rounds to 1.
    return RoundedSigned8(site, percent / 100.0 * 64.0, -64, 64, where);
}

// A sensitivity in percent as sixteenths, -16..16, kept as 6-bit two's complement.
std::uint8_t RateSensCode(CLAMP_NAME site, std::int32_t percent, WHERE where = WHERE::current()) {
    // -100 percent gives -16, which is 0xF0 as a byte and 0x30 after the mask; 25 percent gives 4.
    // Bits 6 and 7 stay clear.
    return static_cast<std::uint8_t>(RoundedSigned8(site, percent / 100.0 * 16.0, -16, 16, where) &
                                     0x3F);
}

}  // namespace

// ---- Oscillator -------------------------------------------------------------------------------

int OSCILLATOR_BLOCK_DRUM_KIT::GetWaveformType(const std::string& product) const {
    const UVF_TEXT_AND_NUMBER& preset = record_.presetWaveformProduct;
    // The result is 0 for a record without a preset waveform, 1 for a preset that `product` can
    // use and 2 for a preset of another product.
    if (!preset.present) {
        return 0;
    }
    // An empty `product` accepts any preset, so a caller that names no product never gets 2.
    return product.empty() || product == preset.text ? 1 : 2;
}

// Gives -1 unless the type is 1. MakeBin asks for the number just in that case, so -1 does not
// reach its clamp.
int OSCILLATOR_BLOCK_DRUM_KIT::GetPresetWaveformNum(const std::string& product) const {
    return GetWaveformType(product) == 1 ? record_.presetWaveformProduct.number : -1;
}

std::uint32_t OSCILLATOR_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream,
                                                 const UVF_BINARY_SETTING& setting,
                                                 const std::string& product) {
    const std::uint32_t code = MSGCODE::OSCILLATOR_BLOCK;
    const int type = GetWaveformType(product);
    // Checked before the buffer is filled, so a preset of another product leaves the stream
    // untouched.
    if (type == 2) {
        FailConversion(code, unknownProductMessage);
    }
    RECORD_BYTES<4> bytes(setting);
    // Both kinds of number share this field and its 15-bit range; bit 6 of byte 2 tells a reader
    // which one it holds. The two calls differ in the field name given to the clamp.
    bytes.U16(0, type == 0
                     ? RoundedUnsigned16({code, "waveformNum"}, record_.waveformNum, 0, 0x7FFF)
                     : RoundedUnsigned16({code, "presetWaveformProduct"},
                                         GetPresetWaveformNum(product), 0, 0x7FFF));
    // Bit 7 carries releaseOnlyAEG and bit 6 marks a preset number, so a preset with release-only
    // set gives 0xC0.
    bytes.U8(
        2, static_cast<std::uint8_t>((record_.releaseOnlyAEG ? 0x80 : 0) | (type == 1 ? 0x40 : 0)));
    return bytes.WriteTo(stream);
}

// ---- Trigger ----------------------------------------------------------------------------------

int UVF_TRIGGER_BLOCK_DRUM_KIT::WaveCycleCount() const {
    // The highest flag set decides and lower ones are not needed: waveCycle3 alone gives 3, not 1.
    // The order of the tests, from 4 down, is what ensures this.
    if (waveCycle4) {
        return 4;
    }
    if (waveCycle3) {
        return 3;
    }
    if (waveCycle2) {
        return 2;
    }
    return waveCycle1 ? 1 : 0;
}

// Version 1.1.0 added the key-off fields at offsets 8 to 11. MakeBin cuts its buffer to this size,
// so a change of layout has to be made in both.
std::uint32_t TRIGGER_BLOCK_DRUM_KIT::GetBinByteSize(const UVF_BINARY_SETTING& setting) const {
    return From(setting, UVF_BINARY_VERSION::Version1_1_0()) ? 12 : 8;
}

std::uint32_t TRIGGER_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream,
                                              const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::TRIGGER_BLOCK;
    const UVF_TRIGGER_BLOCK_DRUM_KIT& r = record_;
    const bool waveCycles = From(setting, UVF_BINARY_VERSION::Version0_100_0());
    const bool keyOffPlace = From(setting, UVF_BINARY_VERSION::Version1_1_0());
    // The buffer has room for the longest layout whatever the version. The key-off fields can
    // therefore be filled without a test, as bytes 8 to 11 are not written for the 8-byte record.
    RECORD_BYTES<12> bytes(setting);
    bytes.U16(0, TimeCode({code, "keyOnDelayTime"}, r.keyOnDelayTime, 0, 2000));
    std::uint8_t flags = 0;
    // Below 0.100.0 the wave cycle bits stay clear and the volume table's reference becomes
    // 0xFFFF. Such contents are left out without an error here; IsConvertible is what answers
    // false for them.
    if (waveCycles) {
        flags = static_cast<std::uint8_t>((r.waveCycle1 ? 0x01 : 0) | (r.waveCycle2 ? 0x02 : 0) |
                                          (r.waveCycle3 ? 0x04 : 0) | (r.waveCycle4 ? 0x08 : 0));
    }
    bytes.U16(6, waveCycles ? TableReference(r.elementVolumeControlTable) : std::uint16_t{0xFFFF});
    if (r.keyOffSound) {
        // The key-off sound is not left out quietly: a version below 1.1.0 makes the conversion
        // throw, still ahead of the write.
        if (!keyOffPlace) {
            FailConversion(code, keyOffSoundMessage);
        }
        flags |= 0x80;
    }
    bytes.U8(3, flags);
    // Zero means no time and leaves byte 8 at 0 with no clamp message. A positive time never
    // becomes 0, because the range starts at 1: 3 ms rounds to 0 units and is raised to 1. The
    // top, 255, is 2550 ms.
    if (r.keyOffSoundKeyOffTime > 0) {
        bytes.U8(8, static_cast<std::uint8_t>(TimeCode({code, "keyOffSoundKeyOffTime"},
                                                       r.keyOffSoundKeyOffTime, 1, 255)));
    }
    bytes.U8(9, SensitivityHigh(r.keyOffTimeToLevelTable));
    bytes.U16(10, TableReference(r.keyOffTimeToLevelTable));
    const std::uint32_t size = GetBinByteSize(setting);
    stream.write(reinterpret_cast<const char*>(bytes.Bytes().data()), size);
    return size;
}

// The version tests match those of MakeBin and GetBinByteSize, so a table is not collected for a
// version whose record has no reference to it. The list receives pointers into this block's
// record, which must outlive the list's use.
void TRIGGER_BLOCK_DRUM_KIT::AddTablesTo(TABLE_LIST& tables,
                                         const UVF_BINARY_SETTING& setting) const {
    if (From(setting, UVF_BINARY_VERSION::Version0_100_0()) &&
        ShouldOutputTableToRom(record_.elementVolumeControlTable)) {
        tables.push_back(&record_.elementVolumeControlTable);
    }
    if (From(setting, UVF_BINARY_VERSION::Version1_1_0()) &&
        ShouldOutputTableToRom(record_.keyOffTimeToLevelTable)) {
        tables.push_back(&record_.keyOffTimeToLevelTable);
    }
}

// Works from the newest layout down, each step ruling out what the older one cannot hold: below
// 1.1.0 no key-off sound, and below 0.100.0 also no wave cycles and no volume control table.
bool TRIGGER_BLOCK_DRUM_KIT::IsConvertible(const UVF_BINARY_VERSION& version) const {
    if (version >= UVF_BINARY_VERSION::Version1_1_0()) {
        return true;
    }
    if (record_.keyOffSound) {
        return false;
    }
    if (version >= UVF_BINARY_VERSION::Version0_100_0()) {
        return true;
    }
    // Comparing with a default-built table asks whether the element volume table was left unset.
    return record_.WaveCycleCount() == 0 && record_.elementVolumeControlTable == UVF_TABLE();
}

// ---- Pan --------------------------------------------------------------------------------------

std::uint32_t PAN_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    RECORD_BYTES<4> bytes(setting);
    // The centre, 0.0, becomes 64. Byte 1 is not assigned and stays zero.
    bytes.U8(0, PanCode({MSGCODE::PAN_BLOCK, "pan"}, record_.pan));
    bytes.U16(2, 0xFFFF);  // no pan scaling table
    return bytes.WriteTo(stream);
}

// ---- LFO --------------------------------------------------------------------------------------

std::uint32_t LFO_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::LFO_BLOCK;
    const UVF_LFO_BLOCK_DRUM_KIT& r = record_;
    RECORD_BYTES<28> bytes(setting);
    bytes.U8(0, static_cast<std::uint8_t>(
                    CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(r.frequency, true) & 0xFF));
    bytes.U8(1, r.keyOnSync ? 0x80 : 0);
    bytes.U16(2, 0xFFFF);  // no depth scaling table
    bytes.U16(4, TimeCode({code, "delayTime"}, r.delayTime, 0, 2000));
    bytes.U16(6, TimeCode({code, "fadeInTime"}, r.fadeInTime, 0, 2000));
    // The pm, am and fm parts take six bytes each, at 10, 16 and 22: wave and flags, start phase,
    // depth at +2 and sample wave reference at +4. PhaseStep stores 10-degree steps, so 90 degrees
    // gives 9.
    bytes.U8(10, ModulationByte(r.pmInvert, r.pmEGEnable, r.pmWaveType));
    bytes.U8(11, PhaseStep(r.pmInitialPhase));
    bytes.U16(12, RoundedUnsigned16({code, "pmDepth"}, r.pmDepth, 0, 2400));
    bytes.U16(14, TableReference(r.pmSampleWave));
    bytes.U8(16, ModulationByte(r.amInvert, r.amEGEnable, r.amWaveType));
    bytes.U8(17, PhaseStep(r.amInitialPhase));
    // This depth is a level in decibels and takes one byte, in the second half of its two-byte
    // place; byte 18 stays zero. -12 dB gives 32.
    bytes.U8(19, LevelCode({code, "amDepth"}, r.amDepth));
    bytes.U16(20, TableReference(r.amSampleWave));
    bytes.U8(22, ModulationByte(r.fmInvert, r.fmEGEnable, r.fmWaveType));
    bytes.U8(23, PhaseStep(r.fmInitialPhase));
    bytes.U16(24, RoundedUnsigned16({code, "fmDepth"}, r.fmDepth, 0, 19200));
    bytes.U16(26, TableReference(r.fmSampleWave));
    return bytes.WriteTo(stream);
}

// ---- Pitch ------------------------------------------------------------------------------------

std::uint32_t PITCH_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream,
                                            const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::PITCH_BLOCK;
    const UVF_PITCH_BLOCK_DRUM_KIT& r = record_;
    RECORD_BYTES<32> bytes(setting);
    bytes.S8(0, RoundedSigned8({code, "tuneCoarse"}, r.tuneCoarse, -64, 64));
    bytes.S8(1, RoundedSigned8({code, "tuneFine"}, r.tuneFine, -100, 100));
    bytes.U16(2, 0xFFFF);  // no tuning curve table
    // The note is cut to seven bits and not clamped, so no message is logged; 0 to 127 pass
    // unchanged.
    bytes.U8(6, static_cast<std::uint8_t>(r.EGRateScalingCenterNote & 0x7F));
    bytes.S8(7, EgDepthCode({code, "EGDepth"}, r.EGDepth));
    bytes.U16(8, TimeCode({code, "holdTime"}, r.holdTime, 0, 2000));
    bytes.U8(10, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg1stRate));
    bytes.U8(11, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg2ndRate));
    bytes.U8(12, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.peg3rdRate));
    bytes.U8(13, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.pegReleaseRate));
    // The five levels are signed and keep their record unit, so rounding and clamping to 2400
    // either way is the whole conversion.
    bytes.S16(14, RoundedSigned16({code, "pegInitialLevel"}, r.pegInitialLevel, -2400, 2400));
    bytes.S16(16, RoundedSigned16({code, "peg1stLevel"}, r.peg1stLevel, -2400, 2400));
    bytes.S16(18, RoundedSigned16({code, "peg2ndLevel"}, r.peg2ndLevel, -2400, 2400));
    bytes.S16(20, RoundedSigned16({code, "peg3rdLevel"}, r.peg3rdLevel, -2400, 2400));
    bytes.S16(22, RoundedSigned16({code, "pegReleaseLevel"}, r.pegReleaseLevel, -2400, 2400));
    bytes.U16(24, TableReference(r.velToLevelTable));
    // The sensitivity belongs to the table referenced at offset 24; with no second table in this
    // block, the upper four bits stay clear.
    bytes.U8(26, LowSensitivity(r.velToLevelTable));
    bytes.U8(27, RateSensCode({code, "rateScalingSens"}, r.rateScalingSens));
    bytes.U8(28, RateSensCode({code, "velToRateSens"}, r.velToRateSens));
    return bytes.WriteTo(stream);
}

// ---- Amplitude --------------------------------------------------------------------------------

std::uint32_t AMPLITUDE_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream,
                                                const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::AMPLITUDE_BLOCK;
    const UVF_AMPLITUDE_BLOCK_DRUM_KIT& r = record_;
    RECORD_BYTES<32> bytes(setting);
    bytes.U8(0, LevelCode({code, "volume"}, r.volume));
    // The attack has its own conversion: a rate of 1.0 gives 0x80, a code beyond the table's last
    // entry, 127. The four rates below share ConvertNormalRate.
    bytes.U8(1, AttackRateCode(r.attackRate));
    bytes.U8(2, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay1Rate));
    bytes.U8(3, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay2Rate));
    bytes.U8(4, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.decay3Rate));
    bytes.U8(5, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.releaseRate));
    // Levels are stored as attenuation, so 0 dB is code 0 and a quieter level has a larger code.
    bytes.U8(7, LevelCode({code, "initialLevel"}, r.initialLevel));
    bytes.U8(8, LevelCode({code, "attackLevel"}, r.attackLevel));
    bytes.U8(9, LevelCode({code, "decay1Level"}, r.decay1Level));
    bytes.U8(10, LevelCode({code, "decay2Level"}, r.decay2Level));
    bytes.U16(12, TableReference(r.levelScalingTable));
    bytes.U16(14, TableReference(r.rateScalingTable));
    bytes.U16(16, TableReference(r.touchCurveTable));
    bytes.U16(18, TableReference(r.velToAttackRateTable));
    bytes.U16(20, TableReference(r.velToDecay1RateTable));
    bytes.U16(22, TableReference(r.velToOtherRateTable));
    bytes.U16(24, 0xFFFF);  // no soft-pedal tables
    bytes.U16(26, 0xFFFF);
    // Each byte pairs two sensitivities in the order of the references above, the first in the
    // upper bits: byte 28 serves offsets 12 and 14, byte 29 serves 16 and 18, byte 30 serves 20
    // and 22. Sensitivities of 100 and 50 give 0xF7.
    bytes.U8(28, SensitivityPair(r.levelScalingTable, r.rateScalingTable));
    bytes.U8(29, SensitivityPair(r.touchCurveTable, r.velToAttackRateTable));
    bytes.U8(30, SensitivityPair(r.velToDecay1RateTable, r.velToOtherRateTable));
    return bytes.WriteTo(stream);
}

// The setting is ignored because MakeBin writes these six references for every version. Tables are
// added in the order of their references, and the pointers lead into this block's record.
void AMPLITUDE_BLOCK_DRUM_KIT::AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const {
    const UVF_AMPLITUDE_BLOCK_DRUM_KIT& r = record_;
    for (const UVF_TABLE* table :
         {&r.levelScalingTable, &r.rateScalingTable, &r.touchCurveTable, &r.velToAttackRateTable,
          &r.velToDecay1RateTable, &r.velToOtherRateTable}) {
        if (ShouldOutputTableToRom(*table)) {
            tables.push_back(table);
        }
    }
}

// ---- Filter -----------------------------------------------------------------------------------

std::uint32_t FILTER_BLOCK_DRUM_KIT::MakeBin(std::ostream& stream,
                                             const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::FILTER_BLOCK;
    const UVF_FILTER_BLOCK_DRUM_KIT& r = record_;
    RECORD_BYTES<80> bytes(setting);
    bytes.S8(0, EgDepthCode({code, "EGDepth"}, r.EGDepth));
    bytes.U16(2, TimeCode({code, "cegHoldTime"}, r.cegHoldTime, 0, 2000));
    bytes.U8(4, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg1stRate));
    bytes.U8(5, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg2ndRate));
    bytes.U8(6, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.ceg3rdRate));
    bytes.U8(7, CONVERT_UVF_TO_TGQ2::ConvertNormalRate(r.cegReleaseRate));
    bytes.S16(10, RoundedSigned16({code, "cegInitialLevel"}, r.cegInitialLevel, -9600, 9600));
    bytes.S16(12, RoundedSigned16({code, "ceg1stLevel"}, r.ceg1stLevel, -9600, 9600));
    bytes.S16(14, RoundedSigned16({code, "ceg2ndLevel"}, r.ceg2ndLevel, -9600, 9600));
    bytes.S16(16, RoundedSigned16({code, "ceg3rdLevel"}, r.ceg3rdLevel, -9600, 9600));
    bytes.S16(18, RoundedSigned16({code, "cegReleaseLevel"}, r.cegReleaseLevel, -9600, 9600));
    bytes.U16(20, 0xFFFF);  // no sustain level
    bytes.U16(22, 0xFFFF);  // no rate scaling table
    bytes.U16(24, TableReference(r.velToLevelTable));
    bytes.U16(26, TableReference(r.velToHoldTimeTable));
    bytes.U16(28, TableReference(r.velTo1stRateTable));
    bytes.U16(30, TableReference(r.velToOtherRateTable));
    // Upper and lower halves follow the reference order: byte 33 serves the tables at 24 and 26,
    // byte 34 those at 28 and 30.
    bytes.U8(33, SensitivityPair(r.velToLevelTable, r.velToHoldTimeTable));
    bytes.U8(34, SensitivityPair(r.velTo1stRateTable, r.velToOtherRateTable));
    bytes.U16(36, 0xFFFF);  // no soft-pedal cutoff scaling table
    bytes.U8(38, r.dcfConnectionParallel ? 0x80 : 0);
    // The type's code depends on the target chip and version, so it is looked up with the setting
    // and not taken from the enumeration value.
    bytes.U8(40, FilterTypeByte(
                     r.dcfCutoffModulationEnable, r.dcfCegEnable,
                     MakeBinOfDcfFilterType(r.dcfFilterType, setting.binType, setting.version)));
    bytes.U8(41, ResonanceCode({code, "dcfResonance"}, r.dcfResonance));
    bytes.U16(42, CutoffCents({code, "dcfCutoff"}, r.dcfCutoff));
    bytes.U8(44, GainCode({code, "dcfGain"}, r.dcfGain));
    bytes.U8(45, InputLevelCode({code, "dcfInputLevel"}, r.dcfInputLevel));
    // The nine-bit level sits in a 16-bit field with the upper seven bits clear; a reader has to
    // extend the sign from bit 8.
    bytes.U16(46, OutputLevelCode({code, "dcfOutputLevel"}, r.dcfOutputLevel));
    bytes.U16(50, TableReference(r.dcfCutoffScalingTable));
    bytes.U16(52, TableReference(r.dcfVelToCutoffTable));
    bytes.U16(54, 0xFFFF);  // no soft-pedal velocity-to-cutoff table
    bytes.U16(56, TableReference(r.dcfVelToResonanceTable));
    bytes.U8(58, SensitivityPair(r.dcfCutoffScalingTable, r.dcfVelToCutoffTable));
    bytes.U8(59, LowSensitivity(r.dcfVelToResonanceTable));
    // The second filter repeats the first one's layout 20 bytes further on: type at 40 and 60,
    // cutoff at 42 and 62, output level at 46 and 66. A field added to one belongs at the matching
    // offset of the other.
    bytes.U8(60, FilterTypeByte(
                     r.dcf2CutoffModulationEnable, r.dcf2CegEnable,
                     MakeBinOfDcf2FilterType(r.dcf2FilterType, setting.binType, setting.version)));
    bytes.U8(61, ResonanceCode({code, "dcf2Resonance"}, r.dcf2Resonance));
    bytes.U16(62, CutoffCents({code, "dcf2Cutoff"}, r.dcf2Cutoff));
    bytes.U8(64, GainCode({code, "dcf2Gain"}, r.dcf2Gain));
    bytes.U8(65, InputLevelCode({code, "dcf2InputLevel"}, r.dcf2InputLevel));
    bytes.U16(66, OutputLevelCode({code, "dcf2OutputLevel"}, r.dcf2OutputLevel));
    bytes.U16(70, 0xFFFF);  // no second cutoff scaling table
    bytes.U16(72, TableReference(r.dcf2VelToCutoffTable));
    bytes.U16(74, 0xFFFF);  // no second soft-pedal table
    bytes.U16(76, TableReference(r.dcf2VelToResonanceTable));
    // The first filter keeps this sensitivity in the lower half of byte 58, beside that of its
    // cutoff scaling table. The second filter has no such table, so the upper half is zero here.
    bytes.U8(78, LowSensitivity(r.dcf2VelToCutoffTable));
    bytes.U8(79, LowSensitivity(r.dcf2VelToResonanceTable));
    return bytes.WriteTo(stream);
}

// Both filter types have to exist in the version, since MakeBin writes a type code for both
// filters whatever the rest of the record says.
bool FILTER_BLOCK_DRUM_KIT::IsConvertible(const UVF_BINARY_VERSION& version) const {
    return FILTER_BLOCK::IsConvertible(record_.dcfFilterType, version) &&
           FILTER_BLOCK::IsConvertible(record_.dcf2FilterType, version);
}

VSF_DRUM_KIT_BLOCK_INSTANCES();

}  // namespace VSF
