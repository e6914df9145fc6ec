#pragma once
// Conversions from UVF physical values (envelope times and rates, LFO frequencies, cents) to
// the tone-generator chip's parameter codes, and the envelope-time re-mapping of format 1.3.

#include <cstdint>

#include "crateloom/vsf/chip_tables.h"
#include "crateloom/vsf/uvf_values.h"

namespace VSF {

// Envelope times to chip codes: row Round(t x 1000) of EG_TIME_TABLE, limited to 0..1000.
class CONVERT_TO_BIN {
public:
    static std::uint8_t ConvertNormalTime(UVF_EGTIME time);
    static std::uint8_t ConvertAttackTime(UVF_EGTIME time);
    static std::uint8_t ConvertHoldTime(UVF_EGTIME time);
};

// What a time written before format 1.3 means in format 1.3.
class CONVERT_TO_UVF_VERSION1_3 {
public:
    static double ConvertNormalTime(UVF_EGTIME time);
    static double ConvertAttackTime(UVF_EGTIME time);
    static double ConvertHoldTime(UVF_EGTIME time);
};

class CONVERT_UVF_TO_TGQ2 {
public:
    static std::uint8_t ConvertNormalRate(UVF_RATE_CENT rate);
    static std::uint8_t ConvertNormalRate(UVF_RATE_DB rate);
    static std::uint8_t ConvertAttackRate(UVF_RATE_CENT rate);
    static std::uint8_t ConvertAttackRate(UVF_RATE_DB rate);
    static std::uint8_t ConvertNormalTime(UVF_EGTIME time);
    static std::uint8_t ConvertAttackTime(UVF_EGTIME time);
    static std::uint8_t ConvertHoldTime(UVF_EGTIME time);

    // Register mode: the nearest LFO register 0..93 (a tie goes to the higher one).
    // Plain mode: the frequency as 16/75 cent steps above 0.1071 Hz, up to 2000 Hz.
    static std::uint16_t ConvertVoiceLfoHz(UVF_HZ hz, bool registerMode);
    // Cents above 0.1071 Hz, and back.
    static double GetCent(UVF_HZ hz);
    static double GetTGQHz(UVF_CENT cent);
};

} // namespace VSF
