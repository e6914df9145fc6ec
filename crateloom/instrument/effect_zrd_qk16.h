#pragma once
// The effect-type table of the ZRD-QK16 family: maps any insertion-effect type onto a type the
// keyboard offers, and gives the system-exclusive events that set that type's variation.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "crateloom/instrument/model_spec.h"

namespace Instrument::ModelSpec::ZRD_QK16 {

// One parameter setting of a table row: the stored parameter number (number + 1; 0 is an empty
// slot) and its value.
struct EffectSetting {
    std::uint8_t paramNo = 0;
    std::uint16_t paramValue = 0;
};

// One row of the effect-type table.
struct EST_S_TYPE_TBL {
    std::string_view name;
    std::string_view shortName; // empty where the keyboard's short name is not known
    std::string_view category;
    std::int32_t type = 0;      // MSB * 256 + LSB
    std::uint8_t paramCount = 0;
    std::uint8_t paramNo[3] = {};
    std::uint16_t paramValue[3] = {};
};

// The whole table, in its stored order.
std::span<const EST_S_TYPE_TBL> effectTypeTable();

// The type itself when the table has it; else the table's lowest type of the same MSB; else
// (64, 0), "Through".
EffectType normalizeDSP(const EffectType& type);

// The events that set the variation parameters of the type's row; one neutral event when the
// table has no row for the type.
SmfEventList dspVariationFast(const EffectType& type);

} // namespace Instrument::ModelSpec::ZRD_QK16
