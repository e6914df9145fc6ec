#pragma once
// Conversions every voice type's binary records share, and the record buffer they fill.
//
// Each conversion that can leave its range clamps through the library's range functions and
// logs "<name>: Rounded to the range. (low..high)" at level 2 with the caller's message code
// and source position. Rounding is half away from zero; a value that is not a number rounds
// to the most negative integer and so ends at the field's low limit.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/source_position.h"
#include "crateloom/vsf/tables/complex_serializer.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF::TYPE_COMMON {

using WHERE = SOURCE_POSITION;

// Where a clamp is reported: the level's message code and the parameter name.
struct CLAMP_NAME {
    std::uint32_t code;
    const char* name;
};

// Attenuation in 0.375-dB steps: Round(dB / -0.375), 0..255.
std::uint8_t LevelCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current());
// The same as a signed byte, -127..127 (insertion volumes).
std::int8_t SignedLevelCode(CLAMP_NAME site, double dB, WHERE where = WHERE::current());
// Pan -1.0 .. +1.0 as 1..127: Round((pan + 1) * 63 + 1); 0.0 gives 64.
std::uint8_t PanCode(CLAMP_NAME site, double pan, WHERE where = WHERE::current());
// Milliseconds in 10-ms units: Round(ms / 10), clamped to low..high.
std::uint16_t TimeCode(CLAMP_NAME site, std::int32_t ms, std::uint16_t low, std::uint16_t high,
                       WHERE where = WHERE::current());
// A real rounded to a whole number and clamped to a signed 16-bit range (cents, levels).
std::int16_t RoundedSigned16(CLAMP_NAME site, double value, std::int16_t low, std::int16_t high,
                             WHERE where = WHERE::current());
// A real rounded and clamped to an unsigned 16-bit range (depths in cents).
std::uint16_t RoundedUnsigned16(CLAMP_NAME site, double value, std::uint16_t low, std::uint16_t high,
                                WHERE where = WHERE::current());
// A real rounded and clamped to a signed byte range.
std::int8_t RoundedSigned8(CLAMP_NAME site, double value, std::int8_t low, std::int8_t high,
                           WHERE where = WHERE::current());
// A real rounded and clamped to an unsigned byte range.
std::uint8_t RoundedUnsigned8(CLAMP_NAME site, double value, std::uint8_t low, std::uint8_t high,
                              WHERE where = WHERE::current());

// A start phase in degrees as a 10-degree step 0..35: Round(deg / 10) taken modulo 36.
std::uint8_t PhaseStep(std::int32_t degrees);

// The envelope attack rate: 0x80 for 1.0 or more (and for a rate that is not a number), else
// the chip's attack-rate code 0..127.
std::uint8_t AttackRateCode(UVF_RATE_DB rate);

// 4-bit sensitivity codes of two tables packed as high and low nibble.
std::uint8_t SensitivityPair(const UVF_TABLE_SENS& high, const UVF_TABLE_SENS& low);
// A table's sensitivity code in the high nibble, the low nibble zero.
std::uint8_t SensitivityHigh(const UVF_TABLE_SENS& table);
// The 16-bit reference of a table or of continuous data in a binary record.
inline std::uint16_t TableReference(const UVF_TABLE& table)
{
    return UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(table);
}
inline std::uint16_t TableReference(const UVF_CNTN_DATA& data)
{
    return UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(data);
}

// On a TGX1 target an LFO wave other than SAW and TRI is reported at level 2 (the chip plays it
// as SAW); the wave's own code is still what the record carries.
void ReportTgx1LfoWave(std::uint32_t code, const UVF_BINARY_SETTING& setting, UVF_LFO_WAVE_TYPE wave);

// A flag as one bit at `bit`.
constexpr std::uint8_t FlagBit(bool flag, int bit) { return static_cast<std::uint8_t>((flag ? 1u : 0u) << bit); }

// A binary record of N bytes, filled by offset and written with one stream write. Zero bytes
// where nothing is put; 16-bit values in the setting's byte order.
template <std::size_t N>
class RECORD_BYTES {
public:
    explicit RECORD_BYTES(const UVF_BINARY_SETTING& setting) : splitter_(GetWordEndian(setting.endian)) {}

    void U8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }
    void S8(std::size_t offset, std::int8_t value) { bytes_.at(offset) = static_cast<std::uint8_t>(value); }
    void U16(std::size_t offset, std::uint16_t value)
    {
        bytes_.at(offset) = splitter_.Get1st16(value);
        bytes_.at(offset + 1) = splitter_.Get2nd16(value);
    }
    void S16(std::size_t offset, std::int16_t value) { U16(offset, static_cast<std::uint16_t>(value)); }
    // The bytes of a shorter record of the same setting (one that a longer record starts with).
    template <std::size_t M>
    void Place(std::size_t offset, const RECORD_BYTES<M>& part)
    {
        for (std::size_t i = 0; i < M; ++i) {
            bytes_.at(offset + i) = part.Bytes()[i];
        }
    }

    const std::array<std::uint8_t, N>& Bytes() const { return bytes_; }
    // Writes the first `count` bytes (all N by default) and returns `count`; 0 when the stream
    // has failed, so that no size is reported for bytes that were not written.
    std::uint32_t WriteTo(std::ostream& stream, std::size_t count = N) const
    {
        stream.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(std::min(count, N)));
        return stream.fail() ? 0 : static_cast<std::uint32_t>(std::min(count, N));
    }

private:
    const IWORD_ENDIAN& splitter_;
    std::array<std::uint8_t, N> bytes_{};
};

} // namespace VSF::TYPE_COMMON
