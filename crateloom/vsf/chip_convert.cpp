/*
 * Turns envelope times, envelope rates and LFO frequencies into chip parameter codes. Times and
 * rates go through RowOf, which makes a row number from the value, and the callers differ in the
 * table or column they read there. LFO frequencies are instead matched against a register table or
 * computed on a logarithmic scale above lowestLfoHz. The functions keep no state between calls.
 */
#include "crateloom/vsf/chip_convert.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "crateloom/vsf/lib.h"

namespace VSF {

namespace {

constexpr double lowestLfoHz = 0.1071;
constexpr double ln2 = 0.6931471805599453;

// LFO frequency in 0.01 Hz of each register value 0..93.
constexpr std::array<std::uint16_t, 94> tableOfQVZRegTO10mHz{
    0,   3,   6,   9,   13,  16,  19,  22,  25,  28,  31,  34,  38,  41,  44,  47,  50,  53,  56,
    59,  63,  66,  69,  72,  75,  78,  81,  84,  88,  91,  94,  97,  100, 103, 106, 109, 113, 116,
    119, 122, 125, 128, 131, 134, 138, 141, 144, 147, 150, 153, 156, 159, 163, 166, 169, 172, 175,
    178, 181, 184, 188, 191, 194, 197, 200, 228, 256, 284, 313, 341, 369, 397, 425, 453, 481, 509,
    538, 566, 594, 622, 650, 678, 706, 734, 763, 791, 819, 847, 875, 903, 931, 959, 988, 1016,
};

// The limit is applied before the cast, because a negative row would become a huge unsigned index.
// 0.25 gives row 250, -0.5 gives row 0 and 7.0 gives row 1000, so a table read this way needs 1001
// rows.
std::size_t RowOf(double value)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(LIB::Round(value * 1000.0), 0, 1000));
}

const EG_TIME_ROW& EgRow(UVF_EGTIME time)
{
    return EG_TIME_TABLE[RowOf(time)];
}

} // namespace

std::uint8_t CONVERT_TO_BIN::ConvertNormalTime(UVF_EGTIME time) { return EgRow(time).normalCode; }
std::uint8_t CONVERT_TO_BIN::ConvertAttackTime(UVF_EGTIME time) { return EgRow(time).attackCode; }
std::uint8_t CONVERT_TO_BIN::ConvertHoldTime(UVF_EGTIME time) { return EgRow(time).holdCode; }

double CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(UVF_EGTIME time) { return EgRow(time).normalTime1_3; }
double CONVERT_TO_UVF_VERSION1_3::ConvertAttackTime(UVF_EGTIME time) { return EgRow(time).attackTime1_3; }
double CONVERT_TO_UVF_VERSION1_3::ConvertHoldTime(UVF_EGTIME time) { return EgRow(time).holdTime1_3; }

// Cent and dB rates share one table, so 0.5 reads row 500 in either unit.
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertNormalRate(UVF_RATE_CENT rate)
{
    return tableOfRateCentDBToNormalRate[RowOf(rate)];
}
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertNormalRate(UVF_RATE_DB rate)
{
    return tableOfRateCentDBToNormalRate[RowOf(rate)];
}
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertAttackRate(UVF_RATE_CENT rate)
{
    return tableOfRateCentDBToAttackRate[RowOf(rate)];
}
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertAttackRate(UVF_RATE_DB rate)
{
    return tableOfRateCentDBToAttackRate[RowOf(rate)];
}
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertNormalTime(UVF_EGTIME time) { return CONVERT_TO_BIN::ConvertNormalTime(time); }
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertAttackTime(UVF_EGTIME time) { return CONVERT_TO_BIN::ConvertAttackTime(time); }
std::uint8_t CONVERT_UVF_TO_TGQ2::ConvertHoldTime(UVF_EGTIME time) { return CONVERT_TO_BIN::ConvertHoldTime(time); }

std::uint16_t CONVERT_UVF_TO_TGQ2::ConvertVoiceLfoHz(UVF_HZ hz, bool registerMode)
{
    double frequency = hz;
    if (frequency < 0.0) {
        if (!registerMode) {
            return 0;
        }
        frequency = 0.0;
    }
    if (registerMode) {
        const double x = frequency * 100.0;
        // Looks for the neighbouring pair that encloses x. For 2.1 Hz x is 210, between 200
        // (register 64) and 228 (register 65); 200 is nearer, so the result is 64.
        for (std::size_t i = 0; i + 1 < tableOfQVZRegTO10mHz.size(); ++i) {
            const double low = tableOfQVZRegTO10mHz[i];
            const double high = tableOfQVZRegTO10mHz[i + 1];
            if (low <= x && x <= high) {
                return static_cast<std::uint16_t>(high - x <= x - low ? i + 1 : i);
            }
        }
        // Reached above 10.16 Hz, where no pair encloses x, and for NaN, which fails the
        // comparisons.
        return 93;
    }
    // The negated comparison also sends NaN to 0; below the base the logarithm would be negative.
    if (!(frequency >= lowestLfoHz)) {
        return 0;
    }
    // An octave is 1200 x 16 / 75 = 256 steps, so 0.2142 Hz gives 256. The cap at 2000 Hz keeps
    // the code near 3632, well under the 16-bit limit below.
    const double steps = 1200.0 * std::log(std::min(frequency, 2000.0) / lowestLfoHz) / ln2 * 16.0 / 75.0;
    const std::int64_t code = LIB::Round(steps);
    return static_cast<std::uint16_t>(std::min<std::int64_t>(code, 65535));
}

double CONVERT_UVF_TO_TGQ2::GetCent(UVF_HZ hz)
{
    // No limits apply here, unlike in ConvertVoiceLfoHz: a frequency below the base gives negative
    // cents.
    return 1200.0 * std::log(hz / lowestLfoHz) / ln2;
}

double CONVERT_UVF_TO_TGQ2::GetTGQHz(UVF_CENT cent)
{
    return std::pow(2.0, cent / 1200.0) * lowestLfoHz;
}

} // namespace VSF
