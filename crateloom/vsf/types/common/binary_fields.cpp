/*
 * Turns voice parameters into the small integer codes of a binary record. The level, pan and time
 * functions only scale to the field's unit; the Rounded functions then round through RoundForField
 * and clamp in the library call for the field's width. The caller's position travels along in
 * where, so a clamp is logged against the calling line and not one in here.
 */
#include "crateloom/vsf/types/common/binary_fields.h"

#include <limits>

namespace VSF::TYPE_COMMON {
namespace {

// A value that is not a number has no place in a field: it goes below every range, so the
// clamp gives the low limit and reports it.
std::int64_t RoundForField(double value)
{
    return std::isnan(value) ? std::numeric_limits<std::int64_t>::min() : LIB::Round(value);
}

} // namespace

std::uint8_t LevelCode(CLAMP_NAME site, double dB, WHERE where)
{
    // For example -6 dB gives 16, while +3 dB gives -8 and is clamped to 0; from -96 dB (256)
    // downwards the code stays at 255.
    return RoundedUnsigned8(site, dB / -0.375, 0, 255, where);
}

std::int8_t SignedLevelCode(CLAMP_NAME site, double dB, WHERE where)
{
    return RoundedSigned8(site, dB / -0.375, -127, 127, where);
}

std::uint8_t PanCode(CLAMP_NAME site, double pan, WHERE where)
{
    return RoundedUnsigned8(site, (pan + 1.0) * 63.0 + 1.0, 1, 127, where);
}

std::uint16_t TimeCode(CLAMP_NAME site, std::int32_t ms, std::uint16_t low, std::uint16_t high, WHERE where)
{
    // Dividing by 10.0 keeps the fraction for rounding: 15 ms becomes 1.5 and then 2, where
    // integer division would give 1.
    return RoundedUnsigned16(site, ms / 10.0, low, high, where);
}

std::int16_t RoundedSigned16(CLAMP_NAME site, double value, std::int16_t low, std::int16_t high, WHERE where)
{
    return LIB::_limitss_log(site.code, site.name, where.file_name(), where.line(), RoundForField(value), low, high);
}

std::uint16_t RoundedUnsigned16(CLAMP_NAME site, double value, std::uint16_t low, std::uint16_t high, WHERE where)
{
    return LIB::_limitus_log(site.code, site.name, where.file_name(), where.line(), RoundForField(value), low, high);
}

std::int8_t RoundedSigned8(CLAMP_NAME site, double value, std::int8_t low, std::int8_t high, WHERE where)
{
    return LIB::_limitsc_log(site.code, site.name, where.file_name(), where.line(), RoundForField(value), low, high);
}

std::uint8_t RoundedUnsigned8(CLAMP_NAME site, double value, std::uint8_t low, std::uint8_t high, WHERE where)
{
    return LIB::_limituc_log(site.code, site.name, where.file_name(), where.line(), RoundForField(value), low, high);
}

std::uint8_t PhaseStep(std::int32_t degrees)
{
    // The remainder keeps the sign of the dividend, so negative phases need the 36 added below:
    // -90 gives -9 and then 27. At the top, 355 rounds to 36 and wraps to 0.
    const std::int64_t step = LIB::Round(degrees / 10.0) % 36;
    return static_cast<std::uint8_t>(step < 0 ? step + 36 : step);
}

std::uint8_t AttackRateCode(UVF_RATE_DB rate)
{
    // NaN needs its own test because comparing it with 1.0 is false.
    if (rate.value >= 1.0 || std::isnan(rate.value)) {
        return 0x80;
    }
    return CONVERT_UVF_TO_TGQ2::ConvertAttackRate(rate);
}

std::uint8_t SensitivityPair(const UVF_TABLE_SENS& high, const UVF_TABLE_SENS& low)
{
    // Each code has to fit in four bits; a larger low code would spill into the high nibble.
    return static_cast<std::uint8_t>(UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(high.sens) << 4 |
                                     UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(low.sens));
}

std::uint8_t SensitivityHigh(const UVF_TABLE_SENS& table)
{
    return static_cast<std::uint8_t>(UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(table.sens) << 4);
}

void ReportTgx1LfoWave(std::uint32_t code, const UVF_BINARY_SETTING& setting, UVF_LFO_WAVE_TYPE wave)
{
    if (setting.binType == BIN_TYPE_TGX1 && static_cast<std::uint32_t>(wave) >= 2) {
        LIB::Report(VMSG_NOTICE, code, "waveType: Unsupported type with TGX1. (treated as SAW)");
    }
}

} // namespace VSF::TYPE_COMMON
