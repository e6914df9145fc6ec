#pragma once
// What a generated preset element table is made of: rows of up to four conditions, each naming
// a preset element, and one (first row, row count) entry per waveform number. The search unit
// and the tests include the table; nothing else needs these types.

#include <array>
#include <cstdint>

#include "crateloom/instrument/preset_list.h"

namespace Instrument::ModelSpec::PresetElementSearch::detail {

// The status fields a row can test, in record order.
enum class ElementField : std::uint8_t {
    ElementType,
    NoteLimitHi,
    NoteLimitLo,
    VelocityLimitHi,
    VelocityLimitLo,
    Flag1,
    Flag2,
    Flag3,
    Flag4,
};

// The value of a field, widened so that signed and unsigned fields compare exactly.
constexpr std::int64_t fieldValue(const ElementStatus& status, ElementField field)
{
    switch (field) {
    case ElementField::ElementType:
        return status.elementType;
    case ElementField::NoteLimitHi:
        return status.noteLimitHi;
    case ElementField::NoteLimitLo:
        return status.noteLimitLo;
    case ElementField::VelocityLimitHi:
        return status.velocityLimitHi;
    case ElementField::VelocityLimitLo:
        return status.velocityLimitLo;
    case ElementField::Flag1:
        return status.flag1;
    case ElementField::Flag2:
        return status.flag2;
    case ElementField::Flag3:
        return status.flag3;
    case ElementField::Flag4:
        return status.flag4;
    }
    return 0;
}

// The field must hold exactly this value.
struct ElementCondition {
    ElementField field;
    std::int32_t value;
};

// One element of a preset voice and the conditions under which a waveform leads to it; a row
// without conditions is the only row of its waveform number.
struct PresetElementRow {
    std::uint8_t bankMsb;
    std::uint8_t bankLsb;
    std::uint8_t program;
    std::uint8_t elementIndex;
    std::uint8_t conditionCount;
    std::array<ElementCondition, 4> conditions;
};

// The rows of one waveform number: rows[first] to rows[first + count - 1].
struct WaveformRows {
    std::uint16_t first;
    std::uint8_t count;
};

} // namespace Instrument::ModelSpec::PresetElementSearch::detail
